#!/usr/bin/env python3
"""The registry values the Windows package writes against the keys the
installer writes.

The installer's list comes from its own code (docbridge-manifests
--list-registry-keys: each key it writes with --system, a tab, the manifest
it names). The package must write exactly those keys under HKLM, in the
64-bit view, each default value the full path of that manifest in the same
component; any other value it writes must be one it reads back with a
RegistrySearch (the ids kept for upgrades and repairs).

usage: package_registry_test.py WXS DOCBRIDGE_MANIFESTS
"""
import subprocess
import sys
import xml.etree.ElementTree as ET

W = "{http://schemas.microsoft.com/wix/2006/wi}"
failures = []


def check(what, ok):
    print(("ok      " if ok else "FAILED  ") + what)
    if not ok:
        failures.append(what)


def installer_keys(tool):
    """{key folded: (key, manifest file)} as the installer's code lists them."""
    out = subprocess.run([tool, "--list-registry-keys"], capture_output=True, text=True, check=True).stdout
    keys = {}
    for line in out.splitlines():
        key, manifest = line.split("\t")
        keys[key.casefold()] = (key, manifest)
    return keys


def package_values(root):
    """Each RegistryValue with its component and the files of that component."""
    values = []
    for component in root.iter(W + "Component"):
        files = {f.get("Id"): f.get("Name") for f in component.iter(W + "File")}
        for value in component.iter(W + "RegistryValue"):
            values.append((value, component, files))
    return values


def main(wxs_path, tool):
    try:
        root = ET.parse(wxs_path).getroot()
    except ET.ParseError as err:
        check(f"{wxs_path} is well-formed XML ({err})", False)
        return 1
    wanted = installer_keys(tool)
    check("the installer lists keys", bool(wanted))
    # Key paths are read from RegistryValue elements alone.
    others = [e.tag[len(W):] for e in root.iter()
              if e.tag in (W + "RegistryKey", W + "RemoveRegistryKey", W + "RemoveRegistryValue")]
    check(f"every registry element is a RegistryValue (found {others})", not others)

    searched = {(s.get("Root"), s.get("Key").casefold(), s.get("Name"), s.get("Win64"))
                for s in root.iter(W + "RegistrySearch")}
    written = set()
    for value, component, files in package_values(root):
        key = value.get("Root", "") + "\\" + value.get("Key", "")
        name = value.get("Name")
        in_64_bit_view = component.get("Win64") == "yes"
        if "\\nativemessaginghosts\\" not in key.casefold():
            check(f"{key} {name} is read back by a RegistrySearch",
                  (value.get("Root"), value.get("Key").casefold(), name, "yes" if in_64_bit_view else None)
                  in searched)
            continue
        written.add(key.casefold())
        expected = wanted.get(key.casefold())
        check(f"the installer writes {key} too", expected is not None)
        if expected is None:
            continue
        check(f"{key} is the key's default value, a string, in the 64-bit view",
              name is None and value.get("Type") == "string" and in_64_bit_view)
        target = value.get("Value", "")
        file_id = target[2:-1] if target.startswith("[#") and target.endswith("]") else None
        check(f"{key} names {expected[1]} of its own component (\"{target}\")", files.get(file_id) == expected[1])
    for folded, (key, manifest) in sorted(wanted.items()):
        check(f"the package writes {key} (the installer does, naming {manifest})", folded in written)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
