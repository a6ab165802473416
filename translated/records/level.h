#pragma once
// The level file and what is built from it: the file's header and its five
// read sections' records, the named-entry table, the object grid with its
// cells and link nodes, the list of records that wait for a condition, and
// the data block of a plain placed object's task. The file is used in place:
// every offset in it becomes an address when it is loaded.
#include <cstdint>

namespace translated::records {

// The header: a count and a record-table offset for each section, and the
// named-entry table's offset.
struct LevelFile {
    static constexpr std::uint32_t section_count(std::uint32_t s) { return 8 * s; }  // u32
    static constexpr std::uint32_t section_table(std::uint32_t s) { return 8 * s + 4; }  // u32 offset, then address
    static constexpr std::uint32_t objects = 0;  // LevelObjectRecord
    static constexpr std::uint32_t points = 2;   // LevelPointRecord
    static constexpr std::uint32_t paths = 3;    // LevelPathRecord
    static constexpr std::uint32_t zones = 6;    // LevelZoneRecord
    static constexpr std::uint32_t groups = 7;   // LevelGroupRecord
    static constexpr std::uint32_t read_sections[] = {objects, points, paths, zones, groups};
    static constexpr std::uint32_t named_entries = 0x44;  // u32 offset of the NamedEntryTable, 0 = none
    static constexpr std::uint32_t header_size = 0x48;
    // The words the missions overlay reads by name once the file is loaded.
    static constexpr std::uint32_t object_count = 0x00;    // section_count(objects)
    static constexpr std::uint32_t object_table = 0x04;    // section_table(objects)
    static constexpr std::uint32_t placed_count = 0x38;    // s32, section_count(groups): entries of placed_records
    static constexpr std::uint32_t placed_records = 0x3C;  // u32, section_table(groups): array of record addresses
};

// Every record of the read sections names itself at +12 (an offset from the
// record, 0 = unnamed) and keeps its task's handle at +6.
struct LevelRecord {
    static constexpr std::uint32_t kind = 0x00;  // u16
    static constexpr std::uint32_t task = 0x06;  // u16 game_task_handle, set to none at load when named
    static constexpr std::uint32_t name = 0x0C;  // u32 offset, then address
    static constexpr std::uint32_t position = 0x10;  // 3 floats x, y, z
};

// Section 0: a placed object.
struct LevelObjectRecord : LevelRecord {
    static constexpr std::uint32_t needs_expansion = 0x03;  // byte
    static constexpr std::uint32_t x = 0x10, y = 0x14, z = 0x18;  // floats
    static constexpr std::uint32_t angles = 0x1C;  // 3 floats about x, y, z
    static constexpr std::uint32_t scale = 0x28;   // 3 floats along x, y, z
    static constexpr std::uint32_t named_half = 0x34;   // u16, 0xFFFF at load when named
    static constexpr std::uint32_t flags = 0x4C;        // u32, bits below
    static constexpr std::uint32_t named_word = 0x54;   // u32, 0x80000000 at load when named
    static constexpr std::uint32_t model_name = 0x5C;   // u32 offset, then address; 0 = none
    // A mission object's spawn record: the task that plays it, 0xFFFF none,
    // and its hit points' maximum in the named word, unset at load.
    static constexpr std::uint32_t live_handle = task;         // u16
    static constexpr std::uint32_t spawn_hp_max = named_word;  // s32
    // Six words a mission object's destruction or removal applies to the
    // mission variables: a word variable and its amount, a byte variable and
    // its value, a second word variable and its amount.
    static constexpr std::uint32_t destroy_effects = 0x70;
    // The per-setting hit points the handlers set their blocks up from (one
    // s32 per setting: from setting 1 on, the element lies over destroy_effects).
    static constexpr std::uint32_t hit_points_per_setting = 0x6C;
    static constexpr std::uint32_t size = 0x60;  // the fields every kind has

    // The spawn condition of most kinds: a mission byte variable that must be
    // set and a mission word variable that must have reached a threshold
    // (variable numbers from 1, 0 = no condition; MissionVariables).
    static constexpr std::uint32_t byte_condition = 0x60;   // u32
    static constexpr std::uint32_t word_condition = 0x64;   // u32
    static constexpr std::uint32_t threshold = 0x68;        // s32
    static constexpr std::uint32_t lit_grid_word = 0x6C;    // u32: kinds 50, 51, 54, 68, 75, 79; 0 = kept outside the grid
    static constexpr std::uint32_t grid_word = 0x88;        // u32: the other kinds; 0 = kept outside the grid
    static constexpr std::uint32_t side = 0x8A;             // u16, kind 20: task flag bits 6 and 7 hold 3 - side
    static constexpr std::uint32_t kind_fields_end = 0x8C;  // the furthest field a kind's spawn reads

    // Kind 20 (a destructible placed object): hit points by setting at
    // hit_points_per_setting, the destruction's score words at
    // destroy_effects, and these.
    static constexpr std::uint32_t kind20_side = 0x88;          // u32: 1 or another side
    static constexpr std::uint32_t kind20_targeted = 0x8C;      // u32: not 0, also in the side's third list
    static constexpr std::uint32_t kind20_wreck_state = 0x90;   // u32: 1..4 a wreck model, 5 none, else its own
    static constexpr std::uint32_t kind20_cutscene_byte = 0x93;  // byte, for the cutscene's wreck check
    static constexpr std::uint32_t kind20_wreck_scale = 0x94;   // 3 floats: the wreck's scale, 0 = the object's
    static constexpr std::uint32_t kind20_player_proof = 0xA0;  // u32: not 0, the player's hits do no damage
    static constexpr std::uint32_t kind20_untargeted = 0xA4;    // u32: not 0, in no side list of the first group
    static constexpr std::uint32_t kind20_record_size = 0xA8;
    // The mission's default entry: the vertical limits and the border margin
    // of the mission area.
    static constexpr std::uint32_t low_limit = 0x84;      // float
    static constexpr std::uint32_t high_limit = 0x88;     // float, taken only above low_limit
    static constexpr std::uint32_t border_margin = 0x8C;  // float
    static constexpr std::uint32_t default_entry_size = 0x90;
    // The zone list of a named entry that trigger zones name, set empty by
    // the loader (named_half).
    static constexpr std::uint32_t zone_list = 0x34;

    // Kind 24 (a trigger): its own condition and two outcome blocks.
    static constexpr std::uint32_t trigger_byte_condition = 0x28;  // u32
    static constexpr std::uint32_t trigger_word_condition = 0x2C;  // u32
    static constexpr std::uint32_t trigger_threshold = 0x30;       // s32
    static constexpr std::uint32_t trigger_outcomes = 0x38;        // 2 MissionOutcome
    // Kind 25 (a generator): its spawn condition, grid word and outcomes.
    static constexpr std::uint32_t generator_byte_condition = 0x34;  // u32
    static constexpr std::uint32_t generator_word_condition = 0x38;  // u32
    static constexpr std::uint32_t generator_threshold = 0x3C;       // s32
    static constexpr std::uint32_t generator_grid_word = 0x40;       // u32
    static constexpr std::uint32_t generator_outcomes = 0x48;        // 2 MissionOutcome
    // Kind 74 (the spinner): its size and per-axis multipliers in scale, the
    // out-of-range end, its side, the optional fourth list and its spin.
    static constexpr std::uint32_t spinner_out_of_range_end = grid_word;  // u32: not 0, ends out of range
    static constexpr std::uint32_t spinner_side = 0x8C;       // u32: 0, 1 or another
    static constexpr std::uint32_t spinner_optional = 0x90;   // u32: not 0, in the optional list
    static constexpr std::uint32_t spinner_spin_rate = 0x94;  // float multiplier
    static constexpr std::uint32_t spinner_record_size = 0x98;

    // Kind 55 (the large hovering object): its size, the movement along a
    // named entry, the bob and tilt, its side, and per-setting suction
    // parameters (one float each per setting word value).
    static constexpr std::uint32_t kind55_size = 0x28;          // float, uniform
    static constexpr std::uint32_t kind55_axis_scale = 0x2C;    // 3 floats, the model's per-axis scale
    static constexpr std::uint32_t kind55_out_of_view_end = grid_word;  // u32: not 0, the object ends out of view
    static constexpr std::uint32_t kind55_name = 0x8C;          // s32 offset of the movement entry's name, "-" none
    static constexpr std::uint32_t kind55_movement_a = 0x90;    // u32
    static constexpr std::uint32_t kind55_movement_b = 0x94;    // float
    static constexpr std::uint32_t kind55_movement_c = 0x98;    // float
    static constexpr std::uint32_t kind55_movement_d = 0x9C;    // u32
    static constexpr std::uint32_t kind55_movement_speed = 0xA0;  // u32, float bits
    static constexpr std::uint32_t kind55_bob_height = 0xA4;    // float
    static constexpr std::uint32_t kind55_bob_rate = 0xA8;      // float
    static constexpr std::uint32_t kind55_tilt_amplitude = 0xAC;  // float
    static constexpr std::uint32_t kind55_tilt_period = 0xB0;   // float
    static constexpr std::uint32_t kind55_side = 0xB4;          // u32, 0..3
    static constexpr std::uint32_t kind55_targeted = 0xB8;      // u32: not 0, in the side's target list
    static constexpr std::uint32_t kind55_children = 0xBC;      // the children's set-up fields
    static constexpr std::uint32_t kind55_notice_effects = 0xC0;  // six words for the mission variables
    static constexpr std::uint32_t kind55_suction_range = 0xD8;     // float + 4 x setting
    static constexpr std::uint32_t kind55_suction_angle = 0xDC;     // float + 4 x setting
    static constexpr std::uint32_t kind55_suction_strength = 0xE0;  // float + 4 x setting
    static constexpr std::uint32_t kind55_fitting_names = 0xE4;  // 5 s32 offsets of the fittings' entry names
    static constexpr std::uint32_t kind55_record_size = 0xF8;
    // A kind-55 fitting's named entry: its weapon, by setting where marked.
    static constexpr std::uint32_t fitting_hit_points = 0x60;     // 4 x s32 by setting
    // Its destruction's mission variables, as func_8005A334 takes them.
    static constexpr std::uint32_t fitting_destroy_word = 0x64;     // u32 index, 0 none
    static constexpr std::uint32_t fitting_destroy_amount = 0x68;   // s32
    static constexpr std::uint32_t fitting_destroy_byte = 0x6C;     // u32 index, 0 none
    static constexpr std::uint32_t fitting_destroy_byte_value = 0x70;  // word
    static constexpr std::uint32_t fitting_second_word = 0x74;      // u32 index, 0 none
    static constexpr std::uint32_t fitting_second_amount = 0x78;    // s32
    // The targeting modes it looks for targets with.
    static constexpr std::uint32_t fitting_target_mode = 0x7C;      // word
    static constexpr std::uint32_t fitting_target_fallback = 0x80;  // word
    static constexpr std::uint32_t fitting_aim_a = 0x84;          // float by setting
    static constexpr std::uint32_t fitting_turn_rate = 0x88;      // float by setting
    static constexpr std::uint32_t fitting_aim_b = 0x8C;          // float by setting
    static constexpr std::uint32_t fitting_aim_c = 0x90;          // float by setting
    static constexpr std::uint32_t fitting_aim_d = 0x94;          // float by setting
    static constexpr std::uint32_t fitting_burst_time = 0x98;     // word
    static constexpr std::uint32_t fitting_pause = 0x9C;          // word
    static constexpr std::uint32_t fitting_burst_count = 0xA0;    // word
    static constexpr std::uint32_t fitting_jitter = 0xA4;         // float
    static constexpr std::uint32_t fitting_shots = 0xA8;          // s32 by setting (type 4)
    static constexpr std::uint32_t fitting_tell_target = 0xAC;    // word: not 0, the projectile is told its target
    static constexpr std::uint32_t fitting_shot_speed = 0xB0;     // s32 by setting (type 4)
    static constexpr std::uint32_t fitting_height_limit = 0xB4;   // float (type 4)
    static constexpr std::uint32_t fitting_message_value = 0xB8;  // float (type 4)
    static constexpr std::uint32_t fitting_byte_variable = 0xBC;  // u32 index, 0 none
    static constexpr std::uint32_t fitting_word_variable = 0xC0;  // u32 index, 0 none
    static constexpr std::uint32_t fitting_word_threshold = 0xC4;  // s32
    static constexpr std::uint32_t fitting_entry_size = 0xC8;

    // Kinds 13, 30, 40, 65 and 66 (gun emplacements): hit points by setting
    // at hit_points_per_setting, and these (per setting: + 4 x
    // mission_setting_index).
    static constexpr std::uint32_t emplacement_side = 0x8C;              // u32
    static constexpr std::uint32_t emplacement_third_list = 0x90;        // u32: not 0, also in list 12 or 13
    static constexpr std::uint32_t emplacement_acquisition = 0x94;       // u32: target acquisition's first parameter
    static constexpr std::uint32_t emplacement_targeting_first = 0x98;   // per setting
    static constexpr std::uint32_t emplacement_turn_rate = 0x9C;         // float, per setting
    static constexpr std::uint32_t emplacement_targeting_second = 0xA0;  // per setting
    static constexpr std::uint32_t emplacement_targeting_third = 0xA4;   // per setting
    static constexpr std::uint32_t emplacement_targeting_fourth = 0xA8;  // per setting
    static constexpr std::uint32_t emplacement_weapon_burst = 0xAC;      // word
    static constexpr std::uint32_t emplacement_weapon_pause = 0xB0;      // word
    static constexpr std::uint32_t emplacement_weapon_count = 0xB4;      // word
    static constexpr std::uint32_t emplacement_weapon_jitter = 0xB8;     // float
    static constexpr std::uint32_t emplacement_weapon_spread = 0xBC;     // per setting
    // Kind 30's missiles.
    static constexpr std::uint32_t emplacement_missiles_left = 0xC0;     // s32, per setting
    static constexpr std::uint32_t emplacement_missiles_in_turn = 0xC4;  // u32
    static constexpr std::uint32_t emplacement_missiles_guided = 0xC8;   // u32
    static constexpr std::uint32_t emplacement_guidance_value = 0xCC;    // s32, per setting
    static constexpr std::uint32_t emplacement_ceiling = 0xD0;           // float multiplier
    // Kind 66: guns (0) or missiles, then the missile fields one word later.
    static constexpr std::uint32_t emplacement_kind66_missiles = 0xC0;          // u32
    static constexpr std::uint32_t emplacement_kind66_missiles_left = 0xC4;     // s32, per setting
    static constexpr std::uint32_t emplacement_kind66_missiles_in_turn = 0xC8;  // u32
    static constexpr std::uint32_t emplacement_kind66_missiles_guided = 0xCC;   // u32
    static constexpr std::uint32_t emplacement_kind66_guidance_value = 0xD0;    // s32, per setting
    static constexpr std::uint32_t emplacement_kind66_ceiling = 0xD4;           // float multiplier
    static constexpr std::uint32_t emplacement_record_size = 0xD8;

    static constexpr std::uint32_t kind_spawn_point = 2;  // a named place an object reappears at
    static constexpr std::uint32_t kind_listed = 58;      // handed to the missions overlay's own list
    static constexpr std::uint32_t kind_trigger = 24;
    static constexpr std::uint32_t kind_generator = 25;
    static constexpr std::uint32_t kind_destructible = 20;

    static constexpr std::uint32_t model_name_is_address = 0x2;  // flags: +92 is left alone
    static constexpr std::uint32_t never_placed = 0x4;           // flags: neither grid nor pending list
    static constexpr std::uint32_t named_word_value = 1u << 31;  // the top bit alone
    static constexpr std::uint32_t removed = 0xFFFF;             // kind of a record taken out of the level
};

// One outcome block of a trigger or generator record: what the mission
// asks it to do to the mission variables.
struct MissionOutcome {
    static constexpr std::uint32_t word_variable = 0x00;  // u32, 0 = none
    static constexpr std::uint32_t amount = 0x04;         // s32, added to it
    static constexpr std::uint32_t byte_variable = 0x08;  // u32, 0 = none
    static constexpr std::uint32_t byte_value = 0x0F;     // byte: the low byte of the word at +0x0C
    static constexpr std::uint32_t size = 16;
};

// A placed record of kind 24 or 25: a sphere (or, ignoring height, a
// cylinder) whose crossing fires its actions.
struct TriggerZone : LevelObjectRecord {
    static constexpr std::uint32_t own_index = 0x04;  // u16: its index among the placed records
    static constexpr std::uint32_t radius = 0x1C;     // float, the centre at x, y, z
    static constexpr std::uint32_t kind_conditional = kind_trigger;
    static constexpr std::uint32_t kind_switched = kind_generator;
    // Kind 24: the trigger's condition and its outcomes on entering and leaving.
    static constexpr std::uint32_t condition_flag = trigger_byte_condition;
    static constexpr std::uint32_t condition_variable = trigger_word_condition;
    static constexpr std::uint32_t condition_threshold = trigger_threshold;
    static constexpr std::uint32_t conditional_flat = 0x34;  // s32: ignore height when nonzero
    static constexpr std::uint32_t conditional_enter = trigger_outcomes;
    static constexpr std::uint32_t conditional_leave = trigger_outcomes + MissionOutcome::size;
    static constexpr std::uint32_t conditional_names = 0x58;  // s32 offset of the name list
    // Kind 25: on while its grid word is set.
    static constexpr std::uint32_t switched_active = generator_grid_word;
    static constexpr std::uint32_t switched_flat = 0x44;  // s32: ignore height when nonzero
    static constexpr std::uint32_t switched_enter = generator_outcomes;
    static constexpr std::uint32_t switched_leave = generator_outcomes + MissionOutcome::size;
    static constexpr std::uint32_t switched_names = 0x68;  // s32 offset of the name list
    static constexpr std::uint32_t second_name = 0x80;     // s32 offset of a second name
    static constexpr std::uint32_t size = 0x84;
};

// A list of u16 entries, each naming a trigger zone and whether the object
// is in it, ended by end_mark.
struct ZoneList {
    static constexpr std::uint32_t entry_size = 2;
    static constexpr std::uint32_t index_mask = 0x0FFF;  // the zone's index among the placed records
    static constexpr std::uint32_t flat = 0x4000;        // x and z only
    static constexpr std::uint32_t inside = 0x8000;      // kept between tests
    static constexpr std::uint32_t end_mark = 0xFFFF;
    static constexpr std::uint32_t longest = 64;  // the player's: 63 zones and the end mark
    static constexpr std::uint32_t object_longest = 12;
};

static_assert(LevelFile::placed_count == LevelFile::section_count(LevelFile::groups));
static_assert(LevelFile::placed_records == LevelFile::section_table(LevelFile::groups));
static_assert(LevelFile::object_table == LevelFile::section_table(LevelFile::objects));

// Section 2: a named point.
struct LevelPointRecord : LevelRecord {};

// Section 3: a path, its points (three floats each) and a second list.
struct LevelPathRecord : LevelRecord {
    static constexpr std::uint32_t point_count = 0x1C;   // u32
    static constexpr std::uint32_t points = 0x20;        // u32 offset, then address; 0 = none
    static constexpr std::uint32_t second_count = 0x28;  // u32
    static constexpr std::uint32_t second = 0x2C;        // u32 offset, then address, when second_count is nonzero
    static constexpr std::uint32_t point_size = 12;
    // Room for the two floats a carousel path carries at +0x40 and +0x44
    // (CarouselPlacement), which the loader does not read.
    static constexpr std::uint32_t size = 0x48;
};

// Section 6: a zone.
struct LevelZoneRecord : LevelRecord {
    static constexpr std::uint32_t x = 0x10, z = 0x18;  // floats
    static constexpr std::uint32_t extent_x = 0x28;     // float
    static constexpr std::uint32_t extent_z = 0x30;     // float
    static constexpr std::uint32_t flags = 0x34;        // u32, bits below
    static constexpr std::uint32_t spawned_at_load = 0x80;
    // The two kinds that mark the terrain cells they cover.
    static constexpr std::uint32_t kind_low_mark = 4;   // map bit 0x4000
    static constexpr std::uint32_t kind_high_mark = 5;  // map bit 0x8000
};

// Section 7: a group; the missions overlay reads the rest.
struct LevelGroupRecord : LevelRecord {
    static constexpr std::uint32_t flags = 0x20;  // u32
    static constexpr std::uint32_t never_placed = 0x4;
};

// 256 bucket words (offsets from the table, then addresses; 0 = empty), each
// a run of pairs ended by a pair whose first word is end_mark. Stored, a
// pair is {section, index}; loaded, {record address, name address}.
struct NamedEntryTable {
    static constexpr std::uint32_t bucket_count = 256;
    static constexpr std::uint32_t bucket(std::uint32_t b) { return 4 * b; }
    static constexpr std::uint32_t size = 4 * bucket_count;
    static constexpr std::uint32_t pair_size = 8;
    static constexpr std::uint32_t record = 0;  // u32
    static constexpr std::uint32_t name = 4;    // u32
    static constexpr std::uint32_t end_mark = 0xFFFFFFFFu;
};

// A position the activation sweep centres on: x +0, y +4, z +8.
struct ActivationPoint {
    static constexpr std::uint32_t x = 0, y = 4, z = 8;
    static constexpr std::uint32_t address = 0x801281C8;  // written by the missions overlay
};

// The index of the current level's placed records by ground cell.
struct ObjectGrid {
    static constexpr std::uint32_t address = 0x801281A8;
    static constexpr std::uint32_t level = 0x00;    // u32: the current LevelFile
    static constexpr std::uint32_t min_x = 0x04;    // float
    static constexpr std::uint32_t min_z = 0x08;    // float
    static constexpr std::uint32_t max_x = 0x0C;    // float
    static constexpr std::uint32_t max_z = 0x10;    // float
    static constexpr std::uint32_t columns = 0x14;  // u32, at least 1
    static constexpr std::uint32_t rows = 0x18;     // u32, at least 1
    static constexpr std::uint32_t cells = 0x1C;    // u32: columns x rows u16 heads, row-major
    static constexpr std::uint32_t activation_point = 0x20;  // ActivationPoint
    static constexpr std::uint32_t at(std::uint32_t field) { return address + field; }
    static constexpr std::uint32_t empty_cell = 0xFFFF;
};

// The list of records that wait for their condition, not for distance.
struct PendingObjects {
    static constexpr std::uint32_t list = 0x801281A0;   // u32: array of record addresses, 0 = taken; 0 = none
    static constexpr std::uint32_t count = 0x801281A4;  // u32
};

// A node of the link table shared by the object grid and the terrain.
struct GridLinkNode {
    static constexpr std::uint32_t previous = 0x0;  // u16, none = first
    static constexpr std::uint32_t next = 0x2;      // u16, none = last
    static constexpr std::uint32_t kind = 0x4;      // u16, kinds below
    static constexpr std::uint32_t cell = 0x6;      // u16
    static constexpr std::uint32_t payload = 0x8;   // u32
    static constexpr std::uint32_t size = 12;
    static constexpr std::uint32_t none = 0xFFFF;

    static constexpr std::uint32_t kind_terrain = 0;  // a cell's terrain node, and others before the lights
    static constexpr std::uint32_t kind_light = 1;    // payload: a LightTaskData
    static constexpr std::uint32_t kind_terrain_volume = 2;
    static constexpr std::uint32_t kind_level_record = 3;
    static constexpr std::uint32_t head_terrain_bit = 0x8000;  // of a chain head: headed by a terrain node
};

struct GridLinkTable {
    static constexpr std::uint32_t free_head = 0x80127B90;  // u16, GridLinkNode::none = empty
    static constexpr std::uint32_t spare_head = 0x80127B98;  // u16, none at set-up
    static constexpr std::uint32_t nodes = 0x80127B9C;      // u32: the table
};

// The terrain map as its loader leaves it: the fields the level routines
// read (its bounds start the level box, its cells take the zone marks).
struct TerrainMap {
    static constexpr std::uint32_t address = 0x80127990;
    static constexpr std::uint32_t tile_types = 0x00;   // u32: u16 per cell, row-major, width per row
    static constexpr std::uint32_t descriptors = 0x04;  // u32: TerrainTileDescriptor table
    static constexpr std::uint32_t chain_heads = 0x08;  // u32: u16 per cell, GridLinkNode::none = empty
    static constexpr std::uint32_t texture_refs = 0x0C; // u32: TerrainTextureRef array
    static constexpr std::uint32_t vertical_scale = 0x10;  // float
    static constexpr std::uint32_t origin_x = 0x14;     // float
    static constexpr std::uint32_t base_height = 0x18;  // float
    static constexpr std::uint32_t origin_z = 0x1C;     // float
    static constexpr std::uint32_t min_x = 0x20;        // float
    static constexpr std::uint32_t max_x = 0x24;        // float
    static constexpr std::uint32_t extent_x = 0x28;     // float
    static constexpr std::uint32_t min_z = 0x2C;        // float
    static constexpr std::uint32_t max_z = 0x30;        // float
    static constexpr std::uint32_t extent_z = 0x34;     // float
    static constexpr std::uint32_t width = 0x38;        // u16
    static constexpr std::uint32_t height = 0x3A;       // u16
    static constexpr std::uint32_t ambient = 0x3C;      // 3 floats r, g, b
    static constexpr std::uint32_t file_lights = 0x48;  // 4 words: TerrainVolumeRecord of type 0, 0 ends
    static constexpr std::uint32_t file_light_slots = 4;
    static constexpr std::uint32_t size = 88;
    static constexpr std::uint32_t at(std::uint32_t field) { return address + field; }
    static constexpr std::uint32_t descriptor_mask = 0x1FFF;  // of a tile-type entry
    static constexpr std::uint32_t high_mark_bit = 0x8000;
    static constexpr std::uint32_t low_mark_bit = 0x4000;
};

struct TerrainTileDescriptor {
    static constexpr std::uint32_t texture = 0x00;  // u16 texture id, 0xFFFF = none
    static constexpr std::uint32_t flags = 0x02;    // byte
    static constexpr std::uint32_t lowest = 0x03;   // s8
    static constexpr std::uint32_t highest = 0x04;  // s8
    static constexpr std::uint32_t heights = 0x05;  // 5 x 5 s8, row-major
    static constexpr std::uint32_t height(std::uint32_t row, std::uint32_t column) { return heights + 5 * row + column; }
    static constexpr std::uint32_t size = 30;
    static constexpr std::uint32_t high_mark = 0x01;  // also: flat
    static constexpr std::uint32_t low_mark = 0x02;
    static constexpr std::uint32_t flat = 0x01;
    static constexpr std::uint32_t reaches_surface = 0x08;
    static constexpr std::uint32_t crosses_surface = 0x10;
};

// The game image's data the level routines read.
struct LevelData {
    static constexpr std::uint32_t file_name_format = 0x80031718;    // the level file's name from the base name
    static constexpr std::uint32_t model_file_format = 0x80031720;   // the level's model file
    static constexpr std::uint32_t expansion_model_format = 0x80031728;  // its model file with the expansion memory
    static constexpr std::uint32_t mission10_model = 0x80031734;     // the model whose radius mission 10 scales
    static constexpr std::uint32_t high_mark_cells_per_unit = 0x8003163C;  // float
    static constexpr std::uint32_t low_mark_cells_per_unit = 0x80031640;   // float
    static constexpr std::uint32_t file_cells_per_unit_x = 0x80031710;  // float: filing
    static constexpr std::uint32_t file_cells_per_unit_z = 0x80031714;  // float
    // The box's snap steps: the negative and the non-negative case of each bound.
    static constexpr std::uint32_t min_x_step_negative = 0x80031890;
    static constexpr std::uint32_t min_x_step = 0x80031894;
    static constexpr std::uint32_t min_z_step_negative = 0x80031898;
    static constexpr std::uint32_t min_z_step = 0x8003189C;
    static constexpr std::uint32_t max_x_step_negative = 0x800318A0;
    static constexpr std::uint32_t max_x_step = 0x800318A4;
    static constexpr std::uint32_t max_z_step_negative = 0x800318A8;
    static constexpr std::uint32_t max_z_step = 0x800318AC;
    static constexpr std::uint32_t grid_cells_per_unit = 0x800318B0;  // float
    static constexpr std::uint32_t mission10_radius_scale = 0x800318B4;  // float
    static constexpr std::uint32_t sweep_cells_per_unit = 0x800318B8;  // float
    static constexpr std::uint32_t sweep_radius = 0x800318BC;          // float, in cells
    static constexpr std::uint32_t range_scale = 0x800318D4;           // float
    static constexpr std::uint32_t range_squared = 0x800318D8;         // float
    static constexpr std::uint32_t mission10_height = 0x800318DC;      // float
    static constexpr std::uint32_t level_colours = 0x80127B80;         // the colour triple of the terrain map
    static constexpr std::uint32_t mission10 = 10;
    static constexpr std::uint32_t mission3 = 3;
};

// The base name every file of the current level is named from: the mission
// number as one lower-case hexadecimal digit, through the name format.
inline constexpr std::uint32_t level_name = 0x80127B50;  // zero-terminated

// The game image's data the level loading sequence reads.
struct LevelSequenceData {
    static constexpr std::uint32_t name_format = 0x80031680;          // the base name from the digit
    static constexpr std::uint32_t texture_name_format = 0x8003168C;  // the environment texture's file
    static constexpr std::uint32_t near_fraction = 0x80031698;        // float
    static constexpr std::uint32_t mission2_near_fraction = 0x8003169C;  // float
    static constexpr std::uint32_t level_setting = 0x800316A0;        // float
    static constexpr std::uint32_t altitude_upper = 0x800316A4;       // float
    static constexpr std::uint32_t distance_upper = 0x800316A8;       // float, also the view distance
    static constexpr std::uint32_t distance_lower = 0x800316AC;       // float
    static constexpr std::uint32_t mission12_altitude_upper = 0x800316B0;  // float
    static constexpr std::uint32_t altitude_lower = 0x800316B4;       // float
    static constexpr std::uint32_t mission12_altitude_lower = 0x800316B8;  // float
    static constexpr std::uint32_t range_setting = 0x800316BC;        // float
    static constexpr std::uint32_t texture_name_size = 40;
    static constexpr std::uint32_t digit_base = 0x30;   // '0' - 0
    static constexpr std::uint32_t letter_base = 0x57;  // 'a' - 10
    static constexpr std::uint32_t mission2 = 2;
    static constexpr std::uint32_t mission12 = 12;
    static constexpr std::uint32_t mission17 = 17;  // keeps its heights as loaded
};

// The data block of a plain placed object's task.
struct LevelObjectTaskData {
    static constexpr std::uint32_t instance = 0x00;  // u32 model_instance, 0 = none
    static constexpr std::uint32_t record = 0x04;    // u32 LevelObjectRecord
    static constexpr std::uint32_t position = 0x08;  // 3 floats
    static constexpr std::uint32_t out_of_range = 0x38;  // u32 consecutive steps
    static constexpr std::uint32_t radius = 0x3C;        // float
    static constexpr std::uint32_t attachments = 0x40;   // the effect attachment set; first byte no_attachments = none
    static constexpr std::uint32_t no_attachments = 255;
    static constexpr std::uint32_t steps_to_end = 21;
};

// The entry of ObjectListHeads that plain placed objects join.
inline constexpr std::uint32_t placed_object_list_index = 10;

}  // namespace translated::records
