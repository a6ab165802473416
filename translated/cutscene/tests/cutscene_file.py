#!/usr/bin/env python3
"""Writes one cutscene file, big-endian as the game reads it, from a JSON
description: python3 cutscene_file.py DESCRIPTION.json > FILE.

The description's keys (all optional):
  frame_count, length, rate     the header's values
  events        [[type, frame, a, b, c, d], ...]
  actors        [[name, flags], ...]: a name of at most 30 characters
  keys          [[value, slope, start], ...]
  event_count, actor_count      counts to write in place of the lists' own
  size          the file's length in bytes, cut or padded with zeros
"""
import json
import struct
import sys

EVENTS, CAMERA_SLOTS, ACTORS, KEYS = 0x58, 0x1318, 0x13D8, 0x25AC
EVENT_SIZE, ACTOR_SIZE, KEY_SIZE, NAME_ROOM = 24, 76, 12, 31


def cutscene(d):
    events = d.get("events", [])
    actors = d.get("actors", [])
    keys = d.get("keys", [])
    if EVENTS + EVENT_SIZE * len(events) > CAMERA_SLOTS:
        raise SystemExit("too many events for the event area")
    if ACTORS + ACTOR_SIZE * len(actors) > KEYS:
        raise SystemExit("too many actors for the descriptor area")
    out = bytearray(KEYS + KEY_SIZE * len(keys))
    struct.pack_into(">I", out, 0x44, d.get("frame_count", 100))
    struct.pack_into(">H", out, 0x4A, d.get("actor_count", len(actors)))
    struct.pack_into(">H", out, 0x4E, d.get("event_count", len(events)))
    struct.pack_into(">ff", out, 0x50, d.get("length", 1.0), d.get("rate", 100.0))
    for i, e in enumerate(events):
        e = list(e) + [0] * (6 - len(e))
        struct.pack_into(">6I", out, EVENTS + EVENT_SIZE * i, *[v & 0xFFFFFFFF for v in e])
    for i, (name, flags) in enumerate(actors):
        raw = name.encode("latin-1")
        if len(raw) >= NAME_ROOM:
            raise SystemExit("actor name too long: " + name)
        at = ACTORS + ACTOR_SIZE * i
        out[at:at + len(raw)] = raw
        out[at + NAME_ROOM] = flags & 0xFF
    for i, (value, slope, start) in enumerate(keys):
        struct.pack_into(">fff", out, KEYS + KEY_SIZE * i, value, slope, start)
    size = d.get("size")
    if size is not None:
        out = out[:size] + bytearray(max(0, size - len(out)))
    return bytes(out)


if __name__ == "__main__":
    with open(sys.argv[1]) as f:
        sys.stdout.buffer.write(cutscene(json.load(f)))
