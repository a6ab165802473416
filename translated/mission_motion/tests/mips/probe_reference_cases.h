/* Cases of the probe grid's estimators, shared by the MIPS reference program
 * and the test that runs the routines on the same inputs: the routine (0 the
 * level probes', 1 the lower probes'), the probe number, the float bits of
 * the byte scale K, the probe length L, the hit distance d, the normal's z
 * and x (each below 2^-12, where the arcsine is its argument), the arcsine
 * divisor and the vertical base, the probe's up to three averaging weights
 * in the order its writes use them, and the grid before: the cells whose bit
 * is set in the mask hold 0xFF, cell i of the others (base + 29 i) mod 256.
 * Between them the cases give cell values in range, at 255.x, at 256 and
 * above (the side distances beyond L, and averages of 1.5 and more), and
 * averages that round down. */
#ifndef PROBE_REFERENCE_CASES_H
#define PROBE_REFERENCE_CASES_H

enum { PC_ROUTINE, PC_PROBE, PC_K, PC_L, PC_D, PC_NZ, PC_NX, PC_VA, PC_VB, PC_W0, PC_W1, PC_W2, PC_MASK, PC_BASE,
       PC_FIELDS };

#define PROBE_CASE_COUNT 14
static const unsigned int probe_cases[PROBE_CASE_COUNT][PC_FIELDS] = {
    /* level, ahead: all clear around it; a tilt up and to the side. */
    {0, 0, 0x437F0000, 0x42C80000, 0x42480000, 0x39000000, 0x38800000, 0x3A000000, 0x3F000000,
     0x3F000000, 0x3F400000, 0, 0x1FFFFF, 0},
    /* level, ahead: cells 4 and 16 measured, so 7 and 13 are averages. */
    {0, 0, 0x437F0000, 0x42C80000, 0x42480000, 0xB8800000, 0x39000000, 0x3A000000, 0x3F000000,
     0x3F000000, 0x3F400000, 0, 0x000000, 17},
    /* level, ahead: the side spread far beyond L (cells past 256 wrap). */
    {0, 0, 0x437F0000, 0x41200000, 0x40A00000, 0x00000000, 0x39700000, 0x38800000, 0x3F000000,
     0x3FC00000, 0x40000000, 0, 0x1FFFFF, 3},
    /* level, ahead: K a hair above 255 at the full length: 255.x. */
    {0, 0, 0x437F0100, 0x42C80000, 0x42C80000, 0x39000000, 0x00000000, 0x3A000000, 0x3F800000,
     0x3F000000, 0x3F000000, 0, 0x1FFFFF, 0},
    /* level, left: corners clear, cell 10 clear. */
    {0, 1, 0x437F0000, 0x42C80000, 0x42200000, 0x38800000, 0xB8800000, 0x3A000000, 0x3F000000,
     0x3F100000, 0x3F200000, 0x3F300000, 0x1FFFFF, 0},
    /* level, left: everything measured: averages into 7, 6 and 8. */
    {0, 1, 0x437F0000, 0x42C80000, 0x42200000, 0x38800000, 0xB8800000, 0x3A000000, 0x3F000000,
     0x3F100000, 0x3F200000, 0x3F300000, 0x000000, 200},
    /* level, left: averages of 1.5 and more wrap. */
    {0, 1, 0x437F0000, 0x42C80000, 0x42200000, 0x00000000, 0x39600000, 0x3A000000, 0x3F000000,
     0x3FC00000, 0x3FE00000, 0x40000000, 0x000410, 250},
    /* level, right: corners clear. */
    {0, 2, 0x437F0000, 0x42C80000, 0x42700000, 0xB9000000, 0x38800000, 0x3A000000, 0x3F000000,
     0x3F080000, 0x3F180000, 0x3F280000, 0x1FFFFF, 0},
    /* level, right: everything measured; a tilt that takes dd below 0. */
    {0, 2, 0x437F0000, 0x42C80000, 0x42700000, 0xB97FFFFF, 0x38800000, 0x3A000000, 0x3F000000,
     0x3F080000, 0x3F180000, 0x3F280000, 0x000000, 91},
    /* lower, ahead. */
    {1, 0, 0x437F0000, 0x42C80000, 0x42480000, 0x39000000, 0x38800000, 0x3A000000, 0x3F000000,
     0, 0, 0, 0x1FFFFF, 0},
    /* lower, left: cell 10 clear. */
    {1, 1, 0x437F0000, 0x42C80000, 0x42200000, 0x38800000, 0xB8800000, 0x3A000000, 0x3F000000,
     0x3F100000, 0x3F200000, 0, 0x1FFFFF, 0},
    /* lower, left: cell 10 measured: averages into 7 and 8. */
    {1, 1, 0x437F0000, 0x42C80000, 0x42200000, 0x38800000, 0xB8800000, 0x3A000000, 0x3F000000,
     0x3FC00000, 0x3F200000, 0, 0x000000, 77},
    /* lower, right: cell 10 clear, the side beyond L. */
    {1, 2, 0x437F0000, 0x41200000, 0x40A00000, 0x00000000, 0xB9700000, 0x38800000, 0x3F000000,
     0x3F080000, 0x3F180000, 0, 0x1FFFFF, 0},
    /* lower, right: cell 10 measured. */
    {1, 2, 0x437F0000, 0x42C80000, 0x42700000, 0xB9000000, 0x38800000, 0x3A000000, 0x3F000000,
     0x40000000, 0x3F180000, 0, 0x000000, 140},
};

#endif
