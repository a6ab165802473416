/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the steps of the
 * missions overlay's primitives where single and double precision mix: one
 * angle's interpolation (the opposite-sign magnitudes summed in double and
 * rounded once, then the truncating remainder) and the zone test's leaving
 * edge (r^2 widened and added to the double margin, rounded once). Prints
 * "name<case>=XXXXXXXX" lines of result bits. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "mission_reference_cases.h"

static u32 bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }
static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }
static double from_words(u32 high, u32 low) { union { double d; u32 u[2]; } v; v.u[0] = high; v.u[1] = low; return v.d; }

#define MISSION_REFERENCE_PROGRAM
#include "mission_core_reference.h"

__attribute__((noinline)) static float blend(volatile const u32* c, volatile const u32* k) {
    float b = from_bits(c[0]), e = from_bits(c[1]), t = from_bits(c[2]);
    float k0 = from_bits(k[0]), k1 = from_bits(k[1]), k2 = from_bits(k[2]), k3 = from_bits(k[3]);
    float k4 = from_bits(k[4]), k5 = from_bits(k[5]), k6 = from_bits(k[6]);
    float d;
    if ((b >= 0.0f && e >= 0.0f) || (b <= 0.0f && e <= 0.0f)) {
        d = (b + k0) + ((e + k0) - (b + k0)) * t - k0;
    } else {
        float s = (float)((double)__builtin_fabsf(b) + (double)__builtin_fabsf(e));
        float w = k1 > s ? t * s : (k2 - s) * t;
        d = ((b > 0.0f && s <= k3) || (b <= 0.0f && s > k4)) ? b - w : b + w;
    }
    float x = k5 + d;
    float q = x / k6;
    float whole = (float)(int)q;
    return (q - whole) * k6 - k5;
}

__attribute__((noinline)) static u32 leaves(volatile const u32* c, volatile const u32* m) {
    float r = from_bits(c[0]), x = from_bits(c[1]);
    float d = x * x;
    float r2 = r * r;
    float edge = (float)(from_words(m[0], m[1]) + (double)r2);
    return d > edge ? 1u : 0u;
}

void __start(void) {
    for (u32 i = 0; i < BLEND_CASE_COUNT; i++) {
        put_result("blend", i, bits(blend((volatile const u32*)blend_cases[i], (volatile const u32*)blend_constants)));
    }
    for (u32 i = 0; i < LEAVE_CASE_COUNT; i++) {
        put_result("leaves", i, leaves((volatile const u32*)leave_cases[i], (volatile const u32*)margin_words));
    }
    put_mission_core_results();
    sys_exit(0);
}
