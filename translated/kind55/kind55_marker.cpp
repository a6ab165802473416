// A section marker: a spinning model hung under one of the four sections of
// a kind-55 object, stretched down to the ground every update, with a hum
// and a ring that follows it. Once its section is shot away it shrinks and
// tells its host it is gone. In a cutscene it follows the cutscene's model,
// sways with the cutscene's clock and is drawn into the cutscene's list.
#include <cstdio>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "heap/heap.h"
#include "kind55/kind55.h"
#include "kind55/kind55_support.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/kind55.h"
#include "records/model_mesh.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using namespace translated::kind55;

namespace {

constexpr const char* handler_name = "func_80076648";
using M = SectionMarkerBlock;
using K = SectionMarkerData;
using A = SectionMarkerArgs;

// The marker joins the same two lists as the intake. It has no use for the destroyed list, since
// it shrinks away instead of bursting.
constexpr std::uint32_t hittable_list = ObjectListHeads::at(14);  // 0x8012A14C
constexpr std::uint32_t object_list = ObjectListHeads::at(6);     // 0x8012A13C

bool in_cutscene(std::uint8_t* rdram) { return mips::lbu(rdram, mips::addr(game_cutscene_active)) != 0; }

gpr model_of(std::uint8_t* rdram, gpr instance) {
    return support::checked(handler_name, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::size);
}

// Allocates its own block, unlike the intake, whose block is there beforehand. The block is
// attached to the record and its release fields are cleared before the model is requested, so a
// failure there can end the task normally.
void create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr args, const support::Frame& frame) {
    const gpr D = support::call(rdram, ctx, func_800020C0, {M::size, 0});
    if (!support::allocated(handler_name, D, M::size)) {
        end_self(rdram, ctx, record);
        return;
    }
    mips::sw(rdram, record + GameTaskRecord::data, D);
    mips::sh(rdram, record + GameTaskRecord::flags, mips::lhu(rdram, record + GameTaskRecord::flags) | K::flags);
    // Nothing made yet: an end from here on releases only what was.
    mips::sw(rdram, D + M::instance, 0);
    mips::sb(rdram, D + M::sound_on, 0);
    // A task handle has no_task as its empty value, not 0, and update compares the companion with
    // exactly that.
    mips::sh(rdram, D + M::companion, no_task);
    args = support::checked(handler_name, args, A::size);
    const gpr instance = support::call(rdram, ctx, func_8004E714, {mips::addr(K::model_name)});
    if (instance == 0) {
        std::printf("[aesk] %s: no instance of the marker's model; the marker ends\n", handler_name);
        std::fflush(stdout);
        end_self(rdram, ctx, record);
        return;
    }
    mips::sw(rdram, D + M::instance, instance);
    support::call(rdram, ctx, func_80050DC0, {instance, 0, 0x10000, 0});
    for (std::uint32_t o = 0; o < M::frame_size; o += 4) mips::sw(rdram, D + o, mips::lw(rdram, args + A::frame + o));
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, D + M::velocity + 4 * c, 0.0f);

    const gpr model = model_of(rdram, instance);
    const float m = lf(rdram, model + ModelRecord::extent);
    const float x = lf(rdram, args + A::sizes), y = lf(rdram, args + A::sizes + 4), z = lf(rdram, args + A::sizes + 8);
    // The width is kept twice: scales feeds the matrix, while base_size stays fixed as the divisor
    // for the height and the measure for the ring. Requested sizes of 2, 5 and 3 with an extent of
    // 0.5 become 1, 2.5 and 1.5.
    sf(rdram, D + M::base_size, x * m);
    sf(rdram, D + M::scales, x * m);
    // The first update sets the height; until then the marker's own.
    sf(rdram, D + M::vertical, y * m);
    sf(rdram, D + M::scales + 8, z * m);
    support::call(rdram, ctx, func_80051484, {instance + ModelInstance::matrix, D, D + M::scales});
    mips::sw(rdram, record + GameTaskRecord::object, D);
    mips::sw(rdram, record + GameTaskRecord::instance, instance);
    mips::sh(rdram, D + M::hittable_slot, join(rdram, ctx, hittable_list, record));
    mips::sh(rdram, D + M::object_slot, join(rdram, ctx, object_list, record));
    // A starting value taken from the marker's own height; update replaces it with one based on
    // the current stretch.
    sf(rdram, D + M::draw_radius, y * m * lf(rdram, model + ModelRecord::radius_scale) * k(rdram, K::radius_factor));
    mips::sb(rdram, D + M::fading, 0);
    mips::sh(rdram, D + M::host, mips::lhu(rdram, args + A::owner));
    // Stands in for the host during a cutscene, when update follows this model and does not look
    // the host up.
    mips::sw(rdram, D + M::model, mips::lw(rdram, args + A::model));
    mips::sb(rdram, D + M::sound_on, 1);
    sf(rdram, D + M::spin, 0.0f);
    mips::sh(rdram, D + M::section, mips::lhu(rdram, args + A::section));
    support::call(rdram, ctx, func_800866C0, {D + M::sound, D + M::position, D + M::velocity, fb(10.0f)},
                  {fb(k(rdram, K::sound_rolloff)), 15, 101, 1, 120, 40});
    const float s = lf(rdram, D + M::base_size);
    const gpr ring = frame.slot(0x20);
    sf(rdram, ring, k(rdram, K::ring_width) * s);
    sf(rdram, ring + 4, k(rdram, K::sound_rolloff) * s);
    sf(rdram, ring + 8, k(rdram, K::ring_width) * s);
    const gpr companion = support::call(rdram, ctx, func_8006C320, {mips::lhu(rdram, record + GameTaskRecord::own), ring});
    // The handle is kept so that the ring can be ended as soon as fading begins, before the marker
    // itself is gone.
    mips::sh(rdram, D + M::companion, mips::lo32(companion) & 0xFFFF);
}

// Can run after a creation that failed at the model: the sound flag and the instance are both
// still 0 then, and nothing is given back.
void release(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    if (mips::lbu(rdram, D + M::sound_on) == 1) support::call(rdram, ctx, func_800868BC, {D + M::sound});
    if (const gpr instance = mips::lw(rdram, D + M::instance); instance != 0) support::call(rdram, ctx, func_8004F000, {instance});
}

// Takes a fresh frame from the followed part, flips and spins it, then sets the height by fading
// or from the ground. The order matters, because the spin needs the flipped up axis and the ground
// lookup needs the new position.
void update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, float dt, const support::Frame& frame) {
    // Read once and reused, so the whole update takes one path. H stays 0 in a cutscene, and a
    // second reading that differed could lead to a read through that zero.
    const bool cutscene = in_cutscene(rdram);
    gpr follow = 0, H = 0;
    if (cutscene) {
        follow = mips::lw(rdram, D + M::model);
    } else {
        // A host that ended, or whose slot went to another task, has
        // forgotten this marker: nothing to hang from, no one to tell.
        const gpr host = live_host(rdram, ctx, handler_name, mips::lhu(rdram, D + M::host));
        if (host != 0) H = mips::lw(rdram, host + GameTaskRecord::object);
        if (H == 0) {
            end_self(rdram, ctx, record);
            return;
        }
        H = support::checked(handler_name, H, M::frame_size);
        follow = mips::lw(rdram, host + GameTaskRecord::instance);
    }
    const gpr name = frame.slot(0x20);
    mips::sb(rdram, name, '0');
    // Turns the zero-based section into a two-character part name: section 0 gives "01" and
    // section 3 gives "04". The single digit limits this to sections 0 to 8.
    mips::sb(rdram, name + 1, '1' + (mips::lhu(rdram, D + M::section) & 0xFF));
    mips::sb(rdram, name + 2, 0);
    support::call(rdram, ctx, func_8004FBC4, {follow, name, 0, D}, {0, 0});
    // The frame was just written from the part, so one reversal points the up axis the other way.
    // Without that fresh copy, each update would flip it back again.
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, D + M::up + 4 * c, -lf(rdram, D + M::up + 4 * c));
    for (std::uint32_t c = 0; c < 3; ++c) {
        // Uses the marker's own velocity offset on the host's block, so both blocks must share the
        // layout of their leading frame. Word copies keep the float bits, and a zero word is 0.0.
        mips::sw(rdram, D + M::velocity + 4 * c, cutscene ? 0 : mips::lw(rdram, H + M::velocity + 4 * c));
    }

    // The two floats go in f12 and f14 and the result comes back in f0, hence the direct register
    // access. The step is added per update and is not scaled by dt.
    mips::set_fpr_s(ctx, 12, lf(rdram, D + M::spin) + k(rdram, K::spin_step));
    mips::set_fpr_s(ctx, 14, k(rdram, K::spin_wrap));
    func_80017DC0(rdram, ctx);
    sf(rdram, D + M::spin, mips::fpr_s(ctx, 0));
    const gpr q = frame.slot(0x30);
    // Turns the forward axis about the up axis, in place. As forward is fresh from the part each
    // time, spin has to hold the whole angle and not just the latest step.
    support::call(rdram, ctx, func_800184C0, {q, D + M::up, mips::lw(rdram, D + M::spin)});
    support::call(rdram, ctx, func_8001721C, {q, D + M::forward, D + M::forward});

    if (mips::lbu(rdram, D + M::fading) != 0) {
        if (const std::uint32_t ring = mips::lhu(rdram, D + M::companion); ring != no_task) {
            support::call(rdram, ctx, func_80036144, {ring});
            // Forgetting the handle makes this happen once; later fading updates would otherwise
            // pass on a handle whose slot may belong to another task.
            mips::sh(rdram, D + M::companion, no_task);
        }
        // The height falls in step with elapsed time. From 3, with a rate of 2 and a dt of 0.5, it
        // goes to 2, then 1, then 0, and the third update ends the marker.
        const float v = lf(rdram, D + M::vertical) - dt * k(rdram, K::fade_rate);
        sf(rdram, D + M::vertical, v);
        if (v <= 0.0f) {
            // Outside a cutscene the host was found alive earlier in this update, so the notice
            // needs no second lookup. In a cutscene no host was looked up, and none is told.
            if (!cutscene) {
                using V = Kind55Notice;
                const gpr notice = frame.slot(0x40);
                mips::sh(rdram, notice + V::sender, mips::lhu(rdram, record + GameTaskRecord::own));
                mips::sh(rdram, notice + V::code, V::from_marker);
                mips::sb(rdram, notice + V::kind, V::fitting_destroyed);
                support::call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, D + M::host), V::message, notice});
            }
            end_self(rdram, ctx, record);
            return;
        }
    } else {
        const float h = ground_height(rdram, ctx, lf(rdram, D + M::position), lf(rdram, D + M::position + 8));
        // The gap between the ground's coordinate and the marker's, plus an offset, is measured in
        // units of base_size. With ground 10, marker 4, offset 2 and base 4, the stretch is 8 / 4
        // = 2. The base must not be zero.
        float v = (h - lf(rdram, D + M::position + 4) + k(rdram, K::base_offset)) / lf(rdram, D + M::base_size);
        if (cutscene) {
            const float clock = lf(rdram, mips::addr(game_clock));
            const float sway = support::call_float(rdram, ctx, func_8002B2E0, clock * k(rdram, K::sway_rate));
            // The sway multiplies the stretch instead of adding to it. With a base of 0.8 and an
            // amplitude of 0.2, a sway of -1 leaves 0.6 of the height.
            v = v * (k(rdram, K::sway_base) + k(rdram, K::sway_amplitude) * sway);
        }
        // Replaces a zero or negative stretch, for example when the ground's coordinate lies below
        // the marker's. Reaching zero ends a marker only in the fading branch.
        if (v <= 0.0f) v = k(rdram, K::vertical_floor);
        sf(rdram, D + M::vertical, v);
    }
    const gpr model = model_of(rdram, mips::lw(rdram, D + M::instance));
    sf(rdram, D + M::draw_radius, lf(rdram, D + M::vertical) * lf(rdram, model + ModelRecord::radius_scale));
}

void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr argument) {
    const gpr instance = mips::lw(rdram, D + M::instance);
    support::call(rdram, ctx, func_80051484, {instance + ModelInstance::matrix, D, D + M::scales});
    const gpr word = mips::lw(rdram, support::checked(handler_name, argument, 4));
    // The word means different things in the two cases: the address of a list head in a cutscene,
    // otherwise a value handed on unchanged to the drawing routine.
    if (in_cutscene(rdram)) {
        // At the front of the cutscene's list, through the root part's links.
        const gpr head = support::checked(handler_name, word, 4);
        const gpr node = instance + ModelInstance::part(0);
        // The old first node is read before the head is overwritten, or the rest of the list would
        // be lost. An empty list gives 0 and needs no back link. The root part must not already be
        // at the front, since its next link would then point to itself.
        const gpr first = mips::lw(rdram, head);
        mips::sw(rdram, node + ModelNode::next, first);
        if (first != 0) mips::sw(rdram, support::checked(handler_name, first, ModelNode::size) + ModelNode::previous, node);
        mips::sw(rdram, node + ModelNode::previous, 0);
        mips::sw(rdram, head, node);
    } else {
        // The last argument is a fixed 100, so changing draw_radius has no effect on this call.
        support::call(rdram, ctx, func_8004F4F0, {word, instance, D, fb(100.0f)});
    }
    if (mips::lbu(rdram, D + M::sound_on) != 0) {
        support::call(rdram, ctx, func_80086958, {D + M::sound, D + M::position, D + M::velocity, 120});
    }
}

// Gives feedback only and changes none of the marker's fields: shots do not wear it down, and
// fading starts only with the notice handled below.
void hit(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr report) {
    report = support::checked(handler_name, report, HitRecord::size);
    if (const gpr hitter = mips::lw(rdram, report + HitRecord::motion); hitter != 0) {
        support::call(rdram, ctx, func_80058BDC, {hitter, fb(0.4f)});
    }
    one_shot(rdram, ctx, D, 20.0f, K::hit_rolloff, 41, 120, 80);
    if (const std::uint32_t shot = mips::lhu(rdram, report + HitRecord::sender); shot != no_task) {
        support::call(rdram, ctx, func_80036144, {shot});
    }
}

}  // namespace

// Checks the message range, then treats creation apart because no block exists yet at that point.
// Later messages need the block, and all but the end message also need the model.
[[gnu::noinline]] void func_80076648(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    const gpr task = ctx->r[mips::a0], argument = ctx->r[mips::a2];
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    support::Frame frame(rdram, ctx, 0x70, 0x6C);
    // Set early for the returns that skip the dispatch, and set again after it because called
    // routines may overwrite v0.
    ctx->r[mips::v0] = 1;
    if (message < task_msg_create || message > K::messages) return;
    const gpr record = support::checked(handler_name, task, GameTaskRecord::size);
    if (message == task_msg_create) {
        create(rdram, ctx, record, argument, frame);
        ctx->r[mips::v0] = 1;
        return;
    }
    const gpr D = mips::lw(rdram, record + GameTaskRecord::data);
    // A creation that got no block leaves nothing to end or update.
    if (D == 0) return;
    support::checked(handler_name, D, M::size);
    if (message == task_msg_end) {
        release(rdram, ctx, D);
    } else if (mips::lw(rdram, D + M::instance) != 0) {
        // Only a marker whose creation made its model gets here.
        switch (message) {
        // For a step the argument points to the elapsed time as a float, which only the fading
        // uses.
        case task_msg_step: update(rdram, ctx, record, D, lf(rdram, support::checked(handler_name, argument, 4)), frame); break;
        case task_msg_draw: draw(rdram, ctx, D, argument); break;
        case task_msg_hit: hit(rdram, ctx, D, argument); break;
        case Kind55Notice::message:
            if (mips::lbu(rdram, support::checked(handler_name, argument, Kind55Notice::size) + Kind55Notice::kind) ==
                Kind55Notice::marker_fade) {
                // Only raises the flag; shrinking begins with the next step. Repeating the notice
                // changes nothing, and no message lowers the flag again.
                mips::sb(rdram, D + M::fading, 1);
            }
            break;
        default: break;
        }
    }
    ctx->r[mips::v0] = 1;
}
