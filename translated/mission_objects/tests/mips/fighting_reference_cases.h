/* The cases of the fighting objects' reference program, shared with its
 * test: the constants the test plants and the inputs of each case. C, for
 * the cross compiler and the host alike. */
#ifndef FIGHTING_REFERENCE_CASES_H
#define FIGHTING_REFERENCE_CASES_H

/* The weapon set-up's scale, spread limit and spread scale. */
#define WEAPON_SCALE 10.0f
#define WEAPON_SPREAD_LIMIT 12.0f
#define WEAPON_SPREAD_SCALE 10.0f

/* range, speed, spread: products inside 16 bits, at +-2^15 and past it,
 * negative, and a spread above its limit. */
#define SETUP_CASE_COUNT 6
static const float setup_cases[SETUP_CASE_COUNT][3] = {
    {100.0f, 25.5f, 3.3f},
    {3276.8f, -3276.8f, 12.7f},
    {6553.5f, 3276.7f, -20.0f},
    {-5.55f, -0.05f, 100.0f},
    {100000.0f, -100000.0f, -12.85f},
    {0.09f, 3276.75f, 11.99f},
};

/* The first selection's delay: the seed before the draw, and the step. */
#define DELAY_STEP 0.1f
#define DELAY_CASE_COUNT 5
static const unsigned int delay_seeds[DELAY_CASE_COUNT] = {0u, 1u, 0x12345678u, 0xA8351D63u, 0xFFFFFFFFu};

/* The random pick of a name list: the seed, and the number of entries. */
#define PICK_CASE_COUNT 6
static const unsigned int pick_cases[PICK_CASE_COUNT][2] = {
    {0x00000001u, 3}, {0x12345678u, 3}, {0xCAFEF00Du, 7}, {0x0BADBEEFu, 7}, {0x7FFFFFFFu, 9}, {0xFFFFFFFFu, 1},
};

/* The jitter of a burst shot: the seed, then burst time, count and jitter;
 * the draw's centre is JITTER_CENTRE. */
#define JITTER_CENTRE 64.0f
#define JITTER_CASE_COUNT 6
static const unsigned int jitter_seeds[JITTER_CASE_COUNT] = {0x00000001u, 0x12345678u, 0xCAFEF00Du, 0x0BADBEEFu, 0x7FFFFFFFu, 0x31415926u};
static const float jitter_cases[JITTER_CASE_COUNT][3] = {
    {1.0f, 3.0f, 2.0f}, {0.7f, 7.0f, 0.3f}, {2.5f, 1.0f, -1.5f}, {1e-3f, 2.0f, 1e4f}, {0.1f, 3.0f, 1e-7f}, {3.0f, 5.0f, 0.61f},
};

/* The spread of a 7-bit draw: the seed, then centre, scale and second
 * scale (0: one factor), and the double base. The divided form with one
 * scale; the multiplied form with one or two. Bases and scales whose sum
 * and quotient round differently in single and double precision. */
#define SPREAD_CASE_COUNT 8
static const unsigned int spread_seeds[SPREAD_CASE_COUNT] = {
    0x00000001u, 0x12345678u, 0xCAFEF00Du, 0x0BADBEEFu, 0x7FFFFFFFu, 0x31415926u, 0x27182818u, 0xFFFFFFFFu};
static const float spread_scales[SPREAD_CASE_COUNT][3] = {
    {64.0f, 7.0f, 0.0f},  {64.0f, 3.0f, 0.0f},     {0.0f, 0.3f, 0.0f},  {127.0f, 1e-3f, 0.0f},
    {64.0f, 0.1f, 0.0f},  {10.25f, 1.7f, 0.0f},    {64.0f, 0.3f, 0.7f}, {100.0f, 1e-2f, 3.3f},
};
static const double spread_bases[SPREAD_CASE_COUNT] = {1.0 / 3.0, 1.0 / 3.0, 2.5, 1e-9, 0.7, 16777216.5, 0.2, 3.0e-8};
/* Which of the cases divide; the rest multiply. */
static const int spread_divides[SPREAD_CASE_COUNT] = {1, 1, 1, 1, 0, 0, 0, 0};

#endif
