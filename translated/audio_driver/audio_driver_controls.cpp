// The synthesizer voice controls the voice layer calls: set-up from a
// sample descriptor, key on and off, release, cut off, pitch, the gain law
// of the four output channels, and the conversions of rates, notes and
// semitones into the driver's units.
#include <algorithm>
#include <bit>
#include <cstdio>

#include "audio_driver/audio_driver.h"
#include "audio_driver/audio_driver_support.h"
#include "common/routine_support.h"
#include "halden/translated.h"
#include "music/music.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::audio_driver;
namespace support = translated::support;

namespace translated::audio_driver {

// Turns calls that name a voice by index into changes of that voice's record in RDRAM, and
// converts rates, notes and pan positions into the numbers stored there. Set-up (func_800811F4)
// comes first, since it silences the voice, marks it held and clears its gains. Envelope times
// must be in place before key on, which copies the attack time. Releasing then works through the
// held flag and the phase fields. voice_at guards the index for these routines and stops when it
// is out of range. The rate and note conversions divide by the driver's output rate, and
// FrameWarning keeps repeated messages down.
gpr voice_at(std::uint8_t* rdram, const char* routine, std::uint32_t i) {
    if (i >= half_at(rdram, AudioDriver::voice_count)) support::stop(routine, "no synthesizer voice has the index", i);
    return support::checked(routine, mips::addu(word_at(rdram, AudioDriver::voices), mips::sx32(SynthVoice::size * i)),
                            SynthVoice::size);
}

void FrameWarning::note(std::uint8_t* rdram, const char* routine, std::uint32_t value) {
    const std::uint32_t array = mips::lo32(word_at(rdram, AudioDriver::current_records));
    const gpr count_at = word_at(rdram, AudioDriver::current_count);
    // A count pointer outside RDRAM is read as record 0, so a warning can be given even when no
    // frame's records are set.
    const std::uint32_t record =
        mips::in_rdram(count_at, 2) ? static_cast<std::uint32_t>(mips::lhu(rdram, count_at)) : 0;
    // A new frame is recognised by a different record array or by a count that has gone back, for
    // example from 40 to 12; the texts already said may then be said again.
    if (array != array_ || record < record_) said_.clear();
    array_ = array;
    record_ = record;
    // The array and record are stored before this return, so a suppressed warning still updates
    // what the next call compares with.
    if (!said_.first(text_)) return;
    // address_ selects how the value is printed: as eight hexadecimal digits or as a plain number.
    std::printf(address_ ? "[aesk] %s: %s 0x%08X\n" : "[aesk] %s: %s %u\n", routine, text_, value);
    std::fflush(stdout);
}

}  // namespace translated::audio_driver

namespace {

gpr voice_arg(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    return voice_at(rdram, routine, mips::lo32(ctx->r[mips::a0]));
}

// The release starting at once, from the level the voice has now.
void start_release(std::uint8_t* rdram, gpr voice) {
    mips::sb(rdram, voice + SynthVoice::phase, SynthVoice::releasing);
    translated::support::store_float(rdram, voice + SynthVoice::phase_target, 0.0f);
    mips::sw(rdram, voice + SynthVoice::phase_clock, 0);
    // Starting from the present level rather than a fixed one avoids a jump in volume, whichever
    // phase the release interrupts.
    translated::support::store_float(rdram, voice + SynthVoice::phase_start, translated::support::load_float(rdram, voice + SynthVoice::level));
    // The phase gets the short fade directly, not release_ms; both callers have set release_ms to
    // the same constant.
    mips::sh(rdram, voice + SynthVoice::phase_ms, SynthVoice::stop_fade_ms);
}

// x read as an unsigned word, through double as the compiler converts it.
constexpr double unsigned_correction = 4294967296.0;

// The output rate the conversions divide by.
float voice_rate(std::uint8_t* rdram) {
    return mips::cvt_s_w(mips::lo32(word_at(rdram, AudioDriver::voice_output_rate)));
}

// Level curve: linear between the 129 points, the step and one of the
// level it is read for.
float level_of(std::uint8_t* rdram, std::uint32_t x, std::uint32_t step, std::uint32_t one) {
    // The high bits pick the curve point and the low 16 bits the place between it and the next:
    // 0x408000 is point 64 with fraction 0x8000. x may be at most 0x7F0000, which gives point 127
    // with fraction 0 and reads point 128 at weight 0.
    const std::uint32_t i = x >> 16;
    const float t = mips::cvt_s_w(x & 0xFFFF) * translated::support::image_float(rdram, step);
    const float u = translated::support::image_float(rdram, one);
    const float here = translated::support::image_float(rdram, AudioSynthData::level_curve + 4 * i);
    const float next = translated::support::image_float(rdram, AudioSynthData::level_curve + 4 * (i + 1));
    return here * (u - t) + t * next;
}

// Pan curve: three points over 0 to 0x800000.
float pan_of(std::uint8_t* rdram, std::uint32_t y) {
    // Each segment spans 0x400000. Position 0x200000 lies in the middle of the first, 0x600000 in
    // the middle of the second.
    const std::uint32_t j = y >> 22;
    const float t = mips::cvt_s_w(y & 0x3FFFFF) * translated::support::image_float(rdram, AudioSynthData::pan_step);
    const float u = translated::support::image_float(rdram, AudioSynthData::level_one);
    const float here = translated::support::image_float(rdram, AudioSynthData::pan_curve + 4 * j);
    const float next = translated::support::image_float(rdram, AudioSynthData::pan_curve + 4 * (j + 1));
    return here * (u - t) + t * next;
}

// The other side of a pan position; the full 0x800000 is one step short.
std::uint32_t complement(std::uint32_t y) {
    const std::uint32_t c = 0x800000u - y;
    // Position 0 would give 0x800000, whose segment number is 2, where no further point follows;
    // 0x7F0000 stays in segment 1. Other positions mirror exactly: 0x200000 gives 0x600000, and
    // 0x800000 gives 0.
    return c > 0x7FFFFFu ? 0x7F0000u : c;
}

// The upper limits for levels and positions: 127 << 16, the last level with a point after it, and
// 2 << 22, the end of the second pan segment.
constexpr std::uint32_t full_level = 0x7F0000u, full_pan = 0x800000u;

}  // namespace

// Prepares voice a0 to play the sample described at a1 but does not start it; func_80081640 does
// that. A nonzero low byte in a2 also resets the envelope, while zero keeps the times and sustain
// the voice already has.
void func_800811F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800811F4");
    const gpr voice = voice_arg(rdram, ctx, "func_800811F4");
    const gpr descriptor = support::checked("func_800811F4", ctx->r[mips::a1], SampleDescriptor::size);
    const std::uint32_t reset = static_cast<std::uint32_t>(ctx->r[mips::a2]) & 0xFF;
    mips::sh(rdram, voice + SynthVoice::pitch, 0x1000);
    mips::sb(rdram, voice + SynthVoice::state, SynthVoice::silent);
    // Cleared here and set again below as the new base requires, so the previous sample's
    // outside_rdram mark does not carry over.
    mips::sh(rdram, voice + SynthVoice::flags, 0);
    // Key on does not set this flag, so a voice that was keyed off needs a new set-up before it
    // counts as held again.
    mips::sb(rdram, voice + SynthVoice::held, 1);
    // Current and target gains both go to 0, so gains meant for the new sample have to be set
    // after this call.
    for (std::uint32_t k = 0; k < 4; ++k) {
        mips::sh(rdram, voice + SynthVoice::current_gains + 2 * k, 0);
        mips::sh(rdram, voice + SynthVoice::target_gains + 2 * k, 0);
    }
    if (reset != 0) {
        mips::sh(rdram, voice + SynthVoice::attack_ms, 0);
        mips::sh(rdram, voice + SynthVoice::decay_ms, 0);
        translated::support::store_float(rdram, voice + SynthVoice::sustain, translated::support::image_float(rdram, AudioSynthData::reset_sustain));
        mips::sh(rdram, voice + SynthVoice::release_ms, SynthVoice::stop_fade_ms);
    }
    const gpr base = mips::lw(rdram, descriptor + SampleDescriptor::base);
    mips::sw(rdram, voice + SynthVoice::sample_base, base);
    const gpr start = mips::lw(rdram, descriptor + SampleDescriptor::start);
    // The start is an unsigned word. The correction constant is there for values with the top bit
    // set, which a signed conversion would make negative.
    const double position = mips::cvt_d_u(mips::lo32(start), translated::support::image_double(rdram, AudioSynthData::start_correction));
    translated::support::store_double(rdram, voice + SynthVoice::position, position);
    // All three positions begin at the same place, so func_800818C0 answers with the start until
    // the position moves on.
    mips::sw(rdram, voice + SynthVoice::latched_position, start);
    mips::sw(rdram, voice + SynthVoice::previous_position, start);
    const std::uint32_t length = mips::load_u32(rdram, descriptor + SampleDescriptor::length);
    const std::uint32_t loop_start = mips::load_u32(rdram, descriptor + SampleDescriptor::loop_start);
    const std::uint32_t loop_length = mips::load_u32(rdram, descriptor + SampleDescriptor::loop_length);
    mips::store_u32(rdram, voice + SynthVoice::sample_length, length);
    mips::store_u32(rdram, voice + SynthVoice::loop_start, loop_start);
    mips::store_u32(rdram, voice + SynthVoice::loop_length, loop_length);
    mips::sb(rdram, voice + SynthVoice::format, mips::lbu(rdram, descriptor + SampleDescriptor::format));
    // A tail too short to be heard counts as none: such a voice keeps
    // looping after its key off.
    std::uint32_t tail = 0;
    if (loop_length != 0) {
        // What follows the loop's end: length 10000 with a loop of 7000 from 2000 leaves a tail of
        // 1000. A sample without a loop has tail 0 too.
        tail = length - (loop_start + loop_length);
        if (tail < SynthVoice::min_tail) tail = 0;
    }
    mips::store_u32(rdram, voice + SynthVoice::tail, tail);
    // A top digit of 8 means a cached RDRAM address: 0x80200000 passes, while 0xB0200000 is marked
    // as outside.
    if ((mips::lo32(base) >> 28) != 8) {
        mips::sh(rdram, voice + SynthVoice::flags, mips::lhu(rdram, voice + SynthVoice::flags) | SynthVoice::outside_rdram);
    }
}

// Answers 1 for any nonzero state, so a voice that is fading out still counts as active until its
// state is cleared.
void func_80081554(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80081554");
    const gpr voice = voice_arg(rdram, ctx, "func_80081554");
    ctx->r[mips::v0] = mips::lbu(rdram, voice + SynthVoice::state) != 0 ? 1 : 0;
}

// Answers 0 whatever the arguments, without looking at a voice.
void func_80081580(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80081580");
    ctx->r[mips::v0] = 0;
}

// Shortens the voice's release to the stop fade. With a nonzero low byte in a1 the release also
// begins now, held or not; with zero the phase under way goes on.
void func_80081588(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80081588");
    const gpr voice = voice_arg(rdram, ctx, "func_80081588");
    mips::sh(rdram, voice + SynthVoice::release_ms, SynthVoice::stop_fade_ms);
    if ((ctx->r[mips::a1] & 0xFF) != 0) start_release(rdram, voice);
}

// Copies envelope times and sustain into the voice. The running phase is not touched: key on has
// copied the attack time into phase_ms, so a new attack time takes effect at the next key on.
void func_800815E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800815E0");
    const gpr voice = voice_arg(rdram, ctx, "func_800815E0");
    const gpr params = support::checked("func_800815E0", ctx->r[mips::a1], EnvelopeParams::size);
    mips::sh(rdram, voice + SynthVoice::attack_ms, mips::lhu(rdram, params + EnvelopeParams::attack_ms));
    mips::sh(rdram, voice + SynthVoice::decay_ms, mips::lhu(rdram, params + EnvelopeParams::decay_ms));
    mips::sh(rdram, voice + SynthVoice::release_ms, mips::lhu(rdram, params + EnvelopeParams::release_ms));
    // The halfword sustain is scaled in double and rounded to float once, at the store. Scaling in
    // float could give a different last bit.
    const double sustain = translated::support::image_double(rdram, AudioSynthData::sustain_scale) *
                           mips::cvt_d_w(static_cast<std::uint32_t>(mips::lhu(rdram, params + EnvelopeParams::sustain)));
    translated::support::store_float(rdram, voice + SynthVoice::sustain, mips::cvt_s_d(sustain));
}

// Starts the envelope from level 0 with the attack time stored earlier. The sample position is not
// rewound, so a voice that is to play from its start again needs set-up first.
void func_80081640(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80081640");
    const gpr voice = voice_arg(rdram, ctx, "func_80081640");
    mips::sb(rdram, voice + SynthVoice::phase, SynthVoice::attack);
    mips::sw(rdram, voice + SynthVoice::phase_clock, 0);
    translated::support::store_float(rdram, voice + SynthVoice::phase_start, 0.0f);
    translated::support::store_float(rdram, voice + SynthVoice::level, 0.0f);
    translated::support::store_float(rdram, voice + SynthVoice::phase_target, translated::support::image_float(rdram, AudioSynthData::key_on_target));
    mips::sh(rdram, voice + SynthVoice::phase_ms, mips::lhu(rdram, voice + SynthVoice::attack_ms));
    // The state is written last, when all the phase fields already belong to the new note.
    mips::sb(rdram, voice + SynthVoice::state, SynthVoice::started);
}

// Key off lowers the held flag and nothing else; phase, level and state stay as they are.
// func_800817D8 relies on this flag to tell whether the key off has already been given.
void func_80081694(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80081694");
    mips::sb(rdram, voice_arg(rdram, ctx, "func_80081694") + SynthVoice::held, 0);
}

void func_800816C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800816C4");
    const gpr voice = voice_arg(rdram, ctx, "func_800816C4");
    const std::uint32_t pitch = static_cast<std::uint32_t>(ctx->r[mips::a1]) & 0xFFFF;
    // The argument was cut to 16 bits before the limit is applied, so 0x12345 counts as 0x2345 and
    // not as a value over the limit.
    mips::sh(rdram, voice + SynthVoice::pitch, std::min(pitch, SynthVoice::max_pitch));
}

// Works out the four gains from the level, the two pan positions and the send level, and stores
// them as targets. The current gains are left alone.
void func_80081724(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80081724");
    const gpr voice = voice_arg(rdram, ctx, "func_80081724");
    const gpr x = ctx->r[mips::a1], y = ctx->r[mips::a2], z = ctx->r[mips::a3];
    // The fifth argument lies in the caller's stack frame, so it is fetched before this routine
    // sets up its own.
    const gpr w = support::stack_arg(rdram, ctx, 0);
    support::Frame frame(rdram, ctx, 40, 36);
    // The order matters: func_80081A50 takes the address for gain 1 before the one for gain 0, and
    // its stack arguments alternate between values and addresses.
    support::call(rdram, ctx, func_80081A50,
                  {voice + SynthVoice::target_gains + 2, voice + SynthVoice::target_gains, x, y},
                  {z, voice + SynthVoice::target_gains + 4, w, voice + SynthVoice::target_gains + 6});
}

// z shares the level between gain 2 and the pair of gains 0 and 1, and y then splits that pair.
// Gain 3 comes from w alone, so it can be nonzero while level x is 0.
void func_80081A50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80081A50");
    const gpr gain1 = support::checked("func_80081A50", ctx->r[mips::a0], 2);
    const gpr gain0 = support::checked("func_80081A50", ctx->r[mips::a1], 2);
    const gpr gain2 = support::checked("func_80081A50", support::stack_arg(rdram, ctx, 1), 2);
    const gpr gain3 = support::checked("func_80081A50", support::stack_arg(rdram, ctx, 3), 2);
    // The comparison is unsigned: a negative argument is a very large word and becomes the full
    // level, not silence.
    const std::uint32_t x = std::min(mips::lo32(ctx->r[mips::a2]), full_level);
    const std::uint32_t w = std::min(mips::lo32(support::stack_arg(rdram, ctx, 2)), full_level);
    // Positions past the full pan would index past the pan curve's three
    // points: they are held at the full pan.
    const std::uint32_t y = std::min(mips::lo32(ctx->r[mips::a3]), full_pan);
    const std::uint32_t z = std::min(mips::lo32(support::stack_arg(rdram, ctx, 0)), full_pan);
    const float k1 = translated::support::image_float(rdram, AudioSynthData::gain_scale);
    const float k2 = translated::support::image_float(rdram, AudioSynthData::gain_full);
    const float a = level_of(rdram, x, AudioSynthData::level_step, AudioSynthData::level_one);
    mips::sh(rdram, gain2, mips::trunc_w_s(a * pan_of(rdram, z) * k1 * k2));
    // The pair's share uses the opposite position to gain 2, so as z moves towards one side the
    // other is read further from it.
    const float h = a * pan_of(rdram, complement(z));
    // The full position has no segment of its own on the pan curve. Constants stand in for the two
    // curve values: gain_scale for gain 1 and centre_far_gain for gain 0.
    if (y == full_pan) {
        mips::sh(rdram, gain1, mips::trunc_w_s(h * k1 * k2));
        mips::sh(rdram, gain0, mips::trunc_w_s(h * translated::support::image_float(rdram, AudioSynthData::centre_far_gain) * k2));
    } else {
        // The two gains read the curve from opposite ends: at y 0x200000, gain 1 uses that
        // position and gain 0 uses 0x600000.
        mips::sh(rdram, gain1, mips::trunc_w_s(h * pan_of(rdram, y) * k2));
        mips::sh(rdram, gain0, mips::trunc_w_s(pan_of(rdram, complement(y)) * h * k2));
    }
    const float send = level_of(rdram, w, AudioSynthData::send_step, AudioSynthData::send_one);
    mips::sh(rdram, gain3,
             mips::trunc_w_s(send * translated::support::image_float(rdram, AudioSynthData::send_scale) * translated::support::image_float(rdram, AudioSynthData::send_full)));
}

// Cuts the voice off with no fade and leaves a reset request in its record. A voice that is
// already silent gets no request.
void func_80081790(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80081790");
    const gpr voice = voice_arg(rdram, ctx, "func_80081790");
    if (mips::lbu(rdram, voice + SynthVoice::state) == 0) return;
    mips::sb(rdram, voice + SynthVoice::state, SynthVoice::silent);
    mips::sb(rdram, voice + SynthVoice::reset_request, 1);
}

// Ends a voice quickly but with a fade. A silent voice is left alone, so its release time is not
// changed either.
void func_800817D8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800817D8");
    const gpr voice = voice_arg(rdram, ctx, "func_800817D8");
    if (mips::lbu(rdram, voice + SynthVoice::state) == 0) return;
    mips::sh(rdram, voice + SynthVoice::release_ms, SynthVoice::stop_fade_ms);
    // A held voice just gets its key off, with the short release time already stored. One whose
    // key is up may be in a longer release, whose phase_ms a new release_ms would not change, so
    // its release is started afresh.
    if (mips::lbu(rdram, voice + SynthVoice::held) != 0) {
        mips::sb(rdram, voice + SynthVoice::held, 0);
    } else {
        start_release(rdram, voice);
    }
}

void func_800818C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800818C0");
    ctx->r[mips::v0] = mips::lw(rdram, voice_arg(rdram, ctx, "func_800818C0") + SynthVoice::previous_position);
}

// The console's data-cache write-back: nothing to do on this host.
void func_800818EC(std::uint8_t*, RegisterContext*) {
    mips::prologue("func_800818EC");
}

// Repeats the first four 16-bit values directly after the n-th, so the buffer needs room for n +
// 4. With n = 100, bytes 0 to 7 go to 200 to 207. For n below 4 the copy reads values it has just
// written: a, b with n = 2 becomes a, b, a, b, a, b.
void func_80081908(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80081908");
    const gpr buffer = ctx->r[mips::a0];
    const std::uint32_t n = mips::lo32(ctx->r[mips::a1]);
    support::checked("func_80081908", buffer, 8);
    const gpr ahead = support::checked("func_80081908", mips::addu(buffer, mips::sx32(2 * n)), 8);
    for (std::uint32_t k = 0; k < 4; ++k) mips::sh(rdram, ahead + 2 * k, mips::lhu(rdram, buffer + 2 * k));
}

void func_80081950(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80081950");
    const gpr address = ctx->r[mips::a0];
    const std::uint32_t top = mips::lo32(address) >> 24;
    // These two leading bytes are already usable addresses and skip the engine call. Others go
    // through the callback; the driver's own turns 0x00200000 into 0x80200000 and 0x10001000 into
    // 0xB0001000.
    if (top == 0x80 || top == 0xB0) {
        ctx->r[mips::v0] = address;
        return;
    }
    support::Frame frame(rdram, ctx, 24, 20);
    ctx->r[mips::v0] = call_engine(rdram, ctx, AudioCallbackTable::map_address, {address});
}

// Does nothing and sets no result: v0 keeps whatever it held before the call. The same goes for
// the three routines after it.
void func_80081994(std::uint8_t*, RegisterContext*) { mips::prologue("func_80081994"); }
void func_8008199C(std::uint8_t*, RegisterContext*) { mips::prologue("func_8008199C"); }
void func_800819A4(std::uint8_t*, RegisterContext*) { mips::prologue("func_800819A4"); }
void func_800819AC(std::uint8_t*, RegisterContext*) { mips::prologue("func_800819AC"); }

// Raises the feed_suspended flag and answers 1. Calling it again while the flag is set changes
// nothing.
void func_800819B4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800819B4");
    set_byte(rdram, AudioDriver::feed_suspended, 1);
    ctx->r[mips::v0] = 1;
}

// Converts a sample rate into the driver's step: rate_scale times the rate, divided by the output
// rate. A rate equal to the output rate gives rate_scale itself, and half that rate gives half of
// it, with fractions cut off.
void func_800819D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800819D0");
    const float value = mips::cvt_s_u(mips::lo32(ctx->r[mips::a0]), unsigned_correction);
    const float scaled = translated::support::image_float(rdram, AudioSynthData::rate_scale) * value / voice_rate(rdram);
    ctx->r[mips::v0] = mips::sx32(mips::trunc_u_s(scaled, translated::support::image_float(rdram, AudioSynthData::rate_threshold)));
}

void func_80081DA4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80081DA4");
    const std::uint32_t note = static_cast<std::uint32_t>(ctx->r[mips::a0]) & 0xFF;
    std::uint32_t packed = mips::lo32(ctx->r[mips::a1]);
    // The word packs a root note in the top byte and a rate in the lower 24 bits. All ones means
    // none was given, and the default then stands for root 64 (0x40) at 22050 (0x5622).
    if (packed == 0xFFFFFFFFu) packed = 0x40005622u;
    const std::uint32_t root = packed >> 24;
    float r = mips::cvt_s_w(packed & 0xFFFFFF);
    // A distance past the tables' 128 semitones would read the next table
    // or the level curve: it is held at the last ratio.
    const auto ratio = [&](std::uint32_t table, std::uint32_t distance) {
        return translated::support::image_float(rdram, table + 4 * std::min(distance, AudioSynthData::ratio_count - 1));
    };
    // The note that equals the root plays at the packed rate. With root 64, note 76 takes entry 12
    // of the upward table and note 52 entry 12 of the downward one.
    if (note != root) {
        r = root >= note ? r * ratio(AudioSynthData::ratios_down, root - note)
                         : r * ratio(AudioSynthData::ratios_up, note - root);
    }
    const float pitch = r * translated::support::image_float(rdram, AudioSynthData::pitch_scale) / voice_rate(rdram);
    ctx->r[mips::v0] = mips::sx32(mips::trunc_u_s(pitch, translated::support::image_float(rdram, AudioSynthData::pitch_threshold)));
}

// Multiplies the low 16 bits of a0 by the semitone factor and cuts off the fraction. The result is
// masked to 16 bits as well, so a larger product would wrap.
void func_80081EAC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80081EAC");
    const float up = mips::cvt_s_w(static_cast<std::uint32_t>(ctx->r[mips::a0]) & 0xFFFF) *
                     translated::support::image_float(rdram, AudioSynthData::semitone);
    ctx->r[mips::v0] = mips::trunc_u_s(up, translated::support::image_float(rdram, AudioSynthData::semitone_threshold)) & 0xFFFF;
}

void func_8007E170(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007E170");
    support::Frame frame(rdram, ctx, 24, 20);
    // Calls func_8007CC48 once for each music player, in index order. The handle is read just
    // before its own call, so a change made by an earlier call is seen, and it is passed on
    // whatever its value, 0 included.
    for (std::uint32_t k = 0; k < MusicPlayer::count; ++k) {
        const gpr handle = word_at(rdram, MusicPlayer::at(k) + MusicPlayer::handle);
        support::call(rdram, ctx, func_8007CC48, {handle});
    }
}
