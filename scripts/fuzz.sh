#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every libFuzzer target under fuzz/ for SECONDS each (default 60), all
# at once, one core each; with names after SECONDS, only those targets.
# Builds them first, by clang, into build-fuzz/. Each target starts from its
# seed corpus (fuzz/corpus/NAME, left as it is) and grows a corpus of its own
# in build-fuzz/corpus/NAME, kept for the next run. A finding (a crash, a
# sanitizer report, a failed check, a leak, a timeout) is written to
# build-fuzz/findings/NAME/ and fails the run.
#   scripts/fuzz.sh 600
#   scripts/fuzz.sh 30 settings_fuzz cp932_fuzz
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-"sentence_file_fuzz cp932_fuzz settings_fuzz export_text_fuzz csv_export_fuzz answer_journal_fuzz conditions_fuzz key_decoder_fuzz"}
[ $# -gt 0 ] || targets="$targets copy_score_fuzz export_command_line_fuzz"

CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja >/dev/null
cmake --build build-fuzz -j8

UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS ASAN_OPTIONS

pids=""
for t in $targets; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/findings/$t"
  # A name for each run's log; -timeout: an input that takes 10 s is a hang.
  build-fuzz/"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$t/" "build-fuzz/corpus/$t" "fuzz/corpus/$t" \
    >"build-fuzz/$t.log" 2>&1 &
  pids="$pids $!:$t"
done

failed=0
for entry in $pids; do
  pid=${entry%%:*} t=${entry#*:}
  if wait "$pid"; then
    echo "$t: no finding in ${seconds} s ($(grep -o 'stat::number_of_executed_units: [0-9]*' "build-fuzz/$t.log" | cut -d' ' -f2) runs)"
  else
    echo "$t: FINDING, see build-fuzz/$t.log and build-fuzz/findings/$t/" >&2
    tail -n 30 "build-fuzz/$t.log" >&2
    failed=1
  fi
done
exit $failed
