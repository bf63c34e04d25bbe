#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The KEY dialog's try area in the real window, keyed through the X server
as a user keys it (xdotool; the paddles through the X server's test
extension, which can press Right Ctrl alone), its decode read back over the
accessibility bus (AT-SPI), the sidetone recorded from a private PulseAudio
null sink.
The working folder holds a para.ini and no key.ini: the keyboard is the
key, the straight keyer at 100 letters/min, Left Ctrl dit and Right Ctrl dah.

MENU > OPTION > KEY opens the dialog from the keyboard; Tab reaches the
sending area. "CQ" keyed on Space as a straight key (the sender's own
timing, one unit 60 ms) shows "CQ" as the decoded text, and the recording
holds those marks at the tone box's pitch. Clear empties the text. The
keyer is set to iambic in the form; "DE" keyed on the paddles (Left Ctrl
taps for dits, Right Ctrl for dahs, each element made by the keyer) shows
"DE", and the recording holds the keyer's elements; a screenshot of the
dialog is left in the artifact folder. Esc closes the dialog, the close box
ends the program.

Usage: key_try.py PROGRAM ARTIFACT_DIR    (under xvfb-run and dbus-run-session)
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi
from Xlib import X, XK
from Xlib import display as xdisplay
from Xlib.ext import xtest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from morse_codes import LETTERS  # noqa: E402
from window_smoke import stop_program  # noqa: E402
from desktop_session import (Failure, PulseServer, Window, characters, close_window, find_controls,  # noqa: E402
                             heard_marks, main_window_id, read_text, start_bus, tone_hz)

PARA_INI = b" 140 \r\n 33 \r\n"  # 100 letters per minute, the default tone
TONE_HZ = 110 * 2 ** (32 / 12)  # the tone box's note 33
UNIT = 6 / 100                  # [s] one unit at the keyer's default 100 letters/min, and the straight key's here
STRAIGHT_TEXT = "CQ"
PADDLE_TEXT = "DE"              # neither starts with a lone mark, which no decoder could tell dit or dah
STARTED = []


def find_in(node, accept):
    """The first accessible under `node`, parents first, that `accept`s."""
    stack = [node]
    while stack:
        n = stack.pop(0)
        try:
            n.clearCache()
            if accept(n):
                return n
            stack.extend(n.getChildAtIndex(i) for i in range(n.childCount))
        except Exception:
            pass  # gone while looked at
    return None


def focused(node):
    node.clearCache()
    return node.getState().contains(pyatspi.STATE_FOCUSED)


class Program:
    def __init__(self, program, pulse, workdir):
        env = dict(pulse.program_env(), QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.proc = subprocess.Popen([program], cwd=workdir, env=env)
        STARTED.append(self.proc)
        display, status = find_controls(("main display", "status line"))
        self.window_id = main_window_id()
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window_id], check=True)
        self.win = Window(display, status)
        self.app = find_in(pyatspi.Registry.getDesktop(0), lambda n: "keylark" in (n.name or "").lower())
        self.app.setCacheMask(Atspi.Cache.NONE)

    def open_dialog(self):
        """MENU > OPTION > KEY by the keyboard: the KEY item's mnemonic read
        off the menu as the bus gives it."""
        self.win.key("alt+m", "o")
        deadline = time.time() + 20
        item = None
        while item is None and time.time() < deadline:
            item = find_in(self.app, lambda n: n.getRole() == pyatspi.ROLE_MENU_ITEM
                           and (n.name or "").startswith("KEY") and n.getState().contains(pyatspi.STATE_SHOWING))
            time.sleep(0.05)
        if item is None:
            raise Failure("OPTION has no KEY item")
        binding = item.queryAction().getKeyBinding(0)  # "Alt+K"
        mnemonic = binding.split(";")[0].split("+")[-1].lower()
        if not mnemonic:
            raise Failure(f"the KEY item has no mnemonic: {binding!r}")
        self.win.key(mnemonic)
        deadline = time.time() + 20
        while time.time() < deadline:
            area = find_in(self.app, lambda n: n.name == "Sending area" and n.getState().contains(pyatspi.STATE_SHOWING))
            if area is not None:
                return area
            time.sleep(0.05)
        raise Failure("the KEY dialog with its sending area did not open")

    def end(self):
        close_window(self.window_id)
        try:
            code = self.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end when its window was closed")
        if code != 0:
            raise Failure(f"the program ended with exit code {code}")


def tab_to(win, target, what, backwards=False, most=40):
    for _ in range(most):
        if focused(target):
            return
        win.key("shift+Tab" if backwards else "Tab")
    raise Failure(f"Tab never reached {what}")


def straight_keying(text):
    """xdotool's commands that key `text` on Space, element by element, at
    the sender's own timing: one process, so its sleeps are the timing."""
    commands = []
    for c, letter in enumerate(text):
        if c:
            commands += ["sleep", f"{2 * UNIT:.3f}"]  # a character gap is three units
        for pattern in LETTERS[letter]:
            commands += ["keydown", "--delay", "0", "space", "sleep", f"{(1 if pattern == '.' else 3) * UNIT:.3f}",
                         "keyup", "--delay", "0", "space", "sleep", f"{UNIT:.3f}"]
    return commands


def paddle_keying(text):
    """The paddles' taps that key `text`: Left Ctrl for each dit, Right Ctrl
    for each dah, as (keysym, hold [s], wait after [s]); the next tap once the
    keyer's element and the gap after it are over."""
    taps = []
    tap = 0.3 * UNIT
    for c, letter in enumerate(text):
        for n, pattern in enumerate(LETTERS[letter]):
            element = (1 if pattern == "." else 3) * UNIT
            wait = element + 1.5 * UNIT - tap + (2 * UNIT if n == len(LETTERS[letter]) - 1 else 0)
            taps.append(("Control_L" if pattern == "." else "Control_R", tap, wait))
    return taps


def tap_paddles(taps):
    """The taps sent through the X server's test extension, each key alone.
    xdotool cannot send Right Ctrl alone: it presses Left Ctrl with it, as
    the Control modifier it takes the key to need, which an iambic keyer
    hears as a squeeze."""
    disp = xdisplay.Display()
    try:
        for keysym, hold, wait in taps:
            code = disp.keysym_to_keycode(XK.string_to_keysym(keysym))
            xtest.fake_input(disp, X.KeyPress, code)
            disp.sync()
            time.sleep(hold)
            xtest.fake_input(disp, X.KeyRelease, code)
            disp.sync()
            time.sleep(wait)
    finally:
        disp.close()


def key_and_check(pulse, decoded, text, key, what):
    first_frame = pulse.recorded_frames()
    key()
    ended = time.monotonic()
    deadline = time.time() + 10
    while read_text(decoded).strip() != text and time.time() < deadline:
        time.sleep(0.01)
    shown_after = time.monotonic() - ended
    shown = read_text(decoded).strip()
    samples = pulse.samples(first_frame, pulse.wait_recorded(ended + 0.5))
    found = heard_marks(samples, UNIT)
    heard = [p for p in characters(found, UNIT) if p != " "]
    hz = tone_hz(samples, found)
    print(f"{what}: the try area shows {shown!r} {shown_after * 1000:.0f} ms after the keying ended; "
          f"the recording holds {heard!r} at {hz:.0f} Hz")
    if shown != text:
        raise Failure(f"{what}: the try area shows {shown!r}, not {text!r}")
    if heard != [LETTERS[c] for c in text]:
        raise Failure(f"{what}: the recording holds {heard!r}, not the sidetone of {text!r}")
    if abs(hz - TONE_HZ) > 0.02 * TONE_HZ:
        raise Failure(f"{what}: the sidetone sounds at {hz:.0f} Hz, not the tone box's {TONE_HZ:.0f} Hz")


def run_checks(program, pulse, workdir, artifacts):
    run = Program(program, pulse, workdir)
    area = run.open_dialog()
    dialog = area
    while dialog.getRole() != pyatspi.ROLE_DIALOG and dialog.parent is not None:
        dialog = dialog.parent
    decoded = find_in(dialog, lambda n: n.description == "Decoded text")
    if decoded is None:
        raise Failure("the try area has no decoded text on the bus")
    tab_to(run.win, area, "the sending area")

    commands = straight_keying(STRAIGHT_TEXT)
    key_and_check(pulse, decoded, STRAIGHT_TEXT, lambda: subprocess.run(["xdotool", *commands], check=True),
                  "straight key")

    clear = find_in(dialog, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Clear")
    if clear is None:
        raise Failure("the try area has no Clear button")
    run.win.key("alt+l")
    deadline = time.time() + 5
    while read_text(decoded).strip() and time.time() < deadline:
        time.sleep(0.05)
    if read_text(decoded).strip():
        raise Failure(f"Clear left {read_text(decoded)!r}")

    keyer = find_in(dialog, lambda n: n.getRole() == pyatspi.ROLE_COMBO_BOX and "keyer" in (n.name or "").lower())
    if keyer is None:
        raise Failure("the form has no keyer field")
    tab_to(run.win, keyer, "the keyer field", backwards=True)
    for _ in range(8):
        keyer.clearCache()
        if "iambic" in keyer.queryText().getText(0, -1).lower():
            break
        run.win.key("Down")
    else:
        raise Failure("the keyer field offers no iambic keyer")
    print(f"keyer: {keyer.queryText().getText(0, -1)!r}")
    tab_to(run.win, area, "the sending area")

    key_and_check(pulse, decoded, PADDLE_TEXT, lambda: tap_paddles(paddle_keying(PADDLE_TEXT)), "paddles")
    subprocess.run(["import", "-window", "root", os.path.join(artifacts, "key_dialog.png")], check=False)

    run.win.key("Escape")
    deadline = time.time() + 10
    while time.time() < deadline:
        try:
            area.clearCache()
            if not area.getState().contains(pyatspi.STATE_SHOWING):
                break
        except Exception:
            break
        time.sleep(0.05)
    else:
        raise Failure("Esc left the KEY dialog open")
    subprocess.run(["xdotool", "windowfocus", "--sync", run.window_id], check=True)
    run.end()


def main():
    program, artifacts = (os.path.abspath(a) for a in sys.argv[1:3])
    os.makedirs(artifacts, exist_ok=True)
    workdir = tempfile.mkdtemp(prefix="keylark-key-try-")
    with open(os.path.join(workdir, "para.ini"), "wb") as f:
        f.write(PARA_INI)
    bus = start_bus()
    pulse = None
    try:
        pulse = PulseServer()
        run_checks(program, pulse, workdir, artifacts)
        if os.path.exists(os.path.join(workdir, "key.ini")):
            raise Failure("Esc wrote key.ini")
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        for proc in STARTED:
            stop_program(proc, workdir)
        if pulse is not None:
            pulse.stop()
        bus.terminate()
        bus.wait()


if __name__ == "__main__":
    sys.exit(main())
