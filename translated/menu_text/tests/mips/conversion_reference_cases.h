/* Cases of the text effects' unsigned conversions, shared by the MIPS
 * reference program and the tests that run the fader and the typewriter box
 * on the same inputs: float bits. */
#ifndef MENU_TEXT_CONVERSION_REFERENCE_CASES_H
#define MENU_TEXT_CONVERSION_REFERENCE_CASES_H

/* A fader's step: the full alpha k3, the level, the brightness. Every
 * product stays below 2^32: past it the processor's conversion is the
 * invalid operation's, not an unsigned value. */
#define FADE_CASE_COUNT 8
static const unsigned int fade_cases[FADE_CASE_COUNT][3] = {
    {0x437F0000, 0x42C80000, 0x3F800000}, /* 255, 100, 1 */
    {0x437F0000, 0x41200000, 0x3F4CCCCD}, /* 255, 10, 0.8 */
    {0x437F0000, 0x40400000, 0x4B371B00}, /* 255, 3, 1.2e7: 3.02e9 and 3.6e7 */
    {0x437F0000, 0x437F0000, 0x4B000000}, /* 255, 255, 2^23: 0 and just below 2^31 */
    {0x437F0000, 0x42FE0000, 0x4B800000}, /* 255, 127, 2^24: exactly 2^31 and 2.13e9 */
    {0x437F0000, 0x437D0000, 0x4B800000}, /* 255, 253, 2^24: 3.4e7 and 4.24e9 */
    {0x437F0000, 0x437E8000, 0x4B800000}, /* 255, 254.5, 2^24: 8.4e6 and 4.27e9 */
    {0x437F0000, 0x42000000, 0x4B64E1C0}, /* 255, 32, 1.5e7: 3.35e9 and 4.8e8 */
};

/* A reveal step: the rate byte, the timer after the step. */
#define REVEAL_CASE_COUNT 6
static const unsigned int reveal_cases[REVEAL_CASE_COUNT][2] = {
    {1, 0x3E800000},   /* 0.25 */
    {3, 0x3FC00000},   /* 1.5 */
    {255, 0x447A0000}, /* 1000 */
    {200, 0x4B000000}, /* 2^23: 1.68e9 */
    {255, 0x4B7FFFFF}, /* just below 2^24: 4.28e9, past 2^32 */
    {128, 0x4B800000}, /* 2^24: exactly 2^31 */
};

#endif
