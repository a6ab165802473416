/*
 * Plans the top of RDRAM and carries out a change of display mode on that plan. func_800015B8
 * reads sizes and flags from the boot configuration, works downwards from the top of memory and
 * leaves the addresses in MemoryPlanTable, which func_80001AC8 then reads. The switch stops the
 * audio, plans, resets the heap around the plan, sets up the graphics, records the new mode and
 * restarts the audio, in that order. The boot configuration is the state they share: a plan sees
 * what the last successful set-up recorded there.
 */
#include "audio_driver/audio_driver.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "memory_plan/memory_plan.h"
#include "halden/translated.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::call_address;
using translated::support::checked;
using translated::support::Frame;
namespace mp = translated::memory_plan;
using namespace translated::records;

namespace {

// Works for powers of two only: 0x1001 with unit 16 becomes 0x1010, and a multiple stays as it is.
// The cast precedes the complement so that the mask has the full width of gpr.
gpr round_up(gpr value, std::uint32_t unit) {
    return mips::addu(value, unit - 1) & ~static_cast<gpr>(unit - 1);
}

// The check reaches through the flags word; a null or stray pointer stops the program with the
// routine's name in the message.
gpr boot_config(std::uint8_t* rdram, const char* routine) {
    return checked(routine, mips::lw(rdram, addr(boot_config_pointer)),
                                        BootConfig::flags + 4);
}

// Where the plan puts the buffers that do not lie on a framebuffer.
struct Placement {
    gpr gap;    // next free address of the top-megabyte gap; 0 = no gap
    gpr room;   // bytes left in the gap
    gpr floor;  // everything else goes directly below this, downwards

    // The comparison is strict, so a buffer exactly as large as the room goes below the floor.
    // That does not close the gap: a later, smaller buffer may still take it. With no gap the room
    // is 0 and no size is below it, so everything goes to the floor.
    gpr place(gpr size) {
        if (mips::sltu(size, room)) {
            gpr at = gap;
            gap = mips::addu(gap, size);
            room = mips::subu(room, size);
            return at;
        }
        floor = mips::subu(floor, size);
        return floor;
    }
};

// The display-mode record may lie at any address, so its halves are read
// byte by byte.
gpr half_at(std::uint8_t* rdram, gpr address) {
    // High byte first: 0x01, 0x40 gives 320. The result is sign-extended, as a MIPS halfword load
    // would do.
    auto value = static_cast<std::uint16_t>((mips::lbu(rdram, address) << 8) | mips::lbu(rdram, address + 1));
    return static_cast<std::int16_t>(value);
}

// Goes by single bytes because the source may be unaligned.
void copy_bytes(std::uint8_t* rdram, gpr to, gpr from, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) mips::sb(rdram, to + i, mips::lbu(rdram, from + i));
}

}  // namespace

// For 320x240 at 16 bits with 8 MiB, the depth buffer lands at 0x807DA800, the gap starts at
// 0x80700000, and the framebuffers lie below it at 0x806DA800 and 0x806B5000.
[[gnu::noinline]] void func_800015B8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800015B8");
    const gpr ranges = ctx->r[mips::a0];
    const gpr heap_end = ctx->r[mips::a1];
    const gpr width = ctx->r[mips::a2];
    const gpr height = ctx->r[mips::a3];
    const gpr sp = ctx->r[mips::sp];
    const gpr bits = mips::lw(rdram, sp + 16);
    // Only the low byte counts: 0x100 means no depth buffer.
    const bool with_depth = (mips::lw(rdram, sp + 20) & 0xFF) != 0;
    const gpr rec = boot_config(rdram, "func_800015B8");
    const gpr flags = mips::lw(rdram, rec + BootConfig::flags);

    const gpr pixels = mips::mult(width, height).lo;
    // Two bytes per pixel whatever the colour depth.
    const gpr depth_size = with_depth ? round_up(mips::sll(pixels, 1), 64) : 0;
    // Below 24 bits a pixel takes 2 bytes, from 24 up it takes 4.
    const gpr fb_size = round_up(mips::mult(pixels, mips::slt(bits, 24) ? 2 : 4).lo, 64);
    const gpr pair_size = mips::sll(mips::lw(rdram, rec + BootConfig::pair_units), 6);
    const gpr c_size = round_up(mips::lw(rdram, rec + BootConfig::size_c), 16);
    const gpr e_size = round_up(mips::lw(rdram, rec + BootConfig::size_e), 16);
    const gpr d_size = round_up(mips::lw(rdram, rec + BootConfig::size_d), 16);

    // The flag caps memory at 4 MiB whatever the size word says. Otherwise the size is joined to
    // the base address: 0x00800000 gives 0x80800000.
    const gpr top = (flags & BootConfig::flag_4mib) != 0
                        ? addr(top_4mib)
                        : (addr(0x80000000) | mips::lw(rdram, addr(memory_size_word)));
    // Without a depth buffer this equals the top, and that address is still stored.
    const gpr depth = mips::subu(top, depth_size);
    mips::sw(rdram, addr(MemoryPlanTable::depth_buffer), depth);

    // A depth buffer larger than the gap would leave the first framebuffer
    // and the gap's buffers on top of it, so such a display plans as if the
    // gap were forbidden.
    Placement at{0, 0, 0};
    gpr fb0;
    const gpr gap_start = mips::subu(top, mp::top_gap_size);
    if ((flags & BootConfig::flag_no_top_gap) == 0 && depth_size != 0 && !mips::sltu(mp::top_gap_size, depth_size)) {
        fb0 = mips::subu(gap_start, fb_size);
        at.gap = gap_start;
        // A depth buffer of exactly one megabyte leaves room 0: the plan still counts as one with
        // a gap, but every buffer goes to the floor.
        at.room = mips::subu(mp::top_gap_size, depth_size);
    } else {
        fb0 = mips::subu(depth, fb_size);
    }
    const gpr fb1 = mips::subu(fb0, fb_size);
    // Zero in the table means there is no third framebuffer.
    const gpr fb2 = mips::lbu(rdram, rec + BootConfig::third_framebuffer) != 0 ? mips::subu(fb1, fb_size) : 0;
    mips::sw(rdram, addr(MemoryPlanTable::framebuffer0), fb0);
    mips::sw(rdram, addr(MemoryPlanTable::framebuffer1), fb1);
    mips::sw(rdram, addr(MemoryPlanTable::framebuffer2), fb2);

    // With the single-framebuffer flag the table still lists framebuffer 1, but the buffers may be
    // laid over it.
    at.floor = (flags & BootConfig::flag_single_framebuffer) != 0 ? fb0 : (fb2 != 0 ? fb2 : fb1);
    // Each call moves the gap or the floor, so the order of these lines decides the addresses.
    mips::sw(rdram, addr(MemoryPlanTable::buffer_a), at.place(pair_size));
    mips::sw(rdram, addr(MemoryPlanTable::buffer_b), at.place(pair_size));
    mips::sw(rdram, addr(MemoryPlanTable::buffer_c), at.place(c_size));
    mips::sw(rdram, addr(MemoryPlanTable::buffer_d), at.place(d_size));
    mips::sw(rdram, addr(MemoryPlanTable::buffer_e), at.place(e_size));

    // gap is non-zero exactly when the gap was used, even if nothing fitted. Only the output about
    // to be written is checked and touched.
    if (at.gap == 0) {
        checked("func_800015B8", heap_end, 4);
        mips::sw(rdram, heap_end, at.floor);
        ctx->r[mips::v0] = 0;
        return;
    }
    checked("func_800015B8", ranges, ReservedRange::record_size);
    mips::sw(rdram, ranges + ReservedRange::start, at.floor);
    // The range runs from the lowest piece to the used end of the gap; what remains up to the
    // depth buffer stays available to the heap.
    mips::sw(rdram, ranges + ReservedRange::size, mips::subu(at.gap, at.floor));
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80001AC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80001AC8");
    // All three records are checked before anything is changed.
    const gpr mode = checked("func_80001AC8", ctx->r[mips::a0], DisplayMode::size);
    const gpr buffers = checked("func_80001AC8", ctx->r[mips::a1], BufferBlock::size);
    const gpr audio = checked("func_80001AC8", ctx->r[mips::a2], AudioBlock::size);
    // The 14 stack arguments below fill 16 up to 0x47, so this slot lies just past them.
    constexpr std::int32_t heap_end_slot = 0x48;
    Frame frame(ctx, 0x58);

    // The audio stops before memory is laid out anew; if the graphics set-up fails, it stays
    // stopped.
    call(rdram, ctx, func_800872EC, {});

    const gpr width = half_at(rdram, mode + DisplayMode::width);
    const gpr height = half_at(rdram, mode + DisplayMode::height);
    gpr bits = half_at(rdram, mode + DisplayMode::bits_per_pixel);
    if (bits == 24) bits = 32;
    const gpr block_flags = mips::lw(rdram, buffers + BufferBlock::flags);

    mips::sw(rdram, frame.slot(16), bits);
    mips::sw(rdram, frame.slot(20), (block_flags & BootConfig::flag_no_depth_buffer) == 0 ? 1 : 0);
    const gpr planned = call(rdram, ctx, func_800015B8,
                             {addr(switch_ranges), frame.slot(heap_end_slot), width, height}) & 0xFF;
    // With a gap the heap runs up to the depth buffer and steps round one reserved range; without
    // one it simply ends at the floor.
    if (planned != 0) {
        call(rdram, ctx, func_80002708,
             {1, addr(switch_ranges), addr(heap_start), mips::lw(rdram, addr(MemoryPlanTable::depth_buffer))});
    } else {
        call(rdram, ctx, func_80002708,
             {0, 0, addr(heap_start), mips::lw(rdram, frame.slot(heap_end_slot))});
    }

    // The values are gathered before any is stored, since they replace the plan's arguments in
    // slots 16 and 20. The table and its buffer_a entry are passed by address, the other entries
    // by content.
    const gpr stack_args[] = {
        bits,
        addr(MemoryPlanTable::address),
        mips::lw(rdram, addr(MemoryPlanTable::depth_buffer)),
        mips::lw(rdram, addr(MemoryPlanTable::buffer_c)),
        round_up(mips::lw(rdram, buffers + BufferBlock::size_c), 16),
        addr(MemoryPlanTable::buffer_a),
        mips::lw(rdram, addr(MemoryPlanTable::buffer_d)),
        round_up(mips::lw(rdram, buffers + BufferBlock::size_d), 16),
        mips::lw(rdram, addr(MemoryPlanTable::buffer_e)),
        round_up(mips::lw(rdram, buffers + BufferBlock::size_e), 16),
        block_flags,
        mips::lbu(rdram, mode + DisplayMode::graphics_byte),
        mips::lhu(rdram, buffers + BufferBlock::half_a),
        mips::lhu(rdram, buffers + BufferBlock::half_b),
    };
    for (std::size_t i = 0; i < std::size(stack_args); ++i) {
        mips::sw(rdram, frame.slot(16 + 4 * static_cast<std::int32_t>(i)), stack_args[i]);
    }
    const gpr set_up = translated::support::call(rdram, ctx, func_800124FC,
                                    {width, height, mips::lhu(rdram, buffers + BufferBlock::top_margin),
                                     mips::lhu(rdram, buffers + BufferBlock::bottom_margin)}) & 0xFF;
    // The configuration keeps the old mode, though the heap has been reset by now.
    if (set_up == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }

    // Memory now lies as the new mode planned it, whatever becomes of the
    // audio; the next plan reads the configuration, so it has to say so.
    const gpr rec = boot_config(rdram, "func_80001AC8");
    copy_bytes(rdram, rec + BootConfig::display_mode, mode, DisplayMode::size);
    copy_bytes(rdram, rec + BootConfig::buffers, buffers, BufferBlock::size);

    // Nothing to restart still counts as success, and the recorded audio block stays as it was.
    if (mips::lbu(rdram, addr(audio_running)) == 0 || mips::lbu(rdram, audio + AudioBlock::channels) == 0) {
        ctx->r[mips::v0] = 1;
        return;
    }
    mips::sw(rdram, frame.slot(16), mips::lhu(rdram, audio + AudioBlock::arg4));
    mips::sw(rdram, frame.slot(20), mips::lw(rdram, audio + AudioBlock::arg5));
    const gpr restarted = call(rdram, ctx, func_80087214,
                                       {mips::lw(rdram, audio + AudioBlock::settings),
                                        mips::lbu(rdram, audio + AudioBlock::channels),
                                        mips::lbu(rdram, audio + AudioBlock::arg2),
                                        mips::lbu(rdram, audio + AudioBlock::arg3)});
    // Here non-zero means failure, the reverse of the graphics set-up. The mode and buffers stay
    // recorded; the audio block is recorded only after a successful start.
    if (restarted != 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    copy_bytes(rdram, rec + BootConfig::audio, audio, AudioBlock::size);
    ctx->r[mips::v0] = 1;
}
