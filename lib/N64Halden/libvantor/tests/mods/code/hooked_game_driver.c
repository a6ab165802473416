/* qemu side of the hooked test game: for each argument, the argument and
   game_leaf of it, as 32-bit words. */
#include "aesk_testing/mips_linux_syscalls.h"

#define ARGUMENT_COUNT 3
static const int arguments[ARGUMENT_COUNT] = {4, -3, 1000};

int game_leaf(int x);

void __start(void) {
    static int pairs[2 * ARGUMENT_COUNT];
    for (u32 i = 0; i < ARGUMENT_COUNT; ++i) {
        pairs[2 * i] = arguments[i];
        pairs[2 * i + 1] = game_leaf(arguments[i]);
    }
    sys_write(pairs, sizeof pairs);
    sys_exit(0);
}
