#!/usr/bin/env bash
# Installs what is needed and builds the client (build/bin/lumbera). The run scripts of the examples start
# with it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
# Only the client is built; the tree's other settings (tests, benchmarks) stay as they were.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target lumbera -j "${LUMBERA_JOBS:-$(nproc)}"
