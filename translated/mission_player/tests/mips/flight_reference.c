/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the flight's steps
 * where single and double precision mix: the stick's square curve (the
 * product in double, rounded once), the pitch compensation of a banked turn
 * (float products, then a double one) and the bank limit's roll (the room
 * left in double, times dt). Prints "name<case>=XXXXXXXX" lines of result
 * bits. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "flight_reference_cases.h"

static u32 bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }
static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }
static double from_words(u32 high, u32 low) { union { double d; u32 u[2]; } v; v.u[0] = high; v.u[1] = low; return v.d; }

__attribute__((noinline)) static float dead(float x, float zone) {
    if (!(__builtin_fabsf(x) > zone)) return 0.0f;
    return x > 0.0f ? x - zone : x + zone;
}

__attribute__((noinline)) static u32 square(volatile const u32* x, volatile const u32* k) {
    float X = dead(from_bits(*x), from_bits(k[0]));
    return bits((float)((double)__builtin_fabsf(X) * (double)X));
}

/* The lateral axis of a positive roll points up: a left turn (x < 0) is
 * not cancelled. */
__attribute__((noinline)) static u32 compensation(volatile const u32* c, volatile const u32* k) {
    float b = from_bits(c[1]), X = dead(from_bits(c[2]), from_bits(k[0])), dt = from_bits(c[3]);
    float limit = from_bits(k[1]);
    float yaw = -(X * 1.0f) * 1.0f * 1.0f;
    if ((double)__builtin_fabsf(b) >= (double)limit) yaw *= from_bits(k[2]);
    float turned = __builtin_fabsf(yaw) * dt;
    float share = turned * (__builtin_fabsf(b) / limit);
    return bits((float)((double)share * (from_words(k[3], k[4]) * (double)__builtin_fabsf(X))));
}

__attribute__((noinline)) static u32 limit_roll(volatile const u32* c, volatile const u32* k) {
    float b = from_bits(c[1]), dt = from_bits(c[3]);
    double room = (double)from_bits(k[1]) - (double)__builtin_fabsf(b);
    return bits((float)(room * (double)dt));
}

void __start(void) {
    for (u32 i = 0; i < SQUARE_CASE_COUNT; i++) put_result("square", i, square(&square_cases[i], flight_constants));
    for (u32 i = 0; i < COMPENSATION_CASE_COUNT; i++)
        put_result("compensation", i, compensation(compensation_cases[i], flight_constants));
    for (u32 i = 0; i < LIMIT_CASE_COUNT; i++) put_result("limit", i, limit_roll(limit_cases[i], flight_constants));
    sys_exit(0);
}
