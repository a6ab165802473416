// Small services of the mission objects: a projectile launched from an
// object's weapon and told its target's distance, a sphere tested against
// the mission's view, and an entry picked out of a name list by index (as an
// iterator) or at random.
#include <cstdio>

#include "mission_objects/mission_objects.h"
#include "mission_objects/object_vectors.h"

#include "math/math.h"
#include "records/camera.h"
#include "records/mission_objects.h"
#include "records/shots.h"
#include "shots/shots.h"
#include "tasks/tasks.h"
#include "halden/reported_once.h"

using mips::gpr;
using mips::lo32;
using namespace translated::records;
using namespace translated::mission_objects;
namespace support = translated::support;
using B = MissionObjectBlock;
using W = WeaponRecord;

void ovl0_func_800E4AA0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4AA0");
    const gpr block = support::checked("ovl0_func_800E4AA0", ctx->r[mips::a0], B::size);
    mips::set_fpr_s(ctx, 0, lf(rdram, block + B::weapon(0) + W::launch_value));
}

void ovl0_func_800E4AAC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4AAC");
    const gpr block = support::checked("ovl0_func_800E4AAC", ctx->r[mips::a0], B::size);
    mips::sw(rdram, block + B::weapon(0) + W::launch_value, ctx->r[mips::a1]);
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800E4AB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4AB8");
    const gpr block = support::checked("ovl0_func_800E4AB8", ctx->r[mips::a0], B::size);
    const gpr kind = ctx->r[mips::a1], point = ctx->r[mips::a2], description = ctx->r[mips::a3];
    const gpr byte_parameter = support::stack_arg(rdram, ctx, 0) & 0xFF;
    const gpr float_parameter = support::stack_arg(rdram, ctx, 1);
    const float distance = bits(support::stack_arg(rdram, ctx, 2));
    // The spawner's three stack words, then the report handed by address.
    support::Frame frame(rdram, ctx, 0x48, 0x44);
    support::call(rdram, ctx, ovl0_func_800E4AA0, {block});
    const float launch = f0(ctx);
    const gpr handle = support::call(rdram, ctx, func_80055C10, {kind, mips::lhu(rdram, block + B::own_handle), point, description},
                                     {byte_parameter, float_parameter, fb(launch)});
    if (distance >= 0.0f) {
        const gpr report = frame.slot(0x20);
        mips::sh(rdram, report + ShotChange::change, ShotChange::lifetime);
        sf(rdram, report + ShotChange::value, distance);
        mips::sb(rdram, report + ShotChange::flag, distance == 0.0f ? LaunchReport::flag_at_target : LaunchReport::flag_distance);
        support::call(rdram, ctx, func_80035CAC, {handle, task_msg_change, report});
    }
    ctx->r[mips::v0] = handle;
}

void ovl0_func_800E424C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E424C");
    const gpr centre = ctx->r[mips::a0], radius = ctx->r[mips::a1];
    const gpr view = mips::addr(CameraViewRecord::at(0));
    ctx->r[mips::v0] = 0;
    if (mips::lbu(rdram, view + CameraViewRecord::active) == 0) return;
    support::checked("ovl0_func_800E424C", centre, 12);
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr seen = support::call(rdram, ctx, func_8001780C, {view + CameraViewRecord::scene, 0, centre, radius}, {frame.slot(0x18)});
    ctx->r[mips::v0] = (seen & 0xFF) != 0 ? 1 : 0;
}

namespace {

std::uint32_t byte_at(std::uint8_t* rdram, const char* routine, gpr p) {
    return lo32(mips::lbu(rdram, support::checked(routine, p, 1)));
}

// Entry k (from 0) of a name list copied into the buffer: the next index
// when more entries follow, 0 after the last or when there is no entry k
// (the buffer then left alone). The first character after a '|' is not
// looked at for a second one, so "||" is one empty entry skipped with its
// separator when it is not the one asked for.
gpr walk(std::uint8_t* rdram, const char* routine, gpr list, std::uint32_t k, gpr buffer) {
    gpr p = list + NameList::text;
    std::uint32_t entries = 0;
    if (byte_at(rdram, routine, p) == 0) return 0;
    for (;;) {
        if (byte_at(rdram, routine, p) == NameList::separator) {
            p += 1;
            entries += 1;
        } else if (byte_at(rdram, routine, p + 1) == 0) {
            entries += 1;
        }
        if (entries == k) break;
        // A text ending in '|' leaves p on its NUL: nothing follows it.
        if (byte_at(rdram, routine, p) == 0) return 0;
        p += 1;
        if (byte_at(rdram, routine, p) == 0) return 0;
    }
    // Every caller's buffer holds 255 characters and the NUL.
    std::uint32_t n = 0;
    std::uint32_t c = 0;
    for (;; ++n) {
        c = byte_at(rdram, routine, p + n);
        if (c == 0 || c == NameList::separator) break;
        if (n == NameList::buffer_size - 1) {
            static vantor::ReportedOnce reported;
            if (reported.first(routine)) {
                std::printf("[aesk] %s: a name list entry longer than %u characters, cut\n", routine, NameList::buffer_size - 1);
                std::fflush(stdout);
            }
            break;
        }
    }
    support::checked(routine, buffer, n + 1);
    for (std::uint32_t i = 0; i < n; ++i) mips::sb(rdram, buffer + i, mips::lbu(rdram, p + i));
    mips::sb(rdram, buffer + n, 0);
    // A cut entry counts as ending where the text goes on.
    for (gpr q = p + n; c != 0 && c != NameList::separator; ++q) c = byte_at(rdram, routine, q);
    return c == NameList::separator ? k + 1 : 0;
}

}  // namespace

void ovl0_func_800E4B98(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4B98");
    ctx->r[mips::v0] = walk(rdram, "ovl0_func_800E4B98", ctx->r[mips::a0], lo32(ctx->r[mips::a1]), ctx->r[mips::a2]);
}

void ovl0_func_800E4C30(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4C30");
    static constexpr const char* routine = "ovl0_func_800E4C30";
    const gpr list = ctx->r[mips::a0], buffer = ctx->r[mips::a1];
    const std::uint32_t n = byte_at(rdram, routine, list + NameList::count);
    if (n == 0) {
        mips::sb(rdram, support::checked(routine, buffer, 1), 0);
        ctx->r[mips::v0] = 0;
        return;
    }
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::int16_t r = static_cast<std::int16_t>(random_draw(rdram, ctx));
    const std::uint32_t k = lo32(mips::div(mips::sx32(static_cast<std::uint32_t>(static_cast<std::int32_t>(r))), n).hi);
    ctx->r[mips::v0] = walk(rdram, routine, list, k, buffer);
}
