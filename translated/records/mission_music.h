#pragma once
// The mission music's machine in the missions overlay: the image's track
// table and its keys, the eight track records, the music zones' parameters,
// the flag bytes, the cache of paused sequences, the condition and wait
// globals, the zone stack, and the request a music zone or the first update
// hands over. The cross-fade block these routines build on their stack is
// the music engine's TransitionRequest (records/music.h).
// address-check: overlay 0
#include <cstdint>

#include "records/camera.h"

namespace translated::records {

// The image's table of the tracks a mission can play, ended by the entry
// whose bank is end_mark. Track number n names entry n - 2; 0 is silence and
// 1 a track taken from a record.
struct TrackTable {
    static constexpr std::uint32_t address = 0x800FCDB0;
    static constexpr std::uint32_t size = 6;
    static constexpr std::uint32_t at(std::uint32_t i) { return address + size * i; }
    static constexpr std::uint32_t sound_bank = 0x0;  // u16
    static constexpr std::uint32_t sequence = 0x2;    // u16: data file number and the bank's entry id
    static constexpr std::uint32_t volume = 0x4;      // u8
    static constexpr std::uint32_t load_order = 0x5;  // u8, ascending
    static constexpr std::uint32_t end_mark = 0xFFFF;
    static constexpr std::uint32_t silence = 0;
    static constexpr std::uint32_t from_record = 1;
    static constexpr std::uint32_t first_entry_number = 2;
};

// The image's sequence number of each mission's own track, a byte per
// mission_number, and the eight cues' sequence numbers.
struct MissionTrackKeys {
    static constexpr std::uint32_t address = 0x800FCEDC;  // u8[]
    static constexpr std::uint32_t at(std::uint32_t mission) { return address + mission; }
};
struct MusicCues {
    static constexpr std::uint32_t sequences = 0x800FCEF4;  // u16[8]
    static constexpr std::uint32_t count = 8;
    static constexpr std::uint32_t at(std::uint32_t i) { return sequences + 2 * i; }
    static constexpr std::uint32_t bank = 29;
    static constexpr std::uint32_t second_bank = 30;  // cue 3's
    static constexpr std::uint32_t second_bank_cue = 3;
    static constexpr std::uint32_t volume = 127;
    static constexpr std::uint32_t fade_time = 100;
    static constexpr std::uint32_t refused = 3;  // v0 for an index of 8 or more
};

// A track record; every one below has this layout and is copied whole.
struct MusicTrack {
    static constexpr std::uint32_t handle = 0x00;          // s32 sequence handle, -1 none
    static constexpr std::uint32_t sound_bank = 0x04;      // u16
    static constexpr std::uint32_t sequence = 0x06;        // u16
    static constexpr std::uint32_t track_key = 0x04;       // u32: sound_bank in the high half, sequence in the low
    static constexpr std::uint32_t volume = 0x08;          // u8
    static constexpr std::uint32_t track_number = 0x0A;    // u16
    static constexpr std::uint32_t drop_outgoing = 0x0C;   // u8: the replaced track is not cached
    static constexpr std::uint32_t cache_tag = 0x0D;       // u8: stored with the replaced track
    static constexpr std::uint32_t resume_cached = 0x0E;   // u8: 1 takes the sequence from the cache
    static constexpr std::uint32_t fade_option = 0x0F;     // u8: 1 waits for the marker
    static constexpr std::uint32_t fade_out_time = 0x10;   // u16
    static constexpr std::uint32_t fade_in_time = 0x12;    // u16
    static constexpr std::uint32_t size = 36;
    static constexpr std::uint32_t no_handle = 0xFFFFFFFFu;

    static constexpr std::uint32_t current = 0x800FDCD0;   // plays or fades now
    static constexpr std::uint32_t next = 0x800FDD00;      // the decision's choice
    static constexpr std::uint32_t incoming = 0x800FDD30;  // being started
    static constexpr std::uint32_t zone = 0x800FDD60;      // the active zone's or its condition's
    static constexpr std::uint32_t base = 0x800FDD90;      // the mission's own
    static constexpr std::uint32_t script = 0x800FDDC0;    // a mission script's request
    static constexpr std::uint32_t cue = 0x800FDDF0;       // a one-shot cue
    static constexpr std::uint32_t saved = 0x800FDFF0;     // what zones return to
};

// The parameters of the last music-zone request, and the same fields of the
// mission's start request.
struct ZoneState {
    static constexpr std::uint32_t address = 0x800FDE20;
    static constexpr std::uint32_t base = 0x800FE020;
    static constexpr std::uint32_t size = 48;
    static constexpr std::uint32_t wait_time = 0x00;          // f32 zone_wait_time
    static constexpr std::uint32_t leave_delay = 0x04;        // f32 zone_leave_delay
    static constexpr std::uint32_t wait_count = 0x18;         // s32 zone_wait_count: 1 none, 0 random
    static constexpr std::uint32_t wait_max = 0x1C;           // s32 zone_wait_max
    static constexpr std::uint32_t alt_track = 0x20;          // u16 zone_alt_track
    static constexpr std::uint32_t condition_track = 0x22;    // u16 zone_condition_track
    static constexpr std::uint32_t request_half = 0x24;       // u16, copied only
    static constexpr std::uint32_t request_byte = 0x26;       // u8, copied only
    static constexpr std::uint32_t cancel_waits = 0x27;       // u8 zone_cancel_waits
    static constexpr std::uint32_t entered = 0x28;            // u8 zone_entered
    static constexpr std::uint32_t cond_byte_var = 0x29;      // u8, 1-based, 0 none
    static constexpr std::uint32_t cond_byte_value = 0x2A;    // u8
    static constexpr std::uint32_t cond_word_var = 0x2B;      // u8, 1-based, 0 none
    static constexpr std::uint32_t cond_threshold = 0x2C;     // s32
    static constexpr std::uint32_t no_count_wait = 1;
    static constexpr std::uint32_t random_count_wait = 0;
};

// The music machine's flag bytes, 0 or 1.
struct MusicFlags {
    static constexpr std::uint32_t fade_active = 0x800FDE50;
    static constexpr std::uint32_t fade_to_silence = 0x800FDE51;
    static constexpr std::uint32_t music_reevaluate = 0x800FDE52;
    static constexpr std::uint32_t track_playing = 0x800FDE53;
    static constexpr std::uint32_t cue_playing = 0x800FDE54;
    static constexpr std::uint32_t cue_starting = 0x800FDE55;
    static constexpr std::uint32_t cue_ended = 0x800FDE56;
    static constexpr std::uint32_t zone_changed = 0x800FDE57;
    static constexpr std::uint32_t cue_pending = 0x800FDE58;
    static constexpr std::uint32_t script_track_pending = 0x800FDE59;
    static constexpr std::uint32_t music_started = 0x800FE014;
    // Three bytes the reset clears that no music routine reads.
    static constexpr std::uint32_t reset_bytes = 0x800FE050;
    static constexpr std::uint32_t reset_byte_count = 3;
};

// The cache of paused sequences.
struct SequenceSlot {
    static constexpr std::uint32_t address = 0x800FDE60;
    static constexpr std::uint32_t size = 16;
    static constexpr std::uint32_t count = 8;
    static constexpr std::uint32_t at(std::uint32_t i) { return address + size * i; }
    static constexpr std::uint32_t key = 0x0;     // s32 track_key, -1 free
    static constexpr std::uint32_t handle = 0x4;  // s32 the paused sequence
    static constexpr std::uint32_t age = 0x8;     // u32 track starts since it was filled
    static constexpr std::uint32_t tag = 0xC;     // u8 cache_tag of the track that replaced it
    static constexpr std::uint32_t slot_count = 0x800FDEE0;  // u8
    static constexpr std::uint32_t free_key = 0xFFFFFFFFu;
    static constexpr std::uint32_t rearm_tag = 1;  // its tracks are switched back on when resumed
};

// The condition of the active music zone and the waits.
struct MusicWaits {
    static constexpr std::uint32_t condition_mode = 0x800FDEE1;        // u8
    static constexpr std::uint32_t condition_state = 0x800FDEE2;       // u8
    static constexpr std::uint32_t condition_prev = 0x800FDEE3;        // u8
    static constexpr std::uint32_t condition_changed = 0x800FDEE4;     // u8
    static constexpr std::uint32_t condition_byte_var = 0x800FDEE5;    // u8, 1-based, 0 none
    static constexpr std::uint32_t condition_byte_value = 0x800FDEE6;  // u8
    static constexpr std::uint32_t condition_word_var = 0x800FDEE7;    // u8, 1-based, 0 none
    static constexpr std::uint32_t condition_threshold = 0x800FDEE8;   // s32
    static constexpr std::uint32_t timed_wait = 0x800FDEEC;            // u8
    static constexpr std::uint32_t count_wait = 0x800FDEED;            // u8
    static constexpr std::uint32_t wait_elapsed = 0x800FDEF0;          // f32
    static constexpr std::uint32_t wait_time = 0x800FDEF4;             // f32
    static constexpr std::uint32_t wait_target = 0x800FDEF8;           // s32 progress count
    static constexpr std::uint32_t wait_start = 0x800FDEFC;            // s32, -1 not taken
    static constexpr std::uint32_t not_taken = 0xFFFFFFFFu;
};

// The tracks music zones return to, nested.
struct ZoneStack {
    static constexpr std::uint32_t depth = 0x800FDF00;  // u8
    static constexpr std::uint32_t entries = 0x800FDF10;
    static constexpr std::uint32_t size = 28;
    static constexpr std::uint32_t count = 8;
    static constexpr std::uint32_t at(std::uint32_t i) { return entries + size * i; }
    static constexpr std::uint32_t handle = 0x00;        // s32
    static constexpr std::uint32_t sound_bank = 0x04;    // u16
    static constexpr std::uint32_t sequence = 0x06;      // u16
    static constexpr std::uint32_t track_number = 0x08;  // u16
    static constexpr std::uint32_t volume = 0x0A;        // u8
};
static_assert(ZoneStack::at(ZoneStack::count) == MusicTrack::saved);

// What a music zone or the first update asks of the music machine.
struct MusicRequest {
    static constexpr std::uint32_t wait_time = 0x00;       // f32
    static constexpr std::uint32_t leave_delay = 0x04;     // f32
    static constexpr std::uint32_t wait_count = 0x08;      // s32
    static constexpr std::uint32_t wait_max = 0x0C;        // s32
    static constexpr std::uint32_t unread_words = 0x10;    // 4 s32
    static constexpr std::uint32_t track_number = 0x20;    // u16
    static constexpr std::uint32_t alt_track = 0x22;       // u16
    static constexpr std::uint32_t condition_track = 0x24; // u16
    static constexpr std::uint32_t zone_half = 0x26;       // u16: ZoneState::request_half
    static constexpr std::uint32_t fade_in_time = 0x28;    // u16
    static constexpr std::uint32_t fade_out_time = 0x2A;   // u16
    static constexpr std::uint32_t zone_tag = 0x2C;        // u16, not read
    static constexpr std::uint32_t entered = 0x2E;         // u8
    static constexpr std::uint32_t drop_outgoing = 0x2F;   // u8
    static constexpr std::uint32_t zone_byte = 0x30;       // u8: ZoneState::request_byte
    static constexpr std::uint32_t cancel_waits = 0x31;    // u8
    static constexpr std::uint32_t fade_option = 0x32;     // u8
    static constexpr std::uint32_t cond_byte_var = 0x33;   // u8
    static constexpr std::uint32_t cond_byte_value = 0x34; // u8
    static constexpr std::uint32_t cond_word_var = 0x35;   // u8
    static constexpr std::uint32_t cond_threshold = 0x38;  // s32
    static constexpr std::uint32_t size = 0x3C;
};

// The music zone's spawn record words the named requests and the preload
// read: four track numbers (the low halves are what a zone requests) and
// the fade times on entering, in seconds.
struct MusicZoneRecord {
    static constexpr std::uint32_t flags = 0x34;            // s32
    static constexpr std::uint32_t carries_tracks = 0x80;
    static constexpr std::uint32_t tracks = 0x3C;           // s32[4]: entering, condition, alternative, leaving
    static constexpr std::uint32_t track(std::uint32_t selector) { return tracks + 4 * selector; }
    static constexpr std::uint32_t track_count = 4;
    static constexpr std::uint32_t enter_fade_in = 0x50;    // f32
    static constexpr std::uint32_t enter_fade_out = 0x54;   // f32
};

// The image's constants of the music routines: each duration is a time in
// seconds times a scale, turned unsigned against the threshold beside it.
struct MusicConstants {
    static constexpr std::uint32_t zone_distance = 0x80099BC0;      // float, copied to zone_distance_copy
    static constexpr std::uint32_t zone_distance_copy = 0x800FBBD0;  // float
    static constexpr std::uint32_t crossfade_out_scale = 0x80099BC4, crossfade_out_threshold = 0x80099BC8;
    static constexpr std::uint32_t fade_out_scale = 0x80099BCC, fade_out_threshold = 0x80099BD0;
    static constexpr std::uint32_t script_out_scale = 0x80099BD4, script_out_threshold = 0x80099BD8;
    static constexpr std::uint32_t script_in_scale = 0x80099BDC, script_in_threshold = 0x80099BE0;
    static constexpr std::uint32_t applied_out_scale = 0x80099BE4, applied_out_threshold = 0x80099BE8;
    static constexpr std::uint32_t applied_in_scale = 0x80099BEC, applied_in_threshold = 0x80099BF0;
};

// The mission's globals the music reads and raises.
struct MissionMusicGlobals {
    static constexpr std::uint32_t mission_phase = CameraGlobals::mission_end_code;  // s32: requests ignored while nonzero
    static constexpr std::uint32_t mission_requests = CameraGlobals::mission_event_flags;  // u32
    static constexpr std::uint32_t cue_ended_request = 0x100;
    static constexpr std::uint32_t first_bank = 29, second_bank = 30;
    static constexpr std::uint32_t shared_files[] = {53, 54, 55, 60};
    static constexpr std::uint32_t second_bank_file = 89;
};

}  // namespace translated::records
