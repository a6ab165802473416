/* Freestanding MIPS program, built as the game's code is, whose output is
 * the reference for an emplacement's explosions: for every seven-bit draw
 * v, the next explosion's timer, the smoke point's x (and z) and its y
 * with the term subtracted in double, and the three debris sizes of the
 * big variant and of the others, each sum formed in double and rounded to
 * float, printed as float bits ("timer<v>=", ...). */
#include "aesk_testing/mips_linux_syscalls.h"
#include "explosion_cases.h"

__attribute__((noinline)) static float centred(volatile u32 draw, float centre) { return (float)(int)(draw & 0x7F) - centre; }
__attribute__((noinline)) static float at(volatile float f) { return f; }

void __start(void) {
    for (u32 v = 0; v < 128; v++) {
        const float t = centred(v, SPREAD_CENTRE);
        put_indexed("timer", v, float_bits((float)(TIMER_BASE + (double)__builtin_fabsf(t / TIMER_DIVISOR))));
        put_indexed("smoke_x", v, float_bits(at(AT_X) + SMOKE_SCALE * (t / SMOKE_XZ_DIVISOR)));
        put_indexed("smoke_z", v, float_bits(at(AT_Z) + SMOKE_SCALE * (t / SMOKE_XZ_DIVISOR)));
        put_indexed("smoke_y", v, float_bits((float)((double)at(AT_Y) - (double)__builtin_fabsf(SMOKE_SCALE * (t / SMOKE_Y_DIVISOR)))));
        const float d = centred(v, DEBRIS_CENTRE);
        put_indexed("size_a", v, float_bits((float)(BASE_A + (double)__builtin_fabsf(d / SIZE_A))));
        put_indexed("size_b", v, float_bits((float)(BASE_B + (double)__builtin_fabsf(d / SIZE_B))));
        put_indexed("size_c", v, float_bits((float)(BASE_C + (double)__builtin_fabsf(d / SIZE_C))));
        put_indexed("big_a", v, float_bits((float)(BIG_BASE_A + (double)__builtin_fabsf(d * BIG_SIZE_A))));
        put_indexed("big_b", v, float_bits((float)(BIG_BASE_B + (double)__builtin_fabsf(d / BIG_SIZE_B))));
        put_indexed("big_c", v, float_bits((float)(BIG_BASE_C + (double)__builtin_fabsf(BIG_SIZE_C * d))));
    }
    sys_exit(0);
}
