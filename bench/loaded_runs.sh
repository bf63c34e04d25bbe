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
#              (KEYLARK_LOAD_JOBS jobs, 8 unless set)
#   two-cores  the command (and so the private server and the recorder it
#              starts) on cores 0 and 1, with a busy loop on each of them
#
# KEYLARK_LOAD_CPUS=LIST (a taskset list such as 5-9) pins the command, and
# so the private server and the recorder it starts, and the load made for it
# to those cores, leaving the rest of a shared machine alone; the busy loops
# are then one per core of the list.
#
# COMMAND is a bench that makes no load of its own, e.g.
#   bench/loaded_runs.sh mixed build/bench/keylark_bench_paris external runs=10 253
set -eu

[ $# -ge 2 ] || { echo "usage: $0 idle|busy|mixed|two-cores COMMAND [ARG ...]" >&2; exit 2; }
condition=$1
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)
pin=""
if [ -n "${KEYLARK_LOAD_CPUS:-}" ]; then
  pin="taskset -c $KEYLARK_LOAD_CPUS"
  cores=$($pin nproc)
else
  cores=$(nproc)
fi
pids=""
groups=""   # process groups of ours (the build loop and its compilers)
scratch=""

spin() { $pin sh -c 'while :; do :; done' & pids="$pids $!"; }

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
  i=0
  while [ $i -lt "$cores" ]; do spin; i=$((i + 1)); done
  ;;
mixed)
  $pin stress-ng --cpu "$cores" --vm 4 --fork 4 --quiet --timeout 3600 & pids="$pids $!"
  scratch=$(mktemp -d /tmp/keylark-load-build-XXXXXX)
  jobs=${KEYLARK_LOAD_JOBS:-8}
  # In a session of its own, so that its compilers stop with it (setsid may
  # fork: the loop says its own process group), and holding none of our output.
  $pin setsid sh -c "echo \$\$ >'$scratch/group'; while :; do rm -rf '$scratch/b';
         cmake -S '$source_dir' -B '$scratch/b' -G Ninja; cmake --build '$scratch/b' -j$jobs; done" \
    </dev/null >/dev/null 2>&1 &
  i=0
  while [ ! -s "$scratch/group" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  groups="$groups $(cat "$scratch/group")"
  sleep 10  # the build under way
  ;;
two-cores)
  taskset -c 0 sh -c 'while :; do :; done' & pids="$pids $!"
  taskset -c 1 sh -c 'while :; do :; done' & pids="$pids $!"
  set -- taskset -c 0,1 "$@"
  ;;
*) echo "$0: unknown condition $condition" >&2; exit 2 ;;
esac

echo "condition: $condition${KEYLARK_LOAD_CPUS:+ on cores $KEYLARK_LOAD_CPUS}; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
$pin "$@"
echo "condition: $condition; load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
