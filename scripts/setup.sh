#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need
# (only those missing; quiet when all are there), then configures and builds.
#   scripts/setup.sh                       build into ./build (Release)
#   BUILD_DIR=dir BUILD_TYPE=Debug scripts/setup.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build}

packages=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev libbenchmark-dev
  libsqlite3-dev sqlite3
  libcurl4-openssl-dev libcpp-httplib-dev
  qt6-base-dev qt6-qpa-plugins libqscintilla2-qt6-dev
  xvfb xauth
  fpc libxml2-utils libxml2-dev
)

source "$here/scripts/packages.sh"
install_missing setup "${packages[@]}"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { [[ -f $build_dir/build.ninja ]] ||
       cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}"; } >"$log" 2>&1 ||
   ! cmake --build "$build_dir" -- -j"$(nproc)" >>"$log" 2>&1; then
  cat "$log" >&2
  echo "setup: the build failed" >&2
  exit 1
fi
