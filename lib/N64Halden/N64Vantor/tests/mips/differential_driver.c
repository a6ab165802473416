/* qemu side of the differential kernels: runs every case and writes, per
 * case, v0, v1, f0, f1 and the 512-byte result buffer. */
#include "aesk_testing/mips_linux_syscalls.h"

#define CASES 15

unsigned long long run_case(u32 k, unsigned char* out);

static unsigned char out[512];
static u32 regs[4];

static void call_case(u32 k) {
    register u32 a0 __asm__("$4") = k;
    register unsigned char* a1 __asm__("$5") = out;
    u32* r = regs;
    /* f0 and f1 start at zero, as the translated side starts them; the
     * registers are read as run_case leaves them, before C code runs. */
    __asm__ volatile(
        "mtc1 $0, $f0\n\t"
        "mtc1 $0, $f1\n\t"
        "jal run_case\n\t"
        "nop\n\t"
        "sw $2, 0(%2)\n\t"
        "sw $3, 4(%2)\n\t"
        "swc1 $f0, 8(%2)\n\t"
        "swc1 $f1, 12(%2)\n\t"
        : "+r"(a0), "+r"(a1)
        : "r"(r)
        : "$1", "$2", "$3", "$6", "$7", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
          "$31", "$f0", "$f1", "$f2", "$f3", "$f4", "$f5", "$f6", "$f7", "$f8", "$f9", "$f10", "$f11", "$f12",
          "$f13", "$f14", "$f15", "$f16", "$f17", "$f18", "$f19", "hi", "lo", "memory");
}

void __start(void) {
    for (u32 k = 0; k < CASES; ++k) {
        for (u32 i = 0; i < sizeof out; ++i) out[i] = 0;
        call_case(k);
        sys_write((const char*)regs, sizeof regs);
        sys_write((const char*)out, sizeof out);
    }
    sys_exit(0);
}
