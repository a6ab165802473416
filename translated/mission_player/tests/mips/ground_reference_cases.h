/* Cases of the terrain following's roll blend, whose stick test is in
 * double, shared by the MIPS reference program and the test that runs the
 * ground routine on the same inputs over flat ground (the roll target 0,
 * the blend weight f 1): float bits, and the limit's double as its high and
 * low words. */
#ifndef GROUND_REFERENCE_CASES_H
#define GROUND_REFERENCE_CASES_H

/* Stick x, the limit (high, low word), the roll, the roll weight before,
 * dt. */
#define ROLL_CASE_COUNT 7
static const unsigned int roll_cases[ROLL_CASE_COUNT][6] = {
    {0x3F000000, 0x3FDFFFFF, 0xFFFD4050, 0x40E00000, 0x3E99999A, 0x3E800000}, /* 0.5 over 0.49999999999 */
    {0x3F000000, 0x3FE00000, 0x00015FD8, 0x40E00000, 0x3E99999A, 0x3E800000}, /* 0.5 under 0.50000000001 */
    {0xBF000000, 0x3FDFFFFF, 0xFFFD4050, 0x40E00000, 0x3E99999A, 0x3E800000}, /* -0.5 over it too */
    {0x3EFFFFFF, 0x3FDFFFFF, 0xFFFD4050, 0x40E00000, 0x3E99999A, 0x3E800000}, /* the float below 0.5 */
    {0x3F000000, 0x3FE00000, 0x00000000, 0xC1A00000, 0x3F7FFFFF, 0x3D088889}, /* at the limit: no more than it */
    {0x7FC00000, 0x3FE00000, 0x00000000, 0x40E00000, 0x3E99999A, 0x3E800000}, /* a NaN stick blends */
    {0x00000000, 0x3FE00000, 0x00000000, 0x3FB33333, 0x00000000, 0x3EAAAAAB}, /* from no weight, dt 1/3 */
};
#endif
