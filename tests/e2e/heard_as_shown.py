#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program as a user drives it, in a real window, with what its
audio output played recorded from a private PulseAudio null sink.

First run: "2:RECEIVE RANDOM LETTERS" from the menu, the speed typed into
the speed box and applied with its button, START clicked. Once the main
display has shown some groups, the recording is decoded and must hold
what was shown, at the tone shown in the tone box and at the unit the
speed shown gives (a play lasts minutes at any speed, so the check listens
to its first groups); then Esc ends the play: the display is cleared, the
mode stays, and the recording falls silent at once (the time from the key
to the last sound heard is printed). A screenshot of
the window is saved. The recording is decoded with the checks' own table of
International Morse code (tests/support), never with the program's.

Second run: "5:ANSWER by typing"; three questions answered by typing what
the recording held (two right, the third wrong on purpose), each verdict
checked; Enter leaves the lesson, FILES > QUIT and Enter on its box end the
program, and "para.ini" holds the speed set and the tone.

Usage: heard_as_shown.py PROGRAM ARTIFACT_DIR
                                       (under xvfb-run and dbus-run-session)
"""
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from morse_codes import INTERNATIONAL, decoder  # noqa: E402
from window_smoke import stop_program  # noqa: E402
from desktop_session import (RATE, SILENCE, Failure, PulseServer, Window, characters, find_controls,  # noqa: E402
                             heard_marks, main_window_id, read_edit, read_text, start_bus, tone_hz)

SPEED = "150"               # [letters/min] typed into the speed box
GROUP_CHARACTERS = 20       # shown characters (spaces aside) the first run listens to
RIGHT = "        You're right！"
WRONG = "      Wrong！ Answer is"
QUESTION_BLANK = "  "
OPENING = "HRHR = "         # HR HR and BT before an English play, as decoded
ANSWER_STATUS = " [*]REPEAT  Press [Enter] for quit   [Space]REPEAT (kana lock on or off)"
HEARD_AFTER = 0.5           # [s] of the recording kept after the display showed its text
ESC_SILENT_WITHIN = 0.25    # [s] after Esc is sent, nothing more may be heard (a loaded machine's key delivery included)
ESC_LISTEN = 1.0            # [s] of the recording after Esc that must stay silent
CONTROLS = ("main display", "status line", "lesson mode", "speed in letters per minute",
            "apply the speed typed in the speed box", "tone in hertz", "start the lesson")


def decode(patterns, codes):
    return "".join(p if p == " " else codes.get(p, "#") for p in patterns)


def start_program(program, pulse, workdir):
    env = dict(pulse.program_env(), QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    proc = subprocess.Popen([program], cwd=workdir, env=env)
    controls = dict(zip(CONTROLS, find_controls(CONTROLS)))
    window_id = main_window_id()
    # No window manager: the keyboard focus is given once and stays.
    subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
    return proc, controls, window_id, Window(controls["main display"], controls["status line"])


def set_speed(win, controls):
    """The speed typed into its box and applied with its button, as a user does."""
    win.click(controls["speed in letters per minute"])
    win.key("ctrl+a")
    win.type_text(SPEED)
    win.click(controls["apply the speed typed in the speed box"])
    deadline = time.time() + 10
    while read_edit(controls["speed in letters per minute"]).strip() != SPEED:
        if time.time() > deadline:
            raise Failure(f"the speed box shows {read_edit(controls['speed in letters per minute'])!r}, not {SPEED}")
        time.sleep(0.05)


def wait_mode(controls, expected, timeout=20):
    deadline = time.time() + timeout
    while read_text(controls["lesson mode"]) != expected:
        if time.time() > deadline:
            raise Failure(f"the lesson mode shows {read_text(controls['lesson mode'])!r}, not {expected!r}")
        time.sleep(0.05)


def wait_box_focused(main_id, title, timeout=20):
    """Waits until a box titled `title` is shown with the keyboard (the
    program gives it the focus itself)."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        focus = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip()
        name = subprocess.run(["xdotool", "getwindowname", focus], capture_output=True, text=True).stdout
        if focus and focus != main_id and title in name:
            return
        time.sleep(0.05)
    raise Failure(f"no box titled {title!r} took the keyboard")


def wait_ended(proc, what, timeout=15):
    try:
        code = proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program did not end after {what}")
    if code != 0:
        raise Failure(f"the program ended with exit code {code} after {what}")


def random_letters(program, pulse, codes, artifacts):
    workdir = tempfile.mkdtemp(prefix="keylark-lesson-")
    proc, controls, window_id, win = start_program(program, pulse, workdir)
    try:
        win.key("alt+m", "r")  # MENU > 2:RECEIVE RANDOM LETTERS
        wait_mode(controls, " 2:RECEIVE RANDOM LETTERS")
        set_speed(win, controls)
        lpm = float(read_edit(controls["speed in letters per minute"]))
        unit = 6.0 / lpm  # [s] one unit: a PARIS is 50 units, and a minute's letters five PARIS each
        shown_hz = float(read_edit(controls["tone in hertz"]))
        first_frame = pulse.recorded_frames()
        win.click(controls["start the lesson"])
        shown = win.wait_display(lambda t: len(t.replace(" ", "")) >= GROUP_CHARACTERS,
                                 f"{GROUP_CHARACTERS} characters", timeout=60)
        subprocess.run(["import", "-window", window_id, os.path.join(artifacts, "heard_as_shown.png")], check=False)
        # What was played until a little after the display showed the text,
        # however late the recorder delivers it.
        samples = pulse.samples(first_frame, pulse.wait_recorded(win.shown_at + HEARD_AFTER))
        # The play would go on for minutes: Esc ends it, and the main loop
        # is back in the same mode.
        esc_at = time.monotonic()
        win.key("Escape")
        win.wait_display(lambda t: t == " ", "the display cleared by Esc", timeout=5)
        wait_mode(controls, " 2:RECEIVE RANDOM LETTERS", timeout=5)
        end = pulse.wait_recorded(esc_at + ESC_SILENT_WITHIN + ESC_LISTEN)
        after = pulse.samples(pulse.frame_at(esc_at), end)
        loud = [i for i, x in enumerate(after) if x > SILENCE or x < -SILENCE]
        last_heard = loud[-1] / RATE if loud else 0.0
        print(f"Esc: the last sound heard {last_heard * 1000:.0f} ms after the key was sent")
        if last_heard > ESC_SILENT_WITHIN:
            raise Failure(f"sound was heard {last_heard * 1000:.0f} ms after Esc")
        proc.terminate()
        proc.wait(timeout=15)

        found = heard_marks(samples, unit)
        heard = decode(characters(found, unit), codes)
        dits = sorted((b - a + 1) / RATE for a, b in found if (b - a) / RATE < 2 * unit)
        dahs = sorted((b - a + 1) / RATE for a, b in found if (b - a) / RATE >= 2 * unit)
        hz = tone_hz(samples, found)
        print(f"shown: {shown!r}\nheard: {heard!r}")
        print(f"speed shown {lpm:g} letters/min (unit {unit * 1000:.1f} ms); tone shown {shown_hz:g} Hz, heard {hz:.1f} Hz")
        if not dits or not dahs:
            raise Failure(f"the recording holds no dits and dahs: {len(found)} marks")
        dit, dah = dits[len(dits) // 2], dahs[len(dahs) // 2]
        print(f"median dit {dit * 1000:.1f} ms, median dah {dah * 1000:.1f} ms")
        # After the opening signal, the shown text (its word spaces with it)
        # must open what was heard: the display may trail the ear by a
        # character or two, never lead it.
        if not heard.startswith(OPENING + shown) or len(heard) > len(OPENING + shown) + 3:
            raise Failure(f"heard {heard!r} for the shown {shown!r}")
        if abs(hz - shown_hz) > 0.01 * shown_hz:
            raise Failure(f"the tone heard is {hz:.1f} Hz for the {shown_hz:g} Hz shown")
        if abs(dit - unit) > 0.1 * unit or abs(dah - 3 * unit) > 0.1 * unit:
            raise Failure(f"a dit of {dit * 1000:.1f} ms and a dah of {dah * 1000:.1f} ms at a unit of {unit * 1000:.1f} ms")
    finally:
        stop_program(proc, workdir)


def heard_question(pulse, first_frame, shown_at, unit, codes):
    """The last character the recording holds from `first_frame` on, once
    it holds the moment the question was shown and the silence after it."""
    pulse.wait_quiet(shown_at, 4 * unit)
    patterns = [p for p in characters(heard_marks(pulse.samples(first_frame), unit), unit) if p != " "]
    if not patterns or patterns[-1] not in codes:
        raise Failure(f"no question heard: {patterns!r}")
    return codes[patterns[-1]]


def answer_by_typing(program, pulse, codes):
    workdir = tempfile.mkdtemp(prefix="keylark-answer-")
    proc, controls, window_id, win = start_program(program, pulse, workdir)
    try:
        set_speed(win, controls)
        unit = 6.0 / float(SPEED)
        first_frame = pulse.recorded_frames()
        win.key("alt+m", "a")  # MENU > 5:ANSWER by typing
        win.wait_status(ANSWER_STATUS)
        for number in (1, 2, 3):
            win.wait_display(lambda t: t == QUESTION_BLANK, f"question {number}")
            question = heard_question(pulse, first_frame, win.shown_at, unit, codes)
            first_frame = pulse.recorded_frames()
            wrong = number == 3
            typed = question if not wrong else ("E" if question != "E" else "T")
            win.seen.clear()
            win.type_text(typed.lower())
            verdict = win.wait_display(lambda t: t.startswith("→"), f"a verdict on question {number}")
            expected = "→" + typed + (WRONG if wrong else RIGHT) + question
            print(f"question {number}: heard {question}, typed {typed.lower()}: {verdict!r}")
            if verdict != expected:
                raise Failure(f"question {number} ({question}) answered {typed.lower()} gave {verdict!r}, not {expected!r}")
        win.wait_display(lambda t: t == QUESTION_BLANK, "question 4")
        win.key("Return")
        win.wait_status(" ")
        win.key("alt+f", "q")  # FILES > QUIT
        wait_box_focused(window_id, "JAPANESE Version")
        win.key("Return")
        wait_ended(proc, "QUIT")
        path = os.path.join(workdir, "para.ini")
        if not os.path.exists(path):
            raise Failure("QUIT wrote no para.ini")
        written = open(path, "rb").read()
        expected = b" 210 \r\n 33 \r\n"  # the tempo of 150 letters per minute, the tone's note
        print(f"para.ini: {written!r}")
        if written != expected:
            raise Failure(f"para.ini holds {written!r}, not {expected!r}")
    finally:
        stop_program(proc, workdir)


def main():
    program, artifacts = (os.path.abspath(a) for a in sys.argv[1:3])
    codes = decoder(INTERNATIONAL)
    os.makedirs(artifacts, exist_ok=True)
    bus = start_bus()
    pulse = None
    try:
        pulse = PulseServer()
        random_letters(program, pulse, codes, artifacts)
        answer_by_typing(program, pulse, codes)
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        if pulse is not None:
            pulse.stop()
        bus.terminate()
        bus.wait()


if __name__ == "__main__":
    sys.exit(main())
