// The driver's records as the translated microcode reads them: records made
// by the driver's own record routine around entries a stand-in voice layer
// fills, handed over as the driver's audio task and run by the microcode.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "aspKv_machine.h"
#include "audio_driver/audio_driver.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "vantor/rsp.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t voices = 0x80200000u, arrays = 0x80210000u, state_block = 0x80220000u;
constexpr std::uint32_t ring = 0x80230000u, pieces = 0x80240000u, submit_code = 0x80700000u;

std::uint8_t* test_rdram = nullptr;
std::uint32_t block_made = 0;

// What the stand-in voice layer gives voice v in block b: its own pitch,
// fraction, gains and increments, so the microcode shows which it read.
std::uint32_t pitch_of(std::uint32_t v, std::uint32_t b) { return 0x1000 + 0x10 * v + b; }
std::uint32_t fraction_of(std::uint32_t v, std::uint32_t b) { return 0x4000 * v + 0x100 * b + 1; }
std::uint32_t gain_of(std::uint32_t v, std::uint32_t b, std::uint32_t c) { return (0x1000u * (v + 1) + 0x100 * c + b) << 16; }
std::uint32_t increment_of(std::uint32_t v, std::uint32_t b, std::uint32_t c) { return 0x100u * (v + 1) + 0x10 * c - b; }
// Voice 2's data lies in two pieces: the first 240 bytes, then the rest
// from another place.
constexpr std::uint32_t split_voice = 2, split_at = 240, moved = 0x8000;
std::uint32_t piece_of(std::uint32_t v, std::uint32_t b) { return pieces + 0x1000 * v + 0x400 * b; }

// The voice layer as the records see it: one 16-bit entry per sounding
// voice whose pieces are that voice's own data for this block.
void voice_entry_stand_in(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t count_at = mips::load_u32(rdram, mips::addr(AudioDriver::current_count));
    const std::uint32_t count = mips::load_u16(rdram, mips::addr(count_at));
    const std::uint32_t record = mips::load_u32(rdram, mips::addr(AudioDriver::current_records)) + 2576 * count;
    const std::uint32_t n = mips::load_u16(rdram, mips::addr(record));
    const std::uint32_t entry = record + 16 + 80 * n;
    const std::uint32_t voice = (mips::lo32(ctx->r[mips::a0]) - voices) / SynthVoice::size;
    const auto put = [&](std::uint32_t offset, std::uint32_t value) { mips::store_u32(rdram, mips::addr(entry + offset), value); };
    const auto put16 = [&](std::uint32_t offset, std::uint32_t value) { mips::sh(rdram, mips::addr(entry + offset), value); };
    for (std::uint32_t c = 0; c < AudioVoiceEntry::channels; ++c) {
        put(AudioVoiceEntry::gains + 4 * c, gain_of(voice, block_made, c));
        put(AudioVoiceEntry::gain_increments + 4 * c, increment_of(voice, block_made, c));
    }
    put16(AudioVoiceEntry::pitch, pitch_of(voice, block_made));
    put16(AudioVoiceEntry::fraction, fraction_of(voice, block_made));
    put(AudioVoiceEntry::first_piece, piece_of(voice, block_made));
    if (voice == split_voice) {
        put(AudioVoiceEntry::second_piece, piece_of(voice, block_made) + moved);
        put16(AudioVoiceEntry::first_length, split_at);
        put16(AudioVoiceEntry::second_length, 400 - split_at);
    } else {
        put16(AudioVoiceEntry::first_length, 400);
        put16(AudioVoiceEntry::second_length, 0);
    }
    put16(AudioVoiceEntry::window_span, AudioVoiceEntry::whole_window);
    mips::sb(rdram, mips::addr(entry + AudioVoiceEntry::table_blocks), 0);
    mips::sb(rdram, mips::addr(entry + AudioVoiceEntry::sample_offset), 1);
    put16(AudioVoiceEntry::sample_count, 194);
    put16(AudioVoiceEntry::fetch_extra, 0);
    mips::sh(rdram, mips::addr(record), n + 1);
}

struct EntrySeen {
    std::uint32_t record_address;
    std::vector<std::uint8_t> source;  // what the voice stage finds at its sample start
    std::uint32_t pitch, fraction;     // as the entry in DMEM gives them
    std::uint32_t gains[4], increments[4];  // as the stage holds them
};
std::vector<EntrySeen> seen;
void note_stage(std::uint32_t imem, const tollan64::rsp::AspKvMachine& m) {
    if (imem != 0x15F8) return;  // the voice stage begins
    const std::uint32_t start = m.lhu(0xD5A);
    const std::uint32_t entry = m.r[4];
    EntrySeen e{m.lw(0xD5C), {}, m.lhu(entry + AudioVoiceEntry::pitch), m.lhu(entry + AudioVoiceEntry::fraction), {}, {}};
    for (std::uint32_t k = 0; k < 400; ++k) e.source.push_back(m.lbu(start + k));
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

class AudioRecordsContract : public vantor::testing::RdramTest {};

TEST_F(AudioRecordsContract, TheMicrocodeWritesEachRecordsBufferFromThePiecesTheEntriesName) {
    test_rdram = rdram;
    seen.clear();
    vantor::bind_function_address(AudioDriver::voice_entry, voice_entry_stand_in);
    vantor::bind_function_address(submit_code, submit_runs_the_microcode);
    write_u32(AudioDriver::callbacks, submit_code);
    write_u32(AudioDriver::voices, voices);
    write_u32(AudioDriver::state_block, state_block);
    write_u16(AudioDriver::records_per_frame, 4);
    write_u32(AudioDriver::current_count, AudioDriver::record_counts);
    write_u32(AudioDriver::current_records, arrays);
    for (std::uint32_t k = 0; k < 0x10000; k += 4) write_u32(pieces + k, 0x01000300u + 0x00050007u * k);
    for (std::uint32_t k = 0; k < 4 * 768 + 16; k += 4) write_u32(ring + k, 0xDEADBEEFu);
    // Voices 0 and 2 sound in blocks 0 and 2; block 1 has none.
    write_u8(voices + 0 * 104, 2);
    write_u8(voices + 2 * 104, 2);
    const std::uint32_t voice_counts[3] = {3, 0, 3};
    for (block_made = 0; block_made < 3; ++block_made) {
        write_u16(AudioDriver::voice_count, static_cast<std::uint16_t>(voice_counts[block_made]));
        set_args({ring + 768 * block_made, 192 * block_made});
        call(func_80080280);
    }
    EXPECT_EQ(read_u16(arrays), 2u);
    EXPECT_EQ(read_u16(arrays + 2576), 0u);
    call(build_audio_task);

    // Every record's 768 bytes, and nothing beyond them.
    for (std::uint32_t b = 0; b < 3; ++b) {
        for (std::uint32_t k = 0; k < 768; k += 4) ASSERT_NE(read_u32(ring + 768 * b + k), 0xDEADBEEFu) << b << " +" << k;
    }
    EXPECT_EQ(read_u32(ring + 3 * 768), 0xDEADBEEFu);
    // Each entry's source area holds exactly its pieces, and the voice
    // stage reads the pitch, fraction, gains and increments the entry got.
    ASSERT_EQ(seen.size(), 4u);
    const std::uint32_t expected[4][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};  // voice, block
    for (std::uint32_t e = 0; e < 4; ++e) {
        const std::uint32_t v = expected[e][0], b = expected[e][1];
        std::vector<std::uint8_t> source = read_bytes(piece_of(v, b), 400);
        if (v == split_voice) {
            const std::vector<std::uint8_t> rest = read_bytes(piece_of(v, b) + moved, 400 - split_at);
            std::copy(rest.begin(), rest.end(), source.begin() + split_at);
        }
        EXPECT_EQ(seen[e].source, source) << "entry " << e;
        EXPECT_EQ(seen[e].record_address, arrays + 2576 * (e / 2 == 0 ? 0 : 2)) << "entry " << e;
        EXPECT_EQ(seen[e].pitch, pitch_of(v, b)) << "entry " << e;
        EXPECT_EQ(seen[e].fraction, fraction_of(v, b)) << "entry " << e;
        for (std::uint32_t c = 0; c < 4; ++c) {
            EXPECT_EQ(seen[e].gains[c], gain_of(v, b, c)) << "entry " << e << " channel " << c;
            EXPECT_EQ(seen[e].increments[c], increment_of(v, b, c)) << "entry " << e << " channel " << c;
        }
    }
    EXPECT_EQ(read_u8(AudioDriver::task_pending), 1u);
}

}  // namespace
