#!/usr/bin/env bash
# Prints the include graph between the folders of src/: "from -> to  count" for every
# '#include "to/..."' written in a file under src/<from>/ (a folder's includes of itself left out).
# Usage: scripts/include-graph.sh [revision]   (no revision: the working tree)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  lines=$(git grep -E '^#include "[a-z]+/' "$1" -- 'src/*.h' 'src/*.cpp' | sed "s#^$1:##")
else
  lines=$(git grep --untracked -E '^#include "[a-z]+/' -- 'src/*.h' 'src/*.cpp')
fi
echo "$lines" |
  sed -E 's#^src/([a-z]+)/[^:]*:\#include "([a-z]+)/.*#\1 \2#' |
  awk '$1 != $2 { n[$1 " -> " $2]++ } END { for (e in n) printf "%-22s %d\n", e, n[e] }' |
  sort
