/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the main menu's
 * float steps: an alpha, multiplier x fade as the low byte of the
 * compiler's unsigned conversion, and the level bar's x scale, the level
 * byte over the levels that fill the bar. Prints "name<case>=XXXXXXXX". */
#include "aesk_testing/mips_linux_syscalls.h"
#include "alpha_reference_cases.h"

static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }
static u32 to_bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }

__attribute__((noinline)) static u32 alpha(volatile const u32* c) {
    return (unsigned char)(unsigned int)(from_bits(c[0]) * from_bits(c[1]));
}
__attribute__((noinline)) static u32 scale(volatile const u32* c) {
    return to_bits((float)(unsigned char)c[0] / from_bits(c[1]));
}

void __start(void) {
    for (u32 i = 0; i < ALPHA_CASE_COUNT; i++) put_result("alpha", i, alpha((volatile const u32*)alpha_cases[i]));
    for (u32 i = 0; i < SCALE_CASE_COUNT; i++) put_result("scale", i, scale((volatile const u32*)scale_cases[i]));
    sys_exit(0);
}
