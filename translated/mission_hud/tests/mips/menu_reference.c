/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the mission menu's
 * float-to-byte steps: a level slider's move stored back as a byte, and the
 * backdrop's alpha from the fade. Prints "name<case>=XXXXXXXX" lines. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "menu_reference_cases.h"

static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }

__attribute__((noinline)) static u32 slider(volatile const u32* c) {
    float v = (float)(unsigned char)c[0];
    const float dt = from_bits(c[1]), rate = from_bits(c[2]), most = from_bits(c[3]);
    if (c[4] == 0) {
        v = v - dt * rate;
        if (v < 0.0f) v = 0.0f;
    } else {
        v = v + dt * rate;
        if (v > most) v = most;
    }
    volatile unsigned char stored = (unsigned char)v;
    return stored;
}

__attribute__((noinline)) static u32 alpha(volatile const u32* c) {
    float a = 2.0f * from_bits(c[0]);
    const float most = from_bits(c[1]);
    if (!(a < most)) a = most;
    volatile unsigned char stored = (unsigned char)(a * from_bits(c[2]));
    return stored;
}

void __start(void) {
    for (u32 i = 0; i < SLIDER_CASE_COUNT; i++) put_result("slider", i, slider((volatile const u32*)slider_cases[i]));
    for (u32 i = 0; i < ALPHA_CASE_COUNT; i++) put_result("alpha", i, alpha((volatile const u32*)alpha_cases[i]));
    sys_exit(0);
}
