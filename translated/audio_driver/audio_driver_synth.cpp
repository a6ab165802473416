// The synthesizer's per-block engine: each sounding voice becomes one entry
// of the block's record. The entry names the run of sample data the block
// needs (wrapping at the loop, stopping at a one-shot's end), located in
// RDRAM or through the sample caches, the voice's pitch and fraction, and
// its four gains ramped over the block; the voice's envelope and position
// then step by one block.
#include <bit>

#include "audio_driver/audio_driver.h"
#include "audio_driver/audio_driver_support.h"
#include "common/routine_support.h"
#include "halden/translated.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::audio_driver;
namespace support = translated::support;

namespace {

// Describes one voice's share of a block and then moves the voice on, with func_8007F914 in
// charge: it claims an entry, chooses one or two sample segments, has segment_data describe them,
// and calls func_8007EC28 for the envelope level and func_8007EDB4 for the new position. The order
// matters, since the segments come from the position at the block's start, the gains need the
// fresh level, and the voice's old state is still tested before it is overwritten last. The voice
// structure and the driver's words in RDRAM carry everything from block to block; arguments and
// results travel in the register context.
constexpr std::uint32_t block_samples = 192;
// The window reaches this many samples past those the block consumes, for
// the resampler's taps.
constexpr std::uint32_t window_extra = 6;
// The past-the-end run a one-shot's last entry is given.
constexpr std::uint32_t end_run = 32;


// A voice loops while its loop has a length and it is held or has no tail.
bool loops(std::uint8_t* rdram, gpr voice) {
    // Once a voice that has a tail is no longer held, this turns false, so the voice runs on past
    // the loop's end towards the sample's end. Both the segment choice and the position step ask
    // this question and must get the same answer within a block.
    return mips::load_u32(rdram, voice + SynthVoice::loop_length) != 0 &&
           (mips::lbu(rdram, voice + SynthVoice::held) != 0 || mips::load_u32(rdram, voice + SynthVoice::tail) == 0);
}

// The position truncated to whole samples, as a double.
double truncated(std::uint8_t* rdram, RegisterContext* ctx, double x) {
    // The value goes through the register context, so f12 and f0 are overwritten by each use.
    mips::set_fpr_d(ctx, 12, x);
    func_80081F08(rdram, ctx);
    return mips::fpr_d(ctx, 0);
}

// A run of samples from `start`. The count leaves out the resampler's extra samples, which
// segment_data adds for each segment.
struct Segment {
    std::uint32_t start = 0, count = 0;
};

// How the window meets the sample: `plain` is one straight run, `loop` crosses the loop's end, and
// `end` runs out of a one-shot's data. It decides what the entry's window_span and loop_point
// hold.
enum class Kind { plain, loop, end };

// Fills one segment's data fields (the pieces at `field`, its unit count,
// sub-offset and length or the header word) for the voice's format.
void segment_data(std::uint8_t* rdram, RegisterContext* ctx, gpr voice, gpr entry, bool second, const Segment& s) {
    const std::uint32_t format = static_cast<std::uint32_t>(mips::lbu(rdram, voice + SynthVoice::format));
    const bool cached = (mips::lhu(rdram, voice + SynthVoice::flags) & SynthVoice::outside_rdram) != 0;
    const gpr base = mips::lw(rdram, voice + SynthVoice::sample_base);
    const gpr field = entry + (second ? AudioVoiceEntry::extra_first_piece : AudioVoiceEntry::first_piece);
    const gpr units_at = entry + (second ? AudioVoiceEntry::table_extra : AudioVoiceEntry::table_blocks);
    const gpr offset_at = entry + (second ? AudioVoiceEntry::extra_sample_offset : AudioVoiceEntry::sample_offset);
    // For a second segment the count was made by subtracting window_extra, which wraps below zero
    // when fewer than six samples are needed; this unsigned addition undoes it. With 3 samples
    // wanted, the count is 0xFFFFFFFD and `l` is 3 again.
    const std::uint32_t l = s.count + window_extra, p = s.start;
    // Data already in RDRAM is one contiguous piece, so the second length is set to zero and the
    // second address is left as it is.
    const auto direct = [&](gpr source, std::uint32_t bytes) {
        mips::sw(rdram, field + SamplePieces::first, source);
        mips::sh(rdram, field + SamplePieces::first_length, bytes);
        mips::sh(rdram, field + SamplePieces::second_length, 0);
    };
    if (format == SynthVoice::format_pcm16) {
        // Positions count modulo 65536 here, as the game has it: a longer
        // sample plays from the wrong place.
        const gpr source = mips::addu(base, mips::sx32((p & 0xFFFC) * 2));
        // The source was rounded down to four samples (8 bytes), so the length regains the skipped
        // samples and is rounded up to 8 bytes. Adding 6 is enough because the byte count is even.
        // For p = 10 and l = 198 the source is base + 16, the sub-offset 2, and 400 bytes are
        // asked for.
        const std::uint32_t bytes = ((l + (p & 3)) * 2 + 6) & 0x1FFF8;
        if (cached) {
            support::call(rdram, ctx, func_8007F380, {field, source, bytes, base});
        } else {
            direct(source, bytes);
        }
        mips::sb(rdram, offset_at, p & 3);
        mips::sb(rdram, units_at, 0);
        mips::sh(rdram, entry + (second ? AudioVoiceEntry::fetch_extra : AudioVoiceEntry::sample_count), l);
    } else if (format == SynthVoice::format_frames) {
        // A unit is 32 samples and a coded frame holds two, so units are counted from the unit
        // containing `p` but bytes from the frame containing it. For p = 100 and l = 198 there are
        // 7 units; the run starts in the second unit of frame 1, giving (7 + 1 + 1) >> 1 = 4
        // frames.
        const std::uint32_t units = (l + (p & 31) + 31) >> 5;
        const gpr source = mips::addu(base, mips::sx32(CodedSampleFrame::header_size + (p >> 6) * CodedSampleFrame::size));
        const std::uint32_t bytes = ((units + ((p & 63) >> 5) + 1) >> 1) * CodedSampleFrame::size;
        gpr header = base;
        if (cached) {
            support::call(rdram, ctx, func_8007F380,
                          {field, source, bytes, mips::addu(base, CodedSampleFrame::header_size)});
            // The header comes before the frames and is fetched by a call of its own, so for a
            // cached voice the table address is what that call returns and not the sample base.
            header = support::call(rdram, ctx, func_8007F094, {base});
        } else {
            direct(source, bytes);
        }
        mips::sw(rdram, entry + AudioVoiceEntry::table_address, header);
        // The offset within the whole 64-sample frame is stored, so it also tells which of the
        // frame's two units comes first. sub_offset keeps only the part within the unit, as the
        // spans are counted from there.
        mips::sb(rdram, offset_at, p & 63);
        mips::sb(rdram, units_at, units);
    } else {
        // No data of a format the microcode cannot read: zero addresses and
        // counts, never the previous block's.
        mips::sw(rdram, field + SamplePieces::first, 0);
        mips::sw(rdram, field + SamplePieces::second, 0);
        mips::sh(rdram, field + SamplePieces::first_length, 0);
        mips::sh(rdram, field + SamplePieces::second_length, 0);
        mips::sb(rdram, offset_at, 0);
        mips::sb(rdram, units_at, 0);
        if (!second) mips::sw(rdram, entry + AudioVoiceEntry::sample_count, 0);
    }
}

// A missing second segment: no address, no units, no length.
void no_second_segment(std::uint8_t* rdram, gpr voice, gpr entry) {
    // Each case must write its zeros explicitly, or the entry would keep what its memory held
    // before. The two known formats need only the address and their own count cleared: a sample
    // count for PCM, a unit count for frames.
    mips::sw(rdram, entry + AudioVoiceEntry::extra_first_piece, 0);
    const std::uint32_t format = static_cast<std::uint32_t>(mips::lbu(rdram, voice + SynthVoice::format));
    if (format == SynthVoice::format_pcm16) {
        mips::sh(rdram, entry + AudioVoiceEntry::fetch_extra, 0);
    } else if (format == SynthVoice::format_frames) {
        mips::sb(rdram, entry + AudioVoiceEntry::table_extra, 0);
    } else {
        mips::sw(rdram, entry + AudioVoiceEntry::extra_second_piece, 0);
        mips::sh(rdram, entry + AudioVoiceEntry::extra_first_length, 0);
        mips::sh(rdram, entry + AudioVoiceEntry::extra_second_length, 0);
        mips::sb(rdram, entry + AudioVoiceEntry::table_extra, 0);
        mips::sb(rdram, entry + AudioVoiceEntry::extra_sample_offset, 0);
    }
}

// The sub-offset of a segment's first sample in its first unit; formats
// without data have none.
std::uint32_t sub_offset(std::uint32_t format, std::uint32_t p) {
    if (format == SynthVoice::format_pcm16) return p & 3;
    if (format == SynthVoice::format_frames) return p & 31;
    return 0;
}

}  // namespace

void func_80095030(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80095030");
    const std::uint32_t start = mips::lo32(ctx->r[mips::a0]), end = mips::lo32(ctx->r[mips::a1]);
    // One line at least, then as many as reach the end.
    std::uint32_t lines = 1;
    // The difference is unsigned, so an end below the start would look huge; the second test keeps
    // that case at one line. From 0x100 to 0x128 is 40 bytes, which gives 3 lines and returns
    // 0x130.
    if (end - start > 16 && end > start) lines = (end - start + 15) / 16;
    ctx->r[mips::v0] = mips::sx32(start + 16 * lines);
}

void func_80081F08(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80081F08");
    const double x = mips::fpr_d(ctx, 12);
    // The whole part passes through an unsigned 32-bit integer and back, with both conversion
    // constants read from the image.
    const std::uint32_t whole = mips::trunc_u_d(x, translated::support::image_double(rdram, AudioSynthData::truncate_threshold));
    mips::set_fpr_d(ctx, 0, mips::cvt_d_u(whole, translated::support::image_double(rdram, AudioSynthData::truncate_correction)));
}

// Steps the envelope by one block and leaves the result in the voice's level. At most one phase
// change happens in a call, and the byte at a2 is written only when a release has run out, so the
// caller must set it beforehand.
void func_8007EC28(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007EC28");
    const gpr voice = support::checked("func_8007EC28", ctx->r[mips::a0], SynthVoice::size);
    const std::uint32_t samples = mips::lo32(ctx->r[mips::a1]);
    const gpr out = ctx->r[mips::a2];
    const std::uint32_t rate = mips::lo32(word_at(rdram, AudioDriver::output_rate));
    // The block's length in 32 kHz samples, 65536 clock units a millisecond.
    const std::uint32_t step = mips::lo32(mips::divu(mips::sx32((samples * 125) << 8), mips::sx32(rate)).lo) << 11;
    const std::uint32_t phase = static_cast<std::uint32_t>(mips::lbu(rdram, voice + SynthVoice::phase));
    const std::uint32_t clock = mips::load_u32(rdram, voice + SynthVoice::phase_clock);
    const std::uint32_t duration = static_cast<std::uint32_t>(mips::lhu(rdram, voice + SynthVoice::phase_ms));
    // Letting go takes precedence over a phase running out. The release starts from the level
    // reached so far, so a voice let go in the middle of its attack does not jump.
    if (mips::lbu(rdram, voice + SynthVoice::held) == 0 && phase != SynthVoice::releasing) {
        translated::support::store_float(rdram, voice + SynthVoice::phase_start, translated::support::load_float(rdram, voice + SynthVoice::level));
        mips::sb(rdram, voice + SynthVoice::phase, SynthVoice::releasing);
        translated::support::store_float(rdram, voice + SynthVoice::phase_target, 0.0f);
        mips::sw(rdram, voice + SynthVoice::phase_clock, 0);
        mips::sh(rdram, voice + SynthVoice::phase_ms, mips::lhu(rdram, voice + SynthVoice::release_ms));
    } else if ((clock >> 16) >= duration) {
        if (phase == SynthVoice::attack) {
            mips::sb(rdram, voice + SynthVoice::phase, SynthVoice::decay);
            mips::sw(rdram, voice + SynthVoice::phase_clock, 0);
            translated::support::store_float(rdram, voice + SynthVoice::phase_start, translated::support::image_float(rdram, AudioSynthData::attack_peak));
            translated::support::store_float(rdram, voice + SynthVoice::phase_target, translated::support::load_float(rdram, voice + SynthVoice::sustain));
            mips::sh(rdram, voice + SynthVoice::phase_ms, mips::lhu(rdram, voice + SynthVoice::decay_ms));
        } else if (phase == SynthVoice::decay) {
            const float sustain = translated::support::load_float(rdram, voice + SynthVoice::sustain);
            mips::sb(rdram, voice + SynthVoice::phase, SynthVoice::sustaining);
            translated::support::store_float(rdram, voice + SynthVoice::phase_start, sustain);
            translated::support::store_float(rdram, voice + SynthVoice::phase_target, sustain);
            translated::support::store_float(rdram, voice + SynthVoice::level, sustain);
            // Returning here leaves the clock and the phase's length alone. Later blocks go
            // through the interpolation below with equal start and target, so the level stays at
            // the sustain value however far the clock runs.
            return;
        } else if (phase == SynthVoice::releasing) {
            // With 6 ms blocks a 12 ms release is computed at clock 0 and 6 ms, and the third call
            // ends it here.
            mips::sb(rdram, support::checked("func_8007EC28", out, 1), 0);
            translated::support::store_float(rdram, voice + SynthVoice::level, 0.0f);
            return;
        }
    }
    // Clock and length are read again because a phase change above may have replaced them; the
    // copies taken at the top belong to the old phase.
    const std::uint32_t now = mips::load_u32(rdram, voice + SynthVoice::phase_clock);
    const std::uint32_t length = static_cast<std::uint32_t>(mips::lhu(rdram, voice + SynthVoice::phase_ms));
    float frac = translated::support::image_float(rdram, AudioSynthData::whole_phase);
    // A zero length would divide by zero, so the image's constant stands in for the fraction.
    if (length != 0) {
        frac = mips::cvt_s_d(mips::cvt_d_u(now, translated::support::image_double(rdram, AudioSynthData::clock_correction))) /
               (mips::cvt_s_w(length) * translated::support::image_float(rdram, AudioSynthData::clock_per_ms));
    }
    const float start = translated::support::load_float(rdram, voice + SynthVoice::phase_start);
    const float target = translated::support::load_float(rdram, voice + SynthVoice::phase_target);
    // The level belongs to the clock before this step, so a phase's first block gets exactly its
    // starting level when the length is not zero.
    mips::sw(rdram, voice + SynthVoice::phase_clock, mips::sx32(now + step));
    translated::support::store_float(rdram, voice + SynthVoice::level, (target - start) * frac + start);
}

// Moves the voice's position on by `samples` output samples at its pitch, wrapping it in the loop
// or holding it at a one-shot's last sample.
void func_8007EDB4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007EDB4");
    const gpr voice = support::checked("func_8007EDB4", ctx->r[mips::a0], SynthVoice::size);
    const std::uint32_t samples = mips::lo32(ctx->r[mips::a1]);
    support::Frame frame(rdram, ctx, 32, 28);
    const std::uint32_t pitch = static_cast<std::uint32_t>(mips::lhu(rdram, voice + SynthVoice::pitch));
    const double advance =
        translated::support::image_double(rdram, AudioSynthData::advance_scale) * mips::cvt_d_w(samples * pitch);
    const double position = translated::support::load_double(rdram, voice + SynthVoice::position);
    const auto correction = [&](std::uint32_t k) {
        return translated::support::image_double(rdram, AudioSynthData::loop_corrections + 8 * k);
    };
    const std::uint32_t loop_start = mips::load_u32(rdram, voice + SynthVoice::loop_start);
    const std::uint32_t loop_length = mips::load_u32(rdram, voice + SynthVoice::loop_length);
    const std::uint32_t loop_end = loop_start + loop_length;
    double next = position + advance;
    if (loops(rdram, voice) && mips::cvt_d_u(loop_end, correction(0)) >= truncated(rdram, ctx, position)) {
        // Landing exactly on the loop's end counts as past it and gives the loop's start.
        if (!(mips::cvt_d_u(loop_end, correction(1)) > next)) {
            // Whole turns of the loop are taken off because a short loop can be passed several
            // times in a block. With a loop from 100 to 150, position 140 and an advance of 192,
            // `over` is 182, `wraps` is 3 and the new position is 100 + 32 = 132.
            const double over = advance - (mips::cvt_d_u(loop_end, correction(1)) - position);
            const double wraps = truncated(rdram, ctx, over / mips::cvt_d_u(loop_length, correction(2)));
            next = mips::cvt_d_u(loop_start, correction(4)) +
                   (over - wraps * mips::cvt_d_u(loop_length, correction(3)));
        }
    } else {
        // A voice already beyond its loop's end is treated as a one-shot as well, and so stops at
        // the sample's end.
        const std::uint32_t length = mips::load_u32(rdram, voice + SynthVoice::sample_length);
        if (next >= mips::cvt_d_u(length, translated::support::image_double(rdram, AudioSynthData::length_correction))) {
            next = mips::cvt_d_u(length - 1, translated::support::image_double(rdram, AudioSynthData::last_correction));
        }
    }
    translated::support::store_double(rdram, voice + SynthVoice::position, next);
}

// Appends one voice's entry to the current record, taking the voice in a0 and its slot number in
// a2.
void func_8007F914(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007F914");
    const gpr voice = support::checked("func_8007F914", ctx->r[mips::a0], SynthVoice::size);
    const std::uint32_t slot = static_cast<std::uint32_t>(ctx->r[mips::a2]) & 0xFFFF;
    support::Frame frame(rdram, ctx, 48, 44);

    // The entry: the next one of the current record.
    const gpr end = mips::addu(word_at(rdram, AudioDriver::record_end), AudioVoiceEntry::size);
    // The record's end is advanced first, because the line cursor is then moved forward in 16-byte
    // steps until it reaches this new end.
    set_word(rdram, AudioDriver::record_end, end);
    const gpr count_at = support::checked("func_8007F914", word_at(rdram, AudioDriver::current_count), 2);
    const std::uint32_t count = static_cast<std::uint32_t>(mips::lhu(rdram, count_at));
    const gpr record = support::checked(
        "func_8007F914",
        mips::addu(word_at(rdram, AudioDriver::current_records), mips::sx32(count * AudioVoiceRecord::size)),
        AudioVoiceRecord::size);
    const std::uint32_t n = static_cast<std::uint32_t>(mips::lhu(rdram, record + AudioVoiceRecord::entry_count));
    // Checked before anything is written to the entry, since one more would run over the end of
    // the record.
    if (n >= AudioVoiceRecord::max_entries) support::stop("func_8007F914", "a record is full at entries:", n);
    const gpr entry = record + AudioVoiceRecord::entry(n);
    set_word(rdram, AudioDriver::record_line_cursor,
             support::call(rdram, ctx, func_80095030, {word_at(rdram, AudioDriver::record_line_cursor), end}));

    const std::uint32_t pitch = static_cast<std::uint32_t>(mips::lhu(rdram, voice + SynthVoice::pitch));
    // Pitch has 12 fraction bits, so 0x1000 uses one input sample for each output sample. The
    // count is rounded up: 0x1000 needs 192 samples and 0x1800 needs 288, to which the window adds
    // 6.
    const std::uint32_t need = (pitch * block_samples + 4095) >> 12;
    const std::uint32_t w = need + window_extra;
    const double position = translated::support::load_double(rdram, voice + SynthVoice::position);
    const double whole = truncated(rdram, ctx, position);
    const std::uint32_t pos = mips::trunc_u_d(whole, translated::support::image_double(rdram, AudioSynthData::entry_position_threshold));

    // The next state lives in the frame: the envelope clears it when the
    // release has ended.
    const gpr next_state = frame.slot(24);
    mips::sb(rdram, next_state, SynthVoice::sounding);

    const std::uint32_t length = mips::load_u32(rdram, voice + SynthVoice::sample_length);
    const std::uint32_t loop_start = mips::load_u32(rdram, voice + SynthVoice::loop_start);
    const std::uint32_t loop_length = mips::load_u32(rdram, voice + SynthVoice::loop_length);
    const std::uint32_t loop_end = loop_start + loop_length;
    Segment first, second;
    // Segment 2 is present whenever the window runs past the loop's end in
    // it. Its count alone cannot say so: when the block's samples end on
    // the loop's end its count is 0 while the resampler's taps still need
    // the window's extra samples from the loop's start; without them the
    // read past the end would go back to the block's own first sample.
    bool has_second = false;
    Kind kind = Kind::plain;
    std::uint32_t loop_point = 0, skip = 0;
    if (loops(rdram, voice) && pos <= loop_end) {
        if (pos + w <= loop_end) {
            first = {pos, need};
        } else if (pos <= loop_start) {
            // The block starts at or before the loop, so a single run covers the lead-in and the
            // whole loop, and the loop point is the distance from the run's first sample to the
            // loop's start.
            kind = Kind::loop;
            first = {pos, loop_end - pos};
            loop_point = loop_start - pos;
        } else {
            const std::uint32_t before = loop_end - pos, after = w - before;
            kind = Kind::loop;
            // Two runs are used only while they leave part of the loop unread; otherwise the whole
            // loop is loaded once and `skip` tells where to begin in it. In a loop from 1000 to
            // 2000 at 1900 with w = 198, the runs are 100 samples from 1900 and 98 from 1000. In a
            // loop from 1000 to 1100 at 1060, 158 samples would remain, so all 100 are loaded with
            // a skip of 60.
            if (after <= loop_length && after < pos - loop_start) {
                first = {pos, before};
                second = {loop_start, after - window_extra};
                has_second = true;
            } else {
                first = {loop_start, loop_length};
                skip = pos - loop_start;
            }
        }
    } else if (pos + w < length) {
        first = {pos, need};
    } else {
        kind = Kind::end;
        first = {pos, length - pos + end_run};
        // Only the next state becomes silent: this block is still rendered with what is left of
        // the sample.
        mips::sb(rdram, next_state, SynthVoice::silent);
    }

    if (has_second) {
        segment_data(rdram, ctx, voice, entry, true, second);
    } else {
        no_second_segment(rdram, voice, entry);
    }
    segment_data(rdram, ctx, voice, entry, false, first);

    const std::uint32_t format = static_cast<std::uint32_t>(mips::lbu(rdram, voice + SynthVoice::format));
    const std::uint32_t s1 = sub_offset(format, first.start), s2 = sub_offset(format, second.start);
    mips::sh(rdram, entry + AudioVoiceEntry::start_skip, skip);
    if (kind == Kind::plain) {
        mips::sh(rdram, entry + AudioVoiceEntry::window_span, AudioVoiceEntry::whole_window);
    } else if (kind == Kind::end) {
        // Spans and loop points count from the start of the first loaded unit, hence the added
        // sub-offset. Taking end_run off again marks where the real samples stop: with 100 samples
        // left the count is 132 and the point 100 + s1.
        mips::sh(rdram, entry + AudioVoiceEntry::window_span, first.count + s1);
        mips::sh(rdram, entry + AudioVoiceEntry::loop_point, first.count + s1 - end_run);
    } else {
        mips::sh(rdram, entry + AudioVoiceEntry::window_span, first.count + s1);
        // With two segments the point lies at the start of the second one's data, so that
        // segment's sub-offset applies and a flag says which segment is meant.
        mips::sh(rdram, entry + AudioVoiceEntry::loop_point,
                 has_second ? (loop_point + s2) | AudioVoiceEntry::loop_in_second : loop_point + s1);
    }
    mips::sb(rdram, voice + SynthVoice::slot, slot);

    // This has to run before the level is read below, and after the next state has been set, so
    // that a finished release has the last word.
    support::call(rdram, ctx, func_8007EC28, {voice, block_samples, next_state});

    const float level = translated::support::load_float(rdram, voice + SynthVoice::level);
    const bool first_block = mips::lbu(rdram, voice + SynthVoice::state) == SynthVoice::started;
    for (std::uint32_t k = 0; k < 4; ++k) {
        const gpr current_at = voice + SynthVoice::current_gains + 2 * k;
        const std::uint32_t target = mips::lo32(mips::lh(rdram, voice + SynthVoice::target_gains + 2 * k));
        const std::uint32_t g = mips::trunc_w_s(mips::cvt_s_w(target) * level);
        // A voice that has just started has no earlier gain to ramp from, so it begins at its
        // target with zero increments.
        if (first_block) {
            mips::sh(rdram, current_at, g);
            mips::sw(rdram, entry + AudioVoiceEntry::gains + 4 * k, mips::sll(g, 16));
            mips::sw(rdram, entry + AudioVoiceEntry::gain_increments + 4 * k, 0);
        } else {
            // Gains in the entry carry 16 fraction bits. Going from 4096 to 4288 over 192 samples
            // gives an increment of 65536, one step a sample. What the division drops does not
            // build up, because the next block starts from the stored gain and not from the ramp's
            // end.
            const gpr old = mips::sll(mips::lh(rdram, current_at), 16);
            mips::sw(rdram, entry + AudioVoiceEntry::gains + 4 * k, old);
            mips::sh(rdram, current_at, g);
            mips::sw(rdram, entry + AudioVoiceEntry::gain_increments + 4 * k,
                     mips::div(mips::subu(mips::sll(g, 16), old), block_samples).lo);
        }
    }

    mips::sh(rdram, entry + AudioVoiceEntry::pitch, pitch);
    const std::uint32_t frac = mips::trunc_u_d((position - whole) * translated::support::image_double(rdram, AudioSynthData::fraction_scale),
                                               translated::support::image_double(rdram, AudioSynthData::fraction_threshold));
    mips::sh(rdram, entry + AudioVoiceEntry::fraction, frac & 0xFFFF);
    mips::sw(rdram, entry + AudioVoiceEntry::output_buffer, 0);
    // Multiplying by 16 turns the pitch's 12 fraction bits into 16, and only the fraction of the
    // position after the first run and its extra samples is kept. For pitch 0x1001 in a plain
    // block that is 199 * 16 = 3184 plus the starting fraction.
    mips::sh(rdram, entry + AudioVoiceEntry::position_step,
             ((first.count + window_extra) * pitch * 16 + frac) & 0xFFFF);
    mips::sh(rdram, record + AudioVoiceRecord::entry_count, n + 1);

    // The position moves only now that the entry has been built from the old one. The state
    // follows, taken from the frame's byte that the one-shot case and the envelope may have
    // changed.
    support::call(rdram, ctx, func_8007EDB4, {voice, block_samples});
    mips::sb(rdram, voice + SynthVoice::state, mips::lbu(rdram, next_state));
}
