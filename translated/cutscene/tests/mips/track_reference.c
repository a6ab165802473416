/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the key-frame
 * track evaluation: the segment search, the linear value, the four samples
 * one step apart, the linear fallbacks and the cubic between the middle two.
 * Prints "v<cc>=XXXXXXXX" lines, the value's bits, cc the case in decimal. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "track_reference_cases.h"

static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }
static u32 to_bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }

static const float c0 = -0.5f, c1 = 0.5f, c2 = -2.5f, c3 = 1.5f, c4 = -1.5f, c5 = 1.0f;

__attribute__((noinline)) static float linear(unsigned first, float t) {
    unsigned k = first;
    if (!(t < from_bits(track_keys[first][2]))) {
        unsigned i = first + 1;
        while (from_bits(track_keys[i][2]) <= t) i++;
        k = i - 1;
    }
    return from_bits(track_keys[k][0]) + from_bits(track_keys[k][1]) * (t - from_bits(track_keys[k][2]));
}

__attribute__((noinline)) static float evaluate(const unsigned int* c) {
    const float t = from_bits(c[1]), s = from_bits(c[2]), bound = from_bits(c[6]), least = from_bits(c[7]);
    const unsigned int frames = c[3];
    const float f = (float)frames / s;
    const int k = (int)(f * t);
    const float p0 = (float)(k - 1) / f, p1 = (float)k / f, p2 = (float)(k + 1) / f, p3 = (float)(k + 2) / f;
    if (p0 < 0.0f || p2 > bound || p3 > bound || (c[5] != 0 && c[4] == 0)) return linear(c[0], t);
    const float y0 = linear(c[0], p0), y1 = linear(c[0], p1), y2 = linear(c[0], p2), y3 = linear(c[0], p3);
    float d = p2 - p1;
    if (d < least) d = least;
    const float u = (t - p1) / d;
    const float u2 = u * u, u3 = u2 * u;
    const float b0 = c0 * u3 + u2 + c0 * u;
    const float b1 = c3 * u3 + c2 * u2 + c5;
    const float b2 = 2.0f * u2 + c4 * u3 + c1 * u;
    const float b3 = c0 * u2 + c1 * u3;
    return b0 * y0 + b1 * y1 + b2 * y2 + b3 * y3;
}

void __start(void) {
    for (u32 i = 0; i < TRACK_CASE_COUNT; i++) put_indexed("v", i, to_bits(evaluate(track_cases[i])));
    sys_exit(0);
}
