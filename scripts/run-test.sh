#!/usr/bin/env bash
# Runs one GoogleTest program under Wine for ctest and passes only when it ran
# to its end: exit status 0, GoogleTest's closing summary with at least one
# passed test, and no failed one. A program that crashes, is killed or stops
# early never prints that summary, whatever status Wine hands back.
# Usage: run-test.sh --prefix PREFIX -- PROGRAM [ARG...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$here/wine-run.sh" "$@" 2>&1 | tee "$output"
rc=${PIPESTATUS[0]}

# Wine hands back the low byte of a crash's exception code (5 for C0000005).
if [ "$rc" != 0 ]; then
  echo "run-test.sh: the test program ended with status $rc" >&2
  exit 1
fi
if grep -q '^\[  FAILED  \]' "$output"; then
  echo "run-test.sh: the test program reported failed tests" >&2
  exit 1
fi
if ! grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$output"; then
  echo "run-test.sh: the test program did not finish (no closing summary, or no test ran)" >&2
  exit 1
fi
exit 0
