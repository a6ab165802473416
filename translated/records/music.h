#pragma once
// The music engine's records: the eight players with their track and
// pattern states, the note-node pool, the sequence data a player reads
// (header, track lists, patterns and their streams, the tempo map), the
// bank data a start reads (instrument tables, program sets), the start
// parameters and the transition request that moves from one music to the
// next.
#include <cstdint>

namespace translated::records {

// The playback clocks all count ticks with a 16-bit fraction: a fraction
// word, then the ticks.
struct MusicClock {
    static constexpr std::uint32_t fraction = 0x0;  // u32, low 16 bits used
    static constexpr std::uint32_t ticks = 0x4;     // u32
};

// A track's place in its list of timed pattern references.
struct TrackState {
    static constexpr std::uint32_t size = 16;
    static constexpr std::uint32_t list = 0x0;     // u32 first TrackListEntry, 0 = unused track
    static constexpr std::uint32_t cursor = 0x4;   // u32 next entry, 0 = finished
    static constexpr std::uint32_t clock = 0x8;    // MusicClock
};

// The pattern a track plays: its three stream cursors and their times.
struct PatternStream {
    static constexpr std::uint32_t size = 40;
    static constexpr std::uint32_t clock = 0x00;         // MusicClock, 0 ticks at the start
    static constexpr std::uint32_t note_time = 0x08;     // u32, the last note event's time
    static constexpr std::uint32_t note_cursor = 0x0C;   // u32, 0 = none or ended
    static constexpr std::uint32_t bend_cursor = 0x10;
    static constexpr std::uint32_t modulation_cursor = 0x14;
    static constexpr std::uint32_t bend_value = 0x18;        // u16, starts at 0x2000
    static constexpr std::uint32_t modulation_value = 0x1A;  // u16, starts at 0
    static constexpr std::uint32_t bend_time = 0x1C;         // u32
    static constexpr std::uint32_t modulation_time = 0x20;   // u32
    static constexpr std::uint32_t channel = 0x24;           // byte 0..15
    static constexpr std::uint32_t velocity_offset = 0x25;   // s8
    static constexpr std::uint32_t transpose = 0x26;         // s8 semitones
    static constexpr std::uint32_t track = 0x27;             // byte 0..63
};

// A note that sounds or has been released; lists are doubly linked and
// pushed at the head.
struct NoteNode {
    static constexpr std::uint32_t size = 24;
    static constexpr std::uint32_t pool = 0x8012B7F0;  // 256 nodes, up to the free head
    static constexpr std::uint32_t count = 256;
    static constexpr std::uint32_t free_head = 0x8012CFF0;  // u32, 0 = empty
    static constexpr std::uint32_t at(std::uint32_t i) { return pool + size * i; }

    static constexpr std::uint32_t next = 0x00;      // u32, 0 = last
    static constexpr std::uint32_t previous = 0x04;  // u32, 0 = first
    static constexpr std::uint32_t voice_handle = 0x08;
    static constexpr std::uint32_t end_time = 0x0C;  // s32 pattern-clock ticks
    static constexpr std::uint32_t clock = 0x10;     // MusicClock, the pattern clock at the start
};

// A waiting move from one music to the next; a copy waits in the player
// that is to reach a marker.
struct TransitionRequest {
    static constexpr std::uint32_t size = 40;
    static constexpr std::uint32_t handle = 0x00;         // u32 music to fade out
    static constexpr std::uint32_t fade_out_ms = 0x04;    // u16
    static constexpr std::uint32_t switch_handle = 0x08;  // u32 existing player (flag_switch)
    static constexpr std::uint32_t fade_in_ms = 0x0C;     // u16
    static constexpr std::uint32_t sequence = 0x10;       // u32 SequenceHeader
    static constexpr std::uint32_t bank = 0x14;           // u16 bank id
    static constexpr std::uint32_t program_set = 0x16;    // u16 ProgramSet id
    static constexpr std::uint32_t level = 0x18;          // byte 0..255
    static constexpr std::uint32_t mask_low = 0x1C;       // u32 tracks 0..31
    static constexpr std::uint32_t mask_high = 0x20;      // u32 tracks 32..63
    static constexpr std::uint32_t speed = 0x24;          // u16 8.8
    static constexpr std::uint32_t flags = 0x26;          // byte

    static constexpr std::uint32_t flag_pause_old = 0x01;
    static constexpr std::uint32_t flag_switch = 0x02;
    static constexpr std::uint32_t flag_at_marker = 0x04;
    static constexpr std::uint32_t flag_prepared = 0x08;
    static constexpr std::uint32_t flag_mask = 0x10;
    static constexpr std::uint32_t flag_speed = 0x20;
    static constexpr std::uint32_t flag_mute_old = 0x40;
    static constexpr std::uint32_t flag_mute_new = 0x80;
};

// One music player slot.
struct MusicPlayer {
    static constexpr std::uint32_t table = 0x8012D000;
    static constexpr std::uint32_t size = 0xFF8;
    static constexpr std::uint32_t count = 8;
    static constexpr std::uint32_t tracks = 64;
    static constexpr std::uint32_t channels = 16;
    static constexpr std::uint32_t programs = 128;
    static constexpr std::uint32_t at(std::uint32_t n) { return table + size * n; }

    static constexpr std::uint32_t handle = 0x000;            // u32 0..0x7FFFFFFF
    static constexpr std::uint32_t melodic_table = 0x004;     // u32 InstrumentEntry list
    static constexpr std::uint32_t melodic_map = 0x008;       // byte[128], 0xFF = none
    static constexpr std::uint32_t percussion_table = 0x088;
    static constexpr std::uint32_t percussion_map = 0x08C;
    static constexpr std::uint32_t sequence = 0x10C;          // u32 SequenceHeader
    static constexpr std::uint32_t mask_low = 0x110;          // u32 tracks 0..31
    static constexpr std::uint32_t mask_high = 0x114;         // u32 tracks 32..63
    static constexpr std::uint32_t step_fraction = 0x118;     // u32 ticks per update, fraction
    static constexpr std::uint32_t step_ticks = 0x11C;        // u32 ticks per update, whole
    static constexpr std::uint32_t look_ahead = 0x120;        // u32 ticks
    static constexpr std::uint32_t tempo = 0x124;             // u32 beats per minute
    static constexpr std::uint32_t track_states = 0x128;      // TrackState[64]
    static constexpr std::uint32_t track_buses = 0x528;       // byte[64]
    static constexpr std::uint32_t patterns = 0x568;          // PatternStream[64]
    static constexpr std::uint32_t tempo_map = 0xF68;         // u32 first TempoMapEntry, 0 = none
    static constexpr std::uint32_t tempo_cursor = 0xF6C;
    static constexpr std::uint32_t tempo_clock = 0xF70;       // MusicClock
    static constexpr std::uint32_t sounding = 0xF78;          // u32 NoteNode list
    static constexpr std::uint32_t released = 0xF7C;          // u32 NoteNode list
    static constexpr std::uint32_t instruments = 0xF80;       // u32[16] packed sound words, -1 = none
    static constexpr std::uint32_t active = 0xFC0;            // byte
    static constexpr std::uint32_t free = 0xFC1;              // byte, 1 = unused slot
    static constexpr std::uint32_t speed = 0xFC2;             // u16 8.8
    static constexpr std::uint32_t own_bus = 0xFC4;           // byte 23 + index
    static constexpr std::uint32_t stop_at_loop = 0xFC5;      // byte
    static constexpr std::uint32_t loop_count = 0xFC6;        // u16
    static constexpr std::uint32_t request = 0xFC8;           // TransitionRequest
    static constexpr std::uint32_t request_result = 0xFF0;    // u32 address of the handle, 0 = none
    static constexpr std::uint32_t pending = 0xFF4;           // byte

    static constexpr std::uint32_t track_state(std::uint32_t t) { return track_states + TrackState::size * t; }
    static constexpr std::uint32_t pattern(std::uint32_t t) { return patterns + PatternStream::size * t; }
    static constexpr std::uint32_t instrument(std::uint32_t c) { return instruments + 4 * c; }
    static constexpr std::uint32_t first_bus = 23;   // own bus of player 0
    static constexpr std::uint32_t percussion_channel = 9;
    static constexpr std::uint32_t no_instrument = 0xFFFFFFFF;
    static constexpr std::uint32_t normal_speed = 0x100;
    static constexpr std::uint32_t handle_mask = 0x7FFFFFFF;
    static constexpr std::uint32_t pending_bit = 1u << 31;
};

// The music layer's globals.
struct MusicGlobals {
    static constexpr std::uint32_t current_index = 0x80134FC0;  // u32; its low byte the controller store's player
    static constexpr std::uint32_t current_bus_fading = 0x80134FC4;  // byte
    static constexpr std::uint32_t current_player = 0x80134FC8;      // u32
    static constexpr std::uint32_t next_handle = 0x80134FCC;         // u32, 31 bits
    static constexpr std::uint32_t ticks_per_beat = 384;
};

// Sequence data; every offset is from the header.
struct SequenceHeader {
    static constexpr std::uint32_t size = 0x18;
    static constexpr std::uint32_t track_table = 0x00;   // u32 offset: 64 u32 track-list offsets, 0 = unused
    static constexpr std::uint32_t pattern_table = 0x04; // u32 offset: u32 pattern offsets by number
    static constexpr std::uint32_t channel_map = 0x08;   // u32 offset: 64 bytes, each track's channel
    static constexpr std::uint32_t tempo_map = 0x0C;     // u32 offset, 0 = none
    static constexpr std::uint32_t tempo = 0x10;         // u32 beats per minute
    static constexpr std::uint32_t loop_time = 0x14;     // u32 ticks
};

// One timed pattern reference of a track list.
struct TrackListEntry {
    static constexpr std::uint32_t size = 12;
    static constexpr std::uint32_t time = 0x0;           // u32 on the track clock
    static constexpr std::uint32_t program = 0x4;        // byte, 0xFF = keep
    static constexpr std::uint32_t volume = 0x5;         // byte controller 7, 0xFF = keep
    static constexpr std::uint32_t pattern = 0x8;        // u16, or the two below
    static constexpr std::uint32_t transpose = 0xA;      // s8
    static constexpr std::uint32_t loop_target = 0xA;    // u16 entry index of a loop marker
    static constexpr std::uint32_t velocity_offset = 0xB;  // s8
    static constexpr std::uint32_t loop_marker = 0xFFFE;
    static constexpr std::uint32_t end_of_track = 0xFFFF;
    static constexpr std::uint32_t keep = 0xFF;
};

// A pattern: the offsets of its bend and modulation streams, then its note
// stream.
struct Pattern {
    static constexpr std::uint32_t bend_stream = 0x4;        // u32 offset, 0 = none
    static constexpr std::uint32_t modulation_stream = 0x8;  // u32 offset, 0 = none
    static constexpr std::uint32_t note_stream = 0xC;
};

// A note-stream event: delta, two bytes, and a duration for notes.
struct NoteEvent {
    static constexpr std::uint32_t delta = 0x0;      // u16 ticks
    static constexpr std::uint32_t first = 0x2;      // B1
    static constexpr std::uint32_t second = 0x3;     // B2
    static constexpr std::uint32_t duration = 0x4;   // u16 ticks, notes only
    static constexpr std::uint32_t short_size = 4;
    static constexpr std::uint32_t note_size = 6;
    static constexpr std::uint32_t marker = 0x68;        // the controller that runs a waiting transition
    static constexpr std::uint32_t pseudo_controller = 0x82;
};

struct TempoMapEntry {
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t time = 0x0;    // u32 tempo-clock ticks, 0xFFFFFFFF = end
    static constexpr std::uint32_t tempo = 0x4;   // u32 beats per minute
    static constexpr std::uint32_t end = 0xFFFFFFFF;
};

// An instrument of a bank's melodic or percussion table; the table ends at
// the first entry whose program is 0xFF.
struct InstrumentEntry {
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t sound_id = 0x0;        // u16
    static constexpr std::uint32_t priority = 0x2;        // byte
    static constexpr std::uint32_t instance_limit = 0x3;  // byte; +0 to +3 the packed sound word
    static constexpr std::uint32_t channel = 0x4;         // byte default channel, 0xFF = none
    static constexpr std::uint32_t program = 0x5;         // byte, 0xFF = end of table
    static constexpr std::uint32_t end = 0xFF;
};

// A channel's program and levels at the start.
struct ChannelPreset {
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t program = 0x0;
    static constexpr std::uint32_t volume = 0x1;        // controller 7
    static constexpr std::uint32_t pan = 0x2;           // controller 10
    static constexpr std::uint32_t effect_send = 0x3;   // controller 91
    static constexpr std::uint32_t second_send = 0x4;   // controller 93
};

struct ProgramSet {
    static constexpr std::uint32_t size = 132;
    static constexpr std::uint32_t id = 0x0;         // u16
    static constexpr std::uint32_t presets = 0x4;    // ChannelPreset[16]
    static constexpr std::uint32_t preset(std::uint32_t c) { return presets + ChannelPreset::size * c; }
};

// The optional fifth argument of a start.
struct PlayerStartParams {
    static constexpr std::uint32_t size = 32;
    static constexpr std::uint32_t flags = 0x00;        // u32
    static constexpr std::uint32_t mask_low = 0x04;
    static constexpr std::uint32_t mask_high = 0x08;
    static constexpr std::uint32_t speed = 0x0C;        // u16 8.8
    static constexpr std::uint32_t fade_ms = 0x0E;      // u16
    static constexpr std::uint32_t fade_level = 0x10;   // byte
    static constexpr std::uint32_t bus_pairs = 0x12;    // byte count
    static constexpr std::uint32_t bus_pair_list = 0x14;  // u32 (track, bus) byte pairs
    static constexpr std::uint32_t fade_buses = 0x18;   // byte count
    static constexpr std::uint32_t fade_bus_list = 0x1C;  // u32 bus bytes

    static constexpr std::uint32_t flag_mask = 0x01;
    static constexpr std::uint32_t flag_speed = 0x02;
    static constexpr std::uint32_t flag_fade = 0x04;
    static constexpr std::uint32_t flag_buses = 0x08;
    static constexpr std::uint32_t flag_prepared = 0x10;
};

}  // namespace translated::records
