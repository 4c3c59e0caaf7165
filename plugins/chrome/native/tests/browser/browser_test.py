#!/usr/bin/env python3
"""End-to-end test through a real, headless Chromium.

The installer writes the host manifest into a fresh browser profile, the test
extension (fixed id) is loaded, and calls of chrome.runtime.sendNativeMessage
and connectNative are evaluated in its service worker over the DevTools
protocol (--remote-debugging-pipe: commands into fd 3, replies out of fd 4,
each JSON message ended by a NUL byte). PowerShell is the stand-in built with
the tests, found through PATH. Every process started here is ended, the
browser's whole process group included, whatever happens.

usage: browser_test.py --chromium PATH --host PATH --installer PATH
                       --fake-bin DIR --extension DIR
"""
import argparse
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

EXTENSION_ID = "mgjiadmeaaaddcgeogehjkdjapcijiac"
HOST_NAME = "com.zelvora.docbridge"


# The command text the host must hand to PowerShell, worked out here on its
# own: the URL quoted by the Windows command-line rules, then put in a
# PowerShell single-quoted string with every single quote doubled.
def quote_windows_argument(arg):
    out, backslashes = '"', 0
    for c in arg:
        if c == "\\":
            backslashes += 1
            continue
        if c == '"':
            out += "\\" * (2 * backslashes + 1)
        else:
            out += "\\" * backslashes
        backslashes = 0
        out += c
    return out + "\\" * (2 * backslashes) + '"'


def powershell_literal(text):
    return "'" + "".join(c * 2 if c in "'\u2018\u2019\u201a\u201b" else c for c in text) + "'"


def command_text(executable, url):
    return "Start-Process -FilePath %s -ArgumentList %s" % (
        powershell_literal(executable), powershell_literal(quote_windows_argument(url)))


def read_record(path):
    """The stand-in's record: "key <length>\\n<bytes>\\n" entries."""
    args = []
    try:
        data = open(path, "rb").read()
    except FileNotFoundError:
        return None
    pos = 0
    while pos < len(data):
        line_end = data.index(b"\n", pos)
        key, length = data[pos:line_end].split(b" ")
        start = line_end + 1
        value = data[start:start + int(length)]
        pos = start + int(length) + 1
        if key == b"arg":
            args.append(value.decode("utf-8"))
    return args


class DevTools:
    """The browser end of --remote-debugging-pipe."""

    def __init__(self, to_browser, from_browser):
        self.to_browser = to_browser
        self.from_browser = from_browser
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no message from the browser in time")
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if ready:
                chunk = os.read(self.from_browser, 1 << 16)
                if not chunk:
                    raise EOFError("the browser closed the DevTools pipe")
                self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def call(self, method, params=None, session=None, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._read_message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s failed: %s" % (method, reply["error"]))
                return reply["result"]
            self.events.append(reply)

    def wait_event(self, accept, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            for event in self.events:
                if accept(event):
                    self.events.remove(event)
                    return event
            self.events.append(self._read_message(deadline))

    def evaluate(self, session, expression, timeout=30):
        result = self.call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True}, session=session, timeout=timeout)
        if "exceptionDetails" in result:
            raise RuntimeError("evaluation failed: %s" % json.dumps(result["exceptionDetails"])[:500])
        return result["result"].get("value")


def processes_running(executable):
    """Process ids whose program is `executable`."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if os.readlink("/proc/%s/exe" % pid) == executable:
                found.append(int(pid))
        except OSError:
            pass
    return found


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def main():
    parser = argparse.ArgumentParser()
    for name in ("--chromium", "--host", "--installer", "--fake-bin", "--extension"):
        parser.add_argument(name, required=True)
    options = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="docbridge-browser-")
    home = os.path.join(scratch, "home")
    profile = os.path.join(scratch, "profile")
    host_dir = os.path.join(scratch, "host")
    fake_bin = os.path.join(scratch, "fake-bin")
    for folder in (home, profile, host_dir):
        os.makedirs(folder)
    host = os.path.join(host_dir, "zelvora-docbridge")
    shutil.copy2(options.host, host)
    shutil.copytree(options.fake_bin, fake_bin)
    fake_powershell = os.path.join(fake_bin, "powershell")
    record = os.path.join(scratch, "record")
    control = os.path.join(scratch, "control")
    open(control, "w").close()

    passed, failed = 0, 0

    def check(name, condition, detail=""):
        nonlocal passed, failed
        if condition:
            passed += 1
            print("ok      %s" % name)
        else:
            failed += 1
            print("FAILED  %s %s" % (name, detail))

    browser = None
    browser_log = open(os.path.join(scratch, "browser.log"), "wb")
    try:
        install = subprocess.run([options.installer, "install", "--host", host, "--extension-id", EXTENSION_ID,
                                  "--dir", os.path.join(profile, "NativeMessagingHosts")],
                                 capture_output=True, text=True)
        check("the installer writes the manifest into the profile", install.returncode == 0, install.stderr)

        to_browser_read, to_browser_write = os.pipe()
        from_browser_read, from_browser_write = os.pipe()

        def give_browser_its_pipe():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        env = {
            "HOME": home,
            "PATH": fake_bin + ":/usr/bin:/bin",
            "DOCBRIDGE_FAKE_PS_RECORD": record,
            "DOCBRIDGE_FAKE_PS_CONTROL": control,
        }
        browser = subprocess.Popen(
            [options.chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-quic", "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE localhost",
             "--user-data-dir=" + profile, "--load-extension=" + options.extension,
             "--remote-debugging-pipe", "about:blank"],
            env=env, stdin=subprocess.DEVNULL, stdout=browser_log, stderr=browser_log,
            # The pipe ends are close-on-exec; their copies on 3 and 4 are not.
            close_fds=False, preexec_fn=give_browser_its_pipe,
            start_new_session=True)
        os.close(to_browser_read)
        os.close(from_browser_write)
        devtools = DevTools(to_browser_write, from_browser_read)

        worker_url = "chrome-extension://%s/" % EXTENSION_ID
        devtools.call("Target.setDiscoverTargets", {"discover": True})
        target = devtools.wait_event(
            lambda e: e.get("method") in ("Target.targetCreated", "Target.targetInfoChanged")
            and e["params"]["targetInfo"]["type"] == "service_worker"
            and e["params"]["targetInfo"]["url"].startswith(worker_url), timeout=60)
        session = devtools.call("Target.attachToTarget", {"targetId": target["params"]["targetInfo"]["targetId"],
                                                          "flatten": True})["sessionId"]

        # The worker may be found before its script has run.
        check("the extension's worker is ready",
              wait_until(lambda: devtools.evaluate(session, "typeof sendOne === 'function'"), 20))

        def send_one(message):
            return devtools.evaluate(session, "sendOne(%s)" % json.dumps(message))

        def set_stand_in(sleep_ms=0):
            with open(control, "w") as f:
                f.write("sleep_ms=%d\n" % sleep_ms)
            for leftover in (record, record + ".done"):
                if os.path.exists(leftover):
                    os.remove(leftover)

        reply = send_one({"type": "test"})
        check("test over sendNativeMessage", reply == {"type": "success", "payload": "v1"}, reply)

        set_stand_in()
        url = "file:///C:/Docs/Quarterly report; $(calc) 'q'.docx"
        reply = send_one({"type": "open-ms-link", "payload": "ms-word:ofe|u|" + url})
        check("a valid link is opened", reply == {"type": "success", "payload": "Office file opened successfully"},
              reply)
        args = read_record(record)
        check("PowerShell got the command for Word", args == [command_text("winword", url)], args)

        set_stand_in()
        reply = send_one({"type": "open-ms-link", "payload": "ms-word:ofe|u|file:///C:/a.docx?x=1"})
        check("an invalid link is refused", reply == {"type": "error", "payload": "Link is invalid"}, reply)
        check("nothing is started for it", read_record(record) is None)

        set_stand_in(sleep_ms=4000)
        started = time.monotonic()
        reply = send_one({"type": "open-ms-link", "payload": "ms-excel:ofv|u|file:///C:/T/book.xlsx"})
        took = time.monotonic() - started
        check("a slow start times out",
              reply == {"type": "timeout", "payload": "The timeout was reached while waiting for termination"}, reply)
        check("the time-out comes after about two seconds", 1.8 <= took < 4.0, "%.2f s" % took)
        wait_until(lambda: os.path.exists(record + ".done"), 10)

        set_stand_in()
        result = devtools.evaluate(session, "overOnePort(%s, 3)" % json.dumps([
            {"type": "test"},
            {"type": "not-a-type"},
            {"type": "open-ms-link", "payload": "ms-powerpoint:ofe|u|file:///C:/T/deck.pptx"},
            {"type": "test", "payload": "again"},
        ]))
        check("one port: replies in order", result.get("replies") == [
            {"type": "success", "payload": "v1"},
            {"type": "success", "payload": "Office file opened successfully"},
            {"type": "success", "payload": "v1"},
        ], result)
        check("disconnecting the port ends the host", wait_until(lambda: not processes_running(host), 5),
              processes_running(host))

        set_stand_in()
        url = "file:///C:/Dokumente/J\u00fcrgen \u00c5sa \u2018Bericht\u2019 \u65e5\u672c.docx"
        reply = send_one({"type": "open-ms-link", "payload": "ms-word:nft%7Cu%7C" + url})
        check("a link with non-ASCII letters is opened",
              reply == {"type": "success", "payload": "Office file opened successfully"}, reply)
        args = read_record(record)
        check("it arrives intact", args == [command_text("winword", url)], args)
    except Exception:  # a broken step is a failed check, and cleanup still runs
        traceback.print_exc()
        failed += 1
    finally:
        if browser is not None:
            try:
                os.killpg(browser.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            browser.wait()
        for executable in (host, fake_powershell):
            for pid in processes_running(executable):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        browser_log.close()
        if failed:
            sys.stdout.write("--- browser log (end) ---\n")
            with open(os.path.join(scratch, "browser.log"), "rb") as f:
                sys.stdout.write(f.read()[-4000:].decode("utf-8", "replace") + "\n")
        shutil.rmtree(scratch, ignore_errors=True)

    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
