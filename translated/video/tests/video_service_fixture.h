#pragma once
// The game's video on the console OS services: a render context that keeps
// every graphics task and screen update it is handed, the service threads
// started and stopped around a test, and a VI mode table of our own in place
// of the game image's.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "aesk_testing/translated/vi_mode_values.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/wait.h"
#include "aesk_testing/veskor/service_fakes.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "vantor/game_registry.h"
#include "veskor/callbacks.h"
#include "veskor/events.h"
#include "veskor/graphics_config.h"
#include "veskor/os_task.h"
#include "veskor/vi.h"

namespace video_test {

using namespace translated::records;

// What the Gfx Thread handed the render context.
struct Screen {
    std::mutex mutex;
    std::vector<veskor::ViRegisters> updates;
    std::vector<std::uint32_t> task_data;  // data pointer of each graphics task
};

inline Screen& screen() {
    static Screen s;
    return s;
}

struct WatchedContext : veskor::testing::IdleContext {
    bool update_config(const veskor::renderer::GraphicsConfig&, const veskor::renderer::GraphicsConfig&) override {
        return false;
    }
    void send_dl(const OSTask* task) override {
        std::lock_guard lock(screen().mutex);
        screen().task_data.push_back(task->data_ptr);
    }
    void update_screen() override {
        std::lock_guard lock(screen().mutex);
        screen().updates.push_back(*veskor::current_vi_registers());
    }
};

// A copy of what the render context has seen so far.
inline std::vector<veskor::ViRegisters> updates() {
    std::lock_guard lock(screen().mutex);
    return screen().updates;
}
inline std::vector<std::uint32_t> tasks() {
    std::lock_guard lock(screen().mutex);
    return screen().task_data;
}

using aesk_testing::wait_until;

// Waits until the screen updates satisfy done; false after the limit.
inline bool wait_for_screen(const std::function<bool(const std::vector<veskor::ViRegisters>&)>& done) {
    return wait_until([&] { return done(updates()); });
}

// The mode every row of the table picks: the console's NTSC record as the
// VI shows it before a game (our copy of its words).
using translated::testing::ntsc_mode;

class VideoServiceTest : public system_test::CartTest {
protected:
    void SetUp() override {
        CartTest::SetUp();
        {
            std::lock_guard lock(screen().mutex);
            screen().updates.clear();
            screen().task_data.clear();
        }
        veskor::RendererCallbacks renderer;
        renderer.create_render_context = [](std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t*,
                                            veskor::HostWindowRef, std::uint8_t) {
            out = std::make_unique<WatchedContext>();
        };
        veskor::store_renderer_callbacks(renderer);
        // What the runtime leaves before the entry: NTSC, 8 MiB.
        write_u32(tv_standard, 1);
        write_u32(memory_size_word, 0x00800000u);
        plant_vi_modes();
    }

    void TearDown() override {
        stop_services();
        CartTest::TearDown();
    }

    void plant_vi_modes() {
        // Every row picks record 0; record 1 is there to show a wrong pick.
        translated::testing::plant(rdram, translated::testing::vi_mode_values(2));
        write_u32(vi_mode_table + ViMode::size + ViMode::x_scale, 0xBAD);
    }

    void start_services() {
        veskor::start_event_threads(rdram, {});
        services_running_ = true;
    }

    void stop_services() {
        if (!services_running_) return;
        services_running_ = false;
        vantor::request_exit();
        veskor::signal_runtime_exit();
        veskor::join_service_threads();
        // The VI keeps the mode record it was last given by address: the
        // next test's RDRAM must not be read through this one's.
        veskor::reset_vi_state();
    }

private:
    bool services_running_ = false;
};

}  // namespace video_test
