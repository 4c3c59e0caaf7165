#!/usr/bin/env python3
"""End-to-end test of the extension's own pages in a real, headless browser:
the popup, the options page and the question window about a file server
outside the intranet (opened by a real click on such a link, as
extension_test.py does; Cancel leaves the popup a recent document to
show). axe-core checks each, in light and dark, and any rule it finds
broken fails the test, printed with the elements. Each page's lang is the
language of its texts, its text is not shrunk by the browser's own style,
and the popup's main actions (Settings, the site's switch) show without
scrolling in a 600 px popup. Screenshots go to build/screenshots/
(scripts/package puts them in the stores' zip): English and German, light
and dark, in both browsers (one browser start per language; Firefox shows
German with Debian's language pack, firefox-esr-l10n-de).

usage: pages_test.py --browser chromium|firefox --program PATH --node PATH
                     --host PATH --installer PATH --fake-bin DIR
"""
import contextlib
import functools
import json
import os
import sys

from testing.browsers import (ENABLED_HOST, EXTENSION, REGISTERED, SCREENSHOT_LANGUAGES, Checks, Scratch, Site,
                              administered, parse_arguments, quit_and_wait, registered_build, run_steps, start_browser,
                              wait_until)

SCREENSHOTS = os.path.normpath(os.path.join(EXTENSION, "..", "..", "..", "build", "screenshots"))
PAGES = [("popup", "pages/popup/popup.html"), ("options", "pages/options/options.html")]
# What each page must hold once it has shown its texts.
READY = {
    "popup": "document.querySelector('#helper').dataset.tone !== 'pending'",
    "options": "document.querySelector('#admin-settings li') !== null && !document.getElementById('admin-problems').hidden",
    "question": "!document.getElementById('question').hidden",
}
# The size of the page's text, its lang, and (the popup) where Settings and
# the site's card end, which must be within the first 600 px.
LOOKS = """(() => ({
  lang: document.documentElement.lang,
  textSize: parseFloat(getComputedStyle(document.querySelector("main p, main li, main label")).fontSize),
  h1Size: parseFloat(getComputedStyle(document.querySelector("h1")).fontSize),
  settingsBottom: document.getElementById("settings")?.getBoundingClientRect().bottom ?? 0,
  siteBottom: document.getElementById("site-heading")?.closest("section").getBoundingClientRect().bottom ?? 0,
}))()"""


# The options page's lists of the administrator's sites and of the values
# that could not be used, and whether Details starts closed.
OPTIONS_ADMIN = """(() => ({
  sites: [...document.querySelectorAll('#admin-sites li')].map((item) => item.firstChild.textContent),
  problems: [...document.querySelectorAll('#admin-problem-list li')].map((item) => item.textContent),
  detailsClosed: !document.querySelector('#admin-problems details').open,
}))()"""


def not_site_ending(language):
    """How the options page ends the problem with the unusable site in
    `language`: its text after the setting's name and the value."""
    with open(os.path.join(EXTENSION, "src", "_locales", language, "messages.json")) as f:
        return json.load(f)["optionsProblemNotSite"]["message"].split("$VALUE$", 1)[1]


def check_page(check, page, browser, language, name):
    """axe-core in light and dark, the text sizes and lang, and screenshots."""
    check("%s (%s): its texts are shown" % (name, language),
          wait_until(lambda: page.evaluate(READY[name]), 15), page.evaluate("document.body.innerText"))
    looks = page.evaluate(LOOKS)
    check("%s (%s): lang is the texts' language" % (name, language), looks["lang"] == language.split("-")[0], looks)
    check("%s (%s): text at least 14 px, the h1 larger" % (name, language),
          looks["textSize"] >= 14 and looks["h1Size"] > looks["textSize"], looks)
    if name == "options":
        # The administrator's sites as they apply; what could not be used
        # only under Details, in the page's language.
        shown = page.evaluate(OPTIONS_ADMIN)
        check("options (%s): the administrator's sites as they apply, the unusable one under Details" % language,
              shown["sites"] == ["http://" + ENABLED_HOST] and len(shown["problems"]) == 1
              and shown["problems"][0].endswith(not_site_ending(language.split("-")[0])) and shown["detailsClosed"], shown)
        page.evaluate("document.querySelector('#admin-problems details').open = true")
    if name == "popup":
        check("popup (%s): Settings and the site's switch show within Firefox's 600 px" % language,
              0 < looks["settingsBottom"] <= 600 and 0 < looks["siteBottom"] <= 600, looks)
    for scheme in ("light", "dark"):
        page.color_scheme(scheme)
        violations = page.accessibility_violations()
        check("%s (%s, %s): axe-core finds nothing" % (name, language, scheme), violations == [],
              json.dumps(violations, indent=1, ensure_ascii=False))
        os.makedirs(SCREENSHOTS, exist_ok=True)
        page.screenshot(os.path.join(SCREENSHOTS, "%s-%s-%s-%s.png" % (browser, name, language.split("-")[0], scheme)))
    page.color_scheme("light")


def site_registered(page, seconds):
    """Whether the content script is registered for the administrator's
    site within `seconds`: Chromium reads its policy a few seconds after it
    started."""
    with page.extension_page("pages/options/options.html") as options:
        return wait_until(lambda: options.evaluate(REGISTERED % json.dumps("http://%s/*" % ENABLED_HOST)), seconds)


def main():
    options = parse_arguments()
    browser = options.browser
    scratch = Scratch("docbridge-pages-%s-" % browser, options)
    check = Checks()
    sites = contextlib.ExitStack()
    run = {}

    def build():
        """The test build, and the administrator's sites, one of them not a
        site: the options page shows what applies, and what could not be
        used under Details."""
        run["site"] = sites.enter_context(Site(ENABLED_HOST))
        run["extension"] = registered_build(check, options, scratch, browser)
        run["program"] = administered(scratch, browser, options.program,
                                      {"sites": ["http://" + ENABLED_HOST, "intranet.example/wiki"]})

    def pages_in(language):
        """Each page of the extension in `language`: the question window,
        opened by a click on a link to a server outside the intranet (Cancel
        closes it), the popup and the options page."""
        page, _ = start_browser(browser, run["program"], scratch, run["extension"], language)
        check("the administrator's site is registered", site_registered(page, 30))
        for _ in range(20):
            page.open(run["site"].url("links.html"))
            page.click("#foreign")
            if wait_until(lambda: page.question_windows(), 1):
                break
        with page.question_window() as window:
            check("question (%s): the window opens" % language, window is not None)
            if window is not None:
                check_page(check, window, browser, language, "question")
                window.click("#cancel")
        wait_until(lambda: page.question_windows() == [], 10)
        for name, path in PAGES:
            with page.extension_page(path) as shown:
                check_page(check, shown, browser, language, name)
        quit_and_wait(browser, page, scratch)

    return run_steps(scratch, check, [("the test build", build)] + [
        ("the pages in %s" % language, functools.partial(pages_in, language))
        for language in SCREENSHOT_LANGUAGES[browser]], cleanups=[sites.close])


if __name__ == "__main__":
    sys.exit(main())
