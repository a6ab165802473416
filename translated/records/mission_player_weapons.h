#pragma once
// The player craft's two weapon slots in the missions overlay: the slot
// record with its markers, the overlay data the slots read (image names,
// the lock-on group list, the box pieces' offsets, the weapon tables and
// the float constants), and the weapon byte of the main segment kept across
// missions.
// address-check: overlay 0
#include <cstdint>

#include "records/game_progress.h"
#include "records/model_mesh.h"
#include "records/object_state_record.h"

namespace translated::records {

// A mark on the screen is one node of the view's 2D overlay list, which is
// the sprite-object list the view draws after its depth bins.
using OverlayNode = SpriteObject;

// The craft's motion record the weapon routines are handed: its state
// record from the position on.
struct CraftMotion {
    static constexpr std::uint32_t of_state(std::uint32_t state_record) { return state_record + ObjectStateRecord::position; }
    static constexpr std::uint32_t position = 0x00;
    static constexpr std::uint32_t forward = ObjectStateRecord::forward - ObjectStateRecord::position;
    static constexpr std::uint32_t up = ObjectStateRecord::up - ObjectStateRecord::position;  // its y above 0 arms the impact mode
    static constexpr std::uint32_t velocity = ObjectStateRecord::velocity - ObjectStateRecord::position;
    static constexpr std::uint32_t size = velocity + 12;
};
static_assert(CraftMotion::forward == 0x0C && CraftMotion::up == 0x18 && CraftMotion::velocity == 0x24);

// weapon_aim_record: one per weapon slot, 632 bytes.
struct WeaponAimRecord {
    static constexpr std::uint32_t address = 0x800FE620;
    static constexpr std::uint32_t size = 632;
    static constexpr std::uint32_t count = 2;
    static constexpr std::uint32_t at(std::uint32_t slot) { return address + size * slot; }

    static constexpr std::uint32_t mode = 0x000;         // u8: weapon mode 1..9, below
    static constexpr std::uint32_t state = 0x001;        // u8: state 0..4 of the mode
    static constexpr std::uint32_t uses = 0x002;         // u8: uses left, uses_unlimited never counts down
    static constexpr std::uint32_t uses_full = 0x003;    // u8: uses when refilled
    static constexpr std::uint32_t weapon_upgraded = 0x004;  // u8: 1 picks the second entry of the weapon tables
    static constexpr std::uint32_t marks_shown = 0x005;  // u8: bit 7 of the unlock flag word, each frame
    static constexpr std::uint32_t release_mode = 0x006;  // u8: 0 fire on a fresh press, else fire on release
    static constexpr std::uint32_t release_latch = 0x007;  // u8: 1 once the trigger is seen released
    static constexpr std::uint32_t gauge = 0x008;        // u8: 0..200, the marks' alpha
    static constexpr std::uint32_t weapon_images = 0x00A;  // 10 u16 image handles, by image_* below
    static constexpr std::uint32_t image_count = 10;
    static constexpr std::uint32_t image(std::uint32_t i) { return weapon_images + 2 * i; }
    static constexpr std::uint32_t state_timer = 0x020;  // f32
    static constexpr std::uint32_t alpha_scale = 0x024;  // f32: 0..the ready limit
    static constexpr std::uint32_t mark_a = 0x028;       // OverlayNode: aiming mark A
    static constexpr std::uint32_t mark_b = 0x058;       // OverlayNode: aiming mark B
    static constexpr std::uint32_t impact_mark = 0x088;  // OverlayNode: the predicted impact point
    static constexpr std::uint32_t box_pieces = 0x0B8;   // 5 OverlayNode: the target box
    static constexpr std::uint32_t box_piece_count = 5;
    static constexpr std::uint32_t box_piece(std::uint32_t i) { return box_pieces + OverlayNode::size * i; }
    static constexpr std::uint32_t mark_d = 0x1A8;       // OverlayNode: lock-on mark D
    static constexpr std::uint32_t mark_e = 0x1D8;       // OverlayNode: lock-on mark E
    static constexpr std::uint32_t target = 0x208;       // u16 task handle: candidate or locked, 0xFFFF none
    static constexpr std::uint32_t lock_timer = 0x20C;   // f32
    static constexpr std::uint32_t locked = 0x210;       // u8
    static constexpr std::uint32_t quick_release = 0x211;  // u8: a lock-on shot let go at once
    static constexpr std::uint32_t target_reference = 0x212;  // u16: the reference held on the locked task
    static constexpr std::uint32_t held_time = 0x214;    // f32: how long the current target has been chosen
    static constexpr std::uint32_t lock_charge_time = 0x218;  // f32: charge time of the lock-on modes
    static constexpr std::uint32_t target_position = 0x21C;   // 3 f32: locked target, or the impact point
    static constexpr std::uint32_t impact_valid = 0x228;  // u8 (mode 4)
    static constexpr std::uint32_t charge_time = 0x22C;  // f32: charge time of mode 1
    static constexpr std::uint32_t emitter = 0x230;      // the slot's sound emitter
    static constexpr std::uint32_t sound_playing = 0x274;  // u8: 1 while the mode-1 sound plays

    static constexpr std::uint32_t uses_unlimited = 255;
    static constexpr std::uint32_t no_target = 0xFFFF;

    // Images, by their index in weapon_images.
    static constexpr std::uint32_t image_mark_a = 0, image_mark_b = 1, image_impact = 2, image_box = 3;
    static constexpr std::uint32_t image_mark_d = 8, image_mark_e = 9;

    // Weapon modes.
    static constexpr std::uint32_t mode_charge = 1;
    static constexpr std::uint32_t mode_single = 2;
    static constexpr std::uint32_t mode_lock_on = 3;
    static constexpr std::uint32_t mode_impact = 4;
    static constexpr std::uint32_t mode_quick = 5;
    static constexpr std::uint32_t mode_idle = 6;
    static constexpr std::uint32_t mode_spread = 7;
    static constexpr std::uint32_t mode_heavy_lock_on = 8;
    static constexpr std::uint32_t mode_homing = 9;
};
static_assert(WeaponAimRecord::sound_playing < WeaponAimRecord::size);
static_assert(WeaponAimRecord::mark_e + OverlayNode::size == WeaponAimRecord::target);

// Bits of the unlock flag word the slots read.
inline constexpr std::uint32_t option_aim_marks = 0x80;
inline constexpr std::uint32_t option_upgrade_single = 0x400;  // modes 2 and 3
inline constexpr std::uint32_t option_upgrade_quick = 0x1000;  // modes 5 and 8
inline constexpr std::uint32_t option_upgrade_impact = 0x8000;  // mode 4
// Of GameTaskRecord::flags: a task the lock-on search passes over.
inline constexpr std::uint32_t task_flag_no_lock = 0x100;
// Of mission_flags.
inline constexpr std::uint32_t mission_flag_no_markers = 0x100;
inline constexpr std::uint32_t mission_flag_fire_on_release = 0x400;

// The overlay data the slots read, from the game image.
struct WeaponSlotData {
    // Ten words: the addresses of the marks' image names, by image index.
    static constexpr std::uint32_t image_names = 0x800FD014;
    static constexpr std::uint32_t image_format = 0x2000;  // the images' load flags
    static constexpr std::uint32_t fill_alpha_scale = 0x8009A3F8;   // float: the slot fill's, when ready
    static constexpr std::uint32_t reset_alpha_scale = 0x8009A420;  // float: the reset's, when ready
    static constexpr std::uint32_t mode_reset_alpha_scale = 0x8009A6AC;  // float: the mode reset's, when ready
};

// The overlay data of the weapon modes, from the game image: the float
// constants by role, the lock-on group list and the launch part's name.
struct WeaponModeData {
    static constexpr std::uint32_t lock_groups = 0x800FD0A4;  // u16 group numbers, ended by 0xFFFF
    static constexpr std::uint32_t lock_group_limit = 32;     // more than the group heads: a list without its end
    static constexpr std::uint32_t loud_groups = 4;           // the first groups of the list lock with their own sound
    static constexpr std::uint32_t muzzle_name = 0x8009A430;  // the part the impact prediction starts at

    // The target choice.
    static constexpr std::uint32_t reach = 0x8009A424;         // candidates nearer than this
    static constexpr std::uint32_t cone = 0x8009A428;          // cosine: candidates inside this cone
    static constexpr std::uint32_t longest_hold = 0x8009A42C;  // a target chosen this long gives way
    // The impact prediction.
    static constexpr std::uint32_t aim_forward = 0x8009A434;  // forward's part of the shot's velocity
    static constexpr std::uint32_t aim_lift = 0x8009A438;     // added to its y
    static constexpr std::uint32_t step_time = 0x8009A43C;    // one segment's time
    static constexpr std::uint32_t fall_step = 0x8009A440;    // added to the y of the velocity per segment
    static constexpr std::uint32_t flight_time = 0x8009A444;  // no impact after this
    // The alpha scale of the marks.
    static constexpr std::uint32_t alpha_fall = 0x8009A448;
    static constexpr std::uint32_t alpha_limit = 0x8009A44C;
    static constexpr std::uint32_t alpha_rise = 0x8009A450;
    // The lock-on modes.
    static constexpr std::uint32_t lock_arm_time = 0x8009A494;   // state 1's timer
    static constexpr std::uint32_t lock_arm_gauge = 0x8009A498;  // gauge per time while arming
    static constexpr std::uint32_t quick_time = 0x8009A4A0;      // a shot let go sooner is the quick shot
    static constexpr std::uint32_t unready_rest = 0x8009A4A4;    // state 3's timer after the craft became unready
    static constexpr std::uint32_t locked_time = 0x8009A4A8;     // the lock timer once locked
    static constexpr std::uint32_t lock_time = 0x8009A4AC;       // a candidate held this long is locked
    static constexpr std::uint32_t gone_time = 0x8009A4B0;       // the lock timer when the target is gone
    static constexpr std::uint32_t seen_time = 0x8009A4B4;       // the lock timer while the target is still chosen
    static constexpr std::uint32_t fired_rest = 0x8009A4B8;      // state 3's timer after a release
    static constexpr std::uint32_t lock_rest_gauge = 0x8009A4BC;  // gauge per time in state 3
    // The impact mode.
    static constexpr std::uint32_t impact_arm_time = 0x8009A4DC;
    static constexpr std::uint32_t impact_arm_gauge = 0x8009A4E0;
    static constexpr std::uint32_t recovery_time = 0x8009A4E8;  // the recovery's timer is this less the timer left
    static constexpr std::uint32_t impact_rest = 0x8009A4EC;
    static constexpr std::uint32_t impact_rest_gauge = 0x8009A4F0;
    static constexpr std::uint32_t rearm_time = 0x8009A4F8;  // state 1's timer when re-armed from state 3
    // The charge mode's sound.
    static constexpr std::uint32_t charge_roll_off = 0x8009A4FC;
    static constexpr std::uint32_t pitch_time = 0x8009A500;  // charge time per unit of pitch
    static constexpr std::uint32_t pitch_base = 0x8009A504;
    static constexpr std::uint32_t pitch_top = 0x8009A508;
    static constexpr std::uint32_t pitch_scale = 0x8009A50C;  // to the voice's u16 value
};

// The craft's weapon fire: the launch record it fills in its frame and
// hands the spawner, the order block a homing shot gets with message 10,
// and the overlay data (weapon tables of two floats each, picked by
// weapon_upgraded, and the float constants by role).
struct LaunchRecord {
    static constexpr std::uint32_t position = 0x00;   // 3 floats: the launch point
    static constexpr std::uint32_t forward = 0x0C;    // 3 floats: read as a frame by the charge shot
    static constexpr std::uint32_t up = 0x18;         // 3 floats
    static constexpr std::uint32_t velocity = 0x24;   // 3 floats (the impact shot)
    static constexpr std::uint32_t direction = 0x30;  // the launch part's matrix
    static constexpr std::uint32_t matrix = 0x60;     // 4x3 floats (the charge shot)
    static constexpr std::uint32_t size = 0x90;
};

struct LockOrder {
    static constexpr std::uint32_t message = 10;
    static constexpr std::uint32_t kind = 0x00;     // u16, 0
    static constexpr std::uint32_t target = 0x02;   // u16 task handle
    static constexpr std::uint32_t word = 0x04;     // u32, 0
    static constexpr std::uint32_t value = 0x08;    // f32
    static constexpr std::uint32_t first = 0x0C;    // f32, from the weapon table
    static constexpr std::uint32_t second = 0x10;   // f32, from the weapon table
    static constexpr std::uint32_t flag = 0x14;     // u8, 0
    static constexpr std::uint32_t size = 0x18;
};

struct WeaponFireData {
    // Tables of two floats: [weapon_upgraded].
    static constexpr std::uint32_t single_speed = 0x800FD03C, single_power = 0x800FD044;
    static constexpr std::uint32_t quick_speed = 0x800FD04C, quick_power = 0x800FD054;
    static constexpr std::uint32_t lock_first = 0x800FD05C, lock_second = 0x800FD064, lock_power = 0x800FD06C;
    static constexpr std::uint32_t heavy_first = 0x800FD074, heavy_second = 0x800FD07C, heavy_power = 0x800FD084;
    static constexpr std::uint32_t spread_speed = 0x800FD08C, spread_power = 0x800FD094;
    static constexpr std::uint32_t impact_power = 0x800FD09C;
    static constexpr std::uint32_t shot_shape = 0x800FD0B0;     // 3 floats
    static constexpr std::uint32_t charge_offset = 0x800FD0BC;  // 3 floats: right, up, forward
    static constexpr std::uint32_t launch_part = 0x8009A614;    // names of the launch parts
    static constexpr std::uint32_t impact_part = 0x8009A61C;
    static constexpr std::uint32_t lock_speed = 0x8009A644, heavy_speed = 0x8009A648;
    static constexpr std::uint32_t order_value = 0x8009A64C;
    // The second float of each shot's sound.
    static constexpr std::uint32_t lock_sound = 0x8009A650, heavy_sound = 0x8009A654, impact_sound = 0x8009A660;
    static constexpr std::uint32_t single_sound = 0x8009A664, quick_sound = 0x8009A668, spread_sound = 0x8009A66C;
    static constexpr std::uint32_t charge_sound = 0x8009A68C;
    static constexpr std::uint32_t impact_forward = 0x8009A658, impact_lift = 0x8009A65C;
    // The charge shot.
    static constexpr std::uint32_t charge_one = 0x8009A670;     // the matrix's scale and the limit of t and m
    static constexpr std::uint32_t charge_unit = 0x8009A674;    // charge time per t, and the size's unit
    static constexpr std::uint32_t charge_least = 0x8009A678;   // the least of t
    static constexpr std::uint32_t charge_depth = 0x8009A67C;   // the size's third part per t
    static constexpr std::uint32_t charge_power_base = 0x8009A680;
    static constexpr std::uint32_t charge_power_scale = 0x8009A684;
    static constexpr std::uint32_t charge_speed = 0x8009A688;
};

// The aiming markers' overlay data: the box pieces' offsets and the float
// constants (and two doubles) by role. The marks are placed from points
// projected with k = cos(c a) / sin(c a), a the view's angle.
struct MarkerData {
    static constexpr std::uint32_t box_pixels = 0x800FCFE0;  // u8[5][2]: per piece bx, by
    static constexpr std::uint32_t box_units = 0x800FCFEC;   // f32[5][2]: per piece dx, dy
    static constexpr std::uint32_t width_units = 0x8009A514;   // sx = W / this
    static constexpr std::uint32_t height_units = 0x8009A518;  // sy = H / this
    // The aiming marks A and B.
    static constexpr std::uint32_t offset_selection4 = 0x8009A51C;  // times the motion's vector when the selection is 4
    static constexpr std::uint32_t offset_selection7 = 0x8009A520;
    static constexpr std::uint32_t near_offset = 0x8009A524;     // P0's share of the offset
    static constexpr std::uint32_t far_ahead = 0x8009A528;       // P1's distance along forward
    static constexpr std::uint32_t cockpit_lift = 0x8009A52C;    // added to y in the cockpit with selection 4
    static constexpr std::uint32_t aim_angle = 0x8009A530;
    static constexpr std::uint32_t aim_x_scale = 0x8009A534;
    static constexpr std::uint32_t a_half = 0x8009A538, a_width = 0x8009A53C, a_height = 0x8009A540;
    static constexpr std::uint32_t a_impact_divisor = 0x8009A544, a_impact_base = 0x8009A548, a_impact_scale = 0x8009A54C;
    static constexpr std::uint32_t a_divisor = 0x8009A554, a_base = 0x8009A558, a_scale = 0x8009A55C;
    static constexpr std::uint32_t b_half = 0x8009A568, b_width = 0x8009A56C, b_height = 0x8009A570;
    static constexpr std::uint32_t b_impact_divisor = 0x8009A574, b_impact_base = 0x8009A578, b_impact_scale = 0x8009A57C;
    static constexpr std::uint32_t b_divisor = 0x8009A584, b_base = 0x8009A588, b_scale = 0x8009A58C;
    // The lock-on marks D and E.
    static constexpr std::uint32_t lock_far_ahead = 0x8009A598, lock_cockpit_lift = 0x8009A59C;
    static constexpr std::uint32_t lock_angle = 0x8009A5A0, lock_x_scale = 0x8009A5A4;
    static constexpr std::uint32_t d_half = 0x8009A5A8, d_width = 0x8009A5AC, d_height = 0x8009A5B0;
    static constexpr std::uint32_t e_half = 0x8009A5B8, e_width = 0x8009A5BC, e_height = 0x8009A5C0;
    // The target box.
    static constexpr std::uint32_t box_angle = 0x8009A5C4;
    static constexpr std::uint32_t box_nearest = 0x8009A5C8;  // a target nearer than this drops the lock
    static constexpr std::uint32_t box_x_scale = 0x8009A5CC;
    static constexpr std::uint32_t box_screen = 0x8009A5D0;   // double: a target past it is off screen
    static constexpr std::uint32_t box_scale = 0x8009A5D8;
    static constexpr std::uint32_t box_least = 0x8009A5DC, box_most = 0x8009A5E0;
    static constexpr std::uint32_t box_width = 0x8009A5E4, box_height = 0x8009A5E8;
    static constexpr std::uint32_t box_x_units = 0x8009A5EC, box_y_units = 0x8009A5F0;
    // The impact-point mark.
    static constexpr std::uint32_t impact_angle = 0x8009A5F4, impact_x_scale = 0x8009A5F8;
    static constexpr std::uint32_t impact_screen = 0x8009A600;  // double
    static constexpr std::uint32_t impact_half = 0x8009A608, impact_width = 0x8009A60C, impact_height = 0x8009A610;
};

}  // namespace translated::records
