// The debug overlays drawn over every frame: two time bars against a scale
// of two video frames, the queued debug text in the small font, and the
// load of that font from the game's file system.
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "display_list/display_list_writer.h"
#include "heap/heap.h"
#include "records/debug_overlay.h"
#include "records/display_list_commands.h"
#include "records/textures.h"
#include "sdk/sdk_routines.h"
#include "system/system_files.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using translated::display_list::write_command;
using translated::display_list::write_long_command;
using translated::support::stack_arg;
using namespace translated::records;
namespace cmd = translated::records::commands;

namespace {

// Runs the 64-bit division through the translated routine. Each operand is split into a high and a
// low half, both sign-extended as 32-bit register values: a dividend of 0x180000000 goes in as 1
// and 0xFFFFFFFF80000000.
std::uint64_t divide_u64(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t dividend, std::uint64_t divisor) {
    translated::support::call(rdram, ctx, func_80007BF0,
                              {static_cast<gpr>(static_cast<std::int32_t>(dividend >> 32)),
                               static_cast<gpr>(static_cast<std::int32_t>(dividend)),
                               static_cast<gpr>(static_cast<std::int32_t>(divisor >> 32)),
                               static_cast<gpr>(static_cast<std::int32_t>(divisor))});
    // The quotient comes back with its high half in v0 and its low half in v1; lo32 strips the
    // sign extension, which would otherwise spill into the upper half.
    return static_cast<std::uint64_t>(lo32(ctx->r[mips::v0])) << 32 | lo32(ctx->r[mips::v1]);
}

// Puts the text position back to its start, after each drawing of the queue and after a font load.
void home_text_position(std::uint8_t* rdram) {
    mips::sh(rdram, addr(DebugOverlay::text_x), DebugOverlay::home_x);
    mips::sh(rdram, addr(DebugOverlay::text_y), DebugOverlay::home_y);
}

// The image record of the font's texture slot; 0xFFFF (nothing to bind)
// when the slot word names no slot of the table.
gpr font_record(std::uint8_t* rdram, const char* routine) {
    // The slot word can hold a value outside the table, such as the 0xFFFF of a slot that was not
    // obtained, so it is compared with the slot count before it is used as an index.
    const std::uint32_t slot = static_cast<std::uint32_t>(mips::lhu(rdram, addr(DebugOverlay::font_slot)));
    if (slot >= static_cast<std::uint32_t>(mips::lhu(rdram, addr(texture_slot_count)))) return TextureSlot::none;
    const gpr entry = mips::addu(mips::lw(rdram, addr(texture_slots)), TextureSlot::size * slot);
    return mips::lhu(rdram, translated::support::checked(routine, entry, TextureSlot::size) + TextureSlot::record);
}

}  // namespace

// Switches the time bars on or off. One byte is stored, so an argument of 0x100 counts as off.
[[gnu::noinline]] void func_8001E368(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001E368");
    mips::sb(rdram, addr(DebugOverlay::bars_on), ctx->r[mips::a0]);
}

// Appends one time bar and its scale to the display list. The write position comes in a0 and goes
// back in v0, a1 is a time in ticks, a2 the top line, and red, green and blue follow in a3 and two
// stack words.
[[gnu::noinline]] void func_8001DF30(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001DF30");
    const char* routine = "func_8001DF30";
    translated::support::Frame frame(rdram, ctx, 0x30, 0x2C);
    gpr wp = ctx->r[mips::a0];
    // With the bars off the list stays untouched and the caller gets its own write position back.
    if (mips::lbu(rdram, addr(DebugOverlay::bars_on)) == 0) {
        ctx->r[mips::v0] = wp;
        return;
    }
    // Taken as unsigned, so a count with its top bit set is a long time and not a negative one.
    const std::uint64_t ticks = lo32(ctx->r[mips::a1]);
    const std::uint32_t y = lo32(ctx->r[mips::a2]);
    const std::uint32_t r = lo32(ctx->r[mips::a3]) & 0xFF;
    // The slot just past this 0x30-byte frame is the caller's stack pointer; the fifth and sixth
    // arguments lie 16 and 20 bytes above it.
    const gpr caller_args = frame.slot(0x30);
    const std::uint32_t g = lo32(mips::lw(rdram, caller_args + 16)) & 0xFF;
    const std::uint32_t b = lo32(mips::lw(rdram, caller_args + 20)) & 0xFF;

    // Multiplying first keeps the precision. The largest 32-bit count times 1000000000 is about
    // 4.3e18, which still fits in 64 bits.
    const std::uint64_t ns = divide_u64(rdram, ctx, ticks * 1000000000ull,
                                        mips::load_u64(rdram, addr(elapsed_divisor)));
    std::uint64_t width = divide_u64(rdram, ctx, ns * DebugOverlay::bar_ns_scale, DebugOverlay::bar_ns_divisor);
    // Capped while still 64 bits wide; the later cast to 32 bits could otherwise turn a huge width
    // into a small one.
    if (width > DebugOverlay::bar_pixels) width = DebugOverlay::bar_pixels;

    const std::uint32_t bottom = (4 * y + 12) & 0xFFC;
    const std::uint32_t top = (y & 0x3FF) << 2;
    // Packs five bits of each component into a 16-bit colour and leaves bit 0 clear. Red 255,
    // green 128, blue 0 gives 0xFC00; the fill word repeats it in both halves with bit 0 set,
    // 0xFC01FC01.
    const std::uint32_t c = (r & 0xF8) << 8 | (g & 0xF8) << 3 | (b >> 3) << 1;
    // The order matters: the two scale rectangles come first and the measured bar is painted over
    // them. A pipe sync precedes each change of fill colour, as the RDP needs the earlier drawing
    // finished before its state changes.
    const cmd::Words commands[] = {
        cmd::pipe_sync(),
        cmd::render_mode(cmd::fill_render_mode) ,
        cmd::cycle_type(cmd::fill_cycle),
        cmd::fill_colour(0x42114211),
        {0xF6280000 | bottom, top},
        cmd::pipe_sync(),
        cmd::fill_colour(0x21092109),
        {0xF6500000 | bottom, 0x00284000 | top},
        cmd::pipe_sync(),
        cmd::fill_colour(c << 16 | c | 0x00010001),
        {0xF6000000 | (static_cast<std::uint32_t>(width) << 14 & 0xFFC000) | bottom, y << 2 & 0xFFC},
    };
    for (const cmd::Words& w : commands) wp = write_command(rdram, ctx, routine, wp, w);
    ctx->r[mips::v0] = wp;
}

// Draws the queued debug characters as textured rectangles, empties the queue and returns the new
// write position in v0.
[[gnu::noinline]] void func_8001E380(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001E380");
    const char* routine = "func_8001E380";
    translated::support::Frame frame(rdram, ctx, 0x30, 0x2C);
    gpr wp = ctx->r[mips::a0];
    // The count is a signed halfword. A negative one still enters the branch, writes the set-up
    // commands, draws no character and is reset to 0.
    const std::int32_t count = static_cast<std::int16_t>(mips::lhu(rdram, addr(DebugOverlay::count)));
    if (count != 0) {
        wp = write_command(rdram, ctx, routine, wp, cmd::pipe_sync());
        wp = translated::support::call(rdram, ctx, func_8001C8C4, {wp, font_record(rdram, routine), 2});
        // The state is set once for the whole queue, after the font texture is bound and before
        // the first rectangle.
        const cmd::Words set_up[] = {
            cmd::render_mode(0),       cmd::cycle_type(cmd::copy_cycle), cmd::texture_filter(0),
            cmd::texture_perspective(0), cmd::alpha_compare(1),        cmd::blend_colour(0),
        };
        for (const cmd::Words& w : set_up) wp = write_command(rdram, ctx, routine, wp, w);
        // The queue holds 2048 records: a count past them draws those, a
        // negative one none.
        const std::int32_t drawn = count > static_cast<std::int32_t>(DebugOverlay::capacity)
                                       ? static_cast<std::int32_t>(DebugOverlay::capacity)
                                       : count;
        // This string lists the characters in the order of their cells in the font image, so a
        // character's place in it is its glyph number.
        const gpr glyphs = mips::lw(rdram, addr(DebugOverlay::character_string));
        for (std::int32_t i = 0; i < drawn; ++i) {
            const gpr rec = addr(DebugOverlay::queue + DebugTextRecord::size * static_cast<std::uint32_t>(i));
            std::uint32_t ch = static_cast<std::uint32_t>(mips::lbu(rdram, rec + DebugTextRecord::character));
            // Lower case is drawn with the capitals: 'g', 0x67, becomes 'G', 0x47.
            if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
            const gpr at = translated::support::call(rdram, ctx, func_8002BCC4, {glyphs, ch});
            // A character that is not in the string is skipped. The others keep their places,
            // since each record carries its own position.
            if (at == 0) continue;
            // The search returns an address, so the distance from the start of the string is the
            // glyph number; it is then split into a column and a row of the font image.
            const std::uint32_t p = (lo32(at) - lo32(glyphs)) & 0xFF;
            const std::uint32_t col = p % DebugOverlay::glyphs_per_row;
            const std::uint32_t row = p / DebugOverlay::glyphs_per_row;
            const std::uint32_t x = static_cast<std::uint32_t>(static_cast<std::int32_t>(
                static_cast<std::int16_t>(mips::lhu(rdram, rec + DebugTextRecord::x))));
            const std::uint32_t y = static_cast<std::uint32_t>(static_cast<std::int32_t>(
                static_cast<std::int16_t>(mips::lhu(rdram, rec + DebugTextRecord::y))));
            // Lower right corner, upper left corner, texture start, then the texture steps.
            // Corners are in quarter pixels, so x = 10 gives a right edge of 17 pixels, 17 << 14 =
            // 0x44000. Texture coordinates are in 1/32 texel with cells eight texels wide: column
            // 3 gives 0x0300 in the upper half, which is 24 texels.
            const std::uint32_t words[] = {
                0xE4000000 | ((x + 7) << 14 & 0xFFC000) | ((4 * y + 24) & 0xFFC),
                (x << 14 & 0xFFC000) | (y << 2 & 0xFFC),
                col << 24 | ((DebugOverlay::glyph_height * row) << 5 & 0xFFFF),
                0x10000400,
            };
            // The four words make up a single command, so they go out in one call and not as two
            // pairs.
            wp = write_long_command(rdram, ctx, routine, wp, words, 4);
        }
        // Text lasts for one drawing; whatever should stay on screen has to be queued again.
        mips::sh(rdram, addr(DebugOverlay::count), 0);
    }
    // Done for an empty queue too, so the next text starts from the home position either way.
    home_text_position(rdram);
    ctx->r[mips::v0] = wp;
}

// Loads the debug font into a texture slot. font_loaded is cleared at the start and set as the
// last step, so each early return leaves it 0. Once the archive has been obtained, each way out
// passes it to func_800050C4.
[[gnu::noinline]] void func_8001E844(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001E844");
    translated::support::Frame frame(rdram, ctx, 0xA0, 0x9C);
    const gpr fs = ctx->r[mips::a0];
    mips::sb(rdram, addr(DebugOverlay::font_loaded), 0);
    mips::sh(rdram, addr(DebugOverlay::count), 0);
    const gpr archive = translated::support::call(rdram, ctx, func_80004F24, {addr(FontNames::file)});
    // An answer of -1 means there is no archive, so there is nothing to hand back.
    if (static_cast<std::int32_t>(lo32(archive)) == -1) return;

    const gpr size = translated::support::call(rdram, ctx, func_8000548C, {archive, addr(FontNames::member)});
    // A file without its whole header has no texture to make; a font the
    // heap has no room for stays unloaded.
    if (lo32(size) < FontFile::header_size) {
        std::printf("[aesk] func_8001E844: the font file of %u bytes is shorter than its header\n", lo32(size));
        std::fflush(stdout);
        translated::support::call(rdram, ctx, func_800050C4, {archive});
        return;
    }
    const gpr buffer = translated::support::call(rdram, ctx, func_800020C0, {size, 8});
    if (!translated::support::allocated("func_8001E844", buffer, lo32(size))) {
        translated::support::call(rdram, ctx, func_800050C4, {archive});
        return;
    }
    // These three calls fill the buffer by way of a handle and finish with the handle. They must
    // come before the header is built, which reads the font's dimensions out of the buffer.
    const gpr handle = translated::support::call(rdram, ctx, func_800051DC, {fs, 0, archive, addr(FontNames::member)}, {0});
    translated::support::call(rdram, ctx, func_800055A0, {fs, 0, handle, 0}, {size, buffer});
    translated::support::call(rdram, ctx, func_800053A0, {fs, handle});

    const gpr header = frame.slot(0x20);
    // Header and descriptor are built in this routine's stack frame. Clearing them first makes
    // each field that is not set below 0.
    for (std::uint32_t i = 0; i < TextureSourceHeader::size; i += 4) mips::sw(rdram, header + i, 0);
    // Texels and palette are pointed to inside the buffer and not copied here, so the buffer has
    // to outlive the call that makes the texture.
    mips::sw(rdram, header + TextureSourceHeader::level_data, mips::addu(buffer, FontFile::texels));
    mips::sw(rdram, header + TextureSourceHeader::palette_source, mips::addu(buffer, FontFile::palette));
    mips::sw(rdram, header + TextureSourceHeader::name_address, addr(FontNames::texture));
    mips::sh(rdram, header + TextureSourceHeader::width, mips::lhu(rdram, buffer + FontFile::width));
    mips::sh(rdram, header + TextureSourceHeader::height, mips::lhu(rdram, buffer + FontFile::height));
    mips::sb(rdram, header + TextureSourceHeader::level_count, 1);
    mips::sh(rdram, header + TextureSourceHeader::flags,
             mips::lbu(rdram, buffer + FontFile::source_flags) | FontFile::colour_key_flag);
    const gpr descriptor = frame.slot(0x58);
    for (std::uint32_t i = 0; i < TextureDescriptor::size; i += 4) mips::sw(rdram, descriptor + i, 0);
    for (std::uint32_t i = 0; i < 3; ++i) {
        mips::sw(rdram, descriptor + TextureDescriptor::name + 4 * i, mips::lw(rdram, addr(FontNames::descriptor_name + 4 * i)));
    }
    // Stored as a halfword for font_record to look up. A result of 0xFFFF lies past any slot
    // count, so it draws with no image bound.
    mips::sh(rdram, addr(DebugOverlay::font_slot), translated::support::call(rdram, ctx, func_8001D284, {descriptor, header, 1}));

    // Given back to the heap only now, once func_8001D284 has finished with the header that points
    // into it.
    translated::support::call(rdram, ctx, func_8000227C, {buffer});
    translated::support::call(rdram, ctx, func_800050C4, {archive});
    home_text_position(rdram);
    mips::sb(rdram, addr(DebugOverlay::font_loaded), 1);
}
