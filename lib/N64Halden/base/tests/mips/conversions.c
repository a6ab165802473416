/* Freestanding MIPS program, built with -O2, whose output is the reference for
 * the unsigned conversions and the checked signed division of the helper
 * layer: plain C casts and operators, so the compiler picks its own idioms
 * (the 2^31 comparison, the 2^32 correction, the division checks). Prints one
 * "name=XXXXXXXX" line per result word, and the bits of the constants the
 * compiler's idioms use, for the test to plant as the image's. */
#include "aesk_testing/mips_linux_syscalls.h"

static void put_double(const char* name, u32 index, double d) {
    union { double d; u32 u[2]; } v;
    v.d = d;
    char high[16], low[16];
    u32 n = 0;
    while (name[n]) { high[n] = low[n] = name[n]; n++; }
    high[n] = 'H';
    low[n] = 'L';
    high[n + 1] = low[n + 1] = 0;
    put_result(high, index, v.u[0]); /* big-endian: the high word first */
    put_result(low, index, v.u[1]);
}

/* Each conversion in a routine of its own, so that nothing is folded. */
__attribute__((noinline)) static u32 float_to_unsigned(float f) { return (u32)f; }
__attribute__((noinline)) static u32 double_to_unsigned(double d) { return (u32)d; }
__attribute__((noinline)) static float unsigned_to_float(u32 x) { return (float)x; }
__attribute__((noinline)) static double unsigned_to_double(u32 x) { return (double)x; }
__attribute__((noinline)) static int quotient(int a, int b) { return a / b; }
__attribute__((noinline)) static int remainder(int a, int b) { return a % b; }

/* The inputs, in the order the test lists them. */
static volatile u32 float_inputs[] = {0x4EFFFFFF, 0x4F000000, 0x4F32D05E, 0x4F7FFFFF};
static volatile u32 double_inputs[][2] = {
    {0x41DFFFFF, 0xFFFFFFFF}, {0x41E00000, 0x00000000}, {0x41E65A0B, 0xC0000000}, {0x41EFFFFF, 0xE0000000}};
static volatile u32 unsigned_inputs[] = {0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFF};
static volatile int division_inputs[][2] = {{-7, 2}, {7, -2}, {(int)0x80000000, 3}};

void __start(void) {
    for (u32 i = 0; i < 4; i++) {
        union { u32 u; float f; } f;
        f.u = float_inputs[i];
        put_result("f2u", i, float_to_unsigned(f.f));
        union { u32 u[2]; double d; } d;
        d.u[0] = double_inputs[i][0];
        d.u[1] = double_inputs[i][1];
        put_result("d2u", i, double_to_unsigned(d.d));
        put_result("u2f", i, float_bits(unsigned_to_float(unsigned_inputs[i])));
        put_double("u2d", i, unsigned_to_double(unsigned_inputs[i]));
    }
    for (u32 i = 0; i < 3; i++) {
        put_result("divQ", i, (u32)quotient(division_inputs[i][0], division_inputs[i][1]));
        put_result("divR", i, (u32)remainder(division_inputs[i][0], division_inputs[i][1]));
    }
    /* The constants of the idioms above, as the compiler stores them. */
    put_result("threshold_s", 0, float_bits(2147483648.0f));
    put_double("threshold_d", 0, 2147483648.0);
    put_double("correction", 0, 4294967296.0);
    sys_exit(0);
}
