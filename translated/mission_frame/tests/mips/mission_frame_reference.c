/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the mission frame's
 * step: the time since the last frame as the frame statistics give it
 * (ticks over ticks per second), its remainder of whole display periods as
 * the game's fmodf takes it, and the rounding and limits in single
 * precision; and the tear-down's elapsed time in whole units, converted as
 * the game's compiler converts a float to unsigned and held at the most.
 * Prints "step<case>=XXXXXXXX" and "whole<case>=XXXXXXXX" lines. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "mission_frame_reference_cases.h"

static u32 bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }
static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }

__attribute__((noinline)) static float remainder_of(float x, float y) {
    float q = x / y;
    int n = (int)q;
    return (q - (float)n) * y;
}

__attribute__((noinline)) static float step(volatile const u32* c) {
    float t = (float)(int)c[0] / (float)(int)c[1];
    float q = from_bits(c[2]), fraction = from_bits(c[3]), lower = from_bits(c[4]), upper = from_bits(c[5]);
    float r = remainder_of(t, q);
    float s = t;
    if (r > 0.0f) s = r / q < fraction ? t - r : t + q - r;
    if (s <= 0.0f) s = lower;
    if (s > upper) s = upper;
    return s;
}

__attribute__((noinline)) static u32 whole(volatile const u32* c) {
    u32 w = (u32)from_bits(*c);
    return w > 5940u ? 5940u : w;
}

void __start(void) {
    for (u32 i = 0; i < FRAME_STEP_CASE_COUNT; i++) put_result("step", i, bits(step((volatile const u32*)frame_step_cases[i])));
    for (u32 i = 0; i < ELAPSED_CASE_COUNT; i++) put_result("whole", i, whole((volatile const u32*)&elapsed_cases[i]));
    sys_exit(0);
}
