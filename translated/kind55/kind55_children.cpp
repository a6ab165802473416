// The kind-55 object's children: a fitting on every part whose name starts
// with a fitting prefix, the intake at its fixed part, and per section a
// marker, a section task and a cover, with the section's offset kept in the
// object's own frame. The cutscene places the four markers alone.
#include <cstdio>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "effects/effects.h"
#include "kind55/kind55.h"
#include "kind55/kind55_support.h"
#include "level/level.h"
#include "lit_objects/lit_objects.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/kind55.h"
#include "records/level.h"
#include "records/math_records.h"
#include "records/lit_objects.h"
#include "records/mission_objects.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using namespace translated::kind55;

namespace {

using B = Kind55Block;
using C = Kind55ChildData;
using P = LevelObjectRecord;
// The low 16 bits of a failed spawn. The same value fills a section's fallen-marker and
// falling-section slots until something is put there, and stands for the owner when the cutscene
// makes markers without one.
constexpr std::uint32_t no_handle = 0xFFFF;
// The message number send_step sends to a new child together with its step word.
constexpr std::uint32_t first_update = 3;

// Which fitting a part's first three letters make, and whose entry it takes.
struct Prefix {
    // Three letters and the closing zero; the match compares the letters alone, so a part may have
    // anything after them.
    char text[4];
    // Written to the fitting's creation record as its type.
    std::uint32_t type;
    // Index into the placement's table of fitting names, whose order differs from the types: "sdh"
    // makes type 2 from entry 1, "btg" makes type 1 from entry 2.
    std::uint32_t entry;
};
// No two prefixes are alike, so the order of the rows does not affect which one matches.
constexpr Prefix prefixes[] = {
    {"tpt", 0, 0}, {"sdh", 2, 1}, {"btg", 1, 2}, {"btm", 4, 3}, {"spt", 3, 4},
};

// What a child is given of its owner: the owner's handle, and the priority the child itself runs
// at, already one above the owner's.
struct Owner {
    std::uint32_t handle;
    std::uint32_t priority;
};

// The children run just after their owner in every list.
Owner owner_of(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr D) {
    // The path is block to body, body to its own handle, handle to task record. The priority is
    // read from the live record, so a change of the owner's priority carries over to children made
    // later.
    const gpr body = support::checked(routine, mips::lw(rdram, D + B::body), MissionObjectBlock::own_handle + 2);
    const std::uint32_t handle = mips::lhu(rdram, body + MissionObjectBlock::own_handle);
    const gpr task = support::checked(routine, support::call(rdram, ctx, func_8003750C, {handle}), GameTaskRecord::priority + 1);
    // The sum is kept to a byte, so an owner at priority 255 would give its children priority 0.
    return {handle, static_cast<std::uint32_t>((mips::lbu(rdram, task + GameTaskRecord::priority) + 1) & 0xFF)};
}

// Creates a task from the record at args and returns its handle cut to 16 bits, the width of the
// block's handle slots and of no_handle. Fittings and the intake pass flags 2; markers and covers
// pass 4.
std::uint32_t spawn(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t handler, gpr args, std::uint32_t flags,
                    std::uint32_t priority) {
    return mips::lo32(support::call(rdram, ctx, func_800373BC, {handler, args, flags, priority})) & 0xFFFF;
}

// step is the address of a word in the caller's frame that holds the time step's float bits, not
// the step itself.
void send_step(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t handle, gpr step) {
    support::call(rdram, ctx, func_80035CAC, {handle, first_update, step});
}

// Looks a named part of the model up and writes its frame to out, position first. Both name and
// out are addresses in game memory, so callers build them in their stack frame.
void part_frame(std::uint8_t* rdram, RegisterContext* ctx, gpr instance, gpr name, gpr out) {
    support::call(rdram, ctx, func_8004FBC4, {instance, name, 0, out}, {0, 0});
}

}  // namespace

// Works in three stages: the five fitting names are resolved, the model's named parts are walked
// to make fittings, then the intake is made. One args record serves for the fittings: owner and
// scale are set once, while frame, type and entry are rewritten before a spawn.
void func_80071D0C(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_80071D0C";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0xC0, 0xBC);
    const gpr D = support::checked(routine, ctx->r[mips::a0], B::size);
    const gpr placement = support::checked(routine, mips::lw(rdram, D + B::placement), P::kind55_record_size);
    const gpr instance = mips::lw(rdram, D + B::instance);
    const gpr step = frame.slot(0x18), args = frame.slot(0x20), cursor = frame.slot(0x60), intake = frame.slot(0x70);
    mips::sw(rdram, step, support::load(rdram, C::fitting_step));
    mips::sw(rdram, args + FittingArgs::scale, mips::lw(rdram, placement + P::kind55_size));

    gpr entries[C::fitting_types];
    for (std::uint32_t i = 0; i < C::fitting_types; ++i) {
        // The table holds signed offsets from the start of the placement record, not addresses, so
        // the record's address has to be added to reach the text.
        const std::int32_t offset = static_cast<std::int32_t>(mips::lw(rdram, placement + P::kind55_fitting_names + 4 * i));
        const gpr name = support::checked(routine, mips::addu(placement, static_cast<std::uint32_t>(offset)), 1);
        entries[i] = support::call(rdram, ctx, func_8003EED8, {name});
        // One name without an entry ends the routine before the block is written, so neither the
        // fittings nor the intake are made.
        if (entries[i] == 0) return;
    }
    const Owner owner = owner_of(rdram, ctx, routine, D);
    mips::sh(rdram, args + FittingArgs::owner, owner.handle);
    mips::sh(rdram, D + B::fitting_count, 0);

    bool reported = false;
    // The advance sits in the loop header so that the continues below, for an unmatched part, a
    // full table or a failed spawn, still move the cursor on.
    for (gpr more = support::call(rdram, ctx, func_800510CC, {instance, cursor}); more != 0;
         more = support::call(rdram, ctx, func_80051154, {cursor})) {
        part_frame(rdram, ctx, instance, cursor + NamedPointCursor::name, args + FittingArgs::frame);
        const Prefix* match = nullptr;
        for (const Prefix& p : prefixes) {
            if (mips::lbu(rdram, cursor) == static_cast<std::uint8_t>(p.text[0]) &&
                mips::lbu(rdram, cursor + 1) == static_cast<std::uint8_t>(p.text[1]) &&
                mips::lbu(rdram, cursor + 2) == static_cast<std::uint8_t>(p.text[2])) {
                match = &p;
                break;
            }
        }
        if (match == nullptr) continue;
        const std::uint32_t count = mips::lhu(rdram, D + B::fitting_count);
        // The block holds 32 fittings; a further one would overwrite the
        // intake's handle and the saved frame behind it.
        if (count >= B::fitting_slots) {
            if (!reported) {
                std::printf("[aesk] %s: more than %u fitting parts; the rest get no fitting\n", routine, B::fitting_slots);
                std::fflush(stdout);
                reported = true;
            }
            continue;
        }
        mips::sh(rdram, args + FittingArgs::type, match->type);
        mips::sw(rdram, args + FittingArgs::entry, entries[match->entry]);
        const std::uint32_t handle = spawn(rdram, ctx, C::fitting_handler, args, 2, owner.priority);
        // A failed spawn leaves the count alone, so the handles stay without gaps: if the count is
        // 5 and this part fails, the next fitting still goes into slot 5 and makes the count 6.
        if (handle == no_handle) continue;
        send_step(rdram, ctx, handle, step);
        mips::sh(rdram, D + B::fittings + 2 * count, handle);
        mips::sh(rdram, D + B::fitting_count, count + 1);
    }

    support::call(rdram, ctx, func_80013944, {intake + IntakeArgs::settings, placement + P::kind55_children, 16});
    mips::sw(rdram, intake + IntakeArgs::scale, mips::lw(rdram, placement + P::kind55_size));
    mips::sh(rdram, intake + IntakeArgs::owner, owner.handle);
    // The intake's part is found by a fixed name in the game image rather than through the cursor,
    // so its place in the walk does not matter.
    part_frame(rdram, ctx, instance, mips::addr(C::intake_part_name), intake + IntakeArgs::frame);
    const std::uint32_t handle = spawn(rdram, ctx, C::intake_handler, intake, 2, owner.priority);
    mips::sh(rdram, D + B::intake, handle);
    send_step(rdram, ctx, handle, step);
}

// Makes the parts of one section per pass, reusing the marker and cover records in the frame. The
// order within a pass matters: the marker is spawned from the part's own position, which is then
// lowered for the section task, the offset and the cover.
void func_80071FC0(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_80071FC0";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x140, 0x13C);
    using M = SectionMarkerArgs;
    using V = SectionCoverArgs;
    const bool cutscene = mips::lbu(rdram, mips::addr(game_cutscene_active)) != 0;
    const gpr a0 = ctx->r[mips::a0], a1 = ctx->r[mips::a1];
    const gpr step = frame.slot(0x18), name = frame.slot(0x1C), marker = frame.slot(0x20), cover = frame.slot(0x68);
    const gpr R = frame.slot(0xB0), inverse = frame.slot(0xE0), offset = frame.slot(0x110), cover_name = frame.slot(0x120);

    // In a cutscene D and placement stay 0, so nothing may be read through them there; the loop
    // leaves by its continue before it reaches the block.
    gpr D = 0, placement = 0, model = a1;
    Owner owner{no_handle, C::cutscene_priority};
    if (cutscene) {
        const float size = k(rdram, C::cutscene_marker_size);
        for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, marker + M::sizes + 4 * c, size);
        mips::sh(rdram, marker + M::owner, no_handle);
        mips::sw(rdram, marker + M::model, a1);
    } else {
        D = support::checked(routine, a0, B::size);
        placement = support::checked(routine, mips::lw(rdram, D + B::placement), P::kind55_record_size);
        model = mips::lw(rdram, D + B::instance);
        owner = owner_of(rdram, ctx, routine, D);
        // The marker takes the placement's first size component for its three axes, where the
        // cover below takes one component per axis.
        const float size = k(rdram, C::marker_size) * lf(rdram, placement + P::kind55_size);
        for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, marker + M::sizes + 4 * c, size);
        mips::sh(rdram, marker + M::owner, owner.handle);
    }
    mips::sw(rdram, step, support::load(rdram, C::section_step));

    for (std::uint32_t j = 0; j < B::section_count; ++j) {
        const std::uint32_t n = j + 1;
        mips::sb(rdram, name, '0');
        // Part names count from one and section numbers from zero: j = 0 looks up "01" and j = 3
        // looks up "04".
        mips::sb(rdram, name + 1, '0' + n);
        mips::sb(rdram, name + 2, 0);
        part_frame(rdram, ctx, model, name, marker + M::frame);
        mips::sh(rdram, marker + M::section, j);
        // part_frame has just rewritten the frame, so the up vector is turned over once per
        // section. The section task and the cover get the reversed vector too, since they use this
        // same record.
        for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, marker + M::up + 4 * c, -lf(rdram, marker + M::up + 4 * c));
        if (cutscene) {
            send_step(rdram, ctx, spawn(rdram, ctx, C::marker_handler, marker, 4, C::cutscene_priority), step);
            continue;
        }
        const std::uint32_t handle = spawn(rdram, ctx, C::marker_handler, marker, 4, owner.priority);
        mips::sh(rdram, D + B::markers + 2 * j, handle);
        send_step(rdram, ctx, handle, step);
        mips::sh(rdram, D + B::fallen_markers + 2 * j, no_handle);

        // Done after the marker's spawn and first step, so the marker is made at the undropped
        // height. The drop is a share of the marker's vertical size.
        sf(rdram, marker + M::position + 4,
           lf(rdram, marker + M::position + 4) - k(rdram, C::marker_drop) * lf(rdram, marker + M::sizes + 4));
        mips::sh(rdram, D + B::section_tasks + 2 * j,
                 mips::lo32(support::call(rdram, ctx, func_80036C50, {owner.handle, marker})) & 0xFFFF);

        // The offset in the object's axes, so the section follows its turns.
        support::call(rdram, ctx, func_800513B0, {R, D, fb(1.0f)});
        // Clears the translation so that the inverse undoes the turn alone. The object's position
        // is subtracted from the offset below, and leaving it in the matrix would count it twice.
        for (int e = 9; e < 12; ++e) sf(rdram, R + mtx43::element(e), 0.0f);
        support::call(rdram, ctx, func_8001700C, {inverse, R});
        for (std::uint32_t c = 0; c < 3; ++c) {
            sf(rdram, offset + 4 * c, lf(rdram, marker + M::position + 4 * c) - lf(rdram, D + B::position + 4 * c));
        }
        // For an upright, unturned object the offset passes unchanged: a section at height 140 on
        // an object at height 100 keeps 40 upwards.
        support::call(rdram, ctx, func_80013E38, {inverse, offset, D + B::section_offset(j)});

        const float scale = k(rdram, C::cover_scale);
        for (std::uint32_t c = 0; c < 3; ++c) {
            sf(rdram, cover + V::scales + 4 * c, scale * lf(rdram, placement + P::kind55_size + 4 * c));
        }
        translated::sdk::format_bounded(rdram, ctx, routine, cover_name, C::cover_name_capacity, mips::addr(C::cover_name_format),
                                        n, false);
        mips::sw(rdram, cover + V::model_name, cover_name);
        mips::sh(rdram, cover + V::owner, owner.handle);
        // Copies the position and axes the marker record holds now, with the lowered height and
        // reversed up vector, not those the marker was spawned with.
        for (std::uint32_t o = 0; o < M::frame_size; o += 4) mips::sw(rdram, cover + o, mips::lw(rdram, marker + o));
        // Raises the cover from the lowered height in proportion to its own vertical scale, so
        // scales must be filled in first.
        sf(rdram, cover + 4, lf(rdram, cover + 4) + k(rdram, C::cover_rise) * lf(rdram, cover + V::scales + 4));
        const std::uint32_t cover_handle = spawn(rdram, ctx, C::cover_handler, cover, 4, owner.priority);
        mips::sh(rdram, D + B::covers + 2 * j, cover_handle);
        send_step(rdram, ctx, cover_handle, step);
        mips::sh(rdram, D + B::falling_sections + 2 * j, no_handle);
    }
}
