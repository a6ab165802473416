// Starting a sequence on a free player, and the reset of all players with
// the note-node pool.
#include "music/music.h"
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

namespace {

// The helpers below report under the name of the start routine, since they run as parts of it.
constexpr const char* start_routine = "func_8007B670";
// Used in messages about faults that make the start return -1. Milder faults name their own
// outcome, such as an entry left out.
constexpr const char* refused = "the sequence is not started";

// The entries of an instrument table that a program map can name: its
// indexes are bytes, and 0xFF means none.
constexpr std::uint32_t mappable_entries = 0xFF;

// A sequence whose fixed tables lie in RDRAM and whose channel map names
// channels 0 to 15; the rest of it is tested as it is read.
bool sequence_usable(std::uint8_t* rdram, gpr header) {
    // The header must pass first, because the table offsets tested next are read out of it.
    if (!data_at(start_routine, "sequence header outside RDRAM at", header, SequenceHeader::size, refused)) return false;
    // Tables are given as offsets from the header, so a sequence works wherever it is loaded.
    const gpr tracks = header + u32_at(rdram, header + SequenceHeader::track_table);
    if (!data_at(start_routine, "track table outside RDRAM at", tracks, 4 * P::tracks, refused)) return false;
    const gpr channels = header + u32_at(rdram, header + SequenceHeader::channel_map);
    if (!data_at(start_routine, "channel map outside RDRAM at", channels, P::tracks, refused)) return false;
    for (std::uint32_t t = 0; t < P::tracks; ++t) {
        // Channel numbers index the 16 instrument fields of a player, so a larger one would reach
        // past them.
        if (u8_at(rdram, channels + t) >= P::channels) {
            say(start_routine, "channel map names a channel above 15 at", mips::lo32(channels + t), refused);
            return false;
        }
    }
    // An offset of 0 means that the sequence has no tempo map. Otherwise just the first entry is
    // tested here.
    const std::uint32_t tempo_map = u32_at(rdram, header + SequenceHeader::tempo_map);
    if (tempo_map != 0 &&
        !data_at(start_routine, "tempo map outside RDRAM at", header + tempo_map, TempoMapEntry::size, refused))
        return false;
    return true;
}

// The entry count of an instrument table up to its end mark (at most the
// mappable ones), or -1 when it leaves RDRAM first.
std::int32_t instruments_in(std::uint8_t* rdram, gpr table) {
    // Has no limit in the loop head: it ends at the end mark, at the edge of RDRAM or at the 255th
    // entry.
    for (std::uint32_t k = 0;; ++k) {
        const gpr e = table + InstrumentEntry::size * k;
        if (!data_at(start_routine, "instrument table leaves RDRAM at", e, InstrumentEntry::size, refused)) return -1;
        // The end mark is not counted: if the third entry carries it, k is 2 and the table has two
        // instruments.
        if (u8_at(rdram, e + InstrumentEntry::program) == InstrumentEntry::end) return static_cast<std::int32_t>(k);
        // Reached with k at 254 when that entry is not the end mark. Indexes 0 to 254 fit in a map
        // byte and leave 0xFF free to mean none.
        if (k + 1 == mappable_entries) {
            say(start_routine, "instrument table has no end among its first 255 entries at", mips::lo32(table),
                "the entries after them are left out");
            return static_cast<std::int32_t>(mappable_entries);
        }
    }
}

// Turns the table round, from entries that name programs to a map from program to entry index. If
// entries 0 and 3 both name program 5, map[5] ends as 3, since the later one overwrites.
void build_map(std::uint8_t* rdram, gpr table, std::int32_t entries, gpr map) {
    // Clearing first matters because the record may still hold the map of the music it played
    // before.
    for (std::uint32_t k = 0; k < P::programs; ++k) put8(rdram, map + k, 0xFF);
    for (std::int32_t k = 0; k < entries; ++k) {
        const gpr e = table + InstrumentEntry::size * static_cast<std::uint32_t>(k);
        const std::uint32_t program = u8_at(rdram, e + InstrumentEntry::program);
        if (program >= P::programs) {
            say(start_routine, "instrument entry names a program above 127 at", mips::lo32(e), "the entry is left out");
            continue;
        }
        put8(rdram, map + program, static_cast<std::uint32_t>(k));
    }
}

// The default channels of one map's instruments.
void assign_defaults(std::uint8_t* rdram, gpr player, std::uint32_t table_field, std::uint32_t map_field) {
    // Reads the table address and map back from the player, so both must have been stored before
    // this runs.
    const gpr table = addr(u32_at(rdram, player + table_field));
    // Goes by program number, not by table order: when two programs name the same default channel,
    // the higher program's instrument stays.
    for (std::uint32_t program = 0; program < P::programs; ++program) {
        const std::uint32_t k = u8_at(rdram, player + map_field + program);
        if (k == 0xFF) continue;
        const gpr e = table + InstrumentEntry::size * k;
        const std::uint32_t channel = u8_at(rdram, e + InstrumentEntry::channel);
        // 0xFF marks an instrument without a default channel; it is reached through a program
        // number alone.
        if (channel == 0xFF) continue;
        if (channel >= P::channels) {
            say(start_routine, "instrument entry names a default channel above 15 at", mips::lo32(e),
                "the channel keeps its instrument");
            continue;
        }
        put32(rdram, player + P::instrument(channel), u32_at(rdram, e));
    }
}

// Finds a handle that no player in use holds. The loop ends because at most P::count values can be
// held and one more is reserved, far fewer than the counter runs through.
std::uint32_t take_handle(std::uint8_t* rdram, std::uint32_t self) {
    const gpr counter = addr(MusicGlobals::next_handle);
    for (;;) {
        const std::uint32_t h = u32_at(rdram, counter);
        // The counter moves on before the value is judged, so a refused value is not met again in
        // the next round. After 0x7FFFFFFF the mask brings it back to 0.
        put32(rdram, counter, (h + 1) & P::handle_mask);
        // 0x7FFFFFFF is never given out: its pending handle would be -1,
        // which the transition's result variable reads as finished.
        if (h == P::handle_mask) continue;
        bool held = false;
        for (std::uint32_t n = 0; n < P::count; ++n) {
            const gpr other = player_record(n);
            // Records that are free still contain their last handle, but those no longer count as
            // held.
            if (n != self && u8_at(rdram, other + P::free) == 0 && u32_at(rdram, other + P::handle) == h) held = true;
        }
        if (!held) return h;
    }
}

}  // namespace

// Starts a sequence on the first free player and returns its handle, or -1. Table addresses and
// maps are stored first, then buses, timing and tracks, then the instruments that depend on the
// maps, and the record is marked as taken at the end.
void func_8007B670(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007B670");
    const gpr melodic = ctx->r[mips::a0], percussion = ctx->r[mips::a1];
    const gpr program_set = ctx->r[mips::a2], header = ctx->r[mips::a3];
    const gpr params = support::stack_arg(rdram, ctx, 0);
    support::Frame frame(rdram, ctx, 56, 52);
    std::uint32_t n = 0;
    while (n < P::count && u8_at(rdram, player_record(n) + P::free) == 0) ++n;
    // With every player in use nothing is changed, and no playing music is displaced.
    if (n == P::count) {
        ctx->r[mips::v0] = -1;
        return;
    }
    // Everything the start reads at fixed places is tested before anything
    // changes: bad data is refused as a full table would be.
    const std::int32_t melodic_entries = instruments_in(rdram, melodic);
    // The second table is not looked at when the first has failed, so one bad start gives one
    // message.
    const std::int32_t percussion_entries = melodic_entries < 0 ? -1 : instruments_in(rdram, percussion);
    if (percussion_entries < 0 || !sequence_usable(rdram, header) ||
        (program_set != 0 && !data_at(start_routine, "program set outside RDRAM at", program_set, ProgramSet::size, refused)) ||
        (params != 0 && !data_at(start_routine, "start parameters outside RDRAM at", params, PlayerStartParams::size, refused))) {
        ctx->r[mips::v0] = -1;
        return;
    }
    // From here on the start cannot fail any more; bad optional data is merely left out.
    const gpr p = player_record(n);
    // Notes that a player which ended by itself left released come back to
    // the pool here at the latest; their voices end on their own.
    free_list(rdram, start_routine, p + P::sounding);
    free_list(rdram, start_routine, p + P::released);

    put32(rdram, p + P::melodic_table, mips::lo32(melodic));
    put32(rdram, p + P::percussion_table, mips::lo32(percussion));
    put32(rdram, p + P::sequence, mips::lo32(header));
    // Drops a transition request that the record's previous music may have left waiting.
    put8(rdram, p + P::pending, 0);
    build_map(rdram, melodic, melodic_entries, p + P::melodic_map);
    build_map(rdram, percussion, percussion_entries, p + P::percussion_map);

    // Each player has a bus of its own, the first one plus its number, so fading one player leaves
    // the others' own buses alone. Tracks begin on it until a pair below moves them.
    const std::uint32_t own_bus = P::first_bus + n;
    put8(rdram, p + P::own_bus, own_bus);
    for (std::uint32_t t = 0; t < P::tracks; ++t) put8(rdram, p + P::track_buses + t, own_bus);

    // Without parameters the flags are 0, and that keeps all later reads of params from being
    // made, since they stand under a flag test.
    const std::uint32_t flags = params != 0 ? u32_at(rdram, params + PlayerStartParams::flags) : 0;
    const bool with_mask = (flags & PlayerStartParams::flag_mask) != 0;
    // All bits set lets every track play when no mask is given.
    put32(rdram, p + P::mask_low, with_mask ? u32_at(rdram, params + PlayerStartParams::mask_low) : 0xFFFFFFFF);
    put32(rdram, p + P::mask_high, with_mask ? u32_at(rdram, params + PlayerStartParams::mask_high) : 0xFFFFFFFF);
    put16(rdram, p + P::speed,
          (flags & PlayerStartParams::flag_speed) != 0 ? u16_at(rdram, params + PlayerStartParams::speed) : P::normal_speed);
    if ((flags & PlayerStartParams::flag_buses) != 0) {
        // The list holds two bytes for each pair, track and then bus, so 3 pairs take 6 bytes.
        const std::uint32_t pairs = u8_at(rdram, params + PlayerStartParams::bus_pairs);
        const gpr list = addr(u32_at(rdram, params + PlayerStartParams::bus_pair_list));
        if (data_at(start_routine, "track bus list outside RDRAM at", list, 2 * pairs, "no track bus is assigned")) {
            for (std::uint32_t k = 0; k < pairs; ++k) {
                const std::uint32_t track = u8_at(rdram, list + 2 * k), bus = u8_at(rdram, list + 2 * k + 1);
                if (track >= P::tracks || bus >= MixBusRecord::count) {
                    say(start_routine, "track bus pair names a track above 63 or a bus above 31 at", mips::lo32(list + 2 * k),
                        "the pair is left out");
                    continue;
                }
                put8(rdram, p + P::track_buses + track, bus);
                support::call(rdram, ctx, func_80083F34, {bus, 0});
            }
        }
    }
    if ((flags & PlayerStartParams::flag_fade) != 0) {
        const std::uint32_t level = u8_at(rdram, params + PlayerStartParams::fade_level);
        const std::uint32_t ms = u16_at(rdram, params + PlayerStartParams::fade_ms);
        // The new player's own bus fades without an end action. The listed buses follow with the
        // same level and time.
        fade_bus(rdram, ctx, level, ms, own_bus, 0, 0);
        const std::uint32_t buses = u8_at(rdram, params + PlayerStartParams::fade_buses);
        const gpr list = addr(u32_at(rdram, params + PlayerStartParams::fade_bus_list));
        if (data_at(start_routine, "list of buses to fade outside RDRAM at", list, buses, "those buses are not faded")) {
            for (std::uint32_t k = 0; k < buses; ++k) {
                const std::uint32_t bus = u8_at(rdram, list + k);
                if (bus >= MixBusRecord::count) {
                    say(start_routine, "list of buses to fade names a bus above 31 at", mips::lo32(list + k), "it is not faded");
                    continue;
                }
                fade_bus(rdram, ctx, level, ms, bus, 0, 0);
            }
        }
    }

    const std::uint32_t tempo = u32_at(rdram, header + SequenceHeader::tempo);
    put32(rdram, p + P::tempo, tempo);
    support::call(rdram, ctx, func_80083EE0, {mips::sx32(tempo), n});
    const std::uint32_t tempo_map = u32_at(rdram, header + SequenceHeader::tempo_map);
    if (tempo_map != 0) {
        // The offset becomes an address here. The cursor starts at the first entry and the map's
        // clock at 0.
        put32(rdram, p + P::tempo_map, mips::lo32(header) + tempo_map);
        put32(rdram, p + P::tempo_cursor, mips::lo32(header) + tempo_map);
        put32(rdram, p + P::tempo_clock + MusicClock::fraction, 0);
        put32(rdram, p + P::tempo_clock + MusicClock::ticks, 0);
    } else {
        // Cursor and clock keep their old contents in this case; the 0 address alone says that
        // there is no tempo map.
        put32(rdram, p + P::tempo_map, 0);
    }
    put8(rdram, p + P::stop_at_loop, 0);

    const gpr track_table = header + u32_at(rdram, header + SequenceHeader::track_table);
    for (std::uint32_t t = 0; t < P::tracks; ++t) {
        put8(rdram, addr(SoundVoices::category_volumes) + t, 0x7F);
        const gpr ts = p + P::track_state(t), ps = p + P::pattern(t);
        put32(rdram, ts + TrackState::clock + MusicClock::fraction, 0);
        put32(rdram, ts + TrackState::clock + MusicClock::ticks, 0);
        // A cursor of 0 means that no pattern is being read. Old cursors would otherwise still
        // point into the previous sequence.
        put32(rdram, ps + PatternStream::note_cursor, 0);
        put32(rdram, ps + PatternStream::bend_cursor, 0);
        put32(rdram, ps + PatternStream::modulation_cursor, 0);
        const std::uint32_t w = u32_at(rdram, track_table + 4 * t);
        // An offset of 0 stands for an unused track and must stay 0: adding the header address
        // would make the header look like a track list.
        const std::uint32_t list = w != 0 ? mips::lo32(header) + w : 0;
        put32(rdram, ts + TrackState::list, list);
        put32(rdram, ts + TrackState::cursor, list);
    }
    // The nodes went back to the pool near the top, so clearing the heads loses none.
    put32(rdram, p + P::sounding, 0);
    put32(rdram, p + P::released, 0);
    for (std::uint32_t c = 0; c < P::channels; ++c) support::call(rdram, ctx, func_80087654, {c, n});

    // The order of the next steps sets the priority: no instrument, then melodic defaults, then
    // percussion defaults, then the program set. A later step overwrites an earlier one on the
    // same channel.
    for (std::uint32_t c = 0; c < P::channels; ++c) put32(rdram, p + P::instrument(c), P::no_instrument);
    assign_defaults(rdram, p, P::melodic_table, P::melodic_map);
    assign_defaults(rdram, p, P::percussion_table, P::percussion_map);
    if (program_set != 0) {
        for (std::uint32_t c = 0; c < P::channels; ++c) {
            const gpr preset = program_set + ProgramSet::preset(c);
            const std::uint32_t program = u8_at(rdram, preset + ChannelPreset::program);
            const bool drums = c == P::percussion_channel;
            // A program above 127 gives 0xFF without reading past the map. The channel then keeps
            // its default instrument, but still receives the volume, pan and sends below.
            const std::uint32_t k = program < P::programs
                                        ? u8_at(rdram, p + (drums ? P::percussion_map : P::melodic_map) + program)
                                        : 0xFF;
            if (k != 0xFF) {
                const gpr table = drums ? percussion : melodic;
                put32(rdram, p + P::instrument(c), u32_at(rdram, table + InstrumentEntry::size * k));
            }
            // 7, 10, 91 and 93 are the MIDI controller numbers for volume, pan and the two effect
            // sends, set for channel c of player n.
            support::call(rdram, ctx, func_80088194, {7, c, n, u8_at(rdram, preset + ChannelPreset::volume)});
            support::call(rdram, ctx, func_80088194, {10, c, n, u8_at(rdram, preset + ChannelPreset::pan)});
            support::call(rdram, ctx, func_80088194, {91, c, n, u8_at(rdram, preset + ChannelPreset::effect_send)});
            support::call(rdram, ctx, func_80088194, {93, c, n, u8_at(rdram, preset + ChannelPreset::second_send)});
        }
    }

    put16(rdram, p + P::loop_count, 0);
    // Prepared music is complete but not active; func_8007CF60 sets it going later.
    put8(rdram, p + P::active, (flags & PlayerStartParams::flag_prepared) != 0 ? 0 : 1);
    const std::uint32_t h = take_handle(rdram, n);
    put32(rdram, p + P::handle, h);
    // Marked as taken only now that the record is filled and has its handle.
    put8(rdram, p + P::free, 0);
    // Handles run from 0 to 0x7FFFFFFE, so none can be mistaken for the -1 of a failed start. 0 is
    // a valid handle.
    ctx->r[mips::v0] = h;
}

// Stops no voices itself; it just puts the records into their starting state, every player free
// and every note node in the pool.
void func_8007DBF8(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_8007DBF8");
    for (std::uint32_t n = 0; n < P::count; ++n) {
        put8(rdram, player_record(n) + P::active, 0);
        put8(rdram, player_record(n) + P::free, 1);
        // The pool is threaded anew: no list may keep a node of the old one.
        put32(rdram, player_record(n) + P::sounding, 0);
        put32(rdram, player_record(n) + P::released, 0);
    }
    // Links the nodes in both directions in pool order. Node 0 has no previous one and the last
    // has no next one, both written as 0.
    for (std::uint32_t i = 0; i < NoteNode::count; ++i) {
        const gpr node = addr(NoteNode::at(i));
        put32(rdram, node + NoteNode::previous, i == 0 ? 0 : NoteNode::at(i - 1));
        put32(rdram, node + NoteNode::next, i + 1 == NoteNode::count ? 0 : NoteNode::at(i + 1));
    }
    put32(rdram, addr(NoteNode::free_head), NoteNode::pool);
    // Numbering begins again, so the first start after a reset gets handle 0, and a handle kept
    // from before may come to name a different player.
    put32(rdram, addr(MusicGlobals::next_handle), 0);
}
