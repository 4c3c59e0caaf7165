#!/usr/bin/env python3
"""End-to-end test of the notices on a page, in a real, headless browser.

The administrator enables the test site and gives a help address and a
contact (Chromium: its policy file, Firefox: the managed-storage manifest).
Real clicks put one notice of each kind on pages/links.html at once: a
document whose server the extension is asking the user about (it stays
"starting" while the question window is open), one the host cannot open
because it is not registered (an error, IT's to fix: with the contact and
Get help, and its details for IT opened), and one that started. They stack
in one corner, newest last; with the pointer resting on them, axe-core
checks the notices in light and dark, and any rule it finds broken fails the
test (Chromium also with forced colours). Screenshots of the stack go to
build/screenshots/ (English and German in both browsers, as pages_test.py
does). Copy path says it copied; Get help opens the help address in a tab; in Chromium, the notices
fit a viewport 320 px wide (a 1280 px window at 400 %). Then, with the
keyboard alone: Tab to a link, Enter, the notice is read out by the live
region while the focus stays on the link, Tab into the notice, Escape
closes it and gives the focus back. And Try again: a document whose start
failed is started again from its notice, which then says it started.

usage: notice_test.py --browser chromium|firefox --program PATH --node PATH
                      --host PATH --installer PATH --fake-bin DIR
"""
import contextlib
import functools
import json
import os
import sys

from testing.browsers import (ENABLED_HOST, EXTENSION, NOTICE_CARD, SCREENSHOT_LANGUAGES, Checks, Scratch, Site,
                              administered, axe_source, message, parse_arguments, quit_and_wait,
                              register_host, registered_build, run_steps, start_browser, unregister_host, wait_until)

SCREENSHOTS = os.path.normpath(os.path.join(EXTENSION, "..", "..", "..", "build", "screenshots"))
HELP = {"helpUrl": "https://help.example/docbridge", "supportContact": "IT Service Desk, phone 4455"}
# The notices' element, there from the page's load on (the selector of
# dev-ids.json matches it only while it shows a notice).
HOST = "zelvora-docbridge-notice"
NOTICE = json.dumps(HOST)
# axe-core on the notices alone (the test page is not what is checked):
# every rule it runs by default, in the notice's open shadow root.
AXE_ON_NOTICE = """(() => {
  %s
  return axe.run(document.querySelector(%s)).then((results) => results.violations.map((rule) => ({
    id: rule.id, impact: rule.impact, help: rule.help,
    nodes: rule.nodes.map((node) => ({ target: node.target.join(" "), summary: node.failureSummary })),
  })));
})()"""
# The notices shown: [tone, outcome, text] of each, in order.
STACK = """[...(document.querySelector(%s)?.shadowRoot?.querySelectorAll("li[data-request]") ?? [])]
  .map((card) => [card.dataset.docbridgeNotice, card.dataset.outcome, card.textContent])""" % NOTICE
# What the live region says, and whether the focus is in the notice.
LIVE = "document.querySelector(%s).shadowRoot.querySelector('[role=status]').textContent" % NOTICE
FOCUS_IN_NOTICE = "document.activeElement === document.querySelector(%s)" % NOTICE
# The centre of the first button for an action (%s) in any of the notices.
CENTRE_OF_BUTTON = """(() => {
  const button = document.querySelector(%s).shadowRoot.querySelector(`[data-docbridge-action="${%%s}"]`);
  const box = button.getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
})()""" % NOTICE
CENTRE_OF_NOTICE = """(() => { const box = document.querySelector(%s).getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.bottom - 20 }; })()""" % NOTICE


def tabs(page):
    """The browser's tabs: Chromium's page targets, Firefox's window handles."""
    if hasattr(page, "devtools"):
        return [t["targetId"] for t in page.devtools.call("Target.getTargets")["targetInfos"] if t["type"] == "page"]
    return page.marionette.call("WebDriver:GetWindowHandles", {})


def close_tab(page, tab):
    """Closes a tab the extension opened, and this page's is in front again."""
    if hasattr(page, "devtools"):
        page.devtools.call("Target.closeTarget", {"targetId": tab})
        page.devtools.call("Page.bringToFront", session=page.session)
        return
    with page.driving(tab) as other:
        other.close()


def check_actions(check, page, language):
    """Copy path on the notice of a document that started; Get help on the
    error, which opens the administrator's address in a tab of its own."""
    page.click_at(page.evaluate(CENTRE_OF_BUTTON % json.dumps("copy-path")))
    copied = message("noticeCopied", "Q3 plan final.docx", locale=language.split("-")[0])
    check("%s: Copy path copies the document's path, and says so" % language,
          wait_until(lambda: copied in page.evaluate(LIVE), 5), page.evaluate(LIVE))
    before = tabs(page)
    page.click_at(page.evaluate(CENTRE_OF_BUTTON % json.dumps("help")))
    check("%s: Get help opens the help address in a tab of its own" % language,
          wait_until(lambda: len(tabs(page)) == len(before) + 1, 10), (before, tabs(page)))
    for tab in set(tabs(page)) - set(before):
        close_tab(page, tab)


# At 400 % zoom a 1280 px wide window is 320 CSS px wide: the notices must
# fit it, none of their text cut off sideways (WCAG 2.2 reflow,
# https://www.w3.org/WAI/WCAG22/Understanding/reflow).
REFLOW = """(() => {
  const host = document.querySelector(%s), box = host.getBoundingClientRect();
  const cut = [...host.shadowRoot.querySelectorAll("li, li p, li button")]
    .filter((element) => element.scrollWidth > element.clientWidth + 1).map((element) => element.outerHTML.slice(0, 80));
  return { left: box.left, right: box.right, width: innerWidth, cut };
})()""" % NOTICE


def check_reflow(check, page, language):
    """Chromium: the viewport of a 1280 px window at 400 % zoom
    (https://chromedevtools.github.io/devtools-protocol/tot/Emulation/#method-setDeviceMetricsOverride)."""
    page.devtools.call("Emulation.setDeviceMetricsOverride", {"width": 320, "height": 256, "deviceScaleFactor": 1,
                                                              "mobile": False}, session=page.session)
    try:
        looks = page.evaluate(REFLOW)
        check("%s: at 400 %% zoom the notices fit the width, nothing cut off" % language,
              0 <= looks["left"] and looks["right"] <= looks["width"] and looks["cut"] == [], looks)
    finally:
        page.devtools.call("Emulation.clearDeviceMetricsOverride", {}, session=page.session)


def final(page, since):
    return page.final_notice(since=since, seconds=15)


def show_each_kind(check, page, site, options, scratch, browser, language):
    """A starting, an error and a started notice at once; axe-core and
    screenshots of them."""
    page.open(site.url("links.html"))
    seen = len(page.notices())
    page.click("#foreign")
    check("%s: a server outside the intranet: the question window opens" % language,
          wait_until(lambda: page.question_windows(), 15))
    check("%s: its notice says the document is starting while the user decides" % language,
          page.notices()[seen:] and page.notices()[seen]["state"] == "pending", page.notices()[seen:])

    check("the installer unregisters the host", unregister_host(options.installer, scratch).returncode == 0)
    seen = len(page.notices())
    page.click("#office")
    error = final(page, seen)
    check("%s: with no host, an error names the document, says to tell IT, and gives the contact" % language,
          error is not None and error["state"] == "error" and "Budget 2025.xlsx" in error["text"]
          and HELP["supportContact"] in error["text"], error)
    check("%s: and offers the administrator's help" % language,
          page.evaluate("!!%s.querySelector('[data-docbridge-action=\"help\"]')" % NOTICE_CARD))
    page.evaluate("%s.querySelector('details').open = true" % NOTICE_CARD)

    check("the installer registers the host again", register_host(options.installer, scratch, browser).returncode == 0)
    seen = len(page.notices())
    page.click("#share")
    started = final(page, seen)
    check("%s: a document on the intranet: started" % language,
          started is not None and started["state"] == "success", started)
    # The pointer rests on the notices: none goes while it is there.
    page.hover(page.evaluate(CENTRE_OF_NOTICE))
    stack = page.evaluate(STACK)
    check("%s: one notice per request, newest last: starting, error, started" % language,
          [tone for tone, _, _ in stack] == ["pending", "error", "success"], stack)

    # Chromium also with the system's own colours forced
    # (https://chromedevtools.github.io/devtools-protocol/tot/Emulation/#method-setEmulatedMedia).
    for scheme in ("light", "dark", "forced") if browser == "chromium" else ("light", "dark"):
        if scheme == "forced":
            page.devtools.call("Emulation.setEmulatedMedia", {"features": [{"name": "forced-colors", "value": "active"}]},
                               session=page.session)
        else:
            page.color_scheme(scheme)
        violations = page.evaluate(AXE_ON_NOTICE % (axe_source(), NOTICE), timeout=60)
        check("%s, %s: axe-core finds nothing in the notices" % (language, scheme), violations == [],
              json.dumps(violations, indent=1, ensure_ascii=False))
        os.makedirs(SCREENSHOTS, exist_ok=True)
        page.screenshot_of(HOST, os.path.join(
            SCREENSHOTS, "%s-notice-%s-%s.png" % (browser, language.split("-")[0], scheme)))
    page.color_scheme("light")
    check("%s: the notices are still there" % language, len(page.evaluate(STACK)) == 3, page.evaluate(STACK))
    check_actions(check, page, language)
    if browser == "chromium":
        check_reflow(check, page, language)
    with page.question_window() as window:
        if window is not None:
            window.click("#cancel")
    wait_until(lambda: page.question_windows() == [], 10)


def keyboard_only(check, page, site, language):
    """Tab to a link, Enter, the live region reads the notice, Tab into it,
    Escape closes it."""
    page.open(site.url("links.html"))
    target = "refused"
    for _ in range(30):
        page.press("Tab")
        if page.evaluate("document.activeElement?.id") == target:
            break
    check("keyboard: Tab reaches the link", page.evaluate("document.activeElement?.id") == target,
          page.evaluate("document.activeElement?.outerHTML"))
    seen = len(page.notices())
    page.press("Enter")
    notice = final(page, seen)
    said = message("noticeNotOpened", "Minutes.txt")
    check("keyboard: Enter opens the link and the live region reads the notice",
          notice is not None and wait_until(lambda: said in page.evaluate(LIVE), 5), (notice, page.evaluate(LIVE)))
    check("keyboard: the focus stays on the link", page.evaluate("document.activeElement?.id") == target,
          page.evaluate("document.activeElement?.outerHTML"))
    for _ in range(80):
        page.press("Tab")
        if page.evaluate(FOCUS_IN_NOTICE):
            break
    check("keyboard: Tab reaches the notice, after the page", page.evaluate(FOCUS_IN_NOTICE),
          page.evaluate("document.activeElement?.outerHTML"))
    request = notice["request"] if notice else ""
    card = "document.querySelector(%s).shadowRoot.querySelector('li[data-request=\"%s\"]')" % (NOTICE, request)
    page.press("Escape")
    check("keyboard: Escape in the notice closes it", wait_until(lambda: page.evaluate("%s === null" % card), 5))
    check("keyboard: the focus is back in the page",
          not page.evaluate(FOCUS_IN_NOTICE) and page.evaluate("document.activeElement !== document.body"),
          page.evaluate("document.activeElement?.outerHTML"))
    check("keyboard: the live region stays", page.evaluate("document.querySelectorAll(%s).length" % NOTICE) == 1
          and page.evaluate("!!document.querySelector(%s).shadowRoot.querySelector('[role=status]')" % NOTICE))


def try_again(check, page, site, stand_in):
    """A start that fails (the stand-in PowerShell exits 1) is an error with
    Try again; the button starts the document again and the same notice says
    it started."""
    page.open(site.url("links.html"))
    stand_in.prepare(exit_status=1)
    seen = len(page.notices())
    page.click("#share")
    failed = final(page, seen)
    check("try again: a start that failed is an error naming the document",
          failed is not None and failed["state"] == "error" and "Q3 plan final.docx" in failed["text"], failed)
    request = failed["request"] if failed else ""
    card = "document.querySelector(%s).shadowRoot.querySelector('li[data-request=\"%s\"]')" % (NOTICE, request)
    button = "%s?.querySelector('[data-docbridge-action=\"retry\"]')" % card
    check("try again: its notice offers Try again", page.evaluate("!!%s" % button))
    stand_in.prepare()
    page.click_at(page.evaluate("""(() => {
      const box = %s.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    })()""" % button))
    check("try again: the document starts, and the same notice says so",
          stand_in.wait_done(15) and wait_until(lambda: page.evaluate("%s?.dataset.docbridgeNotice" % card) == "success", 15),
          (stand_in.args(), page.evaluate("%s?.textContent" % card)))


def main():
    options = parse_arguments()
    browser = options.browser
    scratch = Scratch("docbridge-notice-%s-" % browser, options)
    check = Checks()
    sites = contextlib.ExitStack()
    run = {}

    def build():
        """The test build, and the site enabled by the administrator."""
        run["site"] = sites.enter_context(Site(ENABLED_HOST))
        run["extension"] = registered_build(check, options, scratch, browser)
        run["program"] = administered(scratch, browser, options.program, {"sites": ["http://" + ENABLED_HOST], **HELP})

    def notices_in(language):
        """Each kind of notice in `language`; in English also by keyboard
        alone, and a request tried again from its notice."""
        site = run["site"]
        page, _ = start_browser(browser, run["program"], scratch, run["extension"], language)
        # The content script is registered once the policy was read.
        notice = page.click_when_active(site.url("links.html"), "#share")
        check("%s: the site is enabled by the administrator" % language, notice is not None, notice)
        show_each_kind(check, page, site, options, scratch, browser, language)
        if language == "en-US":
            keyboard_only(check, page, site, language)
            try_again(check, page, site, scratch.stand_in)
        quit_and_wait(browser, page, scratch)

    return run_steps(scratch, check, [("the test build", build)] + [
        ("the notices in %s" % language, functools.partial(notices_in, language))
        for language in SCREENSHOT_LANGUAGES[browser]], cleanups=[sites.close])


if __name__ == "__main__":
    sys.exit(main())
