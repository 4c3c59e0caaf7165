"""One page of a real browser and the extension's own pages beside it,
driven the same way in Chromium (DevTools) and Firefox (Marionette): real
clicks and keys, what the page's record.js saw, screenshots and axe-core's
findings."""
import base64
import contextlib
import json
import os
import time

from .chromium import TargetClosed, attach_to_worker, start_chromium
from .extension import AXE_RUN, IDS, NOTICE_ACTION, QUESTION, QUESTION_PAGE, SHOT_BOX, axe_source
from .firefox import start_firefox
from .scratch import wait_until
from .site import HOSTS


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


def quit_browser(browser, page):
    try:
        if browser == "chromium":
            page.devtools.call("Browser.close", timeout=10)
        else:
            page.marionette.call("Marionette:Quit", {"flags": ["eForceQuit"]})
    except (EOFError, TimeoutError, OSError, RuntimeError):  # it may go before it answers
        pass


def quit_and_wait(browser, page, scratch):
    """Quits the browser and waits for it to be gone, before the next start."""
    quit_browser(browser, page)
    wait_until(lambda: scratch.browser.poll() is not None, 10)
