#pragma once
// The cutscene overlay's records: the cutscene data file as it lies loaded
// in its heap block, the actor state array built beside it, the tables of
// the overlay's data block and the overlay's globals.
// address-check: overlay 2
#include <cstdint>

namespace translated::records {

// One cutscene file, loaded whole; offsets from the block's start.
struct CutsceneData {
    static constexpr std::uint32_t frame_count = 0x44;   // u32: the cutscene ends 10 frames before it
    static constexpr std::uint32_t actor_count = 0x4A;   // u16
    static constexpr std::uint32_t event_count = 0x4E;   // u16
    static constexpr std::uint32_t length = 0x50;        // float: the progress scale
    static constexpr std::uint32_t rate = 0x54;          // float: frames per progress unit and length
    static constexpr std::uint32_t events = 0x58;        // CutsceneEvent[event_count]
    static constexpr std::uint32_t camera_slots = 0x1318;  // CutsceneCameraSlot[6]
    static constexpr std::uint32_t camera_slot_count = 6;
    static constexpr std::uint32_t actors = 0x13D8;      // CutsceneActor[actor_count]
    static constexpr std::uint32_t keys = 0x25AC;        // CutsceneKey pool
    static constexpr std::uint32_t event_at(std::uint32_t i) { return events + 24 * i; }
    static constexpr std::uint32_t actor_at(std::uint32_t i) { return actors + 76 * i; }
    static constexpr std::uint32_t key_at(std::uint32_t i) { return keys + 12 * i; }
    static constexpr std::uint32_t camera_slot_at(std::uint32_t i) { return camera_slots + 32 * i; }
};

// One time-line event.
struct CutsceneEvent {
    static constexpr std::uint32_t size = 24;
    static constexpr std::uint32_t type = 0x00;     // u32
    static constexpr std::uint32_t frame = 0x04;    // u32, due frame, compared unsigned
    static constexpr std::uint32_t a = 0x08;        // u32 first parameter
    static constexpr std::uint32_t a_low = 0x0A;    // u16 of it
    static constexpr std::uint32_t a_byte = 0x0B;   // byte of it
    static constexpr std::uint32_t b = 0x0C;        // u32 second parameter
    static constexpr std::uint32_t b_low = 0x0E;    // u16
    static constexpr std::uint32_t b_byte = 0x0F;   // byte
    static constexpr std::uint32_t c = 0x10;        // u32 third parameter
    static constexpr std::uint32_t c_byte = 0x13;   // byte
    static constexpr std::uint32_t d = 0x14;        // u32 fourth parameter
    static constexpr std::uint32_t d_low = 0x16;    // u16
    // The types the loading and patching look at.
    static constexpr std::uint32_t speech = 0, music_start = 1, show_actor = 6, hide_actor = 7, name_by_variant = 18,
                                   model_name_switch = 21;
    // A music start's marks while the preloading runs: its bank or its
    // sequence already taken care of by an earlier event.
    static constexpr std::uint32_t bank_loaded = 0x10000, sequence_loaded = 0x20000;
};

// One camera slot: eight key indices into the key pool.
struct CutsceneCameraSlot {
    static constexpr std::uint32_t size = 32;
    static constexpr std::uint32_t position = 0x00;   // 3 key indices x, y, z; non-zero x: the slot is in use
    static constexpr std::uint32_t axis = 0x0C;       // 3
    static constexpr std::uint32_t angle = 0x18;
    static constexpr std::uint32_t view = 0x1C;
};

// One actor descriptor.
struct CutsceneActor {
    static constexpr std::uint32_t size = 76;
    static constexpr std::uint32_t name = 0x00;       // zero-terminated
    static constexpr std::uint32_t name_room = 31;
    static constexpr std::uint32_t flags = 0x1F;      // byte, bits below
    static constexpr std::uint32_t position = 0x20;   // 3 floats or key indices
    static constexpr std::uint32_t scale = 0x2C;
    static constexpr std::uint32_t axis = 0x30;       // 3
    static constexpr std::uint32_t angle = 0x3C;
    static constexpr std::uint32_t pivot = 0x40;      // 3
    static constexpr std::uint32_t has_model = 0x80, animated = 0x40, parent_mask = 0x3F, no_parent = 63;
};

// One key of a track.
struct CutsceneKey {
    static constexpr std::uint32_t size = 12;
    static constexpr std::uint32_t value = 0x0;  // float
    static constexpr std::uint32_t slope = 0x4;  // float, per progress unit
    static constexpr std::uint32_t start = 0x8;  // float, in progress units
};

// One actor's state while the cutscene plays, an array of actor-count
// records in a heap block of its own, zeroed at load.
struct CutsceneActorState {
    static constexpr std::uint32_t size = 316;
    static constexpr std::uint32_t hidden = 0x00;          // byte: 1 hidden
    static constexpr std::uint32_t name_end = 0x01;        // byte: index of the name proper's last character
    static constexpr std::uint32_t kind = 0x02;            // byte: the actor's entry in the model table
    static constexpr std::uint32_t kind_flags = 0x03;      // byte
    static constexpr std::uint32_t own_matrix = 0x20;      // 4x3 floats, without a model
    static constexpr std::uint32_t instance = 0x50;        // u32 model instance, 0 none
    static constexpr std::uint32_t single_instance = 0x54;  // u32
    static constexpr std::uint32_t animation_list = 0x58;  // u32 handle, 0xFFFF none
    static constexpr std::uint32_t animation_element = 0x5C;  // u32 handle
    static constexpr std::uint32_t companion = 0x60;       // u32
    static constexpr std::uint32_t frame_scale = 0x64;     // float
    static constexpr std::uint32_t animation_speed = 0x68;  // float
    static constexpr std::uint32_t drawable = 0x6C;        // u32
    static constexpr std::uint32_t world_position = 0x70;  // 3 floats
    static constexpr std::uint32_t world_matrix = 0x88;    // 4x3 floats, identity at load
    static constexpr std::uint32_t effect_task = 0xB8;     // u16 handle, 0xFFFF none
    static constexpr std::uint32_t effect_tree = 0x104;    // record; its first byte 255 without a tree
    static constexpr std::uint32_t no_handle = 0xFFFF;
    static constexpr std::uint32_t no_tree = 255;
};

// One entry of the sequence table.
struct CutsceneSequenceEntry {
    static constexpr std::uint32_t table = 0x800A0794;
    static constexpr std::uint32_t count = 94;
    static constexpr std::uint32_t size = 4;
    static constexpr std::uint32_t sequence = 0x0;  // u16
    static constexpr std::uint32_t bank = 0x2;      // u16
    static constexpr std::uint32_t no_bank = 0xFFFF;
    static constexpr std::uint32_t at(std::uint32_t i) { return table + size * i; }
};

// The cutscene overlay's globals and the tables of its data block.
struct CutsceneAddresses {
    static constexpr std::uint32_t actor_states = 0x800A28E0;    // u32 the actor state array
    static constexpr std::uint32_t loaded_data = 0x800A28E4;     // u32 the loaded cutscene data
    static constexpr std::uint32_t extra_model = 0x800A1AF8;     // u32 instance of (4, 1) and (7, 0)
    static constexpr std::uint32_t ending_grade = 0x800A1AFE;    // byte 0..3
    static constexpr std::uint32_t event_index = 0x800A1B00;     // u16
    static constexpr std::uint32_t model_name_switch = 0x800A1B04;  // u16
    static constexpr std::uint32_t elapsed_time = 0x800A1B0C;    // float t
    static constexpr std::uint32_t display_save = 0x800A1940;    // the caller's screen display record
    // The whole record from 0x8002E4D0, which goes on past the boot
    // configuration's named fields.
    static constexpr std::uint32_t display_size = 80;
    static constexpr std::uint32_t music_slots = 0x800A29F0;     // 4 words, -1 free
    static constexpr std::uint32_t sound_slots = 0x800A2A00;     // 4 words, -1 free
    static constexpr std::uint32_t slot_count = 4;
    static constexpr std::uint32_t loaded_sequences = 0x800A2E80;  // u32 ids the preloading loaded
    static constexpr std::uint32_t loaded_sequence_room = 16;
    static constexpr std::uint32_t banks_loaded = 0x800A2EC0;      // u32 count
    static constexpr std::uint32_t sequences_loaded = 0x800A2EC4;  // u32 count

    static constexpr std::uint32_t mode_name_parts = 0x800A0690;   // 3 words, by mode
    static constexpr std::uint32_t file_name_format = 0x8009611C;  // string
    static constexpr std::uint32_t replacement_name = 0x8009612C;  // 16 bytes for actors 32 and 35 of cutscene 19
    static constexpr std::uint32_t replacement_size = 16;
    static constexpr std::uint32_t digits_kept_name = 0x8009613C;  // string
    static constexpr std::uint32_t animation_speed = 0x8009614C;   // float
    static constexpr std::uint32_t name_prefix = 0x80096264;       // the two-character prefix
    static constexpr std::uint32_t extra_asset_name = 0x80096528;  // string
    static constexpr std::uint32_t extra_model_name = 0x80096544;  // string
    static constexpr std::uint32_t extra_scale = 0x80096D14;       // float
    static constexpr std::uint32_t extra_sway_rate = 0x80096D18;   // float
    static constexpr std::uint32_t extra_sway_z = 0x80096D1C;      // float
    static constexpr std::uint32_t extra_sway_x = 0x80096D20;      // float
};

// The overlay's later routines its data loading reaches through the lookup.
inline constexpr std::uint32_t cutscene_actor_models_entry = 0x80098C1C;  // ovl2_func_80098C1C(a0 data, a1 id, a2 pass)

// What the loading does with its constants.
inline constexpr std::uint32_t cutscene_heap_option = 16;
inline constexpr std::uint32_t cutscene_terrain_reserve = 24000;
inline constexpr std::uint32_t cutscene_without_terrain_table = 10;  // the id that keeps the engine's table
inline constexpr std::uint32_t cutscene_opening = 19;
inline constexpr std::uint32_t cutscene_replaced_actors[2] = {32, 35};
inline constexpr std::uint32_t progress_opening_names = 0x2;  // bit of GameProgress::second_flags
inline constexpr std::uint32_t cutscene_ending_actor = 27;
inline constexpr std::uint32_t cutscene_variant_end = 99;  // a type-18 B that ends the patching under variant 5
inline constexpr std::uint32_t cutscene_scan_variant = 5;
// The extra model's place before the camera.
inline constexpr float extra_model_offset_y = 0.09f, extra_model_offset_z = 0.49f;
inline constexpr std::uint32_t extra_model_matrix = 0x28;  // of the instance

// The replacement names of the type-18 events by variant: source and length
// with the terminating zero.
struct CutsceneVariantName {
    std::uint32_t source;
    std::uint32_t size;
};
inline constexpr CutsceneVariantName cutscene_variant_names[9] = {
    {0x80096954, 16}, {0x80096964, 16}, {0x80096974, 16}, {0x8009612C, 16}, {0x80096984, 22},
    {0x8009699C, 17}, {0x800969B0, 10}, {0x8009613C, 14}, {0x800969BC, 18},
};

// The music preloading's two volume settings after it.
struct CutsceneMusicSetting {
    std::uint32_t a0, a1, a2;
};
inline constexpr CutsceneMusicSetting cutscene_music_settings[2] = {{123, 250, 254}, {127, 250, 253}};

}  // namespace translated::records
