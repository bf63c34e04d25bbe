#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Does a decoder that is not ours read keylark-export's band? Renders one
# text plain, with noise only, with fading only, and with noise, filter and
# fading together, and hands each to multimon-ng's Morse decoder (Debian's
# multimon-ng; it reads 16-bit mono at 22 050 Hz, made by sox).
#
#   bench/outside_decoder.sh BUILD_DIR     (e.g. build)
set -eu
build=${1:?usage: $0 BUILD_DIR}
export_bin=$build/export/keylark-export
for tool in multimon-ng sox "$export_bin"; do
  command -v "$tool" >/dev/null 2>&1 || [ -x "$tool" ] || { echo "$0: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d /tmp/keylark-decoder-XXXXXX)
trap 'rm -rf "$work"' EXIT
text="CQ CQ DE JA1ZZZ JA1ZZZ K THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890"
echo "$text" >"$work/text.txt"
echo "sent:                $text"
decode() {  # name, then keylark-export's options
  name=$1
  shift
  "$export_bin" --lpm 100 "$@" "$work/text.txt" -o "$work/$name.wav" >/dev/null
  sox "$work/$name.wav" -t raw -r 22050 -e signed -b 16 -c 1 "$work/$name.raw"
  # The decoder's own settings, then its dit length told (60 ms at 100
  # letters per minute) and a fixed threshold instead of its own.
  printf '%-20s %s\n' "$name:" "$(multimon-ng -q -t raw -a MORSE_CW "$work/$name.raw" 2>/dev/null | tr '\n' ' ')"
  printf '%-20s %s\n' "  -d 60 -x -o 2000:" \
    "$(multimon-ng -q -t raw -a MORSE_CW -d 60 -g 60 -x -o 2000 "$work/$name.raw" 2>/dev/null | tr '\n' ' ')"
}
decode plain
decode "snr 20, filter 500" --snr 20 --filter 500 --seed 22
decode "fading 10,8" --qsb 10,8 --seed 22
decode "snr 20, 500, qsb 10" --snr 20 --filter 500 --qsb 10,8 --seed 22
