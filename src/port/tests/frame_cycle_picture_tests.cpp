// The game's frame cycle end to end: the translated frame code on a game
// thread draws one cleared and bordered 3D view, submits it, the landed
// scheduler hands the task to the Gfx Thread, the render context walks it on
// the real renderer (lavapipe, validation layer, Render to RAM), and the
// framebuffer the submission patched in holds, byte for byte, ImageMagick's
// drawing of the same bands; the depth image holds the clear's depth. The
// next frame draws into the other framebuffer with the parity flipped.
#include <gtest/gtest.h>

#include <SDL.h>
#include <concurrentqueue/blockingconcurrentqueue.h>

#include <bit>
#include <cmath>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "display_list/display_list.h"
#include "game_picture_support.h"
#include "hostos/thread.h"
#include "port/tarq_context.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/framebuffer_ring.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "scheduler/scheduler.h"
#include "strov_validation.h"
#include "tarq_rgba5551_reference.h"
#include "vantor/os_routines.h"
#include "halden/games.h"
#include "halden/rdram.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "veskor/callbacks.h"
#include "veskor/events.h"
#include "veskor/graphics_config.h"
#include "veskor/scheduling.h"
#include "veskor/threads.h"
#include "veskor/timers.h"
#include "veskor/vi.h"

namespace {

using namespace translated::records;
using mips::addr;

constexpr std::uint32_t width = 320, height = 240;
constexpr std::uint32_t pool_first = 0x80200000u, pool_blocks = 512;
constexpr std::uint32_t framebuffers[2] = {0x80380000u, 0x803D0000u};
constexpr std::uint32_t depth_buffer = 0x80420000u;
constexpr std::uint32_t matrix_areas[2] = {0x80450000u, 0x80451000u};
constexpr std::uint32_t view = 0x80460000u;
constexpr std::uint32_t mode_address = 0x3000;
constexpr std::uint32_t frame_entry = 0x80100000u, idle_entry = 0x80100010u;
constexpr std::uint32_t frame_record = 0x80180000u, idle_record = 0x80180200u;

void word(std::uint8_t* rdram, std::uint32_t a, std::uint32_t v) { mips::store_u32(rdram, addr(a), v); }
void byte(std::uint8_t* rdram, std::uint32_t a, std::uint32_t v) { mips::sb(rdram, addr(a), v); }
void single(std::uint8_t* rdram, std::uint32_t a, float v) { word(rdram, a, std::bit_cast<std::uint32_t>(v)); }
void twice(std::uint8_t* rdram, std::uint32_t a, double v) { mips::store_u64(rdram, addr(a), std::bit_cast<std::uint64_t>(v)); }
std::uint32_t rs(std::uint32_t field) { return RenderState::at(field); }

// The NTSC 320 x 240 mode record the VI Thread computes its registers from.
void write_vi_mode(std::uint8_t* rdram, std::uint32_t bits) {
    const std::uint32_t pixel_type = bits >= 24 ? 0x3003 : 0x3002;
    const std::uint32_t words[] = {0x02,       pixel_type, width,  0x03E52239, 0x020D, 0x0C15, 0x0C150C15,
                                   0x006C02EC, 0x0200,     0,      (bits >= 24 ? 4 : 2) * width, 0x0400, 0x002501FF,
                                   0x000E0204, 0x02};
    std::memcpy(rdram + mode_address, words, sizeof(words));
}

void create_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t* rdram,
                    veskor::HostWindowRef window, std::uint8_t developer_mode) {
    tollan64::renderer::create_tarq_context(out, rdram, window, developer_mode, nullptr, nullptr);
}

void returns_its_pointer(std::uint8_t*, RegisterContext* ctx) { ctx->r[mips::v0] = ctx->r[mips::a0]; }
void draws_no_objects(std::uint8_t*, RegisterContext*) {}

moodycamel::LightweightSemaphore frame_go, frame_done;
std::atomic<bool> frames_running{true};
void call0(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn) { fn(rdram, ctx); }

// The screen loop: one frame per go, then the wait for the task's end and
// the display it owes, as the next submission would wait for them.
void frame_loop(std::uint8_t* rdram, RegisterContext* ctx) {
    veskor::make_thread(rdram, static_cast<std::int32_t>(scheduler_thread), 0, scheduler_thread_entry, 0,
                        scheduler_thread_stack, 0x7A);
    veskor::launch_thread(rdram, static_cast<std::int32_t>(scheduler_thread));
    veskor::make_thread(rdram, static_cast<std::int32_t>(dp_thread), 0, dp_thread_entry, 0, dp_thread_stack, 0x7A);
    veskor::launch_thread(rdram, static_cast<std::int32_t>(dp_thread));
    for (;;) {
        frame_go.wait();
        if (!frames_running) veskor::park_forever(rdram);
        call0(rdram, ctx, func_8001277C);
        call0(rdram, ctx, func_800097C4);
        ctx->r[mips::a0] = addr(view);
        call0(rdram, ctx, func_80011394);
        call0(rdram, ctx, func_80009E3C);
        call0(rdram, ctx, func_8000A3A8);
        for (std::uint32_t queue : {gfx_done_queue, dp_done_queue}) {
            ctx->r[mips::a0] = addr(queue);
            ctx->r[mips::a1] = 0;
            ctx->r[mips::a2] = 1;
            osRecvMesg_vantor(rdram, ctx);
        }
        byte(rdram, rs(RenderState::task_submitted), 0);
        byte(rdram, rs(RenderState::display_done_pending), 0);
        frame_done.signal();
    }
}

void idle_loop(std::uint8_t* rdram, RegisterContext*) {
    veskor::launch_thread(rdram, static_cast<std::int32_t>(frame_record));
    veskor::park_forever(rdram);
}

struct Band {
    std::uint32_t x0, y0, x1, y1;  // inclusive
};

class FrameCyclePicture : public testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_VULKAN_DEVICE();
        AESK_NEEDS_PROGRAM("convert", "imagemagick");
        setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
        setenv("AESK_DEV_DIR", folder_.path().c_str(), 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("frame cycle picture test", 0, 0, 640, 480, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        rdram_ = vantor::reserve_rdram();
        ASSERT_NE(rdram_, nullptr);
        game_picture::registerMicrocode();
        game_picture::writeMicrocode(rdram_);
        write_vi_mode(rdram_, GetParam());
        plant_game();

        vantor::GameRegistration game;
        game.game_id = "port.frame_cycle";
        vantor::store_game_registration(game);
        ASSERT_TRUE(vantor::begin_game(game.game_id));
        vantor::bind_function_address(scheduler_thread_entry, sp_scheduler_thread);
        vantor::bind_function_address(dp_thread_entry, thread_80016ad4_pri7a);
        vantor::bind_function_address(frame_entry, frame_loop);
        vantor::bind_function_address(idle_entry, idle_loop);
        vantor::bind_function_address(time_bar_routine, returns_its_pointer);
        vantor::bind_function_address(debug_text_routine, returns_its_pointer);
        vantor::bind_function_address(object_lists_routine, draws_no_objects);
        veskor::store_renderer_callbacks({.create_render_context = create_context});
        veskor::apply_graphics_config(veskor::renderer::GraphicsConfig{});
        veskor::set_vi_mode(rdram_, std::int32_t(0x80000000u | mode_address));
        veskor::set_vi_framebuffer(framebuffers[1]);
        strov::test::startValidation();
        validating_ = true;
        veskor::start_thread_reaper();
        veskor::start_event_threads(rdram_, {.window = window_, .thread_id = hostos::current_thread_id()});
        running_ = true;
        veskor::make_thread(rdram_, static_cast<std::int32_t>(frame_record), 1, frame_entry, 0, 0x80600000u, 10);
        veskor::make_thread(rdram_, static_cast<std::int32_t>(idle_record), 2, idle_entry, 0, 0x805F0000u, 1);
        veskor::launch_thread(rdram_, static_cast<std::int32_t>(idle_record));
    }

    void TearDown() override {
        if (running_) {
            frames_running = false;
            frame_go.signal();
            vantor::request_exit();
            veskor::signal_runtime_exit();
            veskor::join_service_threads();
            veskor::stop_timer_thread();
            veskor::stop_game_threads(std::chrono::seconds(10));
            veskor::join_thread_reaper();
        }
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
        if (rdram_ != nullptr) vantor::release_rdram(rdram_);
        if (validating_) strov::test::expectNoValidationErrors();
    }

    // The records as the graphics set-up leaves them: the pool, the render
    // state with its clear and borders, the framebuffer ring, the game
    // image's constants and one full-screen view without a root.
    void plant_game() {
        std::uint8_t* r = rdram_;
        for (std::uint32_t i = 0; i < pool_blocks; ++i) {
            const std::uint32_t b = pool_first + DisplayListBlock::size * i;
            word(r, b + DisplayListBlock::next, i + 1 < pool_blocks ? b + DisplayListBlock::size : 0);
            word(r, b + DisplayListBlock::previous, i > 0 ? b - DisplayListBlock::size : 0);
        }
        word(r, free_blocks, pool_first);
        word(r, rs(RenderState::width), width);
        word(r, rs(RenderState::height), height);
        word(r, rs(RenderState::full_frame_height), height);
        single(r, rs(RenderState::aspect_scale), 1.0f);
        mips::sh(r, addr(rs(RenderState::bits_per_pixel)), GetParam());
        word(r, rs(RenderState::depth_image), depth_buffer);
        word(r, rs(RenderState::matrix_areas), matrix_areas[0]);
        word(r, rs(RenderState::matrix_areas) + 4, matrix_areas[1]);
        single(r, rs(RenderState::fog_near), 996.0f);
        single(r, rs(RenderState::fog_far), 1000.0f);
        word(r, rs(RenderState::statistics_mark), 0xFFFFFFFFu);
        word(r, rs(RenderState::previous_retrace), 0xFFFFFFFFu);
        byte(r, rs(RenderState::clear_colour), 255);
        byte(r, rs(RenderState::clear_enable), 1);
        byte(r, rs(RenderState::depth_clear), 1);
        byte(r, rs(RenderState::colour_clear), 1);
        byte(r, rs(RenderState::border_enable), 1);
        byte(r, rs(RenderState::border_mode), 0);
        constexpr std::uint32_t view_rectangle[4] = {16, 12, 304, 228};
        for (std::uint32_t i = 0; i < 4; ++i) mips::sh(r, addr(rs(RenderState::view_rectangle) + 2 * i), view_rectangle[i]);
        byte(r, rs(RenderState::border_colour) + 2, 255);
        func_80008020(r, &setup_ctx_);
        for (std::uint32_t i = 0; i < 2; ++i) word(r, FramebufferRing::at(FramebufferRing::framebuffers) + 4 * i, framebuffers[i]);
        byte(r, FramebufferRing::at(FramebufferRing::slot_count), 2);
        byte(r, FramebufferRing::at(FramebufferRing::frame_interval), 1);
        word(r, FramebufferRing::at(FramebufferRing::flip_ticks), 0xFFFFFFFFu);
        const std::uint32_t lock[] = {0, 0, 1, 0, 1, ring_lock_buffer};
        const std::uint32_t notify[] = {0, 0, 0, 0, 1, retrace_notify_buffer};
        for (std::uint32_t i = 0; i < 6; ++i) {
            word(r, ring_lock_queue + 4 * i, lock[i]);
            word(r, retrace_notify_queue + 4 * i, notify[i]);
        }
        // The game image: its task record, microcode words and set-up list,
        // and the constants of the view and the SDK's matrices.
        word(r, gfx_task + TaskRecord::type, TaskRecord::kind_graphics);
        word(r, gfx_ucode_text, 0x80000000u | game_picture::TextAddress);
        word(r, gfx_ucode_data, 0x80000000u | game_picture::DataAddress);
        word(r, frame_setup_list + 8, 0xE7000000u);
        word(r, frame_setup_list + 16, 0xB8000000u);
        twice(r, ViewData::height_correction, 4294967296.0);
        twice(r, ViewData::width_correction, 4294967296.0);
        for (std::uint32_t a : {ViewData::distance_scale, ViewData::perspective_scale, ViewData::fog_near_bias,
                                ViewData::fog_far_bias, ViewData::fog_far_scale, ViewData::fog_far_scale_behind}) {
            single(r, a, 1.0f);
        }
        single(r, ViewData::depth_figure_scale, 1.0f / 65536.0f);
        single(r, ViewData::fog_near_floor, -1.0f);
        single(r, ViewData::fog_far_floor, -1.0f);
        single(r, ViewData::fog_near_scale, 500.0f);
        single(r, ViewData::fog_far_scale_2, 500.0f);
        twice(r, ViewData::fog_gap, 1.0);
        single(r, ViewData::fog_range, 128.0f);
        single(r, ViewData::fog_factor, 256.0f);
        for (std::uint32_t a = ViewData::full_scissor_scale; a <= ViewData::scissor_y1_edge_scale; a += 4) single(r, a, 4.0f);
        single(r, ident_one, 1.0f);
        single(r, ident_scale, 65536.0f);
        single(r, ident_f_one, 1.0f);
        single(r, f2l_scale, 65536.0f);
        single(r, l2f_scale, 1.0f / 65536.0f);
        single(r, translate_one, 1.0f);
        twice(r, perspective_constants.degrees_to_radians, M_PI / 180);
        single(r, perspective_constants.half_angle, 0.5f);
        single(r, perspective_constants.element_23, -1.0f);
        twice(r, perspective_constants.sum_threshold, 2.0);
        twice(r, perspective_constants.norm_numerator, 131072.0);
        twice(r, perspective_constants.unsigned_bias, 2147483648.0);
        word(r, FrameCycleData::ticks_per_second, 46875000u);
        word(r, view + view_record::aspect_numerator, width);
        word(r, view + view_record::aspect_denominator, height);
        word(r, view + view_record::centre_x, width / 2);
        word(r, view + view_record::centre_y, height / 2);
        single(r, view + view_record::field_of_view, 45.0f);
        single(r, view + view_record::near_limit, 10.0f);
        single(r, view + view_record::far_limit, 5000.0f);
        for (int i = 0; i < 3; ++i) single(r, view + view_record::matrix + mtx43::rotation(i, i), 1.0f);
    }

    // ImageMagick's picture: the clear's red with the border's blue bands
    // over it, each with its lower-right edge, clipped to the screen.
    static std::vector<std::uint8_t> magick_picture() {
        const Band bands[] = {{0, 0, 319, 12}, {0, 228, 319, 239}, {0, 12, 16, 228}, {304, 12, 319, 228}};
        std::string command = "convert -size 320x240 xc:'#FF0000' -fill '#0000FF'";
        for (const Band& b : bands) {
            command += " -draw 'rectangle " + std::to_string(b.x0) + "," + std::to_string(b.y0) + " " +
                       std::to_string(b.x1) + "," + std::to_string(b.y1) + "'";
        }
        command += " -alpha on -depth 8 rgba:-";
        return aesk_testing::checked_shell_bytes(command, std::size_t(width) * height * 4);
    }

    // The colour image at `image` as RGBA bytes.
    std::vector<std::uint8_t> colour_image(std::uint32_t image) const {
        std::vector<std::uint8_t> out;
        for (std::uint32_t i = 0; i < width * height; ++i) {
            tarq_test::Pixel p{};
            if (GetParam() >= 24) {
                const std::uint32_t w = mips::load_u32(rdram_, addr(image + 4 * i));
                p = {std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w)};
            } else {
                p = tarq_test::colorOfWord(static_cast<std::uint16_t>(mips::lhu(rdram_, addr(image + 2 * i))));
            }
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    }

    std::uint32_t depth_words_not(std::uint16_t value) const {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < width * height; ++i) n += mips::lhu(rdram_, addr(depth_buffer + 2 * i)) != value;
        return n;
    }

    bool one_frame() {
        frame_go.signal();
        return frame_done.wait(std::int64_t{120} * 1000 * 1000);
    }

    aesk_testing::TempFolder folder_{"port_frame_cycle"};
    SDL_Window* window_ = nullptr;
    std::uint8_t* rdram_ = nullptr;
    RegisterContext setup_ctx_{};
    bool validating_ = false;
    bool running_ = false;
};

TEST_P(FrameCyclePicture, TheFramesBordersAndClearReachTheFramebufferTheSubmissionNamed) {
    const std::vector<std::uint8_t> expected = magick_picture();
    std::uint32_t drawn[2] = {};
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const std::uint32_t parity = mips::lbu(rdram_, addr(rs(RenderState::frame_parity)));
        ASSERT_TRUE(one_frame()) << "the frame's task never ended";
        EXPECT_EQ(mips::lbu(rdram_, addr(rs(RenderState::frame_parity))), parity ^ 1);
        drawn[frame] = mips::load_u32(rdram_, addr(mips::load_u32(rdram_, addr(address_patch_table)) + 4));
        EXPECT_EQ(drawn[frame], framebuffers[frame]);
        const std::vector<std::uint8_t> got = colour_image(drawn[frame]);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < got.size(); i += 4) differing += std::memcmp(&got[i], &expected[i], 4) != 0;
        EXPECT_EQ(differing, 0u) << "pixels unlike ImageMagick's picture";
        EXPECT_EQ(depth_words_not(0xFFFC), 0u) << "depth words other than the clear's";
    }
}

INSTANTIATE_TEST_SUITE_P(ColourDepth, FrameCyclePicture, testing::Values(16u, 32u),
                         [](const testing::TestParamInfo<std::uint32_t>& info) {
                             return std::to_string(info.param) + "Bit";
                         });

}  // namespace
