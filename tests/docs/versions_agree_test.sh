#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Given a release (docs/RELEASING.md), we should find its one version
# everywhere it is named: the CMake project's (VERSION), debian/changelog's
# newest entry (VERSION-N), the upstream changelog's newest entry (filled in
# from the project's), the metainfo's newest release, and keylark --version;
# and one date: the metainfo's newest release on the day of the upstream
# changelog's newest entry and of debian/changelog's VERSION-1. Every older release of the metainfo has its entry, of the
# same day, in the upstream changelog.
# Usage: versions_agree_test.sh SOURCE_DIR VERSION PROGRAM
set -u
source=$1
version=$2
program=$3
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The day (YYYY-MM-DD) of a changelog entry's closing line " -- NAME  DATE".
entry_day() { date -u -d "$(printf '%s\n' "$1" | sed 's/^ -- .*  //')" +%Y-%m-%d; }

metainfo="$source/dist/org.keylark.keylark.metainfo.xml.in"
releases=$(grep -o '<release version="[^"]*" date="[^"]*"' "$metainfo" | sed 's/<release version="\([^"]*\)" date="\([^"]*\)"/\1 \2/')
newest=$(printf '%s\n' "$releases" | head -1)
[ "${newest% *}" = "$version" ] || fail "the metainfo's newest release is ${newest% *}, the project's version $version"
day=${newest#* }

upstream="$source/dist/changelog.in"
first=$(head -1 "$upstream")
[ "$first" = "keylark (@PROJECT_VERSION@) unstable; urgency=medium" ] ||
  fail "dist/changelog.in's newest entry is not the project's version: $first"
upstream_day=$(entry_day "$(grep -m1 '^ -- ' "$upstream")")
[ "$upstream_day" = "$day" ] || fail "dist/changelog.in's newest entry is of $upstream_day, the metainfo's release of $day"
printf '%s\n' "$releases" | tail -n +2 | while read -r older older_day; do
  line=$(grep -n "^keylark ($older) " "$upstream" | cut -d: -f1)
  if [ -z "$line" ]; then
    echo "FAIL: the metainfo's release $older has no entry in dist/changelog.in"; exit 1
  fi
  got=$(entry_day "$(tail -n +"$line" "$upstream" | grep -m1 '^ -- ')")
  [ "$got" = "$older_day" ] || { echo "FAIL: release $older is of $older_day in the metainfo, of $got in dist/changelog.in"; exit 1; }
done || failed=1

# The orig tarball holds no debian/ folder: there is nothing more to agree.
if [ -f "$source/debian/changelog" ]; then
  debian_first=$(head -1 "$source/debian/changelog")
  case "$debian_first" in
    "keylark ($version-"[0-9]*") "*) ;;
    *) fail "debian/changelog's newest entry is not of version $version: $debian_first" ;;
  esac
  # A later Debian revision may come on a later day; the first is the release's.
  line=$(grep -n "^keylark ($version-1) " "$source/debian/changelog" | cut -d: -f1)
  if [ -z "$line" ]; then
    fail "debian/changelog has no entry $version-1"
  else
    debian_day=$(entry_day "$(tail -n +"$line" "$source/debian/changelog" | grep -m1 '^ -- ')")
    [ "$debian_day" = "$day" ] || fail "debian/changelog's entry $version-1 is of $debian_day, the metainfo's release of $day"
  fi
else
  echo "no debian/ folder beside the source: debian/changelog not compared"
fi

shown=$(env -i "$program" --version)
[ "$shown" = "keylark $version" ] || fail "keylark --version says \"$shown\", not \"keylark $version\""

[ $failed -eq 0 ] && echo "version $version of $day everywhere"
exit $failed
