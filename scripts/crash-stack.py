#!/usr/bin/env python3
"""Prints the call stack of a crash log with function names and lines.

Usage: crash-stack.py LOG [FOLDER...]
       crash-stack.py --hang BACKTRACE [FOLDER...]

The crash log (foundation/system/CrashLog.cpp) gives the fault address and
each frame either as a section and offset of a module, or as a bare address
(or a name the system's image helper found). Frames of our own modules are
looked up with MinGW's addr2line in the build's own symbols; a bare address
is placed in the module of FOLDER whose image covers it (Wine loads our
modules at their preferred base). The frames after the first are return
addresses: one less is the call that was running.

With --hang, the input is what winedbg's "bt all" printed for a program that
hung: every thread's frames, our own modules' frames named the same way.
"""
import os
import re
import subprocess
import sys

FRAME = re.compile(r"^([0-9A-Fa-f]{8,16})\s+([0-9A-Fa-f]{8,16})\s+(.*?)\s*$")
LOGICAL = re.compile(r"^([0-9A-Fa-f]{2,4}):([0-9A-Fa-f]{8})\s+(.*?)\s*$")
# objdump -h: index, name, size, VMA (image base included), LMA, file offset, alignment.
SECTION = re.compile(r"^\s*(\d+)\s+\S+\s+[0-9a-f]+\s+([0-9a-f]+)\s+[0-9a-f]+\s+[0-9a-f]+\s+2\*\*\d+")
FAULT = re.compile(r"^Fault address:\s+([0-9A-Fa-f]{8,16})\s+(.*?)\s*$")


def unix_path(module):
    """Z:\\work\\x.exe -> /work/x.exe; other drives are Wine's own files."""
    m = re.match(r"^[zZ]:(\\.*)$", module)
    return m.group(1).replace("\\", "/") if m else None


class Image:
    def __init__(self, path):
        self.path = path
        self.base = self.size = 0
        self.sections = []
        self.tool = "x86_64-w64-mingw32-addr2line"
        try:
            out = subprocess.run(["objdump", "-h", "-p", path], capture_output=True,
                                 text=True, check=False).stdout
        except OSError:
            return
        if "pei-i386" in out:
            self.tool = "i686-w64-mingw32-addr2line"
        for line in out.splitlines():
            parts = line.split()
            if len(parts) >= 2 and parts[0] == "ImageBase":
                self.base = int(parts[1], 16)
            elif len(parts) >= 2 and parts[0] == "SizeOfImage":
                self.size = int(parts[1], 16)
            else:
                m = SECTION.match(line)
                if m and int(m.group(1)) == len(self.sections):
                    self.sections.append(int(m.group(2), 16))

    def covers(self, address):
        return self.base <= address < self.base + self.size


_images = {}


def image(path):
    if path not in _images:
        _images[path] = Image(path)
    return _images[path]


def symbolize(path, address):
    img = image(path)
    try:
        out = subprocess.run([img.tool, "-f", "-C", "-i", "-p", "-e", path, hex(address)],
                             capture_output=True, text=True, check=False).stdout.strip()
    except OSError:
        return None
    if not out or out.startswith("??"):
        return None
    out = re.sub(r"(/\S+?)(:\d+)", lambda m: os.path.normpath(m.group(1)) + m.group(2), out)
    # addr2line -p starts each inlining caller's line with " (inlined by) ".
    return out.replace("\n", "\n     ")


def module_images(folders):
    found = []
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                if name.lower().endswith((".exe", ".dll")):
                    found.append(os.path.join(root, name))
    return found


WINEDBG_THREAD = re.compile(r"^Backtracing for (thread \S+) in process")
WINEDBG_FRAME = re.compile(r"^\s*(?:=>)?\s*\d+\s+0x([0-9A-Fa-f]+)\s+(.*?)\s*$")


def print_frames(frames):
    for n, (text, path, where, name) in enumerate(frames):
        described = symbolize(path, where) if path and where is not None else None
        module = os.path.basename(path) if path else ""
        if described:
            print(f"  #{n:<2} {text}  {described}  [{module}]")
        else:
            print(f"  #{n:<2} {text}  {name or '?'}" + (f"  [{module}]" if module else ""))


def read_lines(path):
    """The file's lines, or None (said on stderr) when it cannot be read."""
    try:
        with open(path, encoding="latin-1") as f:
            return f.read().replace("\r", "").split("\n")
    except OSError as error:
        print(f"crash-stack: {error}", file=sys.stderr)
        return None


def hang(backtrace):
    """Every thread of winedbg's backtrace, our frames by name."""
    lines = read_lines(backtrace)
    if lines is None:
        return 1
    frames = []
    for line in lines + ["Backtracing for thread end in process"]:
        m = WINEDBG_THREAD.match(line)
        if m:
            if frames:
                print_frames(frames)
                frames = []
            if m.group(1) != "thread end":
                print(f"{m.group(1)}:")
            continue
        m = WINEDBG_FRAME.match(line)
        if m:
            # Wine's own frames come named; ours by the image that covers them.
            rest = re.sub(r"\s*\(0x[0-9A-Fa-f]+\)$|\s*\(0+\)$", "", m.group(2))
            # Every program has the same preferred base: the module's name
            # that winedbg gives picks the image.
            named = re.search(r"\bin (\S+?)(?: \(\+0x[0-9A-Fa-f]+\))?$", rest)
            if not _candidates:
                _candidates.extend(module_images(_folders))
            path = where = None
            if named:
                wanted = named.group(1).lower()
                path = next((c for c in _candidates
                             if os.path.splitext(os.path.basename(c))[0].lower() == wanted), None)
            if path:
                where = int(m.group(1), 16) - (1 if frames else 0)
            frames.append((m.group(1), path, where, rest))
    return 0


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    if sys.argv[1] == "--hang" and len(sys.argv) >= 3:
        _folders.extend(sys.argv[3:])
        return hang(sys.argv[2])
    _folders.extend(sys.argv[2:])
    lines = read_lines(sys.argv[1])
    if lines is None:
        return 1
    fault = None
    frames = []  # (address text, module path or None, address in module or None, name)
    in_stack = False
    for line in lines:
        m = FAULT.match(line)
        if m:
            fault = (m.group(1), m.group(2))
            print(line.strip())
            code = next((l.strip() for l in lines if l.startswith("Exception code:")), "")
            if code:
                print(code)
            continue
        if line.startswith("Call stack:"):
            in_stack = True
            continue
        if not in_stack:
            continue
        m = FRAME.match(line)
        if not m:
            continue
        frames.append(frame(m.group(1), m.group(3), bool(frames)))
    # A walk that gave no frame (an older log of an x86_64 program without
    # frame pointers): the fault address at least.
    if not frames and fault:
        frames.append(frame(fault[0], fault[1], False))
    if not frames:
        print("(the crash log holds no call stack)")
        return 0
    print_frames(frames)
    return 0


_folders = []
_candidates = []


def frame(text, rest, returned):
    """(address text, module path, address in the module, name) of one frame.

    returned: the address is a return address, one past the call.
    """
    address = int(text, 16)
    wanted = address - 1 if returned else address
    logical = LOGICAL.match(rest)
    path = where = None
    name = ""
    if logical:
        path = unix_path(logical.group(3))
        section, offset = int(logical.group(1), 16), int(logical.group(2), 16)
        if path and os.path.exists(path):
            img = image(path)
            if 0 < section <= len(img.sections):
                where = img.sections[section - 1] + offset - (1 if returned else 0)
        if not path:
            name = logical.group(3)
    else:
        name = rest
        if not _candidates:
            _candidates.extend(module_images(_folders))
        for candidate in _candidates:
            if image(candidate).covers(wanted):
                path, where = candidate, wanted
                break
    return (text, path, where, name)


if __name__ == "__main__":
    sys.exit(main())
