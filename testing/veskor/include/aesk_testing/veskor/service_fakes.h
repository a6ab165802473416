#pragma once
// A render context that records what the Gfx Thread asks of it.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "veskor/callbacks.h"
#include "veskor/graphics_config.h"
#include "veskor/os_task.h"

namespace veskor::testing {

// A render context that starts, accepts every configuration and draws
// nothing; fakes that watch one operation override just that one.
struct IdleContext : renderer::RendererContext {
    bool valid() override { return true; }
    std::int32_t setup_result() override { return 0; }
    std::int32_t chosen_api() override { return 2; }
    bool update_config(const renderer::GraphicsConfig&, const renderer::GraphicsConfig&) override { return true; }
    void on_game_started() override {}
    void send_dl(const OSTask*) override {}
    void update_screen() override {}
    void shutdown() override {}
    std::int32_t display_refresh_rate() override { return 60; }
    float resolution_scale() override { return 1.0f; }
};

struct RecordedContext : renderer::RendererContext {
    static inline std::mutex mutex;
    static inline std::vector<std::string> log;
    static inline bool is_valid = true;
    static inline std::int32_t result = 0;
    static inline std::int32_t api = 2;
    static inline std::vector<bool> update_answers;

    // Takes the mutex itself, so it must not be called with the mutex held: std::mutex cannot be
    // locked twice by one thread.
    static void record(std::string line) {
        std::lock_guard lock(mutex);
        log.push_back(std::move(line));
    }
    // Returns a copy made under the lock, so the caller can compare it while other threads go on
    // logging.
    static std::vector<std::string> snapshot() {
        std::lock_guard lock(mutex);
        return log;
    }

    ~RecordedContext() override { record("destroyed"); }
    bool valid() override { return is_valid; }
    std::int32_t setup_result() override { return result; }
    std::int32_t chosen_api() override { return api; }
    bool update_config(const renderer::GraphicsConfig& old_config, const renderer::GraphicsConfig& next) override {
        record("update " + std::to_string(old_config.ds_option) + "->" + std::to_string(next.ds_option));
        // Answers are used up from the front, one per call, and an empty list means false. With
        // {true, false} the first call returns true, the second false, and later ones false.
        bool answer = !update_answers.empty() && update_answers.front();
        if (!update_answers.empty()) update_answers.erase(update_answers.begin());
        return answer;
    }
    void on_game_started() override { record("game started"); }
    // Reads the task at once and logs data_ptr as a decimal number; task must not be null.
    void send_dl(const OSTask* task) override { record("task " + std::to_string(task->data_ptr)); }
    void update_screen() override {}
    void shutdown() override { record("shutdown"); }
    std::int32_t display_refresh_rate() override { return 60; }
    float resolution_scale() override { return 1.0f; }

    static void create(std::unique_ptr<renderer::RendererContext>& out, std::uint8_t*, HostWindowRef, std::uint8_t) {
        out = std::make_unique<RecordedContext>();
    }
    // The log empty and every answer the default, as for a test of its own.
    static void forget() {
        std::lock_guard lock(mutex);
        log.clear();
        is_valid = true;
        result = 0;
        api = 2;
        update_answers.clear();
    }
    static void install() {
        forget();
        // Only the factory is set; the other callbacks keep the defaults of a fresh
        // RendererCallbacks.
        RendererCallbacks callbacks;
        callbacks.create_render_context = create;
        store_renderer_callbacks(callbacks);
    }
};

}  // namespace veskor::testing
