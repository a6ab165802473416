"""Writes the level files the level group's tests read, and
level_manifest.json with every offset stored in them.

Usage: write_level_fixtures.py OUTPUT_FOLDER
"""
import json
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import level_file  # noqa: E402

MODEL_NAME_IS_ADDRESS, NEVER_PLACED = 0x2, 0x4


def full_level():
    """Every read section with named and unnamed records; a duplicate name
    (the first listed wins); pairs of sections without a table and an index
    past its count; a model word that is an address already."""
    objects = [
        {"kind": 20, "name": "tower", "model": "tower_m", "position": [100.0, 5.0, 200.0],
         "words": {0x54: 0x11111111}, "halves": {0x34: 0x2222}},
        {"kind": 13, "position": [-300.0, 0.0, 50.0], "words": {0x54: 0x33333333}, "halves": {0x34: 0x4444},
         "task": 0x5555, "pending": True},
        {"kind": 40, "name": "gate", "flags": MODEL_NAME_IS_ADDRESS, "model": 0x80345678, "position": [0.0, 0.0, 2500.0]},
        {"kind": 51, "name": "dup", "model": "first", "position": [10.0, 0.0, 10.0]},
        {"kind": 0, "flags": NEVER_PLACED, "position": [20.0, 0.0, 20.0]},
    ]
    points = [
        {"name": "start", "position": [5.0, 6.0, 7.0]},
        {"position": [3000.0, 0.0, -800.0]},
        {"name": "dup", "position": [1.0, 2.0, 3.0]},
    ]
    paths = [
        {"name": "route", "points": [[1.0, 2.0, 3.0], [4.0, 5.0, 6.0], [7.0, 8.0, 9.0]], "second": [7, 8]},
        {"name": "bare"},
    ]
    # The terrain zones mark cells; the two spawned at load are of kinds
    # with task handlers of their own.
    zones = [
        {"kind": 4, "name": "lake", "x": 100.0, "z": 100.0, "extent_x": 300.0, "extent_z": 200.0},
        {"kind": 5, "x": 700.0, "z": 0.0, "extent_x": 100.0, "extent_z": 100.0},
        {"kind": 16, "name": "area", "flags": 0x80},
        {"kind": 76, "x": 900.0, "z": 900.0, "flags": 0x80},
    ]
    groups = [
        {"kind": 25, "name": "squad", "position": [50.0, 0.0, 60.0]},
        {"kind": 25, "position": [70.0, 0.0, 80.0], "flags": NEVER_PLACED},
    ]
    extra = [("sec1", 1, 0), ("sec4", 4, 0), ("sec5", 5, 0), ("sec8", 8, 0), ("sec9", 9, 1),
             ("far", 0, 5), ("farther", 2, 3), ("farthest", 0, 0x10000)]
    return {0: objects, 2: points, 3: paths, 6: zones, 7: groups, "extra_pairs": extra}


def kinds_level():
    """One object of every kind 0 to 90, the even ones with a model name."""
    objects = []
    for k in range(91):
        r = {"kind": k, "position": [float(10 * k), 0.0, float(5 * k)]}
        if k % 2 == 0:
            r["model"] = "m%d" % k
        objects.append(r)
    return {0: objects}


def names_level(rng):
    """2000 distinct random names of 0 to 40 bytes on points; 2000 others
    that the file does not hold."""
    stored, seen = [], set()
    while len(stored) < 2000:
        n = bytes(rng.randrange(1, 256) for _ in range(rng.randrange(0, 41)))
        if n not in seen:
            seen.add(n)
            stored.append(n)
    misses = []
    while len(misses) < 2000:
        n = bytes(rng.randrange(1, 256) for _ in range(rng.randrange(0, 41)))
        if n not in seen:
            seen.add(n)
            misses.append(n)
    points = [{"name": n, "position": [float(i), 0.0, 0.0]} for i, n in enumerate(stored)]
    return {2: points}, stored, misses


def grid_level(rng):
    """300 objects spread over the 16 x 16 cells of a 2048-unit square, of
    kinds a condition may hold back."""
    kinds = (30, 31, 33, 36, 37, 39, 40)
    objects = [{"kind": kinds[i % 7], "position": [rng.uniform(0.0, 2047.0), rng.uniform(-50.0, 50.0),
                                                     rng.uniform(0.0, 2047.0)]} for i in range(300)]
    return {0: objects}


SURFACE_KIND = 60


def surface_level(value, half_band, name="surface"):
    """A level whose object named `name` describes a surface plane of value
    `value` and half thickness `half_band`, beside a plain named object."""
    surface = {"value": value, "half_band": half_band, "first": 1.25, "second": 2.5}
    return {0: [{"kind": 13, "name": "buoy", "position": [40.0, 0.0, 40.0]},
                {"kind": SURFACE_KIND, "name": name, "position": [100.0, 0.0, 100.0], "surface": surface}]}


def surface_levels():
    """A plane at 117 with bands of 3 and 2, one of value 0 (no plane), and
    one whose entry is under another name."""
    return {"surface_117_3": surface_level(117, 3), "surface_117_2": surface_level(117, 2),
            "surface_0_3": surface_level(0, 3), "surface_elsewhere": surface_level(117, 3, "lake")}


CAMERA, START, POINT = 0x26, 1, 2
NO_TASK = 0xFFFF


def cameras_level():
    """Scripted-camera entries: a camera with a duration that follows up with
    a second camera, which targets a plain object and follows up with the
    start position; a point entry; a camera with neither target nor
    follow-up ("-")."""
    def camera(name, position, angles, duration, target, follow, kind=CAMERA):
        return {"kind": kind, "name": name, "task": NO_TASK, "position": position, "angles": angles,
                "camera": {"duration": duration, "target": target, "follow": follow}}
    return {0: [camera("CAM1", [50.0, 400.0, -60.0], [0.0, 0.5, 0.0], 3.5, "-", "CAM2"),
                camera("CAM2", [-20.0, 300.0, 80.0], [0.1, 0.0, 0.0], 2.0, "BOX", "HOME"),
                {"kind": 13, "name": "BOX", "task": NO_TASK, "position": [5.0, 0.0, 5.0]},
                camera("HOME", [0.0, 0.0, 0.0], [0.0, 0.0, 0.0], 0.0, "-", "-", kind=START),
                camera("SPOT", [700.0, 20.0, -300.0], [0.0, 0.0, 0.0], 0.0, "-", "-", kind=POINT),
                camera("LONE", [1.0, 2.0, 3.0], [0.0, 0.0, 0.0], 1.25, "-", "-")]}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(0x1E7E1)
    manifest = {}
    names, stored, misses = names_level(rng)
    levels = {"full": full_level(), "empty": {}, "kinds": kinds_level(), "names": names, "grid": grid_level(rng)}
    levels.update(surface_levels())
    levels["cameras"] = cameras_level()
    for name, level in levels.items():
        data, m = level_file.write(level)
        with open(os.path.join(out, name + ".lvl"), "wb") as fh:
            fh.write(data)
        manifest[name] = m
    manifest["names"]["stored"] = [n.hex() for n in stored]
    manifest["names"]["misses"] = [n.hex() for n in misses]
    manifest["grid"]["positions"] = [r["position"] for r in levels["grid"][0]]
    for name in surface_levels():
        manifest[name]["surface"] = levels[name][0][1]["surface"]
        manifest[name]["surface_index"] = 1
    with open(os.path.join(out, "level_manifest.json"), "w") as fh:
        json.dump(manifest, fh, indent=0)


if __name__ == "__main__":
    main()
