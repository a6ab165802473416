// The scrolling-text scene: its set-up, its own frame loop until the closing
// fade has finished, the state machine that scrolls the text into the fog,
// moves the camera and flies the path objects, and its tear-down with the
// saved flag of the level's showing.
#include "assets/assets.h"
#include "assets/assets_shine.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "frame/frame_controllers.h"
#include "frontend/frontend.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "music/music.h"
#include "pictures/pictures.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/text_scene.h"
#include "saves/saves.h"
#include "sdk/sdk_format.h"
#include "sound/sound_api.h"
#include "text_scene/text_scene.h"
#include "text_scene/text_scene_support.h"
#include "texture_files/texture_files.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
namespace view_record = translated::records::view_record;
using support::call;
using support::float_gpr;
using support::image_float;
using support::load_float;
using support::store_float;

namespace {

using K = TextSceneData;
using V = TextSceneVariables;
using P = ScenePathObject;
using M = SceneModelSlot;

constexpr const char* scene_routine = "ovl1_func_800A8B80";

// The text block's own placing: literals of the routine.
constexpr float first_x = 0.6f, later_x = 0.2f, block_z = 4.2f, block_tilt = -72.0f, block_drop = -0.12f;
constexpr float effect_speed = 6.0f, fade_speed = 16.0f;
constexpr std::int32_t picture_x = -320, picture_start_y = 150;

// A field is a byte offset from vars, which lies in the scene routine's stack frame. Nothing is
// cached, so a value set by one step is seen by the next step of the same frame.
float var(std::uint8_t* rdram, gpr vars, std::uint32_t field) { return load_float(rdram, vars + field); }
void set_var(std::uint8_t* rdram, gpr vars, std::uint32_t field, float value) { store_float(rdram, vars + field, value); }
std::uint32_t byte(std::uint8_t* rdram, gpr vars, std::uint32_t field) { return lo32(mips::lbu(rdram, vars + field)); }
void set_byte(std::uint8_t* rdram, gpr vars, std::uint32_t field, std::uint32_t value) { mips::sb(rdram, vars + field, value); }
gpr word(std::uint8_t* rdram, std::uint32_t address) { return mips::lw(rdram, addr(address)); }

// The text block at (x, text_y, z), tilted back and lowered, at the head of
// the view's chain.
void place_text_block(std::uint8_t* rdram, RegisterContext* ctx, gpr vars, float x) {
    // The node is part of the scene's variables, so the view's chain points into the scene
    // routine's stack frame while the text is shown.
    const gpr node = vars + V::text_block;
    const gpr m = node + ModelNode::matrix;
    call(rdram, ctx, func_800180B0, {m, float_gpr(x), float_gpr(var(rdram, vars, V::text_y)), float_gpr(block_z)});
    call(rdram, ctx, func_80017EDC, {m, float_gpr(block_tilt)});
    call(rdram, ctx, func_80017E4C, {m, float_gpr(0.0f), float_gpr(block_drop), float_gpr(0.0f)});
    translated::text_scene::enter_node(rdram, scene_routine, node);
}

// Moves each path object on by one frame: its phase grows with the frame time, the clamped phase
// goes in as the place on its path, and its matrix is built from the scale, the three angles and
// the position.
void fly_path_objects(std::uint8_t* rdram, RegisterContext* ctx, gpr vars) {
    const float step = var(rdram, vars, V::frame_step);
    const gpr eye = vars + V::eye;
    store_float(rdram, eye, 0.0f);
    store_float(rdram, eye + 4, var(rdram, vars, V::camera_offset));
    store_float(rdram, eye + 8, 0.0f);
    const std::uint32_t count = translated::text_scene::path_count(rdram, scene_routine, byte(rdram, vars, V::level));
    const float scale = image_float(rdram, K::object_scale);
    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr r = addr(P::at(i));
        const gpr instance = support::checked(scene_routine, mips::lw(rdram, r + P::instance), ModelInstance::matrix + mtx43::size);
        // The stored phase is not clamped, only the copy in t. A negative phase works as a delay:
        // at -0.5 the object waits at t = 0 until enough time has been added.
        const float phase = load_float(rdram, r + P::phase) + step / image_float(rdram, K::phase_unit);
        store_float(rdram, r + P::phase, phase);
        // One object past phase_done is enough. The frame loop clears the flag every frame, but
        // the phase keeps growing, so the flag is set again on each later flight frame.
        if (phase > image_float(rdram, K::phase_done)) set_byte(rdram, vars, V::done, 1);
        float t = phase < 0.0f ? 0.0f : phase;
        if (t > image_float(rdram, K::phase_cap)) t = image_float(rdram, K::phase_cap);
        const gpr m = instance + ModelInstance::matrix;
        call(rdram, ctx, func_800180F0, {m, float_gpr(scale), float_gpr(scale), float_gpr(scale)});
        call(rdram, ctx, func_8005A480, {r + P::path, r + P::origin, r + P::position, r + P::angles},
             {float_gpr(image_float(rdram, K::path_fifth)), float_gpr(scale), float_gpr(t)});
        // Rotations do not commute, so the order matters: the third angle comes first here, then
        // the first and the second, while second_model_step takes them as first, second, third.
        call(rdram, ctx, func_80018014, {m, mips::lw(rdram, r + P::angles + 8)});
        call(rdram, ctx, func_80017EDC, {m, mips::lw(rdram, r + P::angles)});
        call(rdram, ctx, func_80017F78, {m, mips::lw(rdram, r + P::angles + 4)});
        // The shifted point is stored back into the record because func_8004F4F0 below gets the
        // position by address and has to see the same point as the matrix.
        store_float(rdram, r + P::position, load_float(rdram, r + P::position) + image_float(rdram, K::object_x));
        store_float(rdram, r + P::position + 4, load_float(rdram, r + P::position + 4) + image_float(rdram, K::object_y));
        call(rdram, ctx, func_80017E4C,
             {m, mips::lw(rdram, r + P::position), mips::lw(rdram, r + P::position + 4), mips::lw(rdram, r + P::position + 8)});
        const gpr model = support::checked(scene_routine, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::radius_scale + 4);
        const float radius = scale * load_float(rdram, model + ModelRecord::radius_scale);
        call(rdram, ctx, func_8004F4F0, {addr(TextScene::view), instance, r + P::position, float_gpr(radius)});
        call(rdram, ctx, func_8004B780, {mips::lw(rdram, r + P::effect), eye, float_gpr(effect_speed)});
    }
}

}  // namespace

namespace translated::text_scene {

// Pushes a node onto the front of a doubly linked chain. Both its links are overwritten, so a node
// from an earlier frame can be entered again once the root has been cleared. Entering the present
// head a second time would make its next link point to itself, and a walk along the chain would
// not end.
void enter_node(std::uint8_t* rdram, const char* routine, gpr node) {
    const gpr view = addr(TextScene::view);
    const gpr head = mips::lw(rdram, view + view_record::root);
    support::checked(routine, node, ModelNode::previous + 4);
    mips::sw(rdram, node + ModelNode::next, head);
    // An empty chain has a zero root, so there is no old head whose back link needs setting.
    if (head != 0) mips::sw(rdram, support::checked(routine, head, ModelNode::previous + 4) + ModelNode::previous, node);
    mips::sw(rdram, node + ModelNode::previous, 0);
    mips::sw(rdram, view + view_record::root, node);
}

// Runs one state per frame. The switch works on the local copy, so a state written inside a case
// takes effect on the next frame; only the first frame's placing goes straight on into showing.
// The states move forward and do not return.
void state_step(std::uint8_t* rdram, RegisterContext* ctx, gpr vars) {
    const float step = var(rdram, vars, V::frame_step);
    std::uint32_t state = byte(rdram, vars, V::state);
    bool placed = false;
    if (state == V::first_frame) {
        place_text_block(rdram, ctx, vars, first_x);
        placed = true;
        state = V::showing;
        set_byte(rdram, vars, V::state, state);
    }
    switch (state) {
    case V::showing: {
        const float timer = var(rdram, vars, V::state_1_timer) + step * image_float(rdram, K::state_1_rate);
        set_var(rdram, vars, V::state_1_timer, timer);
        // Hiding the model acts in this same frame, since second_model_step runs after this step
        // and then starts its release count. The new fog values also apply at once, as the loop
        // passes them on after both steps.
        if (timer > image_float(rdram, K::state_1_end)) {
            set_byte(rdram, vars, V::show_model_1, 0);
            set_byte(rdram, vars, V::state, V::scrolling);
            set_var(rdram, vars, V::fog_near, image_float(rdram, K::state_2_fog_near));
            set_var(rdram, vars, V::fog_range, image_float(rdram, K::state_2_fog_range));
        }
        // The block goes into the chain once a frame: the first frame's
        // placing stands even if the timer has already run past.
        if (timer > image_float(rdram, K::text_moves) && !placed) {
            // The move is scaled by the frame time, so two steps of 1 carry the text as far as one
            // step of 2. The next state has its own divisor.
            const float y = var(rdram, vars, V::text_y) -
                            var(rdram, vars, V::scroll_speed) * step / image_float(rdram, K::state_1_scroll);
            set_var(rdram, vars, V::text_y, y);
            place_text_block(rdram, ctx, vars, later_x);
        }
        break;
    }
    case V::scrolling: {
        set_var(rdram, vars, V::text_y,
                var(rdram, vars, V::text_y) - var(rdram, vars, V::scroll_speed) * step / image_float(rdram, K::state_2_scroll));
        // The elapsed time counts from the start of the frame loop, not from the entry into this
        // state.
        if (var(rdram, vars, V::elapsed) > image_float(rdram, K::fog_closes)) {
            const float range = var(rdram, vars, V::fog_range) + step * image_float(rdram, K::fog_rate);
            set_var(rdram, vars, V::fog_range, range);
            // Breaking out here skips the placing below, so the text is already absent from the
            // frame in which the fog has closed.
            if (range >= image_float(rdram, K::fog_closed)) {
                set_byte(rdram, vars, V::state, V::camera_move);
                break;
            }
        }
        place_text_block(rdram, ctx, vars, later_x);
        break;
    }
    case V::camera_move: {
        float progress = var(rdram, vars, V::camera_progress) + step * image_float(rdram, K::camera_rate);
        if (progress > image_float(rdram, K::camera_cap)) progress = image_float(rdram, K::camera_cap);
        set_var(rdram, vars, V::camera_progress, progress);
        const float offset = image_float(rdram, K::camera_height) * support::call_float(rdram, ctx, func_8005AD34, progress);
        // The first drawing pass of this frame has already run, so it picks up the new offset on
        // the next frame.
        set_var(rdram, vars, V::camera_offset, offset);
        float y = image_float(rdram, K::picture_y);
        // The picture rests at picture_y until the offset passes picture_moves, then follows it in
        // a straight line: at picture_moves plus half of picture_span, its y is lower by half of
        // picture_travel.
        if (offset > image_float(rdram, K::picture_moves)) {
            y = image_float(rdram, K::picture_y) -
                image_float(rdram, K::picture_travel) * (offset - image_float(rdram, K::picture_moves)) /
                    image_float(rdram, K::picture_span);
        }
        // The value is cut toward zero and its low 16 bits are read as signed: -12.7 becomes -12,
        // held as 0xFFF4.
        const std::int16_t y16 = static_cast<std::int16_t>(mips::trunc_w_s(y) & 0xFFFF);
        call(rdram, ctx, ovl1_func_800A4E04, {mips::lw(rdram, vars + V::picture), mips::sx32(static_cast<std::uint32_t>(picture_x)), y16});
        // The cap assigns its value outright, which lets an exact comparison hold when camera_end
        // is that same number. A running sum alone would usually step past it.
        if (progress == image_float(rdram, K::camera_end)) {
            call(rdram, ctx, ovl1_func_800AAAE8, {vars + V::text_block});
            set_var(rdram, vars, V::fog_range, image_float(rdram, K::state_4_fog_range));
            set_var(rdram, vars, V::fog_near, image_float(rdram, K::state_4_fog_near));
            set_byte(rdram, vars, V::state, V::flight);
        }
        break;
    }
    case V::flight: {
        const float timer = var(rdram, vars, V::state_4_timer) + step;
        set_var(rdram, vars, V::state_4_timer, timer);
        // The timer stays past sound_time in all later frames, so the flag is what keeps the sound
        // from starting again.
        if (timer > image_float(rdram, K::sound_time) && byte(rdram, vars, V::sound_started) == 0) {
            call(rdram, ctx, func_8008DB88, {V::flight_sound, V::flight_sound_volume, V::flight_sound_pan});
            set_byte(rdram, vars, V::sound_started, 1);
        }
        fly_path_objects(rdram, ctx, vars);
        break;
    }
    default:
        break;
    }
}

// While the model is shown, its matrix is built from the slot's scale, angles and position. Once
// state_step has cleared show_model_1, each call counts one frame: the fourth releases the
// instance and the eighth updates the picture's sprite in the first draw list.
void second_model_step(std::uint8_t* rdram, RegisterContext* ctx, gpr vars) {
    const gpr slot = addr(M::second);
    if (byte(rdram, vars, V::show_model_1) == 1) {
        const gpr instance = support::checked(scene_routine, mips::lw(rdram, slot + M::instance), ModelInstance::matrix + mtx43::size);
        // The state's timer doubles as the model's third coordinate, so state_step must have
        // advanced it earlier in the frame.
        store_float(rdram, slot + M::position + 8, var(rdram, vars, V::state_1_timer));
        const float k = image_float(rdram, K::model_1_scale);
        const gpr m = instance + ModelInstance::matrix;
        const auto f = [&](std::uint32_t field) { return load_float(rdram, slot + field); };
        call(rdram, ctx, func_800180F0,
             {m, float_gpr(f(M::scale) * k), float_gpr(f(M::scale + 4) * k), float_gpr(f(M::scale + 8) * k)});
        call(rdram, ctx, func_80017EDC, {m, mips::lw(rdram, slot + M::angles)});
        call(rdram, ctx, func_80017F78, {m, mips::lw(rdram, slot + M::angles + 4)});
        call(rdram, ctx, func_80018014, {m, mips::lw(rdram, slot + M::angles + 8)});
        // Only the third coordinate is multiplied by k. With k = 0.5 and a position of (2, 3, 10),
        // the move is (2, 3, 5).
        call(rdram, ctx, func_80017E4C,
             {m, mips::lw(rdram, slot + M::position), mips::lw(rdram, slot + M::position + 4), float_gpr(k * f(M::position + 8))});
        enter_node(rdram, scene_routine, instance + ModelInstance::parts);
        return;
    }
    std::uint32_t count = lo32(mips::lw(rdram, vars + V::release_count));
    // Counting from 0, the first three hidden frames leave 1, 2 and 3; the next one lands here.
    // Clearing the slot afterwards leaves no pointer to the released instance.
    if (count == 3) {
        count = 4;
        call(rdram, ctx, func_8004F000, {mips::lw(rdram, slot + M::instance)});
        mips::sw(rdram, slot + M::instance, 0);
    } else {
        ++count;
    }
    mips::sw(rdram, vars + V::release_count, count);
    // The count goes on past 8, so the equality lets this run once. The sprite is asked for again
    // because the variables keep the picture but not its sprite.
    if (count == 8) {
        const gpr sprite = call(rdram, ctx, ovl1_func_800A4E38, {mips::lw(rdram, vars + V::picture)});
        call(rdram, ctx, func_800590CC, {word(rdram, TextScene::first_draw_list), sprite, 1});
    }
}

// Reads the skip buttons, lets ovl1_func_800A52BC report whether the fade is over, and starts the
// fade after a skip or at the end of the flight. True comes only from that report, so frames go on
// being drawn while the fade lasts.
bool frame_end(std::uint8_t* rdram, RegisterContext* ctx, gpr vars) {
    const std::uint32_t level = byte(rdram, vars, V::level);
    const gpr view = addr(TextScene::view);
    bool skip = false;
    // The buttons count only if this answers nonzero for level + 1, the same number that the
    // tear-down hands to func_80062DEC; level 0 is 1 there.
    if (call(rdram, ctx, func_8006385C, {(level + 1) & 0xFF}) != 0) {
        skip = (lo32(call(rdram, ctx, func_8006EAA0, {byte(rdram, vars, V::controller)})) & V::skip_buttons) != 0;
    }
    const gpr step = float_gpr(var(rdram, vars, V::frame_step));
    if (call(rdram, ctx, ovl1_func_800A52BC, {word(rdram, TextScene::second_draw_list), view, step}) != 0) return true;
    if (!skip && byte(rdram, vars, V::done) == 0) return false;
    // The reason for closing can hold over many frames. A nonzero answer here keeps the music,
    // sound and fade calls below from being repeated.
    if (call(rdram, ctx, ovl1_func_800A53B8, {}) != 0) return false;
    call(rdram, ctx, func_8007DF44, {0, 300, word(rdram, TextScene::music_handle), 1});
    call(rdram, ctx, func_8008D91C, {0, 300, 254});
    call(rdram, ctx, ovl1_func_800A519C, {word(rdram, TextScene::second_draw_list), view, float_gpr(fade_speed)});
    return false;
}

}  // namespace translated::text_scene

[[gnu::noinline]] void ovl1_func_800A8B80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(scene_routine);
    using namespace translated::text_scene;
    // Only the low byte of each argument counts, so 0x101 is taken as 1. The level is checked
    // before it is used for any per-level data.
    const std::uint32_t controller = lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t level = checked_level(scene_routine, lo32(ctx->r[mips::a1]) & 0xFF);
    constexpr std::int32_t vars_slot = 0x28;
    constexpr std::int32_t ra_slot = vars_slot + static_cast<std::int32_t>(V::size) + 4;
    // The return address lies past the end of the variables, and the frame is rounded up to a
    // multiple of 8: a return slot at 0x9C gives 0xA0, one at 0xA0 gives 0xA8.
    support::Frame frame(rdram, ctx, (ra_slot + 4 + 7) & ~7, ra_slot);
    const gpr vars = frame.slot(vars_slot);
    const gpr view = addr(TextScene::view);

    // Set-up.
    call(rdram, ctx, ovl1_func_800A95C8, {});
    if (!translated::sdk::format_bounded(rdram, ctx, scene_routine, vars + V::name, V::name_room, addr(K::picture_format), level, false))
        support::stop(scene_routine, "the picture's name does not fit its buffer, level", level);
    const gpr picture = call(rdram, ctx, ovl1_func_800A4C2C, {vars + V::name, 2, 64, 32}, {0, word(rdram, main_job_id)});
    set_byte(rdram, vars, V::controller, controller);
    set_byte(rdram, vars, V::level, level);
    set_byte(rdram, vars, V::show_model_1, 1);
    set_byte(rdram, vars, V::state, V::first_frame);
    set_byte(rdram, vars, V::sound_started, 0);
    set_byte(rdram, vars, V::done, 0);
    mips::sw(rdram, vars + V::release_count, 0);
    mips::sw(rdram, vars + V::picture, picture);
    set_var(rdram, vars, V::text_y, image_float(rdram, K::text_y));
    set_var(rdram, vars, V::fog_range, image_float(rdram, K::fog_range));
    set_var(rdram, vars, V::fog_near, image_float(rdram, K::fog_near));
    set_var(rdram, vars, V::state_1_timer, image_float(rdram, K::state_1_timer));
    for (std::uint32_t f : {V::camera_offset, V::camera_progress, V::elapsed, V::state_4_timer}) set_var(rdram, vars, f, 0.0f);
    call(rdram, ctx, ovl1_func_800A4E04, {picture, mips::sx32(static_cast<std::uint32_t>(picture_x)), picture_start_y});
    const gpr sprite = call(rdram, ctx, ovl1_func_800A4E38, {picture});
    call(rdram, ctx, func_80058CC0, {word(rdram, TextScene::first_draw_list), sprite, 10});
    call(rdram, ctx, func_8004DBE0, {});
    call(rdram, ctx, func_8004DCEC, {addr(K::scene_asset), 0, 0, 0});
    call(rdram, ctx, ovl1_func_800AA928, {level});
    call(rdram, ctx, ovl1_func_800AA570, {level});
    call(rdram, ctx, ovl1_func_800A9D48, {level});
    call(rdram, ctx, func_8004C218, {4});
    call(rdram, ctx, func_8004BBF8, {addr(K::effect_picture)});
    call(rdram, ctx, ovl1_func_800A96A4, {level, vars + V::text_block});
    // The result is left in floating-point register 0 and must be read before another call can
    // overwrite it.
    const float advance = mips::fpr_s(ctx, 0);
    set_var(rdram, vars, V::scroll_speed, image_float(rdram, K::scroll_scale) * (advance / image_float(rdram, K::advance_unit)));

    // The frame loop, until the closing fade has finished.
    for (;;) {
        call(rdram, ctx, ovl1_func_800BD404, {});
        const float step = mips::fpr_s(ctx, 0);
        set_var(rdram, vars, V::frame_step, step);
        call(rdram, ctx, func_80003724, {});
        call(rdram, ctx, func_8006E830, {});
        set_byte(rdram, vars, V::done, 0);
        call(rdram, ctx, func_8001277C, {});
        call(rdram, ctx, func_800097C4, {});
        set_var(rdram, vars, V::elapsed, var(rdram, vars, V::elapsed) + step);

        // Each of the two drawing passes starts from an empty chain, which drops the nodes linked
        // for the pass before it.
        mips::sw(rdram, view + view_record::root, 0);
        mips::sw(rdram, view + view_record::selector1_objects, call(rdram, ctx, func_80058EA8, {word(rdram, TextScene::first_draw_list)}));
        mips::set_fpr_s(ctx, 12, var(rdram, vars, V::camera_offset));
        ovl1_func_800AAC60(rdram, ctx);
        mips::set_fpr_s(ctx, 12, step);
        mips::set_fpr_s(ctx, 14, var(rdram, vars, V::camera_offset));
        // Under the MIPS o32 convention the two floats also take up the first two argument
        // positions, so the level goes into the third, a2.
        ctx->r[mips::a2] = level;
        ovl1_func_800AA278(rdram, ctx);
        const gpr first = support::checked(scene_routine, word(rdram, M::first + M::instance), ModelInstance::parts + ModelNode::size);
        enter_node(rdram, scene_routine, first + ModelInstance::parts);
        call(rdram, ctx, func_800129B4, {1});
        call(rdram, ctx, func_80011394, {view});
        call(rdram, ctx, func_800127AC, {});

        mips::sw(rdram, view + view_record::root, 0);
        mips::sw(rdram, view + view_record::selector1_objects, call(rdram, ctx, func_80058EA8, {word(rdram, TextScene::second_draw_list)}));
        // This must come before second_model_step, which reads the timer and the show flag that it
        // may change, and before the fog call, which reads both fog values.
        state_step(rdram, ctx, vars);
        second_model_step(rdram, ctx, vars);

        call(rdram, ctx, func_80012930, {0, 0, 0, float_gpr(var(rdram, vars, V::fog_near))}, {float_gpr(var(rdram, vars, V::fog_range))});
        call(rdram, ctx, func_800129B4, {0});
        call(rdram, ctx, func_80011394, {view});
        call(rdram, ctx, func_80009E3C, {});
        call(rdram, ctx, func_8000A3A8, {});

        if (frame_end(rdram, ctx, vars)) break;
    }

    call(rdram, ctx, func_8008DA98, {});
    // Any answer other than 1 keeps the scene waiting here, so the releases below do not begin
    // earlier.
    while (call(rdram, ctx, func_8008DAE0, {}) != 1) {
    }
    call(rdram, ctx, func_8000A2A4, {});
    call(rdram, ctx, ovl1_func_800A53C8, {word(rdram, TextScene::second_draw_list), view});
    call(rdram, ctx, ovl1_func_800A4DF0, {picture});

    call(rdram, ctx, ovl1_func_800AACD8, {level});
    call(rdram, ctx, ovl1_func_800AAB90, {level});
    call(rdram, ctx, ovl1_func_800AAB24, {vars + V::text_block});
    call(rdram, ctx, ovl1_func_800AAA9C, {});
    // This is reached after a skip as well as after a full showing, since both leave the loop
    // through the fade.
    call(rdram, ctx, func_80062DEC, {(level + 1) & 0xFF});
}
