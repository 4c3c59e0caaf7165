#!/usr/bin/env bash
# The Windows installer under Wine: install, read the registry keys and the
# manifests back, uninstall, and check that everything it added is gone.
# usage: installer_wine_test.sh WINE_RUN INSTALLER_EXE HOST_EXE
# WINE_RUN is cmake/wine-run, which knows the Wine prefix.
set -u

# shellcheck source=support/installer_work.sh
source "$(dirname "$0")/support/installer_work.sh"
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"

keys=(
  'HKCU\Software\Google\Chrome\NativeMessagingHosts\com.zelvora.docbridge'
  'HKCU\Software\Microsoft\Edge\NativeMessagingHosts\com.zelvora.docbridge'
  'HKCU\Software\Chromium\NativeMessagingHosts\com.zelvora.docbridge'
  'HKCU\Software\Mozilla\NativeMessagingHosts\com.zelvora.docbridge'
)
manifest_for() {
  case "$1" in *Mozilla*) echo "$winwork\\com.zelvora.docbridge.firefox.json" ;; *) echo "$winwork\\com.zelvora.docbridge.json" ;; esac
}
# check_uninstalled WHEN FOLDER: every key and both manifests in FOLDER are gone.
check_uninstalled() {
  for key in "${keys[@]}"; do
    wine reg query "$key" >/dev/null 2>&1
    check "$key is gone $1" test $? -ne 0
  done
  check "the Chromium manifest is gone $1" test ! -e "$2/com.zelvora.docbridge.json"
  check "the Firefox manifest is gone $1" test ! -e "$2/com.zelvora.docbridge.firefox.json"
}

# Refusals come before anything is written.
wine "$installer" install --extension-id not-an-id >/dev/null 2>&1
check "a bad extension id is refused" test $? -eq 2
check "nothing was registered for it" test -z "$(default_value "${keys[0]}")"

out=$(wine "$installer" install --extension-id abcdefghijklmnopabcdefghijklmnop \
  --extension-id ponmlkjihgfedcbaponmlkjihgfedcba --firefox-id docbridge@zelvora.com 2>&1)
check "install succeeds: $out" test $? -eq 0
for key in "${keys[@]}"; do
  check "$key points at its manifest" test "$(default_value "$key")" = "$(manifest_for "$key")"
done
chromium_manifest="$work/com.zelvora.docbridge.json"
firefox_manifest="$work/com.zelvora.docbridge.firefox.json"
host_json=$(printf '%s' "$winwork\\zelvora-docbridge.exe" | sed 's/\\/\\\\/g')
check "the Chromium manifest names the host" grep -qF "\"path\": \"$host_json\"" "$chromium_manifest"
check "the Chromium manifest lists both stores' ids" \
  grep -qF 'chrome-extension://ponmlkjihgfedcbaponmlkjihgfedcba/' "$chromium_manifest"
check "the Firefox manifest lists the add-on" grep -qF '"docbridge@zelvora.com"' "$firefox_manifest"

# Uninstalling one browser keeps the manifest the others still read.
wine "$installer" uninstall --browser chrome >/dev/null 2>&1
check "uninstall for Chrome alone succeeds" test $? -eq 0
check "Chrome's key is gone" test -z "$(default_value "${keys[0]}")"
check "Edge's key stays" test "$(default_value "${keys[1]}")" = "$(manifest_for "${keys[1]}")"
check "the shared manifest stays for Edge" test -e "$chromium_manifest"

# A key of somebody else's is left alone by uninstall.
wine reg add 'HKCU\Software\Google\Chrome\NativeMessagingHosts\com.other.host' /ve /d 'C:\other.json' /f >/dev/null 2>&1

out=$(wine "$installer" uninstall 2>&1)
check "uninstall succeeds: $out" test $? -eq 0
check_uninstalled "after uninstall" "$work"
check "the other host's key stays" \
  test "$(default_value 'HKCU\Software\Google\Chrome\NativeMessagingHosts\com.other.host')" = 'C:\other.json'
wine reg delete 'HKCU\Software\Google\Chrome\NativeMessagingHosts\com.other.host' /f >/dev/null 2>&1

# Windows compares paths ignoring case: installed from ...\DocBridge and
# uninstalled through ...\docbridge is one and the same install.
mkdir "$work/DocBridge"
cp "$work"/*.exe "$work/DocBridge/"
wine "$winwork\\DocBridge\\zelvora-docbridge-install.exe" install --extension-id abcdefghijklmnopabcdefghijklmnop \
  --firefox-id docbridge@zelvora.com >/dev/null 2>&1
check "install from DocBridge succeeds" test $? -eq 0
check "Chrome's key names the manifest in DocBridge" \
  test "$(default_value "${keys[0]}")" = "$winwork\\DocBridge\\com.zelvora.docbridge.json"
out=$(wine "$winwork\\docbridge\\zelvora-docbridge-install.exe" uninstall 2>&1)
check "uninstall through docbridge succeeds: $out" test $? -eq 0
check_uninstalled "after uninstalling through another letter case" "$work/DocBridge"

# --system points every user's browser at the host, so the host must be under
# Program Files, compared as Windows compares paths; --force overrides.
machine_keys=("${keys[@]/#HKCU/HKLM}")
programs=$(wine winepath.exe -u 'C:\Program Files' 2>/dev/null | tr -d '\r')
test_folder="DocBridge Test $$"
for folder in "$programs/$test_folder" "$programs Evil $$"; do
  mkdir -p "$folder"
  cp "$work"/*.exe "$folder/"
done
trap 'rm -rf "$work" "$programs/$test_folder" "$programs Evil $$"' EXIT
ids=(--extension-id abcdefghijklmnopabcdefghijklmnop --firefox-id docbridge@zelvora.com)
# check_no_machine_keys WHEN: nothing is registered for every user.
check_no_machine_keys() {
  for key in "${machine_keys[@]}"; do
    check "$key is not set $1" test -z "$(default_value "$key" /reg:64)"
  done
}
for host in "$winwork\\zelvora-docbridge.exe" "C:\\Program Files Evil $$\\zelvora-docbridge.exe" \
  "C:\\Program Files\\..\\Program Files Evil $$\\zelvora-docbridge.exe"; do
  out=$(wine "$installer" install --system --host "$host" "${ids[@]}" 2>&1)
  check "install --system is refused for $host" test $? -eq 1
  check "and says why: $out" grep -qF 'is not under C:\Program Files or C:\Program Files (x86); use --force' <<<"$out"
  check_no_machine_keys "after refusing $host"
done
out=$(wine "$installer" install --system --force "${ids[@]}" 2>&1)
check "install --system --force registers a host elsewhere: $out" test $? -eq 0
check "for every user" test "$(default_value "${machine_keys[0]}" /reg:64)" = "$(manifest_for "${keys[0]}")"
wine "$installer" uninstall --system >/dev/null 2>&1
check_no_machine_keys "after uninstall --system"

# One folder under Program Files registered for the machine and for the
# user: uninstalling one keeps the manifests the other's keys still name.
machine_installer="C:\\Program Files\\$test_folder\\zelvora-docbridge-install.exe"
machine_manifest="C:\\Program Files\\$test_folder\\com.zelvora.docbridge.json"
out=$(wine "c:\\program files\\${test_folder,,}\\zelvora-docbridge-install.exe" install --system "${ids[@]}" 2>&1)
check "install --system from under Program Files (any letter case) succeeds: $out" test $? -eq 0
out=$(wine "$machine_installer" install "${ids[@]}" 2>&1)
check "install for the user from the same folder succeeds: $out" test $? -eq 0
out=$(wine "$machine_installer" uninstall 2>&1)
check "uninstall for the user succeeds: $out" test $? -eq 0
check "the user's key is gone" test -z "$(default_value "${keys[0]}")"
check "the machine's key stays" test -n "$(default_value "${machine_keys[0]}" /reg:64)"
check "the shared manifest stays for the machine's keys" test -e "$programs/$test_folder/com.zelvora.docbridge.json"
check "the Firefox manifest stays too" test -e "$programs/$test_folder/com.zelvora.docbridge.firefox.json"
out=$(wine "$machine_installer" uninstall --system 2>&1)
check "uninstall --system succeeds: $out" test $? -eq 0
check_no_machine_keys "after the last uninstall"
check_uninstalled "after the last uninstall" "$programs/$test_folder"

check_summary "installer under Wine"
