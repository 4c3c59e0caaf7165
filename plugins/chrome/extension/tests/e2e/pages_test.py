#!/usr/bin/env python3
"""End-to-end test of the extension's own pages in a real, headless browser:
the popup, the options page and the question window about a file server
outside the intranet (opened by a real click on such a link, as
extension_test.py does). axe-core checks each, in light and dark, and any
rule it finds broken fails the test, printed with the elements. Each page's
lang is the language of its texts, its text is not shrunk by the browser's
own style, and the popup's Settings button shows without scrolling in a
600 px popup. Screenshots go to build/screenshots/ (scripts/package puts
them in the stores' zip): English in both browsers, German in Chromium only
(one more browser start per language; the pages are the same in Firefox).

usage: pages_test.py --browser chromium|firefox --program PATH --node PATH
                     --host PATH --installer PATH --fake-bin DIR
"""
import json
import os
import sys

from harness import (ENABLED_HOST, EXTENSION, SCREENSHOT_LANGUAGES, Site, enable_user_site, manage_sites, parse_arguments,
                     quit_browser, registered_build, start_browser)
from end_to_end import Checks, Scratch, wait_until

SCREENSHOTS = os.path.normpath(os.path.join(EXTENSION, "..", "..", "..", "build", "screenshots"))
PAGES = [("popup", "popup/popup.html"), ("options", "options/options.html")]
# What each page must hold once it has shown its texts.
READY = {
    "popup": "document.querySelector('#helper').dataset.tone !== 'pending'",
    "options": "document.querySelector('#admin-settings li') !== null",
    "question": "!document.getElementById('question').hidden",
}
# The size of the page's text, its lang, and (the popup) whether Settings
# is within the first 600 px.
LOOKS = """(() => ({
  lang: document.documentElement.lang,
  textSize: parseFloat(getComputedStyle(document.querySelector("main p, main li, main label")).fontSize),
  h1Size: parseFloat(getComputedStyle(document.querySelector("h1")).fontSize),
  settingsBottom: document.getElementById("settings")?.getBoundingClientRect().bottom ?? 0,
}))()"""


def check_page(check, page, browser, language, name):
    """axe-core in light and dark, the text sizes and lang, and screenshots."""
    check("%s (%s): its texts are shown" % (name, language),
          wait_until(lambda: page.evaluate(READY[name]), 15), page.evaluate("document.body.innerText"))
    looks = page.evaluate(LOOKS)
    check("%s (%s): lang is the texts' language" % (name, language), looks["lang"] == language.split("-")[0], looks)
    check("%s (%s): text at least 14 px, the h1 larger" % (name, language),
          looks["textSize"] >= 14 and looks["h1Size"] > looks["textSize"], looks)
    if name == "popup":
        check("popup (%s): Settings shows within Firefox's 600 px" % language, 0 < looks["settingsBottom"] <= 600, looks)
    for scheme in ("light", "dark"):
        page.color_scheme(scheme)
        violations = page.accessibility_violations()
        check("%s (%s, %s): axe-core finds nothing" % (name, language, scheme), violations == [],
              json.dumps(violations, indent=1, ensure_ascii=False))
        os.makedirs(SCREENSHOTS, exist_ok=True)
        page.screenshot(os.path.join(SCREENSHOTS, "%s-%s-%s-%s.png" % (browser, name, language.split("-")[0], scheme)))
    page.color_scheme("light")


def main():
    options = parse_arguments()
    browser = options.browser
    scratch = Scratch("docbridge-pages-%s-" % browser, options)
    check = Checks()
    try:
        with Site(ENABLED_HOST) as site:
            extension = registered_build(check, options, scratch, browser)
            if browser == "firefox":
                manage_sites(scratch, ["http://" + ENABLED_HOST])
            for language in SCREENSHOT_LANGUAGES[browser]:
                page, _ = start_browser(browser, options.program, scratch, extension, language)
                if browser == "chromium":
                    check("the user enables the site", enable_user_site(page, "http://" + ENABLED_HOST))
                for name, path in PAGES:
                    with page.extension_page(path) as shown:
                        check_page(check, shown, browser, language, name)
                # The question window, opened by a click on a link to a
                # server outside the intranet; Cancel closes it.
                for _ in range(20):
                    page.open(site.url("links.html"))
                    page.click("#foreign")
                    if page.question_windows():
                        break
                with page.question_window() as window:
                    check("question (%s): the window opens" % language, window is not None)
                    if window is not None:
                        check_page(check, window, browser, language, "question")
                        window.click("#cancel")
                wait_until(lambda: page.question_windows() == [], 10)
                quit_browser(browser, page)
                wait_until(lambda: scratch.browser.poll() is not None, 10)
    except Exception:  # a broken step is a failed check, and cleanup still runs
        check.broken_step()
    finally:
        status = scratch.end(None, check, grace_seconds=10)
    return status


if __name__ == "__main__":
    sys.exit(main())
