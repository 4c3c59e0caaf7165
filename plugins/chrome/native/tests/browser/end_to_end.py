"""The checks every browser must pass, through Chromium and through Firefox,
on the browser test driver (testing.browsers: the scratch folder, the
stand-in PowerShell, the browsers themselves).
"""
import subprocess
import time

from testing.browsers.scratch import command_text, group_members, wait_until


OPENED = {"type": "success", "payload": "Office file opened successfully"}


def check_messages(check, browser, stand_in, hosts_left):
    """What every browser must get right.

    browser.send_one(message) sends one message to a fresh host and returns the
    reply; browser.over_one_port(messages, expected) sends them all over one
    port, disconnects after `expected` replies and returns {"replies": [...]}.
    hosts_left() lists the hosts still running.
    """
    def check_word_link(link, url, opened, command):
        stand_in.prepare()
        reply = browser.send_one({"type": "open-ms-link", "payload": link})
        check(opened, reply == OPENED, reply)
        args = stand_in.args()
        check(command, args == [command_text("winword", url)], args)

    reply = browser.send_one({"type": "test"})
    check("test over sendNativeMessage", reply == {"type": "success", "payload": "v1"}, reply)

    url = "file:///C:/Docs/Quarterly report; $(calc) 'q'.docx"
    check_word_link("ms-word:ofe|u|" + url, url, "a valid link is opened", "PowerShell got the command for Word")

    stand_in.prepare()
    reply = browser.send_one({"type": "open-ms-link", "payload": "ms-word:ofe|u|file:///C:/a.docx?x=1"})
    check("an invalid link is refused", reply == {"type": "error", "payload": "Link is invalid"}, reply)
    check("nothing is started for it", stand_in.args() is None)

    stand_in.prepare(sleep_ms=4000)
    started = time.monotonic()
    reply = browser.send_one({"type": "open-ms-link", "payload": "ms-excel:ofv|u|file:///C:/T/book.xlsx"})
    took = time.monotonic() - started
    check("a slow start times out",
          reply == {"type": "timeout", "payload": "The timeout was reached while waiting for termination"}, reply)
    check("the time-out comes after about two seconds", 1.8 <= took < 4.0, "%.2f s" % took)
    check("the slow start runs on after the reply", not stand_in.wait_done(0) and stand_in.wait_done(10))

    stand_in.prepare()
    result = browser.over_one_port([
        {"type": "test"},
        {"type": "not-a-type"},
        {"type": "open-ms-link", "payload": "ms-powerpoint:ofe|u|file:///C:/T/deck.pptx"},
        {"type": "test", "payload": "again"},
    ], 3)
    check("one port: replies in order", result.get("replies") == [
        {"type": "success", "payload": "v1"},
        OPENED,
        {"type": "success", "payload": "v1"},
    ], result)
    check("disconnecting the port ends the host", wait_until(lambda: not hosts_left(), 5), hosts_left())

    # A string holding a lone UTF-16 surrogate: Chromium sends U+FFFD, Firefox
    # a \uD800 escape. Either way the host answers and the port stays.
    result = browser.over_one_port([
        {"type": "test", "payload": "lone \ud800 high, lone \udc00 low"},
        {"type": "test"},
    ], 2)
    check("a lone surrogate neither ends the host nor drops the port",
          result.get("replies") == [{"type": "success", "payload": "v1"}] * 2, result)

    url = "file:///C:/Dokumente/J\u00fcrgen \u00c5sa \u2018Bericht\u2019 \u65e5\u672c \U0001f4c4.docx"
    check_word_link("ms-word:nft%7Cu%7C" + url, url, "a link with non-ASCII characters is opened", "it arrives intact")


def check_document_outlives_browser(check, browser, stand_in, hosts_left, quit_browser, process):
    """Last of all: a link opens, then the browser quits entirely; what
    PowerShell started (the document) runs on to its end.

    quit_browser() asks the browser to quit; process is the browser started
    with start_new_session, so its process group is all of it.
    """
    stand_in.prepare(linger_ms=15000)
    url = "file:///C:/Docs/left open.docx"
    reply = browser.send_one({"type": "open-ms-link", "payload": "ms-word:ofe|u|" + url})
    check("a link is opened before the browser quits", reply == OPENED, reply)
    check("PowerShell got its command, and its document runs on", stand_in.args() == [command_text("winword", url)]
          and not stand_in.wait_done(0), stand_in.args())
    quit_browser()
    try:
        process.wait(30)
    except subprocess.TimeoutExpired:
        pass

    def left():
        return group_members(process.pid) + hosts_left()
    check("the browser quits entirely, hosts and all", process.poll() is not None and wait_until(lambda: not left(), 30),
          left())
    check("the document is still open when the browser has gone", not stand_in.wait_done(0))
    check("and stays open to its end", stand_in.wait_done(30))
