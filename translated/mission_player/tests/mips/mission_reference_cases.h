/* Cases of the steps of the angle interpolation and the zone test where
 * single and double precision mix, shared by the MIPS reference program and
 * the test that runs the routines on the same inputs: float bits. */
#ifndef MISSION_REFERENCE_CASES_H
#define MISSION_REFERENCE_CASES_H

/* The interpolation of one angle: source, goal, fraction. */
#define BLEND_CASE_COUNT 8
static const unsigned int blend_cases[BLEND_CASE_COUNT][3] = {
    {0x3DCCCCCD, 0xCB7FFFFF, 0x3F000000}, /* 0.1, -16777215, 0.5 */
    {0x42C80000, 0xC2A00000, 0x3F000000}, /* 100, -80, 0.5: the limit */
    {0x41F00000, 0xC2700000, 0x3EAAAAAB}, /* 30, -60, 1/3 */
    {0xC2C80000, 0x42A00000, 0x3F000000}, /* -100, 80, 0.5 */
    {0x4333E666, 0xC1200000, 0x3F400000}, /* 179.9, -10, 0.75 */
    {0x3F800001, 0xB3800001, 0x3F7FFFFF}, /* just over 1, a tiny negative */
    {0x41200000, 0x41F00000, 0x3E4CCCCD}, /* same signs */
    {0xC3330000, 0x43330000, 0x3DCCCCCD}, /* -179, 179, 0.1 */
};

/* The zone test's leaving edge: radius, distance along x (squared by
 * both). */
#define LEAVE_CASE_COUNT 5
static const unsigned int leave_cases[LEAVE_CASE_COUNT][2] = {
    {0x41000000, 0x4109A320}, /* 8, 8.60232544 */
    {0x41000000, 0x4109A321}, /* 8, 8.60232639 */
    {0x3F9E0419, 0x40533333}, /* 1.2345, 3.3 */
    {0x447A0000, 0x447A0052}, /* 1000, 1000.005 */
    {0x447A0000, 0x447A0053} /* 1000, 1000.00507 */
};

/* The interpolation's constants of angle 0 (K0 to K6) and the margin's two
 * words, as the bench plants them. */
static const unsigned int blend_constants[7] = {0x43B40000, 0x43340000, 0x43B40000, 0x4333E666, 0x4333CCCD, 0x43340000, 0x43B40000};
static const unsigned int margin_words[2] = {0x40240000, 0x00089706};
#endif
