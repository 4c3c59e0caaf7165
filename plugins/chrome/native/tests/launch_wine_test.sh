#!/usr/bin/env bash
# The host started under Wine by both roads Chromium takes on Windows
# (support/chromium_launch.cc): directly, with its pipes handed on, and
# through %COMSPEC% with the pipes opened by name. Each case gets a fresh copy
# of the host in a folder of its own, which is its current directory and so
# takes its log; the folder's name holds a space, as "Program Files" does.
# An open link runs the stand-in PowerShell, put where the host looks for
# Windows PowerShell, with Word registered under App Paths as
# support/wine_stand_ins.h registers it (same places, same values, so the
# C++ tests that set them too agree). The test runs alone (RUN_SERIAL):
# nothing else can be running the stand-in while it is replaced.
# usage: launch_wine_test.sh WINE_RUN CHROMIUM_LAUNCH_EXE HOST_EXE STAND_IN_EXE
# WINE_RUN is cmake/wine-run, which knows the Wine prefix.
set -u
wine_run=$1
launch=$2
host=$3
stand_in=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wine() { "$wine_run" "$@"; }
windows_path() { wine winepath.exe -w "$1" 2>/dev/null | tr -d '\r'; }

# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"

system_powershell='C:\windows\system32\WindowsPowerShell\v1.0\powershell.exe'
word='C:\Program Files (x86)\Microsoft Office\root\Office16\WINWORD.EXE'
# place WINDOWS_PATH: the stand-in at that path in the prefix, copied only
# when it differs from what is there.
place() {
  local target
  target=$(wine winepath.exe -u "$1" 2>/dev/null | tr -d '\r')
  cmp -s "$stand_in" "$target" && return
  mkdir -p "$(dirname "$target")" && cp "$stand_in" "$target"
}
place "$system_powershell"
place "$word"
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\App Paths\winword.exe' /ve /d "\"$word\"" /f \
  /reg:64 >/dev/null 2>&1

# record_of FILE: what the stand-in wrote down about itself and its
# arguments, one "key value" a line (the format that
# support/fake_powershell_record.h reads).
record_of() {
  python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
while data:
    head, data = data.split(b"\n", 1)
    key, length = head.split(b" ")
    value, data = data[: int(length)], data[int(length) + 1 :]
    if key in (b"self", b"arg"):
        print(key.decode(), value.decode())' "$1" 2>&1
}

# wait_for FILE: whether FILE appears within a generous bound.
wait_for() {
  local tries=0
  until [ -e "$1" ] || ((tries++ >= 300)); do sleep 0.1; done
  [ -e "$1" ]
}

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
  replies=$(wine "$launch" "${options[@]}" "$(windows_path "$folder/zelvora-docbridge.exe")" "$@" \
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

  # Windows PowerShell from the system folder runs Start-Process for the
  # registered Word with the file URL.
  record="$work/$road-record"
  DOCBRIDGE_FAKE_PS_RECORD=$(windows_path "$record") run_case "$road" link "open-ms-link=$link"
  check "$road: a valid link is opened: $replies" \
    test "$replies" = $'{"type":"success","payload":"Office file opened successfully"}\nexit 0'
  check "$road: the host read the request" has_line "$(sed 's/^\[[0-9]*\][^ ]* [^ ]* //' <<<"$logged")" \
    'Received open-ms-link message'
  check "$road: the stand-in PowerShell ran" wait_for "$record.done"
  expected="self $system_powershell"$'\n'"arg Start-Process -FilePath '$word' -ArgumentList '\"${link##*|}\"'"
  check "$road: it was the system's PowerShell, asked to start Word with the file: $(record_of "$record")" \
    test "$(record_of "$record")" = "$expected"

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
