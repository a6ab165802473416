/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the weapon slots'
 * stores of a float into a byte or a 16-bit field: the lock-on gauge, the
 * aiming mark's alpha before and after its scale, and the charge sound's
 * pitch value, each converted by the compiler's own conversion. Prints
 * "name<case>=XXXXXXXX" lines. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "weapon_bytes_cases.h"

typedef unsigned char u8;
typedef unsigned short u16;

static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }

__attribute__((noinline)) static u32 gauge(volatile const u32* c) {
    u8 g = 190.0f - 2.0f * from_bits(c[0]) * from_bits(c[1]);
    return g;
}

__attribute__((noinline)) static u32 alpha(volatile const u32* c, u32* scaled) {
    u8 a = (from_bits(c[0]) - (float)(u8)c[3] / from_bits(c[1])) * from_bits(c[2]);
    u8 s = (float)a * from_bits(c[4]);
    *scaled = s;
    return a;
}

__attribute__((noinline)) static u32 pitch(volatile const u32* c) {
    u16 p = from_bits(c[0]) * from_bits(c[1]);
    return p;
}

void __start(void) {
    for (u32 i = 0; i < GAUGE_CASE_COUNT; i++) put_result("gauge", i, gauge((volatile const u32*)gauge_cases[i]));
    for (u32 i = 0; i < ALPHA_CASE_COUNT; i++) {
        u32 s;
        put_result("alpha", i, alpha((volatile const u32*)alpha_cases[i], &s));
        put_result("scaled", i, s);
    }
    for (u32 i = 0; i < PITCH_CASE_COUNT; i++) put_result("pitch", i, pitch((volatile const u32*)pitch_cases[i]));
    sys_exit(0);
}
