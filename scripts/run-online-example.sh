#!/usr/bin/env bash
# Builds the client, packs the online example, starts the demo game server (`lumbera serve --game`) on a
# free loopback port, runs the example against it and stops the server however the client ends.
# Extra arguments go to `lumbera run` (for example --window).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/build-client.sh
build/bin/lumbera pack examples/online/content examples/online/StreamingAssets

data="build/online-example-data"
work="$(mktemp -d)"
build/bin/lumbera serve --game --port 0 --broadcast-every 1 >"$work/address" 2>"$work/server.log" &
server=$!
stop_server() {
  kill -TERM "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  echo "--- server log"
  cat "$work/server.log"
  rm -rf "$work"
}
trap stop_server EXIT

# The server prints "lumbera serve: game server on ws://127.0.0.1:PORT" once it listens.
for _ in $(seq 100); do
  grep -q "game server on" "$work/address" && break
  kill -0 "$server" 2>/dev/null || { echo "run-online-example: the server did not start" >&2; exit 1; }
  sleep 0.1
done
url="$(sed -n 's/^lumbera serve: game server on //p' "$work/address")"
[ -n "$url" ] || { echo "run-online-example: the server did not say where it listens" >&2; exit 1; }
echo "run-online-example: server on $url"

# The scripts read the address from OnlineServer.lua; the copy in the download folder's Lua folder is found
# before the package's own.
mkdir -p "$data/Downloads/StreamingAssets/Lua"
printf 'return { ip = "127.0.0.1", port = "%s" }\n' "${url##*:}" >"$data/Downloads/StreamingAssets/Lua/OnlineServer.lua"

status=0
build/bin/lumbera run examples/online --data-dir "$data" "$@" || status=$?
exit "$status"
