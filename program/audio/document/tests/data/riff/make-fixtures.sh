#!/usr/bin/env bash
# Makes the WAV fixtures of the chunk tests: the outside writers' files with
# Debian's sox and sndfile-programs, the others byte by byte from the RIFF
# rules (make-fixtures.py). Run in this folder; the files are kept in git.
set -euo pipefail
cd "$(dirname "$0")"
sox -n -r 8000 -c 1 -b 24 sox-24-extensible.wav synth 0.002 sine 440
sox -n -r 8000 -c 1 -e floating-point -b 32 sox-float.wav synth 0.002 sine 440
sox -n -r 8000 -c 2 -b 16 tmp-plain.wav synth 0.001 sine 440 sine 660
sndfile-metadata-set --str-comment "Carvossa" --str-artist "Fixture" tmp-plain.wav sndfile-list-after-data.wav
rm -f tmp-plain.wav
for f in sox-24-extensible.wav sndfile-list-after-data.wav; do sox "$f" -t s32 "$f.s32"; done
sox sox-float.wav -t f32 sox-float.wav.f32
python3 make-fixtures.py
