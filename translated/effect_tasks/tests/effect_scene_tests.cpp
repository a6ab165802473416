// A scene's effect set-up with the asset writer's models and the game file
// writer's frame file, read through the file system: the ribbon template
// byte by byte against its table, the models' feature patches and their
// sharing, the glow slots by memory mode and mission, the shared forces and
// the ring's texture; the order of the scene start's two steps; and the
// random cone direction.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/mesh_materials.h"
#include "effect_tasks/effect_tasks.h"
#include "effect_tasks/tests/effect_scene_names.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "records/assets.h"
#include "records/effect_tasks.h"
#include "records/effects.h"
#include "records/game_progress.h"
#include "records/heap_block.h"
#include "records/model_mesh.h"
#include "texture_files/tests/texture_files_fixture.h"
#include "textures/textures.h"

namespace {

using namespace translated::records;
using T = RibbonNodeTemplate;
using S = EffectSceneData;
using R = EmitterRecipeData;
using texture_files_test::game_file;

// Two scratch areas in the emulated memory, 0x1000 apart: one for the texture index table, one for
// the names patches() writes. Neither may overlap anything the set-up itself uses.
constexpr std::uint32_t texture_table = 0x80533000u, patch_names = 0x80534000u;

// Each test makes its calls inside run(), after start(), and copies what it needs into locals;
// most checks then follow outside. Helpers that call into the program, such as ring_mesh(),
// therefore belong inside run().
class SceneSetUp : public texture_files_test::TextureFilesTest {
protected:
    // These paths must agree with the names plant_effect_scene_names writes: the "ships/abc" names
    // match here with .txf and .mdf added, while "tx/ring" matches as it stands.
    std::vector<system_test::FixtureFile> extra_files() override {
        return {{"ships/abc.txf", assets_test::fixture_file("abc.txf")},
                {"ships/abc.mdf", assets_test::fixture_file("abc.mdf")},
                {"tx/ring", game_file("frames.tex")}};
    }
    void SetUp() override {
        TextureFilesTest::SetUp();
        effect_tasks_test::plant_effect_scene_names(rdram);
        using translated::testing::float_datum;
        // Three different values of mixed sign, so that forces filled in the wrong order show up
        // in the checks.
        translated::testing::plant(rdram, {
            float_datum(S::force_y_1, 1.5f, "the first force pulls along y"),
            float_datum(S::force_y_2, -2.5f, "the second"),
            float_datum(S::force_y_3, 3.25f, "the third"),
            float_datum(S::ring_parameter, 0.75f, "the ring texture's drawing parameter"),
        });
        write_u32(ParticleGlobals::effect_texture_indexes, texture_table);
        // The ribbon test looks for this 0x1234 in the upper half of a word in each primitive.
        write_u16(texture_table + T::texture_entry, 0x1234);
        // A zero name pointer in the first pair makes the patch table empty, so tests that don't
        // call patches() leave the models' features alone.
        write_u32(S::feature_patches, 0);
        write_u8(expanded_memory_flag, 0);
        write_u32(mission_number, 3);
    }
    // Writes the table as eight-byte pairs of name pointer and bits. The second pair, for example,
    // goes to +8 with its name at 0x80534010. Names are 16 bytes apart, so one may have at most 15
    // characters before its terminator.
    void patches(std::initializer_list<std::pair<const char*, std::uint32_t>> pairs) {
        std::uint32_t i = 0;
        for (const auto& [n, bits] : pairs) {
            const std::uint32_t at = patch_names + 16 * i;
            write_cstring(at, n);
            write_u32(S::feature_patches + 8 * i, at);
            write_u32(S::feature_patches + 8 * i + 4, bits);
            ++i;
        }
        // The closing zero pair ends the table; without it, pairs left by an earlier, longer call
        // would still be read.
        write_u32(S::feature_patches + 8 * i, 0);
        write_u32(S::feature_patches + 8 * i + 4, 0);
    }
    std::vector<std::uint32_t> materials(std::uint32_t mesh) { return translated::testing::mesh_materials(rdram, mesh); }
    // Makes a fresh instance on each call and follows its first part's first mesh to the data it
    // shares, which is where a change made through another instance can be seen.
    std::uint32_t ring_mesh() {
        const std::uint32_t ring = name_call(func_8004E714, "cab");
        return read_u32(read_u32(ring + ModelInstance::part(0) + ModelNode::meshes) + ModelMesh::shared);
    }
    // A model's feature word: model data +0x10 -> +0x18.
    std::uint32_t features_of(const std::string& model) {
        const std::uint32_t record = record_of(model);
        return read_u32(read_u32(record + S::description) + S::features);
    }
};

TEST_F(SceneSetUp, TheRibbonTemplateIsItsTableAndNothingElse) {
    run([&] {
        start();
        // The fill makes a byte the set-up fails to write stand out, where a leftover zero would
        // pass for a written one.
        for (std::uint32_t w = 0; w < T::size; w += 4) write_u32(T::address + w, 0xEEEEEEEEu);
        call_v0(func_80066820, {});
    });
    // Bytes not set below must come out as zero, so the set-up has to clear the whole template and
    // not just write its fields.
    std::vector<std::uint8_t> want(T::size, 0);
    // Values are laid out most significant byte first, as the emulated memory is read: 158 becomes
    // 00 00 00 9E.
    const auto put32 = [&](std::uint32_t at, std::uint32_t v) {
        for (int b = 0; b < 4; ++b) want[at + b] = static_cast<std::uint8_t>(v >> (24 - 8 * b));
    };
    const auto put16 = [&](std::uint32_t at, std::uint32_t v) {
        want[at] = static_cast<std::uint8_t>(v >> 8);
        want[at + 1] = static_cast<std::uint8_t>(v);
    };
    put32(0x010, 0x8012B25Cu);
    // The 1.0 values fall at 0x1C, 0x2C and 0x3C, the diagonal of a 3 by 3 identity matrix stored
    // as nine consecutive floats.
    for (int k : {0, 4, 8}) put32(0x01C + 4 * k, 0x3F800000u);
    put32(0x058, 0x00100000u);
    put32(0x06C, 0x8012B2B8u);
    put32(0x0B0, 0x8012B2C8u);
    put32(0x0B8, 158);
    // Seven records of 52 bytes run from 0x0BC up to 0x228. In each, the bytes at +0x08 to +0x0F
    // and the last four stay zero.
    for (std::uint32_t k = 0; k < 7; ++k) {
        const std::uint32_t s = 0x0BC + 52 * k;
        put32(s, 0x0D0C9005u);
        put32(s + 4, 0x1234u << 16);
        // Multiplying before dividing keeps the first edge at exactly 4096; 4096 / 7 * 7 would
        // give 4095. For k = 0 the edges are 4096 and 3510, for k = 1 they are 3510 and 2925, and
        // for k = 6 they are 585 and 0. Each record's b is the next one's a, so the strip has no
        // gaps.
        const std::uint32_t a = (7 - k) * 4096 / 7, b = (6 - k) * 4096 / 7;
        // Four corner pairs follow, going round the rectangle: (0, a), (4096, a), (4096, b), (0,
        // b).
        put16(s + 0x10, 0);
        put16(s + 0x12, a);
        put16(s + 0x14, 4096);
        put16(s + 0x16, a);
        put16(s + 0x18, 4096);
        put16(s + 0x1A, b);
        put16(s + 0x1C, 0);
        put16(s + 0x1E, b);
        for (std::uint32_t c = 0; c < 16; ++c) want[s + 0x20 + c] = 0xFF;
    }
    for (std::uint32_t i = 0; i < T::size; ++i) EXPECT_EQ(read_u8(T::address + i), want[i]) << "byte +0x" << std::hex << i;
    EXPECT_EQ(read_u32(EffectSpawnerData::trail_count), 0u);
}

TEST_F(SceneSetUp, APatchedModelGainsItsBitsAndLaterInstancesShareThem) {
    std::uint32_t cab_before = 0, gap_before = 0, cab_after = 0, gap_after = 0, shared = 0, empty_cab = 0;
    run([&] {
        start();
        // An empty table changes nothing, whatever follows its first pair.
        patches({{"", 0}, {"cab", 0x00F00000u}});
        // patches() gave the first pair a pointer, so it is cleared here. The cab pair stays
        // behind it and must not be reached.
        write_u32(S::feature_patches, 0);
        call_v0(func_80066820, {});
        cab_before = features_of("cab");
        gap_before = features_of("gap");
        // The word as the model file holds it.
        const std::uint32_t at = read_u32(record_of("cab") + S::description) + S::features - block_of("abc");
        const auto file = assets_test::fixture_file("abc.mdf");
        // The word's offset within the loaded block is used as its offset in the file. An offset
        // past the end gives 0xBAD, so the comparison fails instead of reading outside the file.
        empty_cab = at + 4 <= file.size() ? (file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3]) : 0xBAD;
        // The unknown name sits between two known ones, so gap gains its bits only if the walk
        // goes on after a name that matches no model.
        patches({{"cab", 0x00F00000u}, {"nosuch", 0x0F000000u}, {"gap", 0x00000003u}});
        call_v0(func_80066820, {});
        cab_after = features_of("cab");
        gap_after = features_of("gap");
        // This instance is made after the patch and its features are reached through its own model
        // pointer, not by looking up the record, which shows that the patched word is the one
        // instances use.
        const std::uint32_t later = name_call(func_8004E714, "cab");
        shared = read_u32(read_u32(read_u32(later + ModelInstance::model) + S::description) + S::features);
    });
    EXPECT_EQ(empty_cab, cab_before);
    // The bits are added with OR: those the model already had must survive.
    EXPECT_EQ(cab_after, cab_before | 0x00F00000u);
    EXPECT_EQ(gap_after, gap_before | 0x3u);
    EXPECT_EQ(shared, cab_after);
}

TEST_F(SceneSetUp, GlowSlotsByMemoryModeAndMission) {
    struct Case {
        std::uint8_t expanded;
        std::int32_t mission;
        std::uint32_t slots;
    };
    // With expanded memory the mission makes no difference. Without it, missions 0, 4, 9 and 10
    // get 170 slots, and 5, 1 and -1 get none. The count is read back as one byte, so 255 is the
    // most it can hold.
    const Case cases[] = {{1, 5, 255}, {1, -1, 255}, {0, 0, 170}, {0, 4, 170}, {0, 9, 170},
                          {0, 10, 170}, {0, 5, 0}, {0, 1, 0}, {0, -1, 0}};
    struct Seen {
        std::uint32_t slots, stack_word;
        std::vector<std::uint8_t> stack;
        std::uint32_t stack_size = 0, records_size = 0;
    };
    std::vector<Seen> seen;
    run([&] {
        start();
        for (const Case& c : cases) {
            write_u8(expanded_memory_flag, c.expanded);
            write_u32(mission_number, static_cast<std::uint32_t>(c.mission));
            // The marks tell a pointer the set-up left alone from one it cleared to zero.
            write_u32(S::slot_stack, 0xEEEEEEEEu);
            write_u32(S::slot_records, 0xEEEEEEEEu);
            call_v0(func_80066820, {});
            Seen s{read_u8(S::free_slots), read_u32(S::slot_stack), {}};
            if (s.slots != 0) {
                // The stack is copied out now because the next case's set-up writes the same
                // pointer and count again.
                s.stack = read_bytes(s.stack_word, s.slots);
                // The heap keeps a header directly before the memory it hands out, so the block's
                // size is found by stepping back from the pointer.
                s.stack_size = read_u32(s.stack_word - HeapBlock::header_size + HeapBlock::size);
                s.records_size = read_u32(read_u32(S::slot_records) - HeapBlock::header_size + HeapBlock::size);
            }
            seen.push_back(std::move(s));
        }
    });
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t k = 0; k < seen.size(); ++k) {
        const Case& c = cases[k];
        const Seen& s = seen[k];
        SCOPED_TRACE(std::to_string(c.expanded) + " " + std::to_string(c.mission));
        EXPECT_EQ(s.slots, c.slots);
        if (c.slots == 0) {
            EXPECT_EQ(s.stack_word, 0xEEEEEEEEu) << "no pool is made";
            continue;
        }
        ASSERT_EQ(s.stack.size(), c.slots);
        // A new stack holds every slot number once, in rising order from 0.
        for (std::uint32_t i = 0; i < c.slots; ++i) EXPECT_EQ(s.stack[i], i);
        // Only a lower limit is checked, since a heap block may be larger than the request. For
        // 255 slots the records need at least 48 * 255 = 12240 bytes.
        EXPECT_GE(s.stack_size, c.slots);
        EXPECT_GE(s.records_size, 48 * c.slots);
    }
}

TEST_F(SceneSetUp, APoolTheHeapCannotGiveHasNoSlots) {
    run([&] {
        start();
        // Expanded memory makes the set-up ask for a pool whatever the mission, so a count of zero
        // can only come from the failed request.
        write_u8(expanded_memory_flag, 1);
        // The heap filled up to its last small blocks.
        for (int k = 0; k < 256; ++k) {
            const mips::gpr sp = ctx.r[mips::sp];
            call(func_80002A48);
            // The size returned here is requested straight away, and the next round asks again.
            // Once it drops below 64, neither the 255-byte stack nor the records can fit.
            const std::uint32_t largest = v0();
            if (largest < 64) break;
            set_args({largest, 0});
            call(func_800020C0);
            ctx.r[mips::sp] = sp;
        }
        call_v0(func_80066820, {});
    });
    // A failed request clears both pointers, unlike a mission without a pool, which leaves the
    // stack pointer as it was.
    EXPECT_EQ(read_u8(S::free_slots), 0u);
    EXPECT_EQ(read_u32(S::slot_stack), 0u);
    EXPECT_EQ(read_u32(S::slot_records), 0u);
}

TEST_F(SceneSetUp, TheResourcesResetTheForcesAndGiveTheRingItsTexture) {
    std::uint32_t wing_after = 0, old_wing = 0, mesh = 0;
    std::vector<std::uint32_t> materials_after;
    run([&] {
        start();
        for (std::uint32_t a = R::force_1; a < R::force_1 + 3 * 48; a += 4) write_u32(a, 0xEEEEEEEEu);
        // The marks start at 1.0, so the zeros checked later must come from the call.
        for (std::uint32_t a : {S::clock_mark_ground, S::clock_mark_b, S::clock_mark_pair}) write_u32(a, 0x3F800000u);
        call_v0(func_800677F0, {});
        wing_after = name_call(func_8001CDA4, "f0");
        old_wing = name_call(func_8001CDA4, "wing_img");
        mesh = ring_mesh();
        materials_after = materials(mesh);
    });
    const float ys[3] = {1.5f, -2.5f, 3.25f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t F = R::force_1 + 48 * i;
        // Later conditions override earlier ones. A byte outside the kind, the vector and the
        // switch must keep its fill, which shows that the reset leaves the rest of each force
        // alone. The vector's bytes are compared with themselves here and checked as words after
        // the loop.
        for (std::uint32_t b = 0; b < 48; ++b) {
            std::uint32_t want = 0xEE;
            if (b == ParticleForce::kind) want = 0;
            if (b >= ParticleForce::vector && b < ParticleForce::vector + 12) want = read_u8(F + b);  // below
            if (i == 2 && F + b == S::effect_switch_byte) want = 1;
            EXPECT_EQ(read_u8(F + b), want) << "byte +0x" << std::hex << b;
        }
        // Comparing the raw word, not the float, also rules out a negative zero.
        EXPECT_EQ(read_u32(F + ParticleForce::vector), 0u);
        EXPECT_EQ(read_float(F + ParticleForce::vector + 4), ys[i]);
        EXPECT_EQ(read_u32(F + ParticleForce::vector + 8), 0u);
    }
    EXPECT_EQ(read_u8(S::effect_switch_byte), 1u);
    for (std::uint32_t a : {S::clock_mark_ground, S::clock_mark_b, S::clock_mark_pair}) EXPECT_EQ(read_u32(a), 0u);
    // The ring's wing texture is now the frame file's first picture ("f0"),
    // in the slot its primitives name, drawn with the set-up's parameter.
    ASSERT_NE(wing_after, TextureSlot::none);
    EXPECT_EQ(old_wing, TextureSlot::none) << "the model's own picture was unloaded";
    EXPECT_EQ(name_of(wing_after), "f0");
    EXPECT_EQ(parameter(wing_after, 0), 0.75f);
    EXPECT_EQ(parameter(wing_after, 1), 0.75f);
    ASSERT_FALSE(materials_after.empty());
    EXPECT_NE(std::find(materials_after.begin(), materials_after.end(), wing_after), materials_after.end())
        << "the ring's primitives carry the registered texture";
}

// The wing picture is unloaded and the frame's picture registered in the
// first free slot: the wing's own, unless another picture went meanwhile
// (here the one in slot 1, unloaded as the frame file is read). The
// primitives that named the wing's slot then name the registered one, the
// others keep theirs; read as the set-up releases its instance.
TEST_F(SceneSetUp, TheWingsPrimitivesTakeTheRegisteredSlot) {
    std::uint32_t wing = TextureSlot::none, registered = TextureSlot::none;
    constexpr std::uint32_t released = 1;  // slot 0 never goes
    std::vector<std::uint32_t> after;
    run([&] {
        start();
        translated::testing::CallRecorder calls(rdram, ctx);
        calls.entered = [&](std::string_view name) {
            const auto& c = calls.calls;
            // Acts on the first entry only. The wing's slot is the low half of the first argument
            // of the latest func_8001CA04 call, so one must already be recorded, and it is read
            // before the extra unload below can add another.
            if (name == "func_800592AC" && wing == TextureSlot::none) {
                wing = calls.named({"func_8001CA04"}).back().a[0] & 0xFFFF;
                // The extra unload runs on a copy of the registers, so the call it interrupts
                // finds its own unchanged; the memory it changes is shared.
                RegisterContext other = ctx;
                other.r[mips::a0] = released;
                func_8001CA04(rdram, &other);
            }
            // The mesh is the first argument of the func_80050E04 call recorded just before this
            // one. If the pair occurs again, the later reading replaces the earlier.
            if (name == "func_8004F000" && c.size() >= 2 && c[c.size() - 2].name == "func_80050E04") after = materials(c[c.size() - 2].a[0]);
        };
        calls.trace(true);
        call_v0(func_800677F0, {});
        calls.trace(false);
        registered = name_call(func_8001CDA4, "f0");
    });
    ASSERT_NE(wing, TextureSlot::none);
    // The test needs two different free slots: if the wing were in slot 1, reusing its own slot
    // and taking the first free one would look the same.
    ASSERT_NE(wing, released) << "the wing is not in slot 1";
    EXPECT_EQ(registered, released) << "the first free slot";
    const auto has = [&](std::uint32_t slot) { return std::find(after.begin(), after.end(), slot) != after.end(); };
    EXPECT_TRUE(has(registered)) << "the wing's primitives name the registered picture";
    EXPECT_FALSE(has(wing)) << "none names the wing's old slot";
}

TEST_F(SceneSetUp, TheSceneStartRunsTheSetUpBeforeTheResources) {
    // The hook is a plain function pointer, so its lambda can capture nothing; a static pointer is
    // how it reaches the local list.
    static std::vector<std::string>* traced = nullptr;
    std::vector<std::string> names;
    run([&] {
        start();
        traced = &names;
        auto* before = vantor::function_trace_hook.load();
        vantor::function_trace_hook.store([](const char* n) {
            if (traced != nullptr) traced->push_back(n);
        });
        vantor::function_trace_mode.store(1);
        call_v0(func_8006E5C0, {});
        // Tracing stops before the earlier hook is put back, and the pointer is cleared so that it
        // never outlives the list it points to.
        vantor::function_trace_mode.store(0);
        vantor::function_trace_hook.store(before);
        traced = nullptr;
    });
    std::vector<std::string> steps;
    for (const auto& n : names)
        if (n == "func_80066820" || n == "func_800677F0") steps.push_back(n);
    // Comparing the whole list checks the order and also that each step ran exactly once.
    EXPECT_EQ(steps, (std::vector<std::string>{"func_80066820", "func_800677F0"}));
    EXPECT_EQ(read_u8(S::effect_switch_byte), 1u);
}

// The cone direction: the tilt is the first draw's remainder by the bound,
// the heading the second; the output the negated second column.
class Cone : public effect_tasks_test::EffectTasksTest {};

TEST_F(Cone, TheTiltIsTheFirstDrawModuloTheBoundAndTwoDrawsAreTaken) {
    using effect_tasks_test::RandomDraws;
    using effect_tasks_test::radians_per_unit;
    const std::uint32_t out = 0x80593000u;
    struct Case {
        std::uint32_t a1;
        std::int32_t bound;  // 0: no tilt
    };
    // The bound is the low 16 bits of a1 taken as signed: 0x10000 gives 0, 0xABCD0200 gives 0x200
    // and 0x8000 gives -32768.
    for (const Case c : {Case{1, 1}, Case{1000, 1000}, Case{0x10000, 0}, Case{0xABCD0200u, 0x200}, Case{0x8000, -32768}}) {
        for (std::uint32_t seed : {0x2468ACE1u, 0x1u, 0xFEDCBA98u}) {
            SCOPED_TRACE(std::to_string(c.a1) + " " + std::to_string(seed));
            write_u32(random_seed, seed);
            call_v0(func_8006E760, {out, c.a1});
            // Both draws are taken even when the bound allows no tilt, so the random sequence
            // moves on equally for every bound.
            EXPECT_EQ(read_u32(random_seed), RandomDraws::seed_after(seed, 2));
            const auto r1 = static_cast<std::int16_t>(RandomDraws::draw(seed, 1) & 0xFFFF);
            // The remainder keeps the sign of the draw: 0xCFC7 is -12345, and with a bound of 1000
            // the tilt is -345. A zero bound is handled apart, as a remainder by zero is
            // undefined.
            const std::int32_t t = c.bound == 0 ? 0 : r1 % c.bound;
            const double tilt = t * radians_per_unit;
            const double x = read_float(out), y = read_float(out + 4), z = read_float(out + 8);
            EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0, 1e-5);
            // The cosine is the same for a tilt and its negative, so this checks the size of the
            // tilt and not its sign.
            EXPECT_NEAR(y, -std::cos(tilt), 1e-5) << "the angle from straight down is the tilt";
            // With no tilt the direction is (0, -1, 0) whatever the heading, so x and z can be
            // checked exactly here; otherwise only the length limits them.
            if (t == 0) {
                EXPECT_NEAR(x, 0.0, 1e-6);
                EXPECT_NEAR(z, 0.0, 1e-6);
            }
        }
    }
}

}  // namespace
