/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the radar's disc
 * and arc arithmetic: the disc centre's coordinates from the fractions of
 * the player's place (the sign of the place kept), the first rim point and
 * a rim point turned by the heading, the disc's alpha, and the arc's alpha
 * and texture coordinate, every conversion unsigned against its own
 * threshold. Prints "name<case>=XXXXXXXX" lines. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "radar_reference_cases.h"

/* A float to an unsigned word: truncated, or with bit 31 set at or above t. */
static u32 unsigned_of(float v, float t) {
    if (t <= v) return (u32)(int)(v - t) | 0x80000000u;
    return (u32)(int)v;
}

static float fraction(float t) { return t - (float)(int)t; }

__attribute__((noinline)) static u32 centre(float place, int cell, const volatile float* k) {
    float inside = 2.0f * fraction(place * k[0]) * k[1] * k[2];
    return ((unsigned_of(inside, k[3]) + 128u * (u32)cell) & 0xFFF) | 0x1000;
}

__attribute__((noinline)) static void disc(const volatile float* c, const volatile int* cell, const volatile float* k,
                                           volatile float sine, volatile float cosine, u32* out) {
    float hx = c[2], hz = c[3];
    u32 u = centre(c[0], cell[0], k), v = centre(c[1], cell[1], k + 4);
    float fu = (float)(int)u, fv = (float)(int)v;
    out[0] = u;
    out[1] = v;
    out[2] = unsigned_of(fu + (hz * sine + hx * cosine) * k[8] * k[9], k[10]);
    out[3] = unsigned_of(fv + (hz * cosine - hx * sine) * k[11] * k[12], k[13]);
    out[4] = unsigned_of(fu + (hz * sine + hx * cosine) * k[14] * k[15], k[16]);
    out[5] = unsigned_of(fv + (hz * cosine - hx * sine) * k[15] * k[14], k[16]);
    out[6] = unsigned_of(k[17] * c[4], k[16]) & 0xFF;
}

__attribute__((noinline)) static u32 arc_alpha(const volatile float* c, const volatile float* k) {
    float ratio = c[0] / k[0];
    u32 a = ratio < k[1] ? unsigned_of(ratio * k[2], k[3]) & 0xFF : 255u;
    return unsigned_of((float)(int)a * c[1], k[4]) & 0xFF;
}

__attribute__((noinline)) static u32 arc_u(const volatile float* c, const volatile float* k, float scale) {
    return unsigned_of((c[0] - c[1]) / (c[2] - c[1]) * scale, k[5]) & 0xFFFF;
}

void __start(void) {
    for (u32 i = 0; i < RADAR_DISC_CASES; i++) {
        u32 out[7];
        disc((volatile const float*)radar_disc_cases[i], (volatile const int*)radar_disc_cells[i],
             (volatile const float*)radar_disc_constants, 0.0f, 1.0f, out);
        put_indexed("u", i, out[0]);
        put_indexed("v", i, out[1]);
        put_indexed("first_u", i, out[2]);
        put_indexed("first_v", i, out[3]);
        put_indexed("rim_u", i, out[4]);
        put_indexed("rim_v", i, out[5]);
        put_indexed("alpha", i, out[6]);
    }
    for (u32 i = 0; i < RADAR_ARC_CASES; i++) {
        put_indexed("arc_alpha", i, arc_alpha((volatile const float*)radar_arc_alpha_cases[i], (volatile const float*)radar_arc_constants));
    }
    for (u32 i = 0; i < RADAR_ARC_POINTS; i++)
        put_indexed("arc_u", i, arc_u((volatile const float*)radar_arc_u_cases[i], (volatile const float*)radar_arc_constants,
                                      radar_arc_u_scale));
    sys_exit(0);
}
