#!/usr/bin/python3
"""What fontTools reads from a font file, in the lines pdf_fontfile prints.

Usage: fonttools_fontfile.py FILE. One line per mapped code, CODE<TAB>GLYPHNAME:
Type 1 (PFB or PFA) and name-keyed CFF (bare or OpenType): the built-in encoding
without .notdef (a Type 1 encoding array over the standard encoding's names);
TrueType (the first font of a collection): the (3,1) cmap, else the last platform 0
subtable, without codes on glyph 0, glyphs named by their post names (glyphNNNNN when
the post table names none)."""
import io
import re
import sys
import tempfile

from fontTools import cffLib, t1Lib, ttLib
from fontTools.encodings.StandardEncoding import StandardEncoding


def builtin_encoding(encoding):
    if encoding == "StandardEncoding":
        encoding = StandardEncoding
    if not isinstance(encoding, (list, tuple)):
        return {}
    return {code: name for code, name in enumerate(encoding[:256]) if name and name != ".notdef"}


def cff_encoding(cff):
    top = cff.topDictIndex[0]
    if hasattr(top, "ROS"):
        return {}
    return builtin_encoding(getattr(top, "Encoding", "StandardEncoding"))


def post_names(font):
    post = font["post"] if "post" in font else None
    count = font["maxp"].numGlyphs
    names = {}
    if post is not None and post.formatType in (1.0, 2.0):
        # The table's own names, before fontTools makes duplicates unique.
        if post.formatType == 1.0:
            from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder
            names = dict(enumerate(standardGlyphOrder[:count]))
        else:
            data = font.reader["post"][32:]
            import struct
            n = struct.unpack(">H", data[:2])[0]
            indices = struct.unpack(">%dH" % n, data[2:2 + 2 * n])
            strings, pos = [], 2 + 2 * n
            while pos < len(data):
                length = data[pos]
                strings.append(data[pos + 1:pos + 1 + length].decode("latin-1"))
                pos += 1 + length
            from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder
            for gid, index in enumerate(indices[:count]):
                if index < 258:
                    names[gid] = standardGlyphOrder[index]
                elif index - 258 < len(strings):
                    names[gid] = strings[index - 258]
    return names


def type1_encoding(path):
    with open(path, "rb") as f:
        whole = f.read()
    # The clear text, where the encoding is written.
    data = whole[6:6 + int.from_bytes(whole[2:6], "little")] if whole[:2] == b"\x80\x01" else whole
    if whole[:2] == b"%!" and b"cleartomark" not in whole:
        # A program from a PDF FontFile stream may end with its encrypted portion: give
        # fontTools the zeros and cleartomark a font file ends with.
        with tempfile.NamedTemporaryFile(suffix=".pfa") as copy:
            copy.write(whole + b"\n" + (b"0" * 64 + b"\n") * 8 + b"cleartomark\n")
            copy.flush()
            font = t1Lib.T1Font(copy.name)
            font.parse()
    else:
        font = t1Lib.T1Font(path)
        font.parse()
    encoding = font["Encoding"]
    if isinstance(encoding, (list, tuple)):
        # The engine's reader starts from the standard encoding and stores the names the
        # program puts; the program's own .notdef fill leaves the standard names, a
        # .notdef it puts at a code stays.
        put = {int(code) for code in re.findall(rb"dup\s+(\d+)\s*/\.notdef\s+put", data)}
        encoding = [name if name != ".notdef" or code in put else standard
                    for code, (name, standard) in enumerate(zip(encoding, StandardEncoding))]
    return builtin_encoding(encoding)


def truetype_cmap(font):
    if "cmap" not in font:
        return {}
    cmap = font["cmap"]
    table = cmap.getcmap(3, 1)
    if table is None:
        unicode_tables = [t for t in cmap.tables if t.platformID == 0]
        table = unicode_tables[-1] if unicode_tables else None
    if table is None:
        return {}
    order = font.getGlyphOrder()
    gid_of = {name: gid for gid, name in enumerate(order)}
    names = post_names(font)
    out = {}
    for code, glyph in table.cmap.items():
        gid = gid_of[glyph]
        if gid == 0 or code >= 0x110000:
            continue
        out[code] = names.get(gid) or "glyph%05d" % gid
    return out


def main(path):
    with open(path, "rb") as f:
        head = f.read(4)
    if head[:2] == b"\x80\x01" or head[:2] == b"%!":
        codes = type1_encoding(path)
    elif head == b"OTTO":
        codes = cff_encoding(ttLib.TTFont(path)["CFF "].cff)
    elif head[:1] == b"\x01":
        cff = cffLib.CFFFontSet()
        with open(path, "rb") as f:
            cff.decompile(io.BytesIO(f.read()), None)
        codes = cff_encoding(cff)
    else:
        codes = truetype_cmap(ttLib.TTFont(path, fontNumber=0, lazy=False))
    for code in sorted(codes):
        print("%d\t%s" % (code, codes[code]))


if __name__ == "__main__":
    main(sys.argv[1])
