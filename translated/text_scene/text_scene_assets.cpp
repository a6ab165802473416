// What the scrolling-text scene shows and plays: its view and draw lists,
// the text page and the scene file, the two fixed models, the level's path
// objects with their effects, the music, the path objects' sounds and the
// listener that follows the camera, and their release.
#include <iterator>

#include "assets/assets.h"
#include "assets/assets_shine.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "frontend_shared/frontend_shared.h"
#include "heap/heap.h"
#include "level/level.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "music/music_banks.h"
#include "pictures/pictures.h"
#include "records/assets.h"
#include "records/audio.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/math_records.h"
#include "records/pictures.h"
#include "records/text_scene.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
#include "sound/sound_api.h"
#include "sound/sound_positional.h"
#include "speech_queue/speech_queue.h"
#include "text_scene/text_scene.h"
#include "text_scene/text_scene_support.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
namespace view_record = translated::records::view_record;
using translated::text_scene::checked_level;
using translated::text_scene::path_count;
using support::call;
using support::float_gpr;
using support::image_float;
using support::load_float;
using support::store_float;

namespace {

using K = TextSceneData;
using P = ScenePathObject;
using M = SceneModelSlot;

// The listener matrix's own scale, a literal of the routines.
constexpr float listener_scale = 0.625f;
// The unsigned conversion's bound: the compiler's 2^31.
constexpr float unsigned_bound = 2147483648.0f;

gpr word(std::uint8_t* rdram, std::uint32_t address) { return mips::lw(rdram, addr(address)); }

// The count is in floats, not bytes: 3 copies the words at offsets 0, 4 and 8. They move as raw
// words, so no value is converted or rounded on the way.
void copy_floats(std::uint8_t* rdram, gpr to, gpr from, std::uint32_t count) {
    for (std::uint32_t i = 0; i < 4 * count; i += 4) mips::sw(rdram, to + i, mips::lw(rdram, from + i));
}

// The listener matrix as scale (s, s, z) plus the translation (0, y, 0),
// and the view's matrix its inverse.
void place_listener(std::uint8_t* rdram, RegisterContext* ctx, float s, float z, float y) {
    // The steps build on one matrix, so their order counts: the scale first, then the translation,
    // and the inverse last, once the matrix is complete. A change to the listener matrix made
    // elsewhere does not reach the view until this runs again.
    const gpr m = addr(TextScene::listener_matrix);
    call(rdram, ctx, func_800180F0, {m, float_gpr(s), float_gpr(s), float_gpr(z)});
    call(rdram, ctx, func_80017E4C, {m, float_gpr(0.0f), float_gpr(y), float_gpr(0.0f)});
    call(rdram, ctx, func_8001700C, {addr(TextScene::view) + view_record::matrix, m});
}

// The listener's position, forward and up vectors from its matrix, into
// three vectors of the caller's frame.
void listener_vectors(std::uint8_t* rdram, gpr position, gpr forward, gpr up) {
    // The position is elements 9 to 11. The two directions are read across the matrix in strides
    // of three: forward from elements 2, 5 and 8, up from 1, 4 and 7 with the sign turned. They
    // are not normalised here, so they carry the matrix's scale.
    const gpr m = addr(TextScene::listener_matrix);
    const auto e = [&](int k) { return load_float(rdram, m + mtx43::element(k)); };
    for (int i = 0; i < 3; ++i) {
        store_float(rdram, position + vec3::component(i), e(9 + i));
        store_float(rdram, forward + vec3::component(i), e(2 + 3 * i));
        store_float(rdram, up + vec3::component(i), -e(1 + 3 * i));
    }
}

// A model instance of the name, which the scene cannot go without.
gpr instance_of(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr name) {
    // The lookup gives 0 when it finds nothing, and that stops the run here. Callers can therefore
    // store and use the result without a test of their own, and ovl1_func_800AAB90 relies on this
    // for the path objects.
    const gpr instance = call(rdram, ctx, func_8004E714, {name});
    if (instance == 0) support::stop(routine, "no model instance of the scene's model name", lo32(name));
    return support::checked(routine, instance, ModelInstance::matrix + mtx43::size);
}

}  // namespace

namespace translated::text_scene {

// Guards the per-level tables before they are indexed. The level is unsigned, so a negative
// argument arrives as a huge number and is stopped by the same comparison.
std::uint32_t checked_level(const char* routine, std::uint32_t level) {
    if (level >= SceneLevelTables::levels) support::stop(routine, "scene level outside 0..3", level);
    return level;
}

// The count comes from the level's table byte and bounds every loop over the path-object records.
// 0 is accepted and leaves those loops empty; more than the records there are is stopped before
// one is addressed.
std::uint32_t path_count(std::uint8_t* rdram, const char* routine, std::uint32_t level) {
    const std::uint32_t count = lo32(mips::lbu(rdram, addr(SceneLevelTables::path_count(level))));
    if (count > P::most) support::stop(routine, "scene path-object count above 4", count);
    return count;
}

}  // namespace translated::text_scene

[[gnu::noinline]] void ovl1_func_800A5174(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A5174");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    support::store(rdram, FadeOverlay::descriptor, lo32(call(rdram, ctx, ovl1_func_800A4424, {64, 16})));
}

// Sets up the view, the two draw lists, the text page and the scene file. ovl1_func_800AA570 reads
// the file block stored here, so this has to run before it, and ovl1_func_800AAA9C gives the
// blocks back.
[[gnu::noinline]] void ovl1_func_800A95C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A95C8");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr view = addr(TextScene::view);
    mips::sw(rdram, view + view_record::aspect_numerator, 640);
    mips::sw(rdram, view + view_record::aspect_denominator, 300);
    // The centre is half of the two numbers above: 640 / 2 = 320 and 300 / 2 = 150. The four have
    // to change together, or the picture is no longer centred in its area.
    mips::sw(rdram, view + view_record::centre_x, 320);
    mips::sw(rdram, view + view_record::centre_y, 150);
    mips::sw(rdram, view + view_record::lights, 0);
    mips::sw(rdram, view + view_record::selector1_objects, 0);
    mips::sw(rdram, view + view_record::selector0_objects, 0);
    store_float(rdram, view + view_record::field_of_view, image_float(rdram, K::field_of_view));
    store_float(rdram, view + view_record::near_limit, image_float(rdram, K::near_limit));
    store_float(rdram, view + view_record::far_limit, image_float(rdram, K::far_limit));
    call(rdram, ctx, func_80012A50, {0});
    call(rdram, ctx, func_8001296C, {0, 0, 0});
    call(rdram, ctx, func_80012988, {1});
    support::store(rdram, TextScene::first_draw_list, lo32(call(rdram, ctx, func_80058FEC, {TextScene::draw_list_entries})));
    support::store(rdram, TextScene::second_draw_list, lo32(call(rdram, ctx, func_80058FEC, {TextScene::draw_list_entries})));
    // The text page is given the first draw list, read back from its word in memory, so that list
    // must have been made and stored before this call.
    call(rdram, ctx, func_80077130, {word(rdram, TextScene::first_draw_list), TextScene::text_page, 1, 16});
    support::store(rdram, TextScene::file_block, lo32(call(rdram, ctx, func_8003DB14, {addr(K::scene_file)})));
}

// Puts the model and the asset that go with the progress record's variant byte into the level's
// tables. ovl1_func_800AA570 and ovl1_func_800A9D48 read those tables, so the choice only counts
// if it is made before them.
[[gnu::noinline]] void ovl1_func_800AA928(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AA928");
    constexpr const char* routine = "ovl1_func_800AA928";
    const std::uint32_t level = checked_level(routine, lo32(ctx->r[mips::a0]));
    const std::uint32_t p = lo32(mips::lbu(rdram, addr(GameProgress::address + GameProgress::scene_variant)));
    // A variant without a row in the choices leaves both tables as they are, so the level keeps
    // the names it already has.
    if (p >= std::size(K::choices)) return;
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr asset = addr(K::choices[p].asset);
    support::store(rdram, SceneLevelTables::model_name(level, 0), K::choices[p].model);
    for (std::uint32_t h = 0; h < SceneLevelTables::names_per_level; ++h) {
        const std::uint32_t slot = SceneLevelTables::asset_name(level, h);
        const gpr name = word(rdram, slot);
        // The asset names are packed from slot 0 and the first 0 ends them. With two names present
        // the new one goes into slot 2; a gap would hide the names behind it from the loop in
        // ovl1_func_800AA570.
        if (name == 0) {
            support::store(rdram, slot, lo32(asset));
            return;
        }
        // A result of 0 means the asset is already listed, so it is not entered twice when the
        // routine runs again for the same level.
        if (call(rdram, ctx, func_80007E08, {name, asset}) == 0) return;
    }
}

// Makes the instances of the two fixed models and of the level's path objects and places them by
// the scene file's nodes. It needs the file block from ovl1_func_800A95C8, and its level must be
// the one later given to the sound and release routines, since the object count hangs on it.
[[gnu::noinline]] void ovl1_func_800AA570(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AA570");
    constexpr const char* routine = "ovl1_func_800AA570";
    const std::uint32_t level = checked_level(routine, lo32(ctx->r[mips::a0]));
    const std::uint32_t count = path_count(rdram, routine, level);
    // Outgoing words, the tint's three floats and the path entry's name.
    constexpr std::int32_t tint_slot = 0x18, name_slot = 0x28, name_room = 0x20, ra_slot = 0x4C;
    // The slots must stay apart: the tint takes 0x18 to 0x23, the name 0x28 to 0x47, and the
    // return address sits at 0x4C. A longer name buffer means moving the return slot and enlarging
    // the frame.
    support::Frame frame(rdram, ctx, 0x50, ra_slot);
    const gpr file = word(rdram, TextScene::file_block);

    support::store(rdram, M::first + M::name, K::first_model);
    support::store(rdram, M::second + M::name, K::second_model);
    for (std::uint32_t s = 0; s < 2; ++s) {
        const gpr slot = addr(M::at(s));
        const gpr name = mips::lw(rdram, slot + M::name);
        const gpr instance = instance_of(rdram, ctx, routine, call(rdram, ctx, ovl1_func_8009F838, {name}));
        mips::sw(rdram, slot + M::instance, instance);
        // Only the second model is tinted. The first three bytes at tint_colour, the same ones the
        // glyph quads take their colour from, are scaled to floats and handed over with the first
        // mesh of the model's root node.
        if (s == 1) {
            const gpr model = support::checked(routine, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::root + 4);
            const gpr root = support::checked(routine, mips::lw(rdram, model + ModelRecord::root), ModelNode::meshes + 4);
            const gpr tint = frame.slot(tint_slot);
            for (std::uint32_t c = 0; c < 3; ++c) {
                const float byte = mips::cvt_s_w(lo32(mips::lbu(rdram, addr(SceneLevelTables::tint_colour + c))));
                store_float(rdram, tint + vec3::component(static_cast<int>(c)), byte * image_float(rdram, K::tint_scale));
            }
            call(rdram, ctx, func_800503A4, {mips::lw(rdram, root + ModelNode::meshes), tint});
        }
        // The lookup in the scene file starts at the second character of the model's name, so the
        // name stored in the slot is one character longer than the one looked for.
        const gpr node = call(rdram, ctx, func_8003EF00, {file, mips::addu(name, 1)});
        if (node == 0) support::stop(routine, "no scene node of the scene model's name", s);
        support::checked(routine, node, LevelObjectRecord::scale + 12);
        mips::sw(rdram, slot + M::node, node);
        // The node's placement is copied into the slot first, and the matrix below is built from
        // those copies, so slot and matrix start out in agreement.
        copy_floats(rdram, slot + M::position, node + LevelObjectRecord::x, 3);
        copy_floats(rdram, slot + M::angles, node + LevelObjectRecord::angles, 3);
        copy_floats(rdram, slot + M::scale, node + LevelObjectRecord::scale, 3);
        const gpr m = instance + ModelInstance::matrix;
        // Scale, the three angles in turn and then the position all work on the same matrix.
        // Matrix steps do not commute: with the position moved ahead, the later steps would act on
        // it as well.
        call(rdram, ctx, func_800180F0,
             {m, mips::lw(rdram, slot + M::scale), mips::lw(rdram, slot + M::scale + 4), mips::lw(rdram, slot + M::scale + 8)});
        call(rdram, ctx, func_80017EDC, {m, mips::lw(rdram, slot + M::angles)});
        call(rdram, ctx, func_80017F78, {m, mips::lw(rdram, slot + M::angles + 4)});
        call(rdram, ctx, func_80018014, {m, mips::lw(rdram, slot + M::angles + 8)});
        call(rdram, ctx, func_80017E4C,
             {m, mips::lw(rdram, slot + M::position), mips::lw(rdram, slot + M::position + 4), mips::lw(rdram, slot + M::position + 8)});
    }
    for (std::uint32_t s = 0; s < 2; ++s) call(rdram, ctx, func_80050DC0, {word(rdram, M::at(s) + M::instance), 0, 0x60000, 0});

    for (std::uint32_t h = 0; h < SceneLevelTables::names_per_level; ++h) {
        const gpr name = word(rdram, SceneLevelTables::asset_name(level, h));
        // Stops at the first empty slot, which is the end mark ovl1_func_800AA928 keeps when it
        // adds a name.
        if (name == 0) break;
        call(rdram, ctx, func_8004DCEC, {name, 0, 1, 0x10000});
    }

    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr r = addr(P::at(i));
        const gpr instance = instance_of(rdram, ctx, routine, word(rdram, SceneLevelTables::model_name(level, i)));
        mips::sw(rdram, r + P::instance, instance);
        mips::sw(rdram, instance + ModelInstance::lod_distances, addr(SceneLevelTables::emitter_link));
        // Staggers the objects: the first starts at phase 0, the second at one phase_step and the
        // third at two, so they do not move in unison.
        store_float(rdram, r + P::phase, mips::cvt_s_w(i) * image_float(rdram, K::phase_step));
        mips::sw(rdram, r + P::effect, call(rdram, ctx, func_8004BD04, {instance}));
        const gpr name = frame.slot(name_slot);
        // The number put into the name runs 0, 1, 2 and then starts over, so a fourth object (i =
        // 3) takes the same path entry as the first and differs from it by its phase.
        if (!translated::sdk::format_bounded(rdram, ctx, routine, name, name_room, addr(K::path_format), i % 3, false))
            support::stop(routine, "the path entry's name does not fit its buffer, object", i);
        const gpr node = call(rdram, ctx, func_8003EFC8, {file, r + P::path, name});
        if (node == 0) support::stop(routine, "no path entry of the path object's name, object", i);
        copy_floats(rdram, r + P::origin, support::checked(routine, node, LevelRecord::position + 12) + LevelRecord::position, 3);
        call(rdram, ctx, func_8005ACF4, {r + P::path, r + P::origin, r + P::position, r + P::angles}, {float_gpr(0.0f)});
        // No earlier position is known yet. ovl1_func_800AA278 subtracts these words from the
        // current position and then overwrites them with it.
        for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, r + P::previous + c, 0);
    }
}

// Starts the scene's sound: the effect record, the music, one sound for each path object whose
// model name has a row below, and the listener. The path objects' positions are handed over with
// their emitters, so ovl1_func_800AA570 has to fill them first.
[[gnu::noinline]] void ovl1_func_800A9D48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A9D48");
    constexpr const char* routine = "ovl1_func_800A9D48";
    const std::uint32_t level = checked_level(routine, lo32(ctx->r[mips::a0]));
    const std::uint32_t count = path_count(rdram, routine, level);
    // Outgoing words up to the tenth argument, the zero vector and the
    // listener's three vectors.
    constexpr std::int32_t zero_slot = 0x38, position_slot = 0x44, forward_slot = 0x50, up_slot = 0x5C, ra_slot = 0x6C;
    // The four vectors take 12 bytes each and lie back to back from 0x38 to 0x67, below the return
    // address at 0x6C. One more vector needs a larger frame and a new return slot.
    support::Frame frame(rdram, ctx, 0x70, ra_slot);

    call(rdram, ctx, func_8005B368, {2});
    call(rdram, ctx, func_8005AFCC, {word(rdram, main_job_id), 2});
    call(rdram, ctx, func_8008D91C, {127, 50, 254});
    call(rdram, ctx, func_8008D91C, {120, 50, 253});

    using E = AudioEffectParams;
    // The record is filled in place and then passed by address, so all its fields must be set
    // before the call. tap_count is 1, which is why a single delay and a single gain are written
    // for the taps.
    const gpr effect = addr(TextScene::effect_record);
    mips::sh(rdram, effect + E::delay_ms, 160);
    mips::sh(rdram, effect + E::tap_ms, 160);
    mips::sb(rdram, effect + E::tap_gains, 120);
    mips::sb(rdram, effect + E::tap_count, 1);
    mips::sb(rdram, effect + E::level, 50);
    mips::sb(rdram, effect + E::filter_on, 1);
    constexpr std::uint32_t filter[] = {1310, 3932, 6553, 2048};
    // The four filter values are halfwords, hence the step of 2 bytes: they land at offsets 0, 2,
    // 4 and 6.
    for (std::uint32_t c = 0; c < 4; ++c) mips::sh(rdram, effect + E::filter + 2 * c, filter[c]);
    call(rdram, ctx, func_8008DF84, {effect, 1});

    const gpr song = call(rdram, ctx, func_8005B468, {2});
    support::store(rdram, TextScene::music_handle, lo32(call(rdram, ctx, func_800847E8, {2, 2, song, 0})));

    const gpr zero = frame.slot(zero_slot);
    for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, zero + c, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Nothing here depends on i, so each round leaves the same matrix. It stands before the
        // test for an empty name, so the listener is placed for listener_vectors below even when
        // the first name is missing.
        place_listener(rdram, ctx, listener_scale, 1.0f, 0.0f);
        const gpr name = word(rdram, SceneLevelTables::model_name(level, i));
        if (name == 0) break;
        const gpr r = addr(P::at(i));
        const gpr emitter = r + P::emitter, position = r + P::position;
        // One row for each first letter of a model name. keyed picks the call that also takes
        // last. roll_off is the address of a float in the game's image, not the value itself, and
        // 0 there stands for 0.0.
        struct Sound {
            char letter;
            bool keyed;
            float distance;
            std::uint32_t roll_off;  // 0: 0.0
            std::uint32_t id, loud, quiet, last, level;
        };
        // The letters differ, so at most one row fits a name. A name that starts with t takes the
        // keyed call with distance 21 and id 6, and its level becomes 127. A letter without a row
        // enters no sound and leaves the level byte alone.
        static constexpr Sound sounds[] = {
            {'a', false, 10.0f, K::sound_near, 14, 0, 0, 0, 120},
            {'f', false, 12.0f, K::sound_f, 45, 120, 0, 0, 120},
            {'k', false, 10.0f, K::sound_k, 110, 90, 0, 0, 110},
            {'s', false, 10.0f, 0, 18, 120, 0, 0, 90},
            {'t', true, 21.0f, K::sound_t, 6, 1, 127, 40, 127},
            {'v', false, 10.0f, K::sound_near, 17, 120, 0, 0, 100},
            {'x', false, 10.0f, K::sound_x, 13, 0, 0, 0, 120},
            {'y', false, 10.0f, K::sound_near, 16, 120, 0, 0, 100},
        };
        const gpr letter = mips::lbu(rdram, support::checked(routine, name, 1));
        for (const Sound& s : sounds) {
            if (letter != static_cast<gpr>(s.letter)) continue;
            const gpr roll_off = float_gpr(s.roll_off == 0 ? 0.0f : image_float(rdram, s.roll_off));
            if (s.keyed) {
                call(rdram, ctx, func_800866C0, {emitter, position, zero, float_gpr(s.distance)},
                     {roll_off, 15, s.id, s.loud, s.quiet, s.last});
            } else {
                call(rdram, ctx, func_800864BC, {emitter, position, zero, float_gpr(s.distance)},
                     {roll_off, 15, s.id, s.loud, s.quiet});
            }
            // This is the full level. ovl1_func_800AA278 multiplies it by the fade at each call
            // and leaves the byte itself unchanged.
            mips::sb(rdram, r + P::level, s.level);
        }
    }

    const gpr position = frame.slot(position_slot), forward = frame.slot(forward_slot), up = frame.slot(up_slot);
    listener_vectors(rdram, position, forward, up);
    const gpr near = float_gpr(image_float(rdram, K::listener_near));
    call(rdram, ctx, func_80086074, {addr(TextScene::listener), position, forward, forward},
         {up, near, near, float_gpr(image_float(rdram, K::listener_far)), 0, 127});
}

// Brings the sound up to date for one step: the fade, then the listener with its velocity, then
// each path object's emitter. It reads the objects' positions as they stand, so they should have
// been moved before it is called.
[[gnu::noinline]] void ovl1_func_800AA278(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AA278");
    constexpr const char* routine = "ovl1_func_800AA278";
    const float step = mips::fpr_s(ctx, 12), offset = mips::fpr_s(ctx, 14);
    // The level is the third argument. The two floats ahead of it travel in f12 and f14 and use up
    // the places of a0 and a1, so the integer arrives in a2.
    const std::uint32_t level = checked_level(routine, lo32(ctx->r[mips::a2]));
    const std::uint32_t count = path_count(rdram, routine, level);
    constexpr std::int32_t position_slot = 0x18, velocity_slot = 0x24, forward_slot = 0x30, up_slot = 0x3C,
                           motion_slot = 0x48, ra_slot = 0x5C;
    support::Frame frame(rdram, ctx, 0x60, ra_slot);

    const gpr fade_at = addr(SceneLevelTables::sound_fade);
    float fade = 0.0f;
    // An offset of exactly 0 holds the fade at 0, and a return to 0 starts it over. Otherwise it
    // grows by step / fade_length: four steps of a quarter of that length add 0.25 each. The cap
    // keeps it from passing fade_full.
    if (offset != 0.0f) {
        fade = load_float(rdram, fade_at) + step / image_float(rdram, K::fade_length);
        if (fade >= image_float(rdram, K::fade_full)) fade = image_float(rdram, K::fade_full);
    }
    store_float(rdram, fade_at, fade);
    // fade_full serves here as the matrix's z scale too, so another value for it would change the
    // listener and the view along with the loudness.
    place_listener(rdram, ctx, listener_scale, image_float(rdram, K::fade_full), offset);

    const gpr position = frame.slot(position_slot), velocity = frame.slot(velocity_slot);
    const gpr forward = frame.slot(forward_slot), up = frame.slot(up_slot);
    listener_vectors(rdram, position, forward, up);
    const gpr previous = addr(TextScene::listener_previous);
    for (int i = 0; i < 3; ++i) {
        const float p = load_float(rdram, position + vec3::component(i));
        // A step of 0 gives velocity 0 instead of a division by zero. Otherwise the velocity is
        // distance over time: from 10 to 13 in a step of 0.5 gives 6. The old position must be
        // read before the line below replaces it.
        const float v = step > 0.0f ? (p - load_float(rdram, previous + vec3::component(i))) / step : 0.0f;
        store_float(rdram, velocity + vec3::component(i), v);
        store_float(rdram, previous + vec3::component(i), p);
    }
    call(rdram, ctx, func_80086234, {addr(TextScene::listener), position, velocity, forward}, {up, 127});

    const gpr motion = frame.slot(motion_slot);
    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr r = addr(P::at(i));
        for (int c = 0; c < 3; ++c) {
            const float now = load_float(rdram, r + P::position + vec3::component(c));
            // The motion is the plain difference since the last call, not divided by the step. It
            // has to be taken before previous receives the new position, or it would always be 0.
            store_float(rdram, motion + vec3::component(c), now - load_float(rdram, r + P::previous + vec3::component(c)));
            store_float(rdram, r + P::previous + vec3::component(c), now);
        }
        // The product is cut down to a whole number, not rounded: a fade of 0.5 turns level 90
        // into 45 and level 127 into 63. Only the low byte is passed on.
        const float loud = load_float(rdram, fade_at) * mips::cvt_s_w(lo32(mips::lbu(rdram, r + P::level)));
        call(rdram, ctx, func_80086958, {r + P::emitter, r + P::position, motion, mips::trunc_u_s(loud, unsigned_bound) & 0xFF});
    }
}

[[gnu::noinline]] void ovl1_func_800AACD8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AACD8");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    call(rdram, ctx, func_8008DFAC, {});
}

// Releases the model instances that ovl1_func_800AA570 made. It must get the same level, because
// the number of path objects is read from the table again.
[[gnu::noinline]] void ovl1_func_800AAB90(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AAB90");
    constexpr const char* routine = "ovl1_func_800AAB90";
    const std::uint32_t level = checked_level(routine, lo32(ctx->r[mips::a0]));
    const std::uint32_t count = path_count(rdram, routine, level);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    for (std::uint32_t s = 0; s < 2; ++s) {
        const gpr instance = word(rdram, M::at(s) + M::instance);
        // A fixed model's slot may hold 0 by now and is then passed over. The path objects below
        // get no such test, since instance_of stops before a 0 could be stored for them.
        if (instance != 0) call(rdram, ctx, func_8004F000, {instance});
    }
    for (std::uint32_t i = 0; i < count; ++i) call(rdram, ctx, func_8004F000, {word(rdram, P::at(i) + P::instance)});
}

// Gives back what ovl1_func_800A95C8 took, in reverse order, so the text page goes before the draw
// list it was given. The words keep their old addresses, so a second call needs a new setup in
// between.
[[gnu::noinline]] void ovl1_func_800AAA9C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AAA9C");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    call(rdram, ctx, func_8000227C, {word(rdram, TextScene::file_block)});
    call(rdram, ctx, func_80079960, {TextScene::text_page});
    call(rdram, ctx, func_8000227C, {word(rdram, TextScene::second_draw_list)});
    call(rdram, ctx, func_8000227C, {word(rdram, TextScene::first_draw_list)});
}

// Places the same listener matrix and view as the sound routines, but with the scale from
// camera_scale, so whichever ran last decides what both hold.
[[gnu::noinline]] void ovl1_func_800AAC60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AAC60");
    // The argument is taken from f12 before any call is made, since the calls inside
    // place_listener pass floats of their own and may overwrite the register.
    const float offset = mips::fpr_s(ctx, 12);
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    place_listener(rdram, ctx, image_float(rdram, K::camera_scale), 1.0f, offset);
    // The caller receives the matrix's address in v0. It is set last because the calls before it
    // may leave their own results in that register.
    ctx->r[mips::v0] = addr(TextScene::listener_matrix);
}
