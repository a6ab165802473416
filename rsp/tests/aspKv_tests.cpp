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
#include "records/audio.h"
#include "hostos/spawn.h"
#include "rsp/aspKv.h"
#include "vantor/rsp.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

using namespace tollan64::rsp;
using Entry = translated::records::AudioVoiceEntry;
using Frame = translated::records::CodedSampleFrame;

// The voice stage's product of a sample and a Q15 gain (VMULF).
std::int32_t vmulf(std::int32_t a, std::int32_t b) { return std::clamp((2 * a * b + 0x8000) >> 16, -32768, 32767); }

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

    // A rendered plain-path entry of 192 samples at pitch 1 from `pieces`,
    // at the given steady gains of its four channels.
    void plain_entry(std::uint32_t at, std::uint32_t out = 0,
                     std::array<std::int16_t, 4> gains = {0x7FFF, 0x7FFF, 0, 0}) {
        for (std::uint32_t c = 0; c < 4; ++c) {
            write_u32(at + Entry::gains + 4 * c, static_cast<std::uint32_t>(gains[c]) << 16);
            write_u32(at + Entry::gain_increments + 4 * c, 0);
        }
        write_u16(at + Entry::pitch, 0x1000);
        write_u16(at + Entry::fraction, 0);
        write_u32(at + Entry::first_piece, pieces);
        write_u16(at + Entry::first_length, 400);
        write_u16(at + Entry::sample_count, 194);
        write_u16(at + Entry::window_span, Entry::whole_window);
        write_u32(at + Entry::output_buffer, out);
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
                                      std::pair{std::int32_t{70000}, std::int32_t{-70000}},
                                      std::pair{std::int32_t{16383}, std::int32_t{-16383}}}) {
        header(records, 1);
        write_u32(entry(records, 0) + 0x44, output);
        // Mixer values: high halves at +0, +2, low halves at +8, +10.
        write_u16(slots + 256 + 0, static_cast<std::uint16_t>(static_cast<std::uint32_t>(left) >> 16));
        write_u16(slots + 256 + 8, static_cast<std::uint16_t>(left));
        write_u16(slots + 256 + 2, static_cast<std::uint16_t>(static_cast<std::uint32_t>(right) >> 16));
        write_u16(slots + 256 + 10, static_cast<std::uint16_t>(right));
        // The slot stage's two multipliers at DMEM 0x230, both 0x7FFF: with
        // rounding products they keep an offset below 16384 exactly.
        set_task(records, 1);
        vantor::rsp_dmem()[0x230 ^ 3] = 0x7F;
        vantor::rsp_dmem()[0x231 ^ 3] = 0xFF;
        vantor::rsp_dmem()[0x232 ^ 3] = 0x7F;
        vantor::rsp_dmem()[0x233 ^ 3] = 0xFF;
        ASSERT_EQ(run(), 1u);
        const auto scaled = [](std::int64_t v) { return (((v * 0x7FFF + 0x4000) >> 15) * 0x7FFF + 0x4000) >> 15; };
        const std::int64_t l = scaled(left), r = scaled(right);
        if (std::abs(left) < 16384) {
            EXPECT_EQ(l, left);
        }
        if (std::abs(right) < 16384) {
            EXPECT_EQ(r, right);
        }
        const auto clamp = [](std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767)); };
        for (std::uint32_t f = 0; f < 192; ++f) {
            ASSERT_EQ(static_cast<std::int16_t>(read_u16(output + 4 * f)), clamp(l)) << f;
            ASSERT_EQ(static_cast<std::int16_t>(read_u16(output + 4 * f + 2)), clamp(r)) << f;
        }
    }
}

TEST_F(AspKv, SeventeenEntriesWriteTheStagingAreaInTwoPieces) {
    header(records, 17);
    for (std::uint32_t k = 0; k < 400; k += 2) write_u16(pieces + k, 0x1234);
    const auto gains = [](std::uint32_t i) {
        return std::array<std::int16_t, 4>{static_cast<std::int16_t>(0x100 * (i + 1)), 0x7FFF, 0x2000,
                                           static_cast<std::int16_t>(-0x1000)};
    };
    for (std::uint32_t i = 0; i < 17; ++i) plain_entry(entry(records, i), i == 16 ? output : 0, gains(i));
    for (std::uint32_t k = 0; k < 256; k += 4) write_u32(slots + k, 0x11111111);
    set_task(records, 1);
    ASSERT_EQ(run(), 1u);
    // Each entry's result: what it sent on each channel at its last sample.
    for (std::uint32_t k = 0; k < 17; ++k) {
        for (std::uint32_t c = 0; c < 4; ++c) {
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(slots + 8 * k + 2 * c)), vmulf(0x1234, gains(k)[c]))
                << k << " channel " << c;
        }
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

// The effect block as the driver makes it: up to eight taps, each a delay
// into the line and a 0.16 gain, one four-coefficient filter and a 0.16
// level. With no voice the record's output is the effect's alone.
TEST_F(AspKv, TheEffectTakesEachTapFromTheLineThroughTheFilterAtItsGain) {
    constexpr std::uint32_t effect = 0x80330000, line = 0x80340000, length = 1536, own_block = 4;
    struct Row {
        const char* what;
        std::uint16_t taps;
        std::uint32_t delays[8];
        std::uint16_t gains[8];
        std::int16_t filter[4];
        std::uint16_t level;
    };
    const Row rows[] = {
        {"two taps, the filter passing the sample", 2, {192, 1000}, {0x8000, 0x4000}, {0, 0, 0, 0x7FFF}, 0xFF00},
        {"an averaging filter at half level", 2, {192, 1000}, {0x8000, 0x4000}, {0x2000, 0x2000, 0x2000, 0x2000}, 0x8000},
        {"twelve taps asked: eight taken", 12, {4, 96, 192, 388, 500, 768, 1200, 1532}, {0x1000, 0x1000, 0x1000, 0x1000,
         0x1000, 0x1000, 0x1000, 0x1000}, {0, 0, 0, 0x7FFF}, 0xFF00},
    };
    const auto line_sample = [](std::uint32_t k) { return static_cast<std::int32_t>(k % 97) * 50 - 2400; };
    for (const Row& row : rows) {
        header(records, 0, effect);
        write_u16(records + 2, own_block);
        write_u16(entry(records, 0) + Entry::first_length, 0);
        write_u32(entry(records, 0) + Entry::output_buffer, output);
        write_u32(effect + 0x00, line);
        write_u32(effect + 0x04, length);
        write_u16(effect + 0x08, row.taps);
        write_u16(effect + 0x0A, row.level);
        for (std::uint32_t t = 0; t < 8; ++t) {
            write_u32(effect + 0x0C + 4 * t, row.delays[t]);
            write_u16(effect + 0x2C + 2 * t, row.gains[t]);
        }
        for (std::uint32_t k = 0; k < 4; ++k) write_u16(effect + 0x40 + 2 * k, static_cast<std::uint16_t>(row.filter[k]));
        for (std::uint32_t k = 0; k < length; ++k) write_u16(line + 2 * k, static_cast<std::uint16_t>(line_sample(k)));
        set_task(records, 1);
        ASSERT_EQ(run(), 1u) << row.what;
        const auto clamp = [](std::int64_t v) { return std::clamp<std::int64_t>(v, -32768, 32767); };
        const std::int64_t own = own_block * 192;
        for (std::int64_t i = 0; i < 192; ++i) {
            std::int64_t sum = 0;
            for (std::uint32_t t = 0; t < std::min<std::uint32_t>(row.taps, 8); ++t) {
                std::int64_t filtered = 0;
                for (std::int64_t k = 0; k < 4; ++k) {
                    const std::int64_t at = ((own - row.delays[t] + i + k - 3) % length + length) % length;
                    filtered += row.filter[k] * std::int64_t{line_sample(static_cast<std::uint32_t>(at))};
                }
                sum = clamp(sum + ((clamp(filtered >> 15) * row.gains[t]) >> 16));
            }
            const std::int64_t expected = (sum * row.level) >> 16;
            ASSERT_EQ(static_cast<std::int16_t>(read_u16(output + 4 * i)), expected) << row.what << ", sample " << i;
            ASSERT_EQ(static_cast<std::int16_t>(read_u16(output + 4 * i + 2)), expected) << row.what << ", sample " << i;
        }
        // The record's send (silent here) went into the line at its own place.
        for (std::uint32_t k = 0; k < 192; ++k) ASSERT_EQ(read_u16(line + 2 * (own + k)), 0u) << row.what << " " << k;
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
    // Entry 0: the table path, one frame of coded samples.
    const std::uint32_t coded = entry(records, 0);
    plain_entry(coded);
    write_u8(coded + Entry::table_blocks, 2);
    write_u16(coded + Entry::first_length, Frame::size);
    write_u32(coded + Entry::table_address, table);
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
    // The voice routine at 0x123C is called four times per entry, then the
    // mix at 0x15F8.
    ASSERT_EQ(order, (std::vector<std::uint32_t>{0x1910, 0x11C8, 0x123C, 0x123C, 0x123C, 0x123C, 0x15F8, 0x123C,
                                                 0x123C, 0x123C, 0x123C, 0x15F8, 0x1D54, 0x12D0}));
    auto same = [&](const StageSeen& s, std::uint32_t dmem, std::uint32_t address, std::uint32_t size) {
        return std::equal(s.dmem.begin() + dmem, s.dmem.begin() + dmem + size, before.at(address).begin());
    };
    // Slot stage: the 256 slot bytes from S at 0x600, the record's address kept.
    EXPECT_TRUE(same(stages_seen[0], 0x600, slots, 256));
    EXPECT_TRUE(same(stages_seen[0], 0x250, records, 16)) << "the record header";
    // Table stage: the table at 0xEE0, the first pieces at 0xA00, entry 0 in
    // its buffer.
    EXPECT_TRUE(same(stages_seen[1], 0xEE0, table, 256));
    EXPECT_TRUE(same(stages_seen[1], 0xA00, pieces, Frame::size));
    EXPECT_TRUE(same(stages_seen[1], stages_seen[1].entry, coded, 80));
    // Voice stages: each entry in its own one of the two buffers.
    EXPECT_TRUE(same(stages_seen[2], stages_seen[2].entry, coded, 80));
    EXPECT_TRUE(same(stages_seen[7], stages_seen[7].entry, entry(records, 1), 80));
    EXPECT_EQ((std::set<std::uint32_t>{stages_seen[2].entry, stages_seen[7].entry}),
              (std::set<std::uint32_t>{0x260, 0x2B0}));
    // Effect stage: its 72-byte block at 0x600.
    EXPECT_TRUE(same(stages_seen[12], 0x600, effect, 72));
}


// The voice stage on its own, as the dispatcher reaches it: the entry in
// buffer 0x260, its samples from DMEM 0x800 on (one lead-in sample), the
// gains in r11 to r14 and their increments in r15 to r18.
class VoiceStage : public AspKv {
protected:
    AspKvMachine m{nullptr, vantor::rsp_dmem()};

    // Every channel ramps from `from` to `to` as the driver's increments do.
    void prepare(std::uint32_t pitch, std::uint32_t fraction, std::int32_t from, std::int32_t to) {
        std::memset(vantor::rsp_dmem(), 0, vantor::dmem_size);
        m.r[4] = 0x260;
        m.sb(0x260 + Entry::sample_offset, 1);
        m.sh(0x260 + Entry::pitch, pitch);
        m.sh(0x260 + Entry::fraction, fraction);
        m.sh(0x260 + Entry::window_span, Entry::whole_window);
        m.sh(0xD5A, 0x800);  // below 0xA00, clear of the mix buffers
        for (unsigned c = 0; c < 4; ++c) {
            m.r[11 + c] = static_cast<std::uint32_t>(from) << 16;
            m.r[15 + c] = static_cast<std::uint32_t>(((std::int64_t{to} << 16) - (std::int64_t{from} << 16)) / 192);
        }
    }
    static constexpr std::uint32_t buffers[4] = {0x300, 0x480, 0xD60, 0xBD0};  // left, right, effect, mixer state
};

TEST_F(VoiceStage, GainsRampByTheirIncrementsToTheTargetAtTheBlocksLastSample) {
    prepare(0x1000, 0, 0, 0x7FFF);
    for (std::uint32_t n = 0; n < 260; ++n) m.sh(0x800 + 2 * n, 0x4000);
    voice_mix_stage(m);
    const std::int64_t increment = (std::int64_t{0x7FFF} << 16) / 192;
    for (const std::int32_t i : {0, 95, 191}) {
        for (const std::uint32_t buffer : buffers) {
            EXPECT_EQ(m.lh(buffer + 2 * i), vmulf(0x4000, static_cast<std::int32_t>((increment * (i + 1)) >> 16)))
                << std::hex << buffer << std::dec << " " << i;
        }
    }
    // The driver's truncated increment ends one step short of the target.
    EXPECT_EQ(m.lh(0x300 + 2 * 191), vmulf(0x4000, 0x7FFE));
}

TEST_F(VoiceStage, EachChannelMixesIntoItsOwnBufferAndItsLastValueIsTheResult) {
    prepare(0x1000, 0, 0, 0);
    const std::int32_t gains[4] = {0x7FFF, -0x4000, 0x2000, 0x0123};
    for (unsigned c = 0; c < 4; ++c) m.r[11 + c] = static_cast<std::uint32_t>(gains[c]) << 16;
    for (std::uint32_t n = 0; n < 260; ++n) m.sh(0x800 + 2 * n, static_cast<std::uint32_t>(100 * n));
    for (const std::uint32_t buffer : buffers) m.sh(buffer + 2 * 10, 0x7F00);  // saturates on the left
    voice_mix_stage(m);
    for (unsigned c = 0; c < 4; ++c) {
        for (std::uint32_t i = 0; i < 192; ++i) {
            const std::int32_t sent = vmulf(static_cast<std::int32_t>(100 * (i + 2)), gains[c]);
            const std::int32_t expected = i == 10 ? std::clamp(0x7F00 + sent, -32768, 32767) : sent;
            ASSERT_EQ(m.lh(buffers[c] + 2 * i), expected) << "channel " << c << " sample " << i;
        }
    }
    const std::uint32_t last[4] = {m.r[28], m.r[29], m.r[30], m.r[3]};
    for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(static_cast<std::int16_t>(last[c]), vmulf(100 * 193, gains[c])) << c;
}

// At pitch 1 from fraction 0 output sample i is source sample 2 + i: the
// taps read forward from the position's sample (1 + i, after the lead-in
// one) and the filter's centre lies one sample on. Past
// the span the read goes on in segment 2 (at 0x600 on the 16-bit path) or
// back at the loop point, which at a one-shot's end is 32 samples back.
TEST_F(VoiceStage, PastTheSpanTheReadGoesOnInSegmentTwoOrBackAtTheLoopPoint) {
    struct Row {
        const char* what;
        std::uint16_t span, point;
        int (*source)(int index);  // index < 0: segment 2's sample -index - 1
    };
    const Row rows[] = {
        {"whole window", Entry::whole_window, 0, [](int j) { return j; }},
        {"two segments", 100, 0x8000 | 3, [](int j) { return j < 100 ? j : -(j - 100 + 3) - 1; }},
        {"loop in segment 1", 100, 20, [](int j) { return j < 100 ? j : 20 + (j - 100) % 80; }},
        {"one-shot end", 100, 68, [](int j) { return j < 100 ? j : 68 + (j - 100) % 32; }},
    };
    for (const Row& row : rows) {
        prepare(0x1000, 0, 0x7FFF, 0x7FFF);
        m.sh(0x260 + Entry::window_span, row.span);
        m.sh(0x260 + Entry::loop_point, row.point);
        for (std::uint32_t n = 0; n < 300; ++n) m.sh(0x800 + 2 * n, 10 * n + 1);
        for (std::uint32_t n = 0; n < 200; ++n) m.sh(0x600 + 2 * n, 5000 + 10 * n);
        voice_mix_stage(m);
        for (int i = 0; i < 192; ++i) {
            const int at = row.source(2 + i);
            const std::int32_t value = at >= 0 ? 10 * at + 1 : 5000 + 10 * (-at - 1);
            ASSERT_EQ(m.lh(0x300 + 2 * i), vmulf(value, 0x7FFF)) << row.what << ", sample " << i;
        }
    }
}

// A position on a unit's first sample (sub-offset 0): the driver's run
// starts there, with nothing fetched before it. Whatever lies in DMEM before
// the run never reaches the output, at any fraction.
TEST_F(VoiceStage, NoTapReadsBeforeTheRunWhenThePositionStartsIt) {
    for (const std::uint32_t fraction : {0x0000u, 0x4000u, 0x8000u, 0xC000u}) {
        std::vector<std::int16_t> outputs[2];
        for (int k = 0; k < 2; ++k) {
            prepare(0x0C00, fraction, 0x7FFF, 0x7FFF);
            m.sb(0x260 + Entry::sample_offset, 0);
            for (std::uint32_t n = 0; n < 260; ++n) m.sh(0x800 + 2 * n, 3000 + 7 * n);
            m.sh(0x7FE, k == 0 ? 0x7FFF : 0x8000);  // the two bytes before the run
            voice_mix_stage(m);
            for (std::uint32_t i = 0; i < 192; ++i) outputs[k].push_back(m.lh(0x300 + 2 * i));
        }
        EXPECT_EQ(outputs[0], outputs[1]) << "fraction " << fraction;
    }
}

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

TEST_F(VoiceStage, ResamplingScalesTheFrequencyByThePitch) {
    AESK_NEEDS_PROGRAM("sox", "sox");
    for (const double pitch : {0.5, 1.0, 1.5}) {
        std::vector<std::int16_t> out;
        double position = 1.0;
        for (int frame = 0; frame < 60; ++frame) {
            const auto base = static_cast<std::int64_t>(position);
            const auto fraction = static_cast<std::uint32_t>((position - static_cast<double>(base)) * 65536.0);
            prepare(static_cast<std::uint32_t>(pitch * 4096.0), fraction, 0x7FFF, 0x7FFF);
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

// A test-side ADPCM encoder for the coded frames (the history the frame
// starts from, then two units of a header byte of table and shift and 32
// four-bit codes). It predicts exactly as the codec does, so what it writes
// is what a real encoder would write with these tables, and what it keeps
// as decoded is what a decoder must give.
class AdpcmEncoder {
public:
    // Order-2 predictors x[n] = a1 x[n-1] + a2 x[n-2] as tables: each row is
    // the response over eight samples to the sample two back and to the one
    // before, in Q11.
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

    // One frame of 64 samples.
    std::array<std::uint8_t, Frame::size> encode_frame(const std::int16_t* pcm) {
        std::array<std::uint8_t, Frame::size> frame{};
        frame[0] = static_cast<std::uint8_t>(history_2 >> 8);
        frame[1] = static_cast<std::uint8_t>(history_2);
        frame[2] = static_cast<std::uint8_t>(history_1 >> 8);
        frame[3] = static_cast<std::uint8_t>(history_1);
        for (std::uint32_t u = 0; u < 2; ++u) {
            const auto unit = encode_unit(pcm + 32 * u);
            std::copy(unit.begin(), unit.end(), frame.begin() + Frame::unit(u));
        }
        return frame;
    }

    std::vector<std::array<std::array<std::int32_t, 8>, 2>> books;
    std::map<unsigned, int> used;  // units per table
    std::vector<std::int16_t> decoded;

private:
    // One unit of 32 samples; the best table and shift by squared error.
    std::array<std::uint8_t, 17> encode_unit(const std::int16_t* pcm) {
        std::array<std::uint8_t, 17> best_block{};
        std::array<std::int16_t, 32> best_out{};
        std::int64_t best_error = INT64_MAX;
        for (std::size_t b = 0; b < books.size(); ++b) {
            for (unsigned shift = 0; shift <= 12; ++shift) {
                std::array<std::uint8_t, 17> block{};
                std::array<std::int16_t, 32> decoded_here{};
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
                        out[i] = static_cast<std::int32_t>(
                            std::clamp<std::int64_t>((base + std::int64_t{residual[i]} * 2048) >> 11, -32768, 32767));
                        decoded_here[8 * g + i] = static_cast<std::int16_t>(out[i]);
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
                    best_out = decoded_here;
                }
            }
        }
        history_2 = best_out[30];
        history_1 = best_out[31];
        decoded.insert(decoded.end(), best_out.begin(), best_out.end());
        ++used[best_block[0] >> 4];
        return best_block;
    }

    std::int16_t history_2 = 0, history_1 = 0;
};

TEST_F(VoiceStage, AdpcmFromATestEncoderDecodesExactlyAndWithinTheCodecsError) {
    AESK_NEEDS_PROGRAM("sox", "sox");
    aesk_testing::TempFolder folder("adpcm");
    std::vector<std::int16_t> pcm = sox_sine(folder, "440");
    const std::vector<std::int16_t> second = sox_sine(folder, "1250");
    pcm.insert(pcm.end(), second.begin(), second.end());
    ASSERT_EQ(pcm.size(), 8192u);

    AdpcmEncoder encoder;
    for (const double f : {440.0, 1250.0}) encoder.add_book(2.0 * std::cos(2.0 * M_PI * f / 32000.0), -1.0);
    encoder.add_book(0.0, 0.0);  // no prediction

    constexpr std::uint32_t frames_per_call = 8, out = 0x100;
    std::vector<std::int16_t> decoded;
    std::memset(vantor::rsp_dmem(), 0, vantor::dmem_size);
    for (std::size_t b = 0; b < encoder.books.size(); ++b)
        for (unsigned row = 0; row < 2; ++row)
            for (unsigned i = 0; i < 8; ++i)
                m.sh(0xEE0 + 32 * static_cast<std::uint32_t>(b) + 16 * row + 2 * i,
                     static_cast<std::uint32_t>(encoder.books[b][row][i]));
    for (std::size_t first = 0; first < pcm.size(); first += 64 * frames_per_call) {
        for (std::uint32_t k = 0; k < frames_per_call; ++k) {
            const auto frame = encoder.encode_frame(pcm.data() + first + 64 * k);
            for (std::uint32_t i = 0; i < Frame::size; ++i) m.sb(0xA00 + Frame::size * k + i, frame[i]);
        }
        m.r[4] = 0x260;
        m.sb(0x260 + Entry::table_blocks, 2 * frames_per_call);
        m.sb(0x260 + Entry::sample_offset, 0);
        m.r[25] = 1;   // segment 1 of the entry
        m.r[22] = Frame::size * frames_per_call;
        m.r[24] = 0;
        m.sh(0xD5A, out);
        table_stage(m);
        ASSERT_EQ(m.r[7], 2 * frames_per_call);
        for (std::uint32_t i = 0; i < 64 * frames_per_call; ++i) decoded.push_back(m.lh(out + 2 * i));
    }
    // Both tuned tables were used: the header's table bits matter.
    EXPECT_GT(encoder.used[0], 50);
    EXPECT_GT(encoder.used[1], 50);
    EXPECT_EQ(decoded, encoder.decoded);
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        signal += double(pcm[i]) * pcm[i];
        noise += double(decoded[i] - pcm[i]) * (decoded[i] - pcm[i]);
    }
    // Four-bit codes on a well-predicted sine: far better than 40 dB.
    EXPECT_GT(10.0 * std::log10(signal / noise), 40.0);
}

// A coded voice across audio tasks: one stream coded by the test encoder,
// played one block per task through the whole program, beside its decode as
// 16-bit samples. Entries are filled as the driver fills them.
class CodedStream : public AspKv {
protected:
    static constexpr std::uint32_t table = 0x80350000, coded = 0x80370000, pcm = 0x80400000;
    static constexpr std::uint32_t outputs = 0x80600000;
    static constexpr std::uint32_t samples = 12800;

    void SetUp() override {
        AspKv::SetUp();
        AESK_NEEDS_PROGRAM("sox", "sox");
        aesk_testing::TempFolder folder("adpcm-stream");
        // A 441 Hz tone: 72.56 samples a period, so no block boundary falls
        // at the same phase twice.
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
        for (std::uint32_t f = 0; f < samples / 64; ++f) {
            const auto frame = encoder.encode_frame(tone.data() + 64 * f);
            write_bytes(coded + Frame::size * f, frame.data(), frame.size());
        }
        decoded = encoder.decoded;
        for (std::uint32_t i = 0; i < samples; ++i) write_u16(pcm + 2 * i, static_cast<std::uint16_t>(decoded[i]));
    }

    // One segment's data fields as the driver writes them, at `field`
    // (first_piece or extra_first_piece); its sub-offset.
    std::uint32_t segment(std::uint32_t at, bool coded_path, bool second, std::uint32_t p, std::uint32_t count) {
        const std::uint32_t field = second ? Entry::extra_first_piece : Entry::first_piece;
        const std::uint32_t l = count + 6;
        if (coded_path) {
            const std::uint32_t units = (l + (p & 31) + 31) >> 5;
            write_u32(at + field, coded + Frame::size * (p >> 6));
            write_u16(at + field + 8, static_cast<std::uint16_t>(((units + ((p & 63) >> 5) + 1) >> 1) * Frame::size));
            write_u8(at + (second ? Entry::table_extra : Entry::table_blocks), static_cast<std::uint8_t>(units));
            write_u8(at + (second ? Entry::extra_sample_offset : Entry::sample_offset), static_cast<std::uint8_t>(p & 63));
            write_u32(at + Entry::table_address, table);
            return p & 31;
        }
        write_u32(at + field, pcm + 2 * (p & 0xFFFC));
        write_u16(at + field + 8, static_cast<std::uint16_t>(((l + (p & 3)) * 2 + 6) & 0x1FFF8));
        write_u8(at + (second ? Entry::extra_sample_offset : Entry::sample_offset), static_cast<std::uint8_t>(p & 3));
        write_u16(at + (second ? Entry::fetch_extra : Entry::sample_count), static_cast<std::uint16_t>(l));
        return p & 3;
    }

    // One task of one record whose one entry plays the voice for a block at
    // `pitch`: from `p1`, or when `c1` is given, c1 samples up to a loop end
    // and the rest from the loop start `p2`. The block's 192 stereo frames.
    std::vector<std::int16_t> play(bool coded_path, std::uint32_t p1, double pitch, std::uint32_t block,
                                   std::uint32_t c1 = 0, std::uint32_t p2 = 0) {
        const std::uint32_t record = records, at = entry(record, 0), out = outputs + 0x400 * block;
        for (std::uint32_t k = 0; k < 80; k += 4) write_u32(at + k, 0);
        header(record, 1);
        const auto pitch_field = static_cast<std::uint32_t>(std::lround(pitch * 4096.0));
        const std::uint32_t need = (pitch_field * 192 + 4095) >> 12;
        write_u32(at + Entry::gains, 0x7FFF0000);      // left full
        write_u32(at + Entry::gains + 4, 0x30000000);  // right at 0.375
        write_u16(at + Entry::pitch, pitch_field);
        write_u32(at + Entry::output_buffer, out);
        if (c1 == 0) {
            segment(at, coded_path, false, p1, need);
            write_u16(at + Entry::window_span, Entry::whole_window);
        } else {
            const std::uint32_t s1 = segment(at, coded_path, false, p1, c1);
            const std::uint32_t s2 = segment(at, coded_path, true, p2, need + 6 - c1 - 6);
            write_u16(at + Entry::window_span, static_cast<std::uint16_t>(c1 + s1));
            write_u16(at + Entry::loop_point, static_cast<std::uint16_t>(s2 | Entry::loop_in_second));
        }
        set_task(record, 1);
        AspKvMachine m(rdram, vantor::rsp_dmem());
        m.stage_entered = note_stage;
        stages_seen.clear();
        EXPECT_EQ(run_task(m), 1u);
        std::vector<std::int16_t> frames;
        for (std::uint32_t k = 0; k < 384; ++k) frames.push_back(static_cast<std::int16_t>(read_u16(out + 2 * k)));
        return frames;
    }

    // The samples the voice stage of the last task found at its sample start.
    std::vector<std::int16_t> seen_samples(std::uint32_t count) const {
        for (const StageSeen& s : stages_seen) {
            if (s.imem != 0x15F8) continue;
            const std::uint32_t start = std::uint32_t{s.dmem[0xD5A]} << 8 | s.dmem[0xD5B];
            std::vector<std::int16_t> out;
            for (std::uint32_t i = 0; i < count; ++i)
                out.push_back(static_cast<std::int16_t>(s.dmem[(start + 2 * i) & 0xFFF] << 8 | s.dmem[(start + 2 * i + 1) & 0xFFF]));
            return out;
        }
        ADD_FAILURE() << "no voice stage ran";
        return {};
    }

    std::vector<std::int16_t> expected(std::uint32_t from, std::uint32_t count) const {
        return {decoded.begin() + from, decoded.begin() + from + count};
    }

    AdpcmEncoder encoder;
    std::vector<std::int16_t> decoded;
};

TEST_F(CodedStream, AStreamCutIntoTasksPlaysAsItsUninterruptedDecode) {
    for (const double pitch : {1.0, 1.5}) {
        const auto advance = static_cast<std::uint32_t>(192 * pitch);
        std::uint32_t differing = 0, largest = 0, blocks = 0;
        for (std::uint32_t block = 0; 1 + advance * (block + 1) + 200 < samples; ++block, ++blocks) {
            const std::uint32_t position = 1 + advance * block;
            const std::vector<std::int16_t> coded_block = play(true, position, pitch, block);
            const std::vector<std::int16_t> decoded_block = play(false, position, pitch, block);
            for (std::uint32_t k = 0; k < 384; ++k) {
                const auto d = static_cast<std::uint32_t>(std::abs(coded_block[k] - decoded_block[k]));
                differing += d != 0;
                largest = std::max(largest, d);
            }
        }
        // Both channels carry the tone; every sample of both is the one the
        // uninterrupted decode gives.
        EXPECT_GT(blocks, 40u);
        EXPECT_EQ(differing, 0u) << "pitch " << pitch << ", largest difference " << largest;
    }
}

// A run decodes from the history its first frame carries, whatever lies
// before it, also when it starts in the frame's second unit.
TEST_F(CodedStream, ARunStartsFromTheHistoryItsFirstFrameCarries) {
    struct Row {
        const char* what;
        std::uint32_t unit;  // the unit holding the position
        bool spoil_before;   // the frame before made garbage
        bool change_history; // the first frame's history changed
    };
    const std::vector<std::uint8_t> intact = read_bytes(coded, Frame::size * (samples / 64));
    for (const Row row : {Row{"first unit", 100, false, false}, Row{"second unit", 101, false, false},
                          Row{"first unit, garbage before", 100, true, false},
                          Row{"second unit, garbage before", 101, true, false},
                          Row{"first unit, other history", 100, false, true}}) {
        write_bytes(coded, intact);
        const std::uint32_t frame = coded + Frame::size * (row.unit / 2);
        if (row.spoil_before) {
            for (std::uint32_t k = 0; k < Frame::size; ++k) write_u8(frame - Frame::size + k, 0xA5);
        }
        if (row.change_history) write_u16(frame + Frame::history_1, read_u16(frame + Frame::history_1) ^ 0x0800);
        play(true, 32 * row.unit + 5, 1.0, 0);
        const std::uint32_t units = (192 + 6 + 5 + 31) >> 5;
        const std::vector<std::int16_t> got = seen_samples(32 * units), want = expected(32 * row.unit, 32 * units);
        if (row.change_history) {
            EXPECT_NE(std::vector(got.begin(), got.begin() + 32), std::vector(want.begin(), want.begin() + 32));
            // The next frame starts from its own history again.
            const std::uint32_t next = row.unit % 2 == 0 ? 64 : 32;
            EXPECT_EQ(std::vector(got.begin() + next, got.end()), std::vector(want.begin() + next, want.end()));
        } else {
            EXPECT_EQ(got, want) << row.what;
        }
    }
}

// A looping voice: the run after the wrap (segment 2) starts at the loop and
// decodes from the loop frame's own history; the voice stage goes on there
// past segment 1's span, on the coded path as on the 16-bit one.
TEST_F(CodedStream, ALoopWrapPlaysTheLoopStartFromItsOwnFrame) {
    constexpr std::uint32_t loop_end = 32 * 150;
    for (const std::uint32_t loop_start : {32u * 40, 32u * 41 + 7}) {
        const std::uint32_t p1 = loop_end - 92;  // in unit 147, a frame's second unit
        const std::vector<std::int16_t> coded_block = play(true, p1, 1.0, 0, 92, loop_start);
        // What the voice stage found: segment 1's units, then segment 2's.
        const std::uint32_t units_1 = (98 + (p1 & 31) + 31) >> 5, units_2 = (106 + (loop_start & 31) + 31) >> 5;
        const std::vector<std::int16_t> got = seen_samples(32 * (units_1 + units_2));
        std::vector<std::int16_t> want = expected(p1 & ~31u, 32 * units_1);
        const std::vector<std::int16_t> after = expected(loop_start & ~31u, 32 * units_2);
        want.insert(want.end(), after.begin(), after.end());
        EXPECT_EQ(got, want) << loop_start;

        const std::vector<std::int16_t> plain_block = play(false, p1, 1.0, 1, 92, loop_start);
        EXPECT_EQ(coded_block, plain_block) << loop_start;
        // Output frame 91 is the loop start's sample: the filter's centre
        // lies one sample on from the position.
        EXPECT_EQ(plain_block[2 * 91], vmulf(decoded[loop_start], 0x7FFF)) << loop_start;
        EXPECT_EQ(plain_block[2 * 90], vmulf(decoded[loop_end - 1], 0x7FFF)) << loop_start;
    }
}

}  // namespace
