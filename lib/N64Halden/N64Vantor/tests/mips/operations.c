/* Freestanding o32 program: every 32-bit operation the generator emits, run
 * over the shared operand values. Prints "name i j XXXXXXXX" lines. */
#include "operation_values.h"

#include "aesk_testing/mips_linux_syscalls.h"

static void put(const char* name, u32 i, u32 j, u32 value) {
    char line[64];
    u32 n = 0;
    while (name[n]) { line[n] = name[n]; n++; }
    line[n++] = ' ';
    line[n++] = (char)('0' + i);
    line[n++] = ' ';
    line[n++] = (char)('0' + j);
    line[n++] = ' ';
    for (int shift = 28; shift >= 0; shift -= 4) line[n++] = "0123456789ABCDEF"[(value >> shift) & 15];
    line[n++] = '\n';
    sys_write(line, n);
}

#define RRR(op) do { u32 r; __asm__ volatile(op " %0, %1, %2" : "=r"(r) : "r"(a), "r"(b)); put(op, i, j, r); } while (0)
#define SHIFT(op, sa) do { u32 r; __asm__ volatile(op " %0, %1, " #sa : "=r"(r) : "r"(a)); put(op #sa, i, 0, r); } while (0)
#define HILO(op) do { u32 hi, lo; \
    __asm__ volatile(op " $0, %2, %3\n\tmfhi %0\n\tmflo %1" : "=r"(hi), "=r"(lo) : "r"(a), "r"(b) : "hi", "lo"); \
    put(op "_hi", i, j, hi); put(op "_lo", i, j, lo); } while (0)
#define MUL(op) do { u32 hi, lo; \
    __asm__ volatile(op " %2, %3\n\tmfhi %0\n\tmflo %1" : "=r"(hi), "=r"(lo) : "r"(a), "r"(b) : "hi", "lo"); \
    put(op "_hi", i, j, hi); put(op "_lo", i, j, lo); } while (0)
/* The condition bit of the FPU control register after c.cond.s. */
#define FCMP(cond) do { u32 r; \
    __asm__ volatile("mtc1 %1, $f4\n\tmtc1 %2, $f6\n\tc." cond ".s $f4, $f6\n\tcfc1 %0, $31" \
                     : "=r"(r) : "r"(a), "r"(b) : "$f4", "$f6"); put("c." cond ".s", i, j, (r >> 23) & 1); } while (0)
#define FARITH(op) do { u32 r; \
    __asm__ volatile("mtc1 %1, $f4\n\tmtc1 %2, $f6\n\t" op " $f8, $f4, $f6\n\tmfc1 %0, $f8" \
                     : "=r"(r) : "r"(a), "r"(b) : "$f4", "$f6", "$f8"); put(op, i, j, r); } while (0)
/* cvt.w.s in each rounding mode, and trunc.w.s. */
#define FCVT(mode) do { u32 r; \
    __asm__ volatile("ctc1 %2, $31\n\tmtc1 %1, $f4\n\tcvt.w.s $f6, $f4\n\tmfc1 %0, $f6\n\tctc1 $0, $31" \
                     : "=r"(r) : "r"(a), "r"(mode) : "$f4", "$f6"); put("cvt.w.s", i, mode, r); } while (0)

void __start(void) {
    for (u32 i = 0; i < OPERATION_WORD_COUNT; i++) {
        u32 a = operation_words[i];
        SHIFT("sll", 0); SHIFT("sll", 1); SHIFT("sll", 4); SHIFT("sll", 31);
        SHIFT("srl", 0); SHIFT("srl", 1); SHIFT("srl", 4); SHIFT("srl", 31);
        SHIFT("sra", 0); SHIFT("sra", 1); SHIFT("sra", 4); SHIFT("sra", 31);
        for (u32 j = 0; j < OPERATION_WORD_COUNT; j++) {
            u32 b = operation_words[j];
            RRR("addu"); RRR("subu"); RRR("and"); RRR("or"); RRR("xor"); RRR("nor");
            RRR("slt"); RRR("sltu");
            /* The variable shifts take their count from the second register. */
            { u32 r; __asm__ volatile("sllv %0, %1, %2" : "=r"(r) : "r"(a), "r"(b)); put("sllv", i, j, r); }
            { u32 r; __asm__ volatile("srlv %0, %1, %2" : "=r"(r) : "r"(a), "r"(b)); put("srlv", i, j, r); }
            { u32 r; __asm__ volatile("srav %0, %1, %2" : "=r"(r) : "r"(a), "r"(b)); put("srav", i, j, r); }
            MUL("mult"); MUL("multu");
            if (b != 0) { HILO("div"); HILO("divu"); }
        }
    }
    for (u32 i = 0; i < OPERATION_FLOAT_COUNT; i++) {
        u32 a = operation_floats[i];
        for (u32 mode = 0; mode < 4; mode++) FCVT(mode);
        for (u32 j = 0; j < OPERATION_FLOAT_COUNT; j++) {
            u32 b = operation_floats[j];
            FCMP("f"); FCMP("un"); FCMP("eq"); FCMP("ueq"); FCMP("olt"); FCMP("ult"); FCMP("ole"); FCMP("ule");
            FCMP("sf"); FCMP("ngle"); FCMP("seq"); FCMP("ngl"); FCMP("lt"); FCMP("nge"); FCMP("le"); FCMP("ngt");
            FARITH("add.s"); FARITH("sub.s"); FARITH("mul.s"); FARITH("div.s");
        }
    }
    sys_exit(0);
}
