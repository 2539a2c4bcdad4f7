#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan, UBSan) and runs each for the given seconds (default 60).
# Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cmake --preset fuzz >/dev/null
jobs="${CARDGAME_JOBS:-$(nproc)}"
if [ -z "${CARDGAME_JOBS:-}" ] && [ "$jobs" -gt 8 ]; then jobs=8; fi
cmake --build --preset fuzz -j"$jobs" --target net_response_fuzzer net_json_parse_fuzzer
corpora="$(mktemp -d)"
trap 'rm -rf "$corpora"' EXIT
for target in net_response_fuzzer net_json_parse_fuzzer; do
  corpus="$corpora/$target"
  mkdir "$corpus"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    build/fuzz/fuzz/"$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    "$corpus" fuzz/net/seeds
done
