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
echo "peer-check: $checked files checked"
[ "$checked" -gt 0 ] || status=1
exit $status
