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
# A test that needed the second run is a fault still to be found: the run
# names it, and with CARVOSSA_RERUN_LOG set appends it to that file.
# With CARVOSSA_FAILURE_LOG set, a failure also appends the program, the reason,
# the failed tests and the output's last lines there, and a test that passed
# only when run again its name: a long run's log is read from both ends, and
# the middle, where ctest prints the failure, is lost. A program that crashed
# adds its crash log's call stack with function names (scripts/crash-stack.py).
# A program still running after CARVOSSA_TEST_HANG_SECONDS (780) hung: its
# threads' stacks are taken with Wine's debugger before it is ended, and the
# failure gives them with function names too.
#
# With CARVOSSA_WINE_SLOTS set (scripts/test.sh), the program runs in a free
# slot of that folder: each slot has its own Xvfb display, its own prefix with
# its own wineserver, and its own copy of the build's bin folder, so that test
# programs run side by side without sharing a pointer, a keyboard, a registry
# or the files they write beside themselves. The slot's lock is held for the
# run.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

args=("$@")
exec {slot_lock}</dev/null
if [ -n "${CARVOSSA_WINE_SLOTS:-}" ]; then
  slot=
  while [ -z "$slot" ]; do
    for candidate in "$CARVOSSA_WINE_SLOTS"/*/; do
      exec {slot_lock}>"$candidate/lock"
      if flock -n "$slot_lock"; then
        slot=${candidate%/}
        break
      fi
      exec {slot_lock}>&-
    done
    [ -n "$slot" ] || sleep 0.2
  done
  # DISPLAY, WINEPREFIX, slot_bin_from and slot_bin_to.
  . "$slot/env"
  export DISPLAY WINEPREFIX
  for i in "${!args[@]}"; do
    if [ "$i" -gt 0 ] && [ "${args[i - 1]}" = --prefix ]; then
      args[i]=$WINEPREFIX
    elif [[ ${args[i]} == "$slot_bin_from"/* ]]; then
      args[i]=$slot_bin_to${args[i]#"$slot_bin_from"}
    fi
  done
  echo "run-test.sh: slot $(basename "$slot") (display $DISPLAY)" >&2
fi

program=
program_path=
seen_separator=0
for arg in "${args[@]}"; do
  if [ "$seen_separator" = 1 ]; then
    program_path=$arg
    program=$(basename "$arg")
    break
  fi
  [ "$arg" = -- ] && seen_separator=1
done
# The crash log the program's library writes beside it (its extension
# replaced by LOG); one left from an earlier run is no news of this one.
crash_log=${program_path%.*}.LOG
rm -f "$crash_log"
run_prefix=
for i in "${!args[@]}"; do
  [ "$i" -gt 0 ] && [ "${args[i - 1]}" = --prefix ] && run_prefix=${args[i]}
done

output=$(mktemp)
hang_stacks=$(mktemp)
trap 'rm -f "$output" "$hang_stacks"' EXIT

# A program that hangs would be ended by ctest's timeout with nothing to go
# on. Before that time its threads' stacks are taken with Wine's debugger and
# the program is ended, so that the failure says where it waited.
watch_for_hang() {
  local sleeper
  # ctest ends a program at 900 s; Wine's debugger takes a minute or more on
  # a loaded machine.
  sleep "${CARVOSSA_TEST_HANG_SECONDS:-780}" &
  sleeper=$!
  trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
  wait "$sleeper" || return 0
  . "$here/wine.sh"
  export WINEPREFIX=$run_prefix
  # A 32-bit program is read by the 32-bit debugger.
  local debugger=$wine_loader
  if objdump -f "$program_path" 2>/dev/null | grep -q pei-i386 && [ -x /usr/lib/wine/wine ]; then
    debugger=/usr/lib/wine/wine
  fi
  printf 'bt all\nquit\n' | "$debugger" winedbg 2>/dev/null |
    awk -v program="$program" '/^Backtracing for thread/ { keep = index($0, program) > 0 } keep' \
      >"$hang_stacks"
  "$wine_loader" taskkill /f /im "$program" >/dev/null 2>&1
}
watch_for_hang {slot_lock}>&- >/dev/null 2>&1 &
watcher=$!

# The slot's lock stays with this script: a Wine process that outlives the
# program must not hold it.
"$here/wine-run.sh" "${args[@]}" 2>&1 {slot_lock}>&- | tee "$output"
rc=${PIPESTATUS[0]}
kill "$watcher" 2>/dev/null
wait "$watcher" 2>/dev/null

fail() {
  echo "run-test.sh: $1" >&2
  if [ -n "${CARVOSSA_FAILURE_LOG:-}" ]; then
    {
      echo "== $program: $1"
      grep '^\[  FAILED  \]' "$output" | sort -u
      if [ -f "$crash_log" ]; then
        echo "-- its crash log's call stack ($crash_log):"
        "$here/crash-stack.py" "$crash_log" "$(dirname "$program_path")" 2>&1
      fi
      if [ -s "$hang_stacks" ]; then
        echo "-- it hung; its threads' stacks when it was ended:"
        "$here/crash-stack.py" --hang "$hang_stacks" "$(dirname "$program_path")" 2>&1
      fi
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
    # The named tests whole: a shard's share of them could be none.
    env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX \
      "$here/wine-run.sh" "${args[@]}" "--gtest_filter=$filter" 2>&1 {slot_lock}>&- | tee "$again"
    again_rc=${PIPESTATUS[0]}
    if [ "$again_rc" = 0 ] && passed "$again"; then
      rm -f "$again"
      echo "run-test.sh: they passed the second time: $filter" >&2
      [ -z "${CARVOSSA_FAILURE_LOG:-}" ] ||
        echo "== $program: failed once, passed when run again: $filter" >>"$CARVOSSA_FAILURE_LOG"
      if [ -n "${CARVOSSA_RERUN_LOG:-}" ]; then
        tr ':' '\n' <<<"$filter" | sed "s/^/$program /" >>"$CARVOSSA_RERUN_LOG"
      fi
      exit 0
    fi
    cat "$again" >>"$output"
    rm -f "$again"
  fi
fi

# Wine hands back the low byte of a crash's exception code (5 for C0000005).
if [ -s "$hang_stacks" ]; then
  echo "run-test.sh: $program hung and was ended; its threads' stacks:" >&2
  "$here/crash-stack.py" --hang "$hang_stacks" "$(dirname "$program_path")" >&2
  fail "the test program hung"
fi
if [ "$rc" != 0 ] && [ -f "$crash_log" ]; then
  echo "run-test.sh: $program crashed; its crash log's call stack:" >&2
  "$here/crash-stack.py" "$crash_log" "$(dirname "$program_path")" >&2
fi
[ "$rc" = 0 ] || fail "the test program ended with status $rc"
if grep -q '^\[  FAILED  \]' "$output"; then
  fail "the test program reported failed tests"
fi
if ! grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$output"; then
  fail "the test program did not finish (no closing summary, or no test ran)"
fi
exit 0
