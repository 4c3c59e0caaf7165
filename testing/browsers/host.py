"""The host registered with our installer for the extension's development
build, in the browser's default per-user folder under the scratch HOME."""
import os
import subprocess

from .extension import IDS, build_extension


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


def unregister_host(installer, scratch):
    return subprocess.run([installer, "uninstall"], env={"HOME": scratch.home, "PATH": "/usr/bin:/bin"},
                          capture_output=True, text=True)
