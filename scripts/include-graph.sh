#!/usr/bin/env bash
# Prints the include graph between the folders of src/: "from -> to  count" for every
# '#include "to/..."' written in a file under src/<from>/ (a folder's includes of itself left out).
# Usage: scripts/include-graph.sh
set -euo pipefail
cd "$(dirname "$0")/.."
grep -rHoE '^#include "[a-z]+/' src --include='*.h' --include='*.cpp' |
  sed -E 's#^src/([a-z]+)/[^:]*:\#include "([a-z]+)/#\1 \2#' |
  awk '$1 != $2 { n[$1 " -> " $2]++ } END { for (e in n) printf "%-22s %d\n", e, n[e] }' |
  sort
