"""The scratch folder every browser test runs in, and the processes it
starts: a fresh HOME, the stand-in PowerShell the host starts, the checks a
run makes, and the end of every process started, the browser's whole
process group included, whatever happens."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback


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


def process_ids():
    return [int(pid) for pid in os.listdir("/proc") if pid.isdigit()]


def stat_fields(pid):
    """The fields of /proc/PID/stat after the program's name (the state
    first, then the parent and the process group), or None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None


def processes_running(executable):
    """Process ids whose program is `executable`."""
    found = []
    for pid in process_ids():
        try:
            if os.readlink("/proc/%d/exe" % pid) == executable:
                found.append(pid)
        except OSError:
            pass
    return found


def is_running(pid):
    """Whether `pid` is a live process (a zombie has ended)."""
    fields = stat_fields(pid)
    return fields is not None and fields[0] != "Z"


def end_by_id(pids):
    """Kills each of `pids` that still runs."""
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def end_processes(executables):
    """Kills, by id, whatever still runs one of `executables`."""
    for executable in executables:
        end_by_id(processes_running(executable))


def group_members(group):
    """Live processes of process group `group`."""
    found = []
    for pid in process_ids():
        fields = stat_fields(pid)
        if fields is not None and fields[0] != "Z" and int(fields[2]) == group:
            found.append(pid)
    return found


def end_process_group(process):
    """Kills a browser started with start_new_session, and all in its group."""
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


class Checks:
    """Counts and prints checks; a step that throws counts as a failure."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def __call__(self, name, condition, detail=""):
        if condition:
            self.passed += 1
            print("ok      %s" % name)
        else:
            self.failed += 1
            print("FAILED  %s %s" % (name, detail))
        return condition

    def broken_step(self):
        traceback.print_exc()
        self.failed += 1

    def finish(self, log_path):
        """Prints the end of the browser's log when something failed; the exit status."""
        if self.failed and os.path.exists(log_path):
            sys.stdout.write("--- browser log (end) ---\n")
            with open(log_path, "rb") as f:
                sys.stdout.write(f.read()[-4000:].decode("utf-8", "replace") + "\n")
        print("%d passed, %d failed" % (self.passed, self.failed))
        return 0 if self.failed == 0 else 1


class StandIn:
    """The stand-in PowerShell, copied into the scratch folder.

    A browser starts every host with the environment it was given, so each
    launch's behaviour comes from the control file, rewritten before it.
    """

    def __init__(self, fake_bin, scratch):
        self.bin = os.path.join(scratch, "fake-bin")
        shutil.copytree(fake_bin, self.bin)
        self.program = os.path.join(self.bin, "powershell")
        self.record = os.path.join(scratch, "record")
        self.control = os.path.join(scratch, "control")
        open(self.control, "w").close()

    def environment(self):
        return {
            "PATH": self.bin + ":/usr/bin:/bin",
            "DOCBRIDGE_FAKE_PS_RECORD": self.record,
            "DOCBRIDGE_FAKE_PS_CONTROL": self.control,
        }

    def prepare(self, sleep_ms=0, linger_ms=0, exit_status=0):
        """The next launch takes `sleep_ms`; with `linger_ms` it ends at once
        and leaves a copy of itself (the document) running that long; it
        exits with `exit_status` (not 0: the start failed)."""
        with open(self.control, "w") as f:
            f.write("sleep_ms=%d\n" % sleep_ms)
            if linger_ms:
                f.write("linger_ms=%d\n" % linger_ms)
            if exit_status:
                f.write("exit=%d\n" % exit_status)
        for leftover in (self.record, self.record + ".done"):
            if os.path.exists(leftover):
                os.remove(leftover)

    def args(self):
        return read_record(self.record)

    def wait_done(self, seconds):
        return wait_until(lambda: os.path.exists(self.record + ".done"), seconds)


def parse_options(*names):
    """The options of both drivers, and the browser's own `names`."""
    parser = argparse.ArgumentParser()
    for name in names + ("--host", "--installer", "--fake-bin"):
        parser.add_argument(name, required=True)
    return parser.parse_args()


class Scratch:
    """One run's folder: a fresh HOME, profile and temporary folder, the
    host's own folder with a copy of the host, the stand-in PowerShell and the
    browser's log. Removed as a whole at the end."""

    def __init__(self, prefix, options):
        self.root = tempfile.mkdtemp(prefix=prefix)
        self.home, self.profile, self.host_dir, self.temp = (
            os.path.join(self.root, name) for name in ("home", "profile", "host", "tmp"))
        for folder in (self.home, self.profile, self.host_dir, self.temp):
            os.makedirs(folder)
        self.host = os.path.join(self.host_dir, "zelvora-docbridge")
        shutil.copy2(options.host, self.host)
        self.stand_in = StandIn(options.fake_bin, self.root)
        self.browser_log_path = os.path.join(self.root, "browser.log")
        self.browser_log = open(self.browser_log_path, "wb")
        # The browser once started (set by whoever starts it), so that end()
        # ends it even when starting it went wrong half-way.
        self.browser = None

    def end(self, browser, check, grace_seconds=0):
        """Ends the browser (given `grace_seconds` to go by itself), the
        group it leads and every host and stand-in left; reports; removes the
        folder. Returns the exit status."""
        browser = browser if browser is not None else self.browser
        if browser is not None:
            try:
                browser.wait(grace_seconds)
            except subprocess.TimeoutExpired:
                pass
            end_process_group(browser)
        end_processes((self.host, self.stand_in.program))
        self.browser_log.close()
        status = check.finish(self.browser_log_path)
        shutil.rmtree(self.root, ignore_errors=True)
        return status
