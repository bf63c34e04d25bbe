#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Keys as a user types them, in the real window: "5:ANSWER by typing" in
JAPANESE, driven on a US keyboard layout through the X server's test
extension, the main display read back through the accessibility bus
(AT-SPI), the question heard from a recording of what the audio output
played (a private PulseAudio server with a null sink, parec).

- A Latin letter typed for a kana gives "→A   かなキーを押してください！", and
  the same kana is asked again: the display is cleared again once it has
  sounded, and the kana heard in the recording is then judged right.
- That kana, typed with KEYLARK's kana lock on (F12) at its place on the
  JIS kana layout, is judged right.
- A key whose text is a kana (what an input method commits: here あ) is
  judged as the half-width ｱ, as a kana (right, or wrong with the answer).

The kana heard is decoded with the Wabun code and its key found on the JIS
kana layout, both from the checks' own tables (tests/support), never from
the program's. The lesson is run at 60 letters per minute so that a verdict stays on screen long enough
to be read on a busy machine.

Usage: answer_keys.py PROGRAM   (under xvfb-run and dbus-run-session)
"""
import os
import subprocess
import sys
import tempfile

from Xlib import X, display as xdisplay
from Xlib.ext import xtest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import jis_kana_keys  # noqa: E402
from morse_codes import WABUN, decoder  # noqa: E402
from window_smoke import stop_program  # noqa: E402
from desktop_session import (Failure, PulseServer, Window, characters, find_controls, heard_marks,  # noqa: E402
                             main_window_id, start_bus)

LOCK_MESSAGE = "→A   かなキーを押してください！"
RIGHT = "        You're right！"
WRONG = "      Wrong！ Answer is"
QUESTION_BLANK = "  "
SLOW_SPEED = "60"  # letters per minute
UNIT = 8.4 / 84     # [s] one unit at 60 letters per minute (tempo 84)
SHIFT_KEYCODE = 50  # the left Shift key (X key code)
# Half-width kana have no wi and we: KEYLARK writes them as the small i and
# the small e, which the kana layout gives with Shift.
WI_WE = {"ヰ": "ｨ", "ヱ": "ｪ"}


def kana_codes():
    """Wabun pattern -> the half-width kana KEYLARK asks it as."""
    return {pattern: WI_WE.get(kana) or jis_kana_keys.half_width(kana)
            for pattern, kana in decoder(WABUN).items()}


def press(keycode, shifted):
    """A key at its place, whatever the layout maps there."""
    d = xdisplay.Display()
    if shifted:
        xtest.fake_input(d, X.KeyPress, SHIFT_KEYCODE)
    xtest.fake_input(d, X.KeyPress, keycode)
    xtest.fake_input(d, X.KeyRelease, keycode)
    if shifted:
        xtest.fake_input(d, X.KeyRelease, SHIFT_KEYCODE)
    d.sync()
    d.close()


def characters_heard(pulse):
    """The patterns of the characters in the recording so far, in order."""
    return [c for c in characters(heard_marks(pulse.samples(), UNIT), UNIT) if c != " "]


class KeysWindow(Window):
    """The main window in "5:ANSWER by typing"."""

    def answer(self, *keys, typed=None, missing_ok=False, quiet=None):
        """Types an answer once the question has sounded (and, with `quiet`,
        once the recording `quiet` has held 0.5 s of silence after it);
        returns the verdict. A verdict stays on screen while the next
        question sounds; when that one has no code ("｡"), it is gone at once,
        and missing_ok returns None."""
        self.wait_display(lambda t: t == QUESTION_BLANK, "a question")
        self.seen.clear()
        if quiet is not None:
            quiet.wait_quiet(self.shown_at, 0.5)
        if typed is None:
            self.key(*keys)
        else:
            self.type_text(typed)
        return self.wait_display(lambda t: t.startswith("→"), "a verdict",
                                 timeout=3 if missing_ok else 20, missing_ok=missing_ok)


def start_lesson(win):
    win.key("alt+m", "a")  # MENU > 5:ANSWER by typing
    win.wait_status(" [*]REPEAT  Press [Enter] for quit   [Space]REPEAT (kana lock on or off)")


def end_lesson(win):
    win.wait_display(lambda t: t == QUESTION_BLANK, "a question")
    win.key("Return")
    win.wait_status(" ")


def run(program):
    codes, keys = kana_codes(), jis_kana_keys.keys()
    workdir = tempfile.mkdtemp(prefix="keylark-keys-")
    bus = start_bus()
    pulse = proc = None
    try:
        pulse = PulseServer()
        env = dict(pulse.program_env(), QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        proc = subprocess.Popen([program], cwd=workdir, env=env)
        display, status, speed_box, speed_button, japanese = find_controls(
            ("main display", "status line", "speed in letters per minute", "apply the speed typed in the speed box",
             "Japanese edition"))
        window_id = main_window_id()
        win = KeysWindow(display, status)
        # A slow speed keeps each verdict on screen for the length of the
        # next question (at least 0.4 s), long enough to be read however busy
        # the machine is.
        speed_box.queryEditableText().setTextContents(SLOW_SPEED)
        speed_button.queryAction().doAction(0)
        # No window manager: the keyboard focus is given once and stays.
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)

        win.key("alt+l", "j")  # LANG. > JAPANESE
        win.wait_checked(japanese, "JAPANESE")
        start_lesson(win)

        # A Latin letter for a kana: the lock message, then the same kana again.
        # The question is shown as soon as its last mark is heard; the key
        # waits for a silence after it in the recording, so that the
        # refusal's beep stays apart from it.
        verdict = win.answer("a", quiet=pulse)
        if verdict != LOCK_MESSAGE:
            raise Failure(f"a Latin letter for a kana gave {verdict!r}")
        win.wait_display(lambda t: t == QUESTION_BLANK, "the kana asked again")
        pulse.wait_quiet(win.shown_at, 4 * UNIT)
        # The question as it was first heard (the second time it follows
        # the refusal's beep).
        heard = characters_heard(pulse)
        if len(heard) < 2 or codes.get(heard[0]) not in keys:
            raise Failure(f"no kana and then more sound in the recording: {heard!r}")
        kana = codes[heard[0]]
        print(f"Latin letter for a kana: {verdict!r}; the question heard: {kana} ({heard[0]})")

        # That kana with the kana lock on, at its place on the kana layout.
        win.key("F12")
        win.wait_display(lambda t: t == QUESTION_BLANK, "a question")
        win.seen.clear()
        press(*keys[kana])
        verdict = win.wait_display(lambda t: t.startswith("→"), "a verdict")
        if verdict != "→" + kana + RIGHT + kana:
            raise Failure(f"{kana} typed with the kana lock gave {verdict!r}")
        print(f"{kana} with the kana lock: {verdict!r}")

        # A key whose text is a kana, with the lock off.
        win.key("F12")
        verdict = win.answer(typed="あ")
        if not (verdict.startswith("→ｱ" + RIGHT) or verdict.startswith("→ｱ" + WRONG)):
            raise Failure(f"a typed あ gave {verdict!r}")
        print(f"あ as typed text: {verdict!r}")
        end_lesson(win)
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        stop_program(proc, workdir)
        if pulse is not None:
            pulse.stop()
        bus.terminate()
        bus.wait()


if __name__ == "__main__":
    sys.exit(run(os.path.abspath(sys.argv[1])))
