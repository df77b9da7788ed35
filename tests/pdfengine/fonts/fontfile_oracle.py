#!/usr/bin/python3
"""Compares pdf_fontfile with fontTools, and for Type 1 and CFF programs with FreeType,
over font files and the programs embedded in PDF files (pulled out with qpdf).

Usage: fontfile_oracle.py [--limit N] PDF_FONTFILE PATH...  (font files, PDF files or
folders of them; with --limit, the first N programs only)
Prints one line per program: "same", "differs" (with the first differing lines),
"oracle-fails" (fontTools cannot read it: only a clean exit of pdf_fontfile is asked),
"freetype-differs" (a code FreeType's Adobe charmap maps is missing from our lines or
named otherwise) or "crash". Exits 1 when any program differs or pdf_fontfile did not
exit cleanly."""
import ctypes
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_SUFFIXES = (".t1", ".pfb", ".pfa", ".otf", ".ttf", ".ttc", ".cff")


def embedded_programs(pdf, folder):
    """Writes every FontFile, FontFile2 and FontFile3 stream of the PDF into folder."""
    with open(pdf, "rb") as f:
        raw = f.read()
    # A file that names no font program in its bytes and has no object streams has none.
    if b"/FontFile" not in raw and b"/ObjStm" not in raw:
        return []
    try:
        out = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", pdf], capture_output=True, timeout=60)
        objects = json.loads(out.stdout)["qpdf"][1]
    except Exception:
        return []
    programs = []
    for value in objects.values():
        entry = value.get("value")
        if not isinstance(entry, dict):
            continue
        for key in ("/FontFile", "/FontFile2", "/FontFile3"):
            ref = entry.get(key)
            if not isinstance(ref, str) or not ref.endswith(" R"):
                continue
            number = ref.split()[0]
            stream = objects.get("obj:" + ref, {}).get("stream", {}).get("dict", {})
            subtype = stream.get("/Subtype", "")
            suffix = {"/FontFile": ".t1", "/FontFile2": ".ttf"}.get(key)
            if key == "/FontFile3":
                suffix = ".otf" if subtype == "/OpenType" else ".cff"
            path = os.path.join(folder, "%s-%s%s" % (os.path.basename(pdf), number, suffix))
            data = subprocess.run(["qpdf", "--show-object=" + number, "--filtered-stream-data", pdf],
                                  capture_output=True, timeout=60).stdout
            if data:
                with open(path, "wb") as f:
                    f.write(data)
                programs.append(path)
    return programs


def freetype_codes(path):
    """The codes FreeType's Adobe charmap (custom, else standard) maps, with their glyph
    names; None when FreeType is missing or cannot open the program."""
    try:
        ft = ctypes.CDLL("libfreetype.so.6")
    except OSError:
        return None
    library, face = ctypes.c_void_p(), ctypes.c_void_p()
    if ft.FT_Init_FreeType(ctypes.byref(library)) != 0:
        return None
    try:
        if ft.FT_New_Face(library, path.encode(), 0, ctypes.byref(face)) != 0:
            return None
        tag = lambda s: int.from_bytes(s.encode(), "big")
        if all(ft.FT_Select_Charmap(face, ctypes.c_uint(tag(e))) != 0 for e in ("ADBC", "ADOB")):
            return {}
        name = ctypes.create_string_buffer(256)
        codes = {}
        for code in range(256):
            glyph = ft.FT_Get_Char_Index(face, ctypes.c_ulong(code))
            if glyph and ft.FT_Get_Glyph_Name(face, ctypes.c_uint(glyph), name, 256) == 0:
                if name.value and name.value != b".notdef":
                    codes[code] = name.value.decode("latin-1")
        return codes
    finally:
        ft.FT_Done_FreeType(library)


def freetype_agrees(path, ours):
    with open(path, "rb") as f:
        head = f.read(4)
    if not (head[:2] in (b"\x80\x01", b"%!") or head == b"OTTO" or head[:1] == b"\x01"):
        return True
    codes = freetype_codes(path)
    if codes is None:
        return True
    lines = dict(line.split("\t", 1) for line in ours.decode("latin-1").splitlines())
    return all(lines.get(str(code)) == name for code, name in codes.items())


def files(paths, folder):
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                yield from files([os.path.join(path, name)], folder)
        elif path.lower().endswith(".pdf"):
            yield from embedded_programs(path, folder)
        elif path.lower().endswith(FONT_SUFFIXES):
            yield path


def main(tool, paths, limit=None):
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        for count, path in enumerate(files(paths, folder)):
            if limit is not None and count >= limit:
                break
            ours = subprocess.run([tool, path], capture_output=True, timeout=120)
            if ours.returncode not in (0, 1):
                print("crash\t%s\t%s" % (path, ours.stderr.decode(errors="replace")[-400:]))
                failed = True
                continue
            if not freetype_agrees(path, ours.stdout):
                print("freetype-differs\t%s" % path)
                failed = True
            oracle = subprocess.run([sys.executable, os.path.join(HERE, "fonttools_fontfile.py"), path],
                                    capture_output=True, timeout=120)
            if oracle.returncode != 0:
                print("oracle-fails\t%s" % path)
                continue
            if ours.stdout == oracle.stdout:
                print("same\t%s" % path)
                continue
            a = ours.stdout.decode(errors="replace").splitlines()
            b = oracle.stdout.decode(errors="replace").splitlines()
            diff = [(x, y) for x, y in zip(a + [""] * len(b), b + [""] * len(a)) if x != y][:3]
            print("differs\t%s\t%s" % (path, diff))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    args = sys.argv[1:]
    limit = None
    if args[:1] == ["--limit"]:
        limit, args = int(args[1]), args[2:]
    sys.exit(main(args[0], args[1:], limit))
