/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the text effects'
 * float-to-unsigned conversions: a fader's two alphas, (k3 - level) x
 * brightness and brightness x level, each the low byte of the compiler's
 * unsigned conversion, and the typewriter's revealed count, rate x timer,
 * its low 16 bits. Prints "name<case>=XXXXXXXX" lines. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "conversion_reference_cases.h"

static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }

__attribute__((noinline)) static u32 first_alpha(volatile const u32* c) {
    return (unsigned char)(unsigned int)((from_bits(c[0]) - from_bits(c[1])) * from_bits(c[2]));
}
__attribute__((noinline)) static u32 second_alpha(volatile const u32* c) {
    return (unsigned char)(unsigned int)(from_bits(c[2]) * from_bits(c[1]));
}
__attribute__((noinline)) static u32 revealed(volatile const u32* c) {
    return (unsigned short)(unsigned int)((float)(unsigned char)c[0] * from_bits(c[1]));
}

void __start(void) {
    for (u32 i = 0; i < FADE_CASE_COUNT; i++) {
        put_result("first", i, first_alpha((volatile const u32*)fade_cases[i]));
        put_result("second", i, second_alpha((volatile const u32*)fade_cases[i]));
    }
    for (u32 i = 0; i < REVEAL_CASE_COUNT; i++) put_result("revealed", i, revealed((volatile const u32*)reveal_cases[i]));
    sys_exit(0);
}
