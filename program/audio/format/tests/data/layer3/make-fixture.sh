#!/usr/bin/env bash
# Makes onset.wav: an MPEG Layer-3 WAV (format tag 85) of 0.5 s of mono
# 44100 Hz (22050 frames), its first half silence and then a 1 kHz tone, encoded by Debian's
# lame and wrapped in a RIFF header whose Layer-3 record states a codec delay
# of 1105 frames (lame's 576 encoder delay and the decoder's 529); -t leaves out
# lame's tag frame, which a decoder would read as one more frame of silence.
set -euo pipefail
cd "$(dirname "$0")"
python3 - <<'PY'
import math, struct
frames = 22050
with open('onset.raw', 'wb') as f:
    for i in range(frames):
        v = 0 if i < frames // 2 else int(16000 * math.sin(2 * math.pi * 1000 * i / 44100))
        f.write(struct.pack('<h', v))
PY
lame --quiet -t -r -s 44.1 --bitwidth 16 --signed --little-endian -m m -b 64 --cbr onset.raw onset.mp3
python3 - <<'PY'
import struct
data = open('onset.mp3', 'rb').read()
# WAVEFORMATEX (18 bytes) and the Layer-3 record: wID 1, fdwFlags 2,
# nBlockSize 209, nFramesPerBlock 1, nCodecDelay 1105.
fmt = struct.pack('<HHIIHHH', 85, 1, 44100, 8000, 1, 0, 12) + struct.pack('<HIHHH', 1, 2, 209, 1, 1105)
fact = struct.pack('<I', 22050)
body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'fact' + struct.pack('<I', 4) + fact
body += b'data' + struct.pack('<I', len(data)) + data + (b'\0' if len(data) & 1 else b'')
open('onset.wav', 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
PY
rm onset.raw onset.mp3
