#!/usr/bin/env bash
# Starts Janus (the SFU of the table's voice and video) on a free loopback port with the
# configuration kept in janus/, and prints "janus http://127.0.0.1:PORT/janus" once it answers.
# Runs in the foreground until it is stopped; the configuration folder goes with it.
#   scripts/janus.sh [PORT]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
command -v janus >/dev/null || { echo "janus is not installed (scripts/install-deps.sh)" >&2; exit 1; }
port="${1:-0}"
if [ "$port" = 0 ]; then
  port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
fi
dir="$(mktemp -d -t janus-XXXXXX)"
trap 'rm -rf "$dir"' EXIT
sed -e "s|@DIR@|$dir|g" -e "s|@PORT@|$port|g" "$here/janus/janus.jcfg.in" >"$dir/janus.jcfg"
sed -e "s|@PORT@|$port|g" "$here/janus/janus.transport.http.jcfg.in" >"$dir/janus.transport.http.jcfg"
cp "$here/janus/janus.plugin.videoroom.jcfg" "$dir/"
# Tests of a server that refuses new rooms set a key that clients do not know.
if [ -n "${JANUS_ROOM_KEY:-}" ]; then
  sed -i "s|^general: {|general: {\n\tadmin_key = \"$JANUS_ROOM_KEY\"|" "$dir/janus.plugin.videoroom.jcfg"
fi
janus -F "$dir" -C "$dir/janus.jcfg" -L "$dir/janus.log" --disable-colors >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
trap 'exit 0' TERM INT
for _ in $(seq 1 100); do
  if curl -sf "http://127.0.0.1:$port/janus/info" >/dev/null 2>&1; then
    echo "janus http://127.0.0.1:$port/janus"
    wait "$pid"
    exit $?
  fi
  kill -0 "$pid" 2>/dev/null || { cat "$dir/janus.log" >&2; exit 1; }
  sleep 0.1
done
echo "janus did not answer on port $port" >&2
cat "$dir/janus.log" >&2
exit 1
