/* Cases of the menu panel's frame, shared by the MIPS reference program and
 * the test that runs the frame on the same inputs: float bits. */
#ifndef MAIN_MENU_PANEL_REFERENCE_CASES_H
#define MAIN_MENU_PANEL_REFERENCE_CASES_H

/* The pulse's sine input across one period and what the game's sine
 * answers for it (the test checks the answer before it compares). */
#define SINE_CASE_COUNT 8
static const unsigned int sine_cases[SINE_CASE_COUNT][2] = {
    {0x00000000, 0x00000000}, /* 0 */
    {0x3F4CCCCD, 0x3F37A4A6}, /* 0.8 */
    {0x3FC00000, 0x3F7F5BF9}, /* 1.5 */
    {0x40133333, 0x3F3EE68A}, /* 2.3 */
    {0x404CCCCD, 0xBD6F19C7}, /* 3.2 */
    {0x40800000, 0xBF41BDCF}, /* 4 */
    {0x40966666, 0xBF7FFB2F}, /* 4.7 */
    {0x40B00000, 0xBF349E4A}, /* 5.5 */
};

/* The panel's fade. */
#define FADE_COUNT 4
static const unsigned int fades[FADE_COUNT] = {0x00000000, 0x3E800000, 0x3F000000, 0x3F800000};

/* The planted constants: the title colour, the three swings, the alpha
 * scale, the cursor shadow's scale and divisor, the title shadow's scale. */
#define TITLE_R 10
#define TITLE_G 200
#define TITLE_B 250
#define RED_SWING 0x41A00000    /* 20 */
#define GREEN_SWING 0x41F00000  /* 30 */
#define BLUE_SWING 0x42200000   /* 40 */
#define ALPHA_SCALE 0x437F0000  /* 255 */
#define CURSOR_SHADOW 0x3F000000 /* 0.5 */
#define CURSOR_DIVISOR 0x3F800000 /* 1 */
#define TITLE_SHADOW 0x42C80000 /* 100 */
/* The page-8 picture's tint: scale × (one − ease(f) ÷ divisor). */
#define TINT_SCALE 0x437F0000   /* 255 */
#define TINT_ONE 0x3F800000     /* 1 */
#define TINT_DIVISOR 0x3FA00000 /* 1.25 */

#endif
