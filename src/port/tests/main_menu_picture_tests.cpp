// The main menu screen end to end: the whole menu on a game thread over the
// fixture cartridge, its frames through the game's display lists, the
// landed scheduler, the Gfx Thread and the real renderer (lavapipe, Render
// to RAM) into the framebuffers of the shared fixture map. Every background
// of the cartridge is one plain colour; once at least ten frames are drawn
// and the menu has left, the framebuffer its last frame was drawn into has
// that colour where the background lies.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/tarq/tarq_rgba5551_reference.h"
#include "aesk_testing/translated/boot_values.h"
#include "aesk_testing/translated/fixture_memory.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/view_game_data.h"
#include "frame_cycle_fixture.h"
#include "frame_cycle_models.h"
#include "main_menu/tests/main_menu_whole_fixture.h"
#include "models/tests/models_writer.h"
#include "retrace/retrace.h"

namespace {

using namespace translated::records;
namespace memory = translated::testing::fixture_memory;

constexpr std::uint8_t plain[3] = {200, 40, 60};
constexpr int tolerance = 8;


class MenuPicture : public main_menu_test::WholeMenu {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = WholeMenu::pictures();
        picture_test::Image image{64, 32, 3, {}};
        for (std::uint32_t i = 0; i < 64 * 32; ++i) image.pixels.insert(image.pixels.end(), plain, plain + 3);
        const picture_test::Bytes background = picture_test::cjpeg(image, "-sample 2x2 -quality 95");
        for (auto& f : files) {
            if (f.path == "pics/title" || f.path == "pics/leave" || f.path.rfind("pics/bg", 0) == 0) f.bytes = background;
        }
        return files;
    }

    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_VULKAN_DEVICE();
        AESK_NEEDS_PROGRAM("convert", "imagemagick");
        WholeMenu::SetUp();
        setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
        setenv("AESK_DEV_DIR", folder_.path().c_str(), 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        sdl_ = true;
        window_ = SDL_CreateWindow("main menu picture test", 0, 0, 640, 480, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        game_picture::registerMicrocode();
        frame_cycle_fixture::write_vi_mode(rdram, 16);
        vantor::bind_function_address(retrace_thread_entry, thread_80014260_pri75);
        vantor::bind_function_address(scheduler_thread_entry, sp_scheduler_thread);
        vantor::bind_function_address(dp_thread_entry, thread_80016ad4_pri7a);
        veskor::store_renderer_callbacks({.create_render_context = frame_cycle_fixture::create_context});
        veskor::apply_graphics_config(veskor::renderer::GraphicsConfig{});
        veskor::set_vi_mode(rdram, std::int32_t(0x80000000u | frame_cycle_fixture::mode_address));
        veskor::set_vi_framebuffer(memory::framebuffers[1]);
        veskor::start_event_threads(rdram, {.window = window_, .thread_id = hostos::current_thread_id()});
        services_ = true;
    }

    void TearDown() override {
        if (services_) {
            vantor::request_exit();
            veskor::signal_runtime_exit();
            veskor::join_service_threads();
        }
        WholeMenu::TearDown();
        if (services_) {
            veskor::reset_vi_state();
            vantor::return_to_idle_after_quit();
        }
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        if (sdl_) SDL_Quit();
    }

    // The game's start-up: the ring lock, then the retrace, scheduler and
    // DP threads as the game starts them (each makes its own queues), and an
    // idle thread that delivers what the Gfx and VI threads send while every
    // game thread waits.
    void start_frames() override {
        set_args({ring_lock_queue, ring_lock_buffer, 1});
        call(osCreateMesgQueue_vantor);
        set_args({ring_lock_queue, 0, 0});
        call(osSendMesg_vantor);
        const std::uint32_t threads[][4] = {{retrace_thread, retrace_thread_entry, retrace_thread_stack, 0x75},
                                            {scheduler_thread, scheduler_thread_entry, scheduler_thread_stack, 0x7A},
                                            {dp_thread, dp_thread_entry, dp_thread_stack, 0x7A}};
        for (const auto& t : threads) {
            veskor::make_thread(rdram, static_cast<std::int32_t>(t[0]), 0, t[1], 0, t[2], static_cast<std::int32_t>(t[3]));
            veskor::launch_thread(rdram, static_cast<std::int32_t>(t[0]));
        }
        start(make(4, 1, [this] { veskor::park_forever(rdram); }));
    }

    // After the loaders' graphics set-up: its framebuffers and depth image
    // are the shared map's, where the renderer writes whole pictures.
    void frames_planted() override {
        for (std::uint32_t i = 0; i < 2; ++i)
            write_u32(FramebufferRing::at(FramebufferRing::framebuffers) + 4 * i, memory::framebuffers[i]);
        write_u32(RenderState::at(RenderState::depth_image), memory::picture_depth_buffer);
        // The microcode the renderer knows, past what the file system's start
        // cleared, and the data-memory image its tasks start from.
        game_picture::writeMicrocode(rdram);
        frame_cycle_models::plant_microcode_data(rdram);
        // The game image's task record and set-up list.
        translated::testing::plant(
            rdram, translated::testing::graphics_task_values(0x80000000u | game_picture::TextAddress,
                                                             0x80000000u | game_picture::DataAddress));
        // The game image's constants the frame's lists are made from; the
        // display-thread fixture never reads the lists, so it leaves them
        // zero, and zero scales make every scissor and sprite rectangle
        // empty: the view's (the scissor), the screen sprites' (positions,
        // steps, cell sizes), and the texture modes' combine (the texel's
        // colour; zero words would combine to black). Colour dither off, so
        // that a plain picture stays plain in 16 bits.
        translated::testing::plant_view_game_data(rdram);
        models_test::plant_sprite_game_data(rdram);
        frame_cycle_models::plant_texel_combine(rdram);
        write_u32(RenderStateData::blend_words_a, frame_cycle_models::no_colour_dither);
        write_u32(RenderStateData::blend_words_b, frame_cycle_models::no_alpha_dither);
    }

    // The 16-bit colour image at `image`, pixel (x, y).
    tarq_test::Pixel pixel(std::uint32_t image, std::uint32_t x, std::uint32_t y) const {
        return tarq_test::colorOfWord(static_cast<std::uint16_t>(read_u16(image + 2 * (320 * y + x))));
    }

    aesk_testing::TempFolder folder_;
    SDL_Window* window_ = nullptr;
    bool sdl_ = false, services_ = false;

};

// The whole frame: at least ten frames through the renderer, and the one
// on screen at the end holds the plain colour over the whole place the
// background sprite names (its position about the menu view's centre, its
// tiles at its scale), and not beyond it, where nothing draws.
TEST_F(MenuPicture, TenFramesDrawTheBackgroundsColourWhereTheBackgroundLies) {
    script_pads({0});
    // The renderer's reader says on standard error when a list it walks is
    // cut short or its microcode is unknown: the menu's lists give it nothing to say.
    testing::internal::CaptureStderr();
    run_menu(0, {"ovl1_func_800BD404", "func_8000A3A8"});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(frame_cycle_fixture::renderer_complaint(said), "") << said;
    EXPECT_GE(of("func_8000A3A8").size(), 10u) << "frames submitted";
    // The frame on screen at the end: the one the retrace thread flipped to last.
    std::uint32_t drawn = 0;
    for (std::uint32_t i = 0; i < 2; ++i)
        if (read_u8(FramebufferRing::at(FramebufferRing::states) + i) == slot_on_screen)
            drawn = read_u32(FramebufferRing::at(FramebufferRing::framebuffers) + 4 * i);
    ASSERT_TRUE(drawn == memory::framebuffers[0] || drawn == memory::framebuffers[1]) << std::hex << drawn;
    // The background's place on the 320 x 240 screen, from its records.
    const std::uint32_t picture = read_u32(MainMenuScreen::background);
    const std::uint32_t sprite = read_u32(picture + PictureDescriptor::sprite);
    const auto edge = [&](std::uint32_t position, std::uint32_t centre, std::uint32_t tiles, std::uint32_t tile,
                          std::uint32_t scale, std::int32_t limit, std::int32_t& from, std::int32_t& to) {
        from = static_cast<std::int32_t>(read_float(sprite + position)) +
               static_cast<std::int32_t>(read_u32(FrontendScene::view + centre));
        to = from + static_cast<std::int32_t>(read_u16(sprite + tiles) * read_u16(picture + tile) * read_float(sprite + scale));
        from = std::clamp(from, 0, limit);
        to = std::clamp(to, 0, limit);
    };
    std::int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    edge(PictureSprite::x, view_record::centre_x, PictureSprite::tiles_across, PictureDescriptor::tile_width,
         PictureSprite::x_scale, 320, x0, x1);
    edge(PictureSprite::y, view_record::centre_y, PictureSprite::tiles_down, PictureDescriptor::tile_height,
         PictureSprite::y_scale, 240, y0, y1);
    ASSERT_GT(x1 - x0, 16) << "the background lies off the screen";
    ASSERT_GT(y1 - y0, 16) << "the background lies off the screen";
    const std::filesystem::path image = folder_.path() / "menu.rgba";
    {
        std::ofstream out(image, std::ios::binary);
        for (std::uint32_t y = 0; y < 240; ++y)
            for (std::uint32_t x = 0; x < 320; ++x) {
                const tarq_test::Pixel c = pixel(drawn, x, y);
                out.write(reinterpret_cast<const char*>(c.data()), 4);
            }
    }
    // ImageMagick reads the RDRAM image and cuts out the background's place.
    const std::uint32_t w = static_cast<std::uint32_t>(x1 - x0), h = static_cast<std::uint32_t>(y1 - y0);
    const std::string crop = std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x0) + "+" + std::to_string(y0);
    const std::vector<std::uint8_t> area = aesk_testing::checked_shell_bytes(
        "convert -size 320x240 -depth 8 rgba:" + image.string() + " -crop " + crop + " +repage -depth 8 rgba:-",
        std::size_t{4} * w * h);
    // Within a 16-bit step (a 5-bit channel steps by 255 / 31) and the
    // picture's own rounding.
    const auto like_plain = [](const std::uint8_t* c) {
        for (std::uint32_t ch = 0; ch < 3; ++ch)
            if (std::abs(int(c[ch]) - int(plain[ch])) > tolerance) return false;
        return true;
    };
    std::uint32_t unlike = 0, first = w * h;
    for (std::uint32_t i = 0; i < w * h; ++i)
        if (!like_plain(&area[4 * i]) && unlike++ == 0) first = i;
    EXPECT_EQ(unlike, 0u) << "pixels unlike the plain colour in " << crop << ", the first at (" << x0 + first % w
                          << ", " << y0 + first / w << ")";
    // Past its far corner's edges the background is not drawn.
    const auto is_plain = [&](std::int32_t x, std::int32_t y) {
        return like_plain(pixel(drawn, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)).data());
    };
    if (x1 < 320) {
        EXPECT_FALSE(is_plain(x1, y0)) << "right of the background";
    }
    if (y1 < 240) {
        EXPECT_FALSE(is_plain(x0, y1)) << "below the background";
    }
}

}  // namespace
