// The cutscene's machine before its data is loaded: a letterboxed display
// with this cutscene's memory sizes, the archive, the overlay's heap arena,
// the task system, sound and strings, the state's view fields; then the
// scene it is staged in and what single cutscenes add to it.
#include <cstdint>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "display_list/display_list.h"
#include "effects/effects.h"
#include "ground_sprites/ground_sprites.h"
#include "level/level.h"
#include "main_loop/main_loop.h"
#include "memory_plan/memory_plan.h"
#include "menu_support/menu_support.h"
#include "records/boot_config.h"
#include "records/cutscene.h"
#include "records/game_progress.h"
#include "records/math_records.h"
#include "records/mission_core.h"
#include "records/sky.h"
#include "records/terrain.h"
#include "sdk/sdk_routines.h"
#include "shots/shots.h"
#include "speech_queue/speech_queue.h"
#include "system/system_files.h"
#include "tasks/tasks.h"
#include "terrain/terrain.h"
#include "text/text.h"
#include "texture_files/texture_files.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using G = CutsceneAddresses;
using B = BootConfig;
using M = CutsceneMemory;
using L = CutsceneLater;

constexpr std::uint32_t wide_width = 400, narrow_width = 320;
// Each height and its border make the same frame of 480 lines: 448 + 2 * 16 and 340 + 2 * 70.
// Change one and its partner has to follow.
constexpr std::uint32_t opening_height = 448, other_height = 340;
constexpr std::uint32_t opening_border = 16, other_border = 70;
constexpr std::uint32_t colour_depth = 16, frame_interval = 2;
constexpr std::uint32_t audio_values[3] = {16, 14, 7};
// Extra amounts used only when the expanded memory flag is set. The two for the sizes are added to
// the cutscene's own figures, the audio one is a bit joined to its word, and the graphics one
// replaces the value.
constexpr std::uint32_t expanded_audio = 0x40000, expanded_c_e = 0x20000, expanded_d = 0x80000, expanded_graphics = 2048;
constexpr std::uint32_t tall_frame = 241, tall_frame_flags = 64;
// The offset is -4 held as an unsigned word, 0xFFFFFFFC; it is sign-extended when it is passed on.
constexpr std::uint32_t string_slots = 0, string_offset = static_cast<std::uint32_t>(-4);
constexpr std::uint32_t scene_task_flags = 4, scene_task_priority = 100;
constexpr std::uint32_t ending_picture_tile[2] = {64, 32};
// The first three fields go to the picture maker and the priority goes to the draw list. An
// entry's index also selects its file name and its place in the stored picture words, so the three
// orders must agree.
struct OpeningPicture {
    std::uint32_t tile_width, tile_height, flag, priority;
};
constexpr OpeningPicture opening_pictures[3] = {{64, 64, 0, 20}, {64, 32, 0, 22}, {128, 32, 1, 20}};
constexpr std::uint32_t picture_priority = 20;

// Writes one value to all three colour bytes, so the result is always a grey: 0 is black and 255
// is white.
void set_colour(std::uint8_t* rdram, std::uint32_t value) {
    for (std::uint32_t i = 0; i < 3; ++i) mips::sb(rdram, addr(level_colour + i), value);
}

// Copies the word's bits without treating them as a float, so any bit pattern arrives unchanged.
void copy_float(std::uint8_t* rdram, std::uint32_t to, std::uint32_t from) {
    mips::store_u32(rdram, addr(to), mips::load_u32(rdram, addr(from)));
}

// Finds the picture's sprite and adds it to the picture list with the given priority. The list is
// made at the end of ovl2_func_8009AA8C, so that routine has to have run.
void show_picture(std::uint8_t* rdram, RegisterContext* ctx, gpr picture, std::uint32_t priority) {
    const gpr sprite = support::call_address(rdram, ctx, L::picture_sprite, {picture});
    support::call(rdram, ctx, func_80058CC0, {mips::lw(rdram, addr(G::picture_list)), sprite, priority});
}

}  // namespace

// Takes the state in a0, the id in a1 and the mode in a2. It fills the boot display record, hands
// it over, starts the systems the cutscene uses and ends with the two draw lists. The caller must
// have settled the resolution bit beforehand.
[[gnu::noinline]] void ovl2_func_8009AA8C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009AA8C");
    const char* routine = "ovl2_func_8009AA8C";
    const gpr state = ctx->r[mips::a0];
    const std::uint32_t id = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const std::uint32_t mode = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    const support::Frame frame(rdram, ctx, 32, 28);
    // The arguments are destination, source and size. The record is saved before the writes below
    // replace its fields, or the old display could not be given back.
    support::call(rdram, ctx, func_80013944, {addr(G::display_save), addr(B::address), G::display_size});

    const bool opening = id == cutscene_opening;
    const std::uint32_t width =
        (mips::load_u32(rdram, addr(GameProgress::address + GameProgress::flags)) & progress_hires) != 0 ? wide_width : narrow_width;
    const std::uint32_t height = opening ? opening_height : other_height;
    const std::uint32_t border = opening ? opening_border : other_border;
    mips::sh(rdram, addr(G::picture_width), width);
    mips::sh(rdram, addr(G::picture_height), height);
    mips::sh(rdram, addr(G::border_height), border);
    // Comes to 480 for both kinds of cutscene. The opening's driver scales its pictures by this
    // height and not by the picture height.
    mips::sh(rdram, addr(G::frame_height), 2 * border + height);

    const gpr r = addr(B::address);
    // The memory record is chosen by mode and id together, so the same cutscene can have other
    // sizes before and after a mission. It is checked before any field is read.
    const gpr m = support::checked(routine, addr(M::at(mode, id)), M::size);
    const bool expanded = mips::lbu(rdram, addr(expanded_memory_flag)) != 0;
    // Sizes are stored as halfwords counted in units of M::unit. A stored 10 means 10 units, and
    // with expanded memory the extra bytes are added on top.
    const auto sized = [&](std::uint32_t field, std::uint32_t extra) {
        return mips::lo32(mips::lhu(rdram, m + field)) * M::unit + (expanded ? extra : 0);
    };
    mips::sh(rdram, r + B::width, width);
    mips::sh(rdram, r + B::height, height);
    mips::sh(rdram, r + B::bits_per_pixel, colour_depth);
    mips::sb(rdram, r + B::frame_interval, frame_interval);
    mips::sw(rdram, r + B::audio_settings, cutscene_audio_rate);
    mips::sb(rdram, r + B::audio_channels, audio_values[0]);
    mips::sb(rdram, r + B::audio_arg2, audio_values[1]);
    mips::sb(rdram, r + B::audio_arg3, audio_values[2]);
    // Joined with OR and not added, so a bit that is already set from an earlier run does not
    // change the size again.
    if (expanded) mips::store_u32(rdram, r + B::audio_arg5, mips::load_u32(rdram, r + B::audio_arg5) | expanded_audio);
    mips::sw(rdram, r + B::size_c, sized(M::size_c, expanded_c_e));
    mips::sw(rdram, r + B::size_e, sized(M::size_e, expanded_c_e));
    mips::sw(rdram, r + B::size_d, sized(M::size_d, expanded_d));
    // Without expanded memory this field keeps the value it had, while the second one is taken
    // from the cutscene's record.
    if (expanded) mips::sh(rdram, r + B::graphics_half_a, expanded_graphics);
    mips::sh(rdram, r + B::graphics_half_b, expanded ? expanded_graphics : mips::lhu(rdram, m + M::graphics_half));
    mips::sh(rdram, r + B::top_margin, border);
    mips::sh(rdram, r + B::bottom_margin, border);
    // With a frame of 480 lines the test against 241 holds for every cutscene set up here, so the
    // flags become 64.
    mips::sw(rdram, r + B::flags, 2 * border + height >= tall_frame ? tall_frame_flags : 0);
    // Gets the addresses of three parts of the record just filled, so all fields must be written
    // before this call.
    support::call(rdram, ctx, func_80001AC8, {r + B::display_mode, r + B::buffers, r + B::audio});

    mips::sw(rdram, addr(game_mission_file), support::call(rdram, ctx, func_80004F24, {addr(G::archive_name)}));
    support::call(rdram, ctx, func_80035290, {cutscene_heap_arena});
    support::call(rdram, ctx, func_80035930, {});
    support::call(rdram, ctx, func_80037124, {});
    support::call(rdram, ctx, func_80053E30, {});
    support::call(rdram, ctx, func_8005AE00, {});
    support::call(rdram, ctx, func_8004D080, {addr(G::string_table_name)});
    support::call(rdram, ctx, func_8004D230, {});
    support::call(rdram, ctx, func_8004DA40, {string_slots, mips::sx32(string_offset)});

    // The state lies on the player's stack and still holds whatever was there, so the three view
    // fields are set to 0 explicitly.
    support::checked(routine, state, CutscenePlayerState::size);
    for (std::int32_t field : {view_record::lights, view_record::selector1_objects, view_record::selector0_objects})
        mips::sw(rdram, state + field, 0);
    const std::uint32_t w = mips::lo32(mips::lhu(rdram, addr(G::picture_width)));
    const std::uint32_t h = mips::lo32(mips::lhu(rdram, addr(G::picture_height)));
    mips::sw(rdram, state + view_record::aspect_numerator, w);
    mips::sw(rdram, state + view_record::aspect_denominator, h);
    // The centre is half the picture without its borders: 400 by 340 gives 200 and 170.
    mips::sw(rdram, state + view_record::centre_x, w >> 1);
    mips::sw(rdram, state + view_record::centre_y, h >> 1);
    // The three values lie in consecutive words at view_values, so the order of this array has to
    // match the order of the data.
    const std::int32_t view_fields[3] = {view_record::field_of_view, view_record::near_limit, view_record::far_limit};
    for (std::uint32_t i = 0; i < 3; ++i)
        mips::store_u32(rdram, state + view_fields[i], mips::load_u32(rdram, addr(G::view_values + 4 * i)));

    support::call(rdram, ctx, func_80012A50, {cutscene_render_state});
    // Two separate lists of equal room: the player runs its fade on the first, and the pictures of
    // the ending and the opening go into the second.
    mips::sw(rdram, addr(G::fade_list), support::call(rdram, ctx, func_80058FEC, {G::draw_list_room}));
    mips::sw(rdram, addr(G::picture_list), support::call(rdram, ctx, func_80058FEC, {G::draw_list_room}));
}

// Lays down common values first, then lets the switch change them for single cutscenes, then
// finishes with calls that run for every id. Variant, volumes and picture list must be in place
// beforehand.
[[gnu::noinline]] void ovl2_func_80097CB4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_80097CB4");
    const char* routine = "ovl2_func_80097CB4";
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const support::Frame frame(rdram, ctx, 32, 28);
    support::call(rdram, ctx, func_8004DBE0, {});
    // Defaults for all cutscenes. Two cases below overwrite one or both of them, so these copies
    // have to stay ahead of the switch.
    copy_float(rdram, TerrainView::near_fraction, G::near_fraction);
    copy_float(rdram, TerrainView::level_setting, G::level_setting);
    support::call(rdram, ctx, func_80012988, {1});
    // The table has one halfword for each id, so cutscene 19 reads its scene number at byte offset
    // 38.
    const gpr scene = support::checked(routine, addr(G::scene_table + 2 * id), 2);
    support::call(rdram, ctx, func_8003C758, {mips::lhu(rdram, scene)});
    // Registers 12 and 14 are the first two float arguments. For the opening, its driver calls the
    // same routine again during its camera window.
    mips::set_fpr_s(ctx, 12, support::image_float(rdram, G::distance_upper));
    mips::set_fpr_s(ctx, 14, support::image_float(rdram, G::distance_lower));
    func_8003CB48(rdram, ctx);
    support::call_float(rdram, ctx, func_8003CB3C, support::image_float(rdram, G::range_setting));
    mips::sh(rdram, addr(MissionFrame::view_task),
             support::call(rdram, ctx, func_800373BC, {addr(TerrainPassData::task_handler), 0, scene_task_flags, scene_task_priority}));

    // Kind-6 effects build the colour tables when they find these 0: a
    // table a previous cutscene built lies in its freed arena.
    for (std::uint32_t t = 0; t < CutsceneSpawnData::colour_table_count; ++t)
        mips::sw(rdram, addr(CutsceneSpawnData::colour_tables + 4 * t), 0);
    switch (id) {
    case cutscene_with_near_fraction:
        copy_float(rdram, TerrainView::near_fraction, G::near_fraction_2);
        break;
    case cutscene_ending:
        // Outside the special mode this cutscene keeps the common scene: no black colour and no
        // picture.
        if (mips::lbu(rdram, addr(game_cutscene_variant)) == 0) break;
        set_colour(rdram, 0);
        mips::sw(rdram, addr(G::ending_picture),
                 support::call_address(rdram, ctx, L::picture,
                                       {addr(G::ending_picture_name), ending_picture_tile[0], ending_picture_tile[1], 0}));
        show_picture(rdram, ctx, mips::lw(rdram, addr(G::ending_picture)), picture_priority);
        support::call(rdram, ctx, ovl2_func_8009D554, {});
        break;
    case cutscene_with_two_assets:
        for (std::uint32_t name : G::extra_assets_6) support::call(rdram, ctx, func_8004DCEC, {addr(name), 0, 1, 0});
        break;
    case cutscene_with_one_asset:
        support::call(rdram, ctx, func_8004DCEC, {addr(G::extra_asset_15), 0, 0, 0});
        break;
    case cutscene_opening:
        // Replaces the range set for all cutscenes above.
        support::call_float(rdram, ctx, func_8003CB3C, support::image_float(rdram, G::opening_range));
        // White is the starting point of the opening; its driver takes the colour over once its
        // grey window begins.
        set_colour(rdram, 255);
        // The pictures are all made and stored before any is shown. The driver later fetches them
        // by index from these same words.
        for (std::uint32_t i = 0; i < 3; ++i) {
            const OpeningPicture& p = opening_pictures[i];
            mips::sw(rdram, addr(G::opening_pictures + 4 * i),
                     support::call_address(rdram, ctx, L::picture,
                                           {addr(G::opening_picture_names[i]), p.tile_width, p.tile_height, p.flag}));
        }
        // Added in index order with their priorities 20, 22 and 20; pictures 0 and 2 share one.
        for (std::uint32_t i = 0; i < 3; ++i)
            show_picture(rdram, ctx, mips::lw(rdram, addr(G::opening_pictures + 4 * i)), opening_pictures[i].priority);
        copy_float(rdram, TerrainView::near_fraction, G::opening_near_fraction);
        copy_float(rdram, TerrainView::level_setting, G::opening_level_setting);
        break;
    default:
        break;
    }

    // Every case breaks out to this point, so these calls run for all ids, including those without
    // a case of their own.
    support::call(rdram, ctx, func_8005604C, {});
    support::call(rdram, ctx, func_8004C218, {cutscene_texture_slots});
    support::call(rdram, ctx, func_800610F8, {});
    support::call(rdram, ctx, func_800376E0, {});
    // Passes the third volume byte. In special mode and in free viewing the player has already
    // raised it to full, so the call gets that value and not the caller's own setting.
    support::call(rdram, ctx, func_8005B4E0, {0, mips::lbu(rdram, addr(GameProgress::address + GameProgress::volumes + 2))});
}
