// The translated audio microcode on synthetic tasks in RDRAM: what it reads
// and writes there, its exits and its dispatcher, and random tasks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <optional>
#include <set>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include <random>
#include <string>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "aspKv_machine.h"
#include "hostos/environment.h"
#include "hostos/spawn.h"
#include "rsp/aspKv.h"
#include "vantor/rsp.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

using namespace tollan64::rsp;

constexpr std::uint32_t records = 0x80200000;
constexpr std::uint32_t slots = 0x80300000;
constexpr std::uint32_t output = 0x80310000;
constexpr std::uint32_t pieces = 0x80320000;

class AspKv : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        std::memset(vantor::rsp_dmem(), 0, vantor::dmem_size);
    }

    void set_task(std::uint32_t data, std::uint32_t count) {
        std::memcpy(vantor::rsp_dmem() + 0xFF0, &data, 4);
        std::memcpy(vantor::rsp_dmem() + 0xFF4, &count, 4);
    }

    std::uint32_t entry(std::uint32_t record, std::uint32_t i) const { return record + 16 + 80 * i; }

    // A record header: entry count, delay position, slot mask, slot area, effect block.
    void header(std::uint32_t record, std::uint16_t n, std::uint32_t effect = 0) {
        write_u16(record, n);
        write_u32(record + 8, slots);
        write_u32(record + 12, effect);
    }

    // A rendered plain-path entry of 192 samples at pitch 1 from `pieces`.
    void plain_entry(std::uint32_t at, std::uint32_t out = 0) {
        write_u32(at + 0x10, 0x80000000);          // pitch 1.0
        write_u32(at + 0x14, 0x7FFF7FFF);
        write_u32(at + 0x18, 0x7FFF7FFF);
        write_u32(at + 0x1C, 0x7FFF0000);          // dry full, no wet
        write_u32(at + 0x24, pieces);
        write_u16(at + 0x2C, 400);
        write_u16(at + 0x40, 194);
        write_u32(at + 0x44, out);
    }

    std::uint32_t run() { return aspKv(rdram, 0); }
};

TEST_F(AspKv, AnEmptyListStillWritesTheOutputAndTheMixerState) {
    header(records, 1);
    write_u32(entry(records, 0) + 0x44, output);
    for (std::uint32_t k = 0; k < 768; k += 4) write_u32(output + k, 0xDEADBEEF);
    for (std::uint32_t k = 0; k < 408; k += 4) write_u32(slots + 256 + k, 0x00010002 + k);
    for (std::uint32_t k = 0; k < 256; k += 4) write_u32(slots + k, 0xA5A5A5A5);
    set_task(records, 1);
    EXPECT_EQ(run(), 1u);
    // All 768 bytes are written (silence here: no voice, no offsets with
    // both multipliers 0).
    for (std::uint32_t k = 0; k < 768; k += 4) ASSERT_EQ(read_u32(output + k), 0u) << k;
    EXPECT_EQ(read_u32(output + 768), 0u);
    // The mixer state came back: the slot stage zeroed its first 16 bytes,
    // the rest is what was read.
    for (std::uint32_t k = 16; k < 408; k += 4) ASSERT_EQ(read_u32(slots + 256 + k), 0x00010002 + k) << k;
    for (std::uint32_t k = 0; k < 256; k += 4) ASSERT_EQ(read_u32(slots + k), 0xA5A5A5A5u) << "a slot was written";
}

TEST_F(AspKv, TheFinalStageAddsTheClampedOffsetsWithSaturation) {
    for (const auto& [left, right] : {std::pair{std::int32_t{1000}, std::int32_t{-200}},
                                      std::pair{std::int32_t{70000}, std::int32_t{-70000}}}) {
        header(records, 1);
        write_u32(entry(records, 0) + 0x44, output);
        // Mixer values: high halves at +0, +2, low halves at +8, +10.
        write_u16(slots + 256 + 0, static_cast<std::uint16_t>(static_cast<std::uint32_t>(left) >> 16));
        write_u16(slots + 256 + 8, static_cast<std::uint16_t>(left));
        write_u16(slots + 256 + 2, static_cast<std::uint16_t>(static_cast<std::uint32_t>(right) >> 16));
        write_u16(slots + 256 + 10, static_cast<std::uint16_t>(right));
        // Multipliers 1.0 (0x7FFF ~ 1) would change the value; the slot
        // stage's constants at DMEM 0x230 are 0x7FFF and 0x7FFF: 2 ulp off.
        set_task(records, 1);
        vantor::rsp_dmem()[0x230 ^ 3] = 0x7F;
        vantor::rsp_dmem()[0x231 ^ 3] = 0xFF;
        vantor::rsp_dmem()[0x232 ^ 3] = 0x7F;
        vantor::rsp_dmem()[0x233 ^ 3] = 0xFF;
        ASSERT_EQ(run(), 1u);
        const std::int64_t l = ((std::int64_t{left} * 0x7FFF >> 15) * 0x7FFF) >> 15;
        const std::int64_t r = ((std::int64_t{right} * 0x7FFF >> 15) * 0x7FFF) >> 15;
        const auto clamp = [](std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767)); };
        for (std::uint32_t f = 0; f < 192; ++f) {
            ASSERT_EQ(static_cast<std::int16_t>(read_u16(output + 4 * f)), clamp(l)) << f;
            ASSERT_EQ(static_cast<std::int16_t>(read_u16(output + 4 * f + 2)), clamp(r)) << f;
        }
    }
}

TEST_F(AspKv, SeventeenEntriesWriteTheStagingAreaInTwoPieces) {
    header(records, 17);
    for (std::uint32_t i = 0; i < 17; ++i) plain_entry(entry(records, i), i == 16 ? output : 0);
    for (std::uint32_t k = 0; k < 256; k += 4) write_u32(slots + k, 0x11111111);
    set_task(records, 1);
    ASSERT_EQ(run(), 1u);
    // Each entry's result: its left and right targets, dry and wet.
    for (std::uint32_t k = 0; k < 17; ++k) {
        EXPECT_EQ(read_u32(slots + 8 * k), 0x7FFF7FFFu) << k;
        EXPECT_EQ(read_u32(slots + 8 * k + 4), 0x7FFF0000u) << k;
    }
    EXPECT_EQ(read_u32(slots + 8 * 17), 0x11111111u) << "written past the last result";
}

TEST_F(AspKv, FetchesCopyExactlyTheLengthsGiven) {
    for (std::uint32_t k = 0; k < 512; ++k) write_u8(pieces + k, static_cast<std::uint8_t>(k + 1));
    for (std::uint32_t k = 0; k < 512; ++k) write_u8(pieces + 0x1000 + k, static_cast<std::uint8_t>(0x80 + k));
    struct Row {
        std::uint16_t first, second;
    };
    for (const Row row : {Row{1, 0}, Row{2, 0}, Row{3, 5}, Row{9, 2}}) {
        std::memset(vantor::rsp_dmem(), 0xEE, vantor::dmem_size);
        AspKvMachine m(rdram, vantor::rsp_dmem());
        m.r[20] = 0x900;
        m.r[21] = pieces;
        m.r[22] = row.first;
        m.r[23] = pieces + 0x1000;
        m.r[24] = row.second;
        m.r[31] = 0x1328;  // the exit: the fetch returns there
        ASSERT_EQ(m.run(0x1F04), 1u);
        for (std::uint32_t k = 0; k < row.first; ++k) ASSERT_EQ(m.lbu(0x900 + k), (k + 1) & 0xFF) << k;
        for (std::uint32_t k = 0; k < row.second; ++k) ASSERT_EQ(m.lbu(0x900 + row.first + k), 0x80 + k) << k;
        EXPECT_EQ(m.lbu(0x900 + row.first + row.second), 0xEE) << row.first << "+" << row.second;
    }
    // A length value of 0xFFFFFFFF copies nothing.
    AspKvMachine m(rdram, vantor::rsp_dmem());
    m.dma_mem = 0x100;
    m.dma_dram = pieces;
    m.dma_read(0xFFFFFFFF);
    EXPECT_EQ(m.lbu(0x100), 0xEE);
}

TEST_F(AspKv, IndirectJumpsGoByTheLowTwelveBitsOrStopWithTheDump) {
    AspKvMachine exits(rdram, vantor::rsp_dmem());
    exits.r[31] = 0x2328;
    EXPECT_EQ(exits.run(0x1270), 1u);

    AspKvMachine stray(rdram, vantor::rsp_dmem());
    stray.r[31] = 0x1000;
    stray.r[10] = 0xABCD;
    testing::internal::CaptureStdout();
    EXPECT_EQ(stray.run(0x1270), 3u);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Unhandled jump target 0x1000 in microcode aspKv, coming from [aspKv.cpp:", 0), 0u)
        << printed;
    const std::size_t dump = printed.find("\nRegister dump: r0  = 00000000 r1  = 00000000");
    ASSERT_NE(dump, std::string::npos) << printed;
    EXPECT_NE(printed.find("\n               r8  = 00000000 r9  = 00000000 r10 = 0000ABCD"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("r31 = 00001000\n"), std::string::npos) << printed;
}

// Game memory can hold anything: random tasks over random records end with
// exit 1 and touch only DMEM and RDRAM (the sanitizer builds check the rest).
// AESK_RANDOM_TASKS sets the count (10^5 for a sanitizer run; 10^4 here).
TEST_F(AspKv, RandomTasksFinishWithoutAHostFault) {
    const std::optional<std::string> wanted = hostos::environment_value("AESK_RANDOM_TASKS");
    const int tasks = wanted ? std::atoi(wanted->c_str()) : 10000;
    std::mt19937 rng(37);
    for (int task = 0; task < tasks; ++task) {
        const std::uint32_t base = 0x80000000u + (rng() & 0x00FFFFF8u);
        for (std::uint32_t k = 0; k < 2576 * 2; k += 4) write_u32(base + k, rng());
        for (std::uint32_t k = 0; k < 2576 * 2; k += 80) {
            if (rng() % 2) write_u16(base + k + 0x2C, static_cast<std::uint16_t>(rng() % 600));
            // Most decoder states reachable, so most table-path tasks run.
            if (rng() % 8) write_u32(base + k + 0x14, 0x80000000u | (rng() & 0x00FFFFC7u));
        }
        for (std::uint32_t k = 0; k < vantor::dmem_size; k += 4) {
            const std::uint32_t v = rng();
            std::memcpy(vantor::rsp_dmem() + k, &v, 4);
        }
        set_task(rng() % 4 == 0 ? rng() : base, rng() % 4 == 0 ? rng() : 1 + rng() % 8);
        testing::internal::CaptureStdout();
        const std::uint32_t exit = run();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(exit, 1u) << task;
    }
}

// The voice stage on its own, as the dispatcher reaches it: samples from
// DMEM 0xD5A on, the four parameter words' halves in r9 to r17.
// What each stage begins with, seen through the machine's stage hook: the
// DMEM state the program hands it.
struct StageSeen {
    std::uint32_t imem;
    std::uint32_t entry;
    std::vector<std::uint8_t> dmem;  // console byte order
};
std::vector<StageSeen> stages_seen;

void note_stage(std::uint32_t imem, const AspKvMachine& m) {
    StageSeen seen{imem, m.r[4], std::vector<std::uint8_t>(vantor::dmem_size)};
    for (std::uint32_t a = 0; a < vantor::dmem_size; ++a) seen.dmem[a] = m.lbu(a);
    stages_seen.push_back(std::move(seen));
}

TEST_F(AspKv, EachStageStartsFromTheDmemStateTheProgramPrepares) {
    constexpr std::uint32_t effect = 0x80330000, line = 0x80340000, table = 0x80350000;
    header(records, 2, effect);
    write_u16(records + 2, 3);  // delay-line position
    write_u32(records + 4, 0x5);  // slots 0 and 2
    for (std::uint32_t k = 0; k < 256 + 408; k += 4) write_u32(slots + k, 0x01020304u * (k + 1));
    // Entry 0: the table path, two blocks of coded samples.
    const std::uint32_t coded = entry(records, 0);
    plain_entry(coded);
    write_u8(coded + 0x3C, 2);
    write_u16(coded + 0x2C, 34);
    write_u32(coded + 0x40, table);
    write_u32(coded + 0x04, 0x80360000u | 1u);  // its decoder state; the voice starts
    for (std::uint32_t k = 0; k < 256; k += 4) write_u32(table + k, 0x00100020u + k);
    for (std::uint32_t k = 0; k < 64; k += 4) write_u32(pieces + k, 0x0C112233u ^ k);
    // Entry 1: the plain path, the last one, with the output address.
    plain_entry(entry(records, 1), output);
    // The effect block: a 768-sample line, one tap 192 samples back.
    write_u32(effect, line);
    write_u32(effect + 4, 768);
    write_u16(effect + 8, 1);
    write_u32(effect + 0xC, 192);
    for (std::uint32_t k = 12 + 8; k < 72; k += 4) write_u32(effect + k, 0x00400040u);
    set_task(records, 1);

    // The inputs as they are before the run writes its results over some.
    std::map<std::uint32_t, std::vector<std::uint8_t>> before;
    for (const std::uint32_t address : {slots, records, table, pieces, coded, entry(records, 1), effect})
        before[address] = read_bytes(address, 256);
    stages_seen.clear();
    AspKvMachine m(rdram, vantor::rsp_dmem());
    m.stage_entered = note_stage;
    ASSERT_EQ(run_task(m), 1u);

    std::vector<std::uint32_t> order;
    for (const StageSeen& s : stages_seen) order.push_back(s.imem);
    // The voice routine at 0x123C is called four times per entry.
    ASSERT_EQ(order, (std::vector<std::uint32_t>{0x1910, 0x11C8, 0x123C, 0x123C, 0x123C, 0x123C, 0x123C, 0x123C,
                                                 0x123C, 0x123C, 0x1D54, 0x12D0}));
    auto same = [&](const StageSeen& s, std::uint32_t dmem, std::uint32_t address, std::uint32_t size) {
        return std::equal(s.dmem.begin() + dmem, s.dmem.begin() + dmem + size, before.at(address).begin());
    };
    // Slot stage: the 256 slot bytes from S at 0x600, the record's address kept.
    EXPECT_TRUE(same(stages_seen[0], 0x600, slots, 256));
    EXPECT_TRUE(same(stages_seen[0], 0x250, records, 16)) << "the record header";
    // Table stage: the table at 0xEE0, the first pieces at 0xA00, entry 0 in
    // its buffer.
    EXPECT_TRUE(same(stages_seen[1], 0xEE0, table, 256));
    EXPECT_TRUE(same(stages_seen[1], 0xA00, pieces, 34));
    EXPECT_TRUE(same(stages_seen[1], stages_seen[1].entry, coded, 80));
    // Voice stages: each entry in its own one of the two buffers.
    EXPECT_TRUE(same(stages_seen[2], stages_seen[2].entry, coded, 80));
    EXPECT_TRUE(same(stages_seen[6], stages_seen[6].entry, entry(records, 1), 80));
    EXPECT_EQ((std::set<std::uint32_t>{stages_seen[2].entry, stages_seen[6].entry}),
              (std::set<std::uint32_t>{0x260, 0x2B0}));
    // Effect stage: its 72-byte block at 0x600.
    EXPECT_TRUE(same(stages_seen[10], 0x600, effect, 72));
}

class VoiceStage : public AspKv {
protected:
    AspKvMachine m{nullptr, vantor::rsp_dmem()};

    void prepare(std::uint32_t pitch, std::uint32_t fraction, std::uint32_t left_from, std::uint32_t left_to) {
        std::memset(vantor::rsp_dmem(), 0, vantor::dmem_size);
        m.r[4] = 0x260;
        m.sb(0x260 + 0x3E, 1);  // one lead-in sample
        m.sh(0xD5A, 0x800);  // below 0xA00, clear of the mix buffers
        m.r[12] = pitch;
        m.r[13] = fraction;
        m.r[14] = left_from;
        m.r[15] = left_to;
        m.r[16] = m.r[17] = 0x7FFF;
        m.r[9] = 0x7FFF;  // dry
    }
    static std::int32_t vmulf(std::int32_t a, std::int32_t b) {
        return std::clamp((2 * a * b + 0x8000) >> 16, -32768, 32767);
    }
};

// A test-side ADPCM encoder for the table stage's blocks (a header byte of
// codebook and shift, then 32 four-bit codes in four groups of eight). It
// predicts exactly as the codec does, so what it writes is what a real
// encoder would write with these codebooks.
class AdpcmEncoder {
public:
    // Order-2 predictors x[n] = a1 x[n-1] + a2 x[n-2] as codebooks: each
    // row is the response over eight samples to the sample two back and to
    // the one before, in Q11.
    void add_book(double a1, double a2) {
        std::array<std::array<std::int32_t, 8>, 2> book{};
        for (int row = 0; row < 2; ++row) {
            double x2 = row == 0 ? 1.0 : 0.0, x1 = row == 0 ? 0.0 : 1.0;
            for (int i = 0; i < 8; ++i) {
                const double x = a1 * x1 + a2 * x2;
                book[row][i] = static_cast<std::int32_t>(std::lround(x * 2048.0));
                x2 = x1;
                x1 = x;
            }
        }
        books.push_back(book);
    }

    // One block of 32 samples; the best codebook and shift by squared error.
    std::array<std::uint8_t, 17> encode(const std::int16_t* pcm) {
        std::array<std::uint8_t, 17> best_block{};
        std::int64_t best_error = INT64_MAX;
        std::int32_t best_p2 = 0, best_p1 = 0;
        for (std::size_t b = 0; b < books.size(); ++b) {
            for (unsigned shift = 0; shift <= 12; ++shift) {
                std::array<std::uint8_t, 17> block{};
                block[0] = static_cast<std::uint8_t>(b << 4 | shift);
                std::int32_t p2 = history_2, p1 = history_1;
                std::int64_t error = 0;
                for (unsigned g = 0; g < 4; ++g) {
                    std::int32_t residual[8], out[8];
                    for (unsigned i = 0; i < 8; ++i) {
                        std::int64_t base = std::int64_t{books[b][0][i]} * p2 + std::int64_t{books[b][1][i]} * p1;
                        for (unsigned j = 0; j < i; ++j) base += std::int64_t{books[b][1][i - j - 1]} * residual[j];
                        const double step = 2048.0 * (1 << shift);
                        const auto code = static_cast<std::int32_t>(
                            std::clamp<double>(std::round((2048.0 * pcm[8 * g + i] - static_cast<double>(base)) / step), -8, 7));
                        residual[i] = code * (1 << shift);
                        out[i] = std::clamp<std::int64_t>((base + std::int64_t{residual[i]} * 2048) >> 11, -32768, 32767);
                        const std::int64_t e = out[i] - pcm[8 * g + i];
                        error += e * e;
                        block[1 + 4 * g + i / 2] |= static_cast<std::uint8_t>((code & 15) << ((i & 1) ? 0 : 4));
                    }
                    p2 = out[6];
                    p1 = out[7];
                }
                if (error < best_error) {
                    best_error = error;
                    best_block = block;
                    best_p2 = p2;
                    best_p1 = p1;
                }
            }
        }
        history_2 = best_p2;
        history_1 = best_p1;
        ++used[best_block[0] >> 4];
        return best_block;
    }

    std::vector<std::array<std::array<std::int32_t, 8>, 2>> books;
    std::map<unsigned, int> used;  // blocks per codebook

private:
    std::int32_t history_2 = 0, history_1 = 0;
};

std::vector<std::int16_t> sox_sine(const aesk_testing::TempFolder& folder, const std::string& frequency) {
    const std::filesystem::path raw = folder / ("sine" + frequency + ".raw");
    EXPECT_EQ(hostos::run_program({"sox", "-n", "-r", "32000", "-b", "16", "-e", "signed-integer", "-c", "1", "-L",
                                   "-t", "raw", raw.string(), "synth", "0.128", "sine", frequency, "vol", "0.6"})
                  .exit_status,
              0);
    std::ifstream in(raw, std::ios::binary);
    std::vector<std::int16_t> samples;
    for (char b[2]; in.read(b, 2);)
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(b[0]) | static_cast<std::uint8_t>(b[1]) << 8));
    return samples;
}

TEST_F(VoiceStage, AdpcmFromATestEncoderDecodesWithinTheCodecsError) {
    AESK_NEEDS_PROGRAM("sox", "sox");
    aesk_testing::TempFolder folder("adpcm");
    std::vector<std::int16_t> pcm = sox_sine(folder, "440");
    const std::vector<std::int16_t> second = sox_sine(folder, "1250");
    pcm.insert(pcm.end(), second.begin(), second.end());
    ASSERT_EQ(pcm.size(), 8192u);

    AdpcmEncoder encoder;
    for (const double f : {440.0, 1250.0}) encoder.add_book(2.0 * std::cos(2.0 * M_PI * f / 32000.0), -1.0);
    encoder.add_book(0.0, 0.0);  // no prediction

    constexpr std::uint32_t per_call = 16, out = 0x100;
    std::vector<std::int16_t> decoded;
    std::memset(vantor::rsp_dmem(), 0, vantor::dmem_size);
    m.r[26] = m.r[27] = 0;
    for (std::size_t b = 0; b < encoder.books.size(); ++b)
        for (unsigned row = 0; row < 2; ++row)
            for (unsigned i = 0; i < 8; ++i)
                m.sh(0xEE0 + 32 * static_cast<std::uint32_t>(b) + 16 * row + 2 * i,
                     static_cast<std::uint32_t>(encoder.books[b][row][i]));
    for (std::size_t first = 0; first < pcm.size(); first += 32 * per_call) {
        for (std::uint32_t k = 0; k < per_call; ++k) {
            const auto block = encoder.encode(pcm.data() + first + 32 * k);
            for (std::uint32_t i = 0; i < 17; ++i) m.sb(0xA00 + 17 * k + i, block[i]);
        }
        m.r[4] = 0x260;
        m.sb(0x260 + 0x3C, per_call);  // blocks wanted
        m.sb(0x260 + 0x3E, 0);
        m.r[7] = 0;    // blocks decoded so far
        m.r[25] = 0;   // first pair of the entry
        m.r[22] = 17 * per_call;
        m.r[24] = 0;
        m.sh(0xD5A, out);
        table_stage(m);
        ASSERT_EQ(m.r[7], per_call);
        for (std::uint32_t i = 0; i < 32 * per_call; ++i) decoded.push_back(m.lh(out + 2 * i));
    }
    // Both tuned codebooks were used: the header's codebook bits matter.
    EXPECT_GT(encoder.used[0], 50);
    EXPECT_GT(encoder.used[1], 50);
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        signal += double(pcm[i]) * pcm[i];
        noise += double(decoded[i] - pcm[i]) * (decoded[i] - pcm[i]);
    }
    // Four-bit codes on a well-predicted sine: far better than 40 dB.
    EXPECT_GT(10.0 * std::log10(signal / noise), 40.0);
}

// A table-coded voice across audio tasks: one stream coded in one piece by
// the test encoder, played one frame per task, its history kept in the
// decoder state the entries name.
class DecoderState : public AspKv {
protected:
    static constexpr std::uint32_t table = 0x80350000, state = 0x80360000, coded = 0x80370000, pcm = 0x80400000;
    static constexpr std::uint32_t frame_data = 0x80500000, outputs = 0x80600000;
    static constexpr std::uint32_t samples = 12800;

    void SetUp() override {
        AspKv::SetUp();
        AESK_NEEDS_PROGRAM("sox", "sox");
        aesk_testing::TempFolder folder("adpcm-state");
        // A 441 Hz tone: 72.56 samples a period, so no frame boundary
        // falls at the same phase twice.
        std::vector<std::int16_t> tone = sox_sine(folder, "441");
        while (tone.size() < samples) tone.insert(tone.end(), tone.begin(), tone.begin() + 4096);
        tone.resize(samples);
        encoder.add_book(2.0 * std::cos(2.0 * M_PI * 441.0 / 32000.0), -1.0);
        encoder.add_book(0.0, 0.0);
        for (std::size_t b = 0; b < encoder.books.size(); ++b)
            for (std::uint32_t row = 0; row < 2; ++row)
                for (std::uint32_t i = 0; i < 8; ++i)
                    write_u16(table + 32 * static_cast<std::uint32_t>(b) + 16 * row + 2 * i,
                              static_cast<std::uint16_t>(encoder.books[b][row][i]));
        for (std::uint32_t b = 0; b < samples / 32; ++b) {
            const auto block = encoder.encode(tone.data() + 32 * b);
            write_bytes(coded + 17 * b, block.data(), block.size());
        }
        decoded = decode_in_one_piece(0, samples / 32);
        for (std::uint32_t i = 0; i < samples; ++i) write_u16(pcm + 2 * i, static_cast<std::uint16_t>(decoded[i]));
    }

    // The stream's blocks [first, first + count) decoded by the table stage in
    // one run of history, from the history whose last two samples are given.
    std::vector<std::int16_t> decode_in_one_piece(std::uint32_t first, std::uint32_t count, std::int16_t before_2 = 0,
                                                  std::int16_t before_1 = 0) {
        AspKvMachine m(rdram, vantor::rsp_dmem());
        std::memset(vantor::rsp_dmem(), 0, vantor::dmem_size);
        for (std::uint32_t k = 0; k < 256; ++k) m.sb(0xEE0 + k, read_u8(table + k));
        m.r[26] = static_cast<std::uint32_t>(std::int32_t{before_2});
        m.r[27] = static_cast<std::uint32_t>(std::int32_t{before_1});
        m.r[28] = UINT32_MAX;  // no next frame to keep a history for
        std::vector<std::int16_t> out;
        for (std::uint32_t b = 0; b < count; b += 8) {
            const std::uint32_t n = std::min(8u, count - b);
            for (std::uint32_t k = 0; k < 17 * n; ++k) m.sb(0xA00 + k, read_u8(coded + 17 * (first + b) + k));
            m.r[4] = 0x260;
            m.sb(0x260 + 0x3C, n);
            m.r[7] = 0;
            m.r[25] = 0;
            m.r[22] = 17 * n;
            m.r[24] = 0;
            m.sh(0xD5A, 0x100);
            table_stage(m);
            for (std::uint32_t i = 0; i < 32 * n; ++i) out.push_back(m.lh(0x100 + 2 * i));
        }
        return out;
    }

    // One task of one record whose one entry plays the voice at `position`
    // for a frame at `pitch`, from the coded stream (table path) or from its
    // decode (plain path); the frame's 192 stereo frames.
    std::vector<std::int16_t> play_frame(bool table_path, std::uint32_t position, double pitch, std::uint32_t flags,
                                         std::uint32_t frame) {
        const std::uint32_t record = records, at = entry(record, 0), out = outputs + 0x400 * frame;
        for (std::uint32_t k = 0; k < 80; k += 4) write_u32(at + k, 0);
        header(record, 1);
        const auto need = static_cast<std::uint32_t>(std::ceil(192.0 * pitch));
        write_u32(at + 0x10, static_cast<std::uint32_t>(pitch * 32768.0) << 16);
        write_u32(at + 0x14, 0x7FFF7FFF);  // left full
        write_u32(at + 0x18, 0x30003000);  // right at 0.375
        write_u32(at + 0x1C, 0x7FFF0000);  // dry
        write_u32(at + 0x44, out);
        if (table_path) {
            // The driver's window: from the 64-sample frame holding the
            // position, a block skipped when it lies in the frame's second half.
            const std::uint32_t blocks = (need + 6 + (position & 31) + 31) >> 5;
            const std::uint32_t fetched = blocks + ((position & 63) >> 5);
            const std::uint32_t piece = frame_data + 0x400 * frame;
            write_bytes(piece, read_bytes(coded + 17 * 2 * (position >> 6), 17 * fetched));
            write_u32(at + 0x04, state | flags);
            write_u32(at + 0x24, piece);
            write_u16(at + 0x2C, static_cast<std::uint16_t>(17 * fetched));
            write_u8(at + 0x3C, static_cast<std::uint8_t>(blocks));
            write_u8(at + 0x3E, static_cast<std::uint8_t>(position & 63));
            write_u32(at + 0x40, table);
        } else {
            const std::uint32_t bytes = ((need + 6 + (position & 3)) * 2 + 6) & ~7u;
            write_u32(at + 0x24, pcm + 2 * (position & ~3u));
            write_u16(at + 0x2C, static_cast<std::uint16_t>(bytes));
            write_u8(at + 0x3E, static_cast<std::uint8_t>(position & 3));
            write_u16(at + 0x40, static_cast<std::uint16_t>(need + 6));
        }
        set_task(record, 1);
        EXPECT_EQ(run(), 1u);
        std::vector<std::int16_t> frames;
        for (std::uint32_t k = 0; k < 384; ++k) frames.push_back(static_cast<std::int16_t>(read_u16(out + 2 * k)));
        return frames;
    }

    std::int16_t history(std::uint32_t offset, std::uint32_t i) const {
        return static_cast<std::int16_t>(read_u16(state + offset + 2 * i));
    }

    AdpcmEncoder encoder;
    std::vector<std::int16_t> decoded;
};

TEST_F(DecoderState, AStreamCutIntoTasksPlaysAsItsUninterruptedDecode) {
    for (const double pitch : {1.0, 1.5}) {
        const auto advance = static_cast<std::uint32_t>(192 * pitch);
        for (std::uint32_t k = 0; k < 64; k += 4) write_u32(state + k, 0x5A5A5A5Au);  // an old voice's history
        std::uint32_t differing = 0, largest = 0;
        for (std::uint32_t frame = 0; 1 + advance * (frame + 1) + 200 < samples; ++frame) {
            const std::uint32_t position = 1 + advance * frame;
            const std::vector<std::int16_t> coded_frame =
                play_frame(true, position, pitch, frame == 0 ? 1u : 0u, frame);
            const std::vector<std::int16_t> decoded_frame = play_frame(false, position, pitch, 0, frame);
            for (std::uint32_t k = 0; k < 384; ++k) {
                const auto d = static_cast<std::uint32_t>(std::abs(coded_frame[k] - decoded_frame[k]));
                differing += d != 0;
                largest = std::max(largest, d);
            }
        }
        // Both channels carry the tone; every sample of both is the one the
        // uninterrupted decode gives.
        EXPECT_EQ(differing, 0u) << "pitch " << pitch << ", largest difference " << largest;
    }
}

// What an entry decodes from, by its flags: the state's history, zero when
// the voice starts, the loop's history when the entry starts at the loop.
// The history written back is always the one before the block where the
// next frame begins.
TEST_F(DecoderState, TheEntrysFlagsChooseTheHistoryItDecodesFrom) {
    constexpr std::uint32_t at_block = 100;  // blocks into the stream
    struct Row {
        const char* what;
        std::uint32_t flags;
        bool from_loop;  // else from the state's own history; zero with voice_starts
    };
    for (const Row row : {Row{"the state's history", 0, false}, Row{"the voice starts", 1, false},
                          Row{"the loop starts", 2, true}, Row{"the voice starts, whatever else", 3, false}}) {
        // The history and the loop history: two different points of the stream.
        for (std::uint32_t i = 0; i < 16; ++i) {
            write_u16(state + 2 * i, static_cast<std::uint16_t>(decoded[32 * at_block - 16 + i]));
            write_u16(state + 0x20 + 2 * i, static_cast<std::uint16_t>(decoded[32 * 40 - 16 + i]));
        }
        const std::vector<std::uint8_t> loop_before = read_bytes(state + 0x20, 32);
        stages_seen.clear();
        AspKvMachine m(rdram, vantor::rsp_dmem());
        m.stage_entered = note_stage;
        const std::uint32_t position = 32 * at_block + 5;
        play_frame(true, position, 1.0, row.flags, 0);  // the run through the normal task path
        // And once more, seen: the decoded samples as the voice stage meets them.
        set_task(records, 1);
        for (std::uint32_t i = 0; i < 16; ++i) {
            write_u16(state + 2 * i, static_cast<std::uint16_t>(decoded[32 * at_block - 16 + i]));
        }
        ASSERT_EQ(run_task(m), 1u);
        ASSERT_GE(stages_seen.size(), 3u);
        const StageSeen& voice = stages_seen[2];
        ASSERT_EQ(voice.imem, 0x123Cu);
        const std::uint32_t start = std::uint32_t{voice.dmem[0xD5A]} << 8 | voice.dmem[0xD5B];
        const std::uint32_t blocks = (192 + 6 + 5 + 31) >> 5;
        const std::int16_t before_2 = row.flags & 1 ? 0 : row.from_loop ? decoded[32 * 40 - 2] : decoded[32 * at_block - 2];
        const std::int16_t before_1 = row.flags & 1 ? 0 : row.from_loop ? decoded[32 * 40 - 1] : decoded[32 * at_block - 1];
        const std::vector<std::int16_t> expected = decode_in_one_piece(at_block, blocks, before_2, before_1);
        for (std::uint32_t i = 0; i < 32 * blocks; ++i) {
            const auto got = static_cast<std::int16_t>(voice.dmem[start + 2 * i] << 8 | voice.dmem[start + 2 * i + 1]);
            ASSERT_EQ(got, expected[i]) << row.what << ", sample " << i;
        }
        // Back in RDRAM: the 16 samples before block 6 of the entry (the next
        // frame's position 32 * at_block + 197), and the loop history untouched.
        for (std::uint32_t i = 0; i < 16; ++i) ASSERT_EQ(history(0, i), expected[32 * 6 - 16 + i]) << row.what << " " << i;
        EXPECT_EQ(read_bytes(state + 0x20, 32), loop_before) << row.what;
    }
}

// A looping voice: the run after the wrap (the entry's second pair) starts
// at the loop and decodes from the loop's history, as the stream does there.
TEST_F(DecoderState, TheRunAfterALoopWrapResumesFromTheLoopsHistory) {
    constexpr std::uint32_t loop_block = 40, end_block = 150;
    for (std::uint32_t i = 0; i < 16; ++i) {
        write_u16(state + 2 * i, static_cast<std::uint16_t>(decoded[32 * (end_block - 3) - 16 + i]));
        write_u16(state + 0x20 + 2 * i, static_cast<std::uint16_t>(decoded[32 * loop_block - 16 + i]));
    }
    // Three blocks up to the loop end, then five from the loop start.
    const std::uint32_t at = entry(records, 0);
    header(records, 1);
    write_u32(at + 0x04, state);
    write_u32(at + 0x10, 0x80000000u);
    write_u32(at + 0x14, 0x7FFF7FFF);
    write_u32(at + 0x18, 0x7FFF7FFF);
    write_u32(at + 0x1C, 0x7FFF0000);
    write_bytes(frame_data, read_bytes(coded + 17 * (end_block - 3), 3 * 17));
    write_bytes(frame_data + 0x100, read_bytes(coded + 17 * loop_block, 5 * 17));
    write_u32(at + 0x24, frame_data);
    write_u16(at + 0x2C, 3 * 17);
    write_u32(at + 0x30, frame_data + 0x100);
    write_u16(at + 0x38, 5 * 17);
    write_u8(at + 0x3C, 8);
    write_u8(at + 0x3D, 1);
    write_u8(at + 0x3E, 4);
    write_u32(at + 0x40, table);
    write_u32(at + 0x44, output);
    set_task(records, 1);
    stages_seen.clear();
    AspKvMachine m(rdram, vantor::rsp_dmem());
    m.stage_entered = note_stage;
    ASSERT_EQ(run_task(m), 1u);
    ASSERT_GE(stages_seen.size(), 4u);
    const StageSeen& voice = stages_seen[3];  // slot stage, both pairs' table stage, then the voice
    ASSERT_EQ(voice.imem, 0x123Cu);
    const std::uint32_t start = std::uint32_t{voice.dmem[0xD5A]} << 8 | voice.dmem[0xD5B];
    std::vector<std::int16_t> expected(decoded.begin() + 32 * (end_block - 3), decoded.begin() + 32 * end_block);
    expected.insert(expected.end(), decoded.begin() + 32 * loop_block, decoded.begin() + 32 * (loop_block + 5));
    for (std::uint32_t i = 0; i < 32 * 8; ++i) {
        const auto got = static_cast<std::int16_t>(voice.dmem[start + 2 * i] << 8 | voice.dmem[start + 2 * i + 1]);
        ASSERT_EQ(got, expected[i]) << "sample " << i << (i >= 96 ? " (after the wrap)" : "");
    }
    // The next frame starts at entry sample 4 + 192 = 196, block 6: the
    // third block after the loop start.
    for (std::uint32_t i = 0; i < 16; ++i) ASSERT_EQ(history(0, i), decoded[32 * (loop_block + 3) - 16 + i]) << i;
}

// A decoder state the RSP cannot reach: the task is not run, with one line,
// and RDRAM keeps every byte the task would have written.
TEST_F(DecoderState, AStateOutsideRdramEndsTheTaskWithOneLineAndWritesNothing) {
    struct Row {
        std::uint32_t word;
        bool runs;
    };
    for (const Row row : {Row{0, false}, Row{0x00001000, false}, Row{0x7FFFFFC0, false}, Row{0xC0000000, false},
                          Row{0x81000000, false}, Row{0x80FFFFF8, false}, Row{0x80FFFFC1, true},
                          Row{0xA0360000, true}}) {
        // Two records: a plain entry into buffer 0, then a table entry with a
        // good state and one with the row's state into buffer 1.
        const std::uint32_t second = records + 2576, buffer_1 = output + 0x400;
        header(records, 1);
        plain_entry(entry(records, 0), output);
        header(second, 2);
        for (std::uint32_t i = 0; i < 2; ++i) {
            const std::uint32_t at = entry(second, i);
            plain_entry(at, i == 1 ? buffer_1 : 0);
            write_u32(at + 0x04, i == 0 ? state | 1 : row.word);
            write_u32(at + 0x24, coded);
            write_u16(at + 0x2C, 17 * 7);
            write_u8(at + 0x3C, 7);
            write_u32(at + 0x40, table);
        }
        for (std::uint32_t k = 0; k < 0x800; k += 4) write_u32(output + k, 0xC0FFEE00u + k);
        for (std::uint32_t k = 0; k < 664; k += 4) write_u32(slots + k, 0x0BADF00Du + k);
        for (std::uint32_t k = 0; k < 64; k += 4) write_u32(state + k, 0x12345678u + k);
        const std::vector<std::uint8_t> buffers = read_bytes(output, 0x800), slot_area = read_bytes(slots, 664),
                                        good_state = read_bytes(state, 64);
        set_task(records, 2);
        testing::internal::CaptureStdout();
        EXPECT_EQ(run(), 1u);
        const std::string printed = testing::internal::GetCapturedStdout();
        char named[16];
        std::snprintf(named, sizeof(named), "0x%08X", row.word);
        if (row.runs) {
            EXPECT_EQ(printed, "") << named;
            EXPECT_NE(read_bytes(output, 0x800), buffers) << named;
            continue;
        }
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        EXPECT_NE(printed.find(std::string("record 1 entry 1 names the decoder state ") + named), std::string::npos)
            << printed;
        EXPECT_EQ(read_bytes(output, 0x800), buffers) << named;
        EXPECT_EQ(read_bytes(slots, 664), slot_area) << named;
        EXPECT_EQ(read_bytes(state, 64), good_state) << named;
    }
}

TEST_F(VoiceStage, VolumeRampsReachTheirTargetAtTheFramesLastSample) {
    prepare(0x8000, 0, 0, 0x7FFF);
    for (std::uint32_t n = 0; n < 260; ++n) m.sh(0x800 + 2 * n, 0x4000);
    voice_mix_stage(m);
    // The ramp moves from its start to its target over the 192 samples.
    for (const std::int32_t i : {0, 95, 191}) {
        const std::int32_t volume = 0x7FFF * (i + 1) / 192;
        EXPECT_EQ(m.lh(0x300 + 2 * i), vmulf(vmulf(0x4000, volume), 0x7FFF)) << i;
    }
    EXPECT_EQ(m.lh(0x300 + 2 * 191), vmulf(vmulf(0x4000, 0x7FFF), 0x7FFF));
}

TEST_F(VoiceStage, ResamplingScalesTheFrequencyByThePitch) {
    AESK_NEEDS_PROGRAM("sox", "sox");
    for (const double pitch : {0.5, 1.0, 1.5}) {
        std::vector<std::int16_t> out;
        double position = 1.0;
        for (int frame = 0; frame < 60; ++frame) {
            const auto base = static_cast<std::int64_t>(position);
            const auto fraction = static_cast<std::uint32_t>((position - static_cast<double>(base)) * 65536.0);
            prepare(static_cast<std::uint32_t>(pitch * 32768.0), fraction, 0x7FFF, 0x7FFF);
            for (std::int64_t n = 0; n < 300; ++n) {
                const double t = static_cast<double>(base - 1 + n) / 32000.0;
                m.sh(0x800 + 2 * static_cast<std::uint32_t>(n),
                     static_cast<std::uint32_t>(std::lround(12000.0 * std::sin(2 * M_PI * 1000.0 * t))));
            }
            voice_mix_stage(m);
            for (std::uint32_t i = 0; i < 192; ++i) out.push_back(m.lh(0x300 + 2 * i));
            position += 192 * pitch;
        }
        // sox measures the frequency of what came out.
        aesk_testing::TempFolder folder("resampler");
        const std::filesystem::path raw = folder / "voice.raw";
        {
            std::ofstream file(raw, std::ios::binary);
            for (const std::int16_t v : out) {
                const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
                file.write(bytes, 2);
            }
        }
        const std::string stat =
            hostos::run_program({"sh", "-c", "sox -t raw -r 32000 -e signed-integer -b 16 -c 1 -L \"$0\" -n stat 2>&1",
                                 raw.string()})
                .standard_output;
        const std::size_t at = stat.find("Rough   frequency");
        ASSERT_NE(at, std::string::npos) << stat;
        const double frequency = std::atof(stat.c_str() + stat.find(':', at) + 1);
        EXPECT_NEAR(frequency, 1000.0 * pitch, 10.0 * pitch) << pitch;
    }
}

}  // namespace
