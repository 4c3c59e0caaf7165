#!/usr/bin/env python3
"""End-to-end test through a real, headless Firefox.

With a fresh HOME, the installer registers the host for Firefox in its
default folder (~/.mozilla/native-messaging-hosts). A fresh profile is
started with Marionette on a local port; the test add-on (fixed id) is
installed as a temporary add-on through it. The add-on fetches tasks from a
small HTTP server here on 127.0.0.1, calls runtime.sendNativeMessage and
connectNative, and posts the outcome back. Name lookups are off in the
profile, so nothing leaves the loopback. PowerShell is the stand-in built
with the tests, found through PATH. Last, with a document left open by a
link, Firefox is quit (Marionette:Quit) and the document must outlive it.
Every process started here is ended by its id, the browser's whole process
group included, whatever happens.

usage: firefox_test.py --firefox PATH --host PATH --installer PATH
                       --fake-bin DIR --addon DIR
"""
import http.server
import json
import os
import shutil
import subprocess
import sys
import threading

from testing.browsers import (Checks, Scratch, is_running, parse_options, processes_running, start_firefox,
                              wait_until)
from end_to_end import check_document_outlives_browser, check_messages

ADDON_ID = "docbridge-test@zelvora.example"
HOST_NAME = "com.zelvora.docbridge"
HERE = os.path.dirname(os.path.abspath(__file__))

class TaskServer(http.server.ThreadingHTTPServer):
    """Hands tasks to the add-on (GET /next, held open until there is one)
    and takes back their outcome (POST /result/ID)."""

    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), TaskHandler)
        self.changed = threading.Condition()
        self.tasks = []
        self.outcomes = {}
        self.polls = 0
        self.next_id = 0
        self.closing = False

    def run(self, op, *args, timeout=20):
        """Has the add-on run `op`; returns its value."""
        with self.changed:
            self.next_id += 1
            task_id = self.next_id
            self.tasks.append({"id": task_id, "op": op, "args": list(args)})
            self.changed.notify_all()
            if not self.changed.wait_for(lambda: task_id in self.outcomes, timeout):
                raise TimeoutError("the add-on did not finish %s in %d s" % (op, timeout))
            outcome = self.outcomes.pop(task_id)
        if "error" in outcome:
            raise RuntimeError("%s failed in the add-on: %s" % (op, outcome["error"]))
        return outcome.get("value")

    def close(self):
        with self.changed:
            self.closing = True
            self.changed.notify_all()
        self.shutdown()
        self.server_close()


class TaskHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        server = self.server
        if self.path != "/next":
            return self._answer(404, None)
        with server.changed:
            server.polls += 1
            server.changed.notify_all()
            server.changed.wait_for(lambda: server.tasks or server.closing, 10)
            task = server.tasks.pop(0) if server.tasks and not server.closing else None
        self._answer(200, task)

    def do_POST(self):
        server = self.server
        if not self.path.startswith("/result/"):
            return self._answer(404, None)
        outcome = json.loads(self.rfile.read(int(self.headers.get("Content-Length", "0"))))
        with server.changed:
            server.outcomes[int(self.path[len("/result/"):])] = outcome
            server.changed.notify_all()
        self._answer(200, True)

    def _answer(self, status, value):
        body = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except OSError:  # the add-on went away (Firefox quit)
            pass

    def log_message(self, *args):
        pass


def logged_lines(log_path):
    """(pid, message) for each line of the host's log."""
    try:
        with open(log_path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except FileNotFoundError:
        return []
    lines = []
    for line in text.splitlines():
        if line.startswith("[") and "]" in line:
            pid, rest = line[1:].split("]", 1)
            # "2020/03/05 14:07:09 message"
            lines.append((int(pid), rest.split(" ", 2)[-1]))
    return lines


def make_addon(source, folder, driver_url):
    shutil.copytree(source, folder)
    shutil.copy2(os.path.join(HERE, "extension", "worker.js"), folder)
    with open(os.path.join(folder, "driver-address.js"), "w") as f:
        f.write("const driverUrl = %s;\n" % json.dumps(driver_url))


def main():
    options = parse_options("--firefox", "--addon")
    scratch = Scratch("docbridge-firefox-", options)
    host, host_dir, stand_in = scratch.host, scratch.host_dir, scratch.stand_in
    host_log = os.path.join(host_dir, "zelvora-docbridge.log")
    manifest = os.path.join(scratch.home, ".mozilla", "native-messaging-hosts", HOST_NAME + ".json")
    check = Checks()

    server = TaskServer()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = None
    marionette = None
    try:
        install = subprocess.run([options.installer, "install", "--host", host, "--firefox-id", ADDON_ID],
                                 env={"HOME": scratch.home, "PATH": "/usr/bin:/bin"}, capture_output=True, text=True)
        check("the installer registers the host for Firefox", install.returncode == 0, install.stderr)
        written = json.load(open(manifest)) if os.path.exists(manifest) else None
        check("its manifest lists the add-on under allowed_extensions",
              written is not None and written.get("allowed_extensions") == [ADDON_ID]
              and written.get("path") == host, written)

        addon = os.path.join(scratch.root, "addon")
        make_addon(options.addon, addon, "http://127.0.0.1:%d/" % server.server_address[1])
        browser, marionette = start_firefox(options.firefox, scratch)
        installed = marionette.call("Addon:Install", {"path": addon, "temporary": True})
        check("the add-on is installed with its fixed id", installed.get("value") == ADDON_ID, installed)
        check("the add-on asks for work", wait_until(lambda: server.polls > 0, 30))

        class Addon:
            @staticmethod
            def send_one(message):
                return server.run("sendOne", message)

            @staticmethod
            def over_one_port(messages, expected):
                return server.run("overOnePort", messages, expected)

        def hosts_left():
            logged = {pid for pid, _ in logged_lines(host_log)}
            return sorted(pid for pid in processes_running(host) if pid in logged and is_running(pid))

        check_messages(check, Addon, stand_in, hosts_left)

        # Firefox starts the host with two arguments and in the host's folder.
        check("every host so far has ended", wait_until(lambda: not hosts_left(), 5), hosts_left())
        reply = server.run("holdPort")
        check("a held port answers test", reply == {"type": "success", "payload": "v1"}, reply)
        running = processes_running(host)
        check("one host runs for it", len(running) == 1, running)
        pid = running[0]
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            argv = [a.decode() for a in f.read().split(b"\0")[:-1]]
        check("Firefox passes the manifest's path and the add-on id", argv == [host, manifest, ADDON_ID], argv)
        cwd = os.readlink("/proc/%d/cwd" % pid)
        check("and starts the host in its own folder", cwd == host_dir, cwd)
        server.run("releasePort")
        check("disconnect() ends that host", wait_until(lambda: not is_running(pid), 5))
        lines = [message for logged, message in logged_lines(host_log) if logged == pid]
        check("it logged into its folder, without complaint", lines == ["Received test message"], lines)

        def quit_browser():
            server.close()  # answers the add-on's open request before Firefox goes
            try:
                marionette.call("Marionette:Quit", {"flags": ["eForceQuit"]})
            except (EOFError, OSError):  # it may go before it answers
                pass

        check_document_outlives_browser(check, Addon, stand_in, hosts_left, quit_browser, browser)
    except Exception:  # a broken step is a failed check, and cleanup still runs
        check.broken_step()
    finally:
        server.close()  # answers the add-on's open request before Firefox goes
        if marionette is not None:
            try:
                marionette.call("Marionette:Quit", {"flags": ["eForceQuit"]})
            except Exception:
                pass
            marionette.close()
        status = scratch.end(browser, check, grace_seconds=10)
    return status


if __name__ == "__main__":
    sys.exit(main())
