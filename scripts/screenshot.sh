#!/usr/bin/env bash
# Runs a Windows program under Wine and Xvfb, waits until it is up and saves a
# PNG of the screen.
# Usage: screenshot.sh [-o out.png] [-w seconds] [-t "window title"] PROGRAM [ARG...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
. "$here/wine.sh"

out=screenshot.png
wait_seconds=30
title=
while getopts "o:w:t:" opt; do
  case $opt in
    o) out=$OPTARG ;;
    w) wait_seconds=$OPTARG ;;
    t) title=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: screenshot.sh [-o out.png] [-w seconds] [-t title] PROGRAM [ARG...]" >&2; exit 2; }

prefix="${CARVOSSA_WINEPREFIX:-$(build_dir x86_64)/wineprefix}"
export WINEPREFIX=$prefix
wine_stop_server
unset DISPLAY
xvfb_start || exit 1
wine_prepare "$prefix"
wine_keep_server

"$wine_loader" "$@" >/dev/null 2>&1 &
pid=$!
# Up means: the window with the title exists, or (without a title) some window
# other than the virtual desktop's appears; then give it a moment to paint.
up=0
for _ in $(seq $((wait_seconds * 4))); do
  if [ -n "$title" ]; then
    xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\"" && up=1
  else
    [ "$(xwininfo -root -tree 2>/dev/null | grep -c '"')" -gt 2 ] && up=1
  fi
  [ "$up" = 1 ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.25
done
sleep 1
xwd -root -silent | convert xwd:- "$out"
rc=$?
kill $pid 2>/dev/null
wine_stop_server
xvfb_stop
[ "$up" = 1 ] || echo "screenshot.sh: the program did not show a window within ${wait_seconds}s" >&2
[ $rc = 0 ] && echo "$out"
exit $rc
