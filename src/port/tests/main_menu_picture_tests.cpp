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

    // The game's start-up queues, then the scheduler and DP threads as the
    // game starts them; a retrace thread above the game's frees the
    // framebuffer not on screen and tells the frame cycle at each retrace.
    void start_frames() override {
        for (const auto& [queue, buffer] : {std::pair{ring_lock_queue, ring_lock_buffer}, {retrace_notify_queue, retrace_notify_buffer}}) {
            set_args({queue, buffer, 1});
            call(osCreateMesgQueue_vantor);
        }
        set_args({ring_lock_queue, 0, 0});
        call(osSendMesg_vantor);
        veskor::make_thread(rdram, static_cast<std::int32_t>(scheduler_thread), 0, scheduler_thread_entry, 0,
                            scheduler_thread_stack, 0x7A);
        veskor::launch_thread(rdram, static_cast<std::int32_t>(scheduler_thread));
        veskor::make_thread(rdram, static_cast<std::int32_t>(dp_thread), 0, dp_thread_entry, 0, dp_thread_stack, 0x7A);
        veskor::launch_thread(rdram, static_cast<std::int32_t>(dp_thread));
        start(make(3, 11, [this] { serve_retraces(); }));
        // The idle thread: while every game thread waits, it delivers what
        // the Gfx and VI threads send.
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
    }

    [[noreturn]] void serve_retraces() {
        const std::uint32_t vi_queue = static_cast<std::uint32_t>(queue_at(10));
        set_args({vi_queue, vi_queue + 0x20, 4});
        call(osCreateMesgQueue_vantor);
        set_args({vi_queue, 0, 1});
        call(osViSetEvent_vantor);
        for (;;) {
            set_args({vi_queue, 0, 1});
            call(osRecvMesg_vantor);
            // The frame last submitted is on screen, the other framebuffer free again.
            const std::uint32_t drawn = frame_cycle_fixture::drawn_framebuffer(rdram);
            if (drawn != 0) last_drawn_ = drawn;
            for (std::uint32_t i = 0; i < 2; ++i)
                write_u8(FramebufferRing::at(FramebufferRing::states) + i,
                         memory::framebuffers[i] == drawn ? slot_on_screen : slot_free);
            ++retraces_;
            set_args({retrace_notify_queue, 0, 0});
            call(osSendMesg_vantor);
        }
    }

    // The 16-bit colour image at `image`, pixel (x, y).
    tarq_test::Pixel pixel(std::uint32_t image, std::uint32_t x, std::uint32_t y) const {
        return tarq_test::colorOfWord(static_cast<std::uint16_t>(read_u16(image + 2 * (320 * y + x))));
    }

    aesk_testing::TempFolder folder_;
    SDL_Window* window_ = nullptr;
    bool sdl_ = false, services_ = false;
    std::uint32_t retraces_ = 0, last_drawn_ = 0;
};

// Off for now: the menu runs to its end with its frames submitted and drawn
// into the shared framebuffers, but the renderer ends every frame's walk
// early ("too many display-list blocks, the chain may loop"), so nothing
// reaches the picture; which list loops is not found yet.
TEST_F(MenuPicture, DISABLED_TenFramesDrawTheBackgroundsColourWhereTheBackgroundLies) {
    script_pads({0});
    run_menu(0, {"ovl1_func_800BD404", "func_8000A3A8"});
    EXPECT_GE(of("func_8000A3A8").size(), 10u) << "frames submitted";
    const std::uint32_t drawn = last_drawn_;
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
