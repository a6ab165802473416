// Control of players by handle: stop, pause, play, track masks, speed,
// fades with an action at their end, and the transitions that fade one
// music out and start or resume the next, at once or at the next marker of
// the music playing. A handle with bit 31 set names the request that waits
// in its player instead of the player.
#include "audio_driver/audio_driver.h"
#include "music/music.h"
#include "music/music_banks.h"
#include "music/music_support.h"
#include "records/sound.h"
#include "sound/sound.h"
#include "sound/sound_mix.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::music;
namespace support = translated::support;
using P = MusicPlayer;
using R = TransitionRequest;

namespace {

// The cast would turn a negative n into a huge player index, so a result of player_of is tested
// for below 0 before it comes here.
gpr request_of(std::int32_t n) { return player_record(static_cast<std::uint32_t>(n)) + P::request; }
// Reads the flag byte, changes the one flag and writes it back, so the request's other flags
// survive. Clearing a flag that is not set leaves the byte as it was.
void set_request_flag(std::uint8_t* rdram, gpr request, std::uint32_t flag, bool on) {
    const std::uint32_t flags = u8_at(rdram, request + R::flags);
    put8(rdram, request + R::flags, on ? flags | flag : flags & ~flag);
}

// Every voice of the player's notes stopped at once, and both lists given
// back to the pool.
void return_notes(std::uint8_t* rdram, RegisterContext* ctx, gpr p, const char* routine) {
    // The first pass stops the voices of the sounding notes, the second those of the released
    // ones, which may still be heard while they die away.
    for (const std::uint32_t list : {P::sounding, P::released}) {
        std::uint32_t next = u32_at(rdram, p + list);
        for (std::uint32_t walked = 0; next != 0; ++walked) {
            // A sound list holds at most NoteNode::count nodes and reaches its 0 link by then, so
            // a further node means that the links form a ring.
            if (walked >= NoteNode::count) support::stop(routine, "note list runs in a circle through", next);
            const gpr node = checked_node(routine, addr(next));
            // The link is taken before the voice is stopped, so the walk does not depend on what
            // that call does to the node.
            next = u32_at(rdram, node + NoteNode::next);
            support::call(rdram, ctx, func_8008A7B0, {mips::sx32(u32_at(rdram, node + NoteNode::voice_handle))});
        }
    }
    // Freeing waits until both walks are over, because the walks still read links and voice
    // handles out of these nodes.
    free_list(rdram, routine, p + P::sounding);
    free_list(rdram, routine, p + P::released);
}

// One call of a control function under the audio lock, made only while
// audio is initialised, as the transitions from game code make theirs.
void locked(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, std::initializer_list<gpr> args) {
    // The test comes before the lock is taken, so a call made before audio start-up touches
    // neither the lock nor a player.
    if (!audio_initialised(rdram)) return;
    translated::sound::AudioLock lock(rdram, ctx);
    support::call(rdram, ctx, fn, args);
}

// A game entry point under the lock: nothing while audio is not initialised.
void entry(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, std::initializer_list<gpr> args) {
    support::Frame frame(rdram, ctx, 24, 20);
    locked(rdram, ctx, fn, args);
}

// The speed of a player, or of the request waiting in it.
void set_speed(std::uint8_t* rdram, gpr handle, std::uint32_t speed) {
    const std::int32_t n = player_of(rdram, handle);
    if (n < 0) return;
    if (is_pending(handle)) {
        put16(rdram, request_of(n) + R::speed, speed);
        // The flag must go with the value: func_8007D2FC passes a request's speed on only when
        // flag_speed is set, and otherwise the number stored here has no effect.
        set_request_flag(rdram, request_of(n), R::flag_speed, true);
        return;
    }
    put16(rdram, player_record(static_cast<std::uint32_t>(n)) + P::speed, speed);
}

void write_result(std::uint8_t* rdram, gpr result, std::uint32_t value, const char* routine) {
    // A result address of 0 means that the caller wants no handle, so it is passed over without a
    // message; another address outside RDRAM is reported.
    if (mips::lo32(result) == 0) return;
    if (!data_at(routine, "result address outside RDRAM at", result, 4, "the handle is not written")) return;
    put32(rdram, result, value);
}

}  // namespace

// Stops a player and gives its record back. For a pending handle the music now playing goes on and
// only the waiting request changes.
void func_8007CC48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007CC48");
    const gpr handle = ctx->r[mips::a0];
    support::Frame frame(rdram, ctx, 32, 28);
    const std::int32_t n = player_of(rdram, handle);
    if (n < 0) return;
    const gpr p = player_record(static_cast<std::uint32_t>(n));
    if (is_pending(handle)) {
        // Clearing the result address cancels the next music, not the transition: func_8007D2FC
        // with a result of 0 fades the old music out and returns before it starts or resumes
        // anything.
        if (u8_at(rdram, p + P::active) != 0) put32(rdram, p + P::request_result, 0);
        return;
    }
    // A player paused through func_8007CA48 has given its notes back already, so the lists are
    // walked only while the player is active.
    if (u8_at(rdram, p + P::active) != 0) return_notes(rdram, ctx, p, "func_8007CC48");
    put8(rdram, p + P::active, 0);
    // A nonzero free byte is what func_8007B670 looks for, so from here on the next start may take
    // this record. The notes have to be dealt with before that.
    put8(rdram, p + P::free, 1);
}

// Pauses a player: its notes end, but free stays 0, so the record and its handle are kept for
// func_8007CF60 to set going again.
void func_8007CA48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007CA48");
    const gpr handle = ctx->r[mips::a0];
    support::Frame frame(rdram, ctx, 32, 28);
    const std::int32_t n = player_of(rdram, handle);
    if (n < 0) return;
    const gpr p = player_record(static_cast<std::uint32_t>(n));
    // This test stands before the one for a pending handle, so a request waiting in a player that
    // is not active is left unchanged too.
    if (u8_at(rdram, p + P::active) == 0) return;
    if (is_pending(handle)) {
        // The waiting music cannot be paused yet. With flag_prepared in its request it will be
        // started with active at 0 instead.
        set_request_flag(rdram, request_of(n), R::flag_prepared, true);
        return;
    }
    return_notes(rdram, ctx, p, "func_8007CA48");
    put8(rdram, p + P::active, 0);
}

// Undoes func_8007CA48. The notes that the pause cut off are not restarted here; the player is
// merely marked active, with its cursors where they stood. For a pending handle the start goes
// back to an active one.
void func_8007CF60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007CF60");
    const gpr handle = ctx->r[mips::a0];
    const std::int32_t n = player_of(rdram, handle);
    if (n < 0) return;
    if (is_pending(handle)) set_request_flag(rdram, request_of(n), R::flag_prepared, false);
    else put8(rdram, player_record(static_cast<std::uint32_t>(n)) + P::active, 1);
}

// Sets the 64-bit track mask as two words. A start without a mask has both at 0xFFFFFFFF, and the
// transition passes 0 and 0 to mute the new music. On a request the mask counts only together with
// flag_mask.
void func_8007D024(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007D024");
    const gpr handle = ctx->r[mips::a0];
    const std::uint32_t low = mips::lo32(ctx->r[mips::a1]), high = mips::lo32(ctx->r[mips::a2]);
    const std::int32_t n = player_of(rdram, handle);
    if (n < 0) return;
    if (is_pending(handle)) {
        put32(rdram, request_of(n) + R::mask_low, low);
        put32(rdram, request_of(n) + R::mask_high, high);
        set_request_flag(rdram, request_of(n), R::flag_mask, true);
        return;
    }
    put32(rdram, player_record(static_cast<std::uint32_t>(n)) + P::mask_low, low);
    put32(rdram, player_record(static_cast<std::uint32_t>(n)) + P::mask_high, high);
}

// Takes the audio lock itself, unlike the other control functions above, which leave it to their
// caller. The speed is cut to 16 bits, so 0x10100 is stored as 0x0100.
void func_8007CE60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007CE60");
    const gpr handle = ctx->r[mips::a0];
    const std::uint32_t speed = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    if (!audio_initialised(rdram)) return;
    support::Frame frame(rdram, ctx, 32, 28);
    translated::sound::AudioLock lock(rdram, ctx);
    set_speed(rdram, handle, speed);
}

// Fades a player to a level over ms milliseconds. The low four bits of the action choose what
// follows: 0 nothing, 1 stop, 2 pause, 3 mute, as the cases for a waiting request show.
void func_8007D0F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007D0F0");
    const std::uint32_t level = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t ms = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr handle = ctx->r[mips::a2];
    const std::uint32_t action = mips::lo32(ctx->r[mips::a3]);
    support::Frame frame(rdram, ctx, 40, 36);
    const std::int32_t n = player_of(rdram, handle);
    if (n < 0) return;
    // Music that has not started has nothing to fade, so the outcome goes straight into its
    // request and ms is not used. The stored level becomes the one its fade in leads to.
    if (is_pending(handle)) {
        const gpr r = request_of(n);
        switch (action & 0xF) {
        case 0: put8(rdram, r + R::level, level); break;
        // Same effect as func_8007CC48 on a pending handle: without a result address the
        // transition brings no next music.
        case 1: put32(rdram, player_record(static_cast<std::uint32_t>(n)) + P::request_result, 0); break;
        case 2: put8(rdram, r + R::level, level), set_request_flag(rdram, r, R::flag_prepared, true); break;
        case 3: put8(rdram, r + R::level, level), set_request_flag(rdram, r, R::flag_mute_new, true); break;
        default: break;
        }
        return;
    }
    const gpr p = player_record(static_cast<std::uint32_t>(n));
    const std::uint32_t own = u8_at(rdram, p + P::own_bus);
    // The action and handle go with the player's own bus alone, so the end of the fade acts on the
    // player once, however many buses its tracks use.
    fade_bus(rdram, ctx, level, ms, own, action, handle);
    for (std::uint32_t t = 0; t < P::tracks; ++t) {
        const std::uint32_t bus = u8_at(rdram, p + P::track_buses + t);
        // Tracks moved to another bus by func_8007E048 or by the start parameters must fade as
        // well. With tracks 3 and 5 on bus 9 the call is made twice for bus 9, both times with the
        // same level and time.
        if (bus != own) fade_bus(rdram, ctx, level, ms, bus, 0, 0);
    }
}

// Carries out a transition in up to three stages: park the request in the old player if it is to
// wait for a marker, else fade the old music out, then start a new player or resume an existing
// one. The result variable tells the game how far it has come: a pending handle, a real handle or
// -1.
void func_8007D2FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007D2FC");
    constexpr const char* routine = "func_8007D2FC";
    const gpr request = ctx->r[mips::a0], result = ctx->r[mips::a1];
    const bool marker = mips::lo32(ctx->r[mips::a2]) != 0;
    // sp+16 the unlocked song start's lock byte, sp+24 its PlayerStartParams.
    support::Frame frame(rdram, ctx, 64, 60);
    if (!data_at(routine, "transition request outside RDRAM at", request, R::size, "nothing changes")) return;
    const gpr old_handle = mips::sx32(u32_at(rdram, request + R::handle));
    const std::int32_t n = player_of(rdram, old_handle);
    if (n < 0) return;
    const std::uint32_t flags = u8_at(rdram, request + R::flags);
    // Outside a marker the steps go through locked, whose lock nests in the one func_8007E0F8
    // already holds; in a marker they are called directly.
    const auto control = [&](GeneratedFunction* fn, std::initializer_list<gpr> args) {
        if (marker) support::call(rdram, ctx, fn, args);
        else locked(rdram, ctx, fn, args);
    };
    if ((flags & R::flag_at_marker) != 0) {
        const gpr p = player_record(static_cast<std::uint32_t>(n));
        // The request is copied word by word into the player, so the game may reuse its own
        // structure as soon as this returns.
        for (std::uint32_t k = 0; k < R::size; k += 4) put32(rdram, p + P::request + k, u32_at(rdram, request + k));
        // Cleared in the copy alone. If it stayed set, running the copy would park the request
        // once more instead of carrying it out.
        set_request_flag(rdram, p + P::request, R::flag_at_marker, false);
        // The address is kept with the request so that the real handle can later replace the
        // pending one written below.
        put32(rdram, p + P::request_result, mips::lo32(result));
        put8(rdram, p + P::pending, 1);
        // Old handle 5 is written as 0x80000005. As a signed number that is below -1, which
        // func_8007E150 reads as not finished.
        write_result(rdram, result, mips::lo32(old_handle) | P::pending_bit, routine);
        return;
    }
    // Pause wins over mute when both flags are set, giving 2. With neither flag the old music is
    // stopped, action 1.
    const std::uint32_t end_action = (flags & R::flag_pause_old) != 0 ? 2 : (flags & R::flag_mute_old) != 0 ? 3 : 1;
    control(func_8007D0F0, {0, u16_at(rdram, request + R::fade_out_ms), old_handle, end_action});
    // No result address means a plain fade out. This is also where a request cancelled through its
    // pending handle ends.
    if (mips::lo32(result) == 0) return;

    const std::uint32_t level = u8_at(rdram, request + R::level), fade_in = u16_at(rdram, request + R::fade_in_ms);
    if ((flags & R::flag_switch) == 0) {
        const gpr params = frame.slot(24);
        using S = PlayerStartParams;
        // The fade flag is set for every new start here, so the new player's bus is led to the
        // requested level even when the fade-in time is 0.
        std::uint32_t start_flags = S::flag_fade;
        if ((flags & R::flag_prepared) != 0) start_flags |= S::flag_prepared;
        if ((flags & R::flag_speed) != 0) start_flags |= S::flag_speed;
        if ((flags & R::flag_mask) != 0) start_flags |= S::flag_mask;
        // Fields not filled below have to read as 0. The count of extra buses to fade is one of
        // them, so func_8007B670 fades just the new player's own bus.
        for (std::uint32_t k = 0; k < S::size; k += 4) put32(rdram, params + k, 0);
        put32(rdram, params + S::flags, start_flags);
        // Mask and speed are copied whether or not they were asked for; the start reads them only
        // under the flags chosen above.
        put32(rdram, params + S::mask_low, u32_at(rdram, request + R::mask_low));
        put32(rdram, params + S::mask_high, u32_at(rdram, request + R::mask_high));
        put16(rdram, params + S::speed, u16_at(rdram, request + R::speed));
        put16(rdram, params + S::fade_ms, fade_in);
        put8(rdram, params + S::fade_level, level);
        const std::initializer_list<gpr> args = {u16_at(rdram, request + R::bank), u16_at(rdram, request + R::program_set),
                                                 mips::sx32(u32_at(rdram, request + R::sequence)), params};
        // A marker runs inside the frame, which holds the lock: the start
        // is told so by its lock byte.
        const gpr started = marker ? support::call(rdram, ctx, func_80084914, args, {1})
                                   : support::call(rdram, ctx, func_800847E8, args);
        write_result(rdram, result, mips::lo32(started), routine);
        // Muting comes after the start and so replaces a mask the request gave. A failed start,
        // -1, has no player to mute and is skipped.
        if (static_cast<std::int32_t>(mips::lo32(started)) != -1 && (flags & R::flag_mute_new) != 0)
            control(func_8007D024, {started, 0, 0});
        return;
    }
    const gpr next = mips::sx32(u32_at(rdram, request + R::switch_handle));
    // The music to resume may have ended meanwhile. The variable then gets -1, so a game that
    // polls it stops waiting, though the old music is already fading out.
    if (player_of(rdram, next) < 0) {
        write_result(rdram, result, 0xFFFFFFFF, routine);
        return;
    }
    // The player is made active first and then faded in with action 0, so it keeps playing when
    // the level is reached. Its mask and speed stay as they were unless the request's flags ask
    // for new ones.
    control(func_8007CF60, {next});
    control(func_8007D0F0, {level, fade_in, next, 0});
    if ((flags & R::flag_mask) != 0)
        control(func_8007D024, {next, mips::sx32(u32_at(rdram, request + R::mask_low)),
                                mips::sx32(u32_at(rdram, request + R::mask_high))});
    if ((flags & R::flag_speed) != 0) {
        // The speed's own function takes the lock. A marker runs inside the
        // frame, which holds the lock's token without the nesting count:
        // taking it there would wait for ever, so the speed is set directly.
        const std::uint32_t speed = u16_at(rdram, request + R::speed);
        if (marker) set_speed(rdram, next, speed);
        else support::call(rdram, ctx, func_8007CE60, {next, speed});
    }
    write_result(rdram, result, mips::lo32(next), routine);
}

void func_8007DC6C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007DC6C");
    entry(rdram, ctx, func_8007CC48, {ctx->r[mips::a0]});
}

void func_8007DCF4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007DCF4");
    entry(rdram, ctx, func_8007CF60, {ctx->r[mips::a0]});
}

void func_8007DD38(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007DD38");
    entry(rdram, ctx, func_8007D024, {ctx->r[mips::a0], ctx->r[mips::a1], ctx->r[mips::a2]});
}

// Narrows the arguments before the call: a level of 0x1FF arrives as 0xFF, and a time is at most
// 65535 ms.
void func_8007DF44(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007DF44");
    entry(rdram, ctx, func_8007D0F0,
          {ctx->r[mips::a0] & 0xFF, ctx->r[mips::a1] & 0xFFFF, ctx->r[mips::a2], ctx->r[mips::a3] & 0xFF});
}

// The 0 as third argument says that this is not a marker, so the transition uses the locking forms
// of its calls.
void func_8007E0F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007E0F8");
    entry(rdram, ctx, func_8007D2FC, {ctx->r[mips::a0], ctx->r[mips::a1], 0});
}

// The 0 set first stands for every refusal: audio not initialised, a pending handle, no such
// player. A caller cannot tell these from music that has not looped yet.
void func_8007DD9C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007DD9C");
    const gpr handle = ctx->r[mips::a0];
    ctx->r[mips::v0] = 0;
    if (!audio_initialised(rdram) || is_pending(handle)) return;
    const std::int32_t n = player_of(rdram, handle);
    if (n >= 0) ctx->r[mips::v0] = u16_at(rdram, player_record(static_cast<std::uint32_t>(n)) + P::loop_count);
}

void func_8007DE34(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007DE34");
    const gpr handle = ctx->r[mips::a0];
    const bool loop = mips::lo32(ctx->r[mips::a1]) != 0;
    ctx->r[mips::v0] = 0;
    if (!audio_initialised(rdram) || is_pending(handle)) return;
    const std::int32_t n = player_of(rdram, handle);
    if (n < 0) return;
    // The sense is turned round: a nonzero argument means keep looping and stores 0. func_8007B670
    // clears this byte, so the choice must be made after the start.
    put8(rdram, player_record(static_cast<std::uint32_t>(n)) + P::stop_at_loop, loop ? 0 : 1);
    ctx->r[mips::v0] = 1;
}

void func_8007DED4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007DED4");
    const gpr handle = ctx->r[mips::a0];
    // Pending handles are not turned away here, unlike in the two functions above; player_of alone
    // decides.
    ctx->r[mips::v0] = audio_initialised(rdram) && player_of(rdram, handle) >= 0 ? 1 : 0;
}

void func_8007E048(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007E048");
    const gpr handle = ctx->r[mips::a0];
    const std::uint32_t track = mips::lo32(ctx->r[mips::a1]), bus = mips::lo32(ctx->r[mips::a2]);
    if (!audio_initialised(rdram)) return;
    support::Frame frame(rdram, ctx, 24, 20);
    const std::int32_t n = player_of(rdram, handle);
    if (n < 0) return;
    // Both values are unsigned, so a negative argument becomes a huge one and is refused as well.
    // The test protects the player's 64 bus bytes from a write past their end.
    if (track >= P::tracks || bus >= MixBusRecord::count) {
        // The message packs both numbers into one word: track 64 with bus 3 shows as 0x00400003.
        say("func_8007E048", "track bus asked for a track above 63 or a bus above 31, track and bus",
            (track & 0xFFFF) << 16 | (bus & 0xFFFF), "nothing changes");
        return;
    }
    put8(rdram, player_record(static_cast<std::uint32_t>(n)) + P::track_buses + track, bus);
    support::call(rdram, ctx, func_80083F34, {bus, 2});
}

void func_8007E150(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007E150");
    const gpr variable = ctx->r[mips::a0];
    // Answering 1 for a bad address keeps a game that polls until the transition is over from
    // waiting for ever.
    if (!data_at("func_8007E150", "handle variable outside RDRAM at", variable, 4, "the transition reads as finished")) {
        ctx->r[mips::v0] = 1;
        return;
    }
    // A real handle and -1 both count as finished. Pending handles have bit 31 set and are below
    // -1: 0x80000005 gives 0.
    ctx->r[mips::v0] = s32_at(rdram, variable) >= -1 ? 1 : 0;
}
