// The intake of a kind-55 object: a model held at one named part of its
// host, with its own hit points and a looping sound. While it lasts the host
// turns every hit aside; once shot down it tells the host, which drops that
// protection, and on its next update bursts into debris and ends.
#include <cmath>
#include <cstdio>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "kind55/kind55.h"
#include "kind55/kind55_support.h"
#include "math/math.h"
#include "mission_objects/mission_objects.h"
#include "records/assets.h"
#include "records/game_tasks.h"
#include "records/kind55.h"
#include "records/mission_objects.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using namespace translated::kind55;

namespace {

constexpr const char* handler_name = "func_80075ED0";
constexpr const char* setup_name = "func_80076DA8";
using I = IntakeBlock;
using K = IntakeData;
using A = IntakeArgs;

// List heads lie two bytes apart, so an index turns into an address by doubling: 14 is 0x1C bytes
// past 0x8012A130, which gives 0x8012A14C.
constexpr std::uint32_t hittable_list = ObjectListHeads::at(14);   // 0x8012A14C
constexpr std::uint32_t object_list = ObjectListHeads::at(6);      // 0x8012A13C
constexpr std::uint32_t destroyed_list = ObjectListHeads::at(11);  // 0x8012A146
// The setup routine func_80076DA8 is passed on as a number, not as a pointer, so this value must
// match that routine's address.
constexpr std::uint32_t body_setup = 0x80076DA8;
// This is a message number for the handler. The kind of a hit report is compared with
// K::damage_request instead, so the two constants must not be swapped.
constexpr std::uint32_t damage_request = 7;
constexpr std::uint32_t last_message = 7;

// The host's block while the host still runs; 0 once it has ended or its
// slot was handed to another task.
gpr host_block(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    // The host is kept as a 16-bit task handle and looked up again on each use, because a stored
    // address could outlive the host. A record without an object counts as no host, and that zero
    // is returned before the range check.
    const gpr record = live_host(rdram, ctx, handler_name, mips::lhu(rdram, D + I::host));
    if (record == 0) return 0;
    const gpr H = mips::lw(rdram, record + GameTaskRecord::object);
    return H == 0 ? gpr{0} : support::checked(handler_name, H, I::frame_size);
}

// Tests the flag but leaves it set. A caller whose intake lives on must clear it afterwards, as
// hit does, or release would stop the sound a second time.
void stop_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    if (mips::lbu(rdram, D + I::sound_on) == 1) support::call(rdram, ctx, func_800868BC, {D + I::sound});
}

// Builds the intake in stages that release can undo: model, list entries, body, host link, sound.
// The data block must already be attached to the record. A missing model or host ends the task at
// once, and release then skips whatever is still zero.
void create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr args, const support::Frame& frame) {
    args = support::checked(handler_name, args, A::size);
    // Nothing made yet: an end from here on releases only what was.
    mips::sw(rdram, D + I::instance, 0);
    mips::sw(rdram, D + I::body, 0);
    mips::sb(rdram, D + I::sound_on, 0);
    const gpr instance = support::call(rdram, ctx, func_8004E714, {mips::addr(K::model_name)});
    if (instance == 0) {
        std::printf("[aesk] %s: no instance of the intake's model; the intake ends\n", handler_name);
        std::fflush(stdout);
        end_self(rdram, ctx, record);
        return;
    }
    mips::sw(rdram, D + I::instance, instance);
    // The frame sits at the very start of the block, which is why D itself is passed below
    // wherever a routine wants a frame.
    for (std::uint32_t o = 0; o < I::frame_size; o += 4) mips::sw(rdram, D + o, mips::lw(rdram, args + A::frame + o));
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, D + I::velocity + 4 * c, 0.0f);
    const gpr model = support::checked(handler_name, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::size);
    // Dividing by the model's extent makes the requested scale independent of how large the model
    // was built. With a request of 2, a unit of 100 and an extent of 50, the result is 2 * (100 /
    // 50) = 4.
    sf(rdram, D + I::scale, lf(rdram, args + A::scale) * (k(rdram, K::unit) / lf(rdram, model + ModelRecord::extent)));
    // The scale is loaded as a word, so its float bits are passed on unchanged, as fb does for
    // computed values.
    support::call(rdram, ctx, func_800513B0, {instance + ModelInstance::matrix, D, mips::lw(rdram, D + I::scale)});
    mips::sw(rdram, record + GameTaskRecord::object, D);
    mips::sw(rdram, record + GameTaskRecord::instance, instance);
    // Both slots are kept because hit must hand them back, together with the record, when the
    // intake is shot down.
    mips::sh(rdram, D + I::hittable_slot, join(rdram, ctx, hittable_list, record));
    mips::sh(rdram, D + I::object_slot, join(rdram, ctx, object_list, record));
    sf(rdram, D + I::draw_radius, lf(rdram, D + I::scale) * lf(rdram, model + ModelRecord::radius_scale));
    // Passes the address of the body field rather than its value, which is still zero here. The
    // setup routine reads the body through that same field and takes its settings from args, so
    // both are passed along.
    if (!translated::mission_objects::create_handler_block(rdram, ctx, handler_name, D + I::body, 0, record, body_setup, args)) {
        return;
    }

    mips::sh(rdram, D + I::host, mips::lhu(rdram, args + A::owner));
    const gpr H = host_block(rdram, ctx, D);
    // A host that is gone leaves nothing to hold on to.
    if (H == 0) {
        end_self(rdram, ctx, record);
        return;
    }
    // Works out the intake's place relative to the host and keeps it in the local field. Each
    // update hands that field to ride_host, so it has to be filled before the first step message.
    frame_in_host(rdram, ctx, D, H, k(rdram, K::unit), D + I::local, frame);

    // The flag stands for a started sound: draw refreshes the sound and release stops it only
    // while the flag is set. Ending earlier in creation leaves it 0.
    mips::sb(rdram, D + I::sound_on, 1);
    support::call(rdram, ctx, func_800866C0, {D + I::sound, D + I::position, D + I::velocity, fb(18.0f)},
                  {fb(k(rdram, K::sound_rolloff)), 7, 101, 1, 125, 80});
}

// Works for a half-built intake too, since each part is tested before it is given back. This
// relies on create having zeroed the three fields before its first possible end.
void release(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    stop_sound(rdram, ctx, D);
    if (mips::lw(rdram, D + I::body) != 0) support::call(rdram, ctx, ovl0_func_800DE144, {D + I::body});
    if (const gpr instance = mips::lw(rdram, D + I::instance); instance != 0) support::call(rdram, ctx, func_8004F000, {instance});
}

// A piece's size from its scaled draw: the magnitude over the base, in
// double and rounded to single.
float spread(float scaled, double base) { return mips::cvt_s_d(static_cast<double>(std::fabs(scaled)) + base); }

// The destroyed intake's last update: debris pieces, each with its particle
// emitter where the viewer looks, two model effects, a blast and a sound.
void burst(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, const support::Frame& frame) {
    // The high word of a MIPS division is the remainder, which takes the sign of r. For r of 0 or
    // more, the count runs from fewest_pieces to fewest_pieces + piece_spread - 1: with 5 and 4, r
    // = 10 leaves 2 and gives 7 pieces.
    const std::int32_t r = static_cast<std::int16_t>(mips::lo32(support::call(rdram, ctx, func_80003B60, {})));
    const std::int32_t extra = static_cast<std::int32_t>(mips::lo32(mips::div(mips::sx32(static_cast<std::uint32_t>(r)), K::piece_spread).hi));
    const std::int32_t pieces = extra + static_cast<std::int32_t>(K::fewest_pieces);
    // These two vectors live in the emulated stack frame because the called routines need
    // addresses inside rdram; host locals could not be passed.
    const gpr offset = frame.slot(0x20), direction = frame.slot(0x30);
    const float spread_by = k(rdram, K::burst_spread);
    for (std::int32_t i = 0; i < pieces; ++i) {
        support::call(rdram, ctx, func_80066B2C, {offset, direction, fb(lf(rdram, D + I::draw_radius) / spread_by), 60}, {0, 0});
        // The offset is relative to the intake until its position is added. Both effect calls
        // below take the resulting world position, so this must come first.
        for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, offset + 4 * c, lf(rdram, offset + 4 * c) + lf(rdram, D + I::position + 4 * c));
        support::call(rdram, ctx, func_80066E00, {direction, fb(1.5f), fb(spread_by)});
        float v[3];
        for (float& x : v) {
            // The mask keeps the draw within 0 to 127, and subtracting size_centre shifts that
            // range. A raw 200 becomes 72, and with a centre of 64 the value is 8. All three draws
            // are made in order before use, so reordering them would change which random number
            // feeds which property.
            const std::uint32_t n = mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0x7F;
            x = mips::cvt_s_w(static_cast<std::int32_t>(n)) - k(rdram, K::size_centre);
        }
        // Because spread takes the magnitude, a draw on either side of the centre raises the
        // result and it can't fall below its base. A value of -40 over a divisor of 20 with a base
        // of 3 gives 5.
        const float s1 = spread(v[0] / k(rdram, K::rate_divisor), support::image_double(rdram, K::rate_base));
        const float s2 = spread(k(rdram, K::size_factor) * v[1], support::image_double(rdram, K::size_base));
        const float s3 = spread(v[2] / k(rdram, K::life_divisor), support::image_double(rdram, K::life_base));
        support::call(rdram, ctx, func_80066E84, {offset, direction, fb(s1), fb(s2)}, {fb(s3)});
        support::call(rdram, ctx, func_8006894C, {offset, fb(0.1f), fb(2.0f)});
    }
    const float scale = lf(rdram, D + I::scale), middle = k(rdram, K::effect_middle);
    // The start and end sizes grow with the intake's scale, while the last two values do not. A
    // start of 10 at scale 2 becomes 20.
    support::call(rdram, ctx, func_80067184, {2, D + I::position, 0, 0},
                  {fb(k(rdram, K::flash_start) * scale), fb(k(rdram, K::flash_end) * scale), fb(middle), fb(middle)});
    support::call(rdram, ctx, func_80067184, {3, D + I::position, 0, 0},
                  {fb(k(rdram, K::ring_start) * scale), fb(k(rdram, K::ring_end) * scale), fb(middle), fb(k(rdram, K::ring_duration))});
    support::call(rdram, ctx, func_80058BA0, {D + I::position, fb(k(rdram, K::blast_scale) * lf(rdram, D + I::draw_radius))});
    one_shot(rdram, ctx, D, 24.0f, K::burst_rolloff, 33, 127, 80);
    // Ending comes last because the effects and the sound above still read the block.
    end_self(rdram, ctx, record);
}

// Follows the host first and tests for destruction second, so the debris appears where the intake
// is in this update. The burst happens once, since it also ends the task.
void update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, const support::Frame& frame) {
    const gpr H = host_block(rdram, ctx, D);
    // The host ended first: nothing to hold on to, no one to protect.
    if (H == 0) {
        // This test comes before the destroyed state, so an intake that was shot down but lost its
        // host in the meantime ends without a burst.
        end_self(rdram, ctx, record);
        return;
    }
    ride_host(rdram, ctx, D, H, 1.0f, D + I::local, frame);
    if (static_cast<std::int16_t>(mips::lhu(rdram, D + I::state)) == I::destroyed) {
        burst(rdram, ctx, record, D, frame);
        return;
    }
    support::call(rdram, ctx, ovl0_func_800DE180, {support::checked(handler_name, mips::lw(rdram, D + I::body), MissionObjectBlock::size)});
}

// Rebuilds the matrix from the frame that update last moved. The argument points to a word, and
// that word, not the pointer, goes to the drawing routine.
void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr argument) {
    const gpr instance = mips::lw(rdram, D + I::instance);
    support::call(rdram, ctx, func_800513B0, {instance + ModelInstance::matrix, D, mips::lw(rdram, D + I::scale)});
    support::call(rdram, ctx, func_8004F4F0,
                  {mips::lw(rdram, support::checked(handler_name, argument, 4)), instance, D, mips::lw(rdram, D + I::draw_radius)});
    // Hit clears the flag on destruction, so a draw that falls between the fatal hit and the burst
    // leaves the stopped sound alone.
    if (mips::lbu(rdram, D + I::sound_on) != 0) {
        support::call(rdram, ctx, func_80086958, {D + I::sound, D + I::position, D + I::velocity, 125});
    }
}

void hit(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr report, const support::Frame& frame) {
    report = support::checked(handler_name, report, HitRecord::size);
    const gpr body = support::checked(handler_name, mips::lw(rdram, D + I::body), MissionObjectBlock::size);
    // The body is asked only when the report's kind is K::damage_request; other kinds go straight
    // to the damage branch. A negative answer skips effects, damage and notice, but the sender is
    // still handled at the end.
    const bool spent = mips::lhu(rdram, report + HitRecord::kind) == K::damage_request &&
                       static_cast<std::int32_t>(mips::lo32(support::call(rdram, ctx, ovl0_func_800E3BD8, {body}))) < 0;
    if (!spent) {
        support::call(rdram, ctx, func_8006AD68, {report});
        one_shot(rdram, ctx, D, 20.0f, K::hit_rolloff, 41, 120, 60);
        const gpr left = support::call(rdram, ctx, ovl0_func_800E3C0C, {body, mips::lhu(rdram, report + HitRecord::amount)});
        // A result of 1 keeps the intake alive; 0 or less destroys it. The amount is read as an
        // unsigned 16-bit value.
        if (static_cast<std::int32_t>(mips::lo32(left)) < 1) {
            // Only marks the state here; the debris waits for the next update. Until then the
            // record moves from the hittable and object lists to the destroyed list.
            mips::sh(rdram, D + I::state, I::destroyed);
            support::call(rdram, ctx, func_80035BA0, {mips::lhu(rdram, D + I::hittable_slot), record});
            support::call(rdram, ctx, func_80035BA0, {mips::lhu(rdram, D + I::object_slot), record});
            join(rdram, ctx, destroyed_list, record);
            support::call(rdram, ctx, ovl0_func_800E4590, {record});
            using V = Kind55Notice;
            // Markers send the same kind of notice, so the code field is what tells the host which
            // fitting was lost.
            const gpr notice = frame.slot(0x20);
            mips::sh(rdram, notice + V::sender, mips::lhu(rdram, record + GameTaskRecord::own));
            mips::sh(rdram, notice + V::code, V::from_intake);
            mips::sb(rdram, notice + V::kind, V::fitting_destroyed);
            // A host that is gone hears nothing; a task now in its slot neither.
            if (live_host(rdram, ctx, handler_name, mips::lhu(rdram, D + I::host)) != 0) {
                support::call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, D + I::host), V::message, notice});
            }
            // The sound must be stopped before the flag is cleared, because stop_sound does
            // nothing once the flag is 0.
            stop_sound(rdram, ctx, D);
            mips::sb(rdram, D + I::sound_on, 0);
        }
    }
    if (const std::uint32_t shot = mips::lhu(rdram, report + HitRecord::sender); shot != no_task) {
        support::call(rdram, ctx, func_80036144, {shot});
    }
}

}  // namespace

// Entry point for the task's messages: the task is in a0, the message in the low 16 bits of a1,
// and a2 holds an argument whose meaning depends on the message. Numbers outside create to 7 are
// ignored, and each path returns 1.
[[gnu::noinline]] void func_80075ED0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    const gpr task = ctx->r[mips::a0], argument = ctx->r[mips::a2];
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    support::Frame frame(rdram, ctx, 0xD0, 0xCC);
    if (message >= task_msg_create && message <= last_message) {
        const gpr record = support::checked(handler_name, task, GameTaskRecord::size);
        const gpr D = support::checked(handler_name, mips::lw(rdram, record + GameTaskRecord::data), I::size);
        if (message == task_msg_create) {
            create(rdram, ctx, record, D, argument, frame);
        } else if (message == task_msg_end) {
            // End is handled before the test for model and body, because a creation that stopped
            // halfway still has parts to give back.
            release(rdram, ctx, D);
        } else if (mips::lw(rdram, D + I::instance) != 0 && mips::lw(rdram, D + I::body) != 0) {
            // Only an intake whose creation made its model and body gets here.
            switch (message) {
            case task_msg_step: update(rdram, ctx, record, D, frame); break;
            case task_msg_draw: draw(rdram, ctx, D, argument); break;
            case task_msg_hit: hit(rdram, ctx, record, D, argument, frame); break;
            case damage_request: support::call(rdram, ctx, ovl0_func_800E1840, {record, argument}); break;
            default: break;
            }
        }
    }
    // Set after the dispatch, since the routines called on the way may leave their own results in
    // v0.
    ctx->r[mips::v0] = 1;
}

// Prepares the body made during creation: the record comes in a0 and the creation arguments in a2.
// The block's body field must already point to the new body, as it is read here first.
[[gnu::noinline]] void func_80076DA8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(setup_name);
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr record = support::checked(setup_name, ctx->r[mips::a0], GameTaskRecord::size);
    const gpr args = support::checked(setup_name, ctx->r[mips::a2], A::size);
    const gpr D = support::checked(setup_name, mips::lw(rdram, record + GameTaskRecord::data), I::size);
    const gpr body = support::checked(setup_name, mips::lw(rdram, D + I::body), MissionObjectBlock::size);
    mips::sb(rdram, body + MissionObjectBlock::hp_is_local, 1);
    support::call(rdram, ctx, ovl0_func_800E3B5C, {body, args + A::settings, 0});
    support::call(rdram, ctx, ovl0_func_800E431C, {body, 1});
    // The state gets its starting value here and not in create, so update's test for destruction
    // depends on this routine having run.
    mips::sh(rdram, D + I::state, I::intact);
}
