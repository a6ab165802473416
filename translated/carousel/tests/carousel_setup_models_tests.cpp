// The set-up's model files loaded from a fixture cartridge on the game
// thread, every loader the real one: which files it asks for with the
// entry raised or not, with id 8 shown or not, and with a variant whose
// string names a file or is empty (the last element then left out). Then
// the element pass over them and the scene layout the level loader reads:
// each element's group mark, model instance, placement, parts bits, matrix
// and picture quad.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "assets/tests/assets_fixture.h"
#include "carousel/carousel.h"
#include "carousel/carousel_support.h"
#include "carousel/tests/carousel_cartridge.h"
#include "level/level.h"
#include "records/carousel.h"
#include "records/game_progress.h"
#include "records/ground_sprites.h"
#include "records/textures.h"

namespace {

using namespace translated::records;
using S = CarouselScene;
using T = CarouselTables;
using K = CarouselData;
namespace R = carousel_rule;

// The same variant number goes to the name planting, the loader, the element pass and the scale
// table, so the values planted for it are the ones the code under test reads.
constexpr std::uint32_t variant = 1, buffer = 0x80532000u;

// One state of the progress and the variant, with what the loader must do for it: the files in
// exact order and the element count it leaves behind.
struct FileCase {
    const char* name;
    bool raised, id8_shown;
    // The first character does not reach the file name: "xcab" leads to "m/cab_cab". An empty
    // string asks for no such file.
    const char* variant_string;
    std::vector<std::string> files;  // asked for, in order
    std::uint32_t in_use;
};

// The layout names the elements' placements.
class Cartridge : public assets_test::AssetTest {
protected:
    // Names are stored without the leading character of the element names, so "xcab*2" finds
    // "cab*2". The numbers differ from entry to entry, so an element set on the wrong placement
    // fails the comparison.
    static inline const std::vector<text_scene_test::SceneObject> placements = {
        {"cab", {1.0f, 2.0f, 3.0f}, {0.1f, 0.2f, 0.3f}, {1.5f, 1.5f, 1.5f}},
        {"cab*1", {-4.0f, 0.5f, 8.0f}, {0.4f, 0.5f, 0.6f}, {2.0f, 2.0f, 2.0f}},
        {"cab*2", {0.25f, -6.0f, 12.0f}, {0.7f, 0.8f, 0.9f}, {0.5f, 0.5f, 0.5f}},
        {"cab*5", {7.0f, 7.5f, -1.0f}, {1.0f, 1.1f, 1.2f}, {3.0f, 3.0f, 3.0f}},
        {"stage", {9.0f, 9.0f, 9.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}};
    std::vector<system_test::FixtureFile> files() override { return carousel_test::cartridge_files(placements); }

    // The count starts at its full value, so a 47 afterwards can only come from the loader
    // lowering it. The variant string starts empty, and a derived fixture sets its own after this
    // has run.
    void SetUp() override {
        AssetTest::SetUp();
        carousel_test::plant_cartridge_names(rdram, variant, "");
        write_u16(S::element_count, S::all_elements);
    }
    void set_variant(const std::string& string) { write_cstring(carousel_test::variant_name_at, string); }
    // On the game thread: the fixture's start, with slots for the fourteen
    // pictures and the asset's textures.
    void start_with_room() {
        // Must run inside run() and ahead of load_models, which needs the slots for its pictures.
        // The slot words are four bytes apart, hence the step in the loop.
        start();
        write_u16(texture_slot_count, 24);
        for (std::uint32_t i = 0; i < 24; ++i) write_u32(slot_table + 4 * i, 0);
    }
};

class ModelFiles : public Cartridge, public ::testing::WithParamInterface<FileCase> {
protected:
    void SetUp() override {
        Cartridge::SetUp();
        const FileCase& c = GetParam();
        set_variant(c.variant_string);
        // The whole word is written, so no other progress bit is set. This choice swaps a single
        // file, "m/flat" for "m/up", at the same place in the order.
        write_u32(GameProgress::address + GameProgress::second_flags, c.raised ? code_raised_entry : 0);
        write_u8(S::show_id8, c.id8_shown ? 1 : 0);
    }
};

TEST_P(ModelFiles, AsksForTheFilesOfTheProgressAndTheVariantInOrder) {
    const FileCase& c = GetParam();
    std::vector<std::string> asked;
    run([&] {
        start_with_room();
        translated::testing::CallRecorder recorder(rdram, ctx);
        // Tracing covers load_models alone, so files the fixture's own start may ask for stay out
        // of the list.
        recorder.trace(true);
        translated::carousel::load_models(rdram, &ctx, variant, mips::addr(buffer));
        recorder.trace(false);
        for (const auto& call : recorder.named({"func_8004DCEC"})) asked.push_back(call.text_a0);
    });
    EXPECT_EQ(asked, c.files);
    EXPECT_EQ(read_u16(S::element_count), c.in_use);
    // Holds in every case: neither the progress nor the variant may leave a picture without a
    // texture slot.
    for (std::uint32_t n = 0; n < R::picture_count; ++n) EXPECT_NE(read_u16(GroundSpriteData::texture_table + 2 * n), TextureSlot::none) << n;
}

// Between them the cases cover both sides of each choice. "m/id8" comes between "m/b2" and "m/c"
// when shown, and leaving out the variant file lowers the count from 48 to 47 while "m/end" is
// still asked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelFiles,
    ::testing::Values(
        FileCase{"PlainWithIdEightAndAVariantFile", false, true, "xcab",
                 {"m/a0", "m/a1", "m/a2", "m/flat", "m/b0", "m/b1", "m/b2", "m/id8", "m/c", "m/cab_cab", "m/end"}, 48},
        FileCase{"RaisedWithoutIdEight", true, false, "xcab",
                 {"m/a0", "m/a1", "m/a2", "m/up", "m/b0", "m/b1", "m/b2", "m/c", "m/cab_cab", "m/end"}, 48},
        FileCase{"AnEmptyVariantStringLeavesTheLastElementOut", false, false, "",
                 {"m/a0", "m/a1", "m/a2", "m/flat", "m/b0", "m/b1", "m/b2", "m/c", "m/end"}, 47}),
    [](const auto& info) { return std::string(info.param.name); });

// Element names by index (the rest "xcab"): two groups, each led by the
// latest name ending in '1'.
std::string element_name(std::uint32_t i) {
    // Indices 13 to 19 fall back to the plain name, which checks that a group does not run on to
    // every element after its leader.
    switch (i) {
        case 10: case 20: return "xcab*1";
        case 11: case 12: case 21: return "xcab*2";
        case 22: return "xcab*5";
        default: return "xcab";
    }
}

class ElementPass : public Cartridge {
protected:
    static constexpr std::uint32_t table = 0x80700000u;
    void SetUp() override {
        Cartridge::SetUp();
        // A variant string that is not empty keeps the last element in use, so the tests can loop
        // over all of them.
        set_variant("xcab");
        write_u8(S::show_id8, 1);
        write_u32(GameProgress::address + GameProgress::second_flags, 0);
        // Names are planted for 0 to 46 only. Element 47 stands apart in the tests: it takes its
        // angles from "stage" but its position and scale from the variant values written below.
        for (std::uint32_t i = 0; i < 47; ++i) write_cstring(carousel_element_list[i].name, element_name(i));
        write_float(K::path_float_default, 0.625f);
        write_float(K::variant_x, 12.0f);
        write_float(K::variant_y, 13.0f);
        write_float(K::variant_z, 14.0f);
        write_float(T::variant_scale(variant), 0.75f);
        // Cleared first, so the picture ids that the quad check reads later were put there by the
        // load.
        for (std::uint32_t n = 0; n < R::picture_count; ++n) write_u16(GroundSpriteData::texture_table + 2 * n, 0);
        // The group marks are written over whatever the block held.
        for (std::uint32_t b = 0; b < S::table_room * CarouselElement::size; b += 4) write_u32(table + b, 0xA5A5A5A5u);
    }

    // Runs the steps in the order they depend on each other: models, layout, element table, then
    // one build per element in rising index. The tests read the results from game memory and from
    // calls_.
    void pass() {
        run([&] {
            start_with_room();
            translated::carousel::load_models(rdram, &ctx, variant, mips::addr(buffer));
            write_u32(S::layout, call_v0(func_8003DB14, {K::layout_name}));
            // On failure this leaves only the lambda, before any element is added or built, and
            // calls_ stays empty.
            ASSERT_NE(read_u32(S::layout), 0u);
            write_u32(S::elements, table);
            translated::carousel::add_elements(rdram, mips::addr(table), variant);
            translated::testing::CallRecorder recorder(rdram, ctx);
            recorder.trace(true);
            // Carried from one build to the next, which is why the elements must be built in index
            // order: 12 can only find 10 as its leader if 10 was built before it.
            std::uint32_t leader = 0;
            for (std::uint32_t i = 0; i < S::all_elements; ++i)
                translated::carousel::build_element(rdram, &ctx, i, variant, mips::addr(buffer), leader);
            recorder.trace(false);
            // Copied into the fixture because the recorder ends with the lambda, while the tests
            // look at the calls afterwards.
            calls_ = recorder.named({"func_80050DC0", "func_800180F0", "func_80017E4C", "ovl1_func_8009F110"});
        });
    }
    std::uint32_t element(std::uint32_t i) const { return table + CarouselElement::size * i; }
    std::uint32_t flags(std::uint32_t i) const { return read_u16(element(i) + CarouselElement::flags); }
    // Narrows the calls to one function and one first argument, which is the address that ties a
    // call to its element.
    std::vector<translated::testing::RecordedCall> calls_of(const std::string& name, std::uint32_t a0) const {
        return carousel_test::calls_of(calls_, name, a0);
    }
    std::vector<translated::testing::RecordedCall> calls_;
};

TEST_F(ElementPass, MarksEachGroupMemberWithTheLatestLeader) {
    pass();
    for (std::uint32_t i = 0; i < S::all_elements; ++i) {
        SCOPED_TRACE(i);
        // The leaders 10 and 20 are not members themselves, so their mark must be 0 like that of
        // the plain elements.
        const bool member = i == 11 || i == 12 || i == 21 || i == 22;
        EXPECT_EQ(read_u8(element(i) + CarouselElement::group_member), member ? 1u : 0u);
        if (member) {
            // The leader is checked for members only. Element 12 must hold 10 and element 22 must
            // hold 20, so the second leader has replaced the first.
            EXPECT_EQ(read_u8(element(i) + CarouselElement::group_leader), i < 20 ? 10u : 20u);
        }
    }
}

TEST_F(ElementPass, EachElementHasAnInstanceOfItsModelAndStandsOnItsPlacement) {
    pass();
    const auto entry_of = [](const std::string& name) {
        for (const auto& p : Cartridge::placements)
            if (p.name == name) return p;
        // An unknown name gives an empty placement rather than an error.
        return text_scene_test::SceneObject{};
    };
    std::vector<std::uint32_t> models;
    for (std::uint32_t i = 0; i < S::all_elements; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t e = element(i), model = read_u32(e + CarouselElement::model);
        ASSERT_NE(model, 0u);
        // Compares with every earlier model, so two elements sharing one instance fail even when
        // they use the same model file.
        for (std::uint32_t m : models) EXPECT_NE(model, m) << "an instance of its own";
        models.push_back(model);
        EXPECT_EQ(read_u32(model + ModelInstance::lod_distances), T::model_hook);
        const auto p = entry_of(i == 47 ? "stage" : element_name(i).substr(1));
        // The position of "stage" in the layout is 9, 9, 9, so finding 12, 13, 14 shows that the
        // variant's values took its place.
        const text_scene_test::Triple at = i == 47 ? text_scene_test::Triple{12.0f, 13.0f, 14.0f} : p.position;
        for (std::uint32_t c = 0; c < 3; ++c) {
            EXPECT_EQ(read_float(e + CarouselElement::position + 4 * c), at[c]) << c;
            EXPECT_EQ(read_float(e + CarouselElement::rotation + 4 * c), p.angles[c]) << c;
        }
        // An element keeps a single scale, compared here with the first of the three in the
        // placement, which are equal in each entry.
        EXPECT_EQ(read_float(e + CarouselElement::scale), i == 47 ? 0.75f : p.scale[0]);
        EXPECT_EQ(read_float(e + CarouselElement::animation_float), 0.625f) << "no animation path in the layout";
    }
}

TEST_F(ElementPass, PartsBitsMatrixAndQuadFollowEachElementsFlags) {
    pass();
    for (std::uint32_t i = 0; i < S::all_elements; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t f = flags(i), e = element(i), model = read_u32(e + CarouselElement::model);
        const auto parts = calls_of("func_80050DC0", model);
        // The expected count comes from the element's own flags: exactly one call with the bit
        // set, none without it.
        ASSERT_EQ(parts.size(), (f & R::parts_marked) != 0 ? 1u : 0u);
        if (!parts.empty()) {
            EXPECT_EQ(parts[0].a[2], R::marked_part_bits);
        }
        const std::uint32_t m = model + ModelInstance::matrix;
        const auto scaled = calls_of("func_800180F0", m), placed = calls_of("func_80017E4C", m);
        ASSERT_EQ(scaled.size(), (f & R::builds_matrix) != 0 ? 1u : 0u);
        // Scaling and placing go together: a matrix is given both calls or neither.
        ASSERT_EQ(placed.size(), scaled.size());
        if (!scaled.empty()) {
            // Read as a raw word, since the recorded arguments are register words: the bits of the
            // float are compared, not its value.
            const std::uint32_t s = read_u32(e + CarouselElement::scale);
            EXPECT_EQ(scaled[0].a[1], s);
            EXPECT_EQ(scaled[0].a[3], s);
            for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(placed[0].a[1 + c], read_u32(e + CarouselElement::position + 4 * c)) << c;
        }
        const auto quads = calls_of("ovl1_func_8009F110", e + CarouselElement::quad);
        ASSERT_EQ(quads.size(), (f & R::has_quad) != 0 ? 1u : 0u);
        if (!quads.empty()) {
            // The bit chooses between two pictures only; with it clear the quad takes picture_11.
            // The id is then looked up in the table of two-byte entries.
            const std::uint32_t picture = (f & R::quad_picture_10) != 0 ? R::picture_10 : R::picture_11;
            EXPECT_EQ(quads[0].a[1], read_u16(GroundSpriteData::texture_table + 2 * picture));
            EXPECT_EQ(quads[0].a[2], T::quad_colour);
        }
    }
}

}  // namespace
