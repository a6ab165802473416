/* Kernels that run twice: under qemu as real MIPS code, and translated on the
 * host. run_case(k, out) is the only entry; everything it computes lands in
 * out (512 bytes), in its return value (v0 and v1) or in f0/f1.
 * No globals with initial values that hold addresses: the image is loaded
 * elsewhere than it was linked, and only code relocations are applied. */
typedef unsigned int u32;
typedef int s32;
typedef unsigned char u8;
typedef unsigned long long u64;
typedef long long s64;

#define NOINLINE __attribute__((noinline))

static u32 lcg(u32* state) {
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

NOINLINE u32 crc32_bytes(const u8* p, u32 n) {
    u32 crc = 0xFFFFFFFFu;
    while (n--) {
        crc ^= *p++;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & -(crc & 1));
    }
    return ~crc;
}

NOINLINE void copy_bytes(u8* dst, const u8* src, u32 n) {
    while (n--) *dst++ = *src++;
}

/* A small stack machine; the dense switch becomes a jump table. */
enum { OP_PUSH, OP_ADD, OP_SUB, OP_MUL, OP_DUP, OP_SWAP, OP_JNZ, OP_DEC, OP_XOR, OP_SHL, OP_HALT };
static const u8 program[] = {
    OP_PUSH, 1, OP_PUSH, 10,          /* acc, counter */
    OP_SWAP, OP_DUP, OP_ADD, OP_PUSH, 3, OP_XOR, OP_SWAP, /* acc = (acc + acc) ^ 3 */
    OP_DEC, OP_DUP, OP_JNZ, 4,        /* loop while counter */
    OP_SUB, OP_PUSH, 2, OP_SHL, OP_PUSH, 7, OP_MUL, OP_HALT,
};

NOINLINE s32 interpret(const u8* code, s32* stack, u32* steps) {
    u32 pc = 0, sp = 0, count = 0;
    for (;;) {
        ++count;
        u8 op = code[pc++];
        switch (op) {
        case OP_PUSH: stack[sp++] = code[pc++]; break;
        case OP_ADD: --sp; stack[sp - 1] += stack[sp]; break;
        case OP_SUB: --sp; stack[sp - 1] -= stack[sp]; break;
        case OP_MUL: --sp; stack[sp - 1] *= stack[sp]; break;
        case OP_DUP: stack[sp] = stack[sp - 1]; ++sp; break;
        case OP_SWAP: { s32 t = stack[sp - 1]; stack[sp - 1] = stack[sp - 2]; stack[sp - 2] = t; break; }
        case OP_JNZ: { u8 target = code[pc++]; if (stack[--sp] != 0) pc = target; break; }
        case OP_DEC: stack[sp - 1] -= 1; break;
        case OP_XOR: --sp; stack[sp - 1] ^= stack[sp]; break;
        case OP_SHL: --sp; stack[sp - 1] <<= stack[sp]; break;
        case OP_HALT: *steps = count; return sp > 0 ? stack[sp - 1] : -1;
        default: *steps = count; return -2;
        }
    }
}

NOINLINE void matmul_f(const float* a, const float* b, float* c, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            float s = 0.0f;
            for (int k = 0; k < n; ++k) s += a[i * n + k] * b[k * n + j];
            c[i * n + j] = s;
        }
}

NOINLINE void matmul_d(const double* a, const double* b, double* c, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int k = 0; k < n; ++k) s += a[i * n + k] * b[k * n + j];
            c[i * n + j] = s;
        }
}

NOINLINE u32 fib(u32 n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

NOINLINE u32 ackermann(u32 m, u32 n) {
    if (m == 0) return n + 1;
    if (n == 0) return ackermann(m - 1, 1);
    return ackermann(m - 1, ackermann(m, n - 1));
}

/* Calls between functions with arguments on the stack. */
NOINLINE s32 weigh(s32 a, s32 b, s32 c, s32 d, s32 e, s32 f) { return a - 2 * b + 3 * c - 4 * d + 5 * e - 6 * f; }
NOINLINE s32 square(s32 x) { return x * x; }
NOINLINE s32 sum_of_squares(s32 n) {
    s32 s = 0;
    for (s32 i = -n; i <= n; ++i) s += square(i) + weigh(i, n, i ^ n, i & 3, 7, -i);
    return s;
}
/* With sibling calls on, these end in plain jumps to their callees. */
NOINLINE s32 forward_twice(s32 x) { return square(x + 1); }
NOINLINE u32 tail_sum(const u8* p, u32 n, u32 acc) {
    if (n == 0) return acc;
    return tail_sum(p + 1, n - 1, acc + *p);
}
NOINLINE u32 chain(const u8* p, u32 n) { return crc32_bytes(p, n) ^ tail_sum(p, n, 0); }
NOINLINE u32 last_call(const u8* p, u32 n) { return crc32_bytes(p + 1, n - 1); }

/* Floating comparisons, NaN included: one bit per predicate. */
NOINLINE u32 compare_f(float a, float b) {
    u32 r = 0;
    r |= (a == b) << 0;
    r |= (a < b) << 1;
    r |= (a <= b) << 2;
    r |= (a > b) << 3;
    r |= (a >= b) << 4;
    r |= (a != b) << 5;
    r |= __builtin_isunordered(a, b) << 6;
    r |= __builtin_isless(a, b) << 7;
    r |= __builtin_islessequal(a, b) << 8;
    r |= __builtin_isgreater(a, b) << 9;
    r |= __builtin_isgreaterequal(a, b) << 10;
    r |= __builtin_islessgreater(a, b) << 11;
    r |= __builtin_isnan(a) << 12;
    r |= !(a < b) << 13;
    r |= !(a <= b) << 14;
    return r;
}

NOINLINE u32 compare_d(double a, double b) {
    u32 r = 0;
    r |= (a == b) << 0;
    r |= (a < b) << 1;
    r |= (a <= b) << 2;
    r |= (a > b) << 3;
    r |= (a >= b) << 4;
    r |= (a != b) << 5;
    r |= __builtin_isunordered(a, b) << 6;
    r |= __builtin_isless(a, b) << 7;
    r |= __builtin_islessequal(a, b) << 8;
    r |= __builtin_isgreater(a, b) << 9;
    r |= __builtin_isgreaterequal(a, b) << 10;
    r |= __builtin_islessgreater(a, b) << 11;
    r |= __builtin_isnan(a) << 12;
    r |= !(a < b) << 13;
    r |= !(a <= b) << 14;
    return r;
}

static float float_of(u32 bits) {
    union { u32 u; float f; } v;
    v.u = bits;
    return v.f;
}

static double double_of(u64 bits) {
    union { u64 u; double d; } v;
    v.u = bits;
    return v.d;
}

struct __attribute__((packed)) Unaligned {
    u8 pad;
    u32 word;
    u8 pad2[3];
    u64 dword;
};

NOINLINE u32 shuffle_unaligned(struct Unaligned* p, u32 seed) {
    p->word = p->word * 33 + seed;
    p->dword = (p->dword << 7) ^ (u64)seed;
    return p->word ^ (u32)(p->dword >> 13);
}

NOINLINE u64 wide(u64 a, u64 b, s64 c) {
    u64 r = a * b + (a >> 3) - (u64)(c >> 5);
    r ^= (u64)(c < 0) << 40;
    return r + (a < b) + ((s64)a < c);
}

#ifdef __mips__
/* Register corners that compiled C never shows, in assembly: a callee that
 * changes a temporary its caller reads after the call, a load into $zero,
 * and delay slots that change their own branch's operand (plain and
 * likely). */
__asm__(".text\n"
        ".globl bump_t0\n"
        ".type bump_t0, @function\n"
        ".ent bump_t0\n"
        "bump_t0:\n"
        ".set push\n.set noreorder\n"
        "jr $31\n"
        "addiu $8, $8, 7\n"
        ".set pop\n"
        ".end bump_t0\n"
        ".size bump_t0, .-bump_t0\n");

NOINLINE u32 register_corners(const u32* p, u32 n) {
    u32 r;
    __asm__ volatile(
        ".set push\n\t.set noreorder\n\t"
        "lw $0, 0(%[p])\n\t"          /* the load happens, $0 stays zero */
        "addu %[r], $0, $0\n\t"
        "addiu $8, $0, 5\n\t"
        "jal bump_t0\n\t"
        "addu %[r], %[r], $8\n\t"     /* the slot sees t0 before the call */
        "addu %[r], %[r], $8\n\t"     /* and this t0 after it */
        "1: addu %[r], %[r], %[n]\n\t"
        "bne %[n], $0, 1b\n\t"
        "addiu %[n], %[n], -1\n\t"    /* runs in the slot; the branch saw the old n */
        "sll %[r], %[r], 4\n\t"
        "addiu %[n], $0, 3\n\t"
        "2: addu %[r], %[r], %[n]\n\t"
        "bnel %[n], $0, 2b\n\t"
        "addiu %[n], %[n], -1\n\t"    /* runs only when the branch is taken */
        "sll %[r], %[r], 4\n\t"
        "addu %[r], %[r], %[n]\n\t"
        ".set pop"
        : [r] "=&r"(r), [n] "+r"(n)
        : [p] "r"(p)
        : "$8", "$31", "memory");
    return r;
}
#else
NOINLINE u32 register_corners(const u32* p, u32 n) {
    (void)p;
    u32 r = 5 + 12;
    for (;; --n) {
        r += n;
        if (n == 0) break;
    }
    r <<= 4;
    for (n = 3;; --n) {
        r += n;
        if (n == 0) break;
    }
    return (r << 4) + n;
}
#endif

#ifdef __mips__
/* Branch shapes: a loop whose back edge is the function's last word, its
 * way out in the middle; delay slots that change the compared register or
 * the FPU condition the branch has already read, slots that leave them
 * alone (which must still run once on either path), and a call's slot that
 * a branch also reaches. */
__asm__(".text\n"
        ".globl sum_back_edge_last\n"
        ".type sum_back_edge_last, @function\n"
        ".ent sum_back_edge_last\n"
        "sum_back_edge_last:\n"
        ".set push\n.set noreorder\n"
        "move $2, $0\n"
        "b 1f\n"
        "nop\n"
        "2: jr $31\n"
        "nop\n"
        "1: beq $4, $0, 2b\n"
        "nop\n"
        "addu $2, $2, $4\n"
        "addiu $4, $4, -1\n"
        "addiu $8, $4, 1\n"
        "bne $8, $0, 1b\n"      /* always taken: $8 is the old, nonzero $4 */
        "sll $2, $2, 1\n"
        ".set pop\n"
        ".end sum_back_edge_last\n"
        ".size sum_back_edge_last, .-sum_back_edge_last\n");

u32 sum_back_edge_last(u32 n);

NOINLINE u32 branch_slots(u32 n, u32 bits) {
    u32 r, t;
    __asm__ volatile(
        ".set push\n\t.set noreorder\n\t"
        "move %[r], $0\n\t"
        "move %[t], $0\n\t"
        "1: addiu %[r], %[r], 3\n\t"
        "beq %[t], %[n], 2f\n\t"
        "addiu %[t], %[t], 1\n\t"     /* the branch saw the old t */
        "b 1b\n\t"
        "sll %[r], %[r], 1\n\t"
        "2: addiu %[n], %[n], 4\n\t"
        "3: addiu %[n], %[n], -1\n\t"
        "bgtz %[n], 3b\n\t"
        "addiu %[r], %[r], 7\n\t"     /* once per pass, the last one too */
        "addiu %[n], $0, 3\n\t"
        "4: addiu %[n], %[n], -1\n\t"
        "bne %[n], $0, 4b\n\t"
        "addu %[r], %[r], %[n]\n\t"   /* reads what the branch compares */
        "sll %[r], %[r], 12\n\t"      /* clear of the two flags below */
        "mtc1 %[bits], $f4\n\t"
        "mtc1 %[t], $f6\n\t"
        "c.lt.s $f4, $f6\n\t"
        "bc1t 5f\n\t"
        "c.eq.s $f4, $f4\n\t"         /* the branch saw the old condition */
        "ori %[r], %[r], 0x100\n\t"
        "5: bc1f 6f\n\t"
        "nop\n\t"
        "ori %[r], %[r], 0x200\n\t"
        "6: move $8, $0\n\t"
        "bltz %[bits], 7f\n\t"
        "nop\n\t"
        "jal bump_t0\n\t"
        "7: addiu $8, $8, 1\n\t"      /* the call's slot is also a branch target */
        "addu %[r], %[r], $8\n\t"
        ".set pop"
        : [r] "=&r"(r), [t] "=&r"(t), [n] "+r"(n)
        : [bits] "r"(bits)
        : "$8", "$31", "$f4", "$f6", "memory");
    return r;
}
#else
NOINLINE u32 sum_back_edge_last(u32 n) {
    u32 v = 0;
    for (; n != 0; --n) v = (v + n) << 1;
    return v;
}

NOINLINE u32 branch_slots(u32 n, u32 bits) {
    u32 r = 0, t = 0;
    for (;;) {
        r += 3;
        if (t++ == n) break;
        r <<= 1;
    }
    n += 4;
    do r += 7; while ((s32)--n > 0);
    n = 3;
    do { --n; r += n; } while (n != 0);
    r <<= 12;
    float f = float_of(bits), g = float_of(t);
    int condition = f < g;
    if (!condition) r |= 0x100;
    if (f == f) r |= 0x200;
    return r + ((s32)bits < 0 ? 1 : 8);
}
#endif

/* Differences and negations of small values (bytes, masked words, compare
 * results, logical shifts), next to the same forms on full words, and
 * products of which only the low or only the high word is read. */
NOINLINE u32 small_differences(const u8* p, u32 n, u32 seed) {
    u32 r = 0;
    for (u32 i = 0; i < n; ++i) {
        u32 a = p[i], b = p[(i * 7) & 63];
        r += a - b;
        r ^= -(seed & 1) & 0x9E3779B9u;
        r += -(u32)(a < b);
        r ^= (seed >> 1) - (r & 0x7FFFFFFFu);
        r += (0u - (r & 0xFFFFu)) * 3u;
        r -= -(seed & 0x80000000u);
        r ^= (seed >> 31) - (r >> 1);
        u32 d = (seed & 0x80000000u) - (a & 3);  /* a full word less a small one */
        if ((s32)d < 0) r = r * 3 + 1;
        seed = seed * 1103515245u + 12345u;
        r ^= (u32)(((u64)seed * r) >> 32);
    }
    return r;
}

/* A loop that reads its sum only as a word, and a full-width test of the
 * sum after it: the sum crosses 2^31 on the way. */
NOINLINE u32 word_sum(const u8* p, u32 n, u32 start) {
    u32 x = start;
    u32 i = 0;
    do {
        x += p[i] << 1;
        ++i;
    } while (i != n);
    return (s32)x < 0 ? x ^ 0x5555u : x + 7u;
}

static void put_u32(u8* out, u32 at, u32 v) {
    out[at] = (u8)(v >> 24);
    out[at + 1] = (u8)(v >> 16);
    out[at + 2] = (u8)(v >> 8);
    out[at + 3] = (u8)v;
}

NOINLINE u64 run_case(u32 k, u8* out) {
    u32 seed = 12345u + k * 77u;
    u8 bytes[256];
    for (u32 i = 0; i < sizeof bytes; ++i) bytes[i] = (u8)lcg(&seed);
    switch (k) {
    case 0: {
        u32 crc = crc32_bytes(bytes, sizeof bytes);
        put_u32(out, 0, crc);
        return crc;
    }
    case 1: {
        copy_bytes(out + 3, bytes + 1, 200);
        copy_bytes(out + 300, out + 3, 100);
        return out[10];
    }
    case 2: {
        s32 stack[32];
        u32 steps = 0;
        s32 result = interpret(program, stack, &steps);
        put_u32(out, 0, (u32)result);
        put_u32(out, 4, steps);
        return ((u64)steps << 32) | (u32)result;
    }
    case 3: {
        float a[25], b[25], c[25];
        for (int i = 0; i < 25; ++i) {
            a[i] = (float)(s32)(lcg(&seed) & 0xFFF) / 64.0f - 20.0f;
            b[i] = (float)(s32)(lcg(&seed) & 0xFFF) / 256.0f + 0.125f;
        }
        matmul_f(a, b, c, 5);
        copy_bytes(out, (const u8*)c, sizeof c);
        return (u32)(s32)c[7];
    }
    case 4: {
        double a[16], b[16], c[16];
        for (int i = 0; i < 16; ++i) {
            a[i] = (double)(s32)lcg(&seed) / 3.0;
            b[i] = (double)(lcg(&seed) & 0xFFFF) * 1e-3 - 7.5;
        }
        matmul_d(a, b, c, 4);
        copy_bytes(out, (const u8*)c, sizeof c);
        return (u32)(s32)c[5];
    }
    case 5: {
        put_u32(out, 0, fib(18));
        put_u32(out, 4, ackermann(2, 3));
        put_u32(out, 8, tail_sum(bytes, 200, 5));
        return fib(12);
    }
    case 6: {
        put_u32(out, 0, (u32)sum_of_squares(9));
        put_u32(out, 4, (u32)forward_twice(-301));
        put_u32(out, 8, chain(bytes, 100));
        put_u32(out, 12, last_call(bytes, 50));
        return (u32)weigh(1, 2, 3, 4, 5, 6);
    }
    case 7: {
        static const u32 floats[] = {0x00000000, 0x80000000, 0x3F800000, 0xBF800000, 0x7F800000,
                                     0xFF800000, 0x7FC00000, 0x7F800001, 0x00000001, 0x7F7FFFFF};
        const u32 n = sizeof floats / sizeof floats[0];
        u32 at = 0;
        for (u32 i = 0; i < n; ++i)
            for (u32 j = 0; j < n; ++j, at += 2) {
                u32 r = compare_f(float_of(floats[i]), float_of(floats[j]));
                out[at] = (u8)(r >> 8);
                out[at + 1] = (u8)r;
            }
        return at;
    }
    case 8: {
        static const u64 doubles[] = {0x0000000000000000ull, 0x8000000000000000ull, 0x3FF0000000000000ull,
                                      0xBFF0000000000000ull, 0x7FF0000000000000ull, 0xFFF0000000000000ull,
                                      0x7FF8000000000000ull, 0x7FF0000000000001ull, 0x0000000000000001ull};
        const u32 n = sizeof doubles / sizeof doubles[0];
        u32 at = 0;
        for (u32 i = 0; i < n; ++i)
            for (u32 j = 0; j < n; ++j, at += 2) {
                u32 r = compare_d(double_of(doubles[i]), double_of(doubles[j]));
                out[at] = (u8)(r >> 8);
                out[at + 1] = (u8)r;
            }
        return at;
    }
    case 9: {
        struct Unaligned* u = (struct Unaligned*)(out + 1);
        copy_bytes(out, bytes, 64);
        u32 r = 0;
        for (u32 i = 0; i < 5; ++i) r += shuffle_unaligned(u, r + i);
        return r;
    }
    case 10: {
        u64 a = ((u64)lcg(&seed) << 32) | lcg(&seed);
        u64 b = ((u64)lcg(&seed) << 40) ^ lcg(&seed);
        s64 c = -(s64)(((u64)lcg(&seed) << 28) | 0x1234);
        u64 r = wide(a, b, c);
        put_u32(out, 0, (u32)(r >> 32));
        put_u32(out, 4, (u32)r);
        s32 x = (s32)lcg(&seed) - 0x400000;
        put_u32(out, 8, (u32)(x >> 3));
        put_u32(out, 12, (u32)x >> 5);
        put_u32(out, 16, (u32)(x / 7));
        put_u32(out, 20, (u32)(x % 7));
        put_u32(out, 24, (u32)x / 13u);
        put_u32(out, 28, (u32)(x < 5) | (u32)((u32)x < 5u) << 1);
        return r;
    }
    case 11: {
        float f = float_of(0x40200000);  /* 2.5 */
        double d = -1234.75;
        put_u32(out, 0, (u32)(s32)f);
        put_u32(out, 4, (u32)(s32)d);
        put_u32(out, 8, (u32)(s32)(f * -3.0f));
        float g = (float)(s32)(lcg(&seed) - 0x800000);
        double h = (double)g * 0.5 + d;
        copy_bytes(out + 12, (const u8*)&g, 4);
        copy_bytes(out + 16, (const u8*)&h, 8);
        put_u32(out, 24, (u32)(s32)(float)h);
        return (u32)(s32)(h / 3.0);
    }
    case 12: {
        put_u32(out, 0, register_corners((const u32*)bytes, 3));
        put_u32(out, 4, register_corners((const u32*)bytes, 0));
        return register_corners((const u32*)bytes, 6);
    }
    case 13: {
        put_u32(out, 0, sum_back_edge_last(10));
        put_u32(out, 4, sum_back_edge_last(0));
        put_u32(out, 8, branch_slots(0, 0xBF800000u));   /* -1 < t: taken */
        put_u32(out, 12, branch_slots(4, 0x7FC00000u));  /* NaN: neither */
        put_u32(out, 16, branch_slots(2, 0x3F800000u));  /* 1 > t */
        return sum_back_edge_last(3);
    }
    case 14: {
        put_u32(out, 0, small_differences(bytes, 64, 0x80000001u));
        put_u32(out, 4, small_differences(bytes + 64, 100, 0x7FFFFFFEu));
        put_u32(out, 8, word_sum(bytes, 40, 0x7FFFF000u));
        put_u32(out, 12, word_sum(bytes, 3, 5u));
        return small_differences(bytes + 3, 37, seed);
    }
    default: return 0xDEAD;
    }
}
