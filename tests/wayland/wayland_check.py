#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program on a Wayland desktop: a headless Weston of the check's
own (pixman rendering, so that its screen can be photographed), and the
program started with Qt's own Wayland platform, no X display at all. Its
main window, the about box, the help window Form2, the progress window and
the print and file dialogs are opened through the program's menu (the
accessibility bus's actions: Wayland lets no client type into another),
each is read back over the bus and photographed with weston-screenshooter,
and the photographs must show it: each window changes a large part of the
screen against the one before. QUIT ends the program, which must exit 0.

Usage: wayland_check.py PROGRAM SOURCE_DIR ARTIFACTS_DIR   (under dbus-run-session)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import pyatspi  # noqa: E402
from gi.repository import Atspi  # noqa: E402

from desktop_session import Failure, start_bus  # noqa: E402

WIDTH, HEIGHT = 1024, 768
SOCKET = "keylark-wayland"


class Weston:
    """A headless compositor with one output, answering on its socket."""

    def __init__(self, runtime_dir, log):
        self.env = dict(os.environ, XDG_RUNTIME_DIR=runtime_dir, WAYLAND_DISPLAY=SOCKET)
        self.env.pop("DISPLAY", None)
        # --debug lets weston-screenshooter photograph the screen.
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", f"--width={WIDTH}", f"--height={HEIGHT}",
             f"--socket={SOCKET}", "--idle-time=0", "--no-config", "--shell=desktop-shell.so", "--debug",
             f"--log={log}"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while not os.path.exists(os.path.join(runtime_dir, SOCKET)):
            if time.time() > deadline or self.process.poll() is not None:
                self.stop()
                raise Failure("weston did not start: " + open(log).read()[-2000:])
            time.sleep(0.1)
        time.sleep(1.0)  # the desktop shell's background and panel drawn

    def screenshot(self, folder, name):
        """The whole screen as folder/name.png."""
        shots = tempfile.mkdtemp(dir=folder)
        subprocess.run(["weston-screenshooter"], cwd=shots, env=self.env, check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        (made,) = os.listdir(shots)
        path = os.path.join(folder, name + ".png")
        os.replace(os.path.join(shots, made), path)
        os.rmdir(shots)
        return path

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


def changed_pixels(a, b):
    """How many pixels of two photographs differ (ImageMagick's count)."""
    result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return int(float(result.stderr.split()[0]))


def walk(node):
    try:
        yield node
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield from walk(child)
    except Exception:
        return


def plain(name):
    """A caption without its mnemonic, as the bus names it or the menu writes it."""
    return (name or "").replace("&", "").strip()


class Program:
    """The program on the accessibility bus: its windows, menu items and buttons."""

    def __init__(self, pid):
        self.pid = pid

    def app(self, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.get_process_id() == self.pid:
                        app.setCacheMask(Atspi.Cache.NONE)
                        return app
                except Exception:
                    pass
            time.sleep(0.2)
        raise Failure("the program did not appear on the accessibility bus")

    def window(self, name, timeout=20):
        """A top-level window (frame or dialog) whose name contains `name`."""
        deadline = time.time() + timeout
        seen = []
        while time.time() < deadline:
            app = self.app()
            seen = []
            for i in range(app.childCount):
                w = app.getChildAtIndex(i)
                if w is None:
                    continue
                seen.append(w.name)
                if name in (w.name or "") and w.getState().contains(pyatspi.STATE_SHOWING):
                    return w
            time.sleep(0.2)
        raise Failure(f"no window named {name!r} is showing; the program's windows are {seen!r}")

    def gone(self, name, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            app = self.app()
            names = [app.getChildAtIndex(i).name for i in range(app.childCount) if app.getChildAtIndex(i) is not None]
            if not any(name in (n or "") for n in names):
                return
            time.sleep(0.2)
        raise Failure(f"the window {name!r} did not close")

    def press(self, within, role, caption):
        """Runs the first action (press, click) of the control `caption` below `within`."""
        for node in walk(within):
            try:
                if node.getRole() == role and plain(node.name) == plain(caption):
                    node.queryAction().doAction(0)
                    return
            except Exception:
                continue
        raise Failure(f"no {role} {caption!r} in {within.name!r}")

    def menu(self, path):
        """Runs a menu item of the main window, given as its captions ("VER(&V)", "HELP(&H)")."""
        node = self.window("KEYLARK")
        for caption in path:
            for candidate in walk(node):
                try:
                    if candidate.getRole() in (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM) and \
                            plain(candidate.name) == plain(caption):
                        node = candidate
                        break
                except Exception:
                    continue
            else:
                raise Failure(f"no menu entry {caption!r} below {node.name!r}")
        node.queryAction().doAction(0)

    def text_of(self, window):
        """Every text the window's text areas, labels and boxes hold."""
        texts = []
        for node in walk(window):
            try:
                texts.append(node.name or "")
                if node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_LABEL, pyatspi.ROLE_PARAGRAPH):
                    texts.append(node.queryText().getText(0, -1))
            except Exception:
                pass
        return "\n".join(texts)


def main():
    program_path, source_dir, artifacts = sys.argv[1:4]
    os.makedirs(artifacts, exist_ok=True)
    runtime_dir = tempfile.mkdtemp(prefix="keylark-wayland-")
    os.chmod(runtime_dir, 0o700)
    workdir = tempfile.mkdtemp(prefix="keylark-wayland-work-")
    shutil.copy(os.path.join(source_dir, "run", "KLK.DOC"), workdir)
    weston = bus = proc = None
    try:
        weston = Weston(runtime_dir, os.path.join(artifacts, "weston.log"))
        bus = start_bus()
        empty = weston.screenshot(artifacts, "0-desktop")
        env = dict(weston.env, QT_QPA_PLATFORM="wayland", KEYLARK_AUDIO="silent", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        proc = subprocess.Popen([os.path.abspath(program_path)], cwd=workdir, env=env)
        program = Program(proc.pid)

        main_window = program.window("KEYLARK", timeout=60)
        with open(f"/proc/{proc.pid}/maps") as maps:
            if "libqwayland" not in maps.read():
                raise Failure("the program runs without Qt's Wayland platform")
        print(f"main window up on Wayland: {main_window.name!r}")
        time.sleep(1.0)  # its first frame on the screen
        shots = [("the main window", weston.screenshot(artifacts, "1-main-window"), empty)]

        # Each window opened from the menu, read back, photographed, closed.
        def opened(what, path, name, expect, close_role, close_caption, shot):
            program.menu(path)
            window = program.window(name)
            text = program.text_of(window)
            if expect not in text:
                raise Failure(f"{what} does not show {expect!r}; it shows {text[:300]!r}")
            time.sleep(1.0)
            shots.append((what, weston.screenshot(artifacts, shot), shots[0][1]))
            program.press(window, close_role, close_caption)
            program.gone(name)
            print(f"{what}: shown and closed")

        first_line = open(os.path.join(workdir, "KLK.DOC"), "rb").read().split(b"\r\n")[0].decode("cp932").strip()
        opened("the about box", ["VER(&V)", " about KEYLARK..."], "information", "ENGLISH Version1.03E",
               pyatspi.ROLE_PUSH_BUTTON, "OK", "2-about-box")
        opened("the help window Form2", ["VER(&V)", "HELP(&H)"], "説明", first_line,
               pyatspi.ROLE_PUSH_BUTTON, "閉じる", "3-form2")
        opened("the progress window", ["VER(&V)", "PROGRESS(&P)"], "PROGRESS", "No answers in ENGLISH",
               pyatspi.ROLE_PUSH_BUTTON, "Close", "4-progress")
        opened("the print dialog", ["FILES(&F)", "PRINT OUT(&P)"], "Print", "Print",
               pyatspi.ROLE_PUSH_BUTTON, "Cancel", "5-print-dialog")
        opened("the file dialog", ["FILES(&F)", "LOAD(&O)"], "Open file", "DAT",
               pyatspi.ROLE_PUSH_BUTTON, "Cancel", "6-file-dialog")

        # The photographs: the main window covers most of the screen, and each
        # window opened over it changes a good part of it.
        failures = []
        for what, shot, against in shots:
            changed = changed_pixels(shot, against)
            least = WIDTH * HEIGHT // 2 if against is empty else 20000
            print(f"{what}: {changed} pixels changed ({os.path.basename(shot)})")
            if changed < least:
                failures.append(f"{what} is not on the screen: {changed} pixels changed, fewer than {least}")
        if failures:
            raise Failure("; ".join(failures))

        # QUIT: the thank-you box, answered, and the program ends.
        program.menu(["FILES(&F)", "QUIT(&Q)"])
        deadline = time.time() + 20
        while proc.poll() is None and time.time() < deadline:
            app = program.app()
            boxes = [w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
                     if w is not None and w.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT)]
            if boxes:
                program.press(boxes[0], pyatspi.ROLE_PUSH_BUTTON, "OK")
                break
            time.sleep(0.2)
        code = proc.wait(timeout=20)
        if code != 0:
            raise Failure(f"the program ended with {code} after QUIT")
        if not os.path.exists(os.path.join(workdir, "para.ini")):
            raise Failure("QUIT wrote no para.ini")
        print("QUIT ended the program with 0 and wrote para.ini")
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()
        if bus is not None:
            bus.terminate()
            bus.wait()
        if weston is not None:
            weston.stop()
        shutil.rmtree(workdir, ignore_errors=True)
        shutil.rmtree(runtime_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
