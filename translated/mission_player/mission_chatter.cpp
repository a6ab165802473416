// The player's chatter: now and then, once the voice pause has run out, a
// line from the mission's clip table unlike the last one, or for some
// craft an energy line, a pair of lines or a single line instead.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/object_state_record.h"
#include "speech_queue/speech_queue.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;

namespace {

using S = ObjectStateRecord;
using C = ChatterConstants;
constexpr std::uint32_t chatter_level = 115;
constexpr std::uint32_t speech_captioned = 1;

// One object makes one try at speaking. What must outlast the try, the last clip and the pause
// timer, lives in the game's globals, not in these members.
class Chatter {
public:
    Chatter(std::uint8_t* rdram, RegisterContext* ctx, gpr object)
        : rdram_(rdram), ctx_(ctx), object_(object),
          second_(mips::lbu(rdram, addr(game_mission_index)) == mission_second_voices) {}

    void run() {
        if (f32(rdram_, addr(FlightGlobals::voice_pause_timer)) > 0.0f) return;
        // draw() gives 0 to 63, so the scaled value falls below the limit only part of the time.
        // With a scale of 1 and a limit of 16, for example, draws 0 to 15 go on and the rest stay
        // silent.
        if (image(rdram_, C::speak_scale) * draw() >= image(rdram_, C::speak_limit)) return;
        std::uint32_t clip0 = 0;
        // The ordinary clip is chosen before the special lines are considered, so failing to find
        // one ends the try for the extended craft too.
        if (!default_clip(clip0)) return;
        if (!extended()) {
            set_last(clip0);
            speak(clip0);
            return;
        }
        const float energy = f32(rdram_, object_ + S::in_state(S::energy)) / f32(rdram_, object_ + S::in_state(S::energy_maximum));
        // The draw is the first operand, so it is taken whether or not the other two conditions
        // hold. The last() test keeps the energy line from directly following itself.
        if (image(rdram_, C::energy_scale) * draw() < image(rdram_, C::energy_limit) && last() != C::energy_clip &&
            energy > image(rdram_, C::energy_fraction)) {
            set_last(C::energy_clip);
            speak(C::energy_clip);
        } else if (image(rdram_, C::pair_scale) * draw() < image(rdram_, C::pair_limit)) {
            std::uint32_t first = 0;
            if (!pair_first(first)) return;
            // The first line of a pair goes out without the caption flag and without starting the
            // pause; the speak() below does both for the pair. A silent first clip is not sent but
            // is still remembered as the last.
            if (first != VoiceLineTable::silent_clip) support::call(rdram_, ctx_, func_8005B934, {first, chatter_level, 0, 0});
            set_last(first);
            const float offset = image(rdram_, second_ ? C::second_voices_second_offset : C::second_offset);
            // The second line is not compared with the last clip or remembered, so the next try is
            // measured against the pair's first line.
            speak(mips::trunc_w_s(image(rdram_, C::second_multiplier) * draw() + offset));
        } else if (image(rdram_, C::pair_scale) * draw() < image(rdram_, C::pair_limit)) {
            // With the second voices the silent clip still goes through speak(), so the pause
            // begins again in that case too.
            const std::uint32_t c = second_ ? VoiceLineTable::silent_clip : C::single_clip;
            set_last(c);
            speak(c);
        } else {
            speak(clip0);
        }
    }

private:
    float draw() { return mips::cvt_s_w(mips::lo32(support::call(rdram_, ctx_, func_80003B60, {})) & 0x3F); }
    std::uint32_t last() const { return mips::lo32(mips::lw(rdram_, addr(FlightGlobals::last_voice_clip))); }
    void set_last(std::uint32_t c) { mips::sw(rdram_, addr(FlightGlobals::last_voice_clip), c); }
    // The special lines need both a craft class of 0, 1 or 8 and a chatter mode of exactly 1.
    bool extended() const {
        const std::uint32_t k = mips::lhu(rdram_, object_ + S::in_state(S::camera_set));
        return (k == 0 || k == 1 || k == 8) && mips::lbu(rdram_, addr(FlightGlobals::chatter_mode)) == 1;
    }
    // A draw past the table's six words is drawn again; a table or divisor
    // that never gives a clip unlike the last ends the chatter's try after
    // draw_limit draws.
    bool default_clip(std::uint32_t& clip) {
        const std::uint32_t table = second_ ? C::second_clips : C::clips;
        for (std::uint32_t n = 0; n < C::draw_limit; ++n) {
            // The division spreads the 64 draws over the table. With a divisor of 10, for example,
            // a draw of 59 gives index 5, while 60 to 63 give 6 and are drawn again; each such
            // redraw uses up one of the draw_limit tries.
            const std::uint32_t index = mips::trunc_w_s(draw() / image(rdram_, C::index_divisor));
            if (index >= C::clip_count) continue;
            clip = mips::lo32(mips::lw(rdram_, addr(table + 4 * index)));
            if (clip != last()) return true;
        }
        return false;
    }
    bool pair_first(std::uint32_t& first) {
        const float offset = image(rdram_, second_ ? C::second_voices_first_offset : C::first_offset);
        for (std::uint32_t n = 0; n < C::draw_limit; ++n) {
            // Truncation makes a range of clip numbers beginning at the offset: with a multiplier
            // of 0.125 and an offset of 40, draws 0 to 63 give 40 to 47. On a false return, first
            // holds a rejected clip and must not be used.
            first = mips::trunc_w_s(draw() * image(rdram_, C::first_multiplier) + offset);
            if (first != last()) return true;
        }
        return false;
    }
    // The only place in this class that starts the pause, so a line sent around it does not hold
    // back the next try.
    void speak(std::uint32_t clip) {
        support::call(rdram_, ctx_, func_8005B934, {clip, chatter_level, 0, speech_captioned});
        set_f32(rdram_, addr(FlightGlobals::voice_pause_timer), image(rdram_, C::pause));
    }

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    gpr object_;
    bool second_;
};

}  // namespace

[[gnu::noinline]] void ovl0_func_8009FC40(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009FC40");
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr object = support::checked("ovl0_func_8009FC40", ctx->r[mips::a0], S::in_state(S::size));
    Chatter(rdram, ctx, object).run();
}
