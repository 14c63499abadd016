#!/usr/bin/env bash
# Sequential reads of a 1 GB file that is not in the system's page cache:
# plain 64 KB ReadFile against the read-ahead thread, with 0, 1 and 4 rounds
# of work per block. Emptying the page cache needs root; without it the
# script says so and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
if ! { sync && echo 1 > /proc/sys/vm/drop_caches; } 2>/dev/null; then
  echo "bench-cold: cannot empty the page cache here (needs root); nothing measured"
  exit 0
fi
"$here/build.sh" x86_64 >/dev/null
dir=$(build_dir x86_64)
file=$(mktemp /tmp/carvossa-cold.XXXXXX)
trap 'rm -f "$file"' EXIT
dd if=/dev/zero of="$file" bs=1M count=1024 status=none
run() {
  sync
  echo 1 > /proc/sys/vm/drop_caches
  "$here/wine-run.sh" --prefix "$dir/wineprefix" -- "$dir/bin/BenchFileThreads.exe" \
    --cold "Z:${file//\//\\}" "$1" "$2" | tr -d '\r'
}
for rounds in 0 1 4; do
  read -r plain bytes < <(run plain "$rounds")
  read -r ahead bytes2 < <(run ahead "$rounds")
  awk -v p="$plain" -v a="$ahead" -v b="$bytes" -v b2="$bytes2" -v r="$rounds" 'BEGIN {
    mb = b / 1048576
    printf "cold sequential read 64 KB, work x%d  plain %7.1f MB/s  background %7.1f MB/s  ratio %.2f%s\n",
      r, mb / p, mb / a, p / a, (b == b2 ? "" : "  (byte counts differ!)")
  }'
done
