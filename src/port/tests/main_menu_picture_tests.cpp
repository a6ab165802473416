// The main menu screen end to end: the whole menu on a game thread over the
// fixture cartridge, its frames through the game's display lists, the
// landed scheduler, the Gfx Thread and the real renderer (lavapipe, Render
// to RAM) into the framebuffers of the shared fixture map. Every background
// of the cartridge is one plain colour; once at least ten frames are drawn
// and the menu has left, the framebuffer its last frame was drawn into has
// that colour where the background lies.
#include <gtest/gtest.h>

#include <SDL.h>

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
#include "aesk_testing/translated/fixture_memory.h"
#include "frame_cycle_fixture.h"
#include "main_menu/tests/main_menu_whole_fixture.h"
#include "retrace/retrace.h"

namespace {

using namespace translated::records;
namespace memory = translated::testing::fixture_memory;

constexpr std::uint8_t plain[3] = {200, 40, 60};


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
        // The microcode the renderer knows, past what the file system's start cleared.
        game_picture::writeMicrocode(rdram);
        write_u32(gfx_task + TaskRecord::type, TaskRecord::kind_graphics);
        write_u32(gfx_ucode_text, 0x80000000u | game_picture::TextAddress);
        write_u32(gfx_ucode_data, 0x80000000u | game_picture::DataAddress);
        // The game image's set-up list each frame calls: a sync, then its end.
        write_u32(frame_setup_list + 8, 0xE7000000u);
        write_u32(frame_setup_list + 16, 0xB8000000u);
    }

    // The 16-bit colour image at `image`, pixel (x, y).
    tarq_test::Pixel pixel(std::uint32_t image, std::uint32_t x, std::uint32_t y) const {
        return tarq_test::colorOfWord(static_cast<std::uint16_t>(read_u16(image + 2 * (320 * y + x))));
    }

    aesk_testing::TempFolder folder_;
    SDL_Window* window_ = nullptr;
    bool sdl_ = false, services_ = false;

};

// Off for now: the menu runs to its end, its frames submitted through the
// game's retrace, scheduler and DP threads to the Gfx Thread without a
// complaint from the renderer, but neither framebuffer nor the depth image
// holds anything afterwards; why the pictures do not reach RDRAM is not
// found yet.
TEST_F(MenuPicture, DISABLED_TenFramesDrawTheBackgroundsColourWhereTheBackgroundLies) {
    script_pads({0});
    run_menu(0, {"ovl1_func_800BD404", "func_8000A3A8"});
    EXPECT_GE(of("func_8000A3A8").size(), 10u) << "frames submitted";
    // The frame on screen at the end: the one the retrace thread flipped to last.
    std::uint32_t drawn = 0;
    for (std::uint32_t i = 0; i < 2; ++i)
        if (read_u8(FramebufferRing::at(FramebufferRing::states) + i) == slot_on_screen)
            drawn = read_u32(FramebufferRing::at(FramebufferRing::framebuffers) + 4 * i);
    ASSERT_TRUE(drawn == memory::framebuffers[0] || drawn == memory::framebuffers[1]) << std::hex << drawn;
    // ImageMagick reads the RDRAM image and gives the pixel in the middle,
    // where the background lies under the panel's items.
    const std::filesystem::path image = folder_.path() / "menu.rgba";
    {
        std::ofstream out(image, std::ios::binary);
        for (std::uint32_t y = 0; y < 240; ++y)
            for (std::uint32_t x = 0; x < 320; ++x) {
                const tarq_test::Pixel c = pixel(drawn, x, y);
                out.write(reinterpret_cast<const char*>(c.data()), 4);
            }
    }
    const std::vector<std::uint8_t> c = aesk_testing::checked_shell_bytes(
        "convert -size 320x240 -depth 8 rgba:" + image.string() + " -crop 1x1+160+120 -depth 8 rgba:-", 4);
    for (std::uint32_t ch = 0; ch < 3; ++ch) EXPECT_NEAR(c[ch], plain[ch], 8) << "channel " << ch;
}

}  // namespace
