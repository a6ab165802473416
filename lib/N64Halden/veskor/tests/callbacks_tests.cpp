/*
 * Checks how installed callback sets change what the library does: where error text goes, which
 * name a graphics API gets, and what the RSP calls reach. The callbacks are plain functions, so
 * they leave their results in the globals shown and init_calls. The fixture base installs empty
 * sets before and after each test, and the suites derive from it to get their own names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veskor/callbacks.h"
#include "veskor/errors.h"

namespace {

std::vector<std::string> shown;
void record_message(const char* text) { shown.emplace_back(text); }
int init_calls = 0;

// The callback sets live for the process: every test starts with none
// installed and nothing recorded.
class Callbacks : public testing::Test {
protected:
    void SetUp() override {
        veskor::install_callback_sets({}, {}, {}, {}, {}, {}, {}, {});
        shown.clear();
        init_calls = 0;
    }
    // Emptied again here so that no set reaches a test that does not use this fixture.
    void TearDown() override { veskor::install_callback_sets({}, {}, {}, {}, {}, {}, {}, {}); }
};
class ErrorDisplay : public Callbacks {};
class ApiDisplayName : public Callbacks {};
class CallbackSets : public Callbacks {};

TEST_F(ErrorDisplay, WritesToStandardErrorWithoutAnErrorSet) {
    testing::internal::CaptureStderr();
    veskor::show_error_message("This is not a valid ROM file.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "This is not a valid ROM file.\n");
}

TEST_F(ErrorDisplay, PassesTheTextToTheInstalledDisplay) {
    veskor::store_error_callbacks({record_message});
    testing::internal::CaptureStderr();
    veskor::show_error_message("Failed to allocate memory!");
    // The display is an addition: standard error still gets the text, with a newline that the
    // callback's copy lacks.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to allocate memory!\n");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Failed to allocate memory!");
}

TEST_F(ErrorDisplay, ErrorExitPrintsThePlaceAndEndsWithTheStatus) {
    // EXPECT_EXIT runs the call in a child process and matches its standard error against the
    // pattern, so the exit does not end the test run.
    EXPECT_EXIT(veskor::error_exit("src/main/main.cpp", 42, "main", 3), testing::ExitedWithCode(3),
                "^Exiting with exit status '3'\\. Function main, at file src/main/main\\.cpp:42\n$");
}

TEST_F(ErrorDisplay, MissingRenderCallbackIsFatal) {
    std::unique_ptr<veskor::renderer::RendererContext> context;
    // SetUp left no create_render_context in place. Four backslashes in the literal are two in the
    // pattern and match one in the path.
    EXPECT_EXIT(veskor::create_render_context(context, nullptr, {}, 0), testing::ExitedWithCode(1),
                "^\\[Error\\] The mandatory render callback `create_render_context` was not registered\n"
                "Exiting with exit status '1'\\. Function create_render_context, at file "
                "lib\\\\N64Halden\\\\veskor\\\\src\\\\renderer_context:17\n$");
}

void custom_name(std::string& out, std::int32_t api) { out = "API " + std::to_string(api); }

TEST_F(ApiDisplayName, DefaultNamesAndTheCallback) {
    // 7 and -1 lie on either side of the named range 0 to 3.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "Auto"}, {1, "D3D12"}, {2, "Vulkan"}, {3, "Metal"}, {7, "[Unknown graphics API]"}, {-1, "[Unknown graphics API]"},
    };
    for (auto [api, name] : cases) {
        EXPECT_EQ(veskor::api_display_name(api), name) << api;
    }
    veskor::RendererCallbacks renderer;
    renderer.api_display_name = custom_name;
    veskor::store_renderer_callbacks(renderer);
    // The callback decides for 7 too, which had the unknown name above.
    EXPECT_EQ(veskor::api_display_name(7), "API 7");
}

void count_init() { ++init_calls; }
bool accept_task(std::uint8_t*, const OSTask* task) { return task->type == 2; }
std::uint32_t frames_queued() { return 12; }

TEST_F(CallbackSets, InstallKeepsEverySetButGfx) {
    veskor::call_rsp_init();  // nothing installed yet: there is nothing to call
    veskor::RspRoutines rsp{count_init, accept_task};
    veskor::AudioCallbacks audio;
    audio.host_frames_queued = frames_queued;
    veskor::GfxCallbacks gfx;
    veskor::install_callback_sets(rsp, {}, audio, {}, gfx, {}, {}, {});
    veskor::call_rsp_init();
    EXPECT_EQ(init_calls, 1);
    OSTask task{};
    task.type = 2;
    // accept_task does not read its first argument, so null will do; types 2 and 1 show its answer
    // coming back both ways.
    EXPECT_TRUE(veskor::call_rsp_run_task(nullptr, &task));
    task.type = 1;
    EXPECT_FALSE(veskor::call_rsp_run_task(nullptr, &task));
    EXPECT_EQ(veskor::audio_callbacks().host_frames_queued(), 12u);
    // A set passed as {} leaves its callbacks null.
    EXPECT_EQ(veskor::input_callbacks().read_controller, nullptr);

    // A later set without an initialiser replaces the earlier one's: the
    // initialiser is optional, and the old one is not called again.
    veskor::install_callback_sets({nullptr, accept_task}, {}, audio, {}, gfx, {}, {}, {});
    veskor::call_rsp_init();
    EXPECT_EQ(init_calls, 1);
    task.type = 2;
    EXPECT_TRUE(veskor::call_rsp_run_task(nullptr, &task));
}

}  // namespace
