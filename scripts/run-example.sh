#!/usr/bin/env bash
# Installs what is needed, builds the client, packs the example content and runs the client on it.
# Extra arguments go to `lumbera run` (for example --frames 90).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/build-client.sh
# The example's content folder becomes bundles in the package's StreamingAssets/.
build/bin/lumbera pack examples/hello/content examples/hello/StreamingAssets
exec build/bin/lumbera run examples/hello --data-dir build/example-data "$@"
