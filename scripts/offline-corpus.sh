#!/bin/sh
# Converts corpus schemas without the network, as a machine offline would: first with
# nothing but an empty cache, keeping those that fail only because a document must be
# fetched ("Cannot fetch"); then those again through scripts/corpus-catalog.xml, which
# sends the corpus's absolute URLs to its own copies. Prints the counts and what still
# fails, with the first message of each.
#
# usage: scripts/offline-corpus.sh BUILD_DIR
# Environment: VELMORA_CORPUS (default ../shared/corpus next to the repository),
# JOBS (parallel conversions, default the number of processors). The W3C test suite
# takes part only with its schemas that name a URL themselves.
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
cli=$(cd "$1" && pwd)/cli/velmora-cli
here=$(cd "$(dirname "$0")" && pwd)
corpus=$(cd "${VELMORA_CORPUS:-$here/../../shared/corpus}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The catalog names the corpus relative to itself: a copy names this corpus.
sed "s|xml:base=\"../../shared/corpus/\"|xml:base=\"file://$corpus/\"|" "$here/corpus-catalog.xml" >"$work/catalog.xml"

{
    find "$corpus" -path "$corpus/w3c-xsdtests" -prune -o -type f -name '*.xsd' -print
    grep -rlE --include='*.xsd' 'schemaLocation="https?://' "$corpus/w3c-xsdtests" || true
} | sort >"$work/schemas"

# Pass 1, in parallel: every schema with an empty cache; a failure gives the schema and
# the first line of its message.
export OFFLINE_CLI="$cli" OFFLINE_WORK="$work"
xargs -d '\n' -P "${JOBS:-$(nproc)}" -n 1 sh -c '
    err=$(mktemp)
    if ! XDG_CACHE_HOME="$OFFLINE_WORK/empty-cache" timeout -s KILL 60 "$OFFLINE_CLI" --offline "$1" \
         >/dev/null 2>"$err"; then
        printf "%s\t%s\n" "$1" "$(head -n 1 "$err" | cut -c1-300)"
    fi
    rm -f "$err"
' sh <"$work/schemas" | sort >"$work/plain"
grep 'Cannot fetch http' "$work/plain" | cut -f1 >"$work/fetching" || true

# Pass 2: those that needed the network, through the catalog.
: >"$work/catalog"
while IFS= read -r schema; do
    if ! XDG_CACHE_HOME="$work/empty-cache" timeout -s KILL 60 "$cli" --offline --catalog "$work/catalog.xml" \
         "$schema" >/dev/null 2>"$work/err"; then
        printf '%s\t%s\n' "$schema" "$(head -n 1 "$work/err" | cut -c1-300)" >>"$work/catalog"
    fi
done <"$work/fetching"

echo "$(wc -l <"$work/schemas") schemas converted offline"
echo "  $(wc -l <"$work/plain") fail, $(wc -l <"$work/fetching") of them because a document must be fetched"
echo "  through the corpus catalog, $(wc -l <"$work/catalog") of those still fail:"
sed "s|$corpus/||g" "$work/catalog"
