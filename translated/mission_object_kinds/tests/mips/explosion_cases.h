/* The constants the explosion reference program and the emplacement tests
 * share: the handler's timer, smoke and debris numbers as the tests plant
 * them, none a power of two so that every division rounds, and the
 * emplacement's position the smoke is thrown around. */
#ifndef EMPLACEMENT_EXPLOSION_CASES_H
#define EMPLACEMENT_EXPLOSION_CASES_H
#define SPREAD_CENTRE 64.0f
#define TIMER_DIVISOR 100.0f
#define TIMER_BASE 0.1
#define SMOKE_SCALE 0.7f
#define SMOKE_XZ_DIVISOR 3.0f
#define SMOKE_Y_DIVISOR 7.0f
#define AT_X 10.0f
#define AT_Y 20.0f
#define AT_Z 30.0f
#define DEBRIS_CENTRE 63.0f
#define SIZE_A 5.0f
#define BASE_A 0.1
#define SIZE_B 6.0f
#define BASE_B 0.2
#define SIZE_C 7.0f
#define BASE_C 0.3
#define BIG_SIZE_A 0.3f
#define BIG_BASE_A 0.4
#define BIG_SIZE_B 9.0f
#define BIG_BASE_B 0.5
#define BIG_SIZE_C 0.11f
#define BIG_BASE_C 0.6
#endif
