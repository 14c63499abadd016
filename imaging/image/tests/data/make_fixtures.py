#!/usr/bin/env python3
"""Makes the image fixtures of the image library's tests.

base.ppm, the metafiles and the damaged files are written here from the
formats' rules; the raster formats are made from base.ppm by ImageMagick's
convert (Debian's /usr/bin/convert), with the commands listed in CONVERT.
Run from this folder; README.md lists what each file holds.
"""
import os
import struct
import subprocess

WIDTH, HEIGHT = 32, 24


def base_pixel(x, y):
    """Top left red, top right (0, 128, 255), bottom half 64 stripes."""
    if y < 12:
        return (255, 0, 0) if x < 16 else (0, 128, 255)
    return (x // 2 * 16, (y - 12) // 3 * 60, 255 - x // 2 * 16)


def write_base():
    with open("base.ppm", "w") as f:
        f.write(f"P3\n{WIDTH} {HEIGHT}\n255\n")
        for y in range(HEIGHT):
            f.write(" ".join("%d %d %d" % base_pixel(x, y) for x in range(WIDTH)) + "\n")


CONVERT = [
    ("bmp24.bmp", ["BMP3:bmp24.bmp"]),
    ("bmp8.bmp", ["-type", "Palette", "-compress", "None", "BMP3:bmp8.bmp"]),
    ("bmp_rle8.bmp", ["-type", "Palette", "-compress", "RLE", "BMP3:bmp_rle8.bmp"]),
    ("jpeg.jpg", ["-quality", "95", "-units", "PixelsPerCentimeter", "-density", "100", "jpeg.jpg"]),
    ("png.png", ["-units", "PixelsPerCentimeter", "-density", "37.8", "-define",
                 "png:exclude-chunks=date,time", "-set", "comment", "fixture", "PNG24:png.png"]),
    ("png8.png", ["-strip", "-type", "Palette", "PNG8:png8.png"]),
    ("tiff_none.tif", ["-compress", "None", "-units", "PixelsPerInch", "-density", "300", "tiff_none.tif"]),
    ("tiff_lzw.tif", ["-compress", "LZW", "tiff_lzw.tif"]),
    ("tiff_zip.tif", ["-compress", "Zip", "tiff_zip.tif"]),
    ("pcx24.pcx", ["PCX:pcx24.pcx"]),
    ("pcx8.pcx", ["-type", "Palette", "PCX:pcx8.pcx"]),
    # ImageMagick writes a TGA's rows top first under a bottom-left origin:
    # -flip puts them in the order that origin says, -orient TopLeft sets
    # the origin the rows have.
    ("tga24.tga", ["-flip", "TGA:tga24.tga"]),
    ("tga_rle.tga", ["-orient", "TopLeft", "-compress", "RLE", "TGA:tga_rle.tga"]),
    ("psd_rle.psd", ["-compress", "RLE", "PSD:psd_rle.psd"]),
    ("psd_raw.psd", ["-compress", "None", "PSD:psd_raw.psd"]),
    ("wbmp.wbmp", ["-threshold", "50%", "WBMP:wbmp.wbmp"]),
    # Sound files of a kind the readers refuse with the bad-depth error.
    ("jpeg_cmyk.jpg", ["-colorspace", "CMYK", "jpeg_cmyk.jpg"]),
    # Without compression ImageMagick 6 fails on the predictor tag.
    ("tiff_float.tif", ["-compress", "Zip", "-define", "quantum:format=floating-point", "-depth",
                        "32", "tiff_float.tif"]),
]

# Files from outside that the readers once refused and ImageMagick reads:
# the pixels ImageMagick gives, as binary PPM beside each.
PEER_READ = ["program-image-bmp-rle8-odd-width.bmp", "program-image-tiff-tiled.tif"]


def convert_all():
    for _name, args in CONVERT:
        # -strip drops the density chunks too: only files without one get it.
        strip = [] if "-density" in args else ["-strip"]
        subprocess.run(["/usr/bin/convert", "base.ppm"] + strip + args, check=True)
    # A JFIF header without a density unit: the APP0 unit byte set to 0.
    data = bytearray(open("jpeg.jpg", "rb").read())
    assert data[6:11] == b"JFIF\0"
    data[13] = 0
    open("jpeg_nounit.jpg", "wb").write(data)
    # Content first: a PNG under a JPEG name, a JPEG under a mixed-case one.
    open("png_named.jpg", "wb").write(open("png.png", "rb").read())
    open("mixed.JpG", "wb").write(open("jpeg.jpg", "rb").read())
    for name in PEER_READ:
        subprocess.run(["/usr/bin/convert", name, os.path.splitext(name)[0] + ".ppm"], check=True)


def wmf():
    """64 × 48 pixels at 96 dpi (960 × 720 twips); a red rectangle over the
    top-left quarter, the rest undrawn."""
    def record(function, *words):
        return struct.pack("<IH", 3 + len(words), function) + struct.pack("<%dH" % len(words), *words)

    records = [
        record(0x020B, 0, 0),                      # SetWindowOrg(y, x)
        record(0x020C, 720, 960),                  # SetWindowExt(y, x)
        record(0x02FC, 0, 0x00FF, 0x0000, 0),      # CreateBrushIndirect solid, red
        record(0x02FA, 5, 0, 0, 0, 0),             # CreatePenIndirect PS_NULL
        record(0x012D, 0),                         # SelectObject brush
        record(0x012D, 1),                         # SelectObject pen
        record(0x041B, 360, 480, 0, 0),            # Rectangle(bottom, right, top, left)
        record(0x0000),                            # EOF
    ]
    body = b"".join(records)
    most = max(len(r) // 2 for r in records)
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(body)) // 2, 2, most, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 960, 720, 1440, 0)
    checksum = 0
    for i in range(0, 20, 2):
        checksum ^= struct.unpack_from("<H", placeable, i)[0]
    return placeable + struct.pack("<H", checksum) + header + body


def emf():
    """64 × 48 pixels at 96 dpi; a green (0, 160, 0) rectangle over the
    top-left quarter, the rest undrawn. The reference device is 96 dpi:
    1920 × 960 pixels on 508 × 254 mm."""
    records = [
        struct.pack("<IIIIII", 39, 24, 1, 0, 0x0000A000, 0),     # CreateBrushIndirect
        struct.pack("<III", 37, 12, 1),                          # SelectObject brush
        struct.pack("<III", 37, 12, 0x80000008),                 # SelectObject NULL_PEN
        struct.pack("<IIiiii", 43, 24, 0, 0, 32, 24),            # Rectangle
        struct.pack("<IIIII", 14, 20, 0, 16, 20),                # EOF
    ]
    body = b"".join(records)
    total = 108 + len(body)
    header = struct.pack("<II4i4iIIIIHHIIIiiiiIIIii", 1, 108, 0, 0, 31, 23, 0, 0, 1693, 1270,
                         0x464D4520, 0x10000, total, 1 + len(records), 2, 0, 0, 0, 0,
                         1920, 960, 508, 254, 0, 0, 0, 508000, 254000)
    assert len(header) == 108
    return header + body


def damaged():
    """Files every reader must refuse: cut short, lying sizes, bad magic."""
    out = {}
    def load(name):
        return bytearray(open(name, "rb").read())
    for name in ["bmp24.bmp", "bmp_rle8.bmp", "jpeg.jpg", "png.png", "tiff_lzw.tif", "pcx24.pcx",
                 "tga_rle.tga", "psd_rle.psd", "metafile.wmf", "metafile.emf"]:
        data = load(name)
        stem, ext = os.path.splitext(name)
        out[f"cut_{stem}{ext}"] = data[: len(data) // 2]
    bmp = load("bmp24.bmp")
    struct.pack_into("<ii", bmp, 18, 0x7FFFFFFF, 0x7FFFFFFF)      # width and height
    out["huge_bmp24.bmp"] = bmp
    bmp = load("bmp24.bmp")
    struct.pack_into("<I", bmp, 10, 0xFFFFFFF0)                    # pixel data offset
    out["offset_bmp24.bmp"] = bmp
    bmp = load("bmp_rle8.bmp")
    struct.pack_into("<i", bmp, 22, 2 * HEIGHT)                    # rows the runs do not reach
    out["rows_bmp_rle8.bmp"] = bmp
    bmp = load("bmp8.bmp")
    struct.pack_into("<I", bmp, 46, 0x40000000)                    # colours used
    struct.pack_into("<I", bmp, 10, 0x7FFFFFF)
    out["palette_bmp8.bmp"] = bmp
    pcx = load("pcx24.pcx")
    struct.pack_into("<HH", pcx, 8, 0xFFFE, 0xFFFE)                # xmax, ymax
    out["huge_pcx24.pcx"] = pcx
    pcx = load("pcx24.pcx")
    pcx[128] = 0xFF                                                # a run of 63 past the line
    out["run_pcx24.pcx"] = pcx
    tga = load("tga24.tga")
    struct.pack_into("<HH", tga, 12, 0xFFFF, 0xFFFF)
    out["huge_tga24.tga"] = tga
    psd = load("psd_rle.psd")
    struct.pack_into(">II", psd, 14, 300000, 300000)
    out["huge_psd_rle.psd"] = psd
    psd = load("psd_raw.psd")
    psd[0:4] = b"8BPX"
    out["magic_psd_raw.psd"] = psd
    png = load("png.png")
    struct.pack_into(">II", png, 16, 0x7FFFFFFF, 0x7FFFFFFF)
    out["huge_png.png"] = png
    png = load("png.png")
    png[png.find(b"IDAT") + 6] ^= 0xFF                             # inside IDAT: bad CRC
    out["crc_png.png"] = png
    jpeg = load("jpeg.jpg")
    at = jpeg.find(b"\xFF\xC0")
    struct.pack_into(">HH", jpeg, at + 5, 0xFFFF, 0xFFFF)          # height and width
    out["huge_jpeg.jpg"] = jpeg
    tiff = load("tiff_none.tif")
    tiff[0:4] = b"II*\0"
    struct.pack_into("<I", tiff, 4, 0xFFFFFF00)                    # first IFD past the end
    out["ifd_tiff_none.tif"] = tiff
    wmf_data = load("metafile.wmf")
    struct.pack_into("<I", wmf_data, 22 + 18, 0x7FFFFFFF)          # first record's size
    out["record_metafile.wmf"] = wmf_data
    emf_data = load("metafile.emf")
    struct.pack_into("<I", emf_data, 108 + 4, 0x10000)             # a record past the end
    out["record_metafile.emf"] = emf_data
    os.makedirs("damaged", exist_ok=True)
    for name, data in out.items():
        open(os.path.join("damaged", name), "wb").write(data)


if __name__ == "__main__":
    write_base()
    convert_all()
    open("metafile.wmf", "wb").write(wmf())
    open("metafile.emf", "wb").write(emf())
    open("unknown.xyz", "w").write("neither an image by its content nor by its name\n")
    damaged()
