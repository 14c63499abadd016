#!/usr/bin/env bash
# Sets up (if needed), checks the sources, builds both targets and runs every
# test program of the x86_64 build under Wine and Xvfb. The i686 build is built
# and linked only: this kernel cannot run 32-bit programs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
. "$here/wine.sh"

"$here/setup.sh"
"$here/lint.sh"
"$here/build.sh" x86_64
"$here/build.sh" i686

dir=$(build_dir x86_64)
prefix="$dir/wineprefix"
export WINEPREFIX=$prefix
# A wineserver left from a run without a display would break GUI tests.
wine_stop_server
unset DISPLAY
xvfb_start
cleanup() {
  wine_stop_server
  xvfb_stop
}
trap cleanup EXIT
wine_prepare "$prefix"
wine_keep_server
export CARVOSSA_WINE_SESSION=1
# GUI tests share the display and the prefix: run serially.
ctest --test-dir "$dir" --output-on-failure "$@"
