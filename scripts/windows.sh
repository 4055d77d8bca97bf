#!/usr/bin/env bash
# Velmora for 64-bit Windows, built and tested on this Debian machine: installs the
# Debian packages it needs (only those missing: the MinGW-w64 cross compiler, Wine,
# GoogleTest's sources), cross-builds the core, velmora-cli.exe, the settings store and
# the Windows test programs (statically linked, no Qt) into build-win/, then runs under
# Wine the tests and the comparison of velmora-cli.exe's units with the Linux build's.
#   scripts/windows.sh                    build, test, compare
#   scripts/windows.sh --build-only       build only
#   BUILD_DIR=dir WIN_BUILD_DIR=dir scripts/windows.sh
# Wine runs in a prefix of this script's own (build-win/wine-prefix): the tests write
# the registry there, never the user's ~/.wine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
win_dir=${WIN_BUILD_DIR:-$here/build-win}
linux_dir=${BUILD_DIR:-$here/build}
build_only=false
[[ ${1:-} == --build-only ]] && build_only=true

packages=(cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine64)
source "$here/scripts/packages.sh"
install_missing windows "${packages[@]}"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { [[ -f $win_dir/build.ninja ]] ||
       cmake -S "$here" -B "$win_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
             -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
             -DVELMORA_GUI=OFF -DVELMORA_BENCH=OFF; } >"$log" 2>&1 ||
   ! cmake --build "$win_dir" -- -j"$(nproc)" >>"$log" 2>&1; then
  cat "$log" >&2
  echo "windows: the build failed" >&2
  exit 1
fi
$build_only && exit 0

# Wine: Debian's loader sits in the package's library folder. No Mono or Gecko is
# wanted (their download prompts would stop an unattended first start).
wine=/usr/lib/wine/wine64
[[ -x $wine ]] || wine=$(command -v wine64 || command -v wine || true)
[[ -n $wine && -x $wine ]] || { echo "windows: no Wine loader found" >&2; exit 1; }
export WINEPREFIX=$win_dir/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# Wine turns the command line and file names into Windows' UTF-16 by the Unix locale.
export LC_ALL=C.UTF-8
mkdir -p "$WINEPREFIX"
wineserver=$(dirname "$wine")/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver || true)
# Ends the prefix's wineserver when the script ends, whatever the outcome.
trap 'rm -f "$log"; [[ -n $wineserver ]] && WINEPREFIX=$WINEPREFIX "$wineserver" -k 2>/dev/null || true' EXIT
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "windows: creating the Wine prefix $WINEPREFIX" >&2
  "$wine" wineboot --init >/dev/null 2>&1
  [[ -n $wineserver ]] && "$wineserver" -w
fi

echo "windows: tests under Wine" >&2
ctest --test-dir "$win_dir" --output-on-failure -j"$(nproc)"

# The units of velmora-cli.exe and of the Linux build, byte for byte: every worked
# example (into files and to standard output), and UBL's documents one unit per
# schema and the invoice's family as one unit.
"$here/scripts/setup.sh"
linux_cli=$linux_dir/cli/velmora-cli
win_cli=$win_dir/cli/velmora-cli.exe
export SOURCE_DATE_EPOCH=1709640000
out=$(mktemp -d)
trap 'rm -f "$log"; rm -rf "$out"; [[ -n $wineserver ]] && WINEPREFIX=$WINEPREFIX "$wineserver" -k 2>/dev/null || true' EXIT
mkdir -p "$out/linux" "$out/windows"
header=(--programmer "Ann Smith" --company Acme)
goldens=("$here"/tests/golden/*.xsd)
"$linux_cli" "${header[@]}" --output-dir "$out/linux" "${goldens[@]}"
"$wine" "$win_cli" "${header[@]}" --output-dir "Z:$out/windows" "${goldens[@]/#/Z:}"
for schema in "${goldens[@]}"; do  # standard output too: no CR turned into CR CR
  "$wine" "$win_cli" "${header[@]}" "Z:$schema" >"$out/windows/$(basename "$schema").stdout"
  "$linux_cli" "${header[@]}" "$schema" >"$out/linux/$(basename "$schema").stdout"
done
# The same schemas with CR LF line breaks, and names beyond ASCII through the command
# line (the .exe reads it in its wide form) to the file system, both ways.
mkdir -p "$out/crlf" "$out/linux/crlf" "$out/windows/crlf"
for schema in "${goldens[@]}"; do
  sed 's/$/\r/' "$schema" >"$out/crlf/$(basename "$schema")"
done
crlf=("$out"/crlf/*.xsd)
"$linux_cli" "${header[@]}" --output-dir "$out/linux/crlf" "${crlf[@]}"
"$wine" "$win_cli" "${header[@]}" --output-dir "Z:$out/windows/crlf" "${crlf[@]/#/Z:}"
wide_name="Größe ✓ 日本.xsd"
cp "$here/tests/golden/note.xsd" "$out/crlf/$wide_name"
"$linux_cli" "${header[@]}" -o "$out/linux/Ünit ✓.pas" "$out/crlf/$wide_name"
"$wine" "$win_cli" "${header[@]}" -o "Z:$out/windows/Ünit ✓.pas" "Z:$out/crlf/$wide_name"
# A schema that is not there: exit status 1, and the message names the file.
status=0
"$wine" "$win_cli" "Z:$out/crlf/missing ✓.xsd" >/dev/null 2>"$out/stderr.txt" || status=$?
if [[ $status -ne 1 ]] || ! grep -q "^velmora-cli: Cannot open file Z:$out/crlf/missing ✓.xsd: " "$out/stderr.txt"; then
  cat "$out/stderr.txt" >&2
  echo "windows: velmora-cli.exe on a missing schema: exit status $status, message above" >&2
  exit 1
fi
ubl=$here/../shared/corpus/oasis-ubl-2.5/maindoc
if [[ -d $ubl ]]; then
  mkdir -p "$out/linux/ubl" "$out/windows/ubl"
  ubl_main=("$ubl"/*.xsd "$ubl"/../common/*.xsd)
  "$linux_cli" --output-dir "$out/linux/ubl" "${ubl_main[@]}"
  "$wine" "$win_cli" --output-dir "Z:$out/windows/ubl" "${ubl_main[@]/#/Z:}"
  "$linux_cli" --family -o "$out/linux/ubl-family.pas" "$ubl/UBL-Invoice-2.5.xsd"
  "$wine" "$win_cli" --family -o "Z:$out/windows/ubl-family.pas" "Z:$ubl/UBL-Invoice-2.5.xsd"
else
  echo "windows: no UBL corpus at $ubl; only the worked examples are compared" >&2
fi
if ! diff -r "$out/linux" "$out/windows" >"$log" 2>&1; then
  head -40 "$log" >&2
  echo "windows: velmora-cli.exe and the Linux build disagree" >&2
  exit 1
fi
echo "windows: velmora-cli.exe gives the Linux build's bytes for $(find "$out/windows" -type f | wc -l) units" >&2
