/* The two Linux o32 system calls a freestanding MIPS test program needs to
 * report under qemu-user: write to standard output, and exit. C, for the
 * cross compiler. */
#ifndef AESK_TESTING_MIPS_LINUX_SYSCALLS_H
#define AESK_TESTING_MIPS_LINUX_SYSCALLS_H

typedef unsigned int u32;

static void sys_write(const char* p, u32 n) {
    register u32 v0 __asm__("$2") = 4004;
    register u32 a0 __asm__("$4") = 1;
    register const char* a1 __asm__("$5") = p;
    register u32 a2 __asm__("$6") = n;
    __asm__ volatile("syscall" : "+r"(v0) : "r"(a0), "r"(a1), "r"(a2) : "memory", "$3", "$7");
}

static void sys_exit(u32 code) {
    register u32 v0 __asm__("$2") = 4001;
    register u32 a0 __asm__("$4") = code;
    __asm__ volatile("syscall" : "+r"(v0) : "r"(a0) : "memory");
    for (;;) {}
}

#endif
