/*
 * Prepares what shots need before they fly: models per kind, a sprite texture, the light colour
 * table, the sound slot stack and the power table. func_8005604C runs the steps and leaves the
 * results in ShotGlobals, where the shot handler picks them up. The asset call comes first because
 * the model names are looked up afterwards. A missing model or colour file is tolerated: the slot
 * holds 0 or the table stays dark, and loading goes on.
 */
#include <cstdio>
#include <string>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/model_mesh.h"
#include "records/shots.h"
#include "sdk/sdk_routines.h"
#include "shots/shots.h"
#include "system/system_files.h"
#include "texture_files/texture_files.h"

using namespace translated::records;
namespace support = translated::support;
using gpr = mips::gpr;

namespace {

constexpr const char* routine = "func_8005604C";

// Reads at most 64 characters, so a name without a closing zero still ends. It builds a host
// string for the log message.
std::string name_at(std::uint8_t* rdram, std::uint32_t address) {
    std::string out;
    for (std::uint32_t i = 0; i < 64; ++i) {
        const char c = static_cast<char>(mips::lbu(rdram, mips::addr(address) + i));
        if (c == 0) break;
        out += c;
    }
    return out;
}

// The colour table from its file; a table the heap cannot give leaves the
// lights without one, a missing file leaves the table dark and a short one
// dark past its end.
void load_colour_table(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t size = ShotGlobals::light_colour_table_size;
    const gpr table = support::call(rdram, ctx, func_800020C0, {size, 0});
    // The result goes into the global before it is checked, so after a failed allocation readers
    // do not find a stale pointer from an earlier load.
    mips::sw(rdram, mips::addr(ShotGlobals::light_colour_table), table);
    if (!support::allocated(routine, table, size)) return;
    const gpr job = mips::lw(rdram, mips::addr(main_job_id));
    const gpr volume = mips::lw(rdram, mips::addr(game_mission_file));
    const gpr name = mips::addr(ShotResourceData::colour_table_name);
    const std::uint32_t length = mips::lo32(support::call(rdram, ctx, func_8000548C, {volume, name}));
    // Zeroing has to come before the read. With a size of 256 and a length of 100, the read then
    // fills bytes 0 to 99 and bytes 100 to 255 stay zero.
    if (length < size) support::call(rdram, ctx, memset_guess, {table, 0, size});
    if (length == 0) {
        std::printf("[aesk] %s: no colour table file \"%s\"\n", routine, name_at(rdram, ShotResourceData::colour_table_name).c_str());
        std::fflush(stdout);
        return;
    }
    const gpr h = support::call(rdram, ctx, func_800051DC, {job, 0, volume, name}, {1});
    // The count is capped at the table's size, since a longer file would write past the block:
    // length 300 with size 256 reads 256.
    support::call(rdram, ctx, func_800055A0, {job, 0, h, 0}, {length < size ? length : size, table});
    support::call(rdram, ctx, func_800053A0, {job, h});
}

}  // namespace

[[gnu::noinline]] void func_8005604C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    support::call(rdram, ctx, func_8004DCEC, {mips::addr(ShotResourceData::asset_name), 0, 0, 0});
    for (std::uint32_t k = 0; k < ShotGlobals::kind_model_count; ++k) {
        const gpr name = mips::lw(rdram, mips::addr(ShotConstants::kind_model_names + 4 * k));
        gpr model = 0;
        if (name != 0) model = support::call(rdram, ctx, func_8004F3B0, {name});
        // Written for unnamed kinds too, so no old pointer survives in the slot. create() takes 0
        // to mean a shot without a model.
        mips::sw(rdram, mips::addr(ShotGlobals::kind_models + 4 * k), model);
        // A name the asset did not register has no model and no mesh to mark.
        if (model == 0) continue;
        const gpr root = mips::lw(rdram, support::checked(routine, model, ModelRecord::size) + ModelRecord::root);
        if (root == 0) continue;
        const gpr mesh = mips::lw(rdram, support::checked(routine, root, ModelNode::size) + ModelNode::meshes);
        if (mesh == 0) continue;
        const gpr flags = support::checked(routine, mesh, ModelMesh::size) + ModelMesh::flags;
        // ORed in, so the mesh keeps its other flags and a second pass over the same mesh changes
        // nothing.
        mips::sw(rdram, flags, mips::lw(rdram, flags) | ShotResourceData::drawn_mesh_flag);
    }
    const gpr sprite = support::call(rdram, ctx, func_8004CCD8, {mips::addr(ShotResourceData::sprite_name), 0});
    mips::sh(rdram, mips::addr(ShotGlobals::sprite_texture), mips::lo32(sprite) & 0xFFFF);
    support::call_address(rdram, ctx, effect_banks_routine, {});
    load_colour_table(rdram, ctx);
    // Entry s holds slot s, and flight_sound() pops from the top, so the highest slot goes out
    // first. The count stored next must match the number of entries written here.
    for (std::uint32_t s = 0; s < ShotGlobals::sound_slot_count; ++s) mips::sb(rdram, mips::addr(ShotGlobals::sound_free_stack + s), s);
    mips::sb(rdram, mips::addr(ShotGlobals::sound_free_count), ShotGlobals::sound_slot_count);
    support::call(rdram, ctx, func_80057F44, {});
    const gpr powers = support::call(rdram, ctx, func_800592AC, {mips::addr(ShotResourceData::power_table_name)});
    mips::sw(rdram, mips::addr(ShotGlobals::power_table), powers);
    mips::sb(rdram, mips::addr(ShotGlobals::check_rotor), 0);
    // Copied as a raw word, which keeps the float's bit pattern exactly.
    mips::sw(rdram, mips::addr(ShotGlobals::spare_float), mips::lw(rdram, mips::addr(ShotResourceData::spare_float)));
}
