#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""8:COURSE in the real window, taken by a student who answers by ear: each
question is decoded from a recording of what the audio output played (a
private PulseAudio server with a null sink, parec) with the checks' own
International code table, and typed about 300 ms after its last mark ended
there. Every answer is right. A new character is only listened to; a copy
block is decoded whole and typed as a line. The course must give a third
character within 150 questions and a fourth within 240 more.

The course plays at the speed box's speed; the run keeps the default
(100 letters per minute) and takes about three minutes of real time.

Usage: course_by_ear.py PROGRAM   (under xvfb-run and dbus-run-session)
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
from desktop_session import (RATE, Failure, PulseServer, Window, characters, find_controls, heard_marks,  # noqa: E402
                             main_window_id, read_text, start_bus)

SPEED = "100"            # letters per minute: the default, typed in again
UNIT = 6.0 / int(SPEED)  # [s] one unit (60 letters per minute: 0.1 s)
REACTION = 0.3           # [s] from the end of the last mark to the key
QUESTION_BLANK = "  "     # the display's first line while a question waits; the course's figures follow


def waiting(display):
    """A question waits for its answer: a blank line above the course's
    figures (a copy block's blank display has none)."""
    lines = display.split("\n")
    return lines[0] == QUESTION_BLANK and len(lines) > 1
MOST_FOR_THIRD, MOST_FOR_FOURTH = 150, 240  # the newest needs 50 answers, about half the questions


class Student:
    def __init__(self, win, pulse, status):
        self.win, self.pulse, self.status = win, pulse, status
        self.codes = decoder(INTERNATIONAL)  # pattern -> character
        self.since = 0        # the recording's frame after the last answer
        self.questions = 0
        self.new_at = []      # questions answered before each new character
        self.blocks = 0

    def heard(self, first_frame):
        """The characters (and word spaces) in the recording from first_frame,
        with the frame where the last mark ended."""
        samples = self.pulse.samples(first_frame)
        found = heard_marks(samples, UNIT)
        text = "".join(" " if p == " " else self.codes.get(p, "#") for p in characters(found, UNIT))
        return text, (first_frame + found[-1][1] if found else None)

    def copy_block(self):
        """Listens to the whole block, then types it as one line."""
        self.blocks += 1
        start = self.pulse.frame_at(time.monotonic())
        self.pulse.wait_quiet(time.monotonic() + 1.0, 12 * UNIT, timeout=120)
        text, _ = self.heard(max(0, start - int(RATE * 0.2)))
        text = text.strip() or "#"
        self.win.type_text(text.lower())
        self.win.key("Return")
        deadline = time.time() + 20
        while not read_text(self.status).startswith(" Copy:"):
            if time.time() > deadline:
                raise Failure(f"no score after the copy block {text!r}")
            time.sleep(0.05)
        print(f"copy block {self.blocks}: {text!r}; {read_text(self.status)!r}")
        # The result stays until a key other than Enter, Esc or Space.
        self.since = self.pulse.frame_at(time.monotonic())  # the next question sounds after it
        self.win.key("n")

    def answer(self):
        """Answers the question just heard (the display was cleared when its
        last mark ended at the speaker)."""
        self.pulse.wait_quiet(self.win.shown_at, 2 * UNIT)
        text, end = self.heard(self.since)
        text = text.replace(" ", "")
        if not text or end is None:
            raise Failure("a question with no sound in the recording")
        mark_end = self.pulse.sample0 + end / RATE
        delay = mark_end + REACTION - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        self.win.seen.clear()
        # The next question may sound before its verdict is read: it is
        # looked for from the end of this one on.
        self.since = end + int(RATE * UNIT)
        self.win.key(text[-1].lower())
        # An answer that lets a new character in is followed at once by that
        # character's display, which may be all that is seen of it.
        verdict = self.win.wait_display(lambda t: t.startswith("→") or t.startswith("    "), "a verdict")
        self.questions += 1
        if verdict.startswith("→") and "You're right" not in verdict:
            raise Failure(f"question {self.questions}: heard {text[-1]!r}, judged {verdict!r}")

    def learn(self, characters_wanted):
        """Takes the course until `characters_wanted` characters have been given."""
        learnt = 0
        while True:
            status = read_text(self.status)
            display = read_text(self.win.display)
            if status.startswith(" New character: ") and (not self.new_at or self.new_at[-1][1] != status):
                learnt += 1
                self.new_at.append((self.questions, status))
                print(f"{status.strip()} after {self.questions} questions")
                if learnt >= characters_wanted:
                    return
            elif status.startswith(" Copy block"):
                self.copy_block()
            elif waiting(display) and not status.startswith(" New character"):
                self.win.shown_at = time.monotonic()
                self.answer()
                if self.questions > 2 + MOST_FOR_THIRD + MOST_FOR_FOURTH:
                    raise Failure(f"{self.questions} questions and only {learnt} characters")
            time.sleep(0.01)


def run(program):
    workdir = tempfile.mkdtemp(prefix="keylark-course-")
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
        speed_box.queryEditableText().setTextContents(SPEED)
        speed_button.queryAction().doAction(0)
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
        started = time.monotonic()
        win.key("alt+m", "u")  # MENU > 8:COURSE
        student = Student(win, pulse, status)
        student.learn(4)  # K and M at the start, then the third and the fourth
        third, fourth = student.new_at[2][0], student.new_at[3][0]
        print(f"third character after {third} questions, fourth after {fourth - third} more "
              f"({student.blocks} copy blocks, {time.monotonic() - started:.0f} s at {SPEED} letters per minute)")
        win.wait_display(waiting, "the next question", timeout=60)
        win.key("Return")  # leaves the course
        win.wait_status(" ")
        if third > MOST_FOR_THIRD or fourth - third > MOST_FOR_FOURTH:
            raise Failure(f"the third character came after {third} questions, the fourth after {fourth - third} more")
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
    sys.exit(run(sys.argv[1]))
