/* The destruction's debris floats and the fatal damage's spin choice:
 * the constants shared by the MIPS reference program and the test that
 * plants them in the game image, as float bits and each double as its high
 * and low words. */
#ifndef DESTRUCTION_REFERENCE_CASES_H
#define DESTRUCTION_REFERENCE_CASES_H

#define DEBRIS_CENTRE_BITS 0x427E0000u /* 63.5 */
#define RATE_DIVISOR_BITS 0x42140000u /* 37.0 */
#define SIZE_SCALE_BITS 0x3C54FDF4u /* 0.013 */
#define LIFE_DIVISOR_BITS 0x41B80000u /* 23.0 */
#define SPARK_CENTRE_BITS 0x42800000u /* 64.0 */
#define SPARK_DIVISOR_BITS 0x424C0000u /* 51.0 */
#define FLASH_MIDDLE_BITS 0x3E99999Au /* 0.3 */
#define SPIN_DRAW_SCALE_BITS 0x3DCCCCCDu /* 0.1 */
#define SPIN_THRESHOLD_BITS 0x404CCCCDu /* 3.2 */
#define SPIN_LOW_BITS 0xBFC00000u /* -1.5 */
#define SPIN_HIGH_BITS 0x40200000u /* 2.5 */
#define RATE_BASE_HIGH 0x3FB99999u /* 0.1 */
#define RATE_BASE_LOW 0x9999999Au
#define SIZE_BASE_HIGH 0x3FD55555u /* 0.3333333333333333 */
#define SIZE_BASE_LOW 0x55555555u
#define LIFE_BASE_HIGH 0x40059999u /* 2.7 */
#define LIFE_BASE_LOW 0x9999999Au
#endif
