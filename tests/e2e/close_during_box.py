#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the real program on an X display, opens the QUIT box (FILES > QUIT
with Alt+F, Q) and, while the box is open, asks the main window to close as
its close box does (WM_DELETE_WINDOW): the program must end at once, with
exit code 0, and write no settings file, as the close box does at any other
time.

Usage: close_during_box.py PROGRAM   (run under xvfb-run)
"""
import os
import subprocess
import sys
import time

from quit_writes_settings import press
from window_smoke import find_window, popups, request_close, start_program, stop_program, wait_focus, wait_idle, wait_popup


def main():
    proc, workdir, disp, window = start_program(sys.argv[1], "keylark-closebox-")
    try:
        if window is None or not wait_idle(proc) or not wait_focus(disp, window, "the main window"):
            return 1
        before = popups(disp)
        press(disp, "Alt_L", "f")
        if not wait_popup(disp, before, "the FILES menu"):
            return 1
        press(disp, "q")
        box, box_name = find_window(disp, "JAPANESE Version", 10)
        if box is None:
            print("FAIL: the QUIT box did not appear", file=sys.stderr)
            return 1
        print(f"box up: {box_name!r}")
        if not wait_focus(disp, box, "the QUIT box"):
            return 1
        request_close(disp, window)
        asked = time.time()
        try:
            code = proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            print("FAIL: the close box was not acted on while the box was open", file=sys.stderr)
            return 1
        if code != 0:
            print(f"FAIL: exit code {code}", file=sys.stderr)
            return 1
        if os.path.exists(os.path.join(workdir, "para.ini")):
            print("FAIL: the close box wrote the settings", file=sys.stderr)
            return 1
        print(f"the program ended {time.time() - asked:.3f} s after the close request, without writing para.ini")
        return 0
    finally:
        stop_program(proc, workdir)


if __name__ == "__main__":
    sys.exit(main())
