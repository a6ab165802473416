/* Cases of the marker map's and the ranking table's float steps, shared by
 * the MIPS reference program and the tests that run the two views on the
 * same inputs: float bits. The planted constants are the tests'. */
#ifndef MAIN_MENU_MARKER_REFERENCE_CASES_H
#define MAIN_MENU_MARKER_REFERENCE_CASES_H

/* A fading frame of the markers: visibility, the line's alpha and scale,
 * the square's alpha and scale. */
#define MARKER_CASE_COUNT 7
static const unsigned int marker_cases[MARKER_CASE_COUNT][5] = {
    {0x3A83126F, 0x40000000, 0x42C80000, 0x3FC00000, 0x43160000}, /* 0.001: 2, 100, 1.5, 150 */
    {0x3E4CCCCD, 0x40000000, 0x42C80000, 0x3FC00000, 0x43160000}, /* 0.2 */
    {0x3EE66666, 0x40000000, 0x42C80000, 0x3FC00000, 0x43160000}, /* 0.45 */
    {0x3F19999A, 0x40000000, 0x42C80000, 0x3FC00000, 0x43160000}, /* 0.6: past the knee */
    {0x3F666666, 0x42C80000, 0x4BE4E1C0, 0x3F800000, 0x4B371B00}, /* 0.9: 100 x 3e7, past 2^31 */
    {0x3FA66666, 0x3F800000, 0x437F0000, 0x3F000000, 0x437F0000}, /* 1.3: the ease's clamp */
    {0x3F333333, 0x3F4CCCCD, 0x437F0000, 0x3DCCCCCD, 0x4F000000}, /* 0.7: 0.1 x 2^31 */
};

/* The ranking page: the screen's time and the visibility. The names pulse
 * with the wave 3 over 5 rows and the period 2, half 0.5, one 1 and the
 * floor 96 from the colour at PULSE_RED..; the marker beats with the period
 * 0.25, the swing 60 and the base 180 over 0.75, at the show's brightness
 * 0.75. (A NaN time is no case: qemu's conversion of a NaN is not the
 * console's.) */
#define PULSE_WAVE 0x40400000
#define PULSE_ROWS 0x40A00000
#define PULSE_PERIOD 0x40000000
#define PULSE_HALF 0x3F000000
#define PULSE_ONE 0x3F800000
#define PULSE_FLOOR 0x42C00000
#define PULSE_RED 200
#define PULSE_GREEN 100
#define PULSE_BLUE 50
#define BEAT_PERIOD 0x3E800000
#define BEAT_SWING 0x42700000
#define BEAT_BASE 0x43340000
#define BEAT_DIVISOR 0x3F400000
#define SHOW_BRIGHTNESS 0x3F400000
#define RANKING_CASE_COUNT 6
static const unsigned int ranking_cases[RANKING_CASE_COUNT][2] = {
    {0x00000000, 0x3F800000}, /* time 0, v 1 */
    {0x3E99999A, 0x3F000000}, /* 0.3, 0.5 */
    {0x3FC00000, 0x3F000000}, /* 1.5 */
    {0x402CCCCD, 0x3F800000}, /* 2.7 */
    {0x40A33333, 0x4B371B00}, /* 5.1, v 1.2e7: past 2^31 */
    {0x411B3333, 0x3E99999A}, /* 9.7, 0.3 */
};

#endif
