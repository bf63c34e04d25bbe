#!/usr/bin/python3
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

The kana's code and its key are read from the program's own tables in the
source tree (morse/code_table.cpp, platform/qt/keyboard.cpp). The lesson is
run at 60 letters per minute so that a verdict stays on screen long enough
to be read on a busy machine.

Usage: answer_keys.py PROGRAM   (under xvfb-run and dbus-run-session)
"""
import array
import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi
from Xlib import X, display as xdisplay
from Xlib.ext import xtest

sys.dont_write_bytecode = True  # nothing written into the source tree
SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "bench"))
from speed_test_recorded import marks  # noqa: E402  the marks of a recording, found as the speed test finds them

LOCK_MESSAGE = "→A   かなキーを押してください！"
RIGHT = "        You're right！"
WRONG = "      Wrong！ Answer is"
QUESTION_BLANK = "  "
SLOW_SPEED = "60"  # letters per minute
UNIT = 8.4 / 84     # [s] one unit at 60 letters per minute (tempo 84)
RATE = 48000        # [Hz] of the recording
SINK = "keylark_keys"
SHIFT_KEYCODE = 50  # the left Shift key (X key code)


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


def wait_for_bus(timeout):
    """The accessibility bus must answer before the program starts: the
    program looks for it once, at start-up."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            pyatspi.Registry.getDesktop(0).childCount
            return
        except Exception:
            time.sleep(0.2)
    raise Failure("the accessibility bus did not start")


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



def kana_codes(source_dir):
    """Pattern -> kana, from the code table's rows for the half-width kana."""
    text = open(os.path.join(source_dir, "morse/code_table.cpp"), encoding="utf-8").read()
    codes = {}
    for kana, pattern in re.findall(r'\{"([\uff66-\uff9d])", (?:Any|Ja), P, "([.-]+)"\}', text):
        codes.setdefault(pattern, kana)
    return codes


def kana_keys(source_dir):
    """Kana -> (X key code, shifted), from the JIS kana layout of the kana lock."""
    text = open(os.path.join(source_dir, "platform/qt/keyboard.cpp"), encoding="utf-8").read()
    keys = {}
    for position, kana, shifted in re.findall(r'\{(\d+), Qt::Key_\w+, Qt::Key_\w+, "([^"]+)", "([^"]*)"\}', text):
        keys.setdefault(kana, (int(position) + 8, False))
        if shifted:
            keys.setdefault(shifted, (int(position) + 8, True))
    return keys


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


def characters_heard(raw_path):
    """The patterns of the characters in the recording, in order: marks
    closer than two units belong to one character."""
    samples = array.array("h")
    with open(raw_path, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 2 * 2])
    peak = max((abs(x) for x in samples), default=0)
    if peak < 1000:
        return []
    # Silences shorter than 0.4 unit inside a mark are the output's own
    # hiccups on a busy machine, not gaps (which last a unit or more).
    found = [(a, b) for a, b in marks(samples, peak * 0.3, int(RATE * 0.4 * UNIT)) if (b - a) / RATE > 0.3 * UNIT]
    patterns, pattern, previous_end = [], "", None
    for start, end in found:
        if previous_end is not None and (start - previous_end) / RATE > 2 * UNIT:
            patterns.append(pattern)
            pattern = ""
        pattern += "." if (end - start) / RATE < 2 * UNIT else "-"
        previous_end = end
    if pattern:
        patterns.append(pattern)
    return patterns


class PulseServer:
    """A PulseAudio server of its own: a private socket and one null sink,
    whose monitor parec records."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="keylark-pulse-")
        socket = os.path.join(self.folder, "native")
        self.env = dict(os.environ, PULSE_SERVER=f"unix:{socket}")
        self.server = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             f"--log-target=file:{self.folder}/server.log",
             f"--load=module-null-sink sink_name={SINK} rate={RATE} channels=1",
             f"--load=module-native-protocol-unix auth-anonymous=1 socket={socket}"], env=self.env)
        for _ in range(100):
            if subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        else:
            raise Failure("the private PulseAudio server did not start")
        self.raw = os.path.join(self.folder, "heard.raw")
        self.recorder = subprocess.Popen(["parec", "-d", SINK + ".monitor", "--format=s16le", f"--rate={RATE}",
                                          "--channels=1", "--latency-msec=10", self.raw], env=self.env)

    def program_env(self):
        env = dict(self.env, PULSE_SINK=SINK)
        env.pop("KEYLARK_AUDIO", None)
        return env

    def stop(self):
        for process in (self.recorder, self.server):
            process.terminate()
            process.wait()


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

    def answer(self, *keys, typed=None, missing_ok=False, pause=0.0):
        """Types an answer once the question has sounded; returns the verdict.
        A verdict stays on screen while the next question sounds; when that
        one has no code ("｡"), it is gone at once, and missing_ok returns None."""
        self.wait_display(lambda t: t == QUESTION_BLANK, "a question")
        self.seen.clear()
        time.sleep(pause)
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


def run(program, source_dir):
    codes, keys = kana_codes(source_dir), kana_keys(source_dir)
    if len(codes) < 48 or "ｱ" not in keys:
        raise SystemExit("FAIL: the code table or the kana layout was not found in " + source_dir)
    workdir = tempfile.mkdtemp(prefix="keylark-keys-")
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pulse = proc = None
    try:
        pulse = PulseServer()
        wait_for_bus(30)
        env = dict(pulse.program_env(), QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        proc = subprocess.Popen([program], cwd=workdir, env=env)
        display, status, speed_box, speed_button = find_application(60)
        window_id = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "KEYLARK"],
                                   capture_output=True, text=True, check=True).stdout.split()[0]
        win = Window(display, status)
        # A slow speed keeps each verdict on screen for the length of the
        # next question (at least 0.4 s), long enough to be read however busy
        # the machine is.
        speed_box.queryEditableText().setTextContents(SLOW_SPEED)
        speed_button.queryAction().doAction(0)
        # No window manager: the keyboard focus is given once and stays.
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)

        win.key("alt+l", "j")  # LANG. > JAPANESE
        time.sleep(0.3)
        start_lesson(win)

        # A Latin letter for a kana: the lock message, then the same kana again.
        # The question is shown as soon as its last mark is heard; the key
        # waits a little so that the refusal's beep stays apart from it in
        # the recording.
        verdict = win.answer("a", pause=0.5)
        if verdict != LOCK_MESSAGE:
            raise Failure(f"a Latin letter for a kana gave {verdict!r}")
        win.wait_display(lambda t: t == QUESTION_BLANK, "the kana asked again")
        time.sleep(0.5)  # the recorder's last buffers
        # The question as it was first heard (the second time the refusal's
        # beep sounds over its beginning).
        heard = characters_heard(pulse.raw)
        if len(heard) < 2 or heard[0] not in codes:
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
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()
        if pulse is not None:
            pulse.stop()
        bus.terminate()
        bus.wait()


if __name__ == "__main__":
    sys.exit(run(os.path.abspath(sys.argv[1]), SOURCE_DIR))
