/* Cases of the weapon slots' float-to-byte and float-to-u16 stores, shared
 * by the MIPS reference program and the tests that run the routines on the
 * same inputs: float bits and plain words. */
#ifndef WEAPON_BYTES_CASES_H
#define WEAPON_BYTES_CASES_H

/* The lock-on gauge while arming: time left, gauge per time. */
#define GAUGE_CASE_COUNT 7
static const unsigned int gauge_cases[GAUGE_CASE_COUNT][2] = {
    {0x3EC00000, 0x42C80000},
    {0x3DCCCCCD, 0x43A6A666},
    {0x3F000000, 0x43960000},
    {0x3E800000, 0xC3480000},
    {0x3A83126F, 0x3F800000},
    {0x3E99999A, 0x439E5556},
    {0x3E000000, 0x443DF99A},
};

/* Aiming mark A's alpha in a running mode: base, divisor, scale, the
 * gauge (a plain byte) and the alpha scale. */
#define ALPHA_CASE_COUNT 6
static const unsigned int alpha_cases[ALPHA_CASE_COUNT][5] = {
    {0x42F00000, 0x40000000, 0x3FA00000, 100, 0x3F800000},
    {0x42700000, 0x40800000, 0x3FC00000, 7, 0x3F400000},
    {0x43960000, 0x3F800000, 0x3F800000, 0, 0x3F800000},
    {0x41200000, 0x3F800000, 0x3F800000, 200, 0x3F800000},
    {0x437FE666, 0x49742400, 0x3F800000, 0, 0x3F7FBE77},
    {0x42C80000, 0x40400000, 0x40200000, 1, 0x3F000000},
};

/* The charge sound's pitch value: the pitch and its scale. */
#define PITCH_CASE_COUNT 6
static const unsigned int pitch_cases[PITCH_CASE_COUNT][2] = {
    {0x3F000000, 0x447A0000},
    {0x3F300000, 0x447A0000},
    {0x428C0000, 0x447A0000},
    {0xBC23D70A, 0x447A0000},
    {0x428311EC, 0x447A0000},
    {0x3F800000, 0x477FFFE6},
};

#endif
