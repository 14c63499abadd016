#!/usr/bin/env bash
# Sets up (if needed), checks the sources, builds both targets and runs every
# test program of both builds under Wine and Xvfb. Where the kernel does not
# run 32-bit programs the i686 build is built and linked only, and the run
# says so. Arguments go to both ctest runs.
#
# Test programs run side by side (CARVOSSA_TEST_SLOTS at a time; by default
# half the processors, at least 2, at most 4): each in a slot of its own with
# its own Xvfb display, its own Wine prefix and wineserver, and its own copy
# of the build's bin folder (scripts/run-test.sh takes a free slot). The end
# of the run gives the time of each phase, the tests that passed only when
# run again (also in build/<target>/tests-run-again.txt) and what failed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
. "$here/wine.sh"

# The phases overlap where they do not compete: the lint runs beside the
# x86_64 build, and the i686 build (at a lower priority) beside the x86_64
# tests, which wait on their displays far more than they compute. Each phase
# leaves "<name> <start> <end>" (seconds into the run) in the phase file.
phase_file=$(mktemp)
# timed NAME COMMAND...: runs the command and keeps when it ran.
timed() {
  local name=$1 start=$SECONDS rc=0
  shift
  "$@" || rc=$?
  printf '%s\t%d\t%d\n' "$name" "$start" "$SECONDS" >>"$phase_file"
  return $rc
}
# beside NAME LOG COMMAND...: runs a timed phase in the background with its
# output in LOG; `finish PID LOG` waits for it, shows the output and gives
# its status.
beside() {
  local name=$1 log=$2
  shift 2
  timed "$name" "$@" >"$log" 2>&1 &
  beside_pid=$!
}
finish() {
  local pid=$1 log=$2 rc=0
  wait "$pid" || rc=$?
  cat "$log"
  rm -f "$log"
  return $rc
}
print_times() {
  [ -s "$phase_file" ] || return 0
  echo "test: time of each phase (m:ss; phases marked * ran beside the one before):"
  awk -F'\t' -v total=$SECONDS '
    function mmss(s) { return sprintf("%3d:%02d", int(s / 60), s % 60) }
    { name[NR] = $1; start[NR] = $2; end[NR] = $3 }
    END {
      # In the order they started; a phase that started before the one
      # printed above it ended ran beside it.
      for (i = 1; i <= NR; i++) order[i] = i
      for (i = 2; i <= NR; i++)
        for (j = i; j > 1 && start[order[j]] < start[order[j - 1]]; j--) {
          t = order[j]; order[j] = order[j - 1]; order[j - 1] = t
        }
      for (k = 1; k <= NR; k++) {
        i = order[k]
        mark = k > 1 && start[i] < end[order[k - 1]] ? "*" : " "
        printf "  %s %-18s %s  (from %s)\n", mark, name[i], mmss(end[i] - start[i]), mmss(start[i])
      }
      printf "    %-18s %s\n", "total", mmss(total)
    }' "$phase_file"
}

export CARVOSSA_FAILURE_LOG
CARVOSSA_FAILURE_LOG=$(mktemp)
slot_prefixes=()
slot_xvfbs=()
stop_slots() {
  local prefix pid
  for prefix in "${slot_prefixes[@]}"; do
    WINEPREFIX=$prefix wine_stop_server
  done
  for pid in "${slot_xvfbs[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  slot_prefixes=()
  slot_xvfbs=()
}
cleanup() {
  stop_slots
  rm -f "$CARVOSSA_FAILURE_LOG"
  print_times
  rm -f "$phase_file"
}
trap cleanup EXIT

timed setup "$here/setup.sh"
lint_log=$(mktemp)
beside lint "$lint_log" "$here/lint.sh"
lint_pid=$beside_pid
status=0
if ! timed "build x86_64" "$here/build.sh" x86_64; then
  finish "$lint_pid" "$lint_log" || true
  exit 1
fi
i686_log=$(mktemp)
beside "build i686" "$i686_log" nice -n 10 "$here/build.sh" i686
i686_pid=$beside_pid

targets=(x86_64)
i686_skipped=$(i686_tests_blocker)
[ -z "$i686_skipped" ] && targets+=(i686)

slots=${CARVOSSA_TEST_SLOTS:-$(($(nproc) / 2))}
[ "$slots" -ge 2 ] || slots=2
[ -n "${CARVOSSA_TEST_SLOTS:-}" ] || [ "$slots" -le 4 ] || slots=4

# copy_bin FROM TO: the programs and libraries as hard links (hundreds of MB
# that no test writes), every other file as a copy of its own, since tests
# write files beside the programs.
copy_bin() {
  local from=$1 to=$2
  mkdir -p "$to"
  (
    cd "$from"
    find . -type d -exec mkdir -p "$to/{}" \;
    find . -type f \( -iname '*.exe' -o -iname '*.dll' \) -exec ln {} "$to/{}" \;
    find . -type f ! -iname '*.exe' ! -iname '*.dll' -exec cp -p {} "$to/{}" \;
  )
}

# start_slots DIR: the slots of one build, their prefixes made or brought up
# to date side by side (a new prefix takes about 17 s).
start_slots() {
  local dir=$1 k slot prefix pids=() failed=0 pid
  slots_dir=$dir/slots
  rm -rf "$slots_dir"
  for k in $(seq "$slots"); do
    slot=$slots_dir/$k
    mkdir -p "$slot"
    # Prefixes of the slots' own: the build's wineprefix belongs to the
    # program, the benchmarks and the screenshots, which may run beside the
    # tests and stop its server.
    prefix=$dir/wineprefix-$k
    unset DISPLAY
    xvfb_start || return 1
    slot_xvfbs+=("$carvossa_xvfb_pid")
    slot_prefixes+=("$prefix")
    copy_bin "$dir/bin" "$slot/bin"
    printf 'DISPLAY=%q\nWINEPREFIX=%q\nslot_bin_from=%q\nslot_bin_to=%q\n' \
      "$DISPLAY" "$prefix" "$dir/bin" "$slot/bin" >"$slot/env"
    (
      export WINEPREFIX=$prefix
      # A wineserver left from a run without a display would break GUI tests.
      wine_stop_server
      wine_prepare "$WINEPREFIX"
      wine_keep_server
    ) >"$slot/setup.log" 2>&1 &
    pids+=($!)
  done
  unset DISPLAY
  for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
  done
  if [ "$failed" = 1 ]; then
    cat "$slots_dir"/*/setup.log >&2
    return 1
  fi
}

run_tests() {
  local target=$1 dir status=0
  dir=$(build_dir "$target")
  start_slots "$dir" || return 1
  echo "test: $target ($slots test programs at a time)"
  echo "=== $target" >>"$CARVOSSA_FAILURE_LOG"
  # The image tests leave their saved files here for the peer check.
  export CARVOSSA_PEER_DIR=$dir/peer-images
  rm -rf "$CARVOSSA_PEER_DIR"
  export CARVOSSA_RERUN_LOG=$dir/tests-run-again.txt
  rm -f "$CARVOSSA_RERUN_LOG"
  if ! CARVOSSA_WINE_SESSION=1 CARVOSSA_WINE_SLOTS=$slots_dir \
    ctest --test-dir "$dir" --output-on-failure -j "$slots" "$@"; then
    status=1
    # Also names what ctest itself stopped (a timeout leaves no other trace).
    sed 's/^/ctest failed: /' "$dir/Testing/Temporary/LastTestsFailed.log" \
      >>"$CARVOSSA_FAILURE_LOG" 2>/dev/null || true
  fi
  if [ -d "$CARVOSSA_PEER_DIR" ]; then
    if ! "$here/image-peer-check.py" "$CARVOSSA_PEER_DIR"; then
      status=1
      echo "image peer check failed" >>"$CARVOSSA_FAILURE_LOG"
    fi
  fi
  stop_slots
  return $status
}

timed "tests x86_64" run_tests x86_64 "$@" || status=1
echo "test: the lint's findings and the i686 build (they ran beside the above):"
if ! finish "$lint_pid" "$lint_log"; then
  echo "=== lint: failed (its findings are above)" >>"$CARVOSSA_FAILURE_LOG"
  status=1
fi
if ! finish "$i686_pid" "$i686_log"; then
  echo "=== i686: the build failed (its output is above)" >>"$CARVOSSA_FAILURE_LOG"
  status=1
elif [ -z "$i686_skipped" ]; then
  timed "tests i686" run_tests i686 "$@" || status=1
fi

if [ -n "$i686_skipped" ]; then
  echo "test: the i686 tests were skipped: $i686_skipped (the i686 build was built and linked)"
fi
reruns=0
for target in "${targets[@]}"; do
  file=$(build_dir "$target")/tests-run-again.txt
  if [ -s "$file" ]; then
    [ "$reruns" = 1 ] ||
      echo "test: tests that failed once and passed when run again (faults still to find):"
    reruns=1
    sed "s/^/  $target: /" "$file"
    echo "  (listed in $file)"
  fi
done
if [ "$status" != 0 ]; then
  echo "test: what failed, by target:"
  cat "$CARVOSSA_FAILURE_LOG"
fi
exit $status
