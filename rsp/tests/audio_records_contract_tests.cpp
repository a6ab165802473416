// The driver's records as the translated microcode reads them: voices set
// up through the synthesizer's own controls, their entries made by the
// driver's record routine, handed over as the driver's audio task and run by
// the microcode, which must find in DMEM exactly what the entries name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "aspKv_machine.h"
#include "audio_driver/audio_driver.h"
#include "aesk_testing/translated/audio_synth_data.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "vantor/rsp.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t voices = 0x80200000u, arrays = 0x80210000u, state_block = 0x80220000u;
constexpr std::uint32_t ring = 0x80230000u, samples = 0x80240000u, descriptor = 0x80250000u;
constexpr std::uint32_t submit_code = 0x80700000u;

std::uint8_t* test_rdram = nullptr;

// Voices 0 and 2 sound, each from its own 16-bit sample at its own pitch and
// gains, so the microcode shows which entry it read.
struct VoiceSetUp {
    std::uint32_t voice, sample, pitch, x, y;
};
constexpr VoiceSetUp sounding[] = {
    {0, samples, 0x1000, 0x7F0000, 0x200000},
    {2, samples + 0x8000, 0x1800, 0x400000, 0x600000},
};

struct EntrySeen {
    std::uint32_t record_address;
    std::vector<std::uint8_t> entry;   // the entry as DMEM holds it
    std::vector<std::uint8_t> source;  // what the voice stage finds at its sample start
    std::uint32_t gains[4], increments[4];  // as the stage holds them
};
std::vector<EntrySeen> seen;
void note_stage(std::uint32_t imem, const tollan64::rsp::AspKvMachine& m) {
    if (imem != 0x15F8) return;  // the voice stage begins
    const std::uint32_t start = m.lhu(0xD5A);
    const std::uint32_t entry = m.r[4];
    EntrySeen e{m.lw(0xD5C), {}, {}, {}, {}};
    for (std::uint32_t k = 0; k < AudioVoiceEntry::size; ++k) e.entry.push_back(m.lbu(entry + k));
    const std::uint32_t bytes = m.lhu(entry + AudioVoiceEntry::first_length) + m.lhu(entry + AudioVoiceEntry::second_length);
    for (std::uint32_t k = 0; k < bytes; ++k) e.source.push_back(m.lbu(start + k));
    for (std::uint32_t c = 0; c < 4; ++c) {
        e.gains[c] = m.r[11 + c];
        e.increments[c] = m.r[15 + c];
    }
    seen.push_back(std::move(e));
}

void submit_runs_the_microcode(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t task = mips::lo32(ctx->r[mips::a0]);
    std::uint8_t* dmem = vantor::rsp_dmem();
    std::memset(dmem, 0, vantor::dmem_size);
    const std::uint32_t data = mips::load_u32(rdram, mips::addr(task + 0x30));
    const std::uint32_t count = mips::load_u32(rdram, mips::addr(task + 0x34));
    std::memcpy(dmem + 0xFF0, &data, 4);
    std::memcpy(dmem + 0xFF4, &count, 4);
    tollan64::rsp::AspKvMachine m(rdram, dmem);
    m.stage_entered = note_stage;
    EXPECT_EQ(tollan64::rsp::run_task(m), 1u);
}

class AudioRecordsContract : public vantor::testing::RdramTest {
protected:
    std::uint32_t be32(const std::vector<std::uint8_t>& b, std::uint32_t at) const {
        return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
    }
    std::uint32_t be16(const std::vector<std::uint8_t>& b, std::uint32_t at) const {
        return std::uint32_t(b[at]) << 8 | b[at + 1];
    }
    // The entry in RDRAM as the console's byte order gives it.
    std::vector<std::uint8_t> entry_bytes(std::uint32_t at) const {
        std::vector<std::uint8_t> b;
        for (std::uint32_t k = 0; k < AudioVoiceEntry::size; ++k) b.push_back(static_cast<std::uint8_t>(read_u8(at + k)));
        return b;
    }
};

TEST_F(AudioRecordsContract, TheMicrocodeReadsWhatTheDriversEntriesName) {
    test_rdram = rdram;
    seen.clear();
    audio_synth_test::plant(rdram);
    vantor::bind_function_address(submit_code, submit_runs_the_microcode);
    write_u32(AudioDriver::callbacks, submit_code);
    write_u32(AudioDriver::voices, voices);
    write_u32(AudioDriver::state_block, state_block);
    write_u32(AudioDriver::output_rate, 32000);
    write_u16(AudioDriver::records_per_frame, 4);
    write_u32(AudioDriver::current_count, AudioDriver::record_counts);
    write_u32(AudioDriver::current_records, arrays);
    for (std::uint32_t k = 0; k < 0x10000; k += 4) write_u32(samples + k, 0x01000300u + 0x00050007u * k);
    for (std::uint32_t k = 0; k < 4 * 768 + 16; k += 4) write_u32(ring + k, 0xDEADBEEFu);
    write_u16(AudioDriver::voice_count, 3);
    for (const VoiceSetUp& v : sounding) {
        write_u32(descriptor + SampleDescriptor::base, v.sample);
        write_u32(descriptor + SampleDescriptor::start, 0);
        write_u32(descriptor + SampleDescriptor::length, 12000);
        write_u32(descriptor + SampleDescriptor::loop_start, 0);
        write_u32(descriptor + SampleDescriptor::loop_length, 0);
        write_u8(descriptor + SampleDescriptor::format, 0);
        set_args({v.voice, descriptor, 1});
        call(func_800811F4);
        set_args({v.voice, v.pitch});
        call(func_800816C4);
        set_stack_arg(0, 0);
        set_args({v.voice, v.x, v.y, 0});
        call(func_80081724);
        set_args({v.voice});
        call(func_80081640);
    }
    // Blocks 0 and 2 take both voices; block 1 looks at none.
    const std::uint32_t voice_counts[3] = {3, 0, 3};
    for (std::uint32_t b = 0; b < 3; ++b) {
        write_u16(AudioDriver::voice_count, static_cast<std::uint16_t>(voice_counts[b]));
        set_args({ring + 768 * b, 192 * b});
        call(func_80080280);
    }
    ASSERT_EQ(read_u16(arrays), 2u);
    EXPECT_EQ(read_u16(arrays + 2576), 0u);
    ASSERT_EQ(read_u16(arrays + 2 * 2576), 2u);
    // What the driver wrote, before the microcode writes anything back.
    std::vector<std::vector<std::uint8_t>> written;
    for (const std::uint32_t record : {arrays, arrays + 2 * 2576})
        for (std::uint32_t k = 0; k < 2; ++k) written.push_back(entry_bytes(record + 16 + AudioVoiceEntry::size * k));
    call(build_audio_task);

    // Every record's 768 bytes, and nothing beyond them.
    for (std::uint32_t b = 0; b < 3; ++b) {
        for (std::uint32_t k = 0; k < 768; k += 4) ASSERT_NE(read_u32(ring + 768 * b + k), 0xDEADBEEFu) << b << " +" << k;
    }
    EXPECT_EQ(read_u32(ring + 3 * 768), 0xDEADBEEFu);
    // The stage met each entry in record order, as the driver wrote it; its
    // source area holds exactly the bytes the pieces name, and it holds the
    // gains and increments the entry gives.
    ASSERT_EQ(seen.size(), 4u);
    for (std::uint32_t e = 0; e < 4; ++e) {
        SCOPED_TRACE("entry " + std::to_string(e));
        const EntrySeen& s = seen[e];
        EXPECT_EQ(s.record_address, arrays + 2576 * (e < 2 ? 0 : 2));
        EXPECT_EQ(s.entry, written[e]);
        const std::uint32_t first = be32(s.entry, AudioVoiceEntry::first_piece);
        const std::uint32_t first_length = be16(s.entry, AudioVoiceEntry::first_length);
        const std::uint32_t second_length = be16(s.entry, AudioVoiceEntry::second_length);
        EXPECT_GE(first, sounding[e % 2].sample);
        EXPECT_LT(first, sounding[e % 2].sample + 0x8000);
        std::vector<std::uint8_t> source = read_bytes(first, first_length);
        if (second_length != 0) {
            const std::vector<std::uint8_t> rest = read_bytes(be32(s.entry, AudioVoiceEntry::second_piece), second_length);
            source.insert(source.end(), rest.begin(), rest.end());
        }
        EXPECT_FALSE(source.empty());
        EXPECT_EQ(s.source, source);
        EXPECT_EQ(be16(s.entry, AudioVoiceEntry::pitch), sounding[e % 2].pitch);
        for (std::uint32_t c = 0; c < AudioVoiceEntry::channels; ++c) {
            EXPECT_EQ(s.gains[c], be32(s.entry, AudioVoiceEntry::gains + 4 * c)) << "channel " << c;
            EXPECT_EQ(s.increments[c], be32(s.entry, AudioVoiceEntry::gain_increments + 4 * c)) << "channel " << c;
        }
    }
    // The voices' gains differ, so each entry's are its own voice's.
    EXPECT_NE(be32(seen[0].entry, AudioVoiceEntry::gains), be32(seen[1].entry, AudioVoiceEntry::gains));
    EXPECT_EQ(read_u8(AudioDriver::task_pending), 1u);
}

}  // namespace
