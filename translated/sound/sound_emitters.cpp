// Positional emitters: one-shot sounds fixed at their start, and persistent
// emitters that the frame follows, started as they become audible and
// limited, group by group, to the loudest.
#include <cmath>

#include "audio_driver/audio_driver.h"
#include "sound/sound.h"
#include "sound/sound_api.h"
#include "sound/sound_handles.h"
#include "sound/sound_positional.h"
#include "sound/sound_positional_support.h"
#include "sound/sound_support.h"

using mips::addr;
using mips::gpr;
using translated::records::CandidateNode;
using translated::records::EmitterGroupEntry;
using translated::records::PlayingNode;
using translated::records::PositionalSound;
using translated::records::SoundEmitter;
namespace support = translated::support;
namespace sound = translated::sound;
using sound::audio_running;
using sound::f_at;
using sound::image_f;
using sound::put_f;
using E = SoundEmitter;
using G = EmitterGroupEntry;
using Cand = CandidateNode;
using Play = PlayingNode;

namespace {

constexpr gpr none = -1;

std::uint32_t flags_of(std::uint8_t* rdram, gpr e) { return sound::u32_at(rdram, e + E::flags); }
void set_flags(std::uint8_t* rdram, gpr e, std::uint32_t flags) { sound::put32(rdram, e + E::flags, flags); }

// The emitter out of the list, back to the caller's options, its sound
// released. Only an emitter in the list has links to undo: the words of one
// that is not may be anything, and rewriting neighbours from them would
// break the list. The list's own walks know theirs are in it.
void stop_emitter(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr e, bool linked) {
    const std::uint32_t flags = flags_of(rdram, e);
    if (linked) {
        const gpr next = mips::lw(rdram, e + E::next), previous = mips::lw(rdram, e + E::previous);
        if (next != 0) mips::sw(rdram, support::checked(routine, next, E::size) + E::previous, previous);
        if (previous != 0)
            mips::sw(rdram, support::checked(routine, previous, E::size) + E::next, next);
        else
            mips::sw(rdram, addr(PositionalSound::emitters), next);
    }
    set_flags(rdram, e, flags & E::options);
    const gpr handle = mips::lw(rdram, e + E::handle);
    if (handle != none) support::call(rdram, ctx, func_80083E50, {handle});
}

gpr start_locked(std::uint8_t* rdram, RegisterContext* ctx, support::Frame& frame, const char* routine, bool keyed);

void start(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, bool keyed) {
    if (!audio_running(rdram)) {
        ctx->r[mips::v0] = none;
        return;
    }
    support::Frame frame(rdram, ctx, 48, 44);
    const gpr result = start_locked(rdram, ctx, frame, routine, keyed);
    ctx->r[mips::v0] = result;
}

// The start's work under the lock, with the caller's arguments as they
// stood at its entry (the frame is below them); the result for v0.
gpr start_locked(std::uint8_t* rdram, RegisterContext* ctx, support::Frame& frame, const char* routine, bool keyed) {
    const auto caller_arg = [&](int k) { return mips::lw(rdram, frame.slot(48 + 16 + 4 * k)); };
    const gpr given = ctx->r[mips::a0], position = ctx->r[mips::a1], velocity = ctx->r[mips::a2];
    const float max = support::gpr_float(ctx->r[mips::a3]);
    const float roll = support::gpr_float(caller_arg(0));
    const std::uint32_t flags = mips::lo32(caller_arg(1));
    const std::uint32_t id = mips::lo32(caller_arg(2)) & 0xFFFF;
    const int bytes = keyed ? 4 : 3;
    const std::uint32_t key = keyed ? mips::lo32(caller_arg(3)) & 0xFFFF : E::id_key | id;
    const std::uint32_t loud = mips::lo32(caller_arg(bytes)) & 0xFF;
    const std::uint32_t quiet = mips::lo32(caller_arg(bytes + 1)) & 0xFF;
    sound::AudioLock lock(rdram, ctx);
    const gpr e = support::checked(routine, given != 0 ? given : addr(E::one_shot), E::size);
    sound::vector_at(routine, position), sound::vector_at(routine, velocity);
    const float divisor = image_f(rdram, keyed ? PositionalSound::keyed_start_divisor : PositionalSound::start_divisor);
    set_flags(rdram, e, flags);
    for (int k = 0; k < 3; ++k) {
        put_f(rdram, e + E::position + 4 * k, f_at(rdram, position + 4 * k));
        put_f(rdram, e + E::velocity + 4 * k, f_at(rdram, velocity + 4 * k));
    }
    put_f(rdram, e + E::max_distance, max);
    put_f(rdram, e + E::roll_off, roll);
    sound::put16(rdram, e + E::effect_id, id);
    sound::put32(rdram, e + E::group_key, key);
    put_f(rdram, e + E::loud_level, mips::cvt_s_w(loud) / divisor);
    put_f(rdram, e + E::quiet_level, mips::cvt_s_w(quiet) / divisor);
    if (given != 0) {
        const gpr head = mips::lw(rdram, addr(PositionalSound::emitters));
        mips::sw(rdram, e + E::next, head);
        if (head != 0) mips::sw(rdram, support::checked(routine, head, E::size) + E::previous, e);
        mips::sw(rdram, e + E::previous, 0);
        mips::sw(rdram, addr(PositionalSound::emitters), e);
        sound::put32(rdram, e + E::handle, 0xFFFFFFFFu);
        sound::put16(rdram, e + E::near_frames, 0);
        set_flags(rdram, e, flags | E::flag_registered | E::flag_start_pending);
        return none;
    }
    const gpr values = frame.slot(24);  // volume, doppler, side, height, front
    support::call(rdram, ctx, func_80085270, {e, values, values + 4, values + 8}, {values + 12, values + 16});
    if (f_at(rdram, values) == 0.0f) return none;
    const gpr handle = support::call(rdram, ctx, func_8008DB88, {id, 127, 64});
    sound::put32(rdram, e + E::handle, mips::lo32(handle));
    if (handle == none) return none;
    support::call(rdram, ctx, func_80085634,
                  {e, mips::lw(rdram, values), mips::lw(rdram, values + 8), mips::lw(rdram, values + 12)},
                  {mips::lw(rdram, values + 16), mips::lw(rdram, values + 4)});
    return handle;
}

// The group entry of a key this frame, taken when new; 0 when all 32 are
// in use.
gpr group_of(std::uint8_t* rdram, std::uint32_t key) {
    const std::uint32_t used = sound::u8_at(rdram, addr(G::in_use));
    for (std::uint32_t i = 0; i < used && i < G::slots; ++i)
        if (sound::u32_at(rdram, addr(G::at(i)) + G::key) == key) return addr(G::at(i));
    if (used >= G::slots) return 0;
    const gpr g = addr(G::at(used));
    sound::put32(rdram, g + G::key, key);
    sound::put32(rdram, g + G::candidates, 0);
    sound::put32(rdram, g + G::playing, 0);
    sound::put8(rdram, addr(G::in_use), used + 1);
    return g;
}

}  // namespace

void func_800864BC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800864BC");
    start(rdram, ctx, "func_800864BC", false);
}

void func_800866C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800866C0");
    start(rdram, ctx, "func_800866C0", true);
}

void func_80086958(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80086958");
    const gpr e = ctx->r[mips::a0], position = ctx->r[mips::a1], velocity = ctx->r[mips::a2];
    const std::uint32_t loud = mips::lo32(ctx->r[mips::a3]) & 0xFF;
    if (!audio_running(rdram)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::Frame frame(rdram, ctx, 24, 20);
    {
        sound::AudioLock lock(rdram, ctx);
        support::checked("func_80086958", e, E::size);
        sound::vector_at("func_80086958", position), sound::vector_at("func_80086958", velocity);
        for (int k = 0; k < 3; ++k) {
            put_f(rdram, e + E::position + 4 * k, f_at(rdram, position + 4 * k));
            put_f(rdram, e + E::velocity + 4 * k, f_at(rdram, velocity + 4 * k));
    }
    const float level = mips::cvt_s_w(loud) / image_f(rdram, PositionalSound::move_divisor);
    put_f(rdram, e + E::loud_level, level);
    if (f_at(rdram, e + E::quiet_level) > level) put_f(rdram, e + E::quiet_level, level);
    }
    ctx->r[mips::v0] = 1;
}

void func_800868BC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800868BC");
    const gpr e = ctx->r[mips::a0];
    if (!audio_running(rdram)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::Frame frame(rdram, ctx, 24, 20);
    {
        sound::AudioLock lock(rdram, ctx);
        support::checked("func_800868BC", e, E::size);
        stop_emitter(rdram, ctx, "func_800868BC", e, (flags_of(rdram, e) & E::flag_registered) != 0);
    }
    ctx->r[mips::v0] = 1;
}

void func_80086458(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80086458");
    const gpr e = ctx->r[mips::a0];
    if (!audio_running(rdram)) {
        ctx->r[mips::v0] = none;
        return;
    }
    support::Frame frame(rdram, ctx, 24, 20);
    gpr handle = none;
    {
        sound::AudioLock lock(rdram, ctx);
        support::checked("func_80086458", e, E::size);
        if ((flags_of(rdram, e) & E::flag_registered) != 0) handle = mips::lw(rdram, e + E::handle);
    }
    ctx->r[mips::v0] = handle;
}

void func_80086434(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80086434");
    const gpr e = ctx->r[mips::a0];
    if (!audio_running(rdram)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::checked("func_80086434", e, E::size);
    ctx->r[mips::v0] = (flags_of(rdram, e) & E::flag_registered) != 0 ? 1 : 0;
}

void func_80086A24(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80086A24");
    support::Frame frame(rdram, ctx, 32, 28);
    // Each stop takes the head off the list, so the walk is bounded by the
    // list's length as the update's walk is.
    for (std::uint32_t walked = 0; audio_running(rdram) && sound::walk_goes_on("func_80086A24", walked);
         ++walked) {
        const gpr e = mips::lw(rdram, addr(PositionalSound::emitters));
        if (e == 0) break;
        sound::AudioLock lock(rdram, ctx);
        stop_emitter(rdram, ctx, "func_80086A24", support::checked("func_80086A24", e, E::size), true);
    }
}

void func_80086AEC(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_80086AEC");
    mips::sw(rdram, addr(PositionalSound::emitters), 0);
    mips::sw(rdram, addr(PositionalSound::listeners), 0);
}

void func_80085880(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80085880");
    const gpr e = ctx->r[mips::a0];
    const float volume = support::gpr_float(ctx->r[mips::a1]);
    const gpr g = group_of(rdram, sound::u32_at(rdram, e + E::group_key));
    const std::uint32_t used = sound::u8_at(rdram, addr(Play::in_use));
    // The pool ends where its count lies: a 33rd node would overwrite it.
    if (g == 0 || used >= Play::slots) return;
    const gpr node = addr(Play::at(used));
    sound::put8(rdram, addr(Play::in_use), used + 1);
    put_f(rdram, node + Play::volume, volume);
    mips::sw(rdram, node + Play::emitter, e);
    gpr at = g + G::playing;  // the word that will point at the node
    for (gpr n = mips::lw(rdram, at); n != 0 && f_at(rdram, n + Play::volume) <= volume; n = mips::lw(rdram, at))
        at = n + Play::next;
    mips::sw(rdram, node + Play::next, mips::lw(rdram, at));
    mips::sw(rdram, at, node);
}

void func_800859F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800859F4");
    const gpr e = ctx->r[mips::a0];
    const float volume = support::gpr_float(ctx->r[mips::a1]);
    const gpr g = group_of(rdram, sound::u32_at(rdram, e + E::group_key));
    const std::uint32_t used = sound::u8_at(rdram, addr(Cand::in_use));
    if (g == 0 || used >= Cand::slots) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr node = addr(Cand::at(used));
    sound::put8(rdram, addr(Cand::in_use), used + 1);
    mips::sw(rdram, node + Cand::next, 0);
    put_f(rdram, node + Cand::volume, volume);
    mips::sw(rdram, node + Cand::side, ctx->r[mips::a2]);
    mips::sw(rdram, node + Cand::height, ctx->r[mips::a3]);
    mips::sw(rdram, node + Cand::front, support::stack_arg(rdram, ctx, 0));
    mips::sw(rdram, node + Cand::doppler, support::stack_arg(rdram, ctx, 1));
    mips::sw(rdram, node + Cand::emitter, e);
    gpr n = mips::lw(rdram, g + G::candidates);
    if (n == 0) {
        mips::sw(rdram, g + G::candidates, node);
    } else {
        while (!(f_at(rdram, n + Cand::volume) < volume) && mips::lw(rdram, n + Cand::next) != 0)
            n = mips::lw(rdram, n + Cand::next);
        mips::sw(rdram, node + Cand::next, mips::lw(rdram, n + Cand::next));
        mips::sw(rdram, n + Cand::next, node);
    }
    ctx->r[mips::v0] = 1;
}

void func_80085BA4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80085BA4");
    support::Frame frame(rdram, ctx, 32, 28);
    const std::uint32_t groups = sound::u8_at(rdram, addr(G::in_use));
    for (std::uint32_t i = 0; i < groups && i < G::slots; ++i) {
        const gpr g = addr(G::at(i));
        for (gpr c = mips::lw(rdram, g + G::candidates); c != 0; c = mips::lw(rdram, c + Cand::next)) {
            const gpr e = mips::lw(rdram, c + Cand::emitter);
            const gpr playing = mips::lw(rdram, g + G::playing);
            if (playing != 0) {
                const float d = f_at(rdram, c + Cand::volume) - f_at(rdram, playing + Play::volume);
                if (!(d > image_f(rdram, PositionalSound::margin))) continue;
                if (d > image_f(rdram, PositionalSound::large_margin)) {
                    sound::put16(rdram, e + E::near_frames, 0);
                } else {
                    const std::uint32_t count = (sound::u16_at(rdram, e + E::near_frames) + 1) & 0xFFFF;
                    sound::put16(rdram, e + E::near_frames, count);
                    if (count < PositionalSound::near_frames_to_start) continue;
                }
            }
            const gpr handle = support::call(rdram, ctx, func_80083FBC, {sound::u16_at(rdram, e + E::effect_id), 127, 64});
            const std::uint32_t flags = flags_of(rdram, e);
            if (handle == none) {
                sound::put32(rdram, e + E::handle, 0xFFFFFFFFu);
                if ((flags & E::flag_retry) == 0)
                    set_flags(rdram, e, (flags | E::flag_removal_pending) & ~E::flag_start_pending);
                continue;
            }
            sound::put32(rdram, e + E::handle, mips::lo32(handle));
            put_f(rdram, e + E::fade_level, 0.0f);
            set_flags(rdram, e, flags | E::flag_fading_in);
            support::call(rdram, ctx, func_80085634,
                          {e, mips::lw(rdram, c + Cand::volume), mips::lw(rdram, c + Cand::side),
                           mips::lw(rdram, c + Cand::height)},
                          {mips::lw(rdram, c + Cand::front), mips::lw(rdram, c + Cand::doppler)});
            set_flags(rdram, e, flags_of(rdram, e) & ~E::flag_start_pending);
            if (playing != 0) mips::sw(rdram, g + G::playing, mips::lw(rdram, playing + Play::next));
        }
    }
}

void func_80085D48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80085D48");
    support::Frame frame(rdram, ctx, 72, 68);
    sound::put8(rdram, addr(G::in_use), 0);
    sound::put8(rdram, addr(Cand::in_use), 0);
    sound::put8(rdram, addr(Play::in_use), 0);
    const gpr values = frame.slot(32);  // volume, doppler, side, height, front
    for (int k = 0; k < 5; ++k) put_f(rdram, values + 4 * k, 0.0f);
    gpr e = mips::lw(rdram, addr(PositionalSound::emitters));
    for (std::uint32_t walked = 0; e != 0 && sound::walk_goes_on("func_80085D48", walked); ++walked) {
        support::checked("func_80085D48", e, E::size);
        const gpr next = mips::lw(rdram, e + E::next);
        std::uint32_t flags = flags_of(rdram, e);
        if ((flags & E::flag_removal_pending) != 0) {
            stop_emitter(rdram, ctx, "func_80085D48", e, true);
            e = next;
            continue;
        }
        // Every registered emitter is followed in 3D and goes through its
        // group, whether or not its caller marked it positional: a start
        // outside the group limit would let one group play without bound.
        support::call(rdram, ctx, func_80085270, {e, values, values + 4, values + 8}, {values + 12, values + 16});
        const float volume = f_at(rdram, values);
        const bool silence_stop = (flags & E::flag_silence_stop) != 0;
        if ((flags & E::flag_silent) != 0) {
            if (volume != 0.0f) set_flags(rdram, e, (flags & ~E::flag_silent) | E::flag_start_pending);
            e = next;
            continue;
        }
        bool entered = false;
        if ((flags & E::flag_start_pending) == 0) {
            const gpr alive =
                support::call(rdram, ctx, func_8008DBFC, {mips::lw(rdram, e + E::handle)});
            sound::put32(rdram, e + E::handle, mips::lo32(alive));
            if (alive == none)
                set_flags(rdram, e, flags | ((flags & E::flag_retry) != 0 ? E::flag_start_pending : E::flag_removal_pending));
        } else if (volume == 0.0f && silence_stop) {
            set_flags(rdram, e, (flags | E::flag_silent) & ~E::flag_start_pending);
        } else {
            entered = support::call(rdram, ctx, func_800859F4,
                                    {e, mips::lw(rdram, values), mips::lw(rdram, values + 8), mips::lw(rdram, values + 12)},
                                    {mips::lw(rdram, values + 16), mips::lw(rdram, values + 4)}) != 0;
        }
        if (entered) {
            e = next;
            continue;
        }
        const gpr handle = mips::lw(rdram, e + E::handle);
        if (handle != none) {
            support::call(rdram, ctx, func_80085880, {e, mips::lw(rdram, values)});
            if (volume == 0.0f && silence_stop) {
                set_flags(rdram, e, flags_of(rdram, e) | E::flag_silent);
                support::call(rdram, ctx, func_80083E50, {handle});
                sound::put32(rdram, e + E::handle, 0xFFFFFFFFu);
            } else {
                support::call(rdram, ctx, func_80085634,
                              {e, mips::lw(rdram, values), mips::lw(rdram, values + 8), mips::lw(rdram, values + 12)},
                              {mips::lw(rdram, values + 16), mips::lw(rdram, values + 4)});
            }
        }
        flags = flags_of(rdram, e);
        if ((flags & E::flag_fading_in) != 0) {
            const float level = f_at(rdram, e + E::fade_level) + image_f(rdram, PositionalSound::fade_step);
            put_f(rdram, e + E::fade_level, level);
            if (level >= image_f(rdram, PositionalSound::fade_end)) set_flags(rdram, e, flags & ~E::flag_fading_in);
        }
        e = next;
    }
    support::call(rdram, ctx, func_80085BA4, {});
}
