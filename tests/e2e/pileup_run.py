#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""PILEUP in the real window, with the stations drawn from a fixed seed
(KEYLARK_PILEUP_SEED, for tests): every run of the same seed, worked the
same way, is called by the same stations. MENU > PILEUP, the form and the
call accepted as they come; F1 sends the learner's CQ, which is decoded from
a recording of what the audio output played (a private PulseAudio server
with a null sink, parec) with the checks' own International code table.

Run 1: F1, then Esc: the result lists the stations that called, not worked.
Run 2: F1, the first of them typed with Enter, an exchange guessed, Enter
(TU), Esc: the result lists that QSO, and beside an exchange that was wrong
what the station really sent.
Run 3: the same with that exchange: the QSO is right. Every run and QSO is
in keylark.db.

Usage: pileup_run.py PROGRAM   (under xvfb-run and dbus-run-session)
"""
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from morse_codes import INTERNATIONAL, decoder  # noqa: E402
from window_smoke import stop_program  # noqa: E402
from desktop_session import (RATE, Failure, PulseServer, Window, characters, find_controls, heard_marks,  # noqa: E402
                             main_window_id, read_text, start_bus)

SEED = "20270104"
OWN_CALL = "K1KLK"  # the Japanese edition aside, the call the form offers first
UNIT = 6.0 / 100    # [s] at the speed box's 100 letters per minute
CQ_SECONDS = 9      # [s] "CQ TEST K1KLK" at that speed, and a little more
NOT_WORKED = re.compile(r"Calling, not worked: ([A-Z0-9/ ]+)")


def heard_text(pulse, first_frame, seconds):
    """What the recording holds from first_frame for `seconds`, decoded."""
    codes = decoder(INTERNATIONAL)
    samples = pulse.samples(first_frame, first_frame + int(seconds * RATE))
    return "".join(" " if p == " " else codes.get(p, "#") for p in characters(heard_marks(samples, UNIT), UNIT))


def start_run(win, window_id):
    """MENU > PILEUP, the form and the call box accepted as they are."""
    time.sleep(2)  # the form, its first field focused
    win.key("Return")
    time.sleep(1.5)  # the call box
    win.key("Return")
    time.sleep(0.5)
    # No window manager gives the main window the keyboard back.
    subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
    deadline = time.time() + 20
    while not read_text(win.status).startswith(" PILEUP  " + OWN_CALL):
        if time.time() > deadline:
            raise Failure(f"the run never began; the status line shows {read_text(win.status)!r}")
        time.sleep(0.05)


def end_run(win):
    win.key("Escape")
    shown = win.wait_display(lambda t: "QSOs in " in t and "(ended by Esc)" in t, "the run's result")
    return shown.replace("\r\n", "\n").replace("\r", "\n")


def run(program):
    workdir = tempfile.mkdtemp(prefix="keylark-pileup-")
    bus = start_bus()
    pulse = proc = None
    try:
        pulse = PulseServer()
        env = dict(pulse.program_env(), QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   KEYLARK_PILEUP_SEED=SEED)
        proc = subprocess.Popen([program], cwd=workdir, env=env)
        display, status = find_controls(("main display", "status line"))
        window_id = main_window_id()
        win = Window(display, status)
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)

        win.key("alt+m", "e")  # MENU > PILEUP
        start_run(win, window_id)
        since = pulse.frame_at(time.monotonic())
        win.key("F1")
        time.sleep(CQ_SECONDS)
        cq = heard_text(pulse, since, CQ_SECONDS)
        print(f"heard after F1: {cq!r}")
        if not cq.startswith("CQ TEST " + OWN_CALL):
            raise Failure(f"F1 did not send the CQ: the recording holds {cq!r}")
        time.sleep(3)  # the stations' calls
        result = end_run(win)
        print(result)
        found = NOT_WORKED.search(result)
        if not found:
            raise Failure(f"no station listed as calling: {result!r}")
        call = found.group(1).split()[0]

        exchange = "599 1"
        runs = 1
        for attempt in (1, 2):
            runs += 1
            win.key("n")  # a new run, of the same stations
            start_run(win, window_id)
            win.key("F1")
            time.sleep(CQ_SECONDS + 3)
            win.type_text(call.lower())
            win.key("Return")
            time.sleep(6)  # the call and the exchange sent, the station's exchange
            win.type_text(exchange)
            win.key("Return")
            time.sleep(3)  # TU
            result = end_run(win)
            print(result)
            qso = re.search(r"^ 1 (\S+) +(.+?)  +(right|busted exchange|busted call|not in log)(?:  \(sent (\S+) (.+)\))?$",
                            result, re.M)
            if not qso or qso.group(1) != call:
                raise Failure(f"the QSO with {call} is not listed: {result!r}")
            if qso.group(3) == "right":
                if not result.startswith("1 QSOs in ") or "   1 right   " not in result.split("\n")[0]:
                    raise Failure(f"the figures do not count the QSO right: {result!r}")
                print(f"{call} logged right at attempt {attempt}")
                break
            if attempt == 2 or qso.group(3) != "busted exchange" or qso.group(4) != call:
                raise Failure(f"the QSO with {call} was judged {qso.group(3)!r}: {result!r}")
            exchange = qso.group(5)
        win.key("Return")  # leaves PILEUP
        win.wait_status(" ")
        if "call=" + OWN_CALL not in open(os.path.join(workdir, "pileup.ini"), encoding="ascii").read():
            raise Failure("pileup.ini does not keep the call")
        db = sqlite3.connect(os.path.join(workdir, "keylark.db"))
        kept = db.execute("SELECT COUNT(*), SUM(logged) FROM pileup_runs").fetchone()
        last = db.execute("SELECT call, verdict FROM pileup_qsos ORDER BY id DESC LIMIT 1").fetchone()
        db.close()
        if kept != (runs, runs - 1) or last is None or last[1] != "right" or bytes(last[0]).decode() != call:
            raise Failure(f"keylark.db keeps {kept!r} runs and QSOs, the last {last!r}")
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        stop_program(proc, workdir)
        if pulse is not None:
            pulse.stop()
        bus.terminate()


if __name__ == "__main__":
    sys.exit(run(sys.argv[1]))
