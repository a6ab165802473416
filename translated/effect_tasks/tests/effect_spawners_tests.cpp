// The effect spawners: the memory guard on a heap and a display-list pool
// of known sizes (against recording stand-ins of the handlers, which copy
// the create message's block as the handler sees it), the attached-effect
// guard, the debris block, the model effects with their basis made by the
// real handler over the asset writer's model read through the file system,
// the fade-out message; and the debris emitter through the real emitter
// task.
#include <bit>
#include <cmath>
#include <vector>

#include <Eigen/Dense>

#include "aesk_testing/translated/stand_ins.h"
#include "assets/assets.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "effect_tasks/tests/loaded_model_fixture.h"
#include "records/effect_tasks.h"
#include "records/game_tasks.h"
#include "effects/effects.h"
#include "heap/heap.h"
#include "records/display_list.h"
#include "records/effects.h"
#include "records/assets.h"
#include "records/heap_block.h"
#include "records/model_mesh.h"
#include "records/object_state_record.h"

namespace {

using namespace effect_tasks_test;
using S = EffectSpawnerData;
using E_ = ParticleEmitterBlock;
using translated::testing::StandInRegisters;
using Eigen::Vector3d;

// The areas lie 0x20000 bytes apart, which leaves room for the biggest layouts built here: a heap
// body of 15000 bytes and a pool of 200 blocks of 264 bytes, 52800 in all.
constexpr std::uint32_t heap_area = 0x80620000u, pool_area = 0x80640000u, vectors = 0x80660000u;
constexpr std::uint32_t instance = 0x80661000u, model = 0x80661200u, table = 0x80661300u, name = 0x80661400u;
constexpr std::uint32_t expect = 0x80661500u, basis_in = 0x80661600u;

// The spawners' constants: distinct, so that a constant taken from the
// wrong word shows.
constexpr float flash_k1 = 3.0f, flash_k2 = 0.25f, flash_initial = 0.125f;
// These values, like those around them, are short sums of powers of two and so exact in a float.
// Products such as 2 * 8 * 1.5 = 24 can then be compared without a tolerance.
constexpr float grow_k1 = 5.0f, grow_k2 = 0.5f, model_k1 = 7.0f, model_k2 = 0.75f;
constexpr float birth_a = 8.0f, birth_b = 1.5f, death_divisor = 4.0f, death_b = 96.0f, draw_a = 0.625f, drag = 0.375f;
constexpr std::uint32_t colour_table = 0x80667000u;

// The constants every spawner reads.
void plant_spawner_constants(std::uint8_t* rdram) {
    using translated::testing::float_datum;
    translated::testing::plant(rdram, {
        float_datum(S::flash_k1, flash_k1, "the flash's default direction"),
        float_datum(S::flash_k2, flash_k2, "the flash's forward offset and scale"),
        float_datum(S::flash_initial, flash_initial, "the flash's first scale"),
        float_datum(S::grow_k1, grow_k1, "the growing effect's default direction"),
        float_datum(S::grow_k2, grow_k2, "its forward offset and scale"),
        float_datum(S::model_k1, model_k1, "the model effect's default direction"),
        float_datum(S::model_k2, model_k2, "its forward offset and scale"),
        float_datum(S::birth_a, birth_a, "the debris particle's size per unit"),
        float_datum(S::birth_b, birth_b, "and its scale"),
        float_datum(S::birth_bound, 2147483648.0f, "2^31"),
        float_datum(S::death_divisor, death_divisor, "the dying size's divisor"),
        float_datum(S::death_b, death_b, "and its scale"),
        float_datum(S::death_bound, 2147483648.0f, "2^31"),
        float_datum(S::draw_a, draw_a, "a draw value"),
        float_datum(S::drag, drag, "the drag"),
    });
}

// What every spawner test calls them with: three floats in slot k of the
// vectors at `vectors_at`, and a spawner's call with its stack words.
template <class Base, std::uint32_t vectors_at>
class SpawnerCalls : public Base {
protected:
    // Slots are 12 bytes apart, so slot 1 starts at vectors_at + 12. Writing a slot again replaces
    // its old vector at the same address, so a test that needs two vectors at once must use two
    // slots.
    std::uint32_t vec(std::uint32_t slot, float x, float y, float z) {
        const std::uint32_t a = vectors_at + 12 * slot;
        this->write_float(a, x);
        this->write_float(a + 4, y);
        this->write_float(a + 8, z);
        return a;
    }
    static std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
    // Returns the whole of v0. Callers that expect a task handle mask it to 16 bits themselves;
    // the guard test compares the full word with 1, the refusal value.
    std::uint32_t call_spawner(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args,
                               std::initializer_list<std::uint32_t> stack = {}) {
        this->set_args(args);
        std::size_t i = 0;
        for (std::uint32_t w : stack) this->set_stack_arg(i++, w);
        this->call(fn);
        return this->v0();
    }
};

// Runs the spawners with the debris handler replaced by a recorder, expanded memory switched on
// and no trails counted; derived fixtures and single tests change these settings after this SetUp.
class Spawners : public SpawnerCalls<EffectTasksTest, vectors> {
protected:
    translated::testing::StandIns stand_ins;

    void SetUp() override {
        EffectTasksTest::SetUp();
        // The pair {2, size} has the log copy that many bytes from the address in argument 2 at
        // the moment of the call, so a test can examine the block after the spawner has returned.
        const auto spec = [](const char* n, std::uint32_t vram, std::uint32_t size) {
            return translated::testing::StandInSpec{n, vram, translated::section_main, 0, {{2, size}}, {}, {},
                                                    [](std::uint8_t*, StandInRegisters& r) {
                                                        (void)r.a(0);
                                                        (void)r.a(1);
                                                        r.set_v0(1);
                                                    }};
        };
        stand_ins.add_in_place_of_landed(spec("debris", S::debris_handler, DebrisArgs::size),
                                         "the spawner tests read the block the create message hands the piece");
        // Binding follows the registration. A test that registers another handler later has to
        // bind again, as stand_in_the_model_effect does.
        stand_ins.bind();
        plant_spawner_constants(rdram);
        write_u8(expanded_memory_flag, 1);
        write_u32(S::trail_count, 0);
        // A handle that differs from the tests' own targets, so the exemption for the player's
        // task does not apply until a test stores its target here.
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, 0x7777);
        write_u32(ParticleGlobals::effect_colour_table, colour_table);
    }


    // A heap of one free block of the given body size; a pool of n blocks.
    void craft_heap(std::uint32_t largest) {
        // Builds two headers: the free block at the head and an end marker right after its body.
        // The size field counts the body without the header, so for 15000 the marker sits at
        // heap_area + header_size + 15000.
        write_u16(heap_area + HeapBlock::flags, translated::heap::flag_free);
        write_u32(heap_area + HeapBlock::size, largest);
        const std::uint32_t end = heap_area + HeapBlock::header_size + largest;
        write_u16(end + HeapBlock::flags, translated::heap::flag_end);
        write_u32(end + HeapBlock::size, 0);
        write_u32(heap_main_head, heap_area);
        // With no second heap, the largest free block is the one crafted above.
        write_u32(heap_second_head, 0);
    }
    // Links n blocks both ways in address order, with null at either end. For n = 0 nothing is
    // written to the pool and the head itself is null.
    void craft_pool(std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t b = pool_area + DisplayListBlock::size * i;
            write_u32(b + DisplayListBlock::next, i + 1 < n ? b + DisplayListBlock::size : 0);
            write_u32(b + DisplayListBlock::previous, i == 0 ? 0 : b - DisplayListBlock::size);
        }
        write_u32(free_blocks, n == 0 ? 0 : pool_area);
    }

    std::size_t logged(const std::string& n) const {
        std::size_t k = 0;
        for (const auto& c : stand_ins.log()) k += c.name == n;
        return k;
    }
    // The memory guard's crafted heap of one block has no room for the
    // file system and a loaded model, so its test counts the model effects
    // made through a recording stand-in; the other tests run the real one.
    void stand_in_the_model_effect() {
        stand_ins.add_in_place_of_landed(
            {"model", S::model_effect_handler, translated::section_main, 0, {{2, ModelEffectArgs::size}}, {}, {},
             [](std::uint8_t*, StandInRegisters& r) {
                 (void)r.a(0);
                 (void)r.a(1);
                 r.set_v0(1);
             }},
            "the guard's crafted heap holds no loaded model; the test counts the model effects made");
        stand_ins.bind();
    }
    // Needs at least one logged call, since back() on an empty log is undefined. Tests first check
    // that the spawn succeeded.
    const translated::testing::StandInCall& last() const { return stand_ins.log().back(); }
    // The copied bytes are in the console's big-endian order, so they are assembled by hand: 41 10
    // 00 00 gives 0x41100000, which fword reads as 9.0f.
    static std::uint32_t word(const std::vector<std::uint8_t>& b, std::size_t at) {
        return b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
    }
    static float fword(const std::vector<std::uint8_t>& b, std::size_t at) { return std::bit_cast<float>(word(b, at)); }
    static std::uint32_t half(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] << 8 | b[at + 1]; }

    // The numbers 1 to 9 are used once each, so two fields swapped in the block show up as wrong
    // values.
    std::uint32_t debris() {
        return call_spawner(func_80066E84, {vec(0, 1, 2, 3), vec(1, 4, 5, 6), bits(7.0f), bits(8.0f)}, {bits(9.0f)});
    }
    // A direction of 0 asks for the spawner's default direction.
    std::uint32_t flash() { return call_spawner(func_80066F18, {vec(0, 1, 2, 3), 0, 0x80660100u, bits(2.0f)}, {bits(0.5f)}); }
};

// Shows which resource refuses which effect. Debris needs a large enough free heap block; a model
// effect needs that and enough free display-list records as well. Expanded memory bypasses both
// checks.
TEST_F(Spawners, TheMemoryGuardRefusesBelowItsBoundsWithoutExpandedMemory) {
    struct Case {
        const char* what;
        std::uint8_t expanded;
        std::uint32_t largest, pool_blocks;
        bool debris, model;
    };
    // The rows straddle the bounds by the smallest step. At 14999 the pool is ample, so the heap
    // alone refuses both. At 15000 a record takes 264 bytes: 75 give 19800, too few for a model
    // effect, and 76 give 20064, enough.
    const Case cases[] = {
        {"expanded memory spawns whatever is free", 1, 100, 0, true, true},
        {"14999 in the largest block", 0, 14999, 200, false, false},
        {"15000, 75 free records (19800 bytes)", 0, 15000, 75, true, false},
        {"15000, 76 free records (20064 bytes)", 0, 15000, 76, true, true},
    };
    stand_in_the_model_effect();
    // A task with a small data block first, so that the page every such
    // block comes from exists before the heap is made small.
    create(5, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_u8(expanded_memory_flag, c.expanded);
        craft_heap(c.largest);
        craft_pool(c.pool_blocks);
        // Both spawners run on the same crafted heap, debris first. In the last row the flash
        // still finds its 15000 bytes, so the debris spawn must not have taken any of them.
        for (bool is_debris : {true, false}) {
            // Empties the log, so that the count of one below belongs to this spawn and not to the
            // one before.
            stand_ins.clear();
            const std::size_t before = tasks_along(list()).size();
            const std::uint32_t h = is_debris ? debris() : flash();
            const bool spawned = is_debris ? c.debris : c.model;
            if (spawned) {
                EXPECT_EQ(stand_ins.log().size(), 1u) << is_debris;
                // A refused effect returns 1, unlike the trail spawners further down, which return
                // none.
                ASSERT_NE(h, 1u);
                EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::handler), is_debris ? S::debris_handler : S::model_effect_handler);
                EXPECT_EQ(read_u8(record_of(h) + GameTaskRecord::priority), 15u);
                EXPECT_EQ(flags_of(record_of(h)) & 0x7, 1u);
            } else {
                EXPECT_EQ(h, 1u) << is_debris;
                EXPECT_TRUE(stand_ins.log().empty());
            }
            EXPECT_EQ(tasks_along(list()).size(), before) << "the effects join no list here";
        }
    }
}

TEST_F(Spawners, TheDebrisBlockCarriesPositionVelocityLifeRateAndSize) {
    ASSERT_NE(debris(), 1u);
    const auto& b = last().records[0];
    // Position and velocity travel as addresses, not as copied floats: the block holds the
    // addresses of slots 0 and 1. The other three fields are the numbers themselves, with the life
    // taken from the stack word.
    EXPECT_EQ(word(b, DebrisArgs::position), vectors);
    EXPECT_EQ(word(b, DebrisArgs::velocity), vectors + 12);
    EXPECT_EQ(fword(b, DebrisArgs::life), 9.0f);
    EXPECT_EQ(fword(b, DebrisArgs::rate), 7.0f);
    EXPECT_EQ(fword(b, DebrisArgs::piece_size), 8.0f);
}

// The model-effect spawners with the real handler and the asset writer's
// model read through the file system: the effect made, its block's copies
// (the basis after the frame routine: forward along K2 - d, up the unit
// vector forward x unit(d x forward), both unit and at right angles) and
// its own instance of the model.
class LoadedSpawners : public SpawnerCalls<LoadedModelTest, 0x80593000u> {
protected:
    static constexpr std::uint32_t name_at = 0x80592740u, basis_in = 0x80593100u;
    // An effect starts with this much life left and loses it at life / duration, so a duration of
    // 0.5 must give a rate of 2.
    static constexpr float life = 1.0f;
    void SetUp() override {
        // The base fixture comes first because the constants, the name and the table entries are
        // written into the memory it sets up.
        LoadedModelTest::SetUp();
        plant_spawner_constants(rdram);
        write_float(ModelEffectData::life, life);
        translated::testing::plant_name(rdram, name_at, "cab");
        // Just the entries the tests look up are filled, each with the same name. Model 0x8005 is
        // served by entry 5, so its top bit takes no part in the lookup, although the effect keeps
        // the number whole.
        for (std::uint32_t t : {0u, 5u, 0x12u}) write_u32(ModelEffectData::model_table + 4 * t, name_at);
        write_u32(S::trail_count, 0);
    }
    using Seen = ModelEffectSeen;
    Seen seen(std::uint32_t h) const { return model_effect(h); }
};

TEST_F(LoadedSpawners, EachModelEffectAndItsBasis) {
    struct Case {
        const char* what;
        std::uint32_t model;
        float initial, end, duration;
        float k1, k2, middle;
    };
    const std::uint32_t colour = 0x80592780u;
    // The same numbers as the vector written to slot 2 below; the two must be changed together.
    const Vector3d d_given(0.5, -2.0, 1.0);
    std::vector<Seen> effects;
    std::vector<std::uint32_t> handles;
    // The calls and the readings are made inside the run, and the expectations are checked
    // afterwards on the copies in effects.
    run([&] {
        begin(ModelEffectData::list_head);
        write_u32(colour, 0x11223344u);
        // Half of the counter picks the spawner and its parity the direction, so 4 is the third
        // spawner with the default direction and 5 the same spawner with the given one.
        for (int which = 0; which < 6; ++which) {
            const std::uint32_t dir = which % 2 == 1 ? vec(2, 0.5f, -2.0f, 1.0f) : 0;
            const std::uint32_t at = vec(0, 10, 20, 30);
            std::uint32_t h = 0;
            switch (which / 2) {
                case 0: h = call_spawner(func_80066F18, {at, dir, colour, bits(2.0f)}, {bits(0.5f)}) & 0xFFFF; break;
                case 1: h = call_spawner(func_80067050, {at, dir, colour, bits(1.5f)}, {bits(2.5f), bits(3.5f)}) & 0xFFFF; break;
                default:
                    // The stack words are the first scale, the last scale, the middle scale
                    // component and the duration, in that order.
                    h = call_spawner(func_80067184, {0x8005, at, dir, colour}, {bits(1.25f), bits(2.25f), bits(6.0f), bits(4.5f)}) & 0xFFFF;
                    break;
            }
            handles.push_back(h);
            effects.push_back(seen(h));
        }
    });
    ASSERT_EQ(effects.size(), 6u);
    for (int which = 0; which < 6; ++which) {
        SCOPED_TRACE(which);
        const bool direction = which % 2 == 1;
        // The fields must match the arguments of the same spawner above. The flash takes no first
        // scale from its caller, so that one comes from the planted constant; growth is then 2.0 -
        // 0.125 = 1.875.
        Case c{};
        switch (which / 2) {
            case 0: c = {"flash", 0, flash_initial, 2.0f, 0.5f, flash_k1, flash_k2, flash_k2}; break;
            case 1: c = {"grow", 0, 1.5f, 2.5f, 3.5f, grow_k1, grow_k2, grow_k2}; break;
            default: c = {"model", 0x8005, 1.25f, 2.25f, 4.5f, model_k1, model_k2, 6.0f}; break;
        }
        SCOPED_TRACE(c.what);
        const Seen& e = effects[which];
        EXPECT_TRUE(e.listed);
        EXPECT_EQ(e.handler, S::model_effect_handler);
        EXPECT_EQ(e.priority, S::priority);
        EXPECT_NE(e.instance, 0u);
        for (int o = 0; o < which; ++o) EXPECT_NE(e.instance, effects[o].instance) << "each its own instance";
        EXPECT_EQ(e.object, ModelEffectState::basis);
        EXPECT_EQ(e.colour, 0x11223344u) << "the colour's bytes";
        EXPECT_EQ(e.model, c.model);
        // Compared bit by bit, since the same float operations on the same inputs must give the
        // same result; growth and rate are worked out in float for that reason.
        EXPECT_EQ(bits(e.initial), bits(c.initial));
        EXPECT_EQ(bits(e.growth), bits(c.end - c.initial));
        EXPECT_EQ(bits(e.rate), bits(life / c.duration));
        EXPECT_EQ(bits(e.remaining), bits(life));
        // For the flash without a direction, d = (0, 3, 0) and K2 - d = (0.25, -2.75, 0.25), so
        // forward is about (0.090, -0.992, 0.090) and up about (0.701, 0.128, 0.701).
        const Vector3d d = direction ? d_given : Vector3d(0, c.k1, 0);
        const Vector3d f = (Vector3d::Constant(c.k2) - d).normalized();
        // The cross product vanishes when d has three equal components, because K2 - d is then
        // parallel to it and there is no up vector to normalise. Neither the given direction nor
        // the defaults are of that kind.
        const Vector3d u = f.cross(d.cross(f).normalized());
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(e.basis[EffectBasisRecord::position / 4 + k], 10.0f * (k + 1));
            // Forward and up pass through square roots and divisions in single precision while the
            // reference is in double, hence the tolerance; the position is merely copied and must
            // match exactly.
            EXPECT_NEAR(e.basis[EffectBasisRecord::forward / 4 + k], f[k], 1e-6);
            EXPECT_NEAR(e.basis[EffectBasisRecord::up / 4 + k], u[k], 1e-6);
        }
        EXPECT_EQ(e.basis[EffectBasisRecord::scale / 4], c.k2);
        // The middle component differs from its neighbours for the third spawner alone, which
        // takes 6.0 from its caller; the other two use K2 three times.
        EXPECT_EQ(e.basis[EffectBasisRecord::scale / 4 + 1], c.middle);
        EXPECT_EQ(e.basis[EffectBasisRecord::scale / 4 + 2], c.k2);
    }
}

TEST_F(LoadedSpawners, TheCallersBasisGoesAsItIs) {
    Seen e;
    std::vector<float> given;
    run([&] {
        begin(ModelEffectData::list_head);
        // The values run from 0.5 upwards in steps of one, so the vectors are neither unit length
        // nor at right angles. Any rebuilding of the basis on the way would change them.
        for (std::uint32_t k = 0; k < EffectBasisRecord::size / 4; ++k) {
            given.push_back(0.5f + float(k));
            write_float(basis_in + 4 * k, given.back());
        }
        const std::uint32_t h = call_spawner(func_800672C0, {0x12, basis_in, 0, bits(1.0f)}, {bits(2.0f), bits(3.0f)}) & 0xFFFF;
        e = seen(h);
    });
    EXPECT_TRUE(e.listed);
    for (std::uint32_t k = 0; k < EffectBasisRecord::size / 4; ++k) EXPECT_EQ(e.basis[k], given[k]) << k;
    // The low byte is masked off, so the test makes no claim about it.
    EXPECT_EQ(e.colour & 0xFFFFFF00u, 0xFFFFFF00u) << "no colour: white";
    EXPECT_EQ(e.model, 0x12u);
    EXPECT_EQ(bits(e.initial), bits(1.0f));
    EXPECT_EQ(bits(e.growth), bits(2.0f - 1.0f));
    EXPECT_EQ(bits(e.rate), bits(life / 3.0f));
}

// A target task of priority 40 with a hand-built model of one part, for the two trail spawners.
// Expanded memory is off here, so the limit on the number of trails applies.
class Attached : public Spawners {
protected:
    void SetUp() override {
        Spawners::SetUp();
        // Must follow the base SetUp, which switches expanded memory on.
        write_u8(expanded_memory_flag, 0);
        target = create(40);
        write_u32(record_of(target) + GameTaskRecord::instance, instance);
        // A model whose named part groups are "gun" (entry 0) and "nose" (1).
        write_u32(instance + ModelInstance::model, model);
        write_u16(instance + ModelInstance::flags, ModelInstance::caller_memory);
        write_u32(instance + ModelInstance::part(0) + ModelNode::parent, 0);
        // An identity rotation with no translation, and the parent word above is null, so the
        // part's place depends on no other node.
        for (int k = 0; k < 12; ++k) write_float(instance + ModelInstance::part(0) + ModelNode::matrix + 4 * k, k % 4 == 0 ? 1.0f : 0.0f);
        write_u32(model + ModelRecord::node_index, 0);
        write_u32(model + ModelRecord::named_points, table);
        const char* names[2] = {"gun", "nose"};
        for (std::uint32_t k = 0; k < 2; ++k) {
            const std::uint32_t e = table + NamedPointEntry::size(3) * k;
            // Clearing the whole entry first gives the name its terminator and zero padding, as
            // the copy loop stops before the final zero.
            for (std::uint32_t c = 0; c < NamedPointEntry::size(3); ++c) write_u8(e + c, 0);
            for (std::uint32_t c = 0; names[k][c] != 0; ++c) write_u8(e + c, static_cast<std::uint8_t>(names[k][c]));
            write_u8(e + NamedPointEntry::part, 0);
            write_u8(e + NamedPointEntry::count, 3);
        }
        // A zero where the next name would begin closes the table after two entries; the search
        // for "tail" matches neither of them.
        write_u8(table + 2 * NamedPointEntry::size(3), 0);
    }
    // The trail's colour and offset words name real records: its handler
    // reads them.
    std::uint32_t trail(std::uint32_t t, std::uint32_t count) {
        write_u32(trail_colour, 0x55667788u);
        for (std::uint32_t k = 0; k < 3; ++k) write_float(trail_offset + 4 * k, 1.0f + k);
        // The last two words carry extra high digits on purpose. The spawner takes them as bytes,
        // 0xAB and 0xCD, and the 1 and 2 above must have no effect.
        return call_spawner(func_80067370, {t, bits(0.03f), count, trail_offset}, {trail_colour, 0x1AB, 0x2CD}) & 0xFFFF;
    }
    std::uint32_t part_trail(std::uint32_t t, const char* group, std::uint32_t count = 3) {
        // The name is written to the same address on each call, replacing the last one. In the
        // words below, 0x102 must arrive as part 0x02 and 0x3EF as the byte 0xEF.
        write_cstring(name, group);
        write_u32(trail_colour, 0x99AABBCCu);
        return call_spawner(func_80067488, {t, bits(0.5f), count, name}, {0x102, trail_colour, 0x3EF}) & 0xFFFF;
    }
    // What a count gives: the trail's rate.
    float rate_of(std::uint32_t count) const { return trail_rate / static_cast<float>(count); }
    std::uint32_t target = none;
    static constexpr std::uint32_t trail_colour = 0x80661700u, trail_offset = 0x80661710u;
    static constexpr float trail_rate = 12.0f;
};

using RS = RibbonState;

TEST_F(Attached, TheTrailBlockAndItsPriority) {
    write_float(RibbonTrailData::rate_numerator, trail_rate);
    // What an earlier call left on the stack reaches no byte of the block.
    for (std::uint32_t a = default_stack_top - 0x400; a < default_stack_top; a += 4) write_u32(a, 0xA5A5A5A5u);
    const std::uint32_t h = trail(target, 12);
    ASSERT_NE(h, none);
    EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::handler), S::ribbon_handler);
    // One more than the target's own 40.
    EXPECT_EQ(read_u8(record_of(h) + GameTaskRecord::priority), 41u);
    EXPECT_EQ(flags_of(record_of(h)) & 0x7, 4u);
    const std::uint32_t D = block(h);
    EXPECT_EQ(read_u16(D + RS::target), target);
    EXPECT_EQ(read_u16(D + RS::list), none) << "byte 0xAB: the trail does not follow its target's end";
    EXPECT_EQ(read_float(D + RS::rate), rate_of(12));
    // All ones means no named group; a part trail stores the group's entry number here instead.
    EXPECT_EQ(read_u32(D + RS::group), 0xFFFFFFFFu);
    EXPECT_EQ(read_float(D + RS::half_width), 0.03f);
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(read_float(D + RS::offset + 4 * k), 1.0f + k);
    EXPECT_EQ(read_u32(D + RS::colour), 0x55667788u);
    EXPECT_EQ(read_u32(D + RS::colour_table), trail_colour) << "byte 0xCD: per-frame colours";
    EXPECT_EQ(read_u8(D + RS::part), 0u);

    const std::uint32_t top = create(255);
    const std::uint32_t wrapped = trail(top, 1);
    ASSERT_NE(wrapped, none);
    EXPECT_EQ(read_u8(record_of(wrapped) + GameTaskRecord::priority), 0u) << "255 + 1 in 8 bits";
}

TEST_F(Attached, ACountOfZeroOrLessIsOneAndOnlyItsLowHalfCounts) {
    write_float(RibbonTrailData::rate_numerator, trail_rate);
    struct Case {
        std::uint32_t a2, stored;
    };
    // The count is read as a signed 16-bit number and raised to at least 1. So -3 stays negative
    // and gives 1, 0x10005 loses its upper half and gives 5, 0x8000 is -32768 and gives 1, and
    // 0x7FFF passes unchanged as the largest count.
    for (const Case c : {Case{0, 1}, Case{static_cast<std::uint32_t>(-3), 1}, Case{0x10005, 5}, Case{0x8000, 1}, Case{0x7FFF, 0x7FFF}}) {
        SCOPED_TRACE(c.a2);
        // Each pass makes two trails that count towards the limit; starting again from zero keeps
        // the limit out of this test.
        write_u32(S::trail_count, 0);
        const std::uint32_t a = trail(target, c.a2);
        ASSERT_NE(a, none);
        EXPECT_EQ(read_float(block(a) + RS::rate), rate_of(c.stored));
        const std::uint32_t b = part_trail(target, "gun", c.a2);
        ASSERT_NE(b, none);
        EXPECT_EQ(read_float(block(b) + RS::rate), rate_of(c.stored));
    }
}

TEST_F(Attached, TenTrailsAllowOneMoreElevenNoneExceptForThePlayersTask) {
    // The counter is set directly, which saves making ten real trails.
    write_u32(S::trail_count, 10);
    EXPECT_NE(trail(target, 1), none);
    EXPECT_EQ(read_u32(S::trail_count), 11u) << "the trail made counts";
    // The trail just made raised the counter to 11, so it is set back to give the second spawner
    // the same starting point.
    write_u32(S::trail_count, 10);
    EXPECT_NE(part_trail(target, "gun"), none);
    write_u32(S::trail_count, 11);
    const std::size_t before = tasks_along(list()).size();
    EXPECT_EQ(trail(target, 1), none);
    EXPECT_EQ(part_trail(target, "gun"), none);
    EXPECT_EQ(tasks_along(list()).size(), before) << "no trail made";
    // The counter is still 11; the trails succeed now because their target is the player's own
    // task.
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, target);
    EXPECT_NE(trail(target, 1), none);
    EXPECT_NE(part_trail(target, "gun"), none);
    // Takes the exemption away again, so the last trail can owe its success to expanded memory
    // alone.
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, 0x7777);
    write_u8(expanded_memory_flag, 1);
    EXPECT_NE(trail(target, 1), none) << "expanded memory counts no trails";
}

TEST_F(Attached, APartTrailNeedsATaskAModelAndTheGroupsName) {
    write_float(RibbonTrailData::rate_numerator, trail_rate);
    const std::size_t before = tasks_along(list()).size();
    EXPECT_EQ(part_trail(none, "gun"), none);
    // Each refusal has a single cause: the model is taken away for one call and restored before
    // the missing group name is tried.
    write_u32(record_of(target) + GameTaskRecord::instance, 0);
    EXPECT_EQ(part_trail(target, "gun"), none) << "no model";
    write_u32(record_of(target) + GameTaskRecord::instance, instance);
    EXPECT_EQ(part_trail(target, "tail"), none) << "no such group";
    EXPECT_EQ(tasks_along(list()).size(), before) << "no trail made";
    const std::uint32_t h = part_trail(target, "nose", 4);
    ASSERT_NE(h, none);
    EXPECT_EQ(read_u8(record_of(h) + GameTaskRecord::priority), 41u);
    const std::uint32_t D = block(h);
    EXPECT_EQ(read_u16(D + RS::target), target);
    EXPECT_EQ(read_float(D + RS::rate), rate_of(4));
    EXPECT_EQ(read_u8(D + RS::part), 0x02u);
    // Entries count from zero in table order, so "gun" is 0 and "nose" is 1.
    EXPECT_EQ(read_u32(D + RS::group), 1u) << "the entry number of \"nose\"";
    EXPECT_EQ(read_float(D + RS::half_width), 0.5f);
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(read_u32(D + RS::offset + 4 * k), 0u) << "no offset word";
    EXPECT_EQ(read_u32(D + RS::colour), 0x99AABBCCu);
    EXPECT_EQ(read_u16(D + RS::list), none) << "byte 0xEF: the trail does not follow its target's end";
    EXPECT_EQ(read_u32(D + RS::colour_table), 0u) << "no per-frame colours";
    EXPECT_EQ(trail(none, 1), none);
    // A task that existed and has ended is refused just like the handle none.
    const std::uint32_t ended = create(10);
    end(ended);
    EXPECT_EQ(trail(ended, 1), none) << "an ended task";
}

TEST_F(Spawners, TheFadeOutGoesToTheTaskAndNowhereForNoTask) {
    const std::uint32_t t = create(10);
    // Cleared after create, so the single delivery expected below must come from the two fade-out
    // calls, and the one for none adds nothing.
    deliveries.clear();
    call_spawner(func_800675CC, {t});
    call_spawner(func_800675CC, {none});
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0], (Delivery{t, 12, 0}));
}

// The debris emitter's block as the emitter copied it.
class DebrisEmitter : public Spawners {
protected:
    void SetUp() override {
        Spawners::SetUp();
        // A frame with distinct forward and up, at distinct coordinates.
        for (int k = 0; k < 12; ++k) write_float(basis_in + 4 * k, 0.0f);
        // The position is (1, 2, 3), forward points along z and up along y, so an axis or a vector
        // taken from the wrong place shows in the block.
        write_float(basis_in + 0, 1.0f);
        write_float(basis_in + 4, 2.0f);
        write_float(basis_in + 8, 3.0f);
        write_float(basis_in + EffectBasisRecord::forward + 8, 1.0f);
        write_float(basis_in + EffectBasisRecord::up + 4, 1.0f);
    }
    std::uint32_t emitter(std::uint32_t owner, float life) {
        // Fills the stack below its top with a pattern before the call, so a field the spawner
        // leaves unset would show as A5 bytes in the comparison.
        for (std::uint32_t a = default_stack_top - 0x400; a < default_stack_top; a += 4) write_u32(a, 0xA5A5A5A5u);
        return call_spawner(func_80063F90, {owner, basis_in, bits(life), bits(6.5f)}, {bits(2.0f)}) & 0xFFFF;
    }
    // What the defaults give from the frame, then the debris fields.
    void expected(bool plain, float life) {
        for (std::uint32_t w = 0; w < E_::size; w += 4) write_u32(expect + w, 0);
        // The default routine fills the block from the frame and therefore runs after the clearing
        // and before the field writes below, which replace some of its values.
        set_args({expect, basis_in});
        call(func_80038F5C);
        write_u32(expect + E_::frames, SpriteParticleData::flash_frames);
        write_u8(expect + E_::frame_count, plain ? 20 : 11);
        write_u16(expect + E_::frame_rate, plain ? 0 : 0x1E00);
        write_u8(expect + E_::colour_count, plain ? 0 : 16);
        write_u32(expect + E_::colours, plain ? 0 : colour_table + 64);
        // The two forms differ by the bit 0x10, which goes with the colour count and table set
        // just above.
        write_u16(expect + E_::flags, plain ? 0x09 : 0x19);
        // With a size of 2 this is 2 * 8 * 1.5 = 24, and the dying size below is 2 / 4 * 96 = 48.
        write_u16(expect + E_::size_birth, static_cast<std::uint32_t>(2.0f * birth_a * birth_b));
        write_u16(expect + E_::size_death, static_cast<std::uint32_t>(2.0f / death_divisor * death_b));
        write_u32(expect + E_::mesh_flags, 0x09000000u);
        write_float(expect + E_::rate, 6.5f);
        write_float(expect + E_::life, life);
        write_float(expect + E_::draw_a, draw_a);
        write_float(expect + E_::drag, drag);
        for (std::uint32_t k = 0; k < 12; k += 4) write_u32(expect + E_::velocity + k, 0);
        write_u32(expect + E_::position_spread, 0);
    }
};

TEST_F(DebrisEmitter, TheNormalAndThePlainFormFieldByField) {
    // The sign of the life selects the form. A negative life gives the plain one, and the block
    // still stores the positive 1.5 in both cases.
    for (float life : {1.5f, -1.5f}) {
        SCOPED_TRACE(life);
        const std::uint32_t h = emitter(none, life);
        ASSERT_NE(h, none);
        EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::handler), ParticleGlobals::handler);
        expected(life < 0, 1.5f);
        EXPECT_EQ(read_u16(block(h) + E_::flags), life < 0 ? 0x09u : 0x19u);
        // Every byte is compared, including those between the named fields, so a stray write is
        // caught as well as a wrong value.
        for (std::uint32_t b = 0; b < E_::size; ++b) EXPECT_EQ(read_u8(block(h) + b), read_u8(expect + b)) << "byte +0x" << std::hex << b;
        EXPECT_EQ(read_u16(block(h) + ParticleGroup::follow), none);
    }
}

TEST_F(DebrisEmitter, WithAnOwnerItFollowsAtNoOffset) {
    const std::uint32_t owner = create(20);
    const std::uint32_t h = emitter(owner, 1.0f);
    // The handle none passed in the test above leaves this field at none; a live owner must fill
    // it.
    EXPECT_NE(read_u16(block(h) + ParticleGroup::follow), none);
    for (std::uint32_t k = 0; k < 12; k += 4) EXPECT_EQ(read_u32(block(h) + ParticleGroup::follow_offset + k), 0u);
    EXPECT_EQ(read_u32(block(h) + ParticleGroup::velocity_scale), 0u);
}

}  // namespace
