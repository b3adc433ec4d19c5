#!/usr/bin/env bash
# Installs what is needed, builds the client, packs the widgets example's window and runs the client on it.
# Extra arguments go to `lumbera run` (for example --window --window-scale 0.5, or --frames 150 --screenshot F).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/build-client.sh
# The example's content folder (the window template) becomes bundles in the package's StreamingAssets/.
build/bin/lumbera pack examples/widgets/content examples/widgets/StreamingAssets
build/bin/lumbera run examples/widgets --data-dir build/widgets-example-data "$@"
