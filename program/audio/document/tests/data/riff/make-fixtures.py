#!/usr/bin/env python3
# Writes the hand-made WAV fixtures byte by byte from the RIFF rules (every
# integer little-endian; a chunk is id, size, data and a pad byte after odd
# data) and README.md with each file's description and hex listing.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(cid, data, size=None):
    out = cid + struct.pack('<I', len(data) if size is None else size) + data
    return out + (b'\0' if len(data) % 2 else b'')


def lst(form, *chunks):
    return chunk(b'LIST', form + b''.join(chunks))


def riff(*chunks, size=None, form=b'WAVE'):
    body = form + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body) if size is None else size) + body


def fmt(tag=1, channels=1, rate=8000, bits=16, align=None, extra=b''):
    bps = (bits + 7) // 8
    align = channels * bps if align is None else align
    return chunk(b'fmt ', struct.pack('<HHIIHH', tag, channels, rate, rate * align, align, bits) + extra)


SAMPLES = struct.pack('<4h', 0, 1000, -1000, 32767)


def smpl(note, fraction, loops):
    data = struct.pack('<9I', 0, 0, 125000, note, fraction, 0, 0, len(loops), 0)
    for start, end, count in loops:
        data += struct.pack('<6I', 0, 0, start, end, 0, count)
    return chunk(b'smpl', data)


def nested(depth, inner):
    body = inner
    for _ in range(depth):
        body = lst(b'deep', body)
    return body


golden = {
    'smpl-two-loops.wav': (
        '16-bit mono, 8000 Hz, four frames; "smpl" with unity note 60, pitch fraction 0 and '
        'two forward loops (frames 0 to 1 played 0 times, 2 to 3 played 3 times).',
        riff(fmt(), smpl(60, 0, [(0, 1, 0), (2, 3, 3)]), chunk(b'data', SAMPLES))),
    'nested-list.wav': (
        '16-bit mono with "LIST" "INFO" holding "ICMT" "hi", then "LIST" "adtl" holding a '
        '"LIST" "note" holding "labl", before "data".',
        riff(fmt(), lst(b'INFO', chunk(b'ICMT', b'hi\0')),
             lst(b'adtl', lst(b'note', chunk(b'labl', struct.pack('<I', 1) + b'A\0'))),
             chunk(b'data', SAMPLES))),
    'list-depth-15.wav': (
        'Fifteen "LIST" "deep" chunks one inside the other (the deepest at level 15) before '
        '"fmt " and "data": the deepest nesting the reader takes.',
        riff(nested(15, chunk(b'note', b'x')), fmt(), chunk(b'data', SAMPLES))),
    'data-past-riff.wav': (
        'The "RIFF" size ends 8 bytes into the samples; "data" declares all 8 bytes, which '
        'the file holds: a warning, four frames.',
        riff(fmt(), chunk(b'data', SAMPLES), size=4 + 24 + 8 + 0)),
    'data-past-file.wav': (
        '"data" declares 1000 bytes and the "RIFF" size counts them, but the file ends after '
        'three frames (6 bytes): three frames and the same warning as a claim past the "RIFF" '
        'size.',
        riff(fmt(), chunk(b'data', SAMPLES[:6], size=1000), size=4 + 24 + 8 + 1000)),
    'data-claims-4gb.wav': (
        '"data" declares 0xFFFFFFF0 bytes, far past the "RIFF" size and the file, which ends '
        'after three frames: three frames and the warning.',
        riff(fmt(), chunk(b'data', SAMPLES[:6], size=0xFFFFFFF0), size=4 + 24 + 8 + 6)),
    'after-data-overrun-8.wav': (
        'A "junk" chunk of 8 bytes after "data" ends 8 bytes beyond the "RIFF" size (the file '
        'holds it): a warning, the chunk kept.',
        riff(fmt(), chunk(b'data', SAMPLES), chunk(b'junk', b'12345678'), size=4 + 24 + 16 + 8)),
    'after-data-overrun-5.wav': (
        'The same "junk" chunk ending 5 bytes beyond the "RIFF" size: the reading stops '
        'quietly, the file opens with its four frames.',
        riff(fmt(), chunk(b'data', SAMPLES), chunk(b'junk', b'12345678'), size=4 + 24 + 16 + 11)),
}

damaged = {
    'short-fmt.wav': ('A "fmt " of 14 bytes.',
                      riff(chunk(b'fmt ', fmt()[8:8 + 14]), chunk(b'data', SAMPLES))),
    'zero-bits.wav': ('PCM with 0 bits per sample.', riff(fmt(bits=0, align=2), chunk(b'data', SAMPLES))),
    'bad-block-align.wav': ('16-bit stereo with a block align of 2.',
                            riff(fmt(channels=2, align=2), chunk(b'data', SAMPLES))),
    'zero-channels-float.wav': ('IEEE float with 0 channels.',
                                riff(fmt(tag=3, channels=0, bits=32, align=0, extra=b'\0\0'),
                                     chunk(b'data', SAMPLES))),
    'deep-list.wav': ('Sixteen nested "LIST" chunks (the deepest at level 16) before "fmt ".',
                      riff(nested(16, chunk(b'note', b'x')), fmt(), chunk(b'data', SAMPLES))),
    'chunk-past-file.wav': ('The "RIFF" size 0xFFFFFFF0; a "junk" chunk before "fmt " declares '
                            '0x7FFFFFF0 bytes that the file does not hold.',
                            riff(chunk(b'junk', b'ab', size=0x7FFFFFF0), fmt(), chunk(b'data', SAMPLES),
                                 size=0xFFFFFFF0)),
    'fmt-past-riff.wav': ('"fmt " ends 4 bytes beyond the "RIFF" size.',
                          riff(fmt(), chunk(b'data', SAMPLES), size=4 + 24 - 4)),
    'data-before-fmt.wav': ('"data" before "fmt ".', riff(chunk(b'data', SAMPLES), fmt())),
    'no-fmt.wav': ('"data" alone.', riff(chunk(b'data', SAMPLES))),
    'not-wave.wav': ('A "RIFF" of form "AVI ".', riff(fmt(), chunk(b'data', SAMPLES), form=b'AVI ')),
    'unprintable-id.wav': ('A chunk id of bytes 01 02 03 04 before "fmt ".',
                           riff(chunk(b'\x01\x02\x03\x04', b'zz'), fmt(), chunk(b'data', SAMPLES))),
    'truncated-fmt.wav': ('The file ends 10 bytes into a 16-byte "fmt ".',
                          riff(fmt(), chunk(b'data', SAMPLES))[:12 + 8 + 10]),
    'short-extensible.wav': ('WAVE_FORMAT_EXTENSIBLE in an 18-byte "fmt " (no sub-format): '
                             'unsupported.',
                             riff(fmt(tag=0xFFFE, extra=b'\0\0'), chunk(b'data', SAMPLES))),
}


def write(folder, files, title, intro):
    lines = [f'# {title}', '', intro, '']
    for name, (text, data) in files.items():
        with open(os.path.join(HERE, folder, name), 'wb') as f:
            f.write(data)
        lines.append(f'- `{name}`: {text}')
        lines.append(f'  `{data.hex()}`')
    return lines


golden_lines = write('.', golden, 'WAV chunk fixtures',
                     'Made by make-fixtures.sh: the files named sox-* and sndfile-* by Debian\'s '
                     'sox 14.4 and sndfile-metadata-set (outside writers; `<file>.s32` or `.f32` is '
                     'what sox decodes from them), the others byte by byte from the RIFF rules by '
                     'make-fixtures.py (never by the code under test). Hex listings of the '
                     'hand-made files:')
damaged_lines = write('damaged', damaged, 'Must-fail WAV files',
                      'Each is refused through the program\'s exceptions with the text named in '
                      'RiffChunksTest.cpp (DamagedFilesFailCleanly). Made by ../make-fixtures.py; '
                      'the listings are the whole files:')
with open(os.path.join(HERE, 'README.md'), 'w') as f:
    f.write('\n'.join(golden_lines) + '\n')
with open(os.path.join(HERE, 'damaged', 'README.md'), 'w') as f:
    f.write('\n'.join(damaged_lines) + '\n')
