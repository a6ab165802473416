/* Freestanding MIPS program, built as the game's code is, whose output is
 * the reference for the rates, sizes and lives of the destructible
 * object's sparks, debris and smoke: for every seven-bit draw v, the value
 * each makes, the sums formed in double and rounded to float, printed as
 * float bits ("spark_rate<v>=", ...). */
#include "aesk_testing/mips_linux_syscalls.h"
#include "launch_cases.h"

static u32 bits(float f) {
    union {
        float f;
        u32 u;
    } v;
    v.f = f;
    return v.u;
}

__attribute__((noinline)) static float centred(volatile u32 draw, float centre) { return (float)(int)(draw & 0x7F) - centre; }

void __start(void) {
    for (u32 v = 0; v < 128; v++) {
        const float s = centred(v, SPARK_CENTRE);
        put_indexed("spark_rate", v, bits((float)(SPARK_RATE_BASE + (double)__builtin_fabsf(s / SPARK_RATE_DIVISOR))));
        put_indexed("spark_size", v, bits((float)(SPARK_SIZE_BASE + (double)__builtin_fabsf(s * SPARK_SIZE_SCALE))));
        put_indexed("spark_life", v, bits((float)(SPARK_LIFE_BASE + (double)__builtin_fabsf(s / SPARK_LIFE_DIVISOR))));
        const float d = centred(v, DEBRIS_CENTRE);
        put_indexed("debris_rate", v, bits((float)(DEBRIS_RATE_BASE + (double)__builtin_fabsf(d / DEBRIS_RATE_DIVISOR))));
        put_indexed("debris_size", v,
                   bits((float)((DEBRIS_SIZE_BASE + (double)__builtin_fabsf(d * DEBRIS_SIZE_SCALE)) * (double)DEBRIS_SPREAD)));
        put_indexed("debris_life", v,
                   bits((float)((DEBRIS_LIFE_BASE + (double)__builtin_fabsf(d / DEBRIS_LIFE_DIVISOR)) * (double)DEBRIS_SPEED)));
        const float m = centred(v, SMOKE_CENTRE);
        put_indexed("smoke_life", v, bits((float)(SMOKE_BASE + (double)__builtin_fabsf(m * SMOKE_UNIT))));
    }
    sys_exit(0);
}
