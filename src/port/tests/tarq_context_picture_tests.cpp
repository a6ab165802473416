// A game's picture end to end through the render context: the game's VI
// mode and framebuffer set as its VI routines set them, a graphics task of
// the fixture assembler's display list dispatched as its task routine does,
// the console OS services' Gfx Thread driving the context over the real
// renderer, and the VI Thread's screen updates showing the picture in a real
// SDL window (Xvfb) on lavapipe with the validation layer. The window is
// read back from the X server and compared with ImageMagick's drawing.
// Every setting is the player's default "graphics.json", and the renderer's
// filter and border cutting, which "graphics.json" has no option for, keep
// the renderer's defaults: the picture is the one the game shows, not one
// tuned for the comparison.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "aesk_testing/tarq/game_picture_support.h"
#include "hostos/thread.h"
#include "port/tarq_context.h"
#include "strov_validation.h"
#include "halden/games.h"
#include "halden/idle_after_quit.h"
#include "halden/rdram.h"
#include "veskor/callbacks.h"
#include "veskor/events.h"
#include "veskor/graphics_config.h"
#include "veskor/os_task.h"
#include "veskor/queues.h"
#include "veskor/threads.h"
#include "veskor/vi.h"

// After the renderer's headers: Xlib's macros would reach them.
#include <SDL_syswm.h>

#include "aesk_testing/tarq/window_picture.h"

namespace {

using namespace game_picture;

// The game's two framebuffers, and the display lists that draw into each.
constexpr std::uint32_t image_addresses[2] = {0x100000, 0x140000};
constexpr std::uint32_t list_addresses[2] = {ListAddress, ListAddress + 0x400};
constexpr std::uint32_t mode_address = 0x3000;
constexpr std::uint32_t task_address = 0x3100;
// The game's queue that hears of the RDP's end of each task.
constexpr std::uint32_t dp_queue_address = 0x3200, dp_queue_capacity = 8;
constexpr int window_width = 1280, window_height = 720;

// The game's NTSC 320 x 240 mode record (OSViMode) with 16-bit pixels and
// gamma off, as the game's VI routines hand it over: what the VI Thread
// computes the registers from.
void write_vi_mode(std::uint8_t* rdram) {
    const std::uint32_t words[] = {0x02,       0x3002,     Width,      0x03E52239, 0x020D, 0x0C15, 0x0C150C15,
                                   0x006C02EC, 0x0200,     0,          2 * Width,  0x0400, 0x002501FF,
                                   0x000E0204, 0x02};
    std::memcpy(rdram + mode_address, words, sizeof(words));
}

// The application's render-context factory, without UI hooks or window host.
void create_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t* rdram,
                    veskor::HostWindowRef window, std::uint8_t developer_mode) {
    tollan64::renderer::create_tarq_context(out, rdram, window, developer_mode, nullptr, nullptr);
}

class GamePictureThroughTheGfxThread : public testing::Test {
protected:
    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_VULKAN_DEVICE();
        AESK_NEEDS_PROGRAM("convert", "imagemagick");
        AESK_NEEDS_PROGRAM("compare", "imagemagick");
        setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
        setenv("AESK_DEV_DIR", folder_.path().c_str(), 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("game picture test", 0, 0, window_width, window_height, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_EQ(SDL_GetWindowWMInfo(window_, &info), SDL_TRUE);
        x_display_ = info.info.x11.display;
        x_window_ = info.info.x11.window;
        window_picture::keepContents(x_display_, x_window_);

        rdram_ = vantor::reserve_rdram();
        ASSERT_NE(rdram_, nullptr);
        registerMicrocode();
        writeMicrocode(rdram_);
        write_vi_mode(rdram_);

        vantor::GameRegistration game;
        game.game_id = "port.picture";
        vantor::store_game_registration(game);
        ASSERT_TRUE(vantor::begin_game(game.game_id));
        veskor::store_renderer_callbacks({.create_render_context = create_context});
        const std::uint32_t queue[] = {0, 0, 0, 0, dp_queue_capacity, 0x80000000u | (dp_queue_address + 0x20)};
        std::memcpy(rdram_ + dp_queue_address, queue, sizeof(queue));
        veskor::bind_event_queue(veskor::event_dp, std::int32_t(0x80000000u | dp_queue_address), 1);
        veskor::apply_graphics_config(veskor::renderer::GraphicsConfig{});
        // What the game's VI routines do before its first frame.
        veskor::set_vi_mode(rdram_, std::int32_t(0x80000000u | mode_address));
        veskor::set_vi_framebuffer(0x80000000u | image_addresses[0]);

        strov::test::startValidation();
        validating_ = true;
        veskor::start_event_threads(rdram_, {.window = window_, .thread_id = hostos::current_thread_id()});
        running_ = true;
    }

    void TearDown() override {
        if (running_) {
            vantor::request_exit();
            veskor::signal_runtime_exit();
            veskor::join_service_threads();
            // As the runtime ends a quit: a later test in this process starts anew.
            veskor::reset_vi_state();
            vantor::return_to_idle_after_quit();
        }
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        SDL_Quit();
        if (rdram_ != nullptr) {
            vantor::release_rdram(rdram_);
        }
        if (validating_) {
            strov::test::expectNoValidationErrors();
        }
    }

    // A scene's display list for each framebuffer, written while no task
    // is in flight: the Gfx Thread reads one while the test hands over the
    // next.
    void write_lists(const std::function<void(dlasm::Assembler&)>& more) {
        writeQuadrantList(rdram_, image_addresses[1], more);
        std::memcpy(rdram_ + list_addresses[1], rdram_ + ListAddress, 0x200);
        writeQuadrantList(rdram_, image_addresses[0], more);
    }

    // Whether the RDP finished a task since the last look: the test thread
    // stands in for the game side, which takes the services' messages in.
    bool task_done() {
        veskor::deliver_external_messages(rdram_);
        std::uint32_t valid = 0;
        std::memcpy(&valid, rdram_ + dp_queue_address + veskor::os_mesg_queue::valid_offset, 4);
        if (valid == 0) {
            return false;
        }
        const std::uint32_t none = 0;
        std::memcpy(rdram_ + dp_queue_address + veskor::os_mesg_queue::valid_offset, &none, 4);
        return true;
    }

    // One frame as the game makes it: the task that draws into the buffer
    // not shown, handed over by its record's address as the game's task
    // routine does (the services copy the record), and once the RDP is done
    // with it the swap to that buffer.
    void game_frame() {
        const int buffer = frames_++ % 2 == 0 ? 1 : 0;
        OSTask task{};
        task.type = 1;
        task.ucode = 0x80000000u | TextAddress;
        task.ucode_data = 0x80000000u | DataAddress;
        task.data_ptr = 0x80000000u | list_addresses[buffer];
        std::memcpy(rdram_ + task_address, &task, sizeof(task));
        veskor::dispatch_rsp_task(rdram_, std::int32_t(0x80000000u | task_address));
        // The first task waits for the renderer's pipelines, which lavapipe
        // compiles slowly on a loaded machine.
        ASSERT_TRUE(aesk_testing::wait_until([this] { return task_done(); }, std::chrono::minutes(2)))
            << "the task never ended";
        veskor::set_vi_framebuffer(0x80000000u | image_addresses[buffer]);
    }

    std::vector<std::uint8_t> window_pixels() {
        return window_picture::readWindow(x_display_, x_window_, window_width, window_height);
    }

    aesk_testing::TempFolder folder_{"port_picture"};
    SDL_Window* window_ = nullptr;
    Display* x_display_ = nullptr;
    Window x_window_ = 0;
    std::uint8_t* rdram_ = nullptr;
    bool validating_ = false;
    bool running_ = false;
    int frames_ = 0;
};

// A 32 x 32 RGBA16 texture of four 16 x 16 squares (yellow, cyan, magenta,
// black, left to right, top to bottom) in RDRAM, 16-bit values at their
// address XOR 2 as RDRAM keeps them.
constexpr std::uint32_t texture_address = 0x180000, texture_size = 32;
constexpr window_picture::Rectangle texture_squares[4] = {
    {0, 0, 0, 0, "#FFFF00"}, {0, 0, 0, 0, "#00FFFF"}, {0, 0, 0, 0, "#FF00FF"}, {0, 0, 0, 0, "#000000"}};
void write_texture(std::uint8_t* rdram) {
    const std::uint16_t pixels[4] = {0xFFC1, 0x07FF, 0xF83F, 0x0001};
    for (std::uint32_t y = 0; y < texture_size; y++) {
        for (std::uint32_t x = 0; x < texture_size; x++) {
            const std::uint16_t pixel = pixels[(y / 16) * 2 + x / 16];
            std::memcpy(rdram + ((texture_address + (y * texture_size + x) * 2) ^ 2), &pixel, 2);
        }
    }
}

// Where the texture lands in the game's frame: copied texel for texel in
// copy mode.
constexpr std::uint32_t texture_x = 144, texture_y = 104;

void copy_texture_rectangle(dlasm::Assembler& dl) {
    constexpr std::uint32_t CopyMode = 0x200000, LoadTile = 7, line = texture_size * 2 / 8;
    constexpr std::uint32_t last = (texture_size - 1) << 2;
    dl.pipeSync().setOtherMode(CopyMode, 0);
    dl.setTextureImage(0, 2, texture_size, texture_address).setTile(0, 2, line, 0, LoadTile << 24);
    dl.loadTile(LoadTile, 0, 0, last, last);
    dl.setTile(0, 2, line, 0, 0).setTileSize(0, 0, 0, last, last);
    // The game's microcode takes the rectangle's s, t and steps from the two
    // words right after it. Copy mode moves four 16-bit texels a step and
    // includes the last column.
    const std::uint32_t ulx = texture_x << 2, uly = texture_y << 2;
    const std::uint32_t lrx = (texture_x + texture_size - 1) << 2, lry = (texture_y + texture_size - 1) << 2;
    dl.command(0xE4000000u | lrx << 12 | lry, ulx << 12 | uly).words({0, (4u << 10) << 16 | (1u << 10)});
}

TEST_F(GamePictureThroughTheGfxThread, GameFramesReachTheWindowAsImageMagickDrawsThem) {
    write_texture(rdram_);
    // The renderer cuts the VI's black borders away: the picture fills the
    // window's height and takes the width of the VI's spans, 640 of h_start
    // by 474 half-lines of v_start, centred.
    const double shown_width = window_height * 640.0 / 474.0;
    const double left = window_width / 2.0 - shown_width / 2.0;
    const double scale_x = shown_width / Width, scale_y = double(window_height) / Height;
    // A rectangle of the game's frame (its last column and row included) in
    // the window.
    const auto shown = [&](double x0, double y0, double x1, double y1, std::string color) {
        return window_picture::Rectangle{std::uint32_t(std::lround(left + x0 * scale_x)),
                                         std::uint32_t(std::lround(y0 * scale_y)),
                                         std::uint32_t(std::lround(left + (x1 + 1) * scale_x)) - 1,
                                         std::uint32_t(std::lround((y1 + 1) * scale_y)) - 1, std::move(color)};
    };
    std::vector<window_picture::Rectangle> quadrants;
    for (std::uint32_t q = 0; q < 4; q++) {
        const std::uint32_t x0 = (q & 1) * Width / 2, y0 = (q >> 1) * Height / 2;
        quadrants.push_back(shown(x0, y0, x0 + Width / 2 - 1, y0 + Height / 2 - 1, Quadrants[q].color));
    }
    std::vector<window_picture::Rectangle> textured = quadrants;
    for (std::uint32_t q = 0; q < 4; q++) {
        const std::uint32_t x0 = texture_x + (q & 1) * 16, y0 = texture_y + (q >> 1) * 16;
        textured.push_back(shown(x0, y0, x0 + 15, y0 + 15, texture_squares[q].color));
    }

    struct Scene {
        const char* name;
        std::function<void(dlasm::Assembler&)> more;
        const std::vector<window_picture::Rectangle>& expected;
    };
    for (const Scene& scene : {Scene{"four quadrants", {}, quadrants},
                               Scene{"a texture copied over them", copy_texture_rectangle, textured}}) {
        SCOPED_TRACE(scene.name);
        write_lists(scene.more);
        // Shown once the middle of each rectangle, and its row four pixels
        // inside its left and right edges, have its colour; until then the
        // game makes another frame. A frame presented before the VI's spans
        // took effect shows the whole 4:3 picture, with the right colours in
        // the middles but every edge a few pixels off.
        std::vector<std::uint8_t> shot;
        game_frame();
        const auto shows_scene = [&] {
            shot = window_pixels();
            bool shows = !shot.empty();
            for (std::size_t i = 0; shows && i < scene.expected.size(); i++) {
                const window_picture::Rectangle& r = scene.expected[i];
                const std::uint32_t colour = std::uint32_t(std::strtoul(r.color.c_str() + 1, nullptr, 16));
                const std::size_t row = std::size_t((r.y0 + r.y1) / 2) * window_width;
                for (const std::uint32_t x : {(r.x0 + r.x1) / 2, r.x0 + 4, r.x1 - 4}) {
                    const std::uint8_t* pixel = &shot[(row + x) * 3];
                    shows = shows && (std::uint32_t(pixel[0]) << 16 | pixel[1] << 8 | pixel[2]) == colour;
                }
            }
            if (!shows) {
                game_frame();
            }
            return shows;
        };
        ASSERT_TRUE(aesk_testing::wait_until(shows_scene)) << "the frame never reached the window";
        // The player's default filter, antialiased pixel scaling, mixes the
        // colours of neighbouring texels over up to three window pixels on
        // each side of an edge, the black around the picture among them:
        // bands of three, the window's edge counting as one. Within them
        // each edge is where the colours cross, give or take a pixel.
        EXPECT_EQ(window_picture::differingPixels(shot, window_width, window_height, scene.expected, 3, "1%", true),
                  0);
        EXPECT_EQ(window_picture::misplacedEdges(shot, window_width, window_height, scene.expected), 0);
    }
}

}  // namespace
