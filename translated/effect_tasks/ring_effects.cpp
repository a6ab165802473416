// The ring effect: one instance of the ring model, either widening where it
// was made and fading out over a fixed life (modes 1 to 3, with a rising and
// falling height in modes 2 and 3), or lying on the ground under a task it
// follows and showing only while that task is over a flagged tile (mode 0).
#include <cmath>
#include <cstdio>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "ground/ground.h"
#include "heap/heap.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/math_records.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "retrace/retrace.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using translated::effect_tasks::ground_height;

namespace {

using R = RingEffectData;
using D = RingEffectBlock;
using A = RingEffectArgs;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }

// The handler's frame: sp+16 and sp+20 the flash spawner's stack words, the
// draw's scale triple from sp+0x20.
constexpr std::int32_t handler_frame = 0x48;
// The scale triple takes 0x20 to 0x2B and the flash point 0x30 to 0x3B, so neither reaches the
// other or the return address at 0x44. A further slot has to fit between these or the frame has to
// grow.
constexpr std::int32_t scale_slot = 0x20;
constexpr std::int32_t point_slot = 0x30;
constexpr std::int32_t handler_ra = 0x44;

// Ends the task by the handle kept in its own record. Callers return straight after it, so nothing
// more is computed for a ring that is ending.
void end_self(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    support::call(rdram, ctx, func_80036144, {mips::load_u16(rdram, record + GameTaskRecord::own)});
}

float sine(std::uint8_t* rdram, RegisterContext* ctx, float x) { return support::call_float(rdram, ctx, func_8002B2E0, x); }

// The memory guard of an expanding ring: refused when the largest heap
// block or the display-list pool is short.
bool memory_short(std::uint8_t* rdram, RegisterContext* ctx) {
    // The heap is asked first, and the display-list pool only if the heap passed.
    const std::uint32_t largest = mips::lo32(support::call(rdram, ctx, func_80002A48, {}));
    if (largest < R::largest_block) return true;
    // The pool figure is compared as a signed number, so a negative one counts as short instead of
    // as a huge amount.
    const auto pool = static_cast<std::int32_t>(mips::lo32(support::call(rdram, ctx, func_80012B88, {})));
    return pool < R::pool_bytes;
}

// Lays the ring level: forward becomes (0, 0, one) and up (0, one, 0). The caller passes its own
// constant for one, as the creation and the step read theirs from different addresses.
void set_axes(std::uint8_t* rdram, gpr D_, float one) {
    for (std::uint32_t k = 0; k < 3; ++k) {
        sf(rdram, D_ + D::forward + 4 * k, k == 2 ? one : 0.0f);
        sf(rdram, D_ + D::up + 4 * k, k == 1 ? one : 0.0f);
    }
}

void clear_extra(std::uint8_t* rdram, gpr D_) {
    for (std::uint32_t k = 0; k < 12; k += 4) sf(rdram, D_ + D::followed_extra + k, 0.0f);
}

// The followed task's published object, 48 bytes of it, over the block's
// head. A task that publishes none leaves the block as it was.
void copy_followed(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr D_) {
    const gpr object = support::call(rdram, ctx, func_8003752C, {mips::load_u16(rdram, D_ + D::followed)});
    if (mips::lo32(object) == 0) return;
    const gpr from = support::checked(routine, object, D::followed_copy);
    // Word by word as raw bits, so floats and integers in the object arrive unchanged. The copy
    // repeats on each step of a following ring, which is why the values the ring sets for itself,
    // such as its axes and ground height, are written after it.
    for (std::uint32_t w = 0; w < D::followed_copy; w += 4) mips::sw(rdram, D_ + w, mips::lw(rdram, from + w));
}

// Without the ring model (not loaded for the scene) there is no ring: the
// task ends as a refused one does, holding nothing.
bool instance_made(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr record, gpr D_, gpr inst) {
    if (mips::lo32(inst) != 0) return true;
    std::fprintf(stderr, "[aesk] %s: the ring model is not loaded; no ring\n", routine);
    // The end message looks at these two fields to decide what to release. They must hold 0 and
    // no_task before the task is ended, or it would act on whatever the block contained.
    mips::sw(rdram, D_ + D::instance, 0);
    mips::sh(rdram, D_ + D::follow_list, no_task);
    end_self(rdram, ctx, record);
    return false;
}

// The first word of the instance leads to the model's data, where the radius lies. It is
// multiplied by the largest scale component, so the result covers the widest axis: a model radius
// of 10 with a scale of (2, 1, 3) gives 30.
float model_radius(std::uint8_t* rdram, const char* routine, gpr instance, float largest) {
    const gpr data = support::checked(routine, mips::lw(rdram, support::checked(routine, instance, 4)), R::model_radius + 4);
    return largest * lf(rdram, data + R::model_radius);
}

// A wobble phase from a random byte: |(r & 127) - centre| scaled.
float wobble_phase(std::uint8_t* rdram, RegisterContext* ctx) {
    // The mask leaves 0 to 127. Taking the magnitude after subtracting the centre folds both
    // halves of that range together, so the phase never starts below zero.
    const auto r = static_cast<std::int32_t>(mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 127);
    return std::fabs((static_cast<float>(r) - image(rdram, R::wobble_centre)) * image(rdram, R::wobble_scale));
}

// Fills the block from the creator's record, in an order the end message depends on: wherever
// creation gives up, instance and follow_list already hold either something to release or their
// empty values. The creator's record and the triples it points to are copied here, and the later
// messages work from the block alone.
void create(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr record, gpr D_, gpr argument) {
    const gpr a = support::checked(routine, argument, A::size);
    const std::uint32_t follow = mips::load_u16(rdram, a + A::follow);
    // The memory guard applies only without expanded memory and only to a ring that follows
    // nothing. The two cheap tests stand first, so the heap and pool are not queried for other
    // rings.
    if (mips::lbu(rdram, mips::addr(expanded_memory_flag)) == 0 && follow == no_task && memory_short(rdram, ctx)) {
        mips::sh(rdram, D_ + D::follow_list, no_task);
        mips::sw(rdram, D_ + D::instance, 0);
        end_self(rdram, ctx, record);
        return;
    }
    mips::sh(rdram, D_ + D::followed, follow);
    const gpr scale = support::checked(routine, mips::lw(rdram, a + A::scale), 12);
    float largest = 0.0f;
    for (std::uint32_t k = 0; k < 3; ++k) {
        // The first component seeds the maximum instead of zero, so the result is one of the three
        // even if all are negative. For (1, 4, 2) it goes 1, 4, 4.
        const float s = lf(rdram, scale + 4 * k);
        sf(rdram, D_ + D::scale + 4 * k, s);
        largest = k == 0 ? s : (s > largest ? s : largest);
    }
    const std::uint32_t mode = mips::lbu(rdram, a + A::mode);
    mips::sb(rdram, D_ + D::mode, mode);
    if (mode >= 1 && mode <= 3) {
        const gpr inst = support::call(rdram, ctx, func_8004EB9C, {mips::addr(R::model_name)});
        if (!instance_made(rdram, ctx, routine, record, D_, inst)) return;
        support::call(rdram, ctx, func_80050DC0, {inst, 0, R::mesh_bits, 0});
        mips::sw(rdram, D_ + D::instance, inst);
        const gpr position = support::checked(routine, mips::lw(rdram, a + A::position), 12);
        // The position is copied by value, so an expanding ring stays where it was made even if
        // the creator's vector changes later.
        for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, D_ + D::position + k, mips::lw(rdram, position + k));
        set_axes(rdram, D_, image(rdram, R::basis_one));
        clear_extra(rdram, D_);
        // Widening is the growth in x and z per unit of age, not per unit of time: the step
        // multiplies it by the age rate. With a widening of 20, a ring that starts at 10 is 30
        // wide at age 1, however fast it ages.
        mips::sw(rdram, D_ + D::widening, mips::lw(rdram, a + A::widening));
        sf(rdram, D_ + D::age, 0.0f);
        mips::sw(rdram, D_ + D::age_rate, mips::lw(rdram, a + A::age_rate));
        if (mode == 3) {
            // Byte by byte: the creator's colour need not be word-aligned.
            const gpr colour = support::checked(routine, mips::lw(rdram, a + A::colour), 4);
            for (std::uint32_t k = 0; k < 4; ++k) mips::sb(rdram, D_ + D::colour + k, mips::lbu(rdram, colour + k));
        } else {
            // Modes 1 and 2 start as opaque white. In mode 3 the creator's four bytes are taken,
            // but the alpha lasts only until the first step, which writes its own from the age.
            for (std::uint32_t k = 0; k < 4; ++k) mips::sb(rdram, D_ + D::colour + k, 0xFF);
        }
        support::call(rdram, ctx, func_8004EDAC, {inst, D_ + D::colour});
        mips::sh(rdram, D_ + D::follow_list, no_task);
        sf(rdram, D_ + D::radius, model_radius(rdram, routine, inst, largest));
        if (mode >= 2) {
            mips::sw(rdram, D_ + D::amplitude, mips::lw(rdram, a + A::amplitude));
            // The step sets the height to sine(phase) times the amplitude, so the quotient passed
            // here is the sine that belongs to the creator's starting height: a height of 5 under
            // an amplitude of 10 gives 0.5. The amplitude must be stored first because it is read
            // back from the block.
            const float p0 = support::call_float(rdram, ctx, func_80016CE0,
                                                 lf(rdram, D_ + D::scale + 4) / lf(rdram, D_ + D::amplitude));
            sf(rdram, D_ + D::phase, p0);
            // The arc still to travel. The step adds this distance times the gain in age, so the
            // phase moves from p0 to arc_end while the age goes from 0 to 1.
            sf(rdram, D_ + D::phase_left, image(rdram, R::arc_end) - p0);
            // The width the ring will have at age 1, kept from the start because scale itself
            // changes on each step. The flash of mode 2 takes its final size from it.
            sf(rdram, D_ + D::flash_base, lf(rdram, D_ + D::scale) + lf(rdram, D_ + D::widening));
            // Zero means the flash has not been started yet.
            mips::sb(rdram, D_ + D::flag, 0);
        }
    } else if (mode == 0) {
        const gpr inst = support::call(rdram, ctx, func_8004E714, {mips::addr(R::model_name)});
        if (!instance_made(rdram, ctx, routine, record, D_, inst)) return;
        support::call(rdram, ctx, func_80050DC0, {inst, 0, R::mesh_bits, 0});
        mips::sw(rdram, D_ + D::instance, inst);
        copy_followed(rdram, ctx, routine, D_);
        // The copy has just brought in the followed task's position. Its x and z are kept and y is
        // replaced by the ground under them, so this has to follow the copy.
        sf(rdram, D_ + D::position + 4, ground_height(rdram, ctx, lf(rdram, D_ + D::position), lf(rdram, D_ + D::position + 8)));
        clear_extra(rdram, D_);
        const std::uint32_t list = mips::lo32(support::call(rdram, ctx, func_80037558, {no_task, follow})) & 0xFFFF;
        mips::sh(rdram, D_ + D::follow_list, list);
        // The instance is already stored at this point, so the end message still releases it,
        // while the empty list handle is skipped there.
        if (list == no_task) {
            end_self(rdram, ctx, record);
            return;
        }
        sf(rdram, D_ + D::radius, model_radius(rdram, routine, inst, largest));
        // Mode 0 gives the arc and flash fields other meanings: phase and amplitude are two wobble
        // phases, phase_left is the resting height, flash_base is how far the ring is shown, and
        // flag is the last tile test. Code that reads these fields must know the mode first.
        sf(rdram, D_ + D::phase, wobble_phase(rdram, ctx));
        mips::sw(rdram, D_ + D::phase_left, mips::lw(rdram, D_ + D::scale + 4));
        sf(rdram, D_ + D::amplitude, wobble_phase(rdram, ctx));
        mips::sb(rdram, D_ + D::flag, 1);
        sf(rdram, D_ + D::flash_base, image(rdram, R::visibility_start));
    } else {
        // A mode no creator uses: no instance and no list, so that the end
        // releases nothing it does not hold.
        mips::sw(rdram, D_ + D::instance, 0);
        mips::sh(rdram, D_ + D::follow_list, no_task);
    }
    // A ring that was refused has returned before this, so it never joins the list.
    support::call(rdram, ctx, func_80035A54, {mips::load_u16(rdram, mips::addr(R::list_head)), record});
}

void update_expanding(std::uint8_t* rdram, RegisterContext* ctx, support::Frame& frame, gpr record, gpr D_,
                      std::uint32_t mode, float dt) {
    const float rate = lf(rdram, D_ + D::age_rate);
    // Age advances by the rate, not by plain time: with a rate of 2 and a step of 0.25 it gains
    // 0.5. The same product drives the widening and the arc, which keeps all three in step.
    const float age = lf(rdram, D_ + D::age) + dt * rate;
    sf(rdram, D_ + D::age, age);
    // On reaching its life the ring ends with size and colour left as they were on the previous
    // step.
    if (age >= image(rdram, R::life)) {
        end_self(rdram, ctx, record);
        return;
    }
    const float w = lf(rdram, D_ + D::widening) * rate;
    sf(rdram, D_ + D::scale, lf(rdram, D_ + D::scale) + w * dt);
    sf(rdram, D_ + D::scale + 8, lf(rdram, D_ + D::scale + 8) + w * dt);
    const float full = image(rdram, R::alpha_full);
    // Alpha falls in a straight line with age: at age 0.25, three quarters of the full value
    // remain. It is worked out from the age each time, so rounding to a byte does not build up.
    // The instance gets the new colour just below.
    mips::sb(rdram, D_ + D::colour + 3, mips::trunc_u_s(full - age * full, image(rdram, R::alpha_bound)) & 0xFF);
    const gpr inst = mips::lw(rdram, D_ + D::instance);
    support::call(rdram, ctx, func_8004EDAC, {inst, D_ + D::colour});
    if (mode >= 2) {
        const float phase = lf(rdram, D_ + D::phase) + rate * lf(rdram, D_ + D::phase_left) * dt;
        sf(rdram, D_ + D::phase, phase);
        float height = sine(rdram, ctx, phase) * lf(rdram, D_ + D::amplitude);
        // Written as a negated comparison, so a height that is not a number is replaced as well as
        // one that is zero or negative. The vertical scale therefore stays positive if least_arc
        // is.
        if (!(height > 0.0f)) height = image(rdram, R::least_arc);
        sf(rdram, D_ + D::scale + 4, height);
    }
    // The flash comes once, on the first step whose age is past flash_age. The flag is set before
    // the spawn, so later steps skip it.
    if (mode == 2 && mips::lbu(rdram, D_ + D::flag) == 0 && lf(rdram, D_ + D::age) > image(rdram, R::flash_age)) {
        mips::sb(rdram, D_ + D::flag, 1);
        const gpr point = frame.slot(point_slot);
        sf(rdram, point, lf(rdram, D_ + D::position));
        sf(rdram, point + 4, lf(rdram, D_ + D::position + 4) - image(rdram, R::flash_depth) - image(rdram, R::flash_drop));
        sf(rdram, point + 8, lf(rdram, D_ + D::position + 8));
        const float end = image(rdram, R::flash_scale) * lf(rdram, D_ + D::flash_base);
        // The duration is divided by the age rate, so the flash keeps pace with its ring: doubling
        // the rate halves the time.
        const float duration = image(rdram, R::flash_time_scale) * (image(rdram, R::flash_time) / rate);
        support::call(rdram, ctx, func_80067050, {point, 0, 0, support::float_gpr(R::flash_initial)},
                      {support::float_gpr(end), support::float_gpr(duration)});
    }
}

void update_following(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr record, gpr D_, float dt) {
    // The follow list yields a task while the followed one can still be reached. Once it yields
    // none, the ring ends before touching the old object.
    const std::uint32_t next = mips::lo32(support::call(rdram, ctx, func_800375E8, {mips::load_u16(rdram, D_ + D::follow_list)})) & 0xFFFF;
    if (next == no_task) {
        end_self(rdram, ctx, record);
        return;
    }
    copy_followed(rdram, ctx, routine, D_);
    const float one = image(rdram, R::follow_one);
    // Set again after the copy, so the ring lies level whatever orientation the followed object
    // brought.
    set_axes(rdram, D_, one);
    const float x = lf(rdram, D_ + D::position), z = lf(rdram, D_ + D::position + 8);
    sf(rdram, D_ + D::position + 4, ground_height(rdram, ctx, x, z));
    // The tile test takes x and z in the float registers f12 and f14, hence the empty argument
    // list. They are loaded after the ground query, since that call may use the same registers.
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, z);
    const bool flagged = mips::lo32(support::call(rdram, ctx, func_8005E338, {})) != 0;
    // Visibility rises by the step on a flagged tile and falls twice as fast off it, held between
    // 0 and one. With a step of 0.1, a value of 0.3 drops to 0.1 and then stops at 0.
    float seen = lf(rdram, D_ + D::flash_base);
    if (flagged) {
        mips::sb(rdram, D_ + D::flag, 1);
        seen += dt;
        if (seen > one) seen = one;
    } else {
        mips::sb(rdram, D_ + D::flag, 0);
        seen -= 2 * dt;
        if (!(seen > 0.0f)) seen = 0.0f;
    }
    sf(rdram, D_ + D::flash_base, seen);
    const float wrap = image(rdram, R::wobble_wrap);
    // One subtraction brings the phase back below wrap as long as a single step adds less than
    // wrap. The second phase moves at its own rate, so the two sines do not simply repeat
    // together.
    float first = lf(rdram, D_ + D::phase) + dt;
    if (first >= wrap) first -= wrap;
    sf(rdram, D_ + D::phase, first);
    float second = lf(rdram, D_ + D::amplitude) + dt * image(rdram, R::wobble_rate);
    if (second >= wrap) second -= wrap;
    sf(rdram, D_ + D::amplitude, second);
    const float k = image(rdram, R::wobble_angle), half = image(rdram, R::wobble_half);
    const float s1 = sine(rdram, ctx, k * lf(rdram, D_ + D::phase) * 2);
    const float s2 = sine(rdram, ctx, k * lf(rdram, D_ + D::amplitude) * 2);
    // The wobble is added to the resting height in phase_left, not to the previous height, so it
    // cannot accumulate from step to step. The two shifted sines are multiplied, so the swing
    // depends on both.
    float height = lf(rdram, D_ + D::phase_left) + 2 * ((s2 + wrap) * half) * ((s1 + wrap) * half);
    if (!(height > 0.0f)) height = image(rdram, R::least_height);
    sf(rdram, D_ + D::scale + 4, height);
}

void draw(std::uint8_t* rdram, RegisterContext* ctx, support::Frame& frame, const char* routine, gpr D_,
          std::uint32_t mode, gpr context) {
    const gpr view = mips::lw(rdram, support::checked(routine, context, 4) + ViewDrawContext::view);
    const gpr inst = support::checked(routine, mips::lw(rdram, D_ + D::instance), translated::records::ModelInstance::matrix + translated::records::mtx43::size);
    gpr scale = D_ + D::scale;
    // A following ring is drawn with a copy of its scale in the frame, its height multiplied by
    // the visibility: a height of 8 at 0.25 is drawn as 2. The block keeps the full height. At
    // zero visibility the draw stops before the model calls.
    if (mode == 0) {
        scale = frame.slot(scale_slot);
        const float seen = lf(rdram, D_ + D::flash_base);
        sf(rdram, scale, lf(rdram, D_ + D::scale));
        sf(rdram, scale + 4, lf(rdram, D_ + D::scale + 4) * seen);
        sf(rdram, scale + 8, lf(rdram, D_ + D::scale + 8));
        if (!(seen > 0.0f)) return;
    }
    support::call(rdram, ctx, func_80051484, {inst + translated::records::ModelInstance::matrix, D_, scale});
    support::call(rdram, ctx, func_8004F4F0, {view, inst, D_, mips::lw(rdram, D_ + D::radius)});
}

}  // namespace

// Handles the ring task's create, end, step and draw messages and returns 1 for these and any
// other. The argument changes meaning with the message: the creator's record on create, a pointer
// to the elapsed time on step, the view context on draw.
[[gnu::noinline]] void func_800679C4(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_800679C4";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    const gpr record = support::checked(routine, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    const gpr D_ = support::checked(routine, mips::lw(rdram, record + GameTaskRecord::data), D::size);
    switch (message) {
    case task_msg_create:
        create(rdram, ctx, routine, record, D_, argument);
        break;
    case task_msg_end: {
        // Releases the list and the instance independently, each only if held, so this also works
        // for a ring whose creation stopped halfway.
        const std::uint32_t list = mips::load_u16(rdram, D_ + D::follow_list);
        if (list != no_task) support::call(rdram, ctx, func_80036498, {list});
        const gpr inst = mips::lw(rdram, D_ + D::instance);
        if (mips::lo32(inst) != 0 && mips::lbu(rdram, D_ + D::mode) <= 3) support::call(rdram, ctx, func_8004F000, {inst});
        break;
    }
    case task_msg_step: {
        const float dt = lf(rdram, support::checked(routine, argument, 4));
        const std::uint32_t mode = mips::lbu(rdram, D_ + D::mode);
        if (mode >= 1 && mode <= 3) update_expanding(rdram, ctx, frame, record, D_, mode, dt);
        else if (mode == 0) update_following(rdram, ctx, routine, record, D_, dt);
        break;
    }
    case task_msg_draw: {
        const std::uint32_t mode = mips::lbu(rdram, D_ + D::mode);
        if (mode <= 3) draw(rdram, ctx, frame, routine, D_, mode, argument);
        break;
    }
    default:
        break;
    }
    ctx->r[mips::v0] = 1;
}
