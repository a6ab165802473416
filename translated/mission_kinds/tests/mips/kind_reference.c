/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the class-6 kind's
 * all-guns wait: the refire timer plus the interval times a double scale,
 * formed in double and rounded back to single; and for the class-5 kind's
 * turrets, one step of the yaw toward its goal, the snap threshold a double
 * the float difference is widened to. Prints "wait<case>=XXXXXXXX" and
 * "yaw<case>=XXXXXXXX" lines of result bits. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "kind_reference_cases.h"

static u32 bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }
static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }
static double from_words(u32 high, u32 low) { union { double d; u32 u[2]; } v; v.u[0] = high; v.u[1] = low; return v.d; }

__attribute__((noinline)) static float wait(volatile const u32* c) {
    float timer = from_bits(c[0]), interval = from_bits(c[1]);
    double scale = from_words(c[2], c[3]);
    return (float)(timer + interval * scale);
}

__attribute__((noinline)) static float yaw(volatile const u32* c) {
    float cur = from_bits(c[0]), goal = from_bits(c[1]), dt = from_bits(c[2]);
    double snap = from_words(c[3], c[4]);
    float within = from_bits(c[5]), beyond = from_bits(c[6]), rate = from_bits(c[7]), other = from_bits(c[8]), wrap = from_bits(c[9]);
    float d = goal - cur;
    if (d < 0.0f) d = -d;
    if (d > snap) {
        float step = (cur < goal && goal - cur <= within) || (cur >= goal && cur - goal > beyond) ? dt * rate : dt * other;
        cur = cur + step;
        if (cur < 0.0f)
            cur = cur + wrap;
        else if (cur > wrap)
            cur = cur - wrap;
    } else {
        cur = goal;
    }
    return cur;
}

void __start(void) {
    for (u32 i = 0; i < WAIT_CASE_COUNT; i++) put_result("wait", i, bits(wait((volatile const u32*)wait_cases[i])));
    for (u32 i = 0; i < YAW_CASE_COUNT; i++) put_result("yaw", i, bits(yaw((volatile const u32*)yaw_cases[i])));
    sys_exit(0);
}
