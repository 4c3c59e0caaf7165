#!/usr/bin/env bash
# doctor under Wine against crafted registry state: each case sets keys and
# policies, runs `doctor --json` and checks a browser's status and codes.
# usage: doctor_wine_test.sh WINE_RUN INSTALLER_EXE HOST_EXE
# WINE_RUN is cmake/wine-run, which knows the Wine prefix.
set -u

# shellcheck source=support/installer_work.sh
source "$(dirname "$0")/support/installer_work.sh"
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"

id=abcdefghijklmnopabcdefghijklmnop
name=com.zelvora.docbridge
hosts='NativeMessagingHosts\com.zelvora.docbridge'
chrome_policy='HKLM\Software\Policies\Google\Chrome'

# manifest FILE HOST_PATH: a Chromium manifest allowing $id.
manifest() {
  local host_json
  host_json=$(printf '%s' "$2" | sed 's/\\/\\\\/g')
  printf '{"name":"%s","path":"%s","type":"stdio","allowed_origins":["chrome-extension://%s/"]}' \
    "$name" "$host_json" "$id" >"$work/$1"
}
manifest good.json "$winwork\\zelvora-docbridge.exe"
manifest stale.json "$winwork\\gone\\zelvora-docbridge.exe"
manifest relative.json "zelvora-docbridge.exe"

reset_registry() {
  for root in HKCU HKLM; do
    for vendor in 'Software\Google\Chrome' 'Software\Chromium' 'Software\Microsoft\Edge' 'Software\Mozilla'; do
      for view in /reg:32 /reg:64; do
        wine reg delete "$root\\$vendor\\$hosts" /f $view >/dev/null 2>&1
      done
    done
  done
  wine reg delete "$chrome_policy" /f /reg:64 >/dev/null 2>&1
}
# point ROOT VIEW MANIFEST: Chrome's key in ROOT and VIEW names MANIFEST.
point() {
  wine reg add "$1\\Software\\Google\\Chrome\\$hosts" /ve /d "$3" /f "$2" >/dev/null 2>&1
}
# expect WHAT STATUS EXIT CODES...: doctor for Chrome gives STATUS, exactly
# the CODES and the exit status EXIT. Which Office programs are registered
# depends on the tests that ran before in the prefix, so office-not-registered
# is left to a case of its own.
expect() {
  local what=$1 status=$2 exit_status=$3
  shift 3
  local out rc
  out=$(wine "$installer" doctor --json --browser chrome --extension-id "$id" 2>&1)
  rc=$?
  out=$(printf '%s' "$out" | tr -d '\r')
  local got
  got=$(printf '%s' "$out" | python3 -c '
import json, sys
b = json.load(sys.stdin)["browsers"][0]
codes = {f["code"] for f in b["findings"]} - {"office-not-registered"}
print(b["status"], " ".join(sorted(codes)))' 2>&1)
  check "$what: got \"$got\" exit $rc: $out" test "$got" = "$status $(printf '%s\n' "$@" | sort | tr '\n' ' ' | sed 's/ $//')"
  check "$what: exit status" test "$rc" -eq "$exit_status"
}

reset_registry
out=$(wine "$installer" install --extension-id "$id" --firefox-id docbridge@zelvora.com 2>&1)
check "install succeeds: $out" test $? -eq 0
out=$(wine "$installer" doctor --extension-id "$id" --firefox-id docbridge@zelvora.com 2>&1)
check "doctor finds a fresh install clean: $out" test $? -eq 0
wine "$installer" uninstall >/dev/null 2>&1

# Browsers that read Chrome's key are served by it, and the output says so.
reset_registry
out=$(wine "$installer" install --browser brave --browser vivaldi --extension-id "$id" 2>&1)
check "install for Brave and Vivaldi succeeds: $out" test $? -eq 0
out=${out//$'\r'/}
check "it says Brave reads Chrome's key: $out" grep -qxF "brave: reads chrome's key" <<<"$out"
check "Chrome's key serves them" test "$(default_value "HKCU\\Software\\Google\\Chrome\\$hosts")" = \
  "$winwork\\$name.json"
out=$(wine "$installer" doctor --json --browser brave --extension-id "$id" 2>&1 | tr -d '\r')
check "doctor finds Brave served: $out" grep -qF '"browser":"brave","status":"ok"' <<<"$out"
out=$(wine "$installer" install --browser librewolf --firefox-id docbridge@zelvora.com 2>&1 | tr -d '\r')
check "LibreWolf, with no key confirmed, is skipped: $out" grep -qF "librewolf: no confirmed place" <<<"$out"
wine "$installer" uninstall --browser brave >/dev/null 2>&1
check "uninstall for Brave leaves Chrome's key" test -n "$(default_value "HKCU\\Software\\Google\\Chrome\\$hosts")"
wine "$installer" uninstall --browser chrome >/dev/null 2>&1
check "uninstall for Chrome removes it" test -z "$(default_value "HKCU\\Software\\Google\\Chrome\\$hosts")"
check "and the manifest" test ! -e "$work/$name.json"

reset_registry
expect "nothing registered" not-registered 0 not-registered

reset_registry
point HKCU /reg:64 "$winwork\\stale.json"
point HKLM /reg:64 "$winwork\\good.json"
expect "a stale HKCU key hides a working HKLM one" broken 1 host-missing stale-install

reset_registry
point HKCU /reg:64 "$winwork\\good.json"
wine reg add "$chrome_policy" /v NativeMessagingUserLevelHosts /t REG_DWORD /d 0 /f /reg:64 >/dev/null 2>&1
expect "user-level hosts turned off" broken 1 user-level-disabled not-registered
point HKLM /reg:64 "$winwork\\good.json"
expect "user-level hosts off, a machine install works" ok 0 user-level-disabled

reset_registry
point HKLM /reg:64 "$winwork\\good.json"
wine reg add "$chrome_policy\\NativeMessagingBlocklist" /v 1 /d '*' /f /reg:64 >/dev/null 2>&1
expect "every host blocked" broken 1 blocked-by-policy
wine reg add "$chrome_policy\\NativeMessagingAllowlist" /v 1 /d "$name" /f /reg:64 >/dev/null 2>&1
expect "blocked, but ours allowed" ok 0

reset_registry
point HKLM /reg:64 "$winwork\\relative.json"
expect "a manifest naming the host relative to itself" ok 0
point HKLM /reg:64 "relative.json"
expect "a registry value that is not absolute" broken 1 registry-path-not-absolute manifest-unreadable

reset_registry
point HKLM /reg:32 "$winwork\\good.json"
point HKLM /reg:64 "$winwork\\stale.json"
expect "the 32-bit view wins over the 64-bit one" ok 0 shadowed

# An Office program with no App Paths registration is a warning naming it.
reset_registry
point HKLM /reg:64 "$winwork\\good.json"
for root in HKCU HKLM; do
  for view in /reg:32 /reg:64; do
    wine reg delete "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\powerpnt.exe" /f $view >/dev/null 2>&1
  done
done
out=$(wine "$installer" doctor --json --browser chrome --extension-id "$id" 2>&1 | tr -d '\r')
check "PowerPoint not registered is a warning: $out" grep -qF \
  '{"severity":"warning","code":"office-not-registered","message":"powerpnt is not registered' <<<"$out"
check "and the install is still ok: $out" grep -qF '"status":"ok"' <<<"$out"

# The machine's policy on file servers: `doctor --link` applies it as the
# host does, the report ends with the policy in force, and a policy that
# cannot be read is an error for every registered browser.
file_policy='HKLM\Software\Policies\Zelvora\DocBridge\AllowedFileHosts'
trap 'wine reg delete "$file_policy" /f >/dev/null 2>&1; rm -rf "$work"' EXIT
# set_file_policy [TYPE NAME DATA]...: the policy with exactly these values;
# with none, no policy at all.
set_file_policy() {
  wine reg delete "$file_policy" /f >/dev/null 2>&1
  while (($# >= 3)); do
    wine reg add "$file_policy" /v "$2" /t "$1" /d "$3" /f >/dev/null 2>&1
    shift 3
  done
}
# link_verdict LINK [ARG...]: what `doctor --link LINK ARG...` prints, then
# "exit N".
link_verdict() {
  local out rc
  out=$(wine "$installer" doctor --link "$@" 2>&1)
  rc=$?
  printf '%s\nexit %s' "${out//$'\r'/}" "$rc"
}
srv_link='ms-word:ofe|u|file://srv/share/a.docx'
refused_line='log: Failed to validate url: file host is not allowed by policy:'

reset_registry
point HKLM /reg:64 "$winwork\\good.json"
set_file_policy
out=$(link_verdict "$srv_link")
check "no policy: a server is accepted: $out" test "$(head -n 2 <<<"$out")" = \
  $'file server policy: not set (links may name any file server)\naccepted'
check "no policy: exit 0: $out" test "$(tail -n 1 <<<"$out")" = "exit 0"
out=$(wine "$installer" doctor --browser chrome --extension-id "$id" 2>&1 | tr -d '\r')
check "the report ends with the policy in force: $out" test "$(tail -n 1 <<<"$out")" = \
  'file server policy: not set (links may name any file server)'

set_file_policy REG_SZ 1 files.corp.example REG_SZ 2 SRV
out=$(link_verdict "$srv_link")
check "a listed server is accepted: $out" test "$(head -n 2 <<<"$out")" = \
  $'file server policy: only these file servers: files.corp.example SRV\naccepted'
check "a listed server: exit 0: $out" test "$(tail -n 1 <<<"$out")" = "exit 0"
out=$(link_verdict 'ms-word:ofe|u|file://attacker.example/share/a.docx')
check "a server not listed is refused with the host's reason: $out" test "$out" = \
  $'file server policy: only these file servers: files.corp.example SRV\nrefused\nreason: file-server-not-allowed\n'"$refused_line attacker.example"$'\nserver: attacker.example\nconsent: not asked (the file server policy decides)\nexit 1'
out=$(link_verdict 'ms-word:ofe|u|file:///C:/Docs/a.docx')
check "a local file is accepted under the policy: $out" test "$(sed -n 2p <<<"$out")" = accepted
# A folder and a file to show are held to the same policy, and told with the
# shell's call the host would make.
out=$(link_verdict 'file://attacker.example/share/' --as folder)
check "a folder on a server not listed is refused with the host's reason: $out" test "$out" = \
  $'file server policy: only these file servers: files.corp.example SRV\nrefused\nreason: file-server-not-allowed\n'"$refused_line attacker.example"$'\nserver: attacker.example\nconsent: not asked (the file server policy decides)\nexit 1'
out=$(link_verdict 'file://srv/share/tool.exe' --as show)
check "a file to show on a listed server is accepted with the shell's call: $out" test "$out" = \
  $'file server policy: only these file servers: files.corp.example SRV\naccepted\nserver: srv\nconsent: not asked (the file server policy decides)\npath: \\\\srv\\share\\tool.exe\nshell: SHOpenFolderAndSelectItems of SHParseDisplayName "\\\\srv\\share\\tool.exe"\nexit 0'
out=$(link_verdict 'file://files.corp.example/share/Q3%20Plan/' --as folder)
check "a folder on a listed server is opened by the folder class's verb: $out" test "$(sed -n 5,6p <<<"$out")" = \
  $'path: \\\\files.corp.example\\share\\Q3 Plan\\\nshell: ShellExecuteExW verb "open" class "Folder" file "\\\\files.corp.example\\share\\Q3 Plan\\"'

set_file_policy REG_SZ 1 srv REG_DWORD 2 1
why="value 2 of $file_policy is not a REG_SZ string"
out=$(link_verdict "$srv_link")
check "an unreadable policy refuses even a listed server: $out" test "$out" = \
  "file server policy: set but unreadable, so links may name no file server: $why"$'\n'"log: Cannot read the file host policy, only local files are allowed: $why"$'\nrefused\nreason: file-server-policy-unreadable\n'"$refused_line srv"$'\nserver: srv\nconsent: not asked (the file server policy decides)\nexit 1'
expect "an unreadable policy" broken 1 file-host-policy-unreadable
out=$(wine "$installer" doctor --browser chrome --extension-id "$id" 2>&1 | tr -d '\r')
check "the report ends with the unreadable policy: $out" test "$(tail -n 1 <<<"$out")" = \
  "file server policy: set but unreadable, so links may name no file server: $why"
reset_registry
expect "an unreadable policy, nothing registered" not-registered 0 not-registered
set_file_policy

reset_registry
check_summary "doctor under Wine"
