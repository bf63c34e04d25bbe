#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# By hand, not in CI (it fetches a Debian 12 base system and KEYLARK's
# dependencies, some 200 packages): installs the package built by
# scripts/package_test.sh on a fresh Debian 12 made with mmdebstrap, the way
# a new user would (apt install ./keylark_*.deb), starts the installed copy
# through its desktop launcher as an ordinary user on an X display, and checks
# that the window appears with the program's icon and that the program runs
# in ~/.local/share/keylark. Leaves a screenshot.
#
# Usage, as root: scripts/fresh_debian_install.sh [SCREENSHOT.png]
# Needs mmdebstrap, Xvfb, python3-xlib and imagemagick.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
shot=${1:-$top/build-deb/fresh-debian.png}
set -- build-deb/keylark_*_*.deb
[ -f "$1" ] || { echo "no package: run scripts/package_test.sh first" >&2; exit 1; }
deb=$(readlink -f "$1")

work=$(mktemp -d)
root="$work/root"
xvfb=""
program=""
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  for m in tmp/.X11-unix dev proc; do umount "$root/$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

echo "== a fresh Debian 12"
mmdebstrap --quiet --variant=apt bookworm "$root" \
  "deb http://deb.debian.org/debian bookworm main" \
  "deb http://deb.debian.org/debian bookworm-updates main" \
  "deb http://deb.debian.org/debian-security bookworm-security main"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount --bind /proc "$root/proc"
mount --bind /dev "$root/dev"

echo "== apt install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
chroot "$root" sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./tmp/$(basename "$deb")" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; exit 1; }
chroot "$root" dpkg-query -W keylark

echo "== started from the menu's launcher by a new user"
chroot "$root" useradd --create-home op
display=:$((90 + $$ % 9))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
sleep 1
chroot "$root" su op -c "cd / && DISPLAY=$display exec /usr/libexec/keylark/keylark-launch" >"$work/run.log" 2>&1 &
program=$!

/usr/bin/python3 - "$display" <<'EOF'
import sys, time
from Xlib import X, display
d = display.Display(sys.argv[1])
icon = d.intern_atom("_NET_WM_ICON")
deadline = time.time() + 20
while time.time() < deadline:
    for w in d.screen().root.query_tree().children:
        name = w.get_wm_name() or ""
        if "KEYLARK" in name and w.get_attributes().map_state == X.IsViewable:
            p = w.get_full_property(icon, X.AnyPropertyType)
            sizes, v, i = [], p.value if p else [], 0
            while i < len(v):
                sizes.append(v[i]); i += 2 + v[i] * v[i + 1]
            print(f"window {name.strip()!r}, class {w.get_wm_class()}, icon sizes {sizes}")
            sys.exit(0 if 16 in sizes and 256 in sizes else 1)
    time.sleep(0.2)
print("FAIL: no KEYLARK window", file=sys.stderr)
sys.exit(1)
EOF
sleep 1
import -display "$display" -window root "$shot"
# The program inside this system, not any other keylark on the machine.
pid=""
for p in $(pgrep -x keylark); do
  if [ "$(readlink "/proc/$p/root")" = "$root" ]; then pid=$p; fi
done
[ -n "$pid" ] || { echo "FAIL: no keylark process in the new system" >&2; exit 1; }
cwd=$(readlink "/proc/$pid/cwd")
[ "$cwd" = "$root/home/op/.local/share/keylark" ] || { echo "FAIL: it runs in $cwd" >&2; exit 1; }
[ "$(readlink "$root/home/op/.local/share/keylark/KLK.DOC")" = /usr/share/keylark/KLK.DOC ] ||
  { echo "FAIL: KLK.DOC is not linked from the install" >&2; exit 1; }
kill "$pid"
wait "$program" 2>/dev/null || true
program=""
echo "the installed copy ran in ~op/.local/share/keylark; screenshot: $shot"
