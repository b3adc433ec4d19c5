#!/usr/bin/env bash
# Builds the client, publishes the update example's release (examples/update/release, version 1.01) into
# build/update-example-server, serves it with `lumbera serve --update` on a free loopback port and runs the
# example twice on a fresh data folder: the first run downloads the release and its game starts; the second
# finds nothing to download. The server is stopped however the runs end. Extra arguments go to `lumbera run`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/build-client.sh

published="build/update-example-server"
data="build/update-example-data"
rm -rf "$published" "$data"
build/bin/lumbera publish examples/update/release/content "$published" --version 1.01 \
  --scripts examples/update/release/scripts

work="$(mktemp -d)"
source scripts/dev-server.sh
trap 'stop_dev_server --log; rm -rf "$work"' EXIT
# The server prints "Serving DIR on http://HOST:PORT/" once it listens.
start_dev_server run-update-example " on http://" build/bin/lumbera serve --update "$published" --port 0
url="http://$url"
echo "run-update-example: release 1.01 served on $url"

# The example's Net/HttpConfig.lua takes the server from LUMBERA_UPDATE_URL.
export LUMBERA_UPDATE_URL="$url"
target="$root/$data/Downloads/StreamingAssets/"
# The update window logs the local target path of every file it downloads.
downloads() { grep -c -F "] $target" "$1" || true; }

run() {
  rm -f "$work/$1.log"
  build/bin/lumbera run examples/update --data-dir "$root/$data" --confirm-questions --log-file "$work/$1.log" "${@:2}"
}

echo "run-update-example: first run (fresh data folder: everything is downloaded)"
run first "$@"
first="$(downloads "$work/first.log")"
echo "run-update-example: the first run downloaded $first files"

echo "run-update-example: second run (up to date: nothing is downloaded)"
run second "$@"
second="$(downloads "$work/second.log")"
echo "run-update-example: the second run downloaded $second files"
[ "$first" -gt 0 ] || { echo "run-update-example: the first run downloaded nothing" >&2; exit 1; }
[ "$second" -eq 0 ] || { echo "run-update-example: the second run downloaded again" >&2; exit 1; }
