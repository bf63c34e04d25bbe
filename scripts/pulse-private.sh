#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A private PulseAudio server for measuring what KEYLARK actually plays: one
# null sink "keylark" (48 kHz mono), no hardware modules, its own runtime
# folder, never exiting on idle, and real-time scheduling for its own threads
# as a desktop's server has it (where the system grants it). Only the server this script started is
# stopped again, by the process id it wrote.
#
#   scripts/pulse-private.sh start DIR   starts it; prints its address (unix:DIR/native)
#   scripts/pulse-private.sh stop DIR    stops the server started in DIR
#
# Use the address as PULSE_SERVER for the program and for parec/pactl; the
# sink's monitor is "keylark.monitor".
set -eu

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
dir=$2

case $1 in
start)
  mkdir -p "$dir/runtime" "$dir/state" "$dir/config"
  dir=$(cd "$dir" && pwd)
  if [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
    echo "unix:$dir/native"
    exit 0
  fi
  rm -f "$dir/native"
  # A server of its own: no default script (-n), so no hardware is touched;
  # the environment points every one of its paths into DIR.
  HOME=$dir XDG_RUNTIME_DIR=$dir/runtime XDG_CONFIG_HOME=$dir/config \
  PULSE_RUNTIME_PATH=$dir/runtime PULSE_STATE_PATH=$dir/state \
    setsid pulseaudio -n --daemonize=no --system=false --exit-idle-time=-1 --use-pid-file=no \
      --realtime=true --high-priority=true \
      --disallow-module-loading=no --log-target=file:"$dir/server.log" \
      --load="module-null-sink sink_name=keylark rate=48000 channels=1 format=float32le" \
      --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
      </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/pid"
  i=0
  until PULSE_SERVER="unix:$dir/native" pactl info >/dev/null 2>&1; do
    i=$((i + 1))
    if [ $i -gt 200 ] || ! kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
      echo "$0: the private PulseAudio server did not start (see $dir/server.log)" >&2
      kill "$(cat "$dir/pid")" 2>/dev/null || true  # ours, late or stuck: not left behind
      rm -f "$dir/pid"
      exit 1
    fi
    sleep 0.05
  done
  PULSE_SERVER="unix:$dir/native" pactl set-default-sink keylark
  echo "unix:$dir/native"
  ;;
stop)
  [ -f "$dir/pid" ] || exit 0
  pid=$(cat "$dir/pid")
  rm -f "$dir/pid"
  kill "$pid" 2>/dev/null || exit 0
  # Gone, or a zombie waiting for whoever adopted it to reap it.
  running() { kill -0 "$pid" 2>/dev/null && [ "$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null)" != Z ]; }
  i=0
  while running && [ $i -lt 100 ]; do i=$((i + 1)); sleep 0.05; done
  if running; then kill -9 "$pid" 2>/dev/null || true; fi
  ;;
*) usage ;;
esac
