#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the real program costs as a user starts and uses it: the `keylark`
binary on an X display (run this under xvfb-run), its sound going to a
PulseAudio null sink of its own.

- start to window shown: from the exec to the X server's MapNotify of the
  main window, five starts in a fresh folder each;
- CPU while idle: 10 s measured from the 2nd second after the window was
  shown;
- CPU while playing: 10 s of a "2:RECEIVE RANDOM LETTERS" play (chosen from
  the menu with the keyboard, START clicked with the mouse);
- peak memory: the peak resident set (VmHWM) at the end of the session;

each on the idle machine and with every core but one busy.

Usage: xvfb-run -a -s "-screen 0 1024x768x24" bench/window_cost.py build/keylark [loaded]
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from Xlib import X, display as xdisplay  # noqa: E402
from desktop_session import PulseServer, close_window  # noqa: E402

START_BUTTON = (159, 411)  # [px] the middle of START in the window at its first size
STARTS = 5
IGNORED_CLOSES = []  # closes the program did not act on within 5 s


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def window_name(disp, window):
    try:
        prop = window.get_full_property(disp.intern_atom("_NET_WM_NAME"), disp.intern_atom("UTF8_STRING"))
        return prop.value.decode("utf-8", "replace") if prop else (window.get_wm_name() or "")
    except Exception:
        return ""


def start(program, env):
    """Starts the program; returns it, its window and the seconds from the
    exec to the main window's MapNotify."""
    disp = xdisplay.Display()
    disp.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
    disp.sync()
    workdir = tempfile.mkdtemp(prefix="keylark-cost-")
    began = time.monotonic()
    proc = subprocess.Popen([program], cwd=workdir, env=env)
    deadline = began + 30
    while time.monotonic() < deadline:
        if disp.pending_events() == 0:
            time.sleep(0.001)
            continue
        event = disp.next_event()
        if event.type == X.MapNotify:
            shown = time.monotonic() - began
            if "KEYLARK" in window_name(disp, event.window):
                disp.close()
                return proc, workdir, shown
    disp.close()
    proc.kill()
    raise SystemExit("the main window did not appear")


def stop(proc, workdir):
    close_window(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "KEYLARK"], capture_output=True,
                                text=True).stdout.split()[0])
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        # Seen now and then a few seconds after start-up: the close request
        # is not acted on (keys still are). Counted, and the program killed.
        IGNORED_CLOSES.append(1)
        proc.kill()
        proc.wait()
    shutil.rmtree(workdir, ignore_errors=True)


def measured_cpu(pid, seconds):
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / seconds * 100


def main():
    program = os.path.abspath(sys.argv[1])
    loaded = "loaded" in sys.argv[2:]
    busy = []
    if loaded:
        # The shell itself spins (no child to outlive it when killed); the
        # alarm bounds it, whatever happens to this script.
        busy = [subprocess.Popen(["sh", "-c", "while :; do :; done"], preexec_fn=lambda: signal.alarm(300))
                for _ in range(max(1, len(os.sched_getaffinity(0)) - 1))]
    pulse = PulseServer()
    try:
        env = dict(pulse.program_env(), QT_QPA_PLATFORM="xcb")
        shown = []
        for _ in range(STARTS):
            proc, workdir, seconds = start(program, env)
            shown.append(seconds)
            stop(proc, workdir)
        proc, workdir, seconds = start(program, env)
        time.sleep(2)
        idle = measured_cpu(proc.pid, 10)
        window_id = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "KEYLARK"], capture_output=True,
                                   text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
        subprocess.run(["xdotool", "key", "--delay", "150", "alt+m", "r"], check=True)
        time.sleep(0.5)
        frames = pulse.recorded_frames()
        subprocess.run(["xdotool", "mousemove", "--window", window_id, *map(str, START_BUTTON), "click", "1"], check=True)
        time.sleep(3)  # into the play, past its opening
        playing = measured_cpu(proc.pid, 10)
        heard = max((abs(s) for s in pulse.samples(frames)), default=0)
        # A play lasts minutes: the window is closed mid-play.
        rss_play = peak_rss_kib(proc.pid)
        stop(proc, workdir)
        proc, workdir, seconds = start(program, env)
        time.sleep(2)
        rss_idle = peak_rss_kib(proc.pid)
        stop(proc, workdir)
    finally:
        pulse.stop()
        for b in busy:
            b.kill()
            b.wait()
    print(f"keylark on Xvfb, sound to a private PulseAudio null sink; {'every core but one busy' if loaded else 'idle machine'}"
          f" ({len(os.sched_getaffinity(0))} cores)")
    print(f"start to window shown: {', '.join(f'{s:.3f}' for s in shown)} s (median {sorted(shown)[len(shown) // 2]:.3f} s)")
    print(f"CPU idle (10 s, from the 2nd second after the window was shown): {idle:.2f} % of one core")
    print(f"CPU playing \"2:RECEIVE RANDOM LETTERS\" (10 s, from the 3rd second): {playing:.2f} % of one core"
          f"{'' if heard > 1000 else '  <-- NOTHING WAS HEARD'}")
    print(f"peak RSS: {rss_play / 1024:.1f} MiB after 13 s of a play; {rss_idle / 1024:.1f} MiB 2 s after start-up")
    print(f"closes not acted on within 5 s (the program then killed): {len(IGNORED_CLOSES)} of {STARTS + 2}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
