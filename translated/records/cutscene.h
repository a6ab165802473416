#pragma once
// The cutscene overlay's records: the cutscene data file as it lies loaded
// in its heap block, the actor state array built beside it, the tables of
// the overlay's data block and the overlay's globals.
// address-check: overlay 2
#include <cstdint>

#include "records/camera.h"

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
    // The time line's types.
    static constexpr std::uint32_t speech = 0, music_start = 1, music_stop = 2, sound = 3, camera_cut = 4, actor_effect = 5,
                                   show_actor = 6, hide_actor = 7, actor_shots = 8, sequence_bank = 9, end_request = 10,
                                   node_motion = 11, sound_stop = 12, animation_speed = 13, sound_command = 14,
                                   scripted_effects = 15, effect = 16, terrain_point = 17, name_by_variant = 18,
                                   linear_position = 19, interpreter_halt = 20, model_name_switch = 21, fourth_pass = 22;
    static constexpr std::uint32_t type_count = 23;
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
    static constexpr std::uint32_t own_node = 0x04;        // ModelNode of an actor without a model, the parent of its children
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
    static constexpr std::uint32_t previous_position = 0x7C;  // 3 floats: the world position a frame ago
    static constexpr std::uint32_t world_matrix = 0x88;    // 4x3 floats, identity at load
    static constexpr std::uint32_t sound_emitter = 0xBC;   // the looping sound's emitter record
    static constexpr std::uint32_t sound_level = 0x100;    // byte: the looping sound's loudness while shown
    static constexpr std::uint32_t effect_task = 0xB8;     // u16 handle, 0xFFFF none
    static constexpr std::uint32_t effect_tree = 0x104;    // record; its first byte 255 without a tree
    static constexpr std::uint32_t no_handle = 0xFFFF;
    static constexpr std::uint32_t no_tree = 255;
    // Bits of kind_flags, the model table's for the actor's kind.
    static constexpr std::uint32_t with_companion = 0x01, with_sound = 0x02, with_drawable = 0x04;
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
    static constexpr std::uint32_t frame_number = 0x800A1B08;    // u32 the frame the time line has reached
    static constexpr std::uint32_t camera_result = 0x800A29E8;   // u32 the camera evaluation's record, for the engine
    static constexpr std::uint32_t camera_matrix = 0x800A2918;   // 4x3 floats the camera routines fill
    static constexpr std::uint32_t first_frames = 0x800A1990;    // byte: 3 at set-up
    static constexpr std::uint32_t frame_lists = 0x800A19A0;     // 4 words the camera clears each frame
    static constexpr std::uint32_t frame_list_count = 4;
    static constexpr std::uint32_t end_request = 0x800A1AFC;     // byte: the ending's frame limit reached
    static constexpr std::uint32_t end_request_pair = 0x800A1AFC;  // u16: end_request and the byte after it
    static constexpr std::uint32_t event_flag = 0x800A1AFF;      // byte of the event interpreter
    static constexpr std::uint32_t fourth_pass = 0x800A1AF4;     // byte: the extra model's pass wanted (type 22)
    static constexpr std::uint32_t linear_position = 0x800A1B02;  // u16: the camera position unsmoothed (type 19)
    static constexpr std::uint32_t fade_list = 0x800A1ADC;       // u32 draw list of 4: the fade
    static constexpr std::uint32_t picture_list = 0x800A1AE0;    // u32 draw list of 4: the pictures
    static constexpr std::uint32_t draw_list_room = 4;
    static constexpr std::uint32_t opening_pictures = 0x800A1AE4;  // 3 words, cutscene 19's pictures
    static constexpr std::uint32_t ending_picture = 0x800A1AF0;    // u32, cutscene 3's in the ending
    // The picture's geometry, read by the camera, the drawing and the pictures.
    static constexpr std::uint32_t picture_width = 0x800A1992;   // u16
    static constexpr std::uint32_t picture_height = 0x800A1994;  // u16
    static constexpr std::uint32_t frame_height = 0x800A1996;    // u16: picture and both borders
    static constexpr std::uint32_t border_height = 0x800A1998;   // u16, above and below
    static constexpr std::uint32_t display_save = 0x800A1940;    // the caller's screen display record
    // The whole record from 0x8002E4D0, which goes on past the boot
    // configuration's named fields.
    static constexpr std::uint32_t display_size = 80;
    static constexpr std::uint32_t sequence_bank = 0x800A069C;   // u32: its low half the music starts' bank (type 9)
    static constexpr std::uint32_t sequence_bank_low = 0x800A069E;  // u16
    static constexpr std::uint32_t last_volume = 0x800A2A10;     // byte: the last music start's volume
    static constexpr std::uint32_t music_slots = 0x800A29F0;     // 4 words, -1 free
    static constexpr std::uint32_t sound_slots = 0x800A2A00;     // 4 words, -1 free
    static constexpr std::uint32_t slot_count = 4;
    static constexpr std::uint32_t free_slot = 0xFFFFFFFF;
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

    // The player's constants.
    static constexpr std::uint32_t initial_speed = 0x80096108;      // float: the speed scale at the start
    static constexpr std::uint32_t unfaded_brightness = 0x8009610C;  // float
    static constexpr std::uint32_t progress_bound = 0x80096110;     // float
    static constexpr std::uint32_t fade_rate = 0x80096114;          // float
    static constexpr std::uint32_t ending_fade_rate = 0x80096118;   // float
    // The set-up's names and constants.
    static constexpr std::uint32_t archive_name = 0x800963B8;       // string
    static constexpr std::uint32_t string_table_name = 0x800963C0;  // string
    static constexpr std::uint32_t view_values = 0x800963CC;        // 3 floats into the state's view fields
    static constexpr std::uint32_t near_fraction = 0x800961E4;      // float
    static constexpr std::uint32_t level_setting = 0x800961E8;      // float
    static constexpr std::uint32_t distance_upper = 0x800961EC;     // float
    static constexpr std::uint32_t distance_lower = 0x800961F0;     // float
    static constexpr std::uint32_t range_setting = 0x800961F4;      // float
    static constexpr std::uint32_t near_fraction_2 = 0x80096240;    // float, cutscene 2's
    static constexpr std::uint32_t opening_range = 0x80096244;      // float, cutscene 19's
    static constexpr std::uint32_t opening_near_fraction = 0x80096248;  // float
    static constexpr std::uint32_t opening_level_setting = 0x8009624C;  // float
    static constexpr std::uint32_t ending_picture_name = 0x80096198;    // string
    static constexpr std::uint32_t opening_picture_names[3] = {0x800961D4, 0x800961D8, 0x800961DC};
    static constexpr std::uint32_t extra_assets_6[2] = {0x800961A0, 0x800961B0};  // strings, cutscene 6's
    static constexpr std::uint32_t extra_asset_15 = 0x800961C0;    // string, cutscene 15's
    static constexpr std::uint32_t memory_table = 0x800A170C;      // CutsceneMemory[3][20]
    static constexpr std::uint32_t scene_table = 0x800A18EC;       // u16 per cutscene id
};

// One entry of the memory table, by mode and id: sizes in units of 1024 bytes.
struct CutsceneMemory {
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t graphics_half = 0x0;  // u16
    static constexpr std::uint32_t size_d = 0x2;         // u16
    static constexpr std::uint32_t size_c = 0x4;         // u16
    static constexpr std::uint32_t size_e = 0x6;         // u16
    static constexpr std::uint32_t unit = 1024;
    static constexpr std::uint32_t at(std::uint32_t mode, std::uint32_t id) {
        return CutsceneAddresses::memory_table + 160 * mode + size * id;
    }
};

// The player's state, in the player's own frame: a view record, then its own fields.
struct CutscenePlayerState {
    static constexpr std::uint32_t step = 0x60;          // float: the frame's time step, the task messages' argument
    static constexpr std::uint32_t mode = 0x64;          // byte
    static constexpr std::uint32_t controller = 0x65;    // byte
    static constexpr std::uint32_t saved_hires = 0x6F;   // byte: the flags word's bit 0x1 before
    static constexpr std::uint32_t saved_volumes = 0x70;  // 3 bytes
    static constexpr std::uint32_t mode_word = 0x74;     // u32, what the frames test
    static constexpr std::uint32_t after_seen = 0x78;    // u32: id + 22
    static constexpr std::uint32_t size = 0x7C;
};

// The fade to black that ends every cutscene.
struct CutsceneFade {
    static constexpr std::uint32_t picture = 0x800A1914;        // u32 CutscenePicture, 0 none
    static constexpr std::uint32_t opaque_frames = 0x800A1918;  // byte
    static constexpr std::uint32_t speed = 0x800A2EC8;          // float: alpha per time unit
    static constexpr std::uint32_t fraction = 0x80096D24;       // float: a remainder below it rounds down
    static constexpr std::uint32_t shortest_step = 0x80096D28;  // float
    static constexpr std::uint32_t speed_scale = 0x80096D2C;    // float
    static constexpr std::uint32_t x_scale = 0x80096D30;        // float
    static constexpr std::uint32_t y_scale = 0x80096D34;        // float
    static constexpr std::uint32_t offset = 0x80096D38;         // float
    static constexpr std::uint32_t depth = 0x80096D3C;          // float
    static constexpr std::uint32_t opaque = 0x80096D40;         // float: past it the alpha is 255
    static constexpr std::uint32_t brightness = 0x80096D48;     // float
    static constexpr std::uint32_t alpha_scale = 0x80096D4C;    // float
    static constexpr std::uint32_t plate_width = 64, plate_height = 16;
    static constexpr std::uint32_t sprite_flags = 0x02400003;
    static constexpr std::uint32_t finished_after = 6;          // frames at full opacity
    static constexpr std::uint32_t vi_request = 8;
};

// A cutscene picture's handle.
struct CutscenePicture {
    static constexpr std::uint32_t sprite = 0x0C;  // u32 SpriteObject
};

// The time line's tables and constants of the overlay's data block.
struct CutsceneEventData {
    static constexpr std::uint32_t sound_ids = 0x800A06C8;       // u16 by A (type 3)
    static constexpr std::uint32_t sequence_entries = CutsceneSequenceEntry::count;
    static constexpr std::uint32_t recipe_words = 0x800962A0;    // 3 words, the emitter recipe of effect kind 2
    static constexpr std::uint32_t recipe_name = 0x800962AC;     // 4 characters
    static constexpr std::uint32_t part_names = 0x800962C0;      // 4 four-character names (type 8)
    static constexpr std::uint32_t shot_vector = 0x800962D0;     // 3 floats
    static constexpr std::uint32_t unsigned_correction = 0x800962E0;  // double 2^32
    static constexpr std::uint32_t recipe_first = 0x800962E8;    // float, also the upward kind-11 shot
    static constexpr std::uint32_t recipe_third = 0x800962EC;    // float
    static constexpr std::uint32_t size_divisor = 0x8009634C;    // float, type 5
    static constexpr std::uint32_t size_default = 0x80096350;
    static constexpr std::uint32_t recipe_scale = 0x8009636C;
    static constexpr std::uint32_t recipe_second_values[3] = {0x80096370, 0x80096374, 0x8009637C};
    static constexpr std::uint32_t recipe_scale_third = 0x80096378;
    static constexpr std::uint32_t spark_scale = 0x80096380;     // kind 3's random scale and the spawn's last
    static constexpr std::uint32_t spark_centre = 0x80096384;
    static constexpr std::uint32_t spark_x_divisor = 0x80096388;
    static constexpr std::uint32_t spark_x_base = 0x8009638C;
    static constexpr std::uint32_t spark_y_scale = 0x80096390;
    static constexpr std::uint32_t spark_y_base = 0x80096394;
    static constexpr std::uint32_t puff_divisor = 0x80096398;    // kind 4
    static constexpr std::uint32_t puff_last = 0x8009639C;
    static constexpr std::uint32_t strength_divisor = 0x800963A0;  // type 8
    static constexpr std::uint32_t strength_default = 0x800963A4;
    static constexpr std::uint32_t lift = 0x800963A8;            // kind 13's shot raised by it
    static constexpr std::uint32_t lifted_shot_last = 0x800963AC;
    static constexpr std::uint32_t part_shot_last = 0x800963B0;
    static constexpr std::uint32_t speed_divisor = 0x800963B4;   // type 13
    static constexpr std::uint32_t motion_part_names[2] = {0x80096458, 0x80096464};  // the set-up pass's two parts
    // Effect kinds of type 5, the shot kind that rises, the sparks' passes.
    static constexpr std::uint32_t effect_kinds = 5, lifted_shot = 13, highest_shot = 14, spark_passes = 8;
    static constexpr std::uint32_t spark_spread = 75, spark_turn = 45, spark_seed = 15;
    static constexpr std::uint32_t shot_parts = 8;
    static constexpr std::uint32_t upward_shot_actor = 11;       // the kind whose part shots go up
    static constexpr std::uint32_t motion_kinds[3] = {2, 15, 16};  // the set-up pass's kinds
    static constexpr std::uint32_t speech_mode = 3, sound_pan = 64, default_volume = 127, command_value = 253;
    static constexpr std::uint32_t halted_list = 3;              // type 20's task list
    static constexpr std::uint32_t most_events = 200;
};

// The key-frame tracks' constants.
struct CutsceneTrackData {
    static constexpr std::uint32_t unsigned_correction = 0x80096150;  // double 2^32
    static constexpr std::uint32_t bound = 0x80096178;               // float: the last sample's progress
    static constexpr std::uint32_t least_spacing = 0x8009617C;       // float
    static constexpr std::uint32_t coefficients = 0x80096180;        // 6 floats c0..c5
    static constexpr std::uint32_t coefficient_count = 6;
};

// The camera of the cutscene and the records that tie it to the drawing.
struct CutsceneCamera {
    static constexpr std::uint32_t position = 0x800A1920;       // 3 floats, scaled
    static constexpr std::uint32_t record = 0x800A28F0;         // CameraRecord, its matrix at camera_matrix
    static constexpr std::uint32_t view_link = 0x800A19E0;      // CutsceneViewLink
    static constexpr std::uint32_t ground = 0x800A1A30;         // ModelMesh
    static constexpr std::uint32_t root = 0x800A1A90;           // ModelNode
    static constexpr std::uint32_t pass_words = 0x800A19B0;     // u32 the drawing flag's word, then 0x800A19B4
    static constexpr std::uint32_t pass_target = 0x800A19C0;    // what 0x800A19B4 points at
    static constexpr std::uint32_t second_indirect = 0x800A1AFD;  // byte: the second pass draws through its list
    static constexpr std::uint32_t fourth_view = 0x80096250;    // 2 floats the fourth pass's near and far limits
    static constexpr std::uint32_t view_divisor = 0x80096258;   // float: view and position tracks
    static constexpr std::uint32_t turn_divisor = 0x8009625C;   // float: angle and axis tracks
    static constexpr std::uint32_t position_scale = 0x80096260;  // float
    static constexpr float ground_extent = 524288.0f;
    static constexpr std::uint32_t unsmoothed_cutscene = 10, always_flagged_cutscene = 19;
    // The task lists the draw message goes to, ObjectListHeads entries in
    // order; the set-up's view task (MissionFrame::view_task) comes last.
    static constexpr std::uint32_t drawn_lists[6] = {3, 4, 6, 8, 10, 7};
};

// The view link record the draw messages carry.
struct CutsceneViewLink {
    static constexpr std::uint32_t state = 0x00;       // the player state record
    static constexpr std::uint32_t lists = 0x04;       // 4 addresses: the frame's drawing lists
    static constexpr std::uint32_t pass_words = 0x14;  // address of 0x800A19B0
    static constexpr std::uint32_t frame = 0x18;       // the camera's frame, an OrientationFrame
    static constexpr std::uint32_t ground = 0x48;      // the ground record
};

// The node motions: the running turns of a pair of model parts, and the
// constants of their course.
struct CutsceneNodeMotion {
    static constexpr std::uint32_t table = 0x800A1BA0;
    static constexpr std::uint32_t count = 16;
    static constexpr std::uint32_t size = 20;
    static constexpr std::uint32_t begin_angle = 0x00;  // float: the angle the previous use reached
    static constexpr std::uint32_t target = 0x04;       // float
    static constexpr std::uint32_t begin = 0x08;        // float progress
    static constexpr std::uint32_t end = 0x0C;          // float progress
    static constexpr std::uint32_t actor = 0x10;        // u16
    static constexpr std::uint32_t running = 0x12;      // byte: 1 running, 0 free
    static constexpr std::uint32_t at(std::uint32_t i) { return table + size * i; }
    static constexpr std::uint32_t angle_offset = 0x80096D08;  // float, taken from each new target
    static constexpr std::uint32_t full_course = 0x80096478;   // float: the course's share at its end
};

// The actors' looping sounds and the listener the camera carries, with the
// constants of their start and of the frame's velocities.
struct CutsceneSounds {
    static constexpr std::uint32_t listener = 0x800A2A30;          // the ambience's listener record
    static constexpr std::uint32_t previous_camera = 0x800A2A20;   // 3 floats: the camera position a frame ago
    static constexpr std::uint32_t roll_offs[6] = {0x800963D8, 0x80096428, 0x8009642C, 0x80096430, 0x80096434, 0x80096438};
    static constexpr std::uint32_t roll_off_14 = 0x8009643C;       // float, kind 14's
    static constexpr std::uint32_t sound_speed = 0x80096440;       // float, the ambience's speed of sound
    static constexpr std::uint32_t hearing_distance = 0x80096444;  // float, front and back
    static constexpr std::uint32_t speed_limit = 0x80096448;       // float, of the listener
    static constexpr std::uint32_t limit_divisor = 0x8009644C;     // float
    static constexpr std::uint32_t unsigned_limit = 0x80096450;    // float 2^31, the level's conversion
    static constexpr std::uint32_t velocity_scale = 0x80096454;    // float, of the actors' velocities
    static constexpr std::uint32_t sound_kinds = 18;               // kinds above start nothing
};

// One entry of the cutscene model table; the entry's index is the kind.
struct CutsceneModelEntry {
    static constexpr std::uint32_t table = 0x800A090C;
    static constexpr std::uint32_t size = 92;
    static constexpr std::uint32_t kinds = 32;          // with the terminator, as the animation cache has room
    static constexpr std::uint32_t file = 0x00;         // 32 bytes, empty: the cut name is loaded
    static constexpr std::uint32_t match = 0x20;        // 16 bytes
    static constexpr std::uint32_t tail = 0x30;         // 12 bytes, its address in the instance's second word
    static constexpr std::uint32_t animation = 0x3C;    // 24 bytes, empty without an animation
    static constexpr std::uint32_t scale = 0x54;        // float
    static constexpr std::uint32_t options = 0x58;      // u32
    static constexpr std::uint32_t kind_flags = 0x5B;   // byte: the low byte of options
    static constexpr std::uint32_t file_size = 32;
    static constexpr std::uint32_t at(std::uint32_t kind) { return table + size * kind; }
};

// The model loading's two passes: the animation files by kind, the names it
// compares and the bits of the kind flags that steer it (the first three are
// CutsceneActorState's with_companion, with_sound and with_drawable).
struct CutsceneModelLoading {
    static constexpr std::uint32_t animation_cache = 0x800A1B20;  // u32 a kind, 0 not loaded
    static constexpr std::uint32_t terminator = 0x8009627C;       // string: the table's last match name
    static constexpr std::uint32_t opening_file = 0x80096280;     // string: cutscene 19's file for replacement_name's
    static constexpr std::uint32_t drawable_fade = 0x80096294;    // float: the drawable's fade divisor
    static constexpr std::uint32_t drawable_light = 0x80096298;   // float: the drawable's light shift
    static constexpr std::uint32_t name_room = 64;                // bytes of each of the two name buffers
    static constexpr std::uint32_t loaded_room = 60;              // names of file_size bytes in the loaded list
    static constexpr std::uint32_t single_block = 0x10, no_mesh_mode = 0x20, resident = 0x40, unseen_nodes = 0x08;
    // What those bits ask of the asset load and the instance's meshes.
    static constexpr std::uint32_t resident_option = 1, unseen_setting = 0x20000000;
    static constexpr std::uint32_t large_object_kind = 14;  // set up as the large object's children
};

// One entry of the drawable parameter table, by kind.
struct CutsceneDrawableEntry {
    static constexpr std::uint32_t table = 0x800A148C;
    static constexpr std::uint32_t size = 20;
    static constexpr std::uint32_t type = 0x02;      // u16
    static constexpr std::uint32_t first = 0x04;     // float
    static constexpr std::uint32_t second = 0x08;    // float
    static constexpr std::uint32_t offset_x = 0x0C;  // float, added to the frame's x
    static constexpr std::uint32_t offset_z = 0x10;  // float, added to the frame's z
    static constexpr std::uint32_t at(std::uint32_t kind) { return table + size * kind; }
};

// The actors' per-frame transforms: the position being built, kind 27's
// extra scale and the data block's constants.
struct CutsceneActorFrame {
    static constexpr std::uint32_t position = 0x800A1930;       // 3 floats
    static constexpr std::uint32_t extra_scale = 0x800A1B10;    // float, kind 27's
    static constexpr std::uint32_t place_divisor = 0x80096268;  // float: position and scale tracks
    static constexpr std::uint32_t turn_divisor = 0x8009626C;   // float: pivot, axis and angle tracks
    static constexpr std::uint32_t world_scale = 0x80096270;    // float, of position and pivot
    static constexpr std::uint32_t scale_factor = 0x80096274;   // float, of an unprefixed model's scale
    static constexpr std::uint32_t plain_scale = 0x80096278;    // float, of an actor without a model
    static constexpr std::uint32_t animation_period = 0x8009629C;  // float
    static constexpr std::uint32_t turned_kinds[2] = {26, 27};
    static constexpr std::uint32_t twice_scaled_kind = 27;
    static constexpr float half_turn = 180.0f;
    static constexpr float companion_rate = 6.0f;
};

// The overlay's routines of its later parts, reached through the lookup:
// pictures and the scene drivers.
struct CutsceneLater {
    static constexpr std::uint32_t opening_driver = 0x8009E204;   // (frame): f0 speed
    static constexpr std::uint32_t ending_driver = 0x8009E670;    // (frame, step)
    static constexpr std::uint32_t plain_picture = 0x8009F4F8;    // (width, height): v0 picture
    static constexpr std::uint32_t picture = 0x8009EF54;          // (name, tile w, tile h, flag): v0 picture
    static constexpr std::uint32_t picture_sprite = 0x800A0644;   // (picture): v0 sprite
};

// The effect descriptor the scripted effects and the periodic burst fill
// on their own stack and hand the model effects; +0x28 is also the block of
// message 5 to the object the effects were set off at.
struct CutsceneEffectDescriptor {
    static constexpr std::uint32_t colour = 0x00;        // 4 bytes R, G, B, A
    static constexpr std::uint32_t scratch_point = 0x08;   // 3 floats: a particle's start
    static constexpr std::uint32_t scratch_direction = 0x18;  // 3 floats: a particle's direction
    static constexpr std::uint32_t message_block = 0x28;  // u16 pair 0xFFFF, 0xFFFF
    static constexpr std::uint32_t message_kind = 0x2C;   // u16: 7
    static constexpr std::uint32_t message_range = 0x2E;  // u16: 10000
    static constexpr std::uint32_t point_at = 0x30;       // u32: the address of point
    static constexpr std::uint32_t point = 0x38;          // 3 floats
    static constexpr std::uint32_t direction = 0x44;      // 3 floats
    static constexpr std::uint32_t zero = 0x50;           // float 0
    static constexpr std::uint32_t value_a = 0x54;        // float
    static constexpr std::uint32_t value_b = 0x58;        // float
    static constexpr std::uint32_t name = 0x5C;           // u32: 0, or a name of the data block
    static constexpr std::uint32_t size = 0x60;
    static constexpr std::uint32_t message_kind_value = 7, message_range_value = 10000;
};

// One emitter of the table the cutscene's effects leave behind.
struct CutsceneEmitter {
    static constexpr std::uint32_t table = 0x800A1CE0;
    static constexpr std::uint32_t count = 64;
    static constexpr std::uint32_t size = 48;
    static constexpr std::uint32_t kind = 0x00;         // u16: 0 free, 1..5
    static constexpr std::uint32_t parameter = 0x02;    // u16: kind 1's chance divisor, kind 4's stage
    static constexpr std::uint32_t position = 0x04;     // 3 floats
    static constexpr std::uint32_t spread = 0x10;       // 3 floats: half-widths of the random box
    static constexpr std::uint32_t burst_timer = 0x10;  // float, kind 3's
    static constexpr std::uint32_t size_centre = 0x1C;  // float, kind 1's
    static constexpr std::uint32_t size_spread = 0x20;  // float, kind 1's
    static constexpr std::uint32_t life = 0x24;         // float
    static constexpr std::uint32_t timer = 0x28;        // float, kinds 4 and 5
    static constexpr std::uint32_t model = 0x2C;        // u32, kind 4's instance
    static constexpr std::uint32_t scattered = 1, spray = 2, burst = 3, piece = 4, thrower = 5;
    static constexpr std::uint32_t created = 0, flying = 1, resting = 2;  // kind 4's stages
    static constexpr std::uint32_t at(std::uint32_t i) { return table + size * i; }
};

// The scripted effects' names and constants of the data block. One model
// effect call's kind and its four floats' addresses, in argument order.
struct CutsceneModelEffectCall {
    std::uint32_t kind, initial, end, middle, duration;
};
struct CutsceneScriptedEffectData {
    // The four bytes the time line reads as a recipe's name are the
    // descriptor's colour too.
    static constexpr std::uint32_t colour = CutsceneEventData::recipe_name;
    static constexpr std::uint32_t object_list = ObjectListHeads::address + 0x1C;  // u16 handle (0x8012A14C): the task whose children are the objects
    static constexpr std::uint32_t value_a = 0x80096584, value_b = 0x80096588, direction_y = 0x8009658C;
    static constexpr std::uint32_t first_name = 0x80096550, second_name = 0x8009655C, third_name = 0x80096578;  // strings
    static constexpr std::uint32_t second_name_word = 0x8009656C;  // the second group's descriptor name
    static constexpr std::uint32_t message = 5;
    static constexpr std::uint32_t actor = 36;  // the actor sub-kinds 6 and 7 go off at
    // Sub-kind 0.
    static constexpr std::uint32_t k0_size_scale = 0x800965B8, k0_life = 0x800965BC, k0_drop = 0x800965C0,
                                   k0_spread_y = 0x800965C4, k0_spread_xz = 0x800965C8;
    static constexpr std::uint32_t k0_object_model = 0x30, k0_object_motion = 0x34;  // words of the object's data
    static constexpr std::uint32_t k0_model_size = 0x48, k0_motion_gravity = 0x28;  // floats
    // Sub-kind 1's part.
    static constexpr std::uint32_t k1_drop = 0x800965CC;
    static constexpr CutsceneModelEffectCall k1_calls[4] = {{0, 0x800965D0, 0x800965DC, 0x800965D4, 0x800965D8},
                                                            {0, 0x800965D0, 0x800965E0, 0x800965D4, 0x800965E4},
                                                            {0, 0x800965D0, 0x800965E8, 0x800965D4, 0x800965EC},
                                                            {2, 0x800965D0, 0x800965F0, 0x800965F4, 0x800965F8}};
    // Sub-kind 3's part and its particles' terms.
    static constexpr std::uint32_t k3_centre = 0x800965FC, k3_drop = 0x80096600;
    static constexpr CutsceneModelEffectCall k3_calls[3] = {{0, 0x80096604, 0x80096610, 0x80096608, 0x8009660C},
                                                            {0, 0x80096604, 0x80096614, 0x80096608, 0x80096618},
                                                            {0, 0x80096604, 0x8009661C, 0x80096608, 0x80096620}};
    static constexpr std::uint32_t k3_rate_divisor = 0x80096624, k3_rate = 0x80096628;  // float, double
    static constexpr std::uint32_t k3_size_scale = 0x80096630, k3_size_base = 0x80096638, k3_size_factor = 0x80096640,
                                   k3_size = 0x80096648;  // float, then doubles
    static constexpr std::uint32_t k3_life_divisor = 0x80096650, k3_life_base = 0x80096658, k3_life = 0x80096660;  // float, doubles
    static constexpr float k3_speed = 1.5f, k3_lower = 2.0f, k3_upper = 4.0f;
    static constexpr std::uint32_t k3_tilt = 120;
    // Sub-kind 4's part.
    static constexpr std::uint32_t k4_drop = 0x80096668, k4_up = 0x80096698;
    static constexpr CutsceneModelEffectCall k4_calls[4] = {{0, 0x8009666C, 0x80096678, 0x80096670, 0x80096674},
                                                            {0, 0x8009666C, 0x8009667C, 0x80096670, 0x80096680},
                                                            {0, 0x8009666C, 0x80096684, 0x80096670, 0x80096688},
                                                            {2, 0x8009666C, 0x8009668C, 0x80096690, 0x80096694}};
    static constexpr std::uint32_t k4_offsets[4][3] = {{0x8009669C, 0x800966A0, 0x800966A4},
                                                       {0x800966A8, 0x800966A0, 0x800966AC},
                                                       {0x800966B0, 0x800966A0, 0x800966B4},
                                                       {0x800966B8, 0x800966A0, 0x800966BC}};
    // Sub-kind 5.
    static constexpr std::uint32_t k5_speed = 0x800966C0, k5_centre = 0x800966C4;
    static constexpr std::uint32_t k5_point[3] = {0x800966D4, 0x800966D8, 0x800966DC};
    static constexpr std::uint32_t k5_rate_scale = 0x800966E0, k5_rate = 0x800966E4, k5_size_scale = 0x800966E8,
                                   k5_size = 0x800966EC, k5_life_divisor = 0x800966F0, k5_life = 0x800966F4;
    static constexpr CutsceneModelEffectCall k5_calls[3] = {{2, 0x800966F8, 0x800966FC, 0x80096700, 0x80096704},
                                                            {2, 0x80096708, 0x8009670C, 0x80096700, 0x80096708},
                                                            {2, 0x80096710, 0x80096714, 0x80096700, 0x80096718}};
    static constexpr std::uint32_t k5_spray_life = 0x8009671C, k5_size_centre = 0x80096720, k5_size_spread = 0x80096724,
                                   k5_spread = 0x80096728, k5_scatter_life = 0x8009672C;
    static constexpr std::uint32_t k5_tilt = 25, k5_angle_x = 96;
    static constexpr std::int32_t k5_angle_y = -2;
    static constexpr float k5_upper = 8.0f;
    // Sub-kind 6.
    static constexpr std::uint32_t k6_back = 0x80096730, k6_aside = 0x80096734, k6_burst_life = 0x80096738, k6_life = 0x8009673C;
    static constexpr std::uint32_t k6_c[5] = {0x80096740, 0x80096744, 0x80096748, 0x8009674C, 0x80096750};
    static constexpr std::uint32_t k6_k = 0x80096754, k6_direction[3] = {0x80096758, 0x8009675C, 0x8009675C};
    static constexpr CutsceneModelEffectCall k6_calls[4] = {{0, 0x80096734, 0x80096760, 0x80096764, 0x80096768},
                                                            {0, 0x80096734, 0x8009676C, 0x80096764, 0x80096770},
                                                            {0, 0x80096734, 0x80096774, 0x80096764, 0x80096778},
                                                            {0, 0x80096734, 0x8009677C, 0x80096764, 0x80096780}};
    // Sub-kind 7.
    static constexpr std::uint32_t k7_back = 0x80096784, k7_aside = 0x80096788, k7_rise = 0x8009678C;
    static constexpr std::uint32_t k7_spark_floats[6] = {0x80096790, 0x80096794, 0x80096798, 0x8009679C, 0x80096788, 0x800967A0};
    static constexpr float k7_spark_a = 10.0f, k7_spark_b = 20.0f;
    static constexpr std::uint8_t k7_colour[4] = {140, 30, 30, 64};
    static constexpr std::uint32_t k7_direction[3] = {0x80096790, 0x800967A4, 0x800967A4};
    static constexpr CutsceneModelEffectCall k7_calls[2] = {{1, 0x80096788, 0x800967A8, 0x800967AC, 0x800967B0},
                                                            {1, 0x80096788, 0x800967B4, 0x800967B4, 0x80096790}};
    // Sub-kinds 8 and 9: the thrower's life, position and spread.
    struct Thrower {
        std::uint32_t life, position[3], spread[3];
    };
    static constexpr Thrower throwers[2] = {{0x800967B8, {0x800967BC, 0x800967C0, 0x800967C4}, {0x800967C8, 0x800967CC, 0x800967C8}},
                                            {0x800967D0, {0x800967D4, 0x800967D8, 0x800967DC}, {0x800967E0, 0x800967E4, 0x800967E0}}};
};

// The emitters' constants of the data block.
struct CutsceneEmitterData {
    static constexpr std::uint32_t random_centre = 0x80096800;  // float
    static constexpr std::uint32_t one = 0x80096804;            // float
    static constexpr std::uint32_t spray_speed = 0x80096820;    // float
    static constexpr std::uint32_t spray_rate_divisor = 0x80096824, spray_rate = 0x80096828;
    static constexpr std::uint32_t spray_size_scale = 0x8009682C, spray_size = 0x80096830;
    static constexpr std::uint32_t spray_life_divisor = 0x80096834, spray_life = 0x80096838;
    static constexpr std::uint32_t burst_period = 0x8009683C;
    static constexpr std::uint32_t burst_z_a = 0x80096840, burst_z_b = 0x80096844;
    static constexpr std::uint32_t burst_x_divisor = 0x80096848, burst_z_divisor = 0x8009684C;
    static constexpr std::uint32_t burst_size_divisor = 0x80096850, burst_size = 0x80096858;
    static constexpr std::uint32_t burst_scales[3] = {0x8009685C, 0x80096860, 0x80096864};  // and one between the last two
    static constexpr std::uint32_t piece_name = 0x800967E8;     // string
    static constexpr std::uint32_t landing_direction = 0x800967F4;  // 3 floats
    static constexpr std::uint32_t throw_sound_rise = 0x80096868, throw_sound_roll_off = 0x8009686C;
    static constexpr std::uint32_t flight_rate = 0x80096870, flight_turn = 0x80096874, flight_height = 0x80096878;
    static constexpr std::uint32_t landing_roll_off = 0x8009687C, piece_scale = 0x80096880, rest_time = 0x80096884;
    static constexpr std::uint32_t throw_period = 0x80096888, piece_life = 0x8009688C;
    static constexpr float sound_distance = 24.0f, piece_turn = 90.0f, spray_upper = 8.0f;
    static constexpr std::uint32_t spray_tilt = 35, spray_angle_x = 96;
    static constexpr std::int32_t spray_angle_y = -2;
    static constexpr std::uint32_t throw_sounds[2] = {52, 47}, throw_loud = 85, landing_sound = 11, landing_loud = 120;
};

// The effect spawner's launch constants and the colour tables of kind 6.
struct CutsceneSpawnData {
    static constexpr std::uint32_t up = 0x80096890;              // float: the up vector's y of a given frame
    static constexpr std::uint32_t colour_tables = 0x800A2AC0;   // 3 words
    static constexpr std::uint32_t colour_table_count = 3, colour_entries = 32;
    static constexpr std::uint32_t force = 0x800A2AD0;           // the kind-6 record below
    static constexpr std::uint32_t force_a = 0x0C, force_b = 0x10, force_c = 0x14, force_flag = 0x20;  // floats, byte
    static constexpr std::uint32_t force_size = 0x24;
    static constexpr std::uint32_t force_b_value = 0x80096950;
    static constexpr std::uint32_t follow_offset_y = 0x80096D0C, follow_offset_z = 0x80096D10;
    // Kind 0's, kind 1's, kind 3's and kind 6's floats.
    static constexpr std::uint32_t k0_draw = 0x800968B4, k0_drag = 0x800968B8, k0_rate = 0x800968BC, k0_decay = 0x800968C0,
                                   k0_spread = 0x800968C4, k0_fall = 0x800968C8;
    static constexpr std::uint32_t k1_draw = 0x800968CC, k1_speed = 0x800968D0, k1_drag = 0x800968D4, k1_rate = 0x800968D8,
                                   k1_decay = 0x800968DC, k1_spread = 0x800968E0, k1_fall = 0x800968E8;  // the fall a double
    static constexpr std::uint32_t k3_life = 0x80096920, k3_speed = 0x80096924, k3_drag = 0x80096928, k3_rate = 0x8009692C,
                                   k3_fall = 0x80096930;  // the fall a double
    static constexpr std::uint32_t k6_draw = 0x80096938, k6_life = 0x8009693C, k6_rise = 0x80096940, k6_axis = 0x80096944,
                                   k6_rate = 0x80096948, k6_spread = 0x8009694C;
    // Kinds 2, 4 and 5: four floats each, A, B, C and F.
    static constexpr std::uint32_t sprays[3] = {0x800968F0, 0x80096900, 0x80096910};
    static constexpr std::uint32_t spray_a = 0, spray_b = 4, spray_c = 8, spray_f = 12;
    static constexpr std::uint32_t colour_option = 16, colour_table_size = 128;
};

// What the loading does with its constants.
inline constexpr std::uint32_t cutscene_heap_option = 16;
inline constexpr std::uint32_t cutscene_terrain_reserve = 24000;
inline constexpr std::uint32_t cutscene_without_terrain_table = 10;  // the id that keeps the engine's table
inline constexpr std::uint32_t cutscene_opening = 19;
inline constexpr std::uint32_t cutscene_ending = 3;
inline constexpr std::uint32_t cutscene_mode_before = 0, cutscene_mode_after = 1, cutscene_mode_special = 2;
inline constexpr std::uint32_t cutscene_with_near_fraction = 2, cutscene_with_two_assets = 6, cutscene_with_one_asset = 15;
// The seen flags: before a mission id + 6, after one id + 22, the opening's 0.
inline constexpr std::uint32_t seen_before = 6, seen_after = 22, seen_opening = 0;
inline constexpr std::uint32_t cutscene_full_volume = 127;
inline constexpr std::uint32_t cutscene_skip_buttons = 0x9000;      // A and Start
inline constexpr std::uint32_t opening_skip_frame = 95;
inline constexpr std::uint32_t ending_limit_low = 546, ending_limit_high = 1151;  // grades 0 and 1, grade 2
inline constexpr std::uint32_t cutscene_end_margin = 10;             // frames before the count
inline constexpr std::uint32_t cutscene_heap_arena = 2;
inline constexpr std::uint32_t cutscene_render_state = 1;
inline constexpr std::uint32_t cutscene_audio_rate = 22050;
inline constexpr std::uint32_t cutscene_first_frames = 3;
inline constexpr std::uint32_t cutscene_texture_slots = 16;
// The sound commands of the fade: the fade's length, normal and ending, then the second.
inline constexpr std::uint32_t fade_sound_time = 300, ending_fade_sound_time = 1350, fade_sound_first = 253, fade_sound_second = 254;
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

// The pictures' data of the overlay: the file name format, the tiles' name
// templates and number format, the plain plate's record templates, the
// sprites' scales and the serial counter that tells pictures' names apart.
struct CutscenePictureData {
    static constexpr std::uint32_t file_name_format = 0x80096B30;  // from the picture's name
    static constexpr std::uint32_t first_name = 0x80096B3C;        // 6 bytes
    static constexpr std::uint32_t second_name = 0x80096B44;       // 7 bytes
    static constexpr std::uint32_t tile_format = 0x80096B4C;       // a tile's number
    static constexpr std::uint32_t tiled_scale = 0x80096B54;       // float
    static constexpr std::uint32_t plain_header = 0x80096B58;      // 36 bytes, TextureDescriptor
    static constexpr std::uint32_t plain_image = 0x80096B7C;       // 52 bytes, TextureSourceHeader
    static constexpr std::uint32_t plain_scale = 0x80096BB0;       // float
    static constexpr std::uint32_t serial_counter = 0x800A06C4;    // byte
    static constexpr std::uint32_t plain_nibbles = 4;
};

// The opening's (cutscene 19's) driver: its pictures' placement, the grey
// level's and camera's windows, the speed table and the flag words' window.
struct CutsceneOpeningData {
    static constexpr std::uint32_t scale_divisor = 0x800969FC;   // float k
    static constexpr std::uint32_t a_x_scale = 0x800969F4;       // floats, of W and H
    static constexpr std::uint32_t a_y_scale = 0x800969F8;
    static constexpr std::uint32_t a_x = 0x80096A00;             // of the x scale
    static constexpr std::uint32_t a_y = 0x80096A04;             // of the y scale
    static constexpr std::uint32_t a_y_offset = 0x80096A08;
    static constexpr std::uint32_t b_x_scale = 0x80096A0C;
    static constexpr std::uint32_t b_y_scale = 0x80096A10;
    static constexpr std::uint32_t b_x = 0x80096A14;
    static constexpr std::uint32_t b_y = 0x80096A18;             // also C's x and y
    static constexpr std::uint32_t c_x_scale = 0x80096A1C;
    static constexpr std::uint32_t c_y_scale = 0x80096A20;
    static constexpr std::uint32_t grey_start = 0x80096A30;      // float: t = base - (N - start) / span
    static constexpr std::uint32_t grey_span = 0x80096A34;
    static constexpr std::uint32_t grey_base = 0x80096A38;
    static constexpr std::uint32_t grey_scale = 0x80096A3C;      // of the eased t
    static constexpr std::uint32_t camera_value = 0x80096A4C;    // float, both camera values
    static constexpr std::uint32_t speed_slow = 0x80096A50;      // frames 80..109 and from 770
    static constexpr std::uint32_t speed_first = 0x80096A54;     // below 80
    static constexpr std::uint32_t ramp_start = 0x80096A60;      // frames 110..120: base + (N - start) / span
    static constexpr std::uint32_t ramp_span = 0x80096A64;
    static constexpr std::uint32_t ramp_base = 0x80096A68;
    static constexpr std::uint32_t speed_middle = 0x80096A6C;    // frames 121..769
    static constexpr std::uint32_t shown_sprite_flags = 0x02400001, c_sprite_flags = 0x02400000;
    static constexpr std::uint32_t ab_shown_after = 995, c_shown_before = 95;
    static constexpr std::uint32_t grey_first = 745, grey_last = 775;
    static constexpr std::uint32_t camera_first = 301, camera_last = 319;
    static constexpr std::uint32_t first_speed_until = 80, ramp_first = 110, ramp_last = 120, slow_from = 770;
    static constexpr std::uint32_t switched_first = 780, switched_last = 995;
    static constexpr std::uint32_t switched_bits = 0x11;
    // The handles in 0x800A1AE4's three words: C, B, A.
    static constexpr std::uint32_t picture_c = 0, picture_b = 1, picture_a = 2;
};

// The model names the cutscenes give the main segment's objects: by kind
// for records without one, and the substitutions of names the cutscene
// shows in another form (copied with their zero), with cutscene 7's by
// variant and the effect launched at a substituted object.
struct CutsceneNameKind {
    std::uint32_t kind;
    std::uint32_t name;
};
inline constexpr CutsceneNameKind cutscene_kind_names[7] = {
    {13, 0x8009647C}, {40, 0x800964A4}, {42, 0x80096BB4}, {43, 0x80096BBC}, {46, 0x80096BCC}, {65, 0x800964BC}, {66, 0x800964D4},
};
inline constexpr std::uint32_t cutscene_last_named_kind = 75;
struct CutsceneSubstitution {
    std::uint32_t name;         // 0 for cutscene 7's rows: any name
    std::uint32_t replacement;
    std::uint32_t size;         // bytes copied, the zero among them
};
inline constexpr CutsceneSubstitution cutscene_substitutions[5] = {
    {0x8009647C, 0x80096488, 13}, {0x80096498, 0x80096488, 13}, {0x800964A4, 0x800964B0, 11},
    {0x800964BC, 0x800964C8, 10}, {0x800964D4, 0x800964E0, 10},
};
inline constexpr CutsceneSubstitution cutscene_seven_substitutions[4] = {  // variants 1..4
    {0, 0x800964EC, 10}, {0, 0x800964F8, 10}, {0, 0x80096504, 10}, {0, 0x80096510, 12},
};
struct CutsceneNameData {
    // Cutscene 7's alternation counter is CutsceneAddresses::event_flag, the
    // current cutscene GameProgress's mission_index byte.
    static constexpr std::uint32_t effect_direction = 0x8009651C;  // 3 floats
    static constexpr std::uint32_t substituting_cutscene = 7;
    static constexpr std::uint32_t effect_kind = 5;
    static constexpr float least_multiplier = 0.8f, most_multiplier = 1.5f;
};

}  // namespace translated::records
