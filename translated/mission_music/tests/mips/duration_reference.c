/* Freestanding MIPS program, built as the game's code is, whose output is
 * the reference for the mission music's durations: a float product turned
 * into an unsigned word by the compiler's own conversion (its threshold is
 * 2^31, the image's), of which the music keeps the low 16 bits. Prints
 * "duration<case>=XXXXXXXX" lines. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "duration_cases.h"

static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }

__attribute__((noinline)) static u32 duration(volatile const u32* c) { return (u32)(unsigned short)(u32)from_bits(*c); }

void __start(void) {
    for (u32 i = 0; i < DURATION_CASE_COUNT; i++) put_result("duration", i, duration(&duration_cases[i]));
    sys_exit(0);
}
