"""Writes the Python-made pack archives of the zip file system tests.

usage: make_zip_fixtures.py OUTPUT_DIR ZSTD_FRAME PAYLOAD

python.tqz: zip64 entries, names with backslashes, duplicate names, a bzip2
entry, a folder known only by its DOS attribute, and a zstd entry: the frame
that the zstd command wrote, stored, with the method fields of its local and
central headers changed to 93 and the sizes and checksum of the payload.
"""
import struct
import sys
import zipfile
import zlib

out, frame_path, payload_path = sys.argv[1:4]
frame = open(frame_path, "rb").read()
payload = open(payload_path, "rb").read()


def write(archive, name, data, method=zipfile.ZIP_STORED, zip64=False):
    info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
    info.compress_type = method
    with archive.open(info, "w", force_zip64=zip64) as entry:
        entry.write(data)


path = out + "/python.tqz"
with zipfile.ZipFile(path, "w") as archive:
    write(archive, "big64.png", bytes(range(256)) * 40, zipfile.ZIP_DEFLATED, zip64=True)
    write(archive, "stored64.dds", b"stored zip64 entry", zip64=True)
    write(archive, "a\\b.png", b"backslash name")
    write(archive, "dup.png", b"first duplicate")
    write(archive, "dup/x.png", b"first by slash")
    write(archive, "dup.png", b"second duplicate")
    write(archive, "dup\\x.png", b"second by backslash", zipfile.ZIP_DEFLATED)
    write(archive, "other.bz2.png", b"bzip2 is not read" * 10, zipfile.ZIP_BZIP2)
    folder = zipfile.ZipInfo("dosfolder", date_time=(2020, 1, 1, 0, 0, 0))
    folder.external_attr = 0x10
    archive.writestr(folder, b"")
    write(archive, "zstd.dds", frame)
    zstd_offset = archive.getinfo("zstd.dds").header_offset

data = bytearray(open(path, "rb").read())
crc = zlib.crc32(payload)
# Local header: method at 8, checksum at 14, sizes at 18 and 22.
assert data[zstd_offset:zstd_offset + 4] == b"PK\x03\x04"
struct.pack_into("<H", data, zstd_offset + 8, 93)
struct.pack_into("<I", data, zstd_offset + 14, crc)
struct.pack_into("<I", data, zstd_offset + 22, len(payload))
# Its central header: method at 10, checksum at 16, sizes at 20 and 24.
end = data.rindex(b"PK\x05\x06")
at = struct.unpack_from("<I", data, end + 16)[0]
while True:
    assert data[at:at + 4] == b"PK\x01\x02"
    name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, at + 28)
    if data[at + 46:at + 46 + name_length] == b"zstd.dds":
        break
    at += 46 + name_length + extra_length + comment_length
struct.pack_into("<H", data, at + 10, 93)
struct.pack_into("<I", data, at + 16, crc)
struct.pack_into("<I", data, at + 24, len(payload))
open(path, "wb").write(bytes(data))

