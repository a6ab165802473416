// The game's model drawing end to end: a cube under a root node of two
// levels, seen at an angle, walked by the 3D view, built into its
// material-sorted and depth-sorted lists, flushed, submitted through the
// landed scheduler and drawn by the real renderer (lavapipe, validation
// layer, Render to RAM) into a 32-bit framebuffer. Against ImageMagick's
// polygons of the cube's corners projected in double precision: the
// coverage of every face outside a 2-pixel band along the edges, the flat
// faces within 1 per channel, the translucent face within 2 of its blend
// over what lies behind it, the textured face within 2 of the texture
// distorted by perspective onto its corners. Beside the cube, a screen
// sprite object of 3 x 2 tiles, 10 pixels of it past the left edge, against
// the tiles' picture and the clip rule of its rectangles. And the whole
// scene: with the grid, a flat terrain of 2 x 2 patches against the polygon
// of its projected corners, a screen-aligned sprite against the texture
// scaled to its size at its vertex, a sprite turned by 30 degrees against
// the texture distorted onto its corners as the CPU places them, and the
// debug text against the glyph cells cropped from the font's sheet.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "frame_cycle_models.h"
#include "scene_picture_fixture.h"
#include "model_picture.h"
#include "strov_validation.h"
#include "view_picture.h"

namespace {

using namespace frame_cycle_models;
using model_picture::Point;

class CubePicture : public ScenePictureTest {
protected:
    CubePicture() : ScenePictureTest("port_frame_cycle_models", "model picture test") {}

    float read_float(std::uint32_t a) const { return std::bit_cast<float>(mips::load_u32(rdram_, addr(a))); }

    // The view's projection from the records the view set-up reads.
    model_picture::Projection projection() const { return view_picture::projection(rdram_); }

    static Eigen::Matrix4d props_view() {
        return model_picture::affine(view_matrix()) * model_picture::affine(root_matrix()) *
               model_picture::affine(props_matrix());
    }

    // The terrain's corners on the screen.
    std::vector<Point> projected_terrain() const {
        const model_picture::Projection project = projection();
        std::vector<Point> out;
        for (std::uint32_t i = 0; i < 4; ++i) out.push_back(project(props_view(), terrain_corner(i)));
        return out;
    }

    // The screen-aligned sprite's rectangle on the screen (left, top, right,
    // bottom): its vertex projected to whole quarter pixels, and half sizes
    // of its size (times the list's scale) at the vertex's depth in the
    // viewport's quarter pixels, toward zero.
    std::array<double, 4> sprite_rectangle() const {
        const model_picture::Projection project = projection();
        const std::array<double, 3> p = {double(sprite_at[0]), double(sprite_at[1]), double(sprite_at[2])};
        const Point at = project(props_view(), p);
        const double z = (props_view() * Eigen::Vector4d(p[0], p[1], p[2], 1.0)).z();
        const double size = std::trunc(double(sprite_size) * read_float(SpriteData::material_size_scale));
        const double f = 1.0 / std::tan(project.field_of_view * M_PI / 360.0) * project.shift;
        const double half_x = std::floor(size / z * project.width * f / project.aspect);
        const double half_y = std::floor(size / z * project.height * f);
        const double x = std::floor(4 * at.x()), y = std::floor(4 * at.y());
        return {(x - half_x) / 4, (y - half_y) / 4, (x + half_x) / 4, (y + half_y) / 4};
    }

    // The turned sprite's corners as the CPU places them in view space (its
    // centre through the props' model view, the quad turned about it, each
    // coordinate cut to a whole unit), projected; `ambiguous` says whether any
    // coordinate lay too near a whole unit for double precision to cut it
    // as the CPU's single precision does.
    std::array<Point, 4> turned_corners(bool& ambiguous) const {
        const Eigen::Vector4d c =
            props_view() * Eigen::Vector4d(double(turned_at[0]), double(turned_at[1]), double(turned_at[2]), 1.0);
        const double angle = double(turned_angle) * M_PI / 180, cs = std::cos(angle), sn = std::sin(angle);
        const double anchor = double(turned_anchor) * read_float(SpriteData::anchor_scale);
        const double a = double(turned_size) * anchor, b = double(turned_size) * anchor;
        const double w = turned_size, h = turned_size;
        const std::array<std::array<double, 2>, 4> quad = {{{-a, -b}, {w - a, -b}, {w - a, h - b}, {-a, h - b}}};
        ambiguous = false;
        const auto cut = [&](double v) {
            ambiguous = ambiguous || std::abs(v - std::round(v)) < 0.01;
            return std::trunc(v);
        };
        const model_picture::Projection project = projection();
        std::array<Point, 4> out;
        for (std::size_t i = 0; i < 4; ++i) {
            const auto [u, v] = quad[i];
            out[i] = project(Eigen::Matrix4d::Identity(),
                             {cut(c.x() + u * cs + v * sn), cut(c.y() - u * sn + v * cs), cut(c.z())});
        }
        return out;
    }

    // Each face's corners on the screen, in the order of face_corners.
    std::array<std::vector<Point>, face_count> projected_faces() const {
        const Eigen::Matrix4d model_view = model_picture::affine(view_matrix()) *
                                           model_picture::affine(root_matrix()) * model_picture::affine(child_matrix());
        const model_picture::Projection project = projection();
        std::array<std::vector<Point>, face_count> out;
        for (std::uint32_t f = 0; f < face_count; ++f) {
            for (std::uint16_t k : face_corners[f]) out[f].push_back(project(model_view, corner(k)));
        }
        return out;
    }

    // Whether face f turns its outside to the viewer (at the view's origin).
    static bool towards(std::uint32_t f) {
        const Eigen::Matrix4d model_view = model_picture::affine(view_matrix()) *
                                           model_picture::affine(root_matrix()) * model_picture::affine(child_matrix());
        const auto& k = face_corners[f];
        Eigen::Vector3d c[4];
        for (int i = 0; i < 4; ++i) {
            const std::array<double, 3> p = corner(k[static_cast<std::size_t>(i)]);
            c[i] = (model_view * Eigen::Vector4d(p[0], p[1], p[2], 1.0)).head<3>();
        }
        const Eigen::Vector3d normal = (c[1] - c[0]).cross(c[2] - c[1]);
        return normal.dot((c[0] + c[2]) / 2) < 0;
    }

    model_picture::Bytes framebuffer(std::uint32_t image) const { return view_picture::framebuffer(rdram_, image); }

    // Two frames drawn; the cube checked against its projected polygons,
    // the blend and the distorted texture, the terrain against its polygon
    // and the sprites against their texture scaled and distorted; the
    // framebuffer of the second.
    model_picture::Bytes check_cube() {
        testing::internal::CaptureStderr();
        std::uint32_t drawn = 0;
        [&] {
            // The second frame draws what the first did, into the other buffer.
            for (int frame = 0; frame < 2; ++frame) {
                queue_frame(rdram_, parts_);
                ASSERT_TRUE(one_frame()) << "the frame's task never ended";
            }
            drawn = drawn_framebuffer(rdram_);
        }();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(renderer_complaint(said), "") << said;
        if (drawn == 0) {
            ADD_FAILURE() << "no framebuffer";
            return {};
        }
        const model_picture::Bytes got = framebuffer(drawn);
        const auto faces = projected_faces();
        for (Face f : {front, left, top}) EXPECT_TRUE(towards(f)) << "face " << f << " turns away";
        for (Face f : {back, right, bottom}) EXPECT_FALSE(towards(f)) << "face " << f << " turns towards";

        // The opaque faces: those turned away show their inside through the
        // translucent face; the faces turned to the viewer hide what is behind
        // them; the textured face from the distorted texture.
        std::string command = "convert -size 320x240 xc:'#FF0000'";
        std::vector<std::pair<std::uint8_t, std::vector<Point>>> opaque, translucent;
        // The screen-sprite grid is a region of its own, checked apart.
        const double gx0 = 0, gy0 = grid_y, gx1 = grid_x + double(tile_size * grid_columns) - 1,
                     gy1 = grid_y + double(tile_size * grid_rows) - 1;
        const auto box = [](double x0, double y0, double x1, double y1) {
            return std::vector<Point>{Point(x0, y0), Point(x1, y0), Point(x1, y1), Point(x0, y1)};
        };
        if (parts_.grid) opaque.push_back({grid_region, box(gx0, gy0, gx1, gy1)});
        // The text is a region of its own too, checked apart cell by cell.
        if (parts_.text) {
            const double x0 = frame_cycle_overlays::text_x, y0 = text_rows[0];
            opaque.push_back({text_region, box(x0, y0, x0 + text_width() - 1, y0 + frame_cycle_overlays::glyph_height - 1)});
        }
        if (parts_.terrain) {
            command += " -fill '" + model_picture::hex_colour(terrain_colour >> 8) + "'" +
                       model_picture::polygon(projected_terrain());
            opaque.push_back({terrain_region, projected_terrain()});
        }
        // The sprites: their rectangle and quad.
        const std::array<double, 4> rectangle = sprite_rectangle();
        bool ambiguous = false;
        const std::array<Point, 4> turned = turned_corners(ambiguous);
        if (parts_.sprites) {
            EXPECT_FALSE(ambiguous) << "the turned sprite's corners lie too near whole units";
            opaque.push_back({sprite_region, box(rectangle[0], rectangle[1], rectangle[2], rectangle[3])});
            opaque.push_back({turned_region, {turned.begin(), turned.end()}});
        }
        for (bool to_viewer : {false, true}) {
            for (std::uint32_t f = 0; f < face_count; ++f) {
                if (f == translucent_face || towards(f) != to_viewer) continue;
                command += " -fill '" + model_picture::hex_colour(face_colours[f] >> 8) + "'" + model_picture::polygon(faces[f]);
                opaque.push_back({static_cast<std::uint8_t>(f + 1), faces[f]});
            }
        }
        translucent.push_back({1, faces[translucent_face]});
        model_picture::Bytes expected = model_picture::rgb_of(command, width, height);
        const std::array<Point, 4> texels = {Point(0, 0), Point(texel_far, 0), Point(texel_far, texel_far),
                                             Point(0, texel_far)};
        const std::array<Point, 4> corners = {faces[textured_face][0], faces[textured_face][1], faces[textured_face][2],
                                              faces[textured_face][3]};
        const model_picture::Bytes distorted = model_picture::perspective(texture_ppm(), texels, corners, width, height);
        // The screen-aligned sprite: the texture scaled to its rectangle's
        // size from the rectangle's corner, whose screen coordinates put
        // pixel centres on whole numbers (ImageMagick's half a pixel on); a
        // top off a whole pixel starts its rows one row's step on, as the
        // console's rectangles do, which moves the texture up a row.
        model_picture::Bytes scaled, distorted_sprite;
        if (parts_.sprites) {
            scaled = model_picture::rgb_of(
                "convert " + texture_ppm() +
                    " -virtual-pixel edge -filter point -interpolate bilinear -define distort:viewport=320x240+0+0"
                    " -distort SRT '0,0 " +
                    std::to_string((rectangle[2] - rectangle[0]) / texture_size) + "," +
                    std::to_string((rectangle[3] - rectangle[1]) / texture_size) + " 0 " +
                    std::to_string(rectangle[0] + 0.5) + "," +
                    std::to_string(rectangle[1] - (rectangle[1] != std::floor(rectangle[1]) ? 1 : 0) + 0.5) + "'",
                width, height);
            // The turned one: the texture distorted onto its corners. A sprite
            // mesh's render mode turns texture perspective off and selects the
            // doubled coordinate scale, so the quad's far corners reach texel
            // 62: past 31 it shows the texture's edge.
            const double far = 2 * texel_far;
            const std::array<Point, 4> turned_texels = {Point(0, 0), Point(far, 0), Point(far, far), Point(0, far)};
            distorted_sprite = model_picture::perspective(texture_ppm(), turned_texels, turned, width, height);
        }
        const model_picture::Regions below = model_picture::regions(width, height, opaque);
        const model_picture::Regions regions =
            model_picture::layered(below, model_picture::regions(width, height, translucent), 16);
        const std::uint32_t colour = face_colours[translucent_face];
        for (std::size_t i = 0; i < regions.ids.size(); ++i) {
            const model_picture::Bytes* from = below.ids[i] == textured_face + 1 ? &distorted
                                               : below.ids[i] == sprite_region     ? &scaled
                                               : below.ids[i] == turned_region     ? &distorted_sprite
                                                                                   : nullptr;
            if (from != nullptr) {
                for (int c = 0; c < 3; ++c) expected[3 * i + c] = (*from)[3 * i + c];
            }
            if (regions.ids[i] >= 16) {
                for (int c = 0; c < 3; ++c) {
                    const double src = double((colour >> (24 - 8 * c)) & 0xFF), dst = expected[3 * i + c];
                    const double a = translucent_alpha / 255.0;
                    expected[3 * i + c] = static_cast<std::uint8_t>(std::lround(a * src + (1 - a) * dst));
                }
            }
        }
        std::vector<int> tolerance(256, 1);
        tolerance[grid_region] = tolerance[text_region] = 255;
        tolerance[textured_face + 1] = tolerance[sprite_region] = tolerance[turned_region] = 2;
        for (std::size_t id = 16; id < tolerance.size(); ++id) tolerance[id] = 2;
        std::vector<std::size_t> compared;
        EXPECT_EQ(model_picture::differing(got, expected, regions, tolerance, "the cube", &compared), 0u);
        // Every region was looked at well inside its edges.
        for (std::uint32_t f = 0; f < face_count; ++f) {
            const std::size_t id = f == translucent_face ? 0 : f + 1;
            if (f != translucent_face && towards(f)) {
                EXPECT_GT(compared[id], 200u) << "face " << f;
            }
        }
        EXPECT_GT(compared[0], 20000u) << "the clear";
        if (parts_.terrain) {
            EXPECT_GT(compared[terrain_region], 1000u) << "the terrain";
        }
        if (parts_.sprites) {
            EXPECT_GT(compared[sprite_region], 500u) << "the screen-aligned sprite";
            EXPECT_GT(compared[turned_region], 500u) << "the turned sprite";
        }
        std::size_t behind = 0;
        for (std::size_t id = 17; id < compared.size(); ++id) behind += compared[id];
        EXPECT_GT(behind, 200u) << "the translucent face";
        return got;
    }

    // The screen-sprite grid of 3 x 2 tiles, 10 pixels of it past the left
    // edge: the tiles wholly on the screen equal the grid's picture, the cut
    // ones show it from the clip rule's texel on.
    void check_grid(const model_picture::Bytes& got) const {
        const std::uint32_t w = tile_size * grid_columns, h = tile_size * grid_rows;
        const int cut_texels = (-4 * grid_x) >> 1;
        std::size_t differing = 0, uncovered = 0;
        for (std::uint32_t y = 0; y < h; ++y) {
            for (int x = 0; x < int(w) + grid_x; ++x) {
                const std::size_t at = 3 * (std::size_t(grid_y + int(y)) * width + std::size_t(x));
                int gx = x - grid_x;
                if (gx < int(tile_size)) {
                    // The cut tiles: their rectangles start at the screen's edge
                    // with s advanced by half the cut in quarter pixels, which
                    // shows their texels from 20 on; past their last texel only
                    // their coverage is looked at.
                    gx = x + cut_texels;
                    if (gx >= int(tile_size)) {
                        uncovered += got[at] == 255 && got[at + 1] == 0 && got[at + 2] == 0;
                        continue;
                    }
                }
                const std::size_t from = 3 * (std::size_t(y) * w + std::size_t(gx));
                int worst = 0;
                for (int c = 0; c < 3; ++c) {
                    worst = std::max(worst, std::abs(int(got[at + c]) - int(pictures_.grid[from + c])));
                }
                if (worst > 2 && differing++ < 5) {
                    ADD_FAILURE() << "tile pixel (" << x << ", " << grid_y + int(y) << ") is " << int(got[at]) << " "
                                  << int(got[at + 1]) << " " << int(got[at + 2]) << ", the picture's "
                                  << int(pictures_.grid[from]) << " " << int(pictures_.grid[from + 1]) << " "
                                  << int(pictures_.grid[from + 2]);
                }
            }
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(uncovered, 0u) << "pixels of the cut tiles left clear";
    }

    // The debug text: its box equals the clear with each glyph cell cropped
    // from the font's sheet laid over it at its place, and the glyphs cover
    // some of it.
    void check_text(const model_picture::Bytes& got) const {
        const model_picture::Bytes expected = model_picture::rgb_of(
            "convert -size 320x240 xc:'#FF0000'" + frame_cycle_overlays::text_composites(text_rows), width, height);
        std::size_t differing = 0, glyph_pixels = 0;
        for (std::uint32_t y = text_rows[0]; y < text_rows[0] + frame_cycle_overlays::glyph_height; ++y) {
            for (std::uint32_t x = frame_cycle_overlays::text_x; x < frame_cycle_overlays::text_x + text_width(); ++x) {
                const std::size_t at = 3 * (std::size_t(y) * width + x);
                int worst = 0;
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(got[at + c]) - int(expected[at + c])));
                glyph_pixels += !(got[at] == 255 && got[at + 1] == 0 && got[at + 2] == 0);
                if (worst > 1 && differing++ < 5) {
                    ADD_FAILURE() << "text pixel (" << x << ", " << y << ") is " << int(got[at]) << " " << int(got[at + 1])
                                  << " " << int(got[at + 2]) << ", ImageMagick's " << int(expected[at]) << " "
                                  << int(expected[at + 1]) << " " << int(expected[at + 2]);
                }
            }
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(glyph_pixels, 100u) << "the glyphs drawn";
    }

    static std::uint32_t text_width() {
        return frame_cycle_overlays::glyph_width * static_cast<std::uint32_t>(std::strlen(frame_cycle_overlays::text));
    }

    // Regions besides the faces' (1-6) and the translucent face's (16 on).
    static constexpr std::uint8_t terrain_region = 10, sprite_region = 11, turned_region = 12, text_region = 14,
                                  grid_region = 15;
};

TEST_F(CubePicture, TheCubesFacesMatchTheirProjectedPolygonsTheBlendAndTheDistortedTexture) { check_cube(); }

// The same scene with the screen-sprite grid of 3 x 2 tiles beside the cube,
// 10 pixels of it past the left edge: the tiles wholly on the screen equal
// the grid's picture, the cut ones show it from the clip rule's texel on.
class GridPicture : public CubePicture {
protected:
    GridPicture() { parts_.grid = true; }
};

TEST_F(GridPicture, TheScreenSpriteTilesBesideTheCubeEqualTheirPicture) {
    const model_picture::Bytes got = check_cube();
    ASSERT_FALSE(got.empty());
    check_grid(got);
}

// The whole scene: the cube, the grid, the terrain, the two sprites and the
// debug text in one frame.
class WholeScenePicture : public CubePicture {
protected:
    WholeScenePicture() { parts_ = whole_scene; }
};

TEST_F(WholeScenePicture, TerrainSpritesAndTextBesideTheCubeAndTheGridMatchTheirReferences) {
    const model_picture::Bytes got = check_cube();
    ASSERT_FALSE(got.empty());
    check_grid(got);
    check_text(got);
}

}  // namespace
