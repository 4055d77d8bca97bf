#!/bin/sh
# Sweeps random schema families through the converter and Free Pascal: generates the
# families of the given seeds, converts each per document and as one family unit,
# compiles the units two at a time, and prints the tally of first errors and the
# folders of the failing families (first errors of every failing unit: failures.tsv
# beside them). Builds velmora-random in the build folder first.
#
# usage: scripts/random-compile.sh [OPTIONS]     (velmora-random --help lists them)
#   scripts/random-compile.sh                           the 500 seeds of the test, both ways
#   scripts/random-compile.sh --count 2000 --first 501  other seeds
#   scripts/random-compile.sh --seeds 8-9,19 --keep-all --mode family
# Environment: BUILD_DIR (default build). The families go to BUILD_DIR/random-families
# unless --out says otherwise.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { [ -f "$build_dir/build.ninja" ] ||
       cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_GUI=OFF; } >"$log" 2>&1 ||
   ! cmake --build "$build_dir" --target velmora-random >>"$log" 2>&1; then
    cat "$log" >&2
    echo "random-compile: the build failed" >&2
    exit 1
fi
"$build_dir/tests/random/velmora-random" --out "$build_dir/random-families" "$@"
