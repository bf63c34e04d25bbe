#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""9:SEND in the real window, keyed on Space as a straight key by xdotool
(one xdotool process for a whole text, its own sleeps between the key-downs
and key-ups, so the X server stamps them at the sender's timing), in each of
the lesson's three ways:
  - free keying: PARIS is decoded as PARIS;
  - send a text: the callsigns shown are keyed and judged all right;
  - key it back: the item heard is decoded from the recording of what the
    output played and keyed back, and judged right.
The recording of the private null sink must hold the sidetone while keying,
and keylark.db every character sent.

Usage: send_by_key.py PROGRAM   (under xvfb-run and dbus-run-session)
"""
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from morse_codes import INTERNATIONAL, decoder  # noqa: E402
from window_smoke import stop_program  # noqa: E402
from desktop_session import (Failure, PulseServer, Window, characters, find_controls, heard_marks,  # noqa: E402
                             main_window_id, read_text, start_bus)

UNIT = 0.06  # [s] the sender's unit: 100 letters per minute, the speed box's too
PATTERNS = {c: p for p, c in decoder(INTERNATIONAL).items()}


def key_text(text):
    """Keys `text` on Space: a dit one unit, a dah three, the gaps one, three
    and seven units."""
    steps = []
    for i, c in enumerate(text):
        if c == " ":
            steps += ["sleep", f"{4 * UNIT:.3f}"]
            continue
        for e in PATTERNS[c]:
            # --delay 0: xdotool's own 12 ms after each key would lengthen every mark and gap.
            steps += ["keydown", "--delay", "0", "space", "sleep", f"{(3 if e == '-' else 1) * UNIT:.3f}",
                      "keyup", "--delay", "0", "space", "sleep", f"{UNIT:.3f}"]
        steps += ["sleep", f"{2 * UNIT:.3f}"]
    subprocess.run(["xdotool", *steps], check=True)


def wait_for(read, accept, what, timeout=20):
    deadline = time.time() + timeout
    text = ""
    while time.time() < deadline:
        text = read()
        if accept(text):
            return text
        time.sleep(0.05)
    raise Failure(f"never {what}; last {text!r}")


def run(program):
    workdir = tempfile.mkdtemp(prefix="keylark-send-")
    bus = start_bus()
    pulse = proc = None
    try:
        pulse = PulseServer()
        env = dict(pulse.program_env(), QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        proc = subprocess.Popen([program], cwd=workdir, env=env)
        display, status = find_controls(("main display", "status line"))
        window_id = main_window_id()
        win = Window(display, status)
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
        show = lambda: read_text(display)  # noqa: E731
        says = lambda: read_text(status)  # noqa: E731

        win.key("alt+m", "d")  # MENU > 9:SEND
        wait_for(says, lambda s: "[1]KEY IT BACK" in s, "the ways of 9:SEND")

        # Free keying.
        win.key("3")
        wait_for(says, lambda s: s.startswith(" Free keying"), "free keying")
        keyed_from = pulse.frame_at(time.monotonic())
        key_text("PARIS")
        decoded = wait_for(show, lambda t: t.split("\n")[0].strip() == "PARIS", "PARIS decoded")
        found = heard_marks(pulse.samples(keyed_from), UNIT)
        heard = "".join(decoder(INTERNATIONAL).get(p, "#") for p in characters(found, UNIT) if p != " ")
        print(f"free keying: shown {decoded.splitlines()[0]!r}; the sidetone recorded as {heard!r}")
        if heard != "PARIS":
            raise Failure(f"the recording's sidetone reads {heard!r}")
        time.sleep(3.5)  # the key rests: the keying is over
        win.key("Return")
        wait_for(says, lambda s: s == " " or "[1]" not in s and "Free" not in s, "the lesson left")

        # Send a text: callsigns.
        win.key("alt+m", "d")
        wait_for(says, lambda s: "[1]KEY IT BACK" in s, "the ways of 9:SEND")
        win.key("2")
        wait_for(says, lambda s: "[3]CALLSIGNS" in s, "the texts to send")
        win.key("3")
        shown = wait_for(show, lambda t: len(t.split("\n")[0].strip()) > 3, "the callsigns to send")
        calls = shown.split("\n")[0].strip()
        key_text(calls)
        score = wait_for(says, lambda s: s.startswith(" Copy:") or "right" in s, "the text judged", timeout=30)
        print(f"send a text: {calls!r} -> {score!r}")
        if "[G]GRAPH" not in score:
            raise Failure(f"no result for the text sent: {score!r}")
        win.key("Return")
        time.sleep(0.5)

        # Key it back.
        win.key("alt+m", "d")
        wait_for(says, lambda s: "[1]KEY IT BACK" in s, "the ways of 9:SEND")
        heard_from = pulse.frame_at(time.monotonic())
        win.key("1", "c")  # from the course's characters
        pulse.wait_recorded(time.monotonic() + 0.5)
        pulse.wait_quiet(time.monotonic() + 0.3, 10 * UNIT, timeout=30)
        found = heard_marks(pulse.samples(heard_from), UNIT)
        item = "".join(" " if p == " " else decoder(INTERNATIONAL).get(p, "#") for p in characters(found, UNIT)).strip()
        key_text(item)
        verdict = wait_for(show, lambda t: t.startswith("→"), "the item judged", timeout=30)
        print(f"key it back: heard {item!r}, {verdict.splitlines()[0]!r}")
        if "You're right" not in verdict:
            raise Failure(f"keyed back {item!r}: {verdict.splitlines()[0]!r}")
        win.key("Return")
        time.sleep(0.5)

        db = sqlite3.connect(os.path.join(workdir, "keylark.db"))
        sends = db.execute("SELECT count(*), sum(right) FROM sent_characters WHERE intended != 0").fetchone()
        free = db.execute("SELECT count(*) FROM sent_characters WHERE intended = 0").fetchone()[0]
        db.close()
        print(f"keylark.db: {sends[0]} characters sent as meant ({sends[1]} right), {free} free")
        expected = len(calls.replace(" ", "")) + len(item.replace(" ", ""))
        if sends[0] != expected or sends[1] != expected or free != 5:
            raise Failure(f"the record holds {sends} sends meant and {free} free; {expected} and 5 were keyed")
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
