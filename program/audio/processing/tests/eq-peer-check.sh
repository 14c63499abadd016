#!/usr/bin/env bash
# The equaliser's peak band against sox (always -D, no dither): for each
# line of manifest-eq.txt (name centre width gain bits) the document that
# AudioTests equalised (<name>.s32, signed 32-bit) must lie within two steps
# of the depth of `sox equalizer centre widthq gain` on the original file.
set -uo pipefail
dir=${1:?usage: eq-peer-check.sh folder}
manifest=$dir/manifest-eq.txt
[ -s "$manifest" ] || { echo "eq-peer-check: no manifest in $dir"; exit 1; }
status=0
while read -r name centre width gain bits; do
  f=$dir/$name
  fail() { echo "eq-peer-check: $name: $*"; status=1; }
  sox -D "$f" -t s32 "$f.sox.s32" equalizer "$centre" "${width}q" "$gain" 2>/dev/null ||
    { fail "sox cannot equalise"; continue; }
  python3 - "$f.sox.s32" "$f.s32" "$bits" <<'PY' || fail "more than two steps from sox equalizer"
import struct, sys
a = open(sys.argv[1], 'rb').read()
b = open(sys.argv[2], 'rb').read()
step = 1 << (32 - int(sys.argv[3]))
if len(a) != len(b) or len(a) == 0:
    print("lengths", len(a), len(b))
    sys.exit(1)
n = len(a) // 4
x = struct.unpack('<%di' % n, a)
y = struct.unpack('<%di' % n, b)
worst = max(abs(p - q) for p, q in zip(x, y))
print("worst difference: %.3f steps" % (worst / step))
sys.exit(1 if worst > 2 * step else 0)
PY
done <"$manifest"
[ $status -eq 0 ] && echo "eq-peer-check: $(wc -l <"$manifest") peak bands agree with sox"
exit $status
