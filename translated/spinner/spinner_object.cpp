// The spinner object's handler: its creation with two models, the named
// parts and their attached children, lists by side, the looping sound and
// the body record (or, in a cutscene, seven parts already thrown off); its
// end; the update that spins the parts and runs the collapse; the hits that
// wear the eight parts down; the two pieces' impact reports and the bursts
// they cause; and its drawing.
#include <cmath>
#include <cstdio>

#include "assets/assets.h"
#include "assets/rest_pose.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "effects/effects.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "mission_objects/mission_objects.h"
#include "records/assets.h"
#include "records/collision.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/spinner.h"
#include "sdk/sdk_format.h"
#include "sound/sound_positional.h"
#include "spinner/spinner.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;

namespace {

// Runs one spinner from messages sent to its task. func_8006C620 picks the step by message;
// creation fills a SpinnerBlock and stores its address in the task record, and the other steps
// work on that block. A hit lowers a part's strength, the eighth part lost starts the collapse,
// and the collapse throws off two pieces whose handles are kept in the block. When a piece reports
// its impact the point is just noted; the next update turns it into a burst through func_8006D96C,
// and after two bursts the object ends itself. Drawing rebuilds the moving parts from their rest
// poses with the angles and collapse progress that update left behind.
constexpr const char* handler_name = "func_8006C620";
using B = SpinnerBlock;
using K = SpinnerData;
using P = LevelObjectRecord;
using A = DetachedPartArgs;
using N = ModelTreeNode;

// The handler's frame and the addresses in it its callees get.
constexpr std::int32_t frame_size = 280, frame_ra = 0x114;
// cutscene_args and scale_slot share offset 0x38. Creation uses the first and drawing the second,
// and one message runs one of the two, so they are not live together.
constexpr std::uint32_t name_slot = 0x28, cutscene_args = 0x38, hit_args = 0x48, short_name_slot = 0x68,
                        formatted_slot = 0x70, part_point = 0x80, hit_name_slot = 0xB0, hit_index_slot = 0xB8,
                        counts_slot = 0xBC, scale_slot = 0x38;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float k(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
// Callees take some floats as raw bits in integer registers. That is why a float in memory can
// also be passed with lw, as draw() does with its angles: both forms give the same word.
gpr fb(float v) { return support::float_gpr(v); }

bool in_cutscene(std::uint8_t* rdram) { return mips::lbu(rdram, mips::addr(game_cutscene_active)) != 0; }

void end_handle(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t handle) {
    support::call(rdram, ctx, func_80036144, {handle});
}
void end_self(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    end_handle(rdram, ctx, mips::lhu(rdram, record + GameTaskRecord::own));
}
// Returns the membership as a 16-bit handle, so that it can be stored in a halfword and compared
// with no_task. The list argument is the address of the halfword holding the list's handle, not
// the handle.
std::uint32_t join(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t list, gpr record) {
    return mips::lo32(support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, mips::addr(list)), record})) & 0xFFFF;
}
// x mod w by the game's remainder routine.
float wrap(std::uint8_t* rdram, RegisterContext* ctx, float x, float w) {
    // The o32 calling convention passes the first two float arguments in f12 and f14 and returns a
    // float in f0.
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, w);
    func_80017DC0(rdram, ctx);
    return mips::fpr_s(ctx, 0);
}

// The reference part's point and directions; the second direction points
// the other way for the second model's frame.
void refresh_reference(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    support::call(rdram, ctx, func_8004FBC4, {mips::lw(rdram, D + B::instance), mips::addr(K::reference_part_name), 0, D + B::reference},
                  {fb(0.0f), fb(0.0f)});
    // The direction is negated in place, so this loop has to run exactly once for each fill by the
    // call above; a second pass would turn it back.
    for (std::uint32_t c = 0; c < 12; c += 4) sf(rdram, D + B::reference_second + c, -lf(rdram, D + B::reference_second + c));
}

void sound_at(std::uint8_t* rdram, RegisterContext* ctx, gpr D, float loud, float rolloff, std::uint32_t number,
              std::uint32_t volume, std::uint32_t range) {
    support::call(rdram, ctx, func_800864BC, {0, D, D + B::velocity, fb(loud)}, {fb(rolloff), 0, number, volume, range});
}

// Can be called again without harm: the flag is cleared at the first call, so when the collapse
// has stopped the sound, end() finds nothing to stop.
void stop_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    if (mips::lbu(rdram, D + B::sound_playing) != 1) return;
    mips::sb(rdram, D + B::sound_playing, 0);
    support::call(rdram, ctx, func_800868BC, {D + B::sound});
}

// ---- creation ----

// The cutscene's set-up: parts 1 to 7 already thrown off, so that one
// shot brings the collapse.
void cutscene_parts(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, const support::Frame& frame) {
    const gpr args = frame.slot(cutscene_args), formatted = frame.slot(formatted_slot);
    for (std::uint32_t i = 0; i < K::cutscene_parts; ++i) {
        // A strength of -1 counts as worn out, so hit() passes over the part and draw() does not
        // rebuild its matrix.
        mips::sw(rdram, D + B::strength(i), static_cast<gpr>(-1));
        support::call(rdram, ctx, func_8006E5E4, {args});
        mips::sb(rdram, args + A::short_name, 'c');
        mips::sb(rdram, args + A::short_name + 1, 'b');
        // Builds the short names "cb1" up to "cb7", the same form that destroy() makes from a hit
        // part's longer name.
        mips::sb(rdram, args + A::short_name + 2, static_cast<std::uint8_t>('1' + i));
        mips::sb(rdram, args + A::short_name + 3, 0);
        sf(rdram, args + A::timer, 0.0f);
        support::call(rdram, ctx, sprintf_vantor, {formatted, mips::addr(K::piece_name_format), i + 1});
        support::call(rdram, ctx, func_8006E718, {args, record, formatted});
        end_handle(rdram, ctx, mips::lhu(rdram, D + B::child(i)));
        // Cleared once the child is ended, so that its handle is not ended a second time later.
        mips::sh(rdram, D + B::child(i), no_task);
    }
    mips::sw(rdram, D + B::cutscene_set_up, 1);
    // With seven parts counted as gone, the next destroy() makes 7 + 1 = 8, equals part_count and
    // starts the collapse.
    mips::sh(rdram, D + B::destroyed, K::cutscene_parts);
}

// Fills the block in an order that lets creation stop half way: the block is stored in the task
// first, then the fields that end() tests are cleared, and then the models are made. Each early
// return asks for the task's end or follows a failed body set-up.
void create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr argument, const support::Frame& frame) {
    const gpr D = support::call(rdram, ctx, func_800020C0, {B::size, 0});
    if (!support::allocated(handler_name, D, B::size)) {
        end_self(rdram, ctx, record);
        return;
    }
    const gpr placement = support::checked(handler_name, argument, P::spinner_record_size);
    // Stored before any model is made, so that an end message can find the block and release what
    // it holds.
    mips::sw(rdram, record + GameTaskRecord::data, D);
    mips::sh(rdram, record + GameTaskRecord::flags, mips::lhu(rdram, record + GameTaskRecord::flags) | K::block_flags);
    mips::sw(rdram, D + B::placement, placement);
    // What the end releases, none yet, so that an end before the creation
    // is complete releases only what was made.
    const bool cutscene = in_cutscene(rdram);
    mips::sw(rdram, D + B::instance, 0);
    mips::sw(rdram, D + B::second_instance, 0);
    if (!cutscene) mips::sw(rdram, D + B::mission_object, 0);
    mips::sb(rdram, D + B::sound_playing, 0);
    // update() and draw() compare this byte with no_lights before they touch the lights, so it
    // needs a value before the lights are made at the end of creation.
    mips::sb(rdram, D + B::lights, B::no_lights);

    const gpr instance = support::call(rdram, ctx, func_8004E714, {mips::lw(rdram, placement + P::model_name)});
    mips::sw(rdram, D + B::instance, instance);
    // The second model is requested just when the first exists. If the first fails, second is 0 as
    // well, and the message below names the main model.
    const gpr second = instance != 0 ? support::call(rdram, ctx, func_8004E714, {mips::addr(K::second_model_name)}) : 0;
    mips::sw(rdram, D + B::second_instance, second);
    if (instance == 0 || second == 0) {
        std::printf("[aesk] %s: no instance of the spinner's %s model; the object ends\n", handler_name,
                    instance == 0 ? "main" : "second");
        std::fflush(stdout);
        end_self(rdram, ctx, record);
        return;
    }
    support::call(rdram, ctx, func_80050DC0, {second, 0, 0x10000, 0});

    for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, D + B::position + c, mips::lw(rdram, placement + P::x + c));
    support::call(rdram, ctx, func_800515D8,
                  {D, mips::lw(rdram, placement + P::angles), mips::lw(rdram, placement + P::angles + 4),
                   mips::lw(rdram, placement + P::angles + 8)});
    for (std::uint32_t c = 0; c < 12; c += 4) sf(rdram, D + B::velocity + c, 0.0f);

    const gpr model = support::checked(handler_name, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::size);
    // Brings models of different extent to a common size: an extent equal to the reference gives
    // 1, one twice as large gives 0.5.
    const float f = k(rdram, K::scale_reference) / lf(rdram, model + ModelRecord::extent);
    // The block keeps just the first of the three scales, and drawing and effects use that one,
    // while the matrix below takes all three.
    sf(rdram, D + B::scale, lf(rdram, placement + P::scale) * f);
    const gpr M = instance + ModelInstance::matrix;
    support::call(rdram, ctx, func_800180F0,
                  {M, fb(lf(rdram, placement + P::scale) * f), fb(lf(rdram, placement + P::scale + 4) * f),
                   fb(lf(rdram, placement + P::scale + 8) * f)});
    // The three angles follow the scale, and the position comes last. Matrix products depend on
    // their order, so moving one of these calls would change where and how the model stands.
    support::call(rdram, ctx, func_80017EDC, {M, mips::lw(rdram, placement + P::angles)});
    support::call(rdram, ctx, func_80017F78, {M, mips::lw(rdram, placement + P::angles + 4)});
    support::call(rdram, ctx, func_80018014, {M, mips::lw(rdram, placement + P::angles + 8)});
    support::call(rdram, ctx, func_80017E4C,
                  {M, mips::lw(rdram, D + B::position), mips::lw(rdram, D + B::position + 4), mips::lw(rdram, D + B::position + 8)});
    mips::sw(rdram, record + GameTaskRecord::object, D);
    mips::sw(rdram, record + GameTaskRecord::instance, instance);

    const std::pair<std::uint32_t, std::uint32_t> named[] = {
        {K::part_a_name, B::node_a}, {K::part_b_name, B::node_b}, {K::part_c_name, B::node_c}};
    const std::uint32_t rests[] = {B::rest_a, B::rest_b, B::rest_c};
    for (std::uint32_t j = 0; j < 3; ++j) {
        // Each lookup gives the part's node and also has its rest pose put in the block. rebuild()
        // needs both, since it starts again from the rest pose.
        mips::sw(rdram, D + named[j].second,
                 support::call(rdram, ctx, func_80050C98, {instance, mips::addr(named[j].first), D + rests[j]}));
    }
    const gpr name = frame.slot(name_slot);
    // The template is copied into the frame because the loop below counts its digit up in place,
    // which must not alter the image's own copy.
    for (std::uint32_t c = 0; c < K::part_name_size; ++c) mips::sb(rdram, name + c, mips::lbu(rdram, mips::addr(K::part_name_template + c)));
    for (std::uint32_t i = 0; i < B::part_count; ++i) {
        mips::sw(rdram, D + B::part(i), support::call(rdram, ctx, func_80050C98, {instance, name, D + B::part_rest(i)}));
        // Moves to the next part's name by raising one character. Eight parts stay within a single
        // digit, and part_of() looks for the digit at this same index.
        mips::sb(rdram, name + K::part_digit, mips::lbu(rdram, name + K::part_digit) + 1);
    }
    for (std::uint32_t c = 0; c < K::child_name_size; ++c) mips::sb(rdram, name + c, mips::lbu(rdram, mips::addr(K::child_name_template + c)));
    for (std::uint32_t i = 0; i < B::part_count; ++i) {
        const gpr h = support::call(rdram, ctx, func_80036DE4, {mips::lhu(rdram, record + GameTaskRecord::own), name, 0});
        mips::sh(rdram, D + B::child(i), mips::lo32(h) & 0xFFFF);
        mips::sb(rdram, name + K::child_digit, mips::lbu(rdram, name + K::child_digit) + 1);
    }
    refresh_reference(rdram, ctx, D);
    const float s = lf(rdram, D + B::scale);
    // The two sideways scales follow the model's own scale, but the upward one does not, so a
    // larger spinner gets a wider second model and not a taller one.
    sf(rdram, D + B::second_scale, s * k(rdram, K::second_scale_across));
    sf(rdram, D + B::second_scale + 4, k(rdram, K::second_scale_up));
    sf(rdram, D + B::second_scale + 8, s * k(rdram, K::second_scale_across));

    const std::uint32_t side = mips::lo32(mips::lw(rdram, placement + P::spinner_side));
    mips::sh(rdram, D + B::target_membership, join(rdram, ctx, side == 1 ? K::target_list_side1 : K::target_list_other, record));
    // no_task marks a spinner that was not put in the optional list, and collapse() tests for it
    // before leaving that list.
    mips::sh(rdram, D + B::optional_membership,
             mips::lw(rdram, placement + P::spinner_optional) != 0
                 ? join(rdram, ctx, side == 1 ? K::optional_list_side1 : K::optional_list_other, record)
                 : no_task);
    mips::sh(rdram, D + B::group_membership, join(rdram, ctx, K::group_list, record));
    // Sides 0 and 1 pick their own list, and another value, such as 5 or 0xFFFFFFFF, picks entry
    // 2, so the index stays within 0 to 2.
    mips::sh(rdram, D + B::side_membership, join(rdram, ctx, K::side_lists[side == 1 ? 1 : side == 0 ? 0 : 2], record));

    // Clears the halfwords from pieces up to the impact points. draw() sends a message to a piece
    // handle that is not no_task, so leftover memory here would be taken for a task.
    for (std::uint32_t o = B::pieces; o < B::impact_points; o += 2) mips::sh(rdram, D + o, no_task);
    mips::sb(rdram, D + B::sound_playing, 1);
    sf(rdram, D + B::draw_radius, lf(rdram, model + ModelRecord::radius_scale) * s);
    // The bound is inclusive, so collapse itself is zeroed too. draw() reads it from the first
    // frame on, as the rise of one part and the shrinking of the second model.
    for (std::uint32_t o = B::angle_b; o <= B::collapse; o += 4) sf(rdram, D + o, 0.0f);
    mips::sb(rdram, D + B::impacts, 0);
    mips::sh(rdram, D + B::destroyed, 0);
    mips::sw(rdram, D + B::out_of_range, 0);
    support::call(rdram, ctx, func_800866C0, {D + B::sound, D, D + B::velocity, fb(14.0f)},
                  {fb(k(rdram, K::sound_parameter)), 7, K::sound_number, 1, 127, 60});

    if (cutscene) {
        // No body is made in a cutscene, so its set-up callback does not run and the state has to
        // be set here.
        mips::sb(rdram, D + B::state, B::intact);
        // Must come after the children are looked up and destroyed is zeroed, since
        // cutscene_parts() ends those children and sets that count to 7.
        if (mips::lbu(rdram, mips::addr(game_cutscene_after_mission)) != 0) cutscene_parts(rdram, ctx, record, D, frame);
    } else if (!translated::mission_objects::create_handler_block(rdram, ctx, handler_name, D + B::mission_object, 0, record,
                                                                   K::set_up_callback, 0)) {
        return;
    }
    support::call(rdram, ctx, func_80065E08, {D + B::lights, instance});
}

// Copes with a block that is only partly filled: the sound flag, the body and both model instances
// are each tested before they are released.
void end(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    stop_sound(rdram, ctx, D);
    const gpr body = mips::lw(rdram, D + B::mission_object);
    if (!in_cutscene(rdram) && body != 0) {
        const gpr placement = mips::lw(rdram, D + B::placement);
        support::call(rdram, ctx, ovl0_func_800E3968,
                      {body, mips::lbu(rdram, D + B::state) == B::collapsing ? 1u : 0u, placement, 0},
                      {placement + P::destroy_effects});
        // Takes the address of the block's field, unlike the call above, which takes the body
        // stored in it.
        support::call(rdram, ctx, ovl0_func_800DE144, {D + B::mission_object});
    }
    const gpr instance = mips::lw(rdram, D + B::instance);
    if (instance != 0) {
        // The lights go before the instance, because their release still needs it.
        support::call(rdram, ctx, func_800675F8, {D + B::lights, instance});
        support::call(rdram, ctx, func_8004F000, {instance});
    }
    // The second model is the spinner's own too: without this every
    // spinner would keep an instance for good.
    const gpr second = mips::lw(rdram, D + B::second_instance);
    if (second != 0) support::call(rdram, ctx, func_8004F000, {second});
}

// ---- update ----

// v0 false when the object ended itself.
bool update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr argument) {
    support::call(rdram, ctx, func_8006AE84, {record, task_msg_step, argument});
    const float dt = lf(rdram, support::checked(handler_name, argument, 4));
    const gpr placement = support::checked(handler_name, mips::lw(rdram, D + B::placement), P::spinner_record_size);
    const float rate = dt * lf(rdram, placement + P::spinner_spin_rate);
    const std::uint8_t state = mips::lbu(rdram, D + B::state);
    if (state == B::intact) {
        // One step turns the first part by r, the second by -r and the eight small parts by 2r, so
        // with r = 0.1 they move by 0.1, -0.1 and 0.2.
        const float r = k(rdram, K::spin_rate) * rate;
        const float w = k(rdram, K::spin_wrap);
        // Taking the remainder keeps the angle from growing for as long as the object lives, which
        // would cost float precision.
        sf(rdram, D + B::angle_a, wrap(rdram, ctx, lf(rdram, D + B::angle_a) + r, w));
        sf(rdram, D + B::angle_b, wrap(rdram, ctx, lf(rdram, D + B::angle_b) - r, w));
        sf(rdram, D + B::angle_parts, wrap(rdram, ctx, lf(rdram, D + B::angle_parts) + 2.0f * r, w));
    } else if (state == B::collapsing) {
        const float E = k(rdram, K::collapse_duration);
        float t = lf(rdram, D + B::collapse_time) + dt / k(rdram, K::collapse_rate);
        // The time is held at the duration, so a long step cannot push the collapse past its end.
        if (t > E) t = E;
        sf(rdram, D + B::collapse_time, t);
        sf(rdram, D + B::collapse, support::call_float(rdram, ctx, func_8005AD34, t));
        // The spin fades as the collapse proceeds: half way to E it has half its starting speed,
        // and at E it is zero. angle_parts is not advanced here.
        const float r = (E - lf(rdram, D + B::collapse)) * (k(rdram, K::collapse_spin_rate) * rate);
        const float w = k(rdram, K::collapse_spin_wrap);
        sf(rdram, D + B::angle_a, wrap(rdram, ctx, lf(rdram, D + B::angle_a) + r, w));
        sf(rdram, D + B::angle_b, wrap(rdram, ctx, lf(rdram, D + B::angle_b) - r, w));
        if (mips::lhu(rdram, D + B::reported) != no_task) {
            const gpr y = D + B::impact_point(0) + 4;
            // The first piece's impact point is lowered before its burst. This happens once,
            // because the burst resets reported to no_task.
            sf(rdram, y, lf(rdram, y) - k(rdram, K::impact_drop));
            support::call(rdram, ctx, func_8006D96C, {D, 0});
        }
        if (mips::lhu(rdram, D + B::reported + 2) != no_task) support::call(rdram, ctx, func_8006D96C, {D, 1});
        // func_8006D96C raises this count, so the object stays until both pieces have come down,
        // in the same step or in different ones.
        if (mips::lbu(rdram, D + B::impacts) == 2) {
            end_self(rdram, ctx, record);
            // Returning here keeps the rest of the step from working on an object that has just
            // asked for its own end.
            return false;
        }
    }
    if (mips::lw(rdram, placement + P::spinner_out_of_range_end) != 0) {
        if (support::call(rdram, ctx, func_8003F0D0, {D}) != 0) {
            mips::sw(rdram, D + B::out_of_range, 0);
        } else {
            const std::int32_t count = static_cast<std::int32_t>(mips::lw(rdram, D + B::out_of_range)) + 1;
            mips::sw(rdram, D + B::out_of_range, static_cast<gpr>(count));
            // Counts steps out of range in a row, since one step in range sets it back to 0. The
            // test is strictly greater, so a patience of 3 would end the object on the fourth such
            // step.
            if (count > static_cast<std::int32_t>(K::out_of_range_patience)) {
                end_self(rdram, ctx, record);
                return false;
            }
        }
    } else {
        mips::sw(rdram, D + B::out_of_range, 0);
    }
    const gpr instance = mips::lw(rdram, D + B::instance);
    if (mips::lbu(rdram, D + B::lights) != B::no_lights) support::call(rdram, ctx, func_800676E0, {D + B::lights, instance, fb(dt)});
    if (!in_cutscene(rdram)) support::call(rdram, ctx, ovl0_func_800DE180, {mips::lw(rdram, D + B::mission_object)});
    return true;
}

// ---- hits ----

// The part a "cb_" name addresses: its eighth character '1'..'8'. A
// shorter name, or any other eighth character, addresses none (-1).
std::int32_t part_of(std::uint8_t* rdram, gpr name) {
    for (std::uint32_t c = 0; c < 3; ++c) {
        if (mips::lbu(rdram, name + c) != static_cast<std::uint8_t>(K::part_prefix[c])) return -1;
    }
    // Looks for an early end of the string first, so that the digit is not read from beyond it.
    // "cb_part3" gives index 2, while "cb_3" ends at the fifth character and gives -1.
    for (std::uint32_t c = 3; c < K::part_digit; ++c) {
        if (mips::lbu(rdram, name + c) == 0) return -1;
    }
    const std::uint8_t digit = mips::lbu(rdram, name + K::part_digit);
    if (digit < '1' || digit >= '1' + B::part_count) return -1;
    return digit - '1';
}

void collapse(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr args) {
    // From here on update() runs the collapse instead of the normal spin.
    mips::sb(rdram, D + B::state, B::collapsing);
    // Fills in defaults, and the lines below replace the ones this piece needs different. Whatever
    // is not replaced stays as func_8006E5E4 set it.
    support::call(rdram, ctx, func_8006E5E4, {args});
    sf(rdram, args + A::velocity, k(rdram, K::k1F4));
    sf(rdram, args + A::velocity + 4, k(rdram, K::k1F8));
    sf(rdram, args + A::velocity + 8, k(rdram, K::k1E0));
    sf(rdram, args + A::acceleration, k(rdram, K::k1FC));
    sf(rdram, args + A::timer, k(rdram, K::k204));
    for (std::uint32_t c = 0; c < 12; c += 4) sf(rdram, args + A::pivot + c, 0.0f);
    sf(rdram, args + A::spin_speed, k(rdram, K::k200));
    // Slot 0 is the piece made from part b and slot 1 the one from part a. report() and update()
    // depend on this numbering, for example when slot 0 alone has its impact point lowered.
    mips::sh(rdram, D + B::pieces,
             mips::lo32(support::call(rdram, ctx, func_8006E718, {args, record, mips::addr(K::part_b_name)})) & 0xFFFF);
    // The second piece reuses the same argument block without a new call for defaults, so the zero
    // pivot set above is not written again.
    sf(rdram, args + A::velocity, k(rdram, K::k208));
    sf(rdram, args + A::velocity + 4, k(rdram, K::k208));
    sf(rdram, args + A::velocity + 8, k(rdram, K::k1E4));
    sf(rdram, args + A::acceleration, k(rdram, K::k1CC));
    sf(rdram, args + A::timer, k(rdram, K::k210));
    sf(rdram, args + A::spin_speed, k(rdram, K::k20C));
    mips::sh(rdram, D + B::pieces + 2,
             mips::lo32(support::call(rdram, ctx, func_8006E718, {args, record, mips::addr(K::part_a_name)})) & 0xFFFF);
    // The lists, destroy effects and mission calls are for play outside a cutscene; in a cutscene
    // the collapse just throws the pieces and stops the sound.
    if (!in_cutscene(rdram)) {
        support::call(rdram, ctx, func_80035BA0, {mips::lhu(rdram, D + B::side_membership), record});
        support::call(rdram, ctx, func_80035BA0, {mips::lhu(rdram, D + B::target_membership), record});
        // Holds no_task if the placement did not ask for the optional list, and then there is
        // nothing to leave.
        const std::uint32_t optional = mips::lhu(rdram, D + B::optional_membership);
        if (optional != no_task) support::call(rdram, ctx, func_80035BA0, {optional, record});
        join(rdram, ctx, K::collapsed_list, record);
        const gpr e = mips::lw(rdram, D + B::placement) + P::destroy_effects;
        support::call(rdram, ctx, func_8005A334,
                      {mips::lw(rdram, e + 8), mips::lw(rdram, e + 12), mips::lw(rdram, e), mips::lw(rdram, e + 4)},
                      {mips::lw(rdram, e + 16), mips::lw(rdram, e + 20)});
        support::call(rdram, ctx, ovl0_func_800E4D4C, {record});
        support::call(rdram, ctx, ovl0_func_800E4590, {record});
    }
    stop_sound(rdram, ctx, D);
}

void destroy(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr name, std::uint32_t i, const support::Frame& frame) {
    const gpr short_name = frame.slot(hit_name_slot), Q = frame.slot(part_point);
    mips::sb(rdram, short_name, mips::lbu(rdram, name));
    mips::sb(rdram, short_name + 1, mips::lbu(rdram, name + 1));
    // Joins the first two characters to the digit, so "cb_part3" becomes "cb3", the name whose
    // point is looked up for the effects.
    mips::sb(rdram, short_name + 2, mips::lbu(rdram, name + K::part_digit));
    mips::sb(rdram, short_name + 3, 0);
    const gpr instance = mips::lw(rdram, D + B::instance);
    support::call(rdram, ctx, func_8004FBC4, {instance, short_name, 0, Q}, {fb(0.0f), fb(0.0f)});
    const float s = lf(rdram, D + B::scale);
    const auto effect = [&](std::uint32_t word, float initial, float end_scale, float middle, float duration) {
        // The callers multiply the first two values by the spinner's scale, so the effects grow
        // with the model, but pass the middle value and duration as they are.
        support::call(rdram, ctx, func_80067184, {word, Q, 0, 0}, {fb(initial), fb(end_scale), fb(middle), fb(duration)});
    };
    effect(2, k(rdram, K::k1CC) * s, k(rdram, K::k1D0) * s, k(rdram, K::k1D4), k(rdram, K::k1D8));
    effect(2, k(rdram, K::k1DC) * s, 2.0f * s, k(rdram, K::k1D4), k(rdram, K::k1E0));
    effect(3, k(rdram, K::k1E4) * s, k(rdram, K::k1E8) * s, k(rdram, K::k1D4), k(rdram, K::k1EC));
    support::call(rdram, ctx, func_80058BA0, {Q, fb(k(rdram, K::k1F0) * s)});
    sound_at(rdram, ctx, D, k(rdram, K::part_sound), k(rdram, K::k1D8), K::explosion_sound, 125, 80);
    const std::uint32_t child = mips::lhu(rdram, D + B::child(i));
    if (child != no_task) end_handle(rdram, ctx, child);
    // Marks the child as gone whether or not there was one, so its handle is not used again.
    mips::sh(rdram, D + B::child(i), no_task);
    const gpr args = frame.slot(hit_args);
    support::call(rdram, ctx, func_8006E5E4, {args});
    sf(rdram, args + A::timer, 0.0f);
    // The falling piece is given the full name from the hit, not the short one built above.
    support::call(rdram, ctx, func_8006E718, {args, record, name});
    const std::uint32_t destroyed = mips::lhu(rdram, D + B::destroyed) + 1;
    mips::sh(rdram, D + B::destroyed, destroyed);
    // Equality is enough: the count rises by one for each part, and a part with no strength left
    // does not get here again. The argument block is passed on and refilled by collapse().
    if (destroyed == B::part_count) collapse(rdram, ctx, record, D, args);
}

void hit(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr argument, const support::Frame& frame) {
    const gpr H = support::checked(handler_name, argument, HitRecord::size);
    // In a cutscene there is no body to ask, and the short circuit skips that call. Otherwise the
    // hit counts while the body's answer, read as signed, is above zero.
    const bool counts = in_cutscene(rdram) ||
                        static_cast<std::int32_t>(mips::lo32(support::call(
                            rdram, ctx, ovl0_func_800E3BD8, {mips::lw(rdram, D + B::mission_object)}))) > 0;
    mips::sw(rdram, frame.slot(counts_slot), counts ? 1 : 0);
    if (counts) {
        support::call(rdram, ctx, func_8006AD68, {H});
        const gpr motion = mips::lw(rdram, H + HitRecord::motion);
        // Both the motion record and the surface name may be absent; either way name is 0 and the
        // hit is treated as one on no particular part.
        const gpr name = motion != 0 ? mips::lw(rdram, support::checked(handler_name, motion, CollisionHit::size) + CollisionHit::surface) : 0;
        const std::int32_t i = name != 0 ? part_of(rdram, support::checked(handler_name, name, K::part_digit + 1)) : -1;
        if (i < 0) {
            sound_at(rdram, ctx, D, 18.0f, k(rdram, K::default_sound_rolloff), K::hit_sound, 120, 60);
        } else {
            mips::sw(rdram, frame.slot(hit_index_slot), static_cast<gpr>(i));
            const gpr strength = D + B::strength(static_cast<std::uint32_t>(i));
            const std::int32_t left = static_cast<std::int32_t>(mips::lw(rdram, strength));
            // A part already worn out takes the hit without sound or effect, which also keeps
            // destroy() from running twice for it.
            if (left > 0) {
                sound_at(rdram, ctx, D, k(rdram, K::part_sound), k(rdram, K::part_sound_rolloff), K::hit_sound, 120, 60);
                // The strength is signed and may fall below zero: 30 left and a hit of 50 gives
                // -20, which counts as destroyed just like 0.
                const std::int32_t now = left - static_cast<std::int32_t>(mips::lhu(rdram, H + HitRecord::amount));
                mips::sw(rdram, strength, static_cast<gpr>(now));
                if (now <= 0) destroy(rdram, ctx, record, D, name, static_cast<std::uint32_t>(i), frame);
            }
        }
    }
    const std::uint32_t shot = mips::lhu(rdram, H + HitRecord::sender);
    // The shot is ended even if the hit did not count or struck a worn-out part, so it does not
    // fly on through the spinner.
    if (shot != no_task) end_handle(rdram, ctx, shot);
}

// Matches the report to a piece by its handle and notes where it came down. The burst itself waits
// for update(), and a report from an unknown handle is left unanswered.
void report(std::uint8_t* rdram, gpr D, gpr argument) {
    using R = DetachedPartReport;
    const gpr r = support::checked(handler_name, argument, R::size);
    const std::uint32_t h = mips::lhu(rdram, r + R::handle);
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        if (h != mips::lhu(rdram, D + B::pieces + 2 * slot)) continue;
        mips::sh(rdram, D + B::reported + 2 * slot, h);
        for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, D + B::impact_point(slot) + c, mips::lw(rdram, r + R::point + c));
        // The answer overwrites the handle in the sender's record, so the handle has to be read
        // before this.
        mips::sh(rdram, r + R::handle, R::accepted);
        return;
    }
}

// ---- drawing ----

// A part's matrix from its rest pose, with the part's own turn or rise.
template <typename Extra>
void rebuild(std::uint8_t* rdram, RegisterContext* ctx, gpr node, gpr rest, Extra extra) {
    const gpr m = support::checked(handler_name, node, ModelNode::size) + ModelNode::matrix;
    translated::assets::matrix_from_rest(rdram, ctx, m, support::checked(handler_name, rest, N::size), extra);
}

void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr argument, const support::Frame& frame) {
    const gpr context = support::checked(handler_name, argument, 4);
    const auto turn = [&](std::uint32_t angle) {
        // The angle offset is captured by value because it is a parameter of the outer lambda and
        // is gone once that returns; a reference to it would dangle.
        return [&, angle](gpr m) { support::call(rdram, ctx, func_80017F78, {m, mips::lw(rdram, D + angle)}); };
    };
    rebuild(rdram, ctx, mips::lw(rdram, D + B::node_a), mips::lw(rdram, D + B::rest_a), turn(B::angle_a));
    rebuild(rdram, ctx, mips::lw(rdram, D + B::node_b), mips::lw(rdram, D + B::rest_b), turn(B::angle_b));
    rebuild(rdram, ctx, mips::lw(rdram, D + B::node_c), mips::lw(rdram, D + B::rest_c), [&](gpr m) {
        // Shifts this part by twice the collapse progress along the second axis, so it starts at
        // its rest position and moves further as the collapse goes on.
        support::call(rdram, ctx, func_80017E4C, {m, fb(0.0f), fb(2.0f * lf(rdram, D + B::collapse)), fb(0.0f)});
    });
    for (std::uint32_t i = 0; i < B::part_count; ++i) {
        // Parts with no strength left have been thrown off as separate pieces, so they are no
        // longer turned.
        if (static_cast<std::int32_t>(mips::lw(rdram, D + B::strength(i))) <= 0) continue;
        rebuild(rdram, ctx, mips::lw(rdram, D + B::part(i)), mips::lw(rdram, D + B::part_rest(i)), turn(B::angle_parts));
    }
    const gpr instance = mips::lw(rdram, D + B::instance);
    support::call(rdram, ctx, func_800513B0, {instance + ModelInstance::matrix, D, mips::lw(rdram, D + B::scale)});
    const gpr seen = support::call(rdram, ctx, func_8004F4F0, {mips::lw(rdram, context), instance, D, mips::lw(rdram, D + B::draw_radius)});
    // Lights are drawn only if the model's draw call reported it as seen and the spinner has
    // lights at all.
    if (seen != 0 && mips::lbu(rdram, D + B::lights) != B::no_lights) {
        support::call(rdram, ctx, func_80066428, {D + B::lights, instance, context});
    }
    // Read again after the parts and the model matrix are set, so that the second model is placed
    // by this frame's pose.
    refresh_reference(rdram, ctx, D);
    // The second model shrinks as the collapse proceeds: with a base of 1, a progress of 0.25
    // would draw it at 0.75 of its size.
    const float s = k(rdram, K::collapse_scale_base) - lf(rdram, D + B::collapse);
    const gpr scale = frame.slot(scale_slot);
    for (std::uint32_t c = 0; c < 12; c += 4) sf(rdram, scale + c, s * lf(rdram, D + B::second_scale + c));
    // Once the upward scale has reached zero or below, the model is skipped, since it would be
    // flat or turned inside out.
    if (lf(rdram, scale + 4) > 0.0f) {
        const gpr second = mips::lw(rdram, D + B::second_instance);
        support::call(rdram, ctx, func_80051484, {second + ModelInstance::matrix, D + B::reference, scale});
        support::call(rdram, ctx, func_8004F4F0, {mips::lw(rdram, context), second, D + B::reference, mips::lw(rdram, D + B::draw_radius)});
    }
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        const std::uint32_t h = mips::lhu(rdram, D + B::pieces + 2 * slot);
        // The pieces are tasks of their own, and the spinner passes them the draw context by
        // message. func_8006D96C clears the handle when a piece ends, so a finished one is not
        // addressed.
        if (h != no_task) support::call(rdram, ctx, func_80035CAC, {h, DetachedPartData::msg_place, context});
    }
    if (mips::lbu(rdram, D + B::sound_playing) != 0) support::call(rdram, ctx, func_80086958, {D + B::sound, D, D + B::velocity, 127});
}

}  // namespace

[[gnu::noinline]] void func_8006C620(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    support::Frame frame(rdram, ctx, frame_size, frame_ra);
    const gpr record = support::checked(handler_name, ctx->r[mips::a0], GameTaskRecord::size);
    // The message number is the low halfword of the register, so upper bits are dropped before the
    // range test.
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    if (message >= 1 && message <= 15) {
        if (message == task_msg_create) {
            create(rdram, ctx, record, argument, frame);
        } else {
            const gpr D = mips::lw(rdram, record + GameTaskRecord::data);
            // A creation that got no block leaves nothing to end or update.
            if (D != 0) {
                support::checked(handler_name, D, B::size);
                switch (message) {
                    case task_msg_end: end(rdram, ctx, D); break;
                    case task_msg_step: update(rdram, ctx, record, D, argument); break;
                    case task_msg_draw: draw(rdram, ctx, D, argument, frame); break;
                    case task_msg_hit: hit(rdram, ctx, record, D, argument, frame); break;
                    case 7:
                        if (!in_cutscene(rdram)) support::call(rdram, ctx, ovl0_func_800E1840, {record, argument});
                        break;
                    case K::msg_report: report(rdram, D, argument); break;
                    default: break;
                }
            }
        }
    }
    // The result is 1 on each path, including an unknown message and a creation that failed.
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_8006DD4C(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006DD4C";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr record = ctx->r[mips::a0];
    const gpr D = support::checked(routine, mips::lw(rdram, record + GameTaskRecord::data), B::size);
    const gpr placement = support::checked(routine, mips::lw(rdram, D + B::placement), P::spinner_record_size);
    const gpr body = mips::lw(rdram, D + B::mission_object);
    mips::sb(rdram, D + B::state, B::intact);
    // The setting picks one word of the placement's table, 4 bytes for each, so setting 2 reads 8
    // bytes in.
    const std::uint32_t setting = mips::lo32(mips::lw(rdram, mips::addr(mission_setting_index)));
    const gpr per_setting = support::checked(routine, mips::addu(placement, P::hit_points_per_setting + 4 * setting), 4);
    // Each of the eight parts gets the full value, not a share of it, so the whole spinner takes
    // eight times that much to bring down.
    for (std::uint32_t i = 0; i < B::part_count; ++i) mips::sw(rdram, D + B::strength(i), mips::lw(rdram, per_setting));
    support::call(rdram, ctx, ovl0_func_800E3B5C, {body, placement + P::hit_points_per_setting, placement});
    support::call(rdram, ctx, ovl0_func_800E431C, {body, mips::lw(rdram, placement + P::spinner_side)});
}

// Throws particles around the impact point in rounds, adds four larger effects at the point
// itself, then ends the piece and clears its slot. The caller must have seen a reported handle for
// the slot, because that handle is the one ended here.
[[gnu::noinline]] void func_8006D96C(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006D96C";
    mips::prologue(routine);
    using Z = SpinnerBurstData;
    support::Frame frame(rdram, ctx, 152, 0x94);
    const gpr D = support::checked(routine, ctx->r[mips::a0], B::size);
    const std::uint32_t slot = mips::lo32(ctx->r[mips::a1]);
    // The slot is used to index the impact points and handles, so another value is refused before
    // it can reach memory beyond them; the impact count is then left alone.
    if (slot > 1) {
        std::printf("[aesk] %s: debris slot %u is not 0 or 1\n", routine, slot);
        std::fflush(stdout);
        return;
    }
    const gpr Q = D + B::impact_point(slot);
    const gpr offset = frame.slot(0x20), direction = frame.slot(0x30), fixed = frame.slot(0x40), colour = frame.slot(0x50);
    for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, fixed + c, mips::lw(rdram, mips::addr(Z::direction + c)));
    for (std::uint32_t c = 0; c < 4; ++c) mips::sb(rdram, colour + c, mips::lbu(rdram, mips::addr(Z::colour + c)));
    const auto term = [&]() {
        // Masking with 0x7F leaves 0 to 127, and the constant then shifts that range. Each call
        // takes a new number, so the order of the term() calls decides which number goes where.
        const std::uint32_t r = mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0x7F;
        return mips::cvt_s_w(r) - k(rdram, Z::k422C);
    };
    const auto kd = [&](std::uint32_t a) { return support::image_double(rdram, a); };
    const auto add_q = [&]() {
        for (std::uint32_t c = 0; c < 12; c += 4) sf(rdram, offset + c, lf(rdram, offset + c) + lf(rdram, Q + c));
    };
    for (std::uint32_t n = 0; n < Z::rounds; ++n) {
        support::call(rdram, ctx, func_80066B2C, {offset, direction, fb(k(rdram, Z::k4228)), Z::tilt_range}, {0, 0});
        // The offset is made around zero and becomes a world point only when the impact point is
        // added.
        add_q();
        support::call(rdram, ctx, func_80066E00, {direction, fb(2.0f), fb(4.0f)});
        const float u1 = term();
        // The absolute value means the random part can only add to the base constant. The sum is
        // done in double and narrowed at the end; single precision throughout could round
        // differently.
        const float a = mips::cvt_s_d(kd(Z::d4238) + mips::cvt_d_s(std::fabs(u1 / k(rdram, Z::k4230))));
        const float u2 = term();
        const float b = mips::cvt_s_d(kd(Z::d4250) * (kd(Z::d4248) + mips::cvt_d_s(std::fabs(k(rdram, Z::k4240) * u2))) + kd(Z::d4258));
        const float u3 = term();
        const float c = mips::cvt_s_d(kd(Z::d4270) * (kd(Z::d4268) + mips::cvt_d_s(std::fabs(u3 / k(rdram, Z::k4260)))));
        support::call(rdram, ctx, func_80066E84, {offset, direction, fb(a), fb(b)}, {fb(c)});
        // Rounds 1, 3, 5 and so on add a second effect, so half as many of these appear as of the
        // first kind when the number of rounds is even.
        if (n % 2 == 1) {
            support::call(rdram, ctx, func_80066B2C, {offset, direction, fb(5.0f), Z::tilt_range}, {0, 0});
            support::call(rdram, ctx, func_80066E00, {offset, fb(0.25f), fb(k(rdram, Z::k4228))});
            // The offset was filled anew for this second effect, so the impact point has to be
            // added again.
            add_q();
            const float u = term();
            support::call(rdram, ctx, func_80058BA0, {offset, fb(k(rdram, Z::k427C) + k(rdram, Z::k4278) * u)});
        }
    }
    const auto effect = [&](std::uint32_t word, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        support::call(rdram, ctx, func_80067184, {word, Q, fixed, colour},
                      {fb(k(rdram, a)), fb(k(rdram, b)), fb(k(rdram, c)), fb(k(rdram, d))});
    };
    effect(0, Z::k4280, Z::k4284, Z::k4228, Z::k4280);
    effect(0, Z::k4280, Z::k4288, Z::k4228, Z::k428C);
    effect(0, Z::k4280, Z::k4290, Z::k4228, Z::k4228);
    effect(2, Z::k4280, Z::k4294, Z::k4298, Z::k429C);
    end_handle(rdram, ctx, mips::lhu(rdram, D + B::reported + 2 * slot));
    // Clearing both handles keeps update() from bursting this piece again and draw() from sending
    // a message to a task that has ended.
    mips::sh(rdram, D + B::reported + 2 * slot, no_task);
    mips::sh(rdram, D + B::pieces + 2 * slot, no_task);
    // Raised last, once the piece is ended. update() reads it after trying both slots and ends the
    // spinner when it is 2.
    mips::sb(rdram, D + B::impacts, mips::lbu(rdram, D + B::impacts) + 1);
}
