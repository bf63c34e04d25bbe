# SPDX-License-Identifier: GPL-3.0-or-later
"""What the end-to-end checks share: the real program's window driven as a
user drives it (keys and clicks through xdotool), its controls read back
through the accessibility bus (AT-SPI), and what its audio output played
recorded from the private PulseAudio server that scripts/pulse-private.sh
starts (a socket of its own and one null sink, whose monitor parec records).

The program must start after the accessibility bus answers (it looks for
the bus once, at start-up) and with `PulseServer.program_env()`.
"""
import array
import os
import shutil
import subprocess
import tempfile
import threading
import time

import pyatspi
from gi.repository import Atspi
from Xlib import display as xdisplay

from window_smoke import request_close

RATE = 48000  # [Hz] of the recording
SILENCE = 1000  # the loudest sample of a silent recording (of 32767)
PULSE_PRIVATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "pulse-private.sh")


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
    which these checks do not run."""
    accessible.clearCache()
    return accessible.name or ""


def read_edit(accessible):
    """The text in an edit box."""
    accessible.clearCache()
    return accessible.queryText().getText(0, -1)


def start_bus():
    """An accessibility bus of the check's own, answering before it returns."""
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 30
    while time.time() < deadline:
        try:
            pyatspi.Registry.getDesktop(0).childCount
            return bus
        except Exception:
            time.sleep(0.2)
    bus.terminate()
    bus.wait()
    raise Failure("the accessibility bus did not start")


def find_controls(descriptions, timeout=60):
    """The program's controls with these descriptions, once all are on the bus."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and "keylark" in (app.name or "").lower():
                app.setCacheMask(Atspi.Cache.NONE)
                found = [find(app, d) for d in descriptions]
                if all(f is not None for f in found):
                    return found
        time.sleep(0.2)
    raise Failure("the main window did not appear on the accessibility bus")


def main_window_id(timeout=30):
    """The X window of the main window, once it is shown."""
    return subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "KEYLARK"],
                          capture_output=True, text=True, check=True, timeout=timeout).stdout.split()[0]


def close_window(window_id):
    """What the window's close button sends: the window manager's delete request."""
    disp = xdisplay.Display()
    request_close(disp, disp.create_resource_object("window", int(window_id)))
    disp.close()


class PulseServer:
    """The private PulseAudio server of scripts/pulse-private.sh (one null
    sink, "keylark"), its monitor recorded from the start. The recording
    keeps its own clock: each block is stamped as it arrives, and since a
    block arrives only after its last sample was played, the earliest
    (arrival - position) is when sample 0 was played. That places any moment
    of the check in the recording, however late the recorder is."""

    SINK = "keylark"

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="keylark-pulse-")
        self.server_dir = os.path.join(self.folder, "pulse")
        self.recorder = self.reader = None
        self.data = bytearray()
        self.sample0 = float("inf")  # [s, monotonic] when sample 0 was played
        self.arrived = threading.Condition()
        started = subprocess.run([PULSE_PRIVATE, "start", self.server_dir], capture_output=True, text=True,
                                 timeout=60)
        if started.returncode != 0:
            why = started.stderr.strip()
            self.stop()
            raise Failure(f"the private PulseAudio server did not start: {why}")
        self.env = dict(os.environ, PULSE_SERVER=started.stdout.strip())
        self.recorder = subprocess.Popen(["parec", f"--device={self.SINK}.monitor", "--format=s16le",
                                          f"--rate={RATE}", "--channels=1", "--raw", "--latency-msec=10"],
                                         stdout=subprocess.PIPE, env=self.env)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        with self.arrived:
            if not self.arrived.wait_for(lambda: self.data or self.recorder.poll() is not None, timeout=20) \
                    or not self.data:
                self.stop()
                raise Failure("parec recorded nothing from the private server's sink")

    def _read(self):
        fd = self.recorder.stdout.fileno()
        while True:
            block = os.read(fd, 4096)
            now = time.monotonic()
            with self.arrived:
                if block:
                    self.data += block
                    self.sample0 = min(self.sample0, now - len(self.data) // 2 / RATE)
                self.arrived.notify_all()
            if not block:
                return

    def program_env(self):
        env = dict(self.env, PULSE_SINK=self.SINK)
        env.pop("KEYLARK_AUDIO", None)
        return env

    def recorded_frames(self):
        """How many frames the recording holds so far."""
        with self.arrived:
            return len(self.data) // 2

    def frame_at(self, moment):
        """The frame of the recording played at `moment` [s, time.monotonic()]."""
        with self.arrived:
            return max(0, int((moment - self.sample0) * RATE))

    def samples(self, first_frame=0, end_frame=None):
        """The recording from `first_frame` on (up to `end_frame`), as 16-bit samples."""
        samples = array.array("h")
        with self.arrived:
            data = bytes(self.data[first_frame * 2: None if end_frame is None else end_frame * 2])
        samples.frombytes(data[: len(data) // 2 * 2])
        return samples

    def wait_recorded(self, moment, timeout=20):
        """Waits until the recording holds what was played up to `moment`;
        returns the frame played then."""
        def reached():
            return len(self.data) // 2 >= int((moment - self.sample0) * RATE)
        with self.arrived:
            if not self.arrived.wait_for(reached, timeout=timeout):
                raise Failure(f"the recording did not reach the moment asked for within {timeout} s "
                              f"(it holds {len(self.data) / 2 / RATE:.2f} s)")
        return self.frame_at(moment)

    def wait_quiet(self, moment, seconds, timeout=20):
        """Waits until the recording holds what was played up to `moment` and
        ends in `seconds` of silence (its last mark is over)."""
        def quiet():
            frames = len(self.data) // 2
            if frames < int((moment - self.sample0) * RATE) + int(seconds * RATE):
                return False
            tail = array.array("h")
            tail.frombytes(bytes(self.data[(frames - int(seconds * RATE)) * 2:]))
            return all(-SILENCE <= s <= SILENCE for s in tail)
        with self.arrived:
            if not self.arrived.wait_for(quiet, timeout=timeout):
                raise Failure(f"the recording never fell silent for {seconds} s within {timeout} s")

    def stop(self):
        if self.recorder is not None:
            self.recorder.terminate()
            self.recorder.wait()
            self.reader.join()
            self.recorder.stdout.close()
        subprocess.run([PULSE_PRIVATE, "stop", self.server_dir], timeout=60, check=False)
        shutil.rmtree(self.folder, ignore_errors=True)


class Window:
    """The main window as a user drives it: keys and clicks through xdotool,
    the main display read back over the accessibility bus as often as it
    answers."""

    def __init__(self, display, status):
        self.display = display
        self.status = status
        self.seen = []  # every distinct text the main display showed since the last key
        self.shown_at = None  # [s, time.monotonic()] when wait_display last saw its text

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "150", *keys], check=True)

    def type_text(self, text):
        subprocess.run(["xdotool", "type", "--delay", "150", text], check=True)

    def click(self, accessible):
        """A left click in the middle of a control, where it is on the screen."""
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
                        "click", "1"], check=True)

    def wait_display(self, accept, what, timeout=20, missing_ok=False):
        """Polls the main display until accept(text); returns the text (None
        after the timeout when missing_ok) and notes when it was seen."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            text = read_text(self.display)
            if not self.seen or self.seen[-1] != text:
                self.seen.append(text)
            if accept(text):
                self.shown_at = time.monotonic()
                return text
            time.sleep(0.01)
        if missing_ok:
            return None
        raise Failure(f"the main display never showed {what}; it showed {self.seen[-6:]!r}")

    def wait_checked(self, accessible, what, timeout=20):
        """Waits until an option button or check box is checked."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            accessible.clearCache()
            if accessible.getState().contains(pyatspi.STATE_CHECKED):
                return
            time.sleep(0.05)
        raise Failure(f"{what} was never checked")

    def wait_status(self, expected, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if read_text(self.status) == expected:
                return
            time.sleep(0.05)
        raise Failure(f"the status line never showed {expected!r}; it shows {read_text(self.status)!r}")


def marks(samples, threshold, merge_gap):
    """(start, end) sample indices of the runs above threshold, runs closer
    than merge_gap samples joined (the tone's own zero crossings)."""
    runs = []
    start = last = None
    for i, s in enumerate(samples):
        if s > threshold or s < -threshold:
            if start is None:
                start = i
            elif i - last > merge_gap:
                runs.append((start, last))
                start = i
            last = i
    if start is not None:
        runs.append((start, last))
    return runs


def heard_marks(samples, unit):
    """The marks of a recording keyed at `unit` [s]: silences shorter than
    0.4 unit inside a mark are the output's own hiccups on a busy machine,
    not gaps (which last a unit or more), and blips under 0.3 unit no mark."""
    peak = max((abs(x) for x in samples), default=0)
    if peak < SILENCE:
        return []
    found = marks(samples, peak * 0.3, int(RATE * 0.4 * unit))
    return [(a, b) for a, b in found if (b - a) / RATE > 0.3 * unit]


def characters(found, unit):
    """The patterns of the characters in these marks, in order: marks closer
    than two units belong to one character, and a gap over five units is a
    word space (" ")."""
    patterns, pattern, previous_end = [], "", None
    for start, end in found:
        if previous_end is not None and (start - previous_end) / RATE > 2 * unit:
            patterns.append(pattern)
            if (start - previous_end) / RATE > 5 * unit:
                patterns.append(" ")
            pattern = ""
        pattern += "." if (end - start) / RATE < 2 * unit else "-"
        previous_end = end
    if pattern:
        patterns.append(pattern)
    return patterns


def tone_hz(samples, found):
    """The tone's frequency over these marks: half-periods counted between
    the first and the last zero crossing in the middle of each mark (its
    edges left out)."""
    half_periods = frames = 0
    for start, end in found:
        margin = (end - start) // 4
        part = samples[start + margin:end - margin]
        crossings = [i for i, (a, b) in enumerate(zip(part, part[1:])) if (a < 0) != (b < 0)]
        if len(crossings) > 2:
            half_periods += len(crossings) - 1
            frames += crossings[-1] - crossings[0]
    return half_periods / 2 / (frames / RATE) if frames else 0.0
