// The kind-55 object's children: fittings by part-name prefix with their
// types and named entries, the intake, and per section the marker, the
// section task, the cover and the section's offset in the object's frame;
// the cutscene's markers alone. The fittings run their own handler; the
// other children's handlers are stood in for and keep the record each was
// created with.
#include <Eigen/Dense>
#include <map>
#include <memory>
#include <string>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/mission_level.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "aesk_testing/translated/stand_ins.h"
#include "heap/heap.h"
#include "kind55/tests/kind55_fitting_fixture.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/lit_objects.h"

namespace {

using namespace kind55_test;
using P = LevelObjectRecord;
using C = Kind55ChildData;
using F = FittingArgs;
using I = IntakeArgs;
using M = SectionMarkerArgs;
using V = SectionCoverArgs;

struct Created {
    std::uint32_t handle;
    std::vector<std::uint32_t> words;  // the creation record, word by word
    std::string cover_name;
};

class Kind55Children : public Kind55Test {
protected:
    static constexpr std::uint32_t placement = 0x80601800u;
    // These values and their products with the placed sizes are exact in a float, so the tests can
    // compare scales with plain equality.
    static constexpr float marker_size = 0.5f, cutscene_size = 3.0f, cover_scale = 0.25f, drop = 2.0f, rise = 4.0f;

    void SetUp() override {
        Kind55Test::SetUp();
        // The owner's handle; children are expected to carry it as their owner or host.
        self = create(40, 4);
        using translated::testing::StandInSpec;
        add_child("func_80075ED0", C::intake_handler, I::size, intakes,
                  "the intake's own tests run its creation; here only the record it is given matters");
        add_child("func_80076648", C::marker_handler, M::size, markers,
                  "the marker's own tests run its creation; here only the record it is given matters");
        stand_ins.add_in_place_of_landed(
            translated::testing::StandInSpec{"func_80073A80", translated::level_objects::KindHandlers::large, translated::section_main, 0, {}, {1}, {}, {}},
            "the owner only answers: the children's set-up is what is checked");
        add_child("func_8007076C", C::cover_handler, V::size, covers,
                  "the cover's own tests run its creation; here only the record it is given matters");
        binder = std::make_unique<translated::testing::CodeBinder>(stand_ins.entries());
        binder->install();
        vantor::bind_function_address(handler_vram, owner_handler);

        FittingWorld::plant(rdram);
        // Each list gets a task as its head, since joining a list starts from the handle stored at
        // its address. List 14 is the one `fittings_made` counts.
        for (std::uint32_t l : {14u, 6u, 11u}) write_u16(ObjectListHeads::at(l), call_v0(func_800359C8, {0}));
        sdk_test::plant_format_image(rdram);
        plant_model();
        write_u32(D + B::instance, model_instance);
        write_u32(D + B::placement, placement);
        write_u16(body + MissionObjectBlock::own_handle, self);
        // `live_host` answers 0 for a task whose handler is not this one, so without it the
        // fittings would take their host for ended.
        write_u32(record_of(self) + GameTaskRecord::handler, translated::level_objects::KindHandlers::large);
        write_u32(record_of(self) + GameTaskRecord::data, D);
        write_u32(record_of(self) + GameTaskRecord::object, D);
        // Cleared first, so that fields a test does not set read as zero and not as leftovers.
        for (std::uint32_t a = 0; a < P::kind55_record_size; a += 4) write_u32(placement + a, 0);
        // Three different sizes, so a scale taken from the wrong axis shows up in the comparisons.
        write_float(placement + P::kind55_size, 2.0f);
        write_float(placement + P::kind55_size + 4, 3.0f);
        write_float(placement + P::kind55_size + 8, 5.0f);
        // Sixteen different bytes, 0x10 to 0x1F, so a shifted or swapped copy into the intake's
        // settings would not match.
        for (std::uint32_t c = 0; c < 16; ++c) write_u8(placement + P::kind55_children + c, 0x10 + c);
        for (std::uint32_t i = 0; i < 5; ++i) {
            // Each name word is an offset from the placement: for i = 2 it is 0x110, and "e2" is
            // written at placement + 0x110. Eight bytes a name leave room for the terminator.
            write_u32(placement + P::kind55_fitting_names + 4 * i, 0x100 + 8 * i);
            write_cstring(placement + 0x100 + 8 * i, "e" + std::to_string(i));
        }
        write_cstring(C::intake_part_name, "ntk");
        // The number put into the format counts from one, so section 0 asks for "cv1".
        write_cstring(C::cover_name_format, "cv%d");
        // The routines read these factors from the game image, so they must be planted before a
        // set-up call. The two first steps differ, which lets a test tell which one a child was
        // given.
        translated::testing::plant(rdram, {float_datum(C::fitting_step, 0.125f, "the fittings' first step"),
                                           float_datum(C::section_step, 0.375f, "the sections' first step"),
                                           float_datum(C::marker_size, marker_size, "half the object's scale"),
                                           float_datum(C::cutscene_marker_size, cutscene_size, "the cutscene's own size"),
                                           float_datum(C::cover_scale, cover_scale, "a quarter of the placed scales"),
                                           float_datum(C::marker_drop, drop, "lowered by twice its size"),
                                           float_datum(C::cover_rise, rise, "raised by four times its scale")});
        // The ordinary case is the default; the cutscene test sets the flag itself.
        write_u8(game_cutscene_active, 0);
    }
    void TearDown() override {
        // Done before the base fixture is torn down, as it still calls a game routine. Zero means
        // the test never called `plant_entries`.
        if (level_file != 0) call_v0(func_8000227C, {level_file});
        Kind55Test::TearDown();
    }

    void add_child(const char* name, std::uint32_t vram, std::uint32_t size, std::vector<Created>& out,
                   const char* isolated = nullptr) {
        translated::testing::StandInSpec spec{
            name, vram, translated::section_main, 0, {}, {1}, {},
            [this, size, &out](std::uint8_t*, translated::testing::StandInRegisters& regs) {
                const std::uint32_t task = static_cast<std::uint32_t>(regs.a(0));
                const std::uint32_t message = static_cast<std::uint32_t>(regs.a(1));
                const std::uint32_t handle = read_u16(task + GameTaskRecord::own);
                if (message == 1) {
                    Created c{handle, {}, {}};
                    const std::uint32_t r = static_cast<std::uint32_t>(regs.record(2, size));
                    // Whole words only; a halfword left at the end is taken by the next line.
                    for (std::uint32_t o = 0; o + 4 <= size; o += 4) c.words.push_back(read_u32(r + o));
                    // For a record two bytes longer than a multiple of four, the last halfword
                    // goes in the upper half of its word, where `half` looks for it.
                    c.words.push_back(read_u16(r + (size & ~3u)) << 16);
                    // The vector's identity tells the child's kind: only a cover's record has a
                    // name pointer at this offset. The string is copied now along with the record.
                    if (&out == &covers) c.cover_name = read_cstring(read_u32(r + V::model_name));
                    out.push_back(c);
                } else if (message == 3) {
                    // Keyed by handle, so a second step would replace the first. `steps.at` in the
                    // tests throws for a child that was never stepped.
                    steps[handle] = read_float(static_cast<std::uint32_t>(regs.a(2)));
                }
            }};
        if (isolated != nullptr) {
            stand_ins.add_in_place_of_landed(std::move(spec), isolated);
        } else {
            stand_ins.add(std::move(spec));
        }
    }

    // The five named entries, those of `missing` left out.
    std::vector<std::uint32_t> plant_entries(int missing = -1) {
        // Returns the five entry addresses in name order, with 0 for the one left out. It sets
        // `level_file` for TearDown to release, so a test calls it once.
        translated::testing::LevelPlan plan;
        for (int i = 0; i < 5; ++i) {
            if (i != missing) plan.entries.push_back(translated::testing::named_object("e" + std::to_string(i)));
        }
        // The size is worked out from the plan first, because the block must be allocated before
        // the level can be written into it.
        const std::uint32_t size = translated::testing::mission_level_size(plan);
        level_file = call_v0(func_800020C0, {size, 0});
        const auto planted = translated::testing::write_mission_level(rdram, level_file, plan);
        std::vector<std::uint32_t> out;
        for (int i = 0; i < 5; ++i) out.push_back(planted.named.contains("e" + std::to_string(i)) ? planted.named.at("e" + std::to_string(i)) : 0);
        return out;
    }

    // Takes a byte offset into the record, which must be a multiple of four.
    static float word_float(const Created& c, std::uint32_t o) { return std::bit_cast<float>(c.words[o / 4]); }
    // Words are big-endian, so an offset divisible by four is the upper half. Offset 0x2E, for
    // example, is the lower half of word 11.
    static std::uint32_t half(const Created& c, std::uint32_t o) {
        return (o % 4 == 0 ? c.words[o / 4] >> 16 : c.words[o / 4]) & 0xFFFF;
    }
    static Vector3f vec(const Created& c, std::uint32_t o) {
        return {word_float(c, o), word_float(c, o + 4), word_float(c, o + 8)};
    }

    // The owner only answers: nothing here sends it a message that matters.
    static void owner_handler(std::uint8_t*, RegisterContext* ctx) { ctx->r[mips::v0] = 1; }

    void fittings_set_up() { call_v0(func_80071D0C, {D}); }
    // The fittings made: every task in the hittable list but its head.
    std::size_t fittings_made() const { return tasks_along(read_u16(ObjectListHeads::at(14))).size() - 1; }
    // `a0` is the object's block and `a1` the model used in a cutscene.
    void sections_set_up(std::uint32_t a0, std::uint32_t a1) { call_v0(func_80071FC0, {a0, a1}); }

    translated::testing::StandIns stand_ins;
    std::unique_ptr<translated::testing::CodeBinder> binder;
    std::uint32_t self = 0, level_file = 0;
    std::vector<Created> intakes, markers, covers;
    std::map<std::uint32_t, float> steps;
};

// The prefixes: three letters and anything after; two do not match.
TEST_F(Kind55Children, EveryPartWithAFittingPrefixGetsItsTypeAndEntry) {
    // Entries come first, since the fittings' names are looked up in the level file.
    const auto e = plant_entries();
    // "tp" and "sd" are prefixes cut short and must not match; "ntk" is the intake's part and must
    // not count as a fitting.
    set_groups({{"tpt1", 1}, {"tp", 1}, {"sdhX", 1}, {"btg", 1}, {"xyz", 1}, {"btm22", 1}, {"spt0", 1}, {"tptA", 1},
                {"ntk", 1}, {"sd", 1}});
    put(D + B::velocity, {7, 8, 9});
    fittings_set_up();
    struct Want {
        std::uint32_t group, type, entry;
    };
    // Types do not follow the order of the names: "sdh" takes the second name but has type 2, and
    // "btg" takes the third but has type 1. Both "tpt" parts share type 0 and the first entry.
    const Want want[] = {{0, 0, e[0]}, {2, 2, e[1]}, {3, 1, e[2]}, {5, 4, e[3]}, {6, 3, e[4]}, {7, 0, e[0]}};
    ASSERT_EQ(read_u16(D + B::fitting_count), std::size(want));
    ASSERT_EQ(fittings_made(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        // Handles are packed in the order of the parts, without gaps for those that did not match.
        const std::uint32_t h = read_u16(D + B::fittings + 2 * i);
        const std::uint32_t f = block(h);
        EXPECT_EQ(read_u32(f + FittingBlock::entry), want[i].entry);
        EXPECT_EQ(read_u16(f + FittingBlock::type), want[i].type);
        EXPECT_EQ(read_u16(f + FittingBlock::host), self);
        // The 2.0 is the first of the placed sizes, turned from model units by the fitting's own
        // unit and extent.
        EXPECT_EQ(read_float(f + FittingBlock::scale), 2.0f * FittingValues::unit / FittingValues::extent);
        EXPECT_EQ(get(f + FittingBlock::position), group_point(want[i].group, 0).cast<float>());
        // `ride_host` copies the velocity word by word, so equality is exact once the fitting has
        // been stepped.
        EXPECT_EQ(get(f + FittingBlock::velocity), get(D + B::velocity)) << "the first step rode on the object";
        // One above the owner's priority, whatever that is.
        EXPECT_EQ(read_u8(record_of(h) + GameTaskRecord::priority), read_u8(record_of(self) + GameTaskRecord::priority) + 1u);
    }
    ASSERT_EQ(intakes.size(), 1u);
    EXPECT_EQ(read_u16(D + B::intake), intakes[0].handle);
}

// The intake does not depend on a fitting being found: the count stays 0 while the "ntk" part,
// second in the model, still gets its child.
TEST_F(Kind55Children, AModelWithoutFittingPartsStillGetsItsIntake) {
    plant_entries();
    set_groups({{"xyz", 1}, {"ntk", 1}});
    fittings_set_up();
    EXPECT_EQ(fittings_made(), 0u);
    EXPECT_EQ(read_u16(D + B::fitting_count), 0u);
    ASSERT_EQ(intakes.size(), 1u);
    const Created& in = intakes[0];
    EXPECT_EQ(read_u16(D + B::intake), in.handle);
    EXPECT_EQ(vec(in, I::frame), group_point(1, 0).cast<float>());
    EXPECT_EQ(word_float(in, I::scale), 2.0f);
    EXPECT_EQ(half(in, I::owner), self);
    // The sixteen bytes of the placement arrive as four unchanged words.
    for (std::uint32_t w = 0; w < 4; ++w) EXPECT_EQ(in.words[I::settings / 4 + w], read_u32(placement + P::kind55_children + 4 * w));
    // 0.125 is the fittings' first step, so the intake is stepped with them and not with the
    // sections' 0.375.
    EXPECT_EQ(steps.at(in.handle), 0.125f);
}

class Kind55MissingEntry : public Kind55Children, public ::testing::WithParamInterface<int> {};

// All five names must resolve before anything is made. With only "tpt" and "spt" parts in the
// model, a missing "e2" still stops everything, although no part here would use it.
TEST_P(Kind55MissingEntry, SuppressesEveryFittingAndTheIntake) {
    plant_entries(GetParam());
    set_groups({{"tpt1", 1}, {"spt", 1}, {"ntk", 1}});
    // Marked as no handle beforehand, so a handle stored by mistake would show.
    write_u16(D + B::intake, 0xFFFF);
    fittings_set_up();
    EXPECT_EQ(fittings_made(), 0u);
    EXPECT_TRUE(intakes.empty());
    EXPECT_EQ(read_u16(D + B::intake), 0xFFFFu);
}
// The range is half-open: it leaves out entries 0 to 4 in turn.
INSTANTIATE_TEST_SUITE_P(Each, Kind55MissingEntry, ::testing::Range(0, 5));

// More matching parts than the block holds: 32 fittings, and the intake's
// handle and the saved frame behind the array are left whole.
TEST_F(Kind55Children, TheThirtyThirdFittingIsRefusedWithOneLine) {
    plant_entries();
    std::vector<std::string> names;
    // Three more than the 32 that fit, so the test also covers what happens after the first
    // refusal.
    for (int i = 0; i < 35; ++i) names.push_back("btg" + std::to_string(i));
    // Placed behind the refused parts, so the intake is made only if a full array does not end the
    // work.
    names.push_back("ntk");
    std::vector<PartGroup> groups;
    // A second loop, because `names` must be complete before pointers into it are taken: growing
    // the vector moves the strings, and short ones hold their characters inside the object.
    for (const auto& n : names) groups.push_back({n.c_str(), 1});
    set_groups(groups);
    // A marker value behind the array; a handle written too far would change it.
    write_u32(D + B::saved_frame, 0x12345678u);
    testing::internal::CaptureStdout();
    fittings_set_up();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(fittings_made(), 32u);
    EXPECT_EQ(read_u16(D + B::fitting_count), 32u);
    ASSERT_EQ(intakes.size(), 1u);
    EXPECT_EQ(read_u16(D + B::intake), intakes[0].handle);
    EXPECT_EQ(read_u32(D + B::saved_frame), 0x12345678u);
    // Three parts are refused but one line is printed, not one for each.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("[aesk] func_80071D0C"), std::string::npos) << out;
}

// The sections on a turned object: each marker as its part gives it with the
// up axis negated; the offsets from the lowered positions in the object's
// axes; the covers from the lowered marker, raised.
TEST_F(Kind55Children, SectionsKeepTheirLoweredOffsetsInTheObjectsFrame) {
    set_groups({{"01", 1}, {"02", 1}, {"03", 1}, {"04", 1}});
    // Forward is turned 45 degrees about the vertical, so an offset left in world axes would
    // differ from the expected one.
    const Eigen::Vector3f f = Eigen::Vector3f(1, 0, 1).normalized(), u = Eigen::Vector3f(0, 1, 0);
    set_frame({3, -4, 7}, f, u);
    sections_set_up(D, 0);
    ASSERT_EQ(markers.size(), 4u);
    ASSERT_EQ(covers.size(), 4u);
    Eigen::Matrix3f R;
    // The columns are the object's axes in the world: right as up cross forward, then up, then
    // forward. The inverse therefore takes a world vector into the object's frame.
    R.col(0) = u.cross(f);
    R.col(1) = u;
    R.col(2) = f;
    for (std::uint32_t j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        const Created& m = markers[j];
        const Vector3f part = group_point(j, 0).cast<float>();
        // The marker's record must hold the part's own point, although the section's offset and
        // the cover use the lowered one.
        EXPECT_EQ(vec(m, M::position), part) << "created before the lowering";
        EXPECT_EQ(vec(m, M::up), Vector3f(0, -1, 0));
        // 0.5 * 2 = 1 on all three axes: the marker follows the first placed size alone, while the
        // cover below uses all three.
        EXPECT_EQ(vec(m, M::sizes), Vector3f::Constant(marker_size * 2.0f));
        EXPECT_EQ(half(m, M::owner), self);
        EXPECT_EQ(half(m, M::section), j);
        EXPECT_EQ(read_u16(D + B::markers + 2 * j), m.handle);
        // No marker has fallen yet, so the slot holds 0xFFFF for no handle.
        EXPECT_EQ(read_u16(D + B::fallen_markers + 2 * j), 0xFFFFu);
        EXPECT_EQ(steps.at(m.handle), 0.375f);
        // The drop is twice the marker's size, 2 * 0.5 * 2 = 2 units down the world's Y axis,
        // taken before the change into the object's frame.
        const Vector3f lowered = part - Vector3f(0, drop * marker_size * 2.0f, 0);
        const Vector3f want = R.inverse() * (lowered - Vector3f(3, -4, 7));
        // Compared with a tolerance, since the 45-degree axes contain a rounded square root.
        EXPECT_TRUE(get(D + B::section_offset(j)).isApprox(want, 1e-5f)) << get(D + B::section_offset(j)).transpose();
        EXPECT_NE(read_u16(D + B::section_tasks + 2 * j), 0xFFFFu);
        const Created& c = covers[j];
        // Gives 0.5, 0.75 and 1.25, a quarter of each placed size.
        const Vector3f scales(cover_scale * 2.0f, cover_scale * 3.0f, cover_scale * 5.0f);
        EXPECT_EQ(vec(c, V::scales), scales);
        // Raised by 4 * 0.75 = 3 from a point lowered by 2, so the cover ends one unit above its
        // part.
        EXPECT_EQ(vec(c, V::pose), lowered + Vector3f(0, rise * scales.y(), 0));
        // A pose is position, forward and up, three floats each, so up begins at byte 24.
        EXPECT_EQ(vec(c, V::pose + 24), Vector3f(0, -1, 0));
        EXPECT_EQ(half(c, V::owner), self);
        EXPECT_EQ(c.cover_name, "cv" + std::to_string(j + 1));
        EXPECT_EQ(read_u16(D + B::covers + 2 * j), c.handle);
        EXPECT_EQ(read_u16(D + B::falling_sections + 2 * j), 0xFFFFu);
        EXPECT_EQ(steps.at(c.handle), 0.375f);
    }
}

// The cutscene's markers: a0 is not read, no block is written, and the
// markers name the model and no owner.
TEST_F(Kind55Children, InACutsceneOnlyTheMarkersAreMadeOnTheGivenModel) {
    set_groups({{"01", 1}, {"02", 1}, {"03", 1}, {"04", 1}});
    write_u8(game_cutscene_active, 1);
    // A copy of the whole block, to prove at the end that the cutscene path leaves it alone.
    std::vector<std::uint32_t> before;
    for (std::uint32_t a = 0; a < B::size; a += 4) before.push_back(read_u32(D + a));
    // With the block's own instance cleared, the right model can only have come from the second
    // argument. The copy is changed to match, so this write does not count as a difference.
    write_u32(D + B::instance, 0);
    before[B::instance / 4] = 0;
    // The first argument is no usable address, so a routine that read the block through it would
    // not get through.
    sections_set_up(0xDEADBEEFu, model_instance);
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_TRUE(covers.empty());
    for (std::uint32_t j = 0; j < 4; ++j) {
        const Created& m = markers[j];
        EXPECT_EQ(vec(m, M::position), group_point(j, 0).cast<float>());
        // The size is the cutscene's 3.0 as it stands, not multiplied by a placed size.
        EXPECT_EQ(vec(m, M::sizes), Vector3f::Constant(cutscene_size));
        EXPECT_EQ(half(m, M::owner), 0xFFFFu);
        EXPECT_EQ(m.words[M::model / 4], model_instance);
        // A fixed priority, as there is no owner to derive one from.
        EXPECT_EQ(read_u8(record_of(m.handle) + GameTaskRecord::priority), C::cutscene_priority);
    }
    // Goes over every word, so a marker handle stored in the block would be caught along with its
    // offset.
    for (std::uint32_t a = 0; a < B::size; a += 4) EXPECT_EQ(read_u32(D + a), before[a / 4]) << std::hex << a;
}

}  // namespace
