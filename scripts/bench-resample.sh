#!/usr/bin/env bash
# Times the rate conversion of a ten-minute stereo 16-bit WAV file as whole
# commands: ours (ResampleFile.exe under Wine: the file read, converted by the
# audio file layer's high-quality filter, written) against sox's `rate -h`,
# run natively, in turn, for 44100 -> 48000, 48000 -> 44100 and
# 96000 -> 44100. Prints one line a pair with the medians of wall time and
# their ratio (above 1: ours is faster). scripts/bench.sh calls it inside its
# Wine session; alone it makes a session of its own.
#
# Wine's desktop (explorer.exe) is kept up for the whole bench by one idle
# window of Wine's own notepad, as a Windows desktop is always up: otherwise
# Wine starts the desktop again for every converter process (its foundation
# makes hidden windows), about 1.2 s of each figure that no user of Windows
# ever waits for.
# Usage: bench-resample.sh [BUILD_DIR] (default: the x86_64 build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
. "$here/wine.sh"
dir=${1:-$(build_dir x86_64)}
exe=$dir/bin/ResampleFile.exe
[ -f "$exe" ] || { echo "bench-resample.sh: $exe is not built" >&2; exit 2; }
runs=${BENCH_RESAMPLE_RUNS:-3}
work=$(mktemp -d)
# One wineserver for every run, so that no run pays for starting one.
export WINEPREFIX=$dir/wineprefix
wine_prepare "$WINEPREFIX"
own_session=0
if [ -z "${CARVOSSA_WINE_SESSION:-}" ]; then
  own_session=1
  xvfb_start
  wine_keep_server
fi
"$wine_loader" notepad.exe </dev/null >/dev/null 2>&1 9>&- &
desktop_keeper=$!
cleanup() {
  kill "$desktop_keeper" 2>/dev/null || true
  rm -rf "$work"
  if [ "$own_session" = 1 ]; then
    wine_stop_server
    xvfb_stop
  fi
}
trap cleanup EXIT

# Milliseconds of one whole command, its output thrown away.
milliseconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo "bench-resample.sh: failed: $*" >&2; return 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for pair in 44100:48000 48000:44100 96000:44100; do
  from=${pair%:*}
  to=${pair#*:}
  source=$work/in-$from.wav
  [ -f "$source" ] || sox -n -r "$from" -c 2 -b 16 "$source" synth 600 sine 1000 pinknoise gain -6
  ours=()
  theirs=()
  # One run of each first, not counted: the file in the page cache, Wine's
  # libraries loaded.
  for ((run = 0; run <= runs; ++run)); do
    a=$(milliseconds "$wine_loader" "$exe" "Z:$source" "$to" "Z:$work/ours.wav")
    b=$(milliseconds sox "$source" -r "$to" "$work/theirs.wav" rate -h)
    if [ "$run" -gt 0 ]; then
      ours+=("$a")
      theirs+=("$b")
    fi
  done
  frames=$(soxi -s "$work/ours.wav")
  expected=$(soxi -s "$work/theirs.wav")
  a=$(printf '%s\n' "${ours[@]}" | median)
  b=$(printf '%s\n' "${theirs[@]}" | median)
  awk -v n="resample-10min-$from-$to" -v a="$a" -v b="$b" -v f="$frames" -v e="$expected" 'BEGIN {
    printf "%s ours %.0f ms sox rate -h %.0f ms ratio %.2f (frames %d, sox %d)\n", n, a, b, b / a, f, e
  }'
  rm -f "$work/ours.wav" "$work/theirs.wav" "$source"
done
