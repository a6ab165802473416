/* The mission core's numeric rules for the missions overlay's reference
 * program: a stick byte scaled, clamped and compared with a double dead
 * zone; the offset along a frame's axes, its cross product as the game's
 * vector routine forms it; the conversion of a float to unsigned. Cases as
 * bits, shared with the test that runs the routines on the same inputs. */
#ifndef MISSION_CORE_REFERENCE_H
#define MISSION_CORE_REFERENCE_H

/* raw stick byte, divisor, upper clamp, lower clamp, dead zone's two words. */
#define STICK_CASE_COUNT 10  /* put_result's index is one digit */
static const unsigned int stick_cases[STICK_CASE_COUNT][6] = {
    {7, 0x41200000, 0x3F800000, 0xBF800000, 0x3FE66666, 0x66666666},          /* 0.7f below the double 0.7 */
    {10, 0x41200000, 0x3F800000, 0xBF800000, 0x3FE66666, 0x66666666},         /* at the upper clamp */
    {127, 0x41200000, 0x3F800000, 0xBF800000, 0x3FE66666, 0x66666666},        /* past it */
    {0xFFFFFF80, 0x41200000, 0x3F800000, 0xBF800000, 0x3FE66666, 0x66666666}, /* -128: past the lower */
    {0xFFFFFFF9, 0x41200000, 0x3F800000, 0xBF800000, 0x3FE66666, 0x60000000}, /* -0.7f at a dead zone of 0.7f */
    {7, 0x41200000, 0x3F800000, 0xBF800000, 0x3FE66666, 0x60000001},          /* one ulp above */
    {7, 0x41200000, 0x3F800000, 0xBF800000, 0x3FE66666, 0x5FFFFFFF},          /* one ulp below */
    {127, 0x41200000, 0x3F000000, 0xBF000000, 0x3FE66666, 0x66666666},        /* clamped into the dead zone */
    {1, 0x40400000, 0x3F800000, 0xBF800000, 0x00000000, 0x00000000},          /* 1/3 */
    {0xFFFFFFB5, 0x42A00000, 0x3F800000, 0xBF800000, 0x3FB99999, 0x9999999A}, /* -75/80 at a 0.1 dead zone */
};

/* offset (right, up, forward), forward, up, position: float bits. */
#define OFFSET_CASE_COUNT 3
static const unsigned int offset_cases[OFFSET_CASE_COUNT][12] = {
    {0x3FC00000, 0xC0100000, 0x40E40000, 0x3E99999A, 0xBE4CCCCD, 0x3F666666, 0x3F3504F3, 0x3F3504F3, 0x00000000, 0x42F6E979,
     0xBA83126F, 0x461A5200},
    {0xC47A0000, 0x3B449BA6, 0x3DCCCCCD, 0x3F13CD3A, 0xBF13CD3A, 0x3F13CD3A, 0xBF3504F3, 0x00000000, 0x3F3504F3, 0x00000000,
     0x00000000, 0x00000000},
    {0x3F800000, 0x3F800000, 0x3F800000, 0x3DCCCCCD, 0x3F7EB852, 0x3C23D70A, 0x3F800000, 0xBDCCCCCD, 0x00000000, 0xC2C80000,
     0x447A0000, 0x3F800000},
};

/* Floats converted to unsigned: 2^31 less one ulp, 2^31, 3e9, 1.5, -0.5. */
#define UNSIGNED_CASE_COUNT 5
static const unsigned int unsigned_cases[UNSIGNED_CASE_COUNT] = {0x4EFFFFFF, 0x4F000000, 0x4F32D05E, 0x3FC00000, 0xBF000000};

#ifdef MISSION_REFERENCE_PROGRAM
__attribute__((noinline)) static float stick_value(volatile const u32* c) {
    union { double d; u32 u[2]; } zone;
    zone.u[0] = c[4];
    zone.u[1] = c[5];
    float v = (float)(signed char)c[0] / from_bits(c[1]);
    if (v > from_bits(c[2])) v = from_bits(c[2]);
    if (v < from_bits(c[3])) v = from_bits(c[3]);
    if ((double)__builtin_fabsf(v) < zone.d) v = 0.0f;
    return v;
}

__attribute__((noinline)) static void frame_offset(volatile const u32* c, float* out) {
    float o[3], f[3], up[3], right[3];
    for (int k = 0; k < 3; k++) {
        o[k] = from_bits(c[k]);
        f[k] = from_bits(c[3 + k]);
        up[k] = from_bits(c[6 + k]);
        out[k] = from_bits(c[9 + k]);
    }
    right[0] = up[1] * f[2] - up[2] * f[1];
    right[1] = up[2] * f[0] - up[0] * f[2];
    right[2] = up[0] * f[1] - up[1] * f[0];
    for (int k = 0; k < 3; k++) out[k] = out[k] + ((o[1] * up[k] + o[0] * right[k]) + o[2] * f[k]);
}

__attribute__((noinline)) static u32 to_unsigned(volatile const u32* c) { return (u32)from_bits(*c); }

static void put_mission_core_results(void) {
    for (u32 i = 0; i < STICK_CASE_COUNT; i++) put_result("stick", i, bits(stick_value((volatile const u32*)stick_cases[i])));
    for (u32 i = 0; i < OFFSET_CASE_COUNT; i++) {
        float out[3];
        frame_offset((volatile const u32*)offset_cases[i], out);
        for (u32 k = 0; k < 3; k++) put_result("offset", 3 * i + k, bits(out[k]));
    }
    for (u32 i = 0; i < UNSIGNED_CASE_COUNT; i++) put_result("unsigned", i, to_unsigned((volatile const u32*)&unsigned_cases[i]));
}
#endif
#endif
