#!/usr/bin/env bash
# The fades against sox (always -D, no dither): for each line of
# manifest-fades.txt (kind name frames bits) the faded range that AudioTests
# wrote (<name>.s32) must lie within one step of the depth of sox's fade of
# the same range before the fade (<name>): the linear fade in and out reach
# full level at the last and first frame (n - 1 frames of ramp), the quick
# fades ramp over all n frames.
set -uo pipefail
dir=${1:?usage: fade-peer-check.sh folder}
manifest=$dir/manifest-fades.txt
[ -s "$manifest" ] || { echo "fade-peer-check: no manifest in $dir"; exit 1; }
status=0
while read -r kind name n bits; do
  f=$dir/$name
  fail() { echo "fade-peer-check: $kind $name: $*"; status=1; }
  case $kind in
  fade-in) effect=(fade t "$((n - 1))s") ;;
  fade-out) effect=(reverse fade t "$((n - 1))s" reverse) ;;
  quick-in) effect=(fade t "${n}s") ;;
  quick-out) effect=(fade t 0 "${n}s" "${n}s") ;;
  *) fail "unknown kind"; continue ;;
  esac
  sox -D "$f" -t s32 "$f.sox.s32" "${effect[@]}" 2>/dev/null || { fail "sox cannot fade"; continue; }
  python3 - "$f.sox.s32" "$f.s32" "$bits" <<'PY' || fail "more than one step from sox ${effect[*]}"
import struct, sys
a = open(sys.argv[1], 'rb').read()
b = open(sys.argv[2], 'rb').read()
step = 1 << (32 - int(sys.argv[3]))
if len(a) != len(b) or len(a) == 0:
    sys.exit(1)
n = len(a) // 4
x = struct.unpack('<%di' % n, a)
y = struct.unpack('<%di' % n, b)
worst = max(abs(p - q) for p, q in zip(x, y))
if worst > step:
    print('worst difference %d (one step is %d)' % (worst, step))
    sys.exit(1)
PY
done <"$manifest"
[ $status -eq 0 ] && echo "fade-peer-check: $(wc -l <"$manifest") fades agree with sox"
exit $status
