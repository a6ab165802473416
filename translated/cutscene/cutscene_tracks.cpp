// The key-frame tracks: a piecewise linear track sampled at four points
// one sampling step apart and smoothed between the middle two by a cubic
// whose coefficients the data block gives, linear where the samples would
// leave the cutscene or while the camera position is asked to go unsmoothed.
#include <cstdint>

#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_support.h"
#include "records/cutscene.h"
#include "records/heap_block.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using D = CutsceneData;
using K = CutsceneKey;
using T = CutsceneTrackData;

constexpr const char* routine = "ovl2_func_800978D4";

// The keys of one loaded cutscene: its pool runs from the data's key area to
// the end of the data's heap block. A track has no count of its own, so the
// search is held to the pool.
struct KeyPool {
    gpr first, end;
};

KeyPool key_pool(std::uint8_t* rdram, gpr data) {
    support::checked(routine, data - HeapBlock::header_size, HeapBlock::header_size);
    const std::uint32_t size = mips::load_u32(rdram, data - HeapBlock::header_size + HeapBlock::size);
    support::checked(routine, data, size);
    return {data + D::keys, data + size};
}

float key_float(std::uint8_t* rdram, gpr key, std::uint32_t field) { return support::load_float(rdram, key + field); }

// The key whose segment holds t: key 0 before its start, else the last key
// that starts at or before t.
gpr segment(std::uint8_t* rdram, const KeyPool& pool, gpr track, float t) {
    if (t < key_float(rdram, track, K::start)) return track;
    std::uint32_t index = 1;
    for (;;) {
        const gpr key = track + K::size * index;
        if (key + K::size > pool.end || index > 0xFFFF)
            support::stop(routine, "track runs past the key pool without a key beyond progress, key", index);
        if (!(key_float(rdram, key, K::start) <= t)) break;
        ++index;
    }
    return track + K::size * (index - 1);
}

float linear(std::uint8_t* rdram, const KeyPool& pool, gpr track, float t) {
    const gpr key = segment(rdram, pool, track, t);
    return key_float(rdram, key, K::value) + key_float(rdram, key, K::slope) * (t - key_float(rdram, key, K::start));
}

}  // namespace

[[gnu::noinline]] void ovl2_func_800978D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    const gpr track = ctx->r[mips::a0];
    const gpr out = ctx->r[mips::a1];
    const float t = support::gpr_float(ctx->r[mips::a2]);
    const float s = support::gpr_float(ctx->r[mips::a3]);
    const std::uint32_t smoothing = mips::lo32(support::stack_arg(rdram, ctx, 0)) & 0xFF;

    const gpr data = mips::lw(rdram, addr(CutsceneAddresses::loaded_data));
    const KeyPool pool = key_pool(rdram, data);
    if (track < pool.first || track + K::size > pool.end || (mips::lo32(track - pool.first) % K::size) != 0)
        support::stop(routine, "track outside the key pool at", mips::lo32(track));

    const std::uint32_t frames = mips::load_u32(rdram, data + D::frame_count);
    const float f = mips::cvt_s_u(frames, support::image_double(rdram, T::unsigned_correction)) / s;
    const std::uint32_t k = mips::trunc_w_s(f * t);
    float p[4];
    for (std::uint32_t j = 0; j < 4; ++j) p[j] = mips::cvt_s_w(k - 1 + j) / f;

    const float bound = support::image_float(rdram, T::bound);
    const bool unsmoothed = mips::load_u16(rdram, addr(CutsceneAddresses::linear_position)) != 0 && smoothing == 0;
    float value;
    if (p[0] < 0.0f || bound < p[2] || bound < p[3] || unsmoothed) {
        value = linear(rdram, pool, track, t);
    } else {
        float y[4];
        for (std::uint32_t j = 0; j < 4; ++j) y[j] = linear(rdram, pool, track, p[j]);
        float d = p[2] - p[1];
        const float least = support::image_float(rdram, T::least_spacing);
        if (d < least) d = least;
        const float u = (t - p[1]) / d;
        float c[T::coefficient_count];
        for (std::uint32_t i = 0; i < T::coefficient_count; ++i) c[i] = support::image_float(rdram, T::coefficients + 4 * i);
        const float u2 = u * u;
        const float u3 = u2 * u;
        const float b0 = c[0] * u3 + u2 + c[0] * u;
        const float b1 = c[3] * u3 + c[2] * u2 + c[5];
        const float b2 = 2.0f * u2 + c[4] * u3 + c[1] * u;
        const float b3 = c[0] * u2 + c[1] * u3;
        value = b0 * y[0] + b1 * y[1] + b2 * y[2] + b3 * y[3];
    }
    support::store_float(rdram, out, value);
}
