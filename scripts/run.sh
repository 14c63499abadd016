#!/usr/bin/env bash
# Sets up (if needed), builds and starts Carvossa under Wine (under its own Xvfb
# when there is no display). Extra arguments go to the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
. "$here/wine.sh"

"$here/setup.sh"
"$here/build.sh" x86_64
dir=$(build_dir x86_64)
program="$dir/bin/Carvossa.exe"
if [ ! -f "$program" ]; then
  echo "Carvossa.exe is not built yet: the program's shell does not exist."
  echo "What there is to run, from $dir/bin (scripts/wine-run.sh --prefix $dir/wineprefix -- PROGRAM):"
  for f in "$dir"/bin/*.exe; do echo "  $(basename "$f")"; done
  echo "All tests: scripts/test.sh; benchmarks: scripts/bench.sh"
  exit 0
fi
exec "$here/wine-run.sh" --prefix "$dir/wineprefix" -- "$program" "$@"
