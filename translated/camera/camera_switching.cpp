// How a view changes its camera: the blend from one camera to another, the
// return from the first-person camera to the player's chosen one, the
// camera buttons once per frame, and the loading of a camera set into the
// six preset cameras of a view.
#include "camera/camera.h"

#include "camera/camera_internal.h"
#include "math/math.h"
#include "tasks/tasks.h"

using mips::addr;
using namespace translated::records;
using namespace translated::camera;
namespace support = translated::support;

namespace translated::camera {

// Makes the view show a separate blend camera that place_blend then moves between the two. The
// destination is also restarted from the source's place, so it travels to its own spot while the
// blend runs. With equal source and destination nothing is written, not even the current camera.
void start_blend(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr view_index, gpr source, gpr destination,
                 gpr target_word, float duration, float delay) {
    if (source == destination) return;
    // The results are dropped; the calls serve to check both addresses before a field is written.
    camera_at(routine, source);
    camera_at(routine, destination);
    const gpr v = view_at(routine, view_index);
    // Each view has a single blend slot, so starting a blend replaces one that is still running in
    // that view.
    const gpr b = camera_at(routine, addr(SpecialCameraBank::at(mips::lo32(view_index), SpecialCameraBank::blend_slot)));
    mips::sh(rdram, b + CameraRecord::kind, CameraRecord::kind_blend);
    mips::sw(rdram, b + CameraRecord::blend_source, source);
    mips::sw(rdram, b + CameraRecord::blend_destination, destination);
    set_f32(rdram, b + CameraRecord::blend_elapsed, 0.0f);
    set_f32(rdram, b + CameraRecord::blend_duration, duration);
    set_bits16(rdram, b + CameraRecord::flags, CameraRecord::flag_in_use);
    mips::sw(rdram, b + CameraRecord::target, target_word);
    set_f32(rdram, b + CameraRecord::blend_delay, delay);
    // With a single view, the record behind the primary view pointer must name the blend camera as
    // well as the record found by index.
    if (support::load(rdram, CameraGlobals::view_count) == 1) {
        const gpr primary = support::checked(routine, mips::lw(rdram, addr(CameraGlobals::primary_view_pointer)), CameraViewRecord::size);
        mips::sw(rdram, primary + CameraViewRecord::current_camera, b);
    }
    mips::sw(rdram, v + CameraViewRecord::current_camera, b);
    // Starting from the source's full pose means the picture does not jump, and gives the blend
    // camera something to show while its delay keeps place_blend from moving it.
    copy_words(rdram, b + CameraRecord::matrix, source + CameraRecord::matrix, mtx43::size / 4);
    copy_words(rdram, b + CameraRecord::position, source + CameraRecord::position, 3);
    copy_words(rdram, b + CameraRecord::angles, source + CameraRecord::angles, 3);
    set_bits16(rdram, source + CameraRecord::flags, CameraRecord::flag_in_use);
    set_bits16(rdram, destination + CameraRecord::flags, CameraRecord::flag_in_use);
    // The destination takes the source's matrix, and its position is then read back from the
    // translation just copied. Reversing the two lines would leave the position at the
    // destination's old place.
    copy_words(rdram, destination + CameraRecord::matrix, source + CameraRecord::matrix, mtx43::size / 4);
    copy_words(rdram, destination + CameraRecord::position, destination + CameraRecord::translation, 3);
    // The speed and gain left from the destination's last use are dropped for its base speed. The
    // value moves as raw bits, so no float conversion takes place.
    const std::uint32_t base = mips::load_u32(rdram, destination + CameraRecord::base_speed);
    mips::store_u32(rdram, destination + CameraRecord::speed, base);
    mips::store_u32(rdram, destination + CameraRecord::gain, base);
    mips::sw(rdram, v + CameraViewRecord::current_camera, b);
    // Comes last, once the blend camera is current and has its position.
    publish_position(rdram, ctx);
}

}  // namespace translated::camera

namespace {

// The scale a camera set is loaded with: 0.046875.
const gpr set_scale = support::float_gpr(0.046875f);

// The slot often comes from game memory, such as the player's recorded choice, so it is checked
// before it becomes an address; a bad slot stops the program with the routine's name.
gpr preset_of(const char* routine, std::uint32_t view_index, std::uint32_t slot) {
    if (slot >= PresetCameraBank::count) support::stop(routine, "preset slot past the bank:", slot);
    return camera_at(routine, addr(PresetCameraBank::at(view_index, slot)));
}

// The preset camera the player chose to return to.
gpr chosen_preset(std::uint8_t* rdram, const char* routine, std::uint32_t view_index, gpr player) {
    return preset_of(routine, view_index, mips::lo32(mips::lw(rdram, player + ObjectStateRecord::camera_choice)));
}

// A camera set's description from the table, by the set's number.
gpr camera_set(std::uint8_t* rdram, const char* routine, std::uint32_t number) {
    if (number >= CameraSetDescription::table_entries) support::stop(routine, "camera set past the camera set table:", number);
    return mips::lw(rdram, addr(CameraGlobals::camera_set_table + 4 * number));
}

// The preset camera takes the player's place: position and matrix.
void to_player(std::uint8_t* rdram, gpr c, gpr player) {
    copy_words(rdram, c + CameraRecord::position, player + ObjectStateRecord::translation, 3);
    copy_words(rdram, c + CameraRecord::matrix, player + ObjectStateRecord::matrix, mtx43::size / 4);
}

std::uint32_t slot_of(std::uint8_t* rdram, gpr c) { return mips::lo32(mips::lw(rdram, c + CameraRecord::slot)); }

void choose(std::uint8_t* rdram, gpr player, std::uint32_t slot) { mips::sw(rdram, player + ObjectStateRecord::camera_choice, slot); }

void forget_first_person(std::uint8_t* rdram) { clear_word_bits(rdram, mission_flags, CameraGlobals::first_person_chosen); }

// One view's camera buttons; false when the routine returns at once.
bool view_buttons(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t i) {
    // The tests below run in a fixed order, first person, cycle, preset 0, preset 3, preset 2, and
    // the first button found decides. Two buttons pressed together therefore cause one switch.
    const gpr v = view_at(routine, i);
    const gpr P = player_at(routine, i);
    const gpr M = P + ObjectStateRecord::matrix;
    const gpr cur = camera_word(rdram, routine, v, CameraViewRecord::current_camera);
    const std::uint32_t flags = u16_at(rdram, cur + CameraRecord::flags);
    const bool special = (flags & CameraRecord::flag_special) != 0;
    // Special cameras, the blend camera's bank among them, ignore the buttons. The exception is
    // the tracking camera, and only while it has no timed switch pending.
    if (special && (slot_of(rdram, cur) != SpecialCameraBank::tracking_slot || (flags & CameraRecord::flag_timed_switch) != 0)) {
        return true;
    }
    const std::uint32_t player_flags = u16_at(rdram, P + ObjectStateRecord::camera_flags);
    // The player must be active and must have the allowed flag, and none of the three holds may be
    // set. Otherwise the press is ignored, not stored for later.
    if (mips::lbu(rdram, P + ObjectStateRecord::active) == 0 || (player_flags & ObjectStateRecord::camera_buttons_held_off) != 0 ||
        byte_at(rdram, CameraGlobals::camera_hold_flag) != 0 || byte_at(rdram, CameraGlobals::free_camera_flag) != 0 ||
        (player_flags & ObjectStateRecord::camera_buttons_allowed) == 0) {
        return true;
    }
    const std::uint32_t buttons = u16_at(rdram, addr(CameraGlobals::player_buttons_table + PadCopy::size * i + PadCopy::buttons));
    const auto mask = [&](std::uint32_t field) {
        return u16_at(rdram, addr(CameraGlobals::camera_button_bindings + CameraGlobals::binding_size * i + field));
    };
    // The duration argument is the address of a constant in the image, not a time; image reads the
    // value. These blends start from the current camera with no delay.
    const auto blend_to = [&](gpr dest, std::uint32_t duration) {
        start_blend(rdram, ctx, routine, i, cur, dest, M, image(rdram, duration), 0.0f);
    };
    // Both callers first make sure the current slot is below 4, so the result is 1 to 4: slot 3
    // leads to 4. Going on from slot 4 is handled by the callers. The choice is recorded so that
    // chosen_preset later finds this camera.
    const auto next_slot = [&] {
        const gpr dest = preset_of(routine, i, (slot_of(rdram, cur) + 1) % 5);
        blend_to(dest, CameraData::cycle_blend);
        choose(rdram, P, slot_of(rdram, dest));
    };

    if (const std::uint32_t m = mask(CameraGlobals::first_person_mask); (buttons & m) != 0) {
        const gpr c5 = preset_of(routine, i, PresetCameraBank::first_person_slot);
        // Clearing the flag lets func_800446B4 apply the distance snap to this camera again. The
        // camera is then put on the player even if it is already current, so a repeated press
        // recentres it.
        clear_bits16(rdram, c5 + CameraRecord::flags, CameraRecord::flag_left_first_person);
        to_player(rdram, c5, P);
        if (cur != c5) {
            support::call(rdram, ctx, func_80046230, {i, slot_of(rdram, c5), 0});
            set_word_bits(rdram, mission_flags, CameraGlobals::first_person_chosen);
        }
        publish_position(rdram, ctx);
        // The callee turns the button mask into a bit number, which indexes the hold counters.
        // Masks are 16 bits wide, so a number of 16 or more would write outside this button's
        // counters. Resetting the counter makes the hold time start from this press.
        const std::uint32_t n = mips::lo32(support::call_address(rdram, ctx, mask_bit_entry, {m}));
        if (n >= 16) support::stop(routine, "a button bit number past 15:", n);
        support::store(rdram, ButtonHoldCounters::at(i, n), 0);
        return true;
    }
    if ((buttons & mask(CameraGlobals::cycle_mask)) != 0) {
        // The remembered first-person choice is dropped only when the camera being left is in
        // mode_snap; cycling away from other cameras keeps it.
        if (u16_at(rdram, cur + CameraRecord::mode) == CameraRecord::mode_snap) forget_first_person(rdram);
        // From the tracking camera the button goes back to the recorded preset and does not
        // advance, so the player's choice stays unchanged.
        if (special) {
            support::call(rdram, ctx, func_80046230, {i, slot_of(rdram, chosen_preset(rdram, routine, i, P)), 1});
        } else if (support::load(rdram, CameraGlobals::game_mission_number) == 20) {
            // This mission shares the steps up to slot 4, but from there it blends to slot 2 where
            // other missions switch to slot 0. So 4 leads to 2, then 3, then 4 again.
            if (slot_of(rdram, cur) < 4) {
                next_slot();
            } else {
                const gpr dest = preset_of(routine, i, 2);
                blend_to(dest, CameraData::cycle_blend_mission20);
                choose(rdram, P, slot_of(rdram, dest));
                return false;
            }
        } else if (slot_of(rdram, cur) < 4) {
            next_slot();
        } else {
            const gpr dest = preset_of(routine, i, 0);
            // Slot 0 is placed on the player before the switch and reached without start_blend.
            // The other steps of the cycle blend.
            to_player(rdram, dest, P);
            support::call(rdram, ctx, func_80046230, {i, slot_of(rdram, dest), 0});
            choose(rdram, P, slot_of(rdram, dest));
        }
        return true;
    }
    if ((buttons & mask(CameraGlobals::preset0_mask)) != 0) {
        // As in the cycle's return to slot 0, the camera must be on the player before the switch
        // makes it visible.
        to_player(rdram, preset_of(routine, i, 0), P);
        support::call(rdram, ctx, func_80046230, {i, 0, 0});
        forget_first_person(rdram);
        choose(rdram, P, 0);
        return true;
    }
    if ((buttons & mask(CameraGlobals::preset3_mask)) != 0) {
        blend_to(preset_of(routine, i, 3), CameraData::preset3_blend);
        // The choice the third preset button records is slot 1.
        choose(rdram, P, 1);
        forget_first_person(rdram);
        return true;
    }
    // If slot 2 is already current, start_blend returns without effect, but the choice is still
    // recorded and the first-person flag still cleared.
    if ((buttons & mask(CameraGlobals::preset2_mask)) != 0) {
        blend_to(preset_of(routine, i, 2), CameraData::preset2_blend);
        choose(rdram, P, 2);
        forget_first_person(rdram);
    }
    return true;
}

// Loads the camera set description D into view i, its positions scaled by s.
void load_camera_set(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const support::Frame& frame, gpr D, gpr view_index,
                     gpr scale_bits) {
    // Scratch for the one point that is scaled by a quarter; it is refilled for each preset that
    // needs it.
    const gpr point = frame.slot(0x20);
    const std::uint32_t i = mips::lo32(view_index);
    support::checked(routine, D, CameraSetDescription::size);
    const gpr P = player_at(routine, i);
    const gpr M = P + ObjectStateRecord::matrix;
    // This number comes from the player's record, not from D. It selects the look-around limits
    // and the roll weight, while D supplies everything else.
    const std::uint32_t set = u16_at(rdram, P + ObjectStateRecord::camera_set);
    support::call(rdram, ctx, func_80047F7C, {view_index});
    for (std::uint32_t k = 0; k < PresetCameraBank::count; ++k) {
        const gpr c = preset_of(routine, i, k);
        const gpr e = D + CameraSetDescription::entry_size * k;
        mips::sh(rdram, c + CameraRecord::mode, u16_at(rdram, e + CameraSetDescription::mode));
        mips::sh(rdram, c + CameraRecord::kind, u16_at(rdram, e + CameraSetDescription::kind));
        // The flags are stored whole, not merged, so in-use and first-person bits from the
        // previous set disappear. func_800482DC sets the ones it needs after the loop.
        mips::sh(rdram, c + CameraRecord::flags, u16_at(rdram, e + CameraSetDescription::flags));
        const std::uint32_t speed = mips::load_u32(rdram, e + CameraSetDescription::base_speed);
        // One value from the set fills all three fields, as raw bits and without the scale.
        // start_blend later restores speed and gain from the base_speed copy.
        for (std::uint32_t field : {CameraRecord::gain, CameraRecord::base_speed, CameraRecord::speed})
            mips::store_u32(rdram, c + field, speed);
        // The scale travels as float bits in an integer register. At 0.046875, a stored 640
        // becomes 30.
        const auto scaled = [&](std::uint32_t to, std::uint32_t from) {
            support::call_address(rdram, ctx, scale_vector_entry, {c + to, scale_bits, e + from});
        };
        scaled(CameraRecord::position, CameraSetDescription::position);
        // Gives the matrix a first translation. For attached, offset and chase kinds it is
        // replaced below; for the remaining kinds it is the one that stays.
        copy_words(rdram, c + CameraRecord::translation, c + CameraRecord::position, 3);
        scaled(CameraRecord::angles, CameraSetDescription::angles);
        scaled(CameraRecord::offset, CameraSetDescription::offset);
        // The second copy keeps the loaded offset, so the working one can change without losing
        // it.
        copy_words(rdram, c + CameraRecord::offset_copy, c + CameraRecord::offset, 3);
        scaled(CameraRecord::target_offset, CameraSetDescription::target_offset);
        copy_words(rdram, c + CameraRecord::target_offset_copy, c + CameraRecord::target_offset, 3);

        const std::uint32_t kind = u16_at(rdram, c + CameraRecord::kind);
        const std::uint32_t mode = u16_at(rdram, c + CameraRecord::mode);
        if (kind == CameraRecord::kind_attached) {
            // The anchor is the address of the player's matrix, not a copy, so the camera follows
            // the player without being loaded again.
            mips::sw(rdram, c + CameraRecord::anchor, M);
            if (mode == CameraRecord::mode_cockpit) {
                // The set number is used as a row index only for cockpit cameras, so it is checked
                // here. The target is cleared for this mode, and the yaw and pitch limits come
                // from the set's row, while the pitch maximum is one constant for all sets.
                if (set >= LookAroundLimitTable::count) support::stop(routine, "camera set past the look-around limit table:", set);
                const std::uint32_t row = LookAroundLimitTable::address + LookAroundLimitTable::entry * set;
                mips::sw(rdram, c + CameraRecord::target, 0);
                mips::store_u32(rdram, c + CameraRecord::yaw_limit, word_at(rdram, row + LookAroundLimitTable::yaw_limit));
                mips::store_u32(rdram, c + CameraRecord::pitch_maximum, word_at(rdram, CameraData::cockpit_pitch_maximum));
                mips::store_u32(rdram, c + CameraRecord::pitch_limit, word_at(rdram, row + LookAroundLimitTable::pitch_limit));
            } else {
                mips::sw(rdram, c + CameraRecord::target, M);
            }
            copy_words(rdram, c + CameraRecord::matrix, M, mtx43::size / 4);
            // Because this word is nonzero, place_attached copies the player's angles directly and
            // does not derive them from the matrix.
            mips::sw(rdram, c + CameraRecord::angle_source, P + ObjectStateRecord::angles);
            // The matrix must already be the player's, since it carries the offset into world
            // space. The result goes into position as well, so both agree before the first frame.
            support::call(rdram, ctx, func_80013E38, {c + CameraRecord::matrix, c + CameraRecord::offset, c + CameraRecord::translation});
            copy_words(rdram, c + CameraRecord::position, c + CameraRecord::translation, 3);
        } else if (kind == CameraRecord::kind_offset || kind == CameraRecord::kind_chase) {
            if (mode == CameraRecord::mode_copy) mips::sw(rdram, c + CameraRecord::angle_source, P + ObjectStateRecord::angles);
            mips::sw(rdram, c + CameraRecord::anchor, M);
            mips::sw(rdram, c + CameraRecord::target, M);
            mips::store_u32(rdram, c + CameraRecord::speed, mips::load_u32(rdram, c + CameraRecord::gain));
            copy_words(rdram, c + CameraRecord::matrix, M, mtx43::size / 4);
            // The entry's own position, unscaled, a quarter of it.
            const Vec3 p = load_vec(rdram, e + CameraSetDescription::position);
            store_vec(rdram, point, {p.x * 0.25f, p.y * 0.25f, p.z * 0.25f});
            support::call(rdram, ctx, func_80013E38, {c + CameraRecord::matrix, point, c + CameraRecord::translation});
            copy_words(rdram, c + CameraRecord::position, c + CameraRecord::translation, 3);
        } else {
            // Other kinds have no anchor set here and look at a fixed default target, not at the
            // player.
            mips::sw(rdram, c + CameraRecord::target, addr(CameraGlobals::default_camera_target));
        }
        const std::uint32_t roll = set == 3   ? CameraData::roll_weight_set3
                                   : set == 4 ? CameraData::roll_weight_set4
                                              : CameraData::roll_weight_other;
        mips::store_u32(rdram, c + CameraRecord::roll_weight, word_at(rdram, roll));
        // Called once per preset, after its anchor, target and position are filled in.
        support::call(rdram, ctx, func_800440D0, {c});
    }
    // This has to follow the loop: it makes the first-person preset current and starts a blend to
    // the chosen one, so both must already hold the new set's data. The position is published
    // after it for the same reason.
    support::call(rdram, ctx, func_800482DC, {view_index});
    publish_position(rdram, ctx);
    // A new set ends tracking: the flag is cleared and the handle is set to the value for no task,
    // so nothing goes on following the old target.
    mips::sb(rdram, addr(CameraGlobals::camera_tracking_flag), 0);
    mips::sh(rdram, addr(CameraGlobals::camera_target_handle), no_task);
    support::call(rdram, ctx, func_80017E0C, {addr(CameraGlobals::shared_camera_matrix)});
}

}  // namespace

[[gnu::noinline]] void func_8004A8C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004A8C4");
    const char* routine = "func_8004A8C4";
    // Both stack arguments are read before the frame is opened, because opening it moves the stack
    // pointer they are counted from.
    const float duration = support::gpr_float(support::stack_arg(rdram, ctx, 0));
    const float delay = support::gpr_float(support::stack_arg(rdram, ctx, 1));
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    start_blend(rdram, ctx, routine, ctx->r[mips::a0], ctx->r[mips::a1], ctx->r[mips::a2], ctx->r[mips::a3], duration, delay);
}

// Shows the first-person camera and then leaves it for the player's chosen preset. If the choice
// is the first-person slot itself, start_blend does nothing and the view stays there.
[[gnu::noinline]] void func_800482DC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800482DC");
    const char* routine = "func_800482DC";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr index = ctx->r[mips::a0];
    const std::uint32_t i = mips::lo32(index);
    const gpr v = view_at(routine, index);
    const gpr P = player_at(routine, i);
    const gpr c5 = preset_of(routine, i, PresetCameraBank::first_person_slot);
    // With this flag set, func_800446B4 skips the distance snap for the camera while the view is
    // moving away from it.
    set_bits16(rdram, c5 + CameraRecord::flags, CameraRecord::flag_left_first_person);
    mips::sw(rdram, v + CameraViewRecord::current_camera, c5);
    support::call(rdram, ctx, func_800455C8, {v, c5, 0});
    // Read again, not assumed to be c5, because the call above is given the view and the blend
    // must start from whatever camera is current now.
    const gpr cur = camera_word(rdram, routine, v, CameraViewRecord::current_camera);
    const gpr dest = chosen_preset(rdram, routine, i, P);
    const float step = image(rdram, CameraData::first_person_return_blend);
    // One constant serves as both duration and delay, so the view first holds its starting pose
    // and then blends, with the same length set for each.
    start_blend(rdram, ctx, routine, index, cur, dest, P + ObjectStateRecord::matrix, step, step);
}

[[gnu::noinline]] void func_800475C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800475C0");
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    // One view in practice: the loop over the others ends after view 0.
    view_buttons(rdram, ctx, "func_800475C0", 0);
}

// Entry point for loading a set: a0 is the description, a1 the view and a3 the scale as float
// bits.
[[gnu::noinline]] void func_80048540(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80048540");
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    load_camera_set(rdram, ctx, "func_80048540", frame, ctx->r[mips::a0], ctx->r[mips::a1], ctx->r[mips::a3]);
}

// Reloads the set recorded for the player. The current camera is released first, its in-use flag
// cleared and its watch list dropped, because the load then rewrites the presets and makes another
// camera current.
[[gnu::noinline]] void func_8004A3B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004A3B0");
    const char* routine = "func_8004A3B0";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr index = ctx->r[mips::a0];
    const gpr v = view_at(routine, index);
    const gpr P = player_at(routine, mips::lo32(index));
    const gpr cur = camera_word(rdram, routine, v, CameraViewRecord::current_camera);
    clear_bits16(rdram, cur + CameraRecord::flags, CameraRecord::flag_in_use);
    drop_watch_list(rdram, ctx, routine, cur);
    const gpr D = camera_set(rdram, routine, u16_at(rdram, P + ObjectStateRecord::camera_set));
    support::call(rdram, ctx, func_80048540, {D, index, P + ObjectStateRecord::position, set_scale},
                  {mips::lw(rdram, P + ObjectStateRecord::camera_choice)});
}

// Loads a set whose number the caller gives in a1. It does not write that number into the player's
// record, and it does not release the current camera as func_8004A3B0 does.
[[gnu::noinline]] void func_8004A6AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004A6AC");
    const char* routine = "func_8004A6AC";
    const gpr a2 = ctx->r[mips::a2];
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr index = ctx->r[mips::a0];
    const gpr P = player_at(routine, mips::lo32(index));
    // The number is checked against the table size before the lookup, so a bad one stops here and
    // no description is read from outside the table.
    const gpr D = camera_set(rdram, routine, mips::lo32(ctx->r[mips::a1]));
    support::call(rdram, ctx, func_80048540, {D, index, a2, set_scale}, {mips::lw(rdram, P + ObjectStateRecord::camera_choice)});
}
