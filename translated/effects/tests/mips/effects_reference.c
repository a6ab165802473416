/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the particle code's
 * float steps: the spawn's speed term from the game's generator, and one
 * step of the 8.8 frame and colour counters (float sums turned unsigned by
 * the compiler's own conversion, the hold or wrap at the frame end). Prints
 * "name<case>=XXXXXXXX" lines of result bits. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "effects_reference_cases.h"

static u32 bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }
static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }

__attribute__((noinline)) static float speed(volatile const u32* c) {
    u32 seed = c[0] * 0xA8351D63u;
    int r = (int)((seed >> 6) & 0x7FFF) % 100;
    float spread = from_bits(c[1]);
    return (from_bits(c[2]) + (float)r * spread / from_bits(c[3])) - from_bits(c[4]) * spread;
}

struct counters {
    u32 frame, rate, index, colour, colour_index_changed;
};

__attribute__((noinline)) static void step(volatile const u32* c, struct counters* out) {
    unsigned short frame = (unsigned short)c[0], rate = (unsigned short)c[1];
    unsigned short end = (unsigned short)c[2], flags = (unsigned short)c[3];
    unsigned short colour = (unsigned short)c[4], colour_rate = (unsigned short)c[5];
    float dt = from_bits(c[6]);
    unsigned short n = (unsigned short)(unsigned int)((float)frame + dt * (float)rate);
    unsigned short old = frame;
    frame = n;
    if ((n >> 8) != (old >> 8)) {
        if (n >= end) {
            if (flags & 0x10) {
                frame = end - 256;
                rate = 0;
            } else {
                frame = n - end;
            }
        }
    }
    unsigned short m = (unsigned short)(unsigned int)((float)colour + dt * (float)colour_rate);
    out->colour_index_changed = (m >> 8) != (colour >> 8);
    out->frame = frame;
    out->rate = rate;
    out->index = frame >> 8;
    out->colour = m;
}

void __start(void) {
    for (u32 i = 0; i < SPEED_CASE_COUNT; i++) put_result("speed", i, bits(speed((volatile const u32*)speed_cases[i])));
    for (u32 i = 0; i < COUNTER_CASE_COUNT; i++) {
        struct counters k;
        step((volatile const u32*)counter_cases[i], &k);
        put_result("frame", i, k.frame);
        put_result("rate", i, k.rate);
        put_result("index", i, k.index);
        put_result("colour", i, k.colour);
        put_result("changed", i, k.colour_index_changed);
    }
    sys_exit(0);
}
