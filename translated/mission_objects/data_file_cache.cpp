// Named data files that several object kinds share, loaded once per stay
// of the missions overlay: sixteen entries keyed by file name, in the
// overlay's zero-initialised data, never released while it stays loaded.
#include <cstdio>

#include "mission_objects/mission_objects.h"

#include "animation/animation.h"
#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "records/mission_objects.h"
#include "sdk/sdk_routines.h"
#include "halden/reported_once.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using C = DataFileCache;

namespace {

constexpr const char* routine = "ovl0_func_800EBA00";

// The length of the name at a, stopping with the place when it runs out of
// RDRAM.
std::uint32_t name_length(std::uint8_t* rdram, gpr a) {
    for (std::uint32_t n = 0;; ++n) {
        support::checked(routine, a + n, 1);
        if (mips::lbu(rdram, a + n) == 0) return n;
    }
}

// A name too long for an entry is kept cut to what fits, so that nothing
// is written past the entry; the file is still loaded by its whole name.
void store_name(std::uint8_t* rdram, RegisterContext* ctx, gpr entry, gpr name) {
    const std::uint32_t length = name_length(rdram, name);
    if (length < C::name_size) {
        support::call(rdram, ctx, func_80007D2C, {entry + C::name, name});
        return;
    }
    static vantor::ReportedOnce reported;
    if (reported.first("name")) {
        std::printf("[aesk] %s: a data file name of %u characters cut to %u\n", routine, length, C::name_size - 1);
        std::fflush(stdout);
    }
    for (std::uint32_t i = 0; i + 1 < C::name_size; ++i) mips::sb(rdram, entry + C::name + i, mips::lbu(rdram, name + i));
    mips::sb(rdram, entry + C::name + C::name_size - 1, 0);
}

}  // namespace

void ovl0_func_800EBA00(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EBA00");
    const gpr name = ctx->r[mips::a0];
    name_length(rdram, name);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    gpr free = 0;
    for (std::uint32_t i = 0; i < C::count; ++i) {
        const gpr entry = addr(C::at(i));
        if (mips::lw(rdram, entry + C::data) == 0) {
            free = entry;
            continue;
        }
        // A cut name never equals the whole one: such a file is loaded anew.
        if (support::call(rdram, ctx, func_80007E08, {entry + C::name, name}) == 0) {
            ctx->r[mips::v0] = mips::lw(rdram, entry + C::data);
            return;
        }
    }
    if (free == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    store_name(rdram, ctx, free, name);
    const gpr block = support::call(rdram, ctx, func_800592AC, {name});
    // A file that is missing, empty or too large for the heap gives no block:
    // relocating 0 would stop the game, so the entry stays free and the
    // caller gets 0, as for a full cache.
    if (block == 0) {
        static vantor::ReportedOnce reported;
        if (reported.first("load")) {
            std::printf("[aesk] %s: a data file could not be loaded; the cache entry stays free\n", routine);
            std::fflush(stdout);
        }
        for (std::uint32_t i = 0; i < C::name_size; ++i) mips::sb(rdram, free + C::name + i, 0);
        ctx->r[mips::v0] = 0;
        return;
    }
    mips::sw(rdram, free + C::data, block);
    support::call(rdram, ctx, func_8007A610, {block});
    ctx->r[mips::v0] = mips::lw(rdram, free + C::data);
}
