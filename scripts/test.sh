#!/usr/bin/env bash
# Sets up (if needed), checks the sources, builds both targets and runs every
# test program of both builds under Wine and Xvfb, each build in its own prefix.
# Where the kernel does not run 32-bit programs the i686 build is built and
# linked only, and the run says so. Arguments go to both ctest runs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
. "$here/wine.sh"

"$here/setup.sh"
"$here/lint.sh"
"$here/build.sh" x86_64
"$here/build.sh" i686

targets=(x86_64)
i686_skipped=$(i686_tests_blocker)
[ -z "$i686_skipped" ] && targets+=(i686)

# run-test.sh appends each failing program's reason and failed tests here, and
# the end of the run prints them again: CI shows a long log's two ends only.
export CARVOSSA_FAILURE_LOG
CARVOSSA_FAILURE_LOG=$(mktemp)
unset DISPLAY
xvfb_start
cleanup() {
  wine_stop_server
  xvfb_stop
  rm -f "$CARVOSSA_FAILURE_LOG"
}
trap cleanup EXIT

status=0
for target in "${targets[@]}"; do
  dir=$(build_dir "$target")
  export WINEPREFIX=$dir/wineprefix
  # A wineserver left from a run without a display would break GUI tests.
  wine_stop_server
  wine_prepare "$WINEPREFIX"
  wine_keep_server
  echo "test: $target"
  echo "=== $target" >>"$CARVOSSA_FAILURE_LOG"
  # The image tests leave their saved files here for the peer check.
  export CARVOSSA_PEER_DIR=$dir/peer-images
  rm -rf "$CARVOSSA_PEER_DIR"
  # GUI tests share the display and the prefix: run serially.
  if ! CARVOSSA_WINE_SESSION=1 ctest --test-dir "$dir" --output-on-failure "$@"; then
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
  wine_stop_server
done

if [ -n "$i686_skipped" ]; then
  echo "test: the i686 tests were skipped: $i686_skipped (the i686 build was built and linked)"
fi
if [ "$status" != 0 ]; then
  echo "test: what failed, by target:"
  cat "$CARVOSSA_FAILURE_LOG"
elif grep -q 'passed when run again' "$CARVOSSA_FAILURE_LOG"; then
  echo "test: tests that failed once and passed when run again, by target:"
  grep -E '^(===|== .*passed when run again)' "$CARVOSSA_FAILURE_LOG"
fi
exit $status
