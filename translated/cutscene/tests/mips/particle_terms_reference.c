/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the scripted
 * effects' particle terms: the second group's mixed float and double sums
 * of the magnitudes of float quotients and products, and the fixed point's
 * float sums. Prints "r<cc>=", "s<cc>=", "l<cc>=" (the second group's rate,
 * size and life bits) and "R<cc>=", "S<cc>=", "L<cc>=" (the fixed point's)
 * lines, cc the case in decimal. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "particle_terms_reference_cases.h"

static u32 to_bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }
static float magnitude(float f) { union { float f; u32 u; } v; v.f = f; v.u &= 0x7FFFFFFFu; return v.f; }

__attribute__((noinline)) static void second(const float* k, const double* d, const float* u, float* out) {
    out[0] = (float)(d[0] + magnitude(u[0] / k[0]));
    out[1] = (float)(d[3] + d[2] * (d[1] + magnitude(k[1] * u[1])));
    out[2] = (float)(d[5] * (d[4] + magnitude(u[2] / k[2])));
}

__attribute__((noinline)) static void fixed(const float* k, const float* u, float* out) {
    out[0] = k[0] + k[1] * u[0];
    out[1] = k[2] + k[3] * u[1];
    out[2] = k[4] + u[2] / k[5];
}

void __start(void) {
    for (u32 i = 0; i < PARTICLE_CASE_COUNT; i++) {
        float t[3];
        second(second_floats[i], second_doubles[i], second_u[i], t);
        put_indexed("r", i, to_bits(t[0]));
        put_indexed("s", i, to_bits(t[1]));
        put_indexed("l", i, to_bits(t[2]));
        fixed(fixed_floats[i], fixed_u[i], t);
        put_indexed("R", i, to_bits(t[0]));
        put_indexed("S", i, to_bits(t[1]));
        put_indexed("L", i, to_bits(t[2]));
    }
    sys_exit(0);
}
