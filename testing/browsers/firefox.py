"""Headless Firefox driven over Marionette, its remote protocol, on a fresh
profile; name lookups are off, so nothing leaves the loopback."""
import json
import os
import socket
import subprocess

from .scratch import wait_until


PREFS = {
    "marionette.port": 0,  # any free port, written to MarionetteActivePort
    "network.dns.disabled": True,  # no name lookups: only 127.0.0.1 is reachable
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "app.update.disabledForTesting": True,
    "extensions.update.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.page": 0,
}


class Marionette:
    """A client of Firefox's remote protocol: "LENGTH:JSON" messages over TCP."""

    def __init__(self, port, timeout):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.buffer = b""
        self.next_id = 0
        greeting = self._read()
        if greeting.get("applicationType") != "gecko":
            raise RuntimeError("not a Marionette server: %r" % greeting)

    def _receive(self):
        chunk = self.sock.recv(1 << 16)
        if not chunk:
            raise EOFError("Firefox closed the Marionette connection")
        self.buffer += chunk

    def _read(self):
        while b":" not in self.buffer:
            self._receive()
        length, _ = self.buffer.split(b":", 1)
        start = len(length) + 1
        while len(self.buffer) < start + int(length):
            self._receive()
        body, self.buffer = self.buffer[start:start + int(length)], self.buffer[start + int(length):]
        return json.loads(body)

    def call(self, command, params):
        self.next_id += 1
        body = json.dumps([0, self.next_id, command, params]).encode()
        self.sock.sendall(b"%d:%s" % (len(body), body))
        while True:
            _, reply_id, error, result = self._read()
            if reply_id == self.next_id:
                if error:
                    raise RuntimeError("%s failed: %s" % (command, error))
                return result

    def close(self):
        self.sock.close()


def start_firefox(program, scratch, prefs=None):
    """Starts headless Firefox on the scratch profile (PREFS and `prefs` in
    its user.js), its environment from `scratch`, in a session of its own,
    with Marionette on a port of its choosing; returns the process and a
    Marionette client with a session open. scratch.browser holds the process
    as soon as it runs, so Scratch.end ends it even when this raises."""
    with open(os.path.join(scratch.profile, "user.js"), "w") as f:
        for name, value in {**PREFS, **(prefs or {})}.items():
            f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
    process = subprocess.Popen(
        [program, "--headless", "--marionette", "--no-remote", "--profile", scratch.profile],
        env={"HOME": scratch.home, "TMPDIR": scratch.temp, "MOZ_HEADLESS": "1", **scratch.stand_in.environment()},
        stdin=subprocess.DEVNULL, stdout=scratch.browser_log, stderr=scratch.browser_log, start_new_session=True)
    scratch.browser = process
    port_file = os.path.join(scratch.profile, "MarionetteActivePort")
    if not wait_until(lambda: os.path.exists(port_file) and open(port_file).read().strip(), 60):
        raise TimeoutError("Firefox did not open its Marionette port")
    marionette = Marionette(int(open(port_file).read()), timeout=30)
    marionette.call("WebDriver:NewSession", {"capabilities": {}})
    return process, marionette
