#!/usr/bin/env bash
# Plays the game: installs what is missing, builds, starts the local server on loopback and the
# desktop client against it; the server stops when the window closes. Without a display it says so
# and runs the headless client instead.
# The game talks to the server over TLS (wss://): the server makes a local certificate authority at
# first start (devserver/data/tls/ca.pem) and the client trusts it through its caFile setting.
# Usage: scripts/play.sh [extra client flags...]   (CARDGAME_PORT picks another clear port, default
# 7456; the TLS port is the next one unless CARDGAME_TLS_PORT says otherwise)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
port="${CARDGAME_PORT:-7456}"
tls_port="${CARDGAME_TLS_PORT:-$((port + 1))}"
ca_file="$root/devserver/data/tls/ca.pem"
build="$root/build/default"
data_dir="${CARDGAME_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/cardgame}"

scripts/install-deps.sh
if [ ! -d devserver/node_modules ]; then
  npm --prefix devserver ci --no-audit --no-fund --loglevel=error
fi

have_display=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then have_display=1; fi

cmake --preset default >/dev/null
if [ "$have_display" = 1 ]; then
  cmake --build --preset default -j"$(nproc)" --target cardgame
else
  cmake --build --preset default -j"$(nproc)"
fi

# The table's voice and video server; without it the table plays on without media.
janus_url=""
janus_out="$(mktemp)"
scripts/janus.sh >"$janus_out" 2>/dev/null &
janus=$!
for _ in $(seq 1 100); do
  if grep -q '^janus ' "$janus_out"; then janus_url="$(awk '/^janus /{print $2}' "$janus_out")"; break; fi
  kill -0 "$janus" 2>/dev/null || break
  sleep 0.1
done
rm -f "$janus_out"
[ -n "$janus_url" ] || echo "play: Janus did not start; the table plays without voice and video" >&2

PORT="$port" TLS_PORT="$tls_port" HOST=127.0.0.1 PUBLIC_HOST=127.0.0.1 JANUS_URL="$janus_url" \
  VIDEO_EVERY_GAMES="${CARDGAME_VIDEO_EVERY:-3}" node devserver/src/main.js &
server=$!
stop_server() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  kill "$janus" 2>/dev/null || true
  wait "$janus" 2>/dev/null || true
}
trap stop_server EXIT INT TERM

for _ in $(seq 1 100); do
  if curl -fsS -o /dev/null --cacert "$ca_file" "https://127.0.0.1:$tls_port/ping" 2>/dev/null; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then echo "play: the local server did not start" >&2; exit 1; fi
  sleep 0.1
done

mkdir -p "$data_dir"
flags=(--config-url "https://127.0.0.1:$tls_port/config" "--caFile=$ca_file" --data-dir "$data_dir" "$@")

run_headless() {
  local headless
  headless="$(find "$build/src/app" -maxdepth 1 -type f -name 'cardgame-headless' -perm -u+x 2>/dev/null | head -n1)"
  if [ -z "$headless" ]; then
    echo "play: the headless client is not built yet (cardgame-headless); nothing to run without a display" >&2
    return 1
  fi
  # Nobody can click without a window: the headless client plays through the screens by itself.
  "$headless" --bot "${flags[@]}"
}

if [ "$have_display" = 1 ]; then
  status=0
  "$build/src/app/cardgame" "${flags[@]}" || status=$?
  # 3: the program found no usable display after all.
  if [ "$status" = 3 ]; then
    echo "play: no usable display; running the headless client instead"
    run_headless
  else
    exit "$status"
  fi
else
  echo "play: no display (DISPLAY and WAYLAND_DISPLAY are unset); running the headless client instead"
  run_headless
fi
