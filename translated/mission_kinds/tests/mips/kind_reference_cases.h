/* The cases of the class-6 kind's all-guns wait, shared by the MIPS
 * reference program and its test: the refire timer's bits, the interval's
 * bits, and the scale's two words (high first). */
#ifndef KIND_REFERENCE_CASES_H
#define KIND_REFERENCE_CASES_H

#define WAIT_CASE_COUNT 6
static const unsigned int wait_cases[WAIT_CASE_COUNT][4] = {
    {0xBC54FDF4u, 0x3EBD70A4u, 0x3FF4CCCCu, 0xCCCCCCCDu}, /* -0.013 + 0.37 x 1.3 */
    {0xBCB1C433u, 0x3ED1EB85u, 0x3FE19999u, 0x9999999Au}, /* -0.0217 + 0.41 x 0.55 */
    {0x00000000u, 0x3DFCB924u, 0x3FE66666u, 0x66666666u}, /* 0 + 0.1234 x 0.7 */
    {0xBCFDF3B6u, 0x3EBD70A4u, 0x3FF4CCCCu, 0xCCCCCCCDu}, /* -0.031 + 0.37 x 1.3 */
    {0xBA83126Fu, 0x3F000000u, 0x3FE00000u, 0x00000000u}, /* -0.001 + 0.5 x 0.5 */
    {0xBD4CCCCDu, 0x3E4CCCCDu, 0x400921FBu, 0x54442D18u}, /* -0.05 + 0.2 x pi */
};

/* The class-5 turrets' yaw approach toward the goal 0 of no target: the
 * yaw's bits, the goal's, dt's, the snap threshold's two words (high
 * first), the rise-within and fall-beyond bounds', the two rates' and the
 * wrap's. */
#define YAW_CASE_COUNT 7
static const unsigned int yaw_cases[YAW_CASE_COUNT][10] = {
    {0x3DCCCCCDu, 0x00000000u, 0x3D088889u, 0x3FB99999u, 0x9999999Au, 0x43340000u, 0x43340000u, 0x42B40000u, 0xC2B40000u, 0x43B40000u}, /* 0.1f, just above the threshold */
    {0x3DCCCCCCu, 0x00000000u, 0x3D088889u, 0x3FB99999u, 0x9999999Au, 0x43340000u, 0x43340000u, 0x42B40000u, 0xC2B40000u, 0x43B40000u}, /* the float below it */
    {0xBDCCCCCDu, 0x00000000u, 0x3D088889u, 0x3FB99999u, 0x9999999Au, 0x43340000u, 0x43340000u, 0x42B40000u, 0xC2B40000u, 0x43B40000u}, /* -0.1f */
    {0x3DCCCCCEu, 0x00000000u, 0x3D088889u, 0x3FB99999u, 0x9999999Au, 0x43340000u, 0x43340000u, 0x42B40000u, 0xC2B40000u, 0x43B40000u}, /* just above 0.1f */
    {0x43480000u, 0x00000000u, 0x3D088889u, 0x3FB99999u, 0x9999999Au, 0x43340000u, 0x43340000u, 0x42B40000u, 0xC2B40000u, 0x43B40000u}, /* 200: the long way, rising */
    {0x43B3F333u, 0x00000000u, 0x3D088889u, 0x3FB99999u, 0x9999999Au, 0x43340000u, 0x43340000u, 0x42B40000u, 0xC2B40000u, 0x43B40000u}, /* 359.9: past the wrap */
    {0xBD4CCCCDu, 0x00000000u, 0x3D088889u, 0x3FB99999u, 0x9999999Au, 0x43340000u, 0x43340000u, 0x42B40000u, 0xC2B40000u, 0x43B40000u}, /* -0.05: within */
};

#endif
