/* Operand values shared by the MIPS program that runs the 32-bit operations
 * under qemu and by the tests that run the same operations translated. */
#ifndef N64VANTOR_OPERATION_VALUES_H
#define N64VANTOR_OPERATION_VALUES_H

static const unsigned int operation_words[] = {
    0x00000000u, 0x00000001u, 0xFFFFFFFFu, 0x00000005u, 0x7FFFFFFFu,
    0x80000000u, 0x12345678u, 0xFFFF8000u, 0x00000024u, 0xFFFFFFF9u,
};
#define OPERATION_WORD_COUNT 10

/* Single-precision bit patterns: 1.5, -2.25, 0, -0, +inf, -inf, a quiet NaN, 3, 2.5, -2.5. */
static const unsigned int operation_floats[] = {
    0x3FC00000u, 0xC0100000u, 0x00000000u, 0x80000000u, 0x7F800000u,
    0xFF800000u, 0x7FC00000u, 0x40400000u, 0x40200000u, 0xC0200000u,
};
#define OPERATION_FLOAT_COUNT 10

#endif
