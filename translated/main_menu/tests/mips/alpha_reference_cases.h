/* Cases of the level bar's and the slot texts' float steps, shared by the
 * MIPS reference program and the tests that run the routines on the same
 * inputs: float bits. */
#ifndef MAIN_MENU_ALPHA_REFERENCE_CASES_H
#define MAIN_MENU_ALPHA_REFERENCE_CASES_H

/* The sine's series the tests plant for the game's sine and cosine (fitted
 * over the quarter turn), the reference's too. */
#define SERIES_P1 (-0.16666657318030556)
#define SERIES_P2 0.008333021870152856
#define SERIES_P3 (-0.00019806901587969688)
#define SERIES_P4 2.600613712191902e-06

/* An alpha: the image's multiplier, the fade. Products stay below 2^32. */
#define ALPHA_CASE_COUNT 8
static const unsigned int alpha_cases[ALPHA_CASE_COUNT][2] = {
    {0x437F0000, 0x00000000}, /* 255, 0 */
    {0x437F0000, 0x3E800000}, /* 255, 0.25 */
    {0x437F0000, 0x3F000000}, /* 255, 0.5 */
    {0x437F0000, 0x3F800000}, /* 255, 1 */
    {0x43480000, 0x3F4CCCCD}, /* 200, 0.8 */
    {0x437F0000, 0x4B371B00}, /* 255, 1.2e7: 3.06e9, past 2^31 */
    {0x43000000, 0x4B800000}, /* 128, 2^24: exactly 2^31 */
    {0x437F0000, 0x4AFFFFFE}, /* 255, just below 2^23: just below 2^31 */
};

/* The bar's x scale: the level byte, the levels that fill the bar. */
#define SCALE_CASE_COUNT 5
static const unsigned int scale_cases[SCALE_CASE_COUNT][2] = {
    {0, 0x41000000},   /* 0 / 8 */
    {1, 0x41000000},   /* 1 / 8 */
    {3, 0x40400000},   /* 3 / 3 */
    {7, 0x40400000},   /* 7 / 3 */
    {255, 0x41200000}, /* 255 / 10 */
};

#endif
