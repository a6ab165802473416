/* qemu side of the kernel benchmarks: "CASE COUNT" on the command line runs
 * run_case(CASE) COUNT times and exits. */
#include "aesk_testing/mips_linux_syscalls.h"

unsigned long long run_case(u32 k, unsigned char* out);

static unsigned char out[512];

static u32 number(const char* s) {
    u32 n = 0;
    while (*s >= '0' && *s <= '9') n = n * 10 + (u32)(*s++ - '0');
    return n;
}

/* The kernel leaves argc and argv at the stack pointer. */
void bench_main(u32* sp) {
    const char** argv = (const char**)(sp + 1);
    if (sp[0] < 3) sys_exit(2);
    u32 k = number(argv[1]), count = number(argv[2]);
    u32 sum = 0;
    for (u32 i = 0; i < count; ++i) sum += (u32)run_case(k, out);
    sys_exit(sum == 0xFFFFFFFFu);
}

__asm__(".globl __start\n"
        "__start:\n"
        "  move $4, $29\n"
        "  addiu $29, $29, -32\n"
        "  jal bench_main\n"
        "  nop\n");
