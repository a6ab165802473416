// The mission music's frame: the mission's own track asked for once,
// running fades completed, timed and count waits, the end of a cue and the
// active zone's condition watched, and, when something changed, the next
// track decided and started.
#include <cstdio>

#include "mission_music/mission_music.h"

#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "music/music.h"
#include "records/level_objects.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::mission_music;
namespace support = translated::support;
using T = MusicTrack;
using Z = ZoneState;
using W = MusicWaits;
using F = MusicFlags;
using R = MusicRequest;

namespace {

// True for any nonzero byte, whereas many tests below ask for exactly 1.
bool on(std::uint8_t* rdram, std::uint32_t flag) { return u8_at(rdram, flag) != 0; }
float float_at(std::uint8_t* rdram, std::uint32_t a) { return support::load_float(rdram, addr(a)); }

// Keeps the low 16 bits, so the playing track's progress reads as 0 to 65535.
std::uint32_t progress(std::uint8_t* rdram, RegisterContext* ctx) {
    return mips::lo32(support::call(rdram, ctx, func_8007DD9C, {mips::lw(rdram, addr(T::current + T::handle))})) & 0xFFFF;
}

// Clears a run of bytes, both ends included, so it depends on the options lying next to each other
// from drop_outgoing to fade_option.
void clear_track_options(std::uint8_t* rdram, std::uint32_t track) {
    for (std::uint32_t k = T::drop_outgoing; k <= T::fade_option; ++k) set_u8(rdram, track + k, 0);
}

// Only records the decision. Nothing starts until ovl0_func_800E01F0 finds that the key of T::next
// differs from the playing track's.
void take(std::uint8_t* rdram, std::uint32_t track) { copy_track(rdram, T::next, track); }

// A wait armed from the zone's parameters: timed, or counted in the
// sequence's progress, a random count drawn from the game's generator.
void arm_wait(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800DFA28";
    // A nonzero time wins, and the count parameters are then not looked at.
    const float time = float_at(rdram, Z::address + Z::wait_time);
    if (time != 0.0f) {
        support::store_float(rdram, addr(W::wait_time), time);
        set_u8(rdram, W::timed_wait, 1);
        return;
    }
    const gpr count = mips::lw(rdram, addr(Z::address + Z::wait_count));
    if (mips::lo32(count) == Z::no_count_wait) return;
    set_u8(rdram, W::count_wait, 1);
    // Marks the starting progress as unread. The target stored below is therefore a distance;
    // ovl0_func_800E01F0 adds the start to it on its first check.
    mips::sw(rdram, addr(W::wait_start), W::not_taken);
    if (mips::lo32(count) != Z::random_count_wait) {
        mips::sw(rdram, addr(W::wait_target), count);
        return;
    }
    const gpr max = mips::lw(rdram, addr(Z::address + Z::wait_max));
    const gpr r = support::call(rdram, ctx, func_80003B60, {});
    if (mips::lo32(max) == 0) {
        std::printf("[aesk] %s: a random count wait of zone_wait_count %d with zone_wait_max %d divides by zero\n", routine,
                    static_cast<std::int32_t>(mips::lo32(count)), static_cast<std::int32_t>(mips::lo32(max)));
        std::fflush(stdout);
    }
    const mips::HiLo q = mips::div_checked(r, max, 0x800DFA28);
    // The remainder plus 1 gives a count from 1 to max for a draw that is not negative: a draw of
    // 17 with a max of 8 leaves 1 and waits for 2.
    mips::sw(rdram, addr(W::wait_target), mips::addu(q.hi, 1));
}

// The track of the zone's condition in zone_track, or the playing one.
void condition_track(std::uint8_t* rdram) {
    // The active zone's own number comes first; if it names no entry, the one kept from the
    // mission's opening request is used.
    std::uint32_t n = u16_at(rdram, Z::address + Z::condition_track);
    if (n < TrackTable::first_entry_number) n = u16_at(rdram, Z::base + Z::condition_track);
    if (n == TrackTable::from_record) {
        // Copying the whole playing record gives the zone track the same key, so taking it later
        // starts nothing and the music runs on.
        copy_track(rdram, T::zone, T::current);
        return;
    }
    // A number past the table leaves T::zone as it was. ovl0_func_800DF750 still reports that the
    // condition holds.
    if (!names_entry(rdram, "ovl0_func_800DF750", n)) return;
    mips::sh(rdram, addr(T::zone + T::track_number), n);
    fill_from_table(rdram, T::zone, n);
    clear_track_options(rdram, T::zone);
}

bool waiting(std::uint8_t* rdram) { return on(rdram, W::count_wait) || on(rdram, W::timed_wait); }

void zone_change(std::uint8_t* rdram, RegisterContext* ctx) {
    // entered tells the two kinds of change apart: nonzero for a zone come into, zero for one
    // left.
    if (u8_at(rdram, Z::address + Z::entered) != 0) {
        set_u8(rdram, W::condition_state, 0);
        set_u8(rdram, W::condition_prev, 0);
        // Mode 1 and the copies below must be in place before ovl0_func_800DF750 is called,
        // because the test it makes reads them from the waits' state and fails in any other mode.
        set_u8(rdram, W::condition_mode, 1);
        set_u8(rdram, W::condition_byte_var, u8_at(rdram, Z::address + Z::cond_byte_var));
        set_u8(rdram, W::condition_byte_value, u8_at(rdram, Z::address + Z::cond_byte_value));
        set_u8(rdram, W::condition_word_var, u8_at(rdram, Z::address + Z::cond_word_var));
        mips::sw(rdram, addr(W::condition_threshold), mips::lw(rdram, addr(Z::address + Z::cond_threshold)));
        // Done before waiting() is asked below, so a zone with this option is not held up by an
        // older wait.
        if (u8_at(rdram, Z::address + Z::cancel_waits) == 1) {
            set_u8(rdram, W::count_wait, 0);
            set_u8(rdram, W::timed_wait, 0);
        }
        // A condition that already holds puts its track in at once, whether or not a wait is
        // running, and arms no new wait.
        if (support::call(rdram, ctx, ovl0_func_800DF750, {}) == 1) {
            set_u8(rdram, F::zone_changed, 0);
            take(rdram, T::zone);
        } else if (!waiting(rdram)) {
            set_u8(rdram, F::zone_changed, 0);
            arm_wait(rdram, ctx);
            take(rdram, T::zone);
        } else {
            // A wait is still running: the playing track is kept, and zone_changed stays set so
            // that the next decision looks at this zone again.
            take(rdram, T::current);
        }
        return;
    }
    const float delay = float_at(rdram, Z::address + Z::leave_delay);
    // The delay applies only if the zone's condition held on leaving. T::next is not touched, so
    // what follows is decided when the timed wait runs out.
    if (u8_at(rdram, W::condition_state) == 1 && delay > 0.0f) {
        set_u8(rdram, W::timed_wait, 1);
        set_u8(rdram, W::count_wait, 0);
        support::store_float(rdram, addr(W::wait_time), delay);
        // Starts the delay from zero; otherwise time counted for an earlier wait would shorten it.
        support::store_float(rdram, addr(W::wait_elapsed), 0.0f);
        // Clears the delay in the zone's state so that it is used once.
        support::store_float(rdram, addr(Z::address + Z::leave_delay), 0.0f);
        // With zone_changed cleared, the end of the delay is handled by no_zone_change rather than
        // by this branch again.
        for (std::uint32_t f : {F::zone_changed, W::condition_prev, W::condition_state, W::condition_mode}) set_u8(rdram, f, 0);
        return;
    }
    set_u8(rdram, W::condition_state, 0);
    set_u8(rdram, W::condition_prev, 0);
    set_u8(rdram, F::zone_changed, 0);
    // If a wait is running, T::next stays as it is and the wait's end brings the next decision.
    if (!waiting(rdram)) take(rdram, T::zone);
    set_u8(rdram, W::condition_mode, 0);
}

void no_zone_change(std::uint8_t* rdram, RegisterContext* ctx) {
    if (on(rdram, F::cue_ended)) {
        set_u8(rdram, F::cue_ended, 0);
        // After a cue the music goes back to the zone's track if its condition holds, otherwise to
        // the saved one. The lines below replace the number, fade times and options that came with
        // the copied record.
        take(rdram, on(rdram, W::condition_state) ? T::zone : T::saved);
        mips::sh(rdram, addr(T::next + T::track_number), TrackTable::from_record);
        set_u8(rdram, T::next + T::fade_option, 0);
        mips::sh(rdram, addr(T::next + T::fade_in_time), 100);
        mips::sh(rdram, addr(T::next + T::fade_out_time), 100);
        set_u8(rdram, T::next + T::drop_outgoing, 1);
        set_u8(rdram, T::next + T::cache_tag, 0);
        set_u8(rdram, T::next + T::resume_cached, 1);
        return;
    }
    if (on(rdram, W::condition_changed)) {
        if (!on(rdram, W::condition_state)) {
            // The condition no longer holds: back to the saved track, with a new wait armed from
            // the zone's parameters.
            take(rdram, T::saved);
            arm_wait(rdram, ctx);
        } else {
            // Called for what it writes: it fills T::zone, which the next line copies, so the
            // order matters.
            support::call(rdram, ctx, ovl0_func_800DF750, {});
            take(rdram, T::zone);
        }
        set_u8(rdram, W::condition_changed, 0);
        return;
    }
    // wait_start tells which wait ended. A count wait reads its start and leaves it here when it
    // finishes, which leads to the alternative track; a timed wait does not set it, so the saved
    // track returns.
    if (u32_at(rdram, W::wait_start) == W::not_taken) {
        take(rdram, T::saved);
    } else {
        const std::uint32_t n = u16_at(rdram, Z::address + Z::alt_track);
        // Reset so that the next decision does not take this count wait for one that has just
        // ended.
        mips::sw(rdram, addr(W::wait_start), W::not_taken);
        // If alt_track names no entry, T::next keeps its former track.
        if (names_entry(rdram, "ovl0_func_800DFA28", n)) {
            // The playing record is the starting point; number, bank, sequence, volume, options
            // and fade times are then replaced.
            take(rdram, T::current);
            mips::sh(rdram, addr(T::next + T::track_number), n);
            fill_from_table(rdram, T::next, n);
            set_u8(rdram, T::next + T::drop_outgoing, 1);
            set_u8(rdram, T::next + T::cache_tag, 0);
            set_u8(rdram, T::next + T::resume_cached, 1);
            set_u8(rdram, T::next + T::fade_option, 0);
            mips::sh(rdram, addr(T::next + T::fade_in_time), 0);
            mips::sh(rdram, addr(T::next + T::fade_out_time), 0);
        }
    }
    set_u8(rdram, W::condition_changed, 0);
}

}  // namespace

// Call once a frame with the frame's time step in f12. While a fade is active only its end is
// polled; the waits, the cue and the zone's condition stand still until it is over.
void ovl0_func_800E0DB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E0DB8");
    static constexpr const char* routine = "ovl0_func_800E0DB8";
    // Read before any call, since a call may overwrite f12; it is put back before
    // ovl0_func_800E01F0, which expects it there.
    const float step = mips::fpr_s(ctx, 12);
    support::Frame frame(rdram, ctx, 0x60, 0x5C);
    if (!on(rdram, F::music_started)) {
        // The request lives in this routine's stack frame, so ovl0_func_800E083C has to copy what
        // it needs before returning, and does.
        const gpr request = frame.slot(0x18);
        support::store_float(rdram, request + R::wait_time, 0.0f);
        mips::sw(rdram, request + R::wait_count, 0);
        mips::sw(rdram, request + R::wait_max, 0);
        const std::int32_t own = own_track_index(rdram, routine);
        // Turns the table index into a track number: index 3 becomes first_entry_number + 3. With
        // no match the mission asks for silence.
        mips::sh(rdram, request + R::track_number, own < 0 ? TrackTable::silence : TrackTable::first_entry_number + own);
        mips::sh(rdram, request + R::alt_track, 1);
        mips::sh(rdram, request + R::condition_track, 1);
        mips::sh(rdram, request + R::zone_half, 1);
        mips::sh(rdram, request + R::fade_in_time, 0);
        mips::sh(rdram, request + R::fade_out_time, 0);
        mips::sh(rdram, request + R::zone_tag, 0xFFFF);
        mips::sb(rdram, request + R::entered, 1);
        mips::sb(rdram, request + R::drop_outgoing, 1);
        mips::sb(rdram, request + R::zone_byte, 0);
        mips::sb(rdram, request + R::cancel_waits, 0);
        // Keeps this block from running again on later frames.
        set_u8(rdram, F::music_started, 1);
        support::call(rdram, ctx, ovl0_func_800E083C, {request});
    }
    if (u8_at(rdram, F::fade_active) != 1) {
        mips::set_fpr_s(ctx, 12, step);
        ovl0_func_800E01F0(rdram, ctx);
        return;
    }
    if (u8_at(rdram, F::fade_to_silence) == 1) {
        // Nonzero means the outgoing track is not finished yet; the fade is polled again next
        // frame.
        if (support::call(rdram, ctx, func_8007DED4, {mips::lw(rdram, addr(T::current + T::handle))}) != 0) return;
        set_u8(rdram, F::fade_to_silence, 0);
        set_u8(rdram, F::fade_active, 0);
        // The incoming record becomes the current one even though nothing sounds, so later key
        // comparisons are made against it.
        copy_track(rdram, T::current, T::incoming);
        set_u8(rdram, F::track_playing, 0);
        support::store_float(rdram, addr(W::wait_elapsed), 0.0f);
        return;
    }
    // Takes the address of the handle, not its value. Zero means the change is still under way.
    if (support::call(rdram, ctx, func_8007E150, {addr(T::incoming + T::handle)}) == 0) return;
    set_u8(rdram, F::fade_to_silence, 0);
    set_u8(rdram, F::fade_active, 0);
    copy_track(rdram, T::current, T::incoming);
    // Timed waits are measured from the end of the fade, not from its start.
    support::store_float(rdram, addr(W::wait_elapsed), 0.0f);
    // A cue counts as playing only once its fade is over; from then on ovl0_func_800E01F0 watches
    // for its end.
    if (on(rdram, F::cue_starting)) {
        set_u8(rdram, F::cue_starting, 0);
        set_u8(rdram, F::cue_playing, 1);
        support::call(rdram, ctx, func_8007DE34, {mips::lw(rdram, addr(T::current + T::handle)), 0});
    }
}

void ovl0_func_800E01F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E01F0");
    const float step = mips::fpr_s(ctx, 12);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    // The timed wait goes first, and a count wait is not looked at while one is set.
    if (u8_at(rdram, W::timed_wait) == 1) {
        const float elapsed = float_at(rdram, W::wait_elapsed) + step;
        support::store_float(rdram, addr(W::wait_elapsed), elapsed);
        // Reaching the time exactly is enough: from zero, with a wait of 2.0 and steps of 0.5, the
        // fourth frame ends it.
        if (float_at(rdram, W::wait_time) <= elapsed) {
            set_u8(rdram, F::music_reevaluate, 1);
            set_u8(rdram, W::timed_wait, 0);
            // With the state cleared, a condition that still holds shows up as a change in the
            // check further down, so its track is chosen again.
            set_u8(rdram, W::condition_state, 0);
        }
    } else if (u8_at(rdram, W::count_wait) == 1) {
        // First check of this wait: the distance becomes an absolute target. A start of 500 and a
        // count of 8 give 508.
        if (u32_at(rdram, W::wait_start) == W::not_taken) {
            const std::uint32_t start = progress(rdram, ctx);
            mips::sw(rdram, addr(W::wait_start), start);
            mips::sw(rdram, addr(W::wait_target), mips::addu(mips::lw(rdram, addr(W::wait_target)), start));
        }
        if (static_cast<std::int32_t>(progress(rdram, ctx)) >= static_cast<std::int32_t>(u32_at(rdram, W::wait_target))) {
            set_u8(rdram, F::music_reevaluate, 1);
            set_u8(rdram, W::count_wait, 0);
            set_u8(rdram, W::condition_state, 0);
        }
    }
    // The handle is queried only while a cue is playing; zero means it has ended.
    if (on(rdram, F::cue_playing) &&
        support::call(rdram, ctx, func_8007DED4, {mips::lw(rdram, addr(T::current + T::handle))}) == 0) {
        set_u8(rdram, F::cue_ended, 1);
        set_u8(rdram, F::cue_playing, 0);
        set_u8(rdram, F::music_reevaluate, 1);
        const std::uint32_t requests = MissionMusicGlobals::mission_requests;
        // Or-ed in so that other requests still waiting in the word are kept.
        mips::sw(rdram, addr(requests), u32_at(rdram, requests) | MissionMusicGlobals::cue_ended_request);
    }
    if (u8_at(rdram, W::condition_mode) == 1) {
        // The old state has to be saved before the new result replaces it. A change in either
        // direction asks for a new decision.
        set_u8(rdram, W::condition_prev, u8_at(rdram, W::condition_state));
        const std::uint32_t now = mips::lo32(support::call(rdram, ctx, ovl0_func_800DF670, {})) & 0xFF;
        set_u8(rdram, W::condition_state, now);
        if (now != u8_at(rdram, W::condition_prev)) {
            set_u8(rdram, W::condition_changed, 1);
            set_u8(rdram, W::condition_prev, now);
            set_u8(rdram, F::music_reevaluate, 1);
        }
    }
    // Comes after the checks above, so whatever they found is decided in the same frame.
    if (u8_at(rdram, F::music_reevaluate) == 1) {
        support::call(rdram, ctx, ovl0_func_800DFA28, {});
        // Leaves music_reevaluate as it is: if still set, the decision is made again after the
        // fade.
        if (u8_at(rdram, F::fade_active) != 0) return;
        set_u8(rdram, F::music_reevaluate, 0);
        // Equal keys mean the chosen track is already the current one, and it runs on without a
        // restart.
        if (track_key(rdram, T::current) != track_key(rdram, T::next)) {
            copy_track(rdram, T::incoming, T::next);
            support::call(rdram, ctx, ovl0_func_800DECC0, {});
        }
        return;
    }
    // The script's track replaces the mission's base track while that one is current. The argument
    // 1 asks for a new decision on the next pass, which then starts it.
    if (u8_at(rdram, F::script_track_pending) == 1 && track_key(rdram, T::current) == track_key(rdram, T::base))
        support::call(rdram, ctx, ovl0_func_800DF84C, {1});
}

void ovl0_func_800DFA28(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800DFA28");
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    // A cue goes before zones and waits. While one is starting or playing, zone changes stay
    // flagged and T::next is left alone.
    if (u8_at(rdram, F::cue_pending) == 1) {
        if (!on(rdram, F::cue_playing) && !on(rdram, F::cue_starting)) {
            take(rdram, T::cue);
            set_u8(rdram, F::cue_playing, 0);
            set_u8(rdram, F::cue_starting, 1);
            set_u8(rdram, F::cue_ended, 0);
            // Stops both waits so that neither can run out during the cue and ask for another
            // track.
            set_u8(rdram, W::timed_wait, 0);
            set_u8(rdram, W::count_wait, 0);
        }
        // Cleared even if another cue was running, so a cue asked for meanwhile is dropped, not
        // queued.
        set_u8(rdram, F::cue_pending, 0);
    } else if (!on(rdram, F::cue_playing) && !on(rdram, F::cue_starting)) {
        if (u8_at(rdram, F::zone_changed) == 1) {
            zone_change(rdram, ctx);
        } else {
            no_zone_change(rdram, ctx);
        }
    }
    // The decision fell on the base track that the script wants replaced, so T::next becomes the
    // script's track. The argument 0 asks for no further decision, as the caller goes on to start
    // T::next.
    if (u8_at(rdram, F::script_track_pending) == 1 && track_key(rdram, T::next) == track_key(rdram, T::base))
        support::call(rdram, ctx, ovl0_func_800DF84C, {0});
}

void ovl0_func_800DF670(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800DF670");
    static constexpr const char* routine = "ovl0_func_800DF670";
    // The result is 0 unless a test below is met, so each early return means the condition does
    // not hold.
    ctx->r[mips::v0] = 0;
    if (u8_at(rdram, W::condition_mode) != 1) return;
    const std::uint32_t byte_var = u8_at(rdram, W::condition_byte_var);
    const std::uint32_t word_var = u8_at(rdram, W::condition_word_var);
    // Variable number 0 means no test of that kind. With neither given the condition never holds;
    // with both given, both must be met.
    if (byte_var == 0 && word_var == 0) return;
    if (byte_var != 0) {
        const gpr at = support::checked(routine, addr(MissionVariables::byte_at(byte_var)), 1);
        if (mips::lo32(mips::lbu(rdram, at)) != u8_at(rdram, W::condition_byte_value)) return;
    }
    if (word_var != 0) {
        const gpr at = support::checked(routine, addr(MissionVariables::word_at(word_var)), 4);
        const std::int32_t value = static_cast<std::int32_t>(mips::lo32(mips::lw(rdram, at)));
        const std::uint32_t threshold = u32_at(rdram, W::condition_threshold);
        const std::int32_t negated = static_cast<std::int32_t>(0u - threshold);  // negu: the lowest stays itself
        // The threshold's sign picks the direction. With 5, values of 5 and up pass; with -5,
        // values below 5 pass, so the two are exact opposites.
        ctx->r[mips::v0] = static_cast<std::int32_t>(threshold) >= 0 ? (value >= static_cast<std::int32_t>(threshold) ? 1 : 0)
                                                                     : (value < negated ? 1 : 0);
        return;
    }
    // Reached only when a byte variable alone was given and matched.
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800DF750(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800DF750");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    if (support::call(rdram, ctx, ovl0_func_800DF670, {}) != 1) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // State and previous state are set together, so the next frame's check does not see this as a
    // change and decide again.
    set_u8(rdram, W::condition_state, 1);
    set_u8(rdram, W::condition_prev, 1);
    condition_track(rdram);
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800DF84C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800DF84C");
    // Only the low byte counts; it is stored in music_reevaluate at the end.
    const std::uint32_t value = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    // The slot and stack searches both depend on the old base track, so T::base may be overwritten
    // only after them.
    const std::uint32_t base_key = track_key(rdram, T::base);
    for (std::uint32_t i = 0; i < SequenceSlot::count; ++i) {
        const std::uint32_t slot = SequenceSlot::at(i);
        // Only the first slot with the base track's key is freed, and its handle is read for the
        // call before the key is cleared.
        if (u32_at(rdram, slot + SequenceSlot::key) != base_key) continue;
        support::call(rdram, ctx, func_8007DC6C, {mips::lw(rdram, addr(slot + SequenceSlot::handle))});
        mips::sw(rdram, addr(slot + SequenceSlot::key), SequenceSlot::free_key);
        count_slots(rdram);
        break;
    }
    for (std::uint32_t i = 0; i < ZoneStack::count; ++i) {
        const std::uint32_t entry = ZoneStack::at(i);
        // Unlike the slots, each entry with the base track's bank and sequence is changed, so that
        // none brings the replaced track back.
        if (u16_at(rdram, entry + ZoneStack::sound_bank) != u16_at(rdram, T::base + T::sound_bank) ||
            u16_at(rdram, entry + ZoneStack::sequence) != u16_at(rdram, T::base + T::sequence))
            continue;
        mips::sh(rdram, addr(entry + ZoneStack::sound_bank), u16_at(rdram, T::script + T::sound_bank));
        mips::sh(rdram, addr(entry + ZoneStack::sequence), u16_at(rdram, T::script + T::sequence));
        // The old handle belonged to the replaced track and must not be kept with the new one.
        mips::sw(rdram, addr(entry + ZoneStack::handle), no_handle);
    }
    set_u8(rdram, F::script_track_pending, 0);
    copy_track(rdram, T::next, T::script);
    copy_track(rdram, T::saved, T::script);
    copy_track(rdram, T::base, T::script);
    set_u8(rdram, F::music_reevaluate, value);
}

void ovl0_func_800E083C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E083C");
    static constexpr const char* routine = "ovl0_func_800E083C";
    const gpr request = support::checked(routine, ctx->r[mips::a0], R::size);
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    const std::uint32_t n = mips::lo32(mips::lhu(rdram, request + R::track_number));
    // Nothing is running for the base track yet; the handle is filled in after the start below.
    mips::sw(rdram, addr(T::base + T::handle), no_handle);
    mips::sh(rdram, addr(T::base + T::track_number), n);
    if (n < TrackTable::first_entry_number || !names_entry(rdram, routine, n)) {
        // A number past the table plays as silence would, not as the entry
        // that RDRAM happens to hold there.
        if (n >= TrackTable::first_entry_number) mips::sh(rdram, addr(T::base + T::track_number), TrackTable::silence);
        // Silence is stored as bank and sequence 0xFFFF with volume 0, and then goes the same way
        // as a real track.
        mips::sh(rdram, addr(T::base + T::sound_bank), 0xFFFF);
        mips::sh(rdram, addr(T::base + T::sequence), 0xFFFF);
        set_u8(rdram, T::base + T::volume, 0);
    } else {
        fill_from_table(rdram, T::base, n);
    }
    clear_track_options(rdram, T::base);
    mips::sh(rdram, addr(T::base + T::fade_out_time), 0);
    mips::sh(rdram, addr(T::base + T::fade_in_time), 0);
    // The request's wait and condition settings become the base zone state, where condition_track
    // looks when the active zone names no track.
    mips::sw(rdram, addr(Z::base + Z::wait_time), mips::lw(rdram, request + R::wait_time));
    mips::sw(rdram, addr(Z::base + Z::wait_count), mips::lw(rdram, request + R::wait_count));
    mips::sw(rdram, addr(Z::base + Z::wait_max), mips::lw(rdram, request + R::wait_max));
    mips::sh(rdram, addr(Z::base + Z::alt_track), mips::lhu(rdram, request + R::alt_track));
    mips::sh(rdram, addr(Z::base + Z::condition_track), mips::lhu(rdram, request + R::condition_track));
    mips::sh(rdram, addr(Z::base + Z::request_half), mips::lhu(rdram, request + R::zone_half));
    mips::sb(rdram, addr(Z::base + Z::request_byte), mips::lbu(rdram, request + R::zone_byte));
    mips::sb(rdram, addr(Z::base + Z::cancel_waits), mips::lbu(rdram, request + R::cancel_waits));
    // ovl0_func_800DECC0 is given its track through T::incoming, so the copy has to come before
    // the call.
    copy_track(rdram, T::incoming, T::base);
    support::call(rdram, ctx, ovl0_func_800DECC0, {});
    // The handle is read back from the current track after the start. T::saved is copied last so
    // that it carries this handle too, instead of no_handle.
    mips::sw(rdram, addr(T::base + T::handle), mips::lw(rdram, addr(T::current + T::handle)));
    copy_track(rdram, T::saved, T::base);
}
