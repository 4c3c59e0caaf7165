"""The extension under test: its folder, its development ids and texts
(dev-ids.json, _locales), its test build with host access to the test
sites, and what the tests evaluate in its own pages and in the notices."""
import argparse
import json
import os
import subprocess

from .scratch import wait_until
from .site import HOSTS

EXTENSION = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "plugins", "chrome",
                                          "extension"))

with open(os.path.join(EXTENSION, "dev-ids.json")) as f:
    IDS = json.load(f)
MESSAGES = {}
for _locale in ("en", "de"):
    with open(os.path.join(EXTENSION, "src", "_locales", _locale, "messages.json"), encoding="utf-8") as f:
        MESSAGES[_locale] = json.load(f)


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

# The languages whose screenshots a run takes, in both browsers (Firefox
# shows German with Debian's firefox-esr-l10n-de).
SCREENSHOT_LANGUAGES = {"chromium": ["en-US", "de"], "firefox": ["en-US", "de"]}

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
