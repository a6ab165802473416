/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the menu panel's
 * frame: the highlight's three channels (truncated, clamped as a 16-bit
 * value), the items' eased alpha, the two shadows' alphas and the page-8
 * picture's tint, each the low byte of the compiler's unsigned conversion. The ease is the game's
 * curve with its planted knee and end: 2t^2 up to 0.5, 1 - 2(1 - t)^2 after.
 * Prints "name<sine>_<fade>=XXXXXXXX" lines. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "panel_reference_cases.h"

static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }

__attribute__((noinline)) static float ease(float t) {
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    if (t <= 0.5f) return 2.0f * t * t;
    return 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
}
__attribute__((noinline)) static u32 clamp(float v) {
    short c = (short)(int)v;
    return c < 0 ? 0 : c > 255 ? 255 : (u32)c;
}
__attribute__((noinline)) static u32 byte_of(float v) { return (unsigned char)(unsigned int)v; }

static void put_case(const char* name, u32 s, u32 f, u32 value) {
    char label[32];
    u32 n = 0;
    while (name[n] != 0) { label[n] = name[n]; n++; }
    label[n++] = (char)('0' + s);
    label[n++] = '_';
    label[n] = 0;
    put_result(label, f, value);
}

void __start(void) {
    for (u32 i = 0; i < SINE_CASE_COUNT; i++) {
        volatile float s = from_bits(sine_cases[i][1]);
        for (u32 j = 0; j < FADE_COUNT; j++) {
            volatile float f = from_bits(fades[j]);
            const float kr = from_bits(RED_SWING), kg = from_bits(GREEN_SWING), kb = from_bits(BLUE_SWING);
            put_case("red", i, j, clamp((float)TITLE_R + f * s * kr - kr));
            put_case("green", i, j, clamp((float)TITLE_G + f * s * kg - kg));
            put_case("blue", i, j, clamp((float)TITLE_B + kb * s * f));
            const u32 a = byte_of(from_bits(ALPHA_SCALE) * ease(f));
            put_case("alpha", i, j, a);
            put_case("cursor", i, j, byte_of((float)a / from_bits(CURSOR_DIVISOR) * f * from_bits(CURSOR_SHADOW)));
            put_case("title", i, j, byte_of(f * from_bits(TITLE_SHADOW)));
            put_case("tint", i, j,
                     byte_of(from_bits(TINT_SCALE) * (from_bits(TINT_ONE) - ease(f) / from_bits(TINT_DIVISOR))));
        }
    }
    sys_exit(0);
}
