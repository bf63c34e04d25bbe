#!/bin/bash
# Puts the licence's SPDX identifier at the top of every source file git
# tracks that lacks one: "// SPDX-License-Identifier: GPL-3.0-or-later" as
# the first line of C++ sources and headers, the "#" form in scripts, CMake
# files and Python (below a "#!" line where there is one). A file that
# already names its licence in its first lines is left as it is, so a second
# run changes nothing. Documents, data and generated texts (the user guide,
# manual pages, desktop entry, metainfo, JSON, the icon) are covered by
# dist/copyright instead.
# Run from anywhere in the repository; prints each file it changes.
set -eu
cd "$(git rev-parse --show-toplevel)"
tag="SPDX-License-Identifier: GPL-3.0-or-later"

comment_for() {  # path -> the comment leader, or nothing for a file left alone
  case "$1" in
    *.cpp | *.h) echo "//" ;;
    *.py | *.sh | *.cmake | *.cmake.in | */CMakeLists.txt | CMakeLists.txt | .ci/run | debian/rules | dist/keylark-launch.in) echo "#" ;;
    *) ;;
  esac
}

git ls-files -z | while IFS= read -r -d "" file; do
  [ -f "$file" ] && [ ! -L "$file" ] || continue
  leader=$(comment_for "$file")
  [ -n "$leader" ] || continue
  head -n 3 "$file" | grep -q 'SPDX-License-Identifier:' && continue
  tmp="$file.spdx-tmp"
  if head -n 1 "$file" | grep -q '^#!'; then
    { head -n 1 "$file"; echo "$leader $tag"; tail -n +2 "$file"; } >"$tmp"
  else
    { echo "$leader $tag"; cat "$file"; } >"$tmp"
  fi
  chmod --reference="$file" "$tmp"
  mv "$tmp" "$file"
  echo "$file"
done
