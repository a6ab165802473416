// The picture wipe over the real heap: two 8 x 4 pictures of distinct
// texels exchanged column by column (checked against ImageMagick's
// composites of the same raw pictures), the edge mesh as created (against
// Python's packing) and rebuilt for positions on both sides of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <set>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "main_menu/tests/edge_mesh_image.h"
#include "main_menu/tests/edge_rebuild_expected.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "records/main_menu.h"
#include "records/model_mesh.h"
#include "records/pictures.h"

namespace {

using namespace translated::records;
using main_menu_test::MainMenuTest;
using W = PictureWipe;
using E = WipeEdgeMesh;
using D = PictureDescriptor;

// Each texel array holds 8 x 4 = 32 sixteen-bit texels, 64 bytes. Width and height differ, so a
// routine that mixed up rows and columns would fail the comparisons.
constexpr std::uint32_t width = 8, height = 4;
// The pictures lie 0x10000 apart, and within each one the record and the two arrays start at the
// offsets below. Even the 2 x 20 picture planted later needs only 80 bytes an array, so nothing
// overlaps.
constexpr std::uint32_t picture_a = 0x80510000u, picture_b = 0x80520000u;
constexpr std::uint32_t image_record = 0x100, image_texels = 0x1000, second_texels = 0x2000;
// Planted as the edge's colour bytes. The rebuild test looks for 0x11 afterwards to show that only
// the alpha byte of a corner is rewritten.
constexpr std::uint8_t corner_colour[4] = {0x11, 0x22, 0x33, 0x44};

// Planted overlay constants, each a value no other one holds.
constexpr float speed = 0.5f, right_scale = 0.5f, right_offset = 0.25f, left_scale = 0.375f, row = 1.0f,
                coordinate_scale = 4096.0f, alpha_scale = 255.0f;

// Holds two planted pictures, a copy of their texels as first planted, and helpers that make a
// wipe, step it and compare the result. The tests share the fixed picture addresses, so one that
// runs a second wipe must plant the pictures again first.
class PictureWipeTest : public MainMenuTest {
protected:
    void SetUp() override {
        // The base fixture goes first, since everything below writes into the memory it provides.
        MainMenuTest::SetUp();
        using translated::testing::float_datum;
        translated::testing::plant(
            rdram, {float_datum(W::speed, speed, "half a column a unit of step"),
                    float_datum(E::right_scale, right_scale, "half the picture to the left"),
                    float_datum(E::right_offset, right_offset, "a quarter column more"),
                    float_datum(E::left_scale, left_scale, "a scale no other constant holds"),
                    float_datum(E::row_height, row, "one texel row"),
                    float_datum(E::coordinate_scale, coordinate_scale, "a full cell"),
                    float_datum(E::threshold, 2147483648.0f, "2^31 of the unsigned conversion"),
                    float_datum(E::alpha_scale, alpha_scale, "full alpha")});
        bind();
        for (std::uint32_t b = 0; b < 4; ++b) write_u8(E::colour + b, corner_colour[b]);
        plant_picture(picture_a, width, height, 0x1000);
        plant_picture(picture_b, width, height, 0x5000);
        // Taken after planting and before any wipe runs. The order is A's image array, A's second
        // array, B's image array, B's second array, and expect_exchanged indexes by it.
        original_ = {texels(picture_a, image_texels), texels(picture_a, second_texels), texels(picture_b, image_texels),
                     texels(picture_b, second_texels)};
    }

    // A widget of w x h texels, its image array numbered from `first`, its
    // second array from first + 0x2000.
    void plant_picture(std::uint32_t at, std::uint32_t w, std::uint32_t h, std::uint32_t first) {
        // The descriptor reaches the image array through a record that also carries the
        // dimensions, but points at the second array directly. Both paths must be planted, because
        // a wipe exchanges columns in both arrays.
        write_u32(at + D::sprite, at + image_record);
        write_u32(at + D::texture_ids, at + second_texels);
        write_u16(at + image_record + W::image_width, w);
        write_u16(at + image_record + W::image_height, h);
        write_u32(at + image_record + W::image_texels, at + image_texels);
        // With starts of 0x1000 and 0x5000 the four arrays hold 0x1000 to 0x101F, 0x3000 to
        // 0x301F, 0x5000 to 0x501F and 0x7000 to 0x701F. No value repeats, so a texel in the wrong
        // row, array or picture shows up.
        for (std::uint32_t i = 0; i < w * h; ++i) {
            write_u16(at + image_texels + 2 * i, first + i);
            write_u16(at + second_texels + 2 * i, first + 0x2000 + i);
        }
    }
    // Reads byte by byte in the big-endian order that composite asks ImageMagick for, so the two
    // results compare directly. The length is fixed at the 8 x 4 size and does not follow the
    // record's dimensions.
    std::vector<std::uint8_t> texels(std::uint32_t picture, std::uint32_t array) {
        std::vector<std::uint8_t> out(2 * width * height);
        for (std::uint32_t i = 0; i < out.size(); ++i) out[i] = read_u8(picture + array + i);
        return out;
    }

    // Allocates a wipe and fills its fields by hand instead of going through ovl1_func_800BBB74,
    // which draws the direction at random. The edge mesh is left as created, and each call returns
    // a new wipe.
    std::uint32_t make_wipe(std::uint32_t direction) {
        const std::uint32_t wipe = call_v0(ovl1_func_800BBB3C, {});
        EXPECT_NE(wipe, 0u);
        write_float(wipe + W::position, 0.0f);
        write_u32(wipe + W::shown, picture_a);
        write_u32(wipe + W::incoming, picture_b);
        write_u8(wipe + W::direction, direction);
        // Marks that no column has been exchanged yet, so the first column reached counts as new.
        write_u32(wipe + W::last_column, W::no_column);
        return wipe;
    }
    // One frame whose step moves the position by `columns`.
    std::uint32_t step(std::uint32_t wipe, float columns) {
        // The float travels as its bit pattern in an integer argument. Dividing by the planted
        // speed cancels the routine's own scaling: 1.5 columns are passed as 3.0 units, which 0.5
        // turns back into 1.5. The result is 1 once the wipe has finished, otherwise 0.
        return call_v0(ovl1_func_800B3150, {wipe, std::bit_cast<std::uint32_t>(columns / speed)});
    }

    // ImageMagick's composite of `under` with the columns [first, first +
    // count) of `over` placed on it, as raw big-endian 16-bit grey.
    std::vector<std::uint8_t> composite(const std::vector<std::uint8_t>& under, const std::vector<std::uint8_t>& over,
                                        std::uint32_t first, std::uint32_t count) {
        aesk_testing::TempFolder folder("wipe");
        const std::string u = (folder / "under.raw").string(), o = (folder / "over.raw").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before convert reads it. The same holds for the next line.
        std::ofstream(u, std::ios::binary).write(reinterpret_cast<const char*>(under.data()), static_cast<std::streamsize>(under.size()));
        std::ofstream(o, std::ios::binary).write(reinterpret_cast<const char*>(over.data()), static_cast<std::streamsize>(over.size()));
        const std::string size = "-size " + std::to_string(width) + "x" + std::to_string(height) + " -depth 16 -endian MSB ";
        std::string command = "convert " + size + "gray:" + u;
        // A count of 0 leaves `under` as it is. It has to skip the crop, because ImageMagick takes
        // a crop width of 0 as the full width and not as an empty strip.
        if (count > 0) {
            // For first 7 and count 1 the crop is 1x4+7+0. The +repage drops the offset the crop
            // remembers, so -geometry +7+0 alone decides where the strip lands. The parentheses
            // are escaped for the shell.
            command += " \\( " + size + "gray:" + o + " -crop " + std::to_string(count) + "x" + std::to_string(height) + "+" +
                       std::to_string(first) + "+0 +repage \\) -geometry +" + std::to_string(first) + "+0 -composite";
        }
        command += " -depth 16 -endian MSB gray:-";
        const std::string out = aesk_testing::checked_shell_output(command, under.size());
        return {out.begin(), out.end()};
    }
    // Both arrays of both pictures: A with B's former columns [first, first
    // + count), B with A's.
    void expect_exchanged(std::uint32_t first, std::uint32_t count) {
        // A count of 0 asserts that nothing has moved. The baseline is always original_, so the
        // columns given are all those exchanged since planting, not just those of the latest step.
        SCOPED_TRACE(testing::Message() << "columns " << first << " to " << first + count);
        // Checking B as well as A tells an exchange from a copy: a plain copy into A would pass
        // the first two comparisons and fail the last two.
        EXPECT_EQ(texels(picture_a, image_texels), composite(original_[0], original_[2], first, count));
        EXPECT_EQ(texels(picture_a, second_texels), composite(original_[1], original_[3], first, count));
        EXPECT_EQ(texels(picture_b, image_texels), composite(original_[2], original_[0], first, count));
        EXPECT_EQ(texels(picture_b, second_texels), composite(original_[3], original_[1], first, count));
    }

    // The four arrays as planted, in the order A image, A second, B image, B second.
    std::array<std::vector<std::uint8_t>, 4> original_;
};

// Going left to right the column is the truncated position less 2, so 1.5 gives none and 2.0 gives
// column 0.
TEST_F(PictureWipeTest, LeftToRightExchangesNothingBeforePositionTwoThenColumnZeroFirst) {
    const std::uint32_t wipe = make_wipe(0);
    EXPECT_EQ(step(wipe, 1.5f), 0u);
    expect_exchanged(0, 0);
    EXPECT_EQ(read_u32(wipe + W::last_column), W::no_column);
    EXPECT_EQ(step(wipe, 0.5f), 0u);  // truncated position 2
    expect_exchanged(0, 1);
    EXPECT_EQ(read_u32(wipe + W::last_column), 0u);
    // Position 2.25 still truncates to 2. Exchanging column 0 again would put the old texels back,
    // which is why the wipe remembers its last column.
    EXPECT_EQ(step(wipe, 0.25f), 0u);  // still column 0: nothing more moves
    expect_exchanged(0, 1);
}

// Right to left the column is 7 - (truncated position - 2): 1.75 gives none yet and 2.0 gives
// column 7.
TEST_F(PictureWipeTest, RightToLeftExchangesTheLastColumnFirstAtPositionTwo) {
    const std::uint32_t wipe = make_wipe(1);
    EXPECT_EQ(step(wipe, 1.75f), 0u);
    expect_exchanged(0, 0);
    EXPECT_EQ(step(wipe, 0.25f), 0u);
    expect_exchanged(width - 1, 1);
    EXPECT_EQ(read_u32(wipe + W::last_column), width - 1);
}

// The game steps at most one column a frame; a longer step must not leave
// the columns it passed showing the old picture.
TEST_F(PictureWipeTest, AStepOfOneAndAHalfColumnsExchangesEveryColumnPassed) {
    const std::uint32_t wipe = make_wipe(0);
    step(wipe, 2.0f);
    expect_exchanged(0, 1);
    step(wipe, 1.5f);  // 3.5: column 1
    expect_exchanged(0, 2);
    // Position 5.0 means column 3 while the last one exchanged was 1, so the step has to catch up
    // on column 2 too.
    step(wipe, 1.5f);  // 5.0: columns 2 and 3
    expect_exchanged(0, 4);
    EXPECT_EQ(read_u32(wipe + W::last_column), 3u);

    const std::uint32_t back = make_wipe(1);
    // The first wipe left columns 0 to 3 exchanged. Planting again restores the state that
    // original_ describes before the second wipe is checked.
    plant_picture(picture_a, width, height, 0x1000);
    plant_picture(picture_b, width, height, 0x5000);
    step(back, 2.0f);  // column 7
    // Position 5.5 truncates to 5, and 7 - (5 - 2) = 4. With column 7 already done, this step
    // covers 6, 5 and 4, leaving columns 4 to 7 exchanged.
    step(back, 3.5f);  // 5.5: columns 6, 5 and 4
    expect_exchanged(4, 4);
}

// A step of 20 columns lands far beyond the finish at position 10. The routine must stop at the
// picture's edge, exchange all eight columns once, and report the finish in the same call.
TEST_F(PictureWipeTest, AWholeWipeInOneStepExchangesEveryColumnAndFinishes) {
    for (std::uint32_t direction : {0u, 1u}) {
        SCOPED_TRACE(direction);
        plant_picture(picture_a, width, height, 0x1000);
        plant_picture(picture_b, width, height, 0x5000);
        const std::uint32_t wipe = make_wipe(direction);
        EXPECT_EQ(step(wipe, 20.0f), 1u);
        expect_exchanged(0, width);
    }
}

TEST_F(PictureWipeTest, AFullWipeAtOneColumnAFrameSwapsThePicturesInBothArrays) {
    for (std::uint32_t direction : {0u, 1u}) {
        SCOPED_TRACE(direction);
        plant_picture(picture_a, width, height, 0x1000);
        plant_picture(picture_b, width, height, 0x5000);
        const std::uint32_t wipe = make_wipe(direction);
        std::uint32_t frames = 0, done = 0;
        // The limit of 100 keeps a wipe that never finishes from hanging the test. The finish is
        // due at frame 10, where 10 - 2 = 8 is one past the last column and 7 - 8 = -1 is one
        // before the first.
        while (done == 0 && frames < 100) {
            done = step(wipe, 1.0f);
            ++frames;
            // Frame 1 has passed no column, frame 2 one, frame 6 five, and the count stops at 8.
            const std::uint32_t passed = std::min<std::uint32_t>(width, frames >= 2 ? frames - 1 : 0);
            // Checked at frames 3, 6 and 9, as each check runs convert four times. Right to left
            // the exchanged columns end at the right edge: after frame 6 they are 3 to 7.
            if (done == 0 && frames % 3 == 0) expect_exchanged(direction == 0 ? 0 : width - passed, passed);
        }
        // Finished when the column is W (left to right) or -1 (right to left).
        EXPECT_EQ(frames, direction == 0 ? width + 2 : width + 2);
        expect_exchanged(0, width);
    }
}

// Only directions 0 and 1 exchange columns. With 2 the position runs to 30, well past the usual
// finish at 10, yet each step returns 0, the pictures stay as planted and the edge has no quads.
TEST_F(PictureWipeTest, AnyOtherDirectionNeverFinishesYetItsPositionAdvances) {
    const std::uint32_t wipe = make_wipe(2);
    for (int f = 0; f < 30; ++f) EXPECT_EQ(step(wipe, 1.0f), 0u);
    EXPECT_FLOAT_EQ(read_float(wipe + W::position), 30.0f);
    expect_exchanged(0, 0);
    EXPECT_EQ(read_u16(read_u32(wipe + W::edge_mesh) + E::quads_in_use), 0u);
}

TEST_F(PictureWipeTest, AWipeStartsAtColumnZeroWithARandomDirectionAndBuildsItsEdge) {
    // A fixed seed gives the same 32 draws on every run, so the check that both directions turn up
    // cannot fail by chance.
    write_u32(random_seed, 0x2545F491u);  // the game seeds it at boot
    // 0x55 is neither direction, so a start that failed to write the field would add a third value
    // to the set checked at the end.
    const std::uint32_t wipe = make_wipe(0x55);
    std::set<std::uint32_t> directions;
    for (int i = 0; i < 32; ++i) {
        // Stale values go in before every start, so the zero position and the 3 x 4 = 12 quads
        // checked below must come from the call itself.
        write_u16(read_u32(wipe + W::edge_mesh) + E::quads_in_use, 0xBEEF);
        write_float(wipe + W::position, 3.5f);
        // a1 is garbage: the routine never reads it.
        call_v0(ovl1_func_800BBB74, {wipe, 0xDEADBEEFu, picture_a, picture_b});
        directions.insert(read_u8(wipe + W::direction));
        ASSERT_EQ(read_float(wipe + W::position), 0.0f);
        ASSERT_EQ(read_u32(wipe + W::shown), picture_a);
        ASSERT_EQ(read_u32(wipe + W::incoming), picture_b);
        ASSERT_EQ(read_u32(wipe + W::last_column), W::no_column);
        ASSERT_EQ(read_u16(read_u32(wipe + W::edge_mesh) + E::quads_in_use), 3 * height);
    }
    // Equality with the whole set demands two things: both directions occur within 32 starts, and
    // no other value ever does.
    EXPECT_EQ(directions, (std::set<std::uint32_t>{0, 1}));
}

// ---- the edge mesh ------------------------------------------------------------------------

TEST_F(PictureWipeTest, TheEdgeMeshAtCreationIsTheTablesImage) {
    const std::uint32_t wipe = make_wipe(0);
    const std::uint32_t edge = read_u32(wipe + W::edge_mesh);
    std::vector<std::uint8_t> got(E::size);
    for (std::uint32_t i = 0; i < E::size; ++i) got[i] = read_u8(edge + i);
    // The mesh holds absolute addresses that depend on where the heap put it. Subtracting its base
    // turns each pointer into an offset, so the bytes can match a fixed image.
    for (std::uint32_t p : edge_mesh_pointers) {
        const std::uint32_t word = read_u32(edge + p) - edge;
        // Puts the offset back in big-endian order: an offset of 0x40 becomes the bytes 00 00 00
        // 40.
        for (int b = 0; b < 4; ++b) got[p + b] = static_cast<std::uint8_t>(word >> (24 - 8 * b));
    }
    EXPECT_EQ(got, std::vector<std::uint8_t>(edge_mesh_image, edge_mesh_image + E::size));
    // The names the model drawing reads by.
    EXPECT_EQ(read_u32(edge + E::node + ModelNode::meshes), edge + E::mesh);
    EXPECT_EQ(read_u32(edge + E::mesh + ModelMesh::geometry), edge + E::group);
    EXPECT_EQ(read_u32(edge + E::group + PrimitiveGroup::first), edge + E::quads);
}

// The rebuild against what Python computes from the formulas in double
// precision with the planted constants: the three parts of a row, every
// row alike but for its y.
TEST_F(PictureWipeTest, TheEdgeRebuildPlacesThreeQuadsARowWithTheIncomingBoundaryTexel) {
    const std::uint32_t layout = E::quad_layout;
    // The table keeps three entries for each pair of direction and position, one for each part of
    // a row, so the loop moves three at a time.
    for (std::size_t c = 0; c < std::size(edge_rebuild_expected); c += 3) {
        const std::uint32_t direction = edge_rebuild_expected[c].direction;
        const float p = edge_rebuild_expected[c].position;
        SCOPED_TRACE(testing::Message() << "direction " << direction << " position " << p);
        const std::uint32_t wipe = make_wipe(direction);
        write_float(wipe + W::position, p);
        // The rebuild is called directly, without a step, so no column has been exchanged and B
        // still holds its planted texels.
        call_v0(ovl1_func_800B3518, {wipe});
        const std::uint32_t edge = read_u32(wipe + W::edge_mesh);
        // Three quads on each of 4 rows make 12, and with 4 vertices a quad the mesh must report
        // 48.
        const std::uint32_t n = 3 * height;
        EXPECT_EQ(read_u16(edge + E::quads_in_use), n);
        EXPECT_EQ(read_u32(edge + E::mesh + ModelMesh::vertex_count), 4 * n);
        EXPECT_EQ(read_u32(edge + E::group + PrimitiveGroup::count), n);
        for (std::uint32_t j = 0; j < n; ++j) {
            SCOPED_TRACE(j);
            // Quads run row by row: quad 7 is row 2, part 1. Every row uses the same three table
            // entries.
            const std::uint32_t r = j / 3;
            const EdgeRebuildExpected& w = edge_rebuild_expected[c + j % 3];
            ASSERT_EQ(w.part, j % 3);
            const std::uint32_t q = edge + E::quads + j * E::quad_size;
            // The upper half of the material word is a texel of the incoming picture's image
            // array, and the lower half is zero. Row 2 and column 3 give 0x5000 + 19 = 0x5013,
            // hence 0x50130000.
            EXPECT_EQ(read_u32(q + MeshPrimitive::material), (0x5000u + r * width + w.column) << 16);
            // Both lists have four bytes for each corner slot. The checks below read the first
            // 16-bit coordinate of each slot and its alpha, the fourth colour byte.
            const std::uint32_t st = q + MeshPrimitive::coordinate_list(layout), rgba = q + MeshPrimitive::colour_list(layout);
            // Slots: top-left, top-right, bottom-right, bottom-left.
            EXPECT_EQ(read_u16(st + 0), w.s_left);
            EXPECT_EQ(read_u16(st + 4), w.s_right);
            EXPECT_EQ(read_u16(st + 8), w.s_right);
            EXPECT_EQ(read_u16(st + 12), w.s_left);
            EXPECT_EQ(read_u8(rgba + 3), w.a_left);
            EXPECT_EQ(read_u8(rgba + 7), w.a_right);
            EXPECT_EQ(read_u8(rgba + 11), w.a_right);
            EXPECT_EQ(read_u8(rgba + 15), w.a_left);
            EXPECT_EQ(read_u8(rgba + 4), corner_colour[0]);  // the rest of the colour kept
            const std::uint32_t v = edge + E::vertices + 4 * j * E::vertex_size;
            const double y = w.top + r * row;
            // Vertices are stored top-left, top-right, bottom-left, bottom-right, so the last two
            // are swapped compared with the slots above. Code that walks both lists must not
            // assume one order.
            const double corners[4][2] = {{w.left, y}, {w.right, y}, {w.left, y + 1}, {w.right, y + 1}};
            for (std::uint32_t k = 0; k < 4; ++k) {
                // The expected corners were computed in double precision and the mesh stores
                // single floats, so positions get a small tolerance. The z below must be exactly
                // 0.
                EXPECT_NEAR(read_float(v + k * E::vertex_size), corners[k][0], 1e-5) << "vertex " << k;
                EXPECT_NEAR(read_float(v + k * E::vertex_size + 4), corners[k][1], 1e-5) << "vertex " << k;
                EXPECT_EQ(read_float(v + k * E::vertex_size + 8), 0.0f);
            }
        }
    }
}

TEST_F(PictureWipeTest, AnotherDirectionEmptiesTheEdgeAndLeavesItsQuadsAlone) {
    const std::uint32_t wipe = make_wipe(0);
    write_float(wipe + W::position, 3.25f);
    // Builds a full edge first, so the zero counts checked later can only come from the second
    // rebuild.
    call_v0(ovl1_func_800B3518, {wipe});
    const std::uint32_t edge = read_u32(wipe + W::edge_mesh);
    std::vector<std::uint8_t> before(E::size - E::quads);
    // The copy runs from the first quad to the end of the mesh block, so it would also catch
    // changes to whatever follows the quads, not just to the quads themselves.
    for (std::uint32_t i = 0; i < before.size(); ++i) before[i] = read_u8(edge + E::quads + i);
    write_u8(wipe + W::direction, 2);
    call_v0(ovl1_func_800B3518, {wipe});
    EXPECT_EQ(read_u16(edge + E::quads_in_use), 0u);
    EXPECT_EQ(read_u32(edge + E::mesh + ModelMesh::vertex_count), 0u);
    EXPECT_EQ(read_u32(edge + E::group + PrimitiveGroup::count), 0u);
    for (std::uint32_t i = 0; i < before.size(); ++i) ASSERT_EQ(read_u8(edge + E::quads + i), before[i]) << i;
}

// The mesh holds 16 rows; a taller picture would write past its heap block.
TEST_F(PictureWipeTest, ATallerPictureGetsSixteenRowsAndOneLine) {
    // Runs in a child process whose exit status carries the result. Twenty rows would need 60
    // quads where 16 rows take 48; the 64 guard bytes of 0xA5 behind the block show whether
    // anything ran past it. The rebuild is called twice, but the anchored pattern accepts a single
    // line, so the message must be printed only once.
    EXPECT_EXIT(
        {
            constexpr std::uint32_t tall = 20;
            plant_picture(picture_a, 2, tall, 0x1000);
            plant_picture(picture_b, 2, tall, 0x5000);
            const std::uint32_t wipe = make_wipe(0);
            const std::uint32_t edge = read_u32(wipe + W::edge_mesh);
            std::vector<std::uint8_t> after(64);
            for (std::uint32_t i = 0; i < after.size(); ++i) write_u8(edge + E::size + i, 0xA5);
            call_v0(ovl1_func_800B3518, {wipe});
            call_v0(ovl1_func_800B3518, {wipe});
            bool kept = true;
            for (std::uint32_t i = 0; i < after.size(); ++i) kept = kept && read_u8(edge + E::size + i) == 0xA5;
            const bool capped = read_u16(edge + E::quads_in_use) == E::quad_count &&
                                read_u32(edge + E::mesh + ModelMesh::vertex_count) == E::vertex_count;
            std::exit(kept && capped ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "^\\[aesk\\] ovl1_func_800B3518: a picture of 20 rows is taller than the wipe edge's 16; its edge covers the first 16\n$");
}

// One case that must end the process: the size given to the incoming picture, the wipe's
// direction, the routine to call and a regular expression for its message.
struct WipeStop {
    const char* name;
    std::uint32_t b_width, b_height, direction;
    GeneratedFunction* fn;
    const char* message;
};
// Lets GoogleTest print a case by name instead of dumping its bytes. It is found by
// argument-dependent lookup, so it must stay in the same namespace as WipeStop.
void PrintTo(const WipeStop& c, std::ostream* os) { *os << c.name; }

class PictureWipeStops : public PictureWipeTest, public ::testing::WithParamInterface<WipeStop> {};

// Only the incoming picture's recorded size shrinks, and only after the wipe is made; the shown
// picture stays 8 x 4. Position 4.0 is past the two-column lead-in, so there is a column to work
// on. Death tests match stderr alone, hence the redirect of stdout.
TEST_P(PictureWipeStops, WithOneLineNamingTheRoutine) {
    const WipeStop& c = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            const std::uint32_t wipe = make_wipe(c.direction);
            write_u16(picture_b + image_record + W::image_width, c.b_width);
            write_u16(picture_b + image_record + W::image_height, c.b_height);
            write_float(wipe + W::position, 4.0f);
            call_v0(c.fn, {wipe, std::bit_cast<std::uint32_t>(1.0f)});
        },
        ::testing::ExitedWithCode(1), c.message);
}

// Each case leaves one dimension short: 8 x 3 = 24 or 7 x 4 = 28 texels against the 32 shown. The
// step and the edge rebuild are covered separately because each has to make the check itself. The
// case names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureWipeStops,
    ::testing::Values(WipeStop{"SmallerIncomingInTheStep", width, height - 1, 0, ovl1_func_800B3150, "ovl1_func_800B3150.*fewer texels"},
                      WipeStop{"SmallerIncomingInTheEdge", width - 1, height, 1, ovl1_func_800B3518, "ovl1_func_800B3518.*fewer texels"}),
    [](const ::testing::TestParamInfo<WipeStop>& i) { return std::string(i.param.name); });

// The address 0x00001000 lacks the 0x80000000 base that the picture addresses carry. The routine
// must exit with status 1 and name both itself and the address.
TEST_F(PictureWipeTest, AWipeRecordOutsideMemoryStops) {
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            call_v0(ovl1_func_800B3150, {0x00001000u, 0});
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800B3150: record outside RDRAM at 0x00001000");
}

}  // namespace
