#!/bin/sh
# The lossless benchmark's source: ten minutes of 44.1 kHz stereo 16-bit
# audio, two tones under pink noise (sox, reproducible: the noise is seeded).
set -e
sox -R -n -r 44100 -c 2 -b 16 "$1" synth 600 sine 440 sine 554 synth 600 pinknoise mix gain -8
