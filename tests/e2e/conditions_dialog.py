#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""MENU > OPTION > CONDITIONS in the real window, driven from the keyboard
as a user would, its fields read back over the accessibility bus (AT-SPI),
what the audio output played recorded from a private PulseAudio null sink.
The working folder holds a para.ini and no cond.ini at first.

First run: Alt+M, O, N opens the dialog; every field is named for a screen
reader by its caption (a list box too, not by its choice) and shows its
default; Tab goes field by field, then to OK, then to Cancel, each reported
focused with its name. The effective speed, the noise, the filter and
"Show the text" are set from the keyboard and Enter is OK: cond.ini holds
them as text, and para.ini is byte for byte as it was. The close box ends
the program. A screenshot of the dialog is left in the artifact folder.

Second run: the dialog shows the values set; a field changed and Esc leave
cond.ini as it was. "3:LEARN LETTERS" over the ten digits (RATIO: letters 0,
numbers 1) is played in AUTO with the text shown after the play: the
display stays blank while the recording holds the digits, then shows them
whole, as they were heard (decoded with the checks' own code table,
tests/support), until the "PAUSE" box is closed (in AUTO mode a play
otherwise ends without a box, and the display is cleared at once); the
noise between the marks lies about the ratio set under the tone.

Third run: a cond.ini whose noise value is out of range starts with one
box that says so, the noise off and the other values as the file has them.

Usage: conditions_dialog.py PROGRAM ARTIFACT_DIR
                                       (under xvfb-run and dbus-run-session)
"""
import math
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from morse_codes import INTERNATIONAL, decoder  # noqa: E402
from window_smoke import stop_program  # noqa: E402
from desktop_session import (RATE, Failure, PulseServer, Window, characters, close_window, find_controls,  # noqa: E402
                             heard_marks, main_window_id, read_text, start_bus)

PARA_INI = b" 140 \r\n 33 \r\n"  # 100 letters per minute, the default tone
UNIT = 8.4 / 140                 # [s] one unit at the character speed of tempo 140
# The dialog's fields in their Tab order: the name a screen reader gives,
# and what the field shows on a fresh start.
DEFAULTS = (
    ("Effective speed", "off"),
    ("Extra word space", "0 units"),
    ("Rise and fall time", "5 ms"),
    ("Noise", "off"),
    ("Receiver filter", "2400 Hz"),
    ("Fading depth", "off"),
    ("Fading period", "10 s"),
    ("Other stations", "0"),
    ("Static crashes", "off"),
    ("Static strength", "6 dB"),
    ("Show the text", "as heard"),
)
SET = {"Effective speed": "90 letters/min", "Noise": "20 dB SNR", "Receiver filter": "500 Hz",
       "Show the text": "after the play"}
COND_INI = (b"effective_lpm=90\nword_space=0\nrise_ms=5\nsnr=20\nfilter=500\nqsb_depth=0\nqsb_period=10\n"
            b"qrm=0\nqrn_rate=0\nqrn_strength=6\nshow_text=after the play\n")
DAMAGED = COND_INI.replace(b"snr=20", b"snr=99")
DAMAGED_NOTE = 'cond.ini: "snr=99" could not be used; that value starts from its default.'
SNR_DB = 20               # the noise set, through the 500 Hz filter set
SNR_TOLERANCE_DB = 3      # the filter's skirts and the marks' edges
DIGITS = "0123456789"
BLANK = (" ", "")  # the display before and during a play shown after it
STARTED = []      # every run's process, killed at the end if it still runs


class Program:
    """One run of the program in the working folder, on the accessibility bus."""

    def __init__(self, program, pulse, workdir, focus=True):
        env = dict(pulse.program_env(), QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.proc = subprocess.Popen([program], cwd=workdir, env=env)
        STARTED.append(self.proc)
        display, status, self.mode, self.start = find_controls(
            ("main display", "status line", "lesson mode", "start the lesson"))
        self.window_id = main_window_id()
        if focus:  # no window manager: the keyboard is given once and stays
            subprocess.run(["xdotool", "windowfocus", "--sync", self.window_id], check=True)
        self.win = Window(display, status)
        self.app = None

    def application(self):
        if self.app is None:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and "keylark" in (app.name or "").lower():
                    app.setCacheMask(Atspi.Cache.NONE)
                    self.app = app
        return self.app

    def focused_window(self):
        focus = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip()
        name = subprocess.run(["xdotool", "getwindowname", focus], capture_output=True, text=True).stdout.strip()
        return focus, name

    def wait_box(self, with_fields, timeout=20):
        """The shown top-level "CONDITIONS" window that has the keyboard: the
        dialog (with its fields) or the program's note box (without)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            focus, name = self.focused_window()
            if focus != self.window_id and name == "CONDITIONS":
                app = self.application()
                for i in range(app.childCount if app else 0):
                    top = app.getChildAtIndex(i)
                    try:
                        if top.name != "CONDITIONS" or not top.getState().contains(pyatspi.STATE_SHOWING):
                            continue
                        if bool(fields_of(top)) == with_fields:
                            return top
                    except Exception:
                        pass
            time.sleep(0.05)
        raise Failure(f"no {'dialog' if with_fields else 'note box'} titled CONDITIONS took the keyboard")

    def wait_closed(self, box, what, timeout=20):
        """Waits until `box` is no longer shown, then gives the main window
        the keyboard (there is no window manager to give it back)."""
        deadline = time.time() + timeout
        while True:
            try:
                box.clearCache()
                if not box.getState().contains(pyatspi.STATE_SHOWING):
                    break
            except Exception:
                break  # gone from the bus
            if time.time() > deadline:
                raise Failure(f"the box stayed open after {what}")
            time.sleep(0.05)
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window_id], check=True)

    def open_dialog(self):
        self.win.key("alt+m", "o", "n")  # MENU > OPTION(&O)... > CONDITIONS(&N)
        return self.wait_box(with_fields=True)

    def wait_mode(self, expected, timeout=20):
        deadline = time.time() + timeout
        while read_text(self.mode) != expected:
            if time.time() > deadline:
                raise Failure(f"the lesson mode shows {read_text(self.mode)!r}, not {expected!r}")
            time.sleep(0.05)

    def end(self):
        """The close box: the program ends with exit code 0."""
        close_window(self.window_id)
        try:
            code = self.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end when its window was closed")
        if code != 0:
            raise Failure(f"the program ended with exit code {code}")


def wait_focused_name(main_id, title, timeout=20):
    """Waits until a box titled `title` has the keyboard."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        focus = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip()
        name = subprocess.run(["xdotool", "getwindowname", focus], capture_output=True, text=True).stdout.strip()
        if focus and focus != main_id and name == title:
            return
        time.sleep(0.05)
    raise Failure(f"no box titled {title!r} took the keyboard")


def gaps_of(found):
    """The silences between these marks, a unit clear of each mark's edges."""
    margin = int(RATE * UNIT)
    return [(a[1] + margin, b[0] - margin) for a, b in zip(found, found[1:]) if b[0] - a[1] > 3 * margin]


def rms_in(samples, spans):
    total = count = 0
    for start, end in spans:
        total += sum(x * x for x in samples[start:end])
        count += max(0, end - start)
    return math.sqrt(total / count) if count else 0.0


def fields_of(dialog):
    """The dialog's spin boxes and list boxes, in their order."""
    roles = (pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_COMBO_BOX)
    return [dialog.getChildAtIndex(i) for i in range(dialog.childCount)
            if dialog.getChildAtIndex(i).getRole() in roles]


def spoken_name(field):
    """The name a screen reader gives a field: its caption, for a list box
    too (not its current choice)."""
    field.clearCache()
    return field.name


def shown_value(field):
    """What a field shows: a spin box's text, a list box's choice (its text)."""
    field.clearCache()
    return field.queryText().getText(0, -1)


def focused_in(top):
    """The name and role of the object under `top` that has the keyboard."""
    stack = [top]
    while stack:
        node = stack.pop()
        try:
            node.clearCache()
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return node.name, node.getRoleName()
            stack.extend(node.getChildAtIndex(i) for i in range(node.childCount))
        except Exception:
            pass  # gone while looked at
    return None


def check_tab_order(run, dialog, fields):
    """Tab from the first field goes field by field, then to OK, then to
    Cancel, then back to the first field, each named as it is reached."""
    expected = [(name, fields[name].getRoleName()) for name, _ in DEFAULTS]
    expected = expected[1:] + [("OK", "push button"), ("Cancel", "push button"), expected[0]]
    at = focused_in(dialog)
    if at != (DEFAULTS[0][0], fields[DEFAULTS[0][0]].getRoleName()):
        raise Failure(f"the dialog opens with {at!r} focused, not its first field")
    reached = []
    for _ in expected:
        run.win.key("Tab")
        deadline = time.time() + 5
        while (now := focused_in(dialog)) == at and time.time() < deadline:
            time.sleep(0.05)
        reached.append(now)
        at = now
    if reached != expected:
        raise Failure(f"Tab reached {reached!r}, not {expected!r}")
    print("Tab order: " + ", ".join(name for name, _ in reached))


def check_dialog(dialog, expected, what):
    """Every field named for a screen reader, with a description, showing `expected`."""
    fields = fields_of(dialog)
    seen = [(spoken_name(f), shown_value(f)) for f in fields]
    if seen != list(expected):
        raise Failure(f"{what}: the dialog shows {seen!r}, not {list(expected)!r}")
    undescribed = [name for (name, _), f in zip(seen, fields) if not f.description]
    if undescribed:
        raise Failure(f"fields without a description: {undescribed!r}")
    return dict(zip((name for name, _ in seen), fields))


def with_values(values):
    return tuple((name, values.get(name, shown)) for name, shown in DEFAULTS)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def wait_file(path, accept, what, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path) and accept(read(path)):
            return
        time.sleep(0.05)
    raise Failure(f"{what}: {os.path.basename(path)} holds {read(path) if os.path.exists(path) else None!r}")


def first_run(program, pulse, workdir, artifacts):
    run = Program(program, pulse, workdir)
    dialog = run.open_dialog()
    fields = check_dialog(dialog, DEFAULTS, "on a fresh start")
    check_tab_order(run, dialog, fields)
    run.win.key("alt+e", "ctrl+a")
    run.win.type_text("90")
    run.win.key("alt+n", "ctrl+a")
    run.win.type_text(str(SNR_DB))
    run.win.key("alt+f", "Up")    # 2400 -> 500 Hz
    run.win.key("alt+h", "Down")  # as heard -> after the play
    deadline = time.time() + 10
    while shown_value(fields["Show the text"]) != "after the play" and time.time() < deadline:
        time.sleep(0.05)
    check_dialog(dialog, with_values(SET), "with the values typed")
    subprocess.run(["import", "-window", "root", os.path.join(artifacts, "conditions_dialog.png")], check=False)
    run.win.key("Return")  # OK
    run.wait_closed(dialog, "OK")
    cond = os.path.join(workdir, "cond.ini")
    wait_file(cond, lambda b: b == COND_INI, "after OK")
    if read(os.path.join(workdir, "para.ini")) != PARA_INI:
        raise Failure(f"OK changed para.ini: {read(os.path.join(workdir, 'para.ini'))!r}")
    print(f"OK wrote cond.ini:\n{COND_INI.decode()}para.ini unchanged")
    run.end()


def second_run(program, pulse, workdir, codes):
    run = Program(program, pulse, workdir)
    cond = os.path.join(workdir, "cond.ini")
    before = os.stat(cond)
    dialog = run.open_dialog()
    fields = check_dialog(dialog, with_values(SET), "after a restart")
    run.win.key("alt+w", "Up")  # Extra word space 0 -> 1
    deadline = time.time() + 10
    while shown_value(fields["Extra word space"]) != "1 units":
        if time.time() > deadline:
            raise Failure(f"Up in the word space shows {shown_value(fields['Extra word space'])!r}")
        time.sleep(0.05)
    run.win.key("Escape")  # Cancel
    run.wait_closed(dialog, "Esc")
    after = os.stat(cond)
    if read(cond) != COND_INI or (after.st_ino, after.st_mtime_ns) != (before.st_ino, before.st_mtime_ns):
        raise Failure(f"Esc rewrote cond.ini: {read(cond)!r}")
    print("Esc left cond.ini as it was")

    # The ten digits, each once, with the text shown after the play, in
    # AUTO (as started): the "PAUSE" box that ends a play copied by head
    # holds the text until it is closed.
    run.win.key("alt+r", "n", "1")  # RATIO > NUMBERS > 1
    run.win.key("alt+r", "l", "0")  # RATIO > LETTERS > 0
    run.win.key("alt+m", "l")       # MENU > 3:LEARN LETTERS
    run.wait_mode(" 3:LEARN LETTERS")
    first_frame = pulse.recorded_frames()
    run.win.seen.clear()
    run.win.click(run.start)
    shown = run.win.wait_display(lambda t: t not in BLANK, "the text after the play", timeout=60)
    blank_until = run.win.shown_at
    if any(t not in BLANK for t in run.win.seen[:-1]):
        raise Failure(f"the display showed {run.win.seen!r} during a play shown after it")
    samples = pulse.samples(first_frame, pulse.wait_recorded(blank_until))
    found = heard_marks(samples, UNIT)
    heard = "".join(codes.get(p, "#") for p in characters(found, UNIT) if p != " ")
    tone, noise = rms_in(samples, found), rms_in(samples, gaps_of(found))
    print(f"blank while the recording held {heard!r}; then shown {shown!r}")
    heard_snr = 20 * math.log10(tone / max(noise, 1.0))
    print(f"level in the marks {tone:.0f}, between them {noise:.0f}: {heard_snr:.1f} dB")
    if sorted(shown) != sorted(DIGITS):
        raise Failure(f"the display shows {shown!r} after the play, not the ten digits")
    if heard != shown:  # no opening or closing signal in this mode
        raise Failure(f"the recording held {heard!r} before the display showed {shown!r}")
    # Through a filter as wide as the band the ratio is defined in, the
    # noise between the marks lies the ratio set under the tone.
    if abs(heard_snr - SNR_DB) > SNR_TOLERANCE_DB:
        raise Failure(f"the noise between the marks is {heard_snr:.1f} dB under the tone, not {SNR_DB} dB")
    wait_focused_name(run.window_id, "PAUSE")
    run.win.key("Return")  # "Are you ready？": the display is cleared when it is closed
    run.win.wait_display(lambda t: t in BLANK, "the display cleared after the PAUSE box", timeout=10)
    run.end()


def third_run(program, pulse, workdir):
    cond = os.path.join(workdir, "cond.ini")
    with open(cond, "wb") as f:
        f.write(DAMAGED)
    run = Program(program, pulse, workdir, focus=False)  # the note box takes it
    box = run.wait_box(with_fields=False)
    texts = [box.getChildAtIndex(i).name for i in range(box.childCount)
             if box.getChildAtIndex(i).getRole() == pyatspi.ROLE_LABEL]
    print(f"note box: {texts!r}")
    if DAMAGED_NOTE not in texts:
        raise Failure(f"the note box says {texts!r}, not {DAMAGED_NOTE!r}")
    run.win.key("Return")
    run.wait_closed(box, "Enter on the note")
    # A second note would hold the keyboard: the menu would not open.
    dialog = run.open_dialog()
    check_dialog(dialog, with_values(dict(SET, Noise="off")), "from the damaged file")
    run.win.key("Escape")
    run.wait_closed(dialog, "Esc")
    if read(cond) != DAMAGED:
        raise Failure(f"starting rewrote cond.ini: {read(cond)!r}")
    run.end()


def main():
    program, artifacts = (os.path.abspath(a) for a in sys.argv[1:3])
    os.makedirs(artifacts, exist_ok=True)
    codes = decoder(INTERNATIONAL)
    workdir = tempfile.mkdtemp(prefix="keylark-conditions-")
    with open(os.path.join(workdir, "para.ini"), "wb") as f:
        f.write(PARA_INI)
    bus = start_bus()
    pulse = None
    try:
        pulse = PulseServer()
        started = time.monotonic()
        first_run(program, pulse, workdir, artifacts)
        second_run(program, pulse, workdir, codes)
        third_run(program, pulse, workdir)
        if read(os.path.join(workdir, "para.ini")) != PARA_INI:
            raise Failure(f"para.ini changed: {read(os.path.join(workdir, 'para.ini'))!r}")
        print(f"three runs in {time.monotonic() - started:.0f} s")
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
