// Loading a texture source header into texture memory: the record found by
// name or taken free, and the texels written in the layout the texture-load
// commands copy whole (rows padded to a pitch, odd rows with their halves
// exchanged, the source converted where the format asks for it).
#include <vector>

#include "common/routine_support.h"
#include "sdk/sdk_routines.h"
#include "textures/textures.h"
#include "textures/textures_support.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using translated::support::stack_arg;
using namespace translated::records;
using namespace translated::textures;

namespace {

// Colour that a keyed texture treats as transparent, one byte per channel. The default of zeros is
// what an unkeyed layout passes along; convert_row looks at it only when the layout asks for a
// key.
struct Key {
    std::uint8_t red = 0, green = 0, blue = 0;
};

// Reads three bytes in the order red, green, blue. The range is checked first, so this may only be
// called when a key address was really given.
Key read_key(std::uint8_t* rdram, const char* routine, gpr key) {
    require(routine, "colour key", key, 3);
    return {static_cast<std::uint8_t>(mips::lbu(rdram, key)), static_cast<std::uint8_t>(mips::lbu(rdram, key + 1)),
            static_cast<std::uint8_t>(mips::lbu(rdram, key + 2))};
}

// Packs the key as a 16-bit texel with five bits per channel and the alpha bit left 0. Red 255
// with no green or blue gives 31 << 11 = 0xF800. The low three bits of each channel are lost, so
// up to eight neighbouring values of a channel share one key.
std::uint32_t rgba5551_key(const Key& key) {
    return (static_cast<std::uint32_t>(key.red >> 3) << 11) | (static_cast<std::uint32_t>(key.green >> 3) << 6) |
           (static_cast<std::uint32_t>(key.blue >> 3) << 1);
}

// Nibble x of a row of 4-bit texels, high nibble first.
std::uint8_t nibble(const std::uint8_t* in, std::uint32_t x) {
    // Two texels share a byte: for the byte 0xA5, an even x gives 0xA and the odd x after it gives
    // 0x5.
    return static_cast<std::uint8_t>((in[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 0xF);
}

// One row of written texels from one source row, padding included, before
// the odd-row exchange; row holds row_bytes zero bytes on entry.
void convert_row(const TexelLayout& layout, const std::uint8_t* in, std::uint32_t width, std::uint32_t pitch,
                 const Key& key, std::uint8_t* row) {
    // Each case writes only the bytes it has texels for and relies on the row arriving zeroed, so
    // untouched padding stays 0. The 16-bit case and the unkeyed 32-bit case without source alpha
    // fill their padding themselves.
    switch (layout.format) {
        case TexelFormat::index_4:
        case TexelFormat::intensity_4:
            // With source alpha there is already one whole byte per texel, so the row is copied by
            // width and not by half of it.
            if (layout.alpha) {
                for (std::uint32_t x = 0; x < width; ++x) row[x] = in[x];
            } else if (layout.key) {
                for (std::uint32_t x = 0; x < width; ++x) {
                    // A keyed 4-bit texel grows to a byte: intensity in the high nibble, alpha in
                    // the low one. Only the top four bits of the key's red take part. With red
                    // 0x7C, nibble 7 becomes 0x70 and is transparent, while nibble 8 becomes 0x8F
                    // and is opaque.
                    const std::uint8_t i = static_cast<std::uint8_t>(nibble(in, x) << 4);
                    row[x] = static_cast<std::uint8_t>(i | (i == (key.red & 0xF0) ? 0x0 : 0xF));
                }
            } else {
                for (std::uint32_t x = 0; x < width / 2; ++x) row[x] = in[x];
                // An odd width ends in the middle of a byte. For width 5, two bytes are copied
                // whole and the third keeps only its high nibble, so the unused neighbour does not
                // get into the padding.
                if ((width & 1) != 0) row[width / 2] = static_cast<std::uint8_t>(in[width / 2] & 0xF0);
            }
            return;
        case TexelFormat::index_8:
            for (std::uint32_t x = 0; x < width; ++x) row[x] = in[x];
            return;
        case TexelFormat::rgba_16: {
            const std::uint32_t key16 = rgba5551_key(key);
            // Declared outside the loop because the padding below needs the last texel after the
            // loop has ended.
            std::uint32_t out = 0;
            for (std::uint32_t x = 0; x < width; ++x) {
                // The two source bytes are joined high byte first, whatever the byte order of the
                // host.
                const std::uint32_t value = static_cast<std::uint32_t>(in[2 * x]) << 8 | in[2 * x + 1];
                if (layout.alpha) {
                    // The source has alpha in its top bit and the written texel has it in the
                    // lowest, so the word is rotated left by one: 0xFC00 becomes 0xF801.
                    out = ((value << 1) | (value >> 15)) & 0xFFFF;
                } else if (layout.key) {
                    // The shift drops the source's top bit and leaves alpha 0, the same form as
                    // key16, so the two can be compared directly. With key 0xF800, the sources
                    // 0x7C00 and 0xFC00 both match and stay transparent; every other colour gets
                    // its alpha bit set.
                    out = (value << 1) & 0xFFFF;
                    if (out != key16) out |= 1;
                } else {
                    out = ((value << 1) & 0xFFFF) | 1;
                }
                row[2 * x] = static_cast<std::uint8_t>(out >> 8);
                row[2 * x + 1] = static_cast<std::uint8_t>(out);
            }
            // The padding repeats the row's last texel; a row of no texels pads with 0.
            for (std::uint32_t x = width; x < pitch; ++x) {
                row[2 * x] = static_cast<std::uint8_t>(out >> 8);
                row[2 * x + 1] = static_cast<std::uint8_t>(out);
            }
            return;
        }
        case TexelFormat::rgba_32:
            if (layout.alpha) {
                for (std::uint32_t x = 0; x < 4 * width; ++x) row[x] = in[x];
                return;
            }
            for (std::uint32_t x = 0; x < width; ++x) {
                // Without source alpha a texel takes three bytes in the source and four in the
                // written row, hence the two different strides.
                const std::uint8_t* t = in + 3 * x;
                row[4 * x] = t[0];
                row[4 * x + 1] = t[1];
                row[4 * x + 2] = t[2];
                // All eight bits of each channel must match here, unlike the 16-bit case, where
                // nearby colours fall together. A keyed texel keeps its colour and loses only its
                // alpha.
                const bool keyed = layout.key && t[0] == key.red && t[1] == key.green && t[2] == key.blue;
                row[4 * x + 3] = keyed ? 0x00 : 0xFF;
            }
            // Unkeyed padding becomes opaque black. In a keyed texture it stays all zero and
            // therefore transparent.
            if (!layout.key) {
                for (std::uint32_t x = width; x < pitch; ++x) row[4 * x + 3] = 0xFF;
            }
            return;
        default:  // intensity_8
            if (layout.alpha) {
                for (std::uint32_t x = 0; x < 2 * width; ++x) row[x] = in[x];
            } else if (layout.key) {
                for (std::uint32_t x = 0; x < width; ++x) {
                    row[2 * x] = in[x];
                    // An intensity texel has a single channel, so only the key's red is compared,
                    // over its full eight bits. Each texel becomes two bytes, intensity and then
                    // alpha.
                    row[2 * x + 1] = in[x] == key.red ? 0x00 : 0xFF;
                }
            } else {
                for (std::uint32_t x = 0; x < width; ++x) row[x] = in[x];
            }
            return;
    }
}

// One level through the texel loop; returns the end written.
gpr write_level(std::uint8_t* rdram, const char* routine, const TexelLayout& layout, gpr destination, gpr source,
                std::uint32_t width, std::uint32_t height, std::uint32_t pitch, const Key& key) {
    // The two strides are independent: written rows are sized by the pitch, source rows by the
    // width, with no padding between source rows.
    const std::uint32_t row_bytes = layout.row_bytes(pitch);
    const std::uint32_t source_bytes = layout.source_row_bytes(width);
    // A level halved down to no rows writes nothing and leaves the cursor where it was, without
    // its source address being checked.
    if (height == 0) return destination;
    // Both ranges are checked for the whole level before the first row, with the product taken in
    // 64 bits so that a large level cannot wrap round to a small size.
    require(routine, "level texels", source, static_cast<std::uint64_t>(source_bytes) * height);
    require(routine, "texel destination", destination, static_cast<std::uint64_t>(row_bytes) * height);
    std::vector<std::uint8_t> in(source_bytes);
    std::vector<std::uint8_t> row(row_bytes);
    for (std::uint32_t r = 0; r < height; ++r) {
        read_game_bytes(rdram, mips::addu(source, source_bytes * r), in.data(), source_bytes);
        // The buffer is reused, so it must be cleared for each row; otherwise padding that
        // convert_row leaves alone would hold texels of the row before.
        std::fill(row.begin(), row.end(), std::uint8_t{0});
        convert_row(layout, in.data(), width, pitch, key, row.data());
        // The exchange is applied while writing, after conversion, so convert_row never has to
        // know whether its row is odd. Row 0 counts as even in every level, because r restarts
        // with each level.
        write_game_row(rdram, mips::addu(destination, row_bytes * r), row.data(), row_bytes,
                       (r & 1) != 0 ? layout.exchange() : 0);
    }
    return mips::addu(destination, static_cast<gpr>(row_bytes) * height);
}

// Game word at an address that may not be aligned.
std::uint32_t source_word(std::uint8_t* rdram, gpr address) {
    // Rows of the direct copy can start at any byte: with width 5 they are 3 bytes apart, so row 1
    // is already unaligned. The bytes are then joined high byte first, giving the same value as an
    // aligned load.
    if ((address & 3) == 0) return mips::load_u32(rdram, address);
    std::uint8_t b[4];
    read_game_bytes(rdram, address, b, 4);
    return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
           static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}

}  // namespace

// Direct copy of one level of 4-bit texels, eight bytes at a time, with no conversion and no row
// buffer. It returns the end of the written rows in v0, as write_level does, so the caller can use
// either one to move its cursor. It differs in its padding, which comes from the source instead of
// being zero.
[[gnu::noinline]] void func_8001EA50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001EA50");
    const char* routine = "func_8001EA50";
    const gpr destination = ctx->r[mips::a0];
    const gpr source = ctx->r[mips::a1];
    const std::uint32_t width = lo32(ctx->r[mips::a2]) & 0xFFFF;
    const std::uint32_t pitch = lo32(ctx->r[mips::a3]) & 0xFFFF;
    const std::uint32_t height = lo32(stack_arg(rdram, ctx, 0)) & 0xFFFF;
    // Sixteen 4-bit texels fill one unit of eight bytes. A pitch of 32 gives 2 units and 16 bytes
    // per row.
    const std::uint32_t units = pitch / 16;
    const std::uint32_t row_bytes = 8 * units;
    // Every source row begins ceil(width / 2) bytes after the one before, and
    // reads on for a whole pitch: the padding holds the bytes that follow.
    const std::uint32_t step = (width + 1) / 2;
    // Set before the test for no rows, so that an empty level returns its own destination.
    ctx->r[mips::v0] = mips::addu(destination, static_cast<gpr>(row_bytes) * height);
    if (height == 0) return;
    // The last row also reads a full pitch, which may run beyond its own texels. For width 20,
    // pitch 32 and height 4 the step is 10, so the range is 10 * 3 + 16 = 46 bytes and not 40. The
    // height must be nonzero here, or height - 1 would wrap.
    require(routine, "level texels", source, static_cast<std::uint64_t>(step) * (height - 1) + row_bytes);
    require(routine, "texel destination", destination, static_cast<std::uint64_t>(row_bytes) * height);
    for (std::uint32_t r = 0; r < height; ++r) {
        const gpr from = mips::addu(source, step * r);
        const gpr to = mips::addu(destination, row_bytes * r);
        const bool odd = (r & 1) != 0;
        for (std::uint32_t u = 0; u < units; ++u) {
            // Both words are read before either is stored; odd rows then store them in swapped
            // order, which is the half exchange within each eight-byte unit.
            const std::uint32_t first = source_word(rdram, mips::addu(from, 8 * u));
            const std::uint32_t second = source_word(rdram, mips::addu(from, 8 * u + 4));
            mips::store_u32(rdram, mips::addu(to, 8 * u), odd ? second : first);
            mips::store_u32(rdram, mips::addu(to, 8 * u + 4), odd ? first : second);
        }
    }
}

// Writes the levels of one image back to back and returns the end of the last one in v0. The
// sources come from an array of addresses, one word per level, so levels need not adjoin in the
// source.
[[gnu::noinline]] void func_8001933C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001933C");
    const char* routine = "func_8001933C";
    const gpr destination = ctx->r[mips::a0];
    const std::uint32_t flags = lo32(ctx->r[mips::a1]) & 0xFFFF;
    std::uint32_t width = lo32(ctx->r[mips::a2]) & 0xFFFF;
    std::uint32_t height = lo32(ctx->r[mips::a3]) & 0xFFFF;
    const std::uint32_t levels = written_levels(lo32(stack_arg(rdram, ctx, 0)) & 0xFF);
    const gpr level_array = stack_arg(rdram, ctx, 1);
    const gpr key_address = stack_arg(rdram, ctx, 2);
    // Flags without a layout, or a level count of zero, return the destination unchanged: nothing
    // was written.
    ctx->r[mips::v0] = destination;
    const std::optional<TexelLayout> layout = layout_of(flags);
    if (!layout) return;
    if (levels == 0) return;
    require(routine, "level address array", level_array, 4 * levels);
    // The key address is read only for a keyed layout, so callers may pass 0 for it otherwise.
    const Key key = layout->key ? read_key(rdram, routine, key_address) : Key{};

    translated::support::Frame frame(rdram, ctx, 0x30, 0x2C);
    // Decided once for the whole load. It stays true for later levels because the direct copy
    // advances the cursor by multiples of eight bytes.
    const bool fast = layout->format == TexelFormat::index_4 && (destination & 7) == 0;
    std::uint32_t pitch = layout->pitch_of(width);
    gpr cursor = destination;
    for (std::uint32_t l = 0; l < levels; ++l) {
        const gpr source = mips::lw(rdram, mips::addu(level_array, 4 * l));
        if (fast) {
            cursor = translated::support::call(rdram, ctx, func_8001EA50, {cursor, source, width, pitch}, {height});
        } else {
            cursor = write_level(rdram, routine, *layout, cursor, source, width, height, pitch, key);
        }
        // Halving rounds down, so 5 becomes 2 and 1 becomes 0. A level of height 0 adds nothing to
        // the cursor.
        width >>= 1;
        height >>= 1;
        // The next pitch comes from this pitch, not from the new width.
        pitch = layout->pitch_of(pitch >> 1);
    }
    ctx->r[mips::v0] = cursor;
}

// Finds or takes a record, checks that the load fits, fills the record and then writes texels and
// palette. v0 returns the record's index, or TextureSlot::none on refusal. A reload value other
// than none names a record to be written again at its present address, skipping the name search
// and leaving the image cursor alone.
[[gnu::noinline]] void func_8001A19C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001A19C");
    const char* routine = "func_8001A19C";
    const gpr header = ctx->r[mips::a0];
    const gpr palette_source = ctx->r[mips::a1];
    const std::uint32_t width = lo32(ctx->r[mips::a2]) & 0xFFFF;
    const std::uint32_t height = lo32(ctx->r[mips::a3]) & 0xFFFF;
    const std::uint32_t flags = lo32(stack_arg(rdram, ctx, 0)) & 0xFFFF;
    const std::uint32_t levels = lo32(stack_arg(rdram, ctx, 1)) & 0xFF;
    const std::uint32_t shift = lo32(stack_arg(rdram, ctx, 2)) & 0xFF;
    const std::uint32_t reload = lo32(stack_arg(rdram, ctx, 3)) & 0xFFFF;
    const gpr key_address = stack_arg(rdram, ctx, 4);
    const gpr name = stack_arg(rdram, ctx, 5);
    translated::support::Frame frame(rdram, ctx, 0x48, 0x44);
    // The answer when no record can be had, whatever a callee left in v0.
    const auto fail = [ctx] { ctx->r[mips::v0] = TextureSlot::none; };
    require_name(rdram, routine, name);

    std::uint32_t index = TextureSlot::none;
    gpr destination = 0;
    if (reload == TextureSlot::none) {
        for (std::uint32_t i = 0; i < record_count(rdram); ++i) {
            const gpr record = *record_at(rdram, routine, i);
            if (!in_use(rdram, record)) continue;
            if (translated::support::call(rdram, ctx, func_80007EB8,
                                          {name, record + TextureImageRecord::name, TextureImageRecord::name_size}) ==
                0) {
                // A name already loaded returns its record as it is: size, flags and key of this
                // request are not compared or applied.
                ctx->r[mips::v0] = i;
                return;
            }
        }
        for (std::uint32_t i = 0; i < record_count(rdram) && index == TextureSlot::none; ++i) {
            // The lowest free index wins, since the loop condition ends the search once index is
            // set.
            if (!in_use(rdram, *record_at(rdram, routine, i))) index = i;
        }
        if (index == TextureSlot::none) return fail();
        destination = mips::lw(rdram, addr(texture_image_cursor));
    } else {
        // Only a record in use has a place to reload into.
        const std::optional<gpr> record = record_at(rdram, routine, reload);
        if (!record || !in_use(rdram, *record)) return fail();
        index = reload;
        // The reload writes over the old texels, so the address stays valid for whatever holds it.
        destination = mips::lw(rdram, *record + TextureImageRecord::data_address);
    }
    const gpr record = *record_at(rdram, routine, index);

    const bool shared = (flags & TextureSourceFlags::shared) != 0;
    std::optional<gpr> shared_record;
    if (shared) {
        require(routine, "texture source header", header, 4);
        // A shared texture brings no texels of its own; its header starts with, or contains, the
        // index of another record, which must be loaded already.
        shared_record = loaded_record(rdram, routine, static_cast<std::uint32_t>(
                                                          mips::lhu(rdram, header + TextureSourceHeader::shared_slot)));
        if (!shared_record) return fail();
    } else {
        // The whole load must fit below the palette area, a palette it makes
        // included, and its size must fit the record's 16 bits.
        const std::uint64_t end = load_end(lo32(destination), flags, width, height, levels, shift);
        const std::uint32_t format = flags & TextureSourceFlags::format;
        const bool new_palette = reload == TextureSlot::none && format <= TexelFormat::index_8 &&
                                 lo32(palette_source) >= TextureSourceHeader::colours_first &&
                                 lo32(palette_source) <= TextureSourceHeader::colours_last;
        const std::uint64_t palette_bytes =
            !new_palette ? 0 : format == TexelFormat::index_4 ? PaletteSlots::small_bytes : PaletteSlots::large_bytes;
        // The size is later stored with a halfword write, so 65535 bytes pass and 65536 are
        // refused. Both tests come before any change to the record or the cursor.
        if (end - lo32(destination) > 0xFFFF) return fail();
        if (end + palette_bytes > lo32(mips::lw(rdram, addr(palette_cursor)))) return fail();
    }

    // No refusal follows this point, so the record is changed only by a request that has passed
    // all the tests above.
    translated::support::call(rdram, ctx, func_80007D50,
                              {record + TextureImageRecord::name, name, TextureImageRecord::name_size});
    mips::sb(rdram, record + TextureImageRecord::level_count, written_levels(levels));
    mips::sh(rdram, record + TextureImageRecord::flags, translated::support::call(rdram, ctx, func_80019258, {flags}));
    mips::sh(rdram, record + TextureImageRecord::width, width);
    mips::sh(rdram, record + TextureImageRecord::height, height);
    mips::sb(rdram, record + TextureImageRecord::second_image_shift, shift);
    // Without a key address the record keeps the key bytes it had. Four bytes are stored, though
    // the texel conversion reads only three.
    if (key_address != 0) {
        require(routine, "colour key", key_address, 4);
        for (std::uint32_t i = 0; i < 4; ++i) {
            mips::sb(rdram, record + TextureImageRecord::colour_key + i, mips::lbu(rdram, key_address + i));
        }
    }

    if (shared) {
        // The record points at the other record's texels and palette. It returns before the cursor
        // moves, so sharing takes up no image space.
        mips::sw(rdram, record + TextureImageRecord::data_address,
                 mips::lw(rdram, *shared_record + TextureImageRecord::data_address));
        mips::sh(rdram, record + TextureImageRecord::byte_size,
                 mips::lhu(rdram, *shared_record + TextureImageRecord::byte_size));
        mips::sh(rdram, record + TextureImageRecord::palette_id,
                 mips::lhu(rdram, *shared_record + TextureImageRecord::palette_id));
        ctx->r[mips::v0] = index;
        return;
    }

    mips::sw(rdram, record + TextureImageRecord::data_address, destination);
    gpr end = translated::support::call(rdram, ctx, func_8001933C, {destination, flags, width, height},
                                        {levels, header, key_address});
    if (const std::optional<std::uint32_t> second = second_image_flags(flags)) {
        // Only the low five bits count, which keeps the C++ shift defined. A 64 by 32 image with
        // shift 1 gets a second image of 32 by 16.
        const unsigned s = shift & 31;
        // The second image starts right where the first ended, has one level, and is written
        // without a key address.
        end = translated::support::call(rdram, ctx, func_8001933C, {end, *second, width >> s, height >> s},
                                        {1, header + TextureSourceHeader::second_image_data, 0});
    }
    // Rounds up to a multiple of 16: 0x1234 becomes 0x1240, and an end already aligned stays.
    end = mips::addu(end, 15) & ~gpr{15};
    if ((flags & TextureSourceFlags::palette_room) != 0) {
        const std::uint32_t format = flags & TextureSourceFlags::format;
        if (format == TexelFormat::index_4) end = mips::addu(end, TexelFormat::index_4_palette_room);
        if (format == TexelFormat::index_8) end = mips::addu(end, TexelFormat::index_8_palette_room);
    }
    // The size counts the second image, the rounding and any palette room, not just the texels.
    mips::sh(rdram, record + TextureImageRecord::byte_size, mips::subu(end, destination));

    if (reload != TextureSlot::none) {
        // A record without a palette keeps none: a palette made here would
        // be named by nothing and never given back.
        const std::uint32_t palette = static_cast<std::uint32_t>(mips::lhu(rdram, record + TextureImageRecord::palette_id));
        if (palette != PaletteSlots::none) {
            translated::support::call(rdram, ctx, func_80018DBC, {palette, palette_source, flags, key_address});
        }
    } else {
        // Only a new load moves the cursor; a reload reuses space that was already counted.
        mips::sw(rdram, addr(texture_image_cursor), end);
        mips::sh(rdram, record + TextureImageRecord::palette_id,
                 translated::support::call(rdram, ctx, func_80018DBC,
                                           {PaletteSlots::none, palette_source, flags, key_address}));
    }
    // Set last, because the calls above leave their own results in v0.
    ctx->r[mips::v0] = index;
}
