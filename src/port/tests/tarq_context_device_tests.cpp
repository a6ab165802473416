// The render context over the real renderer, on the host's Vulkan device
// (lavapipe) in a real window (Xvfb), with the validation layer watching:
// what it reports once set up, the UI's hooks installed before the set-up,
// and a set-up that fails.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "hostos/thread.h"
#include "port/tarq_context.h"
#include "strov_validation.h"
#include "tarq/render_hooks.h"
#include "halden/rdram.h"
#include "veskor/graphics_config.h"

namespace {

using veskor::renderer::GraphicsConfig;

int init_hook_calls = 0;
int deinit_hook_calls = 0;
void count_init(strov::RenderInterface*, strov::RenderDevice* device) { init_hook_calls += device != nullptr; }
void count_deinit() { ++deinit_hook_calls; }

// The UI's hooks, stored only when the context asks for them.
void set_counting_hooks() { Tarq::setRenderHooks(count_init, nullptr, count_deinit); }

class RenderContextOnDevice : public testing::Test {
protected:
    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_VULKAN_DEVICE();
        // Were the renderer to make a folder of its own, it would be here.
        setenv("XDG_DATA_HOME", data_home_.path().c_str(), 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("render context test", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        rdram_ = vantor::reserve_rdram();
        ASSERT_NE(rdram_, nullptr);
        Tarq::setRenderHooks(nullptr, nullptr, nullptr);
        init_hook_calls = 0;
        deinit_hook_calls = 0;
        strov::test::startValidation();
        validating_ = true;
    }

    void TearDown() override {
        if (context_ != nullptr) {
            context_->shutdown();
            context_.reset();
        }
        Tarq::setRenderHooks(nullptr, nullptr, nullptr);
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

    void create(const GraphicsConfig& config) {
        veskor::apply_graphics_config(config);
        tollan64::renderer::create_tarq_context(context_, rdram_, {.window = window_, .thread_id = hostos::current_thread_id()},
                                                0, set_counting_hooks, nullptr);
        ASSERT_NE(context_, nullptr);
    }

    aesk_testing::TempFolder data_home_{"port_render_context"};
    SDL_Window* window_ = nullptr;
    std::uint8_t* rdram_ = nullptr;
    std::unique_ptr<veskor::renderer::RendererContext> context_;
    bool validating_ = false;
};

TEST_F(RenderContextOnDevice, ComesUpOnVulkanWithoutPlacedSamples) {
    create(GraphicsConfig{});
    EXPECT_TRUE(context_->valid());
    EXPECT_EQ(context_->setup_result(), 0);
    EXPECT_EQ(context_->chosen_api(), 2);
    // Lavapipe cannot place its samples, so the menus offer no antialiasing.
    EXPECT_EQ(tollan64::renderer::get_msaa_support(), 0u);
    EXPECT_FALSE(tollan64::renderer::get_sample_positions_supported());
    // The UI's hooks were in place when the renderer was set up.
    EXPECT_EQ(init_hook_calls, 1);
    EXPECT_GT(context_->display_refresh_rate(), 0);
    EXPECT_EQ(context_->resolution_scale(), 1.0f);
    // Its settings are the game's graphics settings: it keeps no file, so it
    // makes no folder (none under the host's data folder in portable mode).
    EXPECT_TRUE(std::filesystem::is_empty(data_home_.path()));
    context_->shutdown();
    EXPECT_EQ(deinit_hook_calls, 1);
}

TEST_F(RenderContextOnDevice, AnApiThisHostLacksLeavesTheContextNotValid) {
    GraphicsConfig config;
    config.api_option = veskor::renderer::GraphicsApi::Metal;
    create(config);
    EXPECT_FALSE(context_->valid());
    EXPECT_EQ(context_->setup_result(), 2);
    EXPECT_EQ(context_->chosen_api(), 3);
    EXPECT_EQ(init_hook_calls, 0);
}

}  // namespace
