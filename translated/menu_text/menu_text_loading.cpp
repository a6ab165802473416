// The loading of a font (its character map and handle arrays, its glyph
// image files level by level, one texture per glyph and variant, its text
// elements and their shared glyph areas) and of the six inline pictures.
// A file whose name does not fit the game's name buffer counts as missing,
// and glyphs and pictures that lie past the end of their file get no
// texture, so a short or malformed file never makes the registration read
// past the block it was loaded into.
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/routine_support.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "menu_text/menu_text.h"
#include "menu_text/menu_text_fonts.h"
#include "records/game_progress.h"
#include "records/menu_text.h"
#include "records/textures.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
#include "system/system_files.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
namespace text = translated::menu_text;

namespace {

using R = MenuFontRecord;
using E = MenuTextElement;
using L = MenuTextLoading;
using H = TextureSourceHeader;

// One line for a file the loader goes without: what loads it (font or
// picture and its number), why, and the file's name.
void say(const char* routine, const char* label, std::uint32_t number, const char* what, const std::string& name) {
    // The line is flushed at once, so it is not left in the buffer if the program stops soon
    // afterwards.
    std::printf("[aesk] %s: %s %u: %s \"%s\"\n", routine, label, number, what, name.c_str());
    std::fflush(stdout);
}

// The zero-terminated string at address, at most limit bytes read; its
// length, or limit when it has no end within them.
std::uint32_t bounded_length(std::uint8_t* rdram, const char* routine, gpr address, std::uint32_t limit) {
    for (std::uint32_t n = 0; n < limit; ++n) {
        // Each byte is checked as it is reached, so a short string near the end of RDRAM is
        // accepted even when limit would run past it.
        if (mips::lbu(rdram, support::checked(routine, address + n, 1)) == 0) return n;
    }
    return limit;
}

// Reads without address checks: callers pass a length from bounded_length, which has already
// checked those bytes. The copy goes through lbu because bytes within an RDRAM word lie in another
// order on the host.
std::string host_string(std::uint8_t* rdram, gpr address, std::uint32_t length) {
    std::string out;
    for (std::uint32_t n = 0; n < length; ++n) out.push_back(static_cast<char>(mips::lbu(rdram, address + n)));
    return out;
}

// The frame the loaders work in: the two texture records, the name buffer
// and room for the formatting of a name that would not fit it.
struct LoadFrame {
    static constexpr std::int32_t size = 0x1C0, ra = 0x1BC;
    // The areas follow each other and must not grow into the next: the suffix has 16 bytes, and
    // the name's 0x120 bytes end at 0x1B0, below the saved return address at 0x1BC.
    static constexpr std::int32_t descriptor = 0x20, header = 0x48, suffix = 0x80, name = 0x90;
    static constexpr std::uint32_t name_room = 0x120;  // the game's 64 bytes and the overflow room
};

// Formats format(first, second) into the name buffer: true when it fits
// the game's 64 bytes; a name that would not has its one line and counts as
// a missing file. The arguments are read with a bound first, so that the
// formatting never writes past the frame's room.
bool format_name(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const char* label, std::uint32_t number,
                 gpr buffer, std::uint32_t format, gpr first, gpr second) {
    const std::uint32_t room = LoadFrame::name_room;
    // The sum counts the format's own characters too, so for plain string insertions it is never
    // less than the finished length. At most 287 characters plus the zero then fit the 288 bytes
    // of room.
    const std::uint32_t total = bounded_length(rdram, routine, addr(format), room) + bounded_length(rdram, routine, first, room) +
                                (second != 0 ? bounded_length(rdram, routine, second, room) : 0);
    // Starting at the full room means that a name too long to format at all falls through to the
    // refusal below.
    std::uint32_t length = room;
    if (total < room) {
        if (second != 0) {
            support::call(rdram, ctx, sprintf_vantor, {buffer, addr(format), first, second});
        } else {
            support::call(rdram, ctx, sprintf_vantor, {buffer, addr(format), first});
        }
        // Measured again from the result, as the sum overcounts by the format's conversion
        // characters and could refuse a name that fits.
        length = bounded_length(rdram, routine, buffer, room);
    }
    if (length < L::name_size) return true;
    say(routine, label, number, "a file name longer than the 64-byte name buffer, taken as missing, from",
        host_string(rdram, first, bounded_length(rdram, routine, first, 48)));
    return false;
}

// Reads the whole file into a new heap block; size 0 when it is missing or
// empty (or the heap has no room: its line then).
struct Loaded {
    // The block belongs to the caller, who hands it to func_8000227C after use; a size of 0 means
    // there is nothing to give back.
    gpr block = 0;
    std::uint32_t size = 0;
};
Loaded load_file(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr name) {
    const gpr size = support::call(rdram, ctx, func_8000548C, {mips::sx32(0xFFFFFFFFu), name});
    const std::uint32_t n = lo32(size);
    // Both 0 and 0xFFFFFFFF as a size count as no file; testing here keeps the latter from
    // reaching the allocation as a length.
    if (n == 0 || n == 0xFFFFFFFFu) return {};
    const gpr block = support::call(rdram, ctx, func_800020C0, {gpr{n}, 0});
    // The block is obtained before the file is opened, so leaving here leaves no file handle
    // behind.
    if (!support::allocated(routine, block, n)) return {};
    support::checked(routine, block, n);
    const gpr job = mips::lw(rdram, addr(main_job_id));
    // The handle from this call serves the next two, which fill the block and then finish with the
    // handle; the three must stay in this order.
    const gpr handle = support::call(rdram, ctx, func_800051DC, {job, 0, mips::lw(rdram, addr(game_mission_file)), name}, {0});
    support::call(rdram, ctx, func_800055A0, {job, 0, handle, 0}, {gpr{n}, block});
    support::call(rdram, ctx, func_800053A0, {job, handle});
    return {block, n};
}

// Gives each load its own records in the frame, so later changes to names, sizes and flags leave
// the templates alone. Addresses inside a record are copied as they are: the header's key address
// still leads to the shared key bytes.
void copy_template(std::uint8_t* rdram, const char* routine, gpr to, std::uint32_t from, std::uint32_t size) {
    support::checked(routine, to, size);
    for (std::uint32_t b = 0; b < size; ++b) mips::sb(rdram, to + b, mips::lbu(rdram, addr(from + b)));
}

gpr allocate(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t size, bool& ok) {
    const gpr block = support::call(rdram, ctx, func_800020C0, {gpr{size}, 0});
    // ok is cleared but never set here, so one flag can serve a run of calls. A request for 0
    // bytes does not count as a failure, which lets a font without glyphs go on.
    if (size != 0 && !support::allocated(routine, block, size)) ok = false;
    return block;
}

// Registers the texture the two records describe with the given variant
// letter and flags; its handle.
std::uint32_t register_texture(std::uint8_t* rdram, RegisterContext* ctx, gpr descriptor, gpr header, gpr key,
                               std::uint32_t letter, std::uint32_t flags) {
    // The third byte of the key tells the variants of one glyph apart. It goes into both the
    // header's key and the descriptor's name, whose first two bytes the caller has already set
    // alike.
    mips::sb(rdram, key + 2, letter);
    mips::sb(rdram, descriptor + TextureDescriptor::name + 2, letter);
    mips::sh(rdram, header + H::flags, flags);
    return lo32(support::call(rdram, ctx, func_8001D284, {descriptor, header, 0})) & 0xFFFF;
}

}  // namespace

// Builds a font from a record whose glyph count, codes, cell sizes, advances and file name are
// already filled in. The character map and handle arrays come first, then the image levels are
// loaded, each glyph is registered from them and the files are released. Elements and their shared
// glyph areas follow. A failed allocation ends the routine at once, while missing images only
// leave glyphs without textures, so text can still be measured and laid out.
[[gnu::noinline]] void func_80077130(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80077130");
    constexpr const char* routine = "func_80077130";
    const gpr list = ctx->r[mips::a0];
    const std::uint32_t id = lo32(ctx->r[mips::a1]) & 0xFFFF;
    const std::uint32_t elements = lo32(ctx->r[mips::a2]) & 0xFFFF;
    const std::uint32_t capacity = lo32(ctx->r[mips::a3]) & 0xFFFF;
    const gpr r = text::font_record(rdram, routine, id);
    if (elements > R::element_slots) support::stop(routine, "element count beyond the 20 slots:", elements);
    const std::uint32_t n = lo32(mips::lhu(rdram, r + R::glyph_count));
    const gpr codes = n == 0 ? 0 : support::checked(routine, mips::lw(rdram, r + R::codes), n);
    const std::uint32_t cell = lo32(mips::lhu(rdram, r + R::cell_width));
    const std::uint32_t stored_rows = lo32(mips::lhu(rdram, r + R::stored_rows));
    const std::uint32_t height = lo32(mips::lhu(rdram, r + R::glyph_height));
    const bool has_a = mips::lbu(rdram, r + R::has_a) == 1, has_s = mips::lbu(rdram, r + R::has_s) == 1;
    support::Frame frame(rdram, ctx, LoadFrame::size, LoadFrame::ra);
    bool ok = true;

    const gpr map = allocate(rdram, ctx, routine, 256, ok);
    if (!ok) return;
    mips::sw(rdram, r + R::char_map, map);
    for (std::uint32_t c = 0; c < 256; ++c) {
        std::uint32_t g = R::no_glyph;
        if (c >= MenuPictures::first_code && c < MenuPictures::first_code + MenuPictures::count) {
            // The layout recognises picture codes before it looks at the map, but its word wrap
            // uses the map to count back placed glyphs. Any entry other than no_glyph makes a
            // picture count there; with no_glyph the wrap would leave the count one too high.
            g = 0;
        } else {
            for (std::uint32_t k = 0; k < n; ++k) {
                if (mips::lbu(rdram, codes + k) == c) {
                    // The first match wins when a code occurs twice, in agreement with
                    // glyph_of_code.
                    g = k;
                    break;
                }
            }
        }
        mips::sb(rdram, map + c, g);
    }
    const gpr handles_s = allocate(rdram, ctx, routine, 2 * n, ok);
    if (!ok) return;
    mips::sw(rdram, r + R::handles_s, handles_s);
    const gpr handles_a = allocate(rdram, ctx, routine, 2 * n, ok);
    if (!ok) return;
    mips::sw(rdram, r + R::handles_a, handles_a);
    if (n != 0) support::checked(routine, handles_s, 2 * n), support::checked(routine, handles_a, 2 * n);

    // The mip levels, up to the first missing file.
    Loaded levels[L::most_levels];
    std::uint32_t loaded = 0;
    const std::uint32_t files = lo32(mips::lbu(rdram, r + R::image_files));
    const gpr suffix = frame.slot(LoadFrame::suffix), name = frame.slot(LoadFrame::name);
    const gpr base = mips::lw(rdram, r + R::base_name);
    bool named = true;
    for (std::uint32_t p = 0; p < files && p < L::most_levels; ++p) {
        // Level 0 gets an empty suffix and so the bare file name; later levels get their number
        // formatted in.
        mips::sb(rdram, suffix, 0);
        if (p != 0) support::call(rdram, ctx, sprintf_vantor, {suffix, addr(L::level_suffix_format), gpr{p}});
        named = format_name(rdram, ctx, routine, "font", id, name, L::file_name_format, support::checked(routine, base, 1), suffix);
        // named stays false after this break, so the missing-image line below is not printed on
        // top of the one format_name has already given.
        if (!named) break;
        levels[p] = load_file(rdram, ctx, routine, name);
        // Stopping at the first gap keeps the loaded levels consecutive, so loaded serves both as
        // their count and as the loop bound for the glyphs.
        if (levels[p].size == 0) break;
        ++loaded;
    }
    // The game would read the header of a level it never loaded.
    if (loaded == 0 && named) {
        say(routine, "font", id, "no glyph textures: no first image file", host_string(rdram, name, bounded_length(rdram, routine, name, L::name_size)));
    }

    const gpr descriptor = frame.slot(LoadFrame::descriptor), header = frame.slot(LoadFrame::header);
    copy_template(rdram, routine, descriptor, L::descriptor_template, TextureDescriptor::size);
    copy_template(rdram, routine, header, L::header_template, H::size);
    const gpr key = loaded == 0 ? 0 : support::checked(routine, mips::lw(rdram, header + H::name_address), 3);
    // A first file shorter than its header would have its format bytes read from beyond the data;
    // zeros are used instead.
    const bool has_header = loaded != 0 && levels[0].size >= L::file_header;
    for (std::uint32_t b = 0; b < 3; ++b) {
        mips::sb(rdram, header + H::colour_key + b, has_header ? mips::lbu(rdram, levels[0].block + L::file_format + b) : 0);
    }
    mips::sh(rdram, header + H::height, height);
    const std::uint32_t letter = lo32(mips::lbu(rdram, r + R::key_letter));
    if (key != 0) mips::sb(rdram, key, letter);
    mips::sb(rdram, descriptor + TextureDescriptor::name, letter);
    // Proportional glyphs keep only their advance's width, but for font 3
    // and fonts with mip levels.
    const bool compact = loaded == 1 && id != 3;
    const gpr advances = compact && n != 0 ? support::checked(routine, mips::lw(rdram, r + R::advances), n) : 0;
    const std::uint32_t rows = height < stored_rows ? height : stored_rows;
    for (std::uint32_t g = 0; g < n; ++g) {
        const std::uint32_t code = lo32(mips::lbu(rdram, codes + g));
        bool inside = loaded != 0;
        for (std::uint32_t p = 0; p < loaded; ++p) {
            // Texels take half a byte, and a row is rounded up to whole bytes. A cell 24 wide with
            // 32 stored rows takes 12 * 32 = 384 bytes at level 0 and 6 * 32 / 2 = 96 at level 1.
            // The 64-bit type keeps the end offset from wrapping.
            const std::uint64_t length = static_cast<std::uint64_t>(((cell >> p) + 1) >> 1) * stored_rows / (1u << p);
            const std::uint64_t end = L::file_header + (g + 1) * length;
            // A glyph must lie inside every loaded level; one short level is enough to leave it
            // without a texture. The addresses stored for such a glyph are not used, since the
            // loop moves on before registering.
            inside = inside && end <= levels[p].size;
            mips::sw(rdram, header + H::level_data + 4 * p, levels[p].block + L::file_header + g * length);
        }
        if (!inside) {
            mips::sh(rdram, handles_s + 2 * g, R::no_handle);
            mips::sh(rdram, handles_a + 2 * g, R::no_handle);
            continue;
        }
        mips::sb(rdram, key + 1, code);
        mips::sb(rdram, descriptor + TextureDescriptor::name + 1, code);
        std::uint32_t width = cell;
        if (compact) {
            width = lo32(mips::lbu(rdram, advances + g));
            if (id == 0 || id == 5) width = width + 3 < cell ? width + 3 : cell;
            // Two texels share a byte, so the width is made even for the row copy. An advance of 7
            // becomes 8; in font 0 or 5 with a cell of 16 it becomes 10.
            width = (width + 1) & ~1u;
            // Never wider than the cell it is compacted from.
            if (width > cell) width = cell;
            const gpr glyph = mips::lw(rdram, header + H::level_data);
            // Rows are packed in place, inside the loaded file. As width never exceeds cell, a
            // row's new place is never after its old one, and going upwards leaves later rows
            // intact: with width 8 and cell 16, row 3 moves from byte 24 to byte 12.
            for (std::uint32_t row = 0; row < rows; ++row) {
                support::call(rdram, ctx, func_80013944, {glyph + row * width / 2, glyph + row * cell / 2, gpr{width / 2}});
            }
        }
        mips::sh(rdram, header + H::width, width);
        mips::sb(rdram, header + H::level_count, loaded);
        // Both variants share the same image and differ in key letter and flags. A variant the
        // font lacks still gets an entry, no_handle, so both arrays can be indexed by any glyph.
        mips::sh(rdram, handles_s + 2 * g,
                 has_s ? register_texture(rdram, ctx, descriptor, header, key, 'S', L::glyph_solid) : R::no_handle);
        mips::sh(rdram, handles_a + 2 * g,
                 has_a ? register_texture(rdram, ctx, descriptor, header, key, 'A', L::glyph_blended) : R::no_handle);
    }
    // The header's level addresses point into these blocks, so they are released only after the
    // last glyph is registered.
    for (std::uint32_t p = 0; p < loaded; ++p) support::call(rdram, ctx, func_8000227C, {levels[p].block});

    // All slots are reset, not just those about to be filled. Slots beyond the requested count
    // then read as 0, and so do the remaining ones if an allocation below fails.
    for (std::uint32_t i = 0; i < R::element_slots; ++i) {
        mips::sb(rdram, r + R::variants + i, 1);
        mips::sw(rdram, r + R::elements + 4 * i, 0);
    }
    // The scale is carried as its raw 32-bit float pattern and stored unchanged, with no
    // conversion.
    const gpr scale = mips::lw(rdram, addr(L::initial_scale));
    for (std::uint32_t i = 0; i < elements; ++i) {
        const gpr e = allocate(rdram, ctx, routine, E::size, ok);
        if (!ok) return;
        support::checked(routine, e, E::size);
        mips::sw(rdram, r + R::elements + 4 * i, e);
        for (std::uint32_t b = 0; b < E::size; b += 4) mips::sw(rdram, e + b, 0);
        mips::sh(rdram, e + E::created, 1);
        mips::sh(rdram, e + E::glyph_count, 1);
        mips::sw(rdram, e + E::scale_x, scale);
        mips::sw(rdram, e + E::scale_y, scale);
        mips::sw(rdram, e + E::flags, L::element_flags);
        // One word store sets red and the three bytes after it to 255.
        mips::sw(rdram, e + E::red, 0xFFFFFFFFu);
    }
    // Stored once all the elements exist, because made_element accepts any index below this count.
    mips::sh(rdram, r + R::element_count, elements);
    mips::sw(rdram, r + R::in_use, 0);
    mips::sw(rdram, r + R::draw_list, list);
    mips::sw(rdram, r + R::tab_stops, 0);
    mips::sh(rdram, r + R::capacity, capacity);
    // One area serves all elements, with 4 bytes per position and 2 per handle. Four elements of
    // capacity 32 need 512 and 256 bytes; element 3 starts at 384 and 192, the offsets
    // lay_out_element computes.
    const gpr positions = allocate(rdram, ctx, routine, capacity * elements * 4, ok);
    if (!ok) return;
    mips::sw(rdram, r + R::positions, positions);
    const gpr glyph_handles = allocate(rdram, ctx, routine, elements * 2 * capacity, ok);
    if (!ok) return;
    mips::sw(rdram, r + R::handles, glyph_handles);
    // New layouts take the solid handles if the font has them, otherwise the blended ones;
    // read_font makes that choice from this byte.
    mips::sb(rdram, r + R::layout_variant, mips::lbu(rdram, r + R::has_s));
}

// Loads each inline picture and registers it as a blended and a solid texture, or as one texture
// shared by both handles when the argument's low byte is not zero. A picture that cannot be used
// gets its line and is skipped, and the loop goes on with the next. The two frame records are
// reused from picture to picture, so whatever differs between pictures is rewritten on each pass.
[[gnu::noinline]] void func_800777F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800777F8");
    constexpr const char* routine = "func_800777F8";
    const bool single = (lo32(ctx->r[mips::a0]) & 0xFF) != 0;
    support::Frame frame(rdram, ctx, LoadFrame::size, LoadFrame::ra);
    const gpr descriptor = frame.slot(LoadFrame::descriptor), header = frame.slot(LoadFrame::header);
    const gpr name = frame.slot(LoadFrame::name);
    copy_template(rdram, routine, descriptor, L::descriptor_template, TextureDescriptor::size);
    for (std::uint32_t b = 0; b < H::size; b += 4) mips::sw(rdram, header + b, 0);
    mips::sw(rdram, header + H::name_address, addr(L::key_buffer));
    mips::sb(rdram, header + H::level_count, 1);
    const gpr key = addr(L::key_buffer);
    for (std::uint32_t j = 0; j < MenuPictures::count; ++j) {
        const gpr handle_a = addr(MenuPictures::handles_a + 2 * j), handle_s = addr(MenuPictures::handles_s + 2 * j);
        // Both handles are cleared before anything can fail, so each continue below leaves the
        // picture marked as having no texture.
        mips::sh(rdram, handle_a, R::no_handle);
        mips::sh(rdram, handle_s, R::no_handle);
        const gpr picture = support::checked(routine, mips::lw(rdram, addr(L::picture_names + 4 * j)), 1);
        if (!format_name(rdram, ctx, routine, "picture", j, name, L::picture_name_format, picture, 0)) continue;
        // The size first: a picture's header is checked against its file.
        const std::uint32_t size = lo32(support::call(rdram, ctx, func_8000548C, {mips::lw(rdram, addr(game_mission_file)), name}));
        const gpr block = support::call(rdram, ctx, func_800592AC, {name});
        if (block == 0) {
            say(routine, "picture", j, "no texture: no file", host_string(rdram, name, bounded_length(rdram, routine, name, L::name_size)));
            continue;
        }
        support::checked(routine, block, size);
        // The sizes are read only when the file holds a whole header; otherwise they stay 0 and
        // the test below refuses the file.
        const std::uint32_t width = size >= L::file_header ? lo32(mips::lhu(rdram, block + L::file_width)) : 0;
        const std::uint32_t height = size >= L::file_header ? lo32(mips::lhu(rdram, block + L::file_height)) : 0;
        // Worked in 64 bits, so that a header claiming 65535 by 65535 texels cannot wrap round to
        // a small number and pass the test.
        const std::uint64_t needed = L::file_header + static_cast<std::uint64_t>(width) * height * L::picture_bytes_per_texel;
        if (size < L::file_header || needed > size) {
            say(routine, "picture", j, "no texture: its image lies past the end of its file",
                host_string(rdram, name, bounded_length(rdram, routine, name, L::name_size)));
            support::call(rdram, ctx, func_8000227C, {block});
            continue;
        }
        for (std::uint32_t b = 0; b < 3; ++b) mips::sb(rdram, header + H::colour_key + b, mips::lbu(rdram, block + L::file_format + b));
        mips::sh(rdram, header + H::width, width);
        mips::sh(rdram, header + H::height, height);
        mips::sw(rdram, header + H::level_data, block + L::file_header);
        mips::sb(rdram, key, L::picture_key_letter);
        mips::sb(rdram, descriptor + TextureDescriptor::name, L::picture_key_letter);
        // The picture's digit is the middle byte of its key: picture 2 has '2' there, between the
        // picture letter and the variant letter. One character is enough only while there are at
        // most ten pictures.
        mips::sb(rdram, key + 1, '0' + j);
        mips::sb(rdram, descriptor + TextureDescriptor::name + 1, '0' + j);
        const std::uint32_t a = register_texture(rdram, ctx, descriptor, header, key, 'A', L::picture_blended);
        mips::sh(rdram, handle_a, a);
        // The layout takes picture handles from handles_s, so this entry is filled even when only
        // the blended texture is registered.
        mips::sh(rdram, handle_s, single ? a : register_texture(rdram, ctx, descriptor, header, key, 'S', L::picture_solid));
        support::call(rdram, ctx, func_8000227C, {block});
    }
}

// Gives a font's heap blocks back and clears their addresses in the record. The textures are not
// touched, and their handles are lost with the arrays, so a caller that still needs those handles
// must read them before this call.
void translated::menu_text::release_font_blocks(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t id) {
    const gpr r = text::font_record(rdram, routine, id);
    const auto give_back = [&](std::uint32_t field) {
        support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, r + field)});
        // Clearing the field keeps a later reader or a second release from meeting the old
        // address.
        mips::sw(rdram, r + field, 0);
    };
    const std::uint32_t elements = lo32(mips::lhu(rdram, r + R::element_count));
    // The count is read from RDRAM, so the slot limit keeps the loop from running into the fields
    // after the element table.
    for (std::uint32_t i = 0; i < elements && i < R::element_slots; ++i) give_back(R::elements + 4 * i);
    // These are the blocks func_80077130 stores in the record besides the elements; one added
    // there must be added here too.
    for (std::uint32_t field : {R::char_map, R::handles_s, R::handles_a, R::positions, R::handles}) give_back(field);
}
