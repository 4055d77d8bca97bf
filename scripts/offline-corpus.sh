#!/bin/sh
# Converts, without the network, every corpus schema that imports or includes a document
# by absolute URL: once with nothing but an empty cache (each fails, naming the URL it
# misses), once through scripts/corpus-catalog.xml, which sends those URLs to the corpus's
# own copies. Prints the counts and the schemas that still fail, with their first message.
#
# usage: scripts/offline-corpus.sh BUILD_DIR
# Environment: VELMORA_CORPUS (default ../shared/corpus next to the repository).
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
cli=$(cd "$1" && pwd)/cli/velmora-cli
here=$(cd "$(dirname "$0")" && pwd)
corpus=$(cd "${VELMORA_CORPUS:-$here/../../shared/corpus}" && pwd)
catalog=$here/corpus-catalog.xml
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The catalog names the corpus relative to itself: a copy beside this corpus does too.
sed "s|xml:base=\"../../shared/corpus/\"|xml:base=\"file://$corpus/\"|" "$catalog" >"$work/catalog.xml"

grep -rlE --include='*.xsd' 'schemaLocation="https?://' "$corpus" | sort >"$work/schemas"
echo "$(wc -l <"$work/schemas") schemas name a document by absolute URL"
for mode in plain catalog; do
    : >"$work/$mode"
    while IFS= read -r schema; do
        set -- --offline
        [ "$mode" = catalog ] && set -- --offline --catalog "$work/catalog.xml"
        if ! XDG_CACHE_HOME="$work/cache-$mode" timeout -s KILL 60 "$cli" "$@" "$schema" \
             >/dev/null 2>"$work/err"; then
            printf '%s\t%s\n' "${schema#"$corpus"/}" "$(head -n 1 "$work/err" | cut -c1-240)" >>"$work/$mode"
        fi
    done <"$work/schemas"
done
echo "offline, no catalog: $(wc -l <"$work/plain") fail"
echo "offline, corpus catalog: $(wc -l <"$work/catalog") fail"
cat "$work/catalog"
