/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the probe grid's
 * estimators: for each case the grid after one call, its cell values the
 * low 8 bits of a float converted to unsigned by the compiler's own
 * limit-subtract sequence (its 2^31 from the literal pool). The normals'
 * components are small enough that the arcsine is its argument. Prints
 * "p<case><cell>=000000XX" lines, the case in two digits, the cell as the
 * character '0' + cell. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "probe_reference_cases.h"

typedef unsigned char u8;

static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }

static u8 grid[21];
static float k, length, dist, up, down, left, right;

__attribute__((noinline)) static void put(u32 i, float x) { grid[i] = (u8)(unsigned int)(k * x); }
__attribute__((noinline)) static float corner(float e, float f) {
    float c = e * f / dist;
    return c > length ? length : c;
}
__attribute__((noinline)) static void average(u32 i, u32 a, u32 b, float w) {
    grid[i] = (u8)(unsigned int)((float)(grid[a] + grid[b]) * w);
}
static void put_or_average(u32 i, u32 test, float x, u32 a, u32 b, float w) {
    if (grid[test] == 0xFF) put(i, x); else average(i, a, b, w);
}

static void level(u32 s, const float* w) {
    if (s == 0) {
        put(9, up); put(11, down);
        put_or_average(7, 4, left, 4, 10, w[0]);
        put_or_average(13, 16, right, 16, 10, w[1]);
        put(6, corner(up, left)); put(12, corner(up, right));
        put(8, corner(down, left)); put(14, corner(down, right));
    } else if (s == 1) {
        put(3, up); put(5, down);
        put_or_average(7, 10, right, 10, 4, w[0]);
        put(1, left);
        put_or_average(6, 6, corner(up, right), 3, 9, w[1]);
        put_or_average(8, 8, corner(down, right), 5, 11, w[2]);
        put(0, corner(up, left)); put(2, corner(down, left));
    } else if (s == 2) {
        put(15, up); put(17, down);
        put_or_average(13, 10, left, 10, 16, w[0]);
        put(19, right);
        put_or_average(12, 12, corner(up, left), 15, 9, w[1]);
        put_or_average(14, 14, corner(down, left), 17, 11, w[2]);
        put(18, corner(up, right)); put(20, corner(down, right));
    }
}

static void lower(u32 s, const float* w) {
    if (s == 0) {
        put(10, up); put(8, left); put(14, right);
        put(7, corner(up, left)); put(13, corner(up, right));
    } else if (s == 1) {
        put(4, up);
        if (grid[10] == 0xFF) { put(8, right); put(7, corner(up, right)); }
        else { average(7, 10, 4, w[0]); average(8, 11, 5, w[1]); }
        put(2, left); put(1, corner(up, left));
    } else if (s == 2) {
        put(16, up);
        if (grid[10] == 0xFF) { put(14, left); put(13, corner(up, left)); }
        else { average(13, 10, 16, w[0]); average(14, 11, 17, w[1]); }
        put(20, right); put(19, corner(up, right));
    }
}

void __start(void) {
    for (u32 i = 0; i < PROBE_CASE_COUNT; i++) {
        const unsigned int* c = probe_cases[i];
        for (u32 j = 0; j < 21; j++) grid[j] = ((c[PC_MASK] >> j) & 1) ? 0xFF : (u8)(c[PC_BASE] + 29 * j);
        length = from_bits(c[PC_L]);
        dist = from_bits(c[PC_D]);
        k = from_bits(c[PC_K]) / length;
        const float va = from_bits(c[PC_VA]);
        const float v = (from_bits(c[PC_VB]) - from_bits(c[PC_NZ]) / va) * dist;
        up = dist + v;
        up = up < 0.0f ? 0.0f : (up > length ? length : up);
        down = dist - v;
        down = down < 0.0f ? 0.0f : (down > length ? length : down);
        const float h = from_bits(c[PC_NX]) / va * (length - dist);
        left = dist + h;
        right = dist - h;
        const float w[3] = {from_bits(c[PC_W0]), from_bits(c[PC_W1]), from_bits(c[PC_W2])};
        if (c[PC_ROUTINE] == 0) level(c[PC_PROBE], w); else lower(c[PC_PROBE], w);
        const char name[4] = {'p', (char)('0' + i / 10), (char)('0' + i % 10), 0};
        for (u32 j = 0; j < 21; j++) put_result(name, j + ('a' - '0'), grid[j]);
    }
    sys_exit(0);
}
