/* Cases of the sprite particles' and the random impacts' transcriptions, shared by the MIPS
 * reference program and the test that runs the handlers on the same inputs:
 * float bits and plain words. */
#ifndef EFFECT_TASKS_REFERENCE_CASES_H
#define EFFECT_TASKS_REFERENCE_CASES_H

/* The size of a flash or a fading sprite: random byte, scale, size scale,
 * divisor, base. */
#define SIZE_CASE_COUNT 6
static const unsigned int size_cases[SIZE_CASE_COUNT][5] = {
    {0x00, 0x3F800000, 0x40000000, 0x43800000, 0x3F000000},
    {0x7F, 0x3F800000, 0x40000000, 0x43800000, 0x3F000000},
    {0xFF, 0x3F800000, 0x40000000, 0x43800000, 0x3F000000},
    {0x00, 0x40490FDB, 0x3FC00000, 0x43000000, 0x3E800000},
    {0x7F, 0x3DCCCCCD, 0x3FC00000, 0x43000000, 0x3E800000},
    {0xFF, 0x447A0000, 0x3F8CCCCD, 0x42C80000, 0x3EAAAAAB},
};

/* A puff's size and growth: random byte, size scale, growth target, the
 * double base's high and low words, spread, spread centre, growth scale. */
#define PUFF_CASE_COUNT 6
static const unsigned int puff_cases[PUFF_CASE_COUNT][8] = {
    {0x00, 0x3F800000, 0x40000000, 0x3FF00000, 0x00000000, 0x3C800000, 0x42800000, 0x40400000},
    {0x7F, 0x3F800000, 0x40000000, 0x3FF00000, 0x00000000, 0x3C800000, 0x42800000, 0x40400000},
    {0xFF, 0x3F800000, 0x40000000, 0x3FF00000, 0x00000000, 0x3C800000, 0x42800000, 0x40400000},
    {0x00, 0x40490FDB, 0x3DCCCCCD, 0x3FB99999, 0x9999999A, 0x3DCCCCCD, 0x42820000, 0x3FAAAAAB},
    {0x7F, 0x3EAAAAAB, 0x41200000, 0x3FB99999, 0x9999999A, 0x3DCCCCCD, 0x42820000, 0x3FAAAAAB},
    {0xFF, 0x447A0000, 0x3F000000, 0x400921FB, 0x54442D18, 0x3A83126F, 0x3F000000, 0x3F800000},
};

/* The coloured puff's alpha and its byte: start alpha, time alive. */
#define ALPHA_CASE_COUNT 8
static const unsigned int alpha_cases[ALPHA_CASE_COUNT][2] = {
    {0x437F0000, 0x00000000}, /* 255 */
    {0x437EFD71, 0x00000000}, /* 254.99 */
    {0x3F400000, 0x00000000}, /* 0.75 */
    {0x43480000, 0x3E4CCCCD}, /* 200 at 0.2 */
    {0x4F000000, 0x00000000}, /* 2^31 */
    {0x4F32D05E, 0x00000000}, /* 3e9 */
    {0x4F7FFFFF, 0x00000000}, /* just below 2^32 */
    {0x43480000, 0x3F000000}, /* 200 at 0.5: 0 */
};

/* The next random impact's due time: random byte, centre, scale, the
 * candidate count, its divisor, the double base's high and low words, the
 * clock. */
#define DUE_CASE_COUNT 5
static const unsigned int due_cases[DUE_CASE_COUNT][8] = {
    {0x00, 0x42800000, 0x3E000000, 1, 0x40400000, 0x3FF80000, 0x00000000, 0x42F6E979}, /* 123.456 */
    {0x7F, 0x42800000, 0x3E000000, 3, 0x40400000, 0x3FF80000, 0x00000000, 0x42F6E979},
    {0x40, 0x42800000, 0x3E000000, 7, 0x40400000, 0x3FF80000, 0x00000000, 0x3DCCCCCD}, /* 0.1 */
    {0x13, 0x42810000, 0x3DCCCCCD, 2, 0x3FAAAAAB, 0x3FB99999, 0x9999999A, 0x461C4000}, /* 10000 */
    {0x6A, 0x42800000, 0x3F19999A, 5, 0x40400000, 0x400921FB, 0x54442D18, 0x4479FFFF}, /* 999.99994 */
};

/* A target spark's size: random byte, scale, centre, the double base's high
 * and low words, base size. */
#define SPARK_CASE_COUNT 5
static const unsigned int spark_cases[SPARK_CASE_COUNT][6] = {
    {0x00, 0x3D000000, 0x42800000, 0x3FF40000, 0x00000000, 0x40000000},
    {0x7F, 0x3D000000, 0x42800000, 0x3FF40000, 0x00000000, 0x40000000},
    {0x40, 0x3DCCCCCD, 0x42810000, 0x3FB99999, 0x9999999A, 0x3EAAAAAB},
    {0x13, 0x40490FDB, 0x42000000, 0x400921FB, 0x54442D18, 0x3F8CCCCD},
    {0x6A, 0x3A83126F, 0x42C80000, 0x3FE55555, 0x55555555, 0x447A0000},
};

#endif
