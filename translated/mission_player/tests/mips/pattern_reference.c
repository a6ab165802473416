/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the vibration
 * patterns' duration lists: a float from the base, converted to unsigned
 * by the compiler's own limit-subtract sequence (its 2^31 from the literal
 * pool) and cut to 16 bits, then multiplied. Prints "d<kk><case>=XXXXXXXX"
 * lines, kk the point's two digits. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "pattern_reference_cases.h"

static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }

__attribute__((noinline)) static u32 duration(float a) { return (unsigned short)(unsigned int)a; }

void __start(void) {
    for (u32 i = 0; i < PATTERN_CASE_COUNT; i++) {
        float a = (float)(int)pattern_cases[i][0];
        const float m = from_bits(pattern_cases[i][1]);
        for (u32 k = 0; k < pattern_cases[i][2]; k++) {
            const char name[4] = {'d', (char)('0' + k / 10), (char)('0' + k % 10), 0};
            put_result(name, i, duration(a));
            a *= m;
        }
    }
    sys_exit(0);
}
