#!/usr/bin/env python3
"""doctor on Linux against crafted manifest folders under a scratch HOME and
a scratch system root: each case checks the status, the codes and the exit
status of `zelvora-docbridge-install doctor --json`; then the installer's
default browsers follow what is installed.

usage: doctor_test.py INSTALLER HOST FAKE_BIN
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

installer, host, fake_bin = sys.argv[1:4]
ext_id = "abcdefghijklmnopabcdefghijklmnop"
other_id = "ponmlkjihgfedcbaponmlkjihgfedcba"
name = "com.zelvora.docbridge"
failures = []


def manifest(path=host, name=name, origins=(ext_id,), bom=False, addons=None):
    fields = {"name": name, "description": "x", "path": path, "type": "stdio"}
    if addons is None:
        fields["allowed_origins"] = ["chrome-extension://%s/" % i for i in origins]
    else:
        fields["allowed_extensions"] = list(addons)
    text = json.dumps(fields)
    return (b"\xef\xbb\xbf" if bom else b"") + text.encode()


FOLDERS = {
    "chrome": (".config/google-chrome/NativeMessagingHosts", "etc/opt/chrome/native-messaging-hosts"),
    "firefox": (".mozilla/native-messaging-hosts", "usr/lib/mozilla/native-messaging-hosts"),
}


def run_case(title, files, expect_status, expect_codes, expect_exit, ids=(ext_id,), browser="chrome"):
    scratch = tempfile.mkdtemp()
    try:
        env = dict(os.environ, HOME=scratch + "/home", DOCBRIDGE_TEST_SYSTEM_ROOT=scratch + "/root",
                   PATH=fake_bin + ":" + os.environ.get("PATH", ""))
        for where, content in files.items():
            user, system = FOLDERS[browser]
            folder = scratch + "/home/" + user if where == "user" else scratch + "/root/" + system
            os.makedirs(folder, exist_ok=True)
            with open(folder + "/" + name + ".json", "wb") as f:
                f.write(content)
        args = [installer, "doctor", "--json", "--browser", browser]
        for i in ids:
            args += ["--firefox-id" if browser == "firefox" else "--extension-id", i]
        before = set(os.listdir(tempfile.gettempdir()))
        done = subprocess.run(args, env=env, capture_output=True, text=True, timeout=60)
        report = json.loads(done.stdout)["browsers"][0]
        codes = sorted({f["code"] for f in report["findings"]})
        problems = []
        if report["status"] != expect_status:
            problems.append("status %s, expected %s" % (report["status"], expect_status))
        if codes != sorted(expect_codes):
            problems.append("codes %s, expected %s" % (codes, sorted(expect_codes)))
        if done.returncode != expect_exit:
            problems.append("exit %d, expected %d" % (done.returncode, expect_exit))
        left = [n for n in set(os.listdir(tempfile.gettempdir())) - before if n.startswith("zelvora-doctor")]
        if left:
            problems.append("left behind " + ", ".join(left))
        if problems:
            failures.append(title + ": " + "; ".join(problems) + "\n" + done.stdout + done.stderr)
    finally:
        shutil.rmtree(scratch)


missing = "/nonexistent/zelvora-docbridge"
run_case("working", {"user": manifest()}, "ok", [], 0)
run_case("nothing registered", {}, "not-registered", ["not-registered"], 0)
run_case("missing host", {"user": manifest(path=missing)}, "broken", ["host-missing"], 1)
run_case("byte-order mark", {"user": manifest(bom=True)}, "broken", ["manifest-byte-order-mark"], 1)
run_case("wrong name", {"user": manifest(name="com.other.host")}, "broken", ["manifest-wrong-name"], 1)
run_case("missing id", {"user": manifest(origins=(other_id,))}, "broken", ["extension-not-allowed"], 1)
run_case("relative host path", {"user": manifest(path="zelvora-docbridge")}, "broken", ["host-path-not-absolute"], 1)
run_case("not JSON", {"user": b"{name:"}, "broken", ["manifest-invalid-json"], 1)
run_case("origin without its slash", {"user": manifest().replace(b"%s/" % ext_id.encode(), ext_id.encode())},
         "broken", ["origin-malformed", "extension-not-allowed"], 1)
run_case("user and system both working", {"user": manifest(), "system": manifest()}, "ok", ["shadowed"], 0)
run_case("stale user entry hides a working system one", {"user": manifest(path=missing), "system": manifest()},
         "broken", ["host-missing", "stale-install"], 1)
# Firefox passes over a manifest it cannot use to the system folder.
addon = "a@b.c"
run_case("Firefox: a broken user manifest, a working system one",
         {"user": manifest(path=missing, addons=[addon]), "system": manifest(addons=[addon])},
         "ok", ["shadowed"], 0, ids=(addon,), browser="firefox")
run_case("Firefox: add-on not listed", {"user": manifest(addons=["other@b.c"])}, "broken",
         ["extension-not-allowed"], 1, ids=(addon,), browser="firefox")
run_case("host that is not ours", {"user": manifest(path="/bin/true")}, "broken", ["host-no-reply"], 1)



def doctor_env(scratch):
    return dict(os.environ, HOME=scratch + "/home", DOCBRIDGE_TEST_SYSTEM_ROOT=scratch + "/root",
                PATH=fake_bin + ":" + os.environ.get("PATH", ""))


def run_doctor(title, env, *extra):
    """doctor for Chrome, or None (and a failure) when it does not end in time."""
    try:
        return subprocess.run([installer, "doctor", "--browser", "chrome", "--extension-id", ext_id, *extra],
                              env=env, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        failures.append(title + ": doctor did not end within 60 s")
        return None


def user_folder(scratch):
    folder = scratch + "/home/" + FOLDERS["chrome"][0]
    os.makedirs(folder, exist_ok=True)
    return folder


# A manifest that is a FIFO or a device is never waited on.
for kind in ("fifo", "device"):
    scratch = tempfile.mkdtemp()
    try:
        target = user_folder(scratch) + "/" + name + ".json"
        if kind == "fifo":
            os.mkfifo(target)
        else:
            os.symlink("/dev/zero", target)
        done = run_doctor("a manifest that is a " + kind, doctor_env(scratch), "--json")
        if done is not None:
            codes = {f["code"] for f in json.loads(done.stdout)["browsers"][0]["findings"]}
            if codes != {"manifest-unreadable"} or done.returncode != 1:
                failures.append("a manifest that is a %s: exit %d, codes %s" % (kind, done.returncode, codes))
    finally:
        shutil.rmtree(scratch)

# A host that never answers is ended when the round trip gives up, and its
# folder is removed.
scratch = tempfile.mkdtemp()
try:
    silent = scratch + "/silent-host"
    with open(silent, "w") as f:
        f.write("#!/bin/sh\necho $$ >%s/pid\nexec sleep 300\n" % scratch)
    os.chmod(silent, 0o755)
    with open(user_folder(scratch) + "/" + name + ".json", "wb") as f:
        f.write(manifest(path=silent))
    before = set(os.listdir(tempfile.gettempdir()))
    done = run_doctor("a host that never answers", doctor_env(scratch), "--json")
    if done is not None:
        codes = {f["code"] for f in json.loads(done.stdout)["browsers"][0]["findings"]}
        if "host-no-reply" not in codes:
            failures.append("a host that never answers: codes %s" % codes)
        with open(scratch + "/pid") as f:
            pid = int(f.read())
        try:
            os.kill(pid, 0)
            failures.append("a host that never answers is left running (pid %d)" % pid)
            os.kill(pid, 9)
        except ProcessLookupError:
            pass
        left = [n for n in set(os.listdir(tempfile.gettempdir())) - before if n.startswith("zelvora-doctor")]
        if left:
            failures.append("a host that never answers: left behind " + ", ".join(left))
finally:
    shutil.rmtree(scratch)

# Whatever doctor prints from outside (a manifest's "path", the log's last
# lines) reaches the terminal with every control character escaped: C0, DEL,
# C1, U+2028 and U+2029, the bidirectional controls and marks, and bytes that
# are not UTF-8.
LAYOUT = "\u2028\u2029\u061c\u200e\u200f" + "".join(map(chr, [*range(0x202A, 0x202F), *range(0x2066, 0x206A)]))
scratch = tempfile.mkdtemp()
try:
    host_folder = scratch + "/hosts"
    os.makedirs(host_folder)
    with open(host_folder + "/zelvora-docbridge.log", "wb") as f:
        f.write(b"[1]2024/01/01 00:00:00 \x1b]2;owned\x07 \xc2\x9b31m \xe2\x80\xa8 \x7f \xff\xfe"
                b" \xe2\x80\xae\xe2\x81\xa6\xe2\x80\x8f\n")
    hostile = host_folder + "/\x1b[2J\x07\u009b1m\u2029\x7f\u202e\u2067\u061c-host"
    with open(user_folder(scratch) + "/" + name + ".json", "wb") as f:
        f.write(manifest(path=hostile))
    for form in ((), ("--json",)):
        title = "controls in what doctor prints" + (" as JSON" if form else "")
        done = run_doctor(title, doctor_env(scratch), *form)
        if done is None:
            continue
        text = done.stdout.decode("utf-8")  # well-formed UTF-8, or this fails the test
        raw = [c for c in text if c != "\n" and (ord(c) < 0x20 or 0x7f <= ord(c) <= 0x9f or c in LAYOUT)]
        if raw:
            failures.append("%s: printed raw %r\n%s" % (title, raw, text))
        if form:
            printed = json.loads(text)["browsers"][0]["findings"]
            message = next((f["message"] for f in printed if f["code"] == "host-missing"), "")
            if "/\\x1B[2J\\x07\\u009B1m\\u2029\\x7F\\u202E\\u2067\\u061C-host" not in message:
                failures.append("%s: the path is not escaped as the log escapes it: %s" % (title, message))
        elif "\\x1B]2;owned\\x07 \\u009B31m \\u2028 \\x7F \\xFF\\xFE \\u202E\\u2066\\u200F" not in text:
            failures.append("%s: the log's last line is not escaped: %s" % (title, text))
    # An id on the command line, which may have been pasted from a page, is
    # quoted in the usage error the same way.
    done = run_doctor("controls in an id", doctor_env(scratch), "--extension-id", "abc\u202e\x1b[2Jxyz")
    if done is not None:
        errors = done.stderr.decode("utf-8")
        escaped = 'extension id "abc\\u202E\\x1B[2Jxyz"' in errors and not any(c in errors for c in "\u202e\x1b")
        if done.returncode != 2 or not escaped:
            failures.append("controls in an id: exit %d, not escaped as the log escapes them:\n%s"
                            % (done.returncode, errors))
finally:
    shutil.rmtree(scratch)

# Default browsers: one whose folder is there gets a manifest, one that is
# not installed gets no folder; doctor then finds the install clean.
scratch = tempfile.mkdtemp()
try:
    home = scratch + "/home"
    os.makedirs(home + "/.config/BraveSoftware/Brave-Browser")
    env = dict(os.environ, HOME=home, DOCBRIDGE_TEST_SYSTEM_ROOT=scratch + "/root",
               PATH=fake_bin + ":" + os.environ.get("PATH", ""))
    done = subprocess.run([installer, "install", "--host", host, "--extension-id", ext_id, "--firefox-id", "a@b.c"],
                          env=env, capture_output=True, text=True)
    if done.returncode != 0 or not os.path.exists(home + "/.config/BraveSoftware/Brave-Browser/NativeMessagingHosts/"
                                                  + name + ".json"):
        failures.append("install for an installed Brave: " + done.stdout + done.stderr)
    if os.path.exists(home + "/.config/vivaldi"):
        failures.append("install made a folder for Vivaldi, which is not installed")
    done = subprocess.run([installer, "doctor", "--json", "--extension-id", ext_id, "--firefox-id", "a@b.c"],
                          env=env, capture_output=True, text=True, timeout=120)
    statuses = {b["browser"]: b["status"] for b in json.loads(done.stdout)["browsers"]}
    if done.returncode != 0 or statuses != {"chrome": "ok", "chromium": "ok", "edge": "ok", "firefox": "ok", "brave": "ok"}:
        failures.append("doctor after a clean install: exit %d, %s\n%s" % (done.returncode, statuses, done.stdout))
    done = subprocess.run([installer, "uninstall"], env=env, capture_output=True, text=True)
    if done.returncode != 0 or os.path.exists(home + "/.config/BraveSoftware/Brave-Browser/NativeMessagingHosts/"
                                              + name + ".json"):
        failures.append("uninstall for Brave: " + done.stdout + done.stderr)
finally:
    shutil.rmtree(scratch)

# --system: the manifests go to the browsers' folders for every user (under
# the scratch root) and uninstall --system takes them away again. The built
# host is not in a folder only root can change, hence --force.
scratch = tempfile.mkdtemp()
try:
    root = scratch + "/root"
    env = dict(os.environ, HOME=scratch + "/home", DOCBRIDGE_TEST_SYSTEM_ROOT=root,
               PATH=fake_bin + ":" + os.environ.get("PATH", ""))
    system_manifests = [root + "/etc/opt/chrome/native-messaging-hosts/" + name + ".json",
                        root + "/etc/chromium/native-messaging-hosts/" + name + ".json",
                        root + "/etc/opt/edge/native-messaging-hosts/" + name + ".json",
                        root + "/usr/lib/mozilla/native-messaging-hosts/" + name + ".json"]
    done = subprocess.run([installer, "install", "--system", "--force", "--host", host, "--extension-id", ext_id,
                           "--firefox-id", "a@b.c"], env=env, capture_output=True, text=True)
    missing = [path for path in system_manifests if not os.path.isfile(path)]
    if done.returncode != 0 or missing or os.path.exists(scratch + "/home"):
        failures.append("install --system: missing %s\n%s%s" % (missing, done.stdout, done.stderr))
    else:
        with open(system_manifests[3]) as f:
            if json.load(f)["path"] != host:
                failures.append("install --system: the Firefox manifest does not name the host")
    done = subprocess.run([installer, "uninstall", "--system"], env=env, capture_output=True, text=True)
    left = [path for path in system_manifests if os.path.exists(path)]
    if done.returncode != 0 or left:
        failures.append("uninstall --system: left %s\n%s%s" % (left, done.stdout, done.stderr))
finally:
    shutil.rmtree(scratch)

for failure in failures:
    print("FAILED: " + failure)
print("doctor: %d failed" % len(failures))
sys.exit(1 if failures else 0)
