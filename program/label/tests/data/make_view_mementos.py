#!/usr/bin/env python3
"""Writes the view-memento fixtures: good.bin, a 52-byte block (length 52, a
zero word, a WINDOWPLACEMENT of 44 little-endian 32-bit fields), and in
view-memento-bad/ blocks that must give no placement."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))

def placement(length=44):
    # length, flags, showCmd, min (x, y), max (x, y), normal rect
    return struct.pack('<11i', length, 0, 1, -1, -1, -1, -1, 30, 40, 530, 440)

def block(word, body):
    return struct.pack('<II', word, 0) + body

files = {
    'good.bin': block(52, placement()),
    'view-memento-bad/eight-bytes.bin': block(8, b''),
    'view-memento-bad/short-40.bin': block(40, placement()[:32]),
    'view-memento-bad/long-60.bin': block(60, placement() + b'\0' * 8),
    'view-memento-bad/word-52-holds-20.bin': block(52, placement()[:12]),
    'view-memento-bad/word-max.bin': block(0xFFFFFFFF, placement()),
    'view-memento-bad/placement-length-0.bin': block(52, placement(0)),
    'view-memento-bad/placement-length-max.bin': block(52, placement(-1)),
    'view-memento-bad/two-bytes.bin': b'\x34\x00',
}
for name, data in files.items():
    path = os.path.join(here, 'view-memento-good.bin' if name == 'good.bin' else name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)
