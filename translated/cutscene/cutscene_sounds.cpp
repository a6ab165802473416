// The actors' looping sounds and the listener: a sound by the actor's kind
// started at set-up, the listener laid on the camera, and every frame the
// listener's and the actors' positions and velocities handed on, a hidden
// actor's sound kept running silent.
#include <cstdint>

#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_support.h"
#include "math/math.h"
#include "records/cutscene.h"
#include "records/math_records.h"
#include "sound/sound_positional.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using G = CutsceneAddresses;
using S = CutsceneActorState;
using V = CutsceneSounds;


// A kind's looping sound: the start routine, its range and roll-off (the
// data block's float, 0 for none), the words after them and the level.
struct KindSound {
    // Null marks a kind without a sound; set-up tests it before the call.
    GeneratedFunction* start;
    float range;
    // Holds the address of the float, not its value; set-up reads the float from there, and 0
    // skips the read.
    std::uint32_t roll_off;
    std::uint32_t words[4];
    // Not passed to the start routine: set-up keeps it in the actor's sound_level, from which each
    // frame's update takes it.
    std::uint32_t level;
};
// Fills all four words, the second fixed at 1 and the quiet level last.
constexpr KindSound keyed(float range, std::uint32_t roll_off, std::uint32_t id, std::uint32_t loud, std::uint32_t quiet,
                          std::uint32_t level) {
    return {func_800866C0, range, roll_off, {id, 1, loud, quiet}, level};
}
// Gives only two words of its own. The zeros fill the rest, because set-up passes four words to
// either start routine.
constexpr KindSound plain(float range, std::uint32_t roll_off, std::uint32_t id, std::uint32_t loud, std::uint32_t level) {
    return {func_800864BC, range, roll_off, {id, loud, 0, 0}, level};
}
constexpr std::uint32_t sound_flags = 15;
// Kinds 11 to 13 have none.
constexpr KindSound none{nullptr, 0.0f, 0, {0, 0, 0, 0}, 0};
// The index is the actor's kind, so the order of the rows matters and a silent kind needs its row.
// Kind 5, for one, has range 12, id 45 and level 120.
constexpr KindSound kind_sounds[V::sound_kinds] = {
    plain(10.0f, V::roll_offs[0], 14, 120, 90),  plain(10.0f, V::roll_offs[0], 17, 120, 100),
    plain(10.0f, V::roll_offs[1], 13, 120, 100), plain(10.0f, V::roll_offs[0], 16, 120, 100),
    plain(10.0f, 0, 18, 120, 90),                plain(12.0f, V::roll_offs[2], 45, 120, 120),
    plain(10.0f, V::roll_offs[3], 110, 90, 110), keyed(21.0f, V::roll_offs[4], 6, 127, 40, 127),
    keyed(21.0f, V::roll_offs[4], 6, 127, 40, 127), keyed(21.0f, V::roll_offs[4], 6, 127, 40, 127),
    keyed(21.0f, V::roll_offs[4], 6, 127, 40, 127), none,
    none,                                        none,
    keyed(34.0f, V::roll_off_14, 55, 127, 80, 127), keyed(10.0f, V::roll_offs[5], 56, 90, 40, 120),
    keyed(10.0f, V::roll_offs[5], 56, 90, 40, 120), keyed(10.0f, V::roll_offs[5], 56, 90, 40, 120),
};

struct Vec {
    float x, y, z;
};
// Does no range check of its own, so the address must already be known to lie in RDRAM.
Vec load_vec(std::uint8_t* rdram, gpr at) {
    return {support::load_float(rdram, at + vec3::x), support::load_float(rdram, at + vec3::y), support::load_float(rdram, at + vec3::z)};
}
void store_vec(std::uint8_t* rdram, gpr at, Vec v) {
    support::store_float(rdram, at + vec3::x, v.x);
    support::store_float(rdram, at + vec3::y, v.y);
    support::store_float(rdram, at + vec3::z, v.z);
}

// The camera's position, its forward axis (the third column) and its up
// axis (the second column, negated).
void camera_axes(std::uint8_t* rdram, const char* name, gpr matrix, gpr position, gpr forward, gpr up) {
    // One check covers the whole matrix, so the single loads below need none.
    support::checked(name, matrix, mtx43::size);
    const auto at = [&](int r, int c) { return support::load_float(rdram, matrix + mtx43::rotation(r, c)); };
    store_vec(rdram, position, load_vec(rdram, matrix + mtx43::translation(0)));
    store_vec(rdram, forward, {at(0, 2), at(1, 2), at(2, 2)});
    store_vec(rdram, up, {-at(0, 1), -at(1, 1), -at(2, 1)});
}

// Fetches the pointer to the state array anew on each call and checks the whole record, so callers
// can use its fields without further checks. The index must already be below the actor count.
gpr actor_state(std::uint8_t* rdram, const char* name, std::uint32_t k) {
    return support::checked(name, mips::lw(rdram, addr(G::actor_states)) + S::size * static_cast<gpr>(k), S::size);
}

// The frame: the callees' words at sp+16..+0x27, then the vectors.
constexpr std::int32_t frame_size = 0x68, ra_slot = 0x64;
// Each vector takes 12 bytes, so the slots follow without gaps: 0x28 + 12 = 0x34, and the last,
// 0x58 + 12 = 0x64, ends where ra_slot begins. A further vector needs a larger frame.
constexpr std::int32_t zero_slot = 0x28, position_slot = 0x34, forward_slot = 0x40, up_slot = 0x4C, velocity_slot = 0x58;

}  // namespace

[[gnu::noinline]] void ovl2_func_8009AD4C(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* name = "ovl2_func_8009AD4C";
    mips::prologue(name);
    const gpr data = ctx->r[mips::a0], matrix = ctx->r[mips::a1];
    const support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr zero = frame.slot(zero_slot), position = frame.slot(position_slot);
    const gpr forward = frame.slot(forward_slot), up = frame.slot(up_slot);
    // The start routines take the velocity by address, so the zero vector has to lie in the frame;
    // every actor's sound starts with it.
    store_vec(rdram, zero, {0.0f, 0.0f, 0.0f});
    const std::uint32_t actors = translated::cutscene::actor_count(rdram, name, data);
    for (std::uint32_t k = 0; k < actors; ++k) {
        const gpr state = actor_state(rdram, name, k);
        if ((mips::lbu(rdram, state + S::kind_flags) & S::with_sound) == 0) continue;
        // Cleared before the kind is judged, so an actor whose kind has no sound keeps level 0 for
        // ovl2_func_8009B184, which does not look at the kind.
        mips::sb(rdram, state + S::sound_level, 0);
        const std::uint32_t kind = mips::lbu(rdram, state + S::kind);
        // The bound comes first, as the kind is a byte from memory and would otherwise index past
        // the table.
        if (kind >= V::sound_kinds || kind_sounds[kind].start == nullptr) continue;
        const KindSound& s = kind_sounds[kind];
        const float roll_off = s.roll_off == 0 ? 0.0f : support::image_float(rdram, s.roll_off);
        // The emitter and the position are handed over as addresses inside the actor's own state
        // record.
        support::call(rdram, ctx, s.start, {state + S::sound_emitter, state + S::world_position, zero, support::float_gpr(s.range)},
                      {support::float_gpr(roll_off), sound_flags, s.words[0], s.words[1], s.words[2], s.words[3]});
        mips::sb(rdram, state + S::sound_level, s.level);
    }
    camera_axes(rdram, name, matrix, position, forward, up);
    const float hearing = support::image_float(rdram, V::hearing_distance);
    // The listener's first velocity is its forward axis, as the game has it;
    // the first frame's update replaces it.
    support::call(rdram, ctx, func_80086074, {addr(V::listener), position, forward, forward},
                  {up, support::float_gpr(hearing), support::float_gpr(hearing), support::float_gpr(support::image_float(rdram, V::sound_speed)), 1, 127});
    // Gives the first update a starting point, so its velocity is measured from the set-up camera.
    store_vec(rdram, addr(V::previous_camera), load_vec(rdram, position));
}

[[gnu::noinline]] void ovl2_func_8009B184(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* name = "ovl2_func_8009B184";
    mips::prologue(name);
    const gpr data = ctx->r[mips::a0], matrix = ctx->r[mips::a1];
    const float dt = support::gpr_float(ctx->r[mips::a2]);
    const support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr position = frame.slot(position_slot), forward = frame.slot(forward_slot), up = frame.slot(up_slot);
    const gpr velocity = frame.slot(velocity_slot);
    camera_axes(rdram, name, matrix, position, forward, up);
    const Vec p = load_vec(rdram, position), before = load_vec(rdram, addr(V::previous_camera));
    Vec v{0.0f, 0.0f, 0.0f};
    // With no time passed the velocity stays zero, which avoids a division by zero. A move of 1 in
    // a dt of 0.5 gives 2.
    if (dt > 0.0f) v = {(p.x - before.x) / dt, (p.y - before.y) / dt, (p.z - before.z) / dt};
    // Stored on every call, even at dt 0, and only after the old position has been read into
    // before.
    store_vec(rdram, addr(V::previous_camera), p);
    store_vec(rdram, velocity, v);
    support::call(rdram, ctx, func_800188A4, {velocity});
    // The callee's float result is in f0 and must be taken before another call can overwrite it.
    const float speed = mips::fpr_s(ctx, 0);
    const float limit = support::image_float(rdram, V::speed_limit);
    if (speed > limit) {
        // Scales all three parts alike, so the direction stays. If speed is the length of v, the
        // new length is limit / divisor: a speed of 40, a limit of 10 and a divisor of 2 give f =
        // 0.125 and a length of 5.
        const float f = limit / (speed * support::image_float(rdram, V::limit_divisor));
        store_vec(rdram, velocity, {v.x * f, v.y * f, v.z * f});
    }
    support::call(rdram, ctx, func_80086234, {addr(V::listener), position, velocity, forward}, {up, 127});

    const std::uint32_t actors = translated::cutscene::actor_count(rdram, name, data);
    // The division is done once for all actors; the 1.0 only stands in at dt 0, where the scale is
    // not used.
    const float scale = dt > 0.0f ? support::image_float(rdram, V::velocity_scale) / dt : 1.0f;
    const float bound = support::image_float(rdram, V::unsigned_limit);
    for (std::uint32_t k = 0; k < actors; ++k) {
        const gpr state = actor_state(rdram, name, k);
        if ((mips::lbu(rdram, state + S::kind_flags) & S::with_sound) == 0) continue;
        // Only the value 1 silences the sound. The stored level is left alone, so the actor is
        // heard again at its old level once it is shown.
        const float level = mips::lbu(rdram, state + S::hidden) == 1 ? 0.0f : static_cast<float>(mips::lbu(rdram, state + S::sound_level));
        const Vec now = load_vec(rdram, state + S::world_position), then = load_vec(rdram, state + S::previous_position);
        Vec w{now.x - then.x, now.y - then.y, now.z - then.z};
        // At dt 0 the bare displacement is handed on, unlike the listener's velocity, which is
        // then zero.
        if (dt > 0.0f) w = {w.x * scale, w.y * scale, w.z * scale};
        // Reuses the slot that held the listener's velocity, which is free once the listener's
        // update has returned.
        store_vec(rdram, velocity, w);
        support::call(rdram, ctx, func_80086958, {state + S::sound_emitter, state + S::world_position, velocity, mips::trunc_u_s(level, bound)});
        // Must follow the difference above, or every velocity would come out zero. Actors skipped
        // for having no sound do not get this update.
        store_vec(rdram, state + S::previous_position, now);
    }
}
