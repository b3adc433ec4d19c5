#!/usr/bin/env bash
# Installs what is needed, builds the client and runs it on the bundled example content.
# Extra arguments go to `lumbera run` (for example --frames 90).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh build -DLUMBERA_TESTS=OFF -DLUMBERA_BENCH=OFF
exec build/bin/lumbera run examples/hello --data-dir build/example-data "$@"
