// Palettes in the palette area of texture memory: made from RGB colours
// (with a key colour that becomes transparent) or RGBA colours, stored as
// red 5, green 5, blue 5, alpha 1 entries; rewritten whole or in part,
// rotated for colour cycling, and found by id.
#include "common/routine_support.h"
#include "textures/textures.h"
#include "textures/textures_support.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using translated::support::stack_arg;
using namespace translated::records;
using namespace translated::textures;

namespace {

// Flag bits in the source header's layout, which func_80018B78 and func_80018DBC test.
constexpr std::uint32_t key_flag = TextureSourceFlags::colour_key;
constexpr std::uint32_t rgba_flag = TextureSourceFlags::alpha;

// Each component keeps its top five bits and drops the low three without rounding. Red 255, green
// 128, blue 8, opaque gives 31 << 11, 16 << 6, 1 << 1 and 1, which is 0xFC03.
std::uint32_t entry_of(std::uint32_t red, std::uint32_t green, std::uint32_t blue, bool opaque) {
    return ((red >> 3) << 11) | ((green >> 3) << 6) | ((blue >> 3) << 1) | (opaque ? 1 : 0);
}

// Palette flags from the entry-count and RGBA bytes and the key address.
std::uint32_t palette_flags(gpr entry_count, gpr rgba, gpr key) {
    // Only the low byte of the count is compared, so 256 arrives as 0, and anything but
    // small_colours sets bit 0 for the larger palette. A key address of 0 means no key.
    return ((entry_count & 0xFF) != PaletteSlots::small_colours ? 1u : 0u) | (key != 0 ? key_flag : 0u) |
           ((rgba & 0xFF) != 0 ? rgba_flag : 0u);
}

// The run of entries [first, first + count) of palette id inside the palette
// area; nothing when the id names no palette or the run leaves the area.
std::optional<gpr> palette_run(std::uint8_t* rdram, const char* routine, std::uint32_t id, std::uint32_t first,
                               std::uint32_t count) {
    const std::optional<gpr> entries = palette_entries(rdram, routine, id);
    if (!entries) return std::nullopt;
    // The sums are 64 bits wide, so a large first or count cannot wrap round to an address that
    // passes the test below. With two-byte entries, first 4 and count 8 cover bytes 8 up to 24 of
    // the palette.
    const std::uint64_t start = lo32(*entries) + std::uint64_t{PaletteSlots::colour_size} * first;
    const std::uint64_t end = start + std::uint64_t{PaletteSlots::colour_size} * count;
    // The palette area runs from the cursor, its lowest palette, up to texture_memory_end. A run
    // may end exactly at that limit.
    if (start < lo32(mips::lw(rdram, addr(palette_cursor))) ||
        end > lo32(mips::lw(rdram, addr(RenderState::at(RenderState::texture_memory_end))))) {
        return std::nullopt;
    }
    return mips::addu(*entries, PaletteSlots::colour_size * first);
}

std::uint32_t entry_at(std::uint8_t* rdram, gpr run, std::uint32_t i) {
    return static_cast<std::uint32_t>(mips::lhu(rdram, run + PaletteSlots::colour_size * i));
}

void set_entry(std::uint8_t* rdram, gpr run, std::uint32_t i, std::uint32_t value) {
    mips::sh(rdram, run + PaletteSlots::colour_size * i, value);
}

}  // namespace

// Converts count colours to 16-bit entries at the destination. It neither looks up nor reserves a
// palette: func_80018DBC and func_8001D5A0 settle where the entries go and call it for the
// writing.
[[gnu::noinline]] void func_80018B78(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80018B78");
    const char* routine = "func_80018B78";
    const gpr destination = ctx->r[mips::a0];
    const std::uint32_t flags = lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr source = ctx->r[mips::a2];
    // The count is a signed halfword, so zero and negative values both end the routine before any
    // memory is touched.
    const std::int32_t count = static_cast<std::int16_t>(lo32(ctx->r[mips::a3]));
    const gpr key = stack_arg(rdram, ctx, 0);
    // The result is the address just past the last entry. Callers that return an id or a success
    // value must therefore set v0 again after the call.
    ctx->r[mips::v0] = mips::addu(destination, 2 * count);
    if (count <= 0) return;
    const bool rgba = (flags & rgba_flag) != 0;
    // RGBA colours carry their own transparency, so their flag overrides the key flag, and the key
    // address is then never read and may be 0.
    const bool keyed = !rgba && (flags & key_flag) != 0;
    const std::uint32_t stride = rgba ? 4 : 3;
    // Both ranges are checked whole before the first write, so a bad address stops the routine
    // with no entry changed.
    require(routine, "palette colours", source, std::uint64_t{stride} * count);
    require(routine, "palette entries", destination, 2ull * count);
    std::uint32_t key_red = 0, key_green = 0, key_blue = 0;
    if (keyed) {
        require(routine, "colour key", key, 3);
        key_red = static_cast<std::uint32_t>(mips::lbu(rdram, key));
        key_green = static_cast<std::uint32_t>(mips::lbu(rdram, key + 1));
        key_blue = static_cast<std::uint32_t>(mips::lbu(rdram, key + 2));
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const gpr colour = mips::addu(source, static_cast<gpr>(stride) * i);
        const std::uint32_t red = static_cast<std::uint32_t>(mips::lbu(rdram, colour));
        const std::uint32_t green = static_cast<std::uint32_t>(mips::lbu(rdram, colour + 1));
        const std::uint32_t blue = static_cast<std::uint32_t>(mips::lbu(rdram, colour + 2));
        bool opaque = true;
        if (rgba) {
            // Any alpha other than 0 becomes fully opaque, since an entry has a single alpha bit.
            opaque = mips::lbu(rdram, colour + 3) != 0;
        } else if (keyed) {
            // The comparison uses the full eight bits, before entry_of shortens them. With a key
            // red of 248, a colour with red 249 stays opaque although both shorten to 31. A match
            // clears only the alpha bit; the colour bits stay.
            opaque = !(red == key_red && green == key_green && blue == key_blue);
        }
        mips::sh(rdram, mips::addu(destination, 2 * i), entry_of(red, green, blue, opaque));
    }
}

// Three uses share this routine: passing through the id of an existing palette, rewriting palette
// id in place, and making a new palette when id is none. The result is the palette's id, or none
// on failure.
[[gnu::noinline]] void func_80018DBC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80018DBC");
    const char* routine = "func_80018DBC";
    const std::uint32_t id = lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr source = ctx->r[mips::a1];
    const std::uint32_t flags = lo32(ctx->r[mips::a2]) & 0xFFFF;
    const gpr key = ctx->r[mips::a3];
    // Set first, so that each early return below that leaves v0 alone reports failure.
    ctx->r[mips::v0] = PaletteSlots::none;
    const std::uint32_t format = flags & TextureSourceFlags::format;
    // Only the indexed formats up to index_8 use a palette.
    if (format > TexelFormat::index_8) return;
    if (lo32(source) < TextureSourceHeader::colours_first || lo32(source) > TextureSourceHeader::colours_last) {
        // Not colours: the id of a palette that exists already.
        ctx->r[mips::v0] = lo32(source) & 0xFFFF;
        return;
    }
    const std::uint32_t colours = format == TexelFormat::index_4 ? PaletteSlots::small_colours : PaletteSlots::large_colours;
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);

    if (id != PaletteSlots::none) {
        // The rewrite covers as many entries as the format in flags implies, so that format has to
        // agree with the one the palette was made with.
        const std::optional<gpr> entries = palette_run(rdram, routine, id, 0, colours);
        if (!entries) return;
        translated::support::call(rdram, ctx, func_80018B78, {*entries, flags, source, colours}, {key});
        ctx->r[mips::v0] = id;
        return;
    }
    std::optional<std::uint32_t> slot;
    // A palette word of 0 marks a free slot, and the lowest free one is taken.
    for (std::uint32_t i = 0; i < palette_count(rdram) && !slot; ++i) {
        if (mips::lw(rdram, *palette_word(rdram, routine, i)) == 0) slot = i;
    }
    if (!slot) return;
    // The palette area grows down only as far as the image area's top.
    const std::int64_t below =
        static_cast<std::int64_t>(lo32(mips::lw(rdram, addr(palette_cursor)))) - PaletteSlots::colour_size * colours;
    // Signed 64-bit arithmetic keeps a result below zero negative, where 32 bits would wrap to a
    // high address and pass. Equality is allowed: 32 bytes needed with 32 free fits, with 30 free
    // it does not.
    if (below < static_cast<std::int64_t>(lo32(mips::lw(rdram, addr(texture_image_cursor))))) return;
    const gpr entries = mips::sx32(static_cast<std::uint32_t>(below));
    // Nothing can fail for lack of room from here on, so the cursor and the slot's word change
    // together. The cursor is then the address of the newest palette.
    mips::sw(rdram, addr(palette_cursor), entries);
    mips::sw(rdram, *palette_word(rdram, routine, *slot), entries);
    translated::support::call(rdram, ctx, func_80018B78, {entries, flags, source, colours}, {key});
    ctx->r[mips::v0] = *slot;
}

[[gnu::noinline]] void func_8001D2F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D2F4");
    translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr colours = ctx->r[mips::a0];
    const gpr key = ctx->r[mips::a3];
    const std::uint32_t flags = palette_flags(ctx->r[mips::a1], ctx->r[mips::a2], key);
    // Passing none as the id asks func_80018DBC for a new palette.
    ctx->r[mips::v0] = translated::support::call(rdram, ctx, func_80018DBC, {PaletteSlots::none, colours, flags, key}) & 0xFFFF;
}

[[gnu::noinline]] void func_8001D344(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D344");
    const gpr key = stack_arg(rdram, ctx, 0);
    translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr id = ctx->r[mips::a0];
    const gpr colours = ctx->r[mips::a1];
    const std::uint32_t flags = palette_flags(ctx->r[mips::a2], ctx->r[mips::a3], key);
    // The same as func_8001D2F4 but with the caller's id, so an existing palette is rewritten
    // where it lies; an id of none still makes a new one.
    ctx->r[mips::v0] = translated::support::call(rdram, ctx, func_80018DBC, {id, colours, flags, key}) & 0xFFFF;
}

[[gnu::noinline]] void func_8001D5A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D5A0");
    const char* routine = "func_8001D5A0";
    const std::uint32_t id = lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr colours = ctx->r[mips::a1];
    // First and count are single bytes, so one call rewrites at most 255 entries.
    const std::uint32_t first = lo32(ctx->r[mips::a2]) & 0xFF;
    const std::uint32_t count = lo32(ctx->r[mips::a3]) & 0xFF;
    const bool rgba = (stack_arg(rdram, ctx, 0) & 0xFF) != 0;
    const gpr key = stack_arg(rdram, ctx, 1);
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    ctx->r[mips::v0] = 0;
    const std::optional<gpr> run = palette_run(rdram, routine, id, first, count);
    if (!run) return;
    const std::uint32_t flags = (key != 0 ? key_flag : 0u) | (rgba ? rgba_flag : 0u);
    // The colours address is that of the whole colour list, so the source skips the same number of
    // colours as the run does: first 4 starts 12 bytes in for RGB and 16 for RGBA. The flags carry
    // no format, which func_80018B78 does not look at.
    translated::support::call(rdram, ctx, func_80018B78,
                              {*run, flags, mips::addu(colours, first * (rgba ? 4 : 3)), count}, {key});
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_8001D62C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D62C");
    const char* routine = "func_8001D62C";
    const std::uint32_t id = lo32(ctx->r[mips::a0]) & 0xFFFF;
    const std::uint32_t first = lo32(ctx->r[mips::a1]) & 0xFF;
    const std::uint32_t count = lo32(ctx->r[mips::a2]) & 0xFF;
    // Bit 7 is the sign of the direction byte: a negative direction moves entries towards lower
    // indices.
    const bool down = (ctx->r[mips::a3] & 0x80) != 0;
    ctx->r[mips::v0] = 0;
    const std::optional<gpr> run = palette_run(rdram, routine, id, first, count);
    if (!run) return;
    ctx->r[mips::v0] = 1;
    // A run of none or one is already rotated and counts as success. Returning here also keeps
    // count - 1 from wrapping when count is 0.
    if (count < 2) return;
    const std::uint32_t last = count - 1;
    if (down) {
        // Entries A B C D become B C D A. The walk goes upwards, so each entry is read before it
        // is overwritten, and only the first needs keeping.
        const std::uint32_t kept = entry_at(rdram, *run, 0);
        for (std::uint32_t i = 1; i <= last; ++i) set_entry(rdram, *run, i - 1, entry_at(rdram, *run, i));
        set_entry(rdram, *run, last, kept);
    } else {
        // Entries A B C D become D A B C. The walk has to go downwards here, or A would be copied
        // into every place.
        const std::uint32_t kept = entry_at(rdram, *run, last);
        for (std::uint32_t i = last; i >= 1; --i) set_entry(rdram, *run, i, entry_at(rdram, *run, i - 1));
        set_entry(rdram, *run, 0, kept);
    }
}

[[gnu::noinline]] void func_8001D76C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D76C");
    const std::optional<gpr> word = palette_word(rdram, "func_8001D76C", lo32(ctx->r[mips::a0]) & 0xFFFF);
    // The address of the palette's entries, or 0 both for an id outside the table and for a free
    // slot, whose word is 0.
    ctx->r[mips::v0] = word ? mips::lw(rdram, *word) : 0;
}
