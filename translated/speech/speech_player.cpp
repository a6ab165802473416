// The speech player: its creation and directory, the starts, stops, mix
// changes and progress queries of the game's engine, and the service that
// the graphics thread runs once a pass to feed the stream and its voice.
#include <cstdint>
#include <cstdio>

#include "speech/speech.h"
#include "common/game_hooks.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "retrace/retrace.h"
#include "sound/sound_streams.h"
#include "system/system_files.h"
#include "vantor/os_routines.h"
#include "halden/translated.h"

using mips::addr;
using mips::gpr;
using translated::records::SpeechClipDirectory;
using translated::records::SpeechPlayer;
using translated::records::SpeechStream;
namespace support = translated::support;

namespace {

// All 64 bits are set, which is how a 32-bit -1 looks once sign-extended into a register. A word
// loaded from a record must go through sx32 before it is compared with this.
constexpr gpr none = -1;

// The unsigned word's conversion to float adds 2^32 when bit 31 is set.
constexpr double unsigned_correction = 4294967296.0;

// The player's own variables live at fixed addresses in the game's memory, not in C++ objects, so
// the routines share them by address through this pair of helpers.
std::uint32_t global(std::uint8_t* rdram, std::uint32_t address) { return support::load(rdram, address); }
void set_global(std::uint8_t* rdram, std::uint32_t address, std::uint32_t value) { support::store(rdram, address, value); }

// Set last but one in the creation and cleared in the destruction after the streams are free. The
// service and the calls that take a clip or an id test it first, so with no player they fail or do
// nothing.
bool ready(std::uint8_t* rdram) { return mips::lbu(rdram, addr(SpeechPlayer::ready)) != 0; }

// The index is not checked here. Callers pass a loop index below SpeechStream::count, a result of
// find_stream that is not negative, or an index they have compared with the count themselves.
gpr stream_at(std::uint32_t index) { return addr(SpeechStream::at(index)); }
std::uint8_t slot_state(std::uint8_t* rdram, std::uint32_t index) {
    return mips::lbu(rdram, stream_at(index) + SpeechStream::slot_state);
}
// A slot goes from free to starting, playing, ending and back to free. A starting slot can also
// return straight to free, when it is stopped or when no voice is found for it.
void set_slot_state(std::uint8_t* rdram, std::uint32_t index, std::uint8_t state) {
    mips::sb(rdram, stream_at(index) + SpeechStream::slot_state, state);
}

// Holds the player's lock for a scope, so every way out of the scope releases it. The lock is a
// queue of one message and therefore not recursive: code that already holds it, such as
// start_voice under the service, must not create another. Copying is deleted because a copy would
// release the lock twice.
class SpeechLock {
public:
    SpeechLock(std::uint8_t* rdram, RegisterContext* ctx) : rdram_(rdram), ctx_(ctx) {
        support::take_lock(rdram_, ctx_, addr(SpeechPlayer::lock_queue));
    }
    ~SpeechLock() { support::release_lock(rdram_, ctx_, addr(SpeechPlayer::lock_queue)); }
    SpeechLock(const SpeechLock&) = delete;
    SpeechLock& operator=(const SpeechLock&) = delete;

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
};

// The active stream (starting, playing or ending) with the id, or -1.
std::int32_t find_stream(std::uint8_t* rdram, std::uint32_t id) {
    for (std::uint32_t i = 0; i < SpeechStream::count; ++i) {
        if (slot_state(rdram, i) != SpeechStream::slot_free &&
            mips::load_u32(rdram, stream_at(i) + SpeechStream::id) == id) {
            return static_cast<std::int32_t>(i);
        }
    }
    // Not found is a plain -1, so callers test for a negative value before they turn the index
    // into a record address.
    return -1;
}

// Ring samples for a rate: whole frames for 8/30 of a second, unsigned
// division at each step.
std::uint32_t ring_samples_for(std::uint32_t rate) {
    // With 160-sample frames, 8000 Hz gives 64000 / 30 = 2133, rounded up to 14 frames or 2240
    // samples; 16000 Hz gives 4266, rounded up to 27 frames or 4320 samples. A rate below 4 gives
    // 0, because 8 * 3 / 30 is already 0, and the caller must refuse that.
    return (8 * rate / 30 + (SpeechStream::frame_samples - 1)) / SpeechStream::frame_samples * SpeechStream::frame_samples;
}

// The directory is gone: no start may read the freed or foreign table.
void forget_directory(std::uint8_t* rdram) {
    set_global(rdram, SpeechPlayer::dir_table, 0);
    set_global(rdram, SpeechPlayer::clip_count, 0);
    mips::sb(rdram, addr(SpeechPlayer::dir_owned), 0);
}

// Only a table read from a file was allocated by the player; one used in place in RDRAM belongs to
// whoever put it there and is left alone. The globals still name the table afterwards, so both
// callers follow with forget_directory, without which a later call would free it again.
void free_owned_directory(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t table = global(rdram, SpeechPlayer::dir_table);
    if (table != 0 && mips::lbu(rdram, addr(SpeechPlayer::dir_owned)) != 0) {
        support::call(rdram, ctx, func_8000227C, {mips::sx32(table)});
    }
}

// The file starts with the clip count as one word, and the table of one word per clip follows at
// offset 4. The count is read first, into a small heap block, because it decides how large the
// table's block must be.
bool load_directory_from_file(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr place,
                              gpr client) {
    // The base is stored before anything can fail. That does no harm on a failed load, since a
    // start reads it only after directory_entry has found a table.
    set_global(rdram, SpeechPlayer::data_base, mips::lo32(support::call(rdram, ctx, func_8000604C, {place})));
    const gpr word = support::call(rdram, ctx, func_800020C0, {4, 8});
    if (word == 0) return false;
    // The byte count and the destination are the fifth and sixth arguments, which the MIPS
    // convention passes at sp+16 and sp+20. They are written into the frame of func_8008FA08, so
    // this works only while that frame stands.
    const auto read = [&](std::uint32_t offset, std::uint32_t count, gpr into) {
        mips::sw(rdram, frame.slot(16), mips::sx32(count));
        mips::sw(rdram, frame.slot(20), into);
        support::call(rdram, ctx, func_800055A0, {client, 0, place, offset});
    };
    read(0, 4, word);
    const std::uint32_t count = mips::load_u32(rdram, word);
    // The temporary word is given back before the count is judged, so no return below has to free
    // it.
    support::call(rdram, ctx, func_8000227C, {word});
    // A count whose table would not fit a 32-bit size is no directory.
    if (count > 0x3FFFFFFFu) {
        std::fprintf(stderr, "[aesk] func_8008FA08: speech directory file claims %u clips; not loaded\n", count);
        return false;
    }
    const gpr table = support::call(rdram, ctx, func_800020C0, {mips::sx32(4 * count), 0});
    if (table == 0) {
        support::allocated("func_8008FA08", table, 4 * count);
        return false;
    }
    read(4, 4 * count, table);
    // The count and the table are published only once the entries have been read, and the table is
    // marked as owned so that the next load or the destruction frees it.
    set_global(rdram, SpeechPlayer::clip_count, count);
    set_global(rdram, SpeechPlayer::dir_table, mips::lo32(table));
    mips::sb(rdram, addr(SpeechPlayer::dir_owned), 1);
    return true;
}

bool load_directory_from_rdram(std::uint8_t* rdram, std::uint32_t place) {
    // The count is read only when its own word lies in RDRAM. The table's size is then worked out
    // in 64 bits, so a huge count cannot wrap to a small size and pass the range check.
    const std::uint32_t count = mips::in_rdram(addr(place), 4) ? mips::load_u32(rdram, addr(place)) : 0;
    if (!mips::in_rdram(addr(place), 4) || count > 0x3FFFFFFFu ||
        !mips::in_rdram(addr(place + SpeechClipDirectory::entries), 4ull * count)) {
        std::fprintf(stderr, "[aesk] func_8008FA08: speech directory at 0x%08X does not lie in RDRAM; not loaded\n",
                     place);
        return false;
    }
    // The table is used where it lies, and the clips' offsets count from the start of the
    // directory itself. Clearing the owned flag keeps a later load from handing this memory to the
    // heap.
    set_global(rdram, SpeechPlayer::data_base, place);
    set_global(rdram, SpeechPlayer::dir_table, place + SpeechClipDirectory::entries);
    set_global(rdram, SpeechPlayer::clip_count, count);
    mips::sb(rdram, addr(SpeechPlayer::dir_owned), 0);
    return true;
}

// The directory entry of a clip, or nothing when the index or the table
// names no entry.
bool directory_entry(std::uint8_t* rdram, std::uint32_t index, std::uint32_t& entry) {
    const std::uint32_t table = global(rdram, SpeechPlayer::dir_table);
    if (table == 0) {
        std::fprintf(stderr, "[aesk] func_8008F018: no speech directory is loaded; clip %u not started\n", index);
        return false;
    }
    // An index past the end is refused without a message. With a count of 10, clip 9 is the last
    // one that passes.
    if (index >= global(rdram, SpeechPlayer::clip_count)) return false;
    const gpr at = addr(table + 4 * index);
    if (!mips::in_rdram(at, 4)) {
        std::fprintf(stderr, "[aesk] func_8008F018: speech directory entry %u at 0x%08X lies outside RDRAM\n", index,
                     mips::lo32(at));
        return false;
    }
    entry = mips::load_u32(rdram, at);
    return true;
}

}  // namespace

[[gnu::noinline]] void func_8008FB70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008FB70");
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    set_global(rdram, SpeechPlayer::dir_table, 0);
    // No table yet, so no count either.
    set_global(rdram, SpeechPlayer::clip_count, 0);
    for (std::uint32_t i = 0; i < SpeechStream::count; ++i) {
        // Each decoder is cleared with no source and no reader, so it does not begin priming, and
        // its slot is marked free before the service is registered.
        support::call(rdram, ctx, func_80090118, {stream_at(i), 0, 0, 0}, {0});
        set_slot_state(rdram, i, SpeechStream::slot_free);
    }
    support::call(rdram, ctx, osCreateMesgQueue_vantor,
                  {addr(SpeechPlayer::lock_queue), addr(SpeechPlayer::lock_buffer), 1});
    // The queue has room for one message, and sending that message now makes the lock free at
    // first. Without it the first taker would wait for a release that no one owes.
    support::call(rdram, ctx, osSendMesg_vantor, {addr(SpeechPlayer::lock_queue), 0, 0});
    const gpr block = support::call(rdram, ctx, func_800020C0, {SpeechPlayer::pcm_block_size, 0});
    set_global(rdram, SpeechPlayer::pcm_block, mips::lo32(block));
    // Without its ring the player stays off: every entry point does nothing.
    if (!support::allocated("func_8008FB70", block, SpeechPlayer::pcm_block_size)) {
        std::printf("[aesk] func_8008FB70: no PCM ring for speech; the speech player stays off\n");
        std::fflush(stdout);
        mips::sb(rdram, addr(SpeechPlayer::ready), 0);
        return;
    }
    // The service may run as soon as it is registered, but it returns at once until the ready flag
    // is set on the next line, after the streams, the lock and the ring have been set up.
    support::call(rdram, ctx, func_80012AAC, {addr(SpeechPlayer::service)});
    mips::sb(rdram, addr(SpeechPlayer::ready), 1);
    set_global(rdram, SpeechPlayer::next_id, 0);
}

[[gnu::noinline]] void func_8008FA08(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008FA08");
    const gpr place = ctx->r[mips::a0];
    const gpr client = ctx->r[mips::a1];
    if (!ready(rdram)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    // The old directory goes before the new one is tried, so a failed load leaves the player with
    // no directory rather than the previous one.
    free_owned_directory(rdram, ctx);
    forget_directory(rdram);
    const std::uint32_t where = mips::lo32(place);
    // The value of the place decides its meaning: inside the RDRAM range, both ends included, it
    // is the address of a directory in memory; any other value is taken as a file handle.
    const bool loaded = where >= SpeechPlayer::rdram_place_low && where <= SpeechPlayer::rdram_place_high
                            ? load_directory_from_rdram(rdram, where)
                            : load_directory_from_file(rdram, ctx, frame, place, client);
    if (!loaded) forget_directory(rdram);
    ctx->r[mips::v0] = loaded ? 1 : 0;
}

[[gnu::noinline]] void func_8008FC94(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008FC94");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    // The stop frees a starting stream at once, but a playing one only enters its ending, which
    // the service has to count down.
    for (std::uint32_t i = 0; i < SpeechStream::count; ++i) support::call(rdram, ctx, func_8008F238, {i});
    // The graphics thread's services free the streams; the wait lets it run.
    for (bool busy = true; busy;) {
        busy = false;
        for (std::uint32_t i = 0; i < SpeechStream::count; ++i) {
            support::game_hooks().poll_pass(rdram, ctx);
            if (slot_state(rdram, i) != SpeechStream::slot_free) {
                busy = true;
                break;
            }
        }
    }
    // The flag must stay set during the wait above: the service returns at once when it is clear,
    // so an ending stream would never become free and the loop would not finish.
    mips::sb(rdram, addr(SpeechPlayer::ready), 0);
    support::call(rdram, ctx, func_80012AE4, {addr(SpeechPlayer::service)});
    free_owned_directory(rdram, ctx);
    forget_directory(rdram);
    // The block is freed last, after the streams are free and the service is unregistered, because
    // the voice plays straight from this memory.
    support::call(rdram, ctx, func_8000227C, {mips::sx32(global(rdram, SpeechPlayer::pcm_block))});
    set_global(rdram, SpeechPlayer::pcm_block, 0);
}

[[gnu::noinline]] void func_8008F018(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008F018");
    const std::uint32_t index = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t asked_rate = mips::lo32(ctx->r[mips::a1]);
    const std::uint32_t priority = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    const std::uint32_t volume = mips::lo32(ctx->r[mips::a3]) & 0xFF;
    // The stack arguments are found from sp, so they are read before the frame further down moves
    // it.
    const std::uint32_t pan = mips::lo32(support::stack_arg(rdram, ctx, 0)) & 0xFF;
    const std::uint32_t effect = mips::lo32(support::stack_arg(rdram, ctx, 1)) & 0xFF;
    const std::uint32_t send = mips::lo32(support::stack_arg(rdram, ctx, 2)) & 0xFF;
    // Set before the checks, so each early return below reports a clip that was not started.
    ctx->r[mips::v0] = none;
    if (!ready(rdram)) return;
    std::uint32_t entry = 0;
    if (!directory_entry(rdram, index, entry)) return;
    std::int32_t free_index = -1;
    for (std::uint32_t i = 0; i < SpeechStream::count && free_index < 0; ++i) {
        if (slot_state(rdram, i) == SpeechStream::slot_free) free_index = static_cast<std::int32_t>(i);
    }
    if (free_index < 0) return;
    const auto i = static_cast<std::uint32_t>(free_index);
    // A rate asked for by the caller wins. Otherwise the bits above the offset in the directory
    // entry choose: 0 means 8000 Hz, anything else 16000 Hz.
    const std::uint32_t rate = asked_rate != 0 ? asked_rate : (entry >> SpeechClipDirectory::rate_shift) == 0 ? 8000 : 16000;
    const std::uint32_t ring = ring_samples_for(rate);
    // The one PCM block holds the ring of 16000 Hz; a larger one would run
    // past it, and a rate whose 8 × r wraps would give a ring of nothing.
    if (ring > SpeechPlayer::largest_ring || ring == 0 || 8ull * rate > 0xFFFFFFFFull) {
        std::fprintf(stderr, "[aesk] func_8008F018: a speech rate of %u Hz needs a ring of %u samples, above %u; "
                             "clip %u not started\n",
                     rate, ring, SpeechPlayer::largest_ring, index);
        return;
    }
    // The mix, rate and ring are filled in without the lock while the slot is still free, a state
    // the service skips. They must be complete before the slot becomes starting.
    const gpr stream = stream_at(i);
    mips::sb(rdram, stream + SpeechStream::voice_priority, priority);
    mips::sb(rdram, stream + SpeechStream::voice_volume, volume);
    mips::sb(rdram, stream + SpeechStream::voice_pan, pan);
    mips::sb(rdram, stream + SpeechStream::voice_effect, effect);
    mips::sb(rdram, stream + SpeechStream::voice_send, send);
    mips::store_u32(rdram, stream + SpeechStream::sample_rate, rate);
    const std::uint32_t block = global(rdram, SpeechPlayer::pcm_block);
    mips::store_u32(rdram, stream + SpeechStream::pcm_block, block);
    mips::store_u32(rdram, stream + SpeechStream::ring_samples, ring);
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    {
        // The decoder's reset and the change to starting happen under one lock, so the service
        // cannot meet a starting slot that still has the previous clip's decoder state.
        SpeechLock lock(rdram, ctx);
        const std::uint32_t source =
            global(rdram, SpeechPlayer::data_base) + (entry & SpeechClipDirectory::offset_mask);
        support::call(rdram, ctx, func_80090118, {stream, mips::sx32(source), mips::sx32(block), ring},
                      {addr(SpeechPlayer::chunk_reader)});
        // No voice exists until the decoder is primed. The -1 tells a mix change in the meantime
        // to store its values only, and start_voice reads them later.
        mips::store_u32(rdram, stream + SpeechStream::voice_handle, 0xFFFFFFFFu);
        set_slot_state(rdram, i, SpeechStream::slot_starting);
    }
    ctx->r[mips::v0] = support::call(rdram, ctx, static_0_8008EF30, {i});
}

[[gnu::noinline]] void static_0_8008EF30(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("static_0_8008EF30");
    const std::uint32_t self = mips::lo32(ctx->r[mips::a0]);
    // 0xFFFFFFFF is never given out, because as -1 it is the answer for a clip that was not
    // started. Counting up from 0xFFFFFFFE therefore goes on at 0.
    const auto wrapped = [](std::uint32_t id) { return id == 0xFFFFFFFFu ? 0u : id; };
    std::uint32_t candidate = global(rdram, SpeechPlayer::next_id);
    for (bool taken = true; taken;) {
        taken = false;
        for (std::uint32_t i = 0; i < SpeechStream::count; ++i) {
            // The stream being named is left out, since the id it still holds is about to be
            // replaced. Free slots are left out as well, because their old ids no longer count.
            if (i != self && slot_state(rdram, i) != SpeechStream::slot_free &&
                mips::load_u32(rdram, stream_at(i) + SpeechStream::id) == candidate) {
                taken = true;
            }
        }
        // After a clash the whole scan runs again, since the next candidate may belong to a stream
        // already passed. If 5 and 6 are in use and 5 comes up, the passes try 5, 6 and then
        // settle on 7.
        if (taken) {
            candidate = wrapped(candidate + 1);
            set_global(rdram, SpeechPlayer::next_id, candidate);
        }
    }
    if (self < SpeechStream::count) mips::store_u32(rdram, stream_at(self) + SpeechStream::id, candidate);
    set_global(rdram, SpeechPlayer::next_id, wrapped(candidate + 1));
    ctx->r[mips::v0] = mips::sx32(candidate);
}

[[gnu::noinline]] void func_8008F238(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008F238");
    const std::uint32_t i = mips::lo32(ctx->r[mips::a0]);
    // The player has one stream: another index names no record.
    if (i >= SpeechStream::count) return;
    const gpr stream = stream_at(i);
    const std::uint8_t state = slot_state(rdram, i);
    if (state == SpeechStream::slot_playing) {
        support::Frame frame(rdram, ctx, 0x18, 0x14);
        // Declared after the frame, so it is destroyed first and the lock's release runs while the
        // frame still stands. Under the lock the service sees the finished decoder, the ending
        // slot and the countdown together.
        SpeechLock lock(rdram, ctx);
        mips::sb(rdram, stream + SpeechStream::decoder_state, SpeechStream::decoder_finished);
        set_slot_state(rdram, i, SpeechStream::slot_ending);
        mips::sb(rdram, stream + SpeechStream::end_countdown, SpeechStream::end_services);
    } else if (state == SpeechStream::slot_starting) {
        // A starting stream has no voice yet, so there is nothing to wind down. A stream that is
        // already ending matches neither branch, and a repeated stop does not restart its
        // countdown.
        set_slot_state(rdram, i, SpeechStream::slot_free);
    }
}

[[gnu::noinline]] void func_8008F30C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008F30C");
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]);
    // An id of -1 is refused outright, so passing on the result of a failed start stops nothing.
    const std::int32_t i = ready(rdram) && id != 0xFFFFFFFFu ? find_stream(rdram, id) : -1;
    if (i < 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    // Called without the lock held, since the stop takes it itself. The answer is 1 even for a
    // stream that was already ending.
    support::call(rdram, ctx, func_8008F238, {i});
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_8008F39C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008F39C");
    // A stream still counts as active while it is ending, so this can answer 1 for a few services
    // after a stop.
    ctx->r[mips::v0] = ready(rdram) && find_stream(rdram, mips::lo32(ctx->r[mips::a0])) >= 0 ? 1 : 0;
}

[[gnu::noinline]] void func_8008F434(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008F434");
    const std::uint32_t volume = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const std::uint32_t pan = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    const std::uint32_t effect = mips::lo32(ctx->r[mips::a3]) & 0xFF;
    const std::uint32_t send = mips::lo32(support::stack_arg(rdram, ctx, 0)) & 0xFF;
    const std::int32_t i = ready(rdram) ? find_stream(rdram, mips::lo32(ctx->r[mips::a0])) : -1;
    if (i < 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr stream = stream_at(static_cast<std::uint32_t>(i));
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    {
        SpeechLock lock(rdram, ctx);
        const gpr handle = mips::sx32(mips::load_u32(rdram, stream + SpeechStream::voice_handle));
        // A stream that is still starting has no voice to tell. The volume, pan and effect stored
        // below reach its voice when start_voice creates it, while the send level stays the one
        // given at the start.
        if (handle != none) support::call(rdram, ctx, func_8008510C, {handle, volume, pan, effect}, {send});
        // The send level goes to the voice only.
        mips::sb(rdram, stream + SpeechStream::voice_volume, volume);
        mips::sb(rdram, stream + SpeechStream::voice_pan, pan);
        mips::sb(rdram, stream + SpeechStream::voice_effect, effect);
    }
    // Set after the block, because the calls inside it, the lock's release included, may leave
    // another value in v0.
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_8008F878(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008F878");
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]);
    const gpr out = ctx->r[mips::a1];
    const std::int32_t i = ready(rdram) && id != 0xFFFFFFFFu ? find_stream(rdram, id) : -1;
    float seconds = 0.0f;
    if (i >= 0) {
        const gpr stream = stream_at(static_cast<std::uint32_t>(i));
        support::Frame frame(rdram, ctx, 0x20, 0x1C);
        SpeechLock lock(rdram, ctx);
        // Starting and ending streams report 0 seconds, as an unknown id does. For a playing one,
        // 8000 samples played at 16000 Hz give 0.5.
        if (slot_state(rdram, static_cast<std::uint32_t>(i)) == SpeechStream::slot_playing) {
            // Both counts are unsigned words, the division single precision.
            seconds = mips::cvt_s_u(mips::load_u32(rdram, stream + SpeechStream::played_samples), unsigned_correction) /
                      mips::cvt_s_u(mips::load_u32(rdram, stream + SpeechStream::sample_rate), unsigned_correction);
        }
        if (mips::in_rdram(out, 4)) {
            // The stored bits are copied as a word, which leaves the float exactly as start_voice
            // wrote it.
            mips::store_u32(rdram, out, mips::load_u32(rdram, stream + SpeechStream::duration));
        } else {
            std::fprintf(stderr, "[aesk] func_8008F878: the duration's float at 0x%08X lies outside RDRAM; not written\n",
                         mips::lo32(out));
        }
    }
    mips::set_fpr_s(ctx, 0, seconds);
}

namespace {

// The decoder is primed: the voice starts playing the ring.
void start_voice(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t i) {
    // Runs inside the service with the lock already held, so it must not take it again.
    const gpr stream = stream_at(i);
    const float frames = static_cast<float>(mips::lhu(rdram, stream + SpeechStream::frames_left));
    const std::uint32_t rate = mips::load_u32(rdram, stream + SpeechStream::sample_rate);
    // The frames still to decode, as the image's frame length gives them.
    const float duration =
        frames * support::image_float(rdram, SpeechPlayer::frame_constant) / mips::cvt_s_u(rate, unsigned_correction);
    support::store_float(rdram, stream + SpeechStream::duration, duration);
    // The played count, the slot and the decoder are all set to playing before the voice is asked
    // for, so a voice that is found begins on a stream already able to account for what it
    // consumes.
    mips::store_u32(rdram, stream + SpeechStream::played_samples, 0);
    set_slot_state(rdram, i, SpeechStream::slot_playing);
    support::call(rdram, ctx, func_800901E4, {stream});
    // The last two arguments are the routine told about consumed samples and this stream's index,
    // by which that routine knows whose ring was drained.
    const gpr handle = support::call(
        rdram, ctx, func_80084EBC,
        {mips::lbu(rdram, stream + SpeechStream::voice_priority),
         mips::sx32(mips::load_u32(rdram, stream + SpeechStream::pcm_block)),
         mips::sx32(mips::load_u32(rdram, stream + SpeechStream::ring_samples)), mips::sx32(rate)},
        {mips::lbu(rdram, stream + SpeechStream::voice_volume), mips::lbu(rdram, stream + SpeechStream::voice_pan),
         mips::lbu(rdram, stream + SpeechStream::voice_effect), mips::lbu(rdram, stream + SpeechStream::voice_send),
         addr(SpeechPlayer::consumption), i});
    if (handle == none) {
        // No voice for speech: the clip is dropped without a sound.
        mips::store_u32(rdram, stream + SpeechStream::voice_handle, 0xFFFFFFFFu);
        // The playing state set above is undone here. The slot goes straight to free and not
        // through ending, because there is no voice to stop.
        mips::sb(rdram, stream + SpeechStream::decoder_state, SpeechStream::decoder_finished);
        set_slot_state(rdram, i, SpeechStream::slot_free);
        return;
    }
    mips::store_u32(rdram, stream + SpeechStream::voice_handle, mips::lo32(handle));
}

}  // namespace

[[gnu::noinline]] void func_8008F578(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008F578");
    if (!ready(rdram)) return;
    support::Frame frame(rdram, ctx, 0x40, 0x3C);
    // Held for the whole pass, so starts, mix changes and progress queries on other threads wait
    // until every stream has been served.
    SpeechLock lock(rdram, ctx);
    for (std::uint32_t i = 0; i < SpeechStream::count; ++i) {
        if (slot_state(rdram, i) == SpeechStream::slot_free) continue;
        const gpr stream = stream_at(i);
        // The decoder is served before the slot's state is looked at, so priming or a clip's end
        // reached in this pass is acted on at once. Ending streams are served too, which keeps
        // their ring supplied until the slot is free.
        support::call(rdram, ctx, func_8008FE10, {stream});
        switch (slot_state(rdram, i)) {
        case SpeechStream::slot_starting:
            // Until the decoder is primed the slot simply stays starting, and the test is repeated
            // on the next pass.
            if (mips::lbu(rdram, stream + SpeechStream::decoder_state) == SpeechStream::decoder_primed) {
                start_voice(rdram, ctx, i);
            }
            break;
        case SpeechStream::slot_playing:
            if (mips::lbu(rdram, stream + SpeechStream::decoder_state) == SpeechStream::decoder_finished) {
                // The clip has run out by itself. It takes the same ending as a stopped one, so
                // the voice is let go in one place only, the case below.
                set_slot_state(rdram, i, SpeechStream::slot_ending);
                mips::sb(rdram, stream + SpeechStream::end_countdown, SpeechStream::end_services);
            }
            break;
        case SpeechStream::slot_ending: {
            const std::uint8_t c = mips::lbu(rdram, stream + SpeechStream::end_countdown);
            // The zero test comes first, so the decrement at the end of this case cannot wrap the
            // byte to 255.
            if (c == 0) {
                set_slot_state(rdram, i, SpeechStream::slot_free);
                break;
            }
            // The voice is stopped at the service that finds 2, which leaves 1; the next leaves 0,
            // and the one after that frees the slot. The ring is therefore not offered to a new
            // clip until two services after its voice was stopped.
            if (c == 2) {
                support::call(rdram, ctx, func_8008509C,
                              {mips::sx32(mips::load_u32(rdram, stream + SpeechStream::voice_handle))});
                // Clearing the handle keeps a mix change made during the last services from
                // addressing a voice this stream no longer has.
                mips::store_u32(rdram, stream + SpeechStream::voice_handle, 0xFFFFFFFFu);
            }
            mips::sb(rdram, stream + SpeechStream::end_countdown, c - 1);
            break;
        }
        default:
            break;
        }
    }
}
