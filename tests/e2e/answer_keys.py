#!/usr/bin/python3
"""Keys as a user types them, in the real window: "5:ANSWER by typing" in
JAPANESE, driven with xdotool on a US keyboard layout, the main display read
back through the accessibility bus (AT-SPI).

- A Latin letter typed for a kana gives "→Aかなキーを押してください！", and the
  same kana is asked again (the display is cleared again once it has sounded).
- With KEYLARK's kana lock on (F12), the "3" key gives ｱ and it is judged as a
  kana: right, or wrong with the answer shown, never a kana-lock message.
- A key whose text is a kana (what an input method commits: here あ) is
  judged as the half-width ｱ.
- With only the Japanese signs to answer (RATIO: letters 0, symbols 10), the
  sign ､ typed with the lock on (Shift+,) is judged right once a ､ is asked
  (which question that is cannot be known from outside).

The lesson is run at 60 letters per minute so that a verdict stays on screen
long enough to be read on a busy machine.

Usage: answer_keys.py PROGRAM   (run under xvfb-run and dbus-run-session)
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi

LOCK_MESSAGE = "→A   かなキーを押してください！"
RELEASE_SUFFIX = "   かなキーを解除してください"
RIGHT = "        You're right！"
WRONG = "      Wrong！ Answer is"
QUESTION_BLANK = "  "
SLOW_SPEED = "60"  # letters per minute


class Failure(Exception):
    pass


def find(node, description):
    """The accessible below `node` whose description is `description`."""
    try:
        if node.description == description:
            return node
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), description)
            if found is not None:
                return found
    except Exception:
        pass
    return None


def read_text(accessible):
    """A label's text, asked of the program each time: the client library
    caches names and refreshes them only from events handled in a main loop,
    which this script does not run."""
    accessible.clearCache()
    return accessible.name or ""


def find_application(timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and "keylark" in (app.name or "").lower():
                app.setCacheMask(Atspi.Cache.NONE)
                found = [find(app, d) for d in ("main display", "status line", "speed in letters per minute",
                                                "apply the speed typed in the speed box")]
                if all(f is not None for f in found):
                    return found
        time.sleep(0.2)
    raise Failure("the main window did not appear on the accessibility bus")


class Window:
    """The main window as a user drives it: keys through xdotool, the main
    display read back over the accessibility bus as often as it answers."""

    def __init__(self, display, status):
        self.display = display
        self.status = status
        self.seen = []  # every distinct text the main display showed since the last key

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "150", *keys], check=True)

    def type_text(self, text):
        subprocess.run(["xdotool", "type", "--delay", "150", text], check=True)

    def wait_display(self, accept, what, timeout=20, missing_ok=False):
        """Polls the main display until accept(text); returns the text (None
        after the timeout when missing_ok)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            text = read_text(self.display)
            if not self.seen or self.seen[-1] != text:
                self.seen.append(text)
            if accept(text):
                return text
            time.sleep(0.01)
        if missing_ok:
            return None
        raise Failure(f"the main display never showed {what}; it showed {self.seen[-6:]!r}")

    def wait_status(self, expected, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if read_text(self.status) == expected:
                return
            time.sleep(0.05)
        raise Failure(f"the status line never showed {expected!r}; it shows {read_text(self.status)!r}")

    def answer(self, *keys, typed=None, missing_ok=False):
        """Types an answer once the question has sounded; returns the verdict.
        A verdict stays on screen while the next question sounds; when that
        one has no code ("｡"), it is gone at once, and missing_ok returns None."""
        self.wait_display(lambda t: t == QUESTION_BLANK, "a question")
        self.seen.clear()
        if typed is None:
            self.key(*keys)
        else:
            self.type_text(typed)
        return self.wait_display(lambda t: t.startswith("→"), "a verdict",
                                 timeout=3 if missing_ok else 20, missing_ok=missing_ok)


def start_lesson(win):
    win.key("alt+m", "a")  # MENU > 5:ANSWER by typing
    win.wait_status(" [*]REPEAT  Press [Enter] for quit")


def end_lesson(win):
    win.wait_display(lambda t: t == QUESTION_BLANK, "a question")
    win.key("Return")
    win.wait_status(" ")


def run(program):
    workdir = tempfile.mkdtemp(prefix="keylark-keys-")
    env = dict(os.environ, KEYLARK_AUDIO="silent", QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    proc = None
    try:
        time.sleep(0.5)
        proc = subprocess.Popen([program], cwd=workdir, env=env)
        display, status, speed_box, speed_button = find_application(30)
        window_id = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "KEYLARK"],
                                   capture_output=True, text=True, check=True).stdout.split()[0]
        win = Window(display, status)
        # A slow speed keeps each verdict on screen for the length of the
        # next question (at least half a second), long enough to be read
        # however busy the machine is.
        speed_box.queryEditableText().setTextContents(SLOW_SPEED)
        speed_button.queryAction().doAction(0)
        # No window manager: the keyboard focus is given once and stays.
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)

        win.key("alt+l", "j")  # LANG. > JAPANESE
        time.sleep(0.3)
        start_lesson(win)

        # A Latin letter for a kana: the lock message, then the same kana again.
        verdict = win.answer("a")
        if verdict != LOCK_MESSAGE:
            raise Failure(f"a Latin letter for a kana gave {verdict!r}")
        win.wait_display(lambda t: t == QUESTION_BLANK, "the kana asked again")
        print(f"Latin letter for a kana: {verdict!r}, then the same kana asked again")

        # The kana lock on: the "3" key is ｱ and is judged as a kana.
        win.key("F12")
        verdict = win.answer("3")
        if not (verdict.startswith("→ｱ" + RIGHT) or verdict.startswith("→ｱ" + WRONG)):
            raise Failure(f"ｱ typed with the kana lock gave {verdict!r}")
        print(f"ｱ with the kana lock: {verdict!r}")

        # A key whose text is a kana, with the lock off.
        win.key("F12")
        verdict = win.answer(typed="あ")
        if not (verdict.startswith("→ｱ" + RIGHT) or verdict.startswith("→ｱ" + WRONG)):
            raise Failure(f"a typed あ gave {verdict!r}")
        print(f"あ as typed text: {verdict!r}")
        end_lesson(win)

        # Only the signs ､｡｣() to answer: ､ typed with the lock until a ､ is asked.
        win.key("alt+r", "l", "0")  # RATIO > LETTERS > 0
        win.key("alt+r", "s", "m")  # RATIO > SYMBOLS > 10
        time.sleep(0.3)
        start_lesson(win)
        win.key("F12")
        locked = True
        for answer in range(50):
            keys = ["shift+comma"] if locked else ["shift+9"]
            verdict = win.answer(*keys, missing_ok=True)
            if verdict is None:
                # Followed by a "｡", which sounds nothing: its verdict was gone at once.
                if not locked:
                    win.key("F12")
                    locked = True
                continue
            if verdict == "→､" + RIGHT + "､":
                print(f"､ with the kana lock judged right at answer {answer + 1}")
                break
            if verdict == "→､" + RELEASE_SUFFIX or (not locked):
                # "(" or ")" asked: answer it without the lock, then lock again.
                win.key("F12")
                locked = not locked
            elif not verdict.startswith("→､" + WRONG):
                raise Failure(f"､ typed with the kana lock gave {verdict!r}")
        else:
            raise Failure("no ､ was asked in 50 questions")
        end_lesson(win)
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()
        bus.terminate()
        bus.wait()


if __name__ == "__main__":
    sys.exit(run(os.path.abspath(sys.argv[1])))
