/* The mission's frame step cases: the measured ticks and the ticks per
 * second (the time since the last frame is their quotient), then the
 * display period, the rounding fraction and the lower and upper limits as
 * float bits; shared by the reference program and its test. */
#define FRAME_STEP_CASE_COUNT 10
static const unsigned int frame_step_cases[FRAME_STEP_CASE_COUNT][6] = {
    {1, 60, 0x3C888889u, 0x3E800000u, 0x3C088889u, 0x3D888889u},   /* one period exactly */
    {2, 60, 0x3C888889u, 0x3E800000u, 0x3C088889u, 0x3D888889u},   /* two periods */
    {11, 600, 0x3C888889u, 0x3E800000u, 0x3C088889u, 0x3D888889u}, /* a tenth over: down */
    {13, 600, 0x3C888889u, 0x3E800000u, 0x3C088889u, 0x3D888889u}, /* three tenths over: up */
    {5, 240, 0x3C888889u, 0x3E800000u, 0x3C088889u, 0x3D888889u},  /* a quarter over, at the fraction */
    {1, 2, 0x3C888889u, 0x3E800000u, 0x3C088889u, 0x3D888889u},    /* a stall: the upper limit */
    {0, 60, 0x3C888889u, 0x3E800000u, 0x3C088889u, 0x3D888889u},   /* no time: the lower limit */
    {3, 100, 0x3CA3D70Au, 0x3E800000u, 0x3C088889u, 0x3D888889u},  /* a period and a half of 1/50 */
    {7, 1000, 0x3C888889u, 0x3F400000u, 0x3C088889u, 0x3D888889u}, /* a wide fraction keeps more down */
    {1, 3, 0x3C888889u, 0x3E800000u, 0x3C088889u, 0x3F800000u},    /* twenty periods under a high limit */
};

/* The elapsed times the tear-down keeps in whole units, as float bits. */
#define ELAPSED_CASE_COUNT 8
static const unsigned int elapsed_cases[ELAPSED_CASE_COUNT] = {
    0x45BB859Au, /* 6000.7: past the most */
    0x45B9A733u, /* 5940.9: the most, its fraction dropped */
    0x414FD70Au, /* 12.99: toward zero */
    0x45B9A000u, /* 5940 exactly */
    0x00000000u, /* no time */
    0x4F32D05Eu, /* 3e9: past 2^31, the top bit kept */
    0xC0200000u, /* -2.5: a wrap past the most */
    0x4F000000u, /* 2^31 exactly */
};
