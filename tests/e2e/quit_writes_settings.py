#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the real program on an X display in an empty working folder, gives
it the QUIT command from the keyboard as a user would (FILES > QUIT with
Alt+F, Q), answers the thank-you box with Enter, and checks that the program
ended with exit code 0 and wrote the settings file "para.ini" byte for byte:
" 140 " CR LF " 33 " CR LF for the default speed and tone.

Usage: quit_writes_settings.py PROGRAM   (run under xvfb-run)
"""
import os
import subprocess
import sys
import time

from Xlib import X, XK
from Xlib.ext import xtest

from window_smoke import find_window, popups, start_program, stop_program, wait_focus, wait_idle, wait_popup

EXPECTED = b" 140 \r\n 33 \r\n"


def press(disp, *names):
    """Presses the keys named (X keysym names) together, then lets them go."""
    codes = [disp.keysym_to_keycode(XK.string_to_keysym(name)) for name in names]
    for code in codes:
        xtest.fake_input(disp, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(disp, X.KeyRelease, code)
    disp.sync()


def main():
    proc, workdir, disp, window = start_program(sys.argv[1], "keylark-quit-")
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
        if os.path.exists(os.path.join(workdir, "para.ini")):
            print("FAIL: the settings were written before the box was answered", file=sys.stderr)
            return 1
        if not wait_focus(disp, box, "the QUIT box"):
            return 1
        press(disp, "Return")
        answered = time.time()
        try:
            code = proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            print("FAIL: the program did not end after QUIT", file=sys.stderr)
            return 1
        if code != 0:
            print(f"FAIL: exit code {code}", file=sys.stderr)
            return 1
        path = os.path.join(workdir, "para.ini")
        if not os.path.exists(path):
            print("FAIL: QUIT wrote no para.ini", file=sys.stderr)
            return 1
        with open(path, "rb") as f:
            written = f.read()
        if written != EXPECTED:
            print(f"FAIL: para.ini holds {written!r}, not {EXPECTED!r}", file=sys.stderr)
            return 1
        left = sorted(os.listdir(workdir))
        if left != ["para.ini"]:
            print(f"FAIL: the folder holds {left}, not only para.ini", file=sys.stderr)
            return 1
        print(f"para.ini written: {written!r}; the program ended {time.time() - answered:.3f} s after the answer")
        return 0
    finally:
        stop_program(proc, workdir)


if __name__ == "__main__":
    sys.exit(main())
