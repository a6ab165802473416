// Texture slots: the handles game code holds. Filling a slot from a
// descriptor (and a source header to load), reloading it in place when size
// and format are unchanged, unloading it (its record goes with the last slot
// naming it), finding it by name, and saving, rebuilding and restoring its
// texels for animated textures.
#include "common/routine_support.h"
#include "heap/heap.h"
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

std::uint32_t slot_flags(std::uint8_t* rdram, gpr entry) {
    return static_cast<std::uint32_t>(mips::lhu(rdram, entry + TextureSlot::flags));
}

std::uint32_t slot_record(std::uint8_t* rdram, gpr entry) {
    return static_cast<std::uint32_t>(mips::lhu(rdram, entry + TextureSlot::record));
}

// The record a slot's record field names, loaded or not.
std::optional<gpr> named_record(std::uint8_t* rdram, const char* routine, std::uint32_t slot) {
    const std::optional<gpr> entry = slot_at(rdram, routine, slot);
    if (!entry) return std::nullopt;
    return record_at(rdram, routine, slot_record(rdram, *entry));
}

// The descriptor copies and the slot names are separate tables with the same stride of 16 bytes
// per slot, so slot 3 starts at byte 48 in either. What is stored per slot has to stay within
// those 16 bytes.
gpr per_slot(const char* routine, gpr table, std::uint32_t slot) {
    return translated::support::checked(routine, mips::addu(table, 16 * slot), 16);
}

// The save's and the rebuild's buffer: the caller's, or byte_size bytes of
// the game heap when the caller's word holds 0. False when none can be had;
// the caller's word then holds 0.
bool take_buffer(std::uint8_t* rdram, RegisterContext* ctx, gpr save, gpr buffer_word) {
    // The buffer_owned mark decides the buffer's end: func_8001D520 gives a buffer marked 1 back
    // to the heap and leaves one marked 0 to the caller.
    if (mips::lw(rdram, buffer_word) != 0) {
        mips::sb(rdram, save + TextureSaveRecord::buffer_owned, 0);
        return true;
    }
    // The size comes from the save record, so func_8001D474 must have filled that in before this
    // is called.
    const gpr block = translated::support::call(rdram, ctx, func_800020C0,
                                                {mips::lw(rdram, save + TextureSaveRecord::byte_size), 0});
    mips::sw(rdram, buffer_word, block);
    if (block == 0) return false;
    mips::sb(rdram, save + TextureSaveRecord::buffer_owned, 1);
    return true;
}

}  // namespace

// The one place where a slot is filled; func_8001D284 and func_8001CC38 choose the slot and come
// here. With a header the image is loaded first and its record put into the descriptor. Without
// one the descriptor's own flags and record are taken as they stand, which lets several slots name
// one record. Returns the slot, or none.
[[gnu::noinline]] void func_8001CAB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001CAB8");
    const char* routine = "func_8001CAB8";
    const std::uint32_t slot = lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr descriptor = ctx->r[mips::a1];
    const gpr header = ctx->r[mips::a2];
    const bool reset = (ctx->r[mips::a3] & 0xFF) != 0;
    const bool in_place = (stack_arg(rdram, ctx, 0) & 0xFF) != 0;
    translated::support::Frame frame(rdram, ctx, 0x48, 0x44);
    ctx->r[mips::v0] = TextureSlot::none;
    // Every slot past the table would write past it, its copies and its names.
    const std::optional<gpr> entry = slot_at(rdram, routine, slot);
    if (!entry) return;
    require(routine, "texture descriptor", descriptor, TextureDescriptor::size);

    if (reset) {
        // The reset overwrites the caller's descriptor and must come before the load, which adds
        // the loaded flag to these flags. The name and record fields are left alone.
        mips::sh(rdram, descriptor + TextureDescriptor::flags, TextureDescriptor::reset_flags);
        // The float is moved as a raw word, so its bits arrive unchanged.
        const gpr reset_value = mips::lw(rdram, addr(descriptor_reset_float));
        mips::sw(rdram, descriptor + TextureDescriptor::parameter_a, reset_value);
        mips::sw(rdram, descriptor + TextureDescriptor::parameter_b, reset_value);
        mips::sw(rdram, descriptor + TextureDescriptor::parameter_c, 0);
        mips::sb(rdram, descriptor + TextureDescriptor::parameter_d, 0);
    }
    if (header != 0) {
        require(routine, "texture source header", header, TextureSourceHeader::size);
        // For an in-place reload the loader is handed the index of the record the slot already
        // names, otherwise none. The caller vouches that this record fits; func_8001CC38 compares
        // size and format before it asks for this.
        const gpr reuse = in_place ? slot_record(rdram, *entry) : TextureSlot::none;
        const gpr record = translated::support::call(
            rdram, ctx, func_8001A19C,
            {header, mips::lw(rdram, header + TextureSourceHeader::palette_source),
             mips::lhu(rdram, header + TextureSourceHeader::width), mips::lhu(rdram, header + TextureSourceHeader::height)},
            {mips::lhu(rdram, header + TextureSourceHeader::flags), mips::lbu(rdram, header + TextureSourceHeader::level_count),
             mips::lbu(rdram, header + TextureSourceHeader::second_image_shift), reuse,
             header + TextureSourceHeader::colour_key, mips::lw(rdram, header + TextureSourceHeader::name_address)});
        // A failed load leaves the slot's entry, its descriptor copy and its name as they were. A
        // reset of the descriptor has already happened by then.
        if ((record & 0xFFFF) == TextureSlot::none) {
            ctx->r[mips::v0] = TextureSlot::none;
            return;
        }
        // Writing the record and the loaded flag into the descriptor lets the lines at the end
        // fill the slot the same way with or without a load. The caller also gets them back, and
        // can pass the descriptor on without a header to share the record.
        mips::sh(rdram, descriptor + TextureDescriptor::record, record);
        mips::sh(rdram, descriptor + TextureDescriptor::flags,
                 mips::lhu(rdram, descriptor + TextureDescriptor::flags) | TextureSlot::loaded);
    }
    const gpr copies = mips::lw(rdram, addr(slot_descriptor_copies));
    // Both per-slot tables are optional: an address of 0 means the table does not exist and its
    // step is skipped.
    if (copies != 0) {
        const gpr copy = per_slot(routine, copies, slot);
        for (std::uint32_t i = 0; i < TextureDescriptor::copied_size; ++i) {
            mips::sb(rdram, copy + i, mips::lbu(rdram, descriptor + TextureDescriptor::copied + i));
        }
    }
    const gpr names = mips::lw(rdram, addr(slot_names));
    if (names != 0) {
        translated::support::call(rdram, ctx, func_80007D50,
                                  {per_slot(routine, names, slot), descriptor + TextureDescriptor::name,
                                   TextureDescriptor::name_size});
    }
    // Nonzero flags are what mark a slot as taken. A descriptor whose flags are 0 leaves the slot
    // free for func_8001D284 to hand out again.
    mips::sh(rdram, *entry + TextureSlot::flags, mips::lhu(rdram, descriptor + TextureDescriptor::flags));
    mips::sh(rdram, *entry + TextureSlot::record, mips::lhu(rdram, descriptor + TextureDescriptor::record));
    ctx->r[mips::v0] = slot;
}

[[gnu::noinline]] void func_8001D284(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D284");
    const char* routine = "func_8001D284";
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr descriptor = ctx->r[mips::a0];
    const gpr header = ctx->r[mips::a1];
    const gpr reset = ctx->r[mips::a2];
    ctx->r[mips::v0] = TextureSlot::none;
    for (std::uint32_t slot = 0; slot < slot_count(rdram); ++slot) {
        // The lowest slot with flags 0 is the one used. If its filling fails, none is returned and
        // no further slot is tried; if every slot is taken, v0 keeps the none set above.
        if (slot_flags(rdram, *slot_at(rdram, routine, slot)) != 0) continue;
        ctx->r[mips::v0] =
            translated::support::call(rdram, ctx, func_8001CAB8, {slot, descriptor, header, reset}, {0}) & 0xFFFF;
        return;
    }
}

// Changes what a slot in use holds, by one of three routes: loading into the record it has,
// rewriting only its entry when neither the old nor the new content needs a load, or unloading and
// filling afresh. Returns the slot, or none.
[[gnu::noinline]] void func_8001CC38(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001CC38");
    const char* routine = "func_8001CC38";
    translated::support::Frame frame(rdram, ctx, 0x28, 0x24);
    const std::uint32_t slot = lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr descriptor = ctx->r[mips::a1];
    const gpr header = ctx->r[mips::a2];
    const gpr reset = ctx->r[mips::a3];
    ctx->r[mips::v0] = TextureSlot::none;
    const std::optional<gpr> entry = slot_at(rdram, routine, slot);
    if (!entry) return;
    const std::uint32_t flags = slot_flags(rdram, *entry);
    // A free slot is refused here; func_8001D284 is the way to fill one.
    if (flags == 0) return;
    const bool loaded = (flags & TextureSlot::loaded) != 0;
    gpr result = TextureSlot::none;
    bool in_place = false;
    if (loaded && header != 0) {
        require(routine, "texture source header", header, TextureSourceHeader::size);
        const std::optional<gpr> record = named_record(rdram, routine, slot);
        // The header has to match the record in width, height and flags. Record flags store the
        // format one higher than a header does, so func_8001917C converts them first: a record
        // code of 3 compares as header format 2. The conversion is called only once the dimensions
        // agree.
        in_place = record &&
                   mips::lh(rdram, *record + TextureImageRecord::width) == mips::lh(rdram, header + TextureSourceHeader::width) &&
                   mips::lh(rdram, *record + TextureImageRecord::height) == mips::lh(rdram, header + TextureSourceHeader::height) &&
                   translated::support::call(rdram, ctx, func_8001917C, {mips::lhu(rdram, *record + TextureImageRecord::flags)}) ==
                       mips::lhu(rdram, header + TextureSourceHeader::flags);
    }
    if (in_place) {
        result = translated::support::call(rdram, ctx, func_8001CAB8, {slot, descriptor, header, reset}, {1});
    } else if (!loaded && header == 0) {
        // The old entry holds no record and the new one loads none, so there is nothing to release
        // and the entry is simply overwritten.
        result = translated::support::call(rdram, ctx, func_8001CAB8, {slot, descriptor, 0, reset}, {0});
    } else {
        // The unload must come first, so that the old record and its texture memory can be used
        // for the new load. It refuses slot 0, which can therefore change only by the routes
        // above. If the filling then fails, the slot stays free and its former texture is gone.
        if (translated::support::call(rdram, ctx, func_8001CA04, {slot}) == 0) {
            ctx->r[mips::v0] = TextureSlot::none;
            return;
        }
        result = translated::support::call(rdram, ctx, func_8001CAB8, {slot, descriptor, header, reset}, {0});
    }
    ctx->r[mips::v0] = result & 0xFFFF;
}

// Frees a slot and, when no other loaded slot names the same record, releases the record too. With
// slots 3 and 5 both on record 7, unloading 3 only frees the slot, and unloading 5 afterwards
// releases record 7. Returns 1 when the slot was freed, 0 for slot 0, a slot past the table or one
// already free.
[[gnu::noinline]] void func_8001CA04(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001CA04");
    const char* routine = "func_8001CA04";
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t slot = lo32(ctx->r[mips::a0]) & 0xFFFF;
    ctx->r[mips::v0] = 0;
    // Slot 0 is the set-up's own texture and never goes.
    if (slot == 0) return;
    const std::optional<gpr> entry = slot_at(rdram, routine, slot);
    if (!entry) return;
    const std::uint32_t flags = slot_flags(rdram, *entry);
    if (flags == 0) return;
    // Cleared before the search below, which would otherwise find this very slot still naming the
    // record and never release it.
    mips::sh(rdram, *entry + TextureSlot::flags, 0);
    ctx->r[mips::v0] = 1;
    // A slot without the loaded flag is finished here, with 1 already in v0.
    if ((flags & TextureSlot::loaded) == 0) return;
    const std::uint32_t record = slot_record(rdram, *entry);
    // Only a loaded slot holds its record: the record field of a slot that
    // is not loaded carries no meaning.
    for (std::uint32_t other = 0; other < slot_count(rdram); ++other) {
        const gpr other_entry = *slot_at(rdram, routine, other);
        if ((slot_flags(rdram, other_entry) & TextureSlot::loaded) != 0 && slot_record(rdram, other_entry) == record) {
            return;
        }
    }
    // The release may close a gap in texture memory and move the texels of other records down, so
    // texel addresses fetched earlier, as from func_8001D728, may no longer hold after this.
    translated::support::call(rdram, ctx, func_80018FDC, {record});
    // Set again because the routine just called shares the same result register.
    ctx->r[mips::v0] = 1;
}

// Returns the lowest slot in use whose name matches, or none. A slot is known by its own name when
// the name table exists and its named flag is set; otherwise the name kept in its record stands
// for it.
[[gnu::noinline]] void func_8001CDA4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001CDA4");
    const char* routine = "func_8001CDA4";
    translated::support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr name = ctx->r[mips::a0];
    require_name(rdram, routine, name);
    const gpr names = mips::lw(rdram, addr(slot_names));
    for (std::uint32_t slot = 0; slot < slot_count(rdram); ++slot) {
        const std::uint32_t flags = slot_flags(rdram, *slot_at(rdram, routine, slot));
        if (flags == 0) continue;
        gpr other = 0;
        if (names != 0 && (flags & TextureSlot::named) != 0) {
            other = per_slot(routine, names, slot);
        } else {
            // With no name table only the record can supply a name, and a slot that is not loaded
            // has no meaningful record.
            if (names == 0 && (flags & TextureSlot::loaded) == 0) continue;
            const std::optional<gpr> record = named_record(rdram, routine, slot);
            if (!record) continue;
            other = *record + TextureImageRecord::name;
        }
        // A result of 0 means the names are equal, compared over at most name_size characters.
        if (translated::support::call(rdram, ctx, func_80007EB8, {name, other, TextureImageRecord::name_size}) == 0) {
            ctx->r[mips::v0] = slot;
            return;
        }
    }
    ctx->r[mips::v0] = TextureSlot::none;
}

// Describes a slot's texels in a save record without copying them; func_8001CEA8 calls it before
// it makes the copy. The fields are filled from whatever record the slot names, but the result is
// 1 only when the slot is loaded, so callers have to look at it before using the addresses.
[[gnu::noinline]] void func_8001D474(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D474");
    const char* routine = "func_8001D474";
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t slot = lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr save = require(routine, "texture save record", ctx->r[mips::a1], TextureSaveRecord::size);
    ctx->r[mips::v0] = 0;
    const std::optional<gpr> record = named_record(rdram, routine, slot);
    if (!record) return;
    mips::sh(rdram, save + TextureSaveRecord::slot, slot);
    mips::sb(rdram, save + TextureSaveRecord::buffer_owned, 0);
    // The flags are kept in the header's layout, since that is what func_8001933C and
    // func_80018DBC are given when func_8001CF94 rebuilds the texels.
    mips::sh(rdram, save + TextureSaveRecord::flags,
             translated::support::call(rdram, ctx, func_8001917C, {mips::lhu(rdram, *record + TextureImageRecord::flags)}));
    for (std::uint32_t i = 0; i < 4; ++i) {
        mips::sb(rdram, save + TextureSaveRecord::colour_key + i,
                 mips::lbu(rdram, *record + TextureImageRecord::colour_key + i));
    }
    // The record holds the size as a halfword; the save widens it to a word, which the copies and
    // the allocation then use.
    mips::sw(rdram, save + TextureSaveRecord::byte_size, mips::lhu(rdram, *record + TextureImageRecord::byte_size));
    // This is where the texels lie at this moment. Releasing a record can move texels, and that
    // corrects the records, not a save.
    mips::sw(rdram, save + TextureSaveRecord::data_address, mips::lw(rdram, *record + TextureImageRecord::data_address));
    ctx->r[mips::v0] = loaded_record(rdram, routine, slot) ? 1 : 0;
}

// Copies a loaded slot's texels out of texture memory into a buffer, and notes in the save record
// where they belong. func_8001D520 later copies them back. A buffer word of 0 asks for a heap
// block, whose address is stored in that word.
[[gnu::noinline]] void func_8001CEA8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001CEA8");
    const char* routine = "func_8001CEA8";
    translated::support::Frame frame(rdram, ctx, 0x28, 0x24);
    const std::uint32_t slot = lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr save = ctx->r[mips::a1];
    const gpr buffer_word = ctx->r[mips::a2];
    ctx->r[mips::v0] = 0;
    if (!loaded_record(rdram, routine, slot)) return;
    // This has to run before take_buffer, which reads byte_size from the save, and it also clears
    // buffer_owned.
    translated::support::call(rdram, ctx, func_8001D474, {slot, save});
    require(routine, "buffer word", buffer_word, 4);
    if (!take_buffer(rdram, ctx, save, buffer_word)) {
        // func_8001D474 left 1 in v0, so failure must be written again.
        ctx->r[mips::v0] = 0;
        return;
    }
    translated::support::call(rdram, ctx, memcpy_vantor,
                              {mips::lw(rdram, buffer_word), mips::lw(rdram, save + TextureSaveRecord::data_address),
                               mips::lw(rdram, save + TextureSaveRecord::byte_size)});
    ctx->r[mips::v0] = 1;
}

// Builds new texels for a saved slot from the caller's source levels. They go into the buffer, not
// into texture memory: func_8001D520 moves them there. The palette is the exception and is
// rewritten at once in the palette area. The save must have been filled by func_8001D474 or
// func_8001CEA8 beforehand.
[[gnu::noinline]] void func_8001CF94(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001CF94");
    const char* routine = "func_8001CF94";
    translated::support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr save = require(routine, "texture save record", ctx->r[mips::a0], TextureSaveRecord::size);
    const gpr buffer_word = require(routine, "buffer word", ctx->r[mips::a1], 4);
    const gpr levels = ctx->r[mips::a2];
    const gpr palette_source = ctx->r[mips::a3];
    ctx->r[mips::v0] = 0;
    const std::optional<gpr> record =
        loaded_record(rdram, routine, static_cast<std::uint32_t>(mips::lhu(rdram, save + TextureSaveRecord::slot)));
    if (!record) return;
    const std::uint32_t flags = static_cast<std::uint32_t>(mips::lhu(rdram, save + TextureSaveRecord::flags));
    const std::uint32_t width = static_cast<std::uint32_t>(mips::lhu(rdram, *record + TextureImageRecord::width));
    const std::uint32_t height = static_cast<std::uint32_t>(mips::lhu(rdram, *record + TextureImageRecord::height));
    const std::uint32_t level_count = static_cast<std::uint32_t>(mips::lbu(rdram, *record + TextureImageRecord::level_count));
    const std::uint32_t shift = static_cast<std::uint32_t>(mips::lbu(rdram, *record + TextureImageRecord::second_image_shift));
    // The buffer holds byte_size bytes: texels that would not fit are not written.
    if (written_bytes(flags, width, height, level_count, shift) >
        lo32(mips::lw(rdram, save + TextureSaveRecord::byte_size))) {
        return;
    }
    if (!take_buffer(rdram, ctx, save, buffer_word)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr key = save + TextureSaveRecord::colour_key;
    // The result is used as the place right after the first image's texels, where a second image,
    // if the format has one, is written next.
    gpr end = translated::support::call(rdram, ctx, func_8001933C, {mips::lw(rdram, buffer_word), flags, width, height},
                                        {level_count, levels, key});
    if (const std::optional<std::uint32_t> second = second_image_flags(flags)) {
        // Only the low five bits of the shift count, as in a MIPS variable shift; in C++ a shift
        // by 32 or more would be undefined. A 64 by 32 texture with shift 1 has a second image of
        // 32 by 16.
        const unsigned s = shift & 31;
        // The second image is a single level without a colour key, and its source is given by the
        // word following the first at levels.
        translated::support::call(rdram, ctx, func_8001933C, {end, *second, width >> s, height >> s},
                                  {1, levels + 4, 0});
    }
    const std::uint32_t palette = static_cast<std::uint32_t>(mips::lhu(rdram, *record + TextureImageRecord::palette_id));
    // func_80018DBC rewrites the palette in place when palette_source lies in the address range
    // for colours. Any other value is taken as a palette id and changes nothing. Its result is not
    // looked at, so the rebuild reports success either way.
    if (palette != PaletteSlots::none) {
        translated::support::call(rdram, ctx, func_80018DBC, {palette, palette_source, flags, key});
    }
    ctx->r[mips::v0] = 1;
}

// Copies a buffer of saved or rebuilt texels back to the address in the save record, then frees
// the buffer if take_buffer got it from the heap. The buffer's address is passed here, not the
// word holding it, so the caller's word is not cleared; after freeing, that address must not be
// used again.
[[gnu::noinline]] void func_8001D520(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D520");
    const char* routine = "func_8001D520";
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr save = require(routine, "texture save record", ctx->r[mips::a0], TextureSaveRecord::size);
    const gpr buffer = ctx->r[mips::a1];
    ctx->r[mips::v0] = 0;
    // If the slot is no longer loaded, nothing is copied and the buffer is not freed either.
    if (!loaded_record(rdram, routine, static_cast<std::uint32_t>(mips::lhu(rdram, save + TextureSaveRecord::slot)))) return;
    translated::support::call(rdram, ctx, memcpy_vantor,
                              {mips::lw(rdram, save + TextureSaveRecord::data_address), buffer,
                               mips::lw(rdram, save + TextureSaveRecord::byte_size)});
    if (mips::lbu(rdram, save + TextureSaveRecord::buffer_owned) == 1) {
        translated::support::call(rdram, ctx, func_8000227C, {buffer});
    }
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_8001D728(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D728");
    // The loaded flag is not looked at here: a slot that is not loaded still yields the address
    // held by the record its field names. The result is 0 only when there is no such slot or
    // record, or when the record itself holds 0.
    const std::optional<gpr> record = named_record(rdram, "func_8001D728", lo32(ctx->r[mips::a0]) & 0xFFFF);
    ctx->r[mips::v0] = record ? mips::lw(rdram, *record + TextureImageRecord::data_address) : 0;
}

[[gnu::noinline]] void func_8001D794(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D794");
    // Unlike func_8001D728 this asks for a loaded slot. A result of none therefore means either no
    // loaded texture or a texture without a palette.
    const std::optional<gpr> record = loaded_record(rdram, "func_8001D794", lo32(ctx->r[mips::a0]) & 0xFFFF);
    ctx->r[mips::v0] = record ? mips::lhu(rdram, *record + TextureImageRecord::palette_id) : PaletteSlots::none;
}

// Reports success without reading its arguments or touching memory, as does func_8001D78C.
[[gnu::noinline]] void func_8001D764(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_8001D764");
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_8001D78C(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_8001D78C");
    ctx->r[mips::v0] = 1;
}
