// The animated terrain textures: the table built from the records after the
// plain references, and the update that re-points at most four references
// in use a call, the changed animations going to the end of the order so
// that the others get their turn.
#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/level.h"
#include "records/terrain.h"
#include "terrain/terrain.h"

using namespace translated::records;
using translated::support::call;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

constexpr const char* builder = "func_8003D6A0";
constexpr const char* updater = "func_8003D814";

// Plain references, animation headers and frame references lie in one array, so a single index
// reaches any of them.
gpr ref_at(gpr refs, std::uint32_t index) { return refs + TerrainTextureRef::size * index; }

}  // namespace

// Takes the number of plain references in a0; the first animation record starts right after them.
[[gnu::noinline]] void func_8003D6A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003D6A0");
    const std::uint32_t N = lo32(ctx->r[mips::a0]);
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    if (call(rdram, ctx, func_8005FC00, {TerrainData::animations_off_feature}) != 0) {
        // A count of zero is enough to switch the animations off, since func_8003D814 then has
        // nothing to loop over.
        mips::sw(rdram, addr(AnimatedTexture::count), 0);
        return;
    }
    // The order starts as the identity over the whole table, so every entry is a valid number
    // however many records are found.
    for (std::uint32_t i = 0; i < AnimatedTexture::limit; ++i) mips::sb(rdram, addr(AnimatedTexture::order + i), i);
    const gpr refs = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::texture_refs)));
    // The slot is the index of a record's first frame reference, just past its header. If a header
    // took 2 entries, N = 10 would give slot 12, and after a record of 3 frames the next slot
    // would be 17.
    std::uint32_t slot = N + TerrainAnimationRecord::header_refs;
    float phase = 0.0f;
    gpr record = ref_at(refs, N);
    std::uint32_t k = 0;
    const float limit = image_float(rdram, TerrainData::speed_limit);
    while (k < AnimatedTexture::limit) {
        translated::support::checked(builder, record, TerrainAnimationRecord::header);
        const std::uint32_t texture = mips::load_u16(rdram, record + TerrainAnimationRecord::texture);
        if (texture == TerrainAnimationRecord::end) break;
        const std::uint32_t m = mips::load_u16(rdram, record + TerrainAnimationRecord::frames);
        const std::uint32_t raw_speed = mips::load_u16(rdram, record + TerrainAnimationRecord::speed);
        float speed = raw_speed == 0 ? image_float(rdram, TerrainData::default_speed) : static_cast<float>(raw_speed);
        // The limit is applied after the default is chosen, so it caps the default speed as well.
        if (speed > limit) speed = limit;
        const gpr A = addr(AnimatedTexture::at(k));
        mips::sw(rdram, A + AnimatedTexture::record, record);
        // Each animation starts one phase step after the one before it, which keeps animations of
        // equal speed from all changing frame at the same moment.
        store_float(rdram, A + AnimatedTexture::phase, phase);
        store_float(rdram, A + AnimatedTexture::speed, speed);
        mips::sh(rdram, A + AnimatedTexture::first_frame, slot);
        mips::sh(rdram, A + AnimatedTexture::frames, m);
        mips::sh(rdram, A + AnimatedTexture::texture, texture);
        // The reference the record names is turned into an alias of the first frame, so whatever
        // uses that texture number is led to the frame instead.
        mips::sh(rdram, translated::support::checked(builder, ref_at(refs, texture), TerrainTextureRef::size) +
                            TerrainTextureRef::source,
                 TerrainTextureRef::alias_bit | slot);
        for (std::uint32_t j = 0; j < m; ++j) {
            mips::sh(rdram,
                     translated::support::checked(builder, ref_at(refs, slot + j), TerrainTextureRef::size) +
                         TerrainTextureRef::slot,
                     TerrainTextureRef::not_resident);
        }
        // The slot and the record pointer must advance by the same number of entries, header plus
        // frames; otherwise the slots would name references belonging to another record.
        slot += m + TerrainAnimationRecord::header_refs;
        record += TerrainAnimationRecord::header + TerrainTextureRef::size * m;
        phase += image_float(rdram, TerrainData::phase_step);
        ++k;
    }
    mips::sw(rdram, addr(AnimatedTexture::count), k);
}

// Takes the time step in f12 and walks the animations in the stored order, which decides who gets
// the limited changes first.
[[gnu::noinline]] void func_8003D814(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003D814");
    const float dt = mips::fpr_s(ctx, 12);
    const std::uint32_t count = lo32(mips::lw(rdram, addr(AnimatedTexture::count)));
    if (count > AnimatedTexture::limit) translated::support::stop(updater, "more animated textures than the table holds:", count);
    const gpr refs = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::texture_refs)));
    std::uint32_t changed = 0;
    std::uint32_t remembered[AnimatedTexture::changes_per_update] = {};
    for (std::uint32_t j = 0; j < count; ++j) {
        const std::uint32_t number = mips::lbu(rdram, addr(AnimatedTexture::order + j));
        if (number >= AnimatedTexture::limit) translated::support::stop(updater, "an update order naming no animation:", number);
        const gpr A = addr(AnimatedTexture::at(number));
        // The phase advances even when the animation is not re-pointed in this call, so one that
        // had to wait goes directly to its current frame and does not lag behind.
        const float phase = dt * load_float(rdram, A + AnimatedTexture::speed) + load_float(rdram, A + AnimatedTexture::phase);
        store_float(rdram, A + AnimatedTexture::phase, phase);
        const std::uint32_t m = mips::load_u16(rdram, A + AnimatedTexture::frames);
        // An animation of no frames has no frame to show: its texture keeps
        // the reference it has.
        if (m == 0) continue;
        // The remainder makes the animation loop: phase 7.6 with 3 frames gives 7 % 3 = 1, and
        // with a first frame of 12 the reference becomes 13 with the alias bit.
        const auto frame = static_cast<std::int32_t>(mips::trunc_w_s(phase)) % static_cast<std::int32_t>(m);
        const std::uint32_t value =
            ((mips::load_u16(rdram, A + AnimatedTexture::first_frame) + static_cast<std::uint32_t>(frame)) |
             TerrainTextureRef::alias_bit) & 0xFFFF;
        const gpr source = translated::support::checked(
            updater, ref_at(refs, mips::load_u16(rdram, A + AnimatedTexture::texture)), TerrainTextureRef::size);
        const std::uint32_t word = mips::load_u16(rdram, source + TerrainTextureRef::source);
        // The in-use bit is masked out for the comparison because the new value is built without
        // it. A reference that already shows the right frame therefore uses up none of the allowed
        // changes.
        if (changed < AnimatedTexture::changes_per_update && (word & TerrainTextureRef::in_use_bit) != 0 &&
            (word & ~TerrainTextureRef::in_use_bit) != value) {
            remembered[changed++] = j;
            mips::sh(rdram, source + TerrainTextureRef::source, value);
        }
    }
    for (std::uint32_t i = 0; i < changed; ++i) {
        const std::uint32_t position = remembered[i];
        // The number is read first because the shift below overwrites its place.
        const std::uint32_t number = mips::lbu(rdram, addr(AnimatedTexture::order + position));
        // Closes the gap by moving later entries down one place, and the number then goes last:
        // with four entries 0 1 2 3, position 1 gives 0 2 3 1. Each number still appears once, so
        // no animation drops out of the order.
        for (std::uint32_t p = position; p + 1 < count; ++p) {
            mips::sb(rdram, addr(AnimatedTexture::order + p), mips::lbu(rdram, addr(AnimatedTexture::order + p + 1)));
        }
        mips::sb(rdram, addr(AnimatedTexture::order + count - 1), number);
    }
}
