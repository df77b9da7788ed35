#!/usr/bin/python3
"""Compares pdf_fontfile with fontTools over font files and the programs embedded in PDF
files (pulled out with qpdf).

Usage: fontfile_oracle.py PDF_FONTFILE PATH...  (font files, PDF files or folders of them)
Prints one line per program: "same", "differs" (with the first differing lines),
"oracle-fails" (fontTools cannot read it: only a clean exit of pdf_fontfile is asked) or
"crash". Exits 1 when any program differs or pdf_fontfile did not exit cleanly."""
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


def files(paths, folder):
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                yield from files([os.path.join(path, name)], folder)
        elif path.lower().endswith(".pdf"):
            yield from embedded_programs(path, folder)
        elif path.lower().endswith(FONT_SUFFIXES):
            yield path


def main(tool, paths):
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        for path in files(paths, folder):
            ours = subprocess.run([tool, path], capture_output=True, timeout=120)
            if ours.returncode not in (0, 1):
                print("crash\t%s\t%s" % (path, ours.stderr.decode(errors="replace")[-400:]))
                failed = True
                continue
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
    sys.exit(main(sys.argv[1], sys.argv[2:]))
