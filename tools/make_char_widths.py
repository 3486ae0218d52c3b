#!/usr/bin/env python3
"""Writes platform/host/text/char_widths.inc, the terminal column widths of Unicode characters, from the
Unicode Character Database of Debian's unicode-data package (Unicode 15.0 on Debian 12):

    python3 tools/make_char_widths.py            (writes the table)
    python3 tools/make_char_widths.py --check    (fails when the checked-in table differs; a test)

Two columns: East Asian Width W or F (unassigned code points in the wide blocks included, as the
derived file gives them), and Emoji_Presentation. No column: nonspacing and enclosing marks, format
characters (but the soft hyphen, which terminals show) and the Hangul medial and final jamo, which
join the syllable before them. One column: everything else, East Asian ambiguous characters too.
"""
import os
import sys

UCD = os.environ.get("UNICODE_DATA", "/usr/share/unicode")
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "host", "text", "char_widths.inc")


def span(cps):
    first, _, last = cps.strip().partition("..")
    return range(int(first, 16), int(last or first, 16) + 1)


def ranges(path, wanted, defaults=()):
    """Code points whose property (the field after ';') is in `wanted`; with `defaults` (long value
    names), also the code points the file leaves out of its `@missing` ranges of those values."""
    points, listed, missing = set(), set(), []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("# @missing:"):
                cps, value = line[len("# @missing:"):].split(";")[:2]
                if value.strip() in defaults:
                    missing.append(span(cps))
                continue
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            cps, value = [p.strip() for p in line.split(";")[:2]]
            listed.update(span(cps))
            if value in wanted:
                points.update(span(cps))
    for r in missing:
        points.update(cp for cp in r if cp not in listed)
    return points


def merged(points):
    out = []
    for cp in sorted(points):
        if out and out[-1][1] == cp - 1:
            out[-1][1] = cp
        else:
            out.append([cp, cp])
    return out


def table(name, points):
    rows = [f"    {{0x{a:05X}, 0x{b:05X}}}," for a, b in merged(points)]
    return f"constexpr CharRange {name}[] = {{\n" + "\n".join(rows) + "\n};\n"


def make():
    zero = ranges(os.path.join(UCD, "extracted", "DerivedGeneralCategory.txt"), {"Mn", "Me", "Cf"})
    zero.discard(0x00AD)
    zero.update(range(0x1160, 0x1200))
    zero.update(range(0xD7B0, 0xD800))
    wide = ranges(os.path.join(UCD, "extracted", "DerivedEastAsianWidth.txt"), {"W", "F"}, {"Wide", "Fullwidth"})
    wide |= ranges(os.path.join(UCD, "emoji", "emoji-data.txt"), {"Emoji_Presentation"})
    wide -= zero
    with open(os.path.join(UCD, "extracted", "DerivedEastAsianWidth.txt"), encoding="utf-8") as f:
        version = f.readline().strip("# \n")
    return ("// Made by tools/make_char_widths.py from " + version + " and its emoji data; do not edit.\n" +
            table("kZeroWidth", zero) + table("kWide", wide)).encode()


def main(args):
    data = make()
    if "--check" in args:
        with open(OUT, "rb") as f:
            if f.read() != data:
                print("platform/host/text/char_widths.inc differs: run python3 tools/make_char_widths.py", file=sys.stderr)
                return 1
        return 0
    with open(OUT, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
