#!/bin/sh
# Runs the libFuzzer target for a given time, seeded from the schema corpus.
#
# usage: scripts/fuzz.sh BUILD_DIR SECONDS [libFuzzer options...]
#   BUILD_DIR  a build configured with CC=clang CXX=clang++ -DVELMORA_FUZZ=ON
#              (ninja -C BUILD_DIR velmora-fuzz)
# The corpus is ../shared/corpus next to the repository (or $VELMORA_CORPUS). Seeds
# and the grown corpus go to a temporary folder; findings (crash-*, leak-*, timeout-*,
# oom-*) to $VELMORA_FUZZ_OUT (default: fuzz-findings in the current folder).
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS [libFuzzer options...]" >&2
    exit 2
fi
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
corpus=$(cd "${VELMORA_CORPUS:-$here/../../shared/corpus}" && pwd)
out=${VELMORA_FUZZ_OUT:-$PWD/fuzz-findings}
max_len=${VELMORA_FUZZ_MAX_LEN:-65536}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$out" "$work/grown"
python3 "$here/fuzz-seeds.py" "$corpus" "$work/seeds" "${VELMORA_FUZZ_SEEDS:-400}" "$max_len"
"$build/fuzz/velmora-fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=3072 \
    -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$out/" "$@" \
    "$work/grown" "$work/seeds"
