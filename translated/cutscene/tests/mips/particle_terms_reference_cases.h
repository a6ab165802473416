/* Cases of the scripted effects' particle terms, shared by the MIPS
 * reference program and the test: the second group's constants (float
 * divisors and scale, double bases and factors) and its three centred
 * random values, and the fixed point's float constants with its three.
 * The random values run over the whole range a draw gives, (r & 0x7F) less
 * a centre of 64: -64 to 63, 0 included; the constants mix exact and
 * inexact decimals. */
#ifndef PARTICLE_TERMS_REFERENCE_CASES_H
#define PARTICLE_TERMS_REFERENCE_CASES_H

#define PARTICLE_CASE_COUNT 8
/* rate divisor, size scale, life divisor (floats); rate, size base, size
 * factor, size, life base, life (doubles); u for the rate, size and life. */
static const float second_floats[PARTICLE_CASE_COUNT][3] = {
    {64.0f, 0.015625f, 32.0f}, {12.7f, 0.33f, 7.1f},  {100.0f, 1.0f, 0.5f},     {3.0f, 0.1f, 9.0f},
    {0.7f, 2.5f, 1.3f},        {64.0f, 0.05f, 64.0f}, {1.0e-3f, 1.0e3f, 0.25f}, {5.5f, 0.2f, 11.0f},
};
static const double second_doubles[PARTICLE_CASE_COUNT][6] = {
    {0.5, 1.0, 0.25, 2.0, 0.75, 1.5}, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6},   {1.0, 0.0, 1.0, 0.0, 1.0, 1.0},
    {2.2, 3.3, 0.01, 4.4, 0.9, 7.7},  {0.3, 0.6, 0.9, 1.2, 1.5, 1.8},   {1.5, 0.5, 2.0, 0.125, 0.375, 3.0},
    {0.7, 1.1, 1.3, 1.7, 1.9, 2.3},   {10.0, 0.1, 0.01, 0.001, 1.0e-4, 1.0e5},
};
static const float second_u[PARTICLE_CASE_COUNT][3] = {
    {-64.0f, 63.0f, 0.0f}, {-1.0f, 1.0f, 17.0f}, {33.0f, -33.0f, -5.0f}, {0.0f, 0.0f, 0.0f},
    {63.0f, 63.0f, 63.0f}, {-64.0f, -64.0f, -64.0f}, {7.0f, -12.0f, 40.0f}, {-29.0f, 51.0f, -2.0f},
};
/* rate, rate scale, size, size scale, life, life divisor; then u. */
static const float fixed_floats[PARTICLE_CASE_COUNT][6] = {
    {1.0f, 0.01f, 2.0f, 0.02f, 0.5f, 64.0f}, {0.3f, 0.7f, 1.1f, 0.13f, 2.9f, 3.7f},
    {10.0f, -0.1f, 5.0f, 0.05f, 1.0f, 128.0f}, {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f},
    {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {7.5f, 0.015625f, 3.25f, 0.0078125f, 1.75f, 16.0f},
    {1.0e-3f, 1.0e3f, 2.0e-3f, 3.0e2f, 4.0f, 9.0f}, {2.2f, 0.33f, 4.4f, 0.55f, 6.6f, 7.7f},
};
static const float fixed_u[PARTICLE_CASE_COUNT][3] = {
    {-64.0f, 63.0f, 0.0f}, {-1.0f, 1.0f, 17.0f}, {33.0f, -33.0f, -5.0f}, {0.0f, 0.0f, 0.0f},
    {63.0f, 63.0f, 63.0f}, {-64.0f, -64.0f, -64.0f}, {7.0f, -12.0f, 40.0f}, {-29.0f, 51.0f, -2.0f},
};
#endif
