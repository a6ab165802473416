/*
 * Builds a small world in emulated memory in which the lit object's handler can be made, stepped,
 * hit and ended. ObjectValues holds the constants, object_game_data pairs them with the addresses
 * the handlers read, and LitPlacedModel adds a named model and an object grid to any test base.
 * LitObjectTest puts these together in SetUp and offers helpers that send messages and read the
 * block back. Tests can change the placement with plain writes before they call spawn.
 */
#pragma once
// The world of the lit object's tests: the effect tasks' world (tasks, the
// view along z, sprite particles, angles), a registered model "lamp" whose
// mesh is the synthetic lit model, the colour templates, the object's
// constants (plausible values, each with its reason), a placement of kind
// 50 in front of the view, a one-cell object grid and the activation point
// at the origin.
#include <cstdint>
#include <string>
#include <vector>

#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "lit_objects/tests/lit_objects_fixture.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/level_objects.h"

namespace lit_objects_test {

// Kept apart from the planted data so that a test can work out its expected results from the same
// numbers.
struct ObjectValues {
    // With the size and extent below, the scale is 1.5 * (4 / 2) = 3.
    static constexpr float axis = 1.0f, scale_unit = 4.0f, spin_z = 100.0f;
    static constexpr float creation_dir = 256.0f, creation_a = 0.5f, creation_threshold = -2000.0f;
    static constexpr float creation_phase = 0.25f, creation_pulse = 3.0f;
    static constexpr float sweep_dir = 200.0f, sweep_a = 0.25f, sweep_threshold = 100.0f, sweep_rate = 0.5f;
    static constexpr float sweep_pulse = 2.0f;
    // A double, unlike its neighbours, because the sweep reads this limit as eight bytes.
    static constexpr double min_spin = 30.0;
    // A random turn of 10 becomes 50 and one of -10 becomes -50. The pause between sweeps runs
    // from 2 up to 2 + 255 / 64, about 5.98.
    static constexpr float spin_up = 40.0f, spin_down = -40.0f, sweep_divisor = 64.0f, sweep_pause = 2.0f;
    static constexpr float trigger_dir = 128.0f, trigger_a = 1.5f, trigger_threshold = 50.0f, trigger_phase = 0.1f;
    // The trigger's threshold starts at 3 * 100 = 300 and falls with the timer. The fade begins in
    // the first step that leaves the timer below 1.
    static constexpr float trigger_rate = 0.2f, rise_time = 3.0f, rise = 100.0f, fade_at = 1.0f, fade_rate = 0.75f;
    static constexpr float hit_dir = 300.0f, hit_a = 0.8f, hit_threshold = 10.0f, hit_rate = 2.0f, hit_pulse = 0.6f;
    static constexpr float hit_n = 256.0f, rolloff = 0.5f;
    // The kind-50 object's radius is size times radius scale, 1.5 * 3 = 4.5. The extent plays no
    // part in it.
    static constexpr float extent = 2.0f, radius_scale = 3.0f, size = 1.5f;
    static constexpr std::uint32_t puff_colour = 0x11223344u, puff_colour_strong = 0x55667788u;
};

inline std::vector<translated::testing::GameDatum> object_game_data() {
    using V = ObjectValues;
    using D = LitObjectData;
    using translated::testing::double_datum;
    // The creation and trigger paths have no phase rate here, and the sweep and hit paths have no
    // phase. start_slot reads those two fields through image_word, where an address of 0 stands
    // for 0.0.
    return {
        float_datum(D::axis, V::axis, "unit axes"),
        float_datum(D::scale_unit, V::scale_unit, "a model of extent 4 at size 1"),
        float_datum(D::spin_z, V::spin_z, "the creation slot turns slowly about z"),
        float_datum(D::creation.direction_scale, V::creation_dir, "a heading 256 long"),
        float_datum(D::creation.a_weight, V::creation_a, "half alpha weight"),
        float_datum(D::creation.threshold, V::creation_threshold, "reaches every vertex"),
        float_datum(D::creation.phase, V::creation_phase, "a quarter into its phase"),
        float_datum(D::creation.pulse, V::creation_pulse, "pulse of three"),
        float_datum(D::sweep.direction_scale, V::sweep_dir, "a sweep heading 200 long"),
        float_datum(D::sweep.a_weight, V::sweep_a, "a quarter alpha weight"),
        float_datum(D::sweep.threshold, V::sweep_threshold, "the sweep's threshold"),
        float_datum(D::sweep.phase_rate, V::sweep_rate, "a sweep lasts two time units"),
        float_datum(D::sweep.pulse, V::sweep_pulse, "pulse of two"),
        double_datum(D::min_spin, V::min_spin, "spins under 30 are sped up"),
        float_datum(D::spin_up, V::spin_up, "by 40"),
        float_datum(D::spin_down, V::spin_down, "by 40 the other way"),
        float_datum(D::sweep_divisor, V::sweep_divisor, "a random byte as up to four time units"),
        float_datum(D::sweep_pause, V::sweep_pause, "two time units at least between sweeps"),
        float_datum(D::trigger.direction_scale, V::trigger_dir, "the trigger's heading"),
        float_datum(D::trigger.a_weight, V::trigger_a, "the trigger's alpha weight and pulse"),
        float_datum(D::trigger.threshold, V::trigger_threshold, "the trigger's threshold"),
        float_datum(D::trigger.phase, V::trigger_phase, "a tenth into its phase"),
        float_datum(D::trigger_rate, V::trigger_rate, "the other slots age in five units"),
        float_datum(D::rise_time, V::rise_time, "three units of rise"),
        float_datum(D::rise, V::rise, "the threshold falls with the timer"),
        float_datum(D::fade_at, V::fade_at, "the fade starts with one unit left"),
        float_datum(D::fade_rate, V::fade_rate, "and ages the trigger slot fast"),
        float_datum(D::hit.direction_scale, V::hit_dir, "the flash's heading"),
        float_datum(D::hit.a_weight, V::hit_a, "the flash's alpha weight"),
        float_datum(D::hit.threshold, V::hit_threshold, "the flash's threshold"),
        float_datum(D::hit.phase_rate, V::hit_rate, "a flash lasts half a unit"),
        float_datum(D::hit.pulse, V::hit_pulse, "the flash's pulse"),
        float_datum(D::hit_direction_scale, V::hit_n, "the flash faces the hit, 256 long"),
        float_datum(D::sound_rolloff, V::rolloff, "the hit sound's roll-off"),
        {D::puff_colour, V::puff_colour, 4, "the puff colour of most hits"},
        {D::puff_colour_strong, V::puff_colour_strong, 4, "the puff colour of hits 2 and 4"},
        float_datum(SectionCoverData::one, 1.0f, "a cover's one"),
        float_datum(SectionCoverData::sound_rolloff, V::rolloff, "the cover's hit sound"),
        float_datum(SectionCoverData::hit.direction_scale, V::hit_dir, "the cover flash's heading"),
        float_datum(SectionCoverData::hit.a_weight, V::hit_a, "the cover flash's alpha weight"),
        float_datum(SectionCoverData::hit.phase_rate, V::hit_rate, "a cover flash lasts half a unit"),
        float_datum(SectionCoverData::hit.pulse, V::hit_pulse, "the cover flash's pulse"),
        float_datum(SectionCoverData::hit_direction_scale, V::hit_n, "the cover flash faces the hit"),
        float_datum(LevelData::range_scale, 1.0f, "ranges in world units"),
        float_datum(LevelData::range_squared, 10000.0f, "in range within 100"),
    };
}

// The synthetic model registered as "lamp" (one part whose level 0 holds
// the lit mesh) and a one-cell object grid, over a test base: what an
// object that makes its instance by name and hands its placement back to
// the grid needs of the world.
template <class Base>
class LitPlacedModel : public LitModel<Base> {
protected:
    // Fixed places 0x100 apart, so a block that grows past that size would run into the next one.
    // The derived test class puts its hit record, hit point and time step directly after the grid
    // cell in the same way.
    static constexpr std::uint32_t model = 0x80595000u, node_index = 0x80595100u;
    static constexpr std::uint32_t tree_node = 0x80595200u, level0 = 0x80595300u, cell = 0x80597000u;

    // The registry with one model, "lamp", of one part whose level 0 holds
    // the lit mesh.
    void register_model() {
        // create passes this address to func_8004E714, so the name here, the name in the model
        // record and the bucket chosen below must all agree.
        this->write_cstring(LitObjectData::model_name, "lamp");
        // Every bucket is emptied first, so a search for any other name finds an end mark and not
        // leftover memory.
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) this->write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
        // The bucket is the sum of the name's characters modulo the bucket count. For "lamp" the
        // sum is 108 + 97 + 109 + 112 = 426.
        std::uint32_t sum = 0;
        for (unsigned char c : std::string("lamp")) sum += c;
        this->write_u16(ModelRegistry::bucket(sum % ModelRegistry::bucket_count), 0);
        // Entry 0 is the only one in its chain, so a search stops after it.
        this->write_u16(ModelRegistry::entry(0) + ModelRegistry::next, ModelRegistry::none);
        this->write_u32(ModelRegistry::entry(0) + ModelRegistry::record, model);
        this->write_cstring(model + ModelRecord::name, "lamp");
        this->write_u32(model + ModelRecord::root, 0);
        this->write_u32(model + ModelRecord::node_index, node_index);
        this->write_u32(model + ModelRecord::level(0), level0);
        this->write_float(model + ModelRecord::extent, ObjectValues::extent);
        this->write_float(model + ModelRecord::radius_scale, ObjectValues::radius_scale);
        // Any value but zero would do: it lets a test see that create clears this word.
        this->write_u32(model + ModelRecord::collision_parts, 0x12345678u);
        this->write_u16(node_index + NodeIndexBlock::part_count, 1);
        this->write_u16(node_index + NodeIndexBlock::mesh_count, 1);
        this->write_u32(node_index + NodeIndexBlock::entry(0) + NodeIndexBlock::links, 0);
        this->write_u32(node_index + NodeIndexBlock::entry(0) + NodeIndexBlock::node, tree_node);
        // An identity matrix: elements 0, 4 and 8 are 1, and the last three, the translation, are
        // 0.
        for (std::uint32_t k = 0; k < 12; ++k) this->write_float(tree_node + ModelNode::matrix + 4 * k, k % 4 == 0 && k < 9 ? 1.0f : 0.0f);
        this->write_u16(level0 + LodBlock::group_count, 1);
        this->write_u16(level0 + LodBlock::mesh_count, 1);
        this->write_u32(level0 + LodBlock::groups, this->mesh);
        this->write_u32(level0 + LodBlock::groups + 4, 0);
    }

    // The grid of one cell, empty, and four free link nodes.
    void one_cell_grid() {
        // One row and one column leave a single cell, so in_grid has only one place to look.
        this->write_u32(ObjectGrid::at(ObjectGrid::columns), 1);
        this->write_u32(ObjectGrid::at(ObjectGrid::rows), 1);
        this->write_u32(ObjectGrid::at(ObjectGrid::cells), cell);
        this->write_u16(cell, ObjectGrid::empty_cell);
        // The nodes come from the emulated heap, so this must run after the base's SetUp has made
        // the heap ready.
        const std::uint32_t nodes = this->call_v0(func_800020C0, {4 * GridLinkNode::size, 0});
        this->write_u32(GridLinkTable::nodes, nodes);
        this->write_u16(GridLinkTable::free_head, 0);
        for (std::uint32_t n = 0; n < 4; ++n) {
            // The four nodes form one free list linked both ways. Node 0 has no previous node,
            // node 1 lies between 0 and 2, and node 3 has no next.
            this->write_u16(nodes + GridLinkNode::size * n + GridLinkNode::previous, n == 0 ? GridLinkNode::none : n - 1);
            this->write_u16(nodes + GridLinkNode::size * n + GridLinkNode::next, n == 3 ? GridLinkNode::none : n + 1);
        }
    }
};

// Joins the effect tasks' world with the model and grid above. The order in SetUp matters, because
// later steps allocate memory and make lists in what earlier ones have prepared.
class LitObjectTest : public LitPlacedModel<effect_tasks_test::EffectTasksTest> {
protected:
    // Eight templates of eight bytes take 64 bytes from here.
    static constexpr std::uint32_t templates = 0x80594000u;
    static constexpr std::uint32_t placement = 0x80596000u, hit = 0x80597100u;
    static constexpr std::uint32_t hit_point = 0x80597200u, step = 0x80597300u;
    // create reads its two list handles from these words, so SetUp must store real lists in them
    // before any object is spawned.
    static constexpr std::uint32_t first_list = ObjectListHeads::at(6);
    static constexpr std::uint32_t hittable_list = ObjectListHeads::at(ObjectListHeads::blockers);

    void SetUp() override {
        // Comes first, as the calls below run emulated routines that need the memory and task
        // system it sets up.
        EffectTasksTest::SetUp();
        translated::testing::plant_trig_game_data(rdram);
        translated::testing::plant(rdram, light_game_data());
        translated::testing::plant(rdram, object_game_data());
        write_u16(first_list, call_v0(func_800359C8, {0}));
        write_u16(hittable_list, call_v0(func_800359C8, {0}));
        // Template t: start (10t, 20t, 30t), end (10t + 5, 20t + 7, 30t - 9).
        for (std::uint32_t t = 0; t < 8; ++t) {
            // Each channel moves by its own amount, so swapped channels show up in a test.
            // Template 2 starts at (20, 40, 60) and ends at (25, 47, 51), giving weights 5, 7 and
            // -9. In template 0 the last end value, -9, wraps to 247 in a byte, so that channel
            // rises by 247.
            const std::uint8_t b[8] = {static_cast<std::uint8_t>(10 * t), static_cast<std::uint8_t>(20 * t),
                                       static_cast<std::uint8_t>(30 * t), 0,
                                       static_cast<std::uint8_t>(10 * t + 5), static_cast<std::uint8_t>(20 * t + 7),
                                       static_cast<std::uint8_t>(30 * t - 9), 0};
            for (std::uint32_t i = 0; i < 8; ++i) write_u8(templates + 8 * t + i, b[i]);
        }
        // start_slot reads the table's address from this word, so the templates may lie anywhere
        // in memory.
        write_u32(LightTemplate::table, templates);
        build(model_commands(), model_vertices());
        register_model();
        // 50 units along z is in front of the view and also in range: 50 * 50 = 2500 is below the
        // planted 10000.
        place(0.0f, 0.0f, 50.0f);
        write_u32(mission_flags, mission_flag_activation_point);
        // With the activation point at the origin, an object's distance from it is simply the
        // length of its position.
        for (std::uint32_t k = 0; k < 3; ++k) write_float(ActivationPoint::address + 4 * k, 0.0f);
        one_cell_grid();
    }

    // The task word starts as none, so a test can see it set back when the object ends.
    void place(float x, float y, float z) {
        write_u16(placement + LevelRecord::kind, 50);
        write_u16(placement + LevelRecord::task, none);
        write_float(placement + LevelRecord::position, x);
        write_float(placement + LevelRecord::position + 4, y);
        write_float(placement + LevelRecord::position + 8, z);
        write_float(placement + LitPlacement::size, ObjectValues::size);
        // Zero turns off the range test and both mission variable conditions, so an object placed
        // like this stays idle until a test writes these words.
        for (std::uint32_t w : {LitPlacement::range_test, LitPlacement::word_variable, LitPlacement::word_threshold,
                                LitPlacement::byte_variable, LitPlacement::byte_value}) {
            write_u32(placement + w, 0);
        }
    }

    // The placement filed in the grid's one cell.
    bool in_grid() const {
        // Only the first node in the cell is looked at, which is enough while a test files a
        // single placement.
        const std::uint32_t head = read_u16(cell);
        if (head == GridLinkNode::none) return false;
        const std::uint32_t node = read_u32(GridLinkTable::nodes) + GridLinkNode::size * head;
        return read_u32(node + GridLinkNode::payload) == placement;
    }

    // The object made as the spawner makes it: flags 4, priority 100.
    std::uint32_t spawn() {
        // The create message runs inside this call, so the placement must be complete beforehand.
        // The result is the task's handle, which the helpers below take.
        return call_v0(func_800373BC, {translated::level_objects::KindHandlers::lit, placement, task_flag_heap_data, 100});
    }
    // The block's address is read afresh on each call, and it means something only while the task
    // lives.
    std::uint32_t data(std::uint32_t h) const { return read_u32(record_of(h) + GameTaskRecord::data); }
    void step_once(std::uint32_t h, float dt) {
        // The handler takes the address of its time step, so the value has to be in emulated
        // memory before the message is sent.
        write_float(step, dt);
        send(h, task_msg_step, step);
    }
    std::uint32_t state_of(std::uint32_t h) const { return read_u8(data(h) + LitObjectBlock::state); }
    bool live(std::uint32_t h) const {
        // create joins this list as its last act, so an object that failed to get its model does
        // not count as live.
        for (std::uint32_t t : tasks_along(read_u16(hittable_list))) {
            if (t == h) return true;
        }
        return false;
    }
    std::uint32_t lights(std::uint32_t h) const { return data(h) + LitObjectBlock::lights; }
    // Zero means the slot is off; otherwise the bits tell how it was started.
    std::uint32_t mode_of(std::uint32_t h, std::uint32_t i) const {
        return read_u16(lights(h) + VertexLightState::slot(i) + VertexLightSlot::mode);
    }
    std::uint32_t particles() const { return static_cast<std::uint32_t>(tasks_along(list()).size()); }
    // A hit record: the hitter's handle, the type, and a hit point with its
    // direction or none.
    void hit_record(std::uint32_t hitter, std::uint32_t type, bool with_point, float dx = 0, float dy = 0, float dz = 1) {
        write_u16(hit + HitRecord::sender, hitter);
        write_u16(hit + HitRecord::owner, none);
        write_u16(hit + HitRecord::kind, type);
        write_u32(hit + HitRecord::motion, with_point ? hit_point : 0);
        for (std::uint32_t k = 0; k < 3; ++k) write_float(hit_point + 4 * k, 0.0f);
        // The point lies at (0, 0, 50), the same place where SetUp puts the object.
        write_float(hit_point + 8, 50.0f);
        // The direction follows the position at 0x0C, where answer_hit reads it.
        write_float(hit_point + 0x0C, dx);
        write_float(hit_point + 0x10, dy);
        write_float(hit_point + 0x14, dz);
    }
};

}  // namespace lit_objects_test
