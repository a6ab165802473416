/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the main menu's
 * float steps: an alpha, multiplier x fade as the low byte of the
 * compiler's unsigned conversion, and the level bar's x scale, the level
 * byte over the levels that fill the bar; the profile carousel's turn and
 * places, the erase confirmation's fades, the marker map's fading alphas
 * and the ranking table's name pulse and marker, the character wheel's
 * coasting in double precision and its light. The game's sine, cosine and
 * ease curve are transcribed with the constants the tests plant. Prints
 * "name<case>=XXXXXXXX". */
#include "aesk_testing/mips_linux_syscalls.h"
#include "alpha_reference_cases.h"
#include "marker_reference_cases.h"
#include "profile_reference_cases.h"
#include "wheel_reference_cases.h"

static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }
static u32 to_bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }
static float k(u32 bits) { volatile float f = from_bits(bits); return f; }

__attribute__((noinline)) static u32 alpha(volatile const u32* c) {
    return (unsigned char)(unsigned int)(from_bits(c[0]) * from_bits(c[1]));
}
__attribute__((noinline)) static u32 scale(volatile const u32* c) {
    return to_bits((float)(unsigned char)c[0] / from_bits(c[1]));
}
__attribute__((noinline)) static u32 byte_of(float v) { return (unsigned char)(unsigned int)v; }

/* The SDK's sine and cosine: the reduction by pi in double precision and
 * the odd series with the planted coefficients. */
static const double inv_pi = 1.0 / 3.14159265358979323846;
static const double pi_hi = (double)(float)3.14159265358979323846;
static const double pi_lo = 3.14159265358979323846 - (double)(float)3.14159265358979323846;
static double odd_series(double dx) {
    const double xsq = dx * dx;
    double p = SERIES_P4;
    p = SERIES_P3 + xsq * p;
    p = SERIES_P2 + xsq * p;
    p = SERIES_P1 + xsq * p;
    return dx + (dx * xsq) * p;
}
static int rounded(double dn) { return dn >= 0.0 ? (int)(dn + 0.5) : (int)(dn - 0.5); }
static float by_parity(double r, int n) {
    const float f = (float)r;
    return (n & 1) ? -f : f;
}
__attribute__((noinline)) static float game_sin(float x) {
    const u32 cls = (to_bits(x) >> 22) & 0x1FF;
    if (x != x) return from_bits(0x7FBFFFFF); /* the NaN the routines answer */
    if (cls < 230) return x;
    if (cls < 255) return (float)odd_series((double)x);
    double dx = (double)x;
    const int n = rounded(dx * inv_pi);
    dx = dx - (double)n * pi_hi;
    dx = dx - (double)n * pi_lo;
    return by_parity(odd_series(dx), n);
}
__attribute__((noinline)) static float game_cos(float x) {
    double dx = (double)(x > 0.0f ? x : -x);
    const int n = rounded(dx * inv_pi + 0.5);
    const double dn = (double)n - 0.5;
    dx = dx - dn * pi_hi;
    dx = dx - dn * pi_lo;
    return by_parity(odd_series(dx), n);
}
/* The game's float remainder. */
__attribute__((noinline)) static float remainder(float x, float y) {
    const float q = x / y;
    return (q - (float)(int)q) * y;
}
/* The ease curve with its clamp 1, knee 0.5 and end 1. */
__attribute__((noinline)) static float ease(float t) {
    if (t < 0.0f) t = 0.0f;
    if (t > k(0x3F800000)) t = k(0x3F800000);
    if (t <= k(0x3F000000)) return 2.0f * t * t;
    const float e = k(0x3F800000);
    return e - 2.0f * (e - t) * (e - t);
}

/* A turn's step: the progress, the eased opacity and the texts' alpha. */
__attribute__((noinline)) static void turn(u32 i) {
    const float speed = from_bits(turn_cases[i][1]);
    float progress = from_bits(turn_cases[i][0]) + speed * from_bits(turn_cases[i][2]) / k(TURN_DIVISOR);
    if (progress <= 0.0f || progress >= k(TURN_END)) progress = 0.0f;
    const float v = progress <= k(TURN_EASE_HALF) ? k(TURN_EASE_START) - 2.0f * progress
                                                  : k(TURN_EASE_TOP) - 2.0f * (k(TURN_EASE_TOP) - progress);
    const float e = ease(v);
    put_indexed("turn_progress", i, to_bits(progress));
    put_indexed("turn_eased", i, to_bits(e));
    put_indexed("turn_alpha", i, byte_of(from_bits(turn_cases[i][3]) * e));
}

/* One frame of each fade: the timer, lines 2 to 4 and the extra line. */
__attribute__((noinline)) static void erase(u32 i) {
    const float t0 = from_bits(erase_cases[i][0]), dt = from_bits(erase_cases[i][1]), v = from_bits(erase_cases[i][2]);
    const float cursor = (float)(int)erase_cases[i][3], items = from_bits(erase_cases[i][4]);
    float t = t0 + 2.0f * dt;
    if (t > k(ERASE_OUT_TOP)) t = k(ERASE_OUT_TOP);
    put_indexed("out_timer", i, to_bits(t));
    put_indexed("out_items", i, byte_of(items * (k(ERASE_OUT_TOP) - t)));
    put_indexed("out_extra", i, byte_of(cursor / k(ERASE_OUT_EXTRA_DIVISOR) * (v * k(ERASE_OUT_EXTRA_SCALE))));
    t = t0 - 2.0f * dt;
    if (t < 0.0f) t = 0.0f;
    put_indexed("in_timer", i, to_bits(t));
    put_indexed("in_items", i, byte_of(items * (k(ERASE_IN_TOP) - t)));
    put_indexed("in_extra", i, byte_of(cursor / k(ERASE_IN_EXTRA_DIVISOR) * (v * k(ERASE_IN_EXTRA_SCALE))));
}

/* The three pictures' places for one phase: index 3 x case + slot. */
__attribute__((noinline)) static void place(u32 c) {
    float p = from_bits(place_cases[c][0]);
    if (from_bits(place_cases[c][1]) > 0.0f) p = p - k(PLACE_TURN_LEAD);
    const float base = k(PLACE_TURN_SCALE) * 2.0f * (p + k(PLACE_PHASE_SHIFT));
    for (u32 i = 0; i < 3; i++) {
        const float angle = (float)(int)i * k(PLACE_SLOT_ANGLE);
        const int x = (int)(game_sin(base + angle) * k(PLACE_X_RADIUS) - k(PLACE_X_CENTRE));
        const int y = (int)(game_cos(angle + base) * k(PLACE_Y_RADIUS) - k(PLACE_Y_CENTRE));
        const float z = game_cos(angle + k(PLACE_DEPTH_TURN) * (2.0f * p)) * k(PLACE_DEPTH_RADIUS) + k(PLACE_DEPTH_BASE) -
                        k(PLACE_DEPTH_RADIUS);
        const float dx = (float)x + k(PLACE_X_SHIFT) *
                                        (k(PLACE_DEPTH_BASE) - k(PLACE_X_DEPTH) * z / k(PLACE_X_DEPTH_DIVISOR)) *
                                        k(PLACE_PHASE_SHIFT);
        const float dy = (float)y + k(PLACE_Y_SHIFT) * (k(PLACE_DEPTH_BASE) - z) * k(PLACE_PHASE_SHIFT);
        const u32 n = 3 * c + i;
        put_indexed("place_x", n, (u32)(x & 0xFFFF));
        put_indexed("place_y", n, (u32)(y & 0xFFFF));
        put_indexed("place_z", n, to_bits(z));
        put_indexed("place_dx", n, to_bits(dx));
        put_indexed("place_dy", n, to_bits(dy));
        put_indexed("place_size", n, to_bits(k(PLACE_SIZE_SCALE) * z / k(PLACE_SIZE_DIVISOR)));
    }
}

/* The markers' line and square alphas of a fading frame. */
__attribute__((noinline)) static void marker(u32 c) {
    const volatile u32* m = marker_cases[c];
    const float e = ease(from_bits(m[0]));
    put_indexed("marker_line", c, byte_of(from_bits(m[2]) * (from_bits(m[1]) * e)));
    put_indexed("marker_square", c, byte_of(from_bits(m[4]) * (from_bits(m[3]) * e)));
}

/* The ranking page's five names' colours (index 15 x case + 3 x row +
 * channel) and the latest entry's marker alpha. */
__attribute__((noinline)) static void ranking(u32 c) {
    const float time = from_bits(ranking_cases[c][0]), v = from_bits(ranking_cases[c][1]);
    const u32 rgb[3] = {PULSE_RED, PULSE_GREEN, PULSE_BLUE};
    for (u32 r = 0; r < 5; r++) {
        const float p = game_sin(k(PULSE_WAVE) * (float)(int)(4 - r) / k(PULSE_ROWS) + time / k(PULSE_PERIOD));
        const float x = ease(p * k(PULSE_HALF) + k(PULSE_HALF));
        for (u32 ch = 0; ch < 3; ch++) {
            const float base = (float)(int)rgb[ch];
            put_indexed("pulse", 15 * c + 3 * r + ch, byte_of(base * x + (k(PULSE_ONE) - x) * k(PULSE_FLOOR)));
        }
    }
    const float beat = game_sin(time / k(BEAT_PERIOD));
    put_indexed("beat", c,
                byte_of((k(BEAT_SWING) * beat + k(BEAT_BASE)) * k(SHOW_BRIGHTNESS) / k(BEAT_DIVISOR) * v));
}

/* One frame of the wheel left alone: coasting, the snap, the step and the
 * wrap. */
__attribute__((noinline)) static void coast(u32 c) {
    float speed = from_bits(coast_cases[c][0]), angle = from_bits(coast_cases[c][1]);
    const float dt = from_bits(coast_cases[c][2]);
    volatile double back = COAST_BACK_DRAG, back_divisor = COAST_BACK_DIVISOR;
    volatile double ahead = COAST_AHEAD_DRAG, ahead_divisor = COAST_AHEAD_DIVISOR, snap = COAST_SNAP_SPEED;
    if (speed != 0.0f) {
        const double s = (double)speed;
        if (speed < 0.0f) {
            speed = (float)(s + back * (s < 0.0 ? -s : s) / back_divisor);
            if (speed > k(COAST_BACK_LEAST)) speed = k(COAST_BACK_LEAST);
        } else {
            speed = (float)(s - ahead * s / ahead_divisor);
            if (speed < k(COAST_AHEAD_LEAST)) speed = k(COAST_AHEAD_LEAST);
        }
        const float target = angle - remainder(angle, k(COAST_STEP)) + k(COAST_STEP_OFFSET);
        const float near = angle < target ? k(COAST_SNAP_BELOW) : k(COAST_SNAP_ABOVE);
        const double d = (double)speed;
        const float off = angle - target;
        if ((d < 0.0 ? -d : d) < snap && (off < 0.0f ? -off : off) < near) {
            angle = target;
            speed = 0.0f;
        }
    }
    angle += speed * dt;
    if (angle < 0.0f) angle += k(COAST_TURN);
    if (angle >= k(COAST_TURN)) angle -= k(COAST_TURN);
    put_indexed("coast_speed", c, to_bits(speed));
    put_indexed("coast_angle", c, to_bits(angle));
}

/* The ring's light at a screen time. */
__attribute__((noinline)) static void light(u32 c) {
    const float time = from_bits(light_cases[c]);
    const float a = k(LIGHT_RATE) * (time / k(LIGHT_TIME_DIVISOR));
    const float sa = game_sin(a);
    put_indexed("light_red", c, to_bits(k(LIGHT_RED_SWING) * sa + k(LIGHT_COLOUR_BASE)));
    put_indexed("light_green", c, to_bits(k(LIGHT_GREEN_SWING) * sa + k(LIGHT_COLOUR_BASE)));
    put_indexed("light_blue", c, to_bits(k(LIGHT_BLUE_SWING) * sa + k(LIGHT_COLOUR_BASE)));
    const float b = k(LIGHT_RANGE_RATE) * time / k(LIGHT_TIME_DIVISOR);
    put_indexed("light_range", c, to_bits(k(LIGHT_RANGE_SWING) * game_sin(b) + k(LIGHT_RANGE_BASE)));
}

void __start(void) {
    for (u32 i = 0; i < ALPHA_CASE_COUNT; i++) put_result("alpha", i, alpha((volatile const u32*)alpha_cases[i]));
    for (u32 i = 0; i < SCALE_CASE_COUNT; i++) put_result("scale", i, scale((volatile const u32*)scale_cases[i]));
    for (u32 i = 0; i < TURN_CASE_COUNT; i++) turn(i);
    for (u32 i = 0; i < ERASE_CASE_COUNT; i++) erase(i);
    for (u32 i = 0; i < PLACE_CASE_COUNT; i++) place(i);
    for (u32 i = 0; i < MARKER_CASE_COUNT; i++) marker(i);
    for (u32 i = 0; i < RANKING_CASE_COUNT; i++) ranking(i);
    for (u32 i = 0; i < COAST_CASE_COUNT; i++) coast(i);
    for (u32 i = 0; i < LIGHT_CASE_COUNT; i++) light(i);
    sys_exit(0);
}
