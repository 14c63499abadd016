#!/usr/bin/env bash
# Configures (once) and builds one target: scripts/build.sh x86_64|i686
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
target=${1:?usage: build.sh x86_64|i686}
dir=$(build_dir "$target")
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$repo_root" -B "$dir" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/toolchain-$target.cmake" >/dev/null
fi
cmake --build "$dir"
