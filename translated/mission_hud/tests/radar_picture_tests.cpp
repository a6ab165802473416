// The radar's terrain picture and its creation: the whole picture decoded by
// ImageMagick as the 4-bit grey image it is, the column and row fills'
// clamps, edge lines and wrap, the record's texture, display object,
// triangles, octagon and placement, and the view model's fan against
// std::stable_sort by the game's own angle routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <string>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/translated/call_recorder.h"
#include "heap/heap.h"
#include "math/math.h"
#include "mission_hud/tests/radar_fixture.h"

namespace {

using namespace radar_test;
using X = RadarValues;

// Creates a radar record in emulated memory and checks its bytes against values worked out
// separately: pictures from the map grid alone, texels through ImageMagick, and the fan from a
// stable sort. The picture is a ring of 32 x 32 cells, each 2 x 2 texels, where a cell's slot is
// its column and row modulo 32 while its content comes from the clamped grid cell. The fills take
// the range of the other axis from the centre stored in the record, so a test must set the centre
// before it calls them.
class RadarPicture : public RadarTest {};

// ImageMagick's reading of bytes as a w x h grey image of 4-bit samples,
// each sample given back as a byte 0..15.
std::vector<std::uint8_t> magick_gray4(const std::vector<std::uint8_t>& bytes, std::uint32_t w, std::uint32_t h) {
    aesk_testing::TempFolder folder{"radar"};
    const std::string in = (folder / "in.raw").string();
    {
        // The inner scope closes the stream, so the bytes are on disk before convert opens the
        // file.
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::string line = "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 4 gray:" + in + " -depth 8 gray:-";
    const aesk_testing::ShellResult r = aesk_testing::shell_run(line);
    EXPECT_EQ(r.exit_code, 0) << line;
    std::vector<std::uint8_t> out;
    // Widening a 4-bit sample to 8 bits multiplies it by 17, so 14 arrives as 238 and the division
    // gives 14 back. The cast to unsigned comes first because char may be signed.
    for (char c : r.output) out.push_back(std::uint8_t(std::uint8_t(c) / 17));
    return out;
}

// The texel (x, y) of a picture as the game lays it out.
std::uint8_t texel(const Picture& p, std::uint32_t x, std::uint32_t y) {
    // A row is 32 bytes with two texels in each, the even one in the high nibble: x = 5 is the low
    // nibble of byte 2.
    const std::uint8_t b = p[y * 32 + x / 2];
    return (x & 1) == 0 ? b >> 4 : b & 0xF;
}

TEST_F(RadarPicture, ImageMagickSeesTheTerrainTexelsOfTheCreatedPicture) {
    // The probe: the high nibble is the first texel for ImageMagick too.
    ASSERT_EQ(magick_gray4({0x1E, 0x70}, 4, 1), (std::vector<std::uint8_t>{1, 14, 7, 0}));
    const std::uint32_t record = create_radar();
    ASSERT_NE(record, 0u);
    const Picture p = picture(record);
    const std::vector<std::uint8_t> decoded = magick_gray4(std::vector<std::uint8_t>(p.begin(), p.end()), 64, 64);
    ASSERT_EQ(decoded.size(), 64u * 64u);
    // The creation draws the grid's columns 0..31 around row 0.
    const Picture expected = expected_picture(16, 0);
    // Both ends of the range are counted, so the upper bound in the loop is known to have been
    // tested by a picture that reaches it.
    std::uint32_t zeros = 0, elevens = 0;
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            const std::uint8_t t = decoded[y * 64 + x];
            ASSERT_EQ(t, texel(expected, x, y)) << "texel " << x << ", " << y;
            ASSERT_LT(t, 12) << "no terrain texel above 11";
            zeros += t == 0;
            elevens += t == 11;
        }
    }
    // Tile 0 holds -128 and 127: q gives 0 and 11.
    EXPECT_EQ(q(-128), 0);
    EXPECT_EQ(q(127), 11);
    EXPECT_GT(zeros, 0u);
    EXPECT_GT(elevens, 0u);
    // Creation also publishes the record's address in a global word.
    EXPECT_EQ(read_u32(R::pointer), record);
}

TEST_F(RadarPicture, ColumnFillsClampTheColumnsAndStopTheRowsAtTheEdges) {
    const std::uint32_t record = create_radar();
    ASSERT_NE(record, 0u);
    struct Case {
        const char* what;
        std::int32_t cx, cy;
    } const cases[] = {
        {"left of the grid, rows above it", -5, 3},   {"the creation's columns", 16, 0},
        {"rows past rows - 2 stick there", 30, 20},   {"start at rows - 1", 45, 39},
        {"start past the last row", 10, 50},          {"far above and left", -40, -40},
        {"columns past the width", 60, 7},
    };
    // One record serves all cases. Each rebuild draws 32 consecutive columns, which fill each
    // column slot modulo 32 exactly once, so no column of the case before is left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rebuild(record, c.cx, c.cy);
        EXPECT_EQ(picture(record), expected_picture(c.cx, c.cy));
    }
    // Spelled out: column -5 draws grid column 0 and column 45 the last one;
    // with rows from 4 on, rows 22 and 23 both show grid row 22.
    rebuild(record, 30, 20);
    // Rows are 64 bytes apart because a cell row holds two texel rows of 32 bytes; this reads the
    // upper one. The masks wrap negative cells too: column -5 lands in slot 27 and column 45 in
    // slot 13.
    const auto byte_at = [&](std::int32_t c, std::int32_t r) { return read_u8(record + (std::uint32_t(r) & 31) * 64 + (std::uint32_t(c) & 31)); };
    EXPECT_EQ(byte_at(20, 23), byte_at(20, 22));
    rebuild(record, 0, 5);
    set_args({record, std::uint32_t(-5)});
    call_game(ovl0_func_800B5A60);
    EXPECT_EQ(byte_at(-5, 5), byte_at(0, 5));
    set_args({record, 45});
    call_game(ovl0_func_800B5A60);
    rebuild(record, 30, 5);
    // Column 39 is the last of the 40 and lies within the 14 to 45 drawn around 30.
    const std::uint8_t last = byte_at(39, 5);
    // The rebuild around 30 had already drawn column 45. Drawing -16 to 15 puts column 13 into
    // slot 13, so the check below depends on the single fill that follows.
    rebuild(record, 0, 5);
    set_args({record, 45});
    call_game(ovl0_func_800B5A60);
    EXPECT_EQ(byte_at(45, 5), last);
}

TEST_F(RadarPicture, RowFillsClampTheRowAndStopTheColumnsAtTheEdges) {
    const std::uint32_t record = create_radar();
    ASSERT_NE(record, 0u);
    const std::int32_t w = grid_width, h = grid_depth;
    for (const std::int32_t cx : {-3, 10, 30, 39, 44}) {
        for (const std::int32_t r : {-7, 0, 1, 22, 23, 31}) {
            SCOPED_TRACE(std::to_string(cx) + ", row " + std::to_string(r));
            centre(record, cx, 0);
            set_args({record, std::uint32_t(r)});
            call_game(ovl0_func_800B5C0C);
            // The row given is clamped to the whole grid: -7 shows row 0 and 31 shows row 23.
            const std::int32_t gr = r < 0 ? 0 : std::min(r, h - 1);
            const std::int32_t start = cx - 16;
            for (std::int32_t c = cx - 16; c < cx + 16; ++c) {
                // Along the fill, columns stop one short of the last: around 44 the range is 28 to
                // 59, and from 39 on the cells show column 38. Only a range that starts at the
                // last column or beyond shows that column.
                const std::int32_t gc = start >= w - 1 ? w - 1 : (c < 0 ? 0 : std::min(c, w - 2));
                // The slot uses the row and column as given, not the clamped ones, so row -7 goes
                // to slot 25 although it shows grid row 0.
                const std::uint32_t t = tile_of(gc, gr), at = record + (std::uint32_t(r) & 31) * 64 + (std::uint32_t(c) & 31);
                ASSERT_EQ(read_u8(at), q(tile_byte(t, 0)) << 4 | q(tile_byte(t, 1))) << "column " << c;
                ASSERT_EQ(read_u8(at + 32), q(tile_byte(t, 2)) << 4 | q(tile_byte(t, 3))) << "column " << c;
            }
        }
    }
}

TEST_F(RadarPicture, CreationFillsTheTextureTheFansAndThePlacement) {
    // Mission 20 takes its own palette even with the flag set, and the last row adds another flag
    // bit to show that it changes nothing.
    struct Palette {
        std::uint32_t flags, mission, table;
    } const palettes[] = {{0, 1, K::palette}, {K::palette_flag, 1, K::palette_flagged}, {0, 20, K::palette_mission20},
                          {K::palette_flag | 0x1, 20, K::palette_mission20}};
    for (const Palette& pal : palettes) {
        SCOPED_TRACE(pal.table);
        write_u32(mission_flags, pal.flags);
        write_u32(mission_number, pal.mission);
        translated::testing::CallRecorder recorder(rdram, ctx);
        // Traced only around the creation, so the call counts below include nothing from the
        // test's own setup.
        recorder.trace(true);
        const std::uint32_t record = create_radar();
        recorder.trace(false);
        ASSERT_NE(record, 0u);
        using D = TextureDescriptor;
        using H = TextureSourceHeader;
        const std::uint32_t d = record + R::description, h = record + R::source;
        EXPECT_EQ(read_u16(d + D::flags), 1u);
        EXPECT_EQ(read_float(d + D::parameter_a), X::parameter_a);
        EXPECT_EQ(read_float(d + D::parameter_b), X::parameter_b);
        EXPECT_EQ(read_u32(d + D::parameter_c), 0u);
        EXPECT_EQ(read_u8(d + D::parameter_d), 1u);
        for (std::uint32_t i = 0; i < R::name_copy_size; ++i) EXPECT_EQ(read_u8(d + D::name + i), read_u8(K::texture_name + i));
        // The level data is the record itself, because the picture lies at its very start.
        EXPECT_EQ(read_u32(h + H::level_data), record);
        EXPECT_EQ(read_u32(h + H::palette_source), pal.table);
        EXPECT_EQ(read_u32(h + H::name_address), d + D::name);
        EXPECT_EQ(read_u16(h + H::width), 64u);
        EXPECT_EQ(read_u16(h + H::height), 64u);
        EXPECT_EQ(read_u8(h + H::level_count), 1u);
        EXPECT_EQ(read_u16(h + H::flags), 0x300u);
        const auto registered = recorder.named({"func_8001D284"});
        ASSERT_EQ(registered.size(), 1u);  // the rim's file is missing here
        EXPECT_EQ(registered[0].a[0], d);
        EXPECT_EQ(registered[0].a[1], h);
        EXPECT_EQ(registered[0].a[2], 0u);
        const auto loaded = recorder.named({"func_8004CCD8"});
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].text_a0, "rim");
        EXPECT_EQ(loaded[0].a[1], 0u);
        EXPECT_EQ(loaded[0].a[2], 0u);
        EXPECT_EQ(recorder.named({"func_80012900"}).size(), 1u);
        EXPECT_EQ(recorder.named({"func_80012900"})[0].a[0], record + R::mesh);

        // The draw node, the mesh and its triangle list.
        EXPECT_EQ(read_u32(words), record + R::node);
        EXPECT_EQ(read_u32(words + 4), record + R::placement);
        for (std::uint32_t f : {0x890u, 0x894u, 0x898u, 0x89Cu, 0x8A4u}) EXPECT_EQ(read_u32(record + f), 0u) << f;
        EXPECT_EQ(read_u32(record + 0x8A0), record + R::mesh);
        for (std::uint32_t f : {0x8DCu, 0x8E0u, 0x8E4u, 0x8ECu, 0x8F4u, 0x8F8u, 0x904u}) EXPECT_EQ(read_u32(record + f), 0u) << f;
        EXPECT_EQ(read_u32(record + 0x8E8), 0x02770000u);
        EXPECT_EQ(read_u32(record + 0x8F0), 11u);
        EXPECT_EQ(read_u32(record + 0x8FC), record + R::group);
        // A new radar draws the ordinary fan; its eight triangles are the first half of the
        // sixteen checked below.
        EXPECT_EQ(read_u32(record + R::vertices_in_use), record + R::ordinary_fan);
        EXPECT_EQ(read_u32(record + 0x938), 0u);
        EXPECT_EQ(read_u32(record + 0x93C), 0u);
        EXPECT_EQ(read_u32(record + R::first_drawn), record + 0x9F8);
        EXPECT_EQ(read_u32(record + R::drawn_count), 8u);
        for (std::uint32_t k = 0; k < 16; ++k) {
            SCOPED_TRACE(k);
            // Triangles are 36 bytes each. The two groups of eight differ in the texture slot they
            // take, from 0x85A or 0x858, and in their colour.
            const std::uint32_t t = record + 0x9F8 + 36 * k;
            EXPECT_EQ(read_u32(t), 0x86u);
            EXPECT_EQ(read_u32(t + 4), 0x090C8005u);
            EXPECT_EQ(read_u32(t + 8), std::uint32_t(read_u16(record + (k < 8 ? 0x85A : 0x858))) << 16);
            // Vertex 10 is the hub of both fans, and the rim index wraps, so triangle 7 joins
            // vertices 7 and 0.
            EXPECT_EQ(read_u16(t + 0x0C), 10u);
            EXPECT_EQ(read_u16(t + 0x0E), k % 8);
            EXPECT_EQ(read_u16(t + 0x10), (k + 1) % 8);
            const std::uint16_t uv[6] = {0x800, 0x1000, 0, 0, 0x1000, 0};
            for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(read_u16(t + 0x14 + 2 * i), uv[i]);
            const std::uint32_t colour = k < 8 ? 0xFF8F20FFu : 0xFFFFFFD2u;
            EXPECT_EQ(read_u32(t + 0x20), colour);
        }
        // The octagon: 22.5 degrees and then every 45, radius 100.
        for (std::uint32_t i = 0; i < 8; ++i) {
            const double angle = 2.0 * i * 22.5 * 3.14159265358979 / 180.0 - X::octagon_offset;
            // The products are cut toward zero, not rounded: a first angle of 22.5 degrees gives
            // 38.27 and -92.39, stored as 38 and -92.
            EXPECT_EQ(std::int16_t(read_u16(record + R::ordinary_fan + 8 * i)), std::int16_t(std::trunc(std::sin(angle) * 100.0)));
            EXPECT_EQ(std::int16_t(read_u16(record + R::ordinary_fan + 8 * i + 2)), std::int16_t(std::trunc(-std::cos(angle) * 100.0)));
            EXPECT_EQ(read_u16(record + R::ordinary_fan + 8 * i + 4), 0u);
        }
        // The hub, at 8 bytes per vertex, sits at the origin.
        for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(read_u16(record + R::ordinary_fan + 8 * 10 + 2 * c), 0u);
        // The placement: the scale on the diagonal, then the translation.
        const std::array<float, 12> m = matrix(record + R::placement);
        const std::array<float, 12> want = {X::placement_scale, 0, 0, 0, X::placement_scale, 0, 0, 0, X::placement_scale,
                                            0, -0.25f, 1.0f};
        EXPECT_EQ(m, want);
        EXPECT_EQ(read_u16(record + R::restore_count), 0u);
        // -1 means no target, since 0 is already the index of the first listed marker.
        EXPECT_EQ(std::int16_t(read_u16(record + R::target)), -1);
        EXPECT_EQ(read_float(record + R::target_time), X::first_target_time);
        // The stored centre is (0, 0) although the picture was drawn as if around column 16.
        EXPECT_EQ(read_u16(record + R::centre_column), 0u);
        EXPECT_EQ(read_u16(record + R::centre_row), 0u);
        EXPECT_EQ(read_u8(record + R::has_view_model_fan), 0u);
        // Freed within the loop, so that each palette gets a creation of its own without the last
        // record still held.
        call_v0(func_8000227C, {record});
        keep_heap_use();
    }
}

TEST_F(RadarPicture, WithoutThePartTheViewModelFanIsLeftAlone) {
    // Where the record will lie, poisoned first.
    const std::uint32_t at = call_v0(func_800020C0, {R::size, 0});
    ASSERT_NE(at, 0u);
    for (std::uint32_t a = at; a < at + R::size; a += 4) write_u32(a, poison_word);
    call_v0(func_8000227C, {at});
    const std::uint32_t record = create_radar();
    // If the allocator gave another address, the pattern would prove nothing, so the test ends
    // here.
    ASSERT_EQ(record, at);
    EXPECT_EQ(read_u8(record + R::has_view_model_fan), 0u);
    // The fan is 88 bytes, eleven vertices of 8 bytes, and must still hold the pattern throughout.
    for (std::uint32_t a = record + R::view_model_fan; a < record + R::view_model_fan + 88; a += 4)
        EXPECT_EQ(read_u32(a), poison_word) << std::hex << a - record;
}

// Sorts with keys from the game's own angle routine, so the expected order rests on the same float
// results as the fan under test and not on the host's atan2.
class RadarFan : public RadarTest {
public:
    // The game's angle of a direction, through its own routine.
    float angle(float dx, float dy) {
        // The direction must not be zero, or the divisions below have no meaning; the test leaves
        // the centre point out for that reason.
        const float n = std::sqrt(dx * dx + dy * dy);
        // The routine takes a unit vector in the two MIPS float argument registers, f12 and f14,
        // with y negated.
        mips::set_fpr_s(&ctx, 12, dx / n);
        mips::set_fpr_s(&ctx, 14, -(dy / n));
        set_args({});
        call_game(func_80016E8C);
        return f0();
    }
};

TEST_F(RadarFan, TheRimIsThePartsPointsInAngleOrderRotatedByOne) {
    // Nine points; the mean is near (1, 1); points 3 and 7 lie at the same
    // angle from the centre (point 4), 7 after 3 in the fan.
    const std::array<std::array<std::int16_t, 3>, 9> points = {{
        {{40, 5, 3}}, {{-30, 20, 1}}, {{5, -35, 2}}, {{20, 20, 4}}, {{1, 2, 7}}, {{-25, -25, 5}}, {{-40, 0, 6}}, {{39, 38, 8}}, {{0, 40, 9}},
    }};
    add_scope(points, 3);
    const std::uint32_t record = create_radar();
    ASSERT_NE(record, 0u);
    EXPECT_EQ(read_u8(record + R::has_view_model_fan), 1u);
    // The x and y values average to 10/9 and 65/9, and point 4 at (1, 2) is the nearest to that.
    // The fan keeps it at byte 80, vertex 10, where the triangles look for their hub.
    const std::uint32_t centre = 4;
    for (std::uint32_t c = 0; c < 3; ++c)
        EXPECT_EQ(std::int16_t(read_u16(record + R::view_model_fan + 80 + 2 * c)), points[centre][c]);

    std::vector<std::uint32_t> others;
    for (std::uint32_t i = 0; i < 9; ++i)
        if (i != centre) others.push_back(i);
    // Indexed by point number; the centre's entry stays 0 and is never compared.
    std::vector<float> angles(9);
    for (std::uint32_t i : others)
        angles[i] = angle(float(points[i][0] - points[centre][0]), float(points[i][1] - points[centre][1]));
    // From the centre the two directions are (19, 18) and (38, 36). One is exactly twice the
    // other, so dividing by the length gives identical floats and the angles tie exactly.
    ASSERT_EQ(angles[3], angles[7]);
    // Stability is what matters here: a sort free to swap equal keys could put 7 before 3.
    std::stable_sort(others.begin(), others.end(), [&](std::uint32_t a, std::uint32_t b) { return angles[a] < angles[b]; });
    // The last point moves to the front, so rim vertex 0 has the greatest angle and vertex 1 the
    // least.
    std::rotate(others.begin(), others.end() - 1, others.end());
    for (std::uint32_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        for (std::uint32_t c = 0; c < 3; ++c)
            EXPECT_EQ(std::int16_t(read_u16(record + R::view_model_fan + 8 * k + 2 * c)), points[others[k]][c]);
    }
    // The distance is taken modulo 8 because the rotation may part the pair: with 3 in the last
    // place and 7 in the first, 0 - 7 + 8 is still 1.
    const auto at3 = std::find(others.begin(), others.end(), 3u), at7 = std::find(others.begin(), others.end(), 7u);
    EXPECT_EQ((at7 - at3 + 8) % 8, 1) << "the tie keeps index order (around the rotation)";
    // The part's own polygons hidden, the one after them not.
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(read_u32(part_primitives + 12 * k), 0x106u) << k;
    // add_scope plants one polygon more than it counts; this fourth one, at 3 * 12 = 36, shows
    // that the hiding stops at the count.
    EXPECT_EQ(read_u32(part_primitives + 36), 0x6u);
    call_v0(func_8000227C, {record});
    keep_heap_use();
}

}  // namespace
