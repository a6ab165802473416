// Real MIPS code, run twice: under qemu, and translated by the live
// translator and run on RDRAM. Registers and memory must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "N64Vantor/live_generator.h"
#include "N64Vantor/live_translator.h"
#include "N64Vantor/mod_symbols.h"
#include "N64Vantor/translator.h"
#include "aesk_testing/program_folder.h"
#include "halden/context.h"
#include "aesk_testing/vantor/rdram_fixture.h"

// The same kernels built for the host: a second reference for what the C
// means, where the result does not depend on byte order.
namespace host {
#include "mips/differential.c"
}  // namespace host

namespace N64Vantor {
namespace {

// Has to equal the number of records the qemu program writes and the number of names in
// compare_with_qemu.
constexpr int kCases = 15;
constexpr std::uint32_t kOutSize = 512;
constexpr std::uint32_t kOut = 0x80200000;
// The mod is linked at 0x81000000 and placed here: every address it reaches
// goes through its relocations.
constexpr std::uint32_t kLoadBase = 0x80300000;

// What one case leaves behind: the low 32 bits of the two integer result registers, both halves of
// the float result, and the output buffer.
struct CaseResult {
    std::uint32_t v0 = 0, v1 = 0, f0 = 0, f1 = 0;
    std::vector<std::uint8_t> out;
};

// A file that cannot be opened gives an empty vector, so callers test for empty instead of for an
// error.
std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

#if defined(DIFFERENTIAL_DIR) && defined(QEMU_MIPS)
const std::string kDir = DIFFERENTIAL_DIR;

// Runs the variant's program once and cuts its standard output into records of 16 + 512 = 528
// bytes: four big-endian words, then the output buffer. A pipe that cannot be opened gives an
// empty result.
std::vector<CaseResult> run_under_qemu(const std::string& variant) {
    std::vector<CaseResult> results;
    const std::string command = std::string(QEMU_MIPS) + " " + kDir + "/" + variant + ".qemu.elf";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return results;
    std::vector<std::uint8_t> record(16 + kOutSize);
    // A partial record at the end stops the loop and is dropped, so a program that dies early
    // shows up as too few results.
    while (std::fread(record.data(), 1, record.size(), pipe) == record.size()) {
        CaseResult r;
        r.v0 = be32(&record[0]);
        r.v1 = be32(&record[4]);
        r.f0 = be32(&record[8]);
        r.f1 = be32(&record[12]);
        r.out.assign(record.begin() + 16, record.end());
        results.push_back(std::move(r));
    }
    pclose(pipe);
    return results;
}
#endif

// The result holds a bare pointer into section_addresses. The vector has to outlive the
// generator's use of it and must not grow afterwards, since growth may move its elements.
LiveGeneratorInputs inputs_for(const std::vector<std::uint32_t>& section_addresses) {
    LiveGeneratorInputs in;
    in.cop0_status_write = &vantor::cop0_status_write;
    in.cop0_status_read = &vantor::cop0_status_read;
    in.switch_error = &vantor::switch_error;
    in.do_break = &vantor::do_break;
    in.section_addresses = section_addresses.data();
    in.mod_id = "differential";
    return in;
}

// Holds one translated mod per test. load has to succeed before run_case, which calls through
// entry; after that the cases can run in any order, as run_case resets the context and the output
// buffer itself.
class DifferentialTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        live_translator_init();
    }

    // Loads a packed variant, translates every function and places the
    // sections; false with the reason in failure.
    bool load(const std::string& variant) {
#if defined(DIFFERENTIAL_DIR)
        const std::vector<std::uint8_t> symbols = read_file(kDir + "/" + variant + "/mod_syms.bin");
        const std::vector<std::uint8_t> binary = read_file(kDir + "/" + variant + "/mod_binary.bin");
        if (symbols.empty() || binary.empty()) return fail("the packed mod is missing");
        if (parse_mod_symbols(symbols, binary, {}, mod) != ModSymbolsError::Good) return fail("unreadable symbols");
        if (mod.sections.empty()) return fail("no sections");
        mod.rom = binary;  // as the loader does, for the jump tables
        // The first section's link address is the reference point. Keeping the other sections at
        // their linked distance from it preserves the layout: one linked 0x400 bytes later lands
        // at 0x80300400.
        const std::uint32_t linked = mod.sections[0].ram_addr;
        for (const Section& section : mod.sections) {
            const std::uint32_t at = kLoadBase + (section.ram_addr - linked);
            section_addresses.push_back(at);
            // Copied from the packed binary, so that the mod's data is in RDRAM when the
            // translated code reads it.
            write_bytes(at, binary.data() + section.rom_addr, section.size);
        }
        // Made only after the loop above has filled section_addresses, because the inputs point
        // into that vector.
        generator = std::make_unique<LiveGenerator>(mod.functions.size(), inputs_for(section_addresses));
        for (std::size_t i = 0; i < mod.functions.size(); ++i) {
            std::ostringstream text;
            if (!translate_function(*generator, mod, i, text, {}, true))
                return fail(fmt::format("translation of function {} at 0x{:08X} failed", i, mod.functions[i].vram));
        }
        // Comes after the last function, since entry points are taken from the finished output
        // only.
        out = generator->finish();
        if (!out.ok) return fail("the generator gave no code");
        // Entry points have the same order as mod.functions, so the index of the name is the index
        // of the code.
        for (std::size_t i = 0; i < mod.functions.size(); ++i)
            if (mod.functions[i].name == "run_case") entry = out.entry_points[i];
        // fail returns false, so this one expression both records the reason and gives the result.
        return entry != nullptr || fail("no run_case");
#else
        (void)variant;
        return fail("built without the MIPS tools");
#endif
    }

    bool fail(const std::string& why) {
        failure = why;
        return false;
    }

    CaseResult run_case(int k) {
        vantor::init_context(&ctx);
        // Registers are 64 bits wide and hold 32-bit values sign-extended, as the CPU does. Going
        // through int32_t turns 0x80000000 into 0xFFFFFFFF80000000.
        ctx.r[29] = static_cast<std::int32_t>(default_stack_top);
        ctx.r[31] = 0;
        // Clears what the previous case wrote, so bytes that a case leaves alone compare as 0.
        for (std::uint32_t i = 0; i < kOutSize; ++i) write_u8(kOut + i, 0);
        set_args({static_cast<std::uint32_t>(k), kOut});
        call(entry);
        CaseResult r;
        r.v0 = static_cast<std::uint32_t>(ctx.r[2]);
        r.v1 = static_cast<std::uint32_t>(ctx.r[3]);
        r.f0 = static_cast<std::uint32_t>(ctx.f[0].u64);
        r.f1 = static_cast<std::uint32_t>(ctx.f[0].u64 >> 32);  // the odd half in 32-bit register mode
        r.out = read_bytes(kOut, kOutSize);
        // The qemu record has only 32 bits per register, so a wrong upper half would go unnoticed
        // in the comparison. A v0 of 0xFFFFFFFF has to be held as -1, not as 4294967295.
        EXPECT_EQ(ctx.r[2], static_cast<std::int32_t>(r.v0)) << "v0 is kept sign-extended";
        EXPECT_EQ(ctx.r[3], static_cast<std::int32_t>(r.v1)) << "v1 is kept sign-extended";
        return r;
    }

    // Runs the reference first and then the translated code, case by case. Without the MIPS tools
    // it fails instead of skipping, so a build lacking them cannot look like a pass.
    void compare_with_qemu(const std::string& variant) {
#if defined(DIFFERENTIAL_DIR) && defined(QEMU_MIPS)
        const std::vector<CaseResult> expected = run_under_qemu(variant);
        // Fatal, because the loop below indexes expected up to kCases - 1.
        ASSERT_EQ(expected.size(), std::size_t{kCases}) << "qemu did not run " << variant;
        ASSERT_TRUE(load(variant)) << failure;
        const char* const names[kCases] = {"crc32", "memcpy", "interpreter", "float matmul", "double matmul",
                                           "recursion", "calls", "float compares", "double compares",
                                           "unaligned", "64-bit", "conversions", "register corners",
                                           "branch slots", "small differences"};
        for (int k = 0; k < kCases; ++k) {
            SCOPED_TRACE(fmt::format("{} case {} ({})", variant, k, names[k]));
            const CaseResult got = run_case(k);
            EXPECT_EQ(got.v0, expected[k].v0);
            EXPECT_EQ(got.v1, expected[k].v1);
            EXPECT_EQ(got.f0, expected[k].f0);
            EXPECT_EQ(got.f1, expected[k].f1);
            // Stops at the first differing byte, as one wrong store often spoils many bytes after
            // it.
            for (std::uint32_t i = 0; i < kOutSize; ++i)
                if (got.out[i] != expected[k].out[i]) {
                    ADD_FAILURE() << fmt::format("byte {} is {:02X}, qemu wrote {:02X}", i, got.out[i],
                                                 expected[k].out[i]);
                    break;
                }
        }
#else
        FAIL() << "mips-linux-gnu-gcc, -ld or qemu-mips were missing at build time (" << variant << ")";
#endif
    }

    Context mod;
    // One load address per section, in the order of mod.sections.
    std::vector<std::uint32_t> section_addresses;
    std::unique_ptr<LiveGenerator> generator;
    LiveGeneratorOutput out;
    // Stays null until load has found the function called run_case.
    GeneratedFunction* entry = nullptr;
    std::string failure;
};

TEST_F(DifferentialTest, KernelsMatchQemu) { compare_with_qemu("plain"); }

// gcc's sibling calls: plain jumps to other functions of the mod.
TEST_F(DifferentialTest, KernelsWithSiblingCallsMatchQemu) { compare_with_qemu("sibling"); }

TEST_F(DifferentialTest, KernelsWithBranchLikelyMatchQemu) { compare_with_qemu("likely"); }

TEST_F(DifferentialTest, HostBuildAgreesWithQemuWhereByteOrderDoesNotShow) {
#if defined(DIFFERENTIAL_DIR) && defined(QEMU_MIPS)
    const std::vector<CaseResult> expected = run_under_qemu("plain");
    ASSERT_EQ(expected.size(), std::size_t{kCases});
    // The indexes match the names in compare_with_qemu; both matmul cases, "unaligned",
    // "conversions" and "register corners" are left out.
    for (int k : {0, 1, 2, 5, 6, 7, 8, 10, 13, 14}) {
        SCOPED_TRACE(k);
        std::vector<std::uint8_t> buffer(kOutSize);
        const std::uint64_t r = host::run_case(static_cast<host::u32>(k), buffer.data());
        // A 64-bit result comes back in two registers on big-endian 32-bit MIPS, with the high
        // half in v0 and the low half in v1.
        EXPECT_EQ(static_cast<std::uint32_t>(r >> 32), expected[k].v0);
        EXPECT_EQ(static_cast<std::uint32_t>(r), expected[k].v1);
        EXPECT_EQ(buffer, expected[k].out);
    }
#else
    FAIL() << "mips-linux-gnu-gcc, -ld or qemu-mips were missing at build time";
#endif
}

// 64-bit instructions in hand-written leaf functions, under qemu-mipsn32 on
// an R4000 and translated: every slot with every pair of values.
#include "mips/wide_values.h"

TEST_F(DifferentialTest, WideLeafFunctionsMatchQemu) {
#if defined(WIDE_DIR) && defined(QEMU_MIPSN32)
    const std::vector<std::uint8_t> text = read_file(std::string(WIDE_DIR) + "/wide.bin");
    ASSERT_FALSE(text.empty());
    // A slot is 64 bytes, which is 16 instructions, and is treated as one function whether or not
    // it fills that space.
    const std::size_t slots = text.size() / 64;
    Section section;
    section.ram_addr = 0x80010000;
    section.size = static_cast<std::uint32_t>(text.size());
    mod.sections.push_back(section);
    mod.rom = text;
    for (std::size_t s = 0; s < slots; ++s) {
        Function f;
        f.vram = section.ram_addr + 64 * static_cast<std::uint32_t>(s);
        f.rom = 64 * static_cast<std::uint32_t>(s);
        f.name = fmt::format("slot_{}", s);
        // words holds instructions in the byte order of the image, not as host numbers. be32 gives
        // the number and the swap turns it back, so 0x03E00008 is stored as 0x0800E003 on a
        // little-endian host.
        for (std::size_t w = 0; w < 16; ++w) f.words.push_back(__builtin_bswap32(be32(&text[f.rom + 4 * w])));
        mod.functions_by_vram[f.vram].push_back(s);
        mod.functions.push_back(std::move(f));
    }
    // The load address equals the link address here, so nothing moves.
    section_addresses.push_back(section.ram_addr);
    generator = std::make_unique<LiveGenerator>(slots, inputs_for(section_addresses));
    for (std::size_t s = 0; s < slots; ++s) {
        std::ostringstream rendering;
        ASSERT_TRUE(translate_function(*generator, mod, s, rendering, {}, true)) << s;
    }
    out = generator->finish();
    ASSERT_TRUE(out.ok);

    const std::string command = std::string(QEMU_MIPSN32) + " -cpu R4000 " + WIDE_DIR + "/wide.elf";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // Eight bytes each for v0 and v1, then the 32 bytes of the buffer.
    std::vector<std::uint8_t> record(48);
    constexpr std::uint32_t buffer = 0x80200000;
    std::size_t calls = 0, mismatches = 0;
    // The records carry no slot or value numbers, so these loops have to run in the order in which
    // the qemu program writes them: slot, first value, second value.
    for (std::size_t s = 0; s < slots; ++s)
        for (std::size_t i = 0; i < WIDE_VALUE_COUNT; ++i)
            for (std::size_t j = 0; j < WIDE_VALUE_COUNT; ++j) {
                ASSERT_EQ(std::fread(record.data(), 1, record.size(), pipe), record.size()) << "qemu stopped early";
                vantor::init_context(&ctx);
                // A different value in every byte, 0xA0 to 0xBF, makes a store that is misplaced
                // or too wide visible. It is written anew for each call, because the function may
                // have changed it.
                for (std::uint32_t b = 0; b < 32; ++b) write_u8(buffer + b, static_cast<std::uint8_t>(0xA0 + b));
                ctx.r[4] = static_cast<std::int64_t>(wide_values[i]);
                ctx.r[5] = static_cast<std::int64_t>(wide_values[j]);
                // The pointer is 8 bytes into the buffer, which leaves 8 bytes before it and 24
                // from it onward under comparison.
                ctx.r[6] = static_cast<std::int32_t>(buffer + 8);
                call(out.entry_points[s]);
                ++calls;
                const std::uint64_t v0 = std::uint64_t{be32(&record[0])} << 32 | be32(&record[4]);
                const std::uint64_t v1 = std::uint64_t{be32(&record[8])} << 32 | be32(&record[12]);
                const std::vector<std::uint8_t> memory = read_bytes(buffer, 32);
                // Compares the registers over all 64 bits, where the case records above carry only
                // 32.
                if (static_cast<std::uint64_t>(ctx.r[2]) != v0 || static_cast<std::uint64_t>(ctx.r[3]) != v1 ||
                    !std::equal(memory.begin(), memory.end(), record.begin() + 16)) {
                    // Later mismatches are still counted for the total but not printed.
                    if (++mismatches <= 10)
                        ADD_FAILURE() << fmt::format(
                            "slot {} ({}) with {:016X}, {:016X}: v0 {:016X} v1 {:016X}, qemu {:016X} {:016X}", s,
                            Instruction(__builtin_bswap32(mod.functions[s].words[0]), 0).disassemble(),
                            wide_values[i], wide_values[j], ctx.r[2], ctx.r[3], v0, v1);
                }
            }
    pclose(pipe);
    EXPECT_EQ(mismatches, 0u) << "of " << calls << " calls";
#else
    FAIL() << "qemu-mipsn32 or the MIPS tools were missing at build time";
#endif
}

// A hand-made dense switch: lui/addu/lw/jr through a table after the code.
// Entries in range reach their case; an index below the table or at four
// times the entry count ends the program through the bounds routine.
class SwitchTest : public vantor::testing::RdramTest {
protected:
    static constexpr std::uint32_t base = 0x80001000;

    void SetUp() override {
        RdramTest::SetUp();
        live_translator_init();
        Section code;
        code.ram_addr = base;
        code.size = 0x100;
        code.relocatable = true;
        // The table starts right behind the 15 instructions, at 0x80001000 + 60 = 0x8000103C.
        const std::uint32_t table = base + 15 * 4;
        // With a0 = 1, t6 is 4 and at becomes 0x80000004, so lw reads 0x80000004 + 0x103C =
        // 0x80001040. That is the second entry, base + 36, where v0 is set to 11. The low half
        // 0x103C is below 0x8000, so lui needs no carry.
        const std::vector<std::uint32_t> words = {
            0x00047080,                                  // sll t6,a0,2
            0x3C010000 | (table >> 16),                  // lui at,%hi(table)
            0x002E0821,                                  // addu at,at,t6
            0x8C2E0000 | (table & 0xFFFF),               // lw t6,%lo(table)(at)
            0x01C00008,                                  // jr t6
            0x00000000,
            0x2402000A, 0x03E00008, 0x00000000,          // v0 = 10
            0x2402000B, 0x03E00008, 0x00000000,          // v0 = 11
            0x2402000C, 0x03E00008, 0x00000000,          // v0 = 12
            base + 24, base + 36, base + 48, 0,          // the table, ended by a word outside the function
        };
        // The ROM gets the table words as well, in big-endian order, because the analysis reads
        // the entries from there.
        for (std::uint32_t w : words)
            for (int b = 0; b < 4; ++b) mod.rom.push_back(std::uint8_t(w >> (24 - 8 * b)));
        Function f;
        f.vram = base;
        f.name = "dispatch";
        // Only the 15 instructions belong to the function. The table words stay out, or they would
        // be translated as code.
        for (std::size_t i = 0; i < 15; ++i) f.words.push_back(__builtin_bswap32(words[i]));
        // The pair marks the lui and the lw as the two halves of the table's address, given as its
        // offset 0x3C within the section. Copying hi to lo keeps both on the same target.
        Reloc hi, lo;
        hi.address = base + 4;
        hi.type = 5;
        hi.target_section_offset = table - base;
        lo = hi;
        lo.address = base + 12;
        lo.type = 6;
        code.relocs = {hi, lo};
        mod.sections.push_back(code);
        mod.functions.push_back(f);
        mod.functions_by_vram[base].push_back(0);
        // section_addresses already holds base, so the code runs at the address it was built for.
        gen = std::make_unique<LiveGenerator>(1, inputs_for(section_addresses));
        std::ostringstream text;
        ASSERT_TRUE(translate_function(*gen, mod, 0, text, {}, true));
        out = gen->finish();
        ASSERT_TRUE(out.ok);
    }

    // Returns the v0 that the chosen case sets; for an index outside the table it does not return,
    // as the process ends.
    std::uint32_t dispatch(std::uint32_t a0) {
        ctx.r[4] = static_cast<std::int32_t>(a0);
        call(out.entry_points[0]);
        return v0();
    }

    Context mod;
    // Initialised with the member, so it is filled before SetUp takes a pointer into it.
    std::vector<std::uint32_t> section_addresses{base};
    std::unique_ptr<LiveGenerator> gen;
    LiveGeneratorOutput out;
};

TEST_F(SwitchTest, EntriesReachTheirCases) {
    EXPECT_EQ(dispatch(0), 10u);
    EXPECT_EQ(dispatch(1), 11u);
    EXPECT_EQ(dispatch(2), 12u);
}

using SwitchDeathTest = SwitchTest;

TEST_F(SwitchDeathTest, IndexesOutsideTheTableEndTheProgram) {
    // Index 3 gives the byte offset 12, just past the three entries. 0xFFFFFFFF shifted left by
    // two is -4, one word below the table.
    for (std::uint32_t a0 : {3u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(a0);
        // EXPECT_EXIT matches its pattern against stderr, so stdout is sent there first, inside
        // the child process. In the message 0x80001010 is the jr, the fifth instruction, and
        // 0x8000103C is the table.
        EXPECT_EXIT((vantor::testing::send_stdout_to_stderr(), dispatch(a0)), ::testing::ExitedWithCode(1),
                    "^Switch-case out of bounds in dispatch at 0x80001010 for jump table at 0x8000103C\n$");
    }
}

}  // namespace
}  // namespace N64Vantor
