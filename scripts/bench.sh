#!/usr/bin/env bash
# Builds and runs every benchmark program; each prints its figures with the
# ratio against a baseline measured in the same run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
"$here/setup.sh"
"$here/build.sh" x86_64
dir=$(build_dir x86_64)
for b in "$dir"/bin/Bench*.exe; do
  "$here/wine-run.sh" --prefix "$dir/wineprefix" -- "$b"
done
