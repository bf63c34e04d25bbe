#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The sidetone's latency, from the key to the sound: Space pressed and
released PRESSES times with xdotool in a window keyed as a straight key
(bench/sidetone_probe.cpp), through the real X server and the sidetone
output into a private PulseAudio null sink, recorded with parec.

Each edge's time is the X server's own stamp of the event (ms of
CLOCK_MONOTONIC, as the window takes it); the sound's is the recording's, on
its own sample clock (tests/e2e/desktop_session.py). Key-down -> first
sample is to the first sample over 1 % of the tone's peak; key-up -> last
sample to the last one over it, so it holds the fall of the edge (5 ms
raised cosine, of which the last 0.3 ms lie under 1 %). The window's own
delay (the stamp to the moment it handled the event) is given beside them.

Usage: xvfb-run -a -s "-screen 0 640x480x24" /usr/bin/python3 \\
         bench/sidetone_latency.py build/bench/keylark_bench_sidetone_probe [PRESSES] [pulse|alsa] [sidetone]
  alsa: the output asked for ALSA's default device (KEYLARK_AUDIO=alsa),
        which is ALSA's PulseAudio plugin into the same private server (this
        machine has no sound card).
  sidetone: the probe sounds the program's sidetone (morse/sidetone.h)
        rather than its own plain fill.
Under load: bench/loaded_runs.sh busy /usr/bin/python3 bench/sidetone_latency.py ...
"""
import os
import random
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True
E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e")
sys.path.insert(0, E2E)
from desktop_session import RATE, PulseServer  # noqa: E402
from Xlib import X, display as xdisplay  # noqa: E402

LEVEL = 0.01 * 0.5 * 32767   # 1 % of the probe's peak (half of full scale), 16-bit
MERGE = int(0.004 * RATE)    # a mark's tone crosses zero: samples this close are one mark [frames]
HOLD = (0.040, 0.150)        # the key held down [s], at random in this range
GAP = (0.060, 0.200)         # and up between presses [s]


class TimedServer(PulseServer):
    """The private server, with the arrival of every block of the recording
    kept: the sink renders further ahead of its clock at the server's start
    and before a low-latency stream comes than while the stream plays, so
    sample 0 is placed by the blocks of the presses alone (the median of
    each second's tightest bound, as bench/live_audio.h does)."""

    def __init__(self):
        self.blocks = []  # (arrival [s, monotonic], frames recorded by then)
        super().__init__()

    def _read(self):
        fd = self.recorder.stdout.fileno()
        while True:
            block = os.read(fd, 4096)
            now = time.monotonic()
            with self.arrived:
                if block:
                    self.data += block
                    self.blocks.append((now, len(self.data) // 2))
                    self.sample0 = min(self.sample0, now - len(self.data) // 2 / RATE)
                self.arrived.notify_all()
            if not block:
                return

    def sample0_between(self, start, end):
        """When sample 0 was played [s, monotonic], by the blocks that arrived
        between `start` and `end`."""
        with self.arrived:
            blocks = [b for b in self.blocks if start <= b[0] <= end]
        tightest = {}
        for arrival, frames in blocks:
            second = int(arrival - start)
            tightest[second] = min(tightest.get(second, float("inf")), arrival - frames / RATE)
        return statistics.median(tightest.values())


def alsa_config(pulse):
    plugin = "/usr/lib/x86_64-linux-gnu/alsa-lib/libasound_module_pcm_pulse.so"
    if not os.path.exists(plugin):
        return None
    path = os.path.join(pulse.folder, "asound.conf")
    with open(path, "w") as out:
        out.write('pcm_type.pulse { lib "%s" }\npcm.!default { type pulse }\n' % plugin)
    return path


def heard(samples):
    """(first, last) frame of every mark of the recording."""
    found, start, last = [], None, None
    for i, x in enumerate(samples):
        if abs(x) > LEVEL:
            if start is None:
                start = i
            elif i - last > MERGE:
                found.append((start, last))
                start = i
            last = i
    if start is not None:
        found.append((start, last))
    return found


def sink_latency():
    """What the server says of the null sink's latency, as configured by the
    streams on it."""
    listed = subprocess.run(["pactl", "list", "sinks"], capture_output=True, text=True).stdout
    return "; ".join(line.strip() for line in listed.splitlines() if line.strip().startswith("Latency:"))


def cpu_seconds(pid):
    """The CPU time of every thread of the process so far [s], to the ns
    (schedstat: a thread that wakes often for a short while is missed by the
    tick-sampled times of /proc/PID/stat)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
            total += int(stat.read().split()[0])
    return total / 1e9


def figures(name, values):
    values = sorted(values)
    return (f"{name}: median {statistics.median(values):.1f} ms, 95 % {values[int(0.95 * (len(values) - 1))]:.1f} ms, "
            f"worst {values[-1]:.1f} ms, best {values[0]:.1f} ms")


def main():
    probe = os.path.abspath(sys.argv[1])
    presses = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    path = sys.argv[3] if len(sys.argv) > 3 else "pulse"
    own = not (len(sys.argv) > 4 and sys.argv[4] == "sidetone")
    pulse = TimedServer()
    proc = None
    try:
        env = dict(pulse.program_env(), QT_QPA_PLATFORM="xcb")
        if path == "alsa":
            config = alsa_config(pulse)
            if not config:
                sys.exit("ALSA's PulseAudio plugin is not installed (libasound2-plugins)")
            env.update(KEYLARK_AUDIO="alsa", ALSA_CONFIG_PATH=config)
        proc = subprocess.Popen([probe] + ([] if own else ["sidetone"]), env=env, stdout=subprocess.PIPE, text=True)
        ready = proc.stdout.readline().split()
        if not ready or ready[0] != "ready":
            sys.exit("the probe did not start")
        if ready[2] != "device":
            sys.exit("the probe's sidetone output found no device")
        # No key repeat: a press held while the machine is busy must stay one.
        display = xdisplay.Display()
        display.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOff)
        display.sync()
        window = subprocess.run(["xdotool", "search", "--sync", "--name", "sidetone probe"], capture_output=True,
                                text=True, check=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        time.sleep(1.0)
        # The idle stream's cost: the probe's CPU over 10 s with the key up.
        cpu0, wall0 = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(10.0)
        idle_cpu = (cpu_seconds(proc.pid) - cpu0) / (time.monotonic() - wall0) * 100
        # And while it sounds: the key held down for 5 s.
        subprocess.run(["xdotool", "keydown", "space"], check=True)
        cpu0, wall0 = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(5.0)
        held_cpu = (cpu_seconds(proc.pid) - cpu0) / (time.monotonic() - wall0) * 100
        subprocess.run(["xdotool", "keyup", "space"], check=True)
        time.sleep(0.5)
        started = time.monotonic()
        for _ in range(presses):
            subprocess.run(["xdotool", "keydown", "space"], check=True)
            time.sleep(random.uniform(*HOLD))
            subprocess.run(["xdotool", "keyup", "space"], check=True)
            time.sleep(random.uniform(*GAP))
        time.sleep(0.5)
        os.environ["PULSE_SERVER"] = pulse.env["PULSE_SERVER"]
        latency = sink_latency()
        ended = time.monotonic()
        pulse.wait_recorded(ended)
        proc.terminate()
        lines = proc.communicate(timeout=20)[0].split("\n")
        proc = None
        # The presses' edges (not the held key's before them).
        edges = [e for e in (line.split() for line in lines if line.startswith("edge ")) if int(e[3]) >= started * 1e6]
        downs = [(int(e[3]), int(e[4])) for e in edges if e[1] == "down"]
        ups = [(int(e[3]), int(e[4])) for e in edges if e[1] == "up"]
        sample0 = pulse.sample0_between(started, ended)
        first = max(0, int((started - sample0) * RATE))
        marks = heard(pulse.samples(first))
        played = [((first + a) / RATE + sample0, (first + b + 1) / RATE + sample0) for a, b in marks]
        if not (len(downs) == len(ups) == presses):
            sys.exit(f"{presses} presses: {len(downs)} key-downs and {len(ups)} key-ups handled")
        # The marks heard from each key-down to the next: one, unless the
        # stream ran dry while it sounded (a break, said with its length).
        on, off, breaks, missing = [], [], [], 0
        for i, (down, up) in enumerate(zip(downs, ups)):
            # (from 5 ms before the key-down: the monitor leads the sink's clock)
            until = downs[i + 1][0] / 1e6 - 0.005 if i + 1 < len(downs) else float("inf")
            mine = [m for m in played if down[0] / 1e6 - 0.005 <= m[0] < until]
            if not mine:
                missing += 1
                continue
            on.append((mine[0][0] * 1e6 - down[0]) / 1000)
            off.append((mine[-1][1] * 1e6 - up[0]) / 1000)
            breaks += [((b[0] - a[1]) * 1000, (a[1] - mine[0][0]) * 1000) for a, b in zip(mine, mine[1:])]
        window_delay = [(h - a) / 1000 for a, h in downs + ups]
        print(f"{presses} presses through {path}, {'the probe' if own else 'the sidetone'}'s fill, "
              f"the device's buffer {int(ready[3]) / RATE * 1000:.1f} ms, load average {os.getloadavg()[0]:.1f}")
        print(figures("key-down -> first sample", on))
        print(figures("key-up -> last sample", off))
        print(figures("the window's delay (stamp to handling)", window_delay))
        print(f"marks heard {len(played)}, presses without a mark {missing}, breaks in a mark {len(breaks)}"
              + (f" (ms of silence after ms of the mark: {', '.join(f'{b:.1f} after {a:.1f}' for b, a in breaks)})"
                 if breaks else ""))
        print(f"the null sink's latency (its monitor leads it by that much): {latency}")
        print(f"the probe's CPU with the stream open and idle: {idle_cpu:.2f} % of a core, "
              f"with the key held down (sounding): {held_cpu:.2f} %")
    finally:
        if proc is not None:
            proc.terminate()
            proc.wait()
        pulse.stop()


if __name__ == "__main__":
    main()
