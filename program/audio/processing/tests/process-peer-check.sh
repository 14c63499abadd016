#!/usr/bin/env bash
# The gain and normalize processors against sox (always -D, no dither): for
# each line of manifest-process.txt (kind name gain bits) the processed
# document's samples (<name>.s32, written by AudioTests) must lie within one
# step of the depth of sox's result of the same processing of the original
# file: gain against `sox vol g`, normalize to 1.0 against `sox gain -n`.
set -uo pipefail
. "$(dirname "$0")/../../format/tests/sox-peer.sh"
dir=${1:?usage: process-peer-check.sh folder}
peer_manifest process-peer-check "$dir" manifest-process.txt
while read -r kind name gain bits; do
  f=$dir/$name
  fail() { echo "process-peer-check: $kind $name: $*"; status=1; }
  case $kind in
  gain) effect=(vol "$gain") ;;
  normalize) effect=(gain -n) ;;
  *) fail "unknown kind"; continue ;;
  esac
  sox -D "$f" -t s32 "$f.sox.s32" "${effect[@]}" 2>/dev/null || { fail "sox cannot ${effect[*]}"; continue; }
  within_steps "$f.sox.s32" "$f.s32" "$bits" 1 || fail "more than one step from sox ${effect[*]}"
done <"$manifest"
[ $status -eq 0 ] && echo "process-peer-check: $(wc -l <"$manifest") results agree with sox"
exit $status
