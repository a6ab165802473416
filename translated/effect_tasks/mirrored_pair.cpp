// A short-lived pair of one model's copies placed on either side of a
// moving object and mirrored about its side axis: they grow, rise and fade
// until their progress reaches its limit, with an emitter beside the
// object. Two spawners make it: one the missions call, throttled by the
// clock, coloured by the ground and, in one mission, with thrown sprites;
// one a mission object calls, plain.
#include <cstdio>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_support.h"
#include "effect_tasks/effect_tasks.h"
#include "effects/effects.h"
#include "frame/frame_services.h"
#include "ground/ground.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/math_records.h"
#include "records/camera.h"
#include "records/effects.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using translated::effect_tasks::put3;

namespace {

using P = MirroredPairData;
using D = MirroredPairBlock;
using R = PairSpawnRecord;
using E_ = ParticleEmitterBlock;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
gpr fb(float f) { return support::float_gpr(f); }

// The length n is in bytes and should be a multiple of 4: 12 copies three words. Floats are moved
// as raw bits.
void copy_words(std::uint8_t* rdram, gpr to, gpr from, std::uint32_t n) {
    for (std::uint32_t k = 0; k < n; k += 4) mips::sw(rdram, to + k, mips::lw(rdram, from + k));
}

// The handler's frame: sp+16 and sp+20 the emitter spawner's stack words,
// the side axis, the emitter's point and the five quaternions of a turn.
constexpr std::int32_t handler_frame = 0x98, handler_ra = 0x94;
// The five quaternions take 16 bytes each and fill 0x38 to 0x87, below the saved return address at
// 0x94.
constexpr std::int32_t side_slot = 0x18, point_slot = 0x28, quaternion_slot = 0x38;

// The emitter spawner's frame: its block at sp+16.
constexpr std::int32_t emitter_frame = 0xA0, emitter_ra = 0x9C, block_slot = 0x10;

// The spawners' frames: the spawn record at sp+0x18, then (the throttled
// one) the sprites' colours, point, the viewer offset and their block.
constexpr std::int32_t spawner_frame = 0xC0, spawner_ra = 0xBC;
constexpr std::int32_t plain_frame = 0x70, plain_ra = 0x6C;
// The plain spawner can use only record_slot from this list: its frame is 0x70 bytes long, so
// sprite_slot would already lie outside it.
constexpr std::int32_t record_slot = 0x18, colour_1_slot = 0x48, colour_2_slot = 0x4C, sprite_point_slot = 0x50,
                       delta_slot = 0x60, sprite_slot = 0x70;

// Ends the task through its own handle. The model instances are not released here but by the
// handler's end message.
void end_self(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    support::call(rdram, ctx, func_80036144, {mips::load_u16(rdram, record + GameTaskRecord::own)});
}

// One piece: its frame copied from the source, moved by `shift` along the
// side axis and turned about the side, forward and up axes.
void place_piece(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr piece, gpr source, gpr side,
                 float shift, float turn_forward, float turn_up) {
    // The copy comes first because the shift and the turns work on the piece's own frame. The
    // three turns are built from the axes as they are before turning, joined into the one
    // quaternion Q, and only then applied to forward and up. Turning either axis earlier would
    // change the quaternions built after it.
    copy_words(rdram, piece, source, D::frame_size);
    for (std::uint32_t k = 0; k < 12; k += 4) {
        sf(rdram, piece + D::position + k, lf(rdram, piece + D::position + k) + shift * lf(rdram, side + k));
    }
    const gpr q1 = frame.slot(quaternion_slot), q2 = q1 + 16, q = q1 + 32, q3 = q1 + 48, Q = q1 + 64;
    support::call(rdram, ctx, func_800184C0, {q1, side, fb(P::side_turn)});
    support::call(rdram, ctx, func_800184C0, {q2, piece + D::forward, fb(turn_forward)});
    support::call(rdram, ctx, func_8001853C, {q2, q1, q});
    support::call(rdram, ctx, func_800184C0, {q3, piece + D::up, fb(turn_up)});
    support::call(rdram, ctx, func_8001853C, {q3, q, Q});
    support::call(rdram, ctx, func_8001721C, {Q, piece + D::forward, piece + D::forward});
    support::call(rdram, ctx, func_8001721C, {Q, piece + D::up, piece + D::up});
}

// Builds the pair from the spawn record. Both instances have to exist before anything else is set
// up, and the task's record is handed to the list in the last step, so a failed creation returns
// before that.
void create(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, const char* routine, gpr record,
            gpr D_, gpr argument) {
    const gpr a = support::checked(routine, argument, R::size);
    const gpr i1 = support::call(rdram, ctx, func_8004EB9C, {mips::addr(P::model_name)});
    const gpr i2 = support::call(rdram, ctx, func_8004EB9C, {mips::addr(P::model_name)});
    mips::sw(rdram, D_ + D::instance_1, i1);
    mips::sw(rdram, D_ + D::instance_2, i2);
    // The game goes on with an instance of 0 and reads through it; without
    // the model there is no pair.
    if (mips::lo32(i1) == 0 || mips::lo32(i2) == 0) {
        std::fprintf(stderr, "[aesk] %s: the pair model is not loaded; no pair\n", routine);
        for (const gpr i : {i1, i2}) {
            if (mips::lo32(i) != 0) support::call(rdram, ctx, func_8004F000, {i});
        }
        // Cleared after the release, so that the end message finds no instance to release a second
        // time.
        mips::sw(rdram, D_ + D::instance_1, 0);
        mips::sw(rdram, D_ + D::instance_2, 0);
        end_self(rdram, ctx, record);
        return;
    }
    support::call(rdram, ctx, func_80050DC0, {i1, 0, P::mesh_bits, 0});
    support::call(rdram, ctx, func_80050DC0, {i2, 0, P::mesh_bits, 0});
    const gpr F = support::checked(routine, mips::lw(rdram, a + R::frame), D::frame_size);
    // The source frame goes into the block before the side axis, the emitter's point and the saved
    // axes are read from it. The placing of the first piece later turns that same storage.
    copy_words(rdram, D_ + D::piece_1, F, D::frame_size);
    const gpr side = frame.slot(side_slot);
    support::call(rdram, ctx, func_80013F98, {side, D_ + D::up, D_ + D::forward});
    const float spacing = lf(rdram, a + R::spacing);
    const float centre = image(rdram, P::emitter_centre);
    // Spreads the emitter's point along the side axis between the two pieces. The drawn value runs
    // from 0 to 127: 0 gives minus the spacing, and a value equal to the centre gives 0.
    const float h = (mips::cvt_s_w(mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0x7F) - centre) / (centre / spacing);
    const gpr point = frame.slot(point_slot);
    for (std::uint32_t k = 0; k < 12; k += 4) sf(rdram, point + k, lf(rdram, D_ + D::position + k) + h * lf(rdram, side + k));
    support::call(rdram, ctx, func_8006B4C8,
                  {mips::load_u16(rdram, a + R::follow), point, mips::lw(rdram, a + R::offset), mips::lw(rdram, a + R::emitter_size)},
                  {mips::lw(rdram, a + R::emitter_parameter), mips::lw(rdram, a + R::resource)});
    // The unturned forward and up are saved now, because place_piece turns the axes of both
    // pieces.
    copy_words(rdram, D_ + D::source_forward, D_ + D::forward, 12);
    copy_words(rdram, D_ + D::source_up, D_ + D::up, 12);
    const float turn_forward = lf(rdram, a + R::turn_forward), turn_up = lf(rdram, a + R::turn_up);
    // The second piece gets the opposite shift and the opposite turns about forward and up, which
    // makes it the mirror image of the first. The turn about the side axis is the same for both,
    // since mirroring along that axis leaves it unchanged. With a spacing of 10 the pieces stand
    // 20 apart.
    place_piece(rdram, ctx, frame, D_ + D::piece_1, F, side, -spacing, turn_forward, turn_up);
    place_piece(rdram, ctx, frame, D_ + D::piece_2, F, side, spacing, -turn_forward, -turn_up);
    const gpr colour = support::checked(routine, mips::lw(rdram, a + R::colour), 3);
    for (std::uint32_t k = 0; k < 3; ++k) mips::sb(rdram, D_ + D::colour + k, mips::lbu(rdram, colour + k));
    mips::sb(rdram, D_ + D::colour + 3, 255);
    support::call(rdram, ctx, func_8004EDAC, {i1, D_ + D::colour});
    support::call(rdram, ctx, func_8004EDAC, {i2, D_ + D::colour});
    const float base = image(rdram, P::growth_base), size_base = lf(rdram, a + R::size_base);
    put3(rdram, D_ + D::scale, base, base, size_base * base);
    put3(rdram, D_ + D::growth, base, base, image(rdram, P::growth_up) * size_base);
    // The radius is read through the first instance and serves both, as the two are made from the
    // same model name.
    const gpr data = support::checked(routine, mips::lw(rdram, support::checked(routine, i1, 4)), P::model_radius + 4);
    mips::sw(rdram, D_ + D::radius, mips::lw(rdram, data + P::model_radius));
    mips::sw(rdram, D_ + D::rate, mips::lw(rdram, a + R::rate));
    sf(rdram, D_ + D::progress, 0.0f);
    support::call(rdram, ctx, func_80035A54, {mips::load_u16(rdram, mips::addr(P::list_head)), record});
}

void update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D_, float dt) {
    const float rate = lf(rdram, D_ + D::rate);
    const float p = lf(rdram, D_ + D::progress) + dt * rate;
    sf(rdram, D_ + D::progress, p);
    // Written as a negated comparison, so reaching the limit exactly ends the pair too. The return
    // skips fading and growth on that last step.
    if (!(p < image(rdram, P::progress_end))) {
        end_self(rdram, ctx, record);
        return;
    }
    const float full = image(rdram, P::alpha_full);
    // Alpha falls in a straight line with progress: at 0.25 three quarters of the full value are
    // left.
    mips::sb(rdram, D_ + D::colour + 3, mips::trunc_u_s(full - p * full, image(rdram, P::alpha_bound)) & 0xFF);
    support::call(rdram, ctx, func_8004EDAC, {mips::lw(rdram, D_ + D::instance_1), D_ + D::colour});
    support::call(rdram, ctx, func_8004EDAC, {mips::lw(rdram, D_ + D::instance_2), D_ + D::colour});
    const float k = dt * rate;
    // Growth uses the same product of step and rate as progress does, so at a progress of 0.5 the
    // scale has gained half of its growth, whatever the rate.
    for (std::uint32_t i = 0; i < 12; i += 4) sf(rdram, D_ + D::scale + i, lf(rdram, D_ + D::scale + i) + lf(rdram, D_ + D::growth + i) * k);
    // The rise depends on time alone and not on the rate, so a pair with half the rate lives twice
    // as long and climbs twice as far.
    const float rise = dt * image(rdram, P::rise);
    sf(rdram, D_ + D::piece_1 + D::position + 4, lf(rdram, D_ + D::piece_1 + D::position + 4) + rise);
    sf(rdram, D_ + D::piece_2 + D::position + 4, lf(rdram, D_ + D::piece_2 + D::position + 4) + rise);
}

void draw(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr D_, gpr argument) {
    const gpr view = mips::lw(rdram, support::checked(routine, argument, 4));
    for (const auto& [instance, piece] : {std::pair{D::instance_1, D::piece_1}, std::pair{D::instance_2, D::piece_2}}) {
        const gpr inst = mips::lw(rdram, D_ + instance);
        if (mips::lo32(inst) == 0) continue;
        // The matrix inside the instance is rebuilt from the piece's frame and the current scale
        // before the instance is handed on for drawing; the new height and size take effect
        // through this.
        support::call(rdram, ctx, func_80051484, {support::checked(routine, inst, translated::records::ModelInstance::matrix + translated::records::mtx43::size) + translated::records::ModelInstance::matrix, D_ + piece, D_ + D::scale});
        support::call(rdram, ctx, func_8004F4F0, {view, inst, D_ + piece, mips::lw(rdram, D_ + D::radius)});
    }
}

bool effects_on(std::uint8_t* rdram) { return mips::lbu(rdram, mips::addr(EffectSceneData::effect_switch_byte)) != 0; }

// What both spawners ask of the source before a pair: a size and a motion.
bool source_moves(std::uint8_t* rdram, RegisterContext* ctx, gpr F, float size_base) {
    // A size of 0 or less is refused before the call is made. The call's float result comes back
    // in f0 and must be above 0, so a source at rest gets no pair.
    if (!(size_base > 0.0f)) return false;
    support::call(rdram, ctx, func_800188A4, {F + 0x24});
    return mips::fpr_s(ctx, 0) > 0.0f;
}

// The float arguments are kept as raw register words. Only those that take part in arithmetic are
// converted; the others are stored into the record bit for bit.
struct PairArgs {
    gpr follow, frame, spacing, turn_up, turn_forward, size_base, divisor, offset, emitter_size;
};

// Both spawners call this before they open their Frame, while the stack pointer is still the
// caller's and the five stack arguments can be found. turn_up comes in a3 and turn_forward in the
// first stack word.
PairArgs pair_args(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    PairArgs p{};
    p.follow = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    p.frame = support::checked(routine, ctx->r[mips::a1], D::frame_size);
    p.spacing = ctx->r[mips::a2];
    p.turn_up = ctx->r[mips::a3];
    p.turn_forward = support::stack_arg(rdram, ctx, 0);
    p.size_base = support::stack_arg(rdram, ctx, 1);
    p.divisor = support::stack_arg(rdram, ctx, 2);
    p.offset = support::stack_arg(rdram, ctx, 3);
    p.emitter_size = support::stack_arg(rdram, ctx, 4);
    return p;
}

// Fills the spawn record and starts the task with it. The record lies in the spawner's frame and
// holds addresses of the source frame and the colour, which the create message follows to copy
// what it needs.
void spawn_pair(std::uint8_t* rdram, RegisterContext* ctx, gpr record, const PairArgs& p, gpr colour, gpr resource,
                std::uint32_t spacing_scale, std::uint32_t rate_numerator, std::uint32_t parameter) {
    mips::sw(rdram, record + R::frame, p.frame);
    mips::sw(rdram, record + R::offset, p.offset);
    mips::sw(rdram, record + R::colour, colour);
    mips::sw(rdram, record + R::resource, resource);
    sf(rdram, record + R::spacing, support::gpr_float(p.spacing) * image(rdram, spacing_scale));
    mips::sw(rdram, record + R::size_base, p.size_base);
    mips::sw(rdram, record + R::turn_up, p.turn_up);
    mips::sw(rdram, record + R::turn_forward, p.turn_forward);
    // The divisor works as a duration: doubling it halves the rate, and the pair takes twice as
    // long to reach its limit.
    sf(rdram, record + R::rate, image(rdram, rate_numerator) / support::gpr_float(p.divisor));
    mips::sw(rdram, record + R::emitter_size, p.emitter_size);
    sf(rdram, record + R::emitter_parameter, image(rdram, parameter));
    mips::sh(rdram, record + R::follow, p.follow);
    support::call(rdram, ctx, func_800373BC, {mips::addr(P::handler), record, P::task_flags, P::priority});
}

}  // namespace

// What the argument points to depends on the message: the spawn record on create, the time step as
// a float on step, and a word with the view on draw. The result is 1 for each message, unknown
// ones included.
[[gnu::noinline]] void func_8006B714(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006B714";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    const gpr record = support::checked(routine, ctx->r[mips::a0], GameTaskRecord::size);
    const gpr message = ctx->r[mips::a1];
    const gpr argument = ctx->r[mips::a2];
    const gpr D_ = support::checked(routine, mips::lw(rdram, record + GameTaskRecord::data), D::size);
    if (message == task_msg_create) {
        create(rdram, ctx, frame, routine, record, D_, argument);
    } else if (message == task_msg_end) {
        for (const std::uint32_t at : {D::instance_1, D::instance_2}) {
            const gpr inst = mips::lw(rdram, D_ + at);
            if (mips::lo32(inst) != 0) support::call(rdram, ctx, func_8004F000, {inst});
        }
    } else if (message == task_msg_step) {
        update(rdram, ctx, record, D_, lf(rdram, support::checked(routine, argument, 4)));
    } else if (message == task_msg_draw) {
        draw(rdram, ctx, routine, D_, argument);
    }
    ctx->r[mips::v0] = 1;
}

// Fills an emitter block on the stack, creates the emitter from it, gives it a force and attaches
// it to the followed task with the offset. The emitter's handle is the result, cut to 16 bits.
[[gnu::noinline]] void func_8006B4C8(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006B4C8";
    mips::prologue(routine);
    const gpr follow = ctx->r[mips::a0], offset = ctx->r[mips::a2];
    const gpr position = support::checked(routine, ctx->r[mips::a1], 12);
    const float size = support::gpr_float(ctx->r[mips::a3]);
    const float parameter = support::gpr_float(support::stack_arg(rdram, ctx, 0));
    const gpr resource = support::stack_arg(rdram, ctx, 1);
    support::Frame frame(rdram, ctx, emitter_frame, emitter_ra);
    // The game leaves +0x60 and +0x7E as the stack held them; the block is
    // cleared first, as the ready-made emitters' are.
    const gpr B = frame.slot(block_slot);
    for (std::uint32_t w = 0; w < E_::size; w += 4) mips::sw(rdram, B + w, 0);
    const float axis = image(rdram, P::emitter_axis);
    sf(rdram, B + E_::radius, image(rdram, P::emitter_radius));
    copy_words(rdram, B + E_::position, position, 12);
    sf(rdram, B + E_::velocity + 4, -parameter);
    // One axis gets only a z part and the other only an x part, so they stand at right angles in
    // the horizontal plane; their remaining parts are 0 from the clearing above.
    sf(rdram, B + E_::axis_a + 8, axis);
    sf(rdram, B + E_::axis_b, axis);
    sf(rdram, B + E_::position_spread, image(rdram, P::emitter_spread));
    mips::sh(rdram, B + E_::range_a, P::emitter_ranges);
    mips::sh(rdram, B + E_::range_b, P::emitter_ranges);
    sf(rdram, B + E_::rate, image(rdram, P::emitter_rate));
    const float life = image(rdram, P::emitter_life);
    sf(rdram, B + E_::life, life);
    sf(rdram, B + E_::drag, image(rdram, P::emitter_drag));
    sf(rdram, B + E_::draw_a, axis);
    mips::sw(rdram, B + E_::frames, support::load(rdram, ParticleGlobals::effect_texture_indexes) + P::frames_offset);
    std::uint32_t colours = mips::lo32(resource);
    // A resource of 0 asks for the shared colour table, with a further offset in one mission. Any
    // other value is used directly as the address of the colours.
    if (colours == 0) {
        colours = support::load(rdram, ParticleGlobals::effect_colour_table) + P::colours_offset;
        if (support::load(rdram, mission_number) == P::colours_mission) colours += P::colours_mission_offset;
    }
    mips::sw(rdram, B + E_::colours, colours);
    mips::sb(rdram, B + E_::frame_count, P::emitter_frame_count);
    mips::sb(rdram, B + E_::colour_count, P::emitter_colour_count);
    const float scaled = size * life;
    mips::sh(rdram, B + E_::size_birth,
             mips::trunc_u_s(image(rdram, P::birth_a) + scaled * image(rdram, P::birth_b), image(rdram, P::birth_bound)) & 0xFFFF);
    // Both sizes are cut to whole numbers and stored as halfwords. The factors are multiplied in
    // the order written, as another order can round differently and shift the truncated result by
    // one.
    mips::sh(rdram, B + E_::size_death,
             mips::trunc_u_s(image(rdram, P::death_a) + image(rdram, P::death_factor) * size * life * image(rdram, P::death_b),
                             image(rdram, P::death_bound)) &
                 0xFFFF);
    mips::sh(rdram, B + E_::budget, P::emitter_budget);
    mips::sw(rdram, B + E_::mesh_flags, P::mesh_word);
    mips::sh(rdram, B + E_::flags, P::emitter_flags);
    const std::uint32_t h = mips::lo32(support::call(rdram, ctx, func_8003908C, {B})) & 0xFFFF;
    support::call(rdram, ctx, func_800390D8, {h, mips::addr(P::force)});
    support::call(rdram, ctx, func_8003915C, {h, follow, offset, 0});
    ctx->r[mips::v0] = h;
}

// The switch byte and the clock are tested before the arguments are read. The pair and the thrown
// sprites are decided apart: a source at rest gets no pair, yet in the spray mission its sprites
// are still thrown.
[[gnu::noinline]] void func_8006BD80(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006BD80";
    mips::prologue(routine);
    if (!effects_on(rdram)) return;
    const float clock = support::image_float(rdram, game_clock);
    if (clock < image(rdram, EffectClockMarks::mirrored_pair)) return;
    // The mark holds the earliest time of the next call that may pass, and it is shared by all
    // callers. It moves before the source is examined, so a call that makes no pair uses up the
    // interval too.
    sf(rdram, mips::addr(EffectClockMarks::mirrored_pair), clock + image(rdram, P::interval));
    const PairArgs p = pair_args(rdram, ctx, routine);
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    const float x = lf(rdram, p.frame), z = lf(rdram, p.frame + 8);
    if (source_moves(rdram, ctx, p.frame, support::gpr_float(p.size_base))) {
        mips::set_fpr_s(ctx, 12, x);
        mips::set_fpr_s(ctx, 14, z);
        const bool flagged = mips::lo32(support::call(rdram, ctx, func_8005E338, {})) == 1;
        // A flagged tile takes its own colour and passes a resource of 0, which makes
        // func_8006B4C8 choose the shared table. On other tiles the same ramp gives both the
        // pieces' colour and the emitter's colours.
        const gpr colour = flagged ? mips::addr(P::flagged_colour) : mips::addr(SpriteParticleData::ramp_a);
        const gpr resource = flagged ? 0 : mips::addr(SpriteParticleData::ramp_a);
        spawn_pair(rdram, ctx, frame.slot(record_slot), p, colour, resource, P::spacing_scale, P::rate_numerator, P::parameter);
    }
    if (support::load(rdram, mission_number) != ImpactData::mission_with_sprays) return;
    const gpr c1 = frame.slot(colour_1_slot), c2 = frame.slot(colour_2_slot);
    translated::effect_tasks::copy_colour(rdram, c1, P::sprite_colour_1);
    translated::effect_tasks::copy_colour(rdram, c2, P::sprite_colour_2);
    const float g = translated::effect_tasks::viewer_distance(rdram, ctx, routine, p.frame, frame.slot(delta_slot)) /
                    image(rdram, P::sprite_distance);
    const float S = image(rdram, P::sprite_size_scale) * g;
    std::int32_t c = 1;
    if (g > 0.0f) {
        // The number falls with distance while the size grows: if sprite_count were 6, a g of 2
        // would give 3 and a g of 4 would give 1. At a g of 0 the division is skipped and the
        // number stays 1.
        c = static_cast<std::int32_t>(mips::trunc_w_s(image(rdram, P::sprite_count) / g));
        if (c > static_cast<std::int32_t>(P::sprite_most)) c = static_cast<std::int32_t>(P::sprite_most);
    }
    const gpr point = frame.slot(sprite_point_slot);
    put3(rdram, point, x, translated::effect_tasks::ground_height(rdram, ctx, x, z), z);
    const gpr A = frame.slot(sprite_slot);
    mips::sw(rdram, A + ThrownSpriteArgs::position, point);
    mips::sw(rdram, A + ThrownSpriteArgs::colour_1, c1);
    mips::sw(rdram, A + ThrownSpriteArgs::colour_2, c2);
    mips::sh(rdram, A + ThrownSpriteArgs::unused, no_task);
    translated::effect_tasks::throw_sprites(rdram, ctx, A, c, {P::sprite_centre, P::sprite_divisor, P::sprite_least, S});
    support::call(rdram, ctx, func_8006894C, {point, fb(0.1f), fb(0.5f)});
}

// The plain spawner has no throttle, no ground test and no thrown sprites. It uses the flagged
// tile's colour throughout, with a resource of 0, and its own constants for spacing, rate and
// emitter parameter.
[[gnu::noinline]] void func_8006C4E4(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006C4E4";
    mips::prologue(routine);
    if (!effects_on(rdram)) return;
    const PairArgs p = pair_args(rdram, ctx, routine);
    support::Frame frame(rdram, ctx, plain_frame, plain_ra);
    if (!source_moves(rdram, ctx, p.frame, support::gpr_float(p.size_base))) return;
    spawn_pair(rdram, ctx, frame.slot(record_slot), p, mips::addr(P::flagged_colour), 0, P::plain_spacing_scale,
               P::plain_rate_numerator, P::plain_parameter);
}
