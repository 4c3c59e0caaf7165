#!/usr/bin/env python3
"""Times the browser extension in headless Chromium and Firefox ESR and
prints one table, the two browsers side by side:

- a real click on a link to an intranet file server (fs01: the helper's
  plan answers at once that nobody need be asked, and open-ms-link follows
  on the same port; Chromium: DevTools input events; Firefox: Marionette's
  element click) to the host's start and to the start of the stand-in
  PowerShell, and from the one to the other, on CLOCK_MONOTONIC: the driver
  notes the time just before the click, bench/stamp.c (in front of the
  host, and as PowerShell) when each started;
- the same click to the notice saying "Word is starting…" and to the notice
  showing the reply, on the page's clock (from the click event's own
  timeStamp; pages/record.js of the end-to-end test notes each change);
- a page of 10 000 Office document links loaded without the extension, with
  it on a site that is not enabled and with it on an enabled site: the time
  from navigation start to the end of the load event, and the processor time
  the whole browser (its process group) spent meanwhile, which a busy
  machine disturbs less. Two instances of the browser, one without the
  extension, run at once and take turns, in a shuffled order each round, so
  that a busy moment falls on all alike.

It reuses the end-to-end test's pieces (plugins/chrome/extension/tests/e2e):
the build, the served pages, the registration by our installer and the
drivers; every browser and host started is ended whatever happens.

usage: extension.py --host PATH --installer PATH --bin DIR --node PATH
                    [--chromium PATH] [--firefox PATH] [--clicks N] [--loads N] [--links N]
                    [--extension DIR]
  --bin:       a folder with the stamping stand-in "powershell" and
               "zelvora-docbridge-stamped" (bench/stamp.c)
  --loads:     0 leaves the page loads out
  --extension: the extension's source folder to build (default: this
               repository's), to compare another version of it
"""
import argparse
import os
import random
import shutil
import statistics
import sys
import time

# The browser test driver, as a package of the repository's top folder.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from testing.browsers import (ENABLED_HOST, EXTENSION, OTHER_HOST, Scratch, Site, build_extension,  # noqa: E402
                              enable_user_site, manage_sites, process_ids, quit_browser, register_host, start_browser,
                              stat_fields, wait_until)

LOAD_TIMES = """(() => {
  const entry = performance.getEntriesByType("navigation")[0];
  return { load: entry.loadEventEnd };
})()"""


def progress(text):
    print(text, file=sys.stderr, flush=True)


class Stamps:
    """The stamps of bench/stamp.c, in seconds on time.monotonic's clock."""

    def __init__(self, path):
        self.path = path

    def after(self, name, moment):
        try:
            with open(self.path) as f:
                times = [int(ns) / 1e9 for who, ns in (line.split() for line in f) if who == name]
        except FileNotFoundError:
            return None
        later = [t for t in times if t >= moment]
        return min(later) if later else None


def stamped_scratch(options, name):
    """A scratch folder whose PowerShell is the stamping stand-in; also the
    stamps, and the stamping wrapper to register in front of its host."""
    scratch = Scratch("docbridge-bench-%s-" % name, options)
    shutil.copy2(os.path.join(options.bin, "zelvora-docbridge-stamped"), scratch.host_dir)
    stamps = os.path.join(scratch.root, "stamps")
    environment = scratch.stand_in.environment
    scratch.stand_in.environment = lambda: {**environment(), "DOCBRIDGE_BENCH_STAMPS": stamps}
    return scratch, Stamps(stamps), os.path.join(scratch.host_dir, "zelvora-docbridge-stamped")


def time_clicks(page, stamps, url, count):
    """Per click: (host started, PowerShell started, "Opening" shown, reply
    shown), in ms after the click, and from the host's start to
    PowerShell's; None where it did not happen."""
    rows = []
    page.open(url)
    for _ in range(count):
        seen = len(page.notices())
        clicked = page.click("#share")
        notice = page.final_notice(since=seen)
        wait_until(lambda: stamps.after("powershell", clicked) is not None, 5)
        events = [c for c in page.clicks() if c["trusted"]]
        states = page.notices()[seen:]
        at = events[-1]["time"] if events else None
        pending = next((n["time"] for n in states if n["state"] == "pending"), None)
        host = stamps.after("host", clicked)
        powershell = stamps.after("powershell", clicked)
        rows.append((
            (host - clicked) * 1000 if host else None,
            (powershell - clicked) * 1000 if powershell else None,
            pending - at if pending is not None and at is not None else None,
            notice["time"] - at if notice is not None and at is not None else None,
            (powershell - host) * 1000 if host and powershell else None,
        ))
        time.sleep(0.3)
    return rows


def processor_ms(group):
    """The processor time (user and system, with that of reaped children) of
    the live processes of process group `group`, in ms."""
    total = 0
    for pid in process_ids():
        fields = stat_fields(pid)  # fields 3 on of /proc/PID/stat
        if fields is not None and int(fields[2]) == group:
            total += sum(int(value) for value in fields[11:15])
    return total * 1000 / os.sysconf("SC_CLK_TCK")


def time_loads(loads, count):
    """loads: (name, page, process group, url); returns {name: [(load, busy)
    in ms]}: from navigation start to the end of the load event, and the
    processor time of the browser meanwhile. In each round every load once,
    in a shuffled order."""
    order = random.Random(1)
    times = {name: [] for name, _, _, _ in loads}
    for _, page, _, url in loads:  # one load each first, not counted: caches warm alike
        page.open(url)
    for _ in range(count):
        for name, page, group, url in order.sample(loads, len(loads)):
            before = processor_ms(group)
            page.open(url)
            busy = processor_ms(group) - before
            times[name].append((page.evaluate(LOAD_TIMES)["load"], busy))
    return times


def run_browser(browser, program, options):
    """The figures of one browser: {"clicks": [...], and per page load
    "without", "not enabled", "enabled": [...]}. Two instances run at once,
    one without the extension and one with it, and take turns loading."""
    with Site(ENABLED_HOST) as site, Site(OTHER_HOST) as other:
        many = "many-%d.html" % options.links
        bare = Scratch("docbridge-bench-%s-bare-" % browser, options)
        scratch, stamps, stamped_host = stamped_scratch(options, browser)
        try:
            progress("== %s: start, with the extension and without" % browser)
            bare_page, _ = start_browser(browser, program, bare, None)
            installed = register_host(options.installer, scratch, browser, stamped_host)
            if installed.returncode != 0:
                raise RuntimeError("the installer failed: " + installed.stderr)
            extension = build_extension(options.node, browser, os.path.join(scratch.root, "extension"),
                                        options.extension)
            if browser == "firefox":
                manage_sites(scratch, ["http://" + ENABLED_HOST])
            page, worker = start_browser(browser, program, scratch, extension)
            if worker is not None and not enable_user_site(page, "http://" + ENABLED_HOST):
                raise RuntimeError("the site could not be enabled")
            if page.click_when_active(site.url("links.html"), "#refused") is None:
                raise RuntimeError("the extension does not take clicks on the enabled site")
            progress("== %s: clicks" % browser)
            figures = {"clicks": time_clicks(page, stamps, site.url("links.html"), options.clicks)}
            if not options.loads:
                quit_browser(browser, page)
                quit_browser(browser, bare_page)
                return figures
            progress("== %s: page loads" % browser)
            # Both instances load both sites in turn: a browser that swaps
            # processes when the site changes pays for that alike.
            bare_group, group = bare.browser.pid, scratch.browser.pid
            figures.update(time_loads([
                ("without", bare_page, bare_group, site.url(many)), (None, bare_page, bare_group, other.url(many)),
                ("not enabled", page, group, other.url(many)), ("enabled", page, group, site.url(many))],
                options.loads))
            quit_browser(browser, page)
            quit_browser(browser, bare_page)
        finally:
            scratch.end(None, Checkless(), grace_seconds=10)
            bare.end(None, Checkless(), grace_seconds=10)
    return figures


class Checkless:
    """Scratch.end reports checks; a benchmark has none."""

    failed = 0

    def finish(self, log_path):
        return 0


def summary(values, unit="ms"):
    values = [v for v in values if v is not None]
    if not values:
        return "n/a"
    return "%.1f %s (%.1f–%.1f)" % (statistics.median(values), unit, min(values), max(values))


def main():
    parser = argparse.ArgumentParser()
    for name in ("--host", "--installer", "--bin", "--node"):
        parser.add_argument(name, required=True)
    parser.add_argument("--chromium")
    parser.add_argument("--firefox")
    parser.add_argument("--clicks", type=int, default=20)
    parser.add_argument("--loads", type=int, default=30)
    parser.add_argument("--links", type=int, default=10000)
    parser.add_argument("--extension", default=EXTENSION)
    options = parser.parse_args()
    options.fake_bin = options.bin  # the stand-in PowerShell is the stamping one

    browsers = [(name, program) for name, program in (("chromium", options.chromium), ("firefox", options.firefox))
                if program]
    results = {name: run_browser(name, program, options) for name, program in browsers}

    def row(label, values_of):
        cells = [values_of(results[name]) for name, _ in browsers]
        print("| %s | %s |" % (label, " | ".join(cells)))

    def ratio(figures, which, index):
        base = statistics.median(v[index] for v in figures["without"])
        return "%s, %.2fx" % (summary(v[index] for v in figures[which]), statistics.median(
            v[index] for v in figures[which]) / base)

    print()
    print("The extension (%s), %d clicks and %d loads of each page per browser (median, and the range):" % (
        os.path.relpath(options.extension), options.clicks, options.loads))
    print()
    print("| figure | %s |" % " | ".join({"chromium": "Chromium", "firefox": "Firefox ESR"}[n] for n, _ in browsers))
    print("|---|" + "---|" * len(browsers))
    row("real click → host started (intranet server)", lambda f: summary(c[0] for c in f["clicks"]))
    row("real click → PowerShell started (intranet server)", lambda f: summary(c[1] for c in f["clicks"]))
    row("host started → PowerShell started", lambda f: summary(c[4] for c in f["clicks"]))
    row("click event → notice \"Word is starting…\" (page clock)", lambda f: summary(c[2] for c in f["clicks"]))
    row("click event → notice shows the reply (page clock)", lambda f: summary(c[3] for c in f["clicks"]))
    for index, figure in ((0, "load event ended"), (1, "processor time of the browser")) if options.loads else ():
        for which, label in (("without", "without the extension"), ("not enabled", "extension, site not enabled"),
                             ("enabled", "extension, site enabled")):
            row("%d links: %s, %s" % (options.links, figure, label),
                lambda f: summary(v[index] for v in f[which]) if which == "without" else ratio(f, which, index))
    return 0


if __name__ == "__main__":
    sys.exit(main())
