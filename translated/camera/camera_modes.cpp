// The special cameras a mission starts: the orbit and the spectator camera
// around the player, the target-tracking camera with its anchor, the
// look-at camera near the tracked object, the scripted camera a level entry
// places, its end with the hand-off to what follows, and the fallback
// request.
#include <cmath>
#include <cstdio>
#include <string>

#include "camera/camera.h"

#include "camera/camera_internal.h"
#include "frame/frame_services.h"
#include "level/level.h"
#include "math/math.h"
#include "records/heap_block.h"
#include "records/level.h"
#include "tasks/tasks.h"

using mips::addr;
using namespace translated::records;
using namespace translated::camera;
namespace support = translated::support;

namespace {

// Frame slots of the vectors and the quaternion handed by address.
constexpr std::int32_t vector_slot = 0x20, second_slot = 0x30, quaternion_slot = 0x40, point_slot = 0x50;

// One random number, 0 to 0x7FFF.
std::uint32_t draw(std::uint8_t* rdram, RegisterContext* ctx) { return mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0xFFFF; }
// Keeps the low seven bits, so the result runs from 0 to 127.
std::uint32_t draw7(std::uint8_t* rdram, RegisterContext* ctx) { return draw(rdram, ctx) & 0x7F; }

// |(r - offset) / divisor| in float, as the game spreads its draws.
float spread_over(std::uint8_t* rdram, std::uint32_t r, std::uint32_t offset, std::uint32_t divisor) {
    // The absolute value folds the range: draws equally far above and below the offset give the
    // same result, which is never negative.
    return std::fabs((static_cast<float>(r) - image(rdram, offset)) / image(rdram, divisor));
}
// The same fold with a multiplication. Dividing by a number and multiplying by its reciprocal can
// differ in the last bit, so the two helpers are not interchangeable.
float spread_times(std::uint8_t* rdram, std::uint32_t r, std::uint32_t offset, std::uint32_t scale) {
    return std::fabs((static_cast<float>(r) - image(rdram, offset)) * image(rdram, scale));
}
// (base + x) * scale in double, stored as a float.
float in_double(std::uint8_t* rdram, std::uint32_t base, float x, std::uint32_t scale) {
    // Sum and product are both formed in double and rounded once at the end; doing either step in
    // float could change the stored value.
    return static_cast<float>((support::image_double(rdram, base) + static_cast<double>(x)) * support::image_double(rdram, scale));
}

// A zero word is also 0.0f and a null pointer, so this serves vectors and pointers alike. A count
// of 6 clears 24 bytes, enough for a vector and the one right behind it.
void zero_words(std::uint8_t* rdram, gpr a, std::uint32_t n) {
    for (std::uint32_t k = 0; k < n; ++k) mips::sw(rdram, a + 4 * k, 0);
}
void copy_matrix(std::uint8_t* rdram, gpr to, gpr from) { copy_words(rdram, to, from, mtx43::size / 4); }

gpr special_of(const char* routine, std::uint32_t view_index, std::uint32_t slot) {
    return camera_at(routine, addr(SpecialCameraBank::at(view_index, slot)));
}

// The view of a starting object's player number.
std::uint32_t object_view(std::uint8_t* rdram, const char* routine, gpr object) {
    // The object is bounded before its view word is read, because the address comes straight from
    // the caller's register.
    support::checked(routine, object, CameraObject::size);
    return mips::lo32(mips::lw(rdram, object + CameraObject::view));
}

// The object (the task record's instance word) of a task; 0 for an ended task,
// whose slot keeps no record.
gpr object_of_task(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t handle) {
    const gpr record = support::call(rdram, ctx, func_8003750C, {handle});
    if (record == 0) return 0;
    support::checked(routine, record, GameTaskRecord::size);
    const gpr object = mips::lw(rdram, record + GameTaskRecord::instance);
    // An instance word of 0 is handed back as it is, so callers have one test for an ended task
    // and for a task without an object. Otherwise the object's matrix is known to lie within
    // RDRAM.
    if (object != 0) support::checked(routine, object + CameraObject::matrix, mtx43::size);
    return object;
}

// Whether bytes at a lie inside the current level file's heap block.
bool in_level_file(std::uint8_t* rdram, const char* routine, gpr a, std::uint32_t bytes) {
    const gpr file = mips::lw(rdram, addr(ObjectGrid::address + ObjectGrid::level));
    if (file == 0) return false;
    // The block's header sits directly in front of the file, and its size is measured against
    // offsets from the file's first byte.
    const gpr header = support::checked(routine, mips::subu(file, HeapBlock::header_size), HeapBlock::header_size);
    const std::uint64_t size = mips::load_u32(rdram, header + HeapBlock::size);
    const std::int64_t offset = static_cast<std::int64_t>(a) - static_cast<std::int64_t>(file);
    // The sign is tested before the conversion to unsigned, since a negative offset would turn
    // into a huge one. In a block of 0x100 bytes, one byte at offset 0xFF passes and one at 0x100
    // fails.
    return offset >= 0 && static_cast<std::uint64_t>(offset) + bytes <= size;
}

// The entry named at `name`, 0 when the level names none.
gpr entry_named(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr name) {
    const gpr e = support::call(rdram, ctx, func_8003EED8, {name});
    if (e == 0) return 0;
    // The whole entry is checked here, so callers can read any of its fields without checking
    // again.
    return support::checked(routine, e, CameraEntry::size);
}

// The name an entry's offset field points at, when it lies in the level
// file; 0 when it leaves it.
gpr entry_name(std::uint8_t* rdram, const char* routine, gpr entry, std::uint32_t field) {
    // The field counts from the entry itself: an entry at 0x80200000 with 0x40 in the field names
    // the text at 0x80200040. Just the first byte of the text is tested against the file's bounds.
    const gpr n = mips::addu(entry, mips::lw(rdram, entry + field));
    return in_level_file(rdram, routine, n, 1) ? n : 0;
}

// A name whose text is no name: empty or "-".
bool no_name(std::uint8_t* rdram, gpr n) {
    // Only the first character is looked at, so any text that starts with a dash counts as no
    // name.
    const std::uint32_t c = static_cast<std::uint32_t>(mips::lbu(rdram, n));
    return c == 0 || c == '-';
}

std::string text_of(std::uint8_t* rdram, const char* routine, gpr name) {
    std::string s;
    // Reading ends at the zero byte or after 64 characters, whichever comes first, so an
    // unterminated name still gives a bounded string.
    for (gpr a = support::checked(routine, name, 1); s.size() < 64; ++a) {
        const char c = static_cast<char>(mips::lbu(rdram, a));
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

// Adds the bit to the event word and leaves events that are already set in place.
void post(std::uint8_t* rdram, std::uint32_t bit) { set_word_bits(rdram, CameraGlobals::mission_event_flags, bit); }

// Whether the current camera is a special one other than the tracking camera.
bool special_but_tracking(std::uint8_t* rdram, gpr cur) {
    // A preset camera gives false, and so does the tracking camera itself; callers read true as a
    // sign that another special camera holds the view and should not be disturbed.
    return (u16_at(rdram, cur + CameraRecord::flags) & CameraRecord::flag_special) != 0 &&
           mips::lo32(mips::lw(rdram, cur + CameraRecord::slot)) != SpecialCameraBank::tracking_slot;
}

// Fills camera d with a view of the tracked task's object without making it current. It starts
// from a copy of the current camera, picks one of four offsets with two random draws, and places d
// at that offset from the object's matrix. Making d current is left to the caller.
void look_at_tracked(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const support::Frame& frame, std::uint32_t i, gpr d) {
    const gpr cur = camera_word(rdram, routine, view_at(routine, i), CameraViewRecord::current_camera);
    camera_at(routine, d);
    // With another special camera in charge, d is left as it was and the tracking flag is cleared,
    // which ends the request.
    if (special_but_tracking(rdram, cur)) {
        mips::sb(rdram, addr(CameraGlobals::camera_tracking_flag), 0);
        return;
    }
    // The copy stops just before the watch list field, so d does not take over the handle and one
    // list never has two owners.
    copy_words(rdram, d, cur, CameraRecord::watch_list / 4);
    // The list the current camera followed is let go here: nothing else
    // holds its handle once the word is cleared.
    drop_watch_list(rdram, ctx, routine, cur);
    mips::sh(rdram, d + CameraRecord::kind, CameraRecord::kind_offset);
    mips::sh(rdram, d + CameraRecord::mode, CameraRecord::mode_snap);
    mips::store_u32(rdram, d + CameraRecord::switch_time, word_at(rdram, CameraData::look_at_time));
    set_f32(rdram, d + CameraRecord::speed, 0.0f);
    set_f32(rdram, d + CameraRecord::gain, 0.0f);
    // Both draws are made before either is used. The first chooses between the high and the low
    // viewpoint, the second chooses the side; swapping them would change the outcome for the same
    // random sequence.
    const std::uint32_t r1 = draw7(rdram, ctx);
    const std::uint32_t r2 = draw7(rdram, ctx);
    const double c = support::image_double(rdram, CameraData::look_at_threshold);
    const float x1 = spread_times(rdram, r1, CameraData::look_at_draw_offset, CameraData::look_at_draw_scale);
    const float x2 = spread_times(rdram, r2, CameraData::look_at_draw_offset, CameraData::look_at_draw_scale);
    Vec3 L;
    if (static_cast<double>(x1) > c) {
        // The added 4 steps to the second of two neighbouring floats, so x2 selects one of two
        // side values. The high viewpoint aims with a zero target offset.
        L = {image(rdram, CameraData::look_at_high_side + (static_cast<double>(x2) > c ? 4 : 0)), image(rdram, CameraData::look_at_high),
             image(rdram, CameraData::look_at_high + 4)};
        zero_words(rdram, d + CameraRecord::target_offset, 3);
    } else {
        L = {image(rdram, CameraData::look_at_low_side + (static_cast<double>(x2) > c ? 4 : 0)), 0.0f,
             image(rdram, CameraData::look_at_low_depth)};
        // The low viewpoint aims off the object's origin instead: x stays 0, while y and z come
        // from the constants.
        mips::sw(rdram, d + CameraRecord::target_offset, 0);
        copy_words(rdram, d + CameraRecord::target_offset + 4, addr(CameraData::look_at_low_target), 2);
    }
    // Without a target handle, or when its task has ended or has no object, the function stops
    // here. Then d keeps the flags, target and position copied from the current camera, together
    // with the kind, mode, speeds and target offset set above.
    const std::uint32_t handle = u16_at(rdram, addr(CameraGlobals::camera_target_handle));
    if (handle == no_task) return;
    const gpr object = object_of_task(rdram, ctx, routine, handle);
    if (object == 0) return;
    // This replaces the whole flags field, so none of the flags copied from the current camera
    // remain.
    mips::sh(rdram, d + CameraRecord::flags, 0x33);
    mips::sw(rdram, d + CameraRecord::target, object + CameraObject::matrix);
    store_vec(rdram, frame.slot(point_slot), L);
    // L is given relative to the object's matrix; the call writes the resulting point straight
    // into the camera's position.
    support::call(rdram, ctx, func_80013E38, {object + CameraObject::matrix, frame.slot(point_slot), d + CameraRecord::position});
    copy_words(rdram, d + CameraRecord::target_offset_copy, d + CameraRecord::target_offset, 3);
    mips::sw(rdram, d + CameraRecord::anchor, 0);
    mips::sw(rdram, d + CameraRecord::angle_source, 0);
    // Here the position is the source and the translation follows it, the reverse of the cameras
    // that start from a copied matrix.
    copy_words(rdram, d + CameraRecord::translation, d + CameraRecord::position, 3);
    support::call(rdram, ctx, func_800440D0, {d});
}

// Ends a scripted camera with what its entry names to follow.
void end_scripted(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t i, gpr name) {
    const gpr cur = camera_word(rdram, routine, view_at(routine, i), CameraViewRecord::current_camera);
    // The list is released before any of the early returns, so each way out leaves the current
    // camera without one.
    drop_watch_list(rdram, ctx, routine, cur);
    // Each path posts exactly one event: the scripted camera has ended, or another scripted camera
    // is to follow.
    if (name == 0) return post(rdram, CameraGlobals::event_scripted_ended);
    // A name or follow-up the level does not hold ends the camera as an
    // empty follow-up does.
    const gpr e = entry_named(rdram, ctx, routine, name);
    if (e == 0) return post(rdram, CameraGlobals::event_scripted_ended);
    const gpr n = entry_name(rdram, routine, e, CameraEntry::follow_name);
    if (n == 0 || no_name(rdram, n)) return post(rdram, CameraGlobals::event_scripted_ended);
    const gpr t = support::call(rdram, ctx, func_8003EED8, {n});
    if (t == 0) return post(rdram, CameraGlobals::event_scripted_ended);
    // The follow-up is checked just as far as the end of its position, which covers the fields
    // used below.
    support::checked(routine, t, CameraEntry::position + 12);
    const gpr P = player_at(routine, i);
    switch (u16_at(rdram, t + CameraEntry::kind)) {
    case CameraEntry::kind_point:
        // A point entry moves the player to the entry's position, and the camera then ends in the
        // ordinary way.
        copy_words(rdram, P + ObjectStateRecord::position, t + CameraEntry::position, 3);
        break;
    case CameraEntry::kind_start:
        support::call_address(rdram, ctx, group_end_entry, {0});
        support::call_address(rdram, ctx, start_position_entry, {P + ObjectStateRecord::start_block, 0});
        break;
    case CameraEntry::kind_camera:
        // Another camera entry chains on: its name is left in the global and the start event is
        // posted in place of the ended event. The stored name points into the level file, so it is
        // valid only while that file stays loaded.
        mips::sw(rdram, addr(CameraGlobals::scripted_camera_name), n);
        return post(rdram, CameraGlobals::event_scripted_camera);
    // Entries of other kinds do nothing of their own; the camera simply ends.
    default:
        break;
    }
    post(rdram, CameraGlobals::event_scripted_ended);
}

}  // namespace

// Sets up the orbit camera around the player of the object passed in a0 and makes it current. The
// camera takes the current camera's matrix as its starting state, while radius, yaw and pitch are
// drawn at random, so repeated starts differ.
[[gnu::noinline]] void func_80048958(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80048958");
    const char* routine = "func_80048958";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const std::uint32_t i = object_view(rdram, routine, ctx->r[mips::a0]);
    const gpr cur = camera_word(rdram, routine, view_at(routine, i), CameraViewRecord::current_camera);
    const gpr M = player_at(routine, i) + ObjectStateRecord::matrix;
    const gpr c = special_of(routine, i, SpecialCameraBank::orbit_slot);
    // The reset fills the record from the orbit constants and has to come first; the stores below
    // then override single fields.
    reset_camera(rdram, ctx, c, CameraConstantSet::orbit);
    mips::store_u32(rdram, c + CameraRecord::distance, word_at(rdram, CameraConstantSet::orbit));
    mips::store_u32(rdram, c + CameraRecord::ground_clearance, word_at(rdram, CameraData::orbit_clearance));
    mips::sh(rdram, c + CameraRecord::flags, 0x53);
    mips::sh(rdram, c + CameraRecord::kind, CameraRecord::kind_offset);
    mips::sh(rdram, c + CameraRecord::mode, CameraRecord::mode_snap);
    set_f32(rdram, c + CameraRecord::gain, 0.0f);
    set_f32(rdram, c + CameraRecord::speed, 0.0f);
    const std::uint32_t r1 = draw7(rdram, ctx);
    // The radius is (base + spread) * scale. The spread is never negative, so base * scale is one
    // end of the range.
    set_f32(
        rdram, c + CameraRecord::distance,
        in_double(rdram, CameraData::orbit_radius_base,
                  spread_over(rdram, r1, CameraData::orbit_draw_offset, CameraData::orbit_radius_divisor), CameraData::orbit_radius_scale));
    set_f32(rdram, c + CameraRecord::distance_rate, 0.0f);
    mips::store_u32(rdram, c + CameraRecord::roll_weight,
                    word_at(rdram, CameraConstantSet::value(CameraConstantSet::orbit, CameraRecord::roll_weight)));
    set_f32(rdram, c + CameraRecord::yaw_rate, 0.0f);
    const std::uint32_t r2 = draw7(rdram, ctx);
    set_f32(rdram, c + CameraRecord::yaw, spread_over(rdram, r2, CameraData::orbit_draw_offset, CameraData::orbit_yaw_divisor));
    zero_words(rdram, c + CameraRecord::offset, 3);
    const std::uint32_t r3 = draw7(rdram, ctx);
    set_f32(rdram, c + CameraRecord::pitch, spread_over(rdram, r3, CameraData::orbit_draw_offset, CameraData::orbit_pitch_divisor));
    copy_words(rdram, c + CameraRecord::offset_copy, c + CameraRecord::offset, 3);
    // The orbit begins with the view's present matrix, and the position below is taken from the
    // translation that comes with it.
    copy_matrix(rdram, c + CameraRecord::matrix, cur + CameraRecord::matrix);
    copy_words(rdram, c + CameraRecord::position, c + CameraRecord::translation, 3);
    support::call(rdram, ctx, func_800440D0, {c});
    // Anchor and target are the same player matrix, so the camera both hangs on the player and
    // looks at the player.
    mips::sw(rdram, c + CameraRecord::anchor, M);
    mips::sw(rdram, c + CameraRecord::target, M);
    zero_words(rdram, c + CameraRecord::target_offset, 6);
    support::call(rdram, ctx, func_80044468, {c, mips::sx32(0x3D088889u)});
    // The copy argument is 0 because the matrix is already in place. It also matters for the
    // speeds: switch_camera leaves a special camera's speed and gain alone without a copy, so the
    // zeros stored above hold.
    support::call(rdram, ctx, func_80046450, {i, SpecialCameraBank::orbit_slot, 0});
}

// Starts one of four spectator views of the player in the slot the orbit camera also uses. A
// random draw picks the variant, each variant sets its own kind, mode and placement, and the
// shared tail fills in anchor, target and base speed before the switch.
[[gnu::noinline]] void func_80048CD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80048CD0");
    const char* routine = "func_80048CD0";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr O = ctx->r[mips::a0];
    const std::uint32_t i = object_view(rdram, routine, O);
    const gpr cur = camera_word(rdram, routine, view_at(routine, i), CameraViewRecord::current_camera);
    const gpr M = player_at(routine, i) + ObjectStateRecord::matrix;
    const std::uint32_t cur_mode = u16_at(rdram, cur + CameraRecord::mode);
    // From the cockpit the view changes on one draw in four; on the other three nothing has been
    // touched yet. In other modes the test ends early and no random number is used up.
    if (cur_mode == CameraRecord::mode_cockpit && (draw(rdram, ctx) & 3) != 0) return;
    const gpr c = special_of(routine, i, SpecialCameraBank::orbit_slot);
    reset_camera(rdram, ctx, c, CameraConstantSet::spectator);
    mips::store_u32(rdram, c + CameraRecord::distance, word_at(rdram, CameraConstantSet::spectator));
    mips::store_u32(rdram, c + CameraRecord::ground_clearance, word_at(rdram, CameraData::spectator_clearance));
    set_bits16(rdram, c + CameraRecord::flags, 0x53);
    // The draw is made even when the copy mode then forces variant 3, so the random sequence
    // advances by the same amount either way.
    std::uint32_t variant = draw(rdram, ctx) & 3;
    if (cur_mode == CameraRecord::mode_copy) variant = 3;
    const gpr L = frame.slot(vector_slot), A = frame.slot(second_slot), Q = frame.slot(quaternion_slot);
    // Picks the words at offsets 8, 20 and 32 of the matrix, the third element of each of three
    // 12-byte rows.
    for (int k = 0; k < 3; ++k) mips::sw(rdram, L + 4 * k, mips::lw(rdram, M + 8 + 12 * k));
    const auto set_kind = [&](std::uint32_t kind, std::uint32_t mode) {
        mips::sh(rdram, c + CameraRecord::kind, kind);
        mips::sh(rdram, c + CameraRecord::mode, mode);
    };
    switch (variant) {
    // A camera set down at a fixed spot beside the player. The spot is the player's position, plus
    // a step along the flattened direction L, plus a second step along L turned by a random angle.
    case 0: {
        set_kind(CameraRecord::kind_offset, CameraRecord::mode_snap);
        set_bits16(rdram, c + CameraRecord::flags, CameraRecord::flag_anchor_side | CameraRecord::flag_line_of_sight);
        copy_matrix(rdram, c + CameraRecord::matrix, M);
        zero_words(rdram, c + CameraRecord::target_offset, 3);
        // Clearing y before normalising makes L horizontal with its full length in x and z, so the
        // distances below are measured along the ground.
        set_f32(rdram, L + 4, 0.0f);
        normalise(rdram, ctx, L);
        const float side = 2.0f * f32(rdram, O + CameraObject::side_distance);
        const Vec3 l = load_vec(rdram, L), p = load_vec(rdram, M + mtx43::translation(0));
        Vec3 B{p.x + l.x * side, p.y + l.y * side, p.z + l.z * side};
        const std::uint32_t r = draw7(rdram, ctx);
        // There is no absolute value here, so the angle keeps its sign and the spot can fall to
        // either side of L.
        const float angle =
            (static_cast<float>(r) - image(rdram, CameraData::fixed_draw_offset)) / image(rdram, CameraData::fixed_angle_divisor);
        support::call(rdram, ctx, func_800182CC, {Q, 1, support::float_gpr(angle)});
        set_f32(rdram, L + 4, 0.0f);
        normalise(rdram, ctx, L);
        const std::uint32_t r2 = draw7(rdram, ctx);
        // The distance is kept in double, and each component is rounded to float after the
        // multiplication.
        const double scale = support::image_double(rdram, CameraData::fixed_distance_base) +
                             static_cast<double>(spread_times(rdram, r2, CameraData::fixed_draw_offset, CameraData::fixed_distance_scale));
        const Vec3 n = load_vec(rdram, L);
        store_vec(rdram, L, {static_cast<float>(n.x * scale), static_cast<float>(n.y * scale), static_cast<float>(n.z * scale)});
        support::call(rdram, ctx, func_8001721C, {Q, L, A});
        const Vec3 a = load_vec(rdram, A);
        // A holds the turned second step; adding it to B gives the final place, which goes into
        // the translation and reaches the position in the shared tail.
        B = {B.x + a.x, B.y + a.y, B.z + a.z};
        store_vec(rdram, c + CameraRecord::translation, B);
        support::call(rdram, ctx, func_800440D0, {c});
        break;
    }
    // A wide orbit: radius and starting yaw are random, the radius changes at a constant rate and
    // the pitch is fixed.
    case 1: {
        set_kind(CameraRecord::kind_offset, CameraRecord::mode_orbit);
        const std::uint32_t r1 = draw7(rdram, ctx);
        set_f32(rdram, c + CameraRecord::distance,
                in_double(rdram, CameraData::wide_radius_base,
                          spread_over(rdram, r1, CameraData::wide_draw_offset, CameraData::wide_radius_divisor),
                          CameraData::wide_radius_scale));
        mips::store_u32(rdram, c + CameraRecord::distance_rate, word_at(rdram, CameraData::wide_radius_rate));
        const std::uint32_t r2 = draw7(rdram, ctx);
        set_f32(rdram, c + CameraRecord::yaw, spread_over(rdram, r2, CameraData::wide_draw_offset, CameraData::wide_yaw_divisor));
        const std::uint32_t r3 = draw7(rdram, ctx);
        const float x = spread_times(rdram, r3, CameraData::wide_draw_offset, CameraData::wide_rate_scale);
        // A value exactly on the threshold counts as fast. The comparison is made in double.
        const bool fast = support::image_double(rdram, CameraData::wide_rate_threshold) <= static_cast<double>(x);
        // The rates are the pitch limit and maximum the reset stored.
        const std::uint32_t rate = fast ? CameraRecord::pitch_limit : CameraRecord::pitch_maximum;
        mips::store_u32(rdram, c + CameraRecord::yaw_rate, word_at(rdram, CameraConstantSet::value(CameraConstantSet::spectator, rate)));
        mips::store_u32(rdram, c + CameraRecord::pitch, word_at(rdram, CameraData::wide_pitch));
        zero_words(rdram, c + CameraRecord::offset, 3);
        copy_matrix(rdram, c + CameraRecord::matrix, cur + CameraRecord::matrix);
        break;
    }
    // A close orbit that does not turn by itself: both the distance rate and the yaw rate are
    // zero. Radius, yaw and pitch come from separate draws, and the line of sight is checked each
    // frame because its flag is set.
    case 2: {
        set_kind(CameraRecord::kind_offset, CameraRecord::mode_orbit);
        mips::store_u32(rdram, c + CameraRecord::gain, word_at(rdram, CameraData::near_speed));
        mips::store_u32(rdram, c + CameraRecord::speed, word_at(rdram, CameraData::near_speed));
        const std::uint32_t r1 = draw7(rdram, ctx);
        set_f32(rdram, c + CameraRecord::distance,
                in_double(rdram, CameraData::near_radius_base,
                          spread_over(rdram, r1, CameraData::near_draw_offset, CameraData::near_radius_divisor),
                          CameraData::near_radius_scale));
        set_f32(rdram, c + CameraRecord::distance_rate, 0.0f);
        mips::store_u32(rdram, c + CameraRecord::roll_weight,
                        word_at(rdram, CameraConstantSet::value(CameraConstantSet::spectator, CameraRecord::roll_weight)));
        set_bits16(rdram, c + CameraRecord::flags, CameraRecord::flag_line_of_sight);
        set_f32(rdram, c + CameraRecord::yaw_rate, 0.0f);
        const std::uint32_t r2 = draw7(rdram, ctx);
        float yaw = spread_over(rdram, r2, CameraData::near_draw_offset, CameraData::near_yaw_divisor);
        const std::uint32_t r3 = draw7(rdram, ctx);
        const float x = spread_times(rdram, r3, CameraData::near_draw_offset, CameraData::near_turn_scale);
        // The spread alone cannot be negative, so a further draw decides whether the starting yaw
        // is mirrored to the other side.
        if (static_cast<double>(x) < support::image_double(rdram, CameraData::near_turn_threshold)) yaw = -yaw;
        set_f32(rdram, c + CameraRecord::yaw, yaw);
        zero_words(rdram, c + CameraRecord::offset, 3);
        const std::uint32_t r4 = draw7(rdram, ctx);
        set_f32(rdram, c + CameraRecord::pitch, spread_over(rdram, r4, CameraData::near_draw_offset, CameraData::near_pitch_divisor));
        copy_matrix(rdram, c + CameraRecord::matrix, cur + CameraRecord::matrix);
        break;
    }
    // Variant 3, which is also forced when the current camera is in copy mode: a chase camera
    // behind fixed height and depth offsets.
    default: {
        set_kind(CameraRecord::kind_chase, CameraRecord::mode_turn_toward);
        set_f32(rdram, c + CameraRecord::distance_rate, 0.0f);
        mips::store_u32(rdram, c + CameraRecord::gain, word_at(rdram, CameraData::chase_speed));
        mips::store_u32(rdram, c + CameraRecord::speed, word_at(rdram, CameraData::chase_speed));
        mips::store_u32(rdram, c + CameraRecord::distance, word_at(rdram, CameraData::chase_distance));
        const std::uint32_t r = draw7(rdram, ctx);
        // The sideways offset is signed, since the draw is not folded by an absolute value; draws
        // below and above the offset constant land on opposite sides.
        set_f32(rdram, c + CameraRecord::offset,
                image(rdram, CameraData::chase_side_scale) *
                    ((static_cast<float>(r) - image(rdram, CameraData::chase_draw_offset)) / image(rdram, CameraData::chase_side_divisor)));
        mips::store_u32(rdram, c + CameraRecord::roll_weight, word_at(rdram, CameraData::chase_roll_weight));
        mips::store_u32(rdram, c + CameraRecord::offset + 4, word_at(rdram, CameraData::chase_height));
        mips::store_u32(rdram, c + CameraRecord::offset + 8, word_at(rdram, CameraData::chase_depth));
        copy_matrix(rdram, c + CameraRecord::matrix, cur + CameraRecord::matrix);
        break;
    }
    }
    // By now all four variants have written a translation, either their own or the one in the
    // copied matrix, so the position can be taken from it in one place.
    copy_words(rdram, c + CameraRecord::position, c + CameraRecord::translation, 3);
    copy_words(rdram, c + CameraRecord::offset_copy, c + CameraRecord::offset, 3);
    support::call(rdram, ctx, func_800440D0, {c});
    // The clearance stored after the reset is in force during the call above; from here on this
    // value replaces it.
    mips::store_u32(rdram, c + CameraRecord::ground_clearance, word_at(rdram, CameraData::spectator_end_clearance));
    // The base speed follows the gain the variant ended up with. A later switch that copies the
    // matrix restores speed and gain from this field.
    mips::store_u32(rdram, c + CameraRecord::base_speed, mips::load_u32(rdram, c + CameraRecord::gain));
    mips::sw(rdram, c + CameraRecord::anchor, M);
    mips::sw(rdram, c + CameraRecord::target, M);
    zero_words(rdram, c + CameraRecord::target_offset, 6);
    mips::sw(rdram, c + CameraRecord::angle_source, 0);
    mips::sw(rdram, c + CameraRecord::chase_step, 0);
    // No copy is requested, so the placement and the speeds chosen by the variant survive the
    // switch.
    support::call(rdram, ctx, func_80046450, {i, SpecialCameraBank::orbit_slot, 0});
}

// Refreshes the anchor of the tracking camera for the view in a0. The anchor takes the player's
// matrix, then its translation is moved so that the player's side of the line to the target is
// where the camera hangs.
[[gnu::noinline]] void func_80049590(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80049590");
    const char* routine = "func_80049590";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const std::uint32_t i = mips::lo32(ctx->r[mips::a0]);
    // Called for its bounds check alone; the address is not needed.
    view_at(routine, i);
    const gpr t = special_of(routine, i, SpecialCameraBank::tracking_slot);
    // Nothing is updated while the tracking flag is set or the tracking camera is out of use.
    // func_8004975C therefore clears the flag and writes the camera's flags before it calls this
    // routine.
    if (byte_at(rdram, CameraGlobals::camera_tracking_flag) != 0 ||
        (u16_at(rdram, t + CameraRecord::flags) & CameraRecord::flag_in_use) == 0) {
        return;
    }
    const gpr M = player_at(routine, i) + ObjectStateRecord::matrix;
    const gpr anchor = matrix_word(rdram, routine, t, CameraRecord::anchor);
    // The copied translation serves to work out p; the store at the end then replaces it in the
    // shared matrix, which func_8004975C makes the anchor.
    copy_matrix(rdram, anchor, M);
    const gpr point = frame.slot(point_slot), p = frame.slot(vector_slot), h = frame.slot(second_slot);
    store_vec(rdram, point, {0.0f, image(rdram, CameraData::anchor_point), image(rdram, CameraData::anchor_point + 4)});
    support::call(rdram, ctx, func_80013E38, {anchor, point, p});
    const Vec3 g = load_vec(rdram, matrix_word(rdram, routine, t, CameraRecord::target) + mtx43::translation(0));
    const Vec3 d = minus(load_vec(rdram, p), g);
    // Dropping y keeps the extra step level, however high the player is above or below the target.
    store_vec(rdram, h, {d.x, 0.0f, d.z});
    normalise(rdram, ctx, h);
    const Vec3 n = load_vec(rdram, h);
    const Vec3 k{n.x * 2.0f, n.y * 2.0f, n.z * 2.0f};
    // As g + d is p again, the result is p pushed 2 units away from the target along the ground
    // and lowered by the drop. With the target at (0, 0, 0) and p at (0, 5, 10), n is (0, 0, 1)
    // and the anchor lands at (0, 5 - drop, 12).
    store_vec(rdram, addr(CameraGlobals::shared_camera_matrix + mtx43::translation(0)),
              {g.x + d.x + k.x, g.y + d.y - image(rdram, CameraData::anchor_drop), g.z + d.z + k.z});
}

// Makes the tracking camera of view a0 follow the task in the low 16 bits of a1. It rebuilds the
// record, hangs it on the shared anchor matrix, starts it from the view's present matrix, and then
// either switches at once or blends over.
[[gnu::noinline]] void func_8004975C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004975C");
    const char* routine = "func_8004975C";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const std::uint32_t i = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t h = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr v = view_at(routine, i);
    const gpr t = special_of(routine, i, SpecialCameraBank::tracking_slot);
    // The reset forgets the list the camera may still follow: it is let go
    // first, or its slots would be lost.
    drop_watch_list(rdram, ctx, routine, t);
    reset_camera(rdram, ctx, t, CameraConstantSet::tracking);
    const gpr object = object_of_task(rdram, ctx, routine, h);
    // When the task has ended or has no object, the tracking camera is left reset and the view
    // keeps its current camera.
    if (object == 0) return;
    // A fresh list holding the watched task. It is made after the object has been found, so the
    // early return above leaves no list behind. When the task goes, check_watch_list frees the
    // list and turns the camera loose.
    mips::sh(rdram, t + CameraRecord::watch_list, support::call(rdram, ctx, func_80037558, {no_task, h}) & 0xFFFF);
    mips::sh(rdram, t + CameraRecord::flags, 0x13);
    mips::sw(rdram, t + CameraRecord::target, object + CameraObject::matrix);
    mips::sw(rdram, t + CameraRecord::anchor, addr(CameraGlobals::shared_camera_matrix));
    mips::sb(rdram, addr(CameraGlobals::camera_tracking_flag), 0);
    zero_words(rdram, t + CameraRecord::offset, 6);
    store_vec(rdram, t + CameraRecord::target_offset, {0.0f, image(rdram, CameraData::tracking_target_height), 0.0f});
    copy_words(rdram, t + CameraRecord::target_offset_copy, t + CameraRecord::target_offset, 3);
    // The handle is kept globally so that look_at_tracked can later find the same task.
    mips::sh(rdram, addr(CameraGlobals::camera_target_handle), h);
    mips::sw(rdram, t + CameraRecord::angle_source, 0);
    for (std::uint32_t field : {CameraRecord::centring_ramp, CameraRecord::chase_step, CameraRecord::switch_time})
        set_f32(rdram, t + field, 0.0f);
    // Computes the first anchor. Target, anchor, flags and the cleared tracking flag must all be
    // in place, since the routine reads every one of them.
    support::call(rdram, ctx, func_80049590, {i});
    mips::sh(rdram, t + CameraRecord::kind, CameraRecord::kind_chase);
    mips::sh(rdram, t + CameraRecord::mode, CameraRecord::mode_turn_toward);
    set_f32(rdram, t + CameraRecord::distance_rate, 0.0f);
    set_f32(rdram, t + CameraRecord::speed, 0.0f);
    mips::store_u32(rdram, t + CameraRecord::ground_clearance,
                    word_at(rdram, CameraConstantSet::value(CameraConstantSet::tracking, CameraRecord::ground_clearance)));
    mips::store_u32(rdram, t + CameraRecord::distance, word_at(rdram, CameraData::tracking_distance));
    mips::store_u32(rdram, t + CameraRecord::gain, word_at(rdram, CameraData::tracking_speed));
    // With a copying switch, switch_camera loads speed and gain from the base speed, so it has to
    // hold the tracking speed as well.
    mips::store_u32(rdram, t + CameraRecord::base_speed, word_at(rdram, CameraData::tracking_speed));
    const gpr cur = camera_word(rdram, routine, v, CameraViewRecord::current_camera);
    copy_matrix(rdram, t + CameraRecord::matrix, cur + CameraRecord::matrix);
    // The copied matrix is taken apart into position and angles, so those fields match the matrix
    // the camera starts from.
    matrix_to_angles(rdram, ctx, t + CameraRecord::matrix, t + CameraRecord::position, t + CameraRecord::angles);
    // During a blend the view's blend camera is already busy, so the tracking camera takes over
    // directly, with a copy of the present matrix to avoid a jump.
    if (u16_at(rdram, cur + CameraRecord::kind) == CameraRecord::kind_blend) {
        support::call(rdram, ctx, func_80046450, {i, SpecialCameraBank::tracking_slot, 1});
        return;
    }
    // A view that already shows the tracking camera has nothing to blend from; the refreshed
    // record is enough.
    if (cur == t) return;
    start_blend(rdram, ctx, routine, i, cur, t, 0, image(rdram, CameraData::tracking_blend), 0.0f);
}

// Prepares the camera record given in a1 for view a0 and leaves the view's current camera as it
// is.
[[gnu::noinline]] void func_80049C1C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80049C1C");
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    look_at_tracked(rdram, ctx, "func_80049C1C", frame, mips::lo32(ctx->r[mips::a0]), ctx->r[mips::a1]);
}

// Starts the scripted camera of view a0. With the tracking flag set it looks at the tracked
// object; otherwise the level entry named in a1 gives position, angles, duration and an optional
// target to watch.
[[gnu::noinline]] void func_80049F00(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80049F00");
    const char* routine = "func_80049F00";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const std::uint32_t i = mips::lo32(ctx->r[mips::a0]);
    const gpr name = ctx->r[mips::a1];
    const gpr v = view_at(routine, i);
    // The controls are released before any of the tests, so this happens even when no camera is
    // started.
    support::call_address(rdram, ctx, camera_controls_release_entry, {});
    const std::uint32_t end_code = word_at(rdram, CameraGlobals::mission_end_code);
    // Codes 0 and 7 go on; with any other end code the view is left alone.
    if (end_code != 0 && end_code != 7) return;
    const gpr cur = camera_word(rdram, routine, v, CameraViewRecord::current_camera);
    if ((u16_at(rdram, cur + CameraRecord::flags) & CameraRecord::flag_timed_switch) != 0) {
        // Clearing the flag here sends the code down the named-entry path, since the flag is read
        // again just below.
        mips::sb(rdram, addr(CameraGlobals::camera_tracking_flag), 0);
    }
    const bool tracking = byte_at(rdram, CameraGlobals::camera_tracking_flag) != 0;
    // The name is not looked up while tracking, so in that case it need not exist in the level.
    const gpr e = tracking ? 0 : entry_named(rdram, ctx, routine, name);
    if (!tracking && e == 0) {
        // A camera the level does not place is not started.
        std::printf("[aesk] %s: no level entry named \"%s\"; the scripted camera is not started\n", routine,
                    text_of(rdram, routine, name).c_str());
        std::fflush(stdout);
        return;
    }
    const gpr s = special_of(routine, i, SpecialCameraBank::scripted_slot);
    // The reset would lose the handle of a list still held from an earlier run, so the list is
    // released first.
    drop_watch_list(rdram, ctx, routine, s);
    reset_camera(rdram, ctx, s, CameraConstantSet::scripted);
    mips::sh(rdram, s + CameraRecord::flags, 0x33);
    mips::store_u32(rdram, s + CameraRecord::ground_clearance,
                    word_at(rdram, CameraConstantSet::value(CameraConstantSet::scripted, CameraRecord::ground_clearance)));
    if (tracking) {
        // look_at_tracked may return early, for example when another special camera is current.
        // The switch below still takes place, with the record as it then stands.
        look_at_tracked(rdram, ctx, routine, frame, i, s);
    } else {
        copy_words(rdram, s + CameraRecord::position, e + CameraEntry::position, 3);
        // The rotation is built up from zero angles by three calls, one for each angle in the
        // entry's order, and the translation is written afterwards so that the entry's position is
        // what stands.
        support::call_address(rdram, ctx, rotation_from_angles_entry, {s + CameraRecord::matrix, 0, 0, 0});
        support::call(rdram, ctx, func_80017EDC, {s + CameraRecord::matrix, mips::lw(rdram, e + CameraEntry::angles)});
        support::call(rdram, ctx, func_80017F78, {s + CameraRecord::matrix, mips::lw(rdram, e + CameraEntry::angles + 4)});
        support::call(rdram, ctx, func_80018014, {s + CameraRecord::matrix, mips::lw(rdram, e + CameraEntry::angles + 8)});
        copy_words(rdram, s + CameraRecord::translation, s + CameraRecord::position, 3);
        // The angles are read back from the finished matrix instead of being copied from the
        // entry, so that record and matrix agree.
        matrix_to_angles(rdram, ctx, s + CameraRecord::matrix, s + CameraRecord::position, s + CameraRecord::angles);
        support::call(rdram, ctx, func_800440D0, {s});
        mips::store_u32(rdram, s + CameraRecord::switch_time, mips::load_u32(rdram, e + CameraEntry::duration));
        const gpr n = entry_name(rdram, routine, e, CameraEntry::target_name);
        // A missing name, a dash or an unknown entry all lead to no task; the camera then keeps
        // the entry's placement and watches nothing.
        const gpr t = n == 0 || mips::lbu(rdram, n) == '-' ? 0 : support::call(rdram, ctx, func_8003EED8, {n});
        const std::uint32_t task =
            t == 0 ? no_task : u16_at(rdram, support::checked(routine, t, CameraEntry::task + 2) + CameraEntry::task);
        const gpr object = task == no_task ? 0 : object_of_task(rdram, ctx, routine, task);
        if (object != 0) {
            mips::sw(rdram, s + CameraRecord::target, object + CameraObject::matrix);
            zero_words(rdram, s + CameraRecord::offset, 3);
            zero_words(rdram, s + CameraRecord::target_offset, 6);
            mips::sh(rdram, s + CameraRecord::kind, CameraRecord::kind_offset);
            mips::sh(rdram, s + CameraRecord::mode, CameraRecord::mode_snap);
            // The list is made only when an object was found, so the camera is turned free once
            // that target's task is gone.
            mips::sh(rdram, s + CameraRecord::watch_list, support::call(rdram, ctx, func_80037558, {no_task, task}) & 0xFFFF);
        }
    }
    // Without a copy the entry's placement is kept; a copy would overwrite it with the old
    // camera's matrix.
    support::call(rdram, ctx, func_80046450, {i, SpecialCameraBank::scripted_slot, 0});
    // Stored last, because the reset and the record copy in look_at_tracked both write over the
    // camera's earlier contents.
    mips::sw(rdram, s + CameraRecord::switch_name, name);
}

// Takes the view in a0 and the entry's name in a1; a name of 0 is allowed and simply ends the
// camera.
[[gnu::noinline]] void func_8004A23C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004A23C");
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    end_scripted(rdram, ctx, "func_8004A23C", mips::lo32(ctx->r[mips::a0]), ctx->r[mips::a1]);
}

// Asks for the fallback camera without starting it: it sets the tracking flag, leaves the fallback
// name and posts the event. When func_80049F00 runs with the flag still set, it aims at the
// tracked object and does not look the name up.
[[gnu::noinline]] void func_8004AA7C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004AA7C");
    const char* routine = "func_8004AA7C";
    const gpr v = view_at(routine, ctx->r[mips::a0]);
    // After a mission end code, or while a special camera other than the tracking one is current,
    // no request is made and nothing is changed.
    if (word_at(rdram, CameraGlobals::mission_end_code) != 0) return;
    if (special_but_tracking(rdram, camera_word(rdram, routine, v, CameraViewRecord::current_camera))) return;
    // While this flag is set, func_80049590 leaves the tracking camera's anchor where it is.
    mips::sb(rdram, addr(CameraGlobals::camera_tracking_flag), 1);
    support::store(rdram, CameraGlobals::scripted_camera_name, word_at(rdram, CameraGlobals::fallback_camera_name));
    post(rdram, CameraGlobals::event_scripted_camera);
}
