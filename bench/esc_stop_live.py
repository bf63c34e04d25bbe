#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Esc during a play at a slow speed, in the real window, heard from a
recording of the private PulseAudio null sink: how long after the key the
sound goes on, and how the last mark ends (the time from its last crest at
90 % of the peak or more to silence: a fade takes most of an edge, a cut
well under a millisecond).

A mode (0, 1, 2 or 3: START clicked; 5: chosen from the menu, Esc in its
questions, where an Esc typed once the question has sounded is an answer) at the speed para.ini is given, Esc typed RUNS times at a random
moment 2 to 14 s into a play (0.3 to 3 s into mode 5's lesson; the opening
signal lasts about 14 s at 20 letters/min, so some keys fall into it).

Usage: xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- \\
         /usr/bin/python3 bench/esc_stop_live.py build/keylark [LETTERS_PER_MINUTE] [RUNS] [MODE]
"""
import os
import random
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e")
sys.path.insert(0, E2E)
sys.path.insert(0, os.path.join(E2E, "..", "support"))
import heard_as_shown as lesson  # noqa: E402
from desktop_session import RATE, SILENCE, PulseServer, start_bus  # noqa: E402
from window_smoke import stop_program  # noqa: E402

LISTEN = 3.0  # [s] of the recording after each Esc
MODES = {"1": ("s", " 1:RECEIVE SENTENCE"), "2": ("r", " 2:RECEIVE RANDOM LETTERS"),
         "3": ("l", " 3:LEARN LETTERS"), "5": ("a", " 5:ANSWER by typing"), "0": ("p", " 0:SPEED TEST")}  # the menu's key, the mode shown


def ending(after):
    """The last sound after the key [s], and its fall from the last crest of
    90 % of the peak or more to silence [ms]."""
    loud = [i for i, x in enumerate(after) if abs(x) > SILENCE]
    if not loud:
        return 0.0, None
    last = loud[-1]
    start = max(0, last - RATE // 10)
    peak = max(abs(x) for x in after[start:last + 1])
    crest = max(i for i in range(start, last + 1) if abs(after[i]) >= 0.9 * peak)
    return last / RATE, (last - crest) / RATE * 1000


def main():
    program = os.path.abspath(sys.argv[1])
    lpm = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    mode = sys.argv[4] if len(sys.argv) > 4 else "2"
    menu_key, shown = MODES[mode]
    bus = start_bus()
    pulse = PulseServer()
    workdir = tempfile.mkdtemp(prefix="keylark-esc-")
    proc = None
    try:
        # The speed box takes 23 letters/min and more; the settings file any.
        with open(os.path.join(workdir, "para.ini"), "wb") as settings:
            settings.write(b" %d \r\n 33 \r\n" % round(lpm * 7 / 5))
        env = dict(pulse.program_env(), QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        proc = subprocess.Popen([program], cwd=workdir, env=env)
        controls = dict(zip(lesson.CONTROLS, lesson.find_controls(lesson.CONTROLS)))
        window_id = lesson.main_window_id()
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
        win = lesson.Window(controls["main display"], controls["status line"])
        stops, falls = [], []
        for run in range(runs):
            win.key("alt+m", menu_key)
            lesson.wait_mode(controls, shown)
            if mode == "5":
                into = 0.3 + random.random() * 2.7
            else:
                win.click(controls["start the lesson"])
                into = 2 + random.random() * 12
            time.sleep(into)
            esc_at = time.monotonic()
            subprocess.run(["xdotool", "key", "Escape"], check=True)
            end = pulse.wait_recorded(esc_at + LISTEN)
            stop_s, fall_ms = ending(pulse.samples(pulse.frame_at(esc_at), end))
            stops.append(stop_s)
            if fall_ms is not None:
                falls.append(fall_ms)
            print(f"run {run + 1}: Esc {into:.1f} s into the play; the last sound {stop_s * 1000:.0f} ms after it"
                  + (f", falling {fall_ms:.1f} ms from 90 % of its peak" if fall_ms is not None else ""), flush=True)
            time.sleep(0.5)
        print(f"mode {mode}, {lpm} letters/min, {runs} runs: Esc to the last sound {min(stops) * 1000:.0f} .. {max(stops) * 1000:.0f} ms; "
              f"the fall {min(falls, default=0):.1f} .. {max(falls, default=0):.1f} ms ({len(falls)} on a mark)")
        return 0
    finally:
        stop_program(proc, workdir)
        pulse.stop()
        bus.terminate()
        bus.wait()


if __name__ == "__main__":
    sys.exit(main())
