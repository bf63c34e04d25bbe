#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# keylark's command line as over ssh: the environment cleared, so no display.
# Given --help or --version we should answer on standard output and exit 0;
# given a wrong argument, the usage on standard error and exit 2; given no
# argument and no display, one line saying so and exit 1, not the window
# system's abort.
# Usage: command_line_test.sh PROGRAM VERSION
set -u
program=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0

usage='Usage: keylark [--help | --version]
A desktop trainer for receiving Morse code (CW): everything is chosen in its
window, and its files are kept in the folder it is started in.

  --help     show this help and exit
  --version  show the version and exit

See keylark(1).'
nodisplay='keylark: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)'

# expect WHAT STATUS STDOUT STDERR [VAR=VALUE ...] -- ARGUMENTS...
expect() {
  what=$1 status=$2 stdout=$3 stderr=$4
  shift 4
  vars=""
  while [ "$1" != -- ]; do vars="$vars $1"; shift; done
  shift
  # shellcheck disable=SC2086 # the variables are words of their own
  env -i $vars "$program" "$@" >"$out/stdout" 2>"$out/stderr"
  got=$?
  if [ "$got" -ne "$status" ] || [ "$(cat "$out/stdout")" != "$stdout" ] || [ "$(cat "$out/stderr")" != "$stderr" ]; then
    echo "FAIL: $what: exit $got (wanted $status)"
    echo "--- standard output:"; cat "$out/stdout"
    echo "--- standard error:"; cat "$out/stderr"
    failed=1
  else
    echo "ok: $what"
  fi
}

expect "--help answers on standard output" 0 "$usage" "" -- --help
expect "--version names the version" 0 "keylark $version" "" -- --version
expect "--help with a display opens no window" 0 "$usage" "" DISPLAY=:99 -- --help
expect "an unknown option gives the usage" 2 "" "keylark: unknown argument: --frobnicate
$usage" -- --frobnicate
expect "a file name is no argument it takes" 2 "" "keylark: unknown argument: lesson.txt
$usage" -- lesson.txt
expect "the two options together" 2 "" "keylark: one option at a time: --version
$usage" -- --help --version
expect "no display at all" 1 "" "$nodisplay" --
expect "an empty DISPLAY is no display" 1 "" "$nodisplay" DISPLAY= --
expect "the X platform named, with no X display" 1 "" "$nodisplay" QT_QPA_PLATFORM=xcb --
expect "the Wayland platforms named, with no Wayland display" 1 "" "$nodisplay" "QT_QPA_PLATFORM=wayland;xcb" --

# A full disk under standard output is said, not taken for an answer given.
env -i "$program" --version >/dev/full 2>"$out/stderr"
got=$?
if [ "$got" -ne 1 ] || ! grep -q '^keylark: standard output: ' "$out/stderr"; then
  echo "FAIL: --version onto a full disk: exit $got"; cat "$out/stderr"; failed=1
else
  echo "ok: --version onto a full disk"
fi

exit $failed
