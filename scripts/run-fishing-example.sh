#!/usr/bin/env bash
# Builds the client, packs the fishing demo, starts the demo game server (`lumbera serve --game`) on a free
# loopback port, runs the demo against it and stops the server however the client ends. Extra arguments go to
# `lumbera run`. With --window (and a display) you play it; otherwise a scripted player (FISHING_AUTOPLAY=1)
# logs in, enters a room, plays and quits, and a screenshot is written every 90 frames into
# build/fishing-example-shots/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/build-client.sh
build/bin/lumbera pack examples/fishing/content examples/fishing/StreamingAssets

data="build/fishing-example-data"
shots="build/fishing-example-shots"
work="$(mktemp -d)"
source scripts/dev-server.sh
trap 'stop_dev_server --log; rm -rf "$work"' EXIT
# The server prints "lumbera serve: game server on ws://127.0.0.1:PORT" once it listens.
start_dev_server run-fishing-example "lumbera serve: game server on " \
  build/bin/lumbera serve --game --port 0 --seed 1 --banner-every 5
echo "run-fishing-example: server on $url"
write_server_module "$data" Net/FishingServer "$url"

extra=()
windowed=0
for arg in "$@"; do [ "$arg" = "--window" ] && windowed=1; done
if [ "$windowed" = 0 ] || [ -z "${DISPLAY:-}" ]; then
  export FISHING_AUTOPLAY=1
  rm -rf "$shots"
  extra=(--screenshot-every 90 "$shots")
  echo "run-fishing-example: headless, the scripted player plays; screenshots in $shots"
fi

status=0
build/bin/lumbera run examples/fishing --data-dir "$data" "${extra[@]}" "$@" || status=$?
exit "$status"
