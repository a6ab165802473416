/* Cases of the character wheel's frame, shared by the MIPS reference
 * program and the tests that run the frame on the same inputs: float bits.
 * The planted constants are the tests'. */
#ifndef MAIN_MENU_WHEEL_REFERENCE_CASES_H
#define MAIN_MENU_WHEEL_REFERENCE_CASES_H

/* Coasting: the drags are doubles whose quotients round, the least speeds
 * and the snap as floats; a character is one unit, a turn 29. */
#define COAST_BACK_DRAG 0.3
#define COAST_BACK_DIVISOR 1.7
#define COAST_BACK_LEAST 0xBC23D70A  /* -0.01 */
#define COAST_AHEAD_DRAG 0.45
#define COAST_AHEAD_DIVISOR 1.3
#define COAST_AHEAD_LEAST 0x3C23D70A /* 0.01 */
#define COAST_STEP 0x3F800000        /* 1 */
#define COAST_STEP_OFFSET 0x3F000000 /* its centre */
#define COAST_SNAP_SPEED 0.1
#define COAST_SNAP_BELOW 0x3E800000  /* 0.25 */
#define COAST_SNAP_ABOVE 0x3E000000  /* 0.125 */
#define COAST_TURN 0x41E80000        /* 29 */

/* speed, angle, time step */
#define COAST_CASE_COUNT 12
static const unsigned int coast_cases[COAST_CASE_COUNT][3] = {
    {0x3ECCCCCD, 0x40533333, 0x3F800000}, /* 0.4 at 3.3 */
    {0x3DCCCCCD, 0x40533333, 0x3F800000}, /* 0.1: near below, snapped */
    {0x3DCCCCCD, 0x406CCCCD, 0x3F800000}, /* 0.1 at 3.7: too far above */
    {0xBDCCCCCD, 0x40666666, 0x3F800000}, /* -0.1 at 3.6 */
    {0x3C75C28F, 0x4079999A, 0x40000000}, /* 0.015: held at the least */
    {0xBC75C28F, 0x4079999A, 0x40000000}, /* -0.015 */
    {0x3F800000, 0x41E73333, 0x3F800000}, /* 1 at 28.9: past the turn */
    {0xBF800000, 0x3E4CCCCD, 0x3F800000}, /* -1 at 0.2: below zero */
    {0xBED70A3D, 0x4145EB85, 0x3C888889}, /* -0.42 at 12.37, 1/60 */
    {0x3EB33333, 0x40E6B852, 0x3D086595}, /* 0.35 at 7.21, 0.0333 */
    {0x3E570A3D, 0x4145EB85, 0x3C888889}, /* 0.21: a float step would round apart */
    {0xBE947AE1, 0x40E6B852, 0x3C888889}, /* -0.29: likewise backwards */
};

/* The light: the screen's time; the rates, divisor, swings and bases. */
#define LIGHT_TIME_DIVISOR 0x3FD9999A /* 1.7 */
#define LIGHT_RATE 0x4019999A         /* 2.4 */
#define LIGHT_RED_SWING 0x3E99999A    /* 0.3 */
#define LIGHT_GREEN_SWING 0xBF4CCCCD  /* -0.8 */
#define LIGHT_BLUE_SWING 0x3F333333   /* 0.7 */
#define LIGHT_COLOUR_BASE 0x3F000000  /* 0.5 */
#define LIGHT_RANGE_RATE 0x3FC00000   /* 1.5 */
#define LIGHT_RANGE_SWING 0x40800000  /* 4 */
#define LIGHT_RANGE_BASE 0x41500000   /* 13 */
#define LIGHT_CASE_COUNT 6
static const unsigned int light_cases[LIGHT_CASE_COUNT] = {
    0x00000000, /* 0 */
    0x3E800000, /* 0.25 */
    0x3FC00000, /* 1.5 */
    0x40600000, /* 3.5 */
    0x40E6B852, /* 7.21 */
    0x42C80000, /* 100: reduced by many half turns */
};

#endif
