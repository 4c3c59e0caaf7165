#!/usr/bin/env python3
"""End-to-end test of the extension in a real, headless browser.

A page on http://127.0.0.1 (pages/links.html, served here) holds Office
document links of every kind: on a file server, on a local drive, an
ms-excel: link, one added after load, one in a frame; and a link that is not
an Office document, one the desktop helper refuses, and one a page script
clicks. The extension's test build (development id, host access to
127.0.0.1, 127.0.0.2 and 127.0.0.3, so no prompt) is loaded, and 127.0.0.1
is enabled: in Chromium the way a user's switch does it, by a message from
one of the extension's pages to its background; in Firefox by the
administrator, in the per-user managed-storage manifest under the scratch
HOME. Our installer registers the host in the browser's default per-user
folder, and the stand-in PowerShell records what it is asked to start.

Real clicks (Chromium: DevTools input events; Firefox: Marionette's element
click) must open exactly the clicked document, once, with the right
application and file URL, and the page must show "Word is starting… · <the
file>" (in its live region too) and then
the outcome, naming the file server (fs01, the intranet: nobody is asked);
a frame's notice shows in the top frame.
A link to a server outside the intranet (attacker.example, 192.168.1.10)
starts nothing until the user says Open in the extension's own window,
found and driven as a page; once agreed, the server opens without a
question until the agreement is taken back on the options page; Cancel
and closing the window start nothing. A link the host refuses is told with the host's reason, and a
link with text a shell would run (in a query) is told without any command
that holds it; so are, nobody asked and nothing started, an Office link
naming localhost and then another server, one naming
fs01@attacker.example, and one with encoded line breaks in its name, which
offers no Copy path. The page script's click(), the other link, a site that is not
enabled and (Chromium) the site before it is enabled start nothing; so do
the enabled site's page framed by a site that is not enabled, a relative
link on a page whose <base> names a file share, and a click in a tab of a
site the user switched off (127.0.0.3) after the tab was opened. A helper
older than plan-link (older_host.py, registered in the host's place) lowers
no bar: a drive link goes to it without a question (plan-link, test and
the link on one port, which is closed) and its refusal is told without a
reason; a link of another shape (shell text in a query, localhost and then
a server) is not sent to it, and the page says the helper needs an update;
a foreign server is asked about first, and its link is sent only after
Open; the popup says the helper needs an update. With the host
unregistered the page says so. Last, with the
administrator's allowUserServers false (the browser started again), a
foreign server is refused without a question. A folder link opens the
folder, and a PDF, a program and a text file are only shown in their
folders, by the host's stand-in shell; so is a document from the notice's
"Show in folder"; five slashes, a bare UNC href and REPORT.DOCX open their
documents, and a double-click starts one. Every process started here is ended,
the browser's whole process group included, whatever happens.

usage: extension_test.py --browser chromium|firefox --program PATH --node PATH
                         --host PATH --installer PATH --fake-bin DIR
"""
import contextlib
import json
import os
import sys
import time
import urllib.parse

from testing.browsers import (AGREED_SERVERS, ENABLED_HOST, EXTENSION, FORGET_BUTTON, IDS, NOTICE_CARD, OTHER_HOST,
                              QUESTION, SWITCHED_HOST, Checks, Scratch, Site, build_extension, chromium_with_policy,
                              command_text, enable_user_site, end_by_id, is_running, manage_sites, message,
                              parse_arguments, processes_running, quit_browser, register_host, remove_user_site,
                              run_steps, start_browser, switch_on_in_open_tab, unregister_host, wait_until)

APPLICATIONS = {"word": ("Word", "winword"), "excel": ("Excel", "excel"), "powerpoint": ("PowerPoint", "powerpnt")}

# (what, element, frame, application, the file URL PowerShell must get, the name the notice shows,
#  the server it names); fs01 is a single-label name, the intranet, and opens without a question.
OPENED = [
    ("a file-server link", "#share", None, "word", "file://fs01/projects/Q3%20plan%20final.docx",
     "Q3 plan final.docx", "fs01"),
    ("a local-drive link", "#local", None, "excel", "file:///C:/Docs/report.xlsx", "report.xlsx", None),
    ("an ms-excel: link", "#office", None, "excel", "file://fs01/finance/Budget%202025.xlsx", "Budget 2025.xlsx", "fs01"),
    ("a link added after load", "#late", None, "powerpoint", "file://fs01/projects/Review%20deck.pptx",
     "Review deck.pptx", "fs01"),
    ("a link in a frame", "#framed", "#frame", "word", "file://fs01/projects/In%20a%20frame.docx",
     "In a frame.docx", "fs01"),
    ("a link with five slashes", "#five-slash", None, "word", "file://fs01/projects/Five.docx", "Five.docx", "fs01"),
    ("a bare UNC path as the href", "#bare-unc", None, "word", "file://fs01/projects/Bare%20path.docx",
     "Bare path.docx", "fs01"),
    ("an extension in capitals", "#upper", None, "word", "file://fs01/projects/REPORT.DOCX", "REPORT.DOCX", "fs01"),
]
# Links the shell gets, never an application: (what, element, what the shell
# is asked, the Windows path it gets, the notice's title); each from fs01.
SHELL = [
    ("a folder link", "#folder", "open-folder", "\\\\fs01\\projects\\Team\\", ("noticeFolderOpened", "Team")),
    ("a PDF link", "#pdf", "show-in-folder", "\\\\fs01\\projects\\Minutes.pdf", ("noticeShown", "Minutes.pdf")),
    ("a program's link", "#program", "show-in-folder", "\\\\fs01\\tools\\setup.exe", ("noticeShown", "setup.exe")),
    ("a text file's link", "#text", "show-in-folder", "\\\\fs01\\projects\\notes.txt", ("noticeShown", "notes.txt")),
]
# Servers outside the intranet: (what, element, application, file URL, name, server)
FOREIGN = ("a link to a server outside the intranet", "#foreign", "word",
           "file://attacker.example/share/Q3%20Report.docx", "Q3 Report.docx", "attacker.example")
ADDRESS = ("a link to a server by its address", "#address", "excel", "file://192.168.1.10/share/Budget.xlsx",
           "Budget.xlsx", "192.168.1.10")

# How long a click that must start nothing is given to start something.
QUIET_SECONDS = 1.5

# pages/links.html's #crafted: a link the host refuses (a query) whose text
# runs a program when pasted into PowerShell ($(...)) or cmd (%...%, &).
CRAFTED_NAME = "$(calc)%CMDCMDLINE:~0,1%&calc&rem.docx"
CRAFTED_PARTS = ("$(", "%CMDCMDLINE", "&calc", "rem.docx", "?v=1", "file://x")
REFUSED_COMMAND = "zelvora-docbridge-install doctor --refused"

# Links the host refuses for their form, whatever a page meant by them: (what, element, the name the notice
# shows, the message of its reason, the host's code). An Office link naming localhost and then another
# server (as a page writes it, with backslashes), one naming fs01@attacker.example, and one whose name holds
# encoded line breaks and a program (no Copy path for it: nothing to paste into a command prompt).
REFUSED_FORMS = [
    ("an Office link naming localhost and then another server", "#localhost-server", "Q3.docx", "refusedPathForm",
     "not-a-plain-file-url"),
    ("an Office link naming fs01@attacker.example", "#at-server", "x.docx", "refusedServerForm", "file-server-form"),
    ("a link with encoded line breaks", "#line-breaks", "a\r\ncalc.exe\r\n.docx", "refusedCharacters",
     "path-control-character"),
]
SCREENSHOTS = os.path.normpath(os.path.join(EXTENSION, "..", "..", "..", "build", "screenshots"))
# The popup's check of the desktop helper: its tone ("pending" while it asks), and what it shows.
HELPER_TONE = "document.getElementById('helper').dataset.tone"
HELPER_SHOWN = """(() => { const helper = document.getElementById("helper");
  return { outcome: helper.dataset.outcome, text: helper.textContent,
           forIt: helper.nextElementSibling?.querySelector(".for-it-text")?.textContent ?? "" }; })()"""


class Host:
    """The requests the host got, from its log beside it (a browser starts
    the host in its own folder), and what the stand-in PowerShell was last
    asked to run."""

    def __init__(self, scratch):
        self.log = os.path.join(scratch.host_dir, "zelvora-docbridge.log")
        self.scratch = scratch

    def lines(self, text):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return sum(1 for line in f if line.rstrip("\n").endswith(text))
        except FileNotFoundError:
            return 0

    def requests(self, kind="open-ms-link"):
        return self.lines("Received %s message" % kind)

    def running(self):
        return processes_running(self.scratch.host)


class OlderHost:
    """older_host.py, copied into the scratch folder to run with this
    Python, and what it noted there."""

    def __init__(self, scratch):
        folder = os.path.join(scratch.root, "older-host")
        os.makedirs(folder)
        self.path = os.path.join(folder, "older-host")
        self.received_path = os.path.join(folder, "received")
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "older_host.py")) as f:
            source = f.read().split("\n", 1)[1]
        with open(self.path, "w") as f:
            f.write("#!%s\n%s" % (sys.executable, source))
        os.chmod(self.path, 0o755)

    def received(self):
        try:
            with open(self.received_path) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def pids(self):
        return [int(line.split()[1]) for line in self.received() if line.startswith("pid ")]

    def end(self):
        """Ends, by id, any copy that still runs."""
        end_by_id(self.pids())


def check_refused(check, page, stand_in, what, selector, name, reason, for_it):
    """A click on a link the helper refuses: the notice names the document
    and says `reason`, `for_it` is behind its details for IT, and nothing
    starts. Returns the notice's text."""
    stand_in.prepare()
    seen = len(page.notices())
    page.click(selector)
    notice = page.final_notice(since=seen)
    text = notice["text"] if notice else ""
    check("%s: the page tells why, naming the document" % what,
          notice is not None and notice["state"] == "error" and notice["outcome"] == "refused"
          and message("noticeNotOpened", name) in text and reason in text and for_it in text, notice)
    check("%s: the details for IT wait behind a click" % what,
          page.evaluate("%s.querySelector('details').open === false" % NOTICE_CARD), text)
    check("%s: nothing to do with a refused link but read why" % what,
          page.evaluate("%s.querySelectorAll('[data-docbridge-action]').length" % NOTICE_CARD) == 0, text)
    check("%s: nothing is started" % what, stand_in.args() is None, stand_in.args())
    return text


def check_refused_form(check, page, host, stand_in, what, selector, name, reason, code):
    """A link the host refuses for its form: told with its reason and code,
    nobody is asked, and the host got it only to refuse and log it."""
    before = host.requests()
    check_refused(check, page, stand_in, what, selector, name, message(reason),
                  message("refusedForIt", code, REFUSED_COMMAND))
    check("%s: nobody is asked, and the host was sent the link once, to log its refusal" % what,
          page.question_windows() == [] and host.requests() - before == 1,
          (page.question_windows(), host.requests() - before))


def check_outdated(check, page, stand_in, older, what, selector, name):
    """A link of a shape the extension does not read as a drive or a share,
    with a helper older than plan-link: the helper gets its plan and test,
    never the link, nobody is asked, and the notice says the helper needs an
    update. Returns the notice's text."""
    stand_in.prepare()
    seen, sent = len(page.notices()), len(older.received())
    page.click(selector)
    notice = page.final_notice(since=seen)
    text = notice["text"] if notice else ""
    check("%s: the page says the desktop helper needs an update" % what,
          notice is not None and notice["state"] == "error" and notice["outcome"] == "helper-outdated"
          and message("noticeNotOpened", name) in text and message("noticeHelperOutdated") in text, notice)
    time.sleep(QUIET_SECONDS)
    received = [line for line in older.received()[sent:] if line.startswith("type ")]
    check("%s: nobody is asked, and the helper is not sent the link" % what,
          page.question_windows() == [] and received == ["type plan-link", "type test"] and stand_in.args() is None,
          (page.question_windows(), received))
    return text


def check_older_helper(check, page, host, stand_in, older, links, browser, doctor):
    """A helper from before plan-link lowers no bar: a drive link goes to it
    at once, a link of another shape does not, a server outside the intranet
    is asked about first; the popup says it needs an update."""
    page.open(links)
    check_refused(check, page, stand_in, "an older helper, a drive link", "#local", OPENED[1][5],
                  message("refusedNoReason"), message("refusedNoReasonForIt", doctor))
    received = older.received()
    types = [line for line in received if line.startswith("type ")]
    check("an older helper, a drive link: nobody is asked, and its plan, then the link, go on one port",
          page.question_windows() == [] and types == ["type plan-link", "type test", "type open-ms-link"]
          and len(older.pids()) == 1, received)
    check("and the port was closed: its input ended and no copy runs",
          wait_until(lambda: older.received().count("end") == len(older.pids())
                     and not any(is_running(pid) for pid in older.pids()), 10), older.received())

    page.open(links)
    text = check_outdated(check, page, stand_in, older, "an older helper, a link with a query and shell text",
                          "#crafted", CRAFTED_NAME)
    check_no_page_text(check, "an older helper", text)
    check_outdated(check, page, stand_in, older, "an older helper, " + REFUSED_FORMS[0][0], REFUSED_FORMS[0][1],
                   REFUSED_FORMS[0][2])

    # A server outside the intranet is asked about, by the server the
    # extension reads in the link, and goes to the helper only after Open.
    for reply in ("cancel", "open"):
        what = "an older helper, %s, %s" % (FOREIGN[0], reply)
        page.open(links)
        sent, seen = len(older.received()), len(page.notices())
        page.click(FOREIGN[1])
        ask(check, page, host, stand_in, what, FOREIGN[5], reply, host.requests())
        notice = page.final_notice(since=seen)
        if reply == "cancel":
            time.sleep(QUIET_SECONDS)
            check("%s: nothing goes to the helper, and the page says why" % what,
                  "type open-ms-link" not in older.received()[sent:] and notice is not None
                  and notice["outcome"] == "declined" and message("noticeDeclined", FOREIGN[5]) in notice["text"],
                  (older.received()[sent:], notice))
        else:
            check("%s: the link goes to the helper" % what,
                  wait_until(lambda: older.received()[sent:].count("type open-ms-link") == 1, 10),
                  older.received()[sent:])

    with page.extension_page("pages/popup/popup.html") as popup:
        wait_until(lambda: popup.evaluate(HELPER_TONE) != "pending", 10)
        shown = popup.evaluate(HELPER_SHOWN)
        check("an older helper: the popup says the desktop helper needs an update, details for IT one click away",
              shown["outcome"] == "helper-outdated" and message("helperOutdated") in shown["text"]
              and message("helperOutdatedDetail") in shown["text"] and "plan-link" in shown["forIt"]
              and doctor in shown["forIt"], shown)
        popup.screenshot(os.path.join(SCREENSHOTS, "%s-popup-older-helper-en-light.png" % browser))


def check_no_page_text(check, what, text):
    """The crafted link's text is in the notice only as the document's name,
    and the only command is a fixed one."""
    rest = text.replace(message("noticeNotOpened", CRAFTED_NAME), "", 1)
    check("%s: no command holds the page's text" % what,
          not any(part in rest for part in CRAFTED_PARTS) and "--link" not in text, text)


def check_opens(check, page, host, stand_in, what, selector, frame, application, url, name, server, asked=False):
    """A click that opens its document: at once, or (`asked`) once the user
    said Open to the question about its server."""
    title, program = APPLICATIONS[application]
    stand_in.prepare()
    before = host.requests()
    # A frame's notice shows in the top frame.
    seen = len(page.notices())
    page.click(selector, frame)
    if asked:
        ask(check, page, host, stand_in, what, server, "open", before)
    else:
        check("%s: nobody is asked" % what, page.question_windows() == [], page.question_windows())
    notice = page.final_notice(since=seen)
    started = message("noticeStarted", title, name)
    check("%s: the page tells %s started%s" % (what, title, " from " + server if server else ""),
          notice is not None and notice["state"] == "success" and notice["outcome"] == "success"
          and started in notice["text"] and (not server or message("noticeFromServer", server) in notice["text"])
          and started in notice["announced"], notice)
    states = page.notices()[seen:]
    first = states[0] if states else None
    check("%s: at once it said \"%s\", in the live region" % (what, message("noticeStarting", title, name)),
          first is not None and first["state"] == "pending" and first["status"]
          and message("noticeStarting", title, name) in first["text"]
          and message("noticeStarting", title, name) in first["announced"], states)
    if frame:
        check("%s: no notice in the frame itself" % what, page.notices(frame) == [], page.notices(frame))
    check("%s: PowerShell was asked to start %s with the file URL" % (what, program),
          stand_in.wait_done(5) and stand_in.args() == [command_text(program, url)], stand_in.args())
    time.sleep(QUIET_SECONDS)
    check("%s: one request reached the host" % what, host.requests() - before == 1, host.requests() - before)
    clicks = page.clicks(frame)
    check("%s: the extension took the click" % what,
          clicks and clicks[-1]["trusted"] and clicks[-1]["prevented"], clicks)


def check_shell(check, page, host, stand_in, what, selector, action, path, title, act=None):
    """A click (or `act`) that has the shell open a folder or show a file in
    its folder: the notice says so, the shell gets the Windows path, and no
    application starts."""
    stand_in.prepare()
    before, shell_before = host.requests(), host.requests(action)
    seen = len(page.notices())
    (act or (lambda: page.click(selector)))()
    notice = page.final_notice(since=seen)
    check("%s: the page says \"%s\"" % (what, message(*title)),
          notice is not None and notice["outcome"] == "success" and message(*title) in notice["text"]
          and message("noticeFromServer", "fs01") in notice["text"], notice)
    check("%s: the shell is asked to %s %s" % (what, action, path),
          stand_in.wait_done(5) and stand_in.args() == [action, path], stand_in.args())
    time.sleep(QUIET_SECONDS)
    check("%s: one %s request, and nothing is run" % (what, action),
          host.requests(action) - shell_before == 1 and host.requests() == before,
          (host.requests(action) - shell_before, host.requests() - before))


def check_files_and_folders(check, page, host, stand_in):
    """Folders open, every other file is shown in its folder, and the notice
    after a document opened shows it in its folder too."""
    for case in SHELL:
        check_shell(check, page, host, stand_in, *case)
    check_opens(check, page, host, stand_in, *OPENED[0])
    check_shell(check, page, host, stand_in, "\"Show in folder\" in the notice after a document opened", None,
                "show-in-folder", "\\\\fs01\\projects\\Q3 plan final.docx", ("noticeShown", "Q3 plan final.docx"),
                act=lambda: check("the notice offers \"%s\"" % message("noticeShowInFolder"),
                                  page.click_notice_action()))


# The times of the popup's recent documents (it keeps the last five).
RECENT = "chrome.storage.session.get('recent').then((stored) => (stored.recent ?? []).map((entry) => entry.time))"


# The centre of the path written in paragraph %s (its text node's first
# match of %s), in the viewport.
PATH_CENTRE = """(() => {
  const paragraph = document.querySelector(%s);
  paragraph.scrollIntoView({ block: "center" });
  const text = paragraph.firstChild, at = text.data.indexOf(%s);
  const range = document.createRange();
  range.setStart(text, at);
  range.setEnd(text, at + %s.length);
  const box = range.getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
})()"""
# The Open chip's button for `path`, its centre, or null while none shows.
CHIP_BUTTON = """(() => {
  const chip = [...document.querySelectorAll("zelvora-docbridge-chip[data-docbridge-chip]")]
    .find((element) => element.getAttribute("data-docbridge-chip") === %s);
  const button = chip?.shadowRoot?.querySelector('[data-docbridge-action="open-path"]');
  if (!button) return null;
  const box = button.getBoundingClientRect();
  return box.width ? { x: box.left + box.width / 2, y: box.top + box.height / 2 } : null;
})()"""


def check_path_chips(check, page, stand_in):
    """A share path written in the page's text gets an Open chip when the
    pointer rests on it, and the chip opens the document; a path in editable
    content gets none."""
    written = "\\\\fs01\\projects\\Plan.docx"
    stand_in.prepare()
    page.hover(page.evaluate(PATH_CENTRE % (json.dumps("#path-text"), json.dumps(written), json.dumps(written))))
    check("a path written as text: an Open chip appears when the pointer rests on it",
          wait_until(lambda: page.evaluate(CHIP_BUTTON % json.dumps(written)) is not None, 10))
    button = page.evaluate(CHIP_BUTTON % json.dumps(written))
    if button:
        page.click_at(button)
    check("a path written as text: the chip opens the document",
          stand_in.wait_done(10) and stand_in.args() == [command_text("winword", "file://fs01/projects/Plan.docx")],
          stand_in.args())

    draft = "\\\\fs01\\projects\\Draft.docx"
    page.hover(page.evaluate(PATH_CENTRE % (json.dumps("#path-editable"), json.dumps(draft), json.dumps(draft))))
    time.sleep(QUIET_SECONDS)
    check("a path in editable content gets no chip", page.evaluate(CHIP_BUTTON % json.dumps(draft)) is None)


# The popup's recent documents: each entry's file name, status, and whether it
# is a button that opens it again.
RECENT_SHOWN = """[...document.querySelectorAll('#recent li .entry')].map((entry) => ({
  file: entry.querySelector('.file').textContent, status: entry.dataset.status,
  said: entry.querySelector('.status').textContent, what: entry.querySelector('.what').textContent,
  button: entry.tagName === 'BUTTON'}))"""


def check_open_again(check, page, stand_in):
    """The newest of the popup's recent documents opens again from there,
    through the background (its plan, no page's sites), and is still listed
    once, on top (the same file shown in its folder is another entry)."""
    name, url = OPENED[0][5], OPENED[0][4]
    # The notice's title without its file's name, which the list shows apart.
    opened = message("noticeStarted", "Word", name).rsplit(" · ", 1)[0]
    with page.extension_page("pages/popup/popup.html") as popup:
        # The list is clicked where it stays: once the helper's check above
        # it has shown its answer, which changes the card's height.
        wait_until(lambda: popup.evaluate(RECENT_SHOWN) and popup.evaluate(HELPER_TONE) != "pending", 10)
        shown = popup.evaluate(RECENT_SHOWN)
        check("recent documents: the newest shows as started, and opens again",
              shown and shown[0]["file"] == name and shown[0]["status"] == "started"
              and shown[0]["said"].startswith(message("popupRecentStarted")) and opened in shown[0]["what"]
              and shown[0]["button"], shown)
        stand_in.prepare()
        popup.click("#recent li:first-child button")
        check("recent documents: the document opens again from the popup",
              stand_in.wait_done(10) and stand_in.args() == [command_text("winword", url)], stand_in.args())
        check("recent documents: the popup tells it",
              wait_until(lambda: opened in (popup.evaluate("document.getElementById('recent-status').textContent") or ""),
                         10),
              popup.evaluate("document.getElementById('recent-status').textContent"))
        shown = popup.evaluate(RECENT_SHOWN)
        same = [index for index, entry in enumerate(shown) if entry["file"] == name and opened in entry["what"]]
        check("recent documents: opened again, it is listed once, on top", same == [0], shown)


def check_double_click(check, page, host, stand_in):
    """A double-click on a document link starts one application, and the
    popup's recent documents list it once."""
    with page.extension_page("pages/popup/popup.html") as popup:
        newest = max(popup.evaluate(RECENT), default=0)
    stand_in.prepare(sleep_ms=1000)
    before = host.requests()
    page.double_click("#share")
    check("a double-click: the document opens", stand_in.wait_done(10), stand_in.args())
    time.sleep(QUIET_SECONDS)
    check("a double-click: one request reached the host", host.requests() - before == 1, host.requests() - before)
    with page.extension_page("pages/popup/popup.html") as popup:
        added = [stamp for stamp in popup.evaluate(RECENT) if stamp > newest]
        check("a double-click: recent documents list it once", len(added) == 1, added)


def ask(check, page, host, stand_in, what, server, reply, before):
    """The question about `server` that a click opened: it names the server
    and what opening means, Cancel has the focus, and nothing has started
    (`before`: the host's requests before the click); then `reply` ("open",
    "cancel" or "close") answers it. Returns whether it was there."""
    with page.question_window() as window:
        check("%s: the extension asks in a window of its own" % what, window is not None)
        if window is None:
            return False
        question = window.evaluate(QUESTION)
        check("%s: the question names the server and what opening means, Cancel first" % what,
              question["server"] == server and message("consentWhat") in question["text"]
              and question["focused"] == "cancel", question)
        check("%s: nothing starts while the user reads it" % what,
              host.requests() == before and stand_in.args() is None, (host.requests() - before, stand_in.args()))
        if reply == "open":
            check("%s: Open can be clicked after a moment" % what,
                  wait_until(lambda: not window.evaluate(QUESTION)["openDisabled"], 10))
            window.click("#open")
        elif reply == "cancel":
            window.click("#cancel")
        else:
            window.close()
    check("%s: the window goes away" % what, wait_until(lambda: page.question_windows() == [], 10),
          page.question_windows())
    return True


def check_declined(check, page, host, stand_in, what, selector, server, reply):
    """A click whose question is answered with Cancel or by closing the
    window: nothing starts, and the page says the document was not opened."""
    stand_in.prepare()
    before = host.requests()
    seen = len(page.notices())
    page.click(selector)
    ask(check, page, host, stand_in, what, server, reply, before)
    notice = page.final_notice(since=seen)
    check("%s: the page says it was not opened, and why" % what,
          notice is not None and notice["outcome"] == "declined"
          and message("noticeDeclined", server) in notice["text"], notice)
    time.sleep(QUIET_SECONDS)
    check("%s: nothing starts" % what, host.requests() == before and stand_in.args() is None,
          (host.requests() - before, stand_in.args()))


def check_agreement_taken_back(check, page, server, other):
    """The options page lists the servers the user agreed to; Remove takes
    one back."""
    with page.extension_page("pages/options/options.html") as options:
        check("the options page lists the servers the user agreed to",
              wait_until(lambda: sorted(options.evaluate(AGREED_SERVERS)) == sorted([server, other]), 10),
              options.evaluate(AGREED_SERVERS))
        options.evaluate("%s.click()" % FORGET_BUTTON % json.dumps(server))
        check("Remove takes one back", wait_until(lambda: options.evaluate(AGREED_SERVERS) == [other], 10),
              options.evaluate(AGREED_SERVERS))


def check_admin_decides(check, page, host, stand_in, links):
    """With allowUserServers false, a server outside the intranet is refused
    without a question, and the notice says an administrator decides."""
    what = FOREIGN[0] + " with allowUserServers false"
    stand_in.prepare()
    before = host.requests()
    notice = page.click_when_active(links, FOREIGN[1])
    check("%s: refused, and the page says only an administrator can allow the server" % what,
          notice is not None and notice["outcome"] == "server-by-admin"
          and message("noticeNotOpened", FOREIGN[4]) in notice["text"]
          and message("noticeServerByAdmin", FOREIGN[5]) in notice["text"], notice)
    time.sleep(QUIET_SECONDS)
    check("%s: nobody is asked and nothing starts" % what,
          page.question_windows() == [] and host.requests() == before and stand_in.args() is None,
          (page.question_windows(), host.requests() - before, stand_in.args()))
    check_opens(check, page, host, stand_in, "with allowUserServers false, " + OPENED[0][0], *OPENED[0][1:])


def check_quiet(check, host, stand_in, what, act):
    stand_in.prepare()
    before = host.requests()
    act()
    time.sleep(QUIET_SECONDS)
    check("%s: nothing starts" % what, host.requests() == before and stand_in.args() is None,
          (host.requests() - before, stand_in.args()))


def check_nothing_starts(check, page, host, stand_in, what, act, frame=None):
    check_quiet(check, host, stand_in, what, act)
    check("%s: no notice" % what, page.notices(frame) == [], page.notices(frame))


def check_not_taken(check, page, host, stand_in, what, selector, frame=None):
    """A real click on a document link that the content script takes and the
    background refuses: nothing starts, and the notice shown at once is gone."""
    seen = len(page.notices(frame))
    check_quiet(check, host, stand_in, what, lambda: page.click(selector, frame))
    clicks = page.clicks(frame)
    check("%s: the click reached the link and the extension took it" % what,
          clicks and clicks[-1]["target"] == selector.lstrip("#") and clicks[-1]["trusted"] and clicks[-1]["prevented"],
          clicks)
    notices = page.notices(frame)[seen:]
    request = next((n["request"] for n in notices if n["request"]), None)
    check("%s: no notice stays" % what, request is None or not page.evaluate(
        "!!document.querySelector(%s)?.shadowRoot?.querySelector('li[data-request=\"%s\"]')"
        % (json.dumps(IDS["noticeSelector"]), request)), notices)


class Run:
    """One run through one browser: what its steps share."""

    def __init__(self, options):
        self.options = options
        self.browser = options.browser
        self.scratch = Scratch("docbridge-extension-%s-" % self.browser, options)
        self.host, self.stand_in = Host(self.scratch), self.scratch.stand_in
        self.check = Checks()
        self.doctor = "zelvora-docbridge-install doctor %s %s" % (
            "--extension-id" if self.browser == "chromium" else "--firefox-id", IDS[self.browser])
        self.older = OlderHost(self.scratch)
        self.sites = contextlib.ExitStack()
        self.page = self.extension = self.links = None

    def start(self):
        """The three sites served, the host registered, the test build in the browser."""
        check, browser, options, scratch = self.check, self.browser, self.options, self.scratch
        self.site, self.other, self.switched = (self.sites.enter_context(Site(host))
                                                for host in (ENABLED_HOST, OTHER_HOST, SWITCHED_HOST))
        installed = register_host(options.installer, scratch, browser)
        check("the installer registers the host", installed.returncode == 0, installed.stdout + installed.stderr)
        self.extension = build_extension(options.node, browser, os.path.join(scratch.root, "extension"))
        if browser == "firefox":
            manage_sites(scratch, ["http://" + ENABLED_HOST])
        self.page, _ = start_browser(browser, options.program, scratch, self.extension)
        self.links = self.site.url("links.html")

    def site_enabled(self):
        """Chromium: the build has host access to the site, but the user has
        not enabled it yet; then the user does. Firefox: the administrator
        enabled it."""
        check, page = self.check, self.page
        if self.browser != "chromium":
            return
        page.open(self.links)
        check_nothing_starts(check, page, self.host, self.stand_in, "a site not yet enabled",
                             lambda: page.click("#share"))
        check("the user enables the site", enable_user_site(page, "http://" + ENABLED_HOST))

    def refused(self):
        """The first click on an enabled page: links the helper refuses."""
        check, page, host, stand_in = self.check, self.page, self.host, self.stand_in
        stand_in.prepare()
        notice = page.click_when_active(self.links, "#refused")
        check("a link the helper refuses: the page says it cannot be opened, and why",
              notice is not None and notice["state"] == "error" and notice["outcome"] == "refused"
              and message("noticeNotOpened", "Minutes.txt") in notice["text"]
              and message("refusedNotOffice") in notice["text"], notice)
        check("and nothing is started for it", stand_in.args() is None, stand_in.args())

        page.open(self.links)
        text = check_refused(check, page, stand_in, "a link with a query and shell text", "#crafted", CRAFTED_NAME,
                             message("refusedExtraParts"),
                             message("refusedForIt", "query-not-allowed", REFUSED_COMMAND))
        check_no_page_text(check, "a link with a query and shell text", text)
        os.makedirs(SCREENSHOTS, exist_ok=True)
        for case in REFUSED_FORMS:
            page.open(self.links)
            check_refused_form(check, page, host, stand_in, *case)
            page.screenshot_of(IDS["noticeSelector"], os.path.join(
                SCREENSHOTS, "%s-notice-%s-en-light.png" % (self.browser, case[4])))

    def opened(self):
        """Document links of every kind open their documents."""
        check, page, host = self.check, self.page, self.host
        page.open(self.links)
        check("the page adds its late link",
              wait_until(lambda: page.evaluate("document.getElementById('late') !== null"), 10))
        for case in OPENED:
            check_opens(check, page, host, self.stand_in, *case)
        check("no host stays running", wait_until(lambda: not host.running(), 5), host.running())

    def foreign_servers(self):
        """Servers outside the intranet: Windows would sign in to them with
        the user's account, so nothing starts until the user agrees, in the
        extension's own window; once per server."""
        check, page, host, stand_in = self.check, self.page, self.host, self.stand_in
        check_opens(check, page, host, stand_in, *FOREIGN[:2], None, *FOREIGN[2:], asked=True)
        check_opens(check, page, host, stand_in, FOREIGN[0] + ", again", FOREIGN[1], None, *FOREIGN[2:])
        check_opens(check, page, host, stand_in, *ADDRESS[:2], None, *ADDRESS[2:], asked=True)
        check_agreement_taken_back(check, page, FOREIGN[5], ADDRESS[5])
        check_declined(check, page, host, stand_in, FOREIGN[0] + " taken back, Cancel", FOREIGN[1], FOREIGN[5],
                       "cancel")
        check_declined(check, page, host, stand_in, FOREIGN[0] + ", the window closed", FOREIGN[1], FOREIGN[5],
                       "close")
        check("no host stays running after the questions", wait_until(lambda: not host.running(), 5),
              host.running())

    def pages_not_enabled(self):
        """A site that is not enabled frames a page of the enabled one and
        puts its document link under the visitor's pointer; markup alone, no
        script, names a file share as the page's base."""
        check, page, host, stand_in = self.check, self.page, self.host, self.stand_in
        frame = urllib.parse.quote(self.site.url("frame.html"), safe="")
        page.open(self.other.url("framing.html?frame=" + frame))
        check("the other site's page shows the enabled site's page in a frame",
              wait_until(lambda: "framed" in page.recorded("#frame").get("links", {}), 10))
        check_not_taken(check, page, host, stand_in, "a link of an enabled page framed by a site not enabled",
                        "#framed", "#frame")

        # <base href="file://attacker.example/share/">.
        page.open(self.site.url("based.html"))
        check_nothing_starts(check, page, host, stand_in, "a relative link under a file: base",
                             lambda: page.click("#relative"))
        clicks = page.clicks()
        check("and the extension left that click to the browser",
              clicks and clicks[-1]["target"] == "relative" and clicks[-1]["trusted"]
              and not clicks[-1]["prevented"], clicks)
        page.click("#refused")
        notice = page.final_notice()
        check("while it takes that page's absolute links", notice is not None and notice["outcome"] == "refused",
              notice)

    def switched_in_open_tab(self):
        """The user turns a site on from the popup while a page of it is
        open, and turns it off again in another tab: that open page's links
        work at once, without a reload, and stop at once."""
        check, page, host, stand_in = self.check, self.page, self.host, self.stand_in
        page.open(self.switched.url("links.html"))
        check("the user turns on the site of the open page",
              switch_on_in_open_tab(page, "http://" + SWITCHED_HOST))
        check_opens(check, page, host, stand_in, "a link on that page, not reloaded", *OPENED[0][1:])
        check("the user turns that site off on the options page, in another tab",
              remove_user_site(page, "http://" + SWITCHED_HOST))
        check_not_taken(check, page, host, stand_in, "a click in the tab opened before", "#share")

    def files_and_more(self):
        """Files and folders, a double click, a document opened again from
        the popup, and the Open chip beside paths written as text."""
        check, page, host, stand_in = self.check, self.page, self.host, self.stand_in
        page.open(self.links)
        check_files_and_folders(check, page, host, stand_in)
        clicks = page.clicks()
        check("the extension took the click on a file that is not an Office document",
              any(c["target"] == "text" and c["prevented"] for c in clicks), clicks)
        page.open(self.links)
        check_double_click(check, page, host, stand_in)
        check_open_again(check, page, stand_in)
        page.open(self.links)
        check_path_chips(check, page, stand_in)

    def not_the_users(self):
        """A page script's click, and a site that is not enabled."""
        check, page, host, stand_in = self.check, self.page, self.host, self.stand_in
        page.open(self.links)
        check_nothing_starts(check, page, host, stand_in, "a page script's click() on a document link",
                             lambda: page.click("#script-click"))
        clicks = page.clicks()
        check("and that click did reach the link, untrusted",
              any(c["target"] == "scripted" and not c["trusted"] for c in clicks), clicks)
        page.open(self.other.url("links.html"))
        check_nothing_starts(check, page, host, stand_in, "a site that is not enabled",
                             lambda: page.click("#share"))

    def older_helper(self):
        """A helper from before plan-link: the reason is not known, the port
        the extension asked it on is closed, which ends it, and the
        extension's own reading of each link decides what is asked."""
        registered = register_host(self.options.installer, self.scratch, self.browser, host=self.older.path)
        self.check("the installer registers a helper older than plan-link", registered.returncode == 0,
                   registered.stdout + registered.stderr)
        check_older_helper(self.check, self.page, self.host, self.stand_in, self.older, self.links, self.browser,
                           self.doctor)

    def host_not_registered(self):
        """With the host unregistered, the page says so and what to run."""
        check, page, stand_in = self.check, self.page, self.stand_in
        uninstalled = unregister_host(self.options.installer, self.scratch)
        check("the installer unregisters the host", uninstalled.returncode == 0,
              uninstalled.stdout + uninstalled.stderr)
        page.open(self.links)
        stand_in.prepare()
        page.click("#share")
        notice = page.final_notice()
        if self.browser == "chromium":
            expected = ("not-found", message("noticeNotInstalled"))
        else:
            expected = ("no-such-application", message("noticeNotReachable"))
        check("with the host not registered, the page says so, what to tell IT and, under Details, what to run",
              notice is not None and notice["state"] == "error" and notice["outcome"] == expected[0]
              and message("noticeNotOpened", OPENED[0][5]) in notice["text"] and expected[1] in notice["text"]
              and self.doctor in notice["text"], (notice, expected))
        check("and nothing is started", stand_in.args() is None, stand_in.args())
        quit_browser(self.browser, page)

    def admin_decides(self):
        """The administrator decides alone which servers outside the
        intranet are allowed: the browser starts again with that setting
        (Firefox reads managed storage only when it starts)."""
        browser, scratch = self.browser, self.scratch
        self.check("the installer registers the host again",
                   register_host(self.options.installer, scratch, browser).returncode == 0)
        wait_until(lambda: scratch.browser.poll() is not None, 10)
        program = self.options.program
        if browser == "firefox":
            manage_sites(scratch, ["http://" + ENABLED_HOST], allowUserServers=False)
        else:
            program = chromium_with_policy(scratch, program, {"allowUserServers": False})
        self.page, _ = start_browser(browser, program, scratch, self.extension)
        check_admin_decides(self.check, self.page, self.host, self.stand_in, self.links)
        quit_browser(browser, self.page)


def main():
    run = Run(parse_arguments())
    return run_steps(run.scratch, run.check, [
        ("the browser with the extension", run.start),
        ("the site enabled", run.site_enabled),
        ("links the helper refuses", run.refused),
        ("links that open", run.opened),
        ("servers outside the intranet", run.foreign_servers),
        ("pages of sites not enabled", run.pages_not_enabled),
        ("a site switched in an open tab", run.switched_in_open_tab),
        ("files, folders and more ways to open", run.files_and_more),
        ("clicks that are not the user's", run.not_the_users),
        ("a helper older than plan-link", run.older_helper),
        ("the host not registered", run.host_not_registered),
        ("the administrator's servers", run.admin_decides),
    ], cleanups=[run.older.end, run.sites.close])


if __name__ == "__main__":
    sys.exit(main())
