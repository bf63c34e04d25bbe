#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Decodes WAV files with fldigi's CW receiver, headless.

fldigi has no file input that can be driven from outside, so each file is
played in real time (paplay) into a private PulseAudio server's null sink
(scripts/pulse-private.sh) whose monitor is fldigi's capture, and the received
text is read back over fldigi's XML-RPC server. fldigi runs under an Xvfb
display of its own, with a fresh configuration folder, so nothing from this
machine's own setup leaks in. Several instances run side by side (each with
its own sound server, folder and XML-RPC port) since every file takes its own
length to play.

Settings (the CW receiver as fldigi's manual describes it, at the signal's
speed and pitch):
  defaults  a fresh install in CW: transmit speed (where the speed tracking
            starts) set to the signal's, carrier on its tone, the 150 Hz
            FFT filter, tracking on, the squelch and AFC as installed (on)
  matched   the same with the "Matched" filter (its width set by the speed)
            and the squelch off (the signal is unbroken)

  fldigi_decode.py --wpm 20 --carrier 698 --settings defaults,matched \
      [--warmup WAV] WAV...

A started fldigi misses the first word it hears (its speed tracking and
threshold settle on the first marks): --warmup plays a file to each instance
first, as a receiver would have heard the station before the text.

Prints one line per file and setting: WAV, TAB, setting, TAB, the text.
"""
import argparse
import os
import pathlib
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import xmlrpc.client

HERE = pathlib.Path(__file__).resolve().parent
PULSE = HERE.parent / "scripts" / "pulse-private.sh"
SETTINGS = {"defaults": {"matched": False, "squelch": True},
            "matched": {"matched": True, "squelch": False}}


def start_xvfb():
    """An X display of our own: its process and its name."""
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        proc.kill()
        sys.exit("fldigi_decode.py: Xvfb did not start")
    return proc, ":" + number


def wait_for(server, proc, log):
    for _ in range(300):
        if proc.poll() is not None:
            raise RuntimeError(f"fldigi ended at start (see {log})")
        try:
            server.fldigi.version()
            return
        except (OSError, xmlrpc.client.Error):
            time.sleep(0.1)
    raise RuntimeError(f"fldigi's XML-RPC server did not answer (see {log})")


class Instance:
    """One fldigi with its own sound server, configuration and port."""

    def __init__(self, work, number, display, setting, wpm, carrier):
        self.dir = work / f"fldigi{number}"
        (self.dir / "config").mkdir(parents=True)
        (self.dir / "home").mkdir()
        self.pulse_dir = self.dir / "pulse"
        self.pulse = subprocess.check_output([str(PULSE), "start", str(self.pulse_dir)],
                                             text=True).strip()
        self.env = dict(os.environ, PULSE_SERVER=self.pulse, DISPLAY=display)
        subprocess.check_call(["pactl", "set-default-source", "keylark.monitor"], env=self.env)
        # Only what differs from a fresh install: the sound system (2 is
        # PulseAudio) and its server, the speed, the filter.
        (self.dir / "config" / "fldigi_def.xml").write_text(
            '<?xml version="1.0" encoding="UTF-8"?>\n<FLDIGI_DEFS>\n'
            f"<AUDIOIO>2</AUDIOIO>\n<PULSESERVER>{self.pulse}</PULSESERVER>\n"
            f"<CWSPEED>{wpm}</CWSPEED>\n<CWDEFSPEED>{wpm}</CWDEFSPEED>\n"
            f"<CWMFILT>{int(SETTINGS[setting]['matched'])}</CWMFILT>\n"
            "</FLDIGI_DEFS>\n")
        port = 7400 + number
        self.log = self.dir / "fldigi.log"
        with open(self.log, "w") as log:
            self.proc = subprocess.Popen(
                ["fldigi", "--config-dir", str(self.dir / "config") + "/",
                 "--home-dir", str(self.dir / "home") + "/",
                 "--xmlrpc-server-port", str(port), "--arq-server-port", str(7600 + number),
                 "--kiss-server-port-io", str(7700 + number),
                 "--kiss-server-port-o", str(7800 + number)],
                env=self.env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        self.server = xmlrpc.client.ServerProxy(f"http://127.0.0.1:{port}")
        wait_for(self.server, self.proc, self.log)
        self.server.modem.set_by_name("CW")
        time.sleep(1)
        self.server.modem.set_carrier(carrier)
        self.server.main.set_squelch(SETTINGS[setting]["squelch"])
        time.sleep(3)  # listening, its capture running, before the first file

    def decode(self, wav):
        self.server.text.clear_rx()
        subprocess.check_call(["paplay", str(wav)], env=self.env)
        time.sleep(1.5)  # the last character is printed after a word's gap
        length = self.server.text.get_rx_length()
        return self.server.text.get_rx(0, length).data.decode("latin-1")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        subprocess.call([str(PULSE), "stop", str(self.pulse_dir)])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wpm", type=int, required=True)
    parser.add_argument("--carrier", type=int, required=True, help="the tone in Hz")
    parser.add_argument("--settings", default="defaults,matched")
    parser.add_argument("--warmup", help="a WAV each instance hears first, not reported")
    parser.add_argument("--workers", type=int, default=4, help="instances per setting")
    parser.add_argument("wavs", nargs="+")
    args = parser.parse_args()
    settings = args.settings.split(",")
    for setting in settings:
        if setting not in SETTINGS:
            sys.exit(f"fldigi_decode.py: no setting {setting!r}")

    work = pathlib.Path(tempfile.mkdtemp(prefix="keylark-fldigi-"))
    xvfb, display = start_xvfb()
    results, failures = {}, []
    lock = threading.Lock()

    def worker(number, setting, jobs):
        instance = None
        try:
            instance = Instance(work, number, display, setting, args.wpm, args.carrier)
            if args.warmup:  # a receiver that has heard the station a while
                instance.decode(args.warmup)
            while True:
                try:
                    wav = jobs.get_nowait()
                except queue.Empty:
                    return
                text = instance.decode(wav)
                with lock:
                    results[(wav, setting)] = text
        except Exception as error:  # reported once the others are done
            with lock:
                failures.append(f"{setting}: {error}")
        finally:
            if instance:
                instance.stop()

    threads = []
    try:
        for s, setting in enumerate(settings):
            jobs = queue.Queue()
            for wav in args.wavs:
                jobs.put(wav)
            for w in range(args.workers):
                thread = threading.Thread(target=worker,
                                          args=(s * args.workers + w, setting, jobs))
                thread.start()
                threads.append(thread)
        for thread in threads:
            thread.join()
    finally:
        xvfb.terminate()
        xvfb.wait()
    if failures:
        sys.exit("fldigi_decode.py: " + "; ".join(failures) + f" (logs in {work})")
    shutil.rmtree(work)
    for wav in args.wavs:
        for setting in settings:
            text = " ".join(results[(wav, setting)].split())
            print(f"{wav}\t{setting}\t{text}")


if __name__ == "__main__":
    main()
