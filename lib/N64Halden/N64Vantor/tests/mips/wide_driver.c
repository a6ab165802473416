/* qemu-mipsn32 side of the 64-bit leaf functions: every slot with every pair
 * of values; per call v0, v1 and the 32-byte buffer. */
#include "wide_values.h"

#include "aesk_testing/mips_linux_syscalls.h"

typedef unsigned long long u64;

extern char wide_slots[];
extern u32 wide_slot_count;

static unsigned char record[48] __attribute__((aligned(16)));

void __start(void) {
    for (u32 s = 0; s < wide_slot_count; ++s)
        for (u32 i = 0; i < WIDE_VALUE_COUNT; ++i)
            for (u32 j = 0; j < WIDE_VALUE_COUNT; ++j) {
                for (u32 b = 0; b < 32; ++b) record[16 + b] = (unsigned char)(0xA0 + b);
                register u64 a0 __asm__("$4") = wide_values[i];
                register u64 a1 __asm__("$5") = wide_values[j];
                register unsigned char* a2 __asm__("$6") = record + 16 + 8;
                register u64 v0 __asm__("$2");
                register u64 v1 __asm__("$3");
                char* target = wide_slots + 64 * s;
                __asm__ volatile("jalr %5\n\tnop"
                                 : "=r"(v0), "=r"(v1), "+r"(a0), "+r"(a1), "+r"(a2)
                                 : "r"(target)
                                 : "$1", "$7", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                                   "$31", "$f2", "$f4", "hi", "lo", "memory");
                *(u64*)&record[0] = v0;
                *(u64*)&record[8] = v1;
                sys_write(record, sizeof record);
            }
    sys_exit(0);
}
