// The emblem model's pieces over the asset writer's fixture model "abc"
// loaded on the game thread: one instance or three, the named part's mesh
// prepared for the shading texture, and the emblems over the empty profile
// slots: which slots get one, the spin's growth per call, the place.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/block_pool.h"
#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "aesk_testing/translated/view_game_data.h"
#include "assets/assets_shine.h"
#include "assets/tests/assets_fixture.h"
#include "collision/collision.h"
#include "main_menu/main_menu.h"
#include "main_menu/tests/float_distance.h"
#include "math/math.h"
#include "records/collision.h"
#include "records/display_list.h"
#include "records/frame_lists.h"
#include "records/frontend.h"
#include "records/main_menu.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_text.h"
#include "records/model_mesh.h"
#include "records/render_state.h"

namespace {

using namespace translated::records;
using E = EmblemModel;
using F = FrontendSlot;
using K = ModelPieceData;

// A pattern planted where the code may store a pointer. Finding it again proves that the word was
// not written, which a 0 could not, since 0 is itself a value the code stores.
constexpr std::uint32_t untouched = 0x5EED0001u;
constexpr std::uint16_t shading = 7;

// Planted constants, distinct so that one read at the wrong address shows.
struct Constants {
    // slot_scale feeds the emblem's size, while the offsets and scales below turn a slot's screen
    // position into a place in the view.
    float visible = 0.05f, quarter = 90.0f, slot_scale = 0.5f, smallest = 0.01f;
    float x_offset = 3.0f, x_scale = 0.125f, y_offset = -5.0f, y_scale = -0.0625f, y_shift = 0.75f;
    float per_depth = 7.5f, step = 1.25f, centre = 45.0f, correction = 2.5f;
    // This one is a double, unlike the rest. The spin test therefore divides by it in double
    // precision and only then goes back to float, or the exact comparison would miss by a
    // rounding.
    double span = 45.0;
};
constexpr Constants k{};

// The ease curve as planted: 2t² up to the knee, then 1 − 2(1 − t)².
float ease(float t) {
    // The input is clamped to 0..1 first. On the lower half 0.25 gives 0.125, on the upper 0.75
    // gives 0.875, and both halves meet at 0.5.
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    return t <= 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
}

// SetUp plants names, constants and marker words; the models themselves are loaded later, from
// inside run(), by load_emblem(). Tests for the background, the outcome emblem and the wheel build
// on the same plants.
class EmblemTest : public assets_test::AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        using translated::testing::float_datum;
        using translated::testing::plant_name;
        plant_name(rdram, E::asset, "ships/abc");
        plant_name(rdram, E::model, "abc");
        plant_name(rdram, E::part_name, "hull");
        write_u16(frontend_shading_texture, shading);
        // The instances and the part start from the pattern, so a test can tell an entry that was
        // stored, even as 0, from one that was passed over.
        for (std::uint32_t i = 0; i < E::count; ++i) write_u32(E::instance(i), untouched);
        write_u32(E::part, untouched);
        translated::testing::plant_trig_game_data(rdram);
        std::vector<translated::testing::GameDatum> d = {
            float_datum(K::slots_visible, k.visible, "emblems show above this visibility"),
            float_datum(K::quarter_turn, k.quarter, "a quarter turn in degrees"),
            float_datum(K::slot_scale, k.slot_scale, "a scale no other constant gives"),
            float_datum(K::smallest, k.smallest, "smaller emblems are not drawn"),
            float_datum(K::x_offset, k.x_offset, "distinct"), float_datum(K::x_scale, k.x_scale, "distinct"),
            float_datum(K::y_offset, k.y_offset, "distinct"), float_datum(K::y_scale, k.y_scale, "distinct"),
            float_datum(K::y_shift, k.y_shift, "distinct"), float_datum(K::spin_per_depth, k.per_depth, "distinct"),
            float_datum(K::spin_step, k.step, "distinct"), float_datum(K::spin_centre, k.centre, "half the period"),
            translated::testing::double_datum(K::spin_span, k.span, "half the period"),
            float_datum(K::spin_correction, k.correction, "distinct"),
            float_datum(PathData::ease_clamp, 1.0f, "the ease runs over 0..1"),
            float_datum(PathData::ease_knee, 0.5f, "the ease turns at its middle"),
            float_datum(PathData::ease_end, 1.0f, "the ease ends at 1"),
        };
        // Each rotation routine reads its own copy of the two constants, so all the copies in the
        // table have to be planted.
        for (const auto& r : apply_rotation_constants) {
            d.push_back(float_datum(r.degrees_to_radians, static_cast<float>(M_PI / 180), "rotations take degrees"));
            d.push_back(float_datum(r.diagonal_one, 1.0f, "the rotation's one on its axis"));
        }
        translated::testing::plant(rdram, d);
    }
    // start() has to come before the call. A nonzero first argument asks for three instances
    // instead of one, and a nonzero second one for the named part's mesh to be prepared.
    void load_emblem(std::uint32_t three, std::uint32_t prepare) {
        start();
        call_v0(ovl1_func_800B01E8, {three, prepare});
    }
    // The flags of the model's mesh named "hull", which every instance shares.
    std::uint32_t hull_flags(std::uint32_t instance) {
        write_cstring(text + 0x200, "hull");
        // The name is written to guest memory first because the lookup takes an address. The entry
        // it returns leads to the mesh, and the mesh to the flags.
        const std::uint32_t entry = call_v0(func_80050D5C, {instance, text + 0x200});
        EXPECT_NE(entry, 0u);
        return read_u32(read_u32(entry + MeshNameEntry::mesh) + ModelMesh::flags);
    }
    // The slots differ in place and depth, so one read in place of another shows: slot 0 is at
    // (-40, 12) with depth 0.8, slot 1 at (20, 5) with 0.9, slot 2 at (80, -2) with 1.0.
    void slot(std::uint32_t i, std::uint8_t empty, float t, float spin) {
        const std::uint32_t s = F::at(i);
        // The coordinates are signed 16-bit values stored as raw halfwords: -40 is written as
        // 0xFFD8.
        write_u16(s + F::x, static_cast<std::uint16_t>(-40 + 60 * static_cast<int>(i)));
        write_u16(s + F::y, static_cast<std::uint16_t>(12 - 7 * static_cast<int>(i)));
        write_float(s + F::depth, 0.8f + 0.1f * static_cast<float>(i));
        write_u8(s + F::empty_picture, empty);
        write_float(s + F::time, t);
        write_float(s + F::opacity, 0.9f);
        write_float(s + F::spin, spin);
    }
};

TEST_F(EmblemTest, WithAZeroFirstArgumentOnlyInstanceZeroIsMade) {
    run([&] {
        load_emblem(0, 0);
        const std::uint32_t one = read_u32(E::instance(0));
        ASSERT_NE(one, 0u);
        ASSERT_NE(one, untouched);
        EXPECT_EQ(read_u32(E::instance(1)), untouched);
        EXPECT_EQ(read_u32(E::instance(2)), untouched);
        EXPECT_EQ(hull_flags(one) & E::part_flags, E::part_flags);
        EXPECT_EQ(hull_flags(one) & E::shared_flags, 0u);
        // The call stores 0 over the planted pattern, so the part is reset even when no
        // preparation was asked for.
        EXPECT_EQ(read_u32(E::part), 0u) << "no part prepared";
    });
}

TEST_F(EmblemTest, ThreeInstancesAndThePreparedPartsMesh) {
    run([&] {
        load_emblem(1, 1);
        std::vector<std::uint32_t> got;
        for (std::uint32_t i = 0; i < E::count; ++i) {
            got.push_back(read_u32(E::instance(i)));
            // The instances are separate objects over one model, so flags set on the model's
            // meshes are seen through each of them.
            EXPECT_EQ(read_u32(got.back() + ModelInstance::model), read_u32(got[0] + ModelInstance::model));
        }
        // The model's flags, less the bit the prepared part's mesh clears.
        const std::uint32_t wanted = (E::part_flags | E::shared_flags) & ~E::mesh_cleared;
        // The bit that preparing the part clears is masked out, since the hull is that very part
        // and would otherwise lack one of the model's flags.
        EXPECT_EQ(hull_flags(got[0]) & wanted, wanted);
        EXPECT_NE(got[0], got[1]);
        EXPECT_NE(got[1], got[2]);
        const std::uint32_t part = read_u32(E::part);
        ASSERT_NE(part, 0u);
        EXPECT_EQ(read_cstring(part + MeshNameEntry::name), "hull");
        // Preparation both clears and sets bits, so each mask is checked on its own.
        const std::uint32_t flags = read_u32(read_u32(part + MeshNameEntry::mesh) + ModelMesh::flags);
        EXPECT_EQ(flags & E::mesh_cleared, 0u);
        EXPECT_EQ(flags & E::mesh_set, E::mesh_set);
    });
}

TEST_F(EmblemTest, OnlyEmptySlotsWithAFadeGetAnEmblemAndTheSpinGrowsPerCall) {
    run([&] {
        load_emblem(1, 0);
        // Slot 0 alone meets both conditions. Slot 1 fails because it shows a picture, and slot 2
        // because its time of 0 eases to a scale below the smallest one drawn.
        slot(0, 1, 1.0f, 10.0f);  // empty, shown
        slot(1, 0, 1.0f, 20.0f);  // showing a picture
        slot(2, 1, 0.0f, 30.0f);  // empty, faded out: scale 0
        const float v = 0.75f;
        float spin = 10.0f;
        for (int call = 0; call < 3; ++call) {
            SCOPED_TRACE("call " + std::to_string(call));
            // The chain is emptied before each call, so that the node found at its head was put
            // there by this call and its next pointer must be 0.
            write_u32(FrontendScene::emblem_chain, 0);
            call_v0(ovl1_func_800B0AAC, {0, std::bit_cast<std::uint32_t>(v), 0xDEADBEEFu});
            const std::uint32_t node = read_u32(E::instance(0)) + ModelInstance::parts;
            EXPECT_EQ(read_u32(FrontendScene::emblem_chain), node);
            EXPECT_EQ(read_u32(node + ModelNode::next), 0u) << "slots 1 and 2 get none";
            // The Part's spin: the step by depth, then the eased correction.
            const float depth = 0.8f;
            // The first call gives 10 + 0.8 * 7.5 + 1.25 = 17.25. The expected value repeats the
            // single-precision steps in order, because the comparison below is exact.
            const float a = spin + depth * k.per_depth + k.step;
            const float q = a / k.quarter;
            // The part after the point of q, times 90, is the angle within its quarter turn; less
            // 45 it is the distance from the quarter's middle: 17.25 - 45 = -27.75.
            const float r = (q - static_cast<float>(static_cast<std::int32_t>(q))) * k.quarter - k.centre;
            // The correction is strongest at the ends of a quarter and fades to nothing at its
            // middle. Here 27.75 / 45 is about 0.617, which eases to about 0.706, so the new spin
            // is about 17.25 + 1.77 = 19.02. The next call starts from that.
            spin = a + k.correction * ease(static_cast<float>(static_cast<double>(std::fabs(r)) / k.span));
            EXPECT_EQ(read_float(F::at(0) + F::spin), spin);
            EXPECT_EQ(read_float(F::at(1) + F::spin), 20.0f);
            EXPECT_EQ(read_float(F::at(2) + F::spin), 30.0f);
            // After the rotations the translation row is the place alone.
            const std::uint32_t m = read_u32(E::instance(0)) + ModelInstance::parts + ModelNode::matrix;
            // For slot 0 the x is (3 - 40) * 0.125 = -4.625 and the y is (-5 + 12) * -0.0625 -
            // 0.75 = -1.1875.
            EXPECT_EQ(read_float(m + mtx43::translation(0)), (k.x_offset + -40.0f) * k.x_scale);
            EXPECT_EQ(read_float(m + mtx43::translation(1)), (k.y_offset + 12.0f) * k.y_scale - k.y_shift);
            EXPECT_EQ(read_float(m + mtx43::translation(2)), 15.0f);
        }
        // At or below the visibility nothing is placed.
        write_u32(FrontendScene::emblem_chain, 0);
        // The visibility equals the threshold exactly, so this pins the comparison as a strict
        // one. The spin must not grow in such a call either.
        call_v0(ovl1_func_800B0AAC, {0, std::bit_cast<std::uint32_t>(k.visible), 0});
        EXPECT_EQ(read_u32(FrontendScene::emblem_chain), 0u);
        EXPECT_EQ(read_float(F::at(0) + F::spin), spin);
    });
}


// The background model over the writer's model "parts", whose parts are
// named "0".."4" as the part format names them.
class BackgroundTest : public EmblemTest {
protected:
    // The parts model is added to the base's files, so the emblem model stays loadable in the same
    // test.
    std::vector<system_test::FixtureFile> files() override {
        auto f = EmblemTest::files();
        f.push_back({"ships/parts.txf", assets_test::fixture_file("parts.txf")});
        f.push_back({"ships/parts.mdf", assets_test::fixture_file("parts.mdf")});
        return f;
    }
    void SetUp() override {
        EmblemTest::SetUp();
        // Part names are made from a number with the planted "%d" format, so the data the
        // formatting routine reads has to be in place as well.
        sdk_test::plant_format_image(rdram);
        translated::testing::plant_name(rdram, FrontendScene::part_name_format, "%d");
        using translated::testing::float_datum;
        // The values differ where two constants meet in one formula, and the matrix tests repeat
        // them as literals: 7, 10, 11 and 5 are k60C, k610, k614 and k618.
        translated::testing::plant(
            rdram, {float_datum(K::second_visible, 0.5f, "the background shows above half"),
                    float_datum(K::second_x, 2.0f, "distinct"), float_datum(K::second_y, 3.0f, "distinct"),
                    float_datum(K::k60C, 7.0f, "distinct"), float_datum(K::k610, 10.0f, "distinct"),
                    float_datum(K::k614, 11.0f, "distinct"), float_datum(K::k618, 5.0f, "distinct"),
                    float_datum(K::first_visible, 0.25f, "the first model shows above a quarter"),
                    float_datum(K::first_scale, 1.5f, "distinct"), float_datum(K::k624, 0.5f, "the ease's fold"),
                    float_datum(K::k628, 1.0f, "distinct"), float_datum(K::k62C, 4.0f, "distinct"),
                    float_datum(K::k630, 1.25f, "distinct"), float_datum(K::k634, 6.0f, "distinct"),
                    float_datum(K::k638, 9.0f, "distinct"), float_datum(K::k63C, 12.0f, "distinct"),
                    float_datum(K::k640, 13.0f, "distinct"), float_datum(K::k644, 30.0f, "distinct")});
    }
    // This stands in for the background's own loading: it stores an instance as the second model
    // directly and then readies the view. It has to run inside run(), before any call that draws
    // or looks up a part.
    void make_second() {
        start();
        load("ships/parts");
        write_cstring(text + 0x100, "parts");
        const std::uint32_t instance = call_v0(func_8004E714, {text + 0x100});
        ASSERT_NE(instance, 0u);
        write_u32(MainMenuModels::second, instance);
        // The screen time drives the model's sway; the matrix test uses the same 3.0 as its T.
        write_float(FrontendScene::screen_time, 3.0f);
        // What a drawing of the view needs: a frame's blocks and matrices
        // and the screen, the view as the scene's set-up leaves it.
        translated::testing::plant_view_frame(rdram, &ctx, pool, matrices);
        const std::uint32_t v = FrontendScene::view;
        // The chain's head starts at 0, so a test sees just the nodes its own call leaves there.
        write_u32(v + view_record::root, 0);
        write_u32(v + view_record::aspect_numerator, FrontendScene::view_width);
        write_u32(v + view_record::aspect_denominator, FrontendScene::view_height);
        write_u32(v + view_record::centre_x, FrontendScene::view_centre_x);
        write_u32(v + view_record::centre_y, FrontendScene::view_centre_y);
        write_float(v + view_record::field_of_view, 40.0f);
        write_float(v + view_record::near_limit, 1.0f);
        write_float(v + view_record::far_limit, 100.0f);
        // A step of 16 bytes is one row of three floats and one float more, so the ones land on
        // the diagonal.
        for (int i = 0; i < 3; ++i) write_float(v + view_record::matrix + 16 * i, 1.0f);
    }
    static constexpr std::uint32_t pool = 0x80680000u;
    static constexpr std::uint32_t matrices = 0x80700000u;
    // The lookup gives the part's node, the same address that the chain links, so tests can
    // compare the two directly. The name has its own place in the text area, clear of those used
    // for the model and for the hull.
    std::uint32_t part(const char* name, std::uint32_t model = MainMenuModels::second) {
        write_cstring(text + 0x180, name);
        return call_v0(func_80050C98, {read_u32(model), text + 0x180, 0});
    }
    // The second background model at visibility v: the view's drawings.
    std::size_t draw_second(float v) {
        // The recorder traces this one call, and each entry of func_80011394 counts as one drawing
        // of the view.
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        call_v0(ovl1_func_800B033C, {FrontendScene::view, std::bit_cast<std::uint32_t>(v)});
        recorder.trace(false);
        return recorder.named({"func_80011394"}).size();
    }
};

TEST_F(BackgroundTest, AtItsThresholdTheViewIsDrawnOnceAndItsChainLeftEmpty) {
    run([&] {
        make_second();
        // At exactly 0.5 the first pass is still drawn; it is the second pass that needs a
        // visibility above the threshold.
        EXPECT_EQ(draw_second(0.5f), 1u);
        EXPECT_EQ(read_u32(FrontendScene::view + view_record::root), 0u);
    });
}

TEST_F(BackgroundTest, AboveItsThresholdTwoPassesAndTheSecondStaysOnTheChain) {
    run([&] {
        make_second();
        EXPECT_EQ(draw_second(0.75f), 2u);
        const std::uint32_t two = part("2"), three = part("3");
        ASSERT_NE(two, 0u);
        ASSERT_NE(three, 0u);
        // Pushing puts a node at the head, so part 3 followed by part 2 leaves 2 in front. The
        // back link is checked as well, since both directions have to agree.
        EXPECT_EQ(read_u32(FrontendScene::view + view_record::root), two) << "part 3 is pushed first";
        EXPECT_EQ(read_u32(two + ModelNode::next), three);
        EXPECT_EQ(read_u32(three + ModelNode::previous), two);
        EXPECT_EQ(read_u32(three + ModelNode::next), 0u) << "the first pass was drawn and cleared";
        // 48 bytes are the whole matrix, four rows of three floats, compared as bits, so both
        // parts must carry the same one.
        for (std::uint32_t i = 0; i < 48; i += 4)
            EXPECT_EQ(read_u32(two + ModelNode::matrix + i), read_u32(three + ModelNode::matrix + i)) << i;
    });
}


using main_menu_test::ulps;

TEST_F(BackgroundTest, ThePassesMatrixIsTheScaleThenBothRotationsThenThePlace) {
    run([&] {
        make_second();
        const float v = 0.75f, T = 3.0f;
        call_v0(ovl1_func_800B033C, {FrontendScene::view, std::bit_cast<std::uint32_t>(v)});
        // The game's own sine and cosine give the angles and the rotations'
        // entries; glm composes them in single precision.
        const auto game = [&](GeneratedFunction* fn, float x) {
            // The game's functions take a single float in f12 and return it in f0. Using them for
            // the expected values leaves the order of composition as the thing under test, not the
            // accuracy of the sine.
            mips::set_fpr_s(&ctx, 12, x);
            call(fn);
            return mips::fpr_s(&ctx, 0);
        };
        const float d2r = static_cast<float>(M_PI / 180);
        // The sine's argument is in radians and its result is scaled to degrees: 2 * sin(3 / 7) +
        // 10 is about 10.83 degrees, turned into radians last. The y angle, 5 * sin(3 / 11), is
        // about 1.35 degrees and has no fixed part.
        const float ax = (2.0f * game(func_8002B2E0, T / 7.0f) + 10.0f) * d2r;
        const float ay = 5.0f * game(func_8002B2E0, T / 11.0f) * d2r;
        const float sx = game(func_8002B2E0, ax), cx = game(func_80025000, ax);
        const float sy = game(func_8002B2E0, ay), cy = game(func_80025000, ay);
        // glm is column-major: G[column][row].
        glm::mat3 rx(1.0f), ry(1.0f), scale(1.0f);
        rx[1][1] = cx, rx[2][1] = -sx, rx[1][2] = sx, rx[2][2] = cx;
        ry[0][0] = cy, ry[2][0] = sy, ry[0][2] = -sy, ry[2][2] = cy;
        // The scale follows the visibility: at 0.75 it is 1.5, 2.25 and 1.5.
        scale[0][0] = 2.0f * v, scale[1][1] = 3.0f * v, scale[2][2] = 2.0f * v;
        // glm multiplies column vectors, so the rightmost factor acts first: the scale, the turn
        // about x, then the turn about y. In another order the off-diagonal entries would differ.
        const glm::mat3 g = ry * rx * scale;
        // The lift and the depth are kept as the bit patterns of floats, hence the casts.
        const glm::vec3 place(0.0f, std::bit_cast<float>(K::second_lift), std::bit_cast<float>(K::second_depth));
        for (const char* name : {"2", "3"}) {
            SCOPED_TRACE(name);
            const std::uint32_t m = part(name) + ModelNode::matrix;
            // The game stores row i, column j at 3 * i + j, while glm indexes the column first, so
            // the indices swap. Two units in the last place allow for a different order of
            // rounding; the translation is stored unchanged and must match exactly.
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j)
                    EXPECT_LE(ulps(read_float(m + 4 * (3 * i + j)), g[j][i]), 2.0f) << "row " << i << " column " << j;
                EXPECT_EQ(read_float(m + mtx43::translation(i)), place[i]) << "translation " << i;
            }
        }
    });
}


TEST_F(BackgroundTest, TheFirstModelsFivePartsGoOnTheChainWithOneMatrix) {
    run([&] {
        make_second();
        // The first model borrows the second's instance, as this test needs a model with five
        // parts but not a separate one.
        write_u32(MainMenuModels::first, read_u32(MainMenuModels::second));
        const std::uint32_t root = FrontendScene::view + view_record::root;
        call_v0(ovl1_func_800B05A8, {FrontendScene::view, std::bit_cast<std::uint32_t>(0.25f), 0, 0});
        EXPECT_EQ(read_u32(root), 0u) << "at its threshold nothing is placed";
        call_v0(ovl1_func_800B05A8, {FrontendScene::view, std::bit_cast<std::uint32_t>(0.75f),
                                     std::bit_cast<std::uint32_t>(2.0f), std::bit_cast<std::uint32_t>(0.8f)});
        // Part 4 is pushed first, so the chain runs from part 0 to part 4.
        std::uint32_t node = read_u32(root);
        const std::uint32_t zero = part("0", MainMenuModels::first);
        for (const char* name : {"0", "1", "2", "3", "4"}) {
            SCOPED_TRACE(name);
            // A fatal check, so that the walk stops at the first wrong node instead of following
            // its next pointer.
            ASSERT_EQ(node, part(name, MainMenuModels::first));
            for (std::uint32_t i = 0; i < 48; i += 4)
                EXPECT_EQ(read_u32(node + ModelNode::matrix + i), read_u32(zero + ModelNode::matrix + i)) << i;
            node = read_u32(node + ModelNode::next);
        }
        EXPECT_EQ(node, 0u);
        EXPECT_EQ(read_float(zero + ModelNode::matrix + mtx43::translation(1)), 0.5f);
        EXPECT_EQ(read_float(zero + ModelNode::matrix + mtx43::translation(2)), 15.0f);
    });
}

TEST_F(BackgroundTest, LoadingTheBackgroundMakesBothModelsAndMarksTheNamedPartsMaterial) {
    run([&] {
        using M = MainMenuModels;
        using translated::testing::plant_name;
        make_second();
        plant_name(rdram, M::first_asset, "ships/parts");
        plant_name(rdram, M::first_model, "parts");
        plant_name(rdram, M::second_asset, "ships/parts");
        plant_name(rdram, M::second_model, "parts");
        plant_name(rdram, M::second_part, "0");
        // make_second() has already stored an instance, so both words are overwritten with the
        // pattern to show that the call fills them itself.
        write_u32(M::first, untouched);
        write_u32(M::second, untouched);
        call_v0(ovl1_func_800BB914, {});
        const std::uint32_t first = read_u32(M::first), second = read_u32(M::second);
        ASSERT_NE(first, untouched);
        ASSERT_NE(second, untouched);
        // Both names were planted with the same model, so nothing but separate instances can make
        // these two differ.
        EXPECT_NE(first, second) << "each model its own instance";
        // The flag is not on the part's own mesh record but on the one it shares, one pointer
        // further on.
        const std::uint32_t entry = read_u32(part("0") + ModelNode::meshes);
        const std::uint32_t mesh = read_u32(entry + ModelMesh::shared);
        EXPECT_NE(read_u32(mesh + ModelMesh::flags) & M::part_material_flag, 0u);
        // Loading the background also makes the three emblem instances. It does so without
        // preparing the part, so E::part goes from the pattern to 0.
        for (std::uint32_t i = 0; i < E::count; ++i) EXPECT_NE(read_u32(E::instance(i)), untouched) << "emblem " << i;
        EXPECT_EQ(read_u32(E::part), 0u) << "no part prepared for the shading texture";
    });
}


// The outcome screen's emblem: instance 0 of the emblem model with its part
// prepared, the turning light, the matrix against glm over the game's sine.
TEST_F(EmblemTest, TheOutcomeEmblemTurnsItsLightAndItsMatrixIsTheScaleThenThreeRotations) {
    using translated::testing::float_datum;
    // These are planted by the test itself because the other emblem tests do not read them. The
    // formulas below repeat them as literals, so the two must change together.
    translated::testing::plant(
        rdram, {float_datum(K::outcome_visible, 0.2f, "distinct"), float_datum(K::light_period, 50.0f, "distinct"),
                float_datum(K::k650, 3.0f, "distinct"), float_datum(K::k654, 2.0f, "distinct"),
                float_datum(K::k658, 4.0f, "distinct"), float_datum(K::k65C, 5.0f, "distinct"),
                float_datum(K::point_radius, 1.5f, "distinct"), float_datum(K::point_depth, 0.5f, "distinct"),
                float_datum(K::point_offset, 0.25f, "distinct"), float_datum(K::k66C, 0.8f, "distinct"),
                float_datum(K::k670, 1.1f, "distinct"), float_datum(K::k674, 8.0f, "distinct"),
                float_datum(K::k678, 9.0f, "distinct"), float_datum(K::k67C, 6.0f, "distinct"),
                float_datum(K::k680, 1.5f, "distinct"), float_datum(K::k684, 10.0f, "distinct"),
                float_datum(K::k688, 11.0f, "distinct"), float_datum(K::k68C, 20.0f, "distinct")});
    run([&] {
        load_emblem(1, 1);
        const std::uint32_t view = FrontendScene::view;
        write_u32(view + view_record::root, 0);
        write_u32(view + view_record::lights, untouched);
        // At exactly 0.2 neither the chain nor the view's light pointer is touched, which is why
        // both were given known values first.
        call_v0(ovl1_func_800B07F8, {view, std::bit_cast<std::uint32_t>(0.2f), std::bit_cast<std::uint32_t>(7.0f)});
        EXPECT_EQ(read_u32(view + view_record::root), 0u) << "at its threshold nothing is placed";
        EXPECT_EQ(read_u32(view + view_record::lights), untouched);
        const float v = 0.6f, t = 7.0f;
        call_v0(ovl1_func_800B07F8, {view, std::bit_cast<std::uint32_t>(v), std::bit_cast<std::uint32_t>(t)});
        const std::uint32_t instance = read_u32(E::instance(0));
        EXPECT_EQ(read_u32(view + view_record::root), instance + ModelInstance::parts);
        EXPECT_EQ(read_u32(view + view_record::lights), FrontendLightSet::outcome);
        const auto game = [&](GeneratedFunction* fn, float x) {
            mips::set_fpr_s(&ctx, 12, x);
            call(fn);
            return mips::fpr_s(&ctx, 0);
        };
        // The light's direction: (sin, cos, 0) of t over the period, made unit.
        const float a = t / 50.0f;
        // With t = 7 the angle is 7 / 50 = 0.14 radians, so the light points to about (0.140,
        // 0.990, 0).
        const glm::vec3 turn = glm::normalize(glm::vec3(game(func_8002B2E0, a), game(func_80025000, a), 0.0f));
        // The direction is that of the second light in the set the view was just pointed at.
        const std::uint32_t light = FrontendLightSet::outcome + FrontendLightSet::second + SceneLight::world_direction;
        for (int i = 0; i < 3; ++i) EXPECT_LE(ulps(read_float(light + 4 * i), turn[i]), 2.0f) << "direction " << i;
        const float d2r = static_cast<float>(M_PI / 180);
        const auto sine = [&](float x) { return game(func_8002B2E0, x); };
        // The sum is in degrees and is converted once at the end: about 4.61 + 4 + 1.05 = 9.66
        // degrees. The y angle below comes to about 5.65 in the same way.
        const float ax = (sine(t / 8.0f) * 6.0f + 4.0f + 1.5f * sine(t / 9.0f)) * d2r;
        const float ay = (sine(t / 11.0f) * 3.0f + sine(t / 10.0f) * 6.0f) * d2r;
        // The turn about z follows the eased visibility, not the time. Where the ease is 0.68, as
        // ease() above gives for 0.6, the angle is 20 * 0.68 + 4 = 17.6 degrees.
        const float az = (20.0f * game(func_8005AD34, v) + 4.0f) * d2r;
        // The visibility scales the model evenly on all axes: 0.6 * 0.8 * 1.1 = 0.528.
        const float s = v * 0.8f * 1.1f;
        const auto rotation = [&](int axis, float angle) {
            const float sn = game(func_8002B2E0, angle), cs = game(func_80025000, angle);
            // p and q are the two axes after the given one, in cyclic order: 1 and 2 for x, 2 and
            // 0 for y, 0 and 1 for z. That order keeps the signs of the sines right for all three
            // with one formula.
            const int p = (axis + 1) % 3, q = (axis + 2) % 3;
            glm::mat3 r(1.0f);  // column-major: r[column][row]
            r[p][p] = cs, r[q][p] = -sn, r[p][q] = sn, r[q][q] = cs;
            return r;
        };
        // Read from the right: the scale, then the turns about x, y and z.
        const glm::mat3 g = rotation(2, az) * rotation(1, ay) * rotation(0, ax) * glm::mat3(s);
        const std::uint32_t m = instance + ModelInstance::parts + ModelNode::matrix;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_LE(ulps(read_float(m + 4 * (3 * i + j)), g[j][i]), 2.0f) << "row " << i << " column " << j;
        EXPECT_EQ(read_float(m + mtx43::translation(0)), 0.0f);
        EXPECT_EQ(read_float(m + mtx43::translation(1)), std::bit_cast<float>(K::outcome_y));
        EXPECT_EQ(read_float(m + mtx43::translation(2)), 15.0f);
    });
}

}  // namespace

namespace {

// The character wheel in the sub-states that show the second background
// model: node B is put on the chain and drawn with the view, the model's
// first pass is drawn, and its second pass stays on the chain behind node
// A. The wheel is a record of the frame's fields alone (no meshes), its
// characters one glyph of a planted font.
class WheelOverBackgroundTest : public BackgroundTest {
protected:
    static constexpr std::uint32_t wheel = 0x80790000u, codes = 0x80792000u;
    static constexpr std::uint32_t font = 0x80793000u, font_codes = 0x80793200u, advances = 0x80793300u;
    using C = CharacterWheel;
    void make_wheel() {
        // The record is cleared first, so fields not set below are 0 and its nodes have no meshes
        // or stale links.
        for (std::uint32_t b = 0; b < C::size; b += 4) write_u32(wheel + b, 0);
        using translated::testing::float_datum;
        // Scales and divisors of 1 leave the values they act on alone, and a turn of 29 for 29
        // characters makes one character one unit of angle.
        translated::testing::plant(
            rdram, {float_datum(C::turn, 29.0f, "a turn"), float_datum(C::wrap_add, 29.0f, "a turn"),
                    float_datum(C::shown_above, 0.0f, "shown"), float_datum(C::full, 1.0f, "fully shown"),
                    float_datum(C::draw_scale, 1.0f, "plain"), float_datum(C::time_divisor, 1.0f, "plain"),
                    float_datum(C::select_turn, 29.0f, "a turn"), float_datum(C::select_count, 29.0f, "characters"),
                    float_datum(C::divisor, 1.0f, "plain"), float_datum(C::width_divisor, 1.0f, "plain"),
                    float_datum(C::still_scale, 1.0f, "plain")});
        write_u32(MenuElementTable::at(C::font_group), font);
        for (std::uint32_t b = 0; b < MenuFontRecord::size; b += 4) write_u32(font + b, 0);
        write_u16(font + MenuFontRecord::glyph_count, 1);
        write_u32(font + MenuFontRecord::codes, font_codes);
        write_u32(font + MenuFontRecord::advances, advances);
        // The font has the single glyph 'A', so the loop below gives that letter to each place on
        // the wheel.
        write_u8(font_codes, 'A');
        write_u8(advances, 9);
        write_u32(C::codes, codes);
        for (std::uint32_t i = 0; i < C::characters; ++i) write_u8(codes + i, 'A');
        // With one unit to a character, 4.5 lies in the middle of character 4, the one marked as
        // selected on the next line.
        write_float(wheel + C::angle, 4.5f);
        write_u8(wheel + C::selected, 4);  // no change, so no click
    }
    // The chain from the view's root, as far as 8 nodes.
    std::vector<std::uint32_t> chain() {
        std::vector<std::uint32_t> out;
        // The limit of 8 ends the walk even if a faulty link makes the chain circular; the
        // expected chains have at most three nodes.
        for (std::uint32_t n = read_u32(FrontendScene::view + view_record::root); n != 0 && out.size() < 8;
             n = read_u32(n + ModelNode::next))
            out.push_back(n);
        return out;
    }
    // One frame at visibility v in the sub-state: the chain at each drawing
    // of the view.
    std::vector<std::vector<std::uint32_t>> frame(std::uint32_t sub_state, float v) {
        std::vector<std::vector<std::uint32_t>> drawn;
        translated::testing::CallRecorder recorder(rdram, ctx);
        // The chain is copied on entry to the drawing, because it is cleared between passes and
        // could not be read back after the frame.
        recorder.entered = [&](std::string_view name) {
            if (name == "func_80011394") drawn.push_back(chain());
        };
        recorder.trace(true);
        // The first four arguments go in registers and the rest on the stack, so these have to be
        // set before the call is made.
        set_stack_arg(0, std::bit_cast<std::uint32_t>(0.0f));  // dt
        set_stack_arg(1, 0);                                   // no input
        set_stack_arg(2, sub_state);
        set_stack_arg(3, 0);
        call_v0(ovl1_func_800B49E0, {FrontendScene::view, wheel, 0, std::bit_cast<std::uint32_t>(v)});
        recorder.trace(false);
        return drawn;
    }
};

TEST_F(WheelOverBackgroundTest, InSubStatesThirteenAndFourteenTheSecondModelIsDrawnBetweenNodesBAndA) {
    run([&] {
        make_second();
        make_wheel();
        const std::uint32_t a = wheel + C::node_a, b = wheel + C::node_b;
        const std::uint32_t two = part("2"), three = part("3"), zero = part("0"), one = part("1");
        for (std::uint32_t sub_state : {C::second_background_a, C::second_background_b}) {
            SCOPED_TRACE(sub_state);
            // The sub-state before left its nodes on the chain, so it is emptied for each round.
            write_u32(FrontendScene::view + view_record::root, 0);
            // 0.75 is above the second model's threshold of 0.5, so its second pass takes place as
            // well.
            const auto drawn = frame(sub_state, 0.75f);
            ASSERT_EQ(drawn.size(), 2u);
            EXPECT_EQ(drawn[0], (std::vector<std::uint32_t>{b})) << "node B drawn first, alone";
            EXPECT_EQ(drawn[1], (std::vector<std::uint32_t>{zero, one})) << "then the model's first pass";
            // Parts 2 and 3 stay from the second pass and A is pushed in front of them, so they
            // are left for a later drawing of the view. B is missing because its chain was drawn
            // and cleared first.
            EXPECT_EQ(chain(), (std::vector<std::uint32_t>{a, two, three})) << "A heads the list";
            EXPECT_EQ(read_u32(two + ModelNode::previous), a);
        }
        // Another sub-state draws nothing: B and then A on the chain.
        write_u32(FrontendScene::view + view_record::root, 0);
        // Without the second model nothing forces a drawing in mid-frame, so both of the wheel's
        // nodes stay on the chain, with A, pushed last, in front.
        EXPECT_TRUE(frame(7, 0.75f).empty());
        EXPECT_EQ(chain(), (std::vector<std::uint32_t>{a, b}));
    });
}

}  // namespace
