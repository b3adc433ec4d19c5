#!/usr/bin/env bash
# Installs what is needed, builds the client, packs the example content and runs the client on it, with a
# small local server (`lumbera serve --update` on a free loopback port) serving the hello window's avatar; the
# server is stopped however the client ends. Extra arguments go to `lumbera run` (for example --frames 90).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/build-client.sh
# The example's content folder becomes bundles in the package's StreamingAssets/.
build/bin/lumbera pack examples/hello/content examples/hello/StreamingAssets

work="$(mktemp -d)"
source scripts/dev-server.sh
trap 'stop_dev_server; rm -rf "$work"' EXIT
# The server prints "Serving DIR on http://HOST:PORT/" once it listens.
start_dev_server run-example " on http://" build/bin/lumbera serve --update examples/hello/avatar-server --port 0
# The example's UI/ShareImages.lua downloads the avatar from LUMBERA_AVATAR_URL.
export LUMBERA_AVATAR_URL="http://${url%/}/avatar.png"
build/bin/lumbera run examples/hello --data-dir build/example-data "$@"
