#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""QSO COPY in the real window, MENU > QSO COPY and its form from the
keyboard, taken by a robot that learns the answers the way a learner could:
the QSO is drawn from the seed given in KEYLARK_QSO_SEED (the variable for
tests), so the next QSO is the same one with the same questions. The first
time every question is answered with nothing, and the result shows each
answer that was sent; the second time they are typed, one in lower case and
one wrong. Each QSO is decoded from a recording of what the audio output
played (a private PulseAudio server with a null sink, parec) with the
checks' own International code table, and must be heard whole before the
first question shows; keylark.db must hold both QSOs as sent, with every
answer judged as the result marked it.

Usage: qso_copy.py PROGRAM [ARTIFACTS]   (under xvfb-run and dbus-run-session)
With ARTIFACTS, a screenshot of the second result goes there.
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

SEED = "1180"  # a short QSO of six facts (302 characters in English)
SPEED_LPM = 181  # the fastest the speed box keeps: the QSO is long
QUESTION = re.compile(r"Question (\d+) of (\d+)\n\n(.*)\n→(.*)$", re.S)
VERDICT = re.compile(r"^(\d+) (.+?) +→(.+?) +(○|×  (.+))$")
SOUNDING = "  The QSO is sounding: listen to the end."


def hear_qso(pulse, first_frame, unit, question_at):
    """The QSO in the recording from first_frame, which must have ended by
    the moment the first question was seen [s, time.monotonic()] (its last
    mark may end a display poll before it)."""
    codes = decoder(INTERNATIONAL)
    question_frame = pulse.wait_recorded(question_at + 1.0) - RATE
    found = heard_marks(pulse.samples(first_frame), unit)
    if not found:
        raise Failure("nothing sounded before the first question")
    late = (first_frame + found[-1][1] - question_frame) / RATE
    if late > 0.05:
        raise Failure(f"the first question showed {late:.3f} s before the QSO's last mark ended")
    return "".join(codes.get(p, "#") if p != " " else " " for p in characters(found, unit)).strip()


def copy(win, pulse, since, answer_for):
    """One QSO: the display says it sounds, the first question comes only
    after it, each question answered by answer_for(number, question) and
    Enter. Returns what was heard, the questions and the result shown."""
    win.wait_display(lambda t: t == SOUNDING, "that the QSO sounds")
    first = win.wait_display(lambda t: t.startswith("Question 1 of"), "the first question", timeout=400)
    heard = hear_qso(pulse, since, 6.0 / SPEED_LPM, win.shown_at)
    count = int(QUESTION.match(first).group(2))
    questions = []
    for n in range(1, count + 1):
        shown = win.wait_display(lambda t: t.startswith(f"Question {n} of") and t.endswith("→"), f"question {n}")
        question = QUESTION.match(shown).group(3)
        questions.append(question)
        typed = answer_for(n, question)
        if typed:
            win.type_text(typed)
        win.key("Return")
    result = win.wait_display(lambda t: f" of {count} right\n" in t, "the result")
    return heard, questions, result


def verdicts(result):
    """The result's lines of questions: (number, question, typed, right, sent when wrong)."""
    lines = [VERDICT.match(line) for line in result.split("\n")]
    return [(int(m.group(1)), m.group(2).strip(), m.group(3).strip(), m.group(4) == "○", m.group(5))
            for m in lines if m]


def run(program, artifacts=None):
    workdir = tempfile.mkdtemp(prefix="keylark-qso-")
    bus = start_bus()
    pulse = proc = None
    try:
        pulse = PulseServer()
        env = dict(pulse.program_env(), QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   KEYLARK_QSO_SEED=SEED)
        proc = subprocess.Popen([program], cwd=workdir, env=env)
        display, status, speed_box, speed_button = find_controls(
            ("main display", "status line", "speed in letters per minute", "apply the speed typed in the speed box"))
        window_id = main_window_id()
        win = Window(display, status)
        speed_box.queryEditableText().setTextContents(str(SPEED_LPM))
        speed_button.queryAction().doAction(0)
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
        win.key("alt+m", "q")  # MENU > QSO COPY
        time.sleep(2)  # the form: the speed box's speed, no effective speed, 5 questions, no conditions
        since = pulse.frame_at(time.monotonic())  # the QSO sounds once the form is closed
        win.key("Return")
        time.sleep(0.3)
        # No window manager gives the main window the keyboard back.
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)

        heard1, questions1, result1 = copy(win, pulse, since, lambda n, q: "")
        print(f"heard: {heard1}\n{result1}")
        first = verdicts(result1)
        if [v[1] for v in first] != questions1 or any(v[3] or v[2] != "(nothing)" for v in first):
            raise Failure(f"the first result does not mark every question unanswered: {result1!r}")
        if not result1.startswith(heard1.split(" ")[0]) or f"0 of {len(questions1)} right" not in result1:
            raise Failure(f"the first result: {result1!r}")
        sent = [v[4] for v in first]
        for number, answer in enumerate(sent, 1):
            if f"[{number} {answer}]" not in result1.replace("\n", " "):
                raise Failure(f"answer {number} ({answer}) is not marked in the QSO: {result1!r}")

        since = pulse.frame_at(time.monotonic())
        win.key("n")  # the next QSO: the same one, from the same seed
        wrong = 2 if len(sent) > 2 else 1
        typed = {n: ("ZZZZ" if n == wrong else a.lower() if n == 1 else a) for n, a in enumerate(sent, 1)}
        heard2, questions2, result2 = copy(win, pulse, since, lambda n, q: typed[n])
        print(result2)
        if heard2 != heard1 or questions2 != questions1:
            raise Failure(f"the same seed gave another QSO: {heard2!r} / {questions2!r}")
        second = verdicts(result2)
        expected = [(n, q, typed[n].upper(), n != wrong, None if n != wrong else sent[n - 1])
                    for n, q in enumerate(questions1, 1)]
        if second != expected or f"{len(sent) - 1} of {len(sent)} right" not in result2:
            raise Failure(f"the second result {second!r}; expected {expected!r}")
        if artifacts:
            os.makedirs(artifacts, exist_ok=True)
            subprocess.run(["import", "-window", window_id, os.path.join(artifacts, "qso_copy_result.png")], check=False)
        win.key("Return")  # leaves the lesson
        win.wait_status(" ")

        db = sqlite3.connect(os.path.join(workdir, "keylark.db"))
        rows = db.execute("SELECT id, sent, speed_lpm, effective_lpm, under_conditions, questions_planned"
                          " FROM qso_copies ORDER BY id").fetchall()
        answers = db.execute("SELECT qso_id, position, question, expected, typed, right FROM qso_answers"
                             " ORDER BY qso_id, position").fetchall()
        db.close()
        texts = [bytes(r[1]).decode("cp932") for r in rows]
        if texts != [heard1, heard1] or any(r[2:] != (SPEED_LPM, 0, 0, len(sent)) for r in rows):
            raise Failure(f"the record holds {rows!r}; heard {heard1!r}")
        kept = [(a[1], bytes(a[2]).decode("cp932"), bytes(a[3]).decode("cp932"), bytes(a[4]).decode("cp932"), a[5] == 1)
                for a in answers if a[0] == rows[1][0]]
        if kept != [(n, questions1[n - 1], sent[n - 1], typed[n].upper(), n != wrong) for n in typed]:
            raise Failure(f"the second QSO's answers in the record: {kept!r}")
        print(f"{len(heard1)} characters at {SPEED_LPM} letters/min, {len(sent)} questions, kept twice")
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
