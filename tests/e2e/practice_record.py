#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The practice record of the real program on an X display: three answers
typed into "5:ANSWER by typing" (MENU, then the A key) with xdotool are in
keylark.db in the working folder, each with a reaction time from the end of
its question's sound; VER > PROGRESS opens its window over them and Escape
closes it; the program then ends normally when its window is closed. Each
answer is typed once the main display (read over the accessibility bus)
shows that its question has sounded, and the next waits until keylark.db
holds it.

Usage: practice_record.py PROGRAM   (under xvfb-run and dbus-run-session)
"""
import os
import sqlite3
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
from window_smoke import find_window, request_close, start_program, stop_program  # noqa: E402
from desktop_session import Failure, Window, find_controls, start_bus  # noqa: E402

QUESTION_BLANK = "  "
ANSWER_STATUS = " [*]REPEAT  Press [Enter] for quit   [Space]REPEAT (kana lock on or off)"


def key(window, *keys):
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window.id)], check=True)
    subprocess.run(["xdotool", "key", "--delay", "150", *keys], check=True)


def recorded(workdir):
    """The answers keylark.db holds so far (none while it is not there yet or busy)."""
    path = os.path.join(workdir, "keylark.db")
    if not os.path.exists(path):
        return []
    try:
        db = sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=1)
        try:
            return db.execute("SELECT language, tempo, typed, right, replays, reaction_ms FROM answers "
                              "ORDER BY id").fetchall()
        finally:
            db.close()
    except sqlite3.Error:
        return []


def wait_recorded(workdir, count, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        rows = recorded(workdir)
        if len(rows) >= count:
            return rows
        time.sleep(0.05)
    raise Failure(f"keylark.db holds {len(recorded(workdir))} answers, not {count}, {timeout} s after the key")


def main():
    bus = start_bus()
    proc = workdir = None
    try:
        proc, workdir, disp, main_window = start_program(sys.argv[1], "keylark-record-", accessible=True)
        if main_window is None:
            return 1
        display, status = find_controls(("main display", "status line"))
        win = Window(display, status)
        key(main_window, "alt+m", "a")  # MENU > 5:ANSWER by typing
        win.wait_status(ANSWER_STATUS)
        # Each answer comes after its question has sounded (the display is
        # cleared then), so every reaction time is positive; and it comes at
        # once, well within 2.5 s.
        for number, answer in enumerate(["e", "t", "q"], 1):
            win.wait_display(lambda t: t == QUESTION_BLANK, f"question {number}")
            key(main_window, answer)
            # The verdict is on the display before the answer is recorded:
            # the next blank is the next question's.
            wait_recorded(workdir, number)
        win.wait_display(lambda t: t == QUESTION_BLANK, "question 4")
        key(main_window, "Return")  # leaves the lesson
        win.wait_status(" ")

        rows = recorded(workdir)
        print(f"recorded: {rows}")
        if [r[2] for r in rows] != [ord("E"), ord("T"), ord("Q")]:
            print("FAIL: keylark.db does not hold the three answers", file=sys.stderr)
            return 1
        if not all(r[0] == 1 and r[1] == 140 and r[4] == 0 and r[5] is not None and 0 < r[5] < 2500 for r in rows):
            print("FAIL: an answer's language, tempo, replays or reaction time is off", file=sys.stderr)
            return 1

        key(main_window, "alt+v", "p")  # VER > PROGRESS
        progress, _ = find_window(disp, "PROGRESS", 10)
        if progress is None:
            print("FAIL: the progress window did not open", file=sys.stderr)
            return 1
        print("progress window up")
        key(progress, "Escape")
        deadline = time.time() + 5
        while time.time() < deadline and find_window(disp, "PROGRESS", 0.1)[0] is not None:
            time.sleep(0.1)
        if find_window(disp, "PROGRESS", 0.1)[0] is not None:
            print("FAIL: Escape did not close the progress window", file=sys.stderr)
            return 1
        print("progress window closed")

        request_close(disp, main_window)
        code = proc.wait(timeout=5)
        if code != 0:
            print(f"FAIL: exit code {code}", file=sys.stderr)
            return 1
        print("ended normally")
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        if workdir is not None:
            stop_program(proc, workdir)
        bus.terminate()
        bus.wait()


if __name__ == "__main__":
    sys.exit(main())
