#pragma once
// ObjectStateRecord: the 672-byte state record of a mission object, one per
// index from 0x80128988; record 0 is the player's (and record i the player
// of view i). Every offset counts from the record's start; the mission code
// hands routines the record + 4 (start_block), the object's state proper.
#include <cstdint>

namespace translated::records {

struct ObjectStateRecord {
    static constexpr std::uint32_t address = 0x80128988;
    static constexpr std::uint32_t size = 672;
    static constexpr std::uint32_t count = 1;  // the table's extent: the terrain query word follows it
    static constexpr std::uint32_t at(std::uint32_t index) { return address + size * index; }
    // The record of an object's state block.
    static constexpr std::uint32_t of_state(std::uint32_t state) { return state - start_block; }
    // A field's offset from the state block, as the routines handed it use it.
    static constexpr std::uint32_t in_state(std::uint32_t field) { return field - start_block; }

    static constexpr std::uint32_t active = 0x000;        // byte
    static constexpr std::uint32_t own_task = 0x002;      // u16: the handle of the object's own task
    static constexpr std::uint32_t start_block = 0x004;   // the object's state: handed to the start-position routine
    static constexpr std::uint32_t model_instance = 0x004;  // u32: its 4x3 matrix at instance +0x28 gets the drawing matrix
    static constexpr std::uint32_t position = 0x008;      // 3 floats; also the object's frame (position, forward, up)
    static constexpr std::uint32_t forward = 0x014;       // 3 floats: the orientation's third column
    static constexpr std::uint32_t up = 0x020;            // 3 floats: the orientation's second column
    static constexpr std::uint32_t velocity = 0x02C;      // 3 floats: forward x speed
    static constexpr std::uint32_t zone_list = 0x038;     // ZoneList of ZoneList::longest entries
    static constexpr std::uint32_t camera_set = 0x0B8;    // u16: the class code 0..8 (camera sets 3 and 4 are special)
    static constexpr std::uint32_t owner_task = 0x0BA;    // u16: a copy of own_task, owner of shots and effects
    static constexpr std::uint32_t object_index = 0x0BC;  // s32: also the player and controller number
    static constexpr std::uint32_t vibration_channel = 0x0BF;  // byte: object_index's low byte
    static constexpr std::uint32_t ground_drawable = 0x0C0;    // u32 heap block
    static constexpr std::uint32_t energy = 0x0C4;             // float
    static constexpr std::uint32_t energy_maximum = 0x0C8;     // float
    static constexpr std::uint32_t protection_timer = 0x0CC;   // float
    static constexpr std::uint32_t attitude = 0x0D0;           // 3 floats: yaw, pitch, roll
    static constexpr std::uint32_t attitude_step = 0x0DC;      // 3 floats: this frame's increments
    static constexpr std::uint32_t speed = 0x0EC;              // float, along forward
    static constexpr std::uint32_t target_speed = 0x0F0;
    static constexpr std::uint32_t speed_rise = 0x0F4;         // float: largest rise per frame
    static constexpr std::uint32_t speed_fall = 0x0F8;         // float: largest fall per frame
    static constexpr std::uint32_t rate_multiplier = 0x0FC;
    static constexpr std::uint32_t roll_response = 0x100;
    static constexpr std::uint32_t altitude = 0x104;           // float: -y
    static constexpr std::uint32_t handling_a = 0x108;         // float: set by the set-ups
    static constexpr std::uint32_t ceiling = 0x10C;            // float: highest altitude over the terrain ahead
    static constexpr std::uint32_t handling_b = 0x110;
    static constexpr std::uint32_t roll_rate = 0x114;
    static constexpr std::uint32_t pitch_rate = 0x118;
    static constexpr std::uint32_t yaw_rate = 0x11C;
    static constexpr std::uint32_t cleared_value = 0x120;      // float: cleared by the set-ups
    static constexpr std::uint32_t bank_limit = 0x124;
    static constexpr std::uint32_t pitch_limit = 0x128;
    static constexpr std::uint32_t dead_zone_x = 0x12C;
    static constexpr std::uint32_t dead_zone_y = 0x130;
    static constexpr std::uint32_t pitch_levelling = 0x134;
    static constexpr std::uint32_t roll_levelling = 0x138;
    static constexpr std::uint32_t spin_a_gain = 0x13C;
    static constexpr std::uint32_t spin_a = 0x140;             // float: roll drift from hits
    static constexpr std::uint32_t spin_a_decay = 0x144;       // float; during a fall the spin about forward
    static constexpr std::uint32_t handling_c = 0x148;
    static constexpr std::uint32_t spin_b_gain = 0x14C;
    static constexpr std::uint32_t spin_b = 0x150;             // float: pitch drift from hits
    static constexpr std::uint32_t spin_b_decay = 0x154;
    static constexpr std::uint32_t handling_d = 0x158;
    static constexpr std::uint32_t gun_alternation = 0x15C;    // u16: bit 0 the side of the next single shot
    static constexpr std::uint32_t fire_mode = 0x160;          // s32
    static constexpr std::uint32_t refire_timer = 0x164;
    static constexpr std::uint32_t refire_interval = 0x168;
    static constexpr std::uint32_t twin_refire_interval = 0x16C;
    static constexpr std::uint32_t shot_parameter = 0x170;     // u32
    static constexpr std::uint32_t handling_e = 0x174;
    static constexpr std::uint32_t handling_f = 0x178;
    static constexpr std::uint32_t launch_channel = 0x17C;     // u32
    static constexpr std::uint32_t set_up_cleared = 0x180;     // u32, cleared by the common set-up (with set_up_cleared_b)
    static constexpr std::uint32_t camera_flags = 0x184;  // u16 control flags, bits below
    static constexpr std::uint32_t state_timer = 0x188;        // float: respawn wait or wreck timer
    static constexpr std::uint32_t set_up_cleared_b = 0x18C;   // u32
    static constexpr std::uint32_t fall_timer = 0x190;
    static constexpr std::uint32_t boost_timer = 0x194;
    static constexpr std::uint32_t set_up_four = 0x198;        // s32: 4 after the player's set-up
    static constexpr std::uint32_t push = 0x19C;               // 3 floats per time unit
    static constexpr std::uint32_t near_normal = 0x1A8;        // 3 floats
    static constexpr std::uint32_t far_normal = 0x1B4;         // 3 floats
    static constexpr std::uint32_t normals_held = 0x1C0;       // byte
    static constexpr std::uint32_t vibration_handle = 0x1C4;   // s32, -1 none
    static constexpr std::uint32_t vibration_level = 0x1C8;    // s32
    static constexpr std::uint32_t camera_choice = 0x1CC; // s32: the preset slot to return to (camera effect value)
    static constexpr std::uint32_t child_group = 0x1D0;        // u16 head handle, 0xFFFF none
    static constexpr std::uint32_t looping_sound = 0x20C;      // 64-byte sound emitter
    static constexpr std::uint32_t looping_sound_linked = 0x250;  // byte
    static constexpr std::uint32_t matrix = 0x254;        // 4x3 floats: the orientation M
    static constexpr std::uint32_t translation = 0x278;   // the matrix's translation row: the object's position
    static constexpr std::uint32_t angles = 0x284;        // 3 floats: yaw, pitch, roll for other routines
    static constexpr std::uint32_t craft_task = 0x292;    // u16: the handle of the craft's task
    static constexpr std::uint32_t lookup_value = 0x294;  // u32: the player's selection
    static constexpr std::uint32_t set_up_words = 0x298;  // two u32, cleared at mission set-up

    // Bits of camera_flags (the control flags).
    static constexpr std::uint32_t camera_buttons_allowed = 0x1;   // the player has control
    static constexpr std::uint32_t camera_buttons_held_off = 0x2;
    static constexpr std::uint32_t control_falling = 0x8;
    static constexpr std::uint32_t control_wrecked = 0x10;
    static constexpr std::uint32_t control_ended = 0x20;
    static constexpr std::uint32_t control_respawn_wait = 0x40;
    static constexpr std::uint32_t control_ground_hidden = 0x80;
    static constexpr std::uint32_t control_hidden = 0x100;
    static constexpr std::uint32_t control_no_damage = 0x78;  // any of these: hits and contacts ignored
};

static_assert(ObjectStateRecord::set_up_words + 8 == ObjectStateRecord::size);

}  // namespace translated::records
