// The craft drawn in the cockpit view: its task (creation, the per-frame
// placement with the stick's sway and the countdown, the draw in the cockpit
// mode only, the release), its blinking lights, and the routines that kick
// its sway, read what it publishes and find its parts.
#include <cmath>

#include "mission_hud/mission_hud.h"

#include "assets/assets.h"
#include "assets/assets_shine.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "mission_player/mission_player.h"
#include "mission_scripts/mission_scripts.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/effects.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/math_records.h"
#include "records/mission_core.h"
#include "records/mission_hud.h"
#include "records/object_state_record.h"
#include "sky/sky_support.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;

namespace {

using B = ViewModelBlock;
using D = ViewModelData;
using C = ViewModelConstants;
using S = ObjectStateRecord;

// The routine name that the message handler's helpers pass to the address checks.
constexpr const char* handler_name = "ovl0_func_800B8150";

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
double image_d(std::uint8_t* rdram, std::uint32_t a) { return support::image_double(rdram, a); }
// Floats travel to called routines as bits in a general register; support::gpr_float turns them
// back on the other side.
gpr fb(float v) { return support::float_gpr(v); }

// Copies whole words as raw bits, so float values arrive unchanged. The byte count must be a
// multiple of 4, and the ranges must not overlap with the target above the source.
void copy_words(std::uint8_t* rdram, gpr to, gpr from, std::uint32_t bytes) {
    for (std::uint32_t b = 0; b < bytes; b += 4) mips::sw(rdram, to + b, mips::lw(rdram, from + b));
}

// The craft type of state record n, which indexes the per-craft tables of scales, offsets, light
// lists and pass values.
std::uint32_t craft_type(std::uint8_t* rdram, RegisterContext* ctx, gpr n) {
    return lo32(support::call(rdram, ctx, func_80061370, {n}));
}

gpr state_record(const char* routine, std::uint32_t n) { return support::checked(routine, addr(S::at(n)), S::size); }

// Returns 0 when the task's data word is null, as it is after a creation that got no memory.
// Callers must test for this before using the block.
gpr block_of(std::uint8_t* rdram, const char* routine, gpr task) {
    const gpr block = mips::lw(rdram, support::checked(routine, task, GameTaskRecord::size) + GameTaskRecord::data);
    return lo32(block) == 0 ? 0 : support::checked(routine, block, B::size);
}

// Only the table slot is checked here. The list itself may be null, meaning a craft without
// lights, and both light routines then return at once.
gpr light_list(std::uint8_t* rdram, const char* routine, std::uint32_t t) {
    return mips::lw(rdram, support::checked(routine, addr(D::light_list(t)), 4));
}

// The order matters towards the end: the light set-up finds its parts through D::current_block and
// that block's instance, so both must be stored before it is called.
void create(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr argument) {
    const gpr block = support::call(rdram, ctx, func_800020C0, {B::size, 0});
    mips::sw(rdram, task + GameTaskRecord::data, block);
    // The data word has already been written, so a null block is what block_of later sees in this
    // task. The creation ends here, before anything is written to the block or published.
    if (!support::allocated(handler_name, block, B::size)) {
        support::call(rdram, ctx, func_80036144, {mips::lhu(rdram, task + GameTaskRecord::own)});
        return;
    }
    // The record number arrives as a float in memory and is cut towards zero to an integer.
    const std::uint32_t n = mips::trunc_w_s(lf(rdram, support::checked(handler_name, argument, 4)));
    mips::sw(rdram, block + B::record_number, n);
    const std::uint32_t t = craft_type(rdram, ctx, n);
    const gpr name = mips::lw(rdram, support::checked(handler_name, addr(MissionSetUp::craft_names + 4 * t), 4));
    // Without its model the task could only write through address 0.
    const gpr instance = support::checked(handler_name, support::call(rdram, ctx, func_8004E714, {name}), ModelInstance::head_size + ModelNode::size);
    mips::sw(rdram, block + B::instance, instance);
    support::call(rdram, ctx, func_80017E0C, {instance + ModelInstance::matrix});
    support::call(rdram, ctx, func_80035A54,
                  {mips::lhu(rdram, addr(ObjectListHeads::at(ObjectListHeads::particles))), task});
    support::call(rdram, ctx, func_80050DC0, {instance, 0, D::mesh_bits, 0});
    sf(rdram, block + B::countdown, 0.0f);
    // There is one current block for the whole program: creating another view model task replaces
    // it, and the part finder and matrix copy then serve the newer one.
    mips::sw(rdram, addr(D::current_block), block);
    for (std::uint32_t i = 0; i < 3; ++i) sf(rdram, block + B::sway + 4 * i, 0.0f);
    sf(rdram, addr(D::countdown), 0.0f);
    support::call(rdram, ctx, func_80017E0C, {instance + ModelInstance::matrix});
    support::call(rdram, ctx, ovl0_func_800B7D60, {block, t & 0xFF});
}

// The sway's stick step; the magnitudes compare in double as the game's
// code compares them.
void stick_sway(std::uint8_t* rdram, gpr block, std::uint32_t n) {
    const std::uint32_t buttons = mips::lhu(rdram, addr(CameraGlobals::player_buttons_table + PadCopy::size * n + PadCopy::buttons));
    const gpr map = addr(CameraGlobals::camera_button_bindings + CameraGlobals::binding_size * n);
    const std::uint32_t held_a = mips::lhu(rdram, map + 2 * D::held_map_a);
    const std::uint32_t held_b = mips::lhu(rdram, map + 2 * D::held_map_b);
    const gpr stick = addr(CameraGlobals::camera_stick_values + CameraGlobals::stick_size * n);
    const float sx = lf(rdram, stick), sy = lf(rdram, stick + 4);
    // The stick's x alone opens the gate for both x and y. With the stick at (0, 1) only z changes
    // below. Holding either bound button also closes the gate.
    if ((buttons & held_a) == 0 && (buttons & held_b) == 0 &&
        double(std::fabs(sx)) > image_d(rdram, C::stick_gate)) {
        float x = lf(rdram, block + B::sway);
        const double x_limit = image_d(rdram, C::sway_x_limit);
        // An x already at or past the limit is not stepped, whichever way the stick points; it
        // only decays until it is below the limit again. A kick can put it there.
        if (double(std::fabs(x)) < x_limit) {
            x = x + sx * image(rdram, C::sway_x_gain);
            // Past the limit x takes a fixed high or low value chosen by its sign. For example,
            // 1.75 + 1 * 0.5 = 2.25 is past the limit and becomes the high value.
            if (double(std::fabs(x)) > x_limit) x = x > 0.0f ? image(rdram, C::sway_x_high) : image(rdram, C::sway_x_low);
            sf(rdram, block + B::sway, x);
        }
        float y = lf(rdram, block + B::sway + 4);
        // Unlike x, y is stepped wherever it starts, so a y beyond its limit is brought back to
        // the clamp value as soon as the gate is open.
        y = y + image(rdram, C::sway_y_gain) * sy;
        if (double(std::fabs(y)) > image_d(rdram, C::sway_y_limit))
            y = y > 0.0f ? image(rdram, C::sway_y_high) : image(rdram, C::sway_y_low);
        sf(rdram, block + B::sway + 4, y);
    }
    // z is set from the stick's y rather than added to, and it stands outside the gate, so it
    // needs no decay: a centred stick makes it 0 in the same frame.
    sf(rdram, block + B::sway + 8, image(rdram, C::sway_z_gain) * sy);
}

// Moves v one fixed amount towards zero and stops there instead of crossing over, given positive
// amounts. A v of 0 takes the second branch, rises by up and is cut back to 0. The amount is per
// call and does not depend on the frame's length.
float decayed(float v, float down, float up) {
    if (v > 0.0f) {
        v = v - down;
        return v < 0.0f ? 0.0f : v;
    }
    v = v + up;
    return v > 0.0f ? 0.0f : v;
}

// The matrices and the two points the update builds, in its frame.
constexpr std::int32_t m_slot = 0x10, s_slot = 0x40, o_slot = 0x70, p_slot = 0x80, point_slot = 0x90;
// The slots must not overlap: two 48-byte matrices at 0x10 and 0x40, then three 12-byte points at
// 0x70, 0x80 and 0x90, the last ending at 0x9C within the frame.
constexpr std::int32_t update_frame = 0xA0;

// Places the model for this frame: it starts from the state matrix, lets the stick and the decay
// move the sway, shifts the view's camera by the craft's offset, and writes the scaled and swayed
// matrix to the instance. The lights are stepped last, in or out of control.
void update(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr argument) {
    const gpr block = block_of(rdram, handler_name, task);
    if (block == 0) return;
    const float dt = lf(rdram, support::checked(handler_name, argument, 4));
    const std::uint32_t n = lo32(mips::lw(rdram, block + B::record_number));
    const gpr record = state_record(handler_name, n);
    const support::Frame frame(rdram, ctx, update_frame, 0x9C);
    const gpr M = frame.slot(m_slot), Sm = frame.slot(s_slot), o = frame.slot(o_slot), p = frame.slot(p_slot);

    // The countdown is published as it stood before this frame, so the routines called before the
    // step read last frame's value. It is published again once it has been stepped.
    sf(rdram, addr(D::countdown), lf(rdram, block + B::countdown));
    const std::uint32_t t = craft_type(rdram, ctx, n);
    const float s = lf(rdram, support::checked(handler_name, addr(D::scale(t)), 4));
    // o becomes the craft's offset times its scale; both the model shift and the camera below use
    // this scaled value.
    support::call(rdram, ctx, ovl0_func_8009B690, {o, fb(s), support::checked(handler_name, addr(D::offset(t)), vec3::size)});
    copy_words(rdram, M, record + S::matrix, mtx43::size);
    // For this one craft the model moves by o.x along the matrix's own first axis. The result
    // replaces M's translation, so the sway further down is added on top of the shift.
    if (t == D::offset_craft) {
        const gpr point = frame.slot(point_slot);
        mips::sw(rdram, point + vec3::x, mips::lw(rdram, o + vec3::x));
        sf(rdram, point + vec3::y, 0.0f);
        sf(rdram, point + vec3::z, 0.0f);
        support::call(rdram, ctx, func_80013E38, {M, point, M + mtx43::translation(0)});
    }

    // Out of control the countdown drops to 0 whatever was left of it, while the sway keeps its
    // values, neither stepped nor decayed.
    float countdown = 0.0f;
    if ((mips::lhu(rdram, record + S::camera_flags) & S::camera_buttons_allowed) != 0) {
        stick_sway(rdram, block, n);
        // The decay follows the stick step in the same frame, so a steady stick gains its step
        // less the decay: 0.5 becomes 0.75 and then loses the down amount.
        sf(rdram, block + B::sway, decayed(lf(rdram, block + B::sway), image(rdram, C::decay_x_down), image(rdram, C::decay_x_up)));
        sf(rdram, block + B::sway + 4,
           decayed(lf(rdram, block + B::sway + 4), image(rdram, C::decay_y_down), image(rdram, C::decay_y_up)));
        // The frame time counts here and in the lights, but not in the sway, whose steps are per
        // update.
        countdown = lf(rdram, block + B::countdown) - dt;
        if (countdown < 0.0f) countdown = 0.0f;
    }
    sf(rdram, block + B::countdown, countdown);
    sf(rdram, addr(D::countdown), countdown);

    const gpr camera = addr(PresetCameraBank::at(n, 0));
    support::checked(handler_name, camera, CameraRecord::size);
    // The offset is rebuilt each frame, with y and z taken from offset_copy. Subtracting from the
    // offset itself would let the camera drift further with every update.
    mips::sw(rdram, camera + CameraRecord::offset + vec3::x, mips::lw(rdram, o + vec3::x));
    sf(rdram, camera + CameraRecord::offset + vec3::y,
       lf(rdram, camera + CameraRecord::offset_copy + vec3::y) - lf(rdram, o + vec3::y));
    sf(rdram, camera + CameraRecord::offset + vec3::z,
       lf(rdram, camera + CameraRecord::offset_copy + vec3::z) - lf(rdram, o + vec3::z));

    // The swayed position must be worked out before the scale goes into M, or the sway would grow
    // with the scale. It is kept in p because the product below writes over M.
    support::call(rdram, ctx, func_80013E38, {M, block + B::sway, p});
    support::call(rdram, ctx, func_800180F0, {Sm, fb(s), fb(s), fb(s)});
    support::call(rdram, ctx, func_80013C14, {M, Sm, M});
    // Puts the swayed position in as the translation, replacing whatever the product left there.
    copy_words(rdram, M + mtx43::translation(0), p, vec3::size);
    const gpr instance = support::checked(handler_name, mips::lw(rdram, block + B::instance), ModelInstance::matrix + mtx43::size);
    copy_words(rdram, instance + ModelInstance::matrix, M, mtx43::size);

    support::call(rdram, ctx, ovl0_func_800B7E7C, {block, t & 0xFF, fb(dt)});
}

// Links the model into the view's list only if every condition holds. A failed one returns before
// anything is written, so the list and the published pass values stay as they were.
void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr argument) {
    const gpr block = block_of(rdram, handler_name, task);
    if (block == 0) return;
    const std::uint32_t n = lo32(mips::lw(rdram, block + B::record_number));
    const gpr record = state_record(handler_name, n);
    const gpr view = support::checked(handler_name, addr(CameraViewRecord::at(n)), CameraViewRecord::size);
    const gpr camera = support::checked(handler_name, mips::lw(rdram, view + CameraViewRecord::current_camera), CameraRecord::size);
    if (mips::lhu(rdram, camera + CameraRecord::mode) != CameraRecord::mode_cockpit) return;
    // Each state record has its own flag word here, four bytes apart, and the shown option is a
    // bit in it.
    if ((lo32(mips::lw(rdram, addr(ProgressRecord::address + ProgressRecord::unlock_flag_word + 4 * n))) & D::shown_option) == 0)
        return;
    const std::uint32_t flags = mips::lhu(rdram, record + S::camera_flags);
    if ((flags & S::control_hidden) != 0) return;
    // Exactly zero, either sign: a countdown of a tiny value still waits.
    if ((lo32(mips::lw(rdram, block + B::countdown)) & 0x7FFFFFFF) != 0) return;
    // The model is held back only if both readers answer non-zero and the craft is in control; out
    // of control it is drawn all the same. The second reader is called only after the first has
    // answered non-zero.
    if (lo32(support::call(rdram, ctx, ovl0_func_800F0A98, {})) != 0 && lo32(support::call(rdram, ctx, ovl0_func_800F0AC0, {})) != 0 &&
        (flags & S::camera_buttons_allowed) != 0)
        return;
    const std::uint32_t t = craft_type(rdram, ctx, n);
    // The pass values are picked by craft type and published only on a real draw, so their reader
    // otherwise gets the pair of the last one.
    mips::sw(rdram, addr(D::pass_b), mips::lw(rdram, support::checked(handler_name, addr(D::pass_value_b(t)), 4)));
    mips::sw(rdram, addr(D::pass_a), mips::lw(rdram, support::checked(handler_name, addr(D::pass_value_a(t)), 4)));
    // This word is the address of the list head, not the first node; push_part changes the head
    // through it.
    const gpr head_word = mips::lw(rdram, support::checked(handler_name, argument, ViewDrawContext::size) + ViewDrawContext::view_model_list);
    const gpr instance = mips::lw(rdram, block + B::instance);
    translated::sky::push_part(rdram, head_word, instance + ModelInstance::parts, handler_name);
}

}  // namespace

// The task's message handler: 1 creates, 2 releases, 3 updates and 4 draws. Messages 2 to 4 do
// nothing for a task whose block is null, and other numbers are ignored.
void ovl0_func_800B8150(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr task = ctx->r[mips::a0];
    const std::uint32_t message = lo32(ctx->r[mips::a1]);
    const gpr argument = ctx->r[mips::a2];
    switch (message) {
    case 1:
        create(rdram, ctx, task, argument);
        break;
    case 2: {
        const gpr block = block_of(rdram, handler_name, task);
        if (block != 0) support::call(rdram, ctx, func_8004F000, {mips::lw(rdram, block + B::instance)});
        break;
    }
    case 3:
        update(rdram, ctx, task, argument);
        break;
    case 4:
        draw(rdram, ctx, task, argument);
        break;
    default:
        break;
    }
    // The answer is 1 for each message, including the ignored ones and a draw that was refused.
    ctx->r[mips::v0] = 1;
}

// Gives the craft's listed lights their quads, timers and phases. The parts are looked up in the
// current block's model, not through the block passed in, so the two must be the same.
void ovl0_func_800B7D60(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl0_func_800B7D60";
    const gpr block = support::checked(routine, ctx->r[mips::a0], B::size);
    const std::uint32_t t = lo32(ctx->r[mips::a1]) & 0xFF;
    const gpr list = light_list(rdram, routine, t);
    if (lo32(list) == 0) return;
    mips::sb(rdram, block + B::light_count, 0);
    std::uint32_t count = 0;
    // The block has room for light_limit quads: a longer list's later parts
    // stay unlit rather than overrunning the timers and the count.
    for (std::uint32_t i = 0; count < B::light_limit; ++i) {
        const gpr entry = support::checked(routine, mips::addu(list, LightListEntry::size * i), LightListEntry::size);
        const gpr name = mips::lw(rdram, entry + LightListEntry::name);
        // A null name marks the end of the list, which carries no length of its own.
        if (lo32(name) == 0) break;
        const gpr part = support::call(rdram, ctx, ovl0_func_800B8B04, {name});
        if (lo32(part) == 0) continue;
        support::call(rdram, ctx, ovl0_func_800B1540, {block + B::quad(count), part, 1});
        const std::uint32_t style = mips::lbu(rdram, entry + LightListEntry::style);
        const gpr duration = support::checked(routine, addr(LightStyle::duration(style, 0)), 4);
        // A light starts in phase 0 with that phase's whole duration ahead of it. The value is
        // copied as a word because it needs no arithmetic.
        mips::sw(rdram, block + B::timer(count), mips::lw(rdram, duration));
        mips::sb(rdram, block + B::phase(count), 0);
        ++count;
        // The count is stored after the light's quad, timer and phase are written, so it covers
        // finished lights only.
        mips::sb(rdram, block + B::light_count, count);
    }
}

// Runs each light through a cycle of four phases: 0 dark, 1 fading in, 2 full, 3 fading out, then
// dark again. The timer counts down within a phase, and the share still left sets the alpha.
void ovl0_func_800B7E7C(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl0_func_800B7E7C";
    const gpr block = support::checked(routine, ctx->r[mips::a0], B::size);
    const std::uint32_t t = lo32(ctx->r[mips::a1]) & 0xFF;
    const float dt = support::gpr_float(ctx->r[mips::a2]);
    const gpr list = light_list(rdram, routine, t);
    if (lo32(list) == 0) return;
    // A count past the block's room is not the set-up's: only its lights.
    std::uint32_t count = mips::lbu(rdram, block + B::light_count);
    if (count > B::light_limit) count = B::light_limit;
    // A name without a colour letter keeps the record before it; the first
    // such light has none before it and takes the white one.
    gpr colour = addr(D::white);
    for (std::uint32_t k = 0; k < count; ++k) {
        const gpr entry = support::checked(routine, mips::addu(list, LightListEntry::size * k), LightListEntry::size);
        const gpr name = mips::lw(rdram, entry + LightListEntry::name);
        const std::uint32_t style = mips::lbu(rdram, entry + LightListEntry::style);
        // The mask keeps the phase within the style's four durations whatever the stored byte
        // holds.
        std::uint32_t phase = mips::lbu(rdram, block + B::phase(k)) & 3;
        float timer = lf(rdram, block + B::timer(k)) - dt;
        // At most one phase passes per call, and the new timer starts at its full duration without
        // the time overrun. A timer of 0.1 with a dt of 0.25 moves on one phase and drops the
        // remaining 0.15.
        if (timer <= 0.0f) {
            phase = (phase + 1) & 3;
            mips::sb(rdram, block + B::phase(k), phase);
            timer = lf(rdram, support::checked(routine, addr(LightStyle::duration(style, phase)), 4));
        }
        sf(rdram, block + B::timer(k), timer);
        // The share of the phase still to run, 1 at its start and falling towards 0. The division
        // needs durations above zero.
        const float f = timer / lf(rdram, support::checked(routine, addr(LightStyle::duration(style, phase)), 4));
        float alpha = 0.0f;
        switch (phase) {
        case 1:
            // f falls during the phase, so the difference and with it the alpha rise; phase 3
            // multiplies f itself and so fades out.
            alpha = (image(rdram, C::fade_one) - f) * image(rdram, C::fade_in);
            break;
        case 2:
            alpha = 255.0f;
            break;
        case 3:
            alpha = f * image(rdram, C::fade_out);
            break;
        default:
            break;
        }
        // The fraction is cut off and the low byte kept: 127.5 gives 127 and the full phase gives
        // 255.
        const std::uint32_t a = mips::trunc_u_s(alpha, image(rdram, C::alpha_threshold)) & 0xFF;
        // The colour comes from a letter at a fixed place in the part's name, so "lamp0g" selects
        // the green record.
        switch (mips::lbu(rdram, support::checked(routine, mips::addu(name, LightListEntry::colour_letter), 1))) {
        case 'r':
            colour = addr(D::red);
            break;
        case 'g':
            colour = addr(D::green);
            break;
        case 'w':
            colour = addr(D::white);
            break;
        default:
            break;
        }
        // The colour records are shared by all lights of the same letter. The alpha must therefore
        // be written right before this light's quad call, or the quad would get another light's
        // alpha.
        mips::sb(rdram, colour + 3, a);
        std::uint32_t picture = HudQuad::keep_picture;
        // A dark light passes keep_picture instead of a picture number; the other phases look the
        // number up in the current texture index table.
        if (phase != 0) {
            const gpr indexes = support::checked(routine, mips::lw(rdram, addr(ParticleGlobals::effect_texture_indexes)), D::light_picture + 2);
            picture = mips::lhu(rdram, indexes + D::light_picture);
        }
        support::call(rdram, ctx, ovl0_func_800B58EC, {block + B::quad(k), picture, colour});
    }
}

// Knocks the sway of the object's view model according to a direction: x by whether it points
// ahead of or behind the object, y by whether it and the object's up vector lean to the same
// vertical side.
void ovl0_func_800B88C4(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl0_func_800B88C4";
    const gpr object = support::checked(routine, ctx->r[mips::a0], S::in_state(S::object_index) + 4);
    const gpr d = support::checked(routine, ctx->r[mips::a1], vec3::size);
    const std::uint32_t n = lo32(mips::lw(rdram, object + S::in_state(S::object_index)));
    const gpr record = state_record(routine, n);
    const gpr task = support::call(rdram, ctx, func_8003750C, {mips::lhu(rdram, record + S::craft_task)});
    // An object without a view model task has no sway to kick.
    if (lo32(task) == 0) return;
    const gpr block = block_of(rdram, routine, task);
    if (block == 0) return;
    const gpr forward = object + S::in_state(S::forward), up = object + S::in_state(S::up);
    float dot = 0.0f;
    for (int i = 0; i < 3; ++i) dot = dot + lf(rdram, d + vec3::component(i)) * lf(rdram, forward + vec3::component(i));
    float x = lf(rdram, block + B::sway);
    // A dot product of exactly 0 counts as behind. The result is not clamped here: an x past its
    // limit is left to the decay in later updates.
    x = dot > 0.0f ? x - image(rdram, C::kick_x_ahead) : x + image(rdram, C::kick_x_behind);
    sf(rdram, block + B::sway, x);
    const float dy = lf(rdram, d + vec3::y), uy = lf(rdram, up + vec3::y);
    float y = lf(rdram, block + B::sway + 4);
    // The same side means both y values above zero or both below. If either is 0 the kick goes
    // across, so a direction y of 1 with an up y of 0 lowers the sway.
    y = ((dy > 0.0f && uy > 0.0f) || (dy < 0.0f && uy < 0.0f)) ? y + image(rdram, C::kick_y_same)
                                                               : y - image(rdram, C::kick_y_across);
    sf(rdram, block + B::sway + 4, y);
}

// Copies the pass values of the last draw to the two addresses given, the a value to the first and
// the b value to the second.
void ovl0_func_800B89E8(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl0_func_800B89E8";
    mips::sw(rdram, support::checked(routine, ctx->r[mips::a0], 4), mips::lw(rdram, addr(D::pass_a)));
    mips::sw(rdram, support::checked(routine, ctx->r[mips::a1], 4), mips::lw(rdram, addr(D::pass_b)));
}

// Returns the published countdown in f0, so callers need neither the task nor its block.
void ovl0_func_800B8AF4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::set_fpr_s(ctx, 0, lf(rdram, addr(D::countdown)));
}

// Looks a part up by name in the current block's model. The result is 0 when no part has that
// name.
void ovl0_func_800B8B04(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl0_func_800B8B04";
    const gpr block = support::checked(routine, mips::lw(rdram, addr(D::current_block)), B::size);
    ctx->r[mips::v0] = support::call(rdram, ctx, func_80050D5C, {mips::lw(rdram, block + B::instance), ctx->r[mips::a0]});
}

// Copies out the current model's matrix as it now stands in the instance, with the scale and sway
// of the last update. The target needs room for all twelve words.
void ovl0_func_800B8B30(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl0_func_800B8B30";
    const gpr block = support::checked(routine, mips::lw(rdram, addr(D::current_block)), B::size);
    const gpr instance = support::checked(routine, mips::lw(rdram, block + B::instance), ModelInstance::matrix + mtx43::size);
    copy_words(rdram, support::checked(routine, ctx->r[mips::a0], mtx43::size), instance + ModelInstance::matrix, mtx43::size);
}
