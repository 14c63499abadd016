#!/usr/bin/env bash
# The peer check: every file of the manifest that AudioTests wrote is read by
# soxi, sndfile-info and sox; rate, channels, frame count and every sample
# (sox's signed 32-bit output against <file>.s32) must agree.
set -uo pipefail
dir=${1:?usage: peer-check.sh folder}
manifest=$dir/manifest.txt
[ -s "$manifest" ] || { echo "peer-check: no manifest in $dir"; exit 1; }
status=0 checked=0
# The files AudioTests wrote itself (manifest.txt) and those its wave
# windows saved in the type their save dialog chose (manifest-saved.txt).
for list in "$manifest" "$dir/manifest-saved.txt"; do
[ -s "$list" ] || continue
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
done <"$list"
done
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
# WAV files written chunk by chunk (manifest-riff.txt: name rate channels
# frames bits encoding chunk-order): soxi's bits and encoding, the chunks
# sndfile-info lists in order, no remark but the one on an odd "data" size
# (RIFF's pad byte allows it), the loops of a "smpl", and `sox -t raw` gives
# the data chunk's bytes back.
riff=$dir/manifest-riff.txt
if [ -s "$riff" ]; then
  while read -r name rate channels frames bits encoding order; do
    f=$dir/$name
    fail() { echo "peer-check: $name: $*"; status=1; }
    [ "$(soxi -r "$f")" = "$rate" ] || fail "soxi rate $(soxi -r "$f") not $rate"
    [ "$(soxi -c "$f")" = "$channels" ] || fail "soxi channels $(soxi -c "$f") not $channels"
    [ "$(soxi -s "$f")" = "$frames" ] || fail "soxi frames $(soxi -s "$f") not $frames"
    [ "$(soxi -b "$f")" = "$bits" ] || fail "soxi bits $(soxi -b "$f") not $bits"
    soxi -e "$f" | grep -q "^$encoding" || fail "soxi encoding $(soxi -e "$f") not $encoding"
    info=$(sndfile-info "$f")
    grep -Eq "^Sample Rate *: *$rate\$" <<<"$info" || fail "sndfile-info rate"
    grep -Eq "^Channels *: *$channels\$" <<<"$info" || fail "sndfile-info channels"
    grep -Eq "^Frames *: *$frames\$" <<<"$info" || fail "sndfile-info frames"
    listed=$(grep -E '^[A-Za-z][A-Za-z ]{3} : [0-9]+$' <<<"$info" | grep -v '^RIFF' |
      sed -E 's/ *:.*//' | paste -sd, -)
    [ "$listed" = "$order" ] || fail "sndfile-info chunks $listed not $order"
    remarks=$(grep -E '^\*\*\*' <<<"$info" | grep -v "'data' chunk should be an even number")
    [ -z "$remarks" ] || fail "sndfile-info: $remarks"
    if [[ ",$order," == *,smpl,* ]]; then
      grep -Eq 'Loop Count *: 2$' <<<"$info" || fail "sndfile-info: not two loops"
      grep -Eq 'Start : +10 +End : +99 .*Count : +0$' <<<"$info" || fail "sndfile-info: sustain loop"
      grep -Eq 'Start : +150 +End : +249 .*Count : +2$' <<<"$info" || fail "sndfile-info: release loop"
    fi
    if [[ ",$order," == *,fact,* ]]; then
      grep -Eq "^  frames *: *$frames\$" <<<"$info" || fail "sndfile-info: fact not $frames"
    fi
    size=$(grep -E '^data : [0-9]+$' <<<"$info" | sed -E 's/.*: //')
    length=$(stat -c %s "$f")
    tail -c $((size + (size & 1))) "$f" | head -c "$size" >"$dir/$name.data"
    sox "$f" -t raw - 2>/dev/null | cmp -s - "$dir/$name.data" || fail "sox -t raw differs from the data chunk"
    [ $((length - size - (size & 1))) -gt 0 ] || fail "data chunk larger than the file"
    sox "$f" -t s32 - 2>/dev/null | cmp -s - "$f.s32" || fail "samples differ from $name.s32"
    checked=$((checked + 1))
  done <"$riff"
fi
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
