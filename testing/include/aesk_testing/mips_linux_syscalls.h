/* The two Linux system calls a freestanding MIPS test program needs to
 * report under qemu-user: write to standard output, and exit; and the line
 * that reports one result word. C, for the cross compiler; o32 programs and
 * n32 ones (qemu-mipsn32) number the calls apart. */
#ifndef AESK_TESTING_MIPS_LINUX_SYSCALLS_H
#define AESK_TESTING_MIPS_LINUX_SYSCALLS_H

typedef unsigned int u32;

#if defined(_MIPS_SIM) && defined(_ABIN32) && _MIPS_SIM == _ABIN32
#define AESK_MIPS_SYS_WRITE 6001
#define AESK_MIPS_SYS_EXIT 6058
#else
#define AESK_MIPS_SYS_WRITE 4004
#define AESK_MIPS_SYS_EXIT 4001
#endif

static void sys_write(const void* p, u32 n) {
    register u32 v0 __asm__("$2") = AESK_MIPS_SYS_WRITE;
    register u32 a0 __asm__("$4") = 1;
    register const void* a1 __asm__("$5") = p;
    register u32 a2 __asm__("$6") = n;
    __asm__ volatile("syscall" : "+r"(v0) : "r"(a0), "r"(a1), "r"(a2) : "memory", "$3", "$7");
}

static void sys_exit(u32 code) {
    register u32 v0 __asm__("$2") = AESK_MIPS_SYS_EXIT;
    register u32 a0 __asm__("$4") = code;
    __asm__ volatile("syscall" : "+r"(v0) : "r"(a0) : "memory");
    for (;;) {}
}

/* One "name<index>=XXXXXXXX" line: a result word in hexadecimal, the index
 * one digit. */
__attribute__((unused)) static void put_result(const char* name, u32 index, u32 value) {
    char line[64];
    u32 n = 0;
    while (name[n]) { line[n] = name[n]; n++; }
    line[n++] = '0' + (char)index;
    line[n++] = '=';
    for (int shift = 28; shift >= 0; shift -= 4) line[n++] = "0123456789ABCDEF"[(value >> shift) & 15];
    line[n++] = '\n';
    sys_write(line, n);
}

/* The same with the index in decimal, for cases past 9. */
__attribute__((unused)) static void put_indexed(const char* name, u32 index, u32 value) {
    char line[64];
    char digits[12];
    u32 n = 0, d = 0;
    while (name[n]) { line[n] = name[n]; n++; }
    do { digits[d++] = (char)('0' + index % 10); index /= 10; } while (index != 0);
    while (d != 0) line[n++] = digits[--d];
    line[n++] = '=';
    for (int shift = 28; shift >= 0; shift -= 4) line[n++] = "0123456789ABCDEF"[(value >> shift) & 15];
    line[n++] = '\n';
    sys_write(line, n);
}

/* A float's bits, to print it exactly. */
__attribute__((unused)) static u32 float_bits(float f) {
    union {
        float f;
        u32 u;
    } v;
    v.f = f;
    return v.u;
}

#endif
