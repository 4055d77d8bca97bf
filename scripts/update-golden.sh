#!/usr/bin/env bash
# Regenerates the expected units tests/golden/NAME.pas from tests/golden/NAME.xsd
# and the expected tree listings tests/golden/trees/NAME.tree from
# tests/golden/trees/NAME.xsd with velmora-cli; units under the convention the generator tests use: programmer
# "Ann Smith", company "Acme", SOURCE_DATE_EPOCH=1709640000 (5 March 2024, UTC).
# Review the result with `git diff tests/golden` before committing it.
#   scripts/update-golden.sh              every schema in tests/golden
#   scripts/update-golden.sh NAME.xsd...  only these
#   VELMORA_CLI=path/to/velmora-cli scripts/update-golden.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${VELMORA_CLI:-${BUILD_DIR:-$here/build}/cli/velmora-cli}
if [[ ! -x $cli ]]; then
  echo "update-golden: $cli not found; build first (scripts/setup.sh) or set VELMORA_CLI" >&2
  exit 1
fi
cli=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")

cd "$here/tests/golden"
export SOURCE_DATE_EPOCH=1709640000
if (($# == 0)); then
  shopt -s nullglob
  for schema in trees/*.xsd; do
    tree=${schema%.xsd}.tree
    "$cli" --tree "$schema" >"$tree.tmp" && mv "$tree.tmp" "$tree" || {
      rm -f "$tree.tmp"
      echo "update-golden: $schema failed" >&2
      exit 1
    }
    echo "update-golden: $tree"
  done
  set -- *.xsd
fi
for schema in "$@"; do
  schema=$(basename "$schema")
  unit=${schema%.xsd}.pas
  if "$cli" --programmer "Ann Smith" --company "Acme" "$schema" >"$unit.tmp"; then
    mv "$unit.tmp" "$unit"
    echo "update-golden: $unit"
  else
    rm -f "$unit.tmp"
    echo "update-golden: $schema failed" >&2
    exit 1
  fi
done
