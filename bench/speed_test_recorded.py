#!/usr/bin/python3
"""The speed test measured from what the audio output actually played.

Records the monitor of a PulseAudio null sink with parec while
keylark_bench_speedtest runs the speed test through the real window layer
and SDL2 output into that sink, finds every mark in the recording, and
compares the time from the first key-down to the last key-up with the ideal
(993 units: the 996 units of the test less the 3-unit gap after the last S).

Usage: speed_test_recorded.py BENCH_BINARY [tempo ...]    (default tempi 140 253)
Starts a PulseAudio server of its own (a private socket, the null sink) and
stops it at the end.
"""
import array
import os
import subprocess
import sys
import tempfile
import time

RATE = 48000
SINK = "keylark_bench"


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


def measure(binary, tempo, env):
    raw = tempfile.NamedTemporaryFile(suffix=".raw", delete=False).name
    rec = subprocess.Popen(["parec", "-d", SINK + ".monitor", "--format=s16le", f"--rate={RATE}", "--channels=1",
                            "--latency-msec=10", raw], env=env)
    time.sleep(0.5)
    env = dict(env, SDL_AUDIODRIVER="pulseaudio", PULSE_SINK=SINK, QT_QPA_PLATFORM="offscreen")
    env.pop("KEYLARK_AUDIO", None)
    out = subprocess.run([binary, str(tempo)], env=env, capture_output=True, text=True, check=True).stdout
    time.sleep(0.5)
    rec.terminate()
    rec.wait()
    samples = array.array("h")
    with open(raw, "rb") as f:
        samples.frombytes(f.read())
    os.unlink(raw)
    peak = max(abs(min(samples)), max(samples))
    found = marks(samples, peak * 0.5, int(RATE * 0.002))
    unit = 8.4 / tempo  # [s] a unit at this tempo: 60 ms at 140
    first, last = found[0][0] / RATE, (found[-1][1] + 1) / RATE
    measured = last - first
    ideal = 993 * unit
    print(out.strip())
    print(f"recording: {len(samples) / RATE:.2f} s at {RATE} Hz, peak {peak}, {len(found)} marks (280 expected)")
    print(f"first key-down to last key-up: {measured:.4f} s; ideal 993 units = {ideal:.4f} s; "
          f"{(measured - ideal) / ideal * 100:+.3f} %; whole test {measured / unit + 3:.2f} units")
    return len(found) == 280 and abs(measured - ideal) / ideal < 0.003


def main():
    binary = os.path.abspath(sys.argv[1])
    tempi = [int(t) for t in sys.argv[2:]] or [140, 253]
    folder = tempfile.mkdtemp(prefix="keylark-speedtest-")
    socket = os.path.join(folder, "native")
    server = subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                               f"--log-target=file:{folder}/server.log",
                               f"--load=module-null-sink sink_name={SINK} rate={RATE} channels=1",
                               f"--load=module-native-protocol-unix auth-anonymous=1 socket={socket}"])
    env = dict(os.environ, PULSE_SERVER=f"unix:{socket}")
    try:
        for _ in range(50):
            if subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        ok = all([measure(binary, t, env) for t in tempi])
    finally:
        server.terminate()
        server.wait()
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
