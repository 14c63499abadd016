#!/usr/bin/env bash
# Runs a Windows program under Wine and Xvfb, waits until it is up and saves a
# PNG of the screen as a person sees it, popups and menus included. -d waits
# that many seconds more once the program is up, for programs that open
# something late (a popup from a timer, a menu).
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

# The X windows under the root, each as "id x y" with its place on the
# screen, parents before their children and siblings bottom first.
# xwininfo lists siblings top first: each level is reversed here.
windows_bottom_first() {
  xwininfo -root -tree 2>/dev/null | awk '
    $1 ~ /^0x[0-9a-f]+$/ {
      match($0, /^ */)
      depth = RLENGTH
      n = split($NF, at, "+")
      line = $1 " " at[2] " " at[3]
      # Close the deeper levels: each ends when a shallower line comes.
      while (top > 0 && depths[top] > depth) { flush(top); top-- }
      if (top == 0 || depths[top] < depth) { top++; depths[top] = depth; count[top] = 0 }
      count[top]++
      items[top, count[top]] = line
      # A window is printed before its children: keep its children with it.
      kids[top, count[top]] = ""
      next
    }
    function flush(level,   i, text) {
      text = ""
      for (i = count[level]; i >= 1; i--) {
        text = text items[level, i] "\n" kids[level, i]
      }
      if (level > 1) {
        kids[level - 1, count[level - 1]] = kids[level - 1, count[level - 1]] text
      } else {
        out = out text
      }
    }
    END { while (top > 0) { flush(top); top-- } printf "%s", out }'
}

# Wine draws its popups (menus, tips, floating bars, popup frames) into X
# windows of their own that a capture of the root shows black under Xvfb;
# a capture of each window shows what it holds. Pasting every window that
# can be seen over the root capture, bottom first, gives the screen.
capture_screen() {
  local out=$1 work id x y n=0
  work=$(mktemp -d) || return 1
  xwd -root -silent >"$work/root.xwd" || { rm -rf "$work"; return 1; }
  local args=("xwd:$work/root.xwd" -alpha off)
  while read -r id x y; do
    [ -n "$id" ] || continue
    # Unmapped windows and those under an unmapped parent cannot be read.
    xwd -id "$id" -silent >"$work/$n.xwd" 2>/dev/null || continue
    args+=("(" "xwd:$work/$n.xwd" -alpha off ")" -geometry "+$x+$y" -composite)
    n=$((n + 1))
  done < <(windows_bottom_first)
  convert "${args[@]}" "$out"
  local rc=$?
  rm -rf "$work"
  return $rc
}
empty=$(screen_sum)
"$wine_loader" "$@" >/dev/null 2>&1 &
pid=$!
# The program is up when it has a window of its own (Wine's desktop shows
# before it, and a slow start would pass for the picture) and the screen has
# changed from the empty one and then holds still (it has finished painting).
program_window() {
  xwininfo -root -tree 2>/dev/null | grep '": ("' | grep -v '"explorer.exe"' | grep -qv ' 1x1+'
}
up=0
last=
for _ in $(seq $((wait_seconds * 2))); do
  sleep 0.5
  now=$(screen_sum)
  if [ "$now" != "$empty" ] && [ "$now" = "$last" ] && program_window; then
    up=1
    break
  fi
  last=$now
  kill -0 $pid 2>/dev/null || break
done
# What opens late (a popup from a timer) has its time once the program is up.
[ "$up" = 1 ] && sleep "$delay"
capture_screen "$out"
rc=$?
kill $pid 2>/dev/null
wine_stop_server
xvfb_stop
[ "$up" = 1 ] || echo "screenshot.sh: the program did not show a window within ${wait_seconds}s" >&2
[ $rc = 0 ] && echo "$out"
exit $rc
