#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds KEYLARK's two Debian packages and checks them:
#  - the cpack package, built by plain CMake (no flags from outside: the
#    hardening is the project's own) in build-deb/: its files, its declared
#    dependencies, the desktop entry, metainfo and manual pages it carries,
#    the hardening of its binaries, what lintian says of it (any error
#    fails), that apt can install it here, and that an installed copy started
#    from its desktop entry runs in the user's own folder; built twice, the
#    two packages must be byte for byte the same;
#  - the debian/ package, built as an upload is: the upstream tarball made
#    by scripts/release-tarball.sh, unpacked with the debian/ folder beside
#    it, and the source and binary packages built from it by
#    dpkg-buildpackage (with the test suite); lintian --pedantic on the
#    whole .changes must leave no tag that has no override (each override
#    with its reason); built again with -b from a clean copy of the tree,
#    the binary packages must be byte for byte the same; then its
#    autopkgtest on the built packages (autopkgtest's null runner installs
#    them here, and they are purged again), or, where that cannot run (not
#    root), the autopkgtest's script against the unpacked package.
# Run from the repository's top folder, after scripts/deps.sh; KEYLARK_JOBS=N
# builds with N jobs at most (default: every core).
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
dir=build-deb
work=$(mktemp -d)
launched=""
cleanup() {
  if [ -n "$launched" ]; then kill "$launched" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Both programs below ROOT built as a release must be: position-independent,
# bound at start with read-only relocations, stack-protected, fortified,
# and without the compilers' .comment.
check_hardened() {
  for program in "$1/usr/bin/keylark" "$1/usr/bin/keylark-export"; do
    name=$(basename "$program")
    readelf -W -h "$program" | grep -q 'Type: *DYN' || fail "$name is not position-independent"
    readelf -W -d "$program" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "$name is not bound at start (-z now)"
    readelf -W -l "$program" | grep -q GNU_RELRO || fail "$name has no read-only relocations (-z relro)"
    readelf -W --dyn-syms "$program" | grep -q '__stack_chk_fail' || fail "$name has no stack protector"
    readelf -W --dyn-syms "$program" | grep -Eq '__[a-z]+_chk@' || fail "$name calls no fortified function"
    ! readelf -W -S "$program" | grep -q '\.comment' || fail "$name keeps a .comment section"
  done
  echo "both programs: PIE, -z relro -z now, stack protector, fortified, no .comment"
}

# The cpack package from a build folder made afresh; its path in $deb.
cpack_package() {
  rm -rf "$dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEYLARK_TESTS=OFF >/dev/null
  cmake --build "$dir" ${KEYLARK_JOBS:+-j "$KEYLARK_JOBS"} >/dev/null
  (cd "$dir" && cpack -G DEB >/dev/null)
  set -- "$dir"/keylark_*_*.deb
  [ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single keylark_*.deb"
  deb=$(readlink -f "$1")
}

echo "== the cpack package, built twice"
# Its file times: those of the commit (as cpack takes them by itself), fixed
# once here so that a commit made meanwhile cannot set the two apart.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
cpack_package
cp "$deb" "$work/first.deb"
cpack_package
cmp "$work/first.deb" "$deb" || fail "two cpack builds of one tree differ"
echo "$deb: two builds byte for byte the same"

echo "-- its files"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$work/files"
sort >"$work/expected" <<'EOF'
usr/bin/keylark
usr/bin/keylark-export
usr/libexec/keylark/keylark-launch
usr/share/applications/org.keylark.keylark.desktop
usr/share/doc/keylark/changelog.gz
usr/share/doc/keylark/copyright
usr/share/icons/hicolor/16x16/apps/keylark.png
usr/share/icons/hicolor/22x22/apps/keylark.png
usr/share/icons/hicolor/24x24/apps/keylark.png
usr/share/icons/hicolor/32x32/apps/keylark.png
usr/share/icons/hicolor/48x48/apps/keylark.png
usr/share/icons/hicolor/64x64/apps/keylark.png
usr/share/icons/hicolor/128x128/apps/keylark.png
usr/share/icons/hicolor/256x256/apps/keylark.png
usr/share/icons/hicolor/512x512/apps/keylark.png
usr/share/icons/hicolor/scalable/apps/keylark.svg
usr/share/keylark/KLK.DOC
usr/share/man/man1/keylark-export.1.gz
usr/share/man/man1/keylark.1.gz
usr/share/metainfo/org.keylark.keylark.metainfo.xml
EOF
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the list above"

echo "-- its dependencies"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6printsupport6 libqt6svg6 libqt6charts6 libpulse0 libasound2 libsndfile1 libdbus-1-3 libxcb1 \
  libsqlite3-0 qt6-qpa-plugins fonts-ipafont-gothic; do
  echo "$depends" | grep -Eq "(^|, )$package( |,|$)" || fail "Depends lacks $package"
done
[ "$(dpkg-deb -f "$deb" Section)" = hamradio ] || fail "Section is not hamradio"
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-wayland ] || fail "Recommends is not qt6-wayland"

echo "-- desktop entry, metainfo, icon sizes, manual pages"
dpkg-deb -x "$deb" "$work/root"
desktop="$work/root/usr/share/applications/org.keylark.keylark.desktop"
desktop-file-validate "$desktop"
metainfo="$work/root/usr/share/metainfo/org.keylark.keylark.metainfo.xml"
appstreamcli validate --no-net --pedantic "$metainfo"
version=$(dpkg-deb -f "$deb" Version)
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is $newest, the package's version $version"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "the metainfo names no project licence"
grep -qx 'Exec="/usr/libexec/keylark/keylark-launch"' "$desktop" || fail "the desktop entry does not start the launcher"
grep -qx 'Categories=Education;HamRadio;' "$desktop" || fail "the desktop entry's categories"
grep -q 'exec "/usr/bin/keylark"' "$work/root/usr/libexec/keylark/keylark-launch" || fail "the launcher does not start /usr/bin/keylark"
grep -q '"/usr/share/keylark/KLK.DOC"' "$work/root/usr/libexec/keylark/keylark-launch" || fail "the launcher does not link the installed KLK.DOC"
for png in "$work"/root/usr/share/icons/hicolor/*x*/apps/keylark.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  [ "$(identify -format '%wx%h' "$png")" = "$size" ] || fail "$png is not $size"
done
for page in keylark keylark-export; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$work/root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done

echo "-- hardened binaries"
check_hardened "$work/root"

echo "-- lintian (errors fail; warnings and notes are listed)"
lintian --fail-on error --display-info --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"

echo "-- apt can install it"
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt" 2>&1 || { cat "$work/apt"; fail "apt cannot install it"; }
grep -q '^Inst keylark ' "$work/apt" || { cat "$work/apt"; fail "apt would not install keylark"; }

echo "-- an installed copy started from its desktop entry"
prefix="$work/prefix"
cmake --install "$dir" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/org.keylark.keylark.desktop"
echo PARIS | "$prefix/bin/keylark-export" -o "$work/paris.wav" >/dev/null 2>&1 && [ -s "$work/paris.wav" ] ||
  fail "the installed keylark-export did not write a WAV"

# Starts the entry as a desktop menu does (GLib's launcher, from /), waits
# for the program of this install to run, and says in which folder it runs.
start_from_menu() {  # home, XDG_DATA_HOME or ""
  (cd / && env -i HOME="$1" ${2:+XDG_DATA_HOME="$2"} PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
    KEYLARK_AUDIO=silent gio launch "$entry") >>"$work/launch.log" 2>&1 || { cat "$work/launch.log"; fail "gio launch"; }
  tries=0
  while [ -z "$launched" ]; do
    for p in $(pgrep -x keylark || true); do
      if [ "$(readlink "/proc/$p/exe" 2>/dev/null)" = "$prefix/bin/keylark" ]; then launched=$p; fi
    done
    tries=$((tries + 1))
    [ -n "$launched" ] || [ $tries -le 100 ] || { cat "$work/launch.log"; fail "the program did not start"; }
    [ -n "$launched" ] || sleep 0.1
  done
  ran_in=$(readlink "/proc/$launched/cwd")
  kill "$launched"
  launched=""
}

# A new user: the folder is made, with the installed help document linked.
mkdir -p "$work/home"
start_from_menu "$work/home" ""
folder="$work/home/.local/share/keylark"
[ "$ran_in" = "$folder" ] || fail "the program ran in $ran_in, not in $folder"
[ "$(readlink "$folder/KLK.DOC")" = "$prefix/share/keylark/KLK.DOC" ] || fail "KLK.DOC is not linked from the install"
cmp -s "$folder/KLK.DOC" "$top/run/KLK.DOC" || fail "the linked KLK.DOC is not the help document"
echo "a new user's copy ran in ~/.local/share/keylark with the installed KLK.DOC"

# XDG_DATA_HOME names the folder; a help document of the user's own stays.
mkdir -p "$work/data/keylark"
echo "MY OWN NOTES" >"$work/data/keylark/KLK.DOC"
start_from_menu "$work/home" "$work/data"
[ "$ran_in" = "$work/data/keylark" ] || fail "the program ran in $ran_in, not in \$XDG_DATA_HOME/keylark"
[ ! -L "$work/data/keylark/KLK.DOC" ] && [ "$(cat "$work/data/keylark/KLK.DOC")" = "MY OWN NOTES" ] ||
  fail "the user's own KLK.DOC was replaced"
echo "with XDG_DATA_HOME it ran in \$XDG_DATA_HOME/keylark and kept the user's own KLK.DOC"

echo "== the debian/ package: the source package from the upstream tarball, then the binaries again from the tree"
# The tree as git has it (committed or not, untracked files that are not
# ignored included), without any build folder: as a tree object of its own,
# written through an index of its own, so that the tarball holds what the
# copy below holds. dpkg-buildpackage puts the packages beside the folder it
# builds in, and takes their file times from the changelog.
GIT_INDEX_FILE="$work/index" git read-tree HEAD
GIT_INDEX_FILE="$work/index" git add -A
tree=$(GIT_INDEX_FILE="$work/index" git write-tree)
jobs="parallel=${KEYLARK_JOBS:-$(nproc)} terse"
build_in() {  # folder, DEB_BUILD_OPTIONS, dpkg-buildpackage's options...
  folder=$1 options=$2
  shift 2
  (cd "$folder" && env -u SOURCE_DATE_EPOCH DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -us -uc "$@" >"$folder/../build.log" 2>&1) ||
    { tail -60 "$folder/../build.log"; fail "dpkg-buildpackage failed (the log: $folder/../build.log)"; }
}
# As an upload: the upstream tarball, unpacked, the debian/ folder added.
mkdir -p "$work/debian1"
tarball=$(scripts/release-tarball.sh "$tree" "$work/debian1")
tar -xzf "$tarball" -C "$work/debian1"
set -- "$work"/debian1/keylark-*/
source_tree=${1%/}
git archive "$tree" debian | tar -xf - -C "$source_tree"
build_in "$source_tree" "$jobs"
# The binaries alone from a plain copy of the tree, without the test suite.
mkdir -p "$work/debian2/keylark"
git archive "$tree" | tar -xf - -C "$work/debian2/keylark"
build_in "$work/debian2/keylark" "$jobs nocheck" -b
set -- "$work"/debian1/keylark_*.changes
changes=$1
set -- "$work"/debian1/keylark_*.deb
ddeb=$1
echo "$(basename "$changes"): $(sed -n '/^Files:/,$p' "$changes" | awk 'NR > 1 { print $5 }' | tr '\n' ' ')"
echo "$(basename "$ddeb"), the test suite run at build time: $(grep -E 'tests passed|tests failed' "$work/debian1/build.log")"
for built in "$work"/debian1/*.deb; do
  cmp "$built" "$work/debian2/$(basename "$built")" || fail "two builds of $(basename "$built") differ"
done
echo "two builds byte for byte the same (from the tarball with the test suite, from the tree without)"

echo "-- lintian --pedantic on the .changes: no tag without an override, each override with its reason"
awk '/^#/ { reason = 1; next } /^[[:space:]]*$/ { reason = 0; next } !reason { print "no reason: " FILENAME ": " $0; bad = 1 } END { exit bad }' \
  debian/keylark.lintian-overrides debian/source/lintian-overrides || fail "a lintian override has no reason above it"
lintian --pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic,experimental \
  "$changes" >"$work/lintian" 2>&1 || { cat "$work/lintian"; fail "lintian lists tags"; }
grep -v 'running with root privileges' "$work/lintian" || true
echo "lintian: nothing left over"

echo "-- its files, dependencies and binaries"
dpkg-deb -c "$ddeb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$work/debfiles"
{ cat "$work/expected"; echo usr/share/doc/keylark/changelog.Debian.gz; echo usr/share/lintian/overrides/keylark; } |
  sort >"$work/debexpected"
diff -u "$work/debexpected" "$work/debfiles" || fail "the debian/ package's files differ from the cpack package's"
depends=$(dpkg-deb -f "$ddeb" Depends)
for package in libqt6widgets6 libqt6printsupport6 libqt6svg6 libqt6charts6 libpulse0 libasound2 libsndfile1 libdbus-1-3 libxcb1 \
  libsqlite3-0 qt6-qpa-plugins fonts-ipafont-gothic; do
  echo "$depends" | grep -Eq "(^|, )$package( |,|$)" || fail "the debian/ package's Depends lacks $package"
done
[ "$(dpkg-deb -f "$ddeb" Recommends)" = qt6-wayland ] || fail "the debian/ package does not recommend qt6-wayland"
cmp -s debian/copyright dist/copyright || fail "debian/copyright and dist/copyright differ"
dpkg-deb -x "$ddeb" "$work/debroot"
check_hardened "$work/debroot"
apt-get install --simulate --no-install-recommends "$ddeb" >"$work/apt" 2>&1 || { cat "$work/apt"; fail "apt cannot install it"; }

echo "-- its programs start"
echo PARIS | "$work/debroot/usr/bin/keylark-export" -o "$work/deb-paris.wav" >/dev/null 2>&1 && [ -s "$work/deb-paris.wav" ] ||
  fail "the debian/ package's keylark-export did not write a WAV"
mkdir -p "$work/debrun" && cp run/KLK.DOC "$work/debrun/"
(cd "$work/debrun" && exec env QT_QPA_PLATFORM=offscreen KEYLARK_AUDIO=silent "$work/debroot/usr/bin/keylark") &
launched=$!
sleep 3
kill -0 "$launched" 2>/dev/null || { launched=""; fail "the debian/ package's keylark did not keep running"; }
kill "$launched"
launched=""
echo "its keylark runs and its keylark-export writes a WAV"

echo "-- its autopkgtest"
if [ "$(id -u)" -eq 0 ] && command -v autopkgtest >/dev/null; then
  # The null runner installs the packages on this machine: they are purged
  # again afterwards, unless keylark was installed here before.
  installed_before=$(dpkg-query -W -f='${Status}' keylark 2>/dev/null | grep -c 'install ok installed' || true)
  status=0
  autopkgtest --quiet --summary-file "$work/autopkgtest-summary" "$changes" -- null >"$work/autopkgtest" 2>&1 || status=$?
  if [ "$installed_before" -eq 0 ]; then
    dpkg --purge keylark-dbgsym keylark >/dev/null 2>&1 || true
  fi
  [ $status -eq 0 ] || { cat "$work/autopkgtest"; fail "the autopkgtest failed (exit $status)"; }
  grep -E '^smoke +PASS' "$work/autopkgtest-summary" || { cat "$work/autopkgtest"; fail "the autopkgtest's smoke test did not pass"; }
else
  echo "(not root or no autopkgtest: its script against the unpacked package)"
  KEYLARK_BINDIR="$work/debroot/usr/bin" debian/tests/smoke || fail "the autopkgtest's script failed"
fi

echo "package checks passed"
