#!/usr/bin/env bash
# Builds what the benchmarks need and runs them; prints a table of figures (nothing is asserted).
# Usage: bench/run.sh [--games N] [--seconds S] [--steps 4,8,16] [--skip-capacity]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
[ -d devserver/node_modules ] || npm --prefix devserver ci --no-audit --no-fund --loglevel=error
[ -d tests/node_modules ] || npm --prefix tests ci --no-audit --no-fund --loglevel=error
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target cardgame-headless headless_deal_bench
exec python3 bench/bench.py "$@"
