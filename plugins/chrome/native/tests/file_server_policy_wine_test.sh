#!/usr/bin/env bash
# The machine policy on the servers a file link may name, under Wine: the host
# reads HKLM\Software\Policies\Zelvora\DocBridge\AllowedFileHosts for each
# link; with it or without it, a spelling that is not plain or a path that
# resolves elsewhere is refused. A refused link is answered "Link is invalid",
# with the reason in the log, and starts nothing; an allowed one goes on to
# the launch, whatever becomes of that.
# usage: file_server_policy_wine_test.sh WINE_RUN CLIENT_EXE HOST_EXE
# WINE_RUN is cmake/wine-run, which knows the Wine prefix.
set -u
wine_run=$1
wine() { "$wine_run" "$@"; }
quiet() { "$@" >/dev/null 2>&1; }

work=$(mktemp -d)
key='HKLM\Software\Policies\Zelvora\DocBridge\AllowedFileHosts'
cleanup() {
  quiet wine reg delete "$key" /f
  rm -rf "$work"
}
trap cleanup EXIT
cp "$2" "$work/docbridge-client.exe"
cp "$3" "$work/zelvora-docbridge.exe"

# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"

# The plain spelling of the share \\srv\share.
srv_links=(
  'ms-word:ofe|u|file://srv/share/a.docx'
)
local_links=(
  'ms-word:ofe|u|file:///C:/Docs/a.docx'
  'ms-word:ofe|u|file://localhost/D:/Docs/a.docx'
)
invalid='{"type":"error","payload":"Link is invalid"}'
unreadable_line='Cannot read the file host policy, only local files are allowed:'

# set_policy [TYPE NAME DATA]...: the policy key with exactly these values
# (none: an empty key); no_policy: no key at all.
no_policy() { quiet wine reg delete "$key" /f; }
set_policy() {
  no_policy
  quiet wine reg add "$key" /f
  while (($# >= 3)); do
    quiet wine reg add "$key" /v "$2" /t "$1" /d "$3" /f
    shift 3
  done
}

# run_links LINK...: sends every link to one host, from $work (where the log
# and cmd.log go), as MESSAGE (open-ms-link unless set): replies in
# $work/replies, log messages in $work/log.
run_links() {
  rm -f "$work/cmd.log" "$work/zelvora-docbridge.log"
  local messages=() link
  for link in "$@"; do messages+=("${MESSAGE:-open-ms-link}=$link"); done
  (cd "$work" && wine "$work/docbridge-client.exe" "${messages[@]}" >"$work/out" 2>/dev/null)
  tr -d '\r' <"$work/out" | sed -n 's/^<- //p' >"$work/replies"
  sed 's/^\[[0-9]*\][0-9/]* [0-9:]* //' "$work/zelvora-docbridge.log" >"$work/log" 2>/dev/null
}

# expect_allowed WHAT LINK...: each link gets past the checks.
expect_allowed() {
  local what=$1
  shift
  run_links "$@"
  check "$what: one reply per link: $(cat "$work/out")" test "$(wc -l <"$work/replies")" -eq $#
  check "$what: none is refused: $(cat "$work/log")" test "$(grep -cxF "$invalid" "$work/replies")" -eq 0
}

# expect_refused WHAT REASON LINK...: each link is refused for REASON (what
# the log gives after "Failed to validate url: ") and nothing is started.
# With WHY set, each refusal follows the line saying why the policy cannot be
# read.
expect_refused() {
  local what=$1 reason=$2
  shift 2
  run_links "$@"
  local expected="$work/expected" link
  : >"$expected"
  for link in "$@"; do
    echo "Received ${MESSAGE:-open-ms-link} message" >>"$expected"
    [ -z "${WHY:-}" ] || echo "$unreadable_line $WHY" >>"$expected"
    echo "Failed to validate url: $reason" >>"$expected"
  done
  check "$what: every link is invalid: $(cat "$work/out")" \
    test "$(grep -cxF "$invalid" "$work/replies")" -eq $#
  check "$what: the log says why: $(cat "$work/log")" cmp -s "$expected" "$work/log"
  check "$what: nothing is started" test ! -e "$work/cmd.log"
}
not_listed='file host is not allowed by policy:'
path_refused='file path is not allowed:'
not_plain='file URL is not one of file://server/share/..., file:///X:/... and file://localhost/X:/...:'
server_form='file server name is not allowed:'

no_policy
expect_allowed "no policy" "${local_links[@]}" "${srv_links[@]}" 'ms-word:ofe|u|file://attacker.example/share/a.docx'
# Without a policy too, only the plain spellings: the others are read as
# another server by someone (Windows reads file://localhost//evil/share/a
# as \\evil\share\a).
expect_refused "no policy, four slashes or more" "$not_plain no server and no drive" \
  'ms-word:ofe|u|file:////srv/share/a.docx' 'ms-powerpoint:ofe|u|file://///srv/share/a.pptx'
expect_refused "no policy, backslashes" "$not_plain it holds a backslash" \
  'ms-excel:ofe|u|file:///\\srv\share\a.xlsx' 'ms-word:ofe|u|file://localhost/\\evil\share\a.docx' \
  'ms-word:ofe|u|file:///C:\..\\evil\share\a.docx'
expect_refused "no policy, a second server after localhost" "$not_plain \"localhost/\" is not followed by a drive" \
  'ms-word:ofe|u|file://localhost//evil/share/a.docx' 'ms-word:ofe|u|file://localhost/%5C%5Cevil%5Cshare%5Ca.docx'
expect_refused "no policy, a user before the server" "$server_form \"@evil.example\" is not @SSL, @PORT or @SSL@PORT" \
  'ms-word:ofe|u|file://srv@evil.example/share/a.docx'
expect_refused "no policy, an escaped server" "$server_form it holds an escaped ASCII character" \
  'ms-word:ofe|u|file://%73rv/share/a.docx'
expect_refused "no policy, a climb" "$path_refused a segment is \"..\"" 'ms-word:ofe|u|file:///C:/..//evil/share/a.docx'
expect_refused "no policy, an encoded separator" "$path_refused it holds an encoded \"/\"" \
  'ms-word:ofe|u|file://srv/share%2F..%2Fa%00.docx'

set_policy REG_SZ 1 files.corp.example REG_SZ 2 SRV REG_SZ 3 dav@ssl REG_SZ 4 localhost
expect_allowed "listed" "${local_links[@]}" "${srv_links[0]}" 'ms-word:ofe|u|file://dav@SSL/DavWWWRoot/a.docx'
# Under a policy the same spellings are refused, before the policy is asked.
expect_refused "a spelling that is not plain" "$not_plain no server and no drive" \
  'ms-word:ofe|u|file:////files.corp.example/../evil/share/a.docx'
expect_refused "a segment of look-alike dots" "$path_refused a segment is made only of dots, spaces or characters like dots" \
  'ms-word:ofe|u|file://files.corp.example/%EF%BC%8E%EF%BC%8E/evil/a.docx' \
  'ms-word:ofe|u|file://files.corp.example/share/.. /a.docx'
expect_refused "a trailing dot" "$path_refused a segment ends in a dot or a space" \
  'ms-word:ofe|u|file://files.corp.example/share/Q3./a.docx'
expect_refused "not listed" "$not_listed attacker.example" 'ms-word:ofe|u|file://attacker.example/share/a.docx'
expect_refused "a listed name with another suffix" "$not_listed srv@ssl" 'ms-word:ofe|u|file://srv@SSL/share/a.docx'
expect_refused "a listed name in capitals" "$not_listed attacker" 'ms-word:ofe|u|file://ATTACKER/share/a.docx'
expect_allowed "a listed name in other letter case" 'ms-word:ofe|u|file://Files.Corp.Example/share/a.docx'

# Paths that a resolver reads as another server, local-looking ones too.
expect_refused "dot segments" "$path_refused a segment is \"..\"" \
  'ms-word:ofe|u|file:///C:/..//evil/share/a.docx' 'ms-word:ofe|u|file://files.corp.example/%2e%2e/evil/share/a.docx'
expect_refused "an encoded separator" "$path_refused it holds an encoded \"/\"" \
  'ms-word:ofe|u|file://files.corp.example/share%2F..%2F..%2Fevil/a.docx'
expect_refused "an encoded NUL" "$path_refused it holds a control character" \
  'ms-word:ofe|u|file://files.corp.example/share/a%00.docx'
expect_refused "an escape that is not UTF-8" "$path_refused it is not UTF-8" \
  'ms-word:ofe|u|file://files.corp.example/%C0%AE%C0%AE/evil/a.docx'
expect_allowed "the listed server, with spaces and umlauts escaped" \
  'ms-word:ofe|u|file://files.corp.example/Team%20Share/%C3%9Cbersicht%20Q3.docx' \
  'ms-excel:ofe|u|file:///C:/Docs/Plan%20Q3.xlsx'
# A folder and a file to show are held to the same policy. (An allowed one
# reaches the shell, which under Wine cannot parse a network path: only such
# paths are allowed here, for another would open an explorer window.)
MESSAGE=open-folder expect_refused "a folder on a server not listed" "$not_listed attacker.example" \
  'file://attacker.example/share/'
MESSAGE=show-in-folder expect_refused "a file to show, spelt as no plain URL" "$not_plain no server and no drive" \
  'file:////files.corp.example/share/a.txt'
MESSAGE=show-in-folder expect_refused "a file to show after localhost" "$not_plain \"localhost/\" is not followed by a drive" \
  'file://localhost//evil/share/a.txt'
MESSAGE=open-folder expect_refused "a folder's path that climbs" "$path_refused a segment is \"..\"" \
  'file://files.corp.example/share/%2e%2e/%2e%2e/evil/'
MESSAGE=show-in-folder expect_allowed "a file to show on the listed server" 'file://files.corp.example/share/tool.exe'

# Read for each request: a changed policy applies to the next host at once.
set_policy REG_SZ 1 files.corp.example
expect_refused "srv no longer listed" "$not_listed srv" "${srv_links[0]}"

set_policy
expect_allowed "an empty list, local files" "${local_links[@]}"
expect_refused "an empty list, servers" "$not_listed srv" "${srv_links[0]}"

set_policy REG_SZ 1 srv REG_DWORD 2 1
expect_allowed "a value of another type, local files" "${local_links[@]}"
WHY="value 2 of $key is not a REG_SZ string" expect_refused "a value of another type, even a listed server" "$not_listed srv" \
  "${srv_links[0]}"

check_summary "file server policy under Wine"
