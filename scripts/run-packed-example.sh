#!/usr/bin/env bash
# Installs what is needed, builds the client, packs an example's content folder and runs the client on it:
# scripts/run-packed-example.sh NAME [lumbera run arguments...] for examples/NAME (for example --window
# --window-scale 0.5, or --frames 150 --screenshot F).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
name="${1:?usage: scripts/run-packed-example.sh NAME [run arguments...]}"
shift
[ -d "examples/$name/content" ] || { echo "run-packed-example: examples/$name has no content folder" >&2; exit 2; }
bash scripts/build-client.sh
# The example's content folder becomes bundles in the package's StreamingAssets/.
build/bin/lumbera pack "examples/$name/content" "examples/$name/StreamingAssets"
build/bin/lumbera run "examples/$name" --data-dir "build/$name-example-data" "$@"
