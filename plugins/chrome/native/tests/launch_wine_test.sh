#!/usr/bin/env bash
# The host started under Wine by both roads Chromium takes on Windows
# (support/chromium_launch.cc): directly, with its pipes handed on, and
# through %COMSPEC% with the pipes opened by name. Each case gets a fresh copy
# of the host in a folder of its own, which is its current directory and so
# takes its log; the folder's name holds a space, as "Program Files" does.
# usage: launch_wine_test.sh WINE_RUN CHROMIUM_LAUNCH_EXE HOST_EXE
# WINE_RUN is cmake/wine-run, which knows the Wine prefix.
set -u
wine_run=$1
launch=$2
host=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wine() { "$wine_run" "$@"; }

# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"

# run_case ROAD NAME MESSAGE...: starts a fresh host by ROAD ("direct" or
# "cmd") with the messages; sets $folder, $replies (one body a line, then
# "exit N", and what went wrong on a line of its own) and $logged (the
# host's log file).
run_case() {
  local road=$1 name=$2
  shift 2
  folder="$work/$road-$name/host folder"
  mkdir -p "$folder"
  cp "$host" "$folder/zelvora-docbridge.exe"
  local options=()
  [ "$road" = cmd ] && options=(--through-cmd)
  replies=$(wine "$launch" "${options[@]}" "$(wine winepath.exe -w "$folder/zelvora-docbridge.exe" | tr -d '\r')" "$@" \
    2>"$work/$road-$name/errors" | tr -d '\r')
  if grep -q '^chromium_launch: ' "$work/$road-$name/errors"; then
    replies+=$'\n'$(grep '^chromium_launch: ' "$work/$road-$name/errors")
  fi
  logged=$(cat "$folder/zelvora-docbridge.log" 2>/dev/null)
}

# has_line TEXT LINE: whether TEXT holds LINE as a whole line.
has_line() { grep -qxF -- "$2" <<<"$1"; }

link='ms-word:ofe|u|file:///C:/Docs/report.docx'
for road in direct cmd; do
  run_case "$road" test test
  check "$road: test is answered: $replies" test "$replies" = $'{"type":"success","payload":"v1"}\nexit 0'
  check "$road: the log lands in the host's folder" grep -q '^\[[0-9]*\].* Received test message$' \
    "$folder/zelvora-docbridge.log"

  # What an open-link request gets depends on where the host finds
  # PowerShell and what Wine has there (a do-nothing powershell.exe): success,
  # error or timeout are all a link that passed validation.
  # To be tightened once the way the host finds PowerShell is settled: put the
  # stand-in where the host looks, expect "success" and check its record.
  run_case "$road" link "open-ms-link=$link"
  first=$(head -n 1 <<<"$replies")
  check "$road: a valid link gets a launch outcome: $replies" \
    grep -qE '^\{"type":"(success|error|timeout)","payload":"[^"]*"\}$' <<<"$first"
  check "$road: and is not refused" test "$first" != '{"type":"error","payload":"Link is invalid"}'
  check "$road: the host read the request" has_line "$(sed 's/^\[[0-9]*\][^ ]* [^ ]* //' <<<"$logged")" \
    'Received open-ms-link message'
  check "$road: the host ended cleanly: $replies" has_line "$replies" 'exit 0'

  run_case "$road" invalid 'open-ms-link=ms-word:ofe|u|file:///C:/a.docx?x=1'
  check "$road: an invalid link is refused: $replies" \
    test "$replies" = $'{"type":"error","payload":"Link is invalid"}\nexit 0'
  check "$road: the reason is logged: $logged" grep -q 'Failed to validate url: ' <<<"$logged"
  check "$road: nothing was started for it" test ! -e "$folder/cmd.log"

  # Several messages on one connection, answered in order; the unknown type
  # gets no reply.
  run_case "$road" port test unknown-type 'open-ms-link=nope' 'test=again'
  check "$road: one connection, replies in order: $replies" test "$replies" = \
    $'{"type":"success","payload":"v1"}\n{"type":"error","payload":"Link is invalid"}\n{"type":"success","payload":"v1"}\nexit 0'
done

check_summary "launch roads"
