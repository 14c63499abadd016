#!/usr/bin/env bash
# The peer check: every file of the manifest that AudioTests wrote is read by
# soxi, sndfile-info and sox; rate, channels, frame count and every sample
# (sox's signed 32-bit output against <file>.s32) must agree.
set -uo pipefail
dir=${1:?usage: peer-check.sh folder}
manifest=$dir/manifest.txt
[ -s "$manifest" ] || { echo "peer-check: no manifest in $dir"; exit 1; }
status=0 checked=0
while read -r name rate channels frames; do
  f=$dir/$name
  fail() { echo "peer-check: $name: $*"; status=1; }
  [ "$(soxi -r "$f")" = "$rate" ] || fail "soxi rate $(soxi -r "$f") not $rate"
  [ "$(soxi -c "$f")" = "$channels" ] || fail "soxi channels $(soxi -c "$f") not $channels"
  [ "$(soxi -s "$f")" = "$frames" ] || fail "soxi frames $(soxi -s "$f") not $frames"
  info=$(sndfile-info "$f")
  grep -Eq "^Sample Rate *: *$rate\$" <<<"$info" || fail "sndfile-info rate"
  grep -Eq "^Channels *: *$channels\$" <<<"$info" || fail "sndfile-info channels"
  grep -Eq "^Frames *: *$frames\$" <<<"$info" || fail "sndfile-info frames"
  sox "$f" -t s32 - 2>/dev/null | cmp -s - "$f.s32" || fail "samples differ from $name.s32"
  checked=$((checked + 1))
done <"$manifest"
# Lossy files (manifest-lossy*.txt: name rate channels frames block-frames):
# rate and channels as stated, the length within one codec block, and sox's
# 16-bit decoding within 1 of ours (<file>.s16).
for lossy in "$dir"/manifest-lossy*.txt; do
  [ -s "$lossy" ] || continue
  while read -r name rate channels frames block; do
    f=$dir/$name
    fail() { echo "peer-check: $name: $*"; status=1; }
    [ "$(soxi -r "$f")" = "$rate" ] || fail "soxi rate $(soxi -r "$f") not $rate"
    [ "$(soxi -c "$f")" = "$channels" ] || fail "soxi channels $(soxi -c "$f") not $channels"
    n=$(soxi -s "$f")
    d=$((n > frames ? n - frames : frames - n))
    [ "$d" -le "$block" ] || fail "soxi frames $n not within $block of $frames"
    info=$(sndfile-info "$f")
    grep -Eq "^Sample Rate *: *$rate\$" <<<"$info" || fail "sndfile-info rate"
    grep -Eq "^Channels *: *$channels\$" <<<"$info" || fail "sndfile-info channels"
    sox "$f" -t s16 "$dir/$name.sox.s16" 2>/dev/null || fail "sox cannot decode"
    python3 - "$dir/$name.sox.s16" "$f.s16" <<'PY' || fail "sox's samples differ from ours by more than 1"
import struct, sys
a = open(sys.argv[1], 'rb').read()
b = open(sys.argv[2], 'rb').read()
n = min(len(a), len(b)) // 2
x = struct.unpack('<%dh' % n, a[:2 * n])
y = struct.unpack('<%dh' % n, b[:2 * n])
sys.exit(1 if n == 0 or any(abs(p - q) > 1 for p, q in zip(x, y)) else 0)
PY
    checked=$((checked + 1))
  done <"$lossy"
done
# Float reads of the document (manifest-f32.txt: name): what the collector
# read must equal sox's 32-bit float output byte for byte (x / 32768 for
# 16-bit, x / 8388608 for 24-bit data).
if [ -s "$dir/manifest-f32.txt" ]; then
  while read -r name; do
    f=$dir/$name
    sox "$f" -t f32 - 2>/dev/null | cmp -s - "$f.f32" || {
      echo "peer-check: $name: float reads differ from sox's"
      status=1
    }
    checked=$((checked + 1))
  done <"$dir/manifest-f32.txt"
fi
echo "peer-check: $checked files checked"
[ "$checked" -gt 0 ] || status=1
exit $status
