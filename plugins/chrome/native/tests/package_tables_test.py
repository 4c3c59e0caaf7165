#!/usr/bin/env python3
"""The built Windows package's tables, read back with msiinfo: what runs as
SYSTEM, and who may change the ids.

- No deferred custom action (they run in the install script, as SYSTEM when
  they do not impersonate) has a property, or any formatted text, in its
  command line: Windows Installer puts property values there without any
  escaping. WriteManifests runs "write-manifests" and nothing more, after
  the registry values are written.
- No immediate custom action claims to run without impersonation: Windows
  Installer ignores that bit unless the action is deferred (ICE68), so the
  table would say an action runs as SYSTEM that runs as the installing user.
- MSIUSEREALADMINDETECTION is 1, so AdminUser means an administrator.
- The actions that put the ids given on the command line into EXTENSION_IDS
  and FIREFOX_IDS run on a first install whoever installs, and during
  maintenance only for an administrator: their conditions are evaluated for
  every combination of Installed, AdminUser and the given ids. When they do
  not run, an action names the reason in the MSI log. The given value is
  set aside and the property emptied before AppSearch reads the kept ids,
  and put back after it.
- The logs folder is made and emptied and removed on uninstall.

usage: package_tables_test.py MSI
"""
import itertools
import os
import re
import subprocess
import sys
import tempfile

failures = []
IN_SCRIPT = 0x400  # msidbCustomActionTypeInScript: deferred, rollback or commit
NO_IMPERSONATE = 0x800  # msidbCustomActionTypeNoImpersonate: as SYSTEM, honoured only with IN_SCRIPT
SET_PROPERTY = 51  # the low six bits of a type-51 action
ID_PROPERTIES = ("EXTENSION_IDS", "FIREFOX_IDS")


def check(what, ok):
    print(("ok      " if ok else "FAILED  ") + what)
    if not ok:
        failures.append(what)


def table(msi, name):
    """The rows of a table as dicts (msiinfo export: names, types, key, rows)."""
    with tempfile.TemporaryDirectory() as scratch:  # msiinfo writes binary data below the current folder
        out = subprocess.run(["msiinfo", "export", os.path.abspath(msi), name], cwd=scratch, capture_output=True,
                             text=True, check=True).stdout
    lines = out.replace("\r", "").split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def evaluate(condition, values):
    """An MSI condition of property names, AND, OR, NOT and parentheses."""
    if not condition:
        return True
    tokens = re.findall(r"\(|\)|[A-Za-z_][A-Za-z0-9_.]*|\S", condition)
    python = []
    for token in tokens:
        if token in ("AND", "OR", "NOT"):
            python.append(token.lower())
        elif token in "()":
            python.append(token)
        elif re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.]*", token):
            python.append(repr(bool(values.get(token))))
        else:
            raise ValueError(f"cannot evaluate {condition!r}")
    return eval(" ".join(python))  # only True, False, and, or, not and parentheses


def main(msi):
    actions = {row["Action"]: row for row in table(msi, "CustomAction")}
    properties = {row["Property"]: row["Value"] for row in table(msi, "Property")}

    deferred = {name: row for name, row in actions.items() if int(row["Type"]) & IN_SCRIPT}
    check(f"there are deferred actions ({sorted(deferred)})", bool(deferred))
    for name, row in sorted(deferred.items()):
        check(f"{name} (deferred) has no formatted text in its command line: {row['Target']!r}",
              not re.search(r"[\[\]{}]", row["Target"]))
    check("WriteManifests runs write-manifests and nothing more",
          actions.get("WriteManifests", {}).get("Target") == "write-manifests")
    check("WriteManifests runs as SYSTEM (deferred, no impersonation)",
          "WriteManifests" in deferred and int(actions["WriteManifests"]["Type"]) & NO_IMPERSONATE)
    immediate = {name: row for name, row in actions.items() if name not in deferred}
    check(f"there are immediate actions ({sorted(immediate)})", bool(immediate))
    for name, row in sorted(immediate.items()):
        check(f"{name} (immediate, type {row['Type']}) is not marked to run without impersonation",
              not int(row["Type"]) & NO_IMPERSONATE)

    check("MSIUSEREALADMINDETECTION is 1", properties.get("MSIUSEREALADMINDETECTION") == "1")
    secure = properties.get("SecureCustomProperties", "").split(";")
    check("EXTENSION_IDS and FIREFOX_IDS pass to the installing side (first installs elevated for a user)",
          all(p in secure for p in ID_PROPERTIES))

    def sets(row, prop):
        return int(row["Type"]) & 63 == SET_PROPERTY and row["Source"] == prop

    for sequence_name in ("InstallExecuteSequence", "InstallUISequence"):
        sequence = {row["Action"]: row for row in table(msi, sequence_name)}
        at = {name: int(row["Sequence"]) for name, row in sequence.items()}
        check(f"{sequence_name}: AppSearch reads the kept ids", "AppSearch" in at)
        for prop in ID_PROPERTIES:
            keep = [n for n, r in actions.items() if n in at and r["Target"] == f"[{prop}]"]
            forget = [n for n, r in actions.items() if n in at and sets(r, prop) and r["Target"] == ""]
            use = [n for n, r in actions.items() if n in at and sets(r, prop) and r["Target"].startswith("[")]
            check(f"{sequence_name}: one action each sets {prop} aside, empties it and puts it back "
                  f"({keep}, {forget}, {use})", len(keep) == len(forget) == len(use) == 1)
            if not (len(keep) == len(forget) == len(use) == 1):
                continue
            given = actions[keep[0]]["Source"]
            check(f"{sequence_name}: {keep[0]} < {forget[0]} < AppSearch < {use[0]}",
                  at[keep[0]] < at[forget[0]] < at.get("AppSearch", 0) < at[use[0]])
            check(f"{sequence_name}: {use[0]} puts back {given}", actions[use[0]]["Target"] == f"[{given}]")
            condition = sequence[use[0]]["Condition"]
            for installed, admin, value in itertools.product((False, True), repeat=3):
                runs = evaluate(condition, {"Installed": installed, "AdminUser": admin, given: value})
                wanted = value and (not installed or admin)
                check(f"{sequence_name}: {use[0]} [{condition}] with Installed={installed:d} AdminUser={admin:d} "
                      f"{given}={value:d} {'runs' if wanted else 'does not run'}", runs == wanted)
        # The reason, for the MSI log.
        told = [n for n, r in actions.items() if n in at and int(r["Type"]) & 63 == SET_PROPERTY
                and "administrator" in r["Target"]]
        check(f"{sequence_name}: an action tells the MSI log why given ids are ignored ({told})", len(told) == 1)
        for name in told:
            condition = sequence[name]["Condition"]
            for installed, admin, extension, firefox in itertools.product((False, True), repeat=4):
                runs = evaluate(condition, {"Installed": installed, "AdminUser": admin,
                                            "GivenExtensionIds": extension, "GivenFirefoxIds": firefox})
                wanted = installed and not admin and (extension or firefox)
                check(f"{sequence_name}: {name} with Installed={installed:d} AdminUser={admin:d} "
                      f"given={extension:d}{firefox:d} {'runs' if wanted else 'does not run'}", runs == wanted)
        if sequence_name == "InstallExecuteSequence":
            check("WriteManifests runs after WriteRegistryValues has written the kept ids",
                  at.get("WriteRegistryValues", 10**6) < at.get("WriteManifests", 0))

    removed = [r for r in table(msi, "RemoveFile") if r["DirProperty"] == "LogsFolder"]
    check("uninstalling empties the logs folder",
          any(r["FileName"] == "*" and r["InstallMode"] in ("2", "3") for r in removed))
    check("and removes it", any(r["FileName"] == "" and r["InstallMode"] in ("2", "3") for r in removed))
    check("the package makes the logs folder",
          any(r["Directory_"] == "LogsFolder" for r in table(msi, "CreateFolder")))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
