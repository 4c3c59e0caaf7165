"""What the extension's end-to-end test and its benchmark share: building
the extension, the test site on 127.0.0.1 (and 127.0.0.2 and 127.0.0.3,
more sites), registering the host with our installer, one page of a real
browser and the extension's own pages beside it, driven the same way in
Chromium (DevTools) and Firefox (Marionette).

The browsers are started by the helpers of the host's end-to-end tests
(plugins/chrome/native/tests/browser), and everything started runs in the
scratch folder of end_to_end.Scratch, which ends it whatever happens.
"""
import argparse
import base64
import contextlib
import functools
import http.server
import json
import os
import shlex
import shutil
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXTENSION = os.path.normpath(os.path.join(HERE, "..", ".."))
PAGES = os.path.join(HERE, "pages")
sys.path.insert(0, os.path.normpath(os.path.join(EXTENSION, "..", "native", "tests", "browser")))

from browser_test import TargetClosed, attach_to_worker, start_chromium  # noqa: E402
from end_to_end import wait_until  # noqa: E402
from firefox_test import start_firefox  # noqa: E402

with open(os.path.join(EXTENSION, "dev-ids.json")) as f:
    IDS = json.load(f)
MESSAGES = {}
for _locale in ("en", "de"):
    with open(os.path.join(EXTENSION, "src", "_locales", _locale, "messages.json"), encoding="utf-8") as f:
        MESSAGES[_locale] = json.load(f)

# The site the tests enable, a second one with the same host access that
# is never enabled, and a third that a test turns on and off as the user.
# Every address under 127/8 is the loopback on Linux.
ENABLED_HOST = "127.0.0.1"
OTHER_HOST = "127.0.0.2"
SWITCHED_HOST = "127.0.0.3"
HOSTS = (ENABLED_HOST, OTHER_HOST, SWITCHED_HOST)
# Where Chromium on Linux reads its policies (policies/managed/*.json).
CHROMIUM_ETC = "/etc/chromium"


def message(key, *substitutions, locale="en"):
    """A text of _locales/<locale>/messages.json, as i18n.getMessage gives it."""
    entry = MESSAGES[locale][key]
    text = entry["message"]
    for name, placeholder in entry.get("placeholders", {}).items():
        content = placeholder["content"]
        for index, value in enumerate(substitutions, 1):
            content = content.replace("$%d" % index, value)
        text = text.replace("$%s$" % name.upper(), content).replace("$%s$" % name, content)
    return text


def parse_arguments():
    """The end-to-end tests' command line: --browser chromium|firefox and
    the programs they run."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--browser", choices=("chromium", "firefox"), required=True)
    for name in ("--program", "--node", "--host", "--installer", "--fake-bin"):
        parser.add_argument(name, required=True)
    return parser.parse_args()


def build_extension(node, target, out, source=EXTENSION):
    """An unpacked test build of the extension in `source`: the development
    id, and host access to the test sites, so that no permission prompt is
    needed."""
    sites = [option for host in HOSTS for option in ("--test-site", "http://" + host)]
    subprocess.run([node, os.path.join(source, "tools", "build.mjs"), "--target", target, "--out", out, "--dev",
                    *sites], check=True, capture_output=True, text=True)
    return out


def many_links(count):
    """A page of `count` Office document links, nothing else."""
    rows = "".join('<li><a href="file://fs01/share/Document%%20%d.docx">Document %d</a></li>\n' % (n, n)
                   for n in range(count))
    return ('<!doctype html><html lang="en"><head><meta charset="utf-8"><title>%d links</title></head>'
            '<body><ul>\n%s</ul></body></html>\n' % (count, rows))


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """The pages of tests/e2e/pages, and /many-N.html: N links."""

    def do_GET(self):
        if self.path.startswith("/many-") and self.path.endswith(".html"):
            body = self.server.many(int(self.path[len("/many-"):-len(".html")]))
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def end_headers(self):
        # Every load a fresh one, as a test or a figure expects.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class Site(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, host):
        super().__init__((host, 0), functools.partial(PageHandler, directory=PAGES))
        self.origin = "http://%s:%d" % (host, self.server_address[1])

    @functools.lru_cache(maxsize=None)
    def many(self, count):
        return many_links(count).encode()

    def url(self, path):
        return self.origin + "/" + path

    def __enter__(self):
        threading.Thread(target=self.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.shutdown()
        self.server_close()


def register_host(installer, scratch, browser, host=None):
    """Our installer registers the host of `scratch` (or `host`) for the
    development build in the browser's default per-user folder under the
    scratch HOME."""
    which = ["--extension-id", IDS["chromium"], "--browser", "chromium"] if browser == "chromium" else [
        "--firefox-id", IDS["firefox"], "--browser", "firefox"]
    return subprocess.run([installer, "install", "--host", host or scratch.host, *which],
                          env={"HOME": scratch.home, "PATH": "/usr/bin:/bin"}, capture_output=True, text=True)


def registered_build(check, options, scratch, browser):
    """The host registered for `browser` (a check) and the extension's test
    build for it; gives the build's folder."""
    installed = register_host(options.installer, scratch, browser)
    check("the installer registers the host", installed.returncode == 0, installed.stdout + installed.stderr)
    return build_extension(options.node, browser, os.path.join(scratch.root, "extension"))


# The languages whose screenshots a run takes, in both browsers (Firefox
# shows German with Debian's firefox-esr-l10n-de).
SCREENSHOT_LANGUAGES = {"chromium": ["en-US", "de"], "firefox": ["en-US", "de"]}


def unregister_host(installer, scratch):
    return subprocess.run([installer, "uninstall"], env={"HOME": scratch.home, "PATH": "/usr/bin:/bin"},
                          capture_output=True, text=True)


def manage_sites(scratch, sites, **settings):
    """Firefox: the administrator's list of sites, and other `settings`, in
    the per-user managed storage manifest
    (~/.mozilla/managed-storage/<add-on id>.json, read at start-up:
    https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/Native_manifests)."""
    folder = os.path.join(scratch.home, ".mozilla", "managed-storage")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, IDS["firefox"] + ".json"), "w") as f:
        json.dump({"name": IDS["firefox"], "description": "DocBridge end-to-end test", "type": "storage",
                   "data": {"sites": sites, **settings}}, f)


def chromium_with_policy(scratch, program, settings):
    """Chromium: a starter for `program` that sees the administrator's
    `settings` for the development build, in a policy file of Chromium's
    own folder (/etc/chromium/policies/managed: Chromium reads no other on
    Linux, https://chromeenterprise.google/policies/ and
    https://developer.chrome.com/docs/extensions/reference/manifest/storage).
    The machine's folder is never written: the starter runs Chromium in a
    mount namespace of its own, where a folder of the scratch stands in for
    it. Needs root, or user namespaces."""
    folder = os.path.join(scratch.root, "etc-chromium")
    os.makedirs(os.path.join(folder, "policies", "managed"), exist_ok=True)
    with open(os.path.join(folder, "policies", "managed", "docbridge-test.json"), "w") as f:
        json.dump({"3rdparty": {"extensions": {IDS["chromium"]: settings}}}, f)
    if os.path.exists(os.path.join(CHROMIUM_ETC, "master_preferences")):
        shutil.copy2(os.path.join(CHROMIUM_ETC, "master_preferences"), folder)
    own = ["--mount"] if os.geteuid() == 0 else ["--user", "--map-root-user", "--mount"]
    starter = os.path.join(scratch.root, "chromium-with-policy")
    with open(starter, "w") as f:
        f.write("#!/bin/sh\nexec unshare %s --propagation private sh -c 'mount --bind \"$0\" %s && exec \"$@\"' %s %s \"$@\"\n"
                % (" ".join(own), CHROMIUM_ETC, shlex.quote(folder), shlex.quote(program)))
    os.chmod(starter, 0o755)
    return starter


def administered(scratch, browser, program, settings):
    """The administrator's `settings` (sites and the rest) where `browser`
    reads them: Firefox's managed storage, or Chromium's policy through a
    starter. Gives the program to start."""
    if browser == "firefox":
        manage_sites(scratch, settings.get("sites", []), **{k: v for k, v in settings.items() if k != "sites"})
        return program
    return chromium_with_policy(scratch, program, settings)


# Finds an element in the page or in one of its frames, and gives the centre
# of its box in the top page's viewport. A frame of another origin cannot be
# looked into: its record.js told where its links are.
CENTRE = """(() => {
  let doc = document, left = 0, top = 0;
  const frame = %s, selector = %s;
  if (frame) {
    const element = document.querySelector(frame);
    const box = element.getBoundingClientRect();
    left = box.left + element.clientLeft;
    top = box.top + element.clientTop;
    doc = element.contentDocument;
    if (!doc) {
      const centre = (recorded.frames[element.id]?.links ?? {})[selector.replace(/^#/, "")];
      return centre ? { x: left + centre.x, y: top + centre.y } : null;
    }
  }
  const element = doc.querySelector(selector);
  if (!element) return null;
  const box = element.getBoundingClientRect();
  return { x: left + box.left + box.width / 2, y: top + box.top + box.height / 2 };
})()"""

# Whether the background has its content script registered for a site, and
# how the options page lists the user's sites: evaluated in the extension's
# own pages.
REGISTERED = ("chrome.scripting.getRegisteredContentScripts({ids: [%s]})" % json.dumps(IDS["contentScriptId"])
              + ".then((scripts) => scripts.some((script) => script.matches.includes(%s)))")
REMOVE_BUTTON = ("[...document.querySelectorAll('#user-sites li')]"
                 ".find((item) => item.firstChild.textContent === %s)?.querySelector('button')")
# The options page's list of the file servers the user agreed to, by their
# exact names, and the Remove button of one.
AGREED_SERVERS = "[...document.querySelectorAll('#user-servers li[data-server]')].map((item) => item.dataset.server)"
FORGET_BUTTON = "document.querySelector('#user-servers li[data-server=%s] button')"

# The window in which the extension asks the user about a file server.
QUESTION_PAGE = "pages/consent/consent.html"
# What it shows, once it has asked the background.
QUESTION = """(() => {
  const shown = (id) => { const element = document.getElementById(id); return element.hidden ? null : element.textContent; };
  // A new window may still show about:blank before the page.
  const question = document.getElementById("question");
  return document.readyState === "complete" && question && !question.hidden ? {
    document: shown("document"), server: shown("server"), networkName: shown("network-name"),
    text: document.body.innerText, openDisabled: document.getElementById("open").disabled,
    focused: document.activeElement && document.activeElement.id,
  } : null;
})()"""


# axe-core, the accessibility check, as its package ships it for browsers;
# it is run in a page by evaluating its source there.
AXE = os.path.join(EXTENSION, "node_modules", "axe-core", "axe.min.js")
# The rules broken on the page: every rule axe runs by default (WCAG 2.x A
# and AA, and its best practices such as one main landmark and one h1).
AXE_RUN = """(() => {
  %s
  return axe.run(document).then((results) => results.violations.map((rule) => ({
    id: rule.id, impact: rule.impact, help: rule.help,
    nodes: rule.nodes.map((node) => ({ target: node.target.join(" "), summary: node.failureSummary })),
  })));
})()"""
# Chromium's box to photograph: the popup's body (the browser sizes its
# popup to it), or the whole of any other page.
SHOT_BOX = """(() => {
  const element = document.body.classList.contains("popup") ? document.body : document.documentElement;
  const box = element.getBoundingClientRect();
  return { x: box.left + scrollX, y: box.top + scrollY, width: Math.ceil(box.width),
           height: Math.ceil(Math.max(box.height, element.scrollHeight)) };
})()"""


def axe_source():
    with open(AXE, encoding="utf-8") as f:
        return f.read()


# The notice last shown (its request's li in the notice's shadow root), or null.
NOTICE_CARD = """(() => {
  const host = document.querySelector(%s);
  return host?.shadowRoot?.querySelector(`li[data-request="${host.dataset.request}"]`) ?? null;
})()""" % json.dumps(IDS["noticeSelector"])
# The centre of a button of the notice last shown (%s: its action's name,
# "show-folder"), found by its test hook, or null.
NOTICE_ACTION = """(() => {
  const button = %s?.querySelector(`[data-docbridge-action="${%%s}"]`);
  if (!button) return null;
  const box = button.getBoundingClientRect();
  return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
})()""" % NOTICE_CARD
# The keys a keyboard-only user presses: DevTools' key codes
# (https://chromedevtools.github.io/devtools-protocol/tot/Input/#method-dispatchKeyEvent) and WebDriver's
# (https://w3c.github.io/webdriver/#keyboard-actions).
KEYS = {"Tab": (9, "\ue004"), "Enter": (13, "\ue007"), "Escape": (27, "\ue00c")}


class RecordedPage:
    """What pages/record.js saw in the page (or in one of its frames): the
    clicks, and each state of the extension's notice."""

    def click_notice_action(self, action="show-folder"):
        """A real click on a button of the notice last shown; False when it
        has none for `action`."""
        point = self.evaluate(NOTICE_ACTION % json.dumps(action))
        if point is None:
            return False
        self.click_at(point)
        return True

    def double_click(self, selector):
        """A real double-click on `selector` in the page."""
        return self.click_at(self.evaluate(CENTRE % (json.dumps(None), json.dumps(selector))), clicks=2)

    def wait_loaded(self, url):
        if not wait_until(lambda: self.evaluate("location.href === %s && document.readyState === 'complete'"
                                                % json.dumps(url)), 30):
            raise TimeoutError("the page did not load: " + url)

    def recorded(self, frame=None):
        """What the page recorded, or what its frame `frame` (a selector of
        its iframe) posted to it."""
        where = ("recorded.frames[document.querySelector(%s).id] ?? {clicks: [], notices: []}" % json.dumps(frame)
                 if frame else "recorded")
        return self.evaluate("JSON.parse(JSON.stringify(%s))" % where)

    def notices(self, frame=None):
        return self.recorded(frame)["notices"]

    def clicks(self, frame=None):
        return self.recorded(frame)["clicks"]

    def final_notice(self, frame=None, seconds=10, since=0):
        """The first state past "opening" after the first `since` states of
        the notice that showed first after them (each request has its own),
        or None."""
        def final():
            states = self.notices(frame)[since:]
            request = next((n["request"] for n in states if n["request"]), None)
            return next((n for n in states if n["request"] == request and n["state"] not in (None, "pending")), None)
        wait_until(lambda: final() is not None, seconds)
        return final()

    @contextlib.contextmanager
    def question_window(self, seconds=10):
        """The extension's question window, once it shows its question,
        driven like a page until the block ends; None when none opened."""
        handles = []
        wait_until(lambda: handles.extend(self.question_windows()) or handles, seconds)
        if not handles:
            yield None
            return
        with self.driving(handles[0]) as window:
            wait_until(lambda: window.evaluate(QUESTION) is not None, 10)
            yield window

    def click_when_active(self, url, selector):
        """Loads `url` and clicks `selector` until the extension answers the
        click with a notice, which it gives once its content script is
        registered for the site (Firefox registers it after the add-on is
        installed); returns that notice, or None."""
        for _ in range(20):
            self.open(url)
            self.click(selector)
            notice = self.final_notice(seconds=2)
            if notice is not None:
                return notice
        return None


class ChromiumPage(RecordedPage):
    """A tab of a Chromium started by start_chromium, over DevTools: its
    first one, or the tab `target_id`."""

    def __init__(self, devtools, target_id=None):
        self.devtools = devtools
        self.target_id = target_id or next(
            t for t in devtools.call("Target.getTargets")["targetInfos"] if t["type"] == "page")["targetId"]
        self.session = devtools.call("Target.attachToTarget", {"targetId": self.target_id,
                                                               "flatten": True})["sessionId"]

    @contextlib.contextmanager
    def extension_page(self, path):
        """One of the extension's own pages (`path` inside it) in a tab of
        its own beside this one, closed afterwards."""
        url = "chrome-extension://%s/%s" % (IDS["chromium"], path)
        tab = ChromiumPage(self.devtools, self.devtools.call("Target.createTarget", {"url": url})["targetId"])
        try:
            tab.wait_loaded(url)
            yield tab
        finally:
            self.devtools.call("Target.closeTarget", {"targetId": tab.target_id})

    def evaluate(self, expression, timeout=30):
        return self.devtools.evaluate(self.session, expression, timeout=timeout)

    def accessibility_violations(self):
        """What axe-core finds wrong in the page, its source evaluated in the
        page (https://chromedevtools.github.io/devtools-protocol/tot/Runtime/#method-evaluate)."""
        return self.evaluate(AXE_RUN % axe_source(), timeout=60)

    def color_scheme(self, scheme):
        """The page as seen with prefers-color-scheme `scheme`
        (https://chromedevtools.github.io/devtools-protocol/tot/Emulation/#method-setEmulatedMedia)."""
        self.devtools.call("Emulation.setEmulatedMedia",
                           {"features": [{"name": "prefers-color-scheme", "value": scheme}]}, session=self.session)

    def screenshot(self, path):
        """A PNG of the page (SHOT_BOX) at `path`
        (https://chromedevtools.github.io/devtools-protocol/tot/Page/#method-captureScreenshot)."""
        box = self.evaluate(SHOT_BOX)
        shot = self.devtools.call("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": True,
                                                             "clip": {**box, "scale": 1}}, session=self.session)
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def press(self, key):
        """A key pressed and released, as the keyboard does it."""
        code, _ = KEYS[key]
        event = {"key": key, "code": key, "windowsVirtualKeyCode": code, "nativeVirtualKeyCode": code}
        self.devtools.call("Input.dispatchKeyEvent", {"type": "rawKeyDown", **event}, session=self.session)
        if key == "Enter":
            self.devtools.call("Input.dispatchKeyEvent", {"type": "char", "text": "\r", **event}, session=self.session)
        self.devtools.call("Input.dispatchKeyEvent", {"type": "keyUp", **event}, session=self.session)

    def screenshot_of(self, selector, path, margin=16):
        """A PNG at `path` of the element `selector` and `margin` px around it."""
        box = self.evaluate("""(() => { const box = document.querySelector(%s).getBoundingClientRect();
          return { x: box.left, y: box.top, width: box.width, height: box.height }; })()""" % json.dumps(selector))
        clip = {"x": max(0, box["x"] - margin), "y": max(0, box["y"] - margin), "width": box["width"] + 2 * margin,
                "height": box["height"] + 2 * margin, "scale": 1}
        shot = self.devtools.call("Page.captureScreenshot", {"format": "png", "clip": clip}, session=self.session)
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def question_windows(self):
        """The targets of the extension's question windows now open."""
        prefix = "chrome-extension://%s/%s" % (IDS["chromium"], QUESTION_PAGE)
        return [t["targetId"] for t in self.devtools.call("Target.getTargets")["targetInfos"]
                if t["type"] == "page" and t["url"].startswith(prefix)]

    @contextlib.contextmanager
    def driving(self, target_id):
        """The tab or window `target_id` until the block ends; then this tab
        is in front again, as after the user clicked back into it
        (https://chromedevtools.github.io/devtools-protocol/tot/Page/#method-bringToFront)."""
        try:
            yield ChromiumPage(self.devtools, target_id)
        finally:
            self.devtools.call("Page.bringToFront", session=self.session)

    def close(self):
        """Closes this tab or window, as the user would."""
        try:
            self.devtools.call("Target.closeTarget", {"targetId": self.target_id})
        except RuntimeError:  # gone already
            pass

    def open(self, url):
        self.devtools.call("Page.navigate", {"url": url}, session=self.session)
        self.wait_loaded(url)

    def click(self, selector, frame=None):
        """A real click: the mouse pressed and released over the element
        (https://chromedevtools.github.io/devtools-protocol/tot/Input/#method-dispatchMouseEvent).
        Returns the time (time.monotonic) just before the button went up."""
        centre = self.evaluate(CENTRE % (json.dumps(frame), json.dumps(selector)))
        if centre is None:
            raise RuntimeError("no element %s" % selector)
        return self.click_at(centre)

    def hover(self, point):
        """The pointer moved to a point of the viewport, and left there."""
        self.devtools.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": point["x"], "y": point["y"]},
                           session=self.session)

    def click_at(self, centre, clicks=1):
        """`clicks` real clicks at a point of the viewport (2: a double-click)."""
        point = {"x": centre["x"], "y": centre["y"]}
        self.devtools.call("Input.dispatchMouseEvent", {"type": "mouseMoved", **point}, session=self.session)
        for count in range(1, clicks + 1):
            self.devtools.call("Input.dispatchMouseEvent", {"type": "mousePressed", "button": "left", "buttons": 1,
                                                            "clickCount": count, **point}, session=self.session)
            clicked = time.monotonic()
            try:
                self.devtools.call("Input.dispatchMouseEvent", {"type": "mouseReleased", "button": "left", "buttons": 0,
                                                                "clickCount": count, **point}, session=self.session)
            except TargetClosed:
                break  # the click closed its window (the question's Cancel, Open)
        return clicked


class FirefoxPage(RecordedPage):
    """The tab of a Firefox started by start_firefox, over Marionette."""

    ELEMENT = "element-6066-11e4-a52e-4f735466cecf"  # the W3C WebDriver element key

    def __init__(self, marionette):
        self.marionette = marionette

    @contextlib.contextmanager
    def extension_page(self, path):
        """One of the extension's own pages (`path` inside it) in a tab of
        its own beside this one, which Marionette drives until it is closed.
        Marionette does not navigate to moz-extension: addresses, so the
        tab is opened from the browser's chrome (start_browser gives it the
        access)."""
        own = self.marionette.call("WebDriver:GetWindowHandle", {})["value"]
        self.marionette.call("Marionette:SetContext", {"value": "chrome"})
        try:
            url = self.marionette.call("WebDriver:ExecuteScript", {"script": """
              const url = WebExtensionPolicy.getByID(arguments[0]).getURL(arguments[1]);
              gBrowser.addTab(url, { triggeringPrincipal: Services.scriptSecurityManager.getSystemPrincipal() });
              return url;""", "args": [IDS["firefox"], path]})["value"]
        finally:
            self.marionette.call("Marionette:SetContext", {"value": "content"})
        tab = next(h for h in self.marionette.call("WebDriver:GetWindowHandles", {}) if h != own)
        self.marionette.call("WebDriver:SwitchToWindow", {"handle": tab})
        try:
            self.wait_loaded(url)
            yield self
        finally:
            self.marionette.call("WebDriver:CloseWindow", {})
            self.marionette.call("WebDriver:SwitchToWindow", {"handle": own})

    def evaluate(self, expression, timeout=30):
        return self.marionette.call("WebDriver:ExecuteScript",
                                    {"script": "return %s;" % expression, "args": []}).get("value")

    def accessibility_violations(self):
        """What axe-core finds wrong in the page. Marionette's ExecuteScript
        runs the script in the page's own window, moz-extension: pages
        included, and waits for the promise it returns
        (https://w3c.github.io/webdriver/#execute-script)."""
        return self.evaluate(AXE_RUN % axe_source(), timeout=60)

    def color_scheme(self, scheme):
        """Pages as seen with prefers-color-scheme `scheme`: Firefox's
        override for content, set from its chrome
        (layout.css.prefers-color-scheme.content-override: 0 dark, 1 light)."""
        self.marionette.call("Marionette:SetContext", {"value": "chrome"})
        try:
            self.marionette.call("WebDriver:ExecuteScript", {
                "script": "Services.prefs.setIntPref('layout.css.prefers-color-scheme.content-override', arguments[0]);",
                "args": [0 if scheme == "dark" else 1]})
        finally:
            self.marionette.call("Marionette:SetContext", {"value": "content"})

    def screenshot(self, path):
        """A PNG at `path` of the popup's body, or of the whole of any other
        page (Marionette's screenshot: of an element, or of the document)."""
        request = {"full": True, "hash": False, "scroll": True}
        if self.evaluate("document.body.classList.contains('popup')"):
            request["id"] = self._find("body")[self.ELEMENT]
        shot = self.marionette.call("WebDriver:TakeScreenshot", request)
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["value"]))

    def press(self, key):
        """A key pressed and released, as a WebDriver key action."""
        _, value = KEYS[key]
        self.marionette.call("WebDriver:PerformActions", {"actions": [{
            "type": "key", "id": "keyboard", "actions": [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]}]})

    def screenshot_of(self, selector, path, margin=16):
        """A PNG at `path` of the element `selector` (Marionette's screenshot
        of an element; `margin` is Chromium's alone)."""
        shot = self.marionette.call("WebDriver:TakeScreenshot", {"id": self._find(selector)[self.ELEMENT], "hash": False,
                                                                 "scroll": True})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["value"]))

    def question_windows(self):
        """The handles of the extension's question windows now open."""
        own = self.marionette.call("WebDriver:GetWindowHandle", {})["value"]
        found = []
        try:
            for handle in self.marionette.call("WebDriver:GetWindowHandles", {}):
                if handle == own:
                    continue
                self.marionette.call("WebDriver:SwitchToWindow", {"handle": handle})
                url = self.evaluate("location.href") or ""
                if url.startswith("moz-extension:") and QUESTION_PAGE in url:
                    found.append(handle)
        finally:
            self.marionette.call("WebDriver:SwitchToWindow", {"handle": own})
        return found

    @contextlib.contextmanager
    def driving(self, handle):
        """This driver, pointed at the window `handle` until the block ends."""
        own = self.marionette.call("WebDriver:GetWindowHandle", {})["value"]
        self.marionette.call("WebDriver:SwitchToWindow", {"handle": handle})
        try:
            yield self
        finally:
            self.marionette.call("WebDriver:SwitchToWindow", {"handle": own})

    def close(self):
        """Closes the window this driver points at, as the user would."""
        try:
            self.marionette.call("WebDriver:CloseWindow", {})
        except RuntimeError:  # gone already
            pass

    def open(self, url):
        self.marionette.call("WebDriver:Navigate", {"url": url})
        if not wait_until(lambda: self.evaluate("document.readyState === 'complete'"), 30):
            raise TimeoutError("the page did not load: " + url)

    def _find(self, selector):
        found = self.marionette.call("WebDriver:FindElement", {"using": "css selector", "value": selector})
        return found["value"] if isinstance(found.get("value"), dict) else found

    def click(self, selector, frame=None):
        """WebDriver's element click: Firefox's own input events at the
        element's centre (https://w3c.github.io/webdriver/#element-click).
        Returns the time (time.monotonic) just before it was asked for."""
        if frame:
            self.marionette.call("WebDriver:SwitchToFrame", {"id": self._find(frame)})
        try:
            element = self._find(selector)
            clicked = time.monotonic()
            self.marionette.call("WebDriver:ElementClick", {"id": element[self.ELEMENT]})
        finally:
            if frame:
                self.marionette.call("WebDriver:SwitchToParentFrame", {})
        return clicked

    def hover(self, point):
        """The pointer moved to a point of the viewport, and left there, as a
        WebDriver pointer action."""
        self.marionette.call("WebDriver:PerformActions", {"actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "x": round(point["x"]), "y": round(point["y"]), "origin": "viewport"}]}]})

    def click_at(self, centre, clicks=1):
        """`clicks` real clicks at a point of the viewport, as WebDriver's
        pointer actions (https://w3c.github.io/webdriver/#actions)."""
        press = [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}] * clicks
        self.marionette.call("WebDriver:PerformActions", {"actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "x": round(centre["x"]), "y": round(centre["y"]), "origin": "viewport"},
                        *press]}]})
        self.marionette.call("WebDriver:ReleaseActions", {})


def start_browser(browser, program, scratch, extension, language="en-US"):
    """Starts `browser` ("chromium" or "firefox") with the unpacked
    `extension` (None: without it) and its user interface in `language`;
    returns the page, and for Chromium a DevTools session in the extension's
    worker (None for Firefox)."""
    environment = scratch.stand_in.environment
    if browser == "chromium":
        # --lang with LANGUAGE: with both, Chromium on Linux gives the
        # extension its texts in that language (seen in the screenshots).
        scratch.stand_in.environment = lambda: {**environment(), "LANGUAGE": language.split("-")[0]}
        # Chromium's default user data folder, where it reads per-user host
        # manifests (see browser_test.py).
        user_data = os.path.join(scratch.home, ".config", "chromium")
        _, devtools = start_chromium(program, scratch, user_data, [extension] if extension else [],
                                     ["--lang=" + language, "--window-size=1000,800"], reachable=HOSTS)
        worker = attach_to_worker(devtools, IDS["chromium"]) if extension else None
        return ChromiumPage(devtools), worker
    # Marionette's chrome context, where FirefoxPage.extension_page opens the
    # extension's pages, needs system access: Firefox's remote agent gives it
    # when this variable is set.
    scratch.stand_in.environment = lambda: {**environment(), "MOZ_REMOTE_ALLOW_SYSTEM_ACCESS": "1"}
    _, marionette = start_firefox(program, scratch, {"intl.locale.requested": language})
    if extension:
        installed = marionette.call("Addon:Install", {"path": extension, "temporary": True})
        if installed.get("value") != IDS["firefox"]:
            raise RuntimeError("the add-on was installed as %r" % installed)
    return FirefoxPage(marionette), None


def enable_user_site(page, site):
    """`site` is turned on as the popup's switch does it: one of the
    extension's pages asks the background, which writes the user's list and
    registers the content script for the site. True once it is registered."""
    with page.extension_page("pages/options/options.html") as options:
        if options.evaluate("chrome.runtime.sendMessage({type: %s, site: %s, on: true})"
                            % (json.dumps(IDS["userSiteMessage"]), json.dumps(site))) is not True:
            return False
        return wait_until(lambda: options.evaluate(REGISTERED % json.dumps(site + "/*")), 20)


def switch_on_in_open_tab(page, site):
    """`site` is turned on as the popup's switch does it on a page of that
    site already open: the message names the page's tab, and the background
    puts the content script into it at once. True once the site's content
    script is registered and that page has it, without a reload."""
    with page.extension_page("pages/options/options.html") as options:
        if options.evaluate("chrome.tabs.query({url: %s}).then(([tab]) => chrome.runtime.sendMessage("
                            "{type: %s, site: %s, on: true, tabId: tab.id}))"
                            % (json.dumps(site + "/*"), json.dumps(IDS["userSiteMessage"]), json.dumps(site))) is not True:
            return False
        return wait_until(lambda: options.evaluate(REGISTERED % json.dumps(site + "/*")), 20)


def remove_user_site(page, site):
    """`site` is taken off with its Remove button on the options page, in a
    tab beside the page's. True once its content script is unregistered."""
    with page.extension_page("pages/options/options.html") as options:
        button = REMOVE_BUTTON % json.dumps(site)
        if not wait_until(lambda: options.evaluate("!!%s" % button), 10):
            return False
        options.evaluate("%s.click()" % button)
        return wait_until(lambda: not options.evaluate(REGISTERED % json.dumps(site + "/*")), 20)


def quit_browser(browser, page):
    try:
        if browser == "chromium":
            page.devtools.call("Browser.close", timeout=10)
        else:
            page.marionette.call("Marionette:Quit", {"flags": ["eForceQuit"]})
    except (EOFError, TimeoutError, OSError, RuntimeError):  # it may go before it answers
        pass
