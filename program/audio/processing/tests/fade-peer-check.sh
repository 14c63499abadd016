#!/usr/bin/env bash
# The fades against sox (always -D, no dither): for each line of
# manifest-fades.txt (kind name frames bits) the faded range that AudioTests
# wrote (<name>.s32) must lie within one step of the depth of sox's fade of
# the same range before the fade (<name>): the linear fade in and out reach
# full level at the last and first frame (n - 1 frames of ramp), the quick
# fades ramp over all n frames.
set -uo pipefail
. "$(dirname "$0")/../../format/tests/sox-peer.sh"
dir=${1:?usage: fade-peer-check.sh folder}
peer_manifest fade-peer-check "$dir" manifest-fades.txt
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
  within_steps "$f.sox.s32" "$f.s32" "$bits" 1 || fail "more than one step from sox ${effect[*]}"
done <"$manifest"
[ $status -eq 0 ] && echo "fade-peer-check: $(wc -l <"$manifest") fades agree with sox"
exit $status
