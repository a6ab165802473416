/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the hit amount of
 * pursuit flight's contact: (base - bounds) x scale converted to unsigned by
 * the compiler's own limit-subtract sequence, its low 16 bits. Prints
 * "h<case>=0000XXXX" lines, the case one digit. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "pursuit_reference_cases.h"

static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }

__attribute__((noinline)) static u32 amount(float base, float bounds, float scale) {
    const float f = base - bounds;
    return (unsigned short)(unsigned int)(f * scale);
}

void __start(void) {
    for (u32 i = 0; i < HIT_CASE_COUNT; i++) {
        const unsigned int* c = hit_cases[i];
        put_result("h", i, amount(from_bits(c[HC_BASE]), from_bits(c[HC_BOUNDS]), from_bits(c[HC_SCALE])));
    }
    sys_exit(0);
}
