#!/usr/bin/env bash
# The equaliser's peak band against sox (always -D, no dither): for each
# line of manifest-eq.txt (name centre width gain bits) the document that
# AudioTests equalised (<name>.s32, signed 32-bit) must lie within two steps
# of the depth of `sox equalizer centre widthq gain` on the original file.
set -uo pipefail
. "$(dirname "$0")/../../format/tests/sox-peer.sh"
dir=${1:?usage: eq-peer-check.sh folder}
peer_manifest eq-peer-check "$dir" manifest-eq.txt
while read -r name centre width gain bits; do
  f=$dir/$name
  fail() { echo "eq-peer-check: $name: $*"; status=1; }
  sox -D "$f" -t s32 "$f.sox.s32" equalizer "$centre" "${width}q" "$gain" 2>/dev/null ||
    { fail "sox cannot equalise"; continue; }
  within_steps "$f.sox.s32" "$f.s32" "$bits" 2 || fail "more than two steps from sox equalizer"
done <"$manifest"
[ $status -eq 0 ] && echo "eq-peer-check: $(wc -l <"$manifest") peak bands agree with sox"
exit $status
