#!/bin/sh
# Builds the Debian package as a release is built (Debian's hardening flags,
# no test suite) in build-deb/, and checks it: its files, its declared
# dependencies, the desktop entry, metainfo and manual pages it carries, what
# lintian says of it (any error fails), that apt can install it here, and that
# an installed copy started from its desktop entry runs in the user's own
# folder. Run from the repository's top folder, after scripts/deps.sh.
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

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DKEYLARK_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$dir"
rm -f "$dir"/keylark_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
set -- "$dir"/keylark_*_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single keylark_*.deb"
deb=$(readlink -f "$1")
echo "== $deb"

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
for package in libqt6widgets6 libqt6printsupport6 libqt6svg6 libqt6charts6 libpulse0 libasound2 libsndfile1 libicu72 \
  libsqlite3-0 qt6-qpa-plugins fonts-ipafont-gothic; do
  echo "$depends" | grep -Eq "(^|, )$package( |,|$)" || fail "Depends lacks $package"
done
[ "$(dpkg-deb -f "$deb" Section)" = hamradio ] || fail "Section is not hamradio"

echo "-- desktop entry, metainfo, icon sizes, manual pages"
dpkg-deb -x "$deb" "$work/root"
desktop="$work/root/usr/share/applications/org.keylark.keylark.desktop"
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.keylark.keylark.metainfo.xml"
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

echo "package checks passed"
