#!/usr/bin/env bash
# Runs one GoogleTest program under Wine for ctest and passes only when it ran
# to its end: exit status 0, GoogleTest's closing summary with at least one
# passed test, and no failed one. A program that crashes, is killed or stops
# early never prints that summary, whatever status Wine hands back.
# Usage: run-test.sh --prefix PREFIX -- PROGRAM [ARG...]
# A program that ran to its end with at most three failed tests runs those
# tests once more: under Wine and Xvfb a busy machine can delay the display's
# pointer and key events past what a window test waits for. Only a second pass
# makes them pass, and the run names them (below); a crash is never run again.
# With CARVOSSA_FAILURE_LOG set, a failure also appends the program, the reason,
# the failed tests and the output's last lines there, and a test that passed
# only when run again its name: a long run's log is read from both ends, and
# the middle, where ctest prints the failure, is lost.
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

passed() {
  grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$1" && ! grep -q '^\[  FAILED  \]' "$1"
}
# The names in GoogleTest's closing list of failed tests (Wine's console ends
# its lines with carriage returns).
failed_tests() {
  tr -d '\r' <"$1" | sed -n -e 's/^\[  FAILED  \] \([^ ,]*\)$/\1/p' \
    -e 's/^\[  FAILED  \] \([^ ,]*\), where .*/\1/p' | sort -u
}

if [ "$rc" != 0 ] && grep -qE '^\[==========\] [0-9]+ tests? from .* ran\.' "$output"; then
  names=$(failed_tests "$output")
  if [ -n "$names" ] && [ "$(wc -l <<<"$names")" -le 3 ]; then
    filter=$(paste -sd: <<<"$names")
    echo "run-test.sh: running the failed tests once more: $filter" >&2
    again=$(mktemp)
    "$here/wine-run.sh" "$@" "--gtest_filter=$filter" 2>&1 | tee "$again"
    again_rc=${PIPESTATUS[0]}
    if [ "$again_rc" = 0 ] && passed "$again"; then
      rm -f "$again"
      echo "run-test.sh: they passed the second time: $filter" >&2
      [ -z "${CARVOSSA_FAILURE_LOG:-}" ] ||
        echo "== $program: failed once, passed when run again: $filter" >>"$CARVOSSA_FAILURE_LOG"
      exit 0
    fi
    cat "$again" >>"$output"
    rm -f "$again"
  fi
fi

# Wine hands back the low byte of a crash's exception code (5 for C0000005).
[ "$rc" = 0 ] || fail "the test program ended with status $rc"
if grep -q '^\[  FAILED  \]' "$output"; then
  fail "the test program reported failed tests"
fi
if ! grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$output"; then
  fail "the test program did not finish (no closing summary, or no test ran)"
fi
exit 0
