/* Cases of the key-frame track evaluation, shared by the MIPS reference
 * program and the test. The key pool: track A (keys 0-4) a bent line from
 * progress 0, track B (keys 5-6) starting at progress 1, both ended by a
 * key far beyond every progress. A case: the first key, then the float bits
 * of the progress t and the sampling divisor s, the frame count N, the
 * smoothing flag, the unsmoothed switch, and the float bits of the sample
 * bound and the least spacing. The coefficients are the uniform basis's. */
#ifndef TRACK_REFERENCE_CASES_H
#define TRACK_REFERENCE_CASES_H

#define TRACK_KEY_COUNT 7
static const unsigned int track_keys[TRACK_KEY_COUNT][3] = {
    {0x00000000, 0x40000000, 0x00000000}, /* 0.0 + 2.0 (t - 0) */
    {0x40000000, 0xBFC00000, 0x3F800000}, /* 2.0 - 1.5 (t - 1) */
    {0x3F000000, 0x40400000, 0x40000000}, /* 0.5 + 3.0 (t - 2) */
    {0x40600000, 0x3E800000, 0x40400000}, /* 3.5 + 0.25 (t - 3) */
    {0x00000000, 0x00000000, 0x4E6E6B28}, /* the end, 1e9 */
    {0x40A00000, 0x40000000, 0x3F800000}, /* track B: 5.0 + 2.0 (t - 1) */
    {0x00000000, 0x00000000, 0x4E6E6B28},
};

#define TRACK_CASE_COUNT 13
#define TRACK_SMOOTHED_CASES 8 /* the first ones take the cubic */
static const unsigned int track_cases[TRACK_CASE_COUNT][8] = {
    {0, 0x3FFC28F6, 0x3F800000, 20, 1, 0, 0x49742400, 0x38D1B717}, /* 1.97 over the bend at 2, N 20 */
    {0, 0x3F3AE148, 0x40000000, 30, 0, 0, 0x49742400, 0x38D1B717}, /* 0.73, s 2 */
    {0, 0x406CCCCD, 0x3F800000, 25, 1, 0, 0x49742400, 0x38D1B717}, /* 3.7 past the last bend */
    {5, 0x3F000000, 0x3F800000, 10, 1, 0, 0x49742400, 0x38D1B717}, /* before track B's first key */
    {0, 0x3FFC28F6, 0x3F800000, 20, 1, 1, 0x49742400, 0x38D1B717}, /* switch set, smoothing flag 1 */
    {0, 0x3FC00000, 0x4F400000, 0xC0000000, 1, 0, 0x49742400, 0x38D1B717}, /* N 0xC0000000 unsigned: F 1 */
    {0, 0x3FFC28F6, 0x3F800000, 20, 1, 0, 0x49742400, 0x3DCCCCCD}, /* spacing 0.05 below the floor 0.1 */
    {0, 0x3FF5C28F, 0x3F800000, 20, 1, 0, 0x40000000, 0x38D1B717}, /* 1.92: two steps inside the bound 2 */
    {0, 0x3CF5C28F, 0x3F800000, 20, 1, 0, 0x49742400, 0x38D1B717}, /* 0.03: k = 0 */
    {0, 0x3FFAE148, 0x3F800000, 20, 1, 0, 0x40000000, 0x38D1B717}, /* 1.96: within two steps of the bound */
    {0, 0x3FFC28F6, 0x3F800000, 20, 0, 1, 0x49742400, 0x38D1B717}, /* switch set, smoothing flag 0 */
    {5, 0x3E4CCCCD, 0x3F800000, 10, 1, 0, 0x49742400, 0x38D1B717}, /* 0.2 before track B: linear from key 0 */
    {0, 0xBF000000, 0x3F800000, 20, 1, 0, 0x49742400, 0x38D1B717}, /* -0.5 */
};
#endif
