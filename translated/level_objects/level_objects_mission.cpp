// The current mission's descriptor, read for the rest of the game, with the
// few values that the extra memory, a cutscene or the high resolution
// replace; the player's record; and the display and memory settings that
// the main loop takes from the descriptor before a mission's set-up.
#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "records/boot_config.h"
#include "records/game_progress.h"
#include "records/level_objects.h"
#include "records/object_state_record.h"

using namespace translated::records;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

using D = MissionDescriptor;
using B = BootConfig;

// Read afresh at each use, so a change of mission shows at the next call. The index is not checked
// here, and descriptor() relies on it naming an entry of the table.
std::uint32_t mission(std::uint8_t* rdram) { return lo32(mips::lbu(rdram, addr(game_mission_index))); }
gpr descriptor(std::uint8_t* rdram) { return addr(D::at(mission(rdram))); }
bool extra_memory(std::uint8_t* rdram) { return mips::lbu(rdram, addr(expanded_memory_flag)) != 0; }
bool cutscene(std::uint8_t* rdram) { return mips::lbu(rdram, addr(game_cutscene_active)) != 0; }
bool high_resolution(std::uint8_t* rdram) {
    return (lo32(mips::lw(rdram, addr(GameProgress::address + GameProgress::flags))) & progress_hires) != 0;
}

// The table holds the player's record alone: another index would reach
// the globals behind it.
gpr player(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    (void)rdram;
    // Compared unsigned, so a negative index such as -1 becomes 0xFFFFFFFF and stops as well.
    const std::uint32_t index = lo32(ctx->r[mips::a0]);
    if (index >= ObjectStateRecord::count) translated::support::stop(routine, "no player record of index", index);
    return addr(ObjectStateRecord::at(index));
}

// Missions 6 and 13 lose the word in high resolution for both callers, mission 7 only for
// func_8005FE70. In normal resolution the descriptor's word is always given.
void render_word(std::uint8_t* rdram, RegisterContext* ctx, bool with_seven) {
    const std::uint32_t m = mission(rdram);
    if (high_resolution(rdram) && (m == 6 || m == 13 || (with_seven && m == 7))) {
        ctx->r[mips::v0] = 0;
        return;
    }
    ctx->r[mips::v0] = mips::lw(rdram, descriptor(rdram) + D::render_word);
}

// Copies byte by byte, so the destination needs no alignment; exactly count bytes are checked and
// written.
void store_bytes(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t field, std::uint32_t count) {
    const gpr to = translated::support::checked(routine, ctx->r[mips::a0], count);
    const gpr from = descriptor(rdram) + field;
    for (std::uint32_t i = 0; i < count; ++i) mips::sb(rdram, to + i, mips::lbu(rdram, from + i));
}

void set_u16(std::uint8_t* rdram, std::uint32_t field, std::uint32_t value) { mips::sh(rdram, addr(B::address + field), value); }
// The value is sign-extended from 32 bits, the form in which a 64-bit MIPS register holds a word.
void set_u32(std::uint8_t* rdram, std::uint32_t field, std::uint32_t value) { mips::sw(rdram, addr(B::address + field), mips::sx32(value)); }
std::uint32_t get_u32(std::uint8_t* rdram, std::uint32_t field) { return lo32(mips::lw(rdram, addr(B::address + field))); }

}  // namespace

// ---- the player's record ------------------------------------------------------------------

[[gnu::noinline]] void func_80061320(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80061320");
    ctx->r[mips::v0] = player(rdram, ctx, "func_80061320") + ObjectStateRecord::position;
}

[[gnu::noinline]] void func_80061348(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80061348");
    // The same address as func_80061320 gives.
    ctx->r[mips::v0] = player(rdram, ctx, "func_80061348") + ObjectStateRecord::position;
}

[[gnu::noinline]] void func_80061370(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80061370");
    ctx->r[mips::v0] = mips::lw(rdram, player(rdram, ctx, "func_80061370") + ObjectStateRecord::lookup_value);
}

[[gnu::noinline]] void func_8006139C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006139C");
    // The address of the list inside the record, not a copy: a write through it changes the
    // player's record.
    ctx->r[mips::v0] = player(rdram, ctx, "func_8006139C") + ObjectStateRecord::zone_list;
}

[[gnu::noinline]] void func_800613C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800613C4");
    // Read unsigned, so a handle of 0xFFFF stays 0xFFFF and can be compared with no_task.
    ctx->r[mips::v0] = mips::lhu(rdram, player(rdram, ctx, "func_800613C4") + ObjectStateRecord::own_task);
}

// ---- the descriptor ---------------------------------------------------------------------------

[[gnu::noinline]] void func_8005FE50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005FE50");
    // Comes from BootConfig, not the descriptor: func_8005FA80 stores 400 there in high
    // resolution, else 320.
    ctx->r[mips::v0] = mips::lhu(rdram, addr(B::address + B::width));
}

[[gnu::noinline]] void func_8005FE60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005FE60");
    ctx->r[mips::v0] = mips::lhu(rdram, addr(B::address + B::height));
}

[[gnu::noinline]] void func_8005FE70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005FE70");
    render_word(rdram, ctx, true);
}

[[gnu::noinline]] void func_8005FED8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005FED8");
    render_word(rdram, ctx, false);
}

[[gnu::noinline]] void func_8005FF38(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005FF38");
    ctx->r[mips::v0] = mips::lw(rdram, descriptor(rdram) + D::sector_flags);
}

[[gnu::noinline]] void func_8005FF64(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005FF64");
    ctx->r[mips::v0] = mips::lw(rdram, descriptor(rdram) + D::rim_flags);
}

[[gnu::noinline]] void func_8005FF90(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005FF90");
    // The word's bits go into f0 unconverted: 0x3F800000 in the descriptor arrives as 1.0.
    mips::set_fpr_w(ctx, 0, lo32(mips::lw(rdram, descriptor(rdram) + D::base_height)));
}

[[gnu::noinline]] void func_8005FFBC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005FFBC");
    mips::set_fpr_w(ctx, 0, lo32(mips::lw(rdram, descriptor(rdram) + D::parallax)));
}

[[gnu::noinline]] void func_8005FFE8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005FFE8");
    store_bytes(rdram, ctx, "func_8005FFE8", D::level_colour, 3);
}

[[gnu::noinline]] void func_8006004C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006004C");
    store_bytes(rdram, ctx, "func_8006004C", D::colour, 4);
}

[[gnu::noinline]] void func_80060084(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80060084");
    // A halfword of 0xFFF0 gives -16.
    ctx->r[mips::v0] = mips::lh(rdram, descriptor(rdram) + D::rise);
}

[[gnu::noinline]] void func_800600B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800600B0");
    std::uint32_t v = 500;
    // Extra memory sets one budget for every mission; without it 500 holds, except in the four
    // missions listed.
    if (extra_memory(rdram)) {
        v = 2048;
    } else {
        switch (mission(rdram)) {
        case 3: v = 400; break;
        case 5: v = 600; break;
        case 7: v = 625; break;
        case 14: v = 600; break;
        default: break;
        }
    }
    ctx->r[mips::v0] = v;
}

[[gnu::noinline]] void func_80060114(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80060114");
    // Missions 4 to 17; the others keep 300.
    static constexpr std::uint32_t by_mission[] = {400, 300, 300, 500, 300, 400, 300, 300, 300, 400, 600, 300, 300, 1000};
    std::uint32_t v = 300;
    const std::uint32_t m = mission(rdram);
    if (extra_memory(rdram)) {
        v = 2000;
    } else if (m >= 4 && m <= 17) {
        // The range test keeps the index within the 14 entries: mission 7 reads entry 3, which is
        // 500, and mission 17 the last, 1000.
        v = by_mission[m - 4];
    }
    ctx->r[mips::v0] = v;
}

[[gnu::noinline]] void func_8005FC00(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005FC00");
    const std::uint32_t n = lo32(ctx->r[mips::a0]);
    ctx->r[mips::v0] = 0;
    // Also keeps the shift below in range; a negative number counts as a large one and gives 0.
    if (n >= D::feature_count) return;
    // The bit stays in its place, so feature 3 gives 8 rather than 1. Callers should test for
    // nonzero.
    const std::uint32_t masked = lo32(mips::lw(rdram, descriptor(rdram) + D::features)) & (1u << n);
    const bool forced_on = n == 1 || n == 5;
    // Extra memory is asked first and wins over a cutscene: features 1, 2 and 5 are on and the
    // rest off, whatever the descriptor says.
    if (extra_memory(rdram)) {
        ctx->r[mips::v0] = forced_on || n == 2 ? 1 : 0;
    } else if (cutscene(rdram)) {
        // In a cutscene 1 and 5 are on, 2 follows the descriptor and gives 4 when set, and the
        // others are off.
        ctx->r[mips::v0] = forced_on ? 1 : n == 2 ? masked : 0;
    } else {
        ctx->r[mips::v0] = masked;
    }
}

[[gnu::noinline]] void func_8005FA80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005FA80");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    const gpr d = descriptor(rdram);
    // The descriptor counts in KiB and BootConfig in bytes: 300 becomes 307200.
    set_u32(rdram, B::size_c, lo32(mips::lhu(rdram, d + D::first_area_kib)) << 10);
    set_u32(rdram, B::size_d, lo32(mips::lhu(rdram, d + D::third_area_kib)) << 10);
    set_u32(rdram, B::flags, 0);
    set_u32(rdram, B::size_e, lo32(mips::lhu(rdram, d + D::second_area_kib)) << 10);
    bool deep = extra_memory(rdram);
    if (high_resolution(rdram)) {
        set_u16(rdram, B::width, 400);
        set_u16(rdram, B::height, 448);
        set_u32(rdram, B::flags, 64);
        // High resolution counts as deep even without the extra memory, and then goes on to the
        // adjustments at the end.
        deep = true;
    } else {
        set_u16(rdram, B::width, 320);
        set_u16(rdram, B::height, 224);
        set_u32(rdram, B::flags, 0);
    }
    // Only a deep display sets the pixel size here; otherwise the field keeps what it held.
    if (deep) {
        set_u16(rdram, B::bits_per_pixel, 16);
        if (extra_memory(rdram)) {
            // With extra memory, fixed sizes replace the descriptor's second and third areas, and
            // the first grows by 0x4B000 bytes, 300 KiB. The return matters: the steps below would
            // shrink size_d and overwrite audio_arg5.
            set_u32(rdram, B::size_d, 0x100000);
            set_u32(rdram, B::size_e, 0x40000);
            set_u32(rdram, B::audio_arg5, 0x40000);
            set_u16(rdram, B::graphics_half_a, 2000);
            set_u16(rdram, B::graphics_half_b, 2000);
            set_u32(rdram, B::size_c, get_u32(rdram, B::size_c) + 0x4B000);
            return;
        }
    }
    // Without this feature the third area gives up 0xB400 bytes, 45 KiB: 200 KiB become 155. The
    // subtraction is unsigned, so the descriptor must grant at least 45 KiB. Extra memory has
    // already returned, so the answer depends on the descriptor and the cutscene alone.
    if (translated::support::call(rdram, ctx, func_8005FC00, {D::full_third_area}) == 0) {
        set_u32(rdram, B::size_d, get_u32(rdram, B::size_d) - 0xB400);
    }
    set_u32(rdram, B::audio_arg5, 0);
    const std::uint32_t m = mission(rdram);
    // Only these four missions get 0x80000; the others keep the 0 just stored.
    if (m == 3 || m == 6 || m == 9 || m == 12) set_u32(rdram, B::audio_arg5, 0x80000);
}
