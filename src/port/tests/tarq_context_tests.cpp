// The render context over a renderer that records its calls: how the
// player's graphics settings become the renderer's, the set-up's outcomes,
// the order of one graphics task's steps, the letterbox decision and the
// widening ratio, and the resolution scale reported to the menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "fake_renderer.h"
#include "port/port_state.h"
#include "port/tarq_context.h"
#include "port/task_diagnostics.h"
#include "records/render_state.h"
#include "halden/translated.h"

namespace {

using port_test::FakeRenderer;
using port_test::RendererLog;
using tollan64::renderer::TarqContext;
using veskor::renderer::GraphicsConfig;
using UserConfiguration = Tarq::UserConfiguration;
using RenderState = translated::records::RenderState;

// Copies the tail of the log so a test can compare just the calls its own action caused. `first`
// must be a size that `log.calls` had earlier and the log must not have been reset since; with
// nothing new the result is empty.
std::vector<std::string> calls_after(const RendererLog& log, std::size_t first) {
    return {log.calls.begin() + static_cast<std::ptrdiff_t>(first), log.calls.end()};
}

// Each test builds its context with `make()`, changes the renderer's state through `fake`, and
// reads the outcome from `log`, `fake` or the port's process-wide state. Contexts are locals of
// the tests, so they are destroyed before the log and the RDRAM here.
class RenderContext : public testing::Test {
protected:
    void SetUp() override {
        // The task diagnostics look for markers in the developer folder.
        setenv("AESK_DEV_DIR", dev_folder.path().c_str(), 1);
        // The flag is process-wide, and the letterbox test ends with it set. Left on, it would
        // letterbox the views of later tests and hold their widening ratio at 1.0.
        tollan64::set_frontend_overlay_flag(false);
    }

    // A context over a fresh fake; `prepare` sets the fake up before the
    // context's constructor asks it anything.
    std::unique_ptr<TarqContext> make(const GraphicsConfig& config, std::uint8_t developer_mode = 0,
                                      const std::function<void(FakeRenderer&)>& prepare = {}) {
        auto renderer = std::make_unique<FakeRenderer>(log);
        // Taken before the move, since the context owns the renderer from then on. The pointer is
        // good only while the context keeps it: it dangles after a failed set-up, and the next
        // `make()` replaces it.
        fake = renderer.get();
        if (prepare) {
            prepare(*renderer);
        }
        // The thread id 77 is there to be recognised: it comes back in the log as "setup 77". The
        // window can be null because the fake opens nothing.
        return std::make_unique<TarqContext>(std::move(renderer), rdram.data(), config,
                                             veskor::HostWindowRef{.window = nullptr, .thread_id = 77},
                                             developer_mode);
    }

    // Writes the game's record that `send_dl` reads for its letterbox decision. The right and
    // bottom edges are exclusive, so 0,0-320,240 covers a 320 x 240 frame whole. The stores go
    // through the `mips` helpers because RDRAM does not keep halfwords and bytes at their plain
    // addresses.
    void set_view(std::uint32_t width, std::uint32_t height, bool in_use, std::uint16_t x0, std::uint16_t y0,
                  std::uint16_t x1, std::uint16_t y1) {
        std::uint8_t* base = rdram.data();
        const auto at = [](std::uint32_t field) { return mips::addr(RenderState::at(field)); };
        mips::store_u32(base, at(RenderState::width), width);
        mips::store_u32(base, at(RenderState::height), height);
        mips::sh(base, at(RenderState::view_rectangle + 0), x0);
        mips::sh(base, at(RenderState::view_rectangle + 2), y0);
        mips::sh(base, at(RenderState::view_rectangle + 4), x1);
        mips::sh(base, at(RenderState::view_rectangle + 6), y1);
        mips::sb(base, at(RenderState::border_enable), in_use ? 1 : 0);
    }

    aesk_testing::TempFolder dev_folder{"port_render_context"};
    RendererLog log;
    FakeRenderer* fake = nullptr;
    // Zero-filled, so a test that never calls `set_view()` has a view that is not in use and is
    // not letterboxed. It must be large enough to hold the render state record. Addresses in the
    // task test, such as 0x345678, lie past its end: they can be passed on but not read.
    std::vector<std::uint8_t> rdram = std::vector<std::uint8_t>(0x200000);
};

// The multiplier is the setting's own scale times the downsampling: Original2x with 3 gives 2 x 3
// = 6.0 and a downsample of 3, while -1 counts as 1 and gives 2.0. Auto ignores the downsampling
// of 3 and reports 1.
TEST_F(RenderContext, TheResolutionSettingSetsTheRenderersResolutionAndMultipliers) {
    using veskor::renderer::Resolution;
    struct Row {
        Resolution resolution;
        std::int32_t downsampling;
        UserConfiguration::Resolution mode;
        double multiplier;
        std::int32_t downsample;
    };
    // Downsampling below 2 counts as 1; "Auto" keeps the multiplier the
    // renderer had (2.0 by default).
    const Row rows[] = {
        {Resolution::Original, 0, UserConfiguration::Resolution::Manual, 1.0, 1},
        {Resolution::Original, 1, UserConfiguration::Resolution::Manual, 1.0, 1},
        {Resolution::Original, -4, UserConfiguration::Resolution::Manual, 1.0, 1},
        {Resolution::Original, 2, UserConfiguration::Resolution::Manual, 2.0, 2},
        {Resolution::Original2x, 3, UserConfiguration::Resolution::Manual, 6.0, 3},
        {Resolution::Original2x, -1, UserConfiguration::Resolution::Manual, 2.0, 1},
        {Resolution::Auto, 3, UserConfiguration::Resolution::WindowIntegerScale, 2.0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.resolution) << " ds " << row.downsampling);
        GraphicsConfig config;
        config.res_option = row.resolution;
        config.ds_option = row.downsampling;
        // A fresh context and fake for each row. With a shared one, the 6.0 of an earlier row
        // could carry over into a mode that keeps the multiplier it finds.
        const auto context = make(config);
        EXPECT_EQ(fake->user.resolution, row.mode);
        EXPECT_EQ(fake->user.resolutionMultiplier, row.multiplier);
        EXPECT_EQ(fake->user.downsampleMultiplier, row.downsample);
    }
}

TEST_F(RenderContext, TheOtherSettingsMapOntoTheRenderersOwn) {
    GraphicsConfig config;
    config.hr_option = veskor::renderer::HUDRatioMode::Clamp16x9;
    config.ar_option = veskor::renderer::AspectRatio::Manual;
    config.msaa_option = veskor::renderer::Antialiasing::MSAA8X;
    config.rr_option = veskor::renderer::RefreshRate::Manual;
    config.rr_manual_value = 144;
    config.hpfb_option = veskor::renderer::HighPrecisionFramebuffer::Auto;
    config.api_option = veskor::renderer::GraphicsApi::Auto;
    // Capturing has to start before `make()`, because the constructor itself prints the developer
    // mode line.
    testing::internal::CaptureStdout();
    auto context = make(config, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[aesk] Tarq developer mode: on\n");
    EXPECT_EQ(fake->user.extAspectRatio, UserConfiguration::AspectRatio::Manual);
    // 16 / 9 as a double: the HUD's 16:9 clamp becomes a manual aspect with this target, separate
    // from the picture's own aspect setting.
    EXPECT_EQ(fake->user.extAspectTarget, 1.7777777777777777);
    EXPECT_EQ(fake->user.aspectRatio, UserConfiguration::AspectRatio::Manual);
    EXPECT_EQ(fake->user.antialiasing, UserConfiguration::Antialiasing::MSAA8X);
    EXPECT_EQ(fake->user.refreshRate, UserConfiguration::RefreshRate::Manual);
    EXPECT_EQ(fake->user.refreshRateTarget, 144);
    // "Auto" is the renderer's own choice, numbered 2 there.
    EXPECT_EQ(fake->user.internalColorFormat, UserConfiguration::InternalColorFormat::Automatic);
    EXPECT_EQ(fake->user.displayBuffering, 1);
    EXPECT_EQ(fake->user.graphicsAPI, UserConfiguration::GraphicsAPI::Vulkan);
    EXPECT_TRUE(fake->user.developerMode);
    EXPECT_TRUE(fake->enhancements.forceBranch);
    EXPECT_TRUE(fake->enhancements.scaleLOD);
    // The window mode is applied after the set-up, and a new context sends no "update" call: those
    // come from `update_config` alone.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"setup 77", "windowed"}));

    struct Row {
        veskor::renderer::HUDRatioMode hud;
        veskor::renderer::HighPrecisionFramebuffer precision;
        UserConfiguration::AspectRatio ext_aspect;
        UserConfiguration::InternalColorFormat format;
    };
    const Row rows[] = {
        {veskor::renderer::HUDRatioMode::Full, veskor::renderer::HighPrecisionFramebuffer::On,
         UserConfiguration::AspectRatio::Expand, UserConfiguration::InternalColorFormat::High},
        {veskor::renderer::HUDRatioMode::Original, veskor::renderer::HighPrecisionFramebuffer::Off,
         UserConfiguration::AspectRatio::Original, UserConfiguration::InternalColorFormat::Standard},
    };
    for (const Row& row : rows) {
        GraphicsConfig next = config;
        next.hr_option = row.hud;
        next.hpfb_option = row.precision;
        EXPECT_TRUE(context->update_config(config, next));
        EXPECT_EQ(fake->user.extAspectRatio, row.ext_aspect);
        EXPECT_EQ(fake->user.internalColorFormat, row.format);
        // The next row's old configuration must be the one just applied, as `update_config` works
        // from the difference between its two arguments.
        config = next;
    }
}

TEST_F(RenderContext, TheChosenApiIsReportedInTheSettingsNumbering) {
    using API = UserConfiguration::GraphicsAPI;
    // The renderer's enumerators are matched by name, so a change in their numeric order does not
    // alter what is reported: 0 to 3 for automatic, D3D12, Vulkan and Metal.
    const std::pair<API, std::int32_t> rows[] = {{API::D3D12, 1}, {API::Vulkan, 2}, {API::Metal, 3}, {API::Automatic, 0}};
    for (const auto& [chosen, reported] : rows) {
        const auto context = make(GraphicsConfig{}, 0, [&](FakeRenderer& f) { f.chosen = chosen; });
        EXPECT_EQ(context->chosen_api(), reported) << int(chosen);
    }
}

// 5 is a set-up that stopped because the program quits.
TEST_F(RenderContext, AFailedSetUpLeavesAContextThatIsNotValid) {
    for (std::uint32_t result = 1; result <= 5; result++) {
        // Clears what the previous pass left. Otherwise `destroyed` would already be true and the
        // calls of earlier set-ups would pile up in the exact comparison below.
        log = {};
        const auto context = make(GraphicsConfig{}, 0, [&](FakeRenderer& f) { f.setup_result = result; });
        EXPECT_FALSE(context->valid()) << result;
        EXPECT_EQ(context->setup_result(), std::int32_t(result));
        EXPECT_EQ(context->chosen_api(), 2);
        // The renderer is gone at once and was asked nothing after set-up.
        EXPECT_TRUE(log.destroyed);
        EXPECT_EQ(log.calls, std::vector<std::string>{"setup 77"});
    }
    // The counterpart: with the fake's result left alone the same configuration gives a valid
    // context, so the failures above come from the result.
    const auto context = make(GraphicsConfig{});
    EXPECT_TRUE(context->valid());
    EXPECT_EQ(context->setup_result(), 0);
}

TEST_F(RenderContext, AnUnknownSetUpResultOrApiEndsTheProcess) {
    // The statement runs in a child process, so the exit does not end the test program and `log`
    // and `fake` here stay unchanged. The pattern is matched against the child's stderr, where
    // `\\?` stands for a literal question mark. 6 is the first value past the five failures tested
    // above.
    EXPECT_EXIT(make(GraphicsConfig{}, 0, [](FakeRenderer& f) { f.setup_result = 6; }), testing::ExitedWithCode(1),
                "Unhandled `Tarq::Application::SetupResult` \\?");
    // The set-up result is left at the fake's success, so that the process gets as far as
    // translating the API and ends there.
    EXPECT_EXIT(make(GraphicsConfig{}, 0,
                     [](FakeRenderer& f) { f.chosen = static_cast<UserConfiguration::GraphicsAPI>(4); }),
                testing::ExitedWithCode(1), "Unhandled `Tarq::UserConfiguration::GraphicsAPI` \\?");
}

TEST_F(RenderContext, UpdateConfigActsOnlyOnChanges) {
    GraphicsConfig config;
    config.api_option = veskor::renderer::GraphicsApi::D3D12;
    const auto context = make(config);
    const std::size_t after_setup = log.calls.size();

    EXPECT_FALSE(context->update_config(config, config));
    EXPECT_EQ(log.calls.size(), after_setup);

    // The API changes only with a new context, but the change still counts.
    GraphicsConfig api_changed = config;
    api_changed.api_option = veskor::renderer::GraphicsApi::Vulkan;
    // A value that no setting here would produce, so finding it again after the update shows that
    // the multiplier was kept and not set anew.
    fake->user.resolutionMultiplier = 9.0;
    EXPECT_TRUE(context->update_config(config, api_changed));
    EXPECT_EQ(calls_after(log, after_setup), std::vector<std::string>{"update user config, discarding"});
    // The update is sent with the API the context was created with, although the new configuration
    // asks for Vulkan.
    EXPECT_EQ(log.user_config_at_update.graphicsAPI, UserConfiguration::GraphicsAPI::D3D12);
    // The mapping was applied again: Auto resolution keeps the multiplier,
    // Manual ones set it.
    EXPECT_EQ(log.user_config_at_update.resolutionMultiplier, 9.0);

    const std::size_t before = log.calls.size();
    GraphicsConfig window_and_msaa = api_changed;
    window_and_msaa.wm_option = veskor::renderer::WindowMode::Fullscreen;
    window_and_msaa.msaa_option = veskor::renderer::Antialiasing::MSAA4X;
    window_and_msaa.developer_mode = true;
    // The first argument is the configuration applied last, so the API no longer counts as a
    // change. The window mode comes first, and the multisampling update follows the user
    // configuration that carries the new sample count.
    EXPECT_TRUE(context->update_config(api_changed, window_and_msaa));
    EXPECT_EQ(calls_after(log, before),
              (std::vector<std::string>{"full screen", "update user config, discarding", "update multisampling"}));
    // Developer mode is fixed by the constructor's argument, 0 here; turning it on in the
    // configuration does not reach a running context.
    EXPECT_FALSE(fake->user.developerMode);
}

TEST_F(RenderContext, AGraphicsTaskRunsItsStepsInOrder) {
    const auto context = make(GraphicsConfig{});
    // Queued outside the context and taken up by the next `send_dl`, which is why the second task
    // below finds nothing to do.
    tollan64::renderer::queue_texture_pack_update();
    OSTask task{};
    task.type = 1;
    task.ucode = 0x80123456;
    task.ucode_data = 0x8FFF0000;
    task.data_ptr = 0xA0345678;
    // The count belongs to the process and includes tasks of earlier tests, so only its growth is
    // compared.
    const std::uint32_t tasks_before = tollan64::gfx_task_count();
    const std::size_t before = log.calls.size();
    context->send_dl(&task);
    // The microcode and list addresses lose their segment bits: 0x80123456 becomes 0x123456,
    // 0xA0345678 becomes 0x345678, and 0x8FFF0000 becomes 0x3FF0000, which also drops bits 26 and
    // 27. The letterbox is decided before the display lists run, so it holds for the frame they
    // draw.
    EXPECT_EQ(calls_after(log, before),
              (std::vector<std::string>{"letterbox off", "texture packs", "reset RSP", "microcode 0x123456 0x3FF0000",
                                        "display lists 0x345678"}));
    EXPECT_EQ(tollan64::gfx_task_count(), tasks_before + 1);
    // No change waiting: the packs are left as they are.
    const std::size_t second = log.calls.size();
    context->send_dl(&task);
    EXPECT_EQ(std::count(log.calls.begin() + std::ptrdiff_t(second), log.calls.end(), "texture packs"), 0);
}

// One inset edge is enough to letterbox, provided that the rectangle is in use and not empty and
// the frame size is plausible. At 1025 wide or with a height of 0 the record is ignored, even
// though its rectangle is inset.
TEST_F(RenderContext, TheGamesViewRectangleDecidesTheLetterbox) {
    struct Row {
        const char* what;
        std::uint32_t width, height;
        bool in_use;
        std::uint16_t x0, y0, x1, y1;
        bool letterboxed;
    };
    const Row rows[] = {
        {"inset on the left", 320, 240, true, 16, 0, 320, 240, true},
        {"inset at the bottom", 320, 240, true, 0, 0, 320, 200, true},
        {"the whole frame", 320, 240, true, 0, 0, 320, 240, false},
        {"not in use", 320, 240, false, 16, 16, 300, 200, false},
        {"empty width", 320, 240, true, 40, 16, 40, 200, false},
        {"empty height", 320, 240, true, 16, 30, 300, 30, false},
        {"frame too wide", 1025, 240, true, 16, 16, 300, 200, false},
        {"no height", 320, 0, true, 16, 16, 300, 200, false},
    };
    // Developer mode is on because the view lines checked at the end are not printed without it.
    const auto context = make(GraphicsConfig{}, /*developer_mode=*/1);
    // Only Expand on a window wider than 4:3 gives a ratio other than 1.0; with another mode the
    // check that letterboxing stops the widening would pass for nothing. Here 1920 / 1080 divided
    // by 4 / 3 is 1.3333.
    fake->user.aspectRatio = UserConfiguration::AspectRatio::Expand;
    fake->swap = {.width = 1920, .height = 1080};
    OSTask task{};
    testing::internal::CaptureStdout();
    for (const Row& row : rows) {
        set_view(row.width, row.height, row.in_use, row.x0, row.y0, row.x1, row.y1);
        context->send_dl(&task);
        EXPECT_EQ(fake->letterbox, row.letterboxed) << row.what;
        // A letterboxed view is not widened.
        EXPECT_EQ(tollan64::widen_ratio.load(), row.letterboxed ? 1.0f : 1.3333333f) << row.what;
    }
    // The decision is logged as it is taken.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[aesk] view rect 16,0-320,240 in 320x240 (letterboxed)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[aesk] view rect 0,0-320,240 in 320x240\n"), std::string::npos) << out;
    // A front-end overlay counts as letterboxed whatever the game's record says.
    set_view(320, 240, true, 0, 0, 320, 240);
    // The record written just before covers the whole frame, which the table shows is not
    // letterboxed, so the result can come only from this flag.
    tollan64::set_frontend_overlay_flag(true);
    context->send_dl(&task);
    EXPECT_TRUE(fake->letterbox);
    EXPECT_EQ(tollan64::widen_ratio.load(), 1.0f);
}

// The context's developer mode decides whether the routine lines reach the
// output: a player's run prints none per task or frame.
TEST_F(RenderContext, RoutineLinesFollowDeveloperMode) {
    OSTask task{};
    for (const std::uint8_t developer_mode : {0, 1}) {
        const auto context = make(GraphicsConfig{}, developer_mode);
        // The rectangle differs between the passes, 16 and then 17 on the left, so a line printed
        // only on a change is still due in the second pass.
        set_view(320, 240, true, 16 + developer_mode, 0, 320, 240);
        // Started after `make()`, which keeps the constructor's developer mode line out: the view
        // line is expected at position 0 of the output.
        testing::internal::CaptureStdout();
        context->send_dl(&task);
        context->update_screen();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("[aesk] view rect"), developer_mode ? 0u : std::string::npos) << out;
    }
}

// The ratio is the window's aspect over 4:3 and never falls below 1.0: 1280 x 1024 is 1.25,
// narrower than 1.3333, and stays at 1.0. A height of 0 also gives 1.0 instead of a division by
// zero. The first row leaves 1.3333 behind, so the rows after it show that each task sets the
// ratio again.
TEST_F(RenderContext, TheWideningRatioFollowsTheSwapChainWhenExpanding) {
    struct Row {
        UserConfiguration::AspectRatio aspect;
        std::uint32_t width, height;
        float ratio;
    };
    const Row rows[] = {
        {UserConfiguration::AspectRatio::Expand, 1920, 1080, 1.3333333f},
        {UserConfiguration::AspectRatio::Expand, 1280, 1024, 1.0f},
        {UserConfiguration::AspectRatio::Expand, 1920, 0, 1.0f},
        {UserConfiguration::AspectRatio::Original, 1920, 1080, 1.0f},
        {UserConfiguration::AspectRatio::Manual, 1920, 1080, 1.0f},
    };
    const auto context = make(GraphicsConfig{});
    OSTask task{};
    for (const Row& row : rows) {
        fake->user.aspectRatio = row.aspect;
        fake->swap = {.width = row.width, .height = row.height};
        context->send_dl(&task);
        EXPECT_EQ(tollan64::widen_ratio.load(), row.ratio) << row.width << "x" << row.height;
    }
}

// In window scaling the scale comes from the height over the game's 240 lines, as a whole number
// of at least 1: 1080 / 240 = 4.5 gives 5, 480 gives 2, and 100 or 0 gives 1. Manual reports the
// multiplier itself; Original reports 1.0 even with a multiplier of 6.0 stored.
TEST_F(RenderContext, TheResolutionScaleFollowsTheResolutionMode) {
    struct Row {
        UserConfiguration::Resolution mode;
        double multiplier;
        std::uint32_t height;
        float scale;
    };
    const Row rows[] = {
        {UserConfiguration::Resolution::WindowIntegerScale, 2.0, 1080, 5.0f},
        {UserConfiguration::Resolution::WindowIntegerScale, 2.0, 480, 2.0f},
        {UserConfiguration::Resolution::WindowIntegerScale, 2.0, 100, 1.0f},
        {UserConfiguration::Resolution::WindowIntegerScale, 2.0, 0, 1.0f},
        {UserConfiguration::Resolution::Manual, 6.0, 1080, 6.0f},
        {UserConfiguration::Resolution::Original, 6.0, 1080, 1.0f},
    };
    const auto context = make(GraphicsConfig{});
    for (const Row& row : rows) {
        fake->user.resolution = row.mode;
        fake->user.resolutionMultiplier = row.multiplier;
        fake->swap.height = row.height;
        EXPECT_EQ(context->resolution_scale(), row.scale) << int(row.mode) << " " << row.height;
    }
}

TEST_F(RenderContext, TheGameStartAndTheRestReachTheRenderer) {
    const auto context = make(GraphicsConfig{});
    fake->refresh_rate = 144;
    EXPECT_EQ(context->display_refresh_rate(), 144);
    const std::size_t before = log.calls.size();
    context->on_game_started();
    // Setting the field alone would not be enough; the log below shows that the context also tells
    // the renderer to take the new enhancement settings.
    EXPECT_EQ(fake->enhancements.presentationMode, Tarq::EnhancementConfiguration::PresentationMode::PresentEarly);
    context->update_screen();
    context->shutdown();
    // The comparison is exact, so each of the three calls reaches the renderer once and in this
    // order, with nothing in between.
    EXPECT_EQ(calls_after(log, before),
              (std::vector<std::string>{"update enhancement config", "update screen", "end"}));
}

// The level rises one step at a time through the counts that colour and depth share: 0x7 and 0x3
// share 0x3, level 1. A gap stops it, so 0x5, which has bit 4 but lacks bit 2, gives 0. Bits above
// 8 add nothing: 0x4F is still level 3. Without sample locations the level is 0 whatever the
// counts.
TEST_F(RenderContext, TheAntialiasingSupportNeedsSampleLocationsAndBothTargets) {
    struct Row {
        bool locations;
        std::uint32_t color, depth;
        std::uint32_t level;
    };
    const Row rows[] = {
        {false, 0xF, 0xF, 0}, {true, 0x1, 0xF, 0}, {true, 0x3, 0xF, 1}, {true, 0x7, 0x3, 1},
        {true, 0x7, 0xF, 2},  {true, 0xF, 0xF, 3}, {true, 0x5, 0x5, 0}, {true, 0x4F, 0x4F, 3},
    };
    for (const Row& row : rows) {
        // The context itself is not used further, but making it is what refreshes the two
        // process-wide answers read below. The support must be set in `prepare`, before the
        // constructor looks at it.
        const auto context = make(GraphicsConfig{}, 0, [&](FakeRenderer& f) {
            f.support = {.sampleLocations = row.locations, .colorSampleCounts = row.color,
                         .depthSampleCounts = row.depth};
        });
        EXPECT_EQ(tollan64::renderer::get_msaa_support(), row.level) << row.color << " " << row.depth;
        EXPECT_EQ(tollan64::renderer::get_sample_positions_supported(), row.locations);
    }
}

}  // namespace
