// Glow lights on a model whose named part groups the tests choose: the node
// built from the feature bits, the blink cycle, the per-frame positions with
// and without cached slots, and the release. The per-type tables hold values
// that tell the types apart.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "aesk_testing/translated/heap_probe.h"
#include "assets/assets.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "heap/heap.h"
#include "records/assets.h"
#include "records/effects.h"

namespace {

using namespace effect_tasks_test;
using G = GlowNode;
using K = GlowLightData;
using Pool = EffectSceneData;
using translated::testing::float_datum;

// The tests build, draw and release this one node, at a fixed address. The type byte tells what it
// holds: 255 is empty, 0x80 is a parent whose lights sit in a separate children array, and the
// other values the tests expect are a single light kept in the node itself.
constexpr std::uint32_t node = 0x80594000u;
constexpr std::uint32_t textures = 0x80596000u, stack = 0x80596100u, records = 0x80596200u;
constexpr std::uint32_t texture = 0x4321;
constexpr float small_size = 2.0f, small_normal = 1.5f, small_high = 3.0f;
// Slot records are 48 bytes apart from `records`, and the stack holds one byte for each slot.
constexpr std::uint32_t slots = 5;

// The low byte is the alpha and lies at offset 3 in memory. Type 5 gives 0x152535C5, so its alpha
// is 0xC5, or 197.
std::uint32_t colour_of(std::uint32_t t) { return (0x10 + t) << 24 | (0x20 + t) << 16 | (0x30 + t) << 8 | (0xC0 + t); }
// Type 0 gives 1.0, under the small limit of 2; type 5 gives 15 and type 11 gives 21, both well
// over it.
float size_of(std::uint32_t t) { return t % 2 == 0 ? 1.0f + t : 10.0f + t; }  // even types small
// How far a light is drawn towards the viewer, in world units: 2.5 for type 5.
float pull_of(std::uint32_t t) { return 0.5f * t; }

class Glow : public EffectTasksTest {
protected:
    void SetUp() override {
        // The base set-up must come first, because the tables below are written into the memory it
        // prepares.
        EffectTasksTest::SetUp();
        translated::testing::plant(rdram, {
            float_datum(K::initial_depth, 7.0f, "a depth to recognise"),
            float_datum(K::small_size, small_size, "sizes up to 2 are small"),
            float_datum(K::small_normal, small_normal, "small lights grow by half"),
            float_datum(K::small_high, small_high, "and triple at high resolution"),
            float_datum(K::range_second, 0.5f, "the second range is dimmer"),
            float_datum(K::range_first, 1.0f, "full brightness facing the view"),
            float_datum(K::ceiling, 1.0f, "at most full"),
            float_datum(K::fade_out, 1.0f / 256, "the phase as a fraction"),
            float_datum(K::fade_in, 1.0f / 256, "the phase as a fraction"),
            float_datum(K::two31, 2147483648.0f, "2^31"),
            float_datum(K::depth_scale, 2.0f, "a depth to recognise"),
            float_datum(K::position_scale, 4.0f, "sprite coordinates in quarter units"),
        });
        // Each type has four 16-bit rates, one for each blink state, so its row is 8 bytes. The
        // hundreds digit gives the state and the rest the type: type 12 has 112 in state 0 and 412
        // in state 3.
        for (std::uint32_t t = 0; t < 19; ++t) {
            for (std::uint32_t s = 0; s < 4; ++s) write_u16(K::blink_rates + 8 * t + 2 * s, 100 * (s + 1) + t);
            write_u32(K::colours + 4 * t, colour_of(t));
            write_float(K::sizes + 4 * t, size_of(t));
            write_float(K::pulls + 4 * t, pull_of(t));
        }
        write_cstring(K::name_a, "lamp");
        write_cstring(K::name_b, "tip");
        write_cstring(K::name_c, "fin");
        write_u32(K::display_mode, 0);
        write_u32(ParticleGlobals::effect_texture_indexes, textures);
        write_u16(textures + G::texture_entry, texture);
        // The pool: slots 0..4, slot 4 on top.
        write_u8(Pool::free_slots, slots);
        write_u32(Pool::slot_stack, stack);
        write_u32(Pool::slot_records, records);
        // Slot i lies at entry i, and the top is the entry just below the free count, so slots
        // come off as 4, 3, 2.
        for (std::uint32_t i = 0; i < slots; ++i) write_u8(stack + i, i);
        plant_model();
        // 0xAA is no type that a test expects, so a node that build leaves untouched cannot pass
        // for a built one.
        write_u8(node, 0xAA);
    }

    // Returns 1 when the node became a parent and 0 when it holds a single light or ends up empty,
    // so the type byte is needed to tell the last two apart.
    std::uint32_t build(std::uint32_t features) {
        write_u32(model_description + EffectSceneData::features, features);
        return call_v0(func_80065E08, {node, model_instance});
    }
    // Valid only while the node is a parent. The array's address is read anew on each call, since
    // every build of a parent allocates its own.
    std::uint32_t child(std::uint32_t i) const { return read_u32(node + G::children) + G::size * i; }
    // The time step travels as the float's bits in an integer argument.
    void blink(std::uint32_t n, float dt) { call_v0(func_800676E0, {n, 0, std::bit_cast<std::uint32_t>(dt)}); }
    // The chain is started afresh before each frame, so what a test finds on it was linked by this
    // call alone.
    void frame(std::uint32_t n = node) {
        new_chain();
        call_v0(func_80066428, {n, model_instance, context});
    }
    void release() { call_v0(func_800675F8, {node}); }
    std::uint32_t free_slots() const { return read_u8(Pool::free_slots); }
};

TEST_F(Glow, OneSinglePartGroupIsALightInTheNode) {
    set_groups({{"lamp", 1}});
    write_u32(random_seed, 0x13572468u);
    // The phase comes from one random draw cut to 11 bits, 0 to 2047. The expected value is worked
    // out from the planted seed, and the seed check below shows that no second draw was made.
    const std::uint32_t phase = RandomDraws::draw(0x13572468u, 1) & 0x7FF;
    EXPECT_EQ(build(0x20), 0u);
    EXPECT_EQ(read_u32(random_seed), RandomDraws::seed_after(0x13572468u, 1));
    EXPECT_EQ(read_u8(node + G::type), 5u);
    EXPECT_EQ(read_u8(node + G::state), 0u);
    EXPECT_EQ(read_u16(node + G::phase), phase);
    EXPECT_EQ(read_u8(node + G::group), 0u);
    EXPECT_EQ(read_u8(node + G::part), 0u);
    EXPECT_EQ(read_u8(node + G::slot), 0u);
    EXPECT_EQ(read_u16(node + G::sprite + MeshSprite::flags), 0x0301u);
    EXPECT_EQ(read_u16(node + G::sprite + MeshSprite::material), texture);
    EXPECT_EQ(read_float(node + G::depth), 7.0f);
    EXPECT_EQ(read_u32(node + G::colour), colour_of(5));
    EXPECT_EQ(read_float(node + G::sprite + MeshSprite::width), size_of(5));
    EXPECT_EQ(read_float(node + G::sprite + MeshSprite::height), size_of(5));
}

TEST_F(Glow, SmallSizesGrowByTheResolutionsMultiplier) {
    set_groups({{"lamp", 1}});
    // Type 0's size of 1.0 becomes 1.5 at normal resolution and 3.0 at high, while type 11's 21
    // stays as it is in both. Building over the last light without a release leaks nothing, as a
    // single light owns no array.
    for (std::uint32_t high : {0u, 1u}) {
        write_u32(K::display_mode, high);
        build(0x200);  // type 11: large
        EXPECT_EQ(read_float(node + G::sprite + MeshSprite::width), size_of(11));
        build(0x1);  // type 0: 1.0, small
        EXPECT_EQ(read_float(node + G::sprite + MeshSprite::width), 1.0f * (high ? small_high : small_normal));
    }
}

TEST_F(Glow, FeatureTableCases) {
    struct Case {
        const char* what;
        std::vector<PartGroup> groups;
        std::uint32_t features;
        std::uint32_t v0, type;
        std::vector<std::uint32_t> children;  // types, for a parent
    };
    // A table type with bit 7 set makes a parent even for one part, and the children store the
    // type without that bit: 129 becomes 1, 138 becomes 10 and 201 becomes 73. Without bit 7, a
    // group of several parts still makes a parent. Children are counted over all groups of the
    // feature bit and stop at 12, so 13 + 1 + 1 parts give 12.
    const Case cases[] = {
        {"type 129: a parent of type-1 children", {{"lamp", 3}, {"tip", 1}, {"fin", 1}}, 0x4, 1, 0x80, {1, 1, 1, 1, 1}},
        {"two single-part features: the second overwrites", {{"lamp", 1}}, 0x1 | 0x200, 0, 11, {}},
        {"13 parts give 12 children", {{"lamp", 13}, {"tip", 1}, {"fin", 1}}, 0x4, 1, 0x80, std::vector<std::uint32_t>(12, 1)},
        {"three groups of bit 0x4 fill one parent", {{"lamp", 2}, {"tip", 3}, {"fin", 1}}, 0x4, 1, 0x80, {1, 1, 1, 1, 1, 1}},
        {"a group the model lacks empties the node", {{"lamp", 1}}, 0x1 | 0x2, 0, 255, {}},
        {"several parts, a type without bit 7", {{"tip", 2}}, 0x2, 1, 0x80, {3, 3}},
        {"bit 0x100: 138 and 201 as 10 and 73", {{"lamp", 1}, {"tip", 2}}, 0x100, 1, 0x80, {10, 73, 73}},
        {"no feature bits", {{"lamp", 1}}, 0x100000, 0, 255, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_u8(node, 255);
        set_groups(c.groups);
        // Taken after the groups are set, so that only build and release lie between the two heap
        // readings.
        const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
        EXPECT_EQ(build(c.features), c.v0);
        // Must stop the test on a mismatch, because the child reads below follow a pointer that
        // only a parent has.
        ASSERT_EQ(read_u8(node + G::type), c.type);
        if (c.type != 0x80) continue;
        ASSERT_EQ(read_u8(node + G::child_count), c.children.size());
        const std::uint32_t phase = read_u16(child(0) + G::phase);
        for (std::uint32_t i = 0; i < c.children.size(); ++i) {
            EXPECT_EQ(read_u8(child(i) + G::type), c.children[i]) << i;
            EXPECT_EQ(read_u16(child(i) + G::phase), phase) << "one draw for every light";
            // The low five bits of the type pick the table row: 73 is stored whole but takes its
            // colour from row 9.
            EXPECT_EQ(read_u32(child(i) + G::colour), colour_of(c.children[i] & 31));
        }
        // With two or more parts in the first group, child 1 is that group's second part. With one
        // part it is already the next group's part 0, so the check is skipped.
        if (c.groups[0].parts >= 2) { EXPECT_EQ(read_u8(child(1) + G::part), 1u); }
        release();
        EXPECT_EQ(read_u8(node + G::type), 255u);
        EXPECT_EQ(translated::testing::heap_use(rdram), before) << "the children array went back";
    }
}

// The third group of bit 0x4 missing: the parent made from the first two is
// emptied, and its children array goes back to the heap.
TEST_F(Glow, AParentEmptiedByAMissingGroupGivesItsArrayBack) {
    set_groups({{"lamp", 2}, {"tip", 1}});
    const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
    // No release follows: build itself has to free the array when it empties the node.
    build(0x4);
    EXPECT_EQ(read_u8(node + G::type), 255u);
    EXPECT_EQ(translated::testing::heap_use(rdram), before);
}

// Bit 0x1 leaves one light, then bit 0x4 asks for a parent: the light is
// replaced by the parent, as a second light replaces the first.
TEST_F(Glow, ALightThatAParentStepMeetsBecomesTheParent) {
    set_groups({{"lamp", 1}, {"tip", 2}, {"fin", 1}});
    // The parent holds 1 + 2 + 1 parts, all of type 1. The type-0 light from bit 0x1 does not
    // survive as a child.
    EXPECT_EQ(build(0x1 | 0x4), 1u);
    ASSERT_EQ(read_u8(node + G::type), 0x80u);
    ASSERT_EQ(read_u8(node + G::child_count), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(read_u8(child(i) + G::type), 1u);
    release();
}

TEST_F(Glow, WithoutAChildrenArrayTheNodeStaysEmpty) {
    set_groups({{"lamp", 3}});
    // The block takes the size that func_80002A48 reports and is held across the build, which then
    // leaves the node empty and returns 0.
    const std::uint32_t hog = call_v0(func_800020C0, {call_v0(func_80002A48, {}), 0});
    ASSERT_NE(hog, 0u);
    EXPECT_EQ(build(0x4), 0u);
    EXPECT_EQ(read_u8(node + G::type), 255u);
    call_v0(func_8000227C, {hog});
}

TEST_F(Glow, ThePhaseMovesOnPast256) {
    set_groups({{"lamp", 1}});
    build(0x10000);  // "tip" missing: empty; then "lamp" type 12
    ASSERT_EQ(read_u8(node + G::type), 12u);
    // State 0's rate is 112.
    struct Case {
        std::int32_t from;
        float dt;
        std::uint32_t phase, state;
    };
    // The phase advances by rate times time step, and 256 itself still belongs to the state. 144 +
    // 112 = 256 stays in state 0, 145 + 112 = 257 restarts at 0 in state 1, and half a step from 0
    // gives 56.
    for (const Case c : {Case{144, 1.0f, 256, 0}, Case{145, 1.0f, 0, 1}, Case{0, 0.5f, 56, 0}}) {
        SCOPED_TRACE(c.from);
        write_u16(node + G::phase, c.from);
        write_u8(node + G::state, 0);
        blink(node, c.dt);
        EXPECT_EQ(read_u16(node + G::phase), c.phase);
        EXPECT_EQ(read_u8(node + G::state), c.state);
    }
    // State 3 wraps to 0, at the rate of state 3.
    write_u16(node + G::phase, 0);
    write_u8(node + G::state, 3);
    blink(node, 0.5f);
    EXPECT_EQ(read_u16(node + G::phase), 206u) << "half of state 3's rate, 412";
    EXPECT_EQ(read_u8(node + G::state), 3u);
    // 206 + 206 = 412 passes 256, so the phase drops to 0 instead of keeping the excess, and the
    // state goes from 3 round to 0.
    blink(node, 0.5f);
    EXPECT_EQ(read_u16(node + G::phase), 0u);
    EXPECT_EQ(read_u8(node + G::state), 0u);
}

TEST_F(Glow, APerFrameLightBrightnessPositionAndTheChain) {
    set_groups({{"lamp", 1}});
    build(0x20);  // type 5
    // A rotated, scaled and moved model: the light's world point is where
    // Eigen puts the part's offset.
    const Eigen::Matrix3d M = 2.0 * Eigen::AngleAxisd(0.3, Eigen::Vector3d(0, 1, 0)).toRotationMatrix();
    const Eigen::Vector3d t(5, -3, 40);
    set_part_matrix(M, t);
    const Eigen::Vector3d world = M * Eigen::Vector3d(0, 0, 100) + t;
    const Eigen::Vector3d o(origin[0], origin[1], origin[2]);
    // V runs from the view's origin to the light and u is its direction. Brightness, depth and the
    // pull are all worked out from these two.
    const Eigen::Vector3d V = world - o, u = V.normalized();
    // The part's negative z axis in the world, normalised because M also scales by 2.
    const Eigen::Vector3d axis = (M * Eigen::Vector3d(0, 0, -1)).normalized();
    // With this vector at (0, 0, 1), its product with u is simply u's z, which the depth check
    // below doubles.
    write_float(context + ViewDrawContext::frame + 12, 0.0f);
    write_float(context + ViewDrawContext::frame + 16, 0.0f);
    write_float(context + ViewDrawContext::frame + 20, 1.0f);
    struct Case {
        std::uint32_t state;
        std::int32_t phase;
        double factor;
    };
    // Brightness is 1 minus the cosine between the part's axis and the view direction, held to
    // 0..1: it is 0 when the two point the same way and full from a right angle onwards.
    const double c = std::clamp(1.0 - axis.dot(u), 0.0, 1.0);
    // State 0 is fully lit, state 1 fades out as (256 - phase) / 256, state 2 is dark and state 3
    // fades in as phase / 256. With c at 1, the alpha of 197 becomes 197, 147, 0 and 49. State 3
    // coming after the dark state also shows that each frame starts from the table's alpha and not
    // from the last result.
    for (const Case k : {Case{0, 100, 1.0}, Case{1, 64, 192.0 / 256}, Case{2, 100, 0.0}, Case{3, 64, 64.0 / 256}}) {
        SCOPED_TRACE(k.state);
        write_u8(node + G::state, k.state);
        write_u16(node + G::phase, k.phase);
        frame();
        const double alpha = (0xC0 + 5) * c * k.factor;
        EXPECT_NEAR(read_u8(node + G::colour + 3), std::trunc(alpha), 1.0);
        const bool linked = std::trunc(alpha) >= 4;
        EXPECT_EQ(read_u32(chain + ModelMesh::geometry), linked ? node + G::sprite : 0u);
        if (!linked) continue;
        EXPECT_NEAR(read_float(node + G::depth), 2.0 * u.z(), 1e-5);
        for (int j = 0; j < 3; ++j) {
            // The point is relative to the view's origin, moved 2.5 units back along u, then
            // stored as 16-bit quarter units. The tolerance of 1 covers float rounding around the
            // truncation.
            const double want = 4.0 * (V[j] - pull_of(5) * u[j]);
            EXPECT_NEAR(static_cast<std::int16_t>(read_u16(node + G::position + 2 * j)), std::trunc(want), 1.0) << j;
        }
        // The sprite's back link stays 0 because nothing was linked ahead of it.
        EXPECT_EQ(read_u32(node + G::sprite + 4), 0u);
    }
}

TEST_F(Glow, AlphaBytesBelowFourAreNotLinked) {
    set_groups({{"lamp", 1}});
    build(0x20);
    for (std::uint32_t a : {0u, 3u, 4u}) {
        SCOPED_TRACE(a);
        // The table is changed after the build, so the new alpha reaches the node only because
        // each frame reads the table again. The light is at full brightness in state 0, so the
        // byte arrives unchanged: 3 is left off the chain and 4 goes on.
        write_u8(K::colours + 4 * 5 + 3, a);
        frame();
        EXPECT_EQ(read_u8(node + G::colour + 3), a);
        EXPECT_EQ(read_u32(chain + ModelMesh::geometry) != 0, a >= 4);
    }
}

TEST_F(Glow, ChildrenGoOnTheChainInOrderAndLinkBack) {
    set_groups({{"tip", 3}});
    build(0x2);
    frame();
    const std::vector<std::uint32_t> got = sprite_chain();
    ASSERT_EQ(got.size(), 3u);
    // Each light is put at the head, so the last child comes first. The word at offset 4 points
    // back towards the head, from child 0 to child 1.
    EXPECT_EQ(got[0], child(2) + G::sprite);
    EXPECT_EQ(got[2], child(0) + G::sprite);
    EXPECT_EQ(read_u32(child(0) + G::sprite + 4), child(1) + G::sprite);
}

TEST_F(Glow, CachedSlotsAreFilledOnceAndGivenBack) {
    set_groups({{"tip", 3}});
    build(0x2);
    // With keeps_slot set, each light takes a slot on its first frame and stores its point there.
    write_u16(model_instance + ModelInstance::flags, ModelInstance::caller_memory | ModelInstance::keeps_slot);
    frame();
    EXPECT_EQ(free_slots(), slots - 3);
    EXPECT_EQ(read_u8(child(0) + G::slot), 4u);
    EXPECT_EQ(read_u8(child(2) + G::slot), 2u);
    // Child 0 took slot 4, and its record begins with the part's own point, x at offset 0 and z at
    // offset 8.
    const std::uint32_t r = records + 48 * 4;
    EXPECT_EQ(read_float(r), 0.0f) << "part 0's point";
    EXPECT_EQ(read_float(r + 8), 100.0f);
    // The record is read, not computed again: a moved model keeps its lights.
    const std::uint32_t x = read_u16(child(0) + G::position);
    set_part_matrix(Eigen::Matrix3d::Identity(), Eigen::Vector3d(50, 0, 0));
    frame();
    EXPECT_EQ(free_slots(), slots - 3);
    EXPECT_EQ(read_u16(child(0) + G::position), x);
    EXPECT_EQ(read_float(r), 0.0f);
    release();
    EXPECT_EQ(free_slots(), slots);
    std::vector<std::uint32_t> back;
    for (std::uint32_t i = 0; i < slots; ++i) back.push_back(read_u8(stack + i));
    // The children return their slots in order, 4 then 3 then 2, above the untouched 0 and 1, so
    // the stack ends in another order than it began.
    EXPECT_EQ(back, (std::vector<std::uint32_t>{0, 1, 4, 3, 2}));
}

TEST_F(Glow, WithoutAFreeSlotThePositionIsComputedEachFrame) {
    set_groups({{"lamp", 1}});
    build(0x20);
    write_u16(model_instance + ModelInstance::flags, ModelInstance::caller_memory | ModelInstance::keeps_slot);
    // With nothing to pop, the light keeps slot 0, meaning none, and the count must stay at 0
    // instead of wrapping round to 255.
    write_u8(Pool::free_slots, 0);
    frame();
    const std::uint32_t x = read_u16(node + G::position);
    set_part_matrix(Eigen::Matrix3d::Identity(), Eigen::Vector3d(5, 0, 0));
    frame();
    EXPECT_EQ(read_u8(node + G::slot), 0u);
    // A move of 5 units is 20 quarter units. The tolerance allows for truncation and for the pull
    // turning slightly with the new direction.
    EXPECT_NEAR(static_cast<std::int16_t>(read_u16(node + G::position)) - static_cast<std::int16_t>(x), 20, 1);
    EXPECT_EQ(free_slots(), 0u);
}

// Kept as the game has it: slot 0 is popped like any other, but 0 means
// "none", so the light takes another next frame and slot 0 never returns.
TEST_F(Glow, SlotZeroIsPoppedAndLost) {
    set_groups({{"lamp", 1}});
    build(0x20);
    write_u16(model_instance + ModelInstance::flags, ModelInstance::caller_memory | ModelInstance::keeps_slot);
    write_u8(Pool::free_slots, 2);  // slots 0 and 1, slot 1 on top
    // With two slots free, entry 1 is the top, so slot 0 is popped in the first frame and slot 1
    // in the second.
    write_u8(stack + 0, 1);
    write_u8(stack + 1, 0);
    frame();
    EXPECT_EQ(read_u8(node + G::slot), 0u);
    EXPECT_EQ(free_slots(), 1u);
    frame();
    EXPECT_EQ(read_u8(node + G::slot), 1u);
    EXPECT_EQ(free_slots(), 0u);
    release();
    // Two slots were popped but only slot 1 is pushed back, so the count ends at 1.
    EXPECT_EQ(free_slots(), 1u);
    EXPECT_EQ(read_u8(stack + 0), 1u);
}

TEST_F(Glow, TheRoutinesAreFoundByTheirAddresses) {
    // Generated code reaches routines through their addresses, so each address must lead to the
    // same function that the tests call by name.
    EXPECT_EQ(vantor::get_function(0x80065E08u), &func_80065E08);
    EXPECT_EQ(vantor::get_function(0x80065B64u), &func_80065B64);
    EXPECT_EQ(vantor::get_function(0x800676E0u), &func_800676E0);
    EXPECT_EQ(vantor::get_function(0x80066428u), &func_80066428);
    EXPECT_EQ(vantor::get_function(0x800675F8u), &func_800675F8);
}

}  // namespace
