#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan, UBSan) and runs each for the given seconds (default 60).
# Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cmake --preset fuzz >/dev/null
jobs="${CARDGAME_JOBS:-$(nproc)}"
if [ -z "${CARDGAME_JOBS:-}" ] && [ "$jobs" -gt 8 ]; then jobs=8; fi
# Each target's seed folders, and its own options: a picture's decoder may not take more than
# 64 MB at once whatever a file claims.
declare -A seeds=([net_response_fuzzer]="fuzz/net/seeds" [net_json_parse_fuzzer]="fuzz/net/seeds"
                  [picture_decode_fuzzer]="fuzz/pictures/seeds tests/engine/pictures")
declare -A options=([picture_decode_fuzzer]="-malloc_limit_mb=64")
targets=(net_response_fuzzer net_json_parse_fuzzer picture_decode_fuzzer)
cmake --build --preset fuzz -j"$jobs" --target "${targets[@]}"
corpora="$(mktemp -d)"
trap 'rm -rf "$corpora"' EXIT
for target in "${targets[@]}"; do
  corpus="$corpora/$target"
  mkdir "$corpus"
  # shellcheck disable=SC2086 # the seed folders and options are lists
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    build/fuzz/fuzz/"$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    ${options[$target]:-} "$corpus" ${seeds[$target]}
done
