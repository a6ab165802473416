// One voice started on the table: the allocator that finds a free voice or
// the weakest one a sound may take over, the per-priority voice lists with
// the sorted list of priorities in use, voice chains and their sound
// handles, the stops, stream reservations and channel ownership.
#include "audio_driver/audio_driver.h"
#include "sound/sound.h"
#include "sound/sound_support.h"

using mips::addr;
using mips::gpr;
using translated::records::AudioDriver;
using translated::records::ChannelOwners;
using translated::records::SoundHandleRecord;
using translated::records::SoundVoiceRecord;
using translated::records::VoiceLists;
namespace support = translated::support;
namespace sound = translated::sound;
using sound::put16;
using sound::put32;
using sound::put8;
using sound::u16_at;
using sound::u32_at;
using sound::u8_at;

namespace {

constexpr gpr failed = -1;
// A byte link out of range reads back as none, while level links and the lowest level are 16 bits
// wide, so their end marker no_level is compared separately from the priorities 0 to 255.
constexpr std::uint32_t none = VoiceLists::none, no_level = VoiceLists::no_level;

// Nodes are not allocated: node i of the free list and node i of the priority lists belong to
// voice i, so a link is just a voice number.
gpr free_node(std::uint32_t i) { return addr(VoiceLists::free_nodes + VoiceLists::node_size * i); }
gpr priority_node(std::uint32_t i) { return addr(VoiceLists::priority_nodes + VoiceLists::node_size * i); }
gpr list_head(std::uint32_t p) { return addr(VoiceLists::priority_heads + p); }
// Links of priority p in the sorted chain of priorities in use. They mean something only while
// list p holds a voice, since func_80089E08 writes both when the list gets its first one.
gpr level(std::uint32_t p) { return addr(VoiceLists::level_links + VoiceLists::node_size * p); }
gpr kind_count(std::uint32_t effect) { return addr(effect != 0 ? VoiceLists::effects_in_use : VoiceLists::music_in_use); }

std::uint32_t lowest(std::uint8_t* rdram) { return u16_at(rdram, addr(VoiceLists::lowest_level)); }
std::uint32_t higher(std::uint8_t* rdram, std::uint32_t p) { return u16_at(rdram, level(p) + VoiceLists::level_higher); }

// A voice index out of a list; lists name voices 0..31 or none.
std::uint32_t linked(std::uint8_t* rdram, gpr at) {
    // An out-of-range byte becomes none here, so a bad link ends a walk instead of indexing past
    // the voice records.
    const std::uint32_t i = u8_at(rdram, at);
    return i < SoundVoiceRecord::slots ? i : none;
}

// Calls fn on each voice of priority list p, from its head.
template <typename Fn>
void each_in_list(std::uint8_t* rdram, std::uint32_t p, Fn fn) {
    // A list can hold each voice once, so the bound of slots steps changes nothing in a sound list
    // and ends a walk over links that loop.
    std::uint32_t steps = 0;
    for (std::uint32_t i = linked(rdram, list_head(p)); i != none && steps < SoundVoiceRecord::slots; ++steps) {
        fn(i);
        // The link is read after fn has run, so fn must not unlink voice i or move it to another
        // list.
        i = linked(rdram, priority_node(i) + VoiceLists::node_next);
    }
}

bool paused(std::uint8_t* rdram, std::uint32_t i) { return u8_at(rdram, sound::voice_record(i) + SoundVoiceRecord::paused) != 0; }
// Exactly 1 in the effect byte means an effect; other values count as music. The in-use counts are
// lowered by this byte, so it has to match the kind the voice was counted under.
std::uint32_t kind_of(std::uint8_t* rdram, std::uint32_t i) {
    return u8_at(rdram, sound::voice_record(i) + SoundVoiceRecord::effect) == 1 ? 1 : 0;
}
std::uint32_t age(std::uint8_t* rdram, std::uint32_t i) { return u32_at(rdram, sound::voice_record(i) + SoundVoiceRecord::age_score); }
// True from the set-up in func_8008D144 until the start flag is cleared; the allocator passes over
// such a voice.
bool starting(std::uint8_t* rdram, std::uint32_t i) {
    return (u32_at(rdram, sound::voice_record(i) + SoundVoiceRecord::flags) & SoundVoiceRecord::flag_start_pending) != 0;
}

// The count is one byte with no floor, so each call must pair with one earlier increase in
// func_80089FE4.
void lower_count(std::uint8_t* rdram, std::uint32_t effect) {
    put8(rdram, kind_count(effect), u8_at(rdram, kind_count(effect)) - 1);
}

// The handle record a voice names, 0 when it names none of the pool.
gpr handle_record_of(std::uint8_t* rdram, gpr v) {
    const std::uint32_t r = u32_at(rdram, v + SoundVoiceRecord::handle_record);
    // Unsigned subtraction lets one comparison cover both ends of the pool: an address below it
    // wraps to a huge offset. The remainder test then refuses an address inside a record.
    const std::uint32_t offset = r - SoundHandleRecord::pool;
    if (offset >= SoundHandleRecord::size * SoundHandleRecord::count || offset % SoundHandleRecord::size != 0) return 0;
    return mips::sx32(r);
}

// The handle record in use with number h, 0 for none.
gpr find_handle(std::uint8_t* rdram, std::uint32_t h) {
    // func_80089C30 keeps this list in rising order of number, so the search can stop at the first
    // larger one. With 3, 7 and 9 in use, looking for 5 ends at 7.
    std::uint32_t steps = 0;
    for (std::uint32_t r = u32_at(rdram, addr(SoundHandleRecord::in_use_list)); r != 0 && steps <= SoundHandleRecord::count;
         r = u32_at(rdram, addr(r) + SoundHandleRecord::next), ++steps) {
        const std::uint32_t number = u32_at(rdram, addr(r) + SoundHandleRecord::number);
        if (number == h) return addr(r);
        if (number > h) break;
    }
    return 0;
}

gpr voice_arg(RegisterContext* ctx, const char* routine) {
    const gpr v = ctx->r[mips::a0];
    sound::voice_slot(routine, v);
    return v;
}

// A voice stopped at once: out of its chain, freed, its synthesizer voice
// released.
void stop_voice(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t i) {
    // Order matters: func_80089AD0 gives up on a voice whose voice_id is -1, and func_8008A52C
    // writes that -1. Freeing first would leave the voice in its chain and its handle in use.
    const gpr v = sound::voice_record(i);
    support::call(rdram, ctx, func_80089AD0, {v});
    put32(rdram, v + SoundVoiceRecord::age_score, 0);
    put32(rdram, v + SoundVoiceRecord::flags, u32_at(rdram, v + SoundVoiceRecord::flags) & ~3u);
    support::call(rdram, ctx, func_8008A52C, {v});
}

}  // namespace

// Starts sound id on a voice and returns its handle or its voice_id, or -1 on failure. Failures
// come before the voice record is touched; once func_80089FE4 has handed out a voice, it is off
// the free list and counted, so the set-up runs through to the end.
void func_8008D144(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008D144");
    // Three values share this word: the sound id in the upper half, then the priority, then the
    // number of voices the sound may hold. 0x00125003 gives id 0x12, priority 0x50 and at most 3
    // voices.
    const std::uint32_t packed = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t requested = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    // Bit 7 selects effect or music and the low seven bits are the note: 0xBC is an effect on note
    // 60, 0x3C is music on the same note.
    const std::uint32_t note_byte = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    const std::uint32_t volume = mips::lo32(ctx->r[mips::a3]);
    const std::uint32_t pan = mips::lo32(support::stack_arg(rdram, ctx, 0));
    const std::uint32_t channel = mips::lo32(support::stack_arg(rdram, ctx, 1));
    const std::uint32_t player = mips::lo32(support::stack_arg(rdram, ctx, 2));
    const std::uint32_t entry = mips::lo32(support::stack_arg(rdram, ctx, 3)) & 0xFFFF;
    const std::uint32_t category = mips::lo32(support::stack_arg(rdram, ctx, 4));
    const std::uint32_t handle_flag = mips::lo32(support::stack_arg(rdram, ctx, 5));
    const std::uint32_t start_argument = mips::lo32(support::stack_arg(rdram, ctx, 6));
    support::Frame frame(rdram, ctx, 40, 36);
    const std::uint32_t id = packed >> 16, priority = (packed >> 8) & 0xFF;
    // Looked up before a voice is taken, so an unknown id leaves the lists and counts as they
    // were.
    const gpr macro = support::call(rdram, ctx, func_800894F8, {id});
    if (macro == 0) {
        ctx->r[mips::v0] = failed;
        return;
    }
    const gpr taken = support::call(rdram, ctx, func_80089FE4, {priority, packed & 0xFF, requested, (note_byte >> 7) & 1});
    if (taken == failed) {
        ctx->r[mips::v0] = failed;
        return;
    }
    const std::uint32_t i = mips::lo32(taken);
    const gpr v = sound::voice_record(i);
    // A taken-over voice still carries its old chain links, handle and voice_id, and the call
    // needs them to detach it. It must run before the fields below are overwritten.
    support::call(rdram, ctx, func_80089AD0, {v});
    // Of the old flags only the key-on bit survives. The start-pending bit shields the voice from
    // takeover until it is cleared.
    std::uint32_t flags = (u32_at(rdram, v + SoundVoiceRecord::flags) & SoundVoiceRecord::flag_key_on) |
                          SoundVoiceRecord::flag_start_pending;
    if (support::call(rdram, ctx, func_80081554, {i}) != 0) flags |= SoundVoiceRecord::flag_was_sounding;
    put32(rdram, v + SoundVoiceRecord::flags, flags);
    put32(rdram, v + SoundVoiceRecord::wait_deadline, 0);
    const std::uint32_t note = note_byte & 0x7F;
    if (note_byte & 0x80) {
        // The allocator has already used the old effect byte to lower the right count, so the new
        // kind may be stored now.
        put8(rdram, v + SoundVoiceRecord::effect, 1);
        support::call(rdram, ctx, func_80087654, {i, ChannelOwners::none});
        // An effect has no music channel, so its own voice number stands in as the channel and
        // 0xFF as the player.
        put8(rdram, v + SoundVoiceRecord::requested_channel, i);
        put8(rdram, v + SoundVoiceRecord::requested_player, 0xFF);
    } else {
        put8(rdram, v + SoundVoiceRecord::effect, 0);
        put8(rdram, v + SoundVoiceRecord::requested_channel, channel);
        put8(rdram, v + SoundVoiceRecord::requested_player, player);
    }
    // The allocator takes the lowest score first, so a fresh voice starts high and stop_voice sets
    // 0.
    put32(rdram, v + SoundVoiceRecord::age_score, 0x75300000);
    put16(rdram, v + SoundVoiceRecord::sound_id, id);
    put16(rdram, v + SoundVoiceRecord::requested_sound_id, requested);
    put16(rdram, v + SoundVoiceRecord::age_rate, 8);
    put32(rdram, v + SoundVoiceRecord::macro, mips::lo32(macro));
    put8(rdram, v + SoundVoiceRecord::fine_tune, 0);
    // Entries are 8 bytes each: entry 3 starts 24 bytes into the macro.
    put32(rdram, v + SoundVoiceRecord::macro_position, mips::lo32(macro) + 8 * entry);
    put16(rdram, v + SoundVoiceRecord::requested_note, note);
    put16(rdram, v + SoundVoiceRecord::current_note, note);
    put8(rdram, v + SoundVoiceRecord::start_volume, volume);
    put8(rdram, v + SoundVoiceRecord::start_pan, pan);
    // Links of -1 on both sides make this a chain of one, the case in which func_80089AD0 gives
    // the handle back.
    put32(rdram, v + SoundVoiceRecord::next_voice, 0xFFFFFFFFu);
    put32(rdram, v + SoundVoiceRecord::previous_voice, 0xFFFFFFFFu);
    // No handle until one is issued: a voice heading its chain without one
    // must not hand a foreign record back when it leaves.
    put32(rdram, v + SoundVoiceRecord::handle_record, 0);
    put32(rdram, v + SoundVoiceRecord::call_base, 0);
    put8(rdram, v + SoundVoiceRecord::requested_category, category);
    put8(rdram, v + SoundVoiceRecord::start_argument, start_argument);
    // The slot sits in the low byte, so chain links, which are voice ids, lead straight to a
    // record. Id 0x12, note 0x3C and slot 5 give 0x00123C05.
    const std::uint32_t voice_id = (id << 16) | (note << 8) | i;
    put32(rdram, v + SoundVoiceRecord::voice_id, voice_id);
    // A taken-over voice is still linked under its old priority here. The call moves it with the
    // help of the old priority byte, which therefore was left alone above.
    support::call(rdram, ctx, func_80089E08, {v, priority});
    // func_80089C30 copies voice_id into the handle record, so it has to come after voice_id is
    // stored.
    ctx->r[mips::v0] = handle_flag != 0 ? support::call(rdram, ctx, func_80089C30, {v}) : mips::sx32(voice_id);
}

// Picks a voice for priority p, kind k and sound s, which may hold n voices. It first tries a
// voice of the same sound if n is reached, then a free voice, then the weakest one at priority p
// or below. The result is a slot or -1. The counts are updated here, but a taken-over voice keeps
// its chain and priority list for the caller to sort out.
void func_80089FE4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089FE4");
    const std::uint32_t p = mips::lo32(ctx->r[mips::a0]) & 0xFF, n = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const std::uint32_t s = mips::lo32(ctx->r[mips::a2]) & 0xFFFF, k = mips::lo32(ctx->r[mips::a3]) != 0 ? 1 : 0;
    ctx->r[mips::v0] = failed;
    if (u8_at(rdram, addr(AudioDriver::allocation_block)) != 0) return;
    const std::uint32_t used = u8_at(rdram, kind_count(k));
    const std::uint32_t limit = u8_at(rdram, addr(k ? AudioDriver::effect_voice_limit : AudioDriver::music_voice_limit));
    // A kind is full only if its limit is also below the total. With 24 voices and a music limit
    // of 16, the 17th music voice must replace music; with a limit of 24 it may replace either
    // kind.
    const bool kind_full = used >= limit && limit < sound::voices_in_use(rdram);
    const auto candidate = [&](std::uint32_t i) { return !paused(rdram, i) && (!kind_full || kind_of(rdram, i) == k) && !starting(rdram, i); };
    // The weakest candidate of the first level from the lowest up to p that
    // has one; the levels are visited through `visit` for counting too.
    std::uint32_t chosen = none;
    // An n at or above the kind's limit skips the count. The limit is a byte, so the 255 passed by
    // func_8008A6F0 skips it in every case.
    if (n < limit) {
        std::uint32_t count = 0;
        std::uint32_t q = lowest(rdram), steps = 0;
        // Leaves the loop after the first level that yields a candidate. By then q has moved on
        // one level, so the next loop goes on counting without visiting a voice twice.
        for (; q != no_level && q <= p && chosen == none && steps < 256; q = higher(rdram, q), ++steps) {
            each_in_list(rdram, q, [&](std::uint32_t i) {
                if (paused(rdram, i) || u16_at(rdram, sound::voice_record(i) + SoundVoiceRecord::requested_sound_id) != s) return;
                // Voices that are starting or of the other kind count towards n although they
                // cannot be chosen; paused ones do not count.
                ++count;
                if (candidate(i) && (chosen == none || age(rdram, i) < age(rdram, chosen))) chosen = i;
            });
        }
        // Levels above p only add to the count, since their voices cannot be taken, and the walk
        // stops once n is reached.
        for (; q != no_level && count < n && steps < 256; q = higher(rdram, q), ++steps) {
            each_in_list(rdram, q, [&](std::uint32_t i) {
                if (!paused(rdram, i) && u16_at(rdram, sound::voice_record(i) + SoundVoiceRecord::requested_sound_id) == s) ++count;
            });
        }
        // Below n the choice is dropped and the general search decides. At n the sound replaces
        // one of its own voices or is refused: with n = 2 and voices at 0x50 and 0x60, a request
        // at 0x58 takes the first, while one at 0x40 fails.
        if (count < n) chosen = none;
        else if (chosen == none) return;
    }
    // Freed voices join at the tail, so the head is the one that has been free longest.
    if (chosen == none && !kind_full && linked(rdram, addr(VoiceLists::free_head)) != none) {
        chosen = linked(rdram, addr(VoiceLists::free_head));
    }
    if (chosen == none) {
        if (p < lowest(rdram)) return;
        std::uint32_t steps = 0;
        for (std::uint32_t q = lowest(rdram); q != no_level && q <= p && chosen == none && steps < 256; q = higher(rdram, q), ++steps) {
            each_in_list(rdram, q, [&](std::uint32_t i) {
                // The strict comparison keeps the first of equal scores, the one nearer the list's
                // head.
                if (candidate(i) && (chosen == none || age(rdram, i) < age(rdram, chosen))) chosen = i;
            });
        }
        if (chosen == none) return;
        if (u8_at(rdram, sound::voice_record(chosen) + SoundVoiceRecord::priority) > p) return;
    }
    const gpr node = free_node(chosen);
    // The linked mark tells a free voice from one being taken over. Only a free voice has to leave
    // the free list, and only a taken-over voice is still in a count.
    if (u16_at(rdram, node + VoiceLists::node_linked) == 1) {
        const std::uint32_t previous = linked(rdram, node + VoiceLists::node_previous);
        const std::uint32_t next = linked(rdram, node + VoiceLists::node_next);
        if (previous != none) put8(rdram, free_node(previous) + VoiceLists::node_next, next);
        else put8(rdram, addr(VoiceLists::free_head), next);
        if (next != none) put8(rdram, free_node(next) + VoiceLists::node_previous, previous);
        else put8(rdram, addr(VoiceLists::free_tail), previous);
        put16(rdram, node + VoiceLists::node_linked, 0);
    } else {
        // Uses the old kind, still in the record. Together with the increase below, music replaced
        // by an effect moves one from the music count to the effects count, and a takeover within
        // one kind changes nothing.
        lower_count(rdram, kind_of(rdram, chosen));
    }
    put8(rdram, kind_count(k), u8_at(rdram, kind_count(k)) + 1);
    ctx->r[mips::v0] = chosen;
}

// Puts the voice at the head of priority list p and adds p to the sorted chain of levels if the
// list was empty. A voice already in list p keeps its place.
void func_80089E08(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089E08");
    const gpr v = voice_arg(ctx, "func_80089E08");
    const std::uint32_t p = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const std::uint32_t i = sound::voice_slot("func_80089E08", v);
    support::Frame frame(rdram, ctx, 24, 20);
    const gpr node = priority_node(i);
    if (u16_at(rdram, node + VoiceLists::node_linked) == 1) {
        if (u8_at(rdram, v + SoundVoiceRecord::priority) == p) return;
        // The removal finds the old list through the priority byte, so that byte is written only
        // at the end of this routine.
        support::call(rdram, ctx, func_80089D00, {v});
    }
    const std::uint32_t head = linked(rdram, list_head(p));
    put8(rdram, node + VoiceLists::node_previous, none);
    put16(rdram, node + VoiceLists::node_linked, 1);
    put8(rdram, node + VoiceLists::node_next, head);
    // An empty list means p is not in the level chain, because func_80089D00 takes a level out
    // with its last voice. That also rules out p being equal to low below.
    if (head == none) {
        const std::uint32_t low = lowest(rdram);
        if (low == no_level) {
            put16(rdram, level(p) + VoiceLists::level_higher, no_level);
            put16(rdram, level(p) + VoiceLists::level_lower, no_level);
            put16(rdram, addr(VoiceLists::lowest_level), p);
        } else if (p < low) {
            put16(rdram, level(p) + VoiceLists::level_higher, low);
            put16(rdram, level(p) + VoiceLists::level_lower, no_level);
            put16(rdram, level(low) + VoiceLists::level_lower, p);
            put16(rdram, addr(VoiceLists::lowest_level), p);
        } else {
            // Stops at the last level below p. With 0x20 and 0x60 in use and p = 0x40, q stays at
            // 0x20, up is 0x60, and the chain becomes 0x20, 0x40, 0x60. An up of no_level appends
            // p at the top.
            std::uint32_t q = low, steps = 0;
            while (higher(rdram, q) != no_level && higher(rdram, q) < p && steps++ < 256) q = higher(rdram, q);
            const std::uint32_t up = higher(rdram, q);
            put16(rdram, level(p) + VoiceLists::level_higher, up);
            put16(rdram, level(p) + VoiceLists::level_lower, q);
            if (up != no_level) put16(rdram, level(up) + VoiceLists::level_lower, p);
            put16(rdram, level(q) + VoiceLists::level_higher, p);
        }
    } else {
        put8(rdram, priority_node(head) + VoiceLists::node_previous, i);
    }
    put8(rdram, list_head(p), i);
    put8(rdram, v + SoundVoiceRecord::priority, p);
}

// Takes the voice out of its priority list, and does nothing if it is in none. The priority byte
// must still name the list the voice was linked into.
void func_80089D00(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089D00");
    const gpr v = voice_arg(ctx, "func_80089D00");
    const std::uint32_t i = sound::voice_slot("func_80089D00", v);
    const gpr node = priority_node(i);
    if (u16_at(rdram, node + VoiceLists::node_linked) != 1) return;
    const std::uint32_t p = u8_at(rdram, v + SoundVoiceRecord::priority);
    const std::uint32_t previous = linked(rdram, node + VoiceLists::node_previous);
    const std::uint32_t next = linked(rdram, node + VoiceLists::node_next);
    if (previous != none) put8(rdram, priority_node(previous) + VoiceLists::node_next, next);
    else put8(rdram, list_head(p), next);
    if (next != none) put8(rdram, priority_node(next) + VoiceLists::node_previous, previous);
    // With the last voice gone the level leaves the chain too, so that walks meet only levels with
    // voices. If it was the lowest, the next one up takes over, or no_level when none is left.
    if (linked(rdram, list_head(p)) == none) {
        const std::uint32_t down = u16_at(rdram, level(p) + VoiceLists::level_lower), up = higher(rdram, p);
        if (down != no_level) put16(rdram, level(down) + VoiceLists::level_higher, up);
        if (up != no_level) put16(rdram, level(up) + VoiceLists::level_lower, down);
        if (lowest(rdram) == p) put16(rdram, addr(VoiceLists::lowest_level), up);
    }
    put16(rdram, node + VoiceLists::node_linked, 0);
}

// Returns a voice to the free list's tail. It does not touch the sound's chain or handle, so
// func_80089AD0 has to run first where the voice belongs to one.
void func_8008A52C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008A52C");
    const gpr v = voice_arg(ctx, "func_8008A52C");
    const std::uint32_t i = sound::voice_slot("func_8008A52C", v);
    support::Frame frame(rdram, ctx, 24, 20);
    // Must come before the priority is zeroed below, or the removal would work on list 0.
    support::call(rdram, ctx, func_80089D00, {v});
    put32(rdram, v + SoundVoiceRecord::macro, 0);
    put8(rdram, v + SoundVoiceRecord::priority, 0);
    const gpr node = free_node(i);
    // A voice that is already free is not linked again, and its kind's count is not lowered a
    // second time.
    if (u16_at(rdram, node + VoiceLists::node_linked) != 1) {
        const std::uint32_t tail = linked(rdram, addr(VoiceLists::free_tail));
        put8(rdram, node + VoiceLists::node_previous, tail);
        put8(rdram, node + VoiceLists::node_next, none);
        if (tail != none) put8(rdram, free_node(tail) + VoiceLists::node_next, i);
        else put8(rdram, addr(VoiceLists::free_head), i);
        put8(rdram, addr(VoiceLists::free_tail), i);
        put16(rdram, node + VoiceLists::node_linked, 1);
        lower_count(rdram, kind_of(rdram, i));
    }
    // Marks the voice as holding no sound, which makes a later func_80089AD0 stop after its
    // channel step.
    put32(rdram, v + SoundVoiceRecord::voice_id, 0xFFFFFFFFu);
}

// Detaches a voice from its sound. In a chain A, B, C, removing A moves the handle to B, removing
// B links A to C, and removing the only voice left frees the handle.
void func_80089AD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089AD0");
    const gpr v = voice_arg(ctx, "func_80089AD0");
    support::Frame frame(rdram, ctx, 24, 20);
    // Runs before the voice_id test, so channel ownership is given up even by a voice that holds
    // no sound.
    support::call(rdram, ctx, func_8008D3F0, {v});
    if (sound::s32_at(rdram, v + SoundVoiceRecord::voice_id) == -1) return;
    const std::int32_t next = sound::s32_at(rdram, v + SoundVoiceRecord::next_voice);
    const std::int32_t previous = sound::s32_at(rdram, v + SoundVoiceRecord::previous_voice);
    // The low byte of a voice id is its slot; it is used only after the full link has been
    // compared with -1.
    const std::uint32_t next_slot = static_cast<std::uint32_t>(next) & 0xFF;
    const std::uint32_t previous_slot = static_cast<std::uint32_t>(previous) & 0xFF;
    const gpr record = handle_record_of(rdram, v);
    if (previous == -1 && next == -1) {
        // The sound's last voice: its handle goes back to the pool.
        if (record != 0) {
            const std::uint32_t before = u32_at(rdram, record + SoundHandleRecord::previous);
            const std::uint32_t after = u32_at(rdram, record + SoundHandleRecord::next);
            // A record without a predecessor heads the in-use list, so the list head must change
            // instead. The record is then pushed on the front of the free list.
            if (before != 0) put32(rdram, addr(before) + SoundHandleRecord::next, after);
            else put32(rdram, addr(SoundHandleRecord::in_use_list), after);
            if (after != 0) put32(rdram, addr(after) + SoundHandleRecord::previous, before);
            const std::uint32_t free = u32_at(rdram, addr(SoundHandleRecord::free_list));
            put32(rdram, record + SoundHandleRecord::next, free);
            put32(rdram, record + SoundHandleRecord::previous, 0);
            if (free != 0) put32(rdram, addr(free) + SoundHandleRecord::previous, mips::lo32(record));
            put32(rdram, addr(SoundHandleRecord::free_list), mips::lo32(record));
        }
        // Cleared so that a second call for this voice cannot put the same record on the free list
        // twice.
        put32(rdram, v + SoundVoiceRecord::handle_record, 0);
    } else if (previous == -1) {
        if (next_slot >= SoundVoiceRecord::slots) return;
        const gpr n = sound::voice_record(next_slot);
        // The handle must name a voice still in the chain, since func_8008AA04 and func_8008A7B0
        // start from first_voice. The next voice becomes the head and carries the record from here
        // on.
        if (record != 0) put32(rdram, record + SoundHandleRecord::first_voice, static_cast<std::uint32_t>(next));
        put32(rdram, n + SoundVoiceRecord::previous_voice, 0xFFFFFFFFu);
        put32(rdram, n + SoundVoiceRecord::handle_record, mips::lo32(record));
        put32(rdram, v + SoundVoiceRecord::handle_record, 0);
    } else {
        if (previous_slot >= SoundVoiceRecord::slots) return;
        put32(rdram, sound::voice_record(previous_slot) + SoundVoiceRecord::next_voice, static_cast<std::uint32_t>(next));
        if (next != -1 && next_slot < SoundVoiceRecord::slots)
            put32(rdram, sound::voice_record(next_slot) + SoundVoiceRecord::previous_voice, static_cast<std::uint32_t>(previous));
    }
}

// Issues a handle for the voice and returns its number, or -1 when the pool has no free record.
// The voice must already have its voice_id.
void func_80089C30(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089C30");
    const gpr v = voice_arg(ctx, "func_80089C30");
    std::uint32_t h = u32_at(rdram, addr(SoundHandleRecord::next_number));
    // 0xFFFFFFFF means failure to callers, so it is not issued: after 0xFFFFFFFE the numbers go on
    // from 0.
    if (h == 0xFFFFFFFFu) h = 0;
    put32(rdram, addr(SoundHandleRecord::next_number), h + 1 == 0xFFFFFFFFu ? 0 : h + 1);
    // A number still in use after the numbers wrapped is skipped.
    for (std::uint32_t tries = 0; tries <= SoundHandleRecord::count && find_handle(rdram, h) != 0; ++tries) {
        h = h + 1 == 0xFFFFFFFFu ? 0 : h + 1;
    }
    const std::uint32_t record = u32_at(rdram, addr(SoundHandleRecord::free_list));
    if (record == 0) {
        ctx->r[mips::v0] = failed;
        return;
    }
    const gpr r = addr(record);
    const std::uint32_t rest = u32_at(rdram, r + SoundHandleRecord::next);
    put32(rdram, addr(SoundHandleRecord::free_list), rest);
    if (rest != 0) put32(rdram, addr(rest) + SoundHandleRecord::previous, 0);
    std::uint32_t before = 0, after = u32_at(rdram, addr(SoundHandleRecord::in_use_list));
    // Finds the place that keeps numbers rising, which find_handle relies on. After a wrap a small
    // number goes in near the front, not at the end.
    for (std::uint32_t steps = 0; after != 0 && u32_at(rdram, addr(after) + SoundHandleRecord::number) < h &&
                                  steps <= SoundHandleRecord::count; ++steps) {
        before = after;
        after = u32_at(rdram, addr(after) + SoundHandleRecord::next);
    }
    put32(rdram, r + SoundHandleRecord::previous, before);
    put32(rdram, r + SoundHandleRecord::next, after);
    if (before != 0) put32(rdram, addr(before) + SoundHandleRecord::next, record);
    else put32(rdram, addr(SoundHandleRecord::in_use_list), record);
    if (after != 0) put32(rdram, addr(after) + SoundHandleRecord::previous, record);
    put32(rdram, r + SoundHandleRecord::number, h);
    put32(rdram, r + SoundHandleRecord::first_voice, u32_at(rdram, v + SoundVoiceRecord::voice_id));
    put32(rdram, v + SoundVoiceRecord::handle_record, record);
    ctx->r[mips::v0] = mips::sx32(h);
}

// Turns a handle into the voice_id of its chain's first voice, or -1 if the handle is not in use.
void func_8008AA04(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008AA04");
    const std::uint32_t h = mips::lo32(ctx->r[mips::a0]);
    const gpr r = h == 0xFFFFFFFFu ? 0 : find_handle(rdram, h);
    ctx->r[mips::v0] = r == 0 ? failed : mips::lw(rdram, r + SoundHandleRecord::first_voice);
}

// Stops each voice of the sound behind a handle. Returns 0 once at least one voice was reached,
// and -1 for an unknown handle or before the driver is initialised.
void func_8008A7B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008A7B0");
    const std::uint32_t h = mips::lo32(ctx->r[mips::a0]);
    ctx->r[mips::v0] = failed;
    if (u8_at(rdram, addr(AudioDriver::initialised)) == 0 || h == 0xFFFFFFFFu) return;
    const gpr r = find_handle(rdram, h);
    if (r == 0) return;
    support::Frame frame(rdram, ctx, 32, 28);
    gpr result = failed;
    std::int32_t id = sound::s32_at(rdram, r + SoundHandleRecord::first_voice);
    for (std::uint32_t steps = 0; id != -1 && steps < SoundVoiceRecord::slots; ++steps) {
        const std::int32_t slot = sound::slot_of_voice_id(rdram, id);
        if (slot < 0) break;
        const gpr v = sound::voice_record(static_cast<std::uint32_t>(slot));
        // Read before the stop, while the record still describes this sound.
        const std::int32_t next = sound::s32_at(rdram, v + SoundVoiceRecord::next_voice);
        if (u32_at(rdram, v + SoundVoiceRecord::macro) != 0) stop_voice(rdram, ctx, static_cast<std::uint32_t>(slot));
        support::call(rdram, ctx, func_800817D8, {static_cast<std::uint32_t>(slot)});
        result = 0;
        id = next;
    }
    ctx->r[mips::v0] = result;
}

// Stops the voices in use; a nonzero argument spares running effects. A voice reserved by
// func_8008A6F0 has macro 0, so it is not freed here and stays reserved.
void func_8008A8E4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008A8E4");
    const bool music_only = mips::lo32(ctx->r[mips::a0]) != 0;
    const std::uint32_t count = sound::voices_in_use(rdram);
    if (count == 0) return;
    support::Frame frame(rdram, ctx, 32, 28);
    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr v = sound::voice_record(i);
        if (u32_at(rdram, v + SoundVoiceRecord::macro) != 0) {
            if (music_only && kind_of(rdram, i) != 0) continue;
            stop_voice(rdram, ctx, i);
            put32(rdram, v + SoundVoiceRecord::macro, 0);
            put32(rdram, v + SoundVoiceRecord::flags, u32_at(rdram, v + SoundVoiceRecord::flags) & ~3u);
        }
        support::call(rdram, ctx, func_800817D8, {i});
    }
}

// Reserves a voice, counted as an effect, and returns its slot or -1. It goes through the normal
// allocator, so it may take over a sound at priority p or below. func_8008AA60 gives it back.
void func_8008A6F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008A6F0");
    const gpr p = ctx->r[mips::a0];
    support::Frame frame(rdram, ctx, 32, 28);
    const gpr taken = support::call(rdram, ctx, func_80089FE4, {p, 255, 0xFFFF, 1});
    if (taken == failed) {
        ctx->r[mips::v0] = failed;
        return;
    }
    const std::uint32_t i = mips::lo32(taken);
    const gpr v = sound::voice_record(i);
    // Paused keeps the allocator from choosing this voice for takeover, and the effect byte must
    // match the kind it was counted under, so that the release lowers the same count.
    put8(rdram, v + SoundVoiceRecord::paused, 1);
    put8(rdram, v + SoundVoiceRecord::effect, 1);
    // Detaches whatever sound the voice had, which works only while the old voice_id is in place;
    // the next line replaces it.
    support::call(rdram, ctx, func_80089AD0, {v});
    // Slot 5 gives 0xFFFFFF05: the low byte still names the slot, and with slots up to 31 the
    // value cannot be the -1 of an unused voice.
    put32(rdram, v + SoundVoiceRecord::voice_id, i | 0xFFFFFF00u);
    if (support::call(rdram, ctx, func_80081554, {i}) != 0) support::call(rdram, ctx, func_80081790, {i});
    put32(rdram, v + SoundVoiceRecord::macro, 0);
    support::call(rdram, ctx, func_80089E08, {v, p});
    ctx->r[mips::v0] = i;
}

void func_8008AA60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008AA60");
    const std::uint32_t i = mips::lo32(ctx->r[mips::a0]);
    // Also covers a caller that hands back the -1 of a failed reservation, which is far above the
    // last slot when read as unsigned.
    if (i >= SoundVoiceRecord::slots) return;
    support::Frame frame(rdram, ctx, 24, 20);
    const gpr v = sound::voice_record(i);
    if (support::call(rdram, ctx, func_80081554, {i}) != 0) support::call(rdram, ctx, func_80081790, {i});
    put32(rdram, v + SoundVoiceRecord::voice_id, i);
    // The effect byte is still 1 from the reservation, so this lowers the effects count that the
    // reservation raised.
    support::call(rdram, ctx, func_8008A52C, {v});
    put8(rdram, v + SoundVoiceRecord::paused, 0);
}


void func_8008D46C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008D46C");
    const gpr v = voice_arg(ctx, "func_8008D46C");
    const gpr entry = sound::channel_owner_entry(rdram, v);
    // The entry records which synthesizer voice owns the channel now, replacing an earlier owner;
    // func_8008D3F0 compares against it later. With no entry for the voice nothing is written.
    if (entry != 0) put8(rdram, entry, u8_at(rdram, v + SoundVoiceRecord::synth_voice));
}

void func_8008D3F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008D3F0");
    const gpr v = voice_arg(ctx, "func_8008D3F0");
    const gpr entry = sound::channel_owner_entry(rdram, v);
    // Only the current owner clears the entry. If another voice has claimed the channel since, its
    // claim stays.
    if (entry != 0 && u8_at(rdram, entry) == u8_at(rdram, v + SoundVoiceRecord::synth_voice))
        put8(rdram, entry, ChannelOwners::none);
}

// Resets the allocator: the voices in use form one free list in rising order, no priority is in
// use and both counts are zero. With 4 voices the list runs 0, 1, 2, 3.
void func_8008A5FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008A5FC");
    (void)ctx;
    const std::uint32_t count = sound::voices_in_use(rdram);
    for (std::uint32_t i = 0; i < count; ++i) {
        put8(rdram, free_node(i) + VoiceLists::node_previous, i == 0 ? none : i - 1);
        put8(rdram, free_node(i) + VoiceLists::node_next, i + 1 == count ? none : i + 1);
        put16(rdram, free_node(i) + VoiceLists::node_linked, 1);
        put16(rdram, priority_node(i) + VoiceLists::node_linked, 0);
    }
    // With no voices the list is empty, not headed by a voice that is not there.
    put8(rdram, addr(VoiceLists::free_head), count == 0 ? none : 0);
    put8(rdram, addr(VoiceLists::free_tail), count == 0 ? none : count - 1);
    for (std::uint32_t p = 0; p < 256; ++p) put8(rdram, list_head(p), none);
    // The level links need no reset, because func_80089E08 writes both links of a level when it
    // enters the chain.
    put16(rdram, addr(VoiceLists::lowest_level), no_level);
    put8(rdram, addr(VoiceLists::music_in_use), 0);
    put8(rdram, addr(VoiceLists::effects_in_use), 0);
}

// Puts the handle records on the free list in pool order and restarts the numbers at 0. Handle
// links are addresses with 0 as the end, unlike the voice lists, which use voice numbers.
void func_8008A9B0(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_8008A9B0");
    put32(rdram, addr(SoundHandleRecord::next_number), 0);
    put32(rdram, addr(SoundHandleRecord::in_use_list), 0);
    for (std::uint32_t k = 0; k < SoundHandleRecord::count; ++k) {
        const std::uint32_t r = SoundHandleRecord::pool + SoundHandleRecord::size * k;
        put32(rdram, addr(r) + SoundHandleRecord::next, k + 1 == SoundHandleRecord::count ? 0 : r + SoundHandleRecord::size);
        put32(rdram, addr(r) + SoundHandleRecord::previous, k == 0 ? 0 : r - SoundHandleRecord::size);
    }
    put32(rdram, addr(SoundHandleRecord::free_list), SoundHandleRecord::pool);
}
