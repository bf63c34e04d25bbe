#!/usr/bin/python3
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


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    program = os.path.abspath(sys.argv[1])
    screenshot = sys.argv[2] if len(sys.argv) > 2 else None
    workdir = tempfile.mkdtemp(prefix="keylark-smoke-")
    env = dict(os.environ, KEYLARK_AUDIO="silent", QT_QPA_PLATFORM="xcb")
    proc = subprocess.Popen([program], cwd=workdir, env=env)
    try:
        disp = display.Display()
        window, name = find_window(disp, "KEYLARK", 20)
        if window is None:
            print("FAIL: the main window did not appear", file=sys.stderr)
            return 1
        print(f"window up: {name!r}")
        time.sleep(1.0)  # let it settle, then watch it idle
        before = cpu_seconds(proc.pid)
        time.sleep(3.0)
        idle = cpu_seconds(proc.pid) - before
        print(f"CPU used while idle for 3 s: {idle:.2f} s")
        if screenshot:
            subprocess.run(["import", "-window", "root", screenshot], check=False)
        wm_protocols = disp.intern_atom("WM_PROTOCOLS")
        wm_delete = disp.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=wm_protocols,
                                             data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        disp.flush()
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
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
