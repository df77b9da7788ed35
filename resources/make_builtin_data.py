#!/usr/bin/python3
"""Builds the PDF engine's built-in data from Debian's data packages.

Run by the build with Debian's own interpreter (/usr/bin/python3), which sees the
Debian Python packages it reads. Nothing it writes is committed.

Sources (all from Debian packages):
  aglfn               /usr/share/aglfn/glyphlist.txt: glyph names to Unicode
  poppler-data        /usr/share/poppler/cMap: the predefined CMaps, and the
                      *-UCS2 CMaps from which the CID-to-Unicode tables are made
  python3-reportlab   reportlab.pdfbase._fontdata: the standard encodings, the
                      Symbol and ZapfDingbats codes, the standard-14 widths and
                      ascent/descent (BSD licence; its notice travels with the
                      generated tables)
  python3-fonttools   the 391 CFF standard strings and the 258 Macintosh glyph
                      names (MIT licence)

Outputs, in the folder given:
  builtin_tables.cpp     constant tables (see fonts/RodevuPDFLibraryFontData.h)
  builtin_resources.cpp  the numbered zlib-compressed resources

  make_builtin_data.py --check         checks that every source is there
  make_builtin_data.py --list-inputs   prints the source files, one a line
  make_builtin_data.py OUTDIR          writes the outputs
"""

import hashlib
import os
import re
import sys
import zlib

GLYPHLIST = "/usr/share/aglfn/glyphlist.txt"
CMAP_DIR = "/usr/share/poppler/cMap"

# The predefined CMaps in resource order: position p is resource 11000 + p.
PREDEFINED_CMAPS = """
78-EUC-H 78-EUC-V 78-H 78-RKSJ-H 78-RKSJ-V 78-V 78ms-RKSJ-H 78ms-RKSJ-V 83pv-RKSJ-H
90ms-RKSJ-H 90ms-RKSJ-V 90msp-RKSJ-H 90msp-RKSJ-V 90pv-RKSJ-H 90pv-RKSJ-V Add-H
Add-RKSJ-H Add-RKSJ-V Add-V Adobe-CNS1-0 Adobe-CNS1-1 Adobe-CNS1-2 Adobe-CNS1-3
Adobe-CNS1-4 Adobe-CNS1-5 Adobe-CNS1-6 Adobe-GB1-0 Adobe-GB1-1 Adobe-GB1-2 Adobe-GB1-3
Adobe-GB1-4 Adobe-GB1-5 Adobe-Japan1-0 Adobe-Japan1-1 Adobe-Japan1-2 Adobe-Japan1-3
Adobe-Japan1-4 Adobe-Japan1-5 Adobe-Japan1-6 Adobe-Korea1-0 Adobe-Korea1-1
Adobe-Korea1-2 B5-H B5-V B5pc-H B5pc-V CNS-EUC-H CNS-EUC-V CNS1-H CNS1-V CNS2-H CNS2-V
ETen-B5-H ETen-B5-V ETenms-B5-H ETenms-B5-V ETHK-B5-H ETHK-B5-V EUC-H EUC-V Ext-H
Ext-RKSJ-H Ext-RKSJ-V Ext-V GB-EUC-H GB-EUC-V GB-H GB-V GBK-EUC-H GBK-EUC-V GBK2K-H
GBK2K-V GBKp-EUC-H GBKp-EUC-V GBpc-EUC-H GBpc-EUC-V GBT-EUC-H GBT-EUC-V GBT-H GBT-V
GBTpc-EUC-H GBTpc-EUC-V H Hankaku Hiragana HKdla-B5-H HKdla-B5-V HKdlb-B5-H HKdlb-B5-V
HKgccs-B5-H HKgccs-B5-V HKm314-B5-H HKm314-B5-V HKm471-B5-H HKm471-B5-V HKscs-B5-H
HKscs-B5-V Identity-H Identity-V Katakana KSC-EUC-H KSC-EUC-V KSC-H KSC-Johab-H
KSC-Johab-V KSC-V KSCms-UHC-H KSCms-UHC-HW-H KSCms-UHC-HW-V KSCms-UHC-V KSCpc-EUC-H
KSCpc-EUC-V NWP-H NWP-V RKSJ-H RKSJ-V Roman UniCNS-UCS2-H UniCNS-UCS2-V UniCNS-UTF16-H
UniCNS-UTF16-V UniCNS-UTF32-H UniCNS-UTF32-V UniCNS-UTF8-H UniCNS-UTF8-V UniGB-UCS2-H
UniGB-UCS2-V UniGB-UTF16-H UniGB-UTF16-V UniGB-UTF32-H UniGB-UTF8-H UniGB-UTF8-V
UniJIS-UCS2-H UniJIS-UCS2-HW-H UniJIS-UCS2-HW-V UniJIS-UCS2-V UniJIS-UTF16-H
UniJIS-UTF16-V UniJIS-UTF32-H UniJIS-UTF32-V UniJIS-UTF8-H UniJIS-UTF8-V
UniJIS2004-UTF16-H UniJIS2004-UTF16-V UniJIS2004-UTF32-H UniJIS2004-UTF32-V
UniJIS2004-UTF8-H UniJIS2004-UTF8-V UniJISPro-UCS2-HW-V UniJISPro-UCS2-V
UniJISPro-UTF8-V UniJISX0213-UTF32-H UniJISX0213-UTF32-V UniJISX02132004-UTF32-H
UniJISX02132004-UTF32-V UniKS-UCS2-H UniKS-UCS2-V UniKS-UTF16-H UniKS-UTF16-V
UniKS-UTF32-H UniKS-UTF32-V UniKS-UTF8-H UniKS-UTF8-V V WP-Symbol
""".split()

# CID-to-Unicode tables: resource 11000 + code page, from the collection's UCS2 CMap,
# cut or zero-filled to the number of CIDs the engine expects.
CID_TABLES = [
    (932, "Adobe-Japan1", 23058),
    (936, "Adobe-GB1", 65534),
    (949, "Adobe-Korea1", 18352),
    (950, "Adobe-CNS1", 19088),
]

GLYPH_TABLE_RESOURCE = 15902
DINGBATS_RESOURCE = 15903

# Expected sizes: a source that does not give these is not the data the engine was
# written for.
GLYPH_NAMES = 4281
GLYPH_TABLE_BYTES = 62992
LATIN_NAMES = 229
SYMBOL_NAMES = 189
CFF_STRINGS = 391
MAC_GLYPHS = 258
DINGBATS_CODES = 223  # 32..254
PREDEFINED_CMAP_COUNT = 165

# The twelve Latin standard fonts in the engine's standard-font order (1..12), then
# Symbol (13) and ZapfDingbats (14).
STANDARD_FONTS = [
    "Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique",
    "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
    "Symbol", "ZapfDingbats",
]

REPORTLAB_NOTICE = """\
Encodings, font metrics and widths below come from ReportLab's font data
(reportlab.pdfbase._fontdata), distributed under this licence:

  Copyright (c) 2000-2008, ReportLab Inc.
  All rights reserved.

  Redistribution and use in source and binary forms, with or without modification,
  are permitted provided that the following conditions are met:

    * Redistributions of source code must retain the above copyright notice,
      this list of conditions and the following disclaimer.
    * Redistributions in binary form must reproduce the above copyright notice,
      this list of conditions and the following disclaimer in the documentation
      and/or other materials provided with the distribution.
    * Neither the name of the company nor the names of its contributors may be
      used to endorse or promote products derived from this software without
      specific prior written permission.

  THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS" AND
  ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED
  WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED.
  IN NO EVENT SHALL THE OFFICERS OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT,
  INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED
  TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS;
  OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER
  IN CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING
  IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF
  SUCH DAMAGE.

The CFF standard strings and the Macintosh glyph order come from fontTools
(Copyright 2017 Just van Rossum and others, MIT licence). The predefined CMaps and
the CID-to-Unicode tables are made from Adobe's CMap resources (Copyright 1990-2023
Adobe, BSD licence, as their own headers state); the glyph names from the Adobe
Glyph List (Copyright 2002-2019 Adobe, BSD licence)."""


class DataError(Exception):
    pass


def fail(message):
    raise DataError(message)


# ---- Sources ----

def cmap_path(name):
    """The file of a CMap in poppler-data: Identity-H/V at the top, the rest in one
    folder per character collection."""
    top = os.path.join(CMAP_DIR, name)
    if os.path.isfile(top):
        return top
    for collection in sorted(os.listdir(CMAP_DIR)):
        path = os.path.join(CMAP_DIR, collection, name)
        if os.path.isfile(path):
            return path
    return None


def ucs2_cmap_path(collection):
    return os.path.join(CMAP_DIR, collection, collection + "-UCS2")


def import_reportlab():
    try:
        from reportlab.pdfbase import _fontdata
    except ImportError:
        fail("python3-reportlab is not installed (needed for the standard encodings and "
             "widths): apt-get install python3-reportlab")
    return _fontdata


def import_fonttools():
    try:
        from fontTools.cffLib import cffStandardStrings
        from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder
    except ImportError:
        fail("python3-fonttools is not installed (needed for the CFF standard strings and "
             "the Macintosh glyph order): apt-get install python3-fonttools")
    return list(cffStandardStrings), list(standardGlyphOrder)


def input_files():
    files = [GLYPHLIST]
    for name in PREDEFINED_CMAPS:
        files.append(cmap_path(name) or os.path.join(CMAP_DIR, name))
    for _, collection, _ in CID_TABLES:
        files.append(ucs2_cmap_path(collection))
    # The Python modules read, so that a new version of a package regenerates the data.
    for module in ("reportlab.pdfbase._fontdata", "fontTools.cffLib",
                   "fontTools.ttLib.standardGlyphOrder"):
        try:
            files.append(__import__(module, fromlist=["_"]).__file__)
        except ImportError:
            pass
    return files


def check_sources():
    if not os.path.isfile(GLYPHLIST):
        fail("aglfn is not installed (%s is missing): apt-get install aglfn" % GLYPHLIST)
    if not os.path.isdir(CMAP_DIR):
        fail("poppler-data is not installed (%s is missing): apt-get install poppler-data"
             % CMAP_DIR)
    missing = [n for n in PREDEFINED_CMAPS if cmap_path(n) is None]
    missing += [c + "-UCS2" for _, c, _ in CID_TABLES if not os.path.isfile(ucs2_cmap_path(c))]
    if missing:
        fail("poppler-data lacks CMaps the engine needs: %s" % ", ".join(missing))
    import_reportlab()
    import_fonttools()


# ---- Glyph names ----

def read_glyph_list():
    """(name, first Unicode value) in file order; a name listed twice keeps its first line."""
    entries = {}
    with open(GLYPHLIST, encoding="ascii") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, values = line.split(";")
            entries.setdefault(name, int(values.split()[0], 16))
    if len(entries) != GLYPH_NAMES:
        fail("%s holds %d glyph names, expected %d" % (GLYPHLIST, len(entries), GLYPH_NAMES))
    return entries


def glyph_table(entries):
    """The glyph-name table: 58 three-byte offsets for "A".."z", then the entries
    (length, name, little-endian value) sorted by the bytes of the name."""
    names = sorted(entries, key=lambda n: n.encode("ascii"))
    body = bytearray()
    first = {}
    header = 58 * 3
    for name in names:
        raw = name.encode("ascii")
        if not 1 <= len(raw) <= 255:
            fail("glyph name of unusable length: %r" % name)
        first.setdefault(raw[0], header + len(body) + 1)
        body += bytes([len(raw)]) + raw + entries[name].to_bytes(2, "little")
    offsets = bytearray()
    for c in range(0x41, 0x7B):
        offset = first.get(c)
        if offset is None:
            offset = first[ord("a")] if 0x5B <= c <= 0x60 else header + len(body) + 1
        offsets += offset.to_bytes(3, "little")
    table = bytes(offsets + body)
    if len(table) != GLYPH_TABLE_BYTES:
        fail("glyph-name table has %d bytes, expected %d" % (len(table), GLYPH_TABLE_BYTES))
    return table


# ---- Encodings and metrics ----

def latin_table(fontdata, agl):
    """The Latin character set: each name with its Standard, MacRoman, WinAnsi and
    PDFDoc codes (-1 where the encoding has none) and its Unicode value."""
    enc = fontdata.encodings
    columns = [enc["StandardEncoding"], enc["MacRomanEncoding"], enc["WinAnsiEncoding"],
               enc["PDFDocEncoding"]]
    codes = {}
    for col, vector in enumerate(columns):
        for code, name in enumerate(vector):
            if not name:
                continue
            # The WinAnsi list carries the default bullets, the space at 160 and the
            # hyphen at 173, and the MacRoman list the space at 202: the engine adds
            # those itself as defaults, so the plain columns keep "bullet" at 0x95 and
            # the first code of every other name.
            if name == "bullet" and col == 2 and code != 0x95:
                continue
            if name == "space" and code != 0x20:
                continue
            if name == "hyphen" and col == 2 and code != 0x2D:
                continue
            row = codes.setdefault(name, [-1, -1, -1, -1])
            if row[col] != -1:
                fail("%s has two codes in one encoding column" % name)
            row[col] = code
    if len(codes) != LATIN_NAMES:
        fail("the Latin character set has %d names, expected %d" % (len(codes), LATIN_NAMES))
    rows = []
    for name in sorted(codes, key=lambda n: n.encode("ascii")):
        if name == "minus":
            unicode = 0x002D
        elif name in agl:
            unicode = agl[name]
        else:
            fail("Latin name %s is not in the glyph list" % name)
        rows.append((name, codes[name], unicode))
    return rows


def symbol_table(fontdata, agl):
    vector = fontdata.encodings["SymbolEncoding"]
    widths = fontdata.widthsByFontGlyph["Symbol"]
    rows = []
    for code, name in enumerate(vector):
        if not name:
            continue
        if name not in agl:
            fail("Symbol glyph %s is not in the glyph list" % name)
        rows.append((name, code, agl[name], widths[name]))
    rows.sort(key=lambda r: r[0].encode("ascii"))
    if len(rows) != SYMBOL_NAMES:
        fail("the Symbol font has %d glyphs, expected %d" % (len(rows), SYMBOL_NAMES))
    if len({r[2] for r in rows}) != len(rows):
        fail("two Symbol glyphs share a Unicode value")
    return rows


def latin_widths(fontdata, latin):
    table = []
    for font in STANDARD_FONTS[:12]:
        widths = fontdata.widthsByFontGlyph[font]
        missing = [name for name, _, _ in latin if name not in widths]
        if missing:
            fail("%s has no width for %s" % (font, ", ".join(missing)))
        table.append([widths[name] for name, _, _ in latin])
    return table


def dingbats_widths(fontdata):
    vector = fontdata.encodings["ZapfDingbatsEncoding"]
    widths = fontdata.widthsByFontGlyph["ZapfDingbats"]
    return [widths[vector[code]] if vector[code] else 0 for code in range(32, 255)]


def mac_expert_names(fontdata):
    vector = fontdata.encodings["MacExpertEncoding"]
    return [name or ".notdef" for name in vector]


def ascent_descent(fontdata):
    return [fontdata.ascent_descent[font] for font in STANDARD_FONTS]


# ---- CMaps ----

HEX_TOKEN = re.compile(rb"<([0-9A-Fa-f]*)>|\[|\]")


def units_of(hex_digits):
    return [int(hex_digits[i:i + 4], 16) for i in range(0, len(hex_digits) - 3, 4)]


def first_unit(units):
    """A destination outside the Basic Multilingual Plane stores 0; one of several
    characters stores its first unit."""
    if not units or 0xD800 <= units[0] <= 0xDFFF:
        return 0
    return units[0]


def cid_to_unicode(collection, count):
    """The Unicode value of each CID 0..count-1 from the collection's UCS2 CMap (CID
    codes to UTF-16 destinations), 0 where none; CID 0 gives U+FFFD."""
    with open(ucs2_cmap_path(collection), "rb") as f:
        text = f.read()
    values = [0] * count
    for kind, body in re.findall(rb"begin(bfchar|bfrange)(.*?)end\1", text, re.S):
        tokens = [(m.group(1), m.group(0)) for m in HEX_TOKEN.finditer(body)]
        i = 0
        step = 2 if kind == b"bfchar" else 3
        while i + step <= len(tokens):
            if kind == b"bfchar":
                cid = int(tokens[i][0], 16)
                if cid < count:
                    values[cid] = first_unit(units_of(tokens[i + 1][0]))
                i += 2
                continue
            lo, hi = int(tokens[i][0], 16), int(tokens[i + 1][0], 16)
            if tokens[i + 2][1] == b"[":
                j = i + 3
                for cid in range(lo, hi + 1):
                    if tokens[j][1] == b"]":
                        break
                    if cid < count:
                        values[cid] = first_unit(units_of(tokens[j][0]))
                    j += 1
                while tokens[j][1] != b"]":
                    j += 1
                i = j + 1
                continue
            units = units_of(tokens[i + 2][0])
            for cid in range(lo, min(hi, count - 1) + 1):
                if len(units) == 1:
                    values[cid] = first_unit([(units[0] + cid - lo) & 0xFFFF])
                else:
                    values[cid] = first_unit(units)
            i += 3
    values[0] = 0xFFFD
    return b"".join(v.to_bytes(2, "little") for v in values)


# ---- Output ----

def c_string(raw):
    out = []
    for b in raw:
        if b in (0x22, 0x5C):
            out.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def c_string_lines(data, width=96):
    """Bytes as adjacent string literals. Octal escapes always take three digits, so
    no following character joins an escape."""
    lines, line, length = [], [], 0
    for b in data:
        if b in (0x22, 0x5C):
            piece = "\\" + chr(b)
        elif 0x20 <= b < 0x7F and b != 0x3F:  # no "?", which could start a trigraph
            piece = chr(b)
        else:
            piece = "\\%03o" % b
        line.append(piece)
        length += len(piece)
        if length >= width:
            lines.append('"' + "".join(line) + '"')
            line, length = [], 0
    if line:
        lines.append('"' + "".join(line) + '"')
    return lines or ['""']


def comment_block(text):
    return "\n".join(("// " + line).rstrip() for line in text.splitlines())


def write(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def tables_source(fontdata, agl, cff_strings, mac_glyphs):
    latin = latin_table(fontdata, agl)
    symbol = symbol_table(fontdata, agl)
    widths = latin_widths(fontdata, latin)
    dingbats = dingbats_widths(fontdata)
    if len(dingbats) != DINGBATS_CODES:
        fail("ZapfDingbats widths: %d codes, expected %d" % (len(dingbats), DINGBATS_CODES))
    if len(cff_strings) != CFF_STRINGS:
        fail("fontTools gives %d CFF standard strings, expected %d" % (len(cff_strings), CFF_STRINGS))
    if len(PREDEFINED_CMAPS) != PREDEFINED_CMAP_COUNT:
        fail("%d predefined CMap names, expected %d" % (len(PREDEFINED_CMAPS), PREDEFINED_CMAP_COUNT))
    if len(mac_glyphs) != MAC_GLYPHS:
        fail("fontTools gives %d Macintosh glyph names, expected %d" % (len(mac_glyphs), MAC_GLYPHS))
    expert = mac_expert_names(fontdata)
    metrics = ascent_descent(fontdata)

    out = ["// Generated by resources/make_builtin_data.py; do not edit.", "//",
           comment_block(REPORTLAB_NOTICE), "",
           '#include "pdfengine/fonts/RodevuPDFLibraryFontData.h"', "",
           "namespace pdfengine::fontdata {", ""]
    out.append("const TLatinChar kLatinChars[kLatinCharCount] = {")
    for name, codes, unicode in latin:
        out.append("  {%s, {%d, %d, %d, %d}, 0x%04X}," % ((c_string(name.encode()),) + tuple(codes) + (unicode,)))
    out.append("};\n")
    out.append("const TSymbolChar kSymbolChars[kSymbolCharCount] = {")
    for name, code, unicode, width in symbol:
        out.append("  {%s, %d, 0x%04X, %d}," % (c_string(name.encode()), code, unicode, width))
    out.append("};\n")
    out.append("const int16_t kLatinWidths[12][kLatinCharCount] = {")
    for row in widths:
        out.append("  {" + ", ".join(str(w) for w in row) + "},")
    out.append("};\n")
    out.append("const int16_t kDingbatsWidths[kDingbatsWidthCount] = {" +
               ", ".join(str(w) for w in dingbats) + "};\n")
    out.append("const TStandardFontMetrics kStandardFontMetrics[14] = {" +
               ", ".join("{%d, %d}" % m for m in metrics) + "};\n")
    for label, names in (("kCFFStandardStrings[kCFFStandardStringCount]", cff_strings),
                         ("kMacGlyphNames[kMacGlyphCount]", mac_glyphs),
                         ("kMacExpertNames[256]", expert),
                         ("kPredefinedCMapNames[kPredefinedCMapCount]", PREDEFINED_CMAPS)):
        out.append("const char* const %s = {" % label)
        for i in range(0, len(names), 8):
            out.append("  " + " ".join(c_string(n.encode()) + "," for n in names[i:i + 8]))
        out.append("};\n")
    out.append("}  // namespace pdfengine::fontdata")
    return "\n".join(out) + "\n"


def resources(agl):
    """(number, compressed bytes) of every numbered resource."""
    items = [(GLYPH_TABLE_RESOURCE, glyph_table(agl))]
    # No permissively licensed ZapfDingbats program is at hand: the resource is empty
    # and text takes its widths from the metrics table.
    items.append((DINGBATS_RESOURCE, b""))
    for position, name in enumerate(PREDEFINED_CMAPS, start=1):
        with open(cmap_path(name), "rb") as f:
            items.append((11000 + position, f.read()))
    for codepage, collection, count in CID_TABLES:
        table = cid_to_unicode(collection, count)
        if len(table) != 2 * count:
            fail("%s table has %d entries, expected %d" % (collection, len(table) // 2, count))
        items.append((11000 + codepage, table))
    items.sort()
    return [(number, zlib.compress(data, 9)) for number, data in items]


def resources_source(items):
    blob = b"".join(data for _, data in items)
    digest = hashlib.sha256(blob).hexdigest()
    out = ["// Generated by resources/make_builtin_data.py; do not edit.",
           "// The engine's numbered resources, each a zlib stream. Sources and licences:",
           "// see resources/make_builtin_data.py.",
           "// Content digest (sha256): " + digest, "",
           '#include "pdfengine/fonts/RodevuPDFLibraryFontData.h"', "",
           "namespace pdfengine::fontdata {", "",
           "namespace {", "",
           "const char kData[] ="]
    out += ["  " + line for line in c_string_lines(blob)]
    out[-1] += ";"
    out += ["", "}  // namespace", "",
            "const TResourceEntry kResources[kResourceCount] = {"]
    offset = 0
    for number, data in items:
        out.append("  {%d, kData + %d, %d}," % (number, offset, len(data)))
        offset += len(data)
    out += ["};", "", "}  // namespace pdfengine::fontdata"]
    return "\n".join(out) + "\n", len(items)


def main(argv):
    try:
        if argv[1:] == ["--check"]:
            check_sources()
            return 0
        if argv[1:] == ["--list-inputs"]:
            print("\n".join(input_files()))
            return 0
        if len(argv) != 2 or argv[1].startswith("-"):
            print(__doc__, file=sys.stderr)
            return 2
        check_sources()
        outdir = argv[1]
        os.makedirs(outdir, exist_ok=True)
        fontdata = import_reportlab()
        cff_strings, mac_glyphs = import_fonttools()
        agl = read_glyph_list()
        write(os.path.join(outdir, "builtin_tables.cpp"),
                         tables_source(fontdata, agl, cff_strings, mac_glyphs))
        source, count = resources_source(resources(agl))
        expected = 2 + len(PREDEFINED_CMAPS) + len(CID_TABLES)
        if count != expected:
            fail("%d resources made, expected %d" % (count, expected))
        write(os.path.join(outdir, "builtin_resources.cpp"), source)
        return 0
    except DataError as e:
        print("built-in data: " + str(e), file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
