// Flip-book animations of registered textures, their frames converted from
// a frame file into a store of their own and copied into the texture when
// the frame changes; and palette cycling, a range of a texture's palette
// rotated by one place per whole step.
#include "common/routine_support.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/texture_files.h"
#include "records/textures.h"
#include "texture_files/texture_files.h"
#include "texture_files/texture_files_support.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::Frame;
using translated::support::image_double;
using translated::support::image_float;
using namespace translated::records;
using namespace translated::texture_files;

namespace {

// Stands for no texture, no palette, no entry and no slot alike; looked-up indexes are cut to 16
// bits before they are compared with it.
constexpr std::uint32_t none = 0xFFFF;

// Read as signed and fetched from memory on each call, so a loop bounded by it does not run at all
// for a count of 0 or below.
std::int32_t animation_count(std::uint8_t* rdram) {
    return static_cast<std::int32_t>(mips::load_u32(rdram, addr(texture_animation_count)));
}

// The table address is loaded again for each lookup. The index has to be below the entry count,
// which is not compared here.
gpr animation(std::uint8_t* rdram, const char* routine, std::uint32_t i) {
    const gpr e = mips::lw(rdram, addr(texture_animations)) + TextureAnimation::size * i;
    return translated::support::checked(routine, e, TextureAnimation::size);
}

// (phase >> 8) modulo the frame count, as an unsigned remainder; a count of
// 0 (a frame file with no frame) stays on frame 0.
std::uint32_t frame_of(std::uint32_t phase, gpr count) {
    if (mips::lo32(count) == 0) return 0;
    // The low 8 bits of the phase are a fraction of a frame: phase 0x450 with 3 frames gives 4
    // modulo 3, which is frame 1.
    return mips::lo32(mips::divu(phase >> 8, count).hi);
}

void release(std::uint8_t* rdram, RegisterContext* ctx, gpr block) { call(rdram, ctx, func_8000227C, {block}); }

}  // namespace

// Clearing the flags is what marks an entry free. The other fields stay unset until func_8004BFC0
// takes the entry, so this has to run before the other animation routines.
void func_8004C218(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004C218");
    const gpr n = ctx->r[mips::a0];
    Frame frame(rdram, ctx, 0x18, 0x14);
    mips::sw(rdram, addr(texture_animation_count), n);
    // The block is sized by allocated_size while animation() steps by TextureAnimation::size, so
    // size must not exceed allocated_size or the last entries would lie past the block.
    const std::uint32_t bytes = TextureAnimation::allocated_size * mips::lo32(n);
    const gpr table = call(rdram, ctx, func_800020C0, {bytes, 0});
    mips::sw(rdram, addr(texture_animations), table);
    if (!translated::support::allocated("func_8004C218", table, bytes)) {
        // No room: the table is empty, so no animation is made on it.
        mips::sw(rdram, addr(texture_animation_count), 0);
        return;
    }
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(mips::lo32(n)); ++i) {
        mips::sh(rdram, animation(rdram, "func_8004C218", i) + TextureAnimation::flags, 0);
    }
}

// The frame stores go first because their addresses are held in the table, which is released last.
// The count and the table address are not reset, so func_8004C218 has to run again before
// animations are used.
void func_8004C27C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004C27C");
    Frame frame(rdram, ctx, 0x18, 0x14);
    for (std::int32_t i = 0; i < animation_count(rdram); ++i) {
        const gpr e = animation(rdram, "func_8004C27C", i);
        // A free entry may hold an unset frames word, since the setup clears flags alone; the test
        // keeps such a word from being released.
        if ((mips::lhu(rdram, e + TextureAnimation::flags) & TextureAnimation::allocated) != 0) {
            release(rdram, ctx, mips::lw(rdram, e + TextureAnimation::frames));
        }
    }
    release(rdram, ctx, mips::lw(rdram, addr(texture_animations)));
}

// Looks up the texture, takes the first free entry, reads the frame file and converts its images
// into one store: the texture's save record, then the frames back to back. The new entry has rate
// 0 and is not running until func_8004C30C starts it. Failures return 0xFFFF and leave the entry
// free.
void func_8004BFC0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004BFC0");
    constexpr const char* routine = "func_8004BFC0";
    const gpr texture = ctx->r[mips::a0], name = ctx->r[mips::a1];
    Frame frame(rdram, ctx, 0x48, 0x44);
    // The save record is built in the stack frame from +0x20 and the destination word sits at
    // +0x3C, which leaves 0x1C bytes for the record.
    const gpr description = frame.slot(0x20);
    const gpr destination = frame.slot(0x3C);
    ctx->r[mips::v0] = none;
    const std::uint32_t idx = mips::lo32(call(rdram, ctx, func_8001CDA4, {texture})) & 0xFFFF;
    if (idx == none) return;
    if (call(rdram, ctx, func_8001D474, {idx, description}) == 0) {
        ctx->r[mips::v0] = none;
        return;
    }
    std::int32_t i = 0;
    const std::int32_t count = animation_count(rdram);
    for (; i < count; ++i) {
        // As a signed halfword the flags are negative when bit 15 is set, so this stops at the
        // first entry with that bit clear. It works as long as TextureAnimation::allocated
        // contains bit 15.
        if (static_cast<std::int16_t>(mips::lhu(rdram, animation(rdram, routine, i) + TextureAnimation::flags)) >= 0) break;
    }
    if (i >= count) {
        ctx->r[mips::v0] = none;
        return;
    }
    const gpr e = animation(rdram, routine, i);
    // The entry is taken before the file is read, so each failure below has to clear the flags
    // again; otherwise it would stay taken without a store, and func_8004C27C would release a
    // stale address.
    mips::sh(rdram, e + TextureAnimation::flags, TextureAnimation::allocated);
    mips::sw(rdram, e + TextureAnimation::rate, 0);
    mips::sw(rdram, e + TextureAnimation::phase, 0);
    const std::string file = file_name(rdram, name);
    const ReadFile read = read_file(rdram, ctx, routine, file, name, 0, 0, false);
    // read.missing tells an absent file from a full heap. An absent file goes on and makes a valid
    // entry with 0 frames.
    if (read.block.start == 0 && !read.missing) {
        mips::sh(rdram, e + TextureAnimation::flags, 0);  // the heap had no room: nothing made
        ctx->r[mips::v0] = none;
        return;
    }
    // A missing or short frame file has no frame.
    const std::uint32_t frames = read.missing ? 0 : count_chunks(rdram, routine, file, read.block);
    mips::sh(rdram, e + TextureAnimation::frame_count, frames);
    const std::uint32_t frame_bytes = mips::load_u32(rdram, description + TextureSaveRecord::byte_size);
    // The size is computed in 64 bits: 0x8000 frames of 0x20000 bytes would wrap to 0 in 32 bits,
    // but here exceed 0x7FFFFFFF, so no allocation is tried and the failure path below is taken.
    const std::uint64_t store_bytes = static_cast<std::uint64_t>(frames) * frame_bytes + TextureFrameStore::first_frame;
    const gpr store = store_bytes > 0x7FFFFFFFu ? 0 : call(rdram, ctx, func_800020C0, {static_cast<std::uint32_t>(store_bytes), 0});
    if (!translated::support::allocated(routine, store, static_cast<std::uint32_t>(store_bytes))) {
        mips::sh(rdram, e + TextureAnimation::flags, 0);
        release(rdram, ctx, read.block.start);
        ctx->r[mips::v0] = none;
        return;
    }
    mips::sw(rdram, e + TextureAnimation::frames, store);
    // With the record at the head of the store, func_8004BE50 finds the texture's slot and the
    // frame size there without looking the texture up again.
    for (std::uint32_t b = 0; b < TextureSaveRecord::size; b += 4) {
        mips::sw(rdram, store + b, mips::lw(rdram, description + b));
    }
    gpr chunk = read.block.start;
    for (std::uint32_t j = 0; j < frames; ++j, chunk = next_chunk(rdram, chunk)) {
        const gpr h = chunk + TextureBankChunk::header;
        // The offsets of a chunk's header count from the header itself, so it is passed as both
        // header and base. This may happen once per header, as a second pass would add the base
        // again.
        call(rdram, ctx, func_8004CC88, {h, h});
        require_header_in_block(rdram, routine, file, h, read.block);
        // The conversion gets the address of this word, not the frame's address directly. With
        // frames of 0x800 bytes, frame 2 goes to first_frame + 0x1000.
        mips::sw(rdram, destination, store + TextureFrameStore::first_frame + j * frame_bytes);
        call(rdram, ctx, func_8001CF94, {store, destination, h, mips::lw(rdram, chunk + TextureBankChunk::frame_pixels)});
    }
    // The frames now live in the store, so the file block can go. v0 is set after this call
    // because the call uses the registers too.
    release(rdram, ctx, read.block.start);
    ctx->r[mips::v0] = static_cast<std::uint32_t>(i);
}

// Replaces the entry's rate and flags but keeps its phase, so a restarted animation goes on from
// the frame it had reached. An index at or above the count is ignored.
void func_8004C30C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004C30C");
    const std::uint32_t idx = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const float r = translated::support::gpr_float(ctx->r[mips::a1]);
    const gpr flags = ctx->r[mips::a2];
    if (static_cast<std::int32_t>(idx) >= animation_count(rdram)) return;
    const gpr e = animation(rdram, "func_8004C30C", idx);
    const float scaled = r * image_float(rdram, TextureAnimationData::running_rate_scale);
    mips::sw(rdram, e + TextureAnimation::rate, mips::trunc_u_s(scaled, image_float(rdram, TextureAnimationData::running_threshold)));
    // The allocated bit is added whatever the caller passes; without it func_8004BFC0 would hand
    // the entry out again and func_8004C27C would not release its store.
    mips::sh(rdram, e + TextureAnimation::flags, mips::lo32(flags) | TextureAnimation::allocated | TextureAnimation::running);
}

// Touches the rate alone: a stopped animation stays stopped and the phase does not jump. It reads
// its own scale, so a rate means the same speed as in func_8004C30C only while both scales agree.
void func_8004C3A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004C3A0");
    const std::uint32_t idx = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const float r = translated::support::gpr_float(ctx->r[mips::a1]);
    if (static_cast<std::int32_t>(idx) >= animation_count(rdram)) return;
    const gpr e = animation(rdram, "func_8004C3A0", idx);
    const float scaled = r * image_float(rdram, TextureAnimationData::rate_scale);
    mips::sw(rdram, e + TextureAnimation::rate, mips::trunc_u_s(scaled, image_float(rdram, TextureAnimationData::rate_threshold)));
}

// The current frame is not stored but derived from the phase, by the same frame_of that
// func_8004BE50 uses. The index has to be one that func_8004BFC0 returned.
void func_8004C418(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004C418");
    const std::uint32_t idx = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr e = animation(rdram, "func_8004C418", idx);
    const gpr count = static_cast<std::int16_t>(mips::lhu(rdram, e + TextureAnimation::frame_count));
    ctx->r[mips::v0] = frame_of(mips::load_u32(rdram, e + TextureAnimation::phase), count);
}

// Adds rate times time step to the phase and copies a frame only when the whole part changes. With
// rate 128 and step 0.5, phase 0x180 becomes 0x1C0 and nothing is copied; the next step gives
// 0x200, and frame 2 is copied if there are more than 2 frames.
void func_8004BE50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004BE50");
    const float dt = mips::fpr_s(ctx, 12);
    Frame frame(rdram, ctx, 0x20, 0x1C);
    const double correction = image_double(rdram, TextureAnimationData::unsigned_correction);
    const float threshold = image_float(rdram, TextureAnimationData::phase_threshold);
    for (std::int32_t i = 0; i < animation_count(rdram); ++i) {
        const gpr e = animation(rdram, "func_8004BE50", i);
        if ((mips::lhu(rdram, e + TextureAnimation::flags) & TextureAnimation::running) == 0) continue;
        const std::uint32_t old_phase = mips::load_u32(rdram, e + TextureAnimation::phase);
        const float p = mips::cvt_s_u(old_phase, correction);
        const float r = mips::cvt_s_u(mips::load_u32(rdram, e + TextureAnimation::rate), correction);
        const float product = r * dt;
        const std::uint32_t phase = mips::trunc_u_s(product + p, threshold);
        // Stored before the frame test so that fractions add up over calls. The phase is not
        // wrapped to the frame count; frame_of takes the remainder when a frame is needed.
        mips::store_u32(rdram, e + TextureAnimation::phase, phase);
        if ((old_phase >> 8) == (phase >> 8)) continue;
        const gpr count = static_cast<std::int16_t>(mips::lhu(rdram, e + TextureAnimation::frame_count));
        // An animation without frames has nothing to copy.
        if (mips::lo32(count) == 0) continue;
        const std::uint32_t f = frame_of(phase, count);
        const gpr store = translated::support::checked("func_8004BE50", mips::lw(rdram, e + TextureAnimation::frames),
                                                       TextureFrameStore::first_frame);
        const std::uint32_t slot = mips::lhu(rdram, store + TextureSaveRecord::slot);
        // The data address is fetched anew from the slot before each copy, so the frame goes where
        // the texture's data is now and not where it was when the store was made.
        mips::sw(rdram, store + TextureSaveRecord::data_address, call(rdram, ctx, func_8001D728, {slot}));
        const gpr source = store + TextureFrameStore::first_frame + f * mips::load_u32(rdram, store + TextureSaveRecord::byte_size);
        call(rdram, ctx, func_8001D520, {store, source});
    }
}

// Zero flags are what makes a slot free; the other fields keep their old values. A nonzero
// leftover would count as a slot in use, so this has to run before slots are handed out.
void func_8004C454(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004C454");
    (void)ctx;
    for (std::int32_t i = palette_cycle_slot_count - 1; i >= 0; --i) {
        mips::sh(rdram, addr(PaletteCycleSlot::at(i) + PaletteCycleSlot::flags), 0);
    }
}

// The caller's flags double as the in-use mark, so they must be nonzero for the slot to stay taken
// and for func_8004C5C8 to advance it.
void func_8004C47C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004C47C");
    const gpr name = ctx->r[mips::a0], first = ctx->r[mips::a1], entries = ctx->r[mips::a2];
    const float r = translated::support::gpr_float(ctx->r[mips::a3]);
    // Read before the Frame is set up, while sp is still the caller's.
    const std::uint32_t flags = mips::lo32(translated::support::stack_arg(rdram, ctx, 0)) & 0xFFFF;
    Frame frame(rdram, ctx, 0x20, 0x1C);
    for (std::uint32_t i = 0; i < palette_cycle_slot_count; ++i) {
        const gpr slot = addr(PaletteCycleSlot::at(i));
        if (mips::lhu(rdram, slot + PaletteCycleSlot::flags) != 0) continue;
        const std::uint32_t idx = mips::lo32(call(rdram, ctx, func_8001CDA4, {name})) & 0xFFFF;
        // A texture or palette that is not found moves the search to the next free slot, where the
        // lookup is repeated; after the last slot the result is 0xFFFF.
        if (idx == none) continue;
        const std::uint32_t h = mips::lo32(call(rdram, ctx, func_8001D794, {idx})) & 0xFFFF;
        if (h == none) continue;
        mips::sh(rdram, slot + PaletteCycleSlot::palette, h);
        // The first entry and the count are kept as bytes, so both have to fit 0 to 255; a count
        // of 256 would be stored as 0.
        mips::sb(rdram, slot + PaletteCycleSlot::first, mips::lo32(first));
        mips::sb(rdram, slot + PaletteCycleSlot::count, mips::lo32(entries));
        const float scaled = r * image_float(rdram, TextureAnimationData::palette_rate_scale);
        mips::sh(rdram, slot + PaletteCycleSlot::rate,
                 mips::trunc_u_s(scaled, image_float(rdram, TextureAnimationData::palette_rate_threshold)));
        mips::sh(rdram, slot + PaletteCycleSlot::accumulator, 0);
        mips::sh(rdram, slot + PaletteCycleSlot::flags, flags);
        ctx->r[mips::v0] = i;
        return;
    }
    ctx->r[mips::v0] = none;
}

// The accumulator counts 1/256 steps. With rate 0x180, time step 1 and 0xC0 left over, it reaches
// 0x240: the palette range is rotated twice and 0x40 stays for the next call.
void func_8004C5C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004C5C8");
    const float dt = mips::fpr_s(ctx, 12);
    Frame frame(rdram, ctx, 0x20, 0x1C);
    const float threshold = image_float(rdram, TextureAnimationData::palette_step_threshold);
    for (std::uint32_t i = 0; i < palette_cycle_slot_count; ++i) {
        const gpr slot = addr(PaletteCycleSlot::at(i));
        const std::uint32_t flags = mips::lhu(rdram, slot + PaletteCycleSlot::flags);
        if (flags == 0) continue;
        const float rate = mips::cvt_s_w(mips::lhu(rdram, slot + PaletteCycleSlot::rate));
        const float acc = mips::cvt_s_w(mips::lhu(rdram, slot + PaletteCycleSlot::accumulator));
        const float product = rate * dt;
        // The cut to 16 bits bounds the loop below to 255 rotations for a slot in one call;
        // whatever lies above 0xFFFF is dropped.
        mips::sh(rdram, slot + PaletteCycleSlot::accumulator, mips::trunc_u_s(product + acc, threshold) & 0xFFFF);
        while ((mips::lhu(rdram, slot + PaletteCycleSlot::accumulator) & 0xFF00) != 0) {
            mips::sh(rdram, slot + PaletteCycleSlot::accumulator, mips::lhu(rdram, slot + PaletteCycleSlot::accumulator) - 0x100);
            // The upward flag chooses the direction only; the rate is unsigned and cannot reverse
            // it.
            const gpr direction = (flags & PaletteCycleSlot::upward) != 0 ? 1 : -1;
            call(rdram, ctx, func_8001D62C,
                 {mips::lhu(rdram, slot + PaletteCycleSlot::palette), mips::lbu(rdram, slot + PaletteCycleSlot::first),
                  mips::lbu(rdram, slot + PaletteCycleSlot::count), direction});
        }
    }
}
