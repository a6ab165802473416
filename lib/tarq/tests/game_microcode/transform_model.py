#!/usr/bin/env python3
"""An exact model of the game microcode's vertex transform in Python's
unbounded integers, written from the arithmetic description alone: the
combined matrix of a modelview and a projection, the clip values, clip codes,
the reciprocal with its Newton step, the perspective scale and the screen
values with their clamps.

Input lines: 16 projection elements, 16 modelview elements (signed 16.16,
row by row), k, pn, sx, sy, sz, tx, ty, tz, min_xy, min_z, x, y, z.
Output lines: X Y Z W clip invW screen_x screen_y screen_z z_fraction, then
the 16 combined-matrix elements.
"""
import sys

I32_MIN, I32_MAX = -(1 << 31), (1 << 31) - 1


def sat32(v):
    return max(I32_MIN, min(I32_MAX, v))


def sat16(v):
    return max(-32768, min(32767, v))


def fixmul(a, b):
    # 16.16 times 16.16 with the integer half held to 16 bits.
    return sat32((a * b) >> 16)


def reciprocal(a):
    if a == 0:
        return 0x7FFFFFFF
    if a == -32768:
        return -65536
    s = -1 if a < 0 else 0
    c = ((a ^ s) - s) if a >= -32767 else (a ^ s)
    c &= 0xFFFFFFFF
    d = 32 - c.bit_length()
    e = (c << d) & 0xFFFFFFFF
    if e & 0x7FC00000:
        q = (1 << 34) // ((e >> 22) | 0x200)
        r = (((((q << 6) + 0x40) & 0x3FFFC000) | 0x40000000) & 0xFFFFFFFF) >> (31 - d)
    else:
        r = 0x7FFFC000 >> (31 - d)
    r ^= s & 0xFFFFFFFF
    return r - (1 << 32) if r & 0x80000000 else r


def compare(v, limit):
    """(less-or-equal to -limit, greater-or-equal to limit) as the RSP's
    clip compare decides them."""
    if (v < 0) == (limit < 0):
        return limit < 0, v >= limit
    return v < 1 - limit, limit < 0


def clip_code(x, y, z, w, kw):
    code = 0
    for axis, v in enumerate((x, y, z)):
        le_k, ge_k = compare(v, kw)
        le_w, ge_w = compare(v, w)
        code |= (le_k << axis) | (le_w << (4 + axis)) | (ge_k << (8 + axis)) | (ge_w << (12 + axis))
    return code


def main():
    out = []
    for line in open(sys.argv[1]):
        v = [int(t) for t in line.split()]
        if not v:
            continue
        p = [v[0:4], v[4:8], v[8:12], v[12:16]]
        mv = [v[16:20], v[20:24], v[24:28], v[28:32]]
        k, pn, sx, sy, sz, tx, ty, tz, min_xy, min_z, x, y, z = v[32:45]
        m = [[sat32(sum(mv[i][j] * p[j][c] for j in range(4)) >> 16) for c in range(4)] for i in range(4)]
        clip = [sat32(x * m[0][c] + y * m[1][c] + z * m[2][c] + m[3][c]) for c in range(4)]
        X, Y, Z, W = clip
        code = clip_code(X, Y, Z, W, sat32(W * k))
        wn = fixmul(W, pn)
        r = sat32(2 * reciprocal(wn))
        inv_w = fixmul(r, sat32((2 << 16) - fixmul(wn, r)))
        proj = [fixmul(fixmul(c, inv_w), pn) for c in (X, Y, Z)]
        scr_x = max(sat16((proj[0] * sx + (tx << 16)) >> 16), min_xy)
        scr_y = max(sat16((proj[1] * sy + (ty << 16)) >> 16), min_xy)
        scr_z = max(sat16((proj[2] * sz + (tz << 16)) >> 16), min_z)
        frac = (proj[2] * sz) & 0xFFFF
        out.append(' '.join(str(t) for t in [X, Y, Z, W, code, inv_w, scr_x, scr_y, scr_z, frac] +
                            [e for row in m for e in row]))
    open(sys.argv[2], 'w').write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
