// Writes an assembler file of words that covers every R4300 encoding class:
// each opcode, each SPECIAL and REGIMM function, each coprocessor sub-op and
// COP1 function per format, each branch-on-condition form. The fields a class
// leaves free take zero, all ones or a random value in every combination, so
// the reserved-bits rules of each form are hit as well as its plain shape.
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

struct Group {
    int shift;
    int width;
};
constexpr Group groups[5] = {{21, 5}, {16, 5}, {11, 5}, {6, 5}, {0, 6}};

std::mt19937 rng(0x4300);

// fixed: the bits the class sets; fixed_groups: which of the five groups
// (bit i for groups[i]) the class decides.
void emit_class(std::FILE* out, std::uint32_t fixed, unsigned fixed_groups) {
    int free_groups[5];
    int free_count = 0;
    for (int g = 0; g < 5; ++g)
        if (!(fixed_groups & (1u << g))) free_groups[free_count++] = g;
    int combos = 1;
    for (int i = 0; i < free_count; ++i) combos *= 3;
    for (int combo = 0; combo < combos; ++combo) {
        std::uint32_t word = fixed;
        int c = combo;
        for (int i = 0; i < free_count; ++i, c /= 3) {
            const Group& g = groups[free_groups[i]];
            std::uint32_t mask = (1u << g.width) - 1;
            std::uint32_t value = c % 3 == 0 ? 0 : c % 3 == 1 ? mask : (rng() & mask);
            word |= value << g.shift;
        }
        std::fprintf(out, ".word 0x%08x\n", word);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::FILE* out = argc > 1 ? std::fopen(argv[1], "w") : stdout;
    if (!out) return 1;
    std::fprintf(out, ".set noreorder\n.set noat\n.text\n");
    constexpr unsigned rs = 1, rt = 2, funct = 16;
    for (std::uint32_t op = 0; op < 64; ++op) {
        std::uint32_t top = op << 26;
        if (op == 0) {
            for (std::uint32_t f = 0; f < 64; ++f) emit_class(out, top | f, funct);
        } else if (op == 1) {
            for (std::uint32_t r = 0; r < 32; ++r) emit_class(out, top | r << 16, rt);
        } else if (op >= 16 && op <= 19) {
            for (std::uint32_t r = 0; r < 32; ++r) {
                std::uint32_t sub = top | r << 21;
                if (r == 8) {
                    for (std::uint32_t t = 0; t < 32; ++t) emit_class(out, sub | t << 16, rs | rt);
                } else if (r >= 16) {
                    for (std::uint32_t f = 0; f < 64; ++f) emit_class(out, sub | f, rs | funct);
                } else {
                    emit_class(out, sub, rs);
                }
            }
        } else {
            emit_class(out, top, 0);
        }
    }
    // Words whose meaning hangs on one exact field value.
    const std::uint32_t extras[] = {
        0x00000000,  // nop
        0x10000010,  // beq $0,$0 (b)
        0x00041023,  // subu v0,$0,a0 (negu)
        0x0320f809,  // jalr ra,t9
        0x0320f009,  // jalr s8,t9
        0x04110003,  // bgezal $0 (bal)
        0x00801025,  // or v0,a0,$0 (move)
        0x00801027,  // nor v0,a0,$0 (not)
        0x10400004,  // beq v0,$0 (beqz)
        0x14400004,  // bne v0,$0 (bnez)
    };
    for (std::uint32_t w : extras) std::fprintf(out, ".word 0x%08x\n", w);
    if (out != stdout) std::fclose(out);
    return 0;
}
