#!/usr/bin/env python3
# make_zip.py OUT NAME FILE [NAME FILE ...]: a zip archive whose member NAME
# holds the bytes of FILE, deflated, written by Python's own zipfile.
import sys
import zipfile

out, pairs = sys.argv[1], sys.argv[2:]
with zipfile.ZipFile(out, "w", compression=zipfile.ZIP_DEFLATED) as archive:
    for name, source in zip(pairs[0::2], pairs[1::2]):
        with open(source, "rb") as f:
            archive.writestr(name, f.read())
