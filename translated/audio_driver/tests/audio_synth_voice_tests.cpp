// One voice's entry per block: the sample window at loops and ends, the data
// fields of both formats in RDRAM and through the caches, the window fields,
// the envelope and the gain ramps, and the position advance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "audio_driver/audio_driver.h"
#include "audio_driver/tests/audio_driver_fixture.h"
#include "aesk_testing/translated/audio_synth_data.h"
#include "halden/sections.h"
#include "halden/translated.h"

using namespace translated::records;
using E = translated::records::AudioVoiceEntry;
namespace data = audio_synth_test;

namespace {

// The regions are spaced apart so that voices, records, sample data, cache buffers and the DMA
// list do not overlap. cart_base lies in the cartridge's address range, which sends a sample down
// the cached path.
constexpr std::uint32_t voices = 0x80590000u, arrays = 0x80500000u, descriptor = 0x805A0000u;
constexpr std::uint32_t base = 0x80400000u, cart_base = 0xB0100000u, heap = 0x80600000u, list = 0x80700000u;

std::uint32_t heap_next = heap;
// A bump allocator with the size in a0 and the address in v0. Sizes round up to 16, so 17 bytes
// take 32; nothing is freed, and SetUp rewinds heap_next so that addresses repeat from test to
// test.
void allocate_stand_in(std::uint8_t*, RegisterContext* ctx) {
    ctx->r[mips::v0] = mips::addr(heap_next);
    heap_next += (mips::lo32(ctx->r[mips::a0]) + 15) / 16 * 16;
}

// A loop_length of 0 makes a one-shot. Format 0 is plain 16-bit data and format 3 is frame-coded.
struct Sample {
    std::uint32_t length, loop_start, loop_length;
    std::uint8_t format = 0;
    std::uint32_t at = base;
};

// Drives voice 0 directly, without the frame cycle: SetUp prepares the driver's pointers, start()
// readies the voice, and block() renders one entry that the test then reads back.
class SynthVoiceBlocks : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        data::plant(rdram);
        heap_next = heap;
        write_u32(AudioDriver::voices, voices);
        write_u16(AudioDriver::voice_count, 2);
        // At this rate a block of 192 samples lasts 6 ms, which the envelope times below rely on.
        write_u32(AudioDriver::output_rate, 32000);
        write_u32(AudioDriver::current_records, arrays);
        write_u32(AudioDriver::current_count, AudioDriver::record_counts);
        // The array opens with a 16-byte header whose first halfword counts the entries, so the
        // first entry lies at arrays + 16.
        write_u32(AudioDriver::record_end, arrays + 16);
        write_u32(AudioDriver::record_line_cursor, arrays + 16);
    }
    std::uint32_t voice() const { return voices; }
    // Set up, keyed on, at a pitch and a position, held or not.
    void start(const Sample& s, std::uint32_t pitch, double position, bool held = true) {
        write_u32(descriptor + SampleDescriptor::base, s.at);
        write_u32(descriptor + SampleDescriptor::start, 0);
        write_u32(descriptor + SampleDescriptor::length, s.length);
        write_u32(descriptor + SampleDescriptor::loop_start, s.loop_start);
        write_u32(descriptor + SampleDescriptor::loop_length, s.loop_length);
        write_u8(descriptor + SampleDescriptor::format, s.format);
        set_args({0, descriptor, 1});
        call(func_800811F4);
        set_args({0, pitch});
        call(func_800816C4);
        set_args({0});
        call(func_80081640);
        // Written after the set-up and the key-on, so the block starts from the case's position
        // whatever those calls leave there.
        write_double(voice() + SynthVoice::position, position);
        // Clears the flag alone; the release-time test goes through func_80081694 instead.
        if (!held) write_u8(voice() + SynthVoice::held, 0);
    }
    // One block into a fresh record; returns its entry.
    std::uint32_t block(std::uint32_t slot = 0) {
        // With the count back at 0 the entry lands at arrays + 16 again, overwriting the last one.
        // record_end is not rewound and keeps growing by 80 bytes a block.
        write_u16(arrays, 0);
        set_args({voices, 0, slot});
        call(func_8007F914);
        return arrays + 16;
    }
    double position() const { return read_double(voice() + SynthVoice::position); }
    // In these tests 2 is a voice still playing after its block and 0 one that has ended.
    std::uint32_t state() const { return read_u8(voice() + SynthVoice::state); }
    // Gains and their increments are signed, so a negative gain has to be read this way to
    // compare.
    std::int32_t s32(std::uint32_t at) const { return static_cast<std::int32_t>(read_u32(at)); }
};

// One voice placed at a position, and the entry and voice state expected after a single block.
// Source offsets are rounded down to 8 bytes, the sub-offset holds the samples skipped by that,
// and byte counts are rounded up to 8.
struct Window {
    const char* what;
    Sample sample;
    std::uint32_t pitch;
    double pos;
    bool held;
    // Segment 1: source byte offset from the base, bytes, sub-offset, length.
    std::uint32_t source1, bytes1, sub1, length1;
    // Segment 2 (0 source and length when none).
    std::uint32_t source2, bytes2, sub2, length2;
    // The span is 0x4000 when no loop end or sample end cuts the window, otherwise the samples up
    // to the cut plus the sub-offset. A loop point with 0x8000 set carries the second segment's
    // sub-offset. The skip is the distance into the loop when the whole loop is loaded: position
    // 120 in a loop from 100 gives 20.
    std::uint32_t span, loop_point, skip;
    std::uint32_t state_after;
    double pos_after;
};

TEST_F(SynthVoiceBlocks, TheWindowFollowsLoopsAndEndsIn16BitSamples) {
    // Wider than the 16-bit field, so it cannot equal a real loop point.
    constexpr std::uint32_t none = 0xFFFFFFFFu;  // a field the case leaves unwritten
    // The case across the loop end, traced: the loop runs from 102 to 602 and the position is 501,
    // so 101 samples remain and segment 1 holds 101 + 6 = 107. Byte 1002 rounds down to 1000,
    // sub-offset 1, and 108 samples take 216 bytes. Segment 2 holds the other 91 + 6 = 97 from
    // byte 204, rounded to 200 with sub-offset 2. The span is 101 + 1 = 102, and the position ends
    // at 501 + 192 - 500 = 193.
    const Window cases[] = {
        {"plain at pitch 1: need 192, W 198", {32000, 0, 0}, 0x1000, 100, true, 200, 400, 0, 198, 0, 0, 0, 0, 0x4000, none, 0, 2, 292},
        {"plain with a fraction", {32000, 0, 0}, 0x1000, 101.5, true, 200, 400, 1, 198, 0, 0, 0, 0, 0x4000, none, 0, 2, 293.5},
        {"plain at pitch 2: need 384", {32000, 0, 0}, 0x2000, 100, true, 200, 784, 0, 390, 0, 0, 0, 0, 0x4000, none, 0, 2, 484},
        {"a one-shot's end: count length - pos + 32", {1000, 0, 0}, 0x1000, 901, true, 1800, 280, 1, 137, 0, 0, 0, 0, 132, 100, 0, 0, 999},
        {"the loop start inside the window", {1000, 300, 50}, 0x1000, 280, true, 560, 152, 0, 76, 0, 0, 0, 0, 70, 20, 0, 2, 322},
        {"across the loop end: two segments", {1000, 102, 500}, 0x1000, 501, true, 1000, 216, 1, 107, 200, 200, 2, 97, 102, 0x8002, 0, 2, 193},
        {"a loop shorter than the window: all of it", {1000, 100, 50}, 0x1000, 120, true, 200, 112, 0, 56, 0, 0, 0, 0, 50, 0, 20, 2, 112},
        {"released with a tail: plays on into it", {1000, 100, 300}, 0x1000, 390, false, 776, 400, 2, 198, 0, 0, 0, 0, 0x4000, none, 0, 2, 582},
        {"held with a tail: loops", {1000, 100, 300}, 0x1000, 390, true, 776, 40, 2, 16, 200, 376, 0, 188, 12, 0x8000, 0, 2, 282},
        {"a tail under 10 counts as none: loops when released", {1000, 900, 95}, 0x1000, 990, false, 1800, 208, 0, 101, 0, 0, 0, 0, 95, 0, 90, 2, 992},
        {"position 70000 counts modulo 65536", {100000, 0, 0}, 0x1000, 70000, true, 8928, 400, 0, 198, 0, 0, 0, 0, 0x4000, none, 0, 2, 70192},
    };
    for (const Window& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.sample, c.pitch, c.pos, c.held);
        // Fills the 80 bytes of the entry before the block, so a field the code leaves alone still
        // reads 0xEEEE and a stale value from the previous case cannot pass.
        for (std::uint32_t k = 0; k < 80; k += 4) write_u32(arrays + 16 + k, 0xEEEEEEEEu);
        const std::uint32_t e = block();
        EXPECT_EQ(read_u32(e + E::first_piece), base + c.source1);
        EXPECT_EQ(read_u16(e + E::first_length), c.bytes1);
        // Data in RDRAM is contiguous, so a segment needs no second piece; that arises when a run
        // crosses cache blocks.
        EXPECT_EQ(read_u16(e + E::second_length), 0u);
        EXPECT_EQ(read_u8(e + E::sample_offset), c.sub1);
        EXPECT_EQ(read_u8(e + E::table_blocks), 0u);
        EXPECT_EQ(read_u16(e + E::sample_count), c.length1);
        EXPECT_EQ(read_u32(e + E::extra_first_piece), c.length2 == 0 ? 0 : base + c.source2);
        EXPECT_EQ(read_u16(e + E::fetch_extra), c.length2);
        if (c.length2 != 0) {
            EXPECT_EQ(read_u16(e + E::extra_first_length), c.bytes2);
            EXPECT_EQ(read_u8(e + E::extra_sample_offset), c.sub2);
        }
        EXPECT_EQ(read_u16(e + E::window_span), c.span);
        EXPECT_EQ(read_u16(e + E::loop_point), c.loop_point == none ? 0xEEEEu : c.loop_point);
        EXPECT_EQ(read_u16(e + E::start_skip), c.skip);
        EXPECT_EQ(read_u16(e + E::pitch), c.pitch);
        // Position 101.5 gives 0x8000.
        const std::uint32_t frac = static_cast<std::uint32_t>((c.pos - std::floor(c.pos)) * 65536.0);
        EXPECT_EQ(read_u16(e + E::fraction), frac);
        // Pitch has 12 fraction bits, and times 16 it has 16 like the fraction. The pitches here
        // are whole steps, so the product's low half is 0 and the result equals the fraction.
        EXPECT_EQ(read_u16(e + E::position_step), (c.length1 * c.pitch * 16 + frac) & 0xFFFF);
        EXPECT_EQ(read_u32(e + E::output_buffer), 0u);
        EXPECT_EQ(state(), c.state_after);
        // Compared exactly, which holds because whole and half positions have exact doubles.
        EXPECT_EQ(position(), c.pos_after);
    }
}

TEST_F(SynthVoiceBlocks, FrameCodedSamplesNameTheirFramesAndHeader) {
    // Sample data follows a 256-byte header in frames of 40 bytes that hold 64 samples each.
    start({20000, 0, 0, 3}, 0x1000, 100);
    const std::uint32_t e = block();
    // Units of 32 samples from sample 96; frames of 64 from frame 1.
    EXPECT_EQ(read_u32(e + E::first_piece), base + 256 + 40);
    // Offset 36 plus 198 samples reaches 234, which takes four frames of 40 bytes.
    EXPECT_EQ(read_u16(e + E::first_length), 160u);
    // Counts units of 32 samples: position 100 is 4 into its unit, and (198 + 4 + 31) >> 5 is 7.
    EXPECT_EQ(read_u8(e + E::table_blocks), 7u);
    EXPECT_EQ(read_u8(e + E::sample_offset), 36u);
    EXPECT_EQ(read_u32(e + E::table_address), base);
    EXPECT_EQ(read_u32(e + E::extra_first_piece), 0u);
    EXPECT_EQ(read_u8(e + E::table_extra), 0u);
    EXPECT_EQ(read_u16(e + E::window_span), 0x4000u);

    // Across a loop end: both segments, sub-offsets of 31 for the window fields.
    start({20000, 1000, 1000, 3}, 0x1000, 1900);
    // Position 1900 lies in frame 29 with 100 samples left before the loop end at 2000, so segment
    // 1 holds 106. The other 92 come from the loop start at 1000, in frame 15, and make 98 with
    // the 6 extra.
    const std::uint32_t l = block();
    EXPECT_EQ(read_u32(l + E::first_piece), base + 256 + 29 * 40);
    EXPECT_EQ(read_u8(l + E::table_blocks), (106u + 12 + 31) >> 5);
    EXPECT_EQ(read_u32(l + E::extra_first_piece), base + 256 + 15 * 40);
    EXPECT_EQ(read_u8(l + E::table_extra), (98u + 8 + 31) >> 5);
    EXPECT_EQ(read_u8(l + E::extra_sample_offset), 1000u & 63);
    EXPECT_EQ(read_u16(l + E::window_span), 100u + (1900 & 31));
    EXPECT_EQ(read_u16(l + E::loop_point), 0x8000u | (1000 & 31));
}

TEST_F(SynthVoiceBlocks, DataOutsideRdramComesThroughTheCaches) {
    // Slot 6 is the allocator. It is bound before the two set-up calls, and the buffer addresses
    // are read back only after them.
    GeneratedFunction* const slots[8] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, allocate_stand_in, nullptr};
    audio_driver_test::bind_callbacks(rdram, slots);
    write_u16(AudioDriver::header_nodes_count, 4);
    set_args({8});
    call(func_8007F1D8);
    set_args({4});
    call(func_8007EF84);
    // Start and end are equal and the count is 0, so the list begins empty and the requests
    // checked below are this block's own.
    write_u32(AudioDriver::dma_list, list);
    write_u32(AudioDriver::dma_list_end, list);
    write_u16(AudioDriver::dma_request_count, 0);
    const std::uint32_t blocks = read_u32(AudioDriver::block_buffers), headers = read_u32(AudioDriver::header_buffers);

    start({20000, 0, 0, 3, cart_base}, 0x1000, 100);
    EXPECT_EQ(read_u16(voice() + SynthVoice::flags), 1u);
    const std::uint32_t e = block();
    // The cached block begins at the first frame, past the 256-byte header, so frame 1 is 40 bytes
    // into it.
    EXPECT_EQ(read_u32(e + E::first_piece), blocks + 40);
    EXPECT_EQ(read_u16(e + E::first_length), 160u);
    EXPECT_EQ(read_u16(e + E::second_length), 0u);
    EXPECT_EQ(read_u32(e + E::table_address), headers);
    // The block is keyed at the frames' start, the header at the sample's.
    EXPECT_EQ(read_u16(AudioDriver::dma_request_count), 2u);
    std::vector<std::uint32_t> words;
    for (std::uint32_t k = 0; k < 6; ++k) words.push_back(read_u32(list + 4 * k));
    // A request is three words: size, cartridge source and RDRAM destination. The frame data is
    // asked for before the header.
    EXPECT_EQ(words, (std::vector<std::uint32_t>{256, cart_base + 256, blocks, 256, cart_base, headers}));

    // A different sample address, so the run cannot be served from the block cached above and
    // takes the next buffers.
    start({60000, 0, 0, 0, cart_base + 0x10000}, 0x2000, 700);
    const std::uint32_t p = block();
    // 16-bit data from byte 1400: the first block's end, then the next.
    EXPECT_EQ(read_u32(p + E::first_piece), blocks + 1536 + 1400);
    // 1536 - 1400 leaves 136 bytes in the first block. The run is 390 samples, 780 bytes rounded
    // up to 784, so 648 are left for the second piece.
    EXPECT_EQ(read_u16(p + E::first_length), 136u);
    EXPECT_EQ(read_u32(p + E::second_piece), blocks + 2 * 1536);
    EXPECT_EQ(read_u16(p + E::second_length), 648u);
    EXPECT_EQ(read_u16(p + E::sample_count), 390u);
}

TEST_F(SynthVoiceBlocks, FormatsWithoutDataGetZeroAddressesAndCounts) {
    start({20000, 100, 50, 1}, 0x1000, 120);
    // The fill proves that the zeros below are written, not left over.
    for (std::uint32_t k = 0; k < 80; k += 4) write_u32(arrays + 16 + k, 0xEEEEEEEEu);
    const std::uint32_t e = block();
    // sample_count is read as a word here, so the halfword after it must be 0 as well.
    for (const std::uint32_t at : {E::first_piece, E::second_piece, E::extra_first_piece, E::extra_second_piece, E::sample_count})
        EXPECT_EQ(read_u32(e + at), 0u) << at;
    for (const std::uint32_t at : {E::first_length, E::second_length, E::extra_first_length, E::extra_second_length})
        EXPECT_EQ(read_u16(e + at), 0u) << at;
    for (const std::uint32_t at : {E::table_blocks, E::table_extra, E::sample_offset, E::extra_sample_offset})
        EXPECT_EQ(read_u8(e + at), 0u) << at;
    // The window is still worked out without data: the 50-sample loop is shorter than the window,
    // so the span is the whole loop and the voice plays on.
    EXPECT_EQ(read_u16(e + E::window_span), 50u);
    EXPECT_EQ(state(), 2u);
}

TEST_F(SynthVoiceBlocks, TheFirstBlockSetsTheGainsAndLaterBlocksRampThem) {
    start({32000, 0, 0}, 0x1000, 0);
    for (std::uint32_t k = 0; k < 4; ++k) write_u16(voice() + SynthVoice::target_gains + 2 * k, static_cast<std::uint16_t>(0x1000 * (k + 1)));
    // Replaces the fourth target with a negative one, so the sign has to survive the scaling and
    // the shift.
    write_u16(voice() + SynthVoice::target_gains + 6, static_cast<std::uint16_t>(-0x3000));
    write_float(voice() + SynthVoice::sustain, 0.5f);
    std::uint32_t e = block(7);
    EXPECT_EQ(read_u8(voice() + SynthVoice::slot), 7u);
    EXPECT_EQ(read_float(voice() + SynthVoice::level), 0.5f) << "no attack or decay: at the sustain at once";
    // The targets times the sustain of 0.5. Entries carry gains with 16 fraction bits, hence the
    // shift by 16 below.
    const std::int32_t first[4] = {0x800, 0x1000, 0x1800, -0x1800};
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(s32(e + E::gains + 4 * k), first[k] << 16);
        // The first block has no earlier gain to ramp from, so it starts at its level with no
        // increment.
        EXPECT_EQ(s32(e + E::gain_increments + 4 * k), 0);
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(voice() + SynthVoice::current_gains + 2 * k)), first[k]);
    }
    EXPECT_EQ(state(), 2u);
    write_u16(voice() + SynthVoice::target_gains, 0x7FFF);
    e = block();
    EXPECT_EQ(s32(e + E::gains), 0x800 << 16);
    // 0x7FFF halved is truncated to 0x3FFF. The ramp starts at the last block's 0x800 and spreads
    // the difference over 192 samples, which comes to 4893013 a sample.
    EXPECT_EQ(s32(e + E::gain_increments), ((0x3FFF << 16) - (0x800 << 16)) / 192);
    // The fourth target did not change, so its gain does not move.
    EXPECT_EQ(s32(e + E::gain_increments + 12), 0);
    // The bookkeeping: four entries' worth of record data written so far.
    EXPECT_EQ(read_u32(AudioDriver::record_end), arrays + 16 + 2 * 80);
    EXPECT_EQ(read_u32(AudioDriver::record_line_cursor), arrays + 16 + 160);
    EXPECT_EQ(read_u16(arrays), 1u);

    // With an attack the first block's level is the attack's start, 0.
    start({32000, 0, 0}, 0x1000, 0);
    write_u16(voice() + SynthVoice::target_gains, 0x4000);
    write_u16(voice() + SynthVoice::attack_ms, 12);
    set_args({0});
    // start() keyed the voice on before the attack time was written, so it is keyed on again to
    // begin in the attack.
    call(func_80081640);
    e = block();
    EXPECT_EQ(s32(e + E::gains), 0);
    EXPECT_EQ(s32(e + E::gain_increments), 0);
}

TEST_F(SynthVoiceBlocks, TheEnvelopeStepsSixMillisecondsABlockAt32kHz) {
    // attack 12 ms, decay 24 ms to 0.25, then key off with a release of 12 ms.
    start({320000, 0, 0}, 0x1000, 0);
    write_u16(voice() + SynthVoice::attack_ms, 12);
    write_u16(voice() + SynthVoice::decay_ms, 24);
    write_float(voice() + SynthVoice::sustain, 0.25f);
    write_u16(voice() + SynthVoice::release_ms, 12);
    set_args({0});
    call(func_80081640);
    std::vector<float> levels;
    for (int b = 0; b < 9; ++b) {
        // Block 7 still reports 0.25: like the attack, the release shows its starting level first
        // and has moved one step by block 8.
        if (b == 7) write_u8(voice() + SynthVoice::held, 0);
        block();
        levels.push_back(read_float(voice() + SynthVoice::level));
    }
    const float d = 0.25f - 1.0f;
    // Two blocks cover the 12 ms attack and four the 24 ms decay, a quarter of the way each. The
    // fractions are exact in binary, so the floats can be compared for equality.
    EXPECT_EQ(levels, (std::vector<float>{0.0f, 0.5f, 1.0f, d * 0.25f + 1.0f, d * 0.5f + 1.0f, d * 0.75f + 1.0f,
                                          0.25f, 0.25f, (0.0f - 0.25f) * 0.5f + 0.25f}));
    EXPECT_EQ(state(), 2u);
    block();
    EXPECT_EQ(state(), 0u) << "the release ended";
    EXPECT_EQ(read_float(voice() + SynthVoice::level), 0.0f);

    // A release time of 0 ends at the next block.
    start({320000, 0, 0}, 0x1000, 0);
    // One block is played first, so the key-off meets a voice that is already sounding.
    block();
    write_u16(voice() + SynthVoice::release_ms, 0);
    set_args({0});
    call(func_80081694);
    block();
    // The level reaches 0 while the voice still counts as playing; the block after that sets the
    // state to 0.
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(read_float(voice() + SynthVoice::level), 0.0f);
    block();
    EXPECT_EQ(state(), 0u);
}

TEST_F(SynthVoiceBlocks, ConversionsAndTheWriteBackWalk) {
    // The argument is a double, so it goes into f12 and the result comes back in f0, as the MIPS
    // calling convention has it.
    const auto truncated = [&](double x) {
        mips::set_fpr_d(&ctx, 12, x);
        func_80081F08(rdram, &ctx);
        return mips::fpr_d(&ctx, 0);
    };
    // The values straddle 2^31, so both the direct conversion and the one using the planted
    // threshold and correction are taken. None is negative, so floor equals truncation.
    for (const double x : {0.0, 1.75, 2147483647.5, 2147483648.25, 4294967295.9}) EXPECT_EQ(truncated(x), std::floor(x)) << x;
    // The result is the end rounded up to a 16-byte line, but at least one line past the start:
    // 0x1011 gives 0x1020, while an end equal to or below the start still gives 0x1010.
    struct Walk {
        std::uint32_t start, end, next;
    };
    for (const Walk w : {Walk{0x1000, 0x1004, 0x1010}, Walk{0x1000, 0x1010, 0x1010}, Walk{0x1000, 0x1011, 0x1020},
                         Walk{0x1000, 0x1000, 0x1010}, Walk{0x1000, 0x0FF0, 0x1010}, Walk{0x1000, 0x1100, 0x1100}}) {
        set_args({w.start, w.end});
        call(func_80095030);
        EXPECT_EQ(v0(), w.next) << std::hex << w.start << " " << w.end;
    }
}

}  // namespace
