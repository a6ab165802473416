#pragma once
// The sound engine's records: the voice table and its voice record, the
// channel controllers with their last-key and legato bytes, the data
// registries a bank announces its contents in, the effect entries, the
// sound handles, the voice lists of the allocator and the channel owners,
// the mix buses, the macro command with the interpreter's globals, and
// positional sound: listeners, emitters, the frame's group tables and pools.
#include <cstdint>

namespace translated::records {

// One of the nine modulation slots of a voice: four routes {source, mode,
// s16 amount (256 = unity)} and the route count.
struct ModulationSlot {
    static constexpr std::uint32_t size = 18;
    static constexpr std::uint32_t routes = 4;
    static constexpr std::uint32_t route_size = 4;
    static constexpr std::uint32_t route_source = 0x0;   // byte, within a route
    static constexpr std::uint32_t route_mode = 0x1;     // byte: 0 set, 1 add, 2 multiply
    static constexpr std::uint32_t route_amount = 0x2;   // s16
    static constexpr std::uint32_t route_count = 0x10;   // byte
    static constexpr std::uint32_t route(std::uint32_t i) { return route_size * i; }
};

// The sound engine's voice: 32 slots, each a macro program, its chain and
// handle, the note, and what the voice update turns into synthesizer
// controls.
struct SoundVoiceRecord {
    static constexpr std::uint32_t table = 0x801353B0;
    static constexpr std::uint32_t size = 416;
    static constexpr std::uint32_t slots = 32;
    static constexpr std::uint32_t at(std::uint32_t i) { return table + size * i; }

    static constexpr std::uint32_t macro = 0x00;             // u32 program address, 0 = none
    static constexpr std::uint32_t macro_position = 0x04;    // u32
    static constexpr std::uint32_t call_base = 0x08;         // u32
    static constexpr std::uint32_t call_position = 0x0C;     // u32
    static constexpr std::uint32_t next_voice = 0x10;        // s32 voice id, -1 = last
    static constexpr std::uint32_t previous_voice = 0x14;    // s32 voice id, -1 = heads the chain
    static constexpr std::uint32_t handle_record = 0x18;     // u32 SoundHandleRecord, 0 = none
    static constexpr std::uint32_t release_base = 0x1C;      // u32
    static constexpr std::uint32_t release_position = 0x20;  // u32
    static constexpr std::uint32_t flags = 0x24;             // u32, the flag bits below
    static constexpr std::uint32_t age_score = 0x28;         // u32 16.16
    static constexpr std::uint32_t age_rate = 0x2C;          // u16
    static constexpr std::uint32_t priority = 0x2E;          // byte
    static constexpr std::uint32_t volume_category = 0x2F;   // byte, 0xFF = none
    static constexpr std::uint32_t volume_value = 0x30;      // s32 16.16
    static constexpr std::uint32_t start_volume_value = 0x34;  // s32 16.16
    static constexpr std::uint32_t pan_value = 0x38;         // s32 16.16
    static constexpr std::uint32_t pan_rate = 0x3C;          // s32
    static constexpr std::uint32_t pitch_ramp0 = 0x40;       // s32
    static constexpr std::uint32_t pitch_ramp1 = 0x44;       // s32
    static constexpr std::uint32_t ramp_period0 = 0x48;      // byte
    static constexpr std::uint32_t ramp_period1 = 0x49;      // byte
    static constexpr std::uint32_t channel = 0x4A;           // byte, 0xFF = none
    static constexpr std::uint32_t player = 0x4B;            // byte, 0xFF = none
    static constexpr std::uint32_t effect = 0x4C;            // byte, 1 = effect voice
    static constexpr std::uint32_t requested_note = 0x4E;    // u16
    static constexpr std::uint32_t current_note = 0x50;      // u16
    static constexpr std::uint32_t start_volume = 0x52;      // byte
    static constexpr std::uint32_t start_pan = 0x53;         // byte, 0x80 = none
    static constexpr std::uint32_t requested_channel = 0x54; // byte
    static constexpr std::uint32_t requested_player = 0x55;  // byte
    static constexpr std::uint32_t requested_category = 0x56;  // byte
    static constexpr std::uint32_t sample_second = 0x58;     // u32, the last sample's second word
    static constexpr std::uint32_t sample_tuning = 0x5C;     // u32: base note << 24 | rate, -1 = default
    static constexpr std::uint32_t voice_id = 0x60;          // s32: id << 16 | note << 8 | slot, -1 = free
    static constexpr std::uint32_t synth_voice = 0x63;       // byte, the low byte of the voice id
    static constexpr std::uint32_t sound_id = 0x64;          // u16, resolved
    static constexpr std::uint32_t loop_counter = 0x68;      // u16
    static constexpr std::uint32_t bend_down = 0x6A;         // byte, semitones
    static constexpr std::uint32_t bend_up = 0x6B;           // byte
    static constexpr std::uint32_t vibrato_phase = 0x6C;     // u32
    static constexpr std::uint32_t vibrato_period = 0x70;    // u32
    static constexpr std::uint32_t vibrato_value = 0x74;     // s32
    static constexpr std::uint32_t vibrato_semitones = 0x78; // byte
    static constexpr std::uint32_t vibrato_cents = 0x79;     // byte
    static constexpr std::uint32_t ramp_step0 = 0x7C;        // s32
    static constexpr std::uint32_t ramp_step1 = 0x80;        // s32
    static constexpr std::uint32_t volume_rate = 0x84;       // s32
    static constexpr std::uint32_t volume_target = 0x88;     // s32
    static constexpr std::uint32_t glide_elapsed = 0x8C;     // u32
    static constexpr std::uint32_t glide_duration = 0x90;    // u32
    static constexpr std::uint32_t glide_position = 0x94;    // s32 16.16 semitones
    static constexpr std::uint32_t glide_mode = 0x98;        // byte
    static constexpr std::uint32_t send_scale = 0x99;        // byte
    static constexpr std::uint32_t send_offset = 0x9A;       // byte
    static constexpr std::uint32_t wait_deadline = 0x9C;     // u32
    static constexpr std::uint32_t wait_ended = 0xA0;        // u32
    static constexpr std::uint32_t voice_clock = 0xA4;       // u32
    static constexpr std::uint32_t pan_remaining = 0xA8;     // s32
    static constexpr std::uint32_t pan_target = 0xAC;        // s32
    static constexpr std::uint32_t ramp_countdown0 = 0xB0;   // byte
    static constexpr std::uint32_t ramp_countdown1 = 0xB1;   // byte
    static constexpr std::uint32_t volume_remaining = 0xB4;  // s32
    static constexpr std::uint32_t last_bend = 0xB8;         // u16, 0x2000 = centre
    static constexpr std::uint32_t requested_sound_id = 0xBA;  // u16
    static constexpr std::uint32_t paused = 0xBD;            // byte
    static constexpr std::uint32_t mix_bus = 0xBE;           // byte 0..31
    static constexpr std::uint32_t start_argument = 0xBF;    // byte, the mix bus asked for
    static constexpr std::uint32_t fine_tune = 0xC0;         // s8, hundredths of a semitone
    static constexpr std::uint32_t glide_note = 0xC1;        // byte
    static constexpr std::uint32_t last_volume = 0xC2;       // u16
    // The nine modulation slots, ModulationSlot each.
    static constexpr std::uint32_t volume_slot = 0xC4;
    static constexpr std::uint32_t pan_slot = 0xD6;
    static constexpr std::uint32_t effect_level_slot = 0xE8;
    static constexpr std::uint32_t pitch_bend_slot = 0xFA;
    static constexpr std::uint32_t pitch_scale_slot = 0x10C;
    static constexpr std::uint32_t vibrato_depth_slot = 0x11E;
    static constexpr std::uint32_t hold_slot = 0x130;
    static constexpr std::uint32_t glide_slot = 0x142;
    static constexpr std::uint32_t send_level_slot = 0x154;
    static constexpr std::uint32_t modulation_slots = 9;
    static constexpr std::uint32_t modulation_slot(std::uint32_t k) { return volume_slot + ModulationSlot::size * k; }
    static constexpr std::uint32_t lfo0_phase = 0x168;       // u32
    static constexpr std::uint32_t lfo0_period = 0x16C;      // u32
    static constexpr std::uint32_t lfo0_value = 0x170;       // s16
    static constexpr std::uint32_t lfo1_phase = 0x174;       // u32
    static constexpr std::uint32_t lfo1_period = 0x178;      // u32
    static constexpr std::uint32_t lfo1_value = 0x17C;       // s16
    static constexpr std::uint32_t locals = 0x180;           // s16[16]

    // The flag word.
    static constexpr std::uint32_t flag_was_sounding = 0x1;
    static constexpr std::uint32_t flag_start_pending = 0x2;
    static constexpr std::uint32_t flag_wait_release = 0x4;
    static constexpr std::uint32_t flag_release = 0x8;
    static constexpr std::uint32_t flag_key_on = 0x10;
    static constexpr std::uint32_t flag_key_on_pending = 0x20;
    static constexpr std::uint32_t flag_free_on_start = 0x40;
    static constexpr std::uint32_t flag_key_off_pending = 0x80;
    static constexpr std::uint32_t flag_rate_tuned = 0x100;
    static constexpr std::uint32_t flag_envelope_given = 0x200;
    static constexpr std::uint32_t flag_glide = 0x800;
    static constexpr std::uint32_t flag_glide_switch_ignored = 0x1000;
    static constexpr std::uint32_t flag_vibrato = 0x2000;
    static constexpr std::uint32_t flag_vibrato_scaled = 0x4000;
    static constexpr std::uint32_t flag_pan_envelope = 0x8000;
    static constexpr std::uint32_t flag_volume_envelope = 0x10000;
    static constexpr std::uint32_t flag_bend_follows = 0x20000;
    static constexpr std::uint32_t flag_legato = 0x40000;
    static constexpr std::uint32_t flag_wait_synth_stop = 0x80000;
    // The bit that says a macro gave modulation slot k (0..8) its own
    // source list; the bits do not follow the slot order.
    static constexpr std::uint32_t flag_slot_routes(std::uint32_t k) {
        constexpr std::uint32_t bits[modulation_slots] = {0x100000,  0x200000,  0x8000000, 0x400000, 0x10000000,
                                                          0x800000,  0x4000000, 0x2000000, 0x1000000};
        return bits[k];
    }
    static constexpr std::uint32_t flag_hold = 0x20000000;
};

// The voice layer's globals beside the table.
struct SoundVoices {
    static constexpr std::uint32_t mono = 0x80138F11;          // byte
    static constexpr std::uint32_t tempo_table = 0x80135380;   // u32[], by player; entry 8 no player
    static constexpr std::uint32_t macro_globals = 0x80138F18; // s16[16]
    static constexpr std::uint32_t macro_global_count = 16;
    static constexpr std::uint32_t frame_step = 0x801387B0;      // s32 time units (1/256 ms) of this tick
    static constexpr std::uint32_t category_volumes = 0x801389C8;  // u8[64], 0x7F = full
    static constexpr std::uint32_t categories = 64;
    static constexpr std::uint32_t tempo_entries = 9;            // players 0-7, then no player
    static constexpr std::uint32_t tempo(std::uint32_t player) { return tempo_table + 4 * player; }
    // The tempo words the reset plants: no player, and entry 10.
    static constexpr std::uint32_t unassigned_tempo = 8;
    static constexpr std::uint32_t second_tempo = 10;
};

// A mix bus (32 of them): two levels, each with a fade, and a class.
struct MixBusRecord {
    static constexpr std::uint32_t table = 0x80138A08;
    static constexpr std::uint32_t size = 40;
    static constexpr std::uint32_t count = 32;
    static constexpr std::uint32_t at(std::uint32_t bus) { return table + size * bus; }
    static constexpr std::uint32_t level_a = 0x00;        // s32 16.16
    static constexpr std::uint32_t level_a_target = 0x04;
    static constexpr std::uint32_t level_a_rate = 0x08;
    static constexpr std::uint32_t level_a_remaining = 0x0C;
    static constexpr std::uint32_t end_handle = 0x10;
    static constexpr std::uint32_t bus_class = 0x14;      // byte, 4 = none
    static constexpr std::uint32_t end_action = 0x15;     // byte
    static constexpr std::uint32_t level_b = 0x18;        // s32 16.16
    static constexpr std::uint32_t level_b_target = 0x1C;
    static constexpr std::uint32_t level_b_rate = 0x20;
    static constexpr std::uint32_t level_b_remaining = 0x24;
    static constexpr std::uint32_t music_master = 21;
    static constexpr std::uint32_t effect_master = 22;
};

// The controllers of one channel: byte n holds controller n (pairs 0-31
// with their low halves at 32-63, the pitch bend at 128-129).
struct ChannelControllers {
    static constexpr std::uint32_t size = 134;
    static constexpr std::uint32_t channels = 16;
    static constexpr std::uint32_t set_size = size * channels;   // 2144
    static constexpr std::uint32_t sets = 9;                     // players 0-7, then no player
    static constexpr std::uint32_t sets_base = 0x80139BF0;
    static constexpr std::uint32_t last_key = 0x80139B50;        // u8[9][16], 255 = none
    static constexpr std::uint32_t legato = 0x8013EFB0;          // u8[9][16]
    static constexpr std::uint32_t unassigned_player = 0xFF;     // uses set 8
    // Effect voices take their slot (0-31) as channel of no player: the
    // set, its last keys and legato bytes have room for 32 channels, up to
    // the table that follows each.
    static constexpr std::uint32_t unassigned_channels = 32;
    static constexpr std::uint32_t pitch_bend = 0x80;
    static constexpr std::uint32_t lfo0 = 0xA0;
    static constexpr std::uint32_t lfo1 = 0xA1;
};

// The registries' key records, saved results and arrays.
struct SoundRegistries {
    // Macros: count, 512 buckets {u16 count, u16 first index}, 1024 entries
    // {u32 address, u16 id, u16 references}.
    static constexpr std::uint32_t macro_count = 0x80141900;
    static constexpr std::uint32_t macro_buckets = 0x80141910;
    static constexpr std::uint32_t macro_entries = 0x80142110;
    static constexpr std::uint32_t macro_bucket_count = 512;
    static constexpr std::uint32_t macro_capacity = 1024;
    static constexpr std::uint32_t bucket_entries = 0x0;      // u16, within a bucket
    static constexpr std::uint32_t bucket_first = 0x2;        // u16
    static constexpr std::uint32_t bucket_size = 4;
    static constexpr std::uint32_t macro_key = 0x8013F058;
    static constexpr std::uint32_t macro_key_bucket = 0x8013F054;
    static constexpr std::uint32_t macro_key_first = 0x8013F050;
    static constexpr std::uint32_t macro_found = 0x8013F060;
    // Samples: {u32 record, u32 second word, u16 id, u16 references}.
    static constexpr std::uint32_t sample_count = 0x8013F0CC;
    static constexpr std::uint32_t sample_entries = 0x8013F0D0;
    static constexpr std::uint32_t sample_key = 0x8013F070;
    static constexpr std::uint32_t sample_found = 0x8013F07C;
    static constexpr std::uint32_t sample_record = 0x8013F080;
    // Curve and envelope tables, key maps: {u32 address, u16 id, u16 references}.
    static constexpr std::uint32_t curve_count = 0x8013FCD0;
    static constexpr std::uint32_t curve_entries = 0x8013FCE0;
    static constexpr std::uint32_t curve_key = 0x8013F088;
    static constexpr std::uint32_t curve_found = 0x8013F090;
    static constexpr std::uint32_t key_map_count = 0x801404E0;
    static constexpr std::uint32_t key_map_entries = 0x801404F0;
    static constexpr std::uint32_t key_map_key = 0x8013F098;
    static constexpr std::uint32_t key_map_found = 0x8013F0A0;
    // Layer lists: {u32 address, u16 id, u16 layers, u16 references, pad}.
    static constexpr std::uint32_t layer_count = 0x80140CF0;
    static constexpr std::uint32_t layer_entries = 0x80140D00;
    static constexpr std::uint32_t layer_key = 0x8013F0B0;
    static constexpr std::uint32_t layer_found = 0x8013F0BC;
    // Effect tables in the order added: {u16 id, u16 entries, u32 address}.
    static constexpr std::uint32_t effect_table_count = 0x80144110;
    static constexpr std::uint32_t effect_tables = 0x80144120;
    static constexpr std::uint32_t effect_table_capacity = 32;
    static constexpr std::uint32_t effect_table_size = 8;
    static constexpr std::uint32_t effect_table_id = 0x0;       // u16
    static constexpr std::uint32_t effect_table_entries = 0x2;  // u16
    static constexpr std::uint32_t effect_table_address = 0x4;  // u32
    static constexpr std::uint32_t effect_key = 0x8013F0C0;
    static constexpr std::uint32_t capacity = 256;
    // Entry layouts of the sorted registries.
    static constexpr std::uint32_t entry_address = 0x0;
    static constexpr std::uint32_t sample_second = 0x4;
    static constexpr std::uint32_t sample_id = 0x8;
    static constexpr std::uint32_t sample_references = 0xA;
    static constexpr std::uint32_t sample_size = 12;
    static constexpr std::uint32_t plain_id = 0x4;              // macros, curves, key maps, layer lists
    static constexpr std::uint32_t plain_references = 0x6;
    static constexpr std::uint32_t plain_size = 8;
    static constexpr std::uint32_t layer_layers = 0x6;
    static constexpr std::uint32_t layer_references = 0x8;
    static constexpr std::uint32_t layer_size = 12;
};

// What a sample lookup fills in for the synthesizer.
struct SoundSampleDescriptor {
    static constexpr std::uint32_t size = 28;
    static constexpr std::uint32_t tuning = 0x00;    // record word 0
    static constexpr std::uint32_t second = 0x04;    // the entry's second word
    static constexpr std::uint32_t zero = 0x08;
    static constexpr std::uint32_t length = 0x0C;    // record word 1 & 0xFFFFFF
    static constexpr std::uint32_t word2 = 0x10;
    static constexpr std::uint32_t word3 = 0x14;
    static constexpr std::uint32_t format = 0x18;    // byte, top byte of record word 1
};

// A key map: 128 entries by note.
struct KeyMapEntry {
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t sound_id = 0x0;       // u16, 0xFFFF = none
    static constexpr std::uint32_t note_offset = 0x2;    // s8
    static constexpr std::uint32_t pan = 0x3;            // byte, bit 7 = no pan change
    static constexpr std::uint32_t priority_offset = 0x4;  // s16
};

// One layer of a layered sound.
struct LayerEntry {
    static constexpr std::uint32_t size = 12;
    static constexpr std::uint32_t sound_id = 0x0;       // u16, 0xFFFF = empty
    static constexpr std::uint32_t lowest_note = 0x2;
    static constexpr std::uint32_t highest_note = 0x3;
    static constexpr std::uint32_t note_offset = 0x4;    // s8
    static constexpr std::uint32_t volume_scale = 0x5;   // 0..127
    static constexpr std::uint32_t priority_offset = 0x6;  // s16
    static constexpr std::uint32_t pan = 0x8;            // bit 7 = keep none
};

// One sound effect of an effect table, sorted by its id.
struct EffectEntry {
    static constexpr std::uint32_t size = 12;
    static constexpr std::uint32_t effect_id = 0x0;      // u16
    static constexpr std::uint32_t sound_id = 0x2;       // u16
    static constexpr std::uint32_t instance_limit = 0x4;
    static constexpr std::uint32_t priority = 0x5;
    static constexpr std::uint32_t volume = 0x6;
    static constexpr std::uint32_t pan = 0x7;
    static constexpr std::uint32_t note = 0x8;
    static constexpr std::uint32_t start_argument = 0x9;  // the mix bus of its voices
    static constexpr std::uint32_t added_start_argument = 31;
};

// A sound handle: its number and the first voice of its chain, in the list
// of handles in use (by number) or the free list.
struct SoundHandleRecord {
    static constexpr std::uint32_t pool = 0x80144230;
    static constexpr std::uint32_t size = 16;
    static constexpr std::uint32_t count = 32;
    static constexpr std::uint32_t next = 0x0;
    static constexpr std::uint32_t previous = 0x4;
    static constexpr std::uint32_t number = 0x8;
    static constexpr std::uint32_t first_voice = 0xC;
    static constexpr std::uint32_t in_use_list = 0x80144430;
    static constexpr std::uint32_t free_list = 0x80144434;
    static constexpr std::uint32_t next_number = 0x80144220;
};

// The allocator's lists: free voices, one list per priority, the priority
// levels in use, and the counts per kind.
struct VoiceLists {
    static constexpr std::uint32_t free_nodes = 0x801448C0;     // 4 bytes a voice
    static constexpr std::uint32_t free_head = 0x80144A40;      // byte, 255 = none
    static constexpr std::uint32_t free_tail = 0x80144839;      // byte
    static constexpr std::uint32_t music_in_use = 0x80144838;   // byte
    static constexpr std::uint32_t effects_in_use = 0x8014483C; // byte
    static constexpr std::uint32_t priority_nodes = 0x80144840; // 4 bytes a voice
    static constexpr std::uint32_t priority_heads = 0x80144940; // u8[256]
    static constexpr std::uint32_t level_links = 0x80144438;    // 4 bytes a priority
    static constexpr std::uint32_t lowest_level = 0x8014483A;   // u16, 0xFFFF = none
    // Within a node.
    static constexpr std::uint32_t node_previous = 0x0;   // byte
    static constexpr std::uint32_t node_next = 0x1;       // byte
    static constexpr std::uint32_t node_linked = 0x2;     // u16
    static constexpr std::uint32_t node_size = 4;
    // Within a level link.
    static constexpr std::uint32_t level_higher = 0x0;    // u16
    static constexpr std::uint32_t level_lower = 0x2;     // u16
    static constexpr std::uint32_t none = 0xFF;
    static constexpr std::uint32_t no_level = 0xFFFF;
};

// Which voice sounds last on a channel: per (player, channel), and for
// voices of no player per synthesizer voice.
struct ChannelOwners {
    static constexpr std::uint32_t unassigned = 0x80144A80;   // u8[32]
    static constexpr std::uint32_t table = 0x80144AA0;        // u8[8 * 16]
    static constexpr std::uint32_t none = 0xFF;
};

// One command of a sound macro, 8 bytes: single bytes b0..b7, the halves
// h0 (bytes 0-1), h12 (bytes 1-2, unaligned), h4 and h6, the words w0 and
// w1; the opcode is the low 7 bits of byte 3.
struct MacroCommand {
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t b(std::uint32_t k) { return k; }
    static constexpr std::uint32_t h0 = 0x0;
    static constexpr std::uint32_t h12 = 0x1;
    static constexpr std::uint32_t op = 0x3;
    static constexpr std::uint32_t opcode_mask = 0x7F;
    static constexpr std::uint32_t h4 = 0x4;
    static constexpr std::uint32_t h6 = 0x6;
    static constexpr std::uint32_t w0 = 0x0;
    static constexpr std::uint32_t w1 = 0x4;
    static constexpr std::uint32_t per_call = 32;     // commands a voice runs in one tick at most
};

// The macro interpreter's globals: the command being executed (handlers
// read and rewrite it), the commands run in this call, the sample a sample
// command looks up, and the image's semitone ratios (4096 · 2^(k/12)).
struct SoundMacros {
    static constexpr std::uint32_t command_buffer = 0x80144A70;    // MacroCommand
    static constexpr std::uint32_t step_count = 0x80144A78;        // byte
    static constexpr std::uint32_t sample_descriptor = 0x80144A50; // SoundSampleDescriptor
    static constexpr std::uint32_t semitone_ratios = 0x80095E80;   // u16[13]
    static constexpr std::uint32_t semitone_count = 13;
    static constexpr std::uint32_t wait_forever = 0xFFFF;          // a duration only a condition ends
};

// Routines the sound layer reaches by address: the registries' comparators,
// which the binary search calls through the function lookup.
struct SoundRoutines {
    static constexpr std::uint32_t macro_comparator = 0x80089A80;
    static constexpr std::uint32_t sample_comparator = 0x80089A90;
    static constexpr std::uint32_t plain_comparator = 0x80089AA0;   // curves and key maps
    static constexpr std::uint32_t layer_comparator = 0x80089AB0;
    static constexpr std::uint32_t effect_comparator = 0x80089AC0;
};

// A listener: where positional sound is heard from, usually the camera.
// Linked into the listener list; the caller owns the record.
struct SoundListener {
    static constexpr std::uint32_t size = 0x88;
    static constexpr std::uint32_t next = 0x00;            // u32, 0 = last
    static constexpr std::uint32_t previous = 0x04;        // u32, 0 = first
    static constexpr std::uint32_t flags = 0x08;           // u32, the bit below
    static constexpr std::uint32_t position = 0x0C;        // 3 floats
    static constexpr std::uint32_t velocity = 0x18;        // 3 floats
    static constexpr std::uint32_t forward = 0x24;         // 3 floats F
    static constexpr std::uint32_t side = 0x30;            // 3 floats R = (-U) x F
    static constexpr std::uint32_t down = 0x3C;            // 3 floats -U
    static constexpr std::uint32_t to_listener = 0x48;     // 3 x 3 rows, then the translation
    static constexpr std::uint32_t translation = 0x6C;     // 3 floats
    static constexpr std::uint32_t front_distance = 0x78;  // float
    static constexpr std::uint32_t back_distance = 0x7C;   // float
    static constexpr std::uint32_t speed_of_sound = 0x80;  // float
    static constexpr std::uint32_t volume_scale = 0x84;    // float
    static constexpr std::uint32_t flag_doppler = 0x1;     // doppler for every source
};

// A sound source at a position. Persistent emitters belong to their caller;
// one-shot starts fill the record at `one_shot`.
struct SoundEmitter {
    static constexpr std::uint32_t size = 0x44;
    static constexpr std::uint32_t one_shot = 0x80139450;  // 80 bytes
    static constexpr std::uint32_t next = 0x00;            // u32, 0 = last
    static constexpr std::uint32_t previous = 0x04;        // u32, 0 = first
    static constexpr std::uint32_t flags = 0x08;           // u32: options low, state high
    static constexpr std::uint32_t position = 0x0C;        // 3 floats
    static constexpr std::uint32_t velocity = 0x18;        // 3 floats
    static constexpr std::uint32_t max_distance = 0x24;    // float
    static constexpr std::uint32_t loud_level = 0x28;      // float, at distance 0
    static constexpr std::uint32_t quiet_level = 0x2C;     // float, at the maximum distance
    static constexpr std::uint32_t roll_off = 0x30;        // float
    static constexpr std::uint32_t handle = 0x34;          // s32 sound handle, -1 = none
    static constexpr std::uint32_t group_key = 0x38;       // u32
    static constexpr std::uint32_t effect_id = 0x3C;       // u16
    static constexpr std::uint32_t near_frames = 0x3E;     // u16
    static constexpr std::uint32_t fade_level = 0x40;      // float
    static constexpr std::uint32_t options = 0xFFFF;       // the caller's bits
    static constexpr std::uint32_t flag_positional = 0x1;
    static constexpr std::uint32_t flag_retry = 0x2;
    static constexpr std::uint32_t flag_silence_stop = 0x4;
    static constexpr std::uint32_t flag_doppler = 0x8;
    static constexpr std::uint32_t flag_registered = 0x10000;
    static constexpr std::uint32_t flag_start_pending = 0x20000;
    static constexpr std::uint32_t flag_removal_pending = 0x40000;
    static constexpr std::uint32_t flag_silent = 0x80000;
    static constexpr std::uint32_t flag_fading_in = 0x100000;
    static constexpr std::uint32_t id_key = 1u << 31;      // keys made from the effect id carry it
};

// One group of emitters sharing a key this frame.
struct EmitterGroupEntry {
    static constexpr std::uint32_t table = 0x801394A0;
    static constexpr std::uint32_t size = 12;
    static constexpr std::uint32_t slots = 32;
    static constexpr std::uint32_t in_use = 0x80139620;    // byte
    static constexpr std::uint32_t at(std::uint32_t i) { return table + size * i; }
    static constexpr std::uint32_t key = 0x0;              // u32
    static constexpr std::uint32_t candidates = 0x4;       // u32 CandidateNode, loudest first
    static constexpr std::uint32_t playing = 0x8;          // u32 PlayingNode, quietest first
};

// An emitter waiting to start, with the 3D values it starts with.
struct CandidateNode {
    static constexpr std::uint32_t pool = 0x80139630;
    static constexpr std::uint32_t size = 28;
    static constexpr std::uint32_t slots = 32;
    static constexpr std::uint32_t in_use = 0x801399B0;    // byte
    static constexpr std::uint32_t at(std::uint32_t i) { return pool + size * i; }
    static constexpr std::uint32_t next = 0x00;            // u32
    static constexpr std::uint32_t volume = 0x04;          // float, the sort key
    static constexpr std::uint32_t side = 0x08;            // float
    static constexpr std::uint32_t height = 0x0C;          // float
    static constexpr std::uint32_t front = 0x10;           // float
    static constexpr std::uint32_t doppler = 0x14;         // float
    static constexpr std::uint32_t emitter = 0x18;         // u32
};

// An emitter whose sound plays, by its volume this frame.
struct PlayingNode {
    static constexpr std::uint32_t pool = 0x801399C0;
    static constexpr std::uint32_t size = 12;
    static constexpr std::uint32_t slots = 32;
    static constexpr std::uint32_t in_use = 0x80139B40;    // byte
    static constexpr std::uint32_t at(std::uint32_t i) { return pool + size * i; }
    static constexpr std::uint32_t next = 0x0;             // u32
    static constexpr std::uint32_t volume = 0x4;           // float, the sort key
    static constexpr std::uint32_t emitter = 0x8;          // u32
};

// The two lists' heads and what the image supplies to positional sound.
struct PositionalSound {
    static constexpr std::uint32_t emitters = 0x80139B44;   // u32 SoundEmitter, 0 = none
    static constexpr std::uint32_t listeners = 0x80139B48;  // u32 SoundListener, 0 = none
    // Floats of the image.
    static constexpr std::uint32_t unit = 0x80034FC0;             // C: the gain curve's unit, no doppler shift
    static constexpr std::uint32_t look_ahead = 0x80034FC4;       // seconds of the approach test
    static constexpr std::uint32_t front_limit = 0x80034FC8;      // front value beyond the front distance
    static constexpr std::uint32_t back_limit = 0x80034FCC;       // front value beyond the back distance
    static constexpr std::uint32_t fade_volume_scale = 0x80034FD0;
    static constexpr std::uint32_t fade_volume_bound = 0x80034FD4;
    static constexpr std::uint32_t volume_scale = 0x80034FD8;
    static constexpr std::uint32_t volume_bound = 0x80034FDC;
    static constexpr std::uint32_t pan_offset = 0x80034FE0;
    static constexpr std::uint32_t pan_scale = 0x80034FE4;
    static constexpr std::uint32_t pan_bound = 0x80034FE8;
    static constexpr std::uint32_t front_offset = 0x80034FEC;
    static constexpr std::uint32_t front_scale = 0x80034FF0;
    static constexpr std::uint32_t front_bound = 0x80034FF4;
    static constexpr std::uint32_t pitch_scale = 0x80034FF8;
    static constexpr std::uint32_t pitch_bound = 0x80034FFC;
    static constexpr std::uint32_t margin = 0x80035000;           // a candidate may displace
    static constexpr std::uint32_t large_margin = 0x80035004;     // it displaces at once
    static constexpr std::uint32_t fade_step = 0x80035008;
    static constexpr std::uint32_t fade_end = 0x8003500C;
    static constexpr std::uint32_t listener_add_divisor = 0x80035010;
    static constexpr std::uint32_t listener_update_divisor = 0x80035014;
    static constexpr std::uint32_t start_divisor = 0x80035018;
    static constexpr std::uint32_t keyed_start_divisor = 0x8003501C;
    static constexpr std::uint32_t move_divisor = 0x80035020;
    static constexpr std::uint32_t inverse_numerator = 0x80035030;
    static constexpr std::uint32_t near_frames_to_start = 20;
};

// A voice slot's stream: a ring of 16-bit samples that the client refills
// as the voice plays it, one record per voice slot.
struct StreamVoiceRecord {
    static constexpr std::uint32_t table = 0x80139150;
    static constexpr std::uint32_t size = 24;
    static constexpr std::uint32_t at(std::uint32_t slot) { return table + size * slot; }

    static constexpr std::uint32_t state = 0x00;        // byte, 1 streaming
    static constexpr std::uint32_t refill = 0x04;       // u32 code address
    static constexpr std::uint32_t buffer = 0x08;       // u32
    static constexpr std::uint32_t length = 0x0C;       // u32 samples
    static constexpr std::uint32_t position = 0x10;     // u32 play position at the last frame
    static constexpr std::uint32_t client = 0x14;       // u32 the refill routine's argument
    static constexpr std::uint32_t guard_bytes = 8;     // behind the samples
    // The image's pitch constants: the double and float of the unsigned
    // conversions, and the ratio's scale K (4.12 pitch of one).
    static constexpr std::uint32_t rate_correction = 0x80034FB0;  // double
    static constexpr std::uint32_t pitch_scale = 0x80034FB8;      // float K
    static constexpr std::uint32_t pitch_threshold = 0x80034FBC;  // float
};

}  // namespace translated::records
