// The sequencer: once per sequencer tick every active player applies its
// tempo map, starts the patterns its track lists reach, plays the events of
// the note, bend and modulation streams that are due, releases notes whose
// time has run out, takes back the nodes of released notes whose voices
// have ended, and frees itself when nothing is left to play.
#include "music/music.h"
#include "music/music_support.h"
#include "records/sound.h"
#include "sound/sound.h"
#include "sound/sound_api.h"
#include "sound/sound_handles.h"
#include "sound/sound_mix.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::music;
namespace support = translated::support;
using P = MusicPlayer;
using S = PatternStream;

namespace {

// Sequences come from game data and mods; a list whose entries are all due
// at once would keep one update going for as long as RDRAM lasts. What one
// track or stream does in an update is bounded, and the rest waits.
constexpr std::uint32_t entries_per_update = 32;
// The count covers end marks, no-operation events and controllers as well as notes, because
// note_stream and control_stream count turns of their loops.
constexpr std::uint32_t events_per_update = 128;

// Reads what func_8007D914 stored for this turn, so the routines that call this must run after the
// globals have been set to the player being worked on.
gpr current(std::uint8_t* rdram) { return addr(u32_at(rdram, addr(MusicGlobals::current_player))); }
std::uint32_t current_index(std::uint8_t* rdram) { return u32_at(rdram, addr(MusicGlobals::current_index)); }

// The player index comes from the globals and not from p, so p has to be the current player when
// this is called.
void tempo_changed(std::uint8_t* rdram, RegisterContext* ctx, gpr p, std::uint32_t tempo) {
    put32(rdram, p + P::tempo, tempo);
    support::call(rdram, ctx, func_80083EE0, {mips::sx32(tempo), current_index(rdram)});
}

// The tempo map's entries that are due on the tempo clock.
void apply_tempo_map(std::uint8_t* rdram, RegisterContext* ctx, gpr p, const char* routine) {
    // The loop lets several entries due in one update apply in order, so the last of them decides
    // the tempo. The end entry is not stepped over: the cursor stays on it and later updates stop
    // there again.
    for (;;) {
        const gpr entry = addr(u32_at(rdram, p + P::tempo_cursor));
        if (!data_at(routine, "tempo map entry outside RDRAM at", entry, TempoMapEntry::size, "the tempo stays"))
            return;
        const std::uint32_t time = u32_at(rdram, entry + TempoMapEntry::time);
        if (time == TempoMapEntry::end || !due(rdram, p, p + P::tempo_clock, time)) return;
        tempo_changed(rdram, ctx, p, u32_at(rdram, entry + TempoMapEntry::tempo));
        // The cursor moves on only after the entry has been used. An entry that is not yet due
        // leaves it alone and is looked at again in the next update.
        put32(rdram, p + P::tempo_cursor, mips::lo32(entry) + TempoMapEntry::size);
    }
}

// Channel c's instrument from program `program` of the map its kind uses.
void change_program(std::uint8_t* rdram, gpr p, std::uint32_t c, std::uint32_t program, const char* routine) {
    // A program from the note stream is masked to 7 bits before it gets here, but one from a track
    // list entry is a whole byte and can be too large, which would read past the map.
    if (program >= P::programs) {
        say(routine, "program change names a program above 127 at", mips::lo32(p) + P::instrument(c),
            "the channel keeps its instrument");
        return;
    }
    // The percussion channel has its own map and its own instrument table. Both lookups must use
    // the same choice, since an index from one map means nothing in the other table.
    const bool drums = c == P::percussion_channel;
    const std::uint32_t k = u8_at(rdram, p + (drums ? P::percussion_map : P::melodic_map) + program);
    // 0xFF in the map means the program has no instrument. The channel then keeps the one it had,
    // without a message.
    if (k == 0xFF) return;
    const gpr table = addr(u32_at(rdram, p + (drums ? P::percussion_table : P::melodic_table)));
    // The map gives an index, not an address: with k = 3 the word is read 3 *
    // InstrumentEntry::size bytes into the table.
    put32(rdram, p + P::instrument(c), u32_at(rdram, table + InstrumentEntry::size * k));
}

// The callee wants the player index between channel and value, an order that is easy to get wrong,
// so the controller changes in this file go through here.
void controller(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t number, std::uint32_t c, std::uint32_t value) {
    support::call(rdram, ctx, func_80088194, {number, c, current_index(rdram), value});
}

// Starts pattern `number` of the sequence on track t from the track list
// entry; false when the sequence does not hold the pattern.
bool start_pattern(std::uint8_t* rdram, RegisterContext* ctx, gpr p, std::uint32_t t, gpr entry) {
    // The checks come before the first write to the stream record, so a refused pattern leaves
    // whatever the track was playing as it was.
    constexpr const char* routine = "func_8007C5AC";
    constexpr const char* skipped = "the pattern is not played";
    const gpr header = addr(u32_at(rdram, p + P::sequence));
    const std::uint32_t number = u16_at(rdram, entry + TrackListEntry::pattern);
    // Offsets in the sequence data count from its header, not from the field that holds them.
    // Pattern 3, for example, has its offset 12 bytes into the pattern table.
    const gpr slot = header + u32_at(rdram, header + SequenceHeader::pattern_table) + 4 * number;
    if (!data_at(routine, "pattern table entry outside RDRAM at", slot, 4, skipped)) return false;
    const gpr pattern = header + u32_at(rdram, slot);
    // Makes sure the fixed fields and the first short note event can be read. Later events are
    // checked by note_stream as it reaches them.
    if (!data_at(routine, "pattern outside RDRAM at", pattern, Pattern::note_stream + NoteEvent::short_size, skipped))
        return false;
    // The channel map holds one byte per track, so the channel belongs to the track and is the
    // same for each pattern the track starts.
    const std::uint32_t channel = u8_at(rdram, header + u32_at(rdram, header + SequenceHeader::channel_map) + t);
    if (channel >= P::channels) {
        say(routine, "channel map names a channel above 15 for the pattern at", mips::lo32(pattern), skipped);
        return false;
    }
    const gpr s = p + P::pattern(t);
    const std::uint32_t bend = u32_at(rdram, pattern + Pattern::bend_stream);
    const std::uint32_t modulation = u32_at(rdram, pattern + Pattern::modulation_stream);
    // Event times in a pattern count from its own start, so the clock and the stream times below
    // must go back to zero together. A leftover time would hold back the new events or make them
    // due early.
    put32(rdram, s + S::clock + MusicClock::fraction, 0);
    put32(rdram, s + S::clock + MusicClock::ticks, 0);
    put32(rdram, s + S::note_time, 0);
    put32(rdram, s + S::note_cursor, mips::lo32(pattern) + Pattern::note_stream);
    // A cursor of zero means the stream is absent or over. An offset of zero therefore has to stay
    // zero and must not become the address of the header.
    put32(rdram, s + S::bend_cursor, bend != 0 ? mips::lo32(header) + bend : 0);
    put32(rdram, s + S::bend_time, 0);
    // The middle of the 14-bit bend range, which is sent as high 0x40 and low 0. Nothing is sent
    // here; the first increment of the stream is added to this value and the sum goes out.
    put16(rdram, s + S::bend_value, 0x2000);
    put32(rdram, s + S::modulation_cursor, modulation != 0 ? mips::lo32(header) + modulation : 0);
    put32(rdram, s + S::modulation_time, 0);
    put16(rdram, s + S::modulation_value, 0);
    put8(rdram, s + S::channel, channel);
    // Copied as a raw byte, but play_note reads it and the transpose as signed: 0xFF lowers by
    // one.
    put8(rdram, s + S::velocity_offset, u8_at(rdram, entry + TrackListEntry::velocity_offset));
    put8(rdram, s + S::transpose, u8_at(rdram, entry + TrackListEntry::transpose));
    put8(rdram, s + S::track, t);
    const std::uint32_t program = u8_at(rdram, entry + TrackListEntry::program);
    // The instrument is set while the track lists are read, before func_8007BC78 plays notes in
    // the same update, so the first note of the pattern already uses it.
    if (program != TrackListEntry::keep) change_program(rdram, p, channel, program, routine);
    const std::uint32_t volume = u8_at(rdram, entry + TrackListEntry::volume);
    // Controller 7 is channel volume in MIDI.
    if (volume != TrackListEntry::keep) controller(rdram, ctx, 7, channel, volume);
    return true;
}

std::int32_t clamp7(std::int32_t v) { return v < 0 ? 0 : v > 127 ? 127 : v; }

// A note of key byte `key` on track t at time `at`.
void play_note(std::uint8_t* rdram, RegisterContext* ctx, gpr p, std::uint32_t t, std::uint32_t key, std::uint32_t velocity,
               std::uint32_t at, std::uint32_t duration) {
    const gpr s = p + P::pattern(t);
    // Two 32-bit words hold one bit per track. Track 35 is tested in mask_high at bit 3, since 35
    // >> 5 is 1 and 35 & 31 is 3. A note on a track whose bit is clear is dropped, but note_stream
    // has already passed it, so the track keeps its place.
    const std::uint32_t mask = u32_at(rdram, p + ((t >> 5) == 0 ? P::mask_low : P::mask_high));
    if ((mask & (1u << (t & 31))) == 0) return;
    const std::uint32_t c = u8_at(rdram, s + S::channel);
    const std::uint32_t instrument = u32_at(rdram, p + P::instrument(c));
    if (instrument == P::no_instrument) return;
    const gpr free_head = addr(NoteNode::free_head);
    // With the pool empty the note is dropped; no sounding note is cut short to make room.
    if (u32_at(rdram, free_head) == 0) return;
    const gpr node = checked_node("func_8007BC78", addr(u32_at(rdram, free_head)));
    unlink(rdram, free_head, node);
    // The node is taken before the voice is started and given back if that fails, so it is on one
    // list at a time and no voice starts without a node to release it later.
    push(rdram, p + P::sounding, node);
    // The sum is held to 0..127 and does not wrap: key 120 with transpose 12 gives 132 and plays
    // as 127.
    const std::int32_t k = clamp7(s8_at(rdram, s + S::transpose) + static_cast<std::int32_t>(key));
    const std::int32_t v = clamp7(s8_at(rdram, s + S::velocity_offset) + static_cast<std::int32_t>(velocity));
    const bool fading = u8_at(rdram, addr(MusicGlobals::current_bus_fading)) != 0;
    support::Frame frame(rdram, ctx, 48, 44);
    const gpr handle = support::call(rdram, ctx, func_800824C4, {mips::sx32(instrument), k, v, 64},
                                     {c, current_index(rdram), 0, t, u8_at(rdram, p + P::track_buses + t),
                                      fading ? mips::gpr{-1} : mips::gpr{0}});
    // The call reports failure as -1 in the low 32 bits.
    if (static_cast<std::int32_t>(mips::lo32(handle)) == -1) {
        unlink(rdram, p + P::sounding, node);
        push(rdram, free_head, node);
        return;
    }
    put32(rdram, node + NoteNode::voice_handle, mips::lo32(handle));
    // Counted from the time written in the stream, not from the clock at this moment, so a note
    // played ahead of time keeps its length: one at 96 with duration 48 ends at 144.
    put32(rdram, node + NoteNode::end_time, at + duration);
    // The note gets a copy of the stream's clock, because a new pattern on the track sets that
    // clock back to zero while this note may still sound. end_time is on the same scale and can be
    // compared with the copy.
    put32(rdram, node + NoteNode::clock + MusicClock::fraction, u32_at(rdram, s + S::clock + MusicClock::fraction));
    put32(rdram, node + NoteNode::clock + MusicClock::ticks, u32_at(rdram, s + S::clock + MusicClock::ticks));
}

// The events of one note stream that are due in this update.
void note_stream(std::uint8_t* rdram, RegisterContext* ctx, gpr p, std::uint32_t t) {
    constexpr const char* routine = "func_8007BC78";
    const gpr s = p + P::pattern(t);
    const std::uint32_t c = u8_at(rdram, s + S::channel);
    for (std::uint32_t events = 0; u32_at(rdram, s + S::note_cursor) != 0; ++events) {
        const gpr e = addr(u32_at(rdram, s + S::note_cursor));
        if (!data_at(routine, "note stream runs outside RDRAM at", e, NoteEvent::short_size, "the stream ends")) {
            put32(rdram, s + S::note_cursor, 0);
            return;
        }
        // Each delta counts from the event before it. The sum is stored only once the event is
        // taken, so an event that has to wait is worked out from the same base next time and its
        // delta is not added twice.
        const std::uint32_t at = u32_at(rdram, s + S::note_time) + u16_at(rdram, e + NoteEvent::delta);
        if (!due(rdram, p, s + S::clock, at)) return;
        // Tested after the due check, so the message appears only when a further event really is
        // due.
        if (events == events_per_update) {
            say(routine, "note stream has more events due in one update than are played, at", mips::lo32(e),
                "the rest wait for the next update");
            return;
        }
        put32(rdram, s + S::note_time, at);
        const std::uint32_t b1 = u8_at(rdram, e + NoteEvent::first), b2 = u8_at(rdram, e + NoteEvent::second);
        std::uint32_t length = NoteEvent::short_size;
        if (b1 == 0xFF && b2 == 0xFF) {
            put32(rdram, s + S::note_cursor, 0);
            return;
        }
        // Key and velocity both zero is no note but a pure delay. As a delta has 16 bits, a gap of
        // 70000 ticks can be written as a delay of 65535 followed by an event with delta 4465.
        const bool note = (b1 < 0x80 && !(b1 == 0 && b2 == 0)) || (b1 >= 0x80 && b2 >= 0x02 && b2 < 0x80);
        if (note) {
            length = NoteEvent::note_size;
            if (!data_at(routine, "note event runs outside RDRAM at", e, NoteEvent::note_size, "the stream ends")) {
                put32(rdram, s + S::note_cursor, 0);
                return;
            }
            // Move on first: the voice start may run for a while, and the
            // cursor is what the stream is.
            put32(rdram, s + S::note_cursor, mips::lo32(e) + length);
            play_note(rdram, ctx, p, t, b1, b2, at, u16_at(rdram, e + NoteEvent::duration));
            continue;
        }
        put32(rdram, s + S::note_cursor, mips::lo32(e) + length);
        if (b1 < 0x80) continue;  // no operation
        // Here b1 has bit 7 set and its low 7 bits are the operand, and b2 is 0, 1 or at least
        // 0x80. The pair 0xE4, 0x87 sends value 100 to controller 7, unless 7 is the marker's
        // number.
        if (b2 == 0x00) {
            change_program(rdram, p, c, b1 & 0x7F, routine);
        } else if (b2 == 0x01) {
            controller(rdram, ctx, NoteEvent::pseudo_controller, c, b1 & 0x7F);
        } else if ((b2 & 0x7F) == NoteEvent::marker) {
            // A marker matters only while a request is pending: the request is carried out when
            // the music reaches this point, and pending is then cleared so that the next marker
            // does not repeat it.
            if (u8_at(rdram, p + P::pending) != 0) {
                support::call(rdram, ctx, func_8007D2FC, {p + P::request, mips::sx32(u32_at(rdram, p + P::request_result)), 1});
                put8(rdram, p + P::pending, 0);
            }
        } else {
            controller(rdram, ctx, b2 & 0x7F, c, b1 & 0x7F);
        }
    }
}

// A bend or modulation stream: (delta, increment) pairs added to a 16-bit
// value, stored as the controller pair (high, low).
struct ControlStream {
    // The first three are offsets into a PatternStream, the last two controller numbers. With
    // these, control_stream handles both kinds without knowing which one it has.
    std::uint32_t cursor, time, value, high, low;
};
// 0x80 and 0x81 lie above the 7-bit numbers that the controller events of a note stream can name,
// so such an event cannot be taken for a bend.
constexpr ControlStream bend_stream{S::bend_cursor, S::bend_time, S::bend_value, 0x80, 0x81};
// 0x01 and 0x21 are the coarse and fine modulation controllers of MIDI.
constexpr ControlStream modulation_stream{S::modulation_cursor, S::modulation_time, S::modulation_value, 0x01, 0x21};

// One or two bytes: bit 7 of the first says two, and gives the value
// ((b0 & 0x7F) << 8) | b1; `bits` the width of the value. False when the
// bytes leave RDRAM.
bool read_varying(std::uint8_t* rdram, gpr at, std::uint32_t& value, std::uint32_t& length) {
    // The second byte is checked only when the first asks for it, so a one-byte value in the last
    // byte of RDRAM can still be read. The bytes 0x81 0x10 give 0x110, or 272, with length 2.
    if (!readable(at, 1)) return false;
    const std::uint32_t b0 = u8_at(rdram, at);
    if ((b0 & 0x80) == 0) {
        value = b0, length = 1;
        return true;
    }
    if (!readable(at, 2)) return false;
    value = ((b0 & 0x7F) << 8) | u8_at(rdram, at + 1), length = 2;
    return true;
}

void control_stream(std::uint8_t* rdram, RegisterContext* ctx, gpr p, std::uint32_t t, const ControlStream& k,
                    const char* routine) {
    const gpr s = p + P::pattern(t);
    const std::uint32_t c = u8_at(rdram, s + S::channel);
    for (std::uint32_t events = 0; u32_at(rdram, s + k.cursor) != 0; ++events) {
        const gpr at = addr(u32_at(rdram, s + k.cursor));
        std::uint32_t delta = 0, delta_length = 0, increment = 0, increment_length = 0;
        if (!read_varying(rdram, at, delta, delta_length)) {
            say(routine, "stream runs outside RDRAM at", mips::lo32(at), "the stream ends");
            put32(rdram, s + k.cursor, 0);
            return;
        }
        // Zero written in two bytes, 0x80 0x00, ends the stream. Zero in one byte is an ordinary
        // delta, for an event at the same time as the one before it.
        if (delta_length == 2 && delta == 0) {
            put32(rdram, s + k.cursor, 0);
            return;
        }
        const std::uint32_t time = u32_at(rdram, s + k.time) + delta;
        if (!due(rdram, p, s + S::clock, time)) return;
        if (events == events_per_update) {
            say(routine, "stream has more events due in one update than are played, at", mips::lo32(at),
                "the rest wait for the next update");
            return;
        }
        // Time and cursor are stored after this succeeds, since the length of the increment is
        // needed to find the next event.
        if (!read_varying(rdram, at + delta_length, increment, increment_length)) {
            say(routine, "stream runs outside RDRAM at", mips::lo32(at), "the stream ends");
            put32(rdram, s + k.cursor, 0);
            return;
        }
        put32(rdram, s + k.time, time);
        put32(rdram, s + k.cursor, mips::lo32(at) + delta_length + increment_length);
        // Two's complement of 7 or 15 bits.
        const std::uint32_t bits = increment_length == 1 ? 7 : 15;
        // Shifting the sign bit up to bit 31 and back down spreads it: 0x7F from one byte becomes
        // -1, and 0x7FFE from two bytes becomes -2.
        const std::int32_t signed_increment =
            static_cast<std::int32_t>(increment << (32 - bits)) >> (32 - bits);
        // Increments add up over the life of the pattern, so leaving one out would shift each
        // later value. A bend of 0x2000 with increment -1 becomes 0x1FFF and goes out as high
        // 0x3F, low 0x7F.
        const std::uint32_t v = u16_at(rdram, s + k.value) + static_cast<std::uint32_t>(signed_increment);
        put16(rdram, s + k.value, v & 0xFFFF);
        controller(rdram, ctx, k.high, c, (v >> 7) & 0x7F);
        controller(rdram, ctx, k.low, c, v & 0x7F);
    }
}

// The released notes whose voices have ended go back to the pool.
void recycle(std::uint8_t* rdram, RegisterContext* ctx, gpr p) {
    constexpr const char* routine = "func_8007D914";
    std::uint32_t next = u32_at(rdram, p + P::released);
    for (std::uint32_t walked = 0; next != 0; ++walked) {
        // The list cannot hold more nodes than the pool has, so a longer walk means the links form
        // a circle. Stopping here prevents an endless loop.
        if (walked >= NoteNode::count) support::stop(routine, "released note list runs in a circle through", next);
        const gpr node = checked_node(routine, addr(next));
        // Must be read before the node is moved, because unlink and push change its links.
        next = u32_at(rdram, node + NoteNode::next);
        const gpr alive = support::call(rdram, ctx, func_8008DBFC, {mips::sx32(u32_at(rdram, node + NoteNode::voice_handle))});
        if (static_cast<std::int32_t>(mips::lo32(alive)) == -1) {
            unlink(rdram, p + P::released, node);
            push(rdram, addr(NoteNode::free_head), node);
        }
    }
}

}  // namespace

// Works on the players one after another. The order of the steps for a player matters: tempo
// first, then track lists, then events, then clocks, then note ends.
void func_8007D914(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007D914");
    support::Frame frame(rdram, ctx, 40, 36);
    for (std::uint32_t n = 0; n < P::count; ++n) {
        const gpr p = player_record(n);
        if (u8_at(rdram, p + P::active) == 0) {
            // A player that ended by itself, or was stopped with notes still
            // released, gives their nodes back as their voices end.
            if (u32_at(rdram, p + P::released) != 0) recycle(rdram, ctx, p);
            continue;
        }
        // The routines called below find their player through these two globals, and tempo_changed
        // reads the index as well, so both are set before anything else is done for the player.
        put32(rdram, addr(MusicGlobals::current_player), mips::lo32(p));
        put32(rdram, addr(MusicGlobals::current_index), n);
        const gpr fading = support::call(rdram, ctx, func_80083F6C, {u8_at(rdram, p + P::own_bus)});
        // Kept for play_note, which passes it on with each voice it starts in this update.
        put8(rdram, addr(MusicGlobals::current_bus_fading), mips::lo32(fading));
        const bool mapped = u32_at(rdram, p + P::tempo_map) != 0;
        if (mapped) apply_tempo_map(rdram, ctx, p, "func_8007D914");
        // Runs after the tempo map, so a tempo that has just come due is already stored in the
        // player.
        compute_step(rdram, p, 0x8007D914);
        if (mapped) advance_clock(rdram, p, p + P::tempo_clock);
        // Track lists go before the streams, so a pattern started now can play its first events in
        // this same update.
        const gpr tracks = support::call(rdram, ctx, func_8007C5AC, {});
        const gpr notes = support::call(rdram, ctx, func_8007BC78, {});
        support::call(rdram, ctx, func_8007C244, {});
        support::call(rdram, ctx, func_8007C3F4, {});
        // Stream clocks move after the three event passes, so notes, bends and modulation of a
        // pattern are judged against the same clock.
        support::call(rdram, ctx, func_8007C0B8, {});
        const gpr sounding = support::call(rdram, ctx, func_8007C130, {});
        recycle(rdram, ctx, p);
        // The results tell what was there when each routine began, so a player whose last track
        // ends now is freed in a later update. Released notes do not hold it back, as the inactive
        // branch above collects their nodes, and neither do remaining bend or modulation events.
        if (tracks == 0 && notes == 0 && sounding == 0) {
            put8(rdram, p + P::active, 0);
            put8(rdram, p + P::free, 1);
        }
    }
}

void func_8007C5AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007C5AC");
    constexpr const char* routine = "func_8007C5AC";
    support::Frame frame(rdram, ctx, 48, 44);
    const gpr p = current(rdram);
    const gpr header = addr(u32_at(rdram, p + P::sequence));
    bool looped = false, any = false;
    for (std::uint32_t t = 0; t < P::tracks; ++t) {
        const gpr ts = p + P::track_state(t);
        if (u32_at(rdram, ts + TrackState::cursor) == 0) continue;
        // Set before the list is followed, so a track that ends in this call still counts as
        // playing.
        any = true;
        bool track_looped = false;
        for (std::uint32_t entries = 0;; ++entries) {
            const gpr entry = addr(u32_at(rdram, ts + TrackState::cursor));
            if (!data_at(routine, "track list runs outside RDRAM at", entry, TrackListEntry::size, "the track ends")) {
                put32(rdram, ts + TrackState::cursor, 0);
                break;
            }
            if (!due(rdram, p, ts + TrackState::clock, u32_at(rdram, entry + TrackListEntry::time)) ||
                entries == entries_per_update) {
                if (entries == entries_per_update)
                    say(routine, "track list has more entries due in one update than are played, at", mips::lo32(entry),
                        "the rest wait for the next update");
                // A track that goes on leaves the loop here or at the repeated loop below, and
                // both advance its clock, so it moves once per update however many entries were
                // taken.
                advance_clock(rdram, p, ts + TrackState::clock);
                break;
            }
            const std::uint32_t number = u16_at(rdram, entry + TrackListEntry::pattern);
            // With stop_at_loop set, the loop marker acts as the end of the track.
            if (number == TrackListEntry::end_of_track ||
                (number == TrackListEntry::loop_marker && u8_at(rdram, p + P::stop_at_loop) != 0)) {
                put32(rdram, ts + TrackState::cursor, 0);
                break;
            }
            if (number == TrackListEntry::loop_marker) {
                // A loop whose entries all fall within one update would be
                // followed without end while the frame holds the lock: a
                // track follows one loop an update.
                if (track_looped) {
                    say(routine, "loop lies within one update's look-ahead, at", mips::lo32(entry),
                        "the track follows it once an update");
                    advance_clock(rdram, p, ts + TrackState::clock);
                    break;
                }
                track_looped = true;
                const std::uint32_t loop_time = u32_at(rdram, header + SequenceHeader::loop_time);
                // loop_target is an index into the track's own list, so a target of 5 goes to the
                // list's start plus 5 * TrackListEntry::size.
                put32(rdram, ts + TrackState::cursor,
                      u32_at(rdram, ts + TrackState::list) + TrackListEntry::size * u16_at(rdram, entry + TrackListEntry::loop_target));
                put32(rdram, ts + TrackState::clock + MusicClock::fraction, 0);
                // Entry times are on the sequence's time line, so the clock has to go back along
                // with the cursor. Left at its old time, it would make the entries after the loop
                // point due at once.
                put32(rdram, ts + TrackState::clock + MusicClock::ticks, loop_time);
                // Tracks loop one by one, but tempo map and loop count belong to the whole player.
                // The first track to loop in this call handles them for the others.
                if (!looped) {
                    looped = true;
                    support::call(rdram, ctx, func_8007C8E4, {mips::sx32(loop_time)});
                    put16(rdram, p + P::loop_count, u16_at(rdram, p + P::loop_count) + 1);
                }
                continue;
            }
            // The result is not used: an entry whose pattern is refused is passed over like any
            // other, and the track goes on with the next one.
            start_pattern(rdram, ctx, p, t, entry);
            put32(rdram, ts + TrackState::cursor, mips::lo32(entry) + TrackListEntry::size);
        }
    }
    ctx->r[mips::v0] = any ? 1 : 0;
}

void func_8007BC78(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007BC78");
    support::Frame frame(rdram, ctx, 48, 44);
    const gpr p = current(rdram);
    bool any = false;
    for (std::uint32_t t = 0; t < P::tracks; ++t) {
        if (u32_at(rdram, p + P::pattern(t) + S::note_cursor) == 0) continue;
        // Counts streams that had a cursor on entry, so one that reaches its end in this call is
        // still reported.
        any = true;
        note_stream(rdram, ctx, p, t);
    }
    ctx->r[mips::v0] = any ? 1 : 0;
}

void func_8007C244(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007C244");
    support::Frame frame(rdram, ctx, 40, 36);
    const gpr p = current(rdram);
    // control_stream returns at once for a track without a cursor, so no check is needed here.
    for (std::uint32_t t = 0; t < P::tracks; ++t) control_stream(rdram, ctx, p, t, bend_stream, "func_8007C244");
}

void func_8007C3F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007C3F4");
    support::Frame frame(rdram, ctx, 40, 36);
    const gpr p = current(rdram);
    for (std::uint32_t t = 0; t < P::tracks; ++t) control_stream(rdram, ctx, p, t, modulation_stream, "func_8007C3F4");
}

void func_8007C0B8(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_8007C0B8");
    const gpr p = current(rdram);
    for (std::uint32_t t = 0; t < P::tracks; ++t) {
        const gpr s = p + P::pattern(t);
        // One clock serves the three streams of a pattern, so it has to run on until the last of
        // them is over, even when the notes ended earlier.
        if ((u32_at(rdram, s + S::note_cursor) | u32_at(rdram, s + S::bend_cursor) | u32_at(rdram, s + S::modulation_cursor)) != 0)
            advance_clock(rdram, p, s + S::clock);
    }
}

void func_8007C130(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007C130");
    constexpr const char* routine = "func_8007C130";
    support::Frame frame(rdram, ctx, 40, 36);
    const gpr p = current(rdram);
    const bool any = u32_at(rdram, p + P::sounding) != 0;
    std::uint32_t next = u32_at(rdram, p + P::sounding);
    for (std::uint32_t walked = 0; next != 0; ++walked) {
        if (walked >= NoteNode::count) support::stop(routine, "sounding note list runs in a circle through", next);
        const gpr node = checked_node(routine, addr(next));
        next = u32_at(rdram, node + NoteNode::next);
        const auto ticks = static_cast<std::int32_t>(u32_at(rdram, node + NoteNode::clock + MusicClock::ticks) +
                                                     u32_at(rdram, p + P::look_ahead));
        // A note is released once its clock plus the look-ahead reaches the end time: with 100
        // ticks, look-ahead 10 and end 110 it goes now, with end 111 it waits. The clock of a
        // waiting note moves here, once per update.
        if (ticks < s32_at(rdram, node + NoteNode::end_time)) {
            advance_clock(rdram, p, node + NoteNode::clock);
            continue;
        }
        support::call(rdram, ctx, func_80083E50, {mips::sx32(u32_at(rdram, node + NoteNode::voice_handle))});
        unlink(rdram, p + P::sounding, node);
        // The node does not go straight back to the pool, because the voice may sound on after its
        // release and recycle needs the handle to ask whether it has ended.
        push(rdram, p + P::released, node);
    }
    ctx->r[mips::v0] = any ? 1 : 0;
}

// Called by func_8007C5AC with the loop time in a0, to bring the tempo back to what it is at that
// point of the sequence.
void func_8007C8E4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007C8E4");
    const std::uint32_t time = mips::lo32(ctx->r[mips::a0]);
    support::Frame frame(rdram, ctx, 32, 28);
    const gpr p = current(rdram);
    const std::uint32_t map = u32_at(rdram, p + P::tempo_map);
    if (map == 0) return;
    // Starts again from the first entry and lets apply_tempo_map run forward to the loop time.
    // With entries at 0, 100 and 400 and a loop to 200, the first two are applied in turn and the
    // tempo from 100 holds until the one at 400 comes due.
    put32(rdram, p + P::tempo_cursor, map);
    put32(rdram, p + P::tempo_clock + MusicClock::ticks, time);
    put32(rdram, p + P::tempo_clock + MusicClock::fraction, 0);
    apply_tempo_map(rdram, ctx, p, "func_8007C8E4");
    compute_step(rdram, p, 0x8007C8E4);
}
