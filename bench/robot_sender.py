#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A robot sender in the real window: 9:SEND > send a text > sentences, keyed
on Space as a straight key by xdotool with a fist model (every mark and gap
jittered by a Gaussian of sigma = a share of a unit, seeded), until at least
50 words are sent. Reports the characters decoded right (the window's own
score of each text) and the fist report's dah:dit ratio and gap means (read
from the record's lengths, in the units the report uses) against the fist
model's own, which are computed from the lengths it keyed.

Usage: xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- \
         /usr/bin/python3 bench/robot_sender.py build/keylark [SIGMA] [SEED]
"""
import os
import random
import re
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "support"))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
from morse_codes import INTERNATIONAL, decoder  # noqa: E402
from window_smoke import stop_program  # noqa: E402
from desktop_session import Failure, PulseServer, Window, find_controls, main_window_id, read_text, start_bus  # noqa: E402

UNIT = 0.06  # [s] 100 letters per minute
PATTERNS = {c: p for p, c in decoder(INTERNATIONAL).items()}


class Fist:
    def __init__(self, sigma, seed):
        self.sigma, self.draw = sigma, random.Random(seed)
        self.dits, self.dahs, self.element, self.character, self.word = [], [], [], [], []

    def length(self, units, kept):
        u = max(0.2, self.draw.gauss(units, self.sigma))
        kept.append(u)
        return u * UNIT

    def steps(self, text):
        steps = []
        words = text.split()
        for w, word in enumerate(words):
            for i, c in enumerate(word):
                pattern = PATTERNS.get(c)
                if pattern is None:
                    continue
                for k, e in enumerate(pattern):
                    mark = self.length(3 if e == "-" else 1, self.dahs if e == "-" else self.dits)
                    steps += ["keydown", "--delay", "0", "space", "sleep", f"{mark:.4f}", "keyup", "--delay", "0",
                              "space"]
                    if k + 1 < len(pattern):
                        steps += ["sleep", f"{self.length(1, self.element):.4f}"]
                if i + 1 < len(word):
                    steps += ["sleep", f"{self.length(3, self.character):.4f}"]
            if w + 1 < len(words):
                steps += ["sleep", f"{self.length(7, self.word):.4f}"]
        return steps


def mean(xs):
    return sum(xs) / len(xs) if xs else 0.0


def run(program, sigma, seed):
    workdir = tempfile.mkdtemp(prefix="keylark-robot-")
    bus = start_bus()
    pulse = proc = None
    try:
        pulse = PulseServer()
        env = dict(pulse.program_env(), QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        proc = subprocess.Popen([program], cwd=workdir, env=env)
        display, status = find_controls(("main display", "status line"))
        subprocess.run(["xdotool", "windowfocus", "--sync", main_window_id()], check=True)
        win = Window(display, status)
        fist = Fist(sigma, seed)
        win.key("alt+m", "d")
        time.sleep(1)
        win.key("2")
        time.sleep(0.5)
        win.key("1")
        words = sent = right = 0
        while words < 50:
            deadline = time.time() + 20
            while len(read_text(display).split("\n")[0].strip()) < 2:
                if time.time() > deadline:
                    raise Failure("no text to send")
                time.sleep(0.05)
            text = read_text(display).split("\n")[0].strip()
            text = " ".join(w for w in text.split() if all(c in PATTERNS for c in w))
            subprocess.run(["xdotool", *fist.steps(text)], check=True)
            deadline = time.time() + 30
            while not read_text(status).startswith(" Copy:"):
                if time.time() > deadline:
                    raise Failure("no score")
                time.sleep(0.05)
            score = re.match(r" Copy: (\d+) of (\d+) right", read_text(status))
            right += int(score.group(1))
            sent += int(score.group(2))
            words += len(text.split())
            print(f"{text!r}: {read_text(status).split('  [')[0].strip()}")
            win.key("n")
            time.sleep(0.3)
        win.key("Return")
        time.sleep(0.5)
        db = sqlite3.connect(os.path.join(workdir, "keylark.db"))
        marks, gaps = [], []
        for m, g in db.execute("SELECT marks_units, gaps_units FROM sent_characters WHERE right = 1"):
            marks += [float(x) for x in m.split()]
            gaps += [float(x) for x in g.split()]
        db.close()
        unit = mean(fist.dits + fist.element)  # the report's unit: dits and element gaps
        model_ratio = mean(fist.dahs) / mean(fist.dits)
        dits = [m for m in marks if m < 2]
        dahs = [m for m in marks if m >= 2]
        print(f"sigma {sigma:.2f}, seed {seed}: {words} words, {right} of {sent} characters right "
              f"({100.0 * right / sent:.2f} %)")
        print(f"dah:dit  model {model_ratio:.3f}, recorded {mean(dahs) / mean(dits):.3f}")
        print(f"element gap  model {mean(fist.element) / unit:.3f}, recorded {mean(gaps):.3f}")
        print(f"character gap  model {mean(fist.character) / unit:.3f} (the report's run figure is in the window)")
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
    sys.exit(run(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 0.15,
                 int(sys.argv[3]) if len(sys.argv) > 3 else 20270104))
