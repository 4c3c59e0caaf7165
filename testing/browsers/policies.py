"""The administrator's settings where each browser reads them: Firefox's
managed storage, Chromium's policy folder (through a starter that mounts a
folder of the scratch in its place)."""
import json
import os
import shlex
import shutil

from .extension import IDS


# Where Chromium on Linux reads its policies (policies/managed/*.json).
CHROMIUM_ETC = "/etc/chromium"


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
