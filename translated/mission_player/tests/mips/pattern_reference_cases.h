/* Cases of the vibration patterns' duration lists, shared by the MIPS
 * reference program and the test that builds the patterns from the same
 * inputs: the base duration (a u16), the multiplier's float bits and the
 * count. Every value of a list stays below 2^32; several reach 2^31 and
 * above, where the conversion to unsigned subtracts the limit. */
#ifndef PATTERN_REFERENCE_CASES_H
#define PATTERN_REFERENCE_CASES_H

#define PATTERN_CASE_COUNT 7
static const unsigned int pattern_cases[PATTERN_CASE_COUNT][3] = {
    {1000, 0x400C28F6, 20},  /* x 2.19: the twentieth at 2940616192 */
    {65535, 0x40000000, 16}, /* x 2: the last 32767 x 2^16, just below 2^31 */
    {65535, 0x3FE00000, 20}, /* x 1.75: the twentieth at 2717667328 */
    {1, 0x4F000000, 2},      /* x 2^31: exactly the limit */
    {1, 0x4F000001, 2},      /* the float above it */
    {1, 0x4F7FFFFF, 2},      /* the largest float below 2^32 */
    {250, 0x3F400000, 20},   /* x 0.75: down to fractions, truncated */
};
#endif
