/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the front end's
 * frame step: the float remainder of the time by the period as the game's
 * remainder routine takes it (quotient, truncation, the fraction times the
 * period), the rounding to whole periods and the two limits, all in single
 * precision. Prints "step<case>=XXXXXXXX" and "rest<case>=XXXXXXXX". */
#include "aesk_testing/mips_linux_syscalls.h"
#include "frame_step_cases.h"

static u32 bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }
static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }

__attribute__((noinline)) static float remainder_of(float x, float y) {
    float q = x / y;
    int n = (int)q;
    return (q - (float)n) * y;
}

__attribute__((noinline)) static float step(volatile const u32* c, float* rest) {
    float t = from_bits(c[0]), p = from_bits(c[1]), fraction = from_bits(c[2]);
    float lower = from_bits(c[3]), upper = from_bits(c[4]);
    float r = remainder_of(t, p);
    float s = t;
    *rest = r;
    if (r > 0.0f) {
        if (fraction > r / p) s = t - r;
        else s = t + p - r;
    }
    if (s <= 0.0f) s = lower;
    if (s > upper) s = upper;
    return s;
}

void __start(void) {
    for (u32 i = 0; i < FRAME_STEP_CASE_COUNT; i++) {
        float rest;
        float s = step((volatile const u32*)frame_step_cases[i], &rest);
        put_result("step", i, bits(s));
        put_result("rest", i, bits(rest));
    }
    sys_exit(0);
}
