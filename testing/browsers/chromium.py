"""Headless Chromium driven over the DevTools protocol
(--remote-debugging-pipe: commands into fd 3, replies out of fd 4, each JSON
message ended by a NUL byte), with unpacked extensions loaded."""
import json
import os
import select
import subprocess
import time


class TargetClosed(Exception):
    """The page or window a command was sent to went away before it
    answered (it may have closed itself in answer to that very command)."""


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
            if (session and reply.get("method") == "Target.detachedFromTarget"
                    and reply.get("params", {}).get("sessionId") == session):
                raise TargetClosed("%s: the target closed" % method)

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


def attach_to_worker(devtools, extension_id):
    """A DevTools session in the service worker of extension `extension_id`."""
    worker_url = "chrome-extension://%s/" % extension_id
    devtools.call("Target.setDiscoverTargets", {"discover": True})
    target = devtools.wait_event(
        lambda e: e.get("method") in ("Target.targetCreated", "Target.targetInfoChanged")
        and e["params"]["targetInfo"]["type"] == "service_worker"
        and e["params"]["targetInfo"]["url"].startswith(worker_url), timeout=60)
    return devtools.call("Target.attachToTarget", {"targetId": target["params"]["targetInfo"]["targetId"],
                                                   "flatten": True})["sessionId"]


def start_chromium(program, scratch, user_data, extensions, arguments=(), reachable=("localhost",)):
    """Starts headless Chromium on `user_data` with the unpacked `extensions`,
    its environment from `scratch` (HOME, the temporary folder, the stand-in
    PowerShell), in a session of its own; returns the process and the
    DevTools pipe. Only the hosts `reachable` can be reached (the rules
    catch IP addresses too)."""
    to_browser_read, to_browser_write = os.pipe()
    from_browser_read, from_browser_write = os.pipe()

    def give_browser_its_pipe():
        os.dup2(to_browser_read, 3)
        os.dup2(from_browser_write, 4)

    loading = ["--load-extension=" + ",".join(extensions)] if extensions else []
    process = subprocess.Popen(
        [program, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-quic", "--host-resolver-rules=MAP * ~NOTFOUND" + "".join(" , EXCLUDE " + h for h in reachable),
         "--user-data-dir=" + user_data, *loading, *arguments, "--remote-debugging-pipe", "about:blank"],
        env={"HOME": scratch.home, "XDG_CONFIG_HOME": os.path.dirname(user_data), "TMPDIR": scratch.temp,
             **scratch.stand_in.environment()},
        stdin=subprocess.DEVNULL, stdout=scratch.browser_log, stderr=scratch.browser_log,
        # The pipe ends are close-on-exec; their copies on 3 and 4 are not.
        close_fds=False, preexec_fn=give_browser_its_pipe,
        start_new_session=True)
    scratch.browser = process
    os.close(to_browser_read)
    os.close(from_browser_write)
    return process, DevTools(to_browser_write, from_browser_read)
