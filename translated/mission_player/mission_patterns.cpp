// The set-up of the player's vibration patterns and of the mission's
// once-spoken voice lines.
#include <cstdio>

#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include "common/routine_support.h"
#include "frame/frame_controllers.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/object_state_record.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;

namespace {

using S = ObjectStateRecord;
using P = VibrationPatternTable;
constexpr const char* patterns_routine = "ovl0_func_8009F6D0";

// The two voice sets, by line.
constexpr std::uint16_t second_voice_lines[VoiceLineTable::count] = {652, 652, 652, 518, 519, 520, 527,
                                                                    530, 531, 529, 532, 652, 652, 652};
constexpr std::uint16_t voice_lines[VoiceLineTable::count] = {260, 626, 308, 290, 291, 292, 299,
                                                             302, 303, 301, 304, 305, 306, 307};

}  // namespace

// Resets the object's vibration state, then rebuilds every pattern in the shared table. Length and
// point count come from the object's player index, while the on and off lists depend only on the
// pattern number.
[[gnu::noinline]] void ovl0_func_8009F6D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(patterns_routine);
    support::Frame frame(rdram, ctx, 0x38, 0x34);
    const gpr object = support::checked(patterns_routine, ctx->r[mips::a0], S::in_state(S::size));
    support::call(rdram, ctx, func_80003458, {});
    support::call(rdram, ctx, func_800038B8, {mips::lbu(rdram, object + S::in_state(S::vibration_channel))});
    // Level 0 lies below the levels 1 to 12 that vibrate takes, so no earlier level outranks the
    // first request; the handle of -1 goes with it.
    mips::sw(rdram, object + S::in_state(S::vibration_level), 0);
    mips::sw(rdram, object + S::in_state(S::vibration_handle), -1);
    const std::uint32_t p = mips::lo32(mips::lw(rdram, object + S::in_state(S::object_index)));
    // Both tables hold one halfword per player, hence the stride of 2: player 3 reads at byte 6.
    const std::uint32_t length = mips::lhu(rdram, support::checked(patterns_routine, addr(P::player_lengths + 2 * p), 2));
    const std::uint32_t points = mips::lhu(rdram, support::checked(patterns_routine, addr(P::player_points + 2 * p), 2));
    // A count past the lists' room would run into the next pattern's list.
    std::uint32_t filled = points;
    if (points > P::list_room) {
        std::printf("[aesk] %s: player %u's vibration patterns have %u points, more than the %u the lists hold; %u are filled\n",
                    patterns_routine, p, points, P::list_room, P::list_room);
        std::fflush(stdout);
        filled = P::list_room;
    }
    for (std::uint32_t n = 0; n < P::count; ++n) {
        const gpr pattern = addr(P::at(n));
        mips::sh(rdram, pattern + RumblePattern::length, length);
        mips::sh(rdram, pattern + RumblePattern::points, points);
        // Each header holds the addresses of its own two lists, which the loop below fills in
        // place.
        mips::sw(rdram, pattern + RumblePattern::on_lengths, addr(P::on_list(n)));
        mips::sw(rdram, pattern + RumblePattern::off_lengths, addr(P::off_list(n)));
        float a = mips::cvt_s_w(mips::lhu(rdram, addr(P::on_bases + 2 * n)));
        float b = mips::cvt_s_w(mips::lhu(rdram, addr(P::off_bases + 2 * n)));
        // Each value is stored before it is scaled, so entry 0 is the base itself. The running
        // value stays a float and only the stored copy is truncated: a base of 15 with a
        // multiplier of 0.9 would give 15, 13, 12, where scaling the stored 13 would give 11.
        for (std::uint32_t k = 0; k < filled; ++k) {
            const float limit = image(rdram, P::unsigned_limit);
            mips::sh(rdram, addr(P::on_list(n) + 2 * k), mips::trunc_u_s(a, limit));
            mips::sh(rdram, addr(P::off_list(n) + 2 * k), mips::trunc_u_s(b, limit));
            a *= image(rdram, P::on_multiplier);
            b *= image(rdram, P::off_multiplier);
        }
    }
}

// Clears the played flags and copies the chosen set into the table as 32-bit words, so a second
// run makes every line unplayed again.
[[gnu::noinline]] void ovl0_func_8009FB10(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("ovl0_func_8009FB10");
    for (std::uint32_t k = 0; k < VoiceLineTable::count; ++k) mips::sb(rdram, addr(VoiceLineTable::played + k), 0);
    const bool second = mips::lbu(rdram, addr(game_mission_index)) == mission_second_voices;
    const std::uint16_t* set = second ? second_voice_lines : voice_lines;
    for (std::uint32_t k = 0; k < VoiceLineTable::count; ++k) mips::sw(rdram, addr(VoiceLineTable::at(k)), set[k]);
}
