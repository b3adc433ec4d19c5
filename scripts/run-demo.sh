#!/usr/bin/env bash
# The fishing demo end to end. Installs what is needed, builds the client, packs version 1 of the demo into its
# package, publishes version 2 into a temporary folder, starts `lumbera serve --update` on it and
# `lumbera serve --game --seed 1` on free loopback ports, and runs the client on a fresh data folder that knows
# version 1's files: the update window downloads what version 2 changed, then the game logs in, opens the lobby
# and plays in a room. Both servers are stopped however the client ends.
#
# With a DISPLAY the client opens a window (--window) and you play. Without one, or with --headless, a scripted
# player (FISHING_AUTOPLAY=1) plays, message boxes are answered (--confirm-questions) and a screenshot is written
# about every 3 s into build/demo-shots/. Every other argument goes to `lumbera run` (--window-scale 0.5,
# --frames N, --fixed-dt S --paced, ...).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

args=()
headless=0
for arg in "$@"; do
  if [ "$arg" = "--headless" ]; then headless=1; else args+=("$arg"); fi
done
[ -n "${DISPLAY:-}" ] || headless=1

bash scripts/build-client.sh
build/bin/lumbera pack examples/fishing/content examples/fishing/StreamingAssets >/dev/null

data="${LUMBERA_DEMO_DATA:-build/demo-data}"
shots="${LUMBERA_DEMO_SHOTS:-build/demo-shots}"
tmp="$(mktemp -d)"
source scripts/dev-server.sh
# One folder per server for the helpers' address and log files.
declare -A pids=()
stop_servers() {
  local name
  for name in "${!pids[@]}"; do
    work="$tmp/$name" server="${pids[$name]}"
    stop_dev_server
    echo "run-demo: the $name server stopped"
  done
  pids=()
}
trap 'stop_servers; rm -rf "$tmp"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bash scripts/publish-fishing-update.sh "$tmp/release"

mkdir -p "$tmp/update" "$tmp/game"
work="$tmp/update"
# It prints "Serving DIR on http://HOST:PORT/" once it listens.
start_dev_server run-demo " on http://" build/bin/lumbera serve --update "$tmp/release/server" --port 0
pids[update]="$server"
export LUMBERA_UPDATE_URL="http://$url"
echo "run-demo: version 2 served on $LUMBERA_UPDATE_URL (pid $server)"

work="$tmp/game"
# It prints "lumbera serve: game server on ws://127.0.0.1:PORT" once it listens.
start_dev_server run-demo "lumbera serve: game server on " \
  build/bin/lumbera serve --game --port 0 --seed 1 --banner-every 5
pids[game]="$server"
echo "run-demo: game server on $url (pid $server)"

# A fresh data folder of a client installed with version 1: its list of version 1's files, and the game
# server's address.
rm -rf "$data"
mkdir -p "$data/Downloads/StreamingAssets"
cp "$tmp/release/installed-md5files.txt" "$data/Downloads/StreamingAssets/md5files.txt"
write_server_module "$data" Net/FishingServer "$url"

extra=()
if [ "$headless" = 1 ]; then
  export FISHING_AUTOPLAY=1
  rm -rf "$shots"
  # The real clock runs at 60 frames a second.
  extra=(--confirm-questions --screenshot-every "${LUMBERA_DEMO_SHOT_EVERY:-180}" "$shots")
  echo "run-demo: headless; the scripted player plays; a screenshot every ${LUMBERA_DEMO_SHOT_EVERY:-180} frames (at 60 a second, about 3 s) in $shots"
else
  windowed=0
  for arg in "${args[@]}"; do [ "$arg" = "--window" ] && windowed=1; done
  [ "$windowed" = 1 ] || extra=(--window)
fi

status=0
build/bin/lumbera run examples/fishing --data-dir "$data" "${extra[@]}" "${args[@]}" || status=$?
echo "run-demo: the client ended with status $status"
exit "$status"
