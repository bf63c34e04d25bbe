#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the real program on an X display, waits for its main window, and
closes it the way a window manager's close box does (WM_DELETE_WINDOW): the
program must end at once, with exit code 0, and write no settings file.

Usage: window_smoke.py PROGRAM [SCREENSHOT.png]   (run under xvfb-run)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol


def find_window(disp, fragment, timeout):
    deadline = time.time() + timeout
    atom_name = disp.intern_atom("_NET_WM_NAME")
    utf8 = disp.intern_atom("UTF8_STRING")
    while time.time() < deadline:
        stack = [disp.screen().root]
        while stack:
            window = stack.pop()
            try:
                prop = window.get_full_property(atom_name, utf8)
                name = prop.value.decode("utf-8", "replace") if prop else (window.get_wm_name() or "")
                attrs = window.get_attributes()
                if fragment in name and attrs.map_state == X.IsViewable:
                    return window, name
                stack.extend(window.query_tree().children)
            except Exception:
                pass
        time.sleep(0.1)
    return None, None


def wait_idle(proc, timeout=30):
    """Waits until the program has gone idle (start-up done, waiting in its
    main loop): a quarter of a second in which it used under 10 % of a core."""
    deadline = time.time() + timeout
    before = cpu_seconds(proc.pid)
    while time.time() < deadline:
        time.sleep(0.25)
        now = cpu_seconds(proc.pid)
        if now - before < 0.025:
            return True
        before = now
    print(f"FAIL: the program was still busy {timeout} s after its window appeared", file=sys.stderr)
    return False


def wait_focus(disp, window, what, timeout=10):
    """Gives `window` the keyboard (there is no window manager to do it) and
    waits until the X server says it has it."""
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    deadline = time.time() + timeout
    while time.time() < deadline:
        focus = disp.get_input_focus().focus
        if getattr(focus, "id", focus) == window.id:
            return True
        time.sleep(0.02)
    print(f"FAIL: {what} never got the keyboard", file=sys.stderr)
    return False


def popups(disp):
    """The shown override-redirect windows (open menus) at the top level."""
    found = set()
    for window in disp.screen().root.query_tree().children:
        try:
            attrs = window.get_attributes()
            if attrs.override_redirect and attrs.map_state == X.IsViewable:
                found.add(window.id)
        except Exception:
            pass
    return found


def wait_popup(disp, before, what, timeout=10):
    """Waits until a popup that was not open in `before` is shown."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if popups(disp) - before:
            return True
        time.sleep(0.02)
    print(f"FAIL: {what} did not open", file=sys.stderr)
    return False


def request_close(disp, window):
    """What a window manager sends when the window's close box is clicked."""
    event = protocol.event.ClientMessage(window=window, client_type=disp.intern_atom("WM_PROTOCOLS"),
                                         data=(32, [disp.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
    window.send_event(event)
    # A round trip, not only a flush: the caller closes its connection next,
    # and under load a request merely flushed was seen lost with it (the
    # program never got the close, and waited on).
    disp.sync()


def start_program(program, prefix, accessible=False):
    """The program started in an empty working folder of its own, silent, on
    the X display (and on the accessibility bus, which must already answer,
    when `accessible`): (process, folder, display connection, main window).
    The window is None when it did not appear."""
    workdir = tempfile.mkdtemp(prefix=prefix)
    env = dict(os.environ, KEYLARK_AUDIO="silent", QT_QPA_PLATFORM="xcb")
    if accessible:
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    proc = subprocess.Popen([os.path.abspath(program)], cwd=workdir, env=env)
    disp = display.Display()
    window, name = find_window(disp, "KEYLARK", 20)
    if window is None:
        print("FAIL: the main window did not appear", file=sys.stderr)
    else:
        print(f"window up: {name!r}")
    return proc, workdir, disp, window


def stop_program(proc, workdir):
    """The program killed if it still runs, and its working folder removed."""
    if proc is not None and proc.poll() is None:
        proc.kill()
        proc.wait()
    shutil.rmtree(workdir, ignore_errors=True)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    screenshot = sys.argv[2] if len(sys.argv) > 2 else None
    proc, workdir, disp, window = start_program(sys.argv[1], "keylark-smoke-")
    try:
        if window is None or not wait_idle(proc):
            return 1
        before = cpu_seconds(proc.pid)
        time.sleep(3.0)  # the span measured, not a wait for anything
        idle = cpu_seconds(proc.pid) - before
        print(f"CPU used while idle for 3 s: {idle:.2f} s")
        if screenshot:
            subprocess.run(["import", "-window", "root", screenshot], check=False)
        request_close(disp, window)
        closed_at = time.time()
        try:
            code = proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            print("FAIL: the program did not end when its window was closed", file=sys.stderr)
            return 1
        print(f"ended {time.time() - closed_at:.2f} s after the close, exit code {code}")
        if code != 0:
            print("FAIL: non-zero exit code", file=sys.stderr)
            return 1
        if os.path.exists(os.path.join(workdir, "para.ini")):
            print("FAIL: closing the window wrote the settings file", file=sys.stderr)
            return 1
        return 0
    finally:
        stop_program(proc, workdir)


if __name__ == "__main__":
    sys.exit(main())
