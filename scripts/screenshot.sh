#!/usr/bin/env bash
# Runs a Windows program under Wine and Xvfb, waits until it is up and saves a
# PNG of the screen. -d waits that many seconds before it looks, for programs
# that open something late (a popup from a timer) or start slowly on a busy
# machine, whose virtual desktop alone would otherwise pass for "up".
# Usage: screenshot.sh [-o out.png] [-w seconds] [-d seconds] PROGRAM [ARG...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
. "$here/wine.sh"

out=screenshot.png
wait_seconds=30
delay=0
while getopts "o:w:d:" opt; do
  case $opt in
    o) out=$OPTARG ;;
    w) wait_seconds=$OPTARG ;;
    d) delay=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: screenshot.sh [-o out.png] [-w seconds] [-d seconds] PROGRAM [ARG...]" >&2; exit 2; }

prefix="${CARVOSSA_WINEPREFIX:-$(build_dir x86_64)/wineprefix}"
export WINEPREFIX=$prefix
wine_stop_server
unset DISPLAY
xvfb_start || exit 1
wine_prepare "$prefix"
wine_keep_server

screen_sum() { xwd -root -silent 2>/dev/null | md5sum | cut -d' ' -f1; }
empty=$(screen_sum)
"$wine_loader" "$@" >/dev/null 2>&1 &
pid=$!
sleep "$delay"
# Windows live inside Wine's virtual desktop, which X sees as one window: the
# program is up when the screen has changed from the empty desktop and then
# holds still for a second (it has finished painting).
up=0
last=
for _ in $(seq $((wait_seconds * 2))); do
  sleep 0.5
  now=$(screen_sum)
  if [ "$now" != "$empty" ] && [ "$now" = "$last" ]; then
    up=1
    break
  fi
  last=$now
  kill -0 $pid 2>/dev/null || break
done
xwd -root -silent | convert xwd:- "$out"
rc=$?
kill $pid 2>/dev/null
wine_stop_server
xvfb_stop
[ "$up" = 1 ] || echo "screenshot.sh: the program did not show a window within ${wait_seconds}s" >&2
[ $rc = 0 ] && echo "$out"
exit $rc
