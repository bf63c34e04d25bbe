#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Do decoders that are not ours read keylark-export's band? Renders one text
# at 100 letters/min (20 WPM, tone 698 Hz) plain, with noise through the
# 500 Hz filter, with fading alone, and with noise (at +14 to +26 dB), the
# 500 Hz filter and 10 dB of fading together, over several seeds, and hands
# each render to two decoders:
#
# - multimon-ng's Morse decoder (Debian's multimon-ng; it reads 16-bit mono at
#   22 050 Hz, made by sox without random dither, with a second of silence
#   after the text so that the last character is printed). It runs as its
#   manual has it: once with its defaults, once told the signal's dit and gap
#   length (-d 60 -g 60: a dit is 60 ms at 100 letters/min), its threshold and
#   timing left to follow the signal.
# - fldigi's CW receiver (Debian's fldigi), headless: bench/fldigi_decode.py
#   plays each render, with a second of silence before and after it, in real
#   time into a private PulseAudio server that fldigi listens to under Xvfb,
#   after it has heard "VVV VVV" (its start costs it the first word),
#   set up as its manual has it for CW at the signal's speed (20 WPM, speed
#   tracking on) and pitch (carrier 698 Hz): once as installed ("defaults":
#   the 150 Hz filter, squelch on), once with the "Matched" filter and the
#   squelch off ("matched"). This part plays every render twice, in real
#   time, four instances per setting side by side: about 10 minutes.
#
# Each line gives the character error rate: the edit distance from the
# decoded text to the sent one (spaces counted, runs of spaces as one) over
# the sent text's length.
#
#   bench/outside_decoder.sh BUILD_DIR [EXPORT ...]
#
# EXPORT: further keylark-export binaries to compare with BUILD_DIR's (for
# example one built from an earlier commit).
set -eu
build=${1:?usage: $0 BUILD_DIR [EXPORT ...]}
shift
here=$(cd "$(dirname "$0")" && pwd)
for tool in multimon-ng sox python3 fldigi Xvfb pulseaudio pactl paplay "$build/export/keylark-export" "$@"; do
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
# cases, one render for the plain one. Renders are kept as
# $work/case-N-SEED.wav (N counting the cases) for fldigi, and their names
# appended to $work/cases (name, then the files).
cases=0
render() {
  export_bin=$1 name=$2
  shift 2
  case "$*" in *--snr*|*--qsb*) list=$seeds ;; *) list=plain ;; esac
  cases=$((cases + 1)) files=
  for seed in $list; do
    wav=$work/case-$cases-$seed.wav
    if [ "$seed" = plain ]; then "$export_bin" --lpm 100 "$@" "$work/text.txt" -o "$work/render.wav" >/dev/null
    else "$export_bin" --lpm 100 "$@" --seed "$seed" "$work/text.txt" -o "$work/render.wav" >/dev/null; fi
    sox -R "$work/render.wav" -t raw -r 22050 -e signed -b 16 -c 1 "${wav%.wav}.raw" pad 0 1
    sox -R "$work/render.wav" "$wav" pad 1 1
    files="$files $wav"
  done
  printf '%s\t%s\n' "$name" "$files" >>"$work/cases"
}

# The mean and worst error rate over a case's files, and the first file's text:
# decoder and setting, then the case's name, then "file<TAB>text" lines on stdin.
summary() {
  decoder=$1 setting=$2 name=$3
  total=0 worst=0 count=0 first= have=
  while IFS="$(printf '\t')" read -r file got; do
    rate=$(cer "$text" "$got")
    [ -n "$have" ] || { first=$got have=1; }
    total=$(awk "BEGIN { print $total + $rate }") count=$((count + 1))
    worst=$(awk "BEGIN { print ($rate > $worst) ? $rate : $worst }")
  done
  printf '%-11s %-34s %-9s CER mean %5.1f %%  worst %5.1f %% (%d render%s)  %s\n' "$decoder" "$name" "$setting" \
    "$(awk "BEGIN { print $total / $count }")" "$worst" "$count" "$([ "$count" = 1 ] || echo s)" "$first"
}

echo "sent: $text"
: >"$work/cases"
bins=
for export_bin in "$build/export/keylark-export" "$@"; do
  bins="$bins $export_bin"
  render "$export_bin" "plain"
  render "$export_bin" "snr 20, filter 500" --snr 20 --filter 500
  render "$export_bin" "qsb 10,8" --qsb 10,8
  for snr in 14 17 20 23 26; do
    render "$export_bin" "snr $snr, filter 500, qsb 10,8" --snr "$snr" --filter 500 --qsb 10,8
  done
done
per_bin=8

# Each fldigi hears "VVV VVV" (plain, the same speed and pitch) before the
# renders, so that no instance's first render pays for its start.
echo "VVV VVV" >"$work/vvv.txt"
"$build/export/keylark-export" --lpm 100 "$work/vvv.txt" -o "$work/render.wav" >/dev/null
sox -R "$work/render.wav" "$work/warmup.wav" pad 1 1
python3 "$here/fldigi_decode.py" --wpm 20 --carrier 698 --settings defaults,matched --warmup "$work/warmup.wav" \
  $(cut -f2 "$work/cases") >"$work/fldigi"

n=0
for export_bin in $bins; do
  echo "--- $export_bin"
  i=0
  while [ $i -lt $per_bin ]; do
    i=$((i + 1)) n=$((n + 1))
    line=$(sed -n "${n}p" "$work/cases")
    name=${line%%"$(printf '\t')"*} files=${line#*"$(printf '\t')"}
    for file in $files; do printf '%s\t%s\n' "$file" "$(decoded "${file%.wav}.raw")"; done |
      summary multimon-ng defaults "$name"
    for file in $files; do printf '%s\t%s\n' "$file" "$(decoded "${file%.wav}.raw" -d 60 -g 60)"; done |
      summary multimon-ng dit60 "$name"
    for setting in defaults matched; do
      for file in $files; do
        awk -F '\t' -v f="$file" -v s="$setting" '$1 == f && $2 == s { print $1 "\t" $3 }' "$work/fldigi"
      done | summary fldigi "$setting" "$name"
    done
  done
done
