#!/usr/bin/env bash
# Which file servers are the intranet, under Wine: the host asks Windows for
# the zone of "file://HOST/" (the Site to Zone Assignment List, written
# here under HKCU's ZoneMap\Domains; the host name alone, without a WebDAV
# suffix), and a single-label ASCII name is the intranet whatever its zone.
# The server is answered in one spelling (ASCII letters in lower case), and a
# server that is not one name is refused before any zone is asked. plan-link answers it, doctor --link says the same, and a
# file-server policy, while in force, leaves nothing to ask.
# Wine 8 honours ZoneMap\Domains but not ZoneMap\Ranges (IP addresses), so an
# address is only checked to need consent.
# usage: server_zone_wine_test.sh WINE_RUN CLIENT_EXE INSTALLER_EXE HOST_EXE
set -u
wine_run=$1
wine() { "$wine_run" "$@"; }
quiet() { "$@" >/dev/null 2>&1; }

work=$(mktemp -d)
domains='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\ZoneMap\Domains'
policy='HKLM\Software\Policies\Zelvora\DocBridge\AllowedFileHosts'
cleanup() {
  for domain in corp.example partner.example evil.example; do quiet wine reg delete "$domains\\$domain" /f; done
  quiet wine reg delete "$policy" /f
  rm -rf "$work"
}
trap cleanup EXIT
cp "$2" "$work/docbridge-client.exe"
cp "$3" "$work/zelvora-docbridge-install.exe"
cp "$4" "$work/zelvora-docbridge.exe"

# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"
# The payload of a reply line.
payload() { python3 -c 'import json, sys; print(json.loads(sys.stdin.read())["payload"])' <<<"$1" 2>/dev/null; }

cleanup_zones() { for domain in corp.example partner.example evil.example; do quiet wine reg delete "$domains\\$domain" /f; done; }
cleanup_zones
quiet wine reg delete "$policy" /f
# files.corp.example: local intranet (1), for file URLs only; all of
# partner.example: trusted sites (2); all of evil.example: restricted (4).
quiet wine reg add "$domains\\corp.example\\files" /v file /t REG_DWORD /d 1 /f
quiet wine reg add "$domains\\partner.example" /v '*' /t REG_DWORD /d 2 /f
quiet wine reg add "$domains\\evil.example" /v '*' /t REG_DWORD /d 4 /f

# server as written|as answered|intranet (true/false)
cases=(
  'fs01|fs01|true'
  'FS-01|fs-01|true'
  'fs01@SSL|fs01@ssl|true'
  'files.corp.example|files.corp.example|true'
  'Files.Corp.Example|files.corp.example|true'
  'dav.partner.example|dav.partner.example|true'
  'dav.partner.example@SSL|dav.partner.example@ssl|true'
  'other.corp.example|other.corp.example|false'
  'x.evil.example|x.evil.example|false'
  'attacker.example|attacker.example|false'
  'attacker.example@SSL|attacker.example@ssl|false'
  '10.1.2.3|10.1.2.3|false'
)
# server as written|code: not one name, refused before anything is asked
refused=(
  'localhost|not-a-plain-file-url'
  'fs01.|file-server-form'
  '3232235777|file-server-form'
  '0x7f000001|file-server-form'
  'fs01@evil.example|file-server-form'
)

# One host answers plan-link for every case, in order.
messages=()
for entry in "${cases[@]}" "${refused[@]}"; do messages+=("plan-link=ms-word:ofe|u|file://${entry%%|*}/share/a.docx"); done
(cd "$work" && wine "$work/docbridge-client.exe" "${messages[@]}" 2>/dev/null) | tr -d '\r' | sed -n 's/^<- //p' >"$work/replies"
i=0
while IFS= read -r reply; do
  if ((i >= ${#cases[@]})); then
    entry=${refused[$((i - ${#cases[@]}))]}
    written=${entry%%|*}
    expected="{\"verdict\":\"refused\",\"code\":\"${entry##*|}\"}"
    check "plan-link refuses $written: $reply" test "$(payload "$reply")" = "$expected"
    i=$((i + 1))
    continue
  fi
  entry=${cases[$i]}
  written=${entry%%|*}
  rest=${entry#*|}
  server=${rest%%|*}
  intranet=${rest##*|}
  consent=$([ "$intranet" = true ] && echo false || echo true)
  path="\\\\\\\\$written\\\\share\\\\a.docx"
  expected="{\"verdict\":\"open\",\"application\":\"word\",\"path\":\"$path\",\"policy\":false,\"server\":\"$server\",\"intranet\":$intranet,\"needsConsent\":$consent}"
  check "plan-link for $written: $reply" test "$(payload "$reply")" = "$expected"
  told=$(wine "$work/zelvora-docbridge-install.exe" doctor --link "ms-word:ofe|u|file://$written/share/a.docx" 2>/dev/null |
    tr -d '\r' | sed -n 's/^consent: //p')
  if [ "$intranet" = true ]; then want='not needed (the intranet)'; else want='needed (not the intranet: the user is asked once for this server)'; fi
  check "doctor --link agrees for $written: $told" test "$told" = "$want"
  i=$((i + 1))
done <"$work/replies"
check "one reply per server" test "$i" -eq $((${#cases[@]} + ${#refused[@]}))

# Under a file-server policy the policy decides: nothing is asked, even of a
# server no zone calls the intranet.
quiet wine reg add "$policy" /v 1 /t REG_SZ /d attacker.example /f
reply=$(cd "$work" && wine "$work/docbridge-client.exe" "plan-link=ms-word:ofe|u|file://attacker.example/share/a.docx" 2>/dev/null |
  tr -d '\r' | sed -n 's/^<- //p')
check "under a policy nothing is asked: $reply" test "$(payload "$reply")" = \
  '{"verdict":"open","application":"word","path":"\\\\attacker.example\\share\\a.docx","policy":true,"server":"attacker.example","needsConsent":false}'

check_summary "server zones under Wine"
