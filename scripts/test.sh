#!/usr/bin/env bash
# Builds the client and runs every test: the C++ suites through CTest and the local server's own tests.
# Usage: scripts/test.sh [preset]   (preset: default or debug; default is "default")
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

scripts/install-deps.sh
if [ -f devserver/package-lock.json ]; then
  npm --prefix devserver ci --no-audit --no-fund --loglevel=error
fi
if [ -f tests/package-lock.json ]; then
  npm --prefix tests ci --no-audit --no-fund --loglevel=error
fi

# At most 8 jobs (CARDGAME_JOBS to change it): the sanitizer build of the Beast files is large.
jobs="${CARDGAME_JOBS:-$(nproc)}"
if [ -z "${CARDGAME_JOBS:-}" ] && [ "$jobs" -gt 8 ]; then jobs=8; fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$jobs"
# As many busy tests as build jobs, and up to four end-to-end drivers beside them (tests/CMakeLists.txt).
cores="$PWD/build/$preset/test-cores.json"  # ctest reads it from the build folder
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "0", "slots": %d}]}]}\n' "$jobs" >"$cores"
ctest --preset "$preset" -j"$((jobs + 4))" --resource-spec-file "$cores"

if [ -f devserver/package.json ] && [ "$preset" = default ]; then
  npm --prefix devserver test
fi
