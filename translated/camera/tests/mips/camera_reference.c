/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for two steps of the
 * camera routines where single and double precision mix: the chase law's
 * speed step (|k| x dt widened, then rounded back) with the move that
 * follows, and the near volume's corner direction (-W and -H through single
 * precision, the divisor H widened directly). Prints "name<case>=XXXXXXXX"
 * lines of result bits. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "camera_reference_cases.h"

static u32 bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }
static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }
static double from_words(u32 high, u32 low) { union { double d; u32 u[2]; } v; v.u[0] = high; v.u[1] = low; return v.d; }

/* One chase step from z toward z + r along +z, the step limit already met. */
__attribute__((noinline)) static void chase(volatile const u32* c, float* speed_out, float* z_out) {
    float r0 = from_bits(c[0]), distance = from_bits(c[1]), cap = from_bits(c[2]), gain = from_bits(c[3]);
    float speed = from_bits(c[4]), dt = from_bits(c[5]), smallest = from_bits(c[6]), z = from_bits(c[7]);
    float target = z + r0;
    float d = target - z;
    float r = __builtin_sqrtf(d * d);
    if (r <= smallest) {
        *speed_out = speed;
        *z_out = target;
        return;
    }
    float a = __builtin_fabsf(r - distance);
    if (a > cap) a = cap;
    float wanted = a * gain;
    float k = wanted - speed;
    float m = (float)((double)__builtin_fabsf(k) * (double)dt);
    float limit = dt * gain;
    if (m > limit) m = limit;
    if (m < smallest) m = 0.0f;
    if (k > 0.0f) speed = speed + m;
    else speed = speed - m;
    if (speed > wanted) speed = wanted;
    *speed_out = speed;
    *z_out = z + (d / r) * (speed * dt);
}

__attribute__((noinline)) static void corner(volatile const u32* c, float* x_out, float* y_out, float* a_out) {
    int w = (int)c[0], h = (int)c[1];
    double d1 = from_words(c[2], c[3]), d2 = from_words(c[4], c[5]);
    float a0 = from_bits(c[6]), a1 = from_bits(c[7]), a2 = from_bits(c[8]), a3 = from_bits(c[9]), fov = from_bits(c[10]);
    float minus_w = (float)-w, minus_h = (float)-h;
    double over_height = d2 / (double)h;
    *x_out = (float)(over_height * (d1 * (double)minus_w));
    *y_out = (float)(over_height * ((double)minus_h * d1));
    *a_out = (a0 + fov) * a1 * a2 / a3;
}

void __start(void) {
    for (u32 i = 0; i < CHASE_CASE_COUNT; i++) {
        float speed, z;
        chase((volatile const u32*)chase_cases[i], &speed, &z);
        put_result("speed", i, bits(speed));
        put_result("z", i, bits(z));
    }
    for (u32 i = 0; i < CORNER_CASE_COUNT; i++) {
        float x, y, a;
        corner((volatile const u32*)corner_cases[i], &x, &y, &a);
        put_result("x", i, bits(x));
        put_result("y", i, bits(y));
        put_result("a", i, bits(a));
    }
    sys_exit(0);
}
