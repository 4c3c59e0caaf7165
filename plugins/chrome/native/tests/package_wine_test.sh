#!/usr/bin/env bash
# The Windows package, built by packaging/windows/make-package (as
# scripts/package does) and installed with msiexec under Wine in a fresh
# prefix: the files, the registry keys and the manifests they name, the host
# answering the installed client, an upgrade, a refused downgrade, a clean
# uninstall, and the signatures of a signed build.
# usage: package_wine_test.sh BIN_FOLDER VERSION
#   BIN_FOLDER  the Windows build's programs and docbridge-manifests.exe
#   VERSION     the version the programs were built with (DOCBRIDGE_VERSION)
set -u
root="$(cd "$(dirname "$0")/../../../.." && pwd)"
bin=$1
built_version=$2

work=$(mktemp -d)
export WINEDEBUG=-all
export WINEPREFIX="$work/wineprefix"
cleanup() {
  wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"
quiet() { "$@" >/dev/null 2>&1; }

echo "making a fresh Wine prefix"
wine wineboot -i >/dev/null 2>&1
# One server for the whole run (ended by cleanup): each of the many short
# Wine commands below then starts in a fraction of the time.
wineserver -p

chrome_ids=(abcdefghijklmnopabcdefghijklmnop ponmlkjihgfedcbaponmlkjihgfedcba)
firefox_id=docbridge@zelvora.com
ids=(--extension-id "${chrome_ids[0]}" --extension-id "${chrome_ids[1]}" --firefox-id "$firefox_id")
package() {  # package VERSION OUT [ID OPTIONS...]: the .msi and .zip for VERSION in OUT
  local version=$1 out=$2
  shift 2
  "$root/packaging/windows/make-package" --version "$version" --bin "$bin" \
    --manifest-tool "$bin/docbridge-manifests.exe" --out "$out" "$@" >"$work/make-package.log" 2>&1
}
msi() { echo "$work/$1/zelvora-docbridge-$1-x64.msi"; }

# A throwaway code-signing certificate, and another that signed nothing.
for name in signer stranger; do
  quiet openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=DocBridge test $name" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$work/$name.key" -out "$work/$name.pem"
done

# Stand-ins in front of the tools make-package runs: each writes down its
# command line and its environment, then runs the real tool.
spy="$work/spy"
mkdir "$spy"
for tool in wine wixl zip msibuild osslsigncode; do
  cat >"$spy/$tool" <<'EOF'
#!/usr/bin/env bash
{ echo "== $(basename "$0") $*"; env; } >>"$SPY_LOG"
PATH=${PATH#*:} exec "$(basename "$0")" "$@"
EOF
  chmod +x "$spy/$tool"
done
spied() { PATH="$spy:$PATH" SPY_LOG="$work/spy.log" "$@"; }

# 1.0.0 unsigned, 1.0.1 signed, 1.0.2 signed with a PFX without a password.
package 1.0.0 "$work/1.0.0" "${ids[@]}"
check "1.0.0 builds unsigned: $(cat "$work/make-package.log")" grep -q "NOT signed" "$work/make-package.log"
check "the built tables: no property reaches what SYSTEM runs, only deferred actions are marked to run as SYSTEM, and only an administrator changes kept ids: $(
  python3 "$(dirname "$0")/package_tables_test.py" "$work/1.0.0/zelvora-docbridge-1.0.0-x64.msi" | grep -v '^ok')" \
  quiet python3 "$(dirname "$0")/package_tables_test.py" "$work/1.0.0/zelvora-docbridge-1.0.0-x64.msi"
check "the administrative template is beside it" \
  test -f "$work/1.0.0/zelvora-docbridge.admx" -a -f "$work/1.0.0/en-US/zelvora-docbridge.adml"
password="pw-$RANDOM$RANDOM-throwaway"
quiet openssl pkcs12 -export -inkey "$work/signer.key" -in "$work/signer.pem" -out "$work/signer.pfx" \
  -passout "pass:$password"
DOCBRIDGE_SIGN_PFX="$work/signer.pfx" DOCBRIDGE_SIGN_PASSWORD=$password spied package 1.0.1 "$work/1.0.1" "${ids[@]}"
check "1.0.1 builds signed: $(cat "$work/make-package.log")" grep -q "^signed with" "$work/make-package.log"
check "osslsigncode signed the three programs and the .msi" test "$(grep -c '^== osslsigncode sign' "$work/spy.log")" -eq 4
for tool in wine wixl zip msibuild; do
  check "make-package ran $tool" grep -q "^== $tool " "$work/spy.log"
done
check "the password is on no command line and in no tool's environment" \
  test "$(grep -c -F -- "$password" "$work/spy.log")" -eq 0
quiet openssl pkcs12 -export -inkey "$work/signer.key" -in "$work/signer.pem" -out "$work/no-password.pfx" \
  -passout pass:
DOCBRIDGE_SIGN_PFX="$work/no-password.pfx" package 1.0.2 "$work/1.0.2" "${ids[@]}"
check "1.0.2 builds signed with a PFX without a password: $(cat "$work/make-package.log")" \
  grep -q "^signed with" "$work/make-package.log"
check "and it verifies" quiet osslsigncode verify -CAfile "$work/signer.pem" -in "$(msi 1.0.2)"
package 1.0.3 "$work/bad" --extension-id not-an-id --firefox-id "$firefox_id"
check "a bad extension id is refused" test $? -ne 0
check "and no package is made for it" test ! -e "$work/bad/zelvora-docbridge-1.0.3-x64.msi"
package 1.0 "$work/bad" "${ids[@]}"
check "a version that is not X.Y.Z is refused" test $? -ne 0

check "the zip holds the programs and the manifests" python3 - "$work/1.0.0/zelvora-docbridge-1.0.0-x64.zip" <<'EOF'
import sys, zipfile
names = sorted(zipfile.ZipFile(sys.argv[1]).namelist())
sys.exit(names != ["com.zelvora.docbridge.firefox.json", "com.zelvora.docbridge.json", "docbridge-client.exe",
                   "zelvora-docbridge-install.exe", "zelvora-docbridge.exe"])
EOF

# Signatures: the .msi and the host inside it verify against the signer's
# certificate, not against another one, and the unsigned build has none.
quiet msiextract -C "$work/extracted" "$(msi 1.0.1)"
signed_host="$work/extracted/Zelvora/DocBridge/zelvora-docbridge.exe"
check "the signed .msi verifies" quiet osslsigncode verify -CAfile "$work/signer.pem" -in "$(msi 1.0.1)"
check "the host in the signed .msi verifies" quiet osslsigncode verify -CAfile "$work/signer.pem" -in "$signed_host"
check "the signed .msi does not verify against another certificate" \
  test "$(osslsigncode verify -CAfile "$work/stranger.pem" -in "$(msi 1.0.1)" >/dev/null 2>&1; echo $?)" -ne 0
check "the unsigned .msi has no signature" \
  test "$(osslsigncode verify -CAfile "$work/signer.pem" -in "$(msi 1.0.0)" >/dev/null 2>&1; echo $?)" -ne 0

# Version information of every program in the package.
version_string() {  # version_string EXE KEY: a VERSIONINFO string
  strings -el -n 3 "$1" | grep -A1 -x "$2" | sed -n 2p
}
for exe in zelvora-docbridge.exe zelvora-docbridge-install.exe docbridge-client.exe; do
  f="$work/extracted/Zelvora/DocBridge/$exe"
  check "$exe: company" test "$(version_string "$f" CompanyName)" = Zelvora
  check "$exe: product" test "$(version_string "$f" ProductName)" = "Zelvora DocBridge"
  check "$exe: product version" test "$(version_string "$f" ProductVersion)" = "$built_version"
  check "$exe: original file name" test "$(version_string "$f" OriginalFilename)" = "$exe"
  check "$exe: description" test -n "$(version_string "$f" FileDescription)"
done

# What Add/Remove Programs and Windows Installer read from the .msi: the icon,
# the project's address, and each program's own file version (the programs
# were built as $built_version, whatever the package's version), with no
# hash, which is for unversioned files.
# (msiinfo writes a table's binary data, such as the icons, to a folder of
# the current one.)
table() { (cd "$work" && msiinfo export "$1" "$2" 2>/dev/null | tr -d '\r'); }
file_version=$built_version
while [[ ! "$file_version" =~ ^[0-9]+(\.[0-9]+){3}$ ]]; do file_version="$file_version.0"; done
for row in HostExe:zelvora-docbridge.exe InstallerExe:zelvora-docbridge-install.exe ClientExe:docbridge-client.exe; do
  check "${row#*:} has the version $file_version in the File table" \
    test "$(table "$(msi 1.0.1)" File | awk -F'\t' -v id="${row%%:*}" '$1 == id { print $5 }')" = "$file_version"
  check "and no hash" test -z "$(table "$(msi 1.0.1)" MsiFileHash | awk -F'\t' -v id="${row%%:*}" '$1 == id')"
done
check "the manifests keep their hashes" test "$(table "$(msi 1.0.1)" MsiFileHash | grep -c 'ManifestJson')" -eq 2
property() { table "$(msi 1.0.0)" Property | awk -F'\t' -v name="$1" '$1 == name { print $2 }'; }
check "ARPURLINFOABOUT is the project's address" test "$(property ARPURLINFOABOUT)" = https://zelvora.example/docbridge
check "ARPHELPLINK is the project's address" test "$(property ARPHELPLINK)" = https://zelvora.example/docbridge
check "ARPPRODUCTICON names an icon of the package" \
  grep -qxF "$(property ARPPRODUCTICON)" <(table "$(msi 1.0.0)" Icon | cut -f1)

# What Windows Installer and the registry say, from Wine.
products() {  # "version publisher" of each installed Zelvora DocBridge
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s /reg:64 2>/dev/null | tr -d '\r' |
    awk '/^HKEY_/ { if (name == "Zelvora DocBridge") print version, publisher; name = version = publisher = "" }
         $1 == "DisplayName" { sub(/.*REG_SZ[ \t]*/, ""); name = $0 }
         $1 == "DisplayVersion" { sub(/.*REG_SZ[ \t]*/, ""); version = $0 }
         $1 == "Publisher" { sub(/.*REG_SZ[ \t]*/, ""); publisher = $0 }
         END { if (name == "Zelvora DocBridge") print version, publisher }'
}
installed="$WINEPREFIX/drive_c/Program Files/Zelvora/DocBridge"
files=(zelvora-docbridge.exe zelvora-docbridge-install.exe docbridge-client.exe
  com.zelvora.docbridge.json com.zelvora.docbridge.firefox.json)
keys=(
  'HKLM\Software\Google\Chrome\NativeMessagingHosts\com.zelvora.docbridge'
  'HKLM\Software\Microsoft\Edge\NativeMessagingHosts\com.zelvora.docbridge'
  'HKLM\Software\Chromium\NativeMessagingHosts\com.zelvora.docbridge'
  'HKLM\Software\Mozilla\NativeMessagingHosts\com.zelvora.docbridge'
)
# A manifest that parses, names the host, lists exactly the ids and whose
# path, taken relative to its folder, is the installed host.
manifest_ok() {  # manifest_ok FILE firefox|chromium
  python3 - "$1" "$2" "$installed/zelvora-docbridge.exe" "$firefox_id" "${chrome_ids[@]}" <<'EOF'
import json, os, sys
path, kind, host, firefox_id, *chrome_ids = sys.argv[1:]
m = json.load(open(path, encoding="utf-8"))
if kind == "firefox":
    ids_ok = m.get("allowed_extensions") == [firefox_id] and "allowed_origins" not in m
else:
    ids_ok = m.get("allowed_origins") == [f"chrome-extension://{i}/" for i in chrome_ids]
target = os.path.join(os.path.dirname(path), m.get("path", ""))
sys.exit(not (m.get("name") == "com.zelvora.docbridge" and m.get("type") == "stdio" and ids_ok
              and os.path.isfile(target) and os.path.samefile(target, host)))
EOF
}

# The install folder is not the command line's to choose.
out=$(wine msiexec /i "$(msi 1.0.0)" /qn 'INSTALLFOLDER=C:\DocBridge' 'InstallFolder=C:\DocBridge' 2>&1)
check "1.0.0 installs with an install folder on the command line: $out" test $? -eq 0
check "the host is under Program Files all the same" test -f "$installed/zelvora-docbridge.exe"
check "and nothing is in the folder asked for" test ! -e "$WINEPREFIX/drive_c/DocBridge"
quiet wine msiexec /x "$(msi 1.0.0)" /qn

out=$(wine msiexec /i "$(msi 1.0.0)" /qn 2>&1)
check "1.0.0 installs: $out" test $? -eq 0
for f in "${files[@]}"; do
  check "$f is installed" test -f "$installed/$f"
done
for key in "${keys[@]}"; do
  value=$(default_value "$key" /reg:64)
  kind=chromium
  [[ "$key" == *Mozilla* ]] && kind=firefox
  manifest=$(wine winepath -u "$value" 2>/dev/null | tr -d '\r')
  check "$key (64-bit view) names the $kind manifest: \"$value\"" test -n "$value" -a -n "$manifest"
  check "the manifest for $key is right" manifest_ok "$manifest" "$kind"
  check "$key is not in the 32-bit view" test -z "$(default_value "$key" /reg:32)"
done
check "Add/Remove Programs shows 1.0.0 by Zelvora" test "$(products)" = "1.0.0 Zelvora"
# product_value KEY TITLE NAME: NAME in the subkey of KEY whose TITLE is ours.
product_value() {
  wine reg query "$1" /s /reg:64 2>/dev/null | tr -d '\r' |
    awk -v title="$2" -v name="$3" '
      function value() { v = $0; sub(/^[ \t]*[^ \t]+[ \t]+REG_[A-Z_]+[ \t]*/, "", v); return v }
      /^HKEY_/ { if (ours) print found; ours = 0; found = "" }
      $1 == title { ours = value() == "Zelvora DocBridge" }
      $1 == name { found = value() }
      END { if (ours) print found }'
}
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
for name in URLInfoAbout HelpLink; do
  check "Add/Remove Programs links $name to the project's address" \
    test "$(product_value "$uninstall_key" DisplayName "$name")" = https://zelvora.example/docbridge
done
icon=$(wine winepath -u "$(product_value 'HKLM\Software\Classes\Installer\Products' ProductName ProductIcon)" \
  2>/dev/null | tr -d '\r')
check "Add/Remove Programs shows our icon: $icon" cmp -s "$icon" "$root/packaging/windows/zelvora-docbridge.ico"

# The installed client reaches the installed host. Run from elsewhere, so the
# host's log does not land in the install folder.
mkdir -p "$work/elsewhere"
reply=$(cd "$work/elsewhere" && wine 'C:\Program Files\Zelvora\DocBridge\docbridge-client.exe' test 2>/dev/null |
  tr -d '\r')
check "the installed host answers the installed client: $reply" \
  grep -qxF '<- {"type":"success","payload":"v1"}' <<<"$reply"
# doctor finds the package's install clean, and leaves no log in Program Files.
out=$(cd "$work/elsewhere" && wine 'C:\Program Files\Zelvora\DocBridge\zelvora-docbridge-install.exe' doctor \
  "${ids[@]}" 2>&1)
check "doctor finds the package's install clean: $out" test $? -eq 0
check "doctor left no log in the install folder" test ! -e "$installed/zelvora-docbridge.log"

out=$(wine msiexec /i "$(msi 1.0.1)" /qn 2>&1)
check "1.0.1 installs over 1.0.0: $out" test $? -eq 0
check "one product afterwards, 1.0.1" test "$(products)" = "1.0.1 Zelvora"
check "the host is still installed" test -f "$installed/zelvora-docbridge.exe"
check "the Chrome key is still set" test -n "$(default_value "${keys[0]}" /reg:64)"

wine msiexec /i "$(msi 1.0.0)" /qn /l*v "$work/downgrade.log" >/dev/null 2>&1
check "installing 1.0.0 over 1.0.1 is refused" test $? -ne 0
check "because a newer version is there" grep -aq "WIX_DOWNGRADE_DETECTED = {" "$work/downgrade.log"
check "with a message saying so" bash -c "msiinfo export '$(msi 1.0.0)' LaunchCondition | grep -q 'A newer version'"
check "1.0.1 stays, alone" test "$(products)" = "1.0.1 Zelvora"

# Somebody else's host under the same key stays through our uninstall.
other='HKLM\Software\Google\Chrome\NativeMessagingHosts\com.other.host'
quiet wine reg add "$other" /ve /d 'C:\other.json' /f /reg:64

out=$(wine msiexec /x "$(msi 1.0.1)" /qn 2>&1)
check "uninstall succeeds: $out" test $? -eq 0
check "no Zelvora folder is left" test ! -e "$WINEPREFIX/drive_c/Program Files/Zelvora"
for key in "${keys[@]}"; do
  for view in 64 32; do
    quiet wine reg query "$key" "/reg:$view"
    check "$key is gone ($view-bit view)" test $? -ne 0
  done
done
check "no product is left" test -z "$(products)"
check "the other host's key stays" test "$(default_value "$other" /reg:64)" = 'C:\other.json'

# Extension ids given at install time: checked before anything changes,
# written into the manifests, kept for upgrades and repairs.
given_chrome=(ponmlkjihgfedcbaponmlkjihgfedcba bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb)
given_firefox=(other@zelvora.example '{12345678-1234-1234-1234-123456789abc}')
# check-ids writes its reason into the installing user's own temporary
# folder; write-manifests (as SYSTEM) into the logs folder of the package.
user_temp_windows=$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')
user_temp=$(wine winepath -u "$user_temp_windows" 2>/dev/null | tr -d '\r')
reason="$user_temp/zelvora-docbridge-check-ids.log"
action_log="$installed/logs/zelvora-docbridge-manifests.log"
old_log="$WINEPREFIX/drive_c/windows/temp/zelvora-docbridge-manifests.log"
kept='HKLM\Software\Zelvora\DocBridge'
ids_are() {  # ids_are MANIFEST ID...: the manifest allows exactly these, in this order
  python3 - "$installed/$1" "${@:2}" <<'EOF'
import json, sys
m = json.load(open(sys.argv[1], encoding="utf-8"))
got = m.get("allowed_extensions") or [o[len("chrome-extension://"):-1] for o in m.get("allowed_origins", [])]
sys.exit(got != sys.argv[2:])
EOF
}
# check_nothing_left WHEN
check_nothing_left() {
  check "no Zelvora folder $1" test ! -e "$WINEPREFIX/drive_c/Program Files/Zelvora"
  check "no product $1" test -z "$(products)"
  for key in "${keys[@]}" "$kept"; do
    quiet wine reg query "$key" /reg:64
    check "$key is not there $1" test $? -ne 0
  done
}

out=$(wine msiexec /i "$(msi 1.0.0)" /qn EXTENSION_IDS="${chrome_ids[0]};not-an-id" 2>&1)
check "an invalid id fails the install: $out" test $? -ne 0
check_nothing_left "after an invalid id"
check "the reason is in the user's temporary folder, without the id: $(cat "$reason" 2>&1)" \
  grep -qxF 'zelvora-docbridge-install: id 2 of EXTENSION_IDS is not valid: an extension id is 32 letters from a to p' \
  "$reason"

# Values that close their quotes early to add a --log of their own, in one
# property and split across both. (Wine's msiexec keeps no quote of a value
# on its command line, so the immediate check refuses these as ids; the
# tool's own refusal of such a command line is InstallProcessTest's.) No file outside the package's own places
# (and the places Windows Installer and the user's temporary files use) is
# made or changed, and the file the values name keeps its bytes.
mkdir -p "$WINEPREFIX/drive_c/any"
echo "not yours" >"$WINEPREFIX/drive_c/any/file.txt"
files_outside() {
  (cd "$WINEPREFIX/drive_c" && find . \( -path './Program Files/Zelvora' -o -path './windows/Installer' \
    -o -path './windows/temp' -o -path "./$(sed 's/^[A-Za-z]:\\//; s/\\/\//g' <<<"$user_temp_windows")" \) -prune -o -type f \
    -printf '%p %s %T@\n' | sort)
}
files_outside >"$work/files-before"
injection_at='abcdefghijklmnopabcdefghijklmnop" --log "C:\any\file.txt'
for values in "EXTENSION_IDS=$injection_at\" \"" "EXTENSION_IDS=$injection_at|FIREFOX_IDS=\" \"$firefox_id"; do
  IFS='|' read -ra properties <<<"$values"
  out=$(wine msiexec /i "$(msi 1.0.0)" /qn "${properties[@]}" 2>&1)
  check "an install with ${properties[*]} fails: $out" test $? -ne 0
  check_nothing_left "after ${properties[*]}"
  check "the reason names no value: $(cat "$reason" 2>&1)" \
    bash -c "grep -q EXTENSION_IDS '$reason' && ! grep -qF 'file.txt' '$reason'"
  check "C:\\any\\file.txt keeps its bytes" test "$(cat "$WINEPREFIX/drive_c/any/file.txt")" = "not yours"
  files_outside >"$work/files-after"
  check "no file outside the package's places was made or changed: $(diff "$work/files-before" "$work/files-after")" \
    cmp -s "$work/files-before" "$work/files-after"
done

# Plain files planted at the action's old log name and at its new one (the
# second a second name of a file elsewhere) before the install: the old one
# is left alone, the new name is replaced, never written through.
echo "planted at the old name" >"$old_log"
mkdir -p "$installed/logs"
echo "planted elsewhere" >"$work/planted-elsewhere"
ln "$work/planted-elsewhere" "$action_log"

out=$(wine msiexec /i "$(msi 1.0.0)" /qn EXTENSION_IDS="${given_chrome[0]}; ${given_chrome[1]}" 2>&1)
check "1.0.0 installs with EXTENSION_IDS: $out" test $? -eq 0
check "the Chromium manifest lists exactly the ids given" ids_are com.zelvora.docbridge.json "${given_chrome[@]}"
check "the Firefox manifest keeps the package's ids" ids_are com.zelvora.docbridge.firefox.json "$firefox_id"
kept_value() {  # kept_value NAME
  wine reg query "$kept" /v "$1" /reg:64 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p'
}
check "the ids are kept in $kept" test "$(kept_value ExtensionIds)" = "${given_chrome[0]}; ${given_chrome[1]}"
check "the action's log is in the logs folder: $(cat "$action_log" 2>&1)" \
  grep -qF 'wrote C:\Program Files\Zelvora\DocBridge\com.zelvora.docbridge.json' "$action_log"
check "the file planted at the new name is not written through" \
  test "$(cat "$work/planted-elsewhere")" = "planted elsewhere"
check "the file planted at the old name is left alone" test "$(cat "$old_log")" = "planted at the old name"

out=$(wine msiexec /i "$(msi 1.0.1)" /qn FIREFOX_IDS="${given_firefox[0]};${given_firefox[1]}" 2>&1)
check "1.0.1 installs over it with FIREFOX_IDS: $out" test $? -eq 0
check "one product afterwards, 1.0.1" test "$(products)" = "1.0.1 Zelvora"
check "the upgrade keeps the extension ids given before" ids_are com.zelvora.docbridge.json "${given_chrome[@]}"
check "and writes the Firefox ids given now" ids_are com.zelvora.docbridge.firefox.json "${given_firefox[@]}"

# A repair that puts every file back (what msiexec /fa asks for; Wine's
# msiexec does not find the product for /fa) writes the kept ids again.
echo '{}' >"$installed/com.zelvora.docbridge.json"
rm "$installed/com.zelvora.docbridge.firefox.json"
out=$(wine msiexec /i "$(msi 1.0.1)" /qn REINSTALL=ALL REINSTALLMODE=a 2>&1)
check "the repair succeeds: $out" test $? -eq 0
check "the repair keeps the extension ids" ids_are com.zelvora.docbridge.json "${given_chrome[@]}"
check "and the Firefox ids" ids_are com.zelvora.docbridge.firefox.json "${given_firefox[@]}"

# A maintenance run by an administrator with new ids changes them (a
# standard user's ids are ignored then, which Wine, where every user is an
# administrator, cannot show: package_tables_test.py reads the conditions).
newer_chrome=cccccccccccccccccccccccccccccccc
out=$(wine msiexec /i "$(msi 1.0.1)" /qn REINSTALL=ALL REINSTALLMODE=amus EXTENSION_IDS="$newer_chrome" 2>&1)
check "a repair with new ids as administrator succeeds: $out" test $? -eq 0
check "and writes them into the manifest" ids_are com.zelvora.docbridge.json "$newer_chrome"
check "and keeps them" test "$(kept_value ExtensionIds)" = "$newer_chrome"
check "the Firefox ids stay" ids_are com.zelvora.docbridge.firefox.json "${given_firefox[@]}"
given_chrome=("$newer_chrome")

out=$(wine msiexec /i "$(msi 1.0.2)" /qn FIREFOX_IDS="not an id" 2>&1)
check "an upgrade with an invalid id fails: $out" test $? -ne 0
check "and leaves 1.0.1 as it was" test "$(products)" = "1.0.1 Zelvora"
check "with its ids" ids_are com.zelvora.docbridge.firefox.json "${given_firefox[@]}"

out=$(wine msiexec /x "$(msi 1.0.1)" /qn 2>&1)
check "uninstall succeeds: $out" test $? -eq 0
check_nothing_left "after the uninstall"
quiet wine reg query 'HKLM\Software\Zelvora' /reg:64
check "no HKLM\\Software\\Zelvora key is left" test $? -ne 0

check_summary "package under Wine"
