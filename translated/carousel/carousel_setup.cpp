// The carousel scene's set-up: its globals and speech state, the entry to
// preselect, the view, the element table and its models, placements and
// animation paths, the camera paths and points of the scene's layout, the
// sounds, the first frame, the entries' picture quads and the text pages.
// The layout and the models are game data: an entry or a model the scene
// names but the data lacks stops here, naming it, rather than being used.
#include <cstdint>
#include <cstdio>
#include <string>

#include "assets/assets.h"
#include "assets/assets_shine.h"
#include "carousel/carousel.h"
#include "carousel/carousel_support.h"
#include "collision/collision.h"
#include "common/game_text.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "frontend/frontend.h"
#include "heap/heap.h"
#include "level/level.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "music/music_banks.h"
#include "records/assets.h"
#include "records/carousel.h"
#include "records/frontend.h"
#include "records/frontend_shared.h"
#include "records/game_progress.h"
#include "records/ground_sprites.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "sdk/sdk_format.h"
#include "sound/sound_api.h"
#include "sound/sound_positional.h"
#include "speech_queue/speech_queue.h"
#include "text/text.h"
#include "texture_files/texture_files.h"

using mips::gpr;
using mips::lo32;
using translated::support::call;
using translated::support::float_gpr;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using S = CarouselScene;
using E = CarouselElement;
using T = CarouselTables;
using K = CarouselData;
using P = CarouselPlacement;
namespace R = carousel_rule;
using translated::carousel::byte_at;
using translated::carousel::word_at;

constexpr const char* routine = "ovl1_func_8009A3F4";
constexpr std::uint32_t frame_size = 0x88;
constexpr std::int32_t name_slot = 0x40;  // the formatted names
// The buffer covers 0x40 to 0x7F of the 0x88-byte frame and so ends below offset 0x84, which is
// handed to Frame as its last argument.
constexpr std::uint32_t name_room = 0x40;

void set8(std::uint8_t* rdram, std::uint32_t at, std::uint32_t v) { mips::sb(rdram, mips::addr(at), v); }
void set16(std::uint8_t* rdram, std::uint32_t at, std::uint32_t v) { mips::sh(rdram, mips::addr(at), v); }
void set32(std::uint8_t* rdram, std::uint32_t at, std::uint32_t v) { mips::sw(rdram, mips::addr(at), mips::sx32(v)); }
// Moves the raw 32 bits, so floats pass through without conversion.
void copy_word(std::uint8_t* rdram, gpr to, gpr from) { mips::sw(rdram, to, mips::lw(rdram, from)); }

// Does not return: callers go on to use the looked-up address directly after the test for 0.
[[noreturn]] void missing(std::uint8_t* rdram, const char* what, gpr name) {
    std::printf("[aesk] %s: %s \"%s\"\n", routine, what, translated::support::game_text(rdram, name, 63).c_str());
    std::fflush(stdout);
    translated::support::stop(routine, what, lo32(name));
}

// Asked afresh from the progress flags at each use. It affects the slot quad's width and picture,
// the choice of one model file, and the height of one entry's path.
bool raised(std::uint8_t* rdram) {
    return (translated::support::load(rdram, GameProgress::address + GameProgress::second_flags) & code_raised_entry) != 0;
}

// The table is filled by ovl1_func_8009FA68, which load_models() calls, so no quad can be given
// its picture before the models are loaded. A number outside the table stops here instead of
// reading a neighbouring halfword as a handle.
gpr picture_handle(std::uint8_t* rdram, std::uint32_t picture) {
    if (picture >= R::picture_count) translated::support::stop(routine, "picture number outside 0..13", picture);
    return mips::lhu(rdram, mips::addr(GroundSpriteData::texture_table + 2 * picture));
}

// A name formatted into the frame's buffer; one too long for it names no
// entry the layout can have.
gpr formatted(std::uint8_t* rdram, RegisterContext* ctx, gpr buffer, std::uint32_t format, gpr argument, bool is_text) {
    if (!translated::sdk::format_bounded(rdram, ctx, routine, buffer, name_room, mips::addr(format), argument, is_text))
        missing(rdram, "a layout name does not fit its buffer, formatted from", mips::addr(format));
    // The result is the caller's own buffer, so the next formatting overwrites it. Look up or load
    // each name before asking for another.
    return buffer;
}

}  // namespace

// Runs after add_elements(), whose element count it may lower, and before build_element(), which
// looks the models up by name and needs the picture handles registered here.
void translated::carousel::load_models(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t variant, gpr buffer) {
    const auto load = [&](gpr name) { call(rdram, ctx, func_8004DCEC, {name, 0, 0, 0}); };
    call(rdram, ctx, func_8004C218, {R::animation_entries});
    call(rdram, ctx, func_8004BBF8, {mips::addr(K::texture_file)});
    call(rdram, ctx, ovl1_func_8009FA68, {});
    call(rdram, ctx, func_8004DBE0, {});
    for (std::uint32_t name : K::model_files_a) load(mips::addr(name));
    load(mips::addr(raised(rdram) ? K::model_file_raised : K::model_file_plain));
    for (std::uint32_t name : K::model_files_b) load(mips::addr(name));
    // When this file is left out, build_element() gives the element a substitute model name, so
    // both places must test the same byte.
    if (byte_at(rdram, S::show_id8) != 0) load(mips::addr(K::model_file_id8));
    load(mips::addr(K::model_file_c));
    const gpr string = translated::support::checked(routine, word_at(rdram, T::variant_string(variant)), 1);
    // The first character is not part of the file name, and the rest is passed to the format
    // twice. An empty string means the variant has no model of its own.
    if (mips::lbu(rdram, string) != 0) {
        const gpr rest = mips::addu(string, 1);
        if (!translated::sdk::format_bounded_texts(rdram, ctx, routine, buffer, name_room, mips::addr(K::variant_model_format),
                                                   rest, rest))
            missing(rdram, "the variant's model file name does not fit its buffer:", string);
        load(buffer);
    } else {
        // The variant's element is the last in the table, so lowering the count by one removes
        // exactly that element from every loop bounded by elements_in_use().
        set16(rdram, S::element_count, translated::carousel::elements_in_use(rdram) - 1);
    }
    load(mips::addr(K::model_file_last));
    const gpr entry = call(rdram, ctx, func_8004BFC0, {mips::addr(K::animated_texture_name), mips::addr(K::animated_frames_name)});
    set16(rdram, S::animated_texture, lo32(entry));
    // The handle is read back from its halfword, so the call gets the same zero-extended 16 bits
    // that later readers of the global will see.
    call(rdram, ctx, func_8004C30C, {mips::lhu(rdram, mips::addr(S::animated_texture)), float_gpr(R::animated_rate), 0});
}

// Fills in names and flags only; models, placements and paths follow in build_element(). It resets
// the count to the full table, so running it after load_models() would bring back an element
// dropped there.
void translated::carousel::add_elements(std::uint8_t* rdram, gpr table, std::uint32_t variant) {
    set16(rdram, S::elements_added, 0);
    set16(rdram, S::element_count, S::all_elements);
    for (std::uint32_t i = 0; i < S::all_elements; ++i) {
        bool named = false;
        // Each pair is an element index and the global that remembers it. The search does not stop
        // at a match, so one index may be stored in several globals.
        for (const auto& kept : S::index_globals) {
            if (kept[0] == i) {
                set16(rdram, kept[1], i);
                named = true;
            }
        }
        // Overwritten by each element without a global of its own, so it ends up holding the index
        // of the last such element.
        if (!named) set16(rdram, S::last_added, i);
        const gpr e = mips::addu(table, E::size * i);
        const bool last = i == S::all_elements - 1;
        // The field holds the address of the element's name. build_element() and place_element()
        // read it back to derive the model, placement and path names. The last element's name
        // comes from the variant table, the others' from the fixed list.
        mips::sw(rdram, e + E::visibility_key, last ? word_at(rdram, T::variant_string(variant))
                                                    : mips::sx32(carousel_element_list[i].name));
        mips::sh(rdram, e + E::flags, last ? carousel_variant_element_flags : carousel_element_list[i].flags);
        set16(rdram, S::elements_added, i + 1);
    }
}

// Sources are applied in layers, later ones winning: the layout's placement first, then the
// variant's own coordinates and scale for the last element, then the start of the animation path
// if the layout has one. The order of the blocks therefore matters.
void translated::carousel::place_element(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t i, gpr e, std::uint32_t variant,
                                         gpr buffer) {
    const gpr layout = word_at(rdram, S::layout);
    // Skips the name's leading character, which the layout's names do not carry.
    const gpr name = mips::addu(mips::lw(rdram, e + E::visibility_key), 1);
    // The last element's name changes with the variant, so its placement is looked up under one
    // constant name. Its path is still looked up under its own name.
    const gpr placement_name = i == S::all_elements - 1 ? mips::addr(K::variant_placement) : name;
    const gpr entry = call(rdram, ctx, func_8003EF00, {layout, placement_name});
    if (entry == 0) missing(rdram, "the scene layout has no placement entry", placement_name);
    translated::support::checked(routine, entry, P::scale + 4);
    // The address is kept, not a copy, because follow_path() passes the entry's position to the
    // path routines on every frame. The layout must stay in memory as long as the elements are in
    // use.
    mips::sw(rdram, e + E::placement, entry);
    for (std::uint32_t w = 0; w < 3; ++w) {
        copy_word(rdram, e + E::position + 4 * w, entry + P::position + 4 * w);
        copy_word(rdram, e + E::rotation + 4 * w, entry + P::rotation + 4 * w);
        mips::sw(rdram, e + E::velocity + 4 * w, 0);
    }
    copy_word(rdram, e + E::scale, entry + P::scale);
    // Replaces position and scale for the variant's element; the rotation from the placement entry
    // stays. The x coordinate depends on whether the variant has a presentation path.
    if (i == S::all_elements - 1) {
        const bool with_path = byte_at(rdram, T::presentation_paths + variant) != 0;
        store_float(rdram, e + E::position, image_float(rdram, with_path ? K::variant_x_with_path : K::variant_x));
        store_float(rdram, e + E::position + 4, image_float(rdram, K::variant_y));
        store_float(rdram, e + E::position + 8, image_float(rdram, K::variant_z));
        copy_word(rdram, e + E::scale, mips::addr(T::variant_scale(variant)));
    }

    // 0 makes a travelling element start towards larger x in own_motion().
    mips::sh(rdram, e + E::travel_direction, 0);
    const gpr path_name = formatted(rdram, ctx, buffer, K::animation_path_format, name, true);
    const gpr path = call(rdram, ctx, func_8003EFC8, {layout, e + E::animation_path, path_name});
    // Unlike the placement, a path is optional: a result of 0 leads to the unanimated branch below
    // and is no reason to stop.
    if (path != 0) {
        translated::support::checked(routine, path, P::path_float + 4);
        // Changes the height in the layout's own record, and does so before the position is copied
        // out of that record and the path is first evaluated.
        if (raised(rdram) && i == R::raised_code)
            store_float(rdram, path + P::height, load_float(rdram, path + P::height) + image_float(rdram, K::path_raise));
        // The path routines are given the placement entry's position, here and on every frame, so
        // the path's position has to be written into that entry first.
        for (std::uint32_t w = 0; w < 3; ++w) copy_word(rdram, entry + P::position + 4 * w, path + P::position + 4 * w);
        translated::carousel::checked_spline(rdram, routine, e + E::animation_path);
        // The last argument is the path fraction; integer 0 has the same bits as 0.0f, so the
        // element starts at the beginning of its path.
        call(rdram, ctx, func_8005ACF4, {e + E::animation_path, entry + P::position, e + E::position, e + E::rotation}, {0});
        copy_word(rdram, e + E::animation_length, path + P::path_length);
        copy_word(rdram, e + E::animation_float, path + P::path_float);
    } else {
        // Zero bits read as 0.0f, which fails the test for a length above 0 in Motion::element()
        // and sends the element to own_motion().
        mips::sw(rdram, e + E::animation_length, 0);
        store_float(rdram, e + E::animation_float, image_float(rdram, K::path_float_default));
    }
    mips::sw(rdram, e + E::animation_time, 0);
}

// Must be called in table order, because leader carries from one call to the next. If the name at
// index 4 ends in '1' and those at 5 and 6 end in '2' and '3', elements 5 and 6 both get leader 4.
void translated::carousel::build_element(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t i, std::uint32_t variant,
                                         gpr buffer, std::uint32_t& leader) {
    const gpr e = translated::carousel::element_at(rdram, routine, i);
    const gpr name = mips::lw(rdram, e + E::visibility_key);
    const char ending = translated::carousel::name_ending(rdram, name);
    const bool member = ending >= '2' && ending <= '9';
    // The heap's block is not cleared: every element is marked one way or the other.
    mips::sb(rdram, e + E::group_member, member ? 1 : 0);
    // Written for members only. In other elements the byte keeps whatever the heap block held, so
    // test group_member before reading it.
    if (member) mips::sb(rdram, e + E::group_leader, leader);
    if (ending == '1') leader = i;

    // The entry keeps its place in the table even when it is not to be shown, so that the indices
    // after it do not shift; it only gets another model.
    const bool hidden_id8 = i == translated::carousel::index_at(rdram, S::shown_with_id8) && byte_at(rdram, S::show_id8) == 0;
    const gpr model_name = hidden_id8 ? mips::addr(K::id8_hidden_model) : translated::carousel::model_name(rdram, name);
    const gpr model = call(rdram, ctx, func_8004E714, {model_name});
    if (model == 0) missing(rdram, "no model instance of the element's model", model_name);
    // The check reaches to the end of the matrix, which may be written below.
    translated::support::checked(routine, model, ModelInstance::matrix + mtx43::size);
    mips::sw(rdram, e + E::model, model);
    // All elements share this one table by address.
    mips::sw(rdram, model + ModelInstance::lod_distances, mips::addr(T::model_hook));

    // Has to come before the matrix is built, since scale, rotation and position are read back
    // from the element.
    translated::carousel::place_element(rdram, ctx, i, e, variant, buffer);

    const std::uint32_t flags = mips::lhu(rdram, e + E::flags);
    if ((flags & R::parts_marked) != 0) call(rdram, ctx, func_80050DC0, {model, 0, R::marked_part_bits, 0});
    // Same sequence as own_motion() uses per frame: scale, the rotation words at +0, +4 and +8,
    // then the position.
    if ((flags & R::builds_matrix) != 0) {
        const gpr m = model + ModelInstance::matrix;
        const gpr s = mips::lw(rdram, e + E::scale);
        call(rdram, ctx, func_800180F0, {m, s, s, s});
        call(rdram, ctx, func_80017EDC, {m, mips::lw(rdram, e + E::rotation)});
        call(rdram, ctx, func_80017F78, {m, mips::lw(rdram, e + E::rotation + 4)});
        call(rdram, ctx, func_80018014, {m, mips::lw(rdram, e + E::rotation + 8)});
        call(rdram, ctx, func_80017E4C,
             {m, mips::lw(rdram, e + E::position), mips::lw(rdram, e + E::position + 4), mips::lw(rdram, e + E::position + 8)});
    }
    // One flag asks for the quad, a second one chooses between the two pictures; the second has no
    // effect alone.
    if ((flags & R::has_quad) != 0) {
        const std::uint32_t picture = (flags & R::quad_picture_10) != 0 ? R::picture_10 : R::picture_11;
        call(rdram, ctx, ovl1_func_8009F110, {e + E::quad, picture_handle(rdram, picture), mips::addr(T::quad_colour)});
    }
}

// Every path and point named here is required, unlike an element's animation path: the first one
// the layout lacks stops the set-up. All names pass through the one buffer, each used before the
// next is formatted.
void translated::carousel::read_paths_and_points(std::uint8_t* rdram, RegisterContext* ctx, gpr buffer) {
    const gpr layout = word_at(rdram, S::layout);
    for (std::uint32_t i = 0; i < S::path_count; ++i) {
        const gpr record = mips::addr(S::path_at(i));
        const gpr name = formatted(rdram, ctx, buffer, K::camera_path_format, i, false);
        const gpr entry = call(rdram, ctx, func_8003EFC8, {layout, record, name});
        if (entry == 0) missing(rdram, "the scene layout has no camera path", name);
        translated::support::checked(routine, entry, P::path_float + 4);
        // The anchor points into the layout entry instead of copying it, so the entry must outlive
        // the camera path record.
        mips::sw(rdram, record + CameraPathRecord::anchor, entry + P::position);
        call(rdram, ctx, func_8005AC90, {record, entry + P::position, record + CameraPathRecord::start});
        copy_word(rdram, record + CameraPathRecord::entry_a, entry + P::path_length);
        copy_word(rdram, record + CameraPathRecord::entry_b, entry + P::path_float);
    }
    // Here the three coordinates are copied out, so the stored point does not depend on the layout
    // entry afterwards.
    const auto point = [&](std::uint32_t format, std::uint32_t i, std::uint32_t to) {
        const gpr name = formatted(rdram, ctx, buffer, format, i, false);
        const gpr entry = call(rdram, ctx, func_8003EF00, {layout, name});
        if (entry == 0) missing(rdram, "the scene layout has no point", name);
        translated::support::checked(routine, entry, P::position + 12);
        translated::carousel::copy_point(rdram, mips::addr(to), entry + P::position);
    };
    // Names are numbered from 0 but the stored points from 1: i = 0 fills intro_start(1) and
    // close_up_point(1). The intro points are read in the first passes of the same loop.
    for (std::uint32_t i = 0; i < R::close_up_points; ++i) {
        if (i < R::intro_points) point(K::intro_point_format, i, S::intro_start(i + 1));
        point(K::close_up_point_format, i, S::close_up_point(i + 1));
    }
}

// Needs the elements placed already, because the positional sounds are given the addresses of
// their positions and velocities.
void translated::carousel::start_sounds(std::uint8_t* rdram, RegisterContext* ctx) {
    call(rdram, ctx, func_8005B368, {R::sound_set});
    for (std::uint32_t key : R::speech_bank_keys) call(rdram, ctx, func_8005AFCC, {word_at(rdram, main_job_id), key});
    const gpr songs = call(rdram, ctx, func_8005B468, {R::music_set});
    mips::sw(rdram, mips::addr(S::music_word), call(rdram, ctx, func_800847E8, {R::music_bank, R::music_set, songs, 0}));
    for (const auto& ramp : R::start_ramps) call(rdram, ctx, func_8008D91C, {R::start_level, ramp[0], ramp[1]});
    mips::sw(rdram, mips::addr(S::ambient_voice), call(rdram, ctx, func_8008DB88, {R::ambient_sound, R::ambient_volume, R::centre_pan}));
    // The entry codes double as element indices, so the entries have to keep these places in the
    // element list.
    for (std::uint32_t code = S::first_code; code <= S::last_code; ++code) {
        const gpr e = translated::carousel::element_at(rdram, routine, code);
        const std::uint32_t kind = byte_at(rdram, T::kind(code));
        // A kind beyond the end of the table counts as 0, which means no sound.
        const std::uint32_t sound = kind < std::size(R::kind_sounds) ? R::kind_sounds[kind] : 0;
        if (sound != 0) {
            // Position and velocity are passed by address; Motion::sound_and_emitter() rewrites
            // the velocity each frame and passes both addresses again.
            call(rdram, ctx, func_800864BC, {e + E::sound, e + E::position, e + E::velocity, float_gpr(R::kind_sound_distance)},
                 {mips::lw(rdram, mips::addr(K::sound_roll_off)), R::kind_sound_flags, sound, R::kind_sound_volume, 0});
            // Kept because the per-frame update passes this byte along with the position and
            // velocity.
            mips::sb(rdram, e + E::sound_byte, R::kind_sound_volume);
        } else {
            // Must be written explicitly: the table comes uncleared from the heap, and a leftover
            // value would make the frame routine update a sound that was not started.
            mips::sw(rdram, e + E::sound_live, 0);
        }
        mips::sh(rdram, e + E::sound_parameter, R::sound_parameter_start);
    }
}

// Runs after build_element(), whose model the emitter is made from, and after the picture files
// are registered. The heights are stored from index code - 1, so code 1 uses slot 0.
void translated::carousel::build_entry_quads(std::uint8_t* rdram, RegisterContext* ctx) {
    for (std::uint32_t code = S::first_code; code <= S::last_code; ++code) {
        const gpr e = translated::carousel::element_at(rdram, routine, code);
        if ((mips::lhu(rdram, e + E::flags) & R::has_emitter) != 0)
            mips::sw(rdram, e + E::emitter, call(rdram, ctx, func_8004BD04, {mips::lw(rdram, e + E::model)}));
        call(rdram, ctx, ovl1_func_8009F110,
             {e + E::quad, picture_handle(rdram, byte_at(rdram, T::code_picture(code))), mips::addr(T::quad_colour)});
        // Not 0: a quad whose stored height equals its element's is left
        // alone, and an element may stand at 0.0 on the first frame.
        set32(rdram, S::quad_height(code - 1), R::unset_quad_height);
    }
}

namespace {

// Reads the draw list and the current entry's code from the scene, so both must be set before it
// is called.
void set_up_texts(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t variant) {
    const gpr list = word_at(rdram, S::draw_list);
    const auto text = [&](std::uint32_t n) { return call(rdram, ctx, func_8004D09C, {n}); };
    const gpr caption = mips::addr(T::caption_colour);
    call(rdram, ctx, func_800777F8, {0});
    for (std::uint32_t page : R::text_pages) call(rdram, ctx, func_80077130, {list, page, R::text_page_font, R::text_page_room});
    for (std::uint32_t page : R::text_pages) call(rdram, ctx, func_800799E0, {page, R::text_page_levels});
    call(rdram, ctx, func_80079BA0, {R::status_page, R::status_page_width, 0});
    // Entry 0 of the caption page gets the title colour; entries 1 and 2 share the caption colour.
    call(rdram, ctx, func_80079BC8, {R::caption_page, 0, mips::addr(T::title_colour)});
    call(rdram, ctx, func_80079BC8, {R::caption_page, 1, caption});
    call(rdram, ctx, func_80079BC8, {R::caption_page, 2, caption});
    call(rdram, ctx, func_80079A70, {R::caption_page, text(R::title_text), 0, mips::sx32(R::status_x)}, {mips::sx32(R::title_y)});
    // The kind of the preselected entry is an offset into the caption texts: kind 3 shows text
    // caption_text_base + 3. The same kind is handed to the closing call below.
    const std::uint32_t kind = byte_at(rdram, T::kind(byte_at(rdram, S::current_code)));
    mips::sw(rdram, mips::addr(S::caption_fade),
             call(rdram, ctx, func_80078334, {R::caption_page, text(kind + R::caption_text_base), R::status_speed, R::status_element},
                  {mips::sx32(R::status_x), mips::sx32(R::caption_y)}));
    call(rdram, ctx, func_80079BC8, {R::status_page, 0, caption});
    call(rdram, ctx, func_80079A70, {R::status_page, text(R::status_heading_text), 0, mips::sx32(R::status_x)},
         {mips::sx32(R::status_heading_y)});
    call(rdram, ctx, ovl1_func_8009FBD0, {variant, kind});
}

}  // namespace

// The steps depend on each other: the show and path bytes come before the models, the element list
// before the loading, the elements before the sounds and quads, and the draw list and current code
// before the texts.
void ovl1_func_8009A3F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009A3F4");
    // The three small arguments count by their low byte alone, so 0x102 is taken as 2. The
    // availability argument is an address and is kept whole.
    const std::uint32_t controller = lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t preselect = lo32(ctx->r[mips::a1]) & 0xFF;
    const gpr availability = ctx->r[mips::a2];
    const std::uint32_t variant = lo32(ctx->r[mips::a3]) & 0xFF;
    const translated::support::Frame frame(rdram, ctx, frame_size, frame_size - 4);
    const gpr buffer = frame.slot(name_slot);

    // Must happen before build_entry_quads() reads the entry's picture number.
    if (raised(rdram)) {
        const gpr x = mips::addr(T::slot_quad_x(1));
        store_float(rdram, x, load_float(rdram, x) * image_float(rdram, K::raised_quad_scale));
        set8(rdram, T::code_picture(R::raised_code), R::raised_picture);
    }
    set8(rdram, S::speech_cut, 0);
    for (std::uint32_t code = S::first_code; code <= S::last_code; ++code) set8(rdram, S::spoken_flag(code), 0);
    call(rdram, ctx, func_8005B4E0, {0, byte_at(rdram, GameProgress::address + GameProgress::volumes + 2)});
    set32(rdram, S::speech, 0);

    set8(rdram, S::controller, controller);
    mips::sw(rdram, mips::addr(S::available), availability);
    // Both codes are cleared first, so that preselect() starts from 0 and its choice is not
    // overwritten.
    set8(rdram, S::highlighted_code, 0);
    set8(rdram, S::current_code, 0);
    translated::carousel::preselect(rdram, preselect);
    const std::uint32_t flags = lo32(call(rdram, ctx, ovl1_func_800BCFB8, {variant}));
    // Reduced to 0 or 1 because a byte store keeps just the low eight bits; a masked bit above
    // them would be stored as 0.
    set8(rdram, S::show_id5, (flags & R::show_id5_bit) != 0 ? 1 : 0);
    const std::uint32_t again = lo32(call(rdram, ctx, ovl1_func_800BCFB8, {variant}));
    set8(rdram, S::side_path_open, (again & R::side_path_bit) != 0 ? 1 : 0);
    // Set before the loading, since it decides whether the model file is loaded, which model the
    // element gets and whether the element is drawn.
    set8(rdram, S::show_id8, translated::support::load(rdram, GameProgress::address + GameProgress::started) != 0 ? 1 : 0);

    set32(rdram, S::clock, 0);
    set32(rdram, game_frame_counter, 0);
    const gpr view = mips::addr(S::view);
    for (int field : {view_record::lights, view_record::selector1_objects, view_record::selector0_objects}) mips::sw(rdram, view + field, 0);
    // The aspect is 512 / 340, about 1.51, and the centre is half of each number: 256 and 170.
    // Change the four together or the picture moves off centre.
    mips::sw(rdram, view + view_record::aspect_numerator, 512);
    mips::sw(rdram, view + view_record::aspect_denominator, 340);
    mips::sw(rdram, view + view_record::centre_x, 256);
    mips::sw(rdram, view + view_record::centre_y, 170);
    store_float(rdram, view + view_record::field_of_view, image_float(rdram, K::view_field_of_view));
    store_float(rdram, view + view_record::near_limit, image_float(rdram, K::view_near));
    store_float(rdram, view + view_record::far_limit, image_float(rdram, K::view_far));
    store_float(rdram, mips::addr(S::hold_timer), image_float(rdram, K::hold_start));
    call(rdram, ctx, func_80017E0C, {mips::addr(S::view_matrix)});
    call(rdram, ctx, func_800129B4, {0});
    call(rdram, ctx, func_80012A50, {1});
    call(rdram, ctx, func_80012A78, {1});
    mips::sw(rdram, mips::addr(S::draw_list), call(rdram, ctx, func_80058FEC, {R::draw_list_size}));

    const gpr light = mips::addr(S::light);
    mips::sw(rdram, light + SceneLight::next, 0);
    mips::sw(rdram, light + SceneLight::previous, 0);
    mips::sb(rdram, light + SceneLight::kind, 0);
    // Clears word by word, including cone_angle itself. The colour is written after the loop so
    // that its three words stand even if they lie within the cleared range.
    for (std::uint32_t at = SceneLight::world_position; at <= SceneLight::cone_angle; at += 4) mips::sw(rdram, light + at, 0);
    for (std::uint32_t c = 0; c < 3; ++c)
        store_float(rdram, light + SceneLight::colour + 4 * c, image_float(rdram, K::light_colour + 4 * c));
    const gpr layout = call(rdram, ctx, func_8003DB14, {mips::addr(K::layout_name)});
    if (layout == 0) missing(rdram, "no scene layout of the name", mips::addr(K::layout_name));
    mips::sw(rdram, mips::addr(S::layout), layout);

    constexpr std::uint32_t table_size = S::table_room * E::size;
    const gpr table = call(rdram, ctx, func_800020C0, {table_size, 0});
    mips::sw(rdram, mips::addr(S::elements), table);
    if (!translated::support::allocated(routine, table, table_size)) {
        // No scene to show: the driver's first frame ends it as cancelled.
        set16(rdram, S::elements_added, 0);
        // A count of 0 keeps the per-frame motion loop from reaching for a table that does not
        // exist.
        set16(rdram, S::element_count, 0);
        set32(rdram, S::result, widget_cancelled);
        return;
    }
    translated::carousel::add_elements(rdram, translated::support::checked(routine, table, table_size), variant);

    translated::carousel::load_models(rdram, ctx, variant, buffer);
    // Shared by all the calls in the loop; it must not be reset between elements, or group members
    // would lose their leader.
    std::uint32_t leader = 0;
    for (std::uint32_t i = 0; i < translated::carousel::elements_in_use(rdram); ++i)
        translated::carousel::build_element(rdram, ctx, i, variant, buffer, leader);
    // The third index is used only when the table is in full use. When the variant's element was
    // dropped, the first two are marked and the third is left alone.
    constexpr std::uint32_t scrolling[] = {S::scrolling_a, S::scrolling_b, S::fixed_third};
    const std::uint32_t marked = translated::carousel::elements_in_use(rdram) == S::all_elements ? 3 : 2;
    for (std::uint32_t k = 0; k < marked; ++k) {
        const gpr e = translated::carousel::element_at(rdram, routine, translated::carousel::index_at(rdram, scrolling[k]));
        call(rdram, ctx, func_80050DC0, {mips::lw(rdram, e + E::model), 0, R::scrolling_part_bits, 0});
    }
    translated::carousel::read_paths_and_points(rdram, ctx, buffer);
    translated::carousel::start_sounds(rdram, ctx);

    set8(rdram, S::listener_started, 0);
    // The state is set before the next call, which runs with the scene's paths, points and sounds
    // already in place.
    set8(rdram, S::state, carousel_state::entry);
    call(rdram, ctx, ovl1_func_8009C6AC, {variant});
    translated::carousel::build_entry_quads(rdram, ctx);
    set_up_texts(rdram, ctx, variant);
}
