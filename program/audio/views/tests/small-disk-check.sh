#!/usr/bin/env bash
# Saves from a wave window into a full small disk and into a read-only folder
# (tmpfs mounts, outside Wine): each save must fail with a box that names the
# file, and the file that was there must keep its name and its bytes, with
# nothing of the failed save left beside it.
# Usage: small-disk-check.sh AudioTests.exe wine-prefix source-dir work-dir
set -uo pipefail
exe=$1 prefix=$2 root=$3 work=$4
original=$root/program/audio/document/tests/data/riff/smpl-two-loops.wav
status=0
mkdir -p "$work/full" "$work/readonly"
cleanup() {
  umount "$work/full" 2>/dev/null
  umount "$work/readonly" 2>/dev/null
}
trap cleanup EXIT
cleanup
if ! mount -t tmpfs -o size=64k tmpfs "$work/full" ||
  ! mount -t tmpfs -o size=64k tmpfs "$work/readonly"; then
  # Mounting needs root: elsewhere the check is skipped (ctest's code 77).
  echo "small-disk: cannot mount a tmpfs here"
  exit 77
fi
cp "$original" "$work/full/keep.wav"
cp "$original" "$work/readonly/keep.wav"
mount -o remount,ro "$work/readonly" || { echo "small-disk: cannot make the folder read-only"; exit 1; }
CARVOSSA_TEST_DATA=$root CARVOSSA_SMALL_DISK=$work \
  GTEST_FILTER='WaveFileCommands.ASaveIntoAFullDiskOrAReadOnlyFolderKeepsTheOriginal' \
  "$root/scripts/run-test.sh" --prefix "$prefix" -- "$exe" || status=1
for folder in full readonly; do
  cmp -s "$original" "$work/$folder/keep.wav" || {
    echo "small-disk: $folder/keep.wav is not the original"
    status=1
  }
  left=$(ls -A "$work/$folder" | grep -v '^keep\.wav$')
  [ -z "$left" ] || {
    echo "small-disk: $folder holds $left after the failed save"
    status=1
  }
done
[ $status -eq 0 ] && echo "small-disk: the originals kept their names and bytes"
exit $status
