#!/usr/bin/env bash
# Builds and runs every benchmark, writing JSON results to build/bench-results/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh build -DLUMBERA_WERROR=ON -DLUMBERA_BENCH=ON
mkdir -p build/bench-results
for b in build/bench/bench_*; do
  name="$(basename "$b")"
  echo "== $name"
  "$b" --benchmark_format=console --benchmark_out="build/bench-results/$name.json" --benchmark_out_format=json
done
