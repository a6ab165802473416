// Mods change their contexts on game threads while the present thread
// holds the shown contexts for whole frames: input, updates, layout and
// paint of the one engine context every document lives in, a context not
// shown among them. Built with ThreadSanitizer, any unordered access fails the run.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <deque>
#include <thread>

#include "aesk_testing/ui/fake_ui_host.h"
#include "mod_callback_queue.h"
#include "aesk_testing/ui/mod_thread.h"
#include "aesk_testing/ui/recording_element.h"
#include "ui_context.h"
#include "uiengine/render_interface.h"
#include "uiengine/sdl_input.h"

namespace {

using namespace vantorui;

class CountingRenderer final : public uiengine::RenderInterface {
public:
    void render_geometry(const uiengine::Vertex*, int, const std::uint32_t*, int, uiengine::TextureHandle, float,
                         float) override {
        ++draws;
    }
    void enable_scissor_region(bool) override {}
    void set_scissor_region(int, int, int, int) override {}
    bool load_texture(uiengine::TextureHandle&, int&, int&, std::string_view) override { return false; }
    bool generate_texture(uiengine::TextureHandle& handle, const std::uint8_t*, int, int) override {
        handle = next++;
        return true;
    }
    void release_texture(uiengine::TextureHandle) override {}
    void set_transform(const float*) override {}
    std::uint64_t draws = 0;
    uiengine::TextureHandle next = 2;
};

TEST(UiThreads, ModThreadsAndTheFrameHoldShareTheTreeWithoutRaces) {
    aesk_testing::FakeUiHost host;
    const ContextId first = create_context();
    const ContextId second = create_context();
    // Not shown: the frame does not hold it, yet lays out and paints the
    // engine context its document lives in.
    const ContextId unshown = create_context();
    std::atomic<int> writers_left{3};
    CountingRenderer renderer;
    std::uint64_t frames = 0;

    std::thread present([&] {
        bool last = false;
        while (!last) {
            last = writers_left.load() == 0;
            ContextFrameHold hold({second, first});
            SDL_Event move{};
            move.type = SDL_MOUSEMOTION;
            move.motion.x = static_cast<int>(frames % 400);
            move.motion.y = 40;
            uiengine::sdl::process_event(host.engine, move);
            SDL_Event press{};
            press.type = frames % 2 == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            press.button.button = SDL_BUTTON_LEFT;
            press.button.x = move.motion.x;
            press.button.y = 40;
            uiengine::sdl::process_event(host.engine, press);
            for (ContextId shown : {first, second}) {
                shown.open();
                shown.process_updates();
                shown.close();
            }
            host.engine.render(renderer);
            ++frames;
        }
    });
    std::thread one([&] {
        aesk_testing::mod_thread(first, 150, 0);
        --writers_left;
    });
    std::thread two([&] {
        aesk_testing::mod_thread(second, 150, 200);
        --writers_left;
    });
    std::thread three([&] {
        aesk_testing::mod_thread(unshown, 150, 100);
        --writers_left;
    });
    one.join();
    two.join();
    three.join();
    present.join();
    EXPECT_GT(frames, 0u);
    EXPECT_GT(renderer.draws, 0u);
    QueuedCallback record;
    std::size_t queued = 0;
    while (ui_callback_queue.try_dequeue(record)) ++queued;
    EXPECT_GT(queued, 0u) << "updates and input reached mod callbacks";
}

}  // namespace
