#!/usr/bin/env bash
# Runs one GoogleTest program under Wine for ctest and passes only when it ran
# to its end: exit status 0, GoogleTest's closing summary with at least one
# passed test, and no failed one. A program that crashes, is killed or stops
# early never prints that summary, whatever status Wine hands back.
# Usage: run-test.sh --prefix PREFIX -- PROGRAM [ARG...]
# With CARVOSSA_FAILURE_LOG set, a failure also appends the program, the reason,
# the failed tests and the output's last lines there: a long run's log is read
# from both ends, and the middle, where ctest prints the failure, is lost.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

program=
seen_separator=0
for arg in "$@"; do
  if [ "$seen_separator" = 1 ]; then program=$(basename "$arg"); break; fi
  [ "$arg" = -- ] && seen_separator=1
done

output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$here/wine-run.sh" "$@" 2>&1 | tee "$output"
rc=${PIPESTATUS[0]}

fail() {
  echo "run-test.sh: $1" >&2
  if [ -n "${CARVOSSA_FAILURE_LOG:-}" ]; then
    {
      echo "== $program: $1"
      grep '^\[  FAILED  \]' "$output" | sort -u
      echo "-- its last lines:"
      tail -n 25 "$output"
    } >>"$CARVOSSA_FAILURE_LOG"
  fi
  exit 1
}

# Wine hands back the low byte of a crash's exception code (5 for C0000005).
[ "$rc" = 0 ] || fail "the test program ended with status $rc"
if grep -q '^\[  FAILED  \]' "$output"; then
  fail "the test program reported failed tests"
fi
if ! grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$output"; then
  fail "the test program did not finish (no closing summary, or no test ran)"
fi
exit 0
