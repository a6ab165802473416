/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the fighting
 * objects' MIPS rules: the weapon set-up's float-to-integer stores into 16
 * and 8 bits, the signed 16-bit remainders of the random draws, and the
 * burst shot's jitter, formed in single precision and summed in double, and
 * the debris spreads summed the same way. Prints "name<case>=XXXXXXXX"
 * lines of result bits. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "fighting_reference_cases.h"

typedef short s16;
typedef signed char s8;

static u32 bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }

static volatile u32 seed;

/* The game's generator. */
static int draw(void) {
    seed = seed * 0xA8351D63u;
    return (int)((seed >> 6) & 0x7FFF);
}

struct weapon { s16 fire_range, shot_speed; s8 spread; };

__attribute__((noinline)) static void set_up(volatile const float* c, volatile struct weapon* w) {
    float range = c[0], speed = c[1], spread = c[2];
    float k = WEAPON_SCALE;
    w->fire_range = (s16)(int)(range * k);
    w->shot_speed = (s16)(int)(speed * k);
    if (spread > WEAPON_SPREAD_LIMIT) spread = WEAPON_SPREAD_LIMIT;
    w->spread = (s8)(int)(spread * WEAPON_SPREAD_SCALE);
}

__attribute__((noinline)) static float first_delay(u32 s) {
    seed = s;
    s16 r = (s16)draw();
    return (float)(r % 30) * DELAY_STEP;
}

__attribute__((noinline)) static int pick(u32 s, volatile const u32* n) {
    seed = s;
    s16 r = (s16)draw();
    return r % (int)*n;
}

__attribute__((noinline)) static float jitter(u32 s, volatile const float* c) {
    seed = s;
    float t = c[0], jit = c[2];
    s16 count = (s16)(int)c[1];
    float cooldown = t / (float)count;
    float r = (float)(draw() & 0x7F);
    float g = JITTER_CENTRE;
    return (double)cooldown + __builtin_fabsf((r - g) / (g / jit));
}

/* A debris spread: the draw's term formed in single precision, widened for
 * the double base, the sum stored as a float. */
__attribute__((noinline)) static float spread(u32 s, volatile const float* c, volatile const double* base, int divide) {
    seed = s;
    float centre = c[0], scale = c[1], second = c[2];
    float term = (draw() & 0x7F) - centre;
    if (divide) term = term / scale;
    else if (second != 0.0f) term = term * scale * second;
    else term = term * scale;
    return *base + __builtin_fabsf(term);
}

void __start(void) {
    for (u32 i = 0; i < SETUP_CASE_COUNT; i++) {
        volatile struct weapon w;
        set_up(setup_cases[i], &w);
        put_result("range", i, (u32)(unsigned short)w.fire_range);
        put_result("speed", i, (u32)(unsigned short)w.shot_speed);
        put_result("spread", i, (u32)(unsigned char)w.spread);
    }
    for (u32 i = 0; i < DELAY_CASE_COUNT; i++) put_result("delay", i, bits(first_delay(delay_seeds[i])));
    for (u32 i = 0; i < PICK_CASE_COUNT; i++) put_result("pick", i, (u32)pick(pick_cases[i][0], &pick_cases[i][1]));
    for (u32 i = 0; i < JITTER_CASE_COUNT; i++) put_result("jitter", i, bits(jitter(jitter_seeds[i], jitter_cases[i])));
    for (u32 i = 0; i < SPREAD_CASE_COUNT; i++)
        put_result("debris", i, bits(spread(spread_seeds[i], spread_scales[i], &spread_bases[i], spread_divides[i])));
    sys_exit(0);
}
