#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a recorded bench under one of the loads that break a play, and stops
# only the load it started.
#
#   bench/loaded_runs.sh idle|busy|mixed|two-cores COMMAND [ARG ...]
#
#   idle       nothing added (on a shared machine, say the load average)
#   busy       a busy loop on every core
#   mixed      stress-ng --cpu N --vm 4 --fork 4 (N the cores) and a build of
#              this project, again and again, in a scratch folder
#              (KEYLARK_LOAD_JOBS jobs, twice the cores unless set)
#   two-cores  the command (and so the private server and the recorder it
#              starts) on the first two cores, with a busy loop on each of them
#
# KEYLARK_LOAD_CPUS=LIST (a taskset list, e.g. 10-14) makes those cores the
# machine: the command, the server and the recorder run on them, and the
# load is made on them alone (N is their number), so that other work may go
# on elsewhere without sharing a core with the bench.
#
# COMMAND is a bench that makes no load of its own, e.g.
#   bench/loaded_runs.sh mixed build/bench/keylark_bench_paris external runs=10 253
set -eu

[ $# -ge 2 ] || { echo "usage: $0 idle|busy|mixed|two-cores COMMAND [ARG ...]" >&2; exit 2; }
condition=$1
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${KEYLARK_LOAD_CPUS:-}" ]; then
  # the cores of the list, one per line
  cpus=$(taskset -c "$KEYLARK_LOAD_CPUS" sh -c 'taskset -cp $$' | sed 's/.*: //' | tr ',' '\n' |
    awk -F- '{ if (NF == 2) for (c = $1; c <= $2; c++) print c; else print $1 }')
  pin="taskset -c $KEYLARK_LOAD_CPUS"
else
  cpus=$(seq 0 $(($(nproc) - 1)))
  pin=""
fi
cores=$(echo "$cpus" | wc -l)
first=$(echo "$cpus" | sed -n 1p)
second=$(echo "$cpus" | sed -n 2p)
pids=""
groups=""   # process groups of ours (the build loop and its compilers)
scratch=""

spin() { taskset -c "$1" sh -c 'while :; do :; done' & pids="$pids $!"; }

stop_load() {
  # (the kill of procps: sh's own takes no process group)
  for group in $groups; do /bin/kill -s TERM -- "-$group" 2>/dev/null || true; done
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  for pid in $pids; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$scratch" ]; then rm -rf "$scratch"; fi
}
trap stop_load EXIT INT TERM

case $condition in
idle) ;;
busy)
  for cpu in $cpus; do spin "$cpu"; done
  ;;
mixed)
  $pin stress-ng --cpu "$cores" --vm 4 --fork 4 --quiet --timeout 3600 & pids="$pids $!"
  scratch=$(mktemp -d /tmp/keylark-load-build-XXXXXX)
  jobs=${KEYLARK_LOAD_JOBS:-$((2 * cores))}
  # In a session of its own, so that its compilers stop with it (setsid may
  # fork: the loop says its own process group), and holding none of our output.
  setsid $pin sh -c "echo \$\$ >'$scratch/group'; while :; do rm -rf '$scratch/b';
         cmake -S '$source_dir' -B '$scratch/b' -G Ninja; cmake --build '$scratch/b' -j$jobs; done" \
    </dev/null >/dev/null 2>&1 &
  i=0
  while [ ! -s "$scratch/group" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  groups="$groups $(cat "$scratch/group")"
  sleep 10  # the build under way
  ;;
two-cores)
  spin "$first"
  spin "$second"
  pin="taskset -c $first,$second"
  ;;
*) echo "$0: unknown condition $condition" >&2; exit 2 ;;
esac

echo "condition: $condition; cores: $(echo $cpus | tr ' ' ','); load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
$pin "$@"
echo "condition: $condition; load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
