/* Products of a time and its scale that the mission music turns into a
 * duration, shared by the MIPS reference program and the test that runs
 * the fade-out on the same inputs: float bits, below, at and above 2^31.
 * Products the conversion cannot hold (2^32 and more, below -2^31, not a
 * number) are left out: the processor's answer for them is not the
 * runtime's. */
#ifndef DURATION_CASES_H
#define DURATION_CASES_H

#define DURATION_CASE_COUNT 10
static const unsigned int duration_cases[DURATION_CASE_COUNT] = {
    0x00000000, /* 0 */
    0x3FC00000, /* 1.5 */
    0x477FFFE6, /* 65535.9 */
    0x47800040, /* 65536.5: past 16 bits */
    0x4EFFFFFF, /* 2147483520: the last float below 2^31 */
    0x4F000000, /* 2147483648: 2^31 itself */
    0x4F000001, /* 2147483904 */
    0x4F7FFFFF, /* 4294967040: the last float below 2^32 */
    0xBFC00000, /* -1.5 */
    0x4E800000, /* 2^30 */
};

#endif
