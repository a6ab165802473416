// The marker chain behind the attachment point: 60 markers in a ring, each
// a thin rod from itself to the next newer one (the newest to the point),
// laid as the point moves on, pulled toward the target's nearest point,
// dropped to the terrain when the player lets go, and drawn thicker with
// distance so that far rods stay visible.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include <cstdio>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "ground/ground.h"
#include "heap/heap.h"
#include "math/math.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/marker_chain.h"
#include "records/math_records.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;
using M = ChainMarker;
using C = MarkerChain;
using K = MarkerChainConstants;

namespace {

gpr fb(float f) { return support::float_gpr(f); }

std::uint32_t header_byte(std::uint8_t* rdram, std::uint32_t field) { return mips::lo32(mips::lbu(rdram, addr(C::at(field)))); }
void set_header_byte(std::uint8_t* rdram, std::uint32_t field, std::uint32_t v) { mips::sb(rdram, addr(C::at(field)), v); }

// The ring's newest index and count, as a mod may have written them: put
// back inside the ring before any marker is addressed.
struct Ring {
    std::uint32_t newest, count;
};
Ring ring(std::uint8_t* rdram) {
    Ring r{header_byte(rdram, C::newest), header_byte(rdram, C::count)};
    if (r.newest >= C::marker_count) set_header_byte(rdram, C::newest, r.newest = C::marker_count - 1);
    if (r.count > C::marker_count) set_header_byte(rdram, C::count, r.count = C::marker_count);
    return r;
}

// The marker i places older than the newest, around the ring.
std::uint32_t older(std::uint32_t newest, std::uint32_t i) {
    return (newest + C::marker_count - i % C::marker_count) % C::marker_count;
}

gpr block_of(std::uint8_t* rdram, const char* routine) {
    return support::checked(routine, mips::lw(rdram, addr(C::block_word)), C::block_size);
}
gpr marker(gpr block, std::uint32_t k) { return block + M::size * k; }

bool instance_made(std::uint8_t* rdram, gpr m) { return mips::lw(rdram, m + M::instance + ModelInstance::model) != 0; }

// The segment of marker m from q along the unit direction d (in RDRAM) with
// length l: a frame whose third column is d, scaled across to a thin rod
// and along to the length. The frame's first column comes from the routine
// that leaves a too short vector as it is, so a segment along the up
// vector gets a flat but finite transform, not 0/0.
class SegmentBuilder {
public:
    static constexpr std::int32_t frame_slot = 0x18, scale_slot = 0x48, across_slot = 0x78;
    static constexpr std::uint32_t bytes = across_slot + 12;

    SegmentBuilder(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame)
        : rdram_(rdram), ctx_(ctx), frame_(frame.slot(frame_slot)), scale_(frame.slot(scale_slot)),
          across_(frame.slot(across_slot)) {}

    void build(gpr m, V3 q, gpr d, float l) {
        support::call(rdram_, ctx_, func_80013F98, {across_, addr(C::up_vector), d});
        support::call(rdram_, ctx_, ovl0_func_8009B62C, {across_});
        const V3 a = load3(rdram_, across_), z = load3(rdram_, d);
        const V3 b = {z.y * a.z - z.z * a.y, z.z * a.x - z.x * a.z, z.x * a.y - z.y * a.x};
        const V3 columns[3] = {a, b, z};
        for (std::uint32_t c = 0; c < 3; ++c) {
            set_f32(rdram_, frame_ + 4 * c, columns[c].x);
            set_f32(rdram_, frame_ + 12 + 4 * c, columns[c].y);
            set_f32(rdram_, frame_ + 24 + 4 * c, columns[c].z);
        }
        store3(rdram_, frame_ + mtx43::translation(0), q);
        support::call(rdram_, ctx_, func_800180F0, {scale_, fb(K::cross_section), fb(K::cross_section), fb(l)});
        support::call(rdram_, ctx_, func_80013C14, {frame_, scale_, m + M::segment});
    }

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    gpr frame_, scale_, across_;
};

float length_of(std::uint8_t* rdram, RegisterContext* ctx, gpr v) {
    support::call(rdram, ctx, func_800188A4, {v});
    return mips::fpr_s(ctx, 0);
}

float terrain_under(std::uint8_t* rdram, RegisterContext* ctx, float x, float z) {
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, z);
    ctx->r[mips::a3] = 0;
    support::call(rdram, ctx, func_8005C7E0, {});
    return mips::fpr_s(ctx, 0);
}

void lay(std::uint8_t* rdram, gpr m, V3 p, bool active) {
    store3(rdram, m + M::position, p);
    set_f32(rdram, m + M::fall_speed, 0.0f);
    mips::sb(rdram, m + M::landed, 0);
    mips::sb(rdram, m + M::active, active ? 1 : 0);
}

// The chain's frame, by state.
class ChainUpdate {
public:
    static constexpr const char* routine = "ovl0_func_8009E6F8";
    static constexpr std::int32_t offset_slot = SegmentBuilder::bytes, pull_slot = offset_slot + 12;
    static constexpr std::int32_t ra_slot = pull_slot + 12, frame_size = ra_slot + 4;
    static_assert(frame_size % 8 == 0);

    ChainUpdate(std::uint8_t* rdram, RegisterContext* ctx)
        : rdram_(rdram), ctx_(ctx), frame_(rdram, ctx, frame_size, ra_slot), segments_(rdram, ctx, frame_),
          point_(ctx->r[mips::a0]), targets_(ctx->r[mips::a1]), dt_(support::gpr_float(ctx->r[mips::a2])),
          offset_(frame_.slot(offset_slot)), pull_(frame_.slot(pull_slot)) {}

    void run() {
        const std::uint32_t state = header_byte(rdram_, C::state);
        if (state == C::idle || state > C::dropping) return;
        block_ = block_of(rdram_, routine);
        ring_ = ring(rdram_);
        switch (state) {
            case C::begun: begin(); return;
            case C::laying:
                stretch();
                pull();
                return;
            case C::goal: pull(); return;
            default: drop(); return;
        }
    }

private:
    V3 point() const { return load3(rdram_, support::checked(routine, point_, 12)); }
    void clear_begun_flag() {
        if (header_byte(rdram_, C::begun_flag) != 0) set_header_byte(rdram_, C::begun_flag, 0);
    }
    // offset = a - b; its length.
    float offset(V3 a, V3 b) {
        store3(rdram_, offset_, {a.x - b.x, a.y - b.y, a.z - b.z});
        return length_of(rdram_, ctx_, offset_);
    }
    void direction(float l) {
        const V3 v = load3(rdram_, offset_);
        store3(rdram_, offset_, {v.x / l, v.y / l, v.z / l});
    }

    void begin() {
        clear_begun_flag();
        const V3 p = point();
        const float l = offset(load3(rdram_, addr(C::at(C::start_frame))), p);
        if (l == 0.0f) return;
        direction(l);
        const gpr m = marker(block_, 0);
        segments_.build(m, p, offset_, l);
        lay(rdram_, m, p, true);
        set_header_byte(rdram_, C::count, 1);
        set_header_byte(rdram_, C::state, C::laying);
    }

    // The newest segment spans from the point to the newest marker, and a
    // long enough one lays the next.
    void stretch() {
        clear_begun_flag();
        const V3 p = point();
        const gpr n = marker(block_, ring_.newest);
        const float l = offset(load3(rdram_, n + M::position), p);
        if (l != 0.0f) {
            mips::sb(rdram_, n + M::active, 1);
            direction(l);
        }
        if (mips::lbu(rdram_, n + M::active) == 0) return;
        // A zero length leaves no direction to build from: the segment keeps
        // what it had.
        if (l != 0.0f) segments_.build(n, p, offset_, l);
        if (!(l >= image(rdram_, K::lay_length))) return;
        ring_.newest = (ring_.newest + 1) % C::marker_count;
        set_header_byte(rdram_, C::newest, ring_.newest);
        if (ring_.count < C::marker_count) set_header_byte(rdram_, C::count, ++ring_.count);
        lay(rdram_, marker(block_, ring_.newest), p, false);
    }

    // Markers from the third newest on move toward the target's nearest
    // point, unless none lies within the search distance or it is already
    // close.
    void pull() {
        if (targets_ == 0) return;
        const float step = image(rdram_, K::pull_speed) * dt_;
        if (ring_.count >= 3) {
            support::checked(routine, targets_, C::target_point_size * C::target_points);
            for (std::uint32_t i = 2; i < ring_.count; ++i) {
                const gpr m = marker(block_, older(ring_.newest, i));
                if (mips::lbu(rdram_, m + M::active) == 0) continue;
                const V3 q = load3(rdram_, m + M::position);
                float best = image(rdram_, K::pull_search);
                bool found = false;
                for (std::uint32_t j = 0; j < C::target_points; ++j) {
                    const float e = offset(load3(rdram_, targets_ + C::target_point_size * j), q);
                    if (e < best) {
                        best = e;
                        found = true;
                        store3(rdram_, pull_, load3(rdram_, offset_));
                    }
                }
                // Without a point found there is no direction to move by.
                if (found && best > image(rdram_, K::pull_floor))
                    support::call(rdram_, ctx_, ovl0_func_8009B6BC, {m + M::position, m + M::position, fb(step / best), pull_});
            }
        }
        support::call(rdram_, ctx_, ovl0_func_8009E660, {addr(C::header)});
        rebuild(1, false);
    }

    void drop() {
        for (std::uint32_t i = 0; i < ring_.count; ++i) {
            const gpr m = marker(block_, older(ring_.newest, i));
            if (mips::lbu(rdram_, m + M::active) == 0) continue;
            const V3 q = load3(rdram_, m + M::position);
            const float fall = f32(rdram_, m + M::fall_speed);
            const float y = q.y + dt_ * fall;
            set_f32(rdram_, m + M::position + 4, y);
            set_f32(rdram_, m + M::fall_speed, fall + image(rdram_, K::marker_gravity) * dt_);
            const float ground = terrain_under(rdram_, ctx_, q.x, q.z);
            if (y > ground) {
                set_f32(rdram_, m + M::position + 4, ground);
                mips::sb(rdram_, m + M::landed, 1);
            }
        }
        const gpr end = addr(C::at(C::end_point)), end_fall = addr(C::at(C::end_fall_speed));
        const V3 e = load3(rdram_, end);
        const float fall = f32(rdram_, end_fall);
        const float y = e.y + dt_ * fall;
        set_f32(rdram_, end + 4, y);
        set_f32(rdram_, end_fall, fall + image(rdram_, K::end_gravity) * dt_);
        const float ground = terrain_under(rdram_, ctx_, e.x, e.z);
        if (y > ground) set_f32(rdram_, end + 4, ground);
        rebuild(0, true);
    }

    // Each active marker from `first` on spans again to the next newer one
    // (the newest to the end point); a whole chain landed ends a drop.
    void rebuild(std::uint32_t first, bool ending) {
        bool flying = false;
        for (std::uint32_t i = first; i < ring_.count; ++i) {
            const std::uint32_t k = older(ring_.newest, i);
            const gpr m = marker(block_, k);
            if (mips::lbu(rdram_, m + M::active) == 0) continue;
            const gpr goal = i == 0 ? addr(C::at(C::end_point)) : marker(block_, (k + 1) % C::marker_count) + M::position;
            const V3 q = load3(rdram_, m + M::position);
            const V3 g = load3(rdram_, goal);
            store3(rdram_, offset_, {g.x - q.x, g.y - q.y, g.z - q.z});
            flying = flying || mips::lbu(rdram_, m + M::landed) == 0;
            support::call(rdram_, ctx_, func_800188D0, {offset_});
            const float l = mips::fpr_s(ctx_, 0);
            // A marker on its goal has no direction: it keeps its transform.
            if (l != 0.0f) segments_.build(m, q, offset_, l);
        }
        if (!flying && ending) set_header_byte(rdram_, C::state, C::idle);
    }

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    support::Frame frame_;
    SegmentBuilder segments_;
    gpr point_, targets_;
    float dt_;
    gpr offset_, pull_;
    gpr block_ = 0;
    Ring ring_{};
};

// The chain's end point taken and its fall speed cleared as the state
// changes to `state`.
void settle(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t state) {
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    set_header_byte(rdram, C::state, state);
    support::call(rdram, ctx, ovl0_func_8009E660, {addr(C::header)});
    set_f32(rdram, addr(C::at(C::end_fall_speed)), 0.0f);
}

}  // namespace

[[gnu::noinline]] void ovl0_func_8009F418(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009F418");
    const char* routine = "ovl0_func_8009F418";
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr block = support::call(rdram, ctx, func_800020C0, {C::block_size, 0});
    support::store(rdram, C::block_word, mips::lo32(block));
    if (!support::allocated(routine, block, C::block_size)) return;
    support::call(rdram, ctx, func_8004DCEC, {addr(K::asset_name), 0, 0, 0});
    const gpr model = support::call(rdram, ctx, func_8004F3B0, {addr(K::model_name)});
    if (model == 0) {
        // The markers stay without instances: nothing of the chain is drawn.
        std::printf("[aesk] %s: the marker model is not loaded; the marker chain is not drawn\n", routine);
        std::fflush(stdout);
        for (std::uint32_t k = 0; k < C::marker_count; ++k) mips::sw(rdram, marker(block, k) + M::instance + ModelInstance::model, 0);
    } else {
        for (std::uint32_t k = 0; k < C::marker_count; ++k) support::call(rdram, ctx, func_80050AF8, {model, marker(block, k) + M::instance});
        if ((support::load(rdram, GlowLightData::display_mode) & K::display_high_resolution) == 0)
            support::call(rdram, ctx, func_80050DC0, {block + M::instance, 0, K::low_resolution_mesh_bits, 0});
    }
    support::store(rdram, C::at(C::chain_id), 0);
}

[[gnu::noinline]] void ovl0_func_8009F4F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009F4F8");
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    // A block the creation could not take leaves nothing to release.
    if (support::load(rdram, C::block_word) == 0) return;
    const gpr block = block_of(rdram, "ovl0_func_8009F4F8");
    for (std::uint32_t k = 0; k < C::marker_count; ++k) {
        if (instance_made(rdram, marker(block, k))) support::call(rdram, ctx, func_8004F000, {marker(block, k) + M::instance});
    }
    support::call(rdram, ctx, func_8000227C, {block});
}

[[gnu::noinline]] void ovl0_func_8009F570(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009F570");
    const char* routine = "ovl0_func_8009F570";
    const gpr from = support::checked(routine, ctx->r[mips::a0], C::start_frame_size);
    const gpr pass = support::checked(routine, ctx->r[mips::a2], 2);
    set_header_byte(rdram, C::begun_flag, 0);
    set_header_byte(rdram, C::state, C::begun);
    for (std::uint32_t w = 0; w < C::start_frame_size; w += 4) mips::sw(rdram, addr(C::at(C::start_frame) + w), mips::lw(rdram, from + w));
    set_header_byte(rdram, C::newest, 0);
    set_header_byte(rdram, C::count, 0);
    mips::sb(rdram, pass, 0);
    mips::sb(rdram, pass + 1, 0);
    support::store(rdram, C::at(C::chain_id), support::load(rdram, C::at(C::chain_id)) + 1);
}

[[gnu::noinline]] void ovl0_func_8009E6F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009E6F8");
    ChainUpdate(rdram, ctx).run();
}

[[gnu::noinline]] void ovl0_func_8009E660(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009E660");
    const char* routine = "ovl0_func_8009E660";
    const gpr h = support::checked(routine, ctx->r[mips::a0], C::header_size);
    std::uint32_t newest = mips::lo32(mips::lbu(rdram, h + C::newest));
    if (newest >= C::marker_count) mips::sb(rdram, h + C::newest, newest = C::marker_count - 1);
    const gpr n = marker(block_of(rdram, routine), newest);
    V3 end{0.0f, 0.0f, 0.0f};
    if (mips::lbu(rdram, n + M::active) != 0) {
        const V3 p = load3(rdram, n + M::position);
        end = {p.x + f32(rdram, n + M::segment_at(0, 2)), p.y + f32(rdram, n + M::segment_at(1, 2)),
               p.z + f32(rdram, n + M::segment_at(2, 2))};
    }
    store3(rdram, h + C::end_point, end);
}

[[gnu::noinline]] void ovl0_func_8009F03C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009F03C");
    const char* routine = "ovl0_func_8009F03C";
    constexpr std::int32_t scale_slot = 0x18, test_slot = 0x48, offset_slot = 0x58, ra_slot = 0x6C;
    support::Frame frame(rdram, ctx, 0x70, ra_slot);
    if (header_byte(rdram, C::state) == C::idle) return;
    const Ring r = ring(rdram);
    if (r.count == 0) return;
    const gpr view = mips::lw(rdram, support::checked(routine, ctx->r[mips::a0], 4));
    const gpr viewer = support::checked(
        routine, mips::lw(rdram, addr(CameraViewRecord::at(0) + CameraViewRecord::current_camera)), CameraRecord::size);
    const V3 eye = load3(rdram, viewer + CameraRecord::position);
    const gpr block = block_of(rdram, routine);
    const gpr scale = frame.slot(scale_slot), test = frame.slot(test_slot), offset = frame.slot(offset_slot);
    for (std::uint32_t i = 0; i < r.count; ++i) {
        const gpr m = marker(block, older(r.newest, i));
        if (mips::lbu(rdram, m + M::active) == 0 || !instance_made(rdram, m)) continue;
        const V3 q = load3(rdram, m + M::position);
        store3(rdram, offset, {q.x - eye.x, q.y - eye.y, q.z - eye.z});
        float s = image(rdram, K::distance_scale) * (length_of(rdram, ctx, offset) - image(rdram, K::distance_offset));
        if (s < image(rdram, K::thickness_min))
            s = image(rdram, K::thickness_min);
        else if (s > image(rdram, K::thickness_max))
            s = image(rdram, K::thickness_max);
        const float c = image(rdram, K::test_fraction);
        store3(rdram, test, {q.x + c * f32(rdram, m + M::segment_at(2, 0)), q.y + c * f32(rdram, m + M::segment_at(2, 1)),
                             q.z + c * f32(rdram, m + M::segment_at(2, 2))});
        support::call(rdram, ctx, func_800180F0, {scale, fb(s), fb(s), fb(K::drawn_length)});
        support::call(rdram, ctx, func_80013C14, {m + M::segment, scale, m + M::draw_matrix});
        support::call(rdram, ctx, func_8004F4F0, {view, m + M::instance, test, fb(K::test_radius)});
    }
}

[[gnu::noinline]] void ovl0_func_8009F600(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009F600");
    settle(rdram, ctx, C::dropping);
}

[[gnu::noinline]] void ovl0_func_8009F638(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009F638");
    settle(rdram, ctx, C::goal);
}

[[gnu::noinline]] void ovl0_func_8009F670(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009F670");
    if (header_byte(rdram, C::state) == C::goal && mips::lo32(ctx->r[mips::a0]) == support::load(rdram, C::at(C::chain_id)))
        set_header_byte(rdram, C::state, C::dropping);
}

[[gnu::noinline]] void ovl0_func_8009F560(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009F560");
    ctx->r[mips::v0] = mips::sx32(support::load(rdram, C::at(C::chain_id)));
}

[[gnu::noinline]] void ovl0_func_8009F69C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009F69C");
    const std::uint32_t state = header_byte(rdram, C::state);
    ctx->r[mips::v0] = state == C::idle || state == C::dropping ? 1 : 0;
}

[[gnu::noinline]] void ovl0_func_8009F4EC(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("ovl0_func_8009F4EC");
    set_header_byte(rdram, C::state, C::idle);
}
