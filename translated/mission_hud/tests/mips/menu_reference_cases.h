/* Cases of the mission menu's conversions, shared by the MIPS reference
 * program and the test that runs the routines on the same inputs: plain
 * words and float bits. */
#ifndef MENU_REFERENCE_CASES_H
#define MENU_REFERENCE_CASES_H

/* A slider's move: level byte, frame time, rate, most, 0 left / 1 right. */
#define SLIDER_CASE_COUNT 8
static const unsigned int slider_cases[SLIDER_CASE_COUNT][5] = {
    {100, 0x3E800000, 0x42200000, 0x42FE0000, 0}, /* 0.25 s at 40: 90 */
    {100, 0x3C4B295F, 0x42200000, 0x42FE0000, 0}, /* 0.0124 s: 99.504 */
    {5, 0x3F800000, 0x42200000, 0x42FE0000, 0},   /* below 0: 0 */
    {0, 0x3C888889, 0x42200000, 0x42FE0000, 0},   /* at 0 already */
    {100, 0x3C7AE148, 0x42800000, 0x42FE0000, 1}, /* 0.0153 s at 64: 100.979 */
    {126, 0x3C23D70A, 0x42C80000, 0x42FF0000, 1}, /* to 127, under a most of 127.5 */
    {120, 0x3F800000, 0x42800000, 0x42FE0000, 1}, /* clamped to 127 */
    {40, 0x3C088889, 0x42800000, 0x42FE0000, 1},  /* 1/120 s at 64: stays 40 */
};

/* The backdrop's alpha: fade, most, scale. */
#define ALPHA_CASE_COUNT 6
static const unsigned int alpha_cases[ALPHA_CASE_COUNT][3] = {
    {0x3E800000, 0x3F800000, 0x43480000}, /* 0.25: 100 */
    {0x3F400000, 0x3F800000, 0x43480000}, /* held at the most: 200 */
    {0x3DCCCCCD, 0x3F800000, 0x437F0000}, /* 0.1 x 2 x 255: 51.0000008 */
    {0x3E19999A, 0x3F800000, 0x437F0000}, /* 0.15 x 2 x 255 */
    {0x00000000, 0x3F800000, 0x437F0000}, /* 0 */
    {0x3F000000, 0x3F666666, 0x437F0000}, /* most 0.9: 229.5 */
};

#endif
