#!/usr/bin/env bash
# The gain and normalize processors against sox (always -D, no dither): for
# each line of manifest-process.txt (kind name gain bits) the processed
# document's samples (<name>.s32, written by AudioTests) must lie within one
# step of the depth of sox's result of the same processing of the original
# file: gain against `sox vol g`, normalize to 1.0 against `sox gain -n`.
set -uo pipefail
dir=${1:?usage: process-peer-check.sh folder}
manifest=$dir/manifest-process.txt
[ -s "$manifest" ] || { echo "process-peer-check: no manifest in $dir"; exit 1; }
status=0
while read -r kind name gain bits; do
  f=$dir/$name
  fail() { echo "process-peer-check: $kind $name: $*"; status=1; }
  case $kind in
  gain) effect=(vol "$gain") ;;
  normalize) effect=(gain -n) ;;
  *) fail "unknown kind"; continue ;;
  esac
  sox -D "$f" -t s32 "$f.sox.s32" "${effect[@]}" 2>/dev/null || { fail "sox cannot ${effect[*]}"; continue; }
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
    print('worst difference', worst, 'step', step)
    sys.exit(1)
PY
done <"$manifest"
[ $status -eq 0 ] && echo "process-peer-check: $(wc -l <"$manifest") results agree with sox"
exit $status
