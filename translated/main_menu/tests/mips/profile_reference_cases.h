/* Cases of the profile page's float steps, shared by the MIPS reference
 * program and the tests that run the carousel and the erase confirmation on
 * the same inputs: float bits. The planted constants are the tests'. */
#ifndef MAIN_MENU_PROFILE_REFERENCE_CASES_H
#define MAIN_MENU_PROFILE_REFERENCE_CASES_H

/* A turn's step: progress, speed, time step, the texts' alpha scale. The
 * turn's length 1, its divisor 2, the ease's middle 0.5, top and start 1;
 * the ease's clamp 1, knee 0.5, end 1. */
#define TURN_END 0x3F800000     /* 1 */
#define TURN_DIVISOR 0x40000000 /* 2 */
#define TURN_EASE_HALF 0x3F000000
#define TURN_EASE_TOP 0x3F800000
#define TURN_EASE_START 0x3F800000
#define TURN_CASE_COUNT 9
static const unsigned int turn_cases[TURN_CASE_COUNT][4] = {
    {0x3D4CCCCD, 0x3F000000, 0x3E800000, 0x437F0000}, /* 0.05, 0.5, 0.25, 255 */
    {0x3E99999A, 0x3F000000, 0x3E800000, 0x437F0000}, /* 0.3: to 0.3625 */
    {0x3EE66666, 0x3F000000, 0x3E800000, 0x437F0000}, /* 0.45: past the middle */
    {0x3F333333, 0x3F000000, 0x3DCCCCCD, 0x437F0000}, /* 0.7, step 0.1 */
    {0x3F666666, 0xBF000000, 0x3E800000, 0x437F0000}, /* 0.9 back */
    {0x3E4CCCCD, 0xBF000000, 0x3E800000, 0x437F0000}, /* 0.2 back */
    {0x3F733333, 0x3F800000, 0x3E800000, 0x437F0000}, /* 0.95: the turn ends */
    {0x3C23D70A, 0x3F000000, 0x3C23D70A, 0x4F400000}, /* 0.01: 3.2e9 x e, past 2^31 */
    {0x3F400000, 0x3F000000, 0x3C23D70A, 0x4F000000}, /* 2^31 x e */
};

/* The erase's fades: timer, time step, visibility, the cursor element's
 * alpha, the items' alpha scale. Phase 0 runs up to 4 (the question comes
 * at 4), phase 1 down from 1. The extra line: scale 0.5 over 2 going out,
 * 0.25 over 4 coming in. */
#define ERASE_OUT_TOP 0x40800000 /* 4 */
#define ERASE_OUT_EXTRA_SCALE 0x3F000000
#define ERASE_OUT_EXTRA_DIVISOR 0x40000000
#define ERASE_IN_TOP 0x3F800000 /* 1 */
#define ERASE_IN_EXTRA_SCALE 0x3E800000
#define ERASE_IN_EXTRA_DIVISOR 0x40800000
#define ERASE_CASE_COUNT 7
static const unsigned int erase_cases[ERASE_CASE_COUNT][5] = {
    {0x00000000, 0x3D088889, 0x3F800000, 255, 0x42C80000}, /* 0, 1/30, v 1, 255, 100 */
    {0x3F000000, 0x3E800000, 0x3F400000, 200, 0x433F0000}, /* 0.5, 0.25, 0.75, 200, 191 */
    {0x3FC00000, 0x3CA3D70A, 0x3E4CCCCD, 17, 0x437F0000},  /* 1.5, 0.02, 0.2 */
    {0x3F000000, 0x3E800000, 0x3F800000, 0, 0x4E6E6B28},   /* scale 1e9: past 2^31 going out */
    {0x3F000000, 0x3D088889, 0x4C3EBC20, 255, 0x437F0000}, /* v 5e7: the extra past 2^31 */
    {0x3E800000, 0x3E800000, 0x3F800000, 128, 0x437F0000}, /* coming in: t reaches 0 */
    {0x3F4CCCCD, 0x3C888889, 0x3F19999A, 99, 0x4E26E49C},  /* 0.8, 1/60, 0.6, 7e8 */
};

/* The carousel's places: phase, turn speed. The constants are the
 * placement table of the carousel's tests. */
#define PLACE_TURN_LEAD 0x3E000000       /* 0.125 */
#define PLACE_PHASE_SHIFT 0x3E800000     /* 0.25 */
#define PLACE_SLOT_ANGLE 0x40060A92      /* 2.0943952 */
#define PLACE_DEPTH_BASE 0x3F800000      /* 1 */
#define PLACE_TURN_SCALE 0x40490FDB      /* 3.14159265 */
#define PLACE_X_RADIUS 0x42B40000        /* 90 */
#define PLACE_X_CENTRE 0x41400000        /* 12 */
#define PLACE_Y_RADIUS 0x41F00000        /* 30 */
#define PLACE_Y_CENTRE 0xC2200000        /* -40 */
#define PLACE_DEPTH_TURN 0x40490FDB      /* 3.14159265 */
#define PLACE_DEPTH_RADIUS 0x3EC00000    /* 0.375 */
#define PLACE_X_DEPTH 0x3F400000         /* 0.75 */
#define PLACE_X_DEPTH_DIVISOR 0x3FC00000 /* 1.5 */
#define PLACE_X_SHIFT 0xC1C00000         /* -24 */
#define PLACE_Y_SHIFT 0x41900000         /* 18 */
#define PLACE_SIZE_SCALE 0x3F4CCCCD      /* 0.8 */
#define PLACE_SIZE_DIVISOR 0x3FA00000    /* 1.25 */
#define PLACE_CASE_COUNT 8
static const unsigned int place_cases[PLACE_CASE_COUNT][2] = {
    {0x00000000, 0x00000000}, /* 0, resting */
    {0x3E4CCCCD, 0x00000000}, /* 0.2 */
    {0x3EAAAAAB, 0x00000000}, /* 1/3 */
    {0x3F2AAAAB, 0x00000000}, /* 2/3 */
    {0x3F733333, 0x00000000}, /* 0.95 */
    {0x3F000000, 0x3F800000}, /* 0.5 while turning: less the lead */
    {0x3DCCCCCD, 0x3F800000}, /* 0.1 while turning */
    {0x40A00000, 0x00000000}, /* 5: an angle past a turn, reduced */
};

#endif
