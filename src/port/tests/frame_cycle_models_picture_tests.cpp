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
// the tiles' picture and the clip rule of its rectangles.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "frame_cycle_models.h"
#include "model_picture.h"
#include "strov_validation.h"

namespace {

using namespace frame_cycle_models;
using model_picture::Point;

class CubePicture : public testing::Test {
protected:
    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_VULKAN_DEVICE();
        AESK_NEEDS_PROGRAM("convert", "imagemagick");
        setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
        setenv("AESK_DEV_DIR", folder_.path().c_str(), 1);
        texture_ = draw_texture(folder_.path());
        if (with_grid_) grid_ = draw_grid(folder_.path());
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("model picture test", 0, 0, 640, 480, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        rdram_ = vantor::reserve_rdram();
        ASSERT_NE(rdram_, nullptr);
        strov::test::startValidation();
        validating_ = true;
        before_frames = [this](std::uint8_t* r, RegisterContext* ctx) {
            set_up_scene(r, ctx, texture_, with_grid_ ? &grid_ : nullptr);
        };
        start_frame_cycle(rdram_, window_, bits);
        running_ = true;
    }

    void TearDown() override {
        if (running_) stop_frame_cycle();
        before_frames = nullptr;
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
        if (rdram_ != nullptr) vantor::release_rdram(rdram_);
        if (validating_) strov::test::expectNoValidationErrors();
    }

    float read_float(std::uint32_t a) const { return std::bit_cast<float>(mips::load_u32(rdram_, addr(a))); }

    // The view's projection from the records the view set-up reads.
    model_picture::Projection projection() const {
        const double w = mips::load_u32(rdram_, addr(view + view_record::aspect_numerator));
        const double h = mips::load_u32(rdram_, addr(view + view_record::aspect_denominator));
        const double aspect = read_float(rs(RenderState::aspect_scale)) *
                              (double(mips::load_u32(rdram_, addr(rs(RenderState::full_frame_height)))) /
                               double(mips::load_u32(rdram_, addr(rs(RenderState::width))))) *
                              (w / h);
        return {read_float(view + view_record::field_of_view),
                aspect,
                read_float(ViewData::perspective_scale),
                w,
                h,
                double(mips::load_u32(rdram_, addr(view + view_record::centre_x))),
                double(mips::load_u32(rdram_, addr(view + view_record::centre_y)))};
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

    model_picture::Bytes framebuffer(std::uint32_t image) const {
        model_picture::Bytes out;
        for (std::uint32_t i = 0; i < width * height; ++i) {
            const std::uint32_t w = mips::load_u32(rdram_, addr(image + 4 * i));
            out.push_back(std::uint8_t(w >> 24));
            out.push_back(std::uint8_t(w >> 16));
            out.push_back(std::uint8_t(w >> 8));
        }
        return out;
    }

    // Two frames drawn; the cube checked against its projected polygons,
    // the blend and the distorted texture; the framebuffer of the second.
    model_picture::Bytes check_cube() {
        testing::internal::CaptureStderr();
        std::uint32_t drawn = 0;
        [&] {
            // The second frame draws what the first did, into the other buffer.
            for (int frame = 0; frame < 2; ++frame) ASSERT_TRUE(one_frame()) << "the frame's task never ended";
            drawn = mips::load_u32(rdram_, addr(mips::load_u32(rdram_, addr(address_patch_table)) + 4));
        }();
        const std::string said = testing::internal::GetCapturedStderr();
        for (const char* diagnostic : {"ended early", "Unable to find a matching GBI", "is not rendered"}) {
            EXPECT_EQ(said.find(diagnostic), std::string::npos) << said;
        }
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
        if (with_grid_) opaque.push_back({grid_region, {Point(gx0, gy0), Point(gx1, gy0), Point(gx1, gy1), Point(gx0, gy1)}});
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
        const model_picture::Regions below = model_picture::regions(width, height, opaque);
        const model_picture::Regions regions =
            model_picture::layered(below, model_picture::regions(width, height, translucent), 16);
        const std::uint32_t colour = face_colours[translucent_face];
        for (std::size_t i = 0; i < regions.ids.size(); ++i) {
            if (below.ids[i] == textured_face + 1) {
                for (int c = 0; c < 3; ++c) expected[3 * i + c] = distorted[3 * i + c];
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
        tolerance[grid_region] = 255;
        tolerance[textured_face + 1] = 2;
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
        std::size_t behind = 0;
        for (std::size_t id = 17; id < compared.size(); ++id) behind += compared[id];
        EXPECT_GT(behind, 200u) << "the translucent face";
        return got;
    }

    aesk_testing::TempFolder folder_{"port_frame_cycle_models"};
    static constexpr std::uint8_t grid_region = 15;
    bool with_grid_ = false;
    model_picture::Bytes texture_, grid_;
    SDL_Window* window_ = nullptr;
    std::uint8_t* rdram_ = nullptr;
    bool validating_ = false;
    bool running_ = false;
};

TEST_F(CubePicture, TheCubesFacesMatchTheirProjectedPolygonsTheBlendAndTheDistortedTexture) { check_cube(); }

// The same scene with the screen-sprite grid of 3 x 2 tiles beside the cube,
// 10 pixels of it past the left edge: the tiles wholly on the screen equal
// the grid's picture, the cut ones show it from the clip rule's texel on.
class GridPicture : public CubePicture {
protected:
    GridPicture() { with_grid_ = true; }
};

TEST_F(GridPicture, TheScreenSpriteTilesBesideTheCubeEqualTheirPicture) {
    const model_picture::Bytes got = check_cube();
    ASSERT_FALSE(got.empty());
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
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(got[at + c]) - int(grid_[from + c])));
            if (worst > 2 && differing++ < 5) {
                ADD_FAILURE() << "tile pixel (" << x << ", " << grid_y + int(y) << ") is " << int(got[at]) << " "
                              << int(got[at + 1]) << " " << int(got[at + 2]) << ", the picture's " << int(grid_[from])
                              << " " << int(grid_[from + 1]) << " " << int(grid_[from + 2]);
            }
        }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(uncovered, 0u) << "pixels of the cut tiles left clear";
}

}  // namespace
