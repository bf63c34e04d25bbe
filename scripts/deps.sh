#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building, running and testing KEYLARK
# need and that this machine lacks. Uses sudo when not run as root.
set -eu

# (qt6-charts-dev's CMake package looks for Qt6OpenGL, which libqt6opengl6-dev holds;
# debhelper builds the debian/ package, autopkgtest runs its installed test; weston and qt6-wayland run the Wayland check;
# clang and its libFuzzer, libclang-rt-14-dev, build the fuzz targets of scripts/fuzz.sh;
# sox and multimon-ng, an outside Morse decoder, run bench/outside_decoder.sh.)
packages="build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libpulse-dev libasound2-dev libgtest-dev libsndfile1-dev libcli11-dev
  libicu-dev libsqlite3-dev libxcb1-dev libdbus-1-dev
  fonts-ipafont-gothic
  xvfb xauth python3 python3-xlib imagemagick poppler-utils python3-pyatspi at-spi2-core dbus-daemon dbus-x11 xdotool
  pulseaudio pulseaudio-utils libasound2-plugins stress-ng
  qt6-svg-dev librsvg2-bin
  dpkg-dev debhelper lintian desktop-file-utils appstream man-db libglib2.0-bin autopkgtest
  weston qt6-wayland
  clang libclang-rt-14-dev
  sox multimon-ng"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  echo "Installing:$missing" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >&2
fi
