/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the cutscene
 * player's progress and frame number: the progress advanced by the step
 * times the speed over the length, held to the bound, and the frame number
 * it reaches, converted to unsigned by the compiler's own limit-subtract
 * sequence. Prints "p<cc>=XXXXXXXX" (the progress bits) and "f<cc>=..."
 * (the frame number) lines, cc the case in decimal. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "progress_reference_cases.h"

static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }
static u32 to_bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }

__attribute__((noinline)) static float advanced(float progress, float step, float speed, float length, float bound) {
    progress = progress + step * speed / length;
    return bound < progress ? bound : progress;
}

__attribute__((noinline)) static u32 frame_number(float rate, float progress, float length) {
    return (unsigned int)(rate * progress * length);
}

void __start(void) {
    for (u32 i = 0; i < PROGRESS_CASE_COUNT; i++) {
        const unsigned int* c = progress_cases[i];
        const float length = from_bits(c[3]);
        const float p = advanced(from_bits(c[0]), from_bits(c[1]), from_bits(c[2]), length, from_bits(c[4]));
        put_indexed("p", i, to_bits(p));
        put_indexed("f", i, frame_number(from_bits(c[5]), p, length));
    }
    sys_exit(0);
}
