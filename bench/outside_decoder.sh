#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Does a decoder that is not ours read keylark-export's band? Renders one
# text at 100 letters/min (tone 698 Hz) plain, with noise through the 500 Hz
# filter, with fading alone, and with noise (at +14 to +26 dB), the 500 Hz
# filter and 10 dB of fading together, over several seeds, and hands each to
# multimon-ng's Morse decoder (Debian's multimon-ng; it reads 16-bit mono at
# 22 050 Hz, made by sox without random dither, with a second of silence after the text so that the
# last character is printed).
#
# The decoder runs as its manual has it: once with its defaults, once told the
# signal's dit and gap length (-d 60 -g 60: a dit is 60 ms at 100 letters/min),
# its threshold and timing left to follow the signal. Each line gives the
# character error rate: the edit distance from the decoded text to the sent
# one (spaces counted, runs of spaces as one) over the sent text's length.
#
#   bench/outside_decoder.sh BUILD_DIR [EXPORT ...]
#
# EXPORT: further keylark-export binaries to compare with BUILD_DIR's (for
# example one built from an earlier commit).
set -eu
build=${1:?usage: $0 BUILD_DIR [EXPORT ...]}
shift
for tool in multimon-ng sox python3 "$build/export/keylark-export" "$@"; do
  command -v "$tool" >/dev/null 2>&1 || [ -x "$tool" ] || { echo "$0: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d /tmp/keylark-decoder-XXXXXX)
trap 'rm -rf "$work"' EXIT
text="CQ CQ DE JA1ZZZ JA1ZZZ K THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890"
echo "$text" >"$work/text.txt"
seeds="1 2 3 4 5"

cer() {  # sent, decoded: the character error rate in per cent
  python3 - "$1" "$2" <<'PY'
import sys
a, b = (" ".join(s.split()) for s in sys.argv[1:3])
row = list(range(len(b) + 1))
for i, ca in enumerate(a, 1):
    prev, row[0] = row[0], i
    for j, cb in enumerate(b, 1):
        prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (ca != cb))
print(f"{100 * row[len(b)] / len(a):.1f}")
PY
}

decoded() {  # raw file, then multimon-ng's options
  raw=$1
  shift
  multimon-ng -q -t raw -a MORSE_CW "$@" "$raw" 2>/dev/null | tr '\n' ' '
}

# One case: its name, then keylark-export's options; every seed for the band
# cases, one render for the plain one. Prints the mean and worst error rate
# for each decoder setting and the first seed's text.
run() {
  export_bin=$1 name=$2
  shift 2
  case "$*" in *--snr*|*--qsb*) list=$seeds ;; *) list=plain ;; esac
  for setting in defaults dit60; do
    total=0 worst=0 count=0 first=
    for seed in $list; do
      wav=$work/case.wav raw=$work/case.raw
      if [ "$seed" = plain ]; then "$export_bin" --lpm 100 "$@" "$work/text.txt" -o "$wav" >/dev/null
      else "$export_bin" --lpm 100 "$@" --seed "$seed" "$work/text.txt" -o "$wav" >/dev/null; fi
      sox -R "$wav" -t raw -r 22050 -e signed -b 16 -c 1 "$raw" pad 0 1
      if [ $setting = defaults ]; then got=$(decoded "$raw"); else got=$(decoded "$raw" -d 60 -g 60); fi
      rate=$(cer "$text" "$got")
      [ -n "$first" ] || first=$got
      total=$(awk "BEGIN { print $total + $rate }") count=$((count + 1))
      worst=$(awk "BEGIN { print ($rate > $worst) ? $rate : $worst }")
    done
    printf '%-34s %-9s CER mean %5.1f %%  worst %5.1f %% (%d render%s)  %s\n' "$name" "$setting" \
      "$(awk "BEGIN { print $total / $count }")" "$worst" "$count" "$([ "$count" = 1 ] || echo s)" "$first"
  done
}

echo "sent: $text"
for export_bin in "$build/export/keylark-export" "$@"; do
  echo "--- $export_bin"
  run "$export_bin" "plain"
  run "$export_bin" "snr 20, filter 500" --snr 20 --filter 500
  run "$export_bin" "qsb 10,8" --qsb 10,8
  for snr in 14 17 20 23 26; do
    run "$export_bin" "snr $snr, filter 500, qsb 10,8" --snr "$snr" --filter 500 --qsb 10,8
  done
done
