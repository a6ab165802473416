#pragma once
// The game's frame cycle as a screen loop drives it, for the picture test
// and the frame-rate benchmark: the translated frame code on a game thread
// with the landed scheduler and DP threads, the OS services' Gfx Thread
// with the render context over the real renderer, and the records as the
// graphics set-up leaves them (a 320x240 screen, clear colour red, borders
// on in mode 0 around (16, 12)-(304, 228) in blue, one full-screen view
// without a root).
#include <SDL.h>
#include <concurrentqueue/blockingconcurrentqueue.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "aesk_testing/translated/block_pool.h"
#include "aesk_testing/translated/boot_values.h"
#include "aesk_testing/translated/fixture_memory.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/view_game_data.h"
#include "display_list/display_list.h"
#include "aesk_testing/tarq/game_picture_support.h"
#include "hostos/thread.h"
#include "port/tarq_context.h"
#include "records/debug_overlay.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/framebuffer_ring.h"
#include "records/math_records.h"
#include "scheduler/scheduler.h"
#include "vantor/os_routines.h"
#include "halden/games.h"
#include "halden/idle_after_quit.h"
#include "halden/rdram.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "veskor/callbacks.h"
#include "veskor/events.h"
#include "veskor/graphics_config.h"
#include "veskor/scheduling.h"
#include "veskor/thread_shutdown.h"
#include "veskor/threads.h"
#include "veskor/timers.h"
#include "veskor/vi.h"

namespace frame_cycle_fixture {

using namespace translated::records;
using mips::addr;

inline constexpr std::uint32_t width = 320, height = 240;
// The areas are the shared fixtures' (one map for all of them), so that
// this cycle can run beside a cartridge fixture's heap.
namespace memory = translated::testing::fixture_memory;
inline constexpr std::uint32_t pool_first = memory::block_pool_first, pool_blocks = 512;
inline constexpr const std::uint32_t (&framebuffers)[2] = memory::picture_framebuffers;
inline constexpr std::uint32_t depth_buffer = memory::picture_depth_buffer;
inline constexpr const std::uint32_t (&matrix_areas)[2] = memory::picture_matrix_areas;
inline constexpr std::uint32_t view = memory::picture_view;
static_assert(pool_first + pool_blocks * DisplayListBlock::size <= memory::block_pool_end);
inline constexpr std::uint32_t mode_address = 0x3000;
inline constexpr std::uint32_t frame_entry = 0x80100000u, idle_entry = 0x80100010u;
inline constexpr std::uint32_t frame_record = 0x80180000u, idle_record = 0x80180200u;

inline void word(std::uint8_t* rdram, std::uint32_t a, std::uint32_t v) { mips::store_u32(rdram, addr(a), v); }
inline void byte(std::uint8_t* rdram, std::uint32_t a, std::uint32_t v) { mips::sb(rdram, addr(a), v); }
inline void single(std::uint8_t* rdram, std::uint32_t a, float v) { word(rdram, a, std::bit_cast<std::uint32_t>(v)); }
inline std::uint32_t rs(std::uint32_t field) { return RenderState::at(field); }

// The NTSC 320 x 240 mode record the VI Thread computes its registers from.
inline void write_vi_mode(std::uint8_t* rdram, std::uint32_t bits) {
    const std::uint32_t pixel_type = bits >= 24 ? 0x3003 : 0x3002;
    const std::uint32_t words[] = {0x02,       pixel_type, width,  0x03E52239, 0x020D, 0x0C15, 0x0C150C15,
                                   0x006C02EC, 0x0200,     0,      (bits >= 24 ? 4 : 2) * width, 0x0400, 0x002501FF,
                                   0x000E0204, 0x02};
    std::memcpy(rdram + mode_address, words, sizeof(words));
}

inline void create_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t* rdram,
                    veskor::HostWindowRef window, std::uint8_t developer_mode) {
    tollan64::renderer::create_tarq_context(out, rdram, window, developer_mode, nullptr, nullptr);
}

// What a test runs on the frame thread before its first frame, such as a
// graphics set-up of its own; nothing by default.
inline std::function<void(std::uint8_t*, RegisterContext*)> before_frames;

inline moodycamel::LightweightSemaphore frame_go, frame_done;
// Signalled once the frame thread's set-up (before_frames and the threads it
// starts) is done: until then a test's writes to RDRAM would race it.
inline moodycamel::LightweightSemaphore frames_ready;
inline std::atomic<bool> frames_running{true};
inline void call0(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn) { fn(rdram, ctx); }

// The framebuffer the last submission drew into: the one it patched into
// the frame's colour-image command.
inline std::uint32_t drawn_framebuffer(std::uint8_t* rdram) {
    return mips::load_u32(rdram, addr(mips::load_u32(rdram, addr(address_patch_table)) + 4));
}

// The screen loop: one frame per go, then the wait for the task's end and
// the display it owes, as the next submission would wait for them.
inline void frame_loop(std::uint8_t* rdram, RegisterContext* ctx) {
    if (before_frames) before_frames(rdram, ctx);
    veskor::make_thread(rdram, static_cast<std::int32_t>(scheduler_thread), 0, scheduler_thread_entry, 0,
                        scheduler_thread_stack, 0x7A);
    veskor::launch_thread(rdram, static_cast<std::int32_t>(scheduler_thread));
    veskor::make_thread(rdram, static_cast<std::int32_t>(dp_thread), 0, dp_thread_entry, 0, dp_thread_stack, 0x7A);
    veskor::launch_thread(rdram, static_cast<std::int32_t>(dp_thread));
    frames_ready.signal();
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
        // What the retrace thread does at the next retraces: the frame just
        // drawn is on screen, the other framebuffer free again.
        const std::uint32_t drawn = drawn_framebuffer(rdram);
        for (std::uint32_t i = 0; i < 2; ++i) {
            byte(rdram, FramebufferRing::at(FramebufferRing::states) + i,
                 framebuffers[i] == drawn ? slot_on_screen : slot_free);
        }
        frame_done.signal();
    }
}

inline void idle_loop(std::uint8_t* rdram, RegisterContext*) {
    veskor::launch_thread(rdram, static_cast<std::int32_t>(frame_record));
    veskor::park_forever(rdram);
}

// The records as the graphics set-up leaves them: the pool, the render
// state with its clear and borders, the framebuffer ring, the game
// image's constants and one full-screen view without a root.
inline void plant_game(std::uint8_t* r, std::uint32_t bits) {
    RegisterContext ctx{};
    word(r, rs(RenderState::width), width);
    word(r, rs(RenderState::height), height);
    word(r, rs(RenderState::full_frame_height), height);
    single(r, rs(RenderState::aspect_scale), 1.0f);
    mips::sh(r, addr(rs(RenderState::bits_per_pixel)), bits);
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
    translated::testing::thread_block_pool(r, &ctx, pool_first, pool_blocks);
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
    translated::testing::plant(
        r, translated::testing::graphics_task_values(0x80000000u | game_picture::TextAddress,
                                                     0x80000000u | game_picture::DataAddress));
    translated::testing::plant_view_game_data(r);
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

// Binds the game's threads, starts the OS services with
// the render context over the real renderer, and the game's frame and idle
// threads; the frame thread starts the scheduler and DP threads.
inline void start_frame_cycle(std::uint8_t* rdram, SDL_Window* window, std::uint32_t bits) {
    game_picture::registerMicrocode();
    game_picture::writeMicrocode(rdram);
    write_vi_mode(rdram, bits);
    plant_game(rdram, bits);
    vantor::GameRegistration game;
    game.game_id = "port.frame_cycle";
    vantor::store_game_registration(game);
    vantor::begin_game(game.game_id);
    vantor::bind_function_address(scheduler_thread_entry, sp_scheduler_thread);
    vantor::bind_function_address(dp_thread_entry, thread_80016ad4_pri7a);
    vantor::bind_function_address(frame_entry, frame_loop);
    vantor::bind_function_address(idle_entry, idle_loop);
    // No overlays: the time bars off and no text queued.
    mips::sb(rdram, mips::addr(DebugOverlay::bars_on), 0);
    mips::sh(rdram, mips::addr(DebugOverlay::count), 0);
    veskor::store_renderer_callbacks({.create_render_context = create_context});
    veskor::apply_graphics_config(veskor::renderer::GraphicsConfig{});
    veskor::set_vi_mode(rdram, std::int32_t(0x80000000u | mode_address));
    veskor::set_vi_framebuffer(framebuffers[1]);
    veskor::start_thread_reaper();
    veskor::start_event_threads(rdram, {.window = window, .thread_id = hostos::current_thread_id()});
    veskor::make_thread(rdram, static_cast<std::int32_t>(frame_record), 1, frame_entry, 0, 0x80600000u, 10);
    veskor::make_thread(rdram, static_cast<std::int32_t>(idle_record), 2, idle_entry, 0, 0x805F0000u, 1);
    veskor::launch_thread(rdram, static_cast<std::int32_t>(idle_record));
    // A set-up that never ends shows as the first frame that never comes.
    frames_ready.wait(std::int64_t{120} * 1000 * 1000);
}

inline void stop_frame_cycle() {
    frames_running = false;
    frame_go.signal();
    vantor::request_exit();
    veskor::signal_runtime_exit();
    veskor::join_service_threads();
    veskor::stop_timer_thread();
    veskor::stop_game_threads(std::chrono::seconds(10));
    veskor::join_thread_reaper();
    // As the runtime ends a quit: a later cycle in this process starts anew.
    veskor::allow_game_threads_again();
    veskor::reset_vi_state();
    vantor::return_to_idle_after_quit();
    while (frame_go.tryWait() || frame_done.tryWait() || frames_ready.tryWait()) {
    }
    frames_running = true;
}

// One frame of the screen loop, to the display it owes; false when it did
// not end within two minutes (the first waits for the renderer's pipelines).
inline bool one_frame() {
    frame_go.signal();
    return frame_done.wait(std::int64_t{120} * 1000 * 1000);
}

// What the renderer's reader says on standard error when a list it walks
// is cut short or its microcode is unknown; the first of them in `said`,
// "" when there is none.
inline std::string renderer_complaint(const std::string& said) {
    for (const char* c : {"ended early", "Unable to find a matching GBI", "is not rendered"}) {
        if (said.find(c) != std::string::npos) return c;
    }
    return "";
}

// The window, RDRAM and running cycle of a picture test or a benchmark:
// opened, started, and closed again in the order they need (also when a
// set-up stopped half way).
class CycleSession {
public:
    // The renderer's data and the developer files go to `data_folder`.
    // "" when the window and RDRAM are there, else what is missing.
    std::string open(const char* title, int window_width, int window_height, const std::string& data_folder) {
        setenv("XDG_DATA_HOME", data_folder.c_str(), 1);
        setenv("AESK_DEV_DIR", data_folder.c_str(), 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return SDL_GetError();
        sdl_ = true;
        window = SDL_CreateWindow(title, 0, 0, window_width, window_height, SDL_WINDOW_SHOWN);
        if (window == nullptr) return SDL_GetError();
        rdram = vantor::reserve_rdram();
        return rdram == nullptr ? "no RDRAM" : "";
    }

    void start(std::uint32_t bits) {
        start_frame_cycle(rdram, window, bits);
        running_ = true;
    }

    void close() {
        if (running_) stop_frame_cycle();
        running_ = false;
        before_frames = nullptr;
        if (window != nullptr) SDL_DestroyWindow(window);
        window = nullptr;
        if (sdl_) SDL_Quit();
        sdl_ = false;
        if (rdram != nullptr) vantor::release_rdram(rdram);
        rdram = nullptr;
    }

    ~CycleSession() { close(); }

    SDL_Window* window = nullptr;
    std::uint8_t* rdram = nullptr;

private:
    bool sdl_ = false, running_ = false;
};

}  // namespace frame_cycle_fixture
