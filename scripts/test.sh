#!/usr/bin/env bash
# Sets up (packages, build) and runs the whole test suite. Window tests run on
# Qt's offscreen platform with a private runtime folder and settings store.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build_dir=${BUILD_DIR:-$here/build}

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$runtime
export VELMORA_REGISTRY_DIR=$runtime/registry
export XDG_CACHE_HOME=$runtime/cache
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@"
