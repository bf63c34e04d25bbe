#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The practice record of the real program while another program holds
keylark.db: after the first answer of "5:ANSWER by typing" is recorded, a
second SQLite connection takes the file with BEGIN EXCLUSIVE and holds it
for 3 s, while two more answers are typed; two come after. All five must be
in keylark.db, in order, with no box shown: the answers given during the
lock wait in memory and are written with the first answer after it.

Usage: record_through_lock.py PROGRAM   (under xvfb-run and dbus-run-session)
"""
import os
import sqlite3
import sys
import threading
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
from window_smoke import request_close, start_program, stop_program  # noqa: E402
from desktop_session import Failure, Window, find_controls, start_bus  # noqa: E402
from practice_record import ANSWER_STATUS, QUESTION_BLANK, key, recorded, wait_recorded  # noqa: E402
from Xlib import X  # noqa: E402

LOCK_SECONDS = 3


def shown_windows(disp):
    """The top-level windows on the screen that have a title (the main
    window, a message box)."""
    names = set()
    for window in disp.screen().root.query_tree().children:
        try:
            if window.get_attributes().map_state == X.IsViewable and window.get_wm_name():
                names.add(window.id)
        except Exception:
            pass
    return names


def hold_exclusive(path, released):
    """Another program's write transaction on keylark.db for LOCK_SECONDS."""
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("BEGIN EXCLUSIVE")
    time.sleep(LOCK_SECONDS)
    db.execute("COMMIT")
    db.close()
    released.set()


def main():
    bus = start_bus()
    proc = workdir = None
    try:
        proc, workdir, disp, main_window = start_program(sys.argv[1], "keylark-lock-", accessible=True)
        if main_window is None:
            return 1
        display, status = find_controls(("main display", "status line"))
        win = Window(display, status)
        windows = shown_windows(disp)
        key(main_window, "alt+m", "a")  # MENU > 5:ANSWER by typing
        win.wait_status(ANSWER_STATUS)
        answers = ["e", "t", "m", "a", "n"]
        released = threading.Event()
        during = []
        for number, answer in enumerate(answers, 1):
            win.wait_display(lambda t: t == QUESTION_BLANK, f"question {number}")
            if number == 4 and not released.is_set():
                released.wait(LOCK_SECONDS + 1)  # the last two after the lock
            key(main_window, answer)
            if number == 1:
                wait_recorded(workdir, 1)
                locked_at = time.time()
                threading.Thread(target=hold_exclusive, args=(os.path.join(workdir, "keylark.db"), released),
                                 daemon=True).start()
            elif not released.is_set():
                during.append(number)
        print(f"answers {during} typed while keylark.db was held, lock released "
              f"{time.time() - locked_at:.1f} s after it was taken")
        if not during:
            raise Failure("no answer was typed while keylark.db was held")
        rows = wait_recorded(workdir, len(answers))
        print(f"recorded: {[chr(r[2]) for r in rows]}")
        if [r[2] for r in rows] != [ord(a.upper()) for a in answers]:
            raise Failure("keylark.db does not hold the five answers in order")
        if shown_windows(disp) != windows:
            raise Failure("a box was shown")
        win.wait_display(lambda t: t == QUESTION_BLANK, "question 6")
        key(main_window, "Return")  # leaves the lesson
        win.wait_status(" ")
        request_close(disp, main_window)
        code = proc.wait(timeout=5)
        if code != 0:
            raise Failure(f"exit code {code}")
        if len(recorded(workdir)) != len(answers):
            raise Failure("the record changed at the end")
        print("ended normally, no box")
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
