/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the class-6 kind's
 * all-guns wait: the refire timer plus the interval times a double scale,
 * formed in double and rounded back to single. Prints "wait<case>=XXXXXXXX"
 * lines of result bits. */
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

void __start(void) {
    for (u32 i = 0; i < WAIT_CASE_COUNT; i++) put_result("wait", i, bits(wait((volatile const u32*)wait_cases[i])));
    sys_exit(0);
}
