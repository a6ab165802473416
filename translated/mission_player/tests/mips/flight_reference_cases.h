/* Cases of the flight's steps where single and double precision mix,
 * shared by the MIPS reference program and the test that flies the object
 * on the same inputs: float bits. The banks are what the flight measures on
 * the test's rolled orientations with the bench's arcsine; the test checks
 * them before it compares. */
#ifndef FLIGHT_REFERENCE_CASES_H
#define FLIGHT_REFERENCE_CASES_H

/* The response curve: the raw stick (dead zone 0.1). */
#define SQUARE_CASE_COUNT 5
static const unsigned int square_cases[SQUARE_CASE_COUNT] = {
    0x3EB33333, /* 0.35 */
    0x3DCCCCCE, /* one ulp above the dead zone */
    0x3F7FF972, /* 0.9999 */
    0x3DFCD680, /* 0.123456 */
    0x3F19999A, /* 0.6 */
};

/* The pitch compensation of a banked turn: the roll of the orientation in
 * degrees, its measured bank, the raw stick x, dt (linear stick, every
 * multiplier 1, bank limit 45). */
#define COMPENSATION_CASE_COUNT 4
static const unsigned int compensation_cases[COMPENSATION_CASE_COUNT][4] = {
    {30, 0xC1EFFE68, 0xBF19999A, 0x3D088889}, /* 30 degrees, x -0.6, dt 1/30 */
    {50, 0xC2480F12, 0xBF19999A, 0x3D088889}, /* past the limit */
    {20, 0xC19FFFFA, 0xBEB33333, 0x3F000000}, /* x -0.35, dt 0.5 */
    {40, 0xC21FF0EF, 0xBF7FF972, 0x3D088889}, /* x -0.9999 */
};

/* The bank limit: the roll, its measured bank, the raw stick x (outward),
 * dt. */
#define LIMIT_CASE_COUNT 3
static const unsigned int limit_cases[LIMIT_CASE_COUNT][4] = {
    {50, 0xC2480F12, 0xBF19999A, 0x3D088889},
    {47, 0xC23C1ED5, 0xBEB33333, 0x3F000000},
    {60, 0xC27000CD, 0xBF7FF972, 0x3D088889},
};

/* The constants as the bench plants them: the dead zone, the bank limit,
 * the yaw at the limit, the compensation's double (high, low word). */
static const unsigned int flight_constants[5] = {0x3DCCCCCD, 0x42340000, 0x3E800000, 0x3FD33333, 0x33333333};
#endif
