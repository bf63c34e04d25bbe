#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""CALLSIGN SPEED TEST in the real window, taken by a robot that copies by
ear: each call is decoded from a recording of what the audio output played
(a private PulseAudio server with a null sink, parec) with the checks' own
International code table, at the speed the status line gives for it, and
typed with Enter. Every copy is right, so the speed must rise by exactly one
step (10 letters per minute) per call from the speed box's 100, and the
run's score in keylark.db must be the documented rule's (docs/CALLSIGN-TEST.md)
computed from its calls: speed x characters right / 10, halves up.

Usage: callsign_by_ear.py PROGRAM [ARTIFACTS]   (under xvfb-run and dbus-run-session)
With ARTIFACTS, screenshots of the result and of VER > PROGRESS after it go there.
"""
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from morse_codes import INTERNATIONAL, decoder  # noqa: E402
from window_smoke import stop_program  # noqa: E402
from desktop_session import (RATE, Failure, PulseServer, Window, characters, find_controls, heard_marks,  # noqa: E402
                             main_window_id, read_text, start_bus)

CALLS = 5
START_LPM, STEP_LPM = 100, 10
STATUS = re.compile(r" CALLSIGN (\d+)/(\d+)  (\d+) letters/min")


def points(length, speed, errors, repeated):
    """The documented rule, written again here: never the program's code."""
    copied = max(0, length - errors)
    twentieths = speed * copied * (1 if repeated else 2)
    return (twentieths + 10) // 20


def hear_call(pulse, first_frame, unit, timeout=20):
    """The call in the recording from first_frame: waits for its marks, then
    for seven units of silence after the last. Returns it with the frame
    its first mark began at."""
    codes = decoder(INTERNATIONAL)
    deadline = time.time() + timeout
    while time.time() < deadline:
        samples = pulse.samples(first_frame)
        found = heard_marks(samples, unit)
        if found and len(samples) - found[-1][1] > int(7 * unit * RATE):
            return "".join(codes.get(p, "#") for p in characters(found, unit) if p != " "), first_frame + found[0][0]
        time.sleep(0.02)
    raise Failure("no call in the recording")


def run(program, artifacts=None):
    workdir = tempfile.mkdtemp(prefix="keylark-calls-")
    bus = start_bus()
    pulse = proc = None
    try:
        pulse = PulseServer()
        env = dict(pulse.program_env(), QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        proc = subprocess.Popen([program], cwd=workdir, env=env)
        display, status, speed_box, speed_button = find_controls(
            ("main display", "status line", "speed in letters per minute", "apply the speed typed in the speed box"))
        window_id = main_window_id()
        win = Window(display, status)
        speed_box.queryEditableText().setTextContents(str(START_LPM))
        speed_button.queryAction().doAction(0)
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
        win.key("alt+m", "g")  # MENU > CALLSIGN SPEED TEST
        time.sleep(2)  # the form, its first field focused
        win.key("ctrl+a")
        win.type_text(str(CALLS))
        since = pulse.frame_at(time.monotonic())  # the first call sounds once the form is closed
        win.key("Return")
        time.sleep(0.3)
        # No window manager gives the main window the keyboard back.
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
        heard = []
        for n in range(1, CALLS + 1):
            deadline = time.time() + 30
            while True:
                m = STATUS.match(read_text(status))
                if m and int(m.group(1)) == n:
                    break
                if time.time() > deadline:
                    raise Failure(f"call {n} never came; the status line shows {read_text(status)!r}")
                time.sleep(0.01)
            speed = int(m.group(3))
            call, first_mark = hear_call(pulse, since, 6.0 / speed)
            heard.append((call, speed))
            # From the Enter sent to the next call's first mark in the recording,
            # less the run's spacing: what choosing, recording and sounding it
            # took, with the output's latency (printed, never asserted).
            after = f", {((first_mark - since) / RATE - 0.5) * 1000:.0f} ms after the spacing" if n > 1 else ""
            print(f"call {n} at {speed} letters/min: {call}{after}")
            win.type_text(call.lower())
            since = pulse.frame_at(time.monotonic())  # the next call sounds after the Enter
            win.key("Return")
        win.wait_display(lambda t: t.startswith("Score "), "the run's result")
        result = read_text(display)
        print(result)
        if artifacts:
            os.makedirs(artifacts, exist_ok=True)
            subprocess.run(["import", "-window", window_id, os.path.join(artifacts, "callsign_result.png")], check=False)
        win.key("Return")  # leaves the test
        win.wait_status(" ")
        if artifacts:
            win.key("alt+v", "p")  # VER > PROGRESS
            time.sleep(3)
            found = subprocess.run(["xdotool", "search", "--name", "^PROGRESS$"], capture_output=True, text=True)
            if found.stdout.split():
                subprocess.run(["import", "-window", found.stdout.split()[0],
                                os.path.join(artifacts, "callsign_progress.png")], check=False)
            win.key("Escape")
            time.sleep(1)

        db = sqlite3.connect(os.path.join(workdir, "keylark.db"))
        rows = db.execute("SELECT sent, speed_lpm, errors, points, repeated FROM callsign_calls ORDER BY id").fetchall()
        runs = db.execute("SELECT score, top_lpm, calls_answered FROM callsign_runs").fetchall()
        db.close()
        if [(r[0], r[1]) for r in rows] != heard:
            raise Failure(f"the record holds {rows!r}; heard {heard!r}")
        speeds = [r[1] for r in rows]
        if speeds != [START_LPM + STEP_LPM * i for i in range(CALLS)]:
            raise Failure(f"the speed did not rise one step per right call: {speeds}")
        if any(r[2] != 0 for r in rows):
            raise Failure(f"a copy judged wrong: {rows!r}")
        score = sum(points(len(r[0]), r[1], r[2], r[4] != 0) for r in rows)
        if [r[3] for r in rows] != [points(len(r[0]), r[1], r[2], r[4] != 0) for r in rows]:
            raise Failure(f"points not by the rule: {rows!r}")
        if runs != [(score, speeds[-1], CALLS)]:
            raise Failure(f"the run's row {runs!r}; the rule gives a score of {score}")
        if not result.startswith(f"Score {score}   top speed {speeds[-1]} letters/min   {CALLS} of {CALLS} right"):
            raise Failure(f"the result shown: {result!r}")
        print(f"{CALLS} calls, {speeds[0]} to {speeds[-1]} letters/min, score {score}")
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        stop_program(proc, workdir)
        if pulse is not None:
            pulse.stop()
        bus.terminate()


if __name__ == "__main__":
    sys.exit(run(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None))
