// The loading of a mission's or a cutscene's level, in the order the rest
// of the engine relies on: the tile pool, the terrain map, the level file,
// the environment texture, the surface plane, the view settings and the
// edge fitting; and the release that gives the level's memory back.
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/sky.h"
#include "records/terrain.h"
#include "sdk/sdk_format.h"
#include "terrain/terrain.h"
#include "texture_files/texture_files.h"

using namespace translated::records;
using translated::support::call;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

// The frame: the environment texture's name at sp+24, ra at sp+68.
constexpr std::int32_t frame_size = 72;
constexpr std::int32_t name_slot = 24;
constexpr std::int32_t ra_slot = 68;

void copy_word(std::uint8_t* rdram, std::uint32_t to, std::uint32_t from) {
    mips::sw(rdram, addr(to), mips::lw(rdram, addr(from)));
}

void free_word(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t word) {
    call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(word))});
}

}  // namespace

[[gnu::noinline]] void func_8003C758(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003C758");
    constexpr const char* routine = "func_8003C758";
    const gpr n = ctx->r[mips::a0];
    const translated::support::Frame frame(rdram, ctx, frame_size, ra_slot);
    mips::sh(rdram, addr(TerrainData::tile_count), n);

    const std::int32_t m = static_cast<std::int32_t>(lo32(mips::lw(rdram, addr(mission_number))));
    const std::uint32_t digit = static_cast<std::uint32_t>(m) +
                                (m < 10 ? LevelSequenceData::digit_base : LevelSequenceData::letter_base);
    call(rdram, ctx, sprintf_vantor, {addr(level_name), addr(LevelSequenceData::name_format), digit});
    mips::sw(rdram, addr(TerrainFile::loaded), 0);

    const bool mission10 = m == static_cast<std::int32_t>(LevelData::mission10);
    if (!mission10) {
        call(rdram, ctx, func_8003F220, {n});
        const std::uint32_t size = lo32(n) * TerrainView::work_entry_size;
        const gpr work = call(rdram, ctx, func_800020C0, {size, 0});
        mips::sw(rdram, addr(TerrainView::work_entries), work);
        translated::support::allocated(routine, work, size);
    }
    call(rdram, ctx, func_8003B144, {0, addr(level_name), addr(level_name)});
    call(rdram, ctx, func_8003DB14, {addr(level_name)});

    const gpr name = frame.slot(name_slot);
    call(rdram, ctx, sprintf_vantor, {name, addr(LevelSequenceData::texture_name_format), addr(level_name)});
    call(rdram, ctx, func_8004BBF8, {name});

    // A map the heap could not hold has no descriptors to count.
    const gpr file = mips::lw(rdram, addr(TerrainFile::loaded));
    const gpr descriptors = file == 0 ? 0 : mips::lhu(rdram, file + TerrainFile::descriptor_count);
    call(rdram, ctx, func_8003CB60, {addr(TerrainMap::address), descriptors});

    copy_word(rdram, TerrainView::near_fraction,
              m == static_cast<std::int32_t>(LevelSequenceData::mission2) ? LevelSequenceData::mission2_near_fraction
                                                                          : LevelSequenceData::near_fraction);
    copy_word(rdram, TerrainView::level_setting, LevelSequenceData::level_setting);

    call(rdram, ctx, func_8005FFE8, {addr(level_colour)});
    call(rdram, ctx, func_80012998,
         {mips::lbu(rdram, addr(level_colour)), mips::lbu(rdram, addr(level_colour + 1)),
          mips::lbu(rdram, addr(level_colour + 2))});
    call(rdram, ctx, func_80012988, {1});

    const bool mission12 = m == static_cast<std::int32_t>(LevelSequenceData::mission12);
    copy_word(rdram, TerrainView::distance_upper, LevelSequenceData::distance_upper);
    copy_word(rdram, TerrainView::distance_lower, LevelSequenceData::distance_lower);
    copy_word(rdram, TerrainView::distance, LevelSequenceData::distance_upper);
    copy_word(rdram, TerrainView::altitude_upper,
              mission12 ? LevelSequenceData::mission12_altitude_upper : LevelSequenceData::altitude_upper);
    copy_word(rdram, TerrainView::altitude_lower,
              mission12 ? LevelSequenceData::mission12_altitude_lower : LevelSequenceData::altitude_lower);
    copy_word(rdram, TerrainView::range_setting, LevelSequenceData::range_setting);

    if (mips::lbu(rdram, addr(game_cutscene_active)) == 0 && m != static_cast<std::int32_t>(LevelSequenceData::mission17)) {
        call(rdram, ctx, func_8003BF74, {});
    }
    mips::sw(rdram, addr(video_option_flags_b), 0);
    mips::sw(rdram, addr(video_option_flags_a), 0);
}

[[gnu::noinline]] void func_8003CA98(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003CA98");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    if (mips::lw(rdram, addr(TerrainFile::loaded)) != 0) {
        free_word(rdram, ctx, TerrainMap::at(TerrainMap::chain_heads));
        free_word(rdram, ctx, TerrainMap::at(TerrainMap::texture_refs));
        free_word(rdram, ctx, TerrainFile::loaded);
        mips::sw(rdram, addr(TerrainFile::loaded), 0);
    }
    if (lo32(mips::lw(rdram, addr(mission_number))) != LevelData::mission10) {
        call(rdram, ctx, func_80040980, {});
        call(rdram, ctx, func_8004092C, {});
        free_word(rdram, ctx, TerrainView::work_entries);
        mips::sw(rdram, addr(TerrainView::work_entries), 0);
    }
    // The terrain map loader makes the link table in every mission, mission
    // 10 included, so it is given back in every mission; the word is
    // cleared so that a second release frees nothing twice.
    free_word(rdram, ctx, GridLinkTable::nodes);
    mips::sw(rdram, addr(GridLinkTable::nodes), 0);
    // The surface set-up gives a level whose tiles cross its plane two
    // blocks for the crossing cells, and nothing else gives them back: they
    // go with the level. Cleared, since a level without crossing cells
    // allocates none and leaves the words as they are.
    for (std::uint32_t b = 0; b < 2; ++b) {
        free_word(rdram, ctx, SurfaceGlobals::blocks + 4 * b);
        mips::sw(rdram, addr(SurfaceGlobals::blocks + 4 * b), 0);
    }
}

[[gnu::noinline]] void func_8003CB3C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003CB3C");
    translated::support::store_float(rdram, addr(TerrainView::range_setting), mips::fpr_s(ctx, 12));
}

[[gnu::noinline]] void func_8003CB48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003CB48");
    translated::support::store_float(rdram, addr(TerrainView::distance_upper), mips::fpr_s(ctx, 12));
    translated::support::store_float(rdram, addr(TerrainView::distance_lower), mips::fpr_s(ctx, 14));
}
