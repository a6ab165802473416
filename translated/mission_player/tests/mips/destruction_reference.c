/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the destruction's
 * mixed-precision floats and the fatal damage's spin choice: for each draw's
 * low seven bits r, the debris piece's rate, size and life (a double plus
 * the absolute value of a float quotient or product, rounded to float) and
 * the sparks' scale; for each low six bits, the spin the object gets.
 * Prints "name<r>=XXXXXXXX" lines of result bits. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "destruction_reference_cases.h"

static u32 bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }
static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }
static double from_words(u32 high, u32 low) { union { double d; u32 u[2]; } v; v.u[0] = high; v.u[1] = low; return v.d; }

/* Read through volatile words: nothing is folded at build time. */
static volatile u32 constants[] = {DEBRIS_CENTRE_BITS, RATE_DIVISOR_BITS, SIZE_SCALE_BITS, LIFE_DIVISOR_BITS,
                                   SPARK_CENTRE_BITS, SPARK_DIVISOR_BITS, FLASH_MIDDLE_BITS, SPIN_DRAW_SCALE_BITS,
                                   SPIN_THRESHOLD_BITS, SPIN_LOW_BITS, SPIN_HIGH_BITS,
                                   RATE_BASE_HIGH, RATE_BASE_LOW, SIZE_BASE_HIGH, SIZE_BASE_LOW, LIFE_BASE_HIGH, LIFE_BASE_LOW};
static volatile u32 draws;

__attribute__((noinline)) static float rate(int r) {
    float d = (float)r - from_bits(constants[0]);
    return (float)(from_words(constants[11], constants[12]) + __builtin_fabsf(d / from_bits(constants[1])));
}
__attribute__((noinline)) static float size(int r) {
    float d = (float)r - from_bits(constants[0]);
    return (float)(from_words(constants[13], constants[14]) + __builtin_fabsf(from_bits(constants[2]) * d));
}
__attribute__((noinline)) static float life(int r) {
    float d = (float)r - from_bits(constants[0]);
    return (float)(from_words(constants[15], constants[16]) + __builtin_fabsf(d / from_bits(constants[3])));
}
__attribute__((noinline)) static float spark(int r) {
    return __builtin_fabsf(((float)r - from_bits(constants[4])) / from_bits(constants[5]) + from_bits(constants[6]));
}
__attribute__((noinline)) static float spin(int r) {
    float x = from_bits(constants[7]) * (float)r;
    return x >= from_bits(constants[8]) ? from_bits(constants[10]) : from_bits(constants[9]);
}

void __start(void) {
    draws = 128;
    for (u32 r = 0; r < draws; r++) {
        put_indexed("rate", r, bits(rate((int)r)));
        put_indexed("size", r, bits(size((int)r)));
        put_indexed("life", r, bits(life((int)r)));
        put_indexed("spark", r, bits(spark((int)r)));
        if (r < 64) put_indexed("spin", r, bits(spin((int)r)));
    }
    sys_exit(0);
}
