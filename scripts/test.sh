#!/usr/bin/env bash
# Installs what is needed, builds warning-free, runs the whole test suite, then builds and runs it again
# under AddressSanitizer + UndefinedBehaviorSanitizer, and gives each fuzzer a short run. Exits non-zero on the
# first failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
jobs="${LUMBERA_JOBS:-$(nproc)}"
# The window tests need an X server: without a display, the test runs get their own Xvfb.
with_display=()
if [ -z "${DISPLAY:-}" ]; then with_display=(xvfb-run -a -s "-screen 0 1280x1024x24"); fi

echo "== layers"
bash scripts/check-layers.sh

echo "== build (warnings are errors)"
bash scripts/build.sh build -DLUMBERA_WERROR=ON -DLUMBERA_TESTS=ON -DLUMBERA_BENCH=ON -DLUMBERA_SANITIZE=OFF
echo "== tests"
"${with_display[@]}" ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

echo "== build with AddressSanitizer + UndefinedBehaviorSanitizer"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMBERA_WERROR=ON -DLUMBERA_SANITIZE=ON -DLUMBERA_TESTS=ON -DLUMBERA_BENCH=OFF
echo "== tests under sanitizers"
# Mesa's driver, loaded at run time, leaves a dynamic-TLS entry whose bounds the leak checker's thread walk reads
# as garbage and crashes on at exit; not tracking dynamic TLS keeps leak checking on for everything else.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "${with_display[@]}" ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

echo "== fuzzers (clang, libFuzzer), a short run each"
# A smoke run of each (a fixed seed, from what its corpus folder holds); `bash scripts/fuzz.sh 60` or longer searches.
bash scripts/fuzz.sh 5
