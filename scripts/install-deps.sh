#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests, the benchmarks and the example need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang clang-format libclang-rt-14-dev
  # script runtime and its native modules
  libluajit2-5.1-dev lua-cjson lua-cjson-dev lua-lpeg lua-lpeg-dev lua-socket lua-socket-dev
  libprotobuf-dev libprotoc-dev protobuf-compiler
  # networking, content, maths, files
  libboost1.74-dev libssl-dev libcurl4-openssl-dev libzip-dev zipcmp zipmerge ziptool zlib1g-dev
  libglm-dev nlohmann-json3-dev libpng-dev libturbojpeg0-dev libqrencode-dev libtweeny-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libcli11-dev
  # models (glTF 2.0, FBX, OBJ) imported by `lumbera pack` only
  libassimp-dev
  # drawing: OpenGL ES 3 through EGL, and Mesa's driver (its software rasteriser where there is no GPU)
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  # the default font: Latin, and CJK (the droid fallback font has no Latin letters)
  fonts-dejavu-core fonts-droid-fallback
  # tests and benchmarks; the window tests run under a real X server and click with XTest
  libgtest-dev libgmock-dev googletest libbenchmark-dev libcpp-httplib-dev xvfb xauth libx11-dev libxtst-dev
  # the update tests serve a release through nginx (started by the test as the current user, no service);
  # the update benchmark compares the client with curl, unzip and md5sum and reads GNU time's peak memory
  nginx curl unzip time
  # the QR tests read the drawn share pictures back with a real decoder (zbarimg)
  zbar-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "install-deps: all packages present"
fi
