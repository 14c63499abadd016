#!/usr/bin/env python3
"""Builds a string file from its text source.

A source holds one text a line, "id = text", in ascending id order ("id ="
alone is an empty text); blank lines and lines starting with '#' are skipped.
Several sources make one file: their ids may not repeat, and the table is
sorted across them. Texts take the escapes \\n, \\t,
\\\\ and \\xHH (one byte); every other character is written as one byte of the
Windows-1252 code page.

The output is the string table the foundation takes (all numbers
little-endian): u32 reserved (0), i32 count, count entries {u32 id, u32
offset}, then the zero-terminated texts; offsets count from the file's start.

Usage: make_string_file.py SOURCE... OUTPUT
"""
import struct
import sys


def unescape(text, where):
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out += c.encode("cp1252")
            i += 1
            continue
        if i + 1 >= len(text):
            raise SystemExit(f"{where}: a backslash ends the text")
        e = text[i + 1]
        if e == "n":
            out.append(10)
            i += 2
        elif e == "t":
            out.append(9)
            i += 2
        elif e == "\\":
            out.append(92)
            i += 2
        elif e == "x":
            out.append(int(text[i + 2:i + 4], 16))
            i += 4
        else:
            raise SystemExit(f"{where}: unknown escape \\{e}")
    if 0 in out:
        raise SystemExit(f"{where}: a text may not hold a zero byte")
    return bytes(out)


def read_source(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            where = f"{path}:{number}"
            key, sep, text = line.partition(" = ")
            if not sep and line.endswith(" ="):
                key, sep, text = line[:-2], " =", ""
            if not sep:
                raise SystemExit(f"{where}: expected 'id = text'")
            ident = int(key)
            if entries and ident <= entries[-1][0]:
                raise SystemExit(f"{where}: ids must ascend")
            entries.append((ident, unescape(text, where)))
    return entries


def build(entries):
    head = 8 + 8 * len(entries)
    table = bytearray(struct.pack("<Ii", 0, len(entries)))
    texts = bytearray()
    for ident, text in entries:
        table += struct.pack("<II", ident, head + len(texts))
        texts += text + b"\0"
    return bytes(table + texts)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    entries = []
    for source in sys.argv[1:-1]:
        entries += read_source(source)
    entries.sort(key=lambda entry: entry[0])
    for before, after in zip(entries, entries[1:]):
        if before[0] == after[0]:
            raise SystemExit(f"id {after[0]} is given twice")
    data = build(entries)
    with open(sys.argv[-1], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
