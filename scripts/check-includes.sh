#!/usr/bin/env bash
# Fails when a folder includes one above it: engine/ includes only engine/; net/ only engine/ and
# net/; model/ only engine/, net/ and model/. Prints every offending line.
# Usage: scripts/check-includes.sh   (run by CTest as "include_layers")
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
# check <folder> <allowed folders, as an extended regex alternation>
check() {
    local folder="$1" allowed="$2" bad
    bad=$(grep -rnE '^\s*#\s*include\s*"[a-z_]+/' "src/$folder" --include='*.h' --include='*.cpp' |
          grep -vE "#\s*include\s*\"($allowed)/" || true)
    if [ -n "$bad" ]; then
        echo "src/$folder may include only $allowed:"
        echo "$bad"
        status=1
    fi
}

check engine 'engine'
check net 'engine|net'
check model 'engine|net|model'

[ "$status" -eq 0 ] && echo "include layers: ok"
exit "$status"
