/* Freestanding MIPS program, built as the game's code is, whose output is
 * the reference for storing the mission's four colour bytes at any
 * alignment: a descriptor word copied byte by byte into a buffer of
 * canaries at offsets 0 to 3, both buffer words printed as the big-endian
 * processor reads them ("first<offset>=", "second<offset>="). */
#include "aesk_testing/mips_linux_syscalls.h"
#include "colour_reference_cases.h"

__attribute__((noinline)) static void copy_colour(volatile const u32* descriptor_word, volatile unsigned char* to) {
    volatile const unsigned char* from = (volatile const unsigned char*)descriptor_word;
    for (u32 i = 0; i < 4; i++) to[i] = from[i];
}

void __start(void) {
    static volatile u32 word = COLOUR_WORD;
    for (u32 offset = 0; offset < 4; offset++) {
        static volatile u32 buffer[2];
        buffer[0] = CANARY_WORD;
        buffer[1] = CANARY_WORD;
        copy_colour(&word, (volatile unsigned char*)buffer + offset);
        put_result("first", offset, buffer[0]);
        put_result("second", offset, buffer[1]);
    }
    sys_exit(0);
}
