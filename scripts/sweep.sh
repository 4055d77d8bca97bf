#!/bin/sh
# Converts every schema of the corpus with velmora-cli (a sanitizer build:
# -DVELMORA_SANITIZE=ON) and reports per file: ok (a unit), error (a clear message,
# exit status 1), crash (a signal, a sanitizer report, any other status), timeout, or
# not-run (the program could not be started).
#
# usage: scripts/sweep.sh BUILD_DIR [RESULTS_FILE]
# Environment: VELMORA_CORPUS (default ../shared/corpus next to the repository),
# SWEEP_JOBS (parallel conversions, default 1), SWEEP_TIMEOUT (seconds, default 10).
# RESULTS_FILE (default sweep-results.tsv) gets one line per file: outcome, path,
# the first line of the message; a summary of counts by outcome ends the output.
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [RESULTS_FILE]" >&2
    exit 2
fi
cli=$(cd "$1" && pwd)/cli/velmora-cli
results=${2:-sweep-results.tsv}
here=$(cd "$(dirname "$0")" && pwd)
corpus=$(cd "${VELMORA_CORPUS:-$here/../../shared/corpus}" && pwd)
export SWEEP_CLI="$cli" SWEEP_TIMEOUT="${SWEEP_TIMEOUT:-10}"
# A sanitizer report exits with 86, apart from the converter's own status 1.
export ASAN_OPTIONS=exitcode=86:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:exitcode=86:print_stacktrace=1
export LSAN_OPTIONS=exitcode=86

find "$corpus" -type f -name '*.xsd' | sort | xargs -d '\n' -P "${SWEEP_JOBS:-1}" -n 1 sh -c '
    err=$(mktemp)
    status=0
    timeout -s KILL "$SWEEP_TIMEOUT" "$SWEEP_CLI" "$1" 2>"$err" >/dev/null || status=$?
    case $status in
        0) outcome=ok ;;
        1) if grep -q "Sanitizer\|runtime error:" "$err"; then outcome=crash; else outcome=error; fi ;;
        124|137) outcome=timeout ;;
        126|127) outcome=not-run ;;  # the program could not be started
        *) outcome=crash ;;
    esac
    printf "%s\t%s\t%s\n" "$outcome" "$1" "$(head -n 1 "$err" | cut -c1-300)"
    rm -f "$err"
' sh >"$results"
echo "Sweep of $(wc -l <"$results") schemas ($results):"
cut -f1 "$results" | sort | uniq -c
