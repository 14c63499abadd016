#!/usr/bin/env bash
# The peak columns AudioTests drew from the sox-made file (manifest-peaks.txt:
# name samples-per-pixel pixels-per-sample last-sample) computed again from
# the file's samples with numpy: at 8 samples per pixel or fewer the sample
# of largest magnitude (the first on a tie), from 9 the maximum and minimum
# (0 when none lies above or at or below 0), zoomed in each sample repeated.
set -uo pipefail
dir=${1:?usage: peak-check.sh folder}
manifest=$dir/manifest-peaks.txt
[ -s "$manifest" ] || { echo "peak-check: no manifest in $dir"; exit 1; }
/usr/bin/python3 - "$dir" <<'PY'
import sys, wave
import numpy as np
folder = sys.argv[1]
with wave.open(folder + '/peaks-tones-and-noise.wav', 'rb') as w:
    x = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').reshape(-1, 2).astype(int)
status = 0
for line in open(folder + '/manifest-peaks.txt'):
    name, spp, pps, last = line.split()
    spp, pps, last = int(spp), int(pps), int(last)
    ours = np.loadtxt(folder + '/' + name, dtype=int, ndmin=2)
    rows = []
    if pps:
        for c in range(len(ours)):
            j = c // pps
            rows.append([x[j, 0], 0, x[j, 1], 0] if j < len(x) else [0, 0, 0, 0])
    else:
        for c in range(len(ours)):
            block = x[c * spp:(c + 1) * spp]
            row = []
            for ch in range(2):
                b = block[:, ch]
                if len(b) == 0:
                    row += [0, 0]
                elif spp <= 8:
                    row += [b[np.argmax(np.abs(b))], 0]
                else:
                    row += [max(b.max(), 0), min(b.min(), 0)]
            rows.append(row)
    expected = np.array(rows, dtype=int)
    if ours.shape != expected.shape or not np.array_equal(ours, expected):
        bad = np.argwhere(ours != expected) if ours.shape == expected.shape else 'shape'
        print('peak-check: %s differs: %s' % (name, bad[:5] if not isinstance(bad, str) else bad))
        status = 1
    else:
        print('peak-check: %s: %d columns agree' % (name, len(ours)))
sys.exit(status)
PY
