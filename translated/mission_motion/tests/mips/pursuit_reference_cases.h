/* Cases of pursuit flight's contact hit, shared by the MIPS reference
 * program and the test that flies the same contacts: the float bits of the
 * hit base, of the model's bounds word (25, the squared radius of the
 * sphere the nose meets) and of the hit scale. Their products fall in
 * range, just below and at 2^16 (the amount keeps the low 16 bits), far
 * above it and at and above 2^31 (the conversion's other path), and below
 * one. */
#ifndef PURSUIT_REFERENCE_CASES_H
#define PURSUIT_REFERENCE_CASES_H

enum { HC_BASE, HC_BOUNDS, HC_SCALE, HC_FIELDS };

#define HIT_CASE_COUNT 7
static const unsigned int hit_cases[HIT_CASE_COUNT][HC_FIELDS] = {
    /* 75 x 3 = 225 */
    {0x42C80000, 0x41C80000, 0x40400000},
    /* 100 x 655.3575 = 65535.75: the largest amount */
    {0x42FA0000, 0x41C80000, 0x4423D6E1},
    /* 100 x 655.36 = 65536: wraps to 0 */
    {0x42FA0000, 0x41C80000, 0x4423D70A},
    /* 100 x 700.007 = 70000.7: its low 16 bits */
    {0x42FA0000, 0x41C80000, 0x442F0072},
    /* 100 x (2^24 + 2), below 2^31 */
    {0x42FA0000, 0x41C80000, 0x4B800001},
    /* 100 x (2^25 + 4), above 2^31 */
    {0x42FA0000, 0x41C80000, 0x4C000001},
    /* 0.75 x 1 = 0.75: no amount */
    {0x41CE0000, 0x41C80000, 0x3F800000},
};

#endif
