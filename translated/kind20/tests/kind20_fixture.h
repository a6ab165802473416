/*
 * Builds a small game memory in which a kind 20 object can be created, hit and inspected. SetUp
 * adds the constants, task lists, viewer and effect tables to the inherited world, then writes a
 * default placement. A test edits that placement, calls spawn20 and follows the returned handle
 * through the task record to the object's block. The helpers keep no state of their own: they read
 * and write fixed addresses in the shared memory, so fields must be edited after place20, which
 * clears the record, and before spawn20, which uses it.
 */
#pragma once
// The world of the destructible object's tests: the lit object's world
// (tasks, the view along z, sprite particles, the registered one-part model
// "lamp", a one-cell object grid, the activation point at the origin and a
// range of 100), every task list the object can join, the object's
// constants (plausible values, each with its reason), and a placement of
// kind 20 in front of the view with the model "lamp".
#include <cstdint>
#include <string>
#include <vector>

#include <bit>
#include <initializer_list>
#include <string_view>

#include "aesk_testing/translated/engine_test_data.h"
#include "halden/translated.h"
#include "kind20/kind20.h"
#include "kind20/tests/entry_recorder.h"
#include "kind20/tests/mips/launch_cases.h"
#include "level_objects/level_objects.h"
#include "lit_objects/tests/lit_object_fixture.h"
#include "records/addresses.h"
#include "records/effects.h"
#include "records/game_progress.h"
#include "records/kind20.h"
#include "records/level.h"
#include "records/object_state_record.h"

namespace kind20_test {

using namespace translated::records;
using translated::testing::double_datum;
using translated::testing::float_datum;

// The same values are planted in memory and available to the tests for their expected results, so
// a change here moves both together. The names in capitals are not defined in this header.
struct Kind20Values {
    static constexpr float wreck_scale = 2.0f, hit_flash = 1.5f;
    static constexpr float spark_centre = SPARK_CENTRE, spark_rate_divisor = SPARK_RATE_DIVISOR,
                           spark_size_scale = SPARK_SIZE_SCALE, spark_life_divisor = SPARK_LIFE_DIVISOR;
    // The bases are doubles while the other values are floats. Each must be planted with the
    // matching kind of datum, since a double takes two words and a float one.
    static constexpr double spark_rate_base = SPARK_RATE_BASE, spark_size_base = SPARK_SIZE_BASE,
                            spark_life_base = SPARK_LIFE_BASE;
    // The default size 1 lies below the blast threshold 2 and the size cap 4 above it, so sizes on
    // both sides of the threshold can be reached.
    static constexpr float rolloff = 0.5f, default_size = 1.0f, blast_threshold = 2.0f, blast_end = 3.0f,
                           blast_duration = 1.0f, size_cap = 4.0f, spread_floor = 0.5f, size_floor = 1.0f,
                           speed_scale = 0.75f;
    static constexpr float debris_centre = DEBRIS_CENTRE, offset_scale = 0.5f, debris_rate_divisor = DEBRIS_RATE_DIVISOR,
                           debris_size_scale = DEBRIS_SIZE_SCALE, debris_life_divisor = DEBRIS_LIFE_DIVISOR;
    static constexpr double debris_rate_base = DEBRIS_RATE_BASE, debris_size_base = DEBRIS_SIZE_BASE,
                            debris_life_base = DEBRIS_LIFE_BASE;
    // With a scale of 2, an input from 0.5 to 2.5 lands within the limits 1 and 5; a smaller or
    // larger one meets a limit.
    static constexpr float smoke_scale = 2.0f, smoke_least = 1.0f, smoke_most = 5.0f, smoke_centre = SMOKE_CENTRE,
                           smoke_unit = SMOKE_UNIT, smoke_high_resolution = 2.0f, smoke_spread = 3.0f;
    static constexpr double smoke_base = SMOKE_BASE;
};

// Pairs each constant's address with its value and a reason. The result is only a list; nothing
// reaches memory until SetUp plants it.
inline std::vector<translated::testing::GameDatum> kind20_game_data() {
    using V = Kind20Values;
    using K = Kind20Data;
    std::vector<translated::testing::GameDatum> d = {
        float_datum(K::hit_flash, V::hit_flash, "the hit's flash scale and puff speed"),
        float_datum(K::spark_centre, V::spark_centre, "seven random bits centred"),
        float_datum(K::spark_rate_divisor, V::spark_rate_divisor, "a spark's rate spreads by up to 8"),
        double_datum(K::spark_rate_base, V::spark_rate_base, "and is at least 10"),
        float_datum(K::spark_size_scale, V::spark_size_scale, "its size spreads by up to 0.64"),
        double_datum(K::spark_size_base, V::spark_size_base, "from a half"),
        float_datum(K::spark_life_divisor, V::spark_life_divisor, "its life by up to 2"),
        double_datum(K::spark_life_base, V::spark_life_base, "from one unit"),
        float_datum(K::sound_rolloff, V::rolloff, "the hit sound's roll-off and the blast's first scale"),
        float_datum(K::default_size, V::default_size, "an explosion of one without impact data"),
        float_datum(K::blast_threshold, V::blast_threshold, "a blast above 2, the spread at most 2"),
        float_datum(K::blast_end_scale, V::blast_end, "the blast grows to three"),
        float_datum(K::blast_duration, V::blast_duration, "in one unit"),
        float_datum(K::size_cap, V::size_cap, "explosions at most 4"),
        float_datum(K::spread_floor, V::spread_floor, "the spread at least a half"),
        float_datum(K::debris_size_floor, V::size_floor, "the debris size at least one"),
        float_datum(K::speed_scale, V::speed_scale, "the debris speed three quarters of the size"),
        float_datum(K::debris_centre, V::debris_centre, "seven random bits centred"),
        float_datum(K::offset_scale, V::offset_scale, "pieces start within half the radius"),
        float_datum(K::debris_rate_divisor, V::debris_rate_divisor, "a piece's rate spreads by up to 4"),
        double_datum(K::debris_rate_base, V::debris_rate_base, "from 8"),
        float_datum(K::debris_size_scale, V::debris_size_scale, "its size by up to a half"),
        double_datum(K::debris_size_base, V::debris_size_base, "from a quarter"),
        float_datum(K::debris_life_divisor, V::debris_life_divisor, "its life by up to one"),
        double_datum(K::debris_life_base, V::debris_life_base, "from a half"),
        float_datum(K::smoke_scale, V::smoke_scale, "smoke twice the speed"),
        float_datum(K::smoke_least, V::smoke_least, "at least one"),
        float_datum(K::smoke_most, V::smoke_most, "at most five"),
        float_datum(K::smoke_centre, V::smoke_centre, "seven random bits centred"),
        float_datum(K::smoke_unit, V::smoke_unit, "the smoke's life spreads by up to 0.64"),
        double_datum(K::smoke_base, V::smoke_base, "from one"),
        float_datum(K::smoke_high_resolution, V::smoke_high_resolution, "half as large on the larger screen"),
        float_datum(K::smoke_spread, V::smoke_spread, "the smoke three times the spread"),
    };
    // The three scales get the same value, so a result cannot show which of them was read.
    for (std::uint32_t c = 0; c < 3; ++c) d.push_back(float_datum(K::wreck_scales[c], V::wreck_scale, "overrides in half units"));
    return d;
}

// Tests derive from this class to get the world, the helpers and the short names P, B and L for
// the record layouts.
class Kind20Test : public lit_objects_test::LitObjectTest {
protected:
    // Fixed places in game memory, with gaps that bound what each may hold: 0x200 bytes for the
    // placement and 0x100 for the answer. The tests also use 0x80598600 and 0x80598700 as scratch,
    // so new records should stay clear of those.
    static constexpr std::uint32_t object = 0x80598000u, answer_record = 0x80598200u, impact = 0x80598300u;
    static constexpr std::uint32_t description = 0x80598800u, viewer_record = 0x80598900u, tables = 0x80598A00u;
    using P = LevelObjectRecord;
    using B = Kind20Block;
    using L = Kind20Lists;

    void SetUp() override {
        // Must come first: the steps below write into the memory and use the model that the
        // inherited world provides.
        LitObjectTest::SetUp();
        translated::testing::plant(rdram, kind20_game_data());
        // The same lists, in the same order, as in lists_of. A list added to one belongs in the
        // other too, or a task's membership in it goes unseen.
        for (std::uint32_t list : {L::group, L::target_side1, L::target_other, L::side_side1, L::side_other, L::side_zero,
                                   L::third_side1, L::third_other, L::changed_side_side1, L::changed_side_other,
                                   L::changed_target_side1, L::changed_target_other, L::wreck}) {
            // A list that the inherited world has already made keeps its handle; only a head still
            // at none gets a new one.
            if (read_u16(list) == none) write_u16(list, call_v0(func_800359C8, {0}));
        }
        // The registered model's name, so a wreck can be built for any of the four entries. They
        // differ only in the address of the name.
        for (std::uint32_t s = 0; s < 4; ++s) write_cstring(Kind20Data::wreck_names[s], "lamp");
        // The model's description: no features, so no glow lights.
        write_u32(model + EffectSceneData::description, description);
        write_u32(description + EffectSceneData::features, 0);
        // The viewer at the origin looking along +z, and the emitters'
        // tables.
        write_u32(AimPointData::current_viewer, viewer_record);
        for (int k = 0; k < 12; ++k) write_float(viewer_record + AimPointData::viewer_matrix + mtx43::element(k), 0.0f);
        // Elements 0, 4 and 8 are the diagonal of the three rows of three, giving no rotation.
        // Elements 9 to 11 keep their 0, which puts the viewer at the origin.
        for (int k : {0, 4, 8}) write_float(viewer_record + AimPointData::viewer_matrix + mtx43::element(k), 1.0f);
        write_u32(ParticleGlobals::effect_texture_indexes, tables);
        write_u32(ParticleGlobals::effect_colour_table, tables + 0x100);
        // The blast's model effect names a model not registered: it ends
        // at once, as its own tests show.
        write_cstring(tables + 0x200, "blast");
        // The four entries share one string, so whichever effect is picked meets the same
        // unregistered name.
        for (std::uint32_t t = 0; t < 4; ++t) write_u32(EffectSpawnerData::model_table + 4 * t, tables + 0x200);
        // Setting 0 makes the first hit-point word the active one, which is the word that place20
        // fills and hp reads.
        write_u32(mission_setting_index, 0);
        place20(0.0f, 0.0f, 50.0f);
    }

    // Rewrites the placement from nothing, so one test can spawn several times without values
    // carried over. Only setting 0 gets hit points; a test that selects another setting without
    // writing its word gets 0 and therefore a wreck. Tasks already running and the grid are not
    // touched.
    void place20(float x, float y, float z) {
        for (std::uint32_t w = 0; w < P::kind20_record_size; w += 4) write_u32(object + w, 0);
        write_u16(object + P::kind, Kind20Data::kind);
        // Says that no task holds the placement, in place of the 0 left by the clearing loop.
        write_u16(object + P::task, none);
        write_float(object + P::x, x);
        write_float(object + P::y, y);
        write_float(object + P::z, z);
        // The cleared scales would be 0 and give a radius of 0.
        for (std::uint32_t c = 0; c < 3; ++c) write_float(object + P::scale + 4 * c, 1.0f);
        write_u32(object + P::model_name, LitObjectData::model_name);
        write_u32(object + P::hit_points_per_setting, 100);
        write_u32(object + P::kind20_side, 2);
    }

    // The task as the spawner makes it: flags from the side word, priority 40.
    std::uint32_t spawn20() {
        const std::uint32_t f = read_u16(object + P::side);
        // 193 is 3 * 64 + 1, so bit 0 is set and bits 6 and 7 hold 3 minus the side word: 0 gives
        // 0xC1, 1 gives 0x81 and 2 gives 0x41. The mask keeps the result to 16 bits when a larger
        // side makes it negative.
        return call_v0(func_800373BC, {translated::level_objects::KindHandlers::destructible, object, (193 - 64 * f) & 0xFFFF, 40});
    }
    // Looked up through the record on each call, so it is meant for a task that is still alive.
    std::uint32_t block(std::uint32_t h) const { return read_u32(record_of(h) + GameTaskRecord::data); }
    bool in_list(std::uint32_t list, std::uint32_t h) const {
        // Stops at the first match, so a task linked twice into a list looks the same as one
        // linked once.
        for (std::uint32_t t : tasks_along(read_u16(list))) {
            if (t == h) return true;
        }
        return false;
    }
    // The lists the task is in, of those the object can join.
    std::vector<std::uint32_t> lists_of(std::uint32_t h) const {
        // The result follows the scan order below, whatever order the task joined in, so expected
        // vectors must be written in that order. A task in none of the lists gives an empty
        // vector.
        std::vector<std::uint32_t> out;
        for (std::uint32_t list : {L::group, L::target_side1, L::target_other, L::side_side1, L::side_other, L::side_zero,
                                   L::third_side1, L::third_other, L::changed_side_side1, L::changed_side_other,
                                   L::changed_target_side1, L::changed_target_other, L::wreck}) {
            if (in_list(list, h)) out.push_back(list);
        }
        return out;
    }
    // Looks only at the first node of the single cell. That is enough while this placement is the
    // cell's latest entry; one further down the chain would count as absent.
    bool object_in_grid() const {
        const std::uint32_t head = read_u16(cell);
        if (head == GridLinkNode::none) return false;
        // The head is an index, not an address: the node lies that many node sizes past the start
        // of the table.
        const std::uint32_t node = read_u32(GridLinkTable::nodes) + GridLinkNode::size * head;
        return read_u32(node + GridLinkNode::payload) == object;
    }
    // A record alone is not enough. It must also carry this handle, so a record now owned by
    // another task does not count as alive.
    bool alive(std::uint32_t h) const { return record_of(h) != 0 && own_of(record_of(h)) == h; }
    // Reads setting 0's word whatever the current setting is, and as a signed number, so damage
    // past zero shows as a negative value.
    std::int32_t hp() const { return static_cast<std::int32_t>(read_u32(object + P::hit_points_per_setting)); }

    // A hit from `shot` (a task or none) by `shooter` of a weapon type and
    // damage, with impact data or none.
    void hit20(std::uint32_t shot, std::uint32_t shooter, std::uint32_t type, std::uint32_t damage, bool with_impact,
               float size = 1.0f) {
        // Fills the one shared hit record, which the test then sends with the hit message. A
        // second call overwrites the first, so each hit has to be sent before the next is
        // prepared.
        write_u16(hit + HitRecord::sender, shot);
        write_u16(hit + HitRecord::owner, shooter);
        write_u16(hit + HitRecord::kind, type);
        write_u16(hit + HitRecord::amount, damage);
        // A zero pointer is what marks a hit without impact data. The impact record is filled in
        // below either way.
        write_u32(hit + HitRecord::motion, with_impact ? impact : 0);
        // The point (0, 0, 50) is where SetUp places the object, and the second vector points
        // along +z. A test that moves the object and needs the impact to follow must rewrite
        // these.
        for (std::uint32_t c = 0; c < 3; ++c) write_float(impact + 4 * c, c == 2 ? 50.0f : 0.0f);
        for (std::uint32_t c = 0; c < 3; ++c) write_float(impact + 0x0C + 4 * c, c == 2 ? 1.0f : 0.0f);
        write_float(impact + Kind20Impact::explosion_size, size);
    }
    // A task that stands for a shot: the test handler's, it only answers.
    std::uint32_t shot_task() { return create(10); }
};

}  // namespace kind20_test
