// The graphics set-up before the first frame and after a screen-mode
// change: the render state, the texture slot and material tables, slot 0,
// texture memory, the display-list pool and every piece of per-frame
// bookkeeping; the tear-down, and the small queries of texture memory.
#include <utility>
#include <vector>

#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "records/debug_overlay.h"
#include "records/display_list.h"
#include "records/frame_cycle.h"
#include "records/graphics_setup.h"
#include "records/textures.h"
#include "retrace/retrace.h"
#include "textures/textures.h"
#include "video/video.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using translated::support::stack_arg;
using namespace translated::records;

namespace {

// RDRAM address of a render-state field, given the field's offset.
gpr rs(std::uint32_t field) { return addr(RenderState::at(field)); }

// A table of the set-up from the game heap, its address stored in `word`.
// False when the heap has none (said once, naming the routine and the
// size): the set-up then makes nothing more and answers 0, where tables at
// address 0 would have every later texture or material call write over low
// memory.
bool take_table(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t word,
                std::uint32_t bytes, std::uint32_t flags = 0) {
    const gpr block = translated::support::call(rdram, ctx, func_800020C0, {bytes, flags});
    // Stored even when the heap returned 0, so the word never keeps the address of an earlier
    // table.
    mips::sw(rdram, addr(word), block);
    // A request for no bytes counts as a success whatever the heap answered, which lets a set-up
    // with no texture slots go on.
    return bytes == 0 || translated::support::allocated(routine, block, bytes);
}

// Clears a range byte by byte after one check of the whole range, so nothing is written if the
// range is refused.
void zero_bytes(std::uint8_t* rdram, const char* routine, gpr at, std::uint32_t bytes) {
    translated::support::checked(routine, at, bytes);
    for (std::uint32_t i = 0; i < bytes; ++i) mips::sb(rdram, mips::addu(at, i), 0);
}

// The callee's words of the list, copied from the caller's: the set-up
// entries hand the whole list on.
void pass_list_on(std::uint8_t* rdram, const translated::support::Frame& frame, std::int32_t frame_size) {
    for (int i = 0; i < GraphicsSetupArgs::stack_words; ++i) {
        // Stack arguments start 16 bytes above a stack pointer, past the room kept for a0 to a3.
        // With a frame of 0x60, the first word goes from 0x70 to 0x10 and the second from 0x74 to
        // 0x14.
        mips::sw(rdram, frame.slot(16 + 4 * i), mips::lw(rdram, frame.slot(frame_size + 16 + 4 * i)));
    }
}

// The framebuffer and video set-up of the screen mode in the list; again = 1
// on a re-set-up.
void set_up_video(std::uint8_t* rdram, RegisterContext* ctx, const translated::support::Frame& frame,
                  std::int32_t frame_size, std::uint32_t again) {
    const gpr caller = frame.slot(frame_size + 16);
    // The four register arguments are copied out here, so the caller must have them in a0 to a3 on
    // entry.
    const gpr w = ctx->r[mips::a0], h = ctx->r[mips::a1], top = ctx->r[mips::a2], bottom = ctx->r[mips::a3];
    // The depth counts as a signed halfword; the upper half of its argument word is ignored.
    const std::int32_t depth = static_cast<std::int16_t>(mips::lw(rdram, caller + 4 * GraphicsSetupArgs::colour_depth));
    const std::uint32_t flags = lo32(mips::lw(rdram, caller + 4 * GraphicsSetupArgs::flags));
    // The list is gathered in the order of the callee's stack arguments. Position is all that
    // tells the words apart, so a word added in the middle would shift all that follow.
    std::vector<gpr> words;
    words.push_back(depth);
    // One word, 0 or 1, for each video flag, from the lowest bit to the highest.
    for (std::uint32_t bit = GraphicsSetupFlags::first_video_bit; bit <= GraphicsSetupFlags::last_video_bit; ++bit) {
        words.push_back((flags >> bit) & 1);
    }
    // A depth of 32 gives 1 here, a depth of 16 gives 0.
    words.push_back(depth >= 24 ? 1 : 0);
    words.push_back(mips::lw(rdram, caller + 4 * GraphicsSetupArgs::framebuffer_record));
    words.push_back(mips::lw(rdram, caller + 4 * GraphicsSetupArgs::framebuffer_byte) & 0xFF);
    words.push_back(again);
    // Written from offset 16 of the frame, the same place pass_list_on uses, so the callers run
    // set_up_video first and copy the list afterwards.
    for (std::size_t i = 0; i < words.size(); ++i) mips::sw(rdram, frame.slot(16 + 4 * static_cast<std::int32_t>(i)), words[i]);
    // Width and height go in as signed halfwords, top and bottom as unsigned ones.
    translated::support::call(rdram, ctx, func_800148FC,
                              {static_cast<gpr>(static_cast<std::int16_t>(w)), static_cast<gpr>(static_cast<std::int16_t>(h)),
                               top & 0xFFFF, bottom & 0xFFFF});
}

}  // namespace

// The set-up shared by the first start and the screen-mode change. It answers 1 when all is made
// and 0 when a table or slot 0 could not be had; what was written up to then stays written. The
// order counts: tables exist before anything is stored in them, and the slots are marked free
// before slot 0 is taken.
[[gnu::noinline]] void func_80011DB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80011DB8");
    const char* routine = "func_80011DB8";
    constexpr std::int32_t frame_size = 0x60;
    translated::support::Frame frame(rdram, ctx, frame_size, 0x5C);
    const gpr caller_sp = frame.slot(frame_size);
    // Reads a word of the caller's stack arguments by its index in the list, index 0 being the
    // first word after the four register arguments.
    auto list = [&](int index) { return lo32(mips::lw(rdram, caller_sp + 16 + 4 * index)); };
    const std::int32_t w = static_cast<std::int16_t>(ctx->r[mips::a0]);
    const std::int32_t h = static_cast<std::int16_t>(ctx->r[mips::a1]);
    // Lines added above and below the picture. A height of 240 with 8 and 8 makes a full frame
    // height of 256.
    const std::uint32_t extra = (lo32(ctx->r[mips::a2]) & 0xFFFF) + (lo32(ctx->r[mips::a3]) & 0xFFFF);
    const std::uint32_t flags = list(GraphicsSetupArgs::flags);
    const std::uint32_t slots = list(GraphicsSetupArgs::slot_count) & 0xFFFF;
    const std::uint32_t texture_first = list(GraphicsSetupArgs::texture_memory);

    // 1. The screen and the switches.
    mips::sw(rdram, rs(RenderState::width), w);
    mips::sw(rdram, rs(RenderState::height), h);
    mips::sw(rdram, rs(RenderState::full_frame_height), static_cast<std::uint32_t>(h) + extra);
    mips::sh(rdram, rs(RenderState::bits_per_pixel), list(GraphicsSetupArgs::colour_depth));
    // The flag wins over the argument: with it set, the depth image is 0 even if an address was
    // passed.
    mips::sw(rdram, rs(RenderState::depth_image),
             (flags & GraphicsSetupFlags::no_depth_image) != 0 ? 0 : list(GraphicsSetupArgs::depth_image));
    // When both variant bits are set, variant 1 is chosen.
    const std::uint32_t variant = (flags & GraphicsSetupFlags::variant_1) != 0   ? 1
                                  : (flags & GraphicsSetupFlags::variant_2) != 0 ? 2
                                                                                 : 0;
    mips::sb(rdram, rs(RenderState::render_mode_variant), variant);
    // Each field takes 1 or 0 from its own flag bit, so no other bits of the flag word leak into
    // the state.
    const std::pair<std::uint32_t, std::uint32_t> switches[] = {
        {RenderState::mode_variant_on, GraphicsSetupFlags::mode_variant},
        {RenderState::gamma_on, GraphicsSetupFlags::gamma},
        {RenderState::dither_filter_on, GraphicsSetupFlags::dither_filter},
        {RenderState::divot_on, GraphicsSetupFlags::divot},
        {RenderState::interlaced_on, GraphicsSetupFlags::interlaced},
        {RenderState::single_framebuffer_on, GraphicsSetupFlags::single_framebuffer},
        {RenderState::second_group_on, GraphicsSetupFlags::second_group},
    };
    for (const auto& [field, bit] : switches) mips::sb(rdram, rs(field), (flags & bit) != 0 ? 1 : 0);
    mips::sw(rdram, rs(RenderState::texture_memory), texture_first);
    mips::sh(rdram, rs(RenderState::texture_slot_count), slots);
    // The end is the first address past texture memory, start plus size.
    mips::sw(rdram, rs(RenderState::texture_memory_end), texture_first + list(GraphicsSetupArgs::texture_memory_size));
    mips::sb(rdram, rs(RenderState::render_mode_variant_copy), variant);
    mips::sw(rdram, rs(RenderState::aspect_scale), mips::lw(rdram, addr(RenderStateData::aspect_scale)));

    // 2. and 3. The slot table and its copies, every slot free.
    if (!take_table(rdram, ctx, routine, texture_slots, GraphicsSetup::slot_table_bytes_per_slot * slots)) {
        // Nothing later in the set-up has been made at this point, and the callers pass the 0 on.
        ctx->r[mips::v0] = 0;
        return;
    }
    // Two optional tables with one piece per slot, each with a flag that leaves it out.
    const std::pair<std::uint32_t, std::uint32_t> copies[] = {
        {slot_descriptor_copies, GraphicsSetupFlags::no_descriptor_copies},
        {slot_names, GraphicsSetupFlags::no_slot_names},
    };
    for (const auto& [word, off] : copies) {
        if ((flags & off) != 0) {
            // The 0 tells func_800126F8 that there is no block to give back.
            mips::sw(rdram, addr(word), 0);
        } else if (!take_table(rdram, ctx, routine, word, GraphicsSetup::copy_bytes_per_slot * slots)) {
            ctx->r[mips::v0] = 0;
            return;
        }
    }
    const gpr table = mips::lw(rdram, addr(texture_slots));
    // Skipped for zero slots, where the table address may itself be 0.
    if (slots != 0) translated::support::checked(routine, table, TextureSlot::size * slots);
    // Flags of 0 mark a slot as free; the rest of the entry is left as the heap gave it.
    for (std::uint32_t i = 0; i < slots; ++i) mips::sh(rdram, table + TextureSlot::size * i + TextureSlot::flags, 0);

    // 4. Slot 0: named, holding no texture.
    const gpr descriptor = frame.slot(0x20);
    // Cleared first, because the stack frame holds leftovers and just the flags and the name are
    // filled in.
    for (std::uint32_t i = 0; i < TextureDescriptor::size; i += 4) mips::sw(rdram, descriptor + i, 0);
    mips::sh(rdram, descriptor + TextureDescriptor::flags, TextureDescriptor::reset_flags);
    for (std::uint32_t i = 0; i < GraphicsSetupData::name_words; ++i) {
        mips::sw(rdram, descriptor + TextureDescriptor::name + 4 * i,
                 mips::lw(rdram, addr(GraphicsSetupData::slot_zero_name + 4 * i)));
    }
    // The source header is 0, so the slot gets a name but no texture. An answer of 0xFFFF means no
    // slot was obtained, and the set-up fails.
    if ((translated::support::call(rdram, ctx, func_8001D284, {descriptor, 0, 1}) & 0xFFFF) == TextureSlot::none) {
        ctx->r[mips::v0] = 0;
        return;
    }

    // 5. The material bucket tables.
    const std::uint32_t keys = 2 * slots + 2;
    // Two keys for each slot and two more: 100 slots make 202 keys. The bucket table then takes
    // 808 bytes, a 4-byte word for each key, and the stamp table 202, a byte for each.
    mips::sw(rdram, rs(RenderState::material_keys), keys);
    // The 2 added at the end keeps the sweep from being 0 when there are few keys.
    mips::sw(rdram, rs(RenderState::material_sweep), keys / GraphicsSetup::sweep_divisor + 2);
    if (!take_table(rdram, ctx, routine, GraphicsSetup::material_buckets, 8 * slots + 8) ||
        !take_table(rdram, ctx, routine, GraphicsSetup::material_stamps, keys)) {
        // Reached when either table fails; the stamps are not even asked for if the buckets could
        // not be had.
        ctx->r[mips::v0] = 0;
        return;
    }

    // 6. Render state defaults.
    mips::sb(rdram, rs(RenderState::frame_parity), 0);
    mips::sw(rdram, addr(clear_rectangle_list), 0);
    // The argument is the address of a pair of words, not the areas themselves. The cast through a
    // signed 32-bit value gives an address such as 0x80300000 the sign extension that register
    // addresses carry.
    const gpr areas = translated::support::checked(routine, static_cast<gpr>(static_cast<std::int32_t>(
                                                                list(GraphicsSetupArgs::matrix_areas))),
                                                   8);
    mips::sw(rdram, rs(RenderState::matrix_areas), mips::lw(rdram, areas));
    mips::sw(rdram, rs(RenderState::matrix_areas + 4), mips::lw(rdram, areas + 4));
    // Starts at 1, which differs from the 0 that the stamp tables are filled with further down.
    mips::sb(rdram, addr(GraphicsSetup::pass_stamp), 1);
    // Without a depth image there is nothing to clear, so depth clearing follows the same flag.
    mips::sb(rdram, rs(RenderState::depth_clear), (flags & GraphicsSetupFlags::no_depth_image) != 0 ? 0 : 1);
    // Fog starts white, and the clear colour below starts black.
    for (std::uint32_t i = 0; i < 3; ++i) mips::sb(rdram, rs(RenderState::fog_colour + i), 0xFF);
    mips::sw(rdram, rs(RenderState::blend_word_a), GraphicsSetup::blend_word_a);
    mips::sw(rdram, rs(RenderState::blend_word_b), 0);
    mips::sb(rdram, rs(RenderState::display_done_pending), 0);
    for (std::uint32_t i = 0; i < 3; ++i) mips::sb(rdram, rs(RenderState::clear_colour + i), 0);
    mips::sb(rdram, rs(RenderState::clear_enable), 1);
    mips::sb(rdram, rs(RenderState::colour_clear), 1);
    // The default distances are copied as raw words, so their float bits arrive unchanged.
    mips::sw(rdram, rs(RenderState::fog_near), mips::lw(rdram, addr(RenderStateData::fog_near)));
    mips::sw(rdram, rs(RenderState::fog_far), mips::lw(rdram, addr(RenderStateData::fog_far)));
    mips::sb(rdram, rs(RenderState::mesh_mode), 0);
    mips::sb(rdram, rs(RenderState::border_enable), 0);
    for (std::uint32_t field : {RenderState::dl_pending, RenderState::rsp_busy, RenderState::task_submitted,
                                RenderState::completion_ends}) {
        mips::sb(rdram, rs(field), 0);
    }

    // 7. The RDP output buffer of the graphics task, its end 16 bytes short.
    const std::uint32_t output = list(GraphicsSetupArgs::output_buffer);
    mips::sw(rdram, addr(gfx_task + TaskRecord::output_buffer), output);
    // An output buffer at 0x80200000 of 0x10000 bytes ends at 0x8020FFF0 for the task.
    mips::sw(rdram, addr(gfx_task + TaskRecord::output_buffer_end),
             output + list(GraphicsSetupArgs::output_buffer_size) - GraphicsSetup::output_buffer_tail);

    // 8. Material and depth stamps.
    zero_bytes(rdram, routine, mips::lw(rdram, addr(GraphicsSetup::material_stamps)), keys);
    mips::sw(rdram, addr(GraphicsSetup::material_word), 0);
    zero_bytes(rdram, routine, addr(GraphicsSetup::depth_stamps), GraphicsSetup::depth_stamp_count);
    mips::sw(rdram, addr(GraphicsSetup::depth_word), 0);

    // 9. Texture memory.
    const std::uint32_t records = list(GraphicsSetupArgs::record_count) & 0xFFFF;
    // The record count is passed twice, as both arguments.
    translated::support::call(rdram, ctx, func_80018A80, {records, records});

    // 10. The display-list pool, threaded in address order.
    const gpr pool = static_cast<gpr>(static_cast<std::int32_t>(list(GraphicsSetupArgs::pool_first)));
    // Whole blocks only; bytes left over at the end of the pool are not used.
    const std::uint32_t blocks = list(GraphicsSetupArgs::pool_size) / DisplayListBlock::size;
    if (blocks == 0) {
        // With no block there would be nothing for the free list to start at, so the set-up stops
        // here instead of storing a head that names no block.
        translated::support::stop(routine, "the display-list pool holds no whole block, bytes",
                                  list(GraphicsSetupArgs::pool_size));
    }
    translated::support::checked(routine, pool, blocks * DisplayListBlock::size);
    for (std::uint32_t i = 0; i < blocks; ++i) {
        const gpr b = pool + DisplayListBlock::size * i;
        // The chain is linked both ways with 0 at each end. Of three blocks, the first has
        // previous 0, the middle one names both neighbours, and the last has next 0.
        mips::sw(rdram, b + DisplayListBlock::next, i + 1 < blocks ? b + DisplayListBlock::size : 0);
        mips::sw(rdram, b + DisplayListBlock::previous, i > 0 ? b - DisplayListBlock::size : 0);
    }
    mips::sw(rdram, addr(free_blocks), pool);

    // 11. to 15. Every chain forgotten and the per-frame bookkeeping cleared.
    for (std::uint32_t heads : {dl_main_heads, dl_side_a_heads, dl_side_b_heads, dl_side_d_heads, dl_side_c_heads}) {
        mips::sw(rdram, addr(heads), 0);
        mips::sw(rdram, addr(heads + 4), 0);
    }
    mips::sh(rdram, addr(DeferredRelease::count), 0);
    mips::sw(rdram, rs(RenderState::view_stamp), 1);
    // Clears four one-byte entries with each word written.
    for (std::uint32_t i = 0; i < VertexSlotMap::vertex_indices; i += 4) {
        mips::sw(rdram, addr(VertexSlotMap::slot_of_vertex + i), 0);
    }
    for (std::uint32_t s = 0; s < BatchState::vertex_slots; ++s) {
        mips::sh(rdram, addr(VertexSlotMap::entry(s) + VertexSlotMap::entry_counter), 0);
    }
    // The running counter starts at 1 while the entries' counters have just been set to 0, so no
    // entry matches it yet.
    mips::sh(rdram, addr(BatchState::vertex_load_counter), 1);
    mips::sb(rdram, addr(FrameCycle::slot_ring_index), 0);
    mips::sw(rdram, rs(RenderState::frame_number), 0);
    // All ones cannot be mistaken for the frame number 0 stored just before.
    mips::sw(rdram, rs(RenderState::statistics_mark), 0xFFFFFFFFu);
    mips::sw(rdram, rs(RenderState::previous_retrace), 0xFFFFFFFFu);
    mips::sw(rdram, rs(RenderState::retrace_interval), 0);
    mips::sb(rdram, rs(RenderState::pre_frame), 0);
    ctx->r[mips::v0] = 1;
}

// The first set-up: video, then the shared tables, then the pool of cached loads and the task's
// yield buffer. The last two are taken here and not in func_800124FC, so they are made once and
// carried over a screen-mode change. Answers 1, or 0 if the shared set-up or the yield buffer
// fails.
[[gnu::noinline]] void func_80012310(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012310");
    constexpr std::int32_t frame_size = 0x60;
    translated::support::Frame frame(rdram, ctx, frame_size, 0x5C);
    // Saved because the calls that follow may overwrite a0 to a3.
    const gpr a[4] = {ctx->r[mips::a0], ctx->r[mips::a1], ctx->r[mips::a2], ctx->r[mips::a3]};
    func_800169D8(rdram, ctx);
    func_800168B8(rdram, ctx);
    // set_up_video reads its size arguments from the registers, so they are put back first.
    for (int i = 0; i < 4; ++i) ctx->r[mips::a0 + i] = a[i];
    // Must come before pass_list_on: both fill the same words of the frame, and func_80011DB8
    // needs the copied list there.
    set_up_video(rdram, ctx, frame, frame_size, 0);
    pass_list_on(rdram, frame, frame_size);
    // Only the low byte of the answer counts.
    if ((translated::support::call(rdram, ctx, func_80011DB8, {a[0], a[1], a[2], a[3]}) & 0xFF) == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // Its answer is not looked at; without a pool the set-up goes on with the cached lists reset.
    func_8001D924(rdram, ctx);
    if (!take_table(rdram, ctx, "func_80012310", gfx_task + TaskRecord::yield_data, GraphicsSetup::yield_buffer_bytes,
                    GraphicsSetup::kept_block_flags)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    mips::sw(rdram, addr(gfx_task + TaskRecord::yield_data_size), GraphicsSetup::yield_data_size);
    ctx->r[mips::v0] = 1;
}

// The set-up after a screen-mode change. It differs from func_80012310 in the calls it starts
// with, in telling the video set-up that this is a repeat, in resetting the cached loads without
// taking a new pool, and in loading the debug font again.
[[gnu::noinline]] void func_800124FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800124FC");
    constexpr std::int32_t frame_size = 0x60;
    translated::support::Frame frame(rdram, ctx, frame_size, 0x5C);
    const gpr a[4] = {ctx->r[mips::a0], ctx->r[mips::a1], ctx->r[mips::a2], ctx->r[mips::a3]};
    func_8000A2A4(rdram, ctx);
    func_80016918(rdram, ctx);
    func_80016770(rdram, ctx);
    func_800169D8(rdram, ctx);
    func_800168B8(rdram, ctx);
    // The calls above may have changed the registers that set_up_video reads.
    for (int i = 0; i < 4; ++i) ctx->r[mips::a0 + i] = a[i];
    set_up_video(rdram, ctx, frame, frame_size, 1);
    pass_list_on(rdram, frame, frame_size);
    if ((translated::support::call(rdram, ctx, func_80011DB8, {a[0], a[1], a[2], a[3]}) & 0xFF) == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    func_8001D904(rdram, ctx);
    // Comes last because the shared set-up has just marked all slots free, so the font needs a new
    // slot in the new table. The outcome does not change the answer of 1.
    translated::support::call(rdram, ctx, func_8001E844, {mips::lw(rdram, addr(game_job_id))});
    ctx->r[mips::v0] = 1;
}

// The tear-down: gives the texture arrays, the slot tables and the material tables back to the
// heap. The words that held their addresses are not reset, so a set-up has to run before the
// tables are used again. The yield buffer and the cached-load pool are not among the blocks given
// back.
[[gnu::noinline]] void func_800126F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800126F8");
    translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    func_8001D7F8(rdram, ctx);
    translated::support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(texture_slots))});
    for (std::uint32_t word : {slot_descriptor_copies, slot_names}) {
        const gpr block = mips::lw(rdram, addr(word));
        // A word of 0 is a table that its flag left out at set-up.
        if (block != 0) translated::support::call(rdram, ctx, func_8000227C, {block});
    }
    translated::support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(GraphicsSetup::material_buckets))});
    translated::support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(GraphicsSetup::material_stamps))});
    func_800169F0(rdram, ctx);
    ctx->r[mips::v0] = 1;
}

// The distance from the image cursor up to the palette cursor. With the cursors at 0x802F0000 and
// 0x80300000 the answer is 0x10000 bytes.
[[gnu::noinline]] void func_8001D7E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D7E0");
    ctx->r[mips::v0] = mips::subu(mips::lw(rdram, addr(palette_cursor)), mips::lw(rdram, addr(texture_image_cursor)));
}

// Gives back the image records, the palette slots and the cached-load list heads. The list heads
// are still needed to reach any cached entry, so no walk of the lists may follow until a new
// set-up.
[[gnu::noinline]] void func_8001D7F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D7F8");
    translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    translated::support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(texture_image_records))});
    translated::support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(palette_slots))});
    // The list heads were taken with the two arrays; left out, every
    // set-up and tear-down would lose four bytes a record of the heap.
    translated::support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(load_cache_heads))});
}

// Resets the cached-load lists and keeps their pool, which is why the screen-mode change can use
// it without asking the heap. Answers 1 in all cases.
[[gnu::noinline]] void func_8001D904(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D904");
    translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    func_8001C4CC(rdram, ctx);
    ctx->r[mips::v0] = 1;
}

// Takes the pool that cached-load entries live in and resets the lists over it. The address is
// stored before the reset, even when it is 0, so an old pool is not left in the word.
[[gnu::noinline]] void func_8001D924(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D924");
    translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr pool = translated::support::call(rdram, ctx, func_800020C0,
                                               {GraphicsSetup::load_cache_pool_bytes, GraphicsSetup::kept_block_flags});
    mips::sw(rdram, addr(load_cache_pool), pool);
    // Without a pool the lists are forgotten all the same: a free list left
    // from an earlier set-up would hand out entries in memory given back.
    func_8001C4CC(rdram, ctx);
    // Set after the reset, which may leave its own value in v0.
    ctx->r[mips::v0] = pool == 0 ? 0 : 1;
}

namespace {

// A field of the record the index names; 0 for an index at or past the count.
gpr record_half(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t field) {
    // The upper half of a0 is ignored, so 0x10002 names record 2.
    const std::uint32_t index = lo32(ctx->r[mips::a0]) & 0xFFFF;
    if (index >= static_cast<std::uint32_t>(mips::lhu(rdram, addr(texture_image_count)))) return 0;
    const gpr record = mips::addu(mips::lw(rdram, addr(texture_image_records)), TextureImageRecord::size * index);
    // The check covers the whole record and not just the halfword that is read.
    return mips::lhu(rdram, translated::support::checked("texture image record", record, TextureImageRecord::size) + field);
}

}  // namespace

// Answers the width of a texture image, or 0 when the index names no record.
[[gnu::noinline]] void func_8001DB88(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001DB88");
    ctx->r[mips::v0] = record_half(rdram, ctx, TextureImageRecord::width);
}

// The same lookup for the height, with the same 0 for an unknown index.
[[gnu::noinline]] void func_8001DBB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001DBB0");
    ctx->r[mips::v0] = record_half(rdram, ctx, TextureImageRecord::height);
}
