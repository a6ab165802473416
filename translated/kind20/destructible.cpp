// The destructible placed object of kind 20. Intact, it stands in its
// side's lists for the shots and targeting to find; its hit points are the
// placement's for the current setting, and when they run out it bursts
// into a flash, debris and smoke, pays the placement's score to the
// mission's variables and is replaced by its wreck model.
#include <cmath>

#include "assets/assets.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "ground/ground.h"
#include "kind20/kind20.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "mission_objects/mission_objects.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/kind20.h"
#include "records/level.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

namespace support = translated::support;
using mips::gpr;
using namespace translated::records;

namespace {

constexpr const char* handler_name = "func_800615E0";
constexpr const char* wreck_name = "func_800613F0";
using B = Kind20Block;
using K = Kind20Data;
using L = Kind20Lists;
using P = LevelObjectRecord;

// The handler's frame: five words for its callees at sp+16, then its own
// vectors and the blast's basis record.
constexpr std::int32_t frame_size = 0xB0, ra_slot = 0xAC;
// Offsets of the scratch vectors in the handler's frame. hit passes its own frame on to destroy,
// and both use the slot at point_at: destroy overwrites the impact point there, after hit has
// finished its effects with it.
constexpr std::int32_t point_at = 0x30, vector_at = 0x40, velocity_at = 0x50, offset_at = 0x60, basis_at = 0x70;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
// The argument is the address of a constant in the program's image, not the constant itself. K
// members read through k or kd are therefore addresses, while members used directly, such as
// debris_cap, are plain values.
float k(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
double kd(std::uint8_t* rdram, std::uint32_t a) { return support::image_double(rdram, a); }
gpr fb(float v) { return support::float_gpr(v); }

std::uint32_t random_word(std::uint8_t* rdram, RegisterContext* ctx) {
    return mips::lo32(support::call(rdram, ctx, func_80003B60, {}));
}
// A draw taken as the game's callers take it: its low half, signed, modulo m.
std::uint32_t random_mod(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t m) {
    // The sign survives the division: a low half of 0xFFFF is -1, whose remainder by 3 is -1,
    // returned as 0xFFFFFFFF. Callers have to cope with negative remainders in unsigned form.
    const std::int32_t r = static_cast<std::int16_t>(random_word(rdram, ctx) & 0xFFFF);
    return mips::lo32(mips::div(static_cast<std::uint32_t>(r), m).hi);
}
// (random & 0x7F) - centre.
float centred_draw(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t centre) {
    return mips::cvt_s_w(random_word(rdram, ctx) & 0x7F) - k(rdram, centre);
}
// base + |x|, the sum in double, rounded to float.
float based(std::uint8_t* rdram, std::uint32_t base, float x) {
    // Taking the absolute value folds a two-sided draw, so the base is the smallest result and
    // both ends of the draw give larger ones.
    return mips::cvt_s_d(kd(rdram, base) + mips::cvt_d_s(std::fabs(x)));
}

void end_task(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t handle) {
    // The test lets callers pass a handle straight from a message or record without checking it
    // first.
    if (handle != no_task) support::call(rdram, ctx, func_80036144, {handle});
}
void end_self(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    end_task(rdram, ctx, mips::lhu(rdram, record + GameTaskRecord::own));
}
void join(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, std::uint32_t slot, std::uint32_t list) {
    // The list is named by the address of the halfword holding its handle. The handle that comes
    // back is kept in the slot, because leave needs it to take the record out again; joining twice
    // through one slot would lose the first handle.
    mips::sh(rdram, D + slot, support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, mips::addr(list)), record}));
}
void leave(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, std::uint32_t slot) {
    // The slot keeps its old value after this call, so a handle in it does not prove membership.
    // change_side is kept from reusing the slots of a destroyed object by its hit-point test.
    support::call(rdram, ctx, func_80035BA0, {mips::lhu(rdram, D + slot), record});
}

// The placement, whole, and the hit points of the current setting.
gpr placement_of(std::uint8_t* rdram, gpr D) {
    return support::checked(handler_name, mips::lw(rdram, D + B::placement), P::kind20_record_size);
}
gpr hit_points_at(std::uint8_t* rdram, gpr placement) {
    // The placement holds one word of hit points per setting, so setting 2 reads 8 bytes past the
    // first. Damage is written back to this word and not to the task's block: an object that ended
    // out of range and is created again keeps its damage, and comes back as a wreck when the value
    // is below 1.
    const std::uint32_t setting = support::load(rdram, mission_setting_index);
    return support::checked(handler_name, placement + P::hit_points_per_setting + 4 * setting, 4);
}
std::int32_t hit_points(std::uint8_t* rdram, gpr placement) {
    return static_cast<std::int32_t>(mips::load_u32(rdram, hit_points_at(rdram, placement)));
}

bool cutscene(std::uint8_t* rdram) { return mips::lbu(rdram, mips::addr(game_cutscene_active)) != 0; }

void create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr argument) {
    const gpr placement = support::checked(handler_name, argument, P::kind20_record_size);
    mips::sw(rdram, record + GameTaskRecord::object, D);
    mips::sw(rdram, D + B::placement, placement);
    for (std::uint32_t c = 0; c < 12; c += 4) {
        mips::sw(rdram, D + B::position + c, mips::lw(rdram, placement + P::position + c));
        sf(rdram, D + B::velocity + c, 0.0f);
    }
    support::call(rdram, ctx, func_800515D8,
                  {D, mips::lw(rdram, placement + P::angles), mips::lw(rdram, placement + P::angles + 4),
                   mips::lw(rdram, placement + P::angles + 8)});
    mips::sb(rdram, D + B::out_of_range, 0);
    mips::sb(rdram, D + B::bare_wreck, 0);
    // Nothing is in a list yet and no light is made: the end finds
    // nothing to release.
    for (std::uint32_t slot : {B::group_slot, B::side_slot, B::target_slot, B::third_slot}) mips::sh(rdram, D + slot, no_task);
    mips::sb(rdram, D + B::lights + GlowNode::type, GlowNode::empty);
    mips::sb(rdram, D + B::visible, 0);

    const gpr name = mips::lw(rdram, placement + P::model_name);
    const gpr instance = support::call(rdram, ctx, func_8004E714, {name});
    // Stored before the null test, so that end sees 0 here and does not try to give back an
    // instance that was never made.
    mips::sw(rdram, D + B::instance, instance);
    // Without its model the object has nothing to show or to hit: it ends
    // before it joins any list, and its placement goes back to the grid.
    if (instance == 0) {
        end_self(rdram, ctx, record);
        return;
    }
    const gpr model = support::checked(handler_name, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::size);
    const float sx = lf(rdram, placement + P::scale), sy = lf(rdram, placement + P::scale + 4),
                sz = lf(rdram, placement + P::scale + 8);
    // Finds the largest of the three scales for the radius and flags its axis in the instance; x
    // needs no flag. Scales 1, 3, 2 flag y and give a radius of 3 times the model's radius scale.
    // When y and z tie above x, z is flagged.
    float largest = sx;
    std::uint32_t flag = 0;
    if (sy > sx) {
        if (sy > sz) {
            flag = ModelInstance::largest_scale_y;
            largest = sy;
        } else {
            flag = ModelInstance::largest_scale_z;
            largest = sz;
        }
    } else if (sx < sz) {
        flag = ModelInstance::largest_scale_z;
        largest = sz;
    }
    if (flag != 0) mips::sh(rdram, instance + ModelInstance::flags, mips::lhu(rdram, instance + ModelInstance::flags) | flag);
    sf(rdram, D + B::radius, largest * lf(rdram, model + ModelRecord::radius_scale));

    bool wreck;
    // In a cutscene the named routine decides whether the object starts as a wreck and the hit
    // points are not consulted.
    if (cutscene(rdram)) {
        wreck = support::call_address(rdram, ctx, cutscene_model_name_entry,
                                      {name, 0, placement + P::position, mips::lbu(rdram, placement + P::kind20_cutscene_byte)})
                    .v0() != 0;
    } else {
        wreck = hit_points(rdram, placement) < 1;
    }
    if (wreck) {
        // The call gives back the intact instance and stores the wreck's in D, so the local
        // variable instance is stale from here on in this branch.
        if (support::call(rdram, ctx, func_800613F0, {record, D}) == 0) {
            // A wreck without a model: nothing stands there, as after a
            // destruction that leaves none.
            mips::sb(rdram, D + B::bare_wreck, 1);
            // The bare-wreck mark has to be set before the task ends, since end reads it to decide
            // whether the placement goes back to the grid.
            end_self(rdram, ctx, record);
            return;
        }
    } else {
        support::call(rdram, ctx, func_80051484, {instance + ModelInstance::matrix, D, placement + P::scale});
        const std::uint32_t side = mips::lw(rdram, placement + P::kind20_side);
        // The target list tells side 1 from the rest, while the side list below also has one of
        // its own for side 0. The handles go into separate slots because change_side moves the
        // object between lists one slot at a time.
        join(rdram, ctx, record, D, B::target_slot, side == 1 ? L::target_side1 : L::target_other);
        if (mips::lw(rdram, placement + P::kind20_untargeted) != 0) {
            // An untargeted object stays out of the side list but still joins the target and group
            // lists. The task flag records the choice where code holding just the record can see
            // it.
            mips::sh(rdram, D + B::side_slot, no_task);
            mips::sh(rdram, record + GameTaskRecord::flags,
                     mips::lhu(rdram, record + GameTaskRecord::flags) | K::untargeted_task_flag);
        } else {
            join(rdram, ctx, record, D, B::side_slot, side == 1 ? L::side_side1 : side == 0 ? L::side_zero : L::side_other);
        }
        if (mips::lw(rdram, placement + P::kind20_targeted) != 0) {
            join(rdram, ctx, record, D, B::third_slot, side == 1 ? L::third_side1 : L::third_other);
        }
        join(rdram, ctx, record, D, B::group_slot, L::group);
        // The intact model is published in the task record; the wreck routine clears this field
        // instead and leaves it at 0.
        mips::sw(rdram, record + GameTaskRecord::instance, instance);
        mips::sh(rdram, instance + ModelInstance::flags, mips::lhu(rdram, instance + ModelInstance::flags) | K::drawn_instance_flag);
    }
    // Read again from D because the wreck branch may have replaced the instance. Lights set up on
    // the old one would refer to a model already given back.
    const gpr now = mips::lw(rdram, D + B::instance);
    support::call(rdram, ctx, func_80065E08, {D + B::lights, now});
    mips::sb(rdram, D + B::visible, 1);
}

void end(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    const gpr placement = placement_of(rdram, D);
    // The placement outlives the task, so its task handle is cleared here, whichever way the task
    // came to end.
    mips::sh(rdram, placement + P::task, no_task);
    if (mips::lbu(rdram, D + B::bare_wreck) == 0) {
        support::call(rdram, ctx, func_8003D9B0, {placement, placement + P::position});
    }
    support::call(rdram, ctx, func_800675F8, {D + B::lights});
    const gpr instance = mips::lw(rdram, D + B::instance);
    // The instance is 0 when the first model could not be made or when a destruction left no
    // wreck; there is nothing to give back then.
    if (instance != 0) support::call(rdram, ctx, func_8004F000, {instance});
}

bool lit(std::uint8_t* rdram, gpr D) { return mips::lbu(rdram, D + B::lights + GlowNode::type) != GlowNode::empty; }

void update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr argument) {
    // Counts consecutive steps out of range; one step in range starts the count again. The task
    // ends on the step that takes the count above range_patience, so a brief excursion does not
    // remove the object.
    if (support::call(rdram, ctx, func_8003F0D0, {D + B::position}) != 0) {
        mips::sb(rdram, D + B::out_of_range, 0);
    } else {
        const std::uint32_t count = (mips::lbu(rdram, D + B::out_of_range) + 1) & 0xFF;
        mips::sb(rdram, D + B::out_of_range, count);
        if (count > B::range_patience) {
            end_self(rdram, ctx, record);
            return;
        }
    }
    // The visible byte comes from the latest draw, or from create before the first one, so the
    // lights of an object outside the view do not advance.
    if (mips::lbu(rdram, D + B::visible) != 0 && lit(rdram, D)) {
        const gpr step = mips::lw(rdram, support::checked(handler_name, argument, 4));
        support::call(rdram, ctx, func_800676E0, {D + B::lights, mips::lw(rdram, D + B::instance), step});
    }
}

void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr argument) {
    const gpr instance = mips::lw(rdram, D + B::instance);
    if (instance == 0) return;
    const gpr view = mips::lw(rdram, support::checked(handler_name, argument, 4));
    const gpr visible =
        support::call(rdram, ctx, func_8004F4F0, {view, instance, D + B::position, fb(lf(rdram, D + B::radius))});
    // The low byte of the result is kept for update as well as used here. The position and radius
    // passed above are the object's own, with the radius already enlarged by the largest scale.
    mips::sb(rdram, D + B::visible, visible & 0xFF);
    if ((visible & 0xFF) != 0 && lit(rdram, D)) support::call(rdram, ctx, func_80066428, {D + B::lights, instance, argument});
}

// A spark or a piece of debris: rate, size and life from three centred
// draws, each formed in double and rounded.
struct Launch {
    // The members are addresses of constants in the image, to be read with k or kd. Sparks and
    // debris share the code of launch and differ in the table they pass and in the two factors.
    std::uint32_t centre;
    std::uint32_t rate_divisor, rate_base, size_scale, size_base, life_divisor, life_base;
};
constexpr Launch spark{K::spark_centre,        K::spark_rate_divisor, K::spark_rate_base, K::spark_size_scale,
                       K::spark_size_base,     K::spark_life_divisor, K::spark_life_base};
constexpr Launch debris{K::debris_centre,       K::debris_rate_divisor, K::debris_rate_base, K::debris_size_scale,
                        K::debris_size_base,    K::debris_life_divisor, K::debris_life_base};

void launch(std::uint8_t* rdram, RegisterContext* ctx, const Launch& l, gpr position, gpr velocity, double size_factor,
            double life_factor) {
    // Keep the three draws in the order rate, size, life: each takes the next random word, so
    // swapping them would give the same sequence of words to different quantities.
    const float r1 = centred_draw(rdram, ctx, l.centre);
    const float rate = based(rdram, l.rate_base, r1 / k(rdram, l.rate_divisor));
    const float r2 = centred_draw(rdram, ctx, l.centre);
    // The factor multiplies the sum while it is still a double, and the result is rounded to float
    // once. Rounding the sum first could change the last bit. The rate takes no factor.
    const float size =
        mips::cvt_s_d((kd(rdram, l.size_base) + mips::cvt_d_s(std::fabs(r2 * k(rdram, l.size_scale)))) * size_factor);
    const float r3 = centred_draw(rdram, ctx, l.centre);
    const float life =
        mips::cvt_s_d((kd(rdram, l.life_base) + mips::cvt_d_s(std::fabs(r3 / k(rdram, l.life_divisor)))) * life_factor);
    support::call(rdram, ctx, func_80066E84, {position, velocity, fb(rate), fb(size)}, {fb(life)});
}

void sound(std::uint8_t* rdram, RegisterContext* ctx, gpr D, float rolloff, std::uint32_t effect) {
    // The sound is placed at the object and given its velocity, which create sets to zero. The
    // rolloff differs by caller: a hit passes a fixed constant, a destruction the size of its
    // smoke.
    support::call(rdram, ctx, func_800864BC, {0, D + B::position, D + B::velocity, fb(24.0f)},
                  {fb(rolloff), fb(0.0f), effect, 127, 80});
}

bool capped_mission(std::uint8_t* rdram) {
    const std::uint32_t m = support::load(rdram, mission_number);
    for (std::uint32_t c : K::capped_missions)
        if (m == c) return true;
    return false;
}

// Returns false when the task has ended itself (no wreck model).
bool destroy(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr record, gpr D, gpr impact,
             std::uint32_t shot) {
    // The model is reached through the intact instance, so it is read here, before the wreck step
    // gives that instance back.
    const gpr instance = mips::lw(rdram, D + B::instance);
    const gpr model = support::checked(handler_name, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::size);
    const gpr placement = placement_of(rdram, D);
    const gpr point = frame.slot(point_at);

    // 1. The flash at the wreck point, and a blast for a large explosion.
    float Z = impact != 0 ? lf(rdram, impact + Kind20Impact::explosion_size) : k(rdram, K::default_size);
    support::call(rdram, ctx, func_8005F6BC, {instance, point});
    support::call(rdram, ctx, func_80058BA0, {point, fb(std::sqrt(lf(rdram, model + ModelRecord::bounds)))});
    const float threshold = k(rdram, K::blast_threshold);
    if (Z > threshold) {
        const gpr basis = frame.slot(basis_at);
        // The blast gets a copy of the object's frame on the stack, so what the callees write to
        // it, the velocity included, does not reach D.
        for (std::uint32_t w = 0; w < B::frame_size; w += 4) mips::sw(rdram, basis + w, mips::lw(rdram, D + w));
        support::call(rdram, ctx, func_80069674, {mips::lhu(rdram, record + GameTaskRecord::own), basis + B::velocity, 0});
        support::call(rdram, ctx, func_800672C0, {K::blast_model, basis, 0, mips::lw(rdram, mips::addr(K::sound_rolloff))},
                      {mips::lw(rdram, mips::addr(K::blast_end_scale)), mips::lw(rdram, mips::addr(K::blast_duration))});
    }

    // 2. The sizes the debris and smoke take from it. The debris size has
    // only a lower bound: the capped explosion size, at least that bound.
    const float cap = k(rdram, K::size_cap);
    // The cap comes after the blast test, so the blast is decided by the full explosion size and
    // the debris and smoke by the capped one.
    if (Z > cap) Z = cap;
    // The names mislead a little. spread is held between its floor and the blast threshold and
    // scales the size of the pieces; speed scales their life and the smoke; size scales how many
    // pieces there are.
    float spread = Z < threshold ? Z : threshold;
    const float spread_floor = k(rdram, K::spread_floor);
    if (spread < spread_floor) spread = spread_floor;
    const float speed = Z * k(rdram, K::speed_scale);
    const float size_floor = k(rdram, K::debris_size_floor);
    const float size = Z < size_floor ? size_floor : Z;

    // 3. The debris.
    const std::uint32_t choice = random_mod(rdram, ctx, 3);
    // The remainder runs from -2 to 2, and adding 4 in unsigned arithmetic wraps back to a factor
    // of 2 to 6. If size were 1.5, a remainder of 2 would give 9 pieces, and one of -1 would give
    // 3 * 1.5 = 4.5, cut to 4.
    std::uint32_t count = mips::trunc_w_s(mips::cvt_s_w(choice + 4) * size);
    // The piece count is limited when the mission is on the list and the expanded memory flag is
    // 0. The comparison is signed, as is the loop's, so a negative count would pass here and
    // launch nothing.
    if (capped_mission(rdram) && mips::lbu(rdram, mips::addr(expanded_memory_flag)) == 0 &&
        static_cast<std::int32_t>(count) > static_cast<std::int32_t>(K::debris_cap)) {
        count = K::debris_cap;
    }
    const gpr offset = frame.slot(offset_at), direction = frame.slot(vector_at), velocity = frame.slot(velocity_at);
    const float radius = lf(rdram, D + B::radius);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(count); ++i) {
        support::call(rdram, ctx, func_80066B2C, {offset, direction, fb(radius * k(rdram, K::offset_scale)), 60}, {0, 0});
        // The offset starts out relative to the object and becomes a world position here. The call
        // above fills it afresh for each piece, so the additions do not build up over the loop.
        for (std::uint32_t c = 0; c < 12; c += 4) sf(rdram, offset + c, lf(rdram, D + B::position + c) + lf(rdram, offset + c));
        support::call(rdram, ctx, func_80066E00, {direction, fb(2.0f), fb(3.5f)});
        for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, velocity + c, mips::lw(rdram, direction + c));
        launch(rdram, ctx, debris, offset, velocity, mips::cvt_d_s(spread), mips::cvt_d_s(speed));
    }

    // 4. The smoke on the ground under the wreck point.
    float smoke = speed * k(rdram, K::smoke_scale);
    // The smoke size is limited at both ends before it is used, so a very small or very large
    // explosion still gives a size within these bounds.
    const float least = k(rdram, K::smoke_least), most = k(rdram, K::smoke_most);
    if (smoke < least) smoke = least;
    if (smoke > most) smoke = most;
    // The ground query takes x and z in float registers 12 and 14 and returns the height in float
    // register 0. The height replaces the y of the wreck point, so the smoke starts on the ground
    // directly below or above it.
    mips::set_fpr_s(ctx, 12, lf(rdram, point));
    mips::set_fpr_s(ctx, 14, lf(rdram, point + 8));
    support::call(rdram, ctx, func_8005C7E0, {0, 0, CameraGlobals::terrain_query, 0});
    sf(rdram, point + 4, mips::fpr_s(ctx, 0));
    // Only the drawn size is divided when the low bit of the display mode is set. smoke itself
    // stays as it is, because it is also the rolloff of the explosion sound, which should not
    // depend on the display.
    float shown = smoke;
    if ((support::load(rdram, GlowLightData::display_mode) & 1) != 0) shown = shown / k(rdram, K::smoke_high_resolution);
    const float smoke_spread = spread * k(rdram, K::smoke_spread);
    const float r = centred_draw(rdram, ctx, K::smoke_centre);
    const float smoke_life = based(rdram, K::smoke_base, r * k(rdram, K::smoke_unit));
    support::call(rdram, ctx, func_80068250, {point, no_task, fb(shown), fb(smoke_spread)}, {fb(smoke_spread), fb(smoke_life)});

    // 5. to 7. The sound, the lists left, the score and the mission's notices.
    sound(rdram, ctx, D, smoke, K::explosion_sound);
    // The object leaves its four intact lists before the wreck routine puts the same record in the
    // wreck list, so it is not found as a target once it is a wreck. Slots that were never joined
    // pass no_task.
    for (std::uint32_t slot : {B::group_slot, B::target_slot, B::third_slot, B::side_slot}) leave(rdram, ctx, record, D, slot);
    if (!cutscene(rdram)) {
        const gpr s = placement + P::destroy_effects;
        // The six words are not passed in the order they are stored: the third and fourth go
        // first, then the first and second, then the last two. A cutscene skips this along with
        // both notices.
        support::call(rdram, ctx, func_8005A334, {mips::lw(rdram, s + 8), mips::lw(rdram, s + 12), mips::lw(rdram, s),
                                                  mips::lw(rdram, s + 4)},
                      {mips::lw(rdram, s + 16), mips::lw(rdram, s + 20)});
        support::call(rdram, ctx, ovl0_func_800E4D4C, {record});
        support::call(rdram, ctx, ovl0_func_800E4590, {record});
    }

    // 8. The wreck.
    if (support::call(rdram, ctx, func_800613F0, {record, D}) == 0) {
        mips::sb(rdram, D + B::bare_wreck, 1);
        // On this path the shot is ended here, and the false result makes hit return at once so
        // that it does not end the shot a second time.
        end_task(rdram, ctx, shot);
        end_self(rdram, ctx, record);
        return false;
    }
    // The lights were set up for the intact instance, which the wreck routine has given back, so
    // they go too. The wreck left by a destruction gets none.
    support::call(rdram, ctx, func_800675F8, {D + B::lights});
    return true;
}

void hit(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr record, gpr D, gpr argument) {
    const gpr H = support::checked(handler_name, argument, HitRecord::size);
    const std::uint32_t shot = mips::lhu(rdram, H + HitRecord::sender);
    const gpr placement = placement_of(rdram, D);
    const gpr hp = hit_points_at(rdram, placement);
    // Hits on something already destroyed cause no damage, effect or sound; they just use up the
    // shot.
    if (static_cast<std::int32_t>(mips::load_u32(rdram, hp)) > 0) {
        // 1. The damage.
        const bool proof = mips::lw(rdram, placement + P::kind20_player_proof) != 0 &&
                           mips::lhu(rdram, H + HitRecord::owner) == (support::call(rdram, ctx, func_800613C4, {0}) & 0xFFFF);
        // A proof object loses no hit points to the owner that func_800613C4 reports, but the
        // flash, spark and sound below still play. Other owners do damage as usual.
        if (!proof) {
            // The subtraction may go below zero: 5 hit points less 8 leave 0xFFFFFFFD, which the
            // signed test further down reads as -3 and takes as destroyed.
            mips::store_u32(rdram, hp, mips::load_u32(rdram, hp) - mips::lhu(rdram, H + HitRecord::amount));
        }
        // 2. The impact point.
        const gpr point = frame.slot(point_at);
        const gpr impact = mips::lw(rdram, H + HitRecord::motion);
        const gpr I = impact != 0 ? support::checked(handler_name, impact, Kind20Impact::size) : 0;
        if (I != 0) {
            // In a cutscene or once the mission has an end code, the impact's first three words
            // are taken as the point directly. Otherwise the call works the point out from the
            // impact.
            if (cutscene(rdram) || support::load(rdram, CameraGlobals::mission_end_code) != 0) {
                for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, point + c, mips::lw(rdram, I + c));
            } else {
                support::call(rdram, ctx, func_8006C2B4, {I, 0, point, fb(0.2f)});
            }
        }
        // 3. The effect by weapon type, and now and then a spark.
        const std::uint32_t type = mips::lhu(rdram, H + HitRecord::kind);
        // Types outside 8 to 14 get two flashes; 10, 11, 13 and 14 get one; 12 gets an effect of
        // its own; 8 and 9 get nothing. Types 8, 9 and 12 also never throw a spark.
        bool sparks = true;
        if (type < 8 || type > 14) {
            support::call(rdram, ctx, func_80058BA0, {point, mips::lw(rdram, mips::addr(K::hit_flash))});
            support::call(rdram, ctx, func_8006894C, {point, fb(0.05f), mips::lw(rdram, mips::addr(K::hit_flash))});
        } else if (type == 10 || type == 11 || type == 13 || type == 14) {
            support::call(rdram, ctx, func_80058BA0, {point, fb(0.6f)});
        } else {
            if (type == 12) support::call(rdram, ctx, func_8006C0A0, {point, no_task, fb(0.4f), 0});
            sparks = false;
        }
        // The comparison is unsigned, so a negative remainder becomes a huge number and fails.
        // That makes a spark rarer than the two constants alone suggest.
        if (sparks && random_mod(rdram, ctx, K::spark_chance_of) < K::spark_chance) {
            const gpr direction = frame.slot(vector_at);
            support::call(rdram, ctx, func_80069D30, {0, direction, 0, 20}, {5, 1});
            support::call(rdram, ctx, func_80066E00, {direction, fb(-0.7f), fb(-1.5f)});
            // Both factors are 1, so a spark keeps the size and life of its table, unlike debris,
            // which is scaled by the explosion.
            launch(rdram, ctx, spark, point, direction, 1.0, 1.0);
        }
        // 4. and 5. The sound, and the end of it.
        sound(rdram, ctx, D, k(rdram, K::sound_rolloff), K::hit_sound);
        // Tested on the stored hit points after the effects, so the final hit shows its own flash
        // and sound before the explosion.
        if (static_cast<std::int32_t>(mips::load_u32(rdram, hp)) < 1 && !destroy(rdram, ctx, frame, record, D, I, shot)) return;
    }
    end_task(rdram, ctx, shot);
}

void answer(std::uint8_t* rdram, gpr D, gpr argument) {
    // The reply goes into the caller's own block: the kind, and the hit points for the current
    // setting. Message 11 asks for just this, and change_side ends with it.
    const gpr Q = support::checked(handler_name, argument, 8);
    mips::sh(rdram, Q + Kind20SideChange::kind, K::kind);
    mips::store_u32(rdram, Q + Kind20SideChange::hit_points, mips::load_u32(rdram, hit_points_at(rdram, placement_of(rdram, D))));
}

void change_side(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr argument) {
    using S = Kind20SideChange;
    const gpr Q = support::checked(handler_name, argument, 8);
    const gpr placement = placement_of(rdram, D);
    if (hit_points(rdram, placement) > 0) {
        // The side and flag value are taken out first, because answer writes its reply into the
        // same 8-byte block at the end.
        const bool side1 = mips::lw(rdram, Q + S::side) == 1;
        const std::uint32_t value = mips::lhu(rdram, Q + S::flag_value);
        // Each list is left before the next is joined through the same slot, because join
        // overwrites the handle that leave needs.
        leave(rdram, ctx, record, D, B::side_slot);
        if (mips::lw(rdram, placement + P::kind20_untargeted) == 0) {
            join(rdram, ctx, record, D, B::side_slot, side1 ? L::changed_side_side1 : L::changed_side_other);
        }
        leave(rdram, ctx, record, D, B::target_slot);
        join(rdram, ctx, record, D, B::target_slot, side1 ? L::changed_target_side1 : L::changed_target_other);
        // Just an object that joined a third list at creation is moved between them; one that did
        // not has no_task here and is passed over.
        if (mips::lhu(rdram, D + B::third_slot) != no_task) {
            leave(rdram, ctx, record, D, B::third_slot);
            if (mips::lw(rdram, placement + P::kind20_targeted) != 0) {
                join(rdram, ctx, record, D, B::third_slot, side1 ? L::third_side1 : L::third_other);
            }
        }
        // The value is turned round before it is shifted into place: 1 gives 2, and 2 gives 1. The
        // bits are added with OR, so flags already set stay set.
        mips::sh(rdram, record + GameTaskRecord::flags,
                 mips::lhu(rdram, record + GameTaskRecord::flags) | (((3 - value) << S::flag_shift) & 0xFFFF));
    }
    // A destroyed object skips the move but still answers, so the sender can tell from the hit
    // points that nothing changed sides.
    answer(rdram, D, argument);
}

}  // namespace

// Replaces the object's model with its wreck and returns 1, or returns 0 when no wreck stands
// there. create and destroy both call it while D still holds a valid intact instance, which it
// gives back in either case, so neither may use that instance afterwards.
[[gnu::noinline]] void func_800613F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(wreck_name);
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr record = support::checked(wreck_name, ctx->r[mips::a0], GameTaskRecord::size);
    const gpr D = support::checked(wreck_name, ctx->r[mips::a1], B::size);
    const gpr placement = support::checked(wreck_name, mips::lw(rdram, D + B::placement), P::kind20_record_size);
    const gpr old = support::checked(wreck_name, mips::lw(rdram, D + B::instance), ModelInstance::head_size);
    const gpr old_model = support::checked(wreck_name, mips::lw(rdram, old + ModelInstance::model), ModelRecord::size);
    // Read before the old instance is given back, since the model is reached through it. The
    // fallback scale below needs this extent.
    const float unit = lf(rdram, old_model + ModelRecord::extent);
    support::call(rdram, ctx, func_8004F000, {old});
    const std::uint32_t state = mips::lw(rdram, placement + P::kind20_wreck_state);
    gpr name = mips::lw(rdram, placement + P::model_name);
    // States 1 to 4 pick the first to fourth wreck name. Other states, such as 0, keep the
    // placement's own model name, so the wreck looks like the intact model, except for the state
    // that leaves no wreck.
    if (state >= 1 && state <= 4) name = mips::addr(K::wreck_names[state - 1]);
    mips::sw(rdram, record + GameTaskRecord::instance, 0);
    const gpr instance = state == K::no_wreck ? 0 : support::call(rdram, ctx, func_8004E714, {name});
    // Written even when it is 0, so that D no longer points at the instance given back above and
    // end does not give it back again.
    mips::sw(rdram, D + B::instance, instance);
    // A wreck model that cannot be made leaves none, as state 5 does.
    if (instance == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    gpr scales[3];
    for (std::uint32_t c = 0; c < 3; ++c) {
        const float o = lf(rdram, placement + P::kind20_wreck_scale + 4 * c);
        // Chosen per axis. A nonzero wreck scale is multiplied by the constant for that wreck
        // axis; zero falls back to the placement's scale times the old model's extent, so an
        // extent of 2 and a scale of 1.5 give 3.
        scales[c] = fb(o != 0.0f ? o * k(rdram, K::wreck_scales[c]) : unit * lf(rdram, placement + P::scale + 4 * c));
    }
    const gpr M = instance + ModelInstance::matrix;
    // The matrix is built in a fixed order: scales, then the three angles one by one, then the
    // position. These steps do not commute, so moving one would change where the wreck stands or
    // how it is turned.
    support::call(rdram, ctx, func_800180F0, {M, scales[0], scales[1], scales[2]});
    support::call(rdram, ctx, func_80017EDC, {M, mips::lw(rdram, placement + P::angles)});
    support::call(rdram, ctx, func_80017F78, {M, mips::lw(rdram, placement + P::angles + 4)});
    support::call(rdram, ctx, func_80018014, {M, mips::lw(rdram, placement + P::angles + 8)});
    support::call(rdram, ctx, func_80017E4C,
                  {M, mips::lw(rdram, placement + P::position), mips::lw(rdram, placement + P::position + 4),
                   mips::lw(rdram, placement + P::position + 8)});
    // The handle from this list is not kept in a slot, unlike those join stores, so the object's
    // own code has no way to leave the wreck list.
    support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, mips::addr(L::wreck)), record});
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_800615E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    const gpr task = ctx->r[mips::a0], argument = ctx->r[mips::a2];
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    // Messages outside the range are turned away before the record and its data are looked at, so
    // they need no valid task. Numbers inside the range without a case do have the record checked,
    // then do nothing.
    if (message >= task_msg_create && message <= 11) {
        const gpr record = support::checked(handler_name, task, GameTaskRecord::size);
        const gpr D = support::checked(handler_name, mips::lw(rdram, record + GameTaskRecord::data), B::size);
        switch (message) {
            case task_msg_create: create(rdram, ctx, record, D, argument); break;
            case task_msg_end: end(rdram, ctx, D); break;
            case task_msg_step: update(rdram, ctx, record, D, argument); break;
            case task_msg_draw: draw(rdram, ctx, D, argument); break;
            case task_msg_hit: hit(rdram, ctx, frame, record, D, argument); break;
            case 9: change_side(rdram, ctx, record, D, argument); break;
            case 11: answer(rdram, D, argument); break;
            default: break;
        }
    }
    // The result is 1 whatever the message was and whether or not it was handled.
    ctx->r[mips::v0] = 1;
}
