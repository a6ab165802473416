/* Freestanding MIPS program whose output is the reference for the helper
 * layer's instruction semantics. Prints one "name=XXXXXXXX" line per result. */
#include "aesk_testing/mips_linux_syscalls.h"

/* Builds the whole line before a single write. The buffer leaves room for a name of up to 54
   characters, as the equals sign, eight digits and newline take 10 of the 64. */
static void put(const char* name, u32 value) {
    char line[64];
    u32 n = 0;
    while (name[n]) { line[n] = name[n]; n++; }
    line[n++] = '=';
    /* Takes the top four bits first, so leading zeros are printed and every value has eight
       digits. */
    for (int shift = 28; shift >= 0; shift -= 4) {
        line[n++] = "0123456789ABCDEF"[(value >> shift) & 15];
    }
    line[n++] = '\n';
    sys_write(line, n);
}

/* The first four bytes alternate between a clear and a set top bit, which tells sign from zero
   extension: for 0x81, lb gives 0xFFFFFF81 and lbu gives 0x00000081. */
static unsigned char bytes[8] __attribute__((aligned(8))) = {0x10, 0x81, 0x32, 0xF3, 0x84, 0x45, 0x76, 0xE7};
static u32 words[2] __attribute__((aligned(8))) = {0x11223344, 0x55667788};
static u32 one_double[2] __attribute__((aligned(8))) = {0x3FF00000, 0x00000000};

/* The opcode is pasted to its operands as string text, so op has to be a literal. */
#define LOAD(op, name, ptr) do { int r; __asm__ volatile(op " %0, 0(%1)" : "=r"(r) : "r"(ptr)); put(name, (u32)r); } while (0)

static void byte_loads(void) {
    for (u32 k = 0; k < 4; k++) {
        int r;
        __asm__ volatile("lb %0, 0(%1)" : "=r"(r) : "r"(bytes + k)); put_indexed("lb", k, (u32)r);
        __asm__ volatile("lbu %0, 0(%1)" : "=r"(r) : "r"(bytes + k)); put_indexed("lbu", k, (u32)r);
    }
    LOAD("lh", "lh0", bytes);
    LOAD("lh", "lh2", bytes + 2);
    /* The halfword 0x8445 is negative: lh gives 0xFFFF8445 here and lhu gives 0x00008445 below. */
    LOAD("lh", "lh4", bytes + 4);
    LOAD("lhu", "lhu4", bytes + 4);
    LOAD("lw", "lw4", bytes + 4);
}

static void unaligned(void) {
    for (u32 k = 0; k < 4; k++) {
        /* Both loads replace only part of the register, hence the known start value and the
           read-write operand. In big-endian order, offset 1 gives 0x223344DD for lwl and
           0xAABB1122 for lwr. */
        u32 r = 0xAABBCCDD;
        __asm__ volatile("lwl %0, 0(%1)" : "+r"(r) : "r"((char*)words + k));
        put_indexed("lwl", k, r);
        r = 0xAABBCCDD;
        __asm__ volatile("lwr %0, 0(%1)" : "+r"(r) : "r"((char*)words + k));
        put_indexed("lwr", k, r);
    }
    for (u32 k = 0; k < 4; k++) {
        volatile u32 buf[2] __attribute__((aligned(8))) = {0x11223344, 0x55667788};
        /* At offset 1 this stores the upper three bytes, leaving 0x11AABBCC. The memory clobber
           tells the compiler that the buffer changes. */
        __asm__ volatile("swl %0, 0(%1)" : : "r"(0xAABBCCDDu), "r"((char*)buf + k) : "memory");
        put_indexed("swl", k, buf[0]);
        /* Restored so that swr works on the original bytes; at offset 1 it leaves 0xCCDD3344. */
        buf[0] = 0x11223344;
        __asm__ volatile("swr %0, 0(%1)" : : "r"(0xAABBCCDDu), "r"((char*)buf + k) : "memory");
        put_indexed("swr", k, buf[0]);
    }
}

/* Chooses the instruction from the letters of the name: a u in fifth place means multu, in fourth
   place divu. It prints HI and LO under the name with H or L added, so a name may have at most 14
   characters. */
static void muldiv(const char* name, u32 a, u32 b) {
    u32 hi, lo;
    char n[16];
    u32 i = 0;
    while (name[i]) { n[i] = name[i]; i++; }
    n[i + 1] = 0;
    if (name[0] == 'm' && name[4] == 'u') {
        __asm__ volatile("multu %2, %3\n\tmfhi %0\n\tmflo %1" : "=r"(hi), "=r"(lo) : "r"(a), "r"(b) : "hi", "lo");
    } else if (name[0] == 'm') {
        __asm__ volatile("mult %2, %3\n\tmfhi %0\n\tmflo %1" : "=r"(hi), "=r"(lo) : "r"(a), "r"(b) : "hi", "lo");
    } else if (name[3] == 'u') {
        /* With $0 as destination the assembler emits the bare instruction, without its own check
           for a zero divisor or its moves from LO. */
        __asm__ volatile("divu $0, %2, %3\n\tmfhi %0\n\tmflo %1" : "=r"(hi), "=r"(lo) : "r"(a), "r"(b) : "hi", "lo");
    } else {
        __asm__ volatile("div $0, %2, %3\n\tmfhi %0\n\tmflo %1" : "=r"(hi), "=r"(lo) : "r"(a), "r"(b) : "hi", "lo");
    }
    n[i] = 'H'; put(n, hi);
    n[i] = 'L'; put(n, lo);
}

static void arithmetic(void) {
    /* The same bits give different products: as signed numbers -1 * -1 is 1, with HI 0, while the
       unsigned product below has HI 0xFFFFFFFE and LO 1. */
    muldiv("mult_a", 0xFFFFFFFF, 0xFFFFFFFF);
    muldiv("multu_a", 0xFFFFFFFF, 0xFFFFFFFF);
    muldiv("mult_b", 0x7FFFFFFF, 0x80000000);
    muldiv("multu_b", 0x7FFFFFFF, 0x80000000);
    muldiv("mult_c", 12345678, (u32)-9876);
    muldiv("div_a", 0x80000000, 0xFFFFFFFF);
    /* Division truncates toward zero and the remainder takes the dividend's sign: -7 / 2 gives LO
       -3 and HI -1, and 7 / -2 below gives LO -3 and HI 1. */
    muldiv("div_b", (u32)-7, 2);
    muldiv("div_c", 7, (u32)-2);
    muldiv("divu_a", 0xFFFFFFFF, 3);
    muldiv("divu_b", 0x80000000, 0xFFFFFFFF);

    u32 r;
    __asm__ volatile("addu %0, %1, %2" : "=r"(r) : "r"(0x7FFFFFFFu), "r"(1u)); put("addu", r);
    __asm__ volatile("subu %0, %1, %2" : "=r"(r) : "r"(0u), "r"(1u)); put("subu", r);
    __asm__ volatile("sll %0, %1, 1" : "=r"(r) : "r"(0x40000001u)); put("sll", r);
    __asm__ volatile("srl %0, %1, 4" : "=r"(r) : "r"(0x80000000u)); put("srl", r);
    __asm__ volatile("sra %0, %1, 4" : "=r"(r) : "r"(0x80000000u)); put("sra", r);
    /* Variable shifts use only the low five bits of the count: 33 shifts by 1 and gives
       0x80000002, 35 shifts by 3, and 63 shifts by 31. */
    __asm__ volatile("sllv %0, %1, %2" : "=r"(r) : "r"(0x40000001u), "r"(33u)); put("sllv", r);
    __asm__ volatile("srav %0, %1, %2" : "=r"(r) : "r"(0x80000000u), "r"(35u)); put("srav", r);
    __asm__ volatile("srlv %0, %1, %2" : "=r"(r) : "r"(0x80000000u), "r"(63u)); put("srlv", r);
    __asm__ volatile("lui %0, 0x8001" : "=r"(r)); put("lui", r);
    __asm__ volatile("nor %0, %1, %2" : "=r"(r) : "r"(0x0F0F0000u), "r"(0x000000F0u)); put("nor", r);
    /* 0x80000000 is below 1 as a signed number and above it as an unsigned one, so slt gives 1 and
       sltu gives 0. */
    __asm__ volatile("slt %0, %1, %2" : "=r"(r) : "r"(0x80000000u), "r"(1u)); put("slt_a", r);
    __asm__ volatile("sltu %0, %1, %2" : "=r"(r) : "r"(0x80000000u), "r"(1u)); put("sltu_a", r);
    __asm__ volatile("slt %0, %1, %2" : "=r"(r) : "r"(0xFFFFFFFFu), "r"(0u)); put("slt_b", r);
    __asm__ volatile("sltu %0, %1, %2" : "=r"(r) : "r"(0xFFFFFFFFu), "r"(0u)); put("sltu_b", r);
}

static void floating(void) {
    u32 lo, hi;
    /* With paired 32-bit float registers the double 1.0 fills both halves: $f12 gets the low word
       0 and $f13 the high word 0x3FF00000. */
    __asm__ volatile("ldc1 $f12, 0(%2)\n\tmfc1 %0, $f12\n\tmfc1 %1, $f13" : "=r"(lo), "=r"(hi) : "r"(one_double) : "$f12", "$f13");
    put("ldc1_f12", lo);
    put("ldc1_f13", hi);
    volatile u32 out[2] __attribute__((aligned(8)));
    /* Writing $f13 replaces the high word of the double in $f12, so the value stored is 2.0, as
       0x40000000 and 0. */
    __asm__ volatile("ldc1 $f12, 0(%0)\n\tmtc1 %1, $f13\n\tsdc1 $f12, 0(%2)"
                     : : "r"(one_double), "r"(0x40000000u), "r"(out) : "$f12", "$f13", "memory");
    put("f13_alias_hi", out[0]);
    put("f13_alias_lo", out[1]);

    static const u32 round_inputs[] = {0x40200000 /* 2.5 */, 0x40600000 /* 3.5 */, 0xC0200000 /* -2.5 */,
                                       0x3F000000 /* 0.5 */, 0xC02CCCCD /* -2.7 */, 0x4B800001 /* 16777218 */,
                                       0x4EFFFFFF /* 2147483520, the largest below 2^31 */, 0xCF000000 /* -2^31 */};
    for (u32 i = 0; i < sizeof(round_inputs) / sizeof(round_inputs[0]); i++) {
        u32 r;
        /* cvt.w.s follows the current rounding mode, by default to nearest with ties to even: 2.5
           gives 2 and 3.5 gives 4. The truncation below gives 2 and 3. */
        __asm__ volatile("mtc1 %1, $f4\n\tcvt.w.s $f6, $f4\n\tmfc1 %0, $f6" : "=r"(r) : "r"(round_inputs[i]) : "$f4", "$f6");
        put_indexed("cvt_w_s", i, r);
        __asm__ volatile("mtc1 %1, $f4\n\ttrunc.w.s $f6, $f4\n\tmfc1 %0, $f6" : "=r"(r) : "r"(round_inputs[i]) : "$f4", "$f6");
        put_indexed("trunc_w_s", i, r);
    }
    u32 r;
    __asm__ volatile("mtc1 %1, $f4\n\tsqrt.s $f6, $f4\n\tmfc1 %0, $f6" : "=r"(r) : "r"(0x40000000u) : "$f4", "$f6");
    put("sqrt_s", r);
    /* The input is the integer -2147483647, which needs more bits than a float's 24, so it rounds
       to -2^31, 0xCF000000. */
    __asm__ volatile("mtc1 %1, $f4\n\tcvt.s.w $f6, $f4\n\tmfc1 %0, $f6" : "=r"(r) : "r"(0x80000001u) : "$f4", "$f6");
    put("cvt_s_w", r);
}

/* The program has no C runtime to return to, so it must end through sys_exit. */
void __start(void) {
    byte_loads();
    unaligned();
    arithmetic();
    floating();
    sys_exit(0);
}
