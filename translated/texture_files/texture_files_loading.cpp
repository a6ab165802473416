// Image files of the game's file system registered in the texture table:
// one image, the environment texture, a bank of images (optionally shared
// by groups), and a tall image cut into strips of one height.
#include <algorithm>

#include "common/routine_support.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/texture_files.h"
#include "records/textures.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
#include "texture_files/texture_files.h"
#include "texture_files/texture_files_support.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::Frame;
using namespace translated::records;
using namespace translated::texture_files;

namespace {

// Returned when a file cannot be loaded, and also the end mark of an index array that the bank
// loader allocates itself.
constexpr std::uint32_t no_texture = 0xFFFF;
// Each loader's frame: sp+16 up the callees' stack words, the descriptor
// at +0x20, ra at +0x4C.
constexpr std::int32_t frame_size = 0x50;
constexpr std::int32_t ra_slot = 0x4C;
constexpr std::int32_t descriptor_at = 0x20;

// Fills the descriptor except for its name, which the loaders that name their images write
// separately. parameters is the address of two consecutive words in the game's data; each loader
// passes its own pair.
void build_descriptor(std::uint8_t* rdram, gpr d, std::uint32_t parameters) {
    mips::sh(rdram, d + TextureDescriptor::flags, 1);
    mips::sw(rdram, d + TextureDescriptor::parameter_a, mips::lw(rdram, addr(parameters)));
    mips::sw(rdram, d + TextureDescriptor::parameter_b, mips::lw(rdram, addr(parameters + 4)));
    mips::sw(rdram, d + TextureDescriptor::parameter_c, 0);
    mips::sb(rdram, d + TextureDescriptor::parameter_d, 1);
}

// Adds bits to the header's flags and clears none, so the format stored in the file remains. It
// has to run before the image is registered.
void or_flags(std::uint8_t* rdram, gpr h, gpr flags) {
    mips::sh(rdram, h + TextureSourceHeader::flags, mips::lhu(rdram, h + TextureSourceHeader::flags) | mips::lo32(flags));
}

void release(std::uint8_t* rdram, RegisterContext* ctx, gpr block) { call(rdram, ctx, func_8000227C, {block}); }

// The bytes of one row of the header's width in its format.
std::uint32_t row_bytes(std::uint32_t flags, std::int32_t w) {
    // Formats of 4 bits round an odd width up: 5 pixels take 3 bytes. The alpha flag changes the
    // size for two formats: a 32-pixel rgba_32 row is 128 bytes with it and 96 without, and
    // intensity_4 grows to a byte per pixel.
    switch (flags & TextureSourceFlags::format) {
    case TexelFormat::index_4: return static_cast<std::uint32_t>((w + 1) / 2);
    case TexelFormat::index_8:
    case TexelFormat::intensity_8: return static_cast<std::uint32_t>(w);
    case TexelFormat::rgba_16: return static_cast<std::uint32_t>(2 * w);
    case TexelFormat::rgba_32: return static_cast<std::uint32_t>((flags & TextureSourceFlags::alpha) != 0 ? 4 * w : 3 * w);
    case TexelFormat::intensity_4:
        return static_cast<std::uint32_t>((flags & TextureSourceFlags::alpha) != 0 ? w : (w + 1) / 2);
    default: return 0;
    }
}

}  // namespace

// Turns offsets into addresses in place: offset 0x40 with base 0x80200000 becomes 0x80200040. Zero
// means absent and stays zero, as adding the base would make a missing level or palette look
// present. It may run once per header.
void func_8004CC88(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004CC88");
    const gpr h = ctx->r[mips::a0], base = ctx->r[mips::a1];
    translated::support::checked("func_8004CC88", h, TextureSourceHeader::size);
    for (std::uint32_t w = 0; w < TextureSourceHeader::level_slots; ++w) {
        const gpr at = h + 4 * w;
        const gpr v = mips::lw(rdram, at);
        if (v != 0) mips::sw(rdram, at, mips::addu(v, base));
    }
    // The palette and name words lie apart from the level words at the start of the header, so
    // they are handled on their own.
    for (std::uint32_t w : {TextureSourceHeader::palette_source, TextureSourceHeader::name_address}) {
        const gpr v = mips::lw(rdram, h + w);
        if (v != 0) mips::sw(rdram, h + w, mips::addu(v, base));
    }
}

// Reads the file, relocates its header in the loaded block, registers the image and releases the
// block. The header is edited in place, so the changes to flags and name last only as long as the
// block.
void func_8004CCD8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004CCD8");
    constexpr const char* routine = "func_8004CCD8";
    const gpr name = ctx->r[mips::a0], texture_name = ctx->r[mips::a1], flags = ctx->r[mips::a2];
    Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr d = frame.slot(descriptor_at);
    const std::string file = file_name(rdram, name);
    const gpr buf = translated::support::call(rdram, ctx, func_800592AC, {name});
    // The block's size is needed as the bound for the header's addresses; a null block counts as
    // size 0 and takes the failure path.
    const std::uint32_t size = buf == 0 ? 0 : heap_block_size(rdram, buf);
    if (buf == 0 || size == 0) {
        // No block: the file is missing, or the heap had no room for it.
        report_missing(routine, file);
        release(rdram, ctx, buf);
        ctx->r[mips::v0] = no_texture;
        return;
    }
    const FileBlock block{buf, size};
    const gpr h = buf + SingleImageFile::header;
    relocate_header(rdram, routine, file, h, block);
    build_descriptor(rdram, d, TextureFileData::single_parameters);
    or_flags(rdram, h, flags);
    if (texture_name == 0) {
        call(rdram, ctx, func_80007D50, {d + TextureDescriptor::name, header_name(rdram, routine, file, h), TextureDescriptor::name_size});
    } else {
        call(rdram, ctx, func_80007D50, {d + TextureDescriptor::name, texture_name, TextureDescriptor::name_size});
        // The header's name is pointed at the copy in the descriptor, so header and descriptor
        // carry the same name. The copy lies in this stack frame and is valid only until the
        // routine returns.
        mips::sw(rdram, h + TextureSourceHeader::name_address, d + TextureDescriptor::name);
    }
    const gpr index = call(rdram, ctx, func_8001D284, {d, h, 0});
    // The index is held in a local across this call and put in v0 afterwards. The block goes right
    // after registration, so h must not be used from here on.
    release(rdram, ctx, buf);
    ctx->r[mips::v0] = index;
}

// Registers a single image like func_8004CCD8, but with fixed flags and without a name from the
// caller, and keeps the index in env_map_texture.
void func_8004BBF8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004BBF8");
    constexpr const char* routine = "func_8004BBF8";
    const gpr name = ctx->r[mips::a0];
    Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr d = frame.slot(descriptor_at);
    const std::string file = file_name(rdram, name);
    const ReadFile read = read_file(rdram, ctx, routine, file, name, 0, 0, true);
    if (read.block.start == 0) {
        // The global is overwritten on failure as well, so an index from an earlier load does not
        // survive a failed one.
        mips::sh(rdram, addr(env_map_texture), no_texture);
        ctx->r[mips::v0] = no_texture;
        return;
    }
    const gpr buf = read.block.start;
    const gpr h = buf + SingleImageFile::header;
    relocate_header(rdram, routine, file, h, read.block);
    build_descriptor(rdram, d, TextureFileData::env_parameters);
    or_flags(rdram, h, TextureFileData::env_flags);
    const gpr index = call(rdram, ctx, func_8001D284, {d, h, 1});
    mips::sh(rdram, addr(env_map_texture), index);
    release(rdram, ctx, buf);
    // Read back as an unsigned halfword, so the caller gets exactly the 16 bits that were stored.
    ctx->r[mips::v0] = mips::lhu(rdram, addr(env_map_texture));
}

// Registers the images of a bank and collects their indexes. With a null array it allocates one,
// ends it with 0xFFFF and leaves it to the caller to free; a caller's own array gets no end mark
// and needs a halfword per image. A missing file counts as a bank of 0 images, while a full heap
// returns 0.
void func_8004C6F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004C6F0");
    constexpr const char* routine = "func_8004C6F0";
    const gpr name = ctx->r[mips::a0], prefix = ctx->r[mips::a1], array = ctx->r[mips::a2], flags = ctx->r[mips::a3];
    const std::int32_t g = static_cast<std::int32_t>(mips::lo32(translated::support::stack_arg(rdram, ctx, 0)));
    Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr d = frame.slot(descriptor_at);
    const std::string file = file_name(rdram, name);
    const ReadFile read = read_file(rdram, ctx, routine, file, name, 4, 0, false);
    if (read.block.start == 0 && !read.missing) {
        ctx->r[mips::v0] = 0;  // the heap had no room for the file
        return;
    }
    const std::uint32_t count = read.missing ? 0 : count_chunks(rdram, routine, file, read.block);
    gpr out = array;
    if (array == 0) {
        // One halfword per image and one for the end mark: 3 images take 8 bytes.
        const std::uint32_t bytes = 2 * count + 2;
        out = call(rdram, ctx, func_800020C0, {bytes, 0});
        if (!translated::support::allocated(routine, out, bytes)) {
            release(rdram, ctx, read.block.start);
            ctx->r[mips::v0] = 0;
            return;
        }
    }
    // Built once for the whole bank; between images only the name in it changes.
    build_descriptor(rdram, d, TextureFileData::bank_parameters);
    gpr chunk = read.block.start;
    for (std::uint32_t i = 0; i < count; ++i, chunk = next_chunk(rdram, chunk)) {
        const gpr h = chunk + TextureBankChunk::header;
        relocate_header(rdram, routine, file, h, read.block);
        // The remainder is the image's place in its group. With groups of 4, image 6 has remainder
        // 2 and takes the index of image 4, which was registered earlier in this loop. A group
        // size of 0 or 1 registers every image.
        const std::int32_t r = g != 0 ? static_cast<std::int32_t>(mips::lo32(mips::div(i, g).hi)) : 0;
        if (r != 0) {
            const gpr first = out + 2 * (i - static_cast<std::uint32_t>(r));
            mips::sh(rdram, out + 2 * i, mips::lhu(rdram, first));
            continue;
        }
        or_flags(rdram, h, flags);
        if (prefix == 0) {
            call(rdram, ctx, func_80007D50, {d + TextureDescriptor::name, header_name(rdram, routine, file, h), TextureDescriptor::name_size});
        } else {
            // The number in the name is the image's place in the file, not a count of registered
            // ones: groups of 4 give 0, 4, 8.
            call(rdram, ctx, sprintf_vantor, {d + TextureDescriptor::name, addr(TextureFileData::bank_name_format), prefix, i});
            mips::sw(rdram, h + TextureSourceHeader::name_address, d + TextureDescriptor::name);
        }
        mips::sh(rdram, out + 2 * i, mips::lo32(call(rdram, ctx, func_8001D284, {d, h, 0})));
    }
    if (array == 0) mips::sh(rdram, out + 2 * count, no_texture);
    release(rdram, ctx, read.block.start);
    ctx->r[mips::v0] = out;
}

// Registers the same header again and again, with its height set to the strip height and its pixel
// address moved down one strip each time. Nothing is returned; when the file cannot be read the
// caller's array is left untouched.
void func_8004C9D8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004C9D8");
    constexpr const char* routine = "func_8004C9D8";
    const gpr name = ctx->r[mips::a0], prefix = ctx->r[mips::a1], array = ctx->r[mips::a3];
    const std::uint32_t s = mips::lo32(ctx->r[mips::a2]) & 0xFFFF;
    // Both stack arguments are read before the Frame is set up, while sp is still the caller's.
    const std::int32_t m = static_cast<std::int32_t>(mips::lo32(translated::support::stack_arg(rdram, ctx, 0)));
    const gpr flags = translated::support::stack_arg(rdram, ctx, 1);
    Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr d = frame.slot(descriptor_at);
    const std::string file = file_name(rdram, name);
    const ReadFile read = read_file(rdram, ctx, routine, file, name, 0, 0, true);
    if (read.block.start == 0) return;
    const gpr buf = read.block.start;
    const gpr h = buf + SingleImageFile::header;
    relocate_header(rdram, routine, file, h, read.block);
    // A strip height of 0 makes no strip (the count would divide by it).
    std::int32_t k = 0;
    if (s != 0) {
        const std::int32_t height = static_cast<std::int16_t>(mips::lhu(rdram, h + TextureSourceHeader::height));
        // Rows that do not fill a strip are dropped: a height of 200 cut by 64 gives 3 strips and
        // leaves 8 rows out.
        k = static_cast<std::int32_t>(mips::lo32(mips::div(height, s).lo));
    }
    // The caller's maximum keeps the writes within its array; a maximum of 0 or below makes no
    // strip.
    k = std::min(k, m);
    // The full height had to be read for the count before this overwrites it.
    mips::sh(rdram, h + TextureSourceHeader::height, s);
    const std::int32_t width = static_cast<std::int16_t>(mips::lhu(rdram, h + TextureSourceHeader::width));
    // Uses the flags as the file has them, before the caller's are added, so these cannot alter
    // the step. A strip of 32 rows, 64 pixels wide in rgba_16, is 32 * 128 = 4096 bytes.
    const std::uint32_t strip = s * row_bytes(mips::lhu(rdram, h + TextureSourceHeader::flags), width);
    build_descriptor(rdram, d, TextureFileData::strip_parameters);
    or_flags(rdram, h, flags);
    if (k > 0) {
        const gpr pixels = mips::lw(rdram, h + TextureSourceHeader::level_data);
        // All strips are checked together before the first is registered, with the product in 64
        // bits so that it cannot wrap.
        if (!read.block.holds(mips::lo32(pixels), static_cast<std::uint64_t>(strip) * static_cast<std::uint32_t>(k))) {
            file_stop(routine, file, "strips past the end of the file, strips", static_cast<std::uint32_t>(k));
        }
    }
    for (std::int32_t i = 0; i < k; ++i) {
        call(rdram, ctx, sprintf_vantor, {d + TextureDescriptor::name, addr(TextureFileData::strip_name_format), prefix,
                                          static_cast<std::uint32_t>(i)});
        // The generated name is copied over the image's own: it must fit the file.
        const gpr own = header_name(rdram, routine, file, h);
        std::uint32_t length = 0;
        while (length < 64 && mips::lbu(rdram, d + TextureDescriptor::name + length) != 0) ++length;
        // The extra byte is the name's terminating zero.
        if (!read.block.holds(mips::lo32(own), length + 1)) {
            file_stop(routine, file, "an image name too near the end of the file for a strip's name, at", mips::lo32(own));
        }
        // Here the header keeps pointing at the name inside the file block, and the text there is
        // replaced for each strip, unlike the other loaders, which redirect the pointer.
        call(rdram, ctx, func_80007D2C, {own, d + TextureDescriptor::name});
        mips::sh(rdram, array + 2 * static_cast<std::uint32_t>(i), mips::lo32(call(rdram, ctx, func_8001D284, {d, h, 0})));
        // The word is already an address, so adding the strip's bytes is enough. With 4096-byte
        // strips, strip 2 starts 0x2000 past the first pixel.
        mips::sw(rdram, h + TextureSourceHeader::level_data, mips::addu(mips::lw(rdram, h + TextureSourceHeader::level_data), strip));
    }
    release(rdram, ctx, buf);
}
