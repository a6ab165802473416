/* Cases of the cutscene player's progress and frame number, shared by the
 * MIPS reference program and the test: the float bits of the progress, the
 * time step, the speed scale, the length, the progress bound and the rate.
 * Several frame numbers reach 2^31 and more, where the conversion to
 * unsigned subtracts the limit; a length of 0 makes the step infinite and
 * the bound takes over; negative products convert signed; every frame number stays below 2^32. */
#ifndef PROGRESS_REFERENCE_CASES_H
#define PROGRESS_REFERENCE_CASES_H

#define PROGRESS_CASE_COUNT 12
static const unsigned int progress_cases[PROGRESS_CASE_COUNT][6] = {
    {0x00000000, 0x3C888889, 0x3F800000, 0x42C80000, 0x3F800000, 0x40400000}, /* 1/60 of 100, rate 3 */
    {0x3E800000, 0x3D088889, 0x3FC00000, 0x41200000, 0x3F800000, 0x42F00000}, /* speed 1.5 */
    {0x3F7FF000, 0x3D088889, 0x3F800000, 0x3F800000, 0x3F800000, 0x42F00000}, /* past the bound */
    {0x3F000000, 0x3C888889, 0x3F800000, 0x00000000, 0x3F800000, 0x42F00000}, /* length 0: the bound */
    {0x3F000000, 0x3C888889, 0x3F800000, 0xC2C80000, 0x3F800000, 0x42F00000}, /* a negative length: signed */
    {0x3F800000, 0x00000000, 0x3F800000, 0x3F800000, 0x3F800000, 0x4F000000}, /* 2^31 exactly */
    {0x3F800000, 0x00000000, 0x3F800000, 0x3F800000, 0x3F800000, 0x4F000001}, /* the float above it */
    {0x3F800000, 0x00000000, 0x3F800000, 0x3F800000, 0x3F800000, 0x4F7FFFFF}, /* the largest below 2^32 */
    {0x3F400000, 0x3C888889, 0x3F800000, 0x4E800000, 0x3F800000, 0x40400000}, /* 0x80000000 and more */
    {0x3DCCCCCD, 0xBC888889, 0x3F800000, 0x42C80000, 0x3F800000, 0x41200000}, /* a negative step */
    {0x00000000, 0x3C888889, 0x3F800000, 0x42C80000, 0x3F800000, 0xC47A0000}, /* a negative rate: signed */
    {0x3E99999A, 0x3D4CCCCD, 0x3F333333, 0x43480000, 0x3F7FFFFF, 0x40A00000}, /* truncated fractions */
};
#endif
