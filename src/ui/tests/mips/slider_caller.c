/* A mod's call of vantorui_create_slider as gcc lays it out for o32: the
 * stub in place of the export records a0..a3 and the caller's stack words at
 * sp + 16, + 20, + 24, which the test reads back. */
#include "aesk_testing/mips_linux_syscalls.h"

u32 seen[7];

u32 vantorui_create_slider(u32 context, u32 parent, u32 type, float minimum, float maximum, float step, float value);

__asm__(".text\n"
        ".globl vantorui_create_slider\n"
        ".set noreorder\n"
        "vantorui_create_slider:\n"
        "  lui $8, %hi(seen)\n"
        "  addiu $8, $8, %lo(seen)\n"
        "  sw $4, 0($8)\n"
        "  sw $5, 4($8)\n"
        "  sw $6, 8($8)\n"
        "  sw $7, 12($8)\n"
        "  lw $9, 16($29)\n"
        "  sw $9, 16($8)\n"
        "  lw $9, 20($29)\n"
        "  sw $9, 20($8)\n"
        "  lw $9, 24($29)\n"
        "  sw $9, 24($8)\n"
        "  jr $31\n"
        "  move $2, $0\n"
        ".set reorder\n");

void __start(void) {
    volatile float minimum = 0.0f, maximum = 100.0f, step = 10.0f, value = 47.0f;
    vantorui_create_slider(0x11111111u, 0xFFFFFFFEu, 2, minimum, maximum, step, value);
    for (u32 k = 0; k < 7; ++k) put_result("arg", k, seen[k]);
    sys_exit(0);
}
