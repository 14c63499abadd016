#!/usr/bin/python3
"""The outside computation of the spectrum routines: every block that
AudioTests wrote (manifest.txt: name operation n) is computed again with
numpy's FFT (H = Re F - Im F, divided by n unless raw) and numpy's windows
(taper 50: the whole length; Blackman-Harris and the linear ramp as closed
forms), and our result must agree within 1e-9 relative to the block's largest
value. Usage: spectrum-peer-check.py FOLDER"""
import os
import sys

import numpy as np


def expected(op, x):
    n = len(x)
    if op.startswith("hartley"):
        f = np.fft.fft(x)
        h = f.real - f.imag
        return h if op == "hartley-raw" else h / n
    i = np.arange(n)
    theta = 2 * np.pi * i / (n - 1)
    if op == "hamming":
        w = np.hamming(n)
    elif op == "hann":
        w = np.hanning(n)
    elif op == "blackman":
        w = np.blackman(n)
    elif op == "blackman-harris":
        w = (0.35875 - 0.48829 * np.cos(theta) + 0.14128 * np.cos(2 * theta)
             - 0.01168 * np.cos(3 * theta))
    elif op == "linear":
        half = n // 2
        w = np.minimum(i, n - 1 - i) / half
    else:
        raise ValueError(op)
    return w * x


def main():
    folder = sys.argv[1]
    manifest = os.path.join(folder, "manifest.txt")
    if not os.path.isfile(manifest):
        print(f"spectrum peer check: no manifest in {folder}")
        return 1
    checked = failed = 0
    with open(manifest) as lines:
        for line in lines:
            name, op, n = line.split()
            x = np.fromfile(os.path.join(folder, name + ".in"), dtype="<f8")
            ours = np.fromfile(os.path.join(folder, name + ".out"), dtype="<f8")
            want = expected(op, x)
            checked += 1
            if len(x) != int(n) or len(ours) != int(n):
                print(f"spectrum peer check: {name}: {len(x)} and {len(ours)} values, not {n}")
                failed += 1
                continue
            scale = max(np.max(np.abs(want)), 1e-300)
            worst = np.max(np.abs(ours - want)) / scale
            if not worst <= 1e-9:
                print(f"spectrum peer check: {name}: differs from numpy by {worst:.3g} of its largest value")
                failed += 1
    print(f"spectrum peer check: {checked - failed} of {checked} blocks agree with numpy")
    return 1 if failed or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
