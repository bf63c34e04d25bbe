#!/usr/bin/python3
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

from Xlib import X, protocol

from quit_writes_settings import press
from window_smoke import find_window, start_program, stop_program


def ask_to_close(disp, window):
    """What the window manager sends when the close box is clicked."""
    protocols = disp.intern_atom("WM_PROTOCOLS")
    delete = disp.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event)
    disp.sync()


def main():
    proc, workdir, disp, window = start_program(sys.argv[1], "keylark-closebox-")
    try:
        if window is None:
            return 1
        time.sleep(1.0)  # start-up finished, idle in the main loop
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        disp.sync()
        time.sleep(0.3)
        press(disp, "Alt_L", "f")
        time.sleep(0.5)
        press(disp, "q")
        box, box_name = find_window(disp, "JAPANESE Version", 10)
        if box is None:
            print("FAIL: the QUIT box did not appear", file=sys.stderr)
            return 1
        print(f"box up: {box_name!r}")
        ask_to_close(disp, window)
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
