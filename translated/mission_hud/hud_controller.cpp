// The mission HUD controller's task: its set-up of the nine sprites, the
// radar, the view-model quads and the HUD model; its end; the wipe's start;
// the pop-up's restart; and the label choice from the craft's weapon mode.
#include "mission_hud/hud_controller.h"
#include "mission_hud/mission_hud.h"

#include "assets/assets.h"
#include "assets/assets_shine.h"
#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_core.h"
#include "records/mission_hud.h"
#include "records/object_state_record.h"
#include "sdk/sdk_format.h"
#include "tasks/tasks.h"
#include "texture_files/texture_files.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;

namespace {

using B = HudBlock;
using C = HudConstants;
using G = HudGlobals;
using P = SpriteObject;

// The name the address checks report. The helpers below use it as well, so a bad address met in
// the set-up is reported under the task's handler.
constexpr const char* handler_name = "ovl0_func_800B1724";

float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
gpr fb(float v) { return support::float_gpr(v); }

// The set-up's frame: the callees' stack words, the name buffer, the word
// the radar's creation leaves its matrix in.
constexpr std::int32_t setup_frame = 0x88, setup_ra = 0x84;
// The name buffer runs from 0x20 to 0x70, below the matrix word at 0x78. All the names share it,
// so a picture has to be loaded before the next name is formed.
constexpr std::int32_t name_slot = 0x20, name_size = 0x50, matrix_slot = 0x78;

// Carries what the placing helpers need. The screen size must be filled in before screen() is
// used: with w and h at 0 it would give zero scales and positions.
struct SetUp {
    std::uint8_t* rdram;
    RegisterContext* ctx;
    gpr block;
    float w = 0.0f, h = 0.0f;

    gpr sprite(std::uint32_t i) const { return block + B::sprite(i); }
    // Writes the base colour kept in the block, not the sprite's own. The draw derives the
    // sprite's colour from it each frame, with the alpha scaled by the HUD's opacity.
    void colour(std::uint32_t i, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) const {
        const gpr c = block + B::base_colour(i);
        mips::sb(rdram, c + 0, r);
        mips::sb(rdram, c + 1, g);
        mips::sb(rdram, c + 2, b);
        mips::sb(rdram, c + 3, a);
    }
    void white(std::uint32_t i) const { colour(i, 255, 255, 255, 255); }
    // Adds to the flags already there, so an own_cells bit set earlier survives. This relies on
    // the word having been zeroed first.
    void flags(std::uint32_t i) const {
        const gpr s = sprite(i);
        mips::sw(rdram, s + P::flags, mips::lw(rdram, s + P::flags) | B::sprite_flags);
    }
    void place(std::uint32_t i, float x, float y, float scale_x, float scale_y) const {
        const gpr s = sprite(i);
        sf(rdram, s + P::x, x);
        sf(rdram, s + P::y, y);
        sf(rdram, s + P::scale_x, scale_x);
        sf(rdram, s + P::scale_y, scale_y);
    }
    // A sprite placed by the screen's ratios: sx = W / k[0], sy = H / k[4];
    // x = k[1] * sx, y = k[2] * sy; scales (sx, k[3] * sy), or with the
    // variant picture (k[3] * W * k[5], k[3]).
    void screen(std::uint32_t i, std::uint32_t k, bool variant) const {
        // With a screen 640 wide and a divisor of 320, sx is 2, and an x constant of 10 lands at
        // 20.
        const float sx = w / image(rdram, k), sy = h / image(rdram, k + 16);
        const float s = image(rdram, k + 12);
        // In the variant case the y scale is s alone, so the screen's height moves the sprite
        // without stretching it.
        if (variant)
            place(i, image(rdram, k + 4) * sx, image(rdram, k + 8) * sy, s * w * image(rdram, k + 20), s);
        else
            place(i, image(rdram, k + 4) * sx, image(rdram, k + 8) * sy, sx, s * sy);
    }
    // Stores the address of a cell inside the block, not a picture handle. The handle can
    // therefore be loaded after the sprite is set up, or replaced later, without touching the
    // sprite.
    void picture(std::uint32_t i, std::uint32_t field) const {
        mips::sw(rdram, sprite(i) + P::cells, block + field);
    }
    void one_picture(std::uint32_t i) const {
        mips::sh(rdram, sprite(i) + P::columns, 1);
        mips::sh(rdram, sprite(i) + P::rows, 1);
    }
    gpr name(const support::Frame& frame) const { return frame.slot(name_slot); }
    // The variant of the name in the buffer: 1 when the archive holds it.
    bool variant(const support::Frame& frame, gpr source) const {
        // A source of 0 works on the text already in the buffer, as the label and the number do
        // after their sprintf. Whatever the answer, the buffer then holds the name the caller
        // loads.
        const std::uint32_t digit = lo32(mips::lhu(rdram, addr(hires_copy_a)));
        return lo32(support::call(rdram, ctx, ovl0_func_800B5984, {name(frame), source, digit})) == 1;
    }
    // The callers keep the low 16 bits of the result as the picture's cell.
    std::uint32_t load_picture(gpr name) const {
        return lo32(support::call(rdram, ctx, func_8004CCD8, {name, 0, 0}));
    }
};

bool hires(std::uint8_t* rdram) {
    return (support::load(rdram, GameProgress::address + GameProgress::flags) & G::hires_mode) != 0;
}

// Message 1. Defaults come first, then each sprite with its picture, then the quads and the model,
// and the task is linked into the list near the end. The sections are not freely movable: some
// read block fields an earlier one wrote.
void set_up(std::uint8_t* rdram, RegisterContext* ctx, gpr task) {
    const support::Frame frame(rdram, ctx, setup_frame, setup_ra);
    const gpr block = support::call(rdram, ctx, func_800020C0, {B::size, 0});
    // Stored before the test, so that after a failed allocation the task holds 0 and the later
    // messages find no block to work on.
    mips::sw(rdram, task + GameTaskRecord::data, block);
    if (!support::allocated(handler_name, block, B::size)) {
        // With no room, the task's own handle goes to this call and nothing below runs, so the
        // task is not linked into the list either.
        support::call(rdram, ctx, func_80036144, {mips::lhu(rdram, task + GameTaskRecord::own)});
        return;
    }
    // The loaders write nothing for a file that is missing: its pictures
    // are then empty cells, never what the heap block held before.
    for (std::uint32_t a = B::set_pictures; a < B::sprites; a += 2) mips::sh(rdram, block + a, P::empty_cell);
    SetUp s{rdram, ctx, block};
    // Only the low 16 bits of the returned size count; the rest is masked off before the
    // conversion.
    s.w = mips::cvt_s_w(lo32(support::call(rdram, ctx, func_8005FE50, {})) & 0xFFFF);
    s.h = mips::cvt_s_w(lo32(support::call(rdram, ctx, func_8005FE60, {})) & 0xFFFF);
    const float w = s.w, h = s.h;
    for (std::uint32_t i = 0; i < B::sprite_count; ++i) {
        const gpr p = s.sprite(i);
        // Heap memory comes with old contents, and the flags are later changed by OR, so a
        // leftover bit would stay set for good.
        for (std::uint32_t f : {P::next, P::previous, P::offsets, P::flags}) mips::sw(rdram, p + f, 0);
        sf(rdram, p + P::depth, 0.0f);
        s.one_picture(i);
    }

    // The wipe.
    {
        const float sx = w / image(rdram, C::wipe_layout), sy = h / image(rdram, C::wipe_layout + 8);
        s.picture(B::wipe_sprite, B::wipe_picture);
        s.place(B::wipe_sprite, 0.0f, 0.0f, sx, image(rdram, C::wipe_layout + 4) * sy);
        s.white(B::wipe_sprite);
        // A plain store is enough here: the wipe needs no other flag. Its cell is loaded near the
        // end of the set-up.
        mips::sw(rdram, s.sprite(B::wipe_sprite) + P::flags, B::sprite_flags);
    }
    // The draw takes the wipe's colour from the first three of these bytes, so the wipe is black
    // unless they are changed afterwards.
    for (std::uint32_t i = 0; i < 4; ++i) mips::sb(rdram, addr(G::flash_colour + i), 0);
    // A level of 0 means no wipe is running; both the update and the draw test for a level above
    // 0.
    sf(rdram, block + B::wipe_level, 0.0f);
    sf(rdram, block + B::wipe_rate, 0.0f);

    // The set, stacked four high in the variant layout.
    {
        // The outcome picks the layout only. The load below uses the buffer in both cases.
        const bool found = s.variant(frame, addr(C::set_name));
        support::call(rdram, ctx, func_8004C6F0, {s.name(frame), 0, block + B::set_pictures, 0}, {0});
        s.picture(B::set_sprite, B::set_pictures);
        const gpr p = s.sprite(B::set_sprite);
        if (!found) {
            const float sx = w / image(rdram, C::set_plain_layout), sy = h / image(rdram, C::set_plain_layout + 12);
            s.place(B::set_sprite, image(rdram, C::set_plain_layout + 8) * sx, image(rdram, C::set_plain_layout + 16) * sy, sx, image(rdram, C::set_plain_layout + 4) * sy);
        } else {
            // The variant is four cells, each with its own offset. The plain picture keeps the
            // single row and the zero offsets pointer from the defaults.
            mips::sw(rdram, p + P::offsets, block + B::set_offsets);
            mips::sw(rdram, p + P::flags, mips::lw(rdram, p + P::flags) | P::own_cells);
            mips::sh(rdram, p + P::rows, B::set_rows);
            const float k = image(rdram, C::set_variant_layout + 12);
            s.place(B::set_sprite, image(rdram, C::set_variant_layout + 4) * w / image(rdram, C::set_variant_layout),
                    image(rdram, C::set_variant_layout + 8) * h / image(rdram, C::set_variant_layout + 16), k * w * image(rdram, C::set_variant_layout + 20), k);
        }
        // Each offset is an x and a y halfword. The rows sit at y = 0, one step, two steps and
        // three steps, all at x = 0. They are written in both layouts, though only the variant
        // points at them.
        for (std::uint32_t k = 0; k < B::set_rows; ++k) {
            mips::sh(rdram, block + B::set_offsets + 4 * k, 0);
            mips::sh(rdram, block + B::set_offsets + 4 * k + 2, B::set_row_step * k);
        }
        s.colour(B::set_sprite, 190, 5, 0, 255);
        s.flags(B::set_sprite);
    }

    // The fixed picture.
    {
        const float sx = w / image(rdram, C::marker_layout), sy = h / image(rdram, C::marker_layout + 12);
        s.picture(B::marker_sprite, B::marker_picture);
        s.place(B::marker_sprite, image(rdram, C::marker_layout + 4) * sx, image(rdram, C::marker_layout + 16) * sy, sx, image(rdram, C::marker_layout + 8) * sy);
        // In this mode only x is replaced; y and both scales stay as placed above.
        if (hires(rdram)) sf(rdram, s.sprite(B::marker_sprite) + P::x, w * image(rdram, C::marker_layout + 20) * image(rdram, C::marker_layout + 24));
        mips::sh(rdram, block + B::marker_picture, s.load_picture(addr(C::marker_name)));
        s.colour(B::marker_sprite, 31, 165, 12, 255);
        s.flags(B::marker_sprite);
    }

    // The radar, placed by its own matrix.
    {
        const gpr matrix_word = frame.slot(matrix_slot);
        // Cleared beforehand, so that a creation that leaves no matrix is seen as 0 below instead
        // of as old stack contents.
        mips::sw(rdram, matrix_word, 0);
        // The result can be 0. It is stored as it is, and the update, the draw and the end each
        // test it before use.
        mips::sw(rdram, block + B::radar, support::call(rdram, ctx, ovl0_func_800B5D80, {block + B::radar_node, matrix_word}));
        const gpr matrix = mips::lw(rdram, matrix_word);
        if (lo32(matrix) != 0) {
            const float k = image(rdram, C::radar_scale);
            // x and y share one factor read from RDRAM, while z has a constant of its own.
            support::call(rdram, ctx, func_800180F0, {matrix, fb(k), fb(k), fb(C::radar_scale_z)});
            support::call(rdram, ctx, func_80017E4C, {matrix, fb(C::radar_at[0]), fb(C::radar_at[1]), fb(C::radar_at[2])});
        }
    }

    // The gauge's picture by craft type: a name outside the table's reach stops.
    {
        const std::uint32_t t = lo32(support::call(rdram, ctx, func_80061370, {0}));
        // The type indexes a table of addresses, so type 2 reads the word at gauge_names + 8. The
        // check covers the entry itself; the text it points to is checked next.
        const gpr entry = support::checked(handler_name, mips::addu(addr(HudTables::gauge_names), 4 * t), 4);
        const gpr gauge_name = mips::lw(rdram, entry);
        // The length is not used. The walk is made for its check, so that a name running out of
        // RDRAM stops here, before it is copied into the buffer.
        translated::mission_hud::checked_text(rdram, handler_name, gauge_name);
        const bool found = s.variant(frame, gauge_name);
        mips::sh(rdram, block + B::gauge_picture, s.load_picture(s.name(frame)));
        s.picture(B::gauge_sprite, B::gauge_picture);
        s.screen(B::gauge_sprite, C::gauge_layout, found);
        s.white(B::gauge_sprite);
        s.flags(B::gauge_sprite);
        // Both gauge sprites point at the same cell. They differ in place, scale and colour, and
        // one load serves them both.
        s.picture(B::gauge_back_sprite, B::gauge_picture);
        // screen() does not fit here: its plain layout scales x by sx alone, while this one uses k
        // * sx.
        const float sx = w / image(rdram, C::gauge_back_layout), sy = h / image(rdram, C::gauge_back_layout + 16);
        const float k = image(rdram, C::gauge_back_layout + 12);
        if (found)
            s.place(B::gauge_back_sprite, image(rdram, C::gauge_back_layout + 4) * sx, image(rdram, C::gauge_back_layout + 8) * sy, k * w * image(rdram, C::gauge_back_layout + 20), k);
        else
            s.place(B::gauge_back_sprite, image(rdram, C::gauge_back_layout + 4) * sx, image(rdram, C::gauge_back_layout + 8) * sy, k * sx, k * sy);
        s.white(B::gauge_back_sprite);
        s.flags(B::gauge_back_sprite);
    }

    // The digits, the pop-up and the counter.
    {
        // The digits come as a numbered series, and the outcome also decides which of two counts
        // is passed to the loader.
        const bool found = s.variant(frame, addr(C::digits_name));
        support::call(rdram, ctx, func_8004C9D8,
                      {s.name(frame), addr(C::digits_format), found ? C::digits_many : C::digits_few, block + B::digits},
                      {C::digits_limit, 0});
        // Shows the first digit until a restart points the sprite at the digit for the tries left.
        s.picture(B::popup_sprite, B::digits);
        s.screen(B::popup_sprite, C::popup_layout, found);
        // The alpha of 100 lasts until the first update, which writes the fade's own alpha over
        // it.
        s.colour(B::popup_sprite, 255, 255, 255, 100);
        s.flags(B::popup_sprite);

        const gpr p = s.sprite(B::counter_sprite);
        // The counter does not point at the digit cells. It has two cells of its own, which the
        // update fills each frame with the tens and the ones.
        s.picture(B::counter_sprite, B::counter_digits);
        mips::sw(rdram, p + P::offsets, block + B::counter_offsets);
        mips::sw(rdram, p + P::flags, mips::lw(rdram, p + P::flags) | P::own_cells);
        // The counter's floats: W's divisor, x, the scale, H's divisor, the
        // variant's factor; its y a fixed row.
        const float sx = w / image(rdram, C::counter_layout), sy = h / image(rdram, C::counter_layout + 12);
        const float k = image(rdram, C::counter_layout + 8);
        // The fixed row is 80 for the variant and 81 for the plain picture, scaled by sy alone.
        // With H twice its divisor they become 160 and 162.
        const float y = mips::cvt_s_w(found ? 80 : 81) * sy;
        if (found)
            s.place(B::counter_sprite, image(rdram, C::counter_layout + 4) * sx, y, k * w * image(rdram, C::counter_layout + 16), k);
        else
            s.place(B::counter_sprite, image(rdram, C::counter_layout + 4) * sx, y, sx, k * sy);
        s.white(B::counter_sprite);
        // The first digit sits at (0, 0) and the second one digit step to its right.
        mips::sh(rdram, block + B::counter_offsets + 0, 0);
        mips::sh(rdram, block + B::counter_offsets + 2, 0);
        mips::sh(rdram, block + B::counter_offsets + 4, B::counter_digit_step);
        mips::sh(rdram, block + B::counter_offsets + 6, 0);
        s.flags(B::counter_sprite);
    }

    // Writes label_index and colour_index into the block, so it has to run before the next section
    // reads them.
    support::call(rdram, ctx, ovl0_func_800B1464, {block});

    // The two labels from formatted names.
    {
        const std::uint32_t label = lo32(mips::lbu(rdram, block + B::label_index));
        const std::uint32_t colour = lo32(mips::lbu(rdram, block + B::colour_index));
        // The routine above gives labels 0 to 3, and colours 0 to 2.
        const gpr entry = support::checked(handler_name, addr(HudTables::label_names + 4 * label), 4);
        const gpr label_name = mips::lw(rdram, entry);
        translated::mission_hud::checked_text(rdram, handler_name, label_name);
        support::call(rdram, ctx, sprintf_vantor, {s.name(frame), addr(C::label_format), label_name});
        // The answer also settles which name is in the buffer, so this comes after the sprintf and
        // before the load.
        bool found = s.variant(frame, 0);
        s.picture(B::label_sprite, B::label_picture);
        s.screen(B::label_sprite, C::label_layout, found);
        mips::sh(rdram, block + B::label_picture, s.load_picture(s.name(frame)));
        s.flags(B::label_sprite);
        const gpr lc = support::checked(handler_name, addr(HudTables::label_colours + 4 * colour), 4);
        // Four bytes are copied, so the table supplies the alpha as well as the colour.
        for (std::uint32_t b = 0; b < 4; ++b) mips::sb(rdram, block + B::base_colour(B::label_sprite) + b, mips::lbu(rdram, lc + b));

        // Forms the digit as a character: colour 0 gives '1' and colour 2 gives '3'.
        support::call(rdram, ctx, sprintf_vantor, {s.name(frame), addr(C::number_format), '1' + colour});
        found = s.variant(frame, 0);
        s.picture(B::number_sprite, B::number_picture);
        s.screen(B::number_sprite, C::number_layout, found);
        mips::sh(rdram, block + B::number_picture, s.load_picture(s.name(frame)));
        s.flags(B::number_sprite);
        const gpr nc = support::checked(handler_name, addr(HudTables::number_colours + 4 * colour), 4);
        for (std::uint32_t b = 0; b < 4; ++b) mips::sb(rdram, block + B::base_colour(B::number_sprite) + b, mips::lbu(rdram, nc + b));
    }

    mips::sh(rdram, block + B::popup_counter, 0);
    sf(rdram, block + B::pulse_phase, 0.0f);
    mips::sw(rdram, block + B::word_244, mips::lw(rdram, addr(C::word_244)));

    // The quads, only when every part is there: a missing later part is
    // taken like a missing first one, never binding a quad to entry 0.
    {
        gpr parts[B::quad_count];
        bool all = true;
        // The search stops at the first part not found, leaving the later entries of parts unset.
        // They may be read only when all is true.
        for (std::uint32_t k = 0; k < B::quad_count && all; ++k) {
            parts[k] = support::call(rdram, ctx, ovl0_func_800B8B04, {addr(C::part_names[k])});
            all = lo32(parts[k]) != 0;
        }
        if (all)
            for (std::uint32_t k = 0; k < B::quad_count; ++k)
                support::call(rdram, ctx, ovl0_func_800B1540, {block + B::quad(C::part_quads[k]), parts[k], 1});
        // The draw feeds pictures to the quads only while this is 1, so unbound quads are never
        // written.
        mips::sb(rdram, block + B::quads_bound, all ? 1 : 0);
    }

    // The HUD model.
    {
        // The file is loaded first, because the instance is then asked for by the model's name.
        support::call(rdram, ctx, func_8004DCEC, {addr(C::model_file), 0, 0, 0});
        const gpr instance = support::call(rdram, ctx, func_8004E714, {addr(C::model_name)});
        mips::sw(rdram, block + B::model_instance, instance);
        // A model whose file is missing is no model: its part is none
        // rather than a name search through address 0.
        gpr part = 0;
        if (lo32(instance) != 0) {
            support::call(rdram, ctx, func_80050DC0, {instance, 0, C::model_set, C::model_clear});
            // This second change comes after the general one, so where the two touch the same bits
            // this mode's values win.
            if (hires(rdram)) support::call(rdram, ctx, func_80050DC0, {instance, 0, C::hires_set, C::hires_clear});
            part = support::call(rdram, ctx, func_80050D5C, {instance, addr(C::model_part)});
        }
        mips::sw(rdram, block + B::model_part, part);
        mips::sb(rdram, block + B::menu_state, B::menu_closed);
    }

    // These two cells are the ones the draw switches the wipe sprite between.
    mips::sh(rdram, block + B::bar_picture, s.load_picture(addr(C::bar_name)));
    mips::sh(rdram, block + B::wipe_picture, s.load_picture(addr(C::wipe_name)));
    // The opacity lives outside the block, so it is reset here; the update then moves it from this
    // start. The float is copied as a word, bits unchanged.
    mips::sw(rdram, addr(MissionFrame::hud_opacity), mips::lw(rdram, addr(C::opacity_start)));
    support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, addr(ObjectListHeads::at(G::task_list))), task});
    mips::sw(rdram, block + B::player_index, 0);
}

// Message 2. The model is 0 when its file was missing and the radar when the heap had no room, so
// each is tested before it is handed on.
void end(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    const gpr instance = mips::lw(rdram, block + B::model_instance), radar = mips::lw(rdram, block + B::radar);
    if (lo32(instance) != 0) support::call(rdram, ctx, func_8004F000, {instance});
    if (lo32(radar) != 0) support::call(rdram, ctx, func_8000227C, {radar});
}

// The argument is the address of the rate. The level falls by the rate each second: from a level
// of 1, a rate of 2 takes half a second.
void start_wipe(std::uint8_t* rdram, RegisterContext* ctx, gpr block, gpr argument) {
    sf(rdram, block + B::wipe_level, image(rdram, C::wipe_start));
    mips::sw(rdram, block + B::wipe_rate, mips::lw(rdram, support::checked(handler_name, argument, 4)));
    // Only the lowest bit of the result is kept, so the field is 0 or 1.
    mips::sb(rdram, block + B::random_bit, lo32(support::call(rdram, ctx, func_80003B60, {})) & 1);
}

// Puts the counter back to 0, which also revives a pop-up that had stopped, and clears the pulse
// and the hit flash.
void restart(std::uint8_t* rdram, gpr block) {
    mips::sh(rdram, block + B::popup_counter, 0);
    sf(rdram, block + B::pulse_phase, 0.0f);
    sf(rdram, block + B::flash_timer, 0.0f);
    // The gauge flashes when the last ratio is above the new one. A last ratio of 0 keeps the
    // first update after a restart from passing for a hit.
    sf(rdram, block + B::last_ratio, 0.0f);
    // The tries left fall by one after every failed mission without a
    // floor: kept inside the ten digits rather than pointing past them.
    std::int32_t n = std::int32_t(lo32(mips::lb(rdram, addr(GamePlayState::address + GamePlayState::tries_left))));
    // The byte is read with its sign: 0xFF is -1 and shows digit 0, while 12 shows digit 9.
    if (n < 0) n = 0;
    if (n > std::int32_t(B::digit_count) - 1) n = std::int32_t(B::digit_count) - 1;
    mips::sw(rdram, block + B::sprite(B::popup_sprite) + P::cells, block + B::digit(std::uint32_t(n)));
}

}  // namespace

namespace translated::mission_hud {

// Checks the task record, then the whole block, so the callers can use the block's fields without
// further checks. A block of 0 is a normal answer, not a stop.
gpr hud_block_of(std::uint8_t* rdram, const char* routine, gpr task) {
    const gpr block = mips::lw(rdram, support::checked(routine, task, GameTaskRecord::size) + GameTaskRecord::data);
    return lo32(block) == 0 ? 0 : support::checked(routine, block, HudBlock::size);
}

}  // namespace translated::mission_hud

void ovl0_func_800B1724(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B1724");
    const gpr task = ctx->r[mips::a0];
    // Only the low half of the register is the message number.
    const std::uint32_t message = lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    // The set-up goes its own way because the task has no block yet.
    if (message == 1) {
        support::checked(handler_name, task, GameTaskRecord::size);
        set_up(rdram, ctx, task);
    } else if (message == 2 || message == 3 || message == 4 || message == G::message_wipe || message == G::message_restart) {
        const gpr block = translated::mission_hud::hud_block_of(rdram, handler_name, task);
        // Without a block the message is dropped quietly, and the handler still answers 1.
        if (block != 0) {
            if (message == 2) end(rdram, ctx, block);
            if (message == 3) translated::mission_hud::hud_update(rdram, ctx, block, argument);
            if (message == 4) translated::mission_hud::hud_draw(rdram, ctx, block, argument);
            if (message == G::message_wipe) start_wipe(rdram, ctx, block, argument);
            if (message == G::message_restart) restart(rdram, block);
        }
    }
    ctx->r[mips::v0] = 1;
}

// Turns the weapon mode and the unlock flags into a label and a colour, both stored as bytes in
// the block. It draws nothing itself: the set-up reads the two bytes afterwards to choose names
// and colours.
void ovl0_func_800B1464(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B1464");
    const gpr block = support::checked("ovl0_func_800B1464", ctx->r[mips::a0], HudBlock::size);
    const std::uint32_t mode = lo32(mips::lbu(rdram, addr(GamePlayState::address + GamePlayState::weapon_mode)));
    const std::uint32_t o = lo32(support::load(rdram, ProgressRecord::address + ProgressRecord::unlock_flag_word));
    // Gives bit n as 0 or 1, which serves directly as the colour. Mode 4 with bit 15 set gives
    // label 3 and colour 1.
    auto bit = [o](std::uint32_t n) { return (o >> n) & 1; };
    std::uint32_t label = 0, colour = 0;
    switch (mode) {
    case 2: colour = bit(10); break;
    case 3: colour = 2; break;
    case 4: label = 3; colour = bit(15); break;
    // Bit 12 wins over bit 13: both set give 1, bit 13 alone gives 2, neither gives 0.
    case 5: label = 2; colour = bit(12) != 0 ? 1 : bit(13) != 0 ? 2 : 0; break;
    case 6: break;
    case 7: label = 1; colour = bit(14); break;
    case 8: label = 2; colour = 2; break;
    case 9: label = 1; colour = 2; break;
    // Modes without a case, such as 0 and 1, keep label 0 and colour 0, the same as mode 6.
    default: break;
    }
    mips::sb(rdram, block + B::label_index, label);
    mips::sb(rdram, block + B::colour_index, colour);
}
