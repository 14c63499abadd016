#!/usr/bin/env bash
# Builds and runs every benchmark program; each prints its figures with the
# ratio against a baseline measured in the same run (the median of several
# runs). The last lines name every figure that is below its goal in
# bench/README.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
. "$here/wine.sh"
"$here/setup.sh"
"$here/build.sh" x86_64
dir=$(build_dir x86_64)
out=$(mktemp)
# BenchStartup shows windows: one display of our own for the whole run.
export WINEPREFIX=$dir/wineprefix
wine_stop_server
unset DISPLAY
xvfb_start
trap 'rm -f "$out"; wine_stop_server; xvfb_stop' EXIT
wine_prepare "$WINEPREFIX"
for b in "$dir"/bin/Bench*.exe; do
  "$here/wine-run.sh" --prefix "$dir/wineprefix" -- "$b" | tr -d '\r' | tee -a "$out"
done
# Rate conversion of a ten-minute file as whole commands, against sox.
"$here/bench-resample.sh" "$dir" | tee -a "$out"
# A goal is a row "| `figure` | >= ratio |" or "| `figure` | <= N ms |" (or
# "<= N MB"). For a ratio the figure is the line that starts with its name
# followed by a blank, and its ratio the number after "ratio"; for a time (or a
# size) it is the line that starts with its name followed by ": ", and its
# figure the number before " ms" (" MB").
awk -v results="$out" '
  FNR == NR {
    if (match($0, /^\| `[^`]+` \| (>=|<=) [0-9.]+( MB)?/)) {
      row = substr($0, RSTART, RLENGTH)
      split(row, parts, "`")
      name[++n] = parts[2]
      most[n] = index(row, "<=") > 0
      unit[n] = index(row, " MB") > 0 ? "MB" : "ms"
      sub(/.*[<>]= /, "", row)
      goal[n] = row + 0
    }
    next
  }
  {
    for (i = 1; i <= n; ++i) {
      if (!most[i] && index($0, name[i] " ") == 1 && match($0, /ratio [0-9.]+/)) {
        seen[i] = 1
        ratio = substr($0, RSTART + 6, RLENGTH - 6) + 0
        if (ratio < goal[i]) {
          below[++b] = sprintf("below goal: %s ratio %.2f, goal %.2f", name[i], ratio, goal[i])
        }
      }
      if (most[i] && index($0, name[i] ": ") == 1 && match($0, ": -?[0-9.]+ " unit[i])) {
        seen[i] = 1
        value = substr($0, RSTART + 2, RLENGTH - 5) + 0
        if (value > goal[i]) {
          below[++b] = sprintf("below goal: %s %.0f %s, goal at most %.0f %s", name[i], value,
                               unit[i], goal[i], unit[i])
        }
      }
    }
  }
  END {
    for (i = 1; i <= n; ++i) if (!seen[i]) below[++b] = "no figure: " name[i]
    if (b == 0) print "every figure meets its goal"
    for (i = 1; i <= b; ++i) print below[i]
  }' "$here/../bench/README.md" "$out"
