// The set-up's parts: the preselected entry and its slot, the model name
// cut from an element's name and the name's last character, the element
// list and the indexes kept by name, the model each element asks for (seen
// through the stop when none is loaded), its placement and animation path,
// the camera paths and points read from a layout planted in a heap block
// (and the stop naming one it lacks), and a scene whose element table the
// heap could not give, which ends as cancelled on its first frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "carousel/carousel_support.h"
#include "carousel/tests/carousel_fixture.h"
#include "carousel/tests/carousel_frame_fixture.h"
#include "assets/assets.h"
#include "records/frontend.h"
#include "records/frontend_shared.h"
#include "records/game_progress.h"
#include "records/level.h"

namespace {

using namespace carousel_test;

using SceneSetUp = CarouselTest;

struct PreselectCase {
    const char* name;
    std::uint32_t kind;
    std::uint32_t code;  // the current code it gives
    std::uint32_t slot;  // the current and selected slot it gives
};

class Preselection : public CarouselTest, public ::testing::WithParamInterface<PreselectCase> {};

// Kinds of codes 1..8: 10, 11, 12, 12, 14, 15, 16, 17 (code 0's is 12 too,
// never a candidate); slots hold codes 8, 7, ..., 2 and then 9, so code 1
// has no slot.
TEST_P(Preselection, TheFirstCodeOfTheKindAndTheFirstSlotOfTheCode) {
    const PreselectCase& c = GetParam();
    const std::uint32_t kinds[9] = {12, 10, 11, 12, 12, 14, 15, 16, 17};
    for (std::uint32_t code = 0; code < 9; ++code) write_u8(T::kind(code), kinds[code]);
    for (std::uint32_t slot = 0; slot < 7; ++slot) write_u8(T::slot_code(slot), 8 - slot);
    write_u8(T::slot_code(7), 9);
    write_u8(S::current_slot, 0xC5);
    write_u8(S::selected_slot, 0xC6);
    translated::carousel::preselect(rdram, c.kind);
    EXPECT_EQ(read_u8(S::current_code), c.code);
    const bool kept = c.slot == 0xFF;
    EXPECT_EQ(read_u8(S::current_slot), kept ? 0xC5u : c.slot);
    EXPECT_EQ(read_u8(S::selected_slot), kept ? 0xC6u : c.slot);
}

INSTANTIATE_TEST_SUITE_P(Cases, Preselection,
                         ::testing::Values(PreselectCase{"OneCode", 15, 6, 2}, PreselectCase{"TwoCodesTheFirst", 12, 3, 5},
                                           PreselectCase{"NoCodeLeavesTheSlots", 99, 0, 0xFF},
                                           PreselectCase{"ACodeWithoutASlotLeavesThem", 10, 1, 0xFF}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    std::string element;
    std::string model;
    char ending;
};

class ModelNames : public CarouselTest, public ::testing::WithParamInterface<NameCase> {};

constexpr std::uint32_t name_at = 0x80360000u;

TEST_P(ModelNames, TheRestUpToTheFirstMarkAtMostThirtyOneCharacters) {
    const NameCase& c = GetParam();
    for (std::uint32_t b = 0; b < 0x80; ++b) write_u8(caption_buffer + b, 0xA5);
    write_cstring(name_at, c.element);
    EXPECT_EQ(translated::carousel::model_name(rdram, mips::addr(name_at)), mips::addr(caption_buffer));
    std::string copied;
    for (std::uint32_t b = 0; b < 32 && read_u8(caption_buffer + b) != 0; ++b) copied += static_cast<char>(read_u8(caption_buffer + b));
    EXPECT_EQ(copied, c.model);
    EXPECT_EQ(read_u8(caption_buffer + c.model.size()), 0u);
    // Nothing past the 32 bytes: the caption ring follows them.
    EXPECT_EQ(read_u8(CaptionRing::at(0)), 0xA5u);
    EXPECT_EQ(translated::carousel::name_ending(rdram, mips::addr(name_at)), c.ending);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelNames,
    ::testing::Values(NameCase{"Plain", "xbarrel", "barrel", 'l'}, NameCase{"UpToAStar", "xcrate*2", "crate", '2'},
                      NameCase{"UpToAHash", "xab#c*d1", "ab", '1'}, NameCase{"HashSecondIsEmpty", "x#lamp", "", 'p'},
                      NameCase{"PrefixOnlyIsEmpty", "x", "", 'x'}, NameCase{"EmptyIsEmpty", "", "", '\0'},
                      NameCase{"LongNameCutAtThirtyOne", "x" + std::string(40, 'm') + "9", std::string(31, 'm'), '9'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneSetUp, WithoutItsElementTableTheFirstFrameEndsCancelledAndTouchesNothing) {
    write_u32(S::elements, 0);
    write_u32(S::result, widget_cancelled);
    write_float(S::clock, 3.0f);
    set_args({0});
    call(ovl1_func_8009BDF0);
    EXPECT_EQ(v0() & 0xFFFFFFFFu, widget_cancelled);
    EXPECT_EQ(read_float(S::clock), 3.0f);
    EXPECT_TRUE(stand_ins.log().empty());
}

// A scene layout in a heap block, on the frame's fixture (its spline
// weights): every entry a path record whose four
// points all lie at its `point` (so the path's start is that point), with
// its own position and two floats.
class Layout : public CarouselFrameTest {
protected:
    struct Entry {
        std::string name;
        Vec position, point;
        float length, other;
        bool path = true;  // else a placement: its rotation and scale
        Vec rotation{};
        float scale = 0;
    };
    // Each record: the path record, its points from +0x50, their keys 0..3
    // after them, its name at +0xA0.
    static constexpr std::uint32_t stride = 0x100, points_at = 0x50, name_at = 0xA0, points = 4;
    static constexpr std::uint32_t buffer_at = 0x80360000u;

    void SetUp() override {
        CarouselFrameTest::SetUp();
        write_cstring(K::camera_path_format, "cam%d");
        write_cstring(K::intro_point_format, "in%d");
        write_cstring(K::close_up_point_format, "up%d");
    }

    // Paths cam0..cam5, points in0..in7 and up0..up8 but `left_out`.
    std::vector<Entry> scene_entries(const std::string& left_out = "") const {
        std::vector<Entry> out;
        const auto add = [&](const std::string& name, float n) {
            if (name != left_out) out.push_back({name, {n, n + 0.25f, -n}, {2 * n, 1.5f, n - 7}, 10 + n, 20 + n});
        };
        for (int i = 0; i < 6; ++i) add("cam" + std::to_string(i), 1.0f + static_cast<float>(i));
        for (int i = 0; i < 8; ++i) add("in" + std::to_string(i), 11.0f + static_cast<float>(i));
        for (int i = 0; i < 9; ++i) add("up" + std::to_string(i), 31.0f + static_cast<float>(i));
        return out;
    }

    void plant_layout(const std::vector<Entry>& entries) {
        const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
        const std::uint32_t pairs_at = LevelFile::header_size + NamedEntryTable::size;
        const std::uint32_t records_at = pairs_at + 2 * NamedEntryTable::pair_size * count;
        const std::uint32_t size = records_at + count * (stride);
        set_args({size, 0});
        call(func_800020C0);
        const std::uint32_t file = static_cast<std::uint32_t>(v0());
        for (std::uint32_t b = 0; b < size; b += 4) write_u32(file + b, 0);
        const std::uint32_t table = file + LevelFile::header_size;
        write_u32(file + LevelFile::named_entries, table);
        // One bucket list per entry: the lookup hashes the name to its bucket.
        for (std::uint32_t i = 0; i < count; ++i) {
            const Entry& e = entries[i];
            const std::uint32_t r = file + records_at + i * (stride);
            std::uint32_t h = 0xFFFF;
            for (unsigned char c : e.name) h = (h & 0xFFFF) * 33 + c;
            const std::uint32_t bucket = table + NamedEntryTable::bucket(h & 0xFF);
            ASSERT_EQ(read_u32(bucket), 0u) << "two test names share a bucket";
            const std::uint32_t pair = file + pairs_at + 2 * NamedEntryTable::pair_size * i;
            write_u32(bucket, pair);
            write_u32(pair + NamedEntryTable::record, r);
            write_u32(pair + NamedEntryTable::name, r + name_at);
            write_u32(pair + NamedEntryTable::pair_size + NamedEntryTable::record, NamedEntryTable::end_mark);
            write_cstring(r + name_at, e.name);
            put_vec(r + LevelRecord::position, e.position);
            if (!e.path) {
                put_vec(r + CarouselPlacement::rotation, e.rotation);
                write_float(r + CarouselPlacement::scale, e.scale);
                continue;
            }
            write_float(r + CarouselPlacement::path_length, e.length);
            write_float(r + CarouselPlacement::path_float, e.other);
            const std::uint32_t p = r + points_at;
            write_u32(r + LevelPathRecord::point_count, points);
            write_u32(r + LevelPathRecord::points, p);
            for (std::uint32_t k = 0; k < points; ++k) {
                put_vec(p + 12 * k, e.point);
                write_float(p + 12 * points + 4 * k, static_cast<float>(k));
            }
        }
        write_u32(S::layout, file);
        layout_ = file;
    }
    std::uint32_t entry_at(std::uint32_t i) const {
        const std::uint32_t pairs_at = LevelFile::header_size + NamedEntryTable::size;
        const std::uint32_t records_at = pairs_at + 2 * NamedEntryTable::pair_size * static_cast<std::uint32_t>(entries_.size());
        return layout_ + records_at + i * (stride);
    }
    void read() {
        plant_layout(entries_ = scene_entries(left_out_));
        translated::carousel::read_paths_and_points(rdram, &ctx, mips::addr(buffer_at));
    }
    Vec vec_at(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }

    std::vector<Entry> entries_;
    std::string left_out_;
    std::uint32_t layout_ = 0;
};

TEST_F(Layout, EachCameraPathIsAnchoredAtItsEntryAndStartsAtItsFirstPointFromThere) {
    read();
    for (std::uint32_t i = 0; i < S::path_count; ++i) {
        const Entry& e = entries_[i];
        const std::uint32_t record = S::path_at(i), entry = entry_at(i);
        EXPECT_EQ(read_u32(record + CameraPathRecord::anchor), entry + LevelRecord::position) << i;
        EXPECT_EQ(read_u32(record + CameraPathRecord::spline), points) << i;
        EXPECT_EQ(read_u32(record + CameraPathRecord::spline + 4), entry + points_at) << i;
        const Vec start = vec_at(record + CameraPathRecord::start);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(start[k], e.point[k] + e.position[k]) << i << " " << k;
        EXPECT_EQ(read_float(record + CameraPathRecord::entry_a), e.length) << i;
        EXPECT_EQ(read_float(record + CameraPathRecord::entry_b), e.other) << i;
    }
}

TEST_F(Layout, TheIntroPointsOfCodesOneToEightAndTheCloseUpPointsOfOneToNine) {
    read();
    for (std::uint32_t code = 1; code <= 8; ++code) EXPECT_EQ(vec_at(S::intro_start(code)), entries_[6 + code - 1].position) << code;
    for (std::uint32_t code = 1; code <= 9; ++code) EXPECT_EQ(vec_at(S::close_up_point(code)), entries_[14 + code - 1].position) << code;
}

// An element placed on its entry, and on its animation path when the
// layout has one.
class Placement : public Layout {
protected:
    static constexpr std::uint32_t element_at = 0x80370000u, element_name = 0x80372000u;
    static constexpr Vec spot{4.0f, 5.0f, 6.0f}, turn{0.1f, 0.2f, 0.3f}, path_spot{-8.0f, 9.0f, 10.0f};
    void SetUp() override {
        Layout::SetUp();
        write_cstring(K::animation_path_format, "%s_p");
        write_cstring(K::variant_placement, "stage");
        write_cstring(element_name, "xbox");
        write_float(K::path_float_default, 0.625f);
        write_float(K::path_raise, 1.75f);
        for (std::uint32_t b = 0; b < CarouselElement::size; b += 4) write_u32(element_at + b, 0xA5A5A5A5u);
        write_u32(element_at + CarouselElement::visibility_key, element_name);
    }
    std::vector<Entry> placements(bool with_path) const {
        std::vector<Entry> out{{"box", spot, {}, 0, 0, false, turn, 1.5f}, {"stage", {1, 2, 3}, {}, 0, 0, false, turn, 2.5f}};
        if (with_path) out.push_back({"box_p", path_spot, {0.5f, 0.0f, 0.0f}, 30.0f, 40.0f});
        return out;
    }
    void place(std::uint32_t i, bool with_path, std::uint32_t variant = 0) {
        plant_layout(entries_ = placements(with_path));
        translated::carousel::place_element(rdram, &ctx, i, mips::addr(element_at), variant, mips::addr(buffer_at));
    }
    std::uint32_t field(std::uint32_t f) const { return element_at + f; }
};

TEST_F(Placement, WithoutAPathTheEntrysPlaceTurnAndScaleAndTheDefaults) {
    place(3, false);
    using E = CarouselElement;
    EXPECT_EQ(read_u32(field(E::placement)), entry_at(0));
    EXPECT_EQ(vec_at(field(E::position)), spot);
    EXPECT_EQ(vec_at(field(E::rotation)), turn);
    EXPECT_EQ(vec_at(field(E::velocity)), (Vec{0, 0, 0}));
    EXPECT_EQ(read_float(field(E::scale)), 1.5f);
    EXPECT_EQ(read_float(field(E::animation_length)), 0.0f);
    EXPECT_EQ(read_float(field(E::animation_float)), 0.625f);
    EXPECT_EQ(read_float(field(E::animation_time)), 0.0f);
    EXPECT_EQ(read_u16(field(E::travel_direction)), 0u);
}

struct RaiseCase {
    const char* name;
    std::uint32_t element;
    bool raised;
    float height;  // the path entry's height afterwards
};

class PathRaise : public Placement, public ::testing::WithParamInterface<RaiseCase> {};

// Only element 5 with the raise bit: its path's entry, and so the
// placement entry that takes its position, stand higher.
TEST_P(PathRaise, ThePathsPlaceBecomesThePlacementsAndOnlyElementFiveIsRaised) {
    const RaiseCase& c = GetParam();
    write_u32(GameProgress::address + GameProgress::second_flags, c.raised ? code_raised_entry : 0);
    place(c.element, true);
    using E = CarouselElement;
    const std::uint32_t path = entry_at(2), placement = entry_at(0);
    EXPECT_EQ(read_float(path + CarouselPlacement::height), c.height);
    EXPECT_EQ(vec_at(placement + CarouselPlacement::position), (Vec{path_spot[0], c.height, path_spot[2]}));
    EXPECT_EQ(read_u32(field(E::animation_path)), points);
    EXPECT_EQ(read_u32(field(E::animation_path) + 4), path + points_at);
    EXPECT_EQ(read_float(field(E::animation_length)), 30.0f);
    EXPECT_EQ(read_float(field(E::animation_float)), 40.0f);
    EXPECT_EQ(read_float(field(E::animation_time)), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathRaise,
                         ::testing::Values(RaiseCase{"FiveRaised", 5, true, 9.0f + 1.75f}, RaiseCase{"FiveNotRaised", 5, false, 9.0f},
                                           RaiseCase{"FourWithTheBit", 4, true, 9.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Placement, TheVariantsElementStandsOnTheStageAtTheVariantsPlaceAndScale) {
    write_u8(T::presentation_paths + 2, 1);
    write_float(K::variant_x_with_path, 11.0f);
    write_float(K::variant_x, 12.0f);
    write_float(K::variant_y, 13.0f);
    write_float(K::variant_z, 14.0f);
    write_float(T::variant_scale(2), 0.75f);
    write_float(T::variant_scale(3), 0.5f);
    using E = CarouselElement;
    place(47, false, 2);
    EXPECT_EQ(read_u32(field(E::placement)), entry_at(1));
    EXPECT_EQ(vec_at(field(E::position)), (Vec{11.0f, 13.0f, 14.0f}));
    EXPECT_EQ(read_float(field(E::scale)), 0.75f);
    place(47, false, 3);
    EXPECT_EQ(vec_at(field(E::position)), (Vec{12.0f, 13.0f, 14.0f}));
    EXPECT_EQ(read_float(field(E::scale)), 0.5f);
}

TEST_F(SceneSetUp, TheFortyEightElementsInOrderWithTheirIndexesKeptByName) {
    constexpr std::uint32_t table = 0x80380000u, variant_name = 0x80372100u;
    using E = CarouselElement;
    for (std::uint32_t b = 0; b < S::table_room * E::size; b += 4) write_u32(table + b, 0xA5A5A5A5u);
    write_u32(T::variant_string(3), variant_name);
    translated::carousel::add_elements(rdram, mips::addr(table), 3);
    EXPECT_EQ(read_u16(S::elements_added), 48u);
    EXPECT_EQ(read_u16(S::element_count), 48u);
    const auto at = [&](std::uint32_t i) { return table + E::size * i; };
    EXPECT_EQ(read_u32(at(0) + E::visibility_key), 0x800961BCu);
    EXPECT_EQ(read_u16(at(0) + E::flags), 0x000Eu);
    EXPECT_EQ(read_u32(at(12) + E::visibility_key), 0x80096230u);
    EXPECT_EQ(read_u16(at(12) + E::flags), 0x1080u);
    EXPECT_EQ(read_u32(at(43) + E::visibility_key), 0x800963B4u);
    EXPECT_EQ(read_u32(at(47) + E::visibility_key), variant_name);
    EXPECT_EQ(read_u16(at(47) + E::flags), 0x0822u);
    EXPECT_EQ(read_u16(at(1) + E::flags + 2), 0xA5A5u) << "the lower half of the flags word is not the set-up's";
    const std::pair<std::uint32_t, std::uint32_t> kept[] = {{S::first_element, 0}, {S::element2_index, 2}, {S::shown_with_side, 7},
                                                            {S::shown_with_id8, 8}, {S::travelling, 33},   {S::scrolling_a, 44},
                                                            {S::scrolling_b, 45},   {S::fixed_last, 46},    {S::fixed_third, 47}};
    for (const auto& [global, index] : kept) EXPECT_EQ(read_u16(global), index) << std::hex << global;
    EXPECT_EQ(read_u16(S::last_added), 43u) << "the last element without an index of its own";
    EXPECT_EQ(read_u32(at(S::table_room - 1) + E::visibility_key), 0xA5A5A5A5u) << "room for 56, 48 added";
}

struct ModelCase {
    const char* name;
    std::uint32_t index;
    std::uint32_t show_id8;
    const char* element;
    const char* model;  // the name the stop quotes
};

class MissingModel : public CarouselTest, public ::testing::WithParamInterface<ModelCase> {};

// No model is loaded: the first lookup stops, quoting the model name the
// element asked for.
TEST_P(MissingModel, StopsNamingTheModelTheElementAskedFor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ModelCase& c = GetParam();
    constexpr std::uint32_t table = 0x80380000u, names = 0x80372000u;
    write_u32(S::elements, table);
    write_u16(S::element_count, 9);
    write_u16(S::shown_with_id8, 8);
    write_u8(S::show_id8, c.show_id8);
    write_cstring(K::id8_hidden_model, "shrouded");
    write_cstring(names, c.element);
    write_u32(table + CarouselElement::size * c.index + CarouselElement::visibility_key, names);
    call(func_8004DBE0);  // the registry empty, as the set-up leaves it before the model files
    std::uint32_t leader = 0;
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            translated::carousel::build_element(rdram, &ctx, c.index, 0, mips::addr(0x80360000u), leader);
        },
        std::string("ovl1_func_8009A3F4: no model instance of the element's model \"") + c.model + "\"");
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingModel,
                         ::testing::Values(ModelCase{"ElementEightWithoutIdEightTakesTheFixedName", 8, 0, "xcrate8", "shrouded"},
                                           ModelCase{"ElementEightWithIdEightItsOwn", 8, 1, "xcrate8", "crate8"},
                                           ModelCase{"AnotherElementItsOwn", 3, 0, "xlamp*1", "lamp"},
                                           ModelCase{"AHashSecondAsksForNoName", 3, 1, "x#lamp", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

using LayoutDeath = Layout;
using PlacementDeath = Placement;

TEST_F(PlacementDeath, AMissingPlacementStopsNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    write_cstring(element_name, "xcrate");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            place(3, false);
        },
        "ovl1_func_8009A3F4: the scene layout has no placement entry \"crate\"");
}

TEST_F(LayoutDeath, AMissingPathOrPointStopsNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* name : {"cam3", "in7", "up8"}) {
        left_out_ = name;
        EXPECT_DEATH(
            {
                vantor::testing::send_stdout_to_stderr();
                read();
            },
            std::string("ovl1_func_8009A3F4: the scene layout has no .*\"") + name + "\"") << name;
    }
}

}  // namespace
