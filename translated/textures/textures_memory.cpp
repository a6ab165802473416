// Texture memory: the set-up of its arrays, the release of an image record
// and of a palette, each closing its gap at once so that both areas stay
// contiguous, and the conversion between the flag layouts of source headers
// and records.
#include "common/routine_support.h"
#include "heap/heap.h"
#include "textures/textures.h"
#include "textures/textures_support.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
using namespace translated::textures;

namespace {

// Moves words [from, from + bytes) to `to` with to below from, lowest first.
void move_down(std::uint8_t* rdram, const char* routine, gpr to, gpr from, std::uint32_t bytes) {
    translated::support::checked(routine, to, bytes + lo32(from) - lo32(to));
    for (std::uint32_t i = 0; i < bytes; i += 4) {
        mips::store_u32(rdram, mips::addu(to, i), mips::load_u32(rdram, mips::addu(from, i)));
    }
}

// Moves words [from, from + bytes) up by `by`, highest first.
void move_up(std::uint8_t* rdram, const char* routine, gpr from, std::uint32_t bytes, std::uint32_t by) {
    translated::support::checked(routine, from, bytes + by);
    for (std::uint32_t i = bytes; i >= 4; i -= 4) {
        const gpr word = mips::addu(from, i - 4);
        mips::store_u32(rdram, mips::addu(word, by), mips::load_u32(rdram, word));
    }
}

// Whether a record in use other than `except` satisfies the test.
template <typename Test>
bool another_in_use(std::uint8_t* rdram, const char* routine, std::uint32_t except, Test test) {
    for (std::uint32_t i = 0; i < record_count(rdram); ++i) {
        if (i == except) continue;
        const gpr other = *record_at(rdram, routine, i);
        if (in_use(rdram, other) && test(other)) return true;
    }
    return false;
}

}  // namespace

[[gnu::noinline]] void func_80018A80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80018A80");
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t records = lo32(ctx->r[mips::a0]) & 0xFFFF;
    const std::uint32_t palettes = lo32(ctx->r[mips::a1]) & 0xFFFF;
    mips::sh(rdram, addr(texture_image_count), records);
    mips::sh(rdram, addr(palette_slot_count), palettes);
    // Without any of its arrays the set-up makes nothing: the blocks it got
    // go back and both counts stay 0, so every later texture call finds no
    // record, where arrays at address 0 would have it write over low memory.
    const std::uint32_t sizes[] = {TextureImageRecord::size * records, PaletteSlots::entry_size * palettes,
                                   4 * records};
    gpr blocks[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        blocks[i] = translated::support::call(rdram, ctx, func_800020C0, {sizes[i], 0});
        if (sizes[i] == 0 || translated::support::allocated("func_80018A80", blocks[i], sizes[i])) continue;
        for (std::size_t k = 0; k < i; ++k) {
            if (blocks[k] != 0) translated::support::call(rdram, ctx, func_8000227C, {blocks[k]});
        }
        mips::sh(rdram, addr(texture_image_count), 0);
        mips::sh(rdram, addr(palette_slot_count), 0);
        for (std::uint32_t word : {texture_image_records, palette_slots, load_cache_heads}) mips::sw(rdram, addr(word), 0);
        return;
    }
    mips::sw(rdram, addr(texture_image_records), blocks[0]);
    mips::sw(rdram, addr(palette_slots), blocks[1]);
    mips::sw(rdram, addr(load_cache_heads), blocks[2]);
    for (std::uint32_t i = 0; i < records; ++i) {
        mips::sh(rdram, *record_at(rdram, "func_80018A80", i) + TextureImageRecord::flags, 0);
    }
    for (std::uint32_t i = 0; i < palettes; ++i) mips::sw(rdram, *palette_word(rdram, "func_80018A80", i), 0);
    mips::sw(rdram, addr(texture_image_cursor), mips::lw(rdram, addr(RenderState::at(RenderState::texture_memory))));
    mips::sw(rdram, addr(palette_cursor), mips::lw(rdram, addr(RenderState::at(RenderState::texture_memory_end))));
}

[[gnu::noinline]] void func_80018FDC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80018FDC");
    const char* routine = "func_80018FDC";
    translated::support::Frame frame(rdram, ctx, 0x28, 0x24);
    const std::uint32_t index = lo32(ctx->r[mips::a0]) & 0xFFFF;
    // A record that is not there or already free has nothing to give back:
    // its stale size would close a gap that is not its own.
    const std::optional<gpr> found = record_at(rdram, routine, index);
    if (!found || !in_use(rdram, *found)) return;
    const gpr record = *found;
    translated::support::call(rdram, ctx, func_8001D82C, {index});

    const std::uint32_t size = static_cast<std::uint32_t>(mips::lhu(rdram, record + TextureImageRecord::byte_size));
    const gpr base = mips::lw(rdram, record + TextureImageRecord::data_address);
    const std::uint32_t flags = static_cast<std::uint32_t>(mips::lhu(rdram, record + TextureImageRecord::flags));
    const std::uint32_t palette = static_cast<std::uint32_t>(mips::lhu(rdram, record + TextureImageRecord::palette_id));
    mips::sh(rdram, record + TextureImageRecord::flags, 0);

    // Records sharing texels name the same bytes: the last of them to go
    // closes the gap, so no record in use ever names bytes that moved.
    const bool texels_named = another_in_use(rdram, routine, index, [&](gpr other) {
        return mips::lw(rdram, other + TextureImageRecord::data_address) == base &&
               mips::lhu(rdram, other + TextureImageRecord::byte_size) == size;
    });
    if (!texels_named) {
        const gpr above = mips::addu(base, size);
        const std::int32_t tail =
            static_cast<std::int32_t>(lo32(mips::lw(rdram, addr(texture_image_cursor))) - lo32(above));
        if (tail > 0) move_down(rdram, routine, base, above, static_cast<std::uint32_t>(tail));
        mips::sw(rdram, addr(texture_image_cursor), mips::addu(base, tail));
        for (std::uint32_t i = 0; i < record_count(rdram); ++i) {
            const gpr other = *record_at(rdram, routine, i);
            if (!in_use(rdram, other)) continue;
            const gpr data = mips::lw(rdram, other + TextureImageRecord::data_address);
            if (lo32(data) <= lo32(base)) continue;
            mips::sw(rdram, other + TextureImageRecord::data_address, mips::subu(data, size));
            // Its cached lists load from the old place: they go with the move.
            translated::support::call(rdram, ctx, func_8001D82C, {i});
        }
    }

    if (palette == PaletteSlots::none) return;
    const bool palette_named = another_in_use(rdram, routine, index, [&](gpr other) {
        return mips::lhu(rdram, other + TextureImageRecord::palette_id) == palette;
    });
    if (!palette_named) translated::support::call(rdram, ctx, func_80018EF8, {palette, flags});
}

[[gnu::noinline]] void func_80018EF8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80018EF8");
    const char* routine = "func_80018EF8";
    const std::uint32_t id = lo32(ctx->r[mips::a0]) & 0xFFFF;
    const std::uint32_t size = palette_bytes_of_record(lo32(ctx->r[mips::a1]));
    // A palette that is not there has no bytes to give back.
    const std::optional<gpr> word = palette_word(rdram, routine, id);
    if (!word) return;
    const gpr p = mips::lw(rdram, *word);
    if (p == 0) return;
    const gpr cursor = mips::lw(rdram, addr(palette_cursor));
    if (lo32(p) < lo32(cursor)) translated::support::stop(routine, "palette below the palette area at", lo32(p));
    if (p != cursor) move_up(rdram, routine, cursor, lo32(p) - lo32(cursor), size);
    mips::sw(rdram, *word, 0);
    mips::sw(rdram, addr(palette_cursor), mips::addu(cursor, size));
    for (std::uint32_t i = 0; i < palette_count(rdram); ++i) {
        const gpr other_word = *palette_word(rdram, routine, i);
        const gpr other = mips::lw(rdram, other_word);
        if (other != 0 && lo32(other) < lo32(p)) mips::sw(rdram, other_word, mips::addu(other, size));
    }
}

[[gnu::noinline]] void func_80019258(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80019258");
    const std::uint32_t source = lo32(ctx->r[mips::a0]) & 0xFFFF;
    ctx->r[mips::v0] = ((source & TextureSourceFlags::format) + 1) | (source & TextureSourceFlags::carried_bits);
}

[[gnu::noinline]] void func_8001917C(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_8001917C");
    const std::uint32_t record = lo32(ctx->r[mips::a0]) & 0xFFFF;
    ctx->r[mips::v0] = (((record & TextureImageRecord::format_code) - 1) & 0xFFFF) |
                       (record & TextureImageRecord::carried_bits);
}
