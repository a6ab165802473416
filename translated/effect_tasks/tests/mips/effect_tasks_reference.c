/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the sprite
 * particles' float steps: the flash's and the fading sprite's size from a
 * random byte in single precision, the puff's size with its double base and
 * its growth, the coloured puff's alpha turned into its byte by the
 * compiler's own unsigned conversion, the random impacts' due time and a
 * target spark's size (single-precision spread, double sum and product).
 * Prints "name<case>=XXXXXXXX" lines of result bits. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "effect_tasks_reference_cases.h"

static u32 bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }
static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }
static double from_words(u32 hi, u32 lo) {
    union { double d; unsigned long long u; } v;
    v.u = ((unsigned long long)hi << 32) | lo;
    return v.d;
}

__attribute__((noinline)) static float size(volatile const u32* c) {
    float k = (float)(c[0] & 0xFF);
    return (from_bits(c[4]) + k / from_bits(c[3])) * (from_bits(c[2]) * from_bits(c[1]));
}

struct puff_result {
    float size, growth;
};

__attribute__((noinline)) static void puff(volatile const u32* c, struct puff_result* out) {
    float spread = from_bits(c[5]) * ((float)(c[0] & 0x7F) - from_bits(c[6]));
    double wide = (from_words(c[3], c[4]) + __builtin_fabs((double)spread)) * (double)from_bits(c[1]);
    float s = (float)wide;
    out->size = s;
    out->growth = from_bits(c[7]) * from_bits(c[2]) - s;
}

__attribute__((noinline)) static u32 alpha_byte(volatile const u32* c, float* alpha) {
    float A = from_bits(c[0]), time = from_bits(c[1]);
    float a = A - 2.0f * A * time;
    *alpha = a;
    return (unsigned char)(unsigned int)a;
}

/* Summed and divided in double, the count's share in single. */
__attribute__((noinline)) static float due(volatile const u32* c) {
    float u = (float)(c[0] & 0x7F) - from_bits(c[1]);
    int n = (int)c[3];
    return (from_words(c[5], c[6]) + __builtin_fabsf(from_bits(c[2]) * u)) / (n / from_bits(c[4])) + from_bits(c[7]);
}

__attribute__((noinline)) static float spark(volatile const u32* c) {
    float p = __builtin_fabsf(from_bits(c[1]) * ((float)(c[0] & 0x7F) - from_bits(c[2])));
    return (float)((from_words(c[3], c[4]) + (double)p) * (double)from_bits(c[5]));
}

void __start(void) {
    for (u32 i = 0; i < SPARK_CASE_COUNT; i++) put_result("spark", i, bits(spark((volatile const u32*)spark_cases[i])));
    for (u32 i = 0; i < DUE_CASE_COUNT; i++) put_result("due", i, bits(due((volatile const u32*)due_cases[i])));
    for (u32 i = 0; i < SIZE_CASE_COUNT; i++) put_result("size", i, bits(size((volatile const u32*)size_cases[i])));
    for (u32 i = 0; i < PUFF_CASE_COUNT; i++) {
        struct puff_result r;
        puff((volatile const u32*)puff_cases[i], &r);
        put_result("puff", i, bits(r.size));
        put_result("growth", i, bits(r.growth));
    }
    for (u32 i = 0; i < ALPHA_CASE_COUNT; i++) {
        float a;
        put_result("byte", i, alpha_byte((volatile const u32*)alpha_cases[i], &a));
        put_result("alpha", i, bits(a));
    }
    sys_exit(0);
}
