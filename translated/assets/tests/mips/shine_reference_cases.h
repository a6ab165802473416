/* Cases of the shine transcriptions, shared by the MIPS reference program
 * and the test that runs the routines on the same inputs: a mesh of three-
 * and four-vertex polygons, the matrices and eyes it is seen with, the
 * game-image constants (float bits) and the speed cases. */
#ifndef SHINE_REFERENCE_CASES_H
#define SHINE_REFERENCE_CASES_H

/* Vertices and normals: three s16 each. */
#define SHINE_VERTEX_COUNT 18
static const short shine_vertices[SHINE_VERTEX_COUNT][3] = {
    {-120, 40, 300}, {95, -60, 210},  {17, 250, -33},  {-300, -7, 12},  {64, 64, 64},    {1000, -900, 5},
    {-2, 3, -4},     {700, 20, -650}, {-45, -310, 99}, {12, 18, 1500},  {-800, 400, 220}, {333, -111, -999},
    {5, 5, 5},       {-64, 128, -256}, {900, 901, 902}, {-1, -1, 2000}, {250, -250, 250},  {-17, 60, -140},
};
#define SHINE_NORMAL_COUNT 18
static const short shine_normals[SHINE_NORMAL_COUNT][3] = {
    {0, 1, 0},  {3, 4, 0},   {-2, 7, 1}, {5, -1, -3}, {0, 0, -9}, {11, 2, 6},  {-1, -1, -1}, {4, -8, 2}, {1, 0, 0},
    {0, -3, 0}, {2, 2, -2},  {-6, 1, 4}, {7, 7, 1},   {0, 5, 5},  {-3, -9, 2}, {8, -1, 0},   {1, 2, 3},  {-9, 4, -2},
};

/* Polygons: the corner count, then {vertex, normal} for each corner.
 * Vertex 17 and normal 17 take the cache slots of vertex 1 and normal 1;
 * the last polygon brings vertex 1 back after 17 and 17 after 1. */
#define SHINE_POLYGON_COUNT 7
static const unsigned short shine_polygons[SHINE_POLYGON_COUNT][9] = {
    {3, 0, 0, 1, 1, 2, 2},
    {4, 3, 3, 4, 4, 5, 5, 6, 6},
    {3, 7, 7, 8, 0, 9, 1},
    {4, 10, 2, 11, 3, 0, 4, 1, 5},
    {3, 2, 6, 5, 7, 8, 1},
    {3, 17, 17, 0, 1, 2, 2},
    {4, 1, 1, 17, 3, 1, 17, 5, 0},
};

/* Matrices: three rotation rows, then the translation row. */
#define SHINE_MATRIX_COUNT 3
static const unsigned int shine_matrices[SHINE_MATRIX_COUNT][12] = {
    {0x3F800000, 0, 0, 0, 0x3F800000, 0, 0, 0, 0x3F800000, 0, 0, 0},
    /* Nearly a rotation, at (40, -8, 12). */
    {0x3F53554D, 0x3E72A2C1, 0xBF0A5AC5, 0x00000000, 0x3F7489C6, 0x3E974CFF, 0x3F10CB1C, 0xBE5B1D1A, 0x3F4A63BE,
     0x42200000, 0xC1000000, 0x41400000},
    /* A scaled, sheared frame far from the origin. */
    {0x40000000, 0x3F000000, 0x00000000, 0xBE800000, 0x3FC00000, 0x3E000000, 0x3DCCCCCD, 0x00000000, 0x3FA00000,
     0xC47A0000, 0x43480000, 0x45BB8000},
};
#define SHINE_EYE_COUNT 3
static const unsigned int shine_eyes[SHINE_EYE_COUNT][3] = {
    {0x00000000, 0x42C80000, 0xC3FA0000},
    {0x43160000, 0xC2480000, 0x44610000},
    {0xC47A0000, 0x43480000, 0x45BB8000},
};

/* Constants of the view-direction coordinates: vertex scale, offset,
 * threshold, s inner, s outer, t inner, t outer; of the reflection
 * coordinates: vertex scale, multiplier, threshold. The second set puts the
 * threshold inside the range the products reach. */
#define SHINE_CONSTANT_SETS 2
static const unsigned int shine_constants[SHINE_CONSTANT_SETS][10] = {
    {0x3E800000, 0x3F800000, 0x4F000000, 0x3F000000, 0x44FFE000, 0x3F000000, 0x45000000, 0x3F000000, 0x43FF8000,
     0x4F000000},
    {0x3F99999A, 0x3FC00000, 0x442F0000, 0x3F2AAAAB, 0x447A0000, 0x3EAAAAAB, 0x44BB8000, 0x40200000, 0x44960000,
     0x43C80000},
};

/* The speed term and the amplitude: speed, low, high, the double speed
 * offset (high word, low word), amplitude multiplier, offset, threshold. */
#define SPEED_CASE_COUNT 9
static const unsigned int speed_cases[SPEED_CASE_COUNT][8] = {
    /* below the range: t = 0 */
    {0x41200000, 0x42C80000, 0x43480000, 0x00000000, 0x00000000, 0x42200000, 0x40400000, 0x4F000000},
    /* inside it */
    {0x43160000, 0x42C80000, 0x43480000, 0x00000000, 0x00000000, 0x42200000, 0x40400000, 0x4F000000},
    /* above it: t > 1, not limited */
    {0x44FA0000, 0x42C80000, 0x43480000, 0x00000000, 0x00000000, 0x42200000, 0x40400000, 0x4F000000},
    /* a double offset that single precision would lose */
    {0x3F800001, 0x3F800000, 0x3F800002, 0x3E7AD7F2, 0x9ABCAF48, 0x4B000000, 0x3F800000, 0x4F000000},
    /* an inexact span */
    {0x42F6E979, 0x3DCCCCCD, 0x42F6E666, 0x3FB99999, 0x9999999A, 0x447A0000, 0x40A00000, 0x4F000000},
    /* an amplitude at the threshold */
    {0x43480000, 0x00000000, 0x43480000, 0x00000000, 0x00000000, 0x4F000000, 0x00000000, 0x4F000000},
    /* an amplitude offset of 0 below the range: n = 0 */
    {0x00000000, 0x42C80000, 0x43480000, 0x00000000, 0x00000000, 0x42200000, 0x00000000, 0x4F000000},
    /* a NaN speed */
    {0x7FC00000, 0x42C80000, 0x43480000, 0x00000000, 0x00000000, 0x42200000, 0x40400000, 0x4F000000},
    /* a negative speed offset that takes t below 0 */
    {0x42C80000, 0x42C80000, 0x43480000, 0xC0590000, 0x00000000, 0x42200000, 0x40E00000, 0x4F000000},
};

#endif
