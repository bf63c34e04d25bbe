#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the upstream tarball of a release, as the Debian source package
# wants it: keylark_VERSION.orig.tar.gz, the tree of a tag (or any commit or
# tree) under keylark-VERSION/, without the debian/ folder (the packaging
# travels in the source package's own debian.tar). VERSION is the CMake
# project's version in that tree. The same tag gives the same bytes: git
# archive takes every file's time from the commit, and gzip keeps no name
# or time of its own.
# Usage: scripts/release-tarball.sh [TAG [FOLDER]]
#   TAG     what to archive (default: the tag vVERSION of the version in
#           HEAD's CMakeLists.txt)
#   FOLDER  where to write it (default: the folder above the repository,
#           where dpkg-buildpackage looks for it)
# Prints the tarball's path.
set -eu
cd "$(dirname "$0")/.."
version_of() { git show "$1:CMakeLists.txt" | sed -n 's/^project(keylark VERSION \([0-9.]*\) .*/\1/p'; }
tag=${1:-v$(version_of HEAD)}
folder=${2:-..}
git rev-parse --verify --quiet "$tag^{tree}" >/dev/null || { echo "release-tarball.sh: no tag or commit $tag" >&2; exit 1; }
version=$(version_of "$tag")
[ -n "$version" ] || { echo "release-tarball.sh: no project version in $tag's CMakeLists.txt" >&2; exit 1; }
tarball="$folder/keylark_$version.orig.tar.gz"
git archive --format=tar --prefix="keylark-$version/" "$tag" -- . ':(exclude)debian' | gzip -n -9 >"$tarball.new"
mv "$tarball.new" "$tarball"
echo "$tarball"
