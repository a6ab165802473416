/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the terrain
 * following's roll blend: the stick's magnitude compared in double with the
 * limit, the weight moved toward 1 by dt, never past it, and the roll
 * blended toward the flat ground's target 0 in float. Prints
 * "name<case>=XXXXXXXX" lines: whether the blend ran, the weight and the
 * roll after. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "ground_reference_cases.h"

static u32 bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }
static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }
static double from_words(u32 high, u32 low) { union { double d; u32 u[2]; } v; v.u[0] = high; v.u[1] = low; return v.d; }

static float weight_out, roll_out;

__attribute__((noinline)) static u32 blend(volatile const u32* c) {
    const float x = from_bits(c[0]), roll = from_bits(c[3]), dt = from_bits(c[5]), f = 1.0f, target = 0.0f;
    float r = from_bits(c[4]);
    if (__builtin_fabs((double)x) > from_words(c[1], c[2])) {
        weight_out = 0.0f;
        roll_out = roll;
        return 0;
    }
    if (f > r) {
        r += dt;
        if (r > f) r = f;
    } else if (f < r) {
        r -= dt;
        if (r < f) r = f;
    }
    weight_out = r;
    roll_out = roll * (1.0f - r) + r * target;
    return 1;
}

void __start(void) {
    for (u32 i = 0; i < ROLL_CASE_COUNT; i++) {
        put_result("blend", i, blend(roll_cases[i]));
        put_result("weight", i, bits(weight_out));
        put_result("roll", i, bits(roll_out));
    }
    sys_exit(0);
}
