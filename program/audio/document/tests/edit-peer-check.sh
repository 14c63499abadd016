#!/usr/bin/env bash
# The edits against sox (always -D, no dither): for each line of
# manifest-edits.txt (kind name other bits) the edited document's samples
# (<name>.s32, written by AudioTests) must equal sox's result of the same
# edit on the original file bit for bit (reverse, swap, invert), or lie
# within one step of the depth (mix: 0.5 x name + 0.25 x other).
set -uo pipefail
. "$(dirname "$0")/../../format/tests/sox-peer.sh"
dir=${1:?usage: edit-peer-check.sh folder}
peer_manifest edit-peer-check "$dir" manifest-edits.txt
while read -r kind name other bits; do
  f=$dir/$name
  fail() { echo "edit-peer-check: $kind $name: $*"; status=1; }
  case $kind in
  reverse) sox -D "$f" -t s32 - reverse 2>/dev/null | cmp -s - "$f.s32" || fail "differs from sox reverse" ;;
  swap) sox -D "$f" -t s32 - remix 2 1 2>/dev/null | cmp -s - "$f.s32" || fail "differs from sox remix 2 1" ;;
  invert)
    # At the file's depth, where full-scale negative clips as it does in ours.
    sox -D "$f" -b "$bits" "$f.sox.wav" vol -1 2>/dev/null &&
      sox -D "$f.sox.wav" -t s32 - | cmp -s - "$f.s32" || fail "differs from sox vol -1"
    ;;
  mix)
    sox -D -m -v 0.5 "$f" -v 0.25 "$dir/$other" -t s32 "$f.sox.s32" 2>/dev/null || fail "sox cannot mix"
    within_steps "$f.sox.s32" "$f.s32" "$bits" 1 || fail "more than one step from sox -m"
    ;;
  *) fail "unknown kind" ;;
  esac
done <"$manifest"
# Rate conversion (manifest-rate.txt: source rate target rate): the
# writer's converted sine against `sox rate -v`, sample by sample away from
# the edges: within 0.01 dB of the level and no delay between them.
rate=$dir/manifest-rate.txt
if [ -s "$rate" ]; then
  while read -r source from target to; do
    fail() { echo "edit-peer-check: rate $target: $*"; status=1; }
    sox -D -t f32 -r "$from" -c 1 "$dir/$source" -t f32 "$dir/$target.sox.f32" rate -v "$to" 2>/dev/null ||
      fail "sox cannot convert"
    sox -D "$dir/$target" -t f32 "$dir/$target.f32" 2>/dev/null || fail "sox cannot read ours"
    python3 - "$dir/$target.sox.f32" "$dir/$target.f32" <<'PY' || fail "differs from sox rate -v"
import struct, sys
a = open(sys.argv[1], 'rb').read()
b = open(sys.argv[2], 'rb').read()
x = struct.unpack('<%df' % (len(a) // 4), a)
y = struct.unpack('<%df' % (len(b) // 4), b)
if abs(len(x) - len(y)) > 1:
    sys.exit(1)
n = min(len(x), len(y))
worst = max(abs(p - q) for p, q in zip(x[1000:n - 1000], y[1000:n - 1000]))
# 0.01 dB of the sine's level (0.5)
sys.exit(0 if worst <= 0.5 * (10 ** (0.01 / 20) - 1) else 1)
PY
  done <"$rate"
fi
[ $status -eq 0 ] && echo "edit-peer-check: $(wc -l <"$manifest") edits agree with sox"
exit $status
