#!/usr/bin/python3
"""The practice record of the real program on an X display: three answers
typed into "5:ANSWER by typing" (MENU, then the A key) with xdotool are in
keylark.db in the working folder, each with a reaction time from the end of
its question's sound; VER > PROGRESS opens its window over them and Escape
closes it; the program then ends normally when its window is closed.

Usage: practice_record.py PROGRAM   (run under xvfb-run)
"""
import os
import sqlite3
import subprocess
import sys
import time

from window_smoke import find_window, request_close, start_program, stop_program


def key(window, *keys):
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window.id)], check=True)
    subprocess.run(["xdotool", "key", "--delay", "150", *keys], check=True)


def main():
    proc, workdir, disp, main_window = start_program(sys.argv[1], "keylark-record-")
    try:
        if main_window is None:
            return 1
        time.sleep(1.0)
        key(main_window, "alt+m", "a")  # MENU > 5:ANSWER by typing
        # Each question sounds for at most 1.5 s at 100 letters a minute; the
        # answer comes well after, so every reaction time is positive, and
        # shorter than the 2.5 s from the key before (which the question
        # followed at once).
        for answer in ["e", "t", "q"]:
            time.sleep(2.5)
            key(main_window, answer)
        time.sleep(2.5)
        key(main_window, "Return")  # leaves the lesson
        time.sleep(0.5)

        db = sqlite3.connect(f"file:{os.path.join(workdir, 'keylark.db')}?mode=ro", uri=True)
        rows = db.execute("SELECT language, tempo, typed, right, replays, reaction_ms FROM answers ORDER BY id").fetchall()
        db.close()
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
    finally:
        stop_program(proc, workdir)


if __name__ == "__main__":
    sys.exit(main())
