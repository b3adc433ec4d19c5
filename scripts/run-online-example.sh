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
source scripts/dev-server.sh
trap 'stop_dev_server --log; rm -rf "$work"' EXIT
# The server prints "lumbera serve: game server on ws://127.0.0.1:PORT" once it listens.
start_dev_server run-online-example "lumbera serve: game server on " \
  build/bin/lumbera serve --game --port 0 --broadcast-every 1
echo "run-online-example: server on $url"

# The scripts read the address from OnlineServer.lua; the copy in the download folder's Lua folder is found
# before the package's own.
write_server_module "$data" OnlineServer "$url"

status=0
build/bin/lumbera run examples/online --data-dir "$data" "$@" || status=$?
exit "$status"
