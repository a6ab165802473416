#pragma once
// The mission objects' common blocks, the pool pages they come from, the
// named data-file cache, and the missions overlay's globals they use.
// address-check: overlay 0
#include <cstdint>

#include "records/assets.h"

namespace translated::records {

// A page of the object-block pool, taken from the game heap: four units, a
// block is a run of consecutive units of one page.
struct ObjectBlockPage {
    static constexpr std::uint32_t free_units = 0x000;  // u8, 0..4
    static constexpr std::uint32_t unit_free = 0x001;   // 4 bytes: 1 free, 0 in use
    static constexpr std::uint32_t prev_page = 0x008;   // u32, 0 for the first of its list
    static constexpr std::uint32_t next_page = 0x00C;   // u32, 0 for the last
    static constexpr std::uint32_t units = 0x010;
    static constexpr std::uint32_t unit_count = 4;
    static constexpr std::uint32_t unit_size = 428;
    static constexpr std::uint32_t unit(std::uint32_t k) { return units + unit_size * k; }
    static constexpr std::uint32_t size = 1728;
    static constexpr std::uint32_t heap_flags = 1;
};

// The object-block pool's list heads, both 0 after the mission's set-up.
struct ObjectBlockPool {
    static constexpr std::uint32_t open_pages = 0x800FDCC0;  // u32: pages with a free unit
    static constexpr std::uint32_t full_pages = 0x800FDCC4;  // u32: pages with none
};

// Field offsets inside the target link, from its start.
struct TargetLink {
    static constexpr std::uint32_t acquire_cos = 0x00;     // float
    static constexpr std::uint32_t acquire_range = 0x04;   // float
    static constexpr std::uint32_t keep_cos = 0x08;        // float
    static constexpr std::uint32_t keep_range = 0x0C;      // float
    static constexpr std::uint32_t retarget_timer = 0x10;  // float
    static constexpr std::uint32_t target_name = 0x14;     // u32, 0 none
    static constexpr std::uint32_t target_mode = 0x18;     // s8, 6 none
    static constexpr std::uint32_t fallback_mode = 0x19;   // s8, 6 none
    static constexpr std::uint32_t target_handle = 0x1A;   // u16
    static constexpr std::uint32_t target_list = 0x1C;     // u16: a task slot taken at creation
    static constexpr std::uint32_t link_slot = 0x1E;       // u16
    static constexpr std::uint32_t linked = 0x20;          // byte
    static constexpr std::uint32_t targeting_on = 0x21;    // byte
    static constexpr std::uint32_t target_on_side0 = 0x22;   // byte
    static constexpr std::uint32_t player_pick_phase = 0x23;  // byte
    static constexpr std::uint32_t size = 36;
    static constexpr std::uint32_t no_mode = 6;
};

// Field offsets inside a weapon sub-record, from its start.
struct WeaponRecord {
    static constexpr std::uint32_t burst_time = 0x00;      // float
    static constexpr std::uint32_t burst_pause = 0x04;     // float
    static constexpr std::uint32_t shot_jitter = 0x08;     // float
    static constexpr std::uint32_t cooldown = 0x0C;        // float
    static constexpr std::uint32_t salvo_timer = 0x10;     // float
    static constexpr std::uint32_t launch_value = 0x14;    // float
    static constexpr std::uint32_t fire_handler = 0x18;    // u32, 0 no weapon
    static constexpr std::uint32_t burst_count = 0x1C;     // s16
    static constexpr std::uint32_t burst_done = 0x1E;      // u16
    static constexpr std::uint32_t clear_distance = 0x20;  // float
    static constexpr std::uint32_t fire_range = 0x24;      // s16
    static constexpr std::uint32_t shot_speed = 0x26;      // s16
    static constexpr std::uint32_t salvo_index = 0x28;     // byte
    static constexpr std::uint32_t fire_blocked = 0x29;    // byte
    static constexpr std::uint32_t spread = 0x2A;          // s8
    static constexpr std::uint32_t in_burst = 0x2B;        // byte
    static constexpr std::uint32_t size = 44;
};

// The common head of a mission object's block; the handler's extension
// follows it. The pool's own three fields come first.
struct MissionObjectBlock {
    static constexpr std::uint32_t pool_page = 0x000;        // u32
    static constexpr std::uint32_t pool_units = 0x004;       // u8
    static constexpr std::uint32_t pool_first_unit = 0x005;  // u8, 0..3
    static constexpr std::uint32_t motion_block = 0x008;     // 264 bytes, the motion routines'
    static constexpr std::uint32_t motion_block_size = 264;
    static constexpr std::uint32_t object_flags = 0x110;     // u16
    static constexpr std::uint32_t motion_mode = 0x112;      // byte, 0 none
    static constexpr std::uint32_t target_link = 0x114;      // TargetLink
    static constexpr std::uint32_t weapons = 0x138;          // 2 WeaponRecord
    static constexpr std::uint32_t weapon(std::uint32_t i) { return weapons + WeaponRecord::size * i; }
    static constexpr std::uint32_t hit_points = 0x190;       // s32, or the per-setting array's address
    static constexpr std::uint32_t hit_points_max = 0x194;   // s32
    static constexpr std::uint32_t own_handle = 0x198;       // u16
    static constexpr std::uint32_t side = 0x19A;             // s16, 0..3
    static constexpr std::uint32_t group_live_counter = 0x19C;  // u32 address of an s32, 0 none
    static constexpr std::uint32_t group_kill_counter = 0x1A0;  // u32 address of an s32, 0 none
    static constexpr std::uint32_t remove_request = 0x1A4;   // byte
    static constexpr std::uint32_t score_on_remove = 0x1A5;  // byte
    static constexpr std::uint32_t counted_destroyed = 0x1A6;  // byte
    static constexpr std::uint32_t hp_is_local = 0x1A7;      // byte
    static constexpr std::uint32_t extension = 0x1A8;        // u32
    static constexpr std::uint32_t size = 0x1AC;             // 428: one unit
    static constexpr std::uint32_t payload = size;
    static constexpr std::uint32_t largest_payload = ObjectBlockPage::unit_count * ObjectBlockPage::unit_size - size;
    static constexpr std::uint32_t side_at_creation = 3;
};

// A group record, as a handler hands it to the block's creation.
struct ObjectGroupRecord {
    static constexpr std::uint32_t kill_counter = 0x10;  // u32 address of an s32
    static constexpr std::uint32_t live_counter = 0x14;  // u32 address of an s32
    static constexpr std::uint32_t size = 0x18;
};

// The body at the start of an object's task data block: its frame, then its
// velocity.
struct ObjectBody {
    static constexpr std::uint32_t frame = 0x00;  // OrientationFrame
    static constexpr std::uint32_t position = frame + OrientationFrame::position;
    static constexpr std::uint32_t forward = frame + OrientationFrame::forward;
    static constexpr std::uint32_t up = frame + OrientationFrame::up;
    static constexpr std::uint32_t velocity = 0x24;  // 3 floats
    static constexpr std::uint32_t size = 48;
};

// The words every mission object's data block holds after its body, where
// other routines find them; each kind's own fields follow.
struct ObjectBlockPrefix {
    static constexpr std::uint32_t model = ObjectBody::size;  // u32 model instance, 0 none
    static constexpr std::uint32_t placement = 0x34;          // u32 LevelObjectRecord
    static constexpr std::uint32_t combat_record = 0x38;      // u32 MissionObjectBlock, 0 none
    static constexpr std::uint32_t size = 0x3C;
};

// The object-group lists a mission object's side puts it in, as
// ObjectListHeads entries: the one for side 1 and the one for any other side.
struct SideLists {
    std::uint32_t side1, other;
};
inline constexpr SideLists side_list_first{23, 22};   // 0x8012A15E / 0x8012A15C
inline constexpr SideLists side_list_second{7, 9};    // 0x8012A13E / 0x8012A142
inline constexpr SideLists side_list_third{13, 12};   // 0x8012A14A / 0x8012A148

// The task flag bits that tell an object's state.
inline constexpr std::uint32_t task_flag_destroyed = 0x10;
inline constexpr std::uint32_t task_side_shift = 6;  // bits 6-7 hold 3 - side
inline constexpr std::uint32_t task_side_mask = 0xC0;

// The order record a hit relay takes (task message 7).
struct HitOrder {
    static constexpr std::uint32_t target = 0x02;  // u16 handle of the task to hit
    static constexpr std::uint32_t kind = 0x04;    // s32, 1 relays a hit
    static constexpr std::uint32_t amount = 0x08;  // u32 address of a record whose first u16 is the amount
    static constexpr std::uint32_t size = 0x0C;
    static constexpr std::uint32_t relayed_kind = 1;
    static constexpr std::uint32_t relayed_hit_kind = 7;
    // The message a damage order comes in.
    static constexpr std::uint32_t message = 7;
};

// The removal's six words: a byte variable and its value, then two word
// variables and their amounts.
struct RemovalScore {
    static constexpr std::uint32_t words = 6;
    static constexpr std::uint32_t size = 4 * words;
};

// The overlay's hit-point fraction scales, the first for standalone objects,
// the second for group members.
struct HitPointScale {
    static constexpr std::uint32_t standalone = 0x80099C74;  // float
    static constexpr std::uint32_t group_member = 0x80099C78;  // float
};

// Named data files loaded once per stay of the missions overlay, in its
// zero-initialised data.
struct DataFileCache {
    static constexpr std::uint32_t address = 0x800FE090;
    static constexpr std::uint32_t data = 0x00;  // u32, 0 free
    static constexpr std::uint32_t name = 0x04;  // NUL-terminated
    static constexpr std::uint32_t name_size = 32;
    static constexpr std::uint32_t entry_size = 36;
    static constexpr std::uint32_t count = 16;
    static constexpr std::uint32_t at(std::uint32_t i) { return address + entry_size * i; }
};

// The other mission globals the set-up resets.
inline constexpr std::uint32_t kind71_speech_next = 0x800FDCB0;  // float: game time before which no speech line plays

// The overlay's constants of targeting, steering, line of fire and the
// weapons, read where they are used.
struct TargetingData {
    static constexpr std::uint32_t retarget_interval = 0x80099C00;   // float: time between selections
    static constexpr std::uint32_t player_pick_delay = 0x80099C34;   // float: the timer after a player pick phase change
    static constexpr std::uint32_t keep_near_limit = 0x80099C38;     // float: squared distance
    static constexpr std::uint32_t acquire_near_limit = 0x80099C3C;  // float: squared distance
    static constexpr std::uint32_t cone_angle_scale = 0x80099C40;    // float: the given cone's half-angle
    static constexpr std::uint32_t cone_range_scale = 0x80099C44;    // float: the given cone's range
    static constexpr std::uint32_t cone_near_limit = 0x80099C48;     // float: squared distance
    static constexpr std::uint32_t angle_scale = 0x80099C88;         // float: set-up half-angles
    static constexpr std::uint32_t range_scale = 0x80099C8C;         // float: set-up ranges
    static constexpr std::uint32_t first_delay_step = 0x80099C90;    // float: the first selection's delay per step
    // Per-setting s32 percentages, indexed by mission_setting_index.
    static constexpr std::uint32_t player_check_chance = 0x800FCF10;
    static constexpr std::uint32_t keep_cone_chance = 0x800FCF20;
    static constexpr std::uint32_t chance_table_count = 4;
    static constexpr std::uint32_t first_delay_steps = 30;
    static constexpr std::uint32_t percent = 100;
};

struct AimingData {
    static constexpr std::uint32_t jitter_centre = 0x80099C4C;       // float: the middle of the 0..127 draw
    static constexpr std::uint32_t steer_turn_scale = 0x80099C50;    // float
    static constexpr std::uint32_t steer_least_turn = 0x80099C58;    // double: smaller turns leave the frame
    static constexpr std::uint32_t sensor_angle_scale = 0x80099C60;  // float
    static constexpr std::uint32_t sensor_score_base = 0x80099C64;   // float
    static constexpr std::uint32_t sensor_score_scale = 0x80099C68;  // float
    static constexpr std::uint32_t fire_range_divisor = 0x80099C6C;  // float
    static constexpr std::uint32_t point_near_limit = 0x80099C7C;    // float: squared distance
    static constexpr std::uint32_t point_turn_scale = 0x80099C80;    // float
    static constexpr std::uint32_t point_turn_scale_far = 0x80099C84;  // float: the turn that also gives the distance
    static constexpr std::uint32_t spread_angle_scale = 0x80099CB4;  // float, times the spread byte
    static constexpr std::uint32_t spread_centre = 0x80099CB8;       // float: the middle of the 0..127 draw
    // The angles of the last random spread, reused on request.
    static constexpr std::uint32_t spread_side_angle = 0x800FE060;   // float, about the side axis
    static constexpr std::uint32_t spread_up_angle = 0x800FE064;     // float, about the up axis
    static constexpr std::uint32_t random_draw_mask = 0x7F;
};

// The weapon set-ups' constants: the block's weapons, and a sub-record of a
// handler's own.
struct WeaponSetupData {
    std::uint32_t scale, launch_value, spread_limit, spread_scale;  // floats
};
inline constexpr WeaponSetupData block_weapon_setup{0x80099C94, 0x80099C98, 0x80099C9C, 0x80099CA0};
inline constexpr WeaponSetupData own_weapon_setup{0x80099CA4, 0x80099CA8, 0x80099CAC, 0x80099CB0};

// The record a ray query fills: up to eight hits of one group's models along
// a frame's forward axis, nearest first, the ray cut where the terrain meets it.
struct RayQuery {
    static constexpr std::uint32_t hit_count = 0x00;      // s16, 0..8
    static constexpr std::uint32_t hit_handles = 0x02;    // 8 u16
    static constexpr std::uint32_t ray_length = 0x14;     // float, in; shortened to the terrain
    static constexpr std::uint32_t list_done = 0x18;      // s16: 1 when every member was tested
    static constexpr std::uint32_t last_distance = 0x1C;  // float, a work field
    static constexpr std::uint32_t hit_distances = 0x20;  // 8 floats, beside hit_handles
    static constexpr std::uint32_t cursor = 0x40;         // GameTaskCursor of the walk
    static constexpr std::uint32_t ray_vector = 0x48;     // 3 floats
    static constexpr std::uint32_t ray_origin = 0x54;     // 3 floats
    static constexpr std::uint32_t size = 0x60;
    static constexpr std::uint32_t most_hits = 8;
};

// The record a sensor ranking reads and fills.
struct SensorQuery {
    static constexpr std::uint32_t position = 0x00;     // 3 floats
    static constexpr std::uint32_t axis = 0x0C;         // 3 floats of unit length
    static constexpr std::uint32_t half_angle = 0x18;   // float
    static constexpr std::uint32_t max_range = 0x1C;    // float
    static constexpr std::uint32_t min_range = 0x20;    // float
    static constexpr std::uint32_t groups = 0x24;       // u32: byte list of group numbers, ended by 0xFF
    static constexpr std::uint32_t skip_handle = 0x28;  // u16: the sensor's owner
    static constexpr std::uint32_t skip_flagged = 0x2A;  // byte: tasks with flag 0x100 left out when set
    static constexpr std::uint32_t found = 0x2C;        // 32 u16, best first
    static constexpr std::uint32_t size = 0x6C;
    static constexpr std::uint32_t most_found = 32;
    static constexpr std::uint32_t groups_end = 0xFF;
    static constexpr std::uint32_t flagged_task = 0x100;
};

// The report a launch sends a new projectile (task_msg_change): a
// ShotChange of the lifetime kind, its value the distance to the target,
// and its flag.
struct LaunchReport {
    static constexpr std::uint32_t flag_at_target = 2;   // the distance is 0.0
    static constexpr std::uint32_t flag_distance = 1;
    static constexpr std::uint32_t size = 0x20;
};

// A name list: a count byte, then the entries as one text separated by '|'
// and ended by a NUL.
struct NameList {
    static constexpr std::uint32_t count = 0x00;  // u8
    static constexpr std::uint32_t text = 0x01;
    static constexpr std::uint32_t separator = '|';
    // Every caller hands a buffer of this size for the picked entry.
    static constexpr std::uint32_t buffer_size = 256;
};

// The data block of a looping object sound's task (a 128-byte pool block):
// the object's task it follows, the watch that tells when that task ends,
// and the emitter of the playing sound.
struct LoopingSoundBlock {
    static constexpr std::uint32_t target = 0x00;      // u16 task handle
    static constexpr std::uint32_t watch = 0x02;       // u16, no_task while none is held
    static constexpr std::uint32_t kind = 0x04;        // u16: index of its descriptor
    static constexpr std::uint32_t started = 0x06;     // byte: 1 once the emitter is started
    static constexpr std::uint32_t emitter = 0x08;     // SoundEmitter
    static constexpr std::uint32_t descriptor = 0x4C;  // u32 LoopingSoundDescriptor
    static constexpr std::uint32_t size = 0x80;
};

// The creator's argument of that task.
struct LoopingSoundArgs {
    static constexpr std::uint32_t target = 0x0;  // u16
    static constexpr std::uint32_t kind = 0x2;    // u16
    static constexpr std::uint32_t size = 4;
};

// A looping object sound's kind, in the overlay's table, with the two
// constants of its voice value beside it.
struct LoopingSoundDescriptor {
    static constexpr std::uint32_t table = 0x800FB6F0;
    static constexpr std::uint32_t size = 24;
    static constexpr std::uint32_t at(std::uint32_t kind) { return table + size * kind; }
    static constexpr std::uint32_t sound = 0x00;        // u16 effect id
    static constexpr std::uint32_t quiet_level = 0x02;  // byte, at the maximum distance
    static constexpr std::uint32_t loud_level = 0x03;   // byte, near; every update passes it again
    static constexpr std::uint32_t roll_off = 0x04;     // float
    static constexpr std::uint32_t max_distance = 0x08;  // float
    static constexpr std::uint32_t speed_start = 0x0C;  // float: the speed term begins here
    static constexpr std::uint32_t speed_full = 0x10;   // float: and reaches its range here
    static constexpr std::uint32_t speed_range = 0x14;  // u16
    static constexpr std::uint32_t value_scale = 0x16;  // u16: times the object's +0x10 float
    static constexpr std::uint32_t speed_offset = 0x80097270;  // float, added to the speed
    static constexpr std::uint32_t value_base = 0x80097274;    // float
    // The emitter's option bits and the effect played in place of kind 3's on
    // the player's object when the other craft's name is in use.
    static constexpr std::uint32_t emitter_flags = 15;
    static constexpr std::uint32_t other_craft_kind = 3;
    static constexpr std::uint32_t other_craft_sound = 0x77;
    static constexpr std::uint32_t largest_value = 0x3FFF;
};

}  // namespace translated::records
