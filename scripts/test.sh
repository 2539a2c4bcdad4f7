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

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset" -j"$(nproc)"

if [ -f devserver/package.json ] && [ "$preset" = default ]; then
  npm --prefix devserver test
fi
