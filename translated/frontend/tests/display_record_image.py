#!/usr/bin/env python3
"""Writes the screen display record that the front end's fill leaves, for the
test's display table entry over a record that starts as byte i ^ 0xA5, with
the expanded-memory flag 0 and 1: the expected images of
frontend_screens_tests.cpp (frontend_display_images.h)."""
import struct

ENTRY = dict(width=0x0140, height=0x00F0, top=0x0011, bottom=0x0022, channels=0x33, arg2=0x44, arg3=0x55,
             settings=0x8123, arg4=0x0166, size_d=0x0177, size_c=0x0188, size_e=0x0199, flags=0x81AA, interval=0x02)


def image(expanded):
    r = bytearray(i ^ 0xA5 for i in range(80))
    e = ENTRY
    struct.pack_into('>HHH', r, 0x12, e['width'], e['height'], 16)
    struct.pack_into('>BB', r, 0x18, e['interval'], 0)
    struct.pack_into('>I', r, 0x1C, e['settings'])
    struct.pack_into('>BBB', r, 0x20, e['channels'], e['arg2'], e['arg3'])
    struct.pack_into('>H', r, 0x24, e['arg4'])
    struct.pack_into('>III', r, 0x30, e['size_c'] * 1024, e['size_e'] * (2048 if expanded else 1024), e['size_d'] * 1024)
    struct.pack_into('>HHHH', r, 0x3C, 1024, 512, e['top'], e['bottom'])
    struct.pack_into('>I', r, 0x44, e['flags'])
    return r


print('// Written by display_record_image.py.')
print('#pragma once')
print('#include <cstdint>')
for flag in (0, 1):
    print('inline constexpr std::uint8_t display_image_%d[80] = {' % flag)
    b = image(flag)
    for i in range(0, 80, 16):
        print('    ' + ', '.join('0x%02X' % x for x in b[i:i + 16]) + ',')
    print('};')
