/* Freestanding MIPS program, built as the game's code is, whose output is
 * the reference for the view model's frame arithmetic: for each sway case
 * the stick step with its magnitudes compared in double and the decay
 * after it ("sway_x<i>=", "sway_y<i>=", "sway_z<i>=" as float bits), and
 * for each light case the phase the frame ends in and the alpha in float
 * converted to an unsigned word as the compiler converts it, its low byte
 * ("phase<i>=", "alpha<i>="). */
#include "aesk_testing/mips_linux_syscalls.h"
#include "view_model_cases.h"

static const struct sway_case sways[SWAY_CASE_COUNT] = {SWAY_CASES};
static const struct alpha_case alphas[ALPHA_CASE_COUNT] = {ALPHA_CASES};

__attribute__((noinline)) static float decayed(float v, float down, float up) {
    if (v > 0.0f) {
        v = v - down;
        return v < 0.0f ? 0.0f : v;
    }
    v = v + up;
    return v > 0.0f ? 0.0f : v;
}

__attribute__((noinline)) static void sway(const volatile struct sway_case* c, float* out) {
    float x = c->x, y = c->y;
    const float sx = c->sx, sy = c->sy;
    if ((double)__builtin_fabsf(sx) > STICK_GATE) {
        if ((double)__builtin_fabsf(x) < SWAY_X_LIMIT) {
            x = x + sx * SWAY_X_GAIN;
            if ((double)__builtin_fabsf(x) > SWAY_X_LIMIT) x = x > 0.0f ? SWAY_X_HIGH : SWAY_X_LOW;
        }
        y = y + SWAY_Y_GAIN * sy;
        if ((double)__builtin_fabsf(y) > SWAY_Y_LIMIT) y = y > 0.0f ? SWAY_Y_HIGH : SWAY_Y_LOW;
    }
    out[2] = SWAY_Z_GAIN * sy;
    out[0] = decayed(x, DECAY_X_DOWN, DECAY_X_UP);
    out[1] = decayed(y, DECAY_Y_DOWN, DECAY_Y_UP);
}

__attribute__((noinline)) static u32 alpha(const volatile struct alpha_case* c, u32* phase) {
    u32 p = c->phase & 3;
    float t = c->timer - c->dt;
    if (t <= 0.0f) {
        p = (p + 1) & 3;
        t = DURATION;
    }
    const float f = t / DURATION;
    float a = 0.0f;
    if (p == 1) a = (FADE_ONE - f) * FADE_IN;
    else if (p == 2) a = 255.0f;
    else if (p == 3) a = f * FADE_OUT;
    *phase = p;
    return (u32)a & 0xFF;
}

void __start(void) {
    for (u32 i = 0; i < SWAY_CASE_COUNT; i++) {
        float out[3];
        sway(&sways[i], out);
        put_indexed("sway_x", i, float_bits(out[0]));
        put_indexed("sway_y", i, float_bits(out[1]));
        put_indexed("sway_z", i, float_bits(out[2]));
    }
    for (u32 i = 0; i < ALPHA_CASE_COUNT; i++) {
        u32 phase = 0;
        put_indexed("alpha", i, alpha(&alphas[i], &phase));
        put_indexed("phase", i, phase);
    }
    sys_exit(0);
}
