#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while: scripts/fuzz.sh [SECONDS_EACH]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${1:-30}"
# A fixed seed makes a run from an empty corpus repeatable: a slower machine runs a prefix of the same inputs.
# Set LUMBERA_FUZZ_SEED to explore elsewhere.
seed="${LUMBERA_FUZZ_SEED:-1}"
# Undefined behaviour stops the run like a crash (the fuzzers are built with UBSan, which otherwise only reports).
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMBERA_FUZZ=ON \
  -DLUMBERA_TESTS=OFF -DLUMBERA_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzzers -j "${LUMBERA_JOBS:-$(nproc)}"
for f in build-fuzz/fuzz/fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] || continue # data files (descriptor sets) live beside the fuzzers
  name="$(basename "$f")"
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  # Seed inputs kept in the tree (fuzz/seeds/NAME/) give a structured format a start an empty corpus lacks.
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "== $name for ${seconds}s"
  "$f" -seed="$seed" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "${seeds[@]}" 2>&1 | grep -E 'stat::number_of_executed_units|ERROR|SUMMARY' || true
  # A crash leaves a crash-* file and a non-zero status; fail loudly.
  if ls crash-* >/dev/null 2>&1; then echo "fuzz: $name found a crash"; exit 1; fi
done
