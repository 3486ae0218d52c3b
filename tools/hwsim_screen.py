#!/usr/bin/env python3
"""Reads the scanner page out of a headless run for tools/hwsim_test.sh.

    hwsim_screen.py DUMP.json SCREEN.png

Prints the network list's rows from the dump as "mac|name|channel|signal|security" (the address with
colons, the name and the signal in dBm as the export writes them: every control character of a name
as "?", so that each row stays one line), then "star: MAC" for each row whose name cell
starts with the star of the associated network in the screenshot (the star bitmaps of src/res,
found pixel for pixel), or "star: none".
"""
import json
import os
import struct
import sys
import zlib


def load_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG as rows of (r, g, b)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat = 8, b""
    width = height = channels = 0
    while pos + 8 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack_from(">IIBB", chunk)
            if depth != 8 or colour not in (2, 6):
                raise ValueError(path + ": only 8-bit RGB and RGBA are read")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += chunk
    raw = zlib.decompress(idat)
    stride = width * channels
    prev = bytearray(stride)
    rows = []
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = prev[x]
            corner = prev[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(up - corner), abs(left - corner), abs(left + up - 2 * corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return rows


def find_list(windows):
    for w in windows:
        if w.get("class") == "SysListView32" and w.get("visible"):
            return w
        found = find_list(w.get("children", []))
        if found:
            return found
    return None


def load_bmp(path):
    """The pixels of a 24-bit BMP as rows of (r, g, b), top row first."""
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _planes, depth = struct.unpack_from("<iiHH", data, 18)
    if data[:2] != b"BM" or depth != 24:
        raise ValueError(path + ": only 24-bit BMP is read")
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        line = data[offset + y * stride:offset + y * stride + width * 3]
        rows.append([(line[3 * x + 2], line[3 * x + 1], line[3 * x]) for x in range(width)])
    return rows if height < 0 else rows[::-1]


# The star the list draws before the name of the associated network, in its three sizes.
STARS = [load_bmp(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "res", "bitmaps", f"star{n}.bmp"))
         for n in (10, 14, 18)]


def find_stars(pixels, left, top, right, bottom):
    """The vertical centres of the stars drawn at the start of a row: every coloured pixel of a
    star bitmap found as it is (white ones are background and may differ)."""
    centres = []
    for star in STARS:
        size = len(star)
        marks = [(x, y, c) for y, row in enumerate(star) for x, c in enumerate(row) if c != (255, 255, 255)]
        for y in range(top, bottom - size + 1):
            for x in range(left, min(right - size, left + 8) + 1):
                if all(pixels[y + dy][x + dx] == c for dx, dy, c in marks):
                    centres.append(y + size // 2)
    return centres


def main():
    dump = json.load(open(sys.argv[1], encoding="utf-8"))
    pixels = load_png(sys.argv[2])
    view = find_list(dump["windows"])
    if view is None:
        print("no list view in the dump", file=sys.stderr)
        return 1
    macs = []
    for row in view.get("rows", []):
        name, signal, channel, _kind, security, mac = row[:6]
        mac = mac.replace("-", ":").lower()
        macs.append(mac)
        signal = "-" + signal if signal.isdigit() and signal != "0" else signal
        name = "".join("?" if ord(c) < 32 or 127 <= ord(c) <= 159 else c for c in name)
        print(f"{mac}|{name}|{channel}|{signal}|{security}")

    # The header is grey down to its dark bottom line; the rows follow, each two pixels lower than
    # the header (a row is the font's height plus 2, the header the font's height plus 4).
    left, top, right, bottom = view["rect"]
    y = top
    while y < bottom and pixels[y][left + 1] != (255, 255, 255):
        y += 1
    rows_top, row_height = y, max(1, y - top - 2)
    starred = {(centre - rows_top) // row_height for centre in find_stars(pixels, left, rows_top, right, bottom)}
    if not starred:
        print("star: none")
    for index in sorted(starred):
        print("star: " + (macs[index] if index < len(macs) else f"row {index}, past the list"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
