#!/usr/bin/env python3
"""End-to-end test through a real, headless Chromium.

With a fresh HOME (and XDG_CONFIG_HOME, which Chromium reads first), the
installer registers the host for Chromium in its default per-user folder,
~/.config/chromium/NativeMessagingHosts. Chromium reads per-user manifests
from <user data folder>/NativeMessagingHosts (DIR_USER_NATIVE_MESSAGING in
chrome/common/chrome_paths.cc), and its default user data folder is
~/.config/chromium; headless, it would make a temporary one instead
(install_static/user_data_dir.h), so --user-data-dir names the default one.
The test extension (fixed id) is loaded, and calls of chrome.runtime.sendNativeMessage
and connectNative are evaluated in its service worker over the DevTools
protocol (--remote-debugging-pipe: commands into fd 3, replies out of fd 4,
each JSON message ended by a NUL byte). PowerShell is the stand-in built with
the tests, found through PATH. Last, with a document left open by a link,
the browser is quit (Browser.close) and the document must outlive it. Every
process started here is ended, the browser's whole process group included,
whatever happens.

usage: browser_test.py --chromium PATH --host PATH --installer PATH
                       --fake-bin DIR --extension DIR
"""
import json
import os
import subprocess
import sys

from testing.browsers import (Checks, Scratch, attach_to_worker, parse_options, processes_running, start_chromium,
                              wait_until)
from end_to_end import check_document_outlives_browser, check_messages

EXTENSION_ID = "mgjiadmeaaaddcgeogehjkdjapcijiac"
HOST_NAME = "com.zelvora.docbridge"


def main():
    options = parse_options("--chromium", "--extension")
    scratch = Scratch("docbridge-chromium-", options)
    host, stand_in = scratch.host, scratch.stand_in
    # Chromium's default user data folder, where it reads per-user manifests.
    config = os.path.join(scratch.home, ".config")
    user_data = os.path.join(config, "chromium")
    check = Checks()

    browser = None
    try:
        install = subprocess.run([options.installer, "install", "--host", host, "--extension-id", EXTENSION_ID,
                                  "--browser", "chromium"],
                                 env={"HOME": scratch.home, "PATH": "/usr/bin:/bin"}, capture_output=True, text=True)
        manifest = os.path.join(user_data, "NativeMessagingHosts", HOST_NAME + ".json")
        check("the installer registers the host in Chromium's default per-user folder",
              install.returncode == 0 and os.path.isfile(manifest), install.stdout + install.stderr)

        browser, devtools = start_chromium(options.chromium, scratch, user_data, [options.extension])

        session = attach_to_worker(devtools, EXTENSION_ID)

        # The worker may be found before its script has run.
        check("the extension's worker is ready",
              wait_until(lambda: devtools.evaluate(session, "typeof sendOne === 'function'"), 20))

        class Worker:
            @staticmethod
            def send_one(message):
                return devtools.evaluate(session, "sendOne(%s)" % json.dumps(message))

            @staticmethod
            def over_one_port(messages, expected):
                return devtools.evaluate(session, "overOnePort(%s, %d)" % (json.dumps(messages), expected))

        check_messages(check, Worker, stand_in, lambda: processes_running(host))

        def quit_browser():
            try:
                devtools.call("Browser.close", timeout=10)
            except (EOFError, TimeoutError, OSError):  # it may go before it answers
                pass

        check_document_outlives_browser(check, Worker, stand_in, lambda: processes_running(host), quit_browser,
                                        browser)
    except Exception:  # a broken step is a failed check, and cleanup still runs
        check.broken_step()
    finally:
        status = scratch.end(browser, check)
    return status


if __name__ == "__main__":
    sys.exit(main())
