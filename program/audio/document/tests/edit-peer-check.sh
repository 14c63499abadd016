#!/usr/bin/env bash
# The edits against sox (always -D, no dither): for each line of
# manifest-edits.txt (kind name other bits) the edited document's samples
# (<name>.s32, written by AudioTests) must equal sox's result of the same
# edit on the original file bit for bit (reverse, swap, invert), or lie
# within one step of the depth (mix: 0.5 x name + 0.25 x other).
set -uo pipefail
dir=${1:?usage: edit-peer-check.sh folder}
manifest=$dir/manifest-edits.txt
[ -s "$manifest" ] || { echo "edit-peer-check: no manifest in $dir"; exit 1; }
status=0
while read -r kind name other bits; do
  f=$dir/$name
  fail() { echo "edit-peer-check: $kind $name: $*"; status=1; }
  case $kind in
  reverse) sox -D "$f" -t s32 - reverse 2>/dev/null | cmp -s - "$f.s32" || fail "differs from sox reverse" ;;
  swap) sox -D "$f" -t s32 - remix 2 1 2>/dev/null | cmp -s - "$f.s32" || fail "differs from sox remix 2 1" ;;
  invert) sox -D "$f" -t s32 - vol -1 2>/dev/null | cmp -s - "$f.s32" || fail "differs from sox vol -1" ;;
  mix)
    sox -D -m -v 0.5 "$f" -v 0.25 "$dir/$other" -t s32 "$f.sox.s32" 2>/dev/null || fail "sox cannot mix"
    python3 - "$f.sox.s32" "$f.s32" "$bits" <<'PY' || fail "more than one step from sox -m"
import struct, sys
a = open(sys.argv[1], 'rb').read()
b = open(sys.argv[2], 'rb').read()
step = 1 << (32 - int(sys.argv[3]))
if len(a) != len(b) or len(a) == 0:
    sys.exit(1)
n = len(a) // 4
x = struct.unpack('<%di' % n, a)
y = struct.unpack('<%di' % n, b)
sys.exit(1 if any(abs(p - q) > step for p, q in zip(x, y)) else 0)
PY
    ;;
  *) fail "unknown kind" ;;
  esac
done <"$manifest"
[ $status -eq 0 ] && echo "edit-peer-check: $(wc -l <"$manifest") edits agree with sox"
exit $status
