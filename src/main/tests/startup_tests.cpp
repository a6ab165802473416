#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/own_process.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "aesk_testing/ui/quiet_ui_services.h"
#include "hostos/process.h"
#include "port/game_port.h"
#include "process_probes.h"
#include "shell/audio_output.h"
#include "shell/controller_state.h"
#include "shell/graphics_host.h"
#include "shell/input_bindings.h"
#include "shell/rumble.h"
#include "shell/startup.h"
#include "test_files.h"
#include "boot/boot.h"
#include "records/addresses.h"
#include "ui/settings.h"
#include "vantor/mod_access.h"
#include "veskor/queues.h"

namespace {

using namespace tollan64;
using aesk_testing::TempFolder;

// What the runtime's start received, and what was in place when it did.
struct Recorded {
    int calls = 0;
    vantor::Version version;
    veskor::HostWindowRef window;
    veskor::RspCallbacks rsp;
    veskor::RendererCallbacks renderer;
    veskor::AudioCallbacks audio;
    veskor::InputCallbacks input;
    veskor::GfxCallbacks gfx;
    veskor::EventsCallbacks events;
    veskor::ErrorHandlingCallbacks errors;
    veskor::ThreadCallbacks threads;
    long locked_kb = 0;
    std::filesystem::path user_folder;
    // The audio device was open, and the hint the window start-up relies on
    // already set (SDL's threads read the hints without a lock).
    bool audio_open = false;
    std::string background_events_hint;
} recorded;

std::chrono::milliseconds runtime_run_time{0};
// What happens while the runtime runs (a setting changed in a menu, say).
void (*during_run)() = nullptr;

// What reached the UI and the port layer that run_program was given.
struct Seen {
    std::vector<std::string> messages;
    int graphics_inits = 0;
    std::uint32_t msaa_support = 0;
    bool sample_positions_supported = false;
    int export_registrations = 0;
    bool config_existed_at_export_registration = false;
    int render_contexts = 0;
    int texture_pack_updates = 0;
} seen;

std::uint32_t watched_microcode(std::uint8_t*, std::uint32_t) {
    return 0;
}

// What the start-up asks of the UI, watched; everything else does nothing.
class WatchingUi final : public aesk_testing::QuietUiServices {
public:
    void message_box(const char* text) override { seen.messages.emplace_back(text); }
    void on_graphics_init(std::uint32_t msaa_support, bool sample_positions_supported) override {
        ++seen.graphics_inits;
        seen.msaa_support = msaa_support;
        seen.sample_positions_supported = sample_positions_supported;
    }
    void register_ui_api_exports() override {
        ++seen.export_registrations;
        seen.config_existed_at_export_registration =
            std::filesystem::exists(vantor::user_config_folder() / "general.json");
    }
};

// A render context that is there and takes everything, so the callback's
// result can be seen without a renderer.
class WatchedContext final : public veskor::renderer::RendererContext {
public:
    bool valid() override { return true; }
    std::int32_t setup_result() override { return 0; }
    std::int32_t chosen_api() override { return 0; }
    bool update_config(const veskor::renderer::GraphicsConfig&, const veskor::renderer::GraphicsConfig&) override {
        return false;
    }
    void on_game_started() override {}
    void send_dl(const OSTask*) override {}
    void update_screen() override {}
    void shutdown() override {}
    std::int32_t display_refresh_rate() override { return 60; }
    float resolution_scale() override { return 1.0f; }
};

class WatchingPort final : public GamePort {
public:
    WatchingPort() : GamePort({}) {}
    veskor::RspUcodeFunction* get_rsp_microcode(const OSTask*) override { return watched_microcode; }
    void create_tarq_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t*,
                             veskor::HostWindowRef, std::uint8_t) override {
        ++seen.render_contexts;
        out = std::make_unique<WatchedContext>();
    }
    void get_game_thread_name(std::string& out, const OSThread*) override { out = "watched"; }
    void queue_texture_pack_update() override { ++seen.texture_pack_updates; }
    // A device that places its samples and does up to 4x.
    std::uint32_t get_msaa_support() override { return 2; }
    bool get_sample_positions_supported() override { return true; }
};

WatchingUi watching_ui;
WatchingPort watching_port;

void record_start(const vantor::Version& version, veskor::HostWindowRef* window, const veskor::RspCallbacks* rsp,
                  const veskor::RendererCallbacks* renderer, const veskor::AudioCallbacks* audio,
                  const veskor::InputCallbacks* input, const veskor::GfxCallbacks* gfx,
                  const veskor::EventsCallbacks* events, const veskor::ErrorHandlingCallbacks* errors,
                  const veskor::ThreadCallbacks* threads) {
    ++recorded.calls;
    recorded.version = version;
    recorded.window = *window;
    recorded.rsp = *rsp;
    recorded.renderer = *renderer;
    recorded.audio = *audio;
    recorded.input = *input;
    recorded.gfx = *gfx;
    recorded.events = *events;
    recorded.errors = *errors;
    recorded.threads = *threads;
    recorded.locked_kb = hostos_testing::locked_memory_kb();
    recorded.user_folder = vantor::user_config_folder();
    recorded.audio_open = audio_device_id() != 0;
    const char* hint = SDL_GetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    recorded.background_events_hint = hint != nullptr ? hint : "unset";
    if (during_run != nullptr) {
        during_run();
    }
    std::this_thread::sleep_for(runtime_run_time);
    // The runtime's end stops the mod config writer that the game's
    // registration started; left running, it would stay behind in this
    // process for every later test's forked child.
    vantor::end_mod_config_writer();
}

class Startup : public testing::Test {
protected:
    void SetUp() override {
        // What the runtime's start and the UI saw, and how long the start
        // runs, are this test's own.
        recorded = {};
        seen = {};
        runtime_run_time = std::chrono::milliseconds(0);
        during_run = nullptr;
        setenv("XDG_DATA_HOME", data_home_.path().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The runtime's start is recorded, not run, and opens no window: the
        // display check is the no-display test's own. An X server asked again
        // at once after a connection closed (Xvfb, test after test) hangs up
        // on the new one now and then.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }

    int run(std::vector<std::string> arguments, std::string_view version = project_version_text) {
        arguments.insert(arguments.begin(), "AeskyraVantored");
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        return run_program(static_cast<int>(arguments.size()), argv.data(), version, record_start,
                           {.ui = &watching_ui, .port = &watching_port});
    }

    TempFolder data_home_;
};

TEST_F(Startup, HandsTheCallbackSetsAndTheGameToTheRuntime) {
    const long locked_before = hostos_testing::locked_memory_kb();
    ASSERT_EQ(run({}), 0);
    ASSERT_EQ(recorded.calls, 1);
    EXPECT_EQ(recorded.version.to_string(), "1.0.0");
    EXPECT_EQ(recorded.window.window, nullptr);
    EXPECT_EQ(recorded.window.thread_id, 0xFFFFFFFFu);

    EXPECT_EQ(recorded.renderer.api_display_name, nullptr);
    EXPECT_EQ(recorded.audio.push_samples, &queue_audio_samples);
    EXPECT_EQ(recorded.audio.host_frames_queued, &get_audio_frames_remaining);
    EXPECT_EQ(recorded.audio.change_sample_rate, &set_audio_frequency);
    EXPECT_EQ(recorded.input.refresh_input, &poll_input);
    EXPECT_EQ(recorded.input.read_controller, &get_n64_input);
    EXPECT_EQ(recorded.input.drive_rumble, &set_rumble);
    EXPECT_EQ(recorded.input.describe_port, &get_connected_device_info);
    EXPECT_EQ(recorded.gfx.init_graphics_host, &create_gfx);
    EXPECT_EQ(recorded.gfx.open_window, &create_window);
    EXPECT_EQ(recorded.gfx.pump_graphics_host, &pump_sdl_events);
    EXPECT_EQ(recorded.events.after_vi_tick, &vi_tick_callback);
    // The audio device's thread already runs, so every hint is in place
    // before the runtime opens the window.
    EXPECT_TRUE(recorded.audio_open);
    EXPECT_EQ(recorded.background_events_hint, "1");

    // The callbacks of the neighbours' services reach the ones given.
    OSTask task{};
    task.type = 2;
    ASSERT_NE(recorded.rsp.get_rsp_microcode, nullptr);
    EXPECT_EQ(recorded.rsp.get_rsp_microcode(&task), &watched_microcode);
    std::unique_ptr<veskor::renderer::RendererContext> context;
    ASSERT_NE(recorded.renderer.create_render_context, nullptr);
    recorded.renderer.create_render_context(context, nullptr, {}, 0);
    EXPECT_EQ(seen.render_contexts, 1);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->valid());
    std::string name;
    ASSERT_NE(recorded.threads.name_for_thread, nullptr);
    recorded.threads.name_for_thread(name, nullptr);
    EXPECT_EQ(name, "watched");
    ASSERT_NE(recorded.errors.show_message, nullptr);
    recorded.errors.show_message("shown");
    EXPECT_EQ(seen.messages, std::vector<std::string>{"shown"});
    ASSERT_NE(recorded.events.after_renderer_ready, nullptr);
    recorded.events.after_renderer_ready();
    EXPECT_EQ(seen.graphics_inits, 1);
    // The menus learn what the port found the device can do.
    EXPECT_EQ(seen.msaa_support, 2u);
    EXPECT_TRUE(seen.sample_positions_supported);
    // Once, before the configuration files were written.
    EXPECT_EQ(seen.export_registrations, 1);
    EXPECT_FALSE(seen.config_existed_at_export_registration);

    const std::optional<vantor::GameRegistration> game = vantor::find_game_registration("aesk.n64.us.1.1");
    ASSERT_TRUE(game.has_value());
    EXPECT_EQ(game->internal_name, "aeskyra");
    EXPECT_EQ(game->mod_game_id, "aesk");
    EXPECT_EQ(game->save_type, 5u);
    EXPECT_EQ(game->reserved_flag, 1);
    EXPECT_EQ(game->mod_image_source, nullptr);
    EXPECT_EQ(game->mod_image_source_enabled, 0);
    EXPECT_EQ(static_cast<std::uint64_t>(game->entry_address), 0xFFFFFFFF80000400ull);
    EXPECT_EQ(game->entry_function, &vantor_entrypoint);
    EXPECT_EQ(game->thread_hook, nullptr);
    EXPECT_EQ(game->start_hook, nullptr);
    // The game's queues whose traffic the OS layer logs are named to it.
    ::testing::internal::CaptureStderr();
    veskor::post_message(nullptr, static_cast<std::int32_t>(translated::records::logged_queue_a), 9, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[aesk] send to 0x801556D0 msg 0x00000009 (external thread -1)\n");

    vantor::with_mod_context("test", [](vantor::mods::ModContext& mods) {
        EXPECT_EQ(mods.registered_games(), std::vector<std::string>{"aesk"});
        ASSERT_EQ(mods.container_types().count(".tqz"), 1u);
        const vantor::mods::ModContainerType& container = mods.container_types().at(".tqz");
        EXPECT_FALSE(container.requires_manifest);
        ASSERT_EQ(container.supported_content_types.size(), 1u);
        const vantor::mods::ModContentType& content = mods.content_types().at(container.supported_content_types[0]);
        EXPECT_EQ(content.content_filename, "tarq.json");
        EXPECT_TRUE(content.allow_runtime_toggle);
        EXPECT_TRUE(content.on_enabled && content.on_disabled && content.on_reordered);
        if (content.on_reordered) {
            content.on_reordered(mods);
            EXPECT_EQ(seen.texture_pack_updates, 1);
        }
    });

    // The user data folder and its files were in place before the runtime ran.
    EXPECT_EQ(recorded.user_folder, data_home_ / "AeskyraVantored");
    for (const char* name : {"general.json", "graphics.json", "controls.json", "sound.json"}) {
        EXPECT_TRUE(std::filesystem::exists(data_home_ / "AeskyraVantored" / name)) << name;
    }
    // The executable was locked while the runtime ran, and only then.
    const auto image_kb = static_cast<long>(std::filesystem::file_size("/proc/self/exe") / 1024);
    if (hostos_testing::mlock_takes_effect) {
        EXPECT_GE(recorded.locked_kb - locked_before, image_kb - 4);
    }
    EXPECT_EQ(hostos_testing::locked_memory_kb(), locked_before);
}

// The run's sound device closes with it. SDL's device thread, left running,
// holds the device's lock now and then; a child forked at such a moment (as
// the tests below fork) inherits the lock held by a thread it does not have,
// and its own start hangs closing that device.
TEST_F(Startup, NoThreadOfTheSoundDeviceOutlivesTheRun) {
    ASSERT_EQ(run({}), 0);
    EXPECT_TRUE(recorded.audio_open);
    EXPECT_EQ(audio_device_id(), 0u);
    auto device_threads = [] {
        std::vector<std::string> names;
        for (const aesk_testing::ProcessThread& thread : aesk_testing::process_threads()) {
            if (thread.name.rfind("SDLAudio", 0) == 0) names.push_back(thread.name);
        }
        return names;
    };
    // A joined thread may still be listed for a moment while the kernel
    // takes it down.
    EXPECT_TRUE(aesk_testing::wait_until([&] { return device_threads().empty(); }))
        << testing::PrintToString(device_threads());
}

// A setting changed while the game ran is not lost at an ordinary quit.
TEST_F(Startup, AnOrdinaryQuitWritesTheSettingsChangedWhileRunning) {
    during_run = [] { set_main_volume(37); };
    EXPECT_EQ(run({}), 0);
    during_run = nullptr;
    const std::string sound = shell_testing::read_file(data_home_ / "AeskyraVantored" / "sound.json");
    EXPECT_NE(sound.find("\"main_volume\": 37"), std::string::npos) << sound;
    set_main_volume(100);
}

TEST_F(Startup, ABrokenVersionEndsWithStatusOneBeforeAnythingElse) {
    for (const char* text : {"1.0", "one.two.three", ""}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(run({}, text), 1) << text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid version string: " + std::string(text) + "\n");
    }
    EXPECT_EQ(recorded.calls, 0);
    EXPECT_FALSE(std::filesystem::exists(data_home_ / "AeskyraVantored"));
}

// Without a window system SDL would fall back to a driver that shows
// nothing, and the program would run unseen: it stops first, leaving no file
// and no thread behind.
TEST_F(Startup, NoDisplayIsOneLineAndItsOwnStatusBeforeAnythingStarts) {
    // The display variables it changes stay the child's: the program's
    // other tests run with the display they were given, in any order.
    aesk_testing::expect_passes_in_child([&] {
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        struct Row {
            const char* display;  // null: unset
            std::string why;
        };
        for (const Row& row : {Row{nullptr, "DISPLAY is not set and no Wayland session is named (WAYLAND_DISPLAY)"},
                               Row{":4711", "no X server answers at DISPLAY=:4711"}}) {
            if (row.display != nullptr) {
                setenv("DISPLAY", row.display, 1);
            } else {
                unsetenv("DISPLAY");
            }
            const std::size_t threads_before = aesk_testing::process_threads().size();
            testing::internal::CaptureStderr();
            EXPECT_EQ(run({}), exit_status_no_display) << row.why;
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "[aesk] No display found: " + row.why + ". The program needs a window and stops.\n");
            EXPECT_EQ(aesk_testing::process_threads().size(), threads_before) << row.why;
        }
        EXPECT_EQ(recorded.calls, 0);
        EXPECT_TRUE(std::filesystem::is_empty(data_home_.path())) << "nothing in the user folder";

        // A driver chosen for a run without a window is the user's to choose.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        EXPECT_EQ(run({}), 0);
        EXPECT_EQ(recorded.calls, 1);
    });
}

// A user the password database does not know, with no HOME: the settings
// would otherwise land in the working directory. Only root can become such
// a user, so elsewhere the case cannot be made.
TEST_F(Startup, NoUserFolderIsOneLineAndItsOwnStatusBeforeAnyFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run as a user without a password entry";
    }
    uid_t stranger = 54321;
    while (getpwuid(stranger) != nullptr) {
        ++stranger;
    }
    TempFolder cwd;
    std::filesystem::permissions(cwd.path(), std::filesystem::perms::all);
    const hostos::ChildResult child = hostos::run_in_child([&] {
        std::filesystem::current_path(cwd.path());
        unsetenv("HOME");
        unsetenv("XDG_DATA_HOME");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (setgid(stranger) != 0 || setuid(stranger) != 0) {
            _exit(100);
        }
        _exit(run({}));
    });
    EXPECT_EQ(child.exit_code, exit_status_no_user_folder) << child.output;
    EXPECT_NE(child.output.find("[aesk] No user folder: HOME is not an absolute path and the password database "
                                "gives this user no home folder. Set HOME or XDG_DATA_HOME; the program stops.\n"),
              std::string::npos)
        << child.output;
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path())) << "nothing in the working directory";
}

// Each row in a process of its own (a child): the monitor, once started,
// runs on, and a started game stays started.
struct StartFlagRow {
    std::vector<std::string> arguments;
    bool starts;

    friend void PrintTo(const StartFlagRow& row, std::ostream* out) {
        for (const std::string& argument : row.arguments) {
            *out << argument << ' ';
        }
    }
};

class StartFlag : public Startup, public testing::WithParamInterface<StartFlagRow> {};

TEST_P(StartFlag, StartsTheStoredGameAfterTwoSecondsOnlyWhenGiven) {
    aesk_testing::expect_passes_in_child([&] {
        if (GetParam().starts) {
            // The runtime runs until the monitor has asked for the start.
            during_run = [] {
                EXPECT_TRUE(aesk_testing::wait_until(
                    [] { return vantor::game_state() == vantor::game_state_start_requested; }));
            };
        } else {
            // Long past the two seconds after which a start would come.
            runtime_run_time = std::chrono::milliseconds(3000);
        }
        testing::internal::CaptureStdout();
        const int status = run(GetParam().arguments);
        const std::string output = testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, 0);
        EXPECT_EQ(vantor::game_state() == vantor::game_state_start_requested, GetParam().starts);
        EXPECT_EQ(output.find("[aesk] --start: starting the stored ROM\n") != std::string::npos, GetParam().starts)
            << output;
        if (GetParam().starts) {
            EXPECT_EQ(vantor::running_game_id(), game_registrations.front().game_id);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Arguments, StartFlag,
                         testing::Values(StartFlagRow{{"--start"}, true},
                                         StartFlagRow{{"--show-console", "--start"}, true},
                                         StartFlagRow{{"--start", "--show-console"}, true},
                                         StartFlagRow{{"--show-console"}, false}));

// An argument the program does not take, a file path among them, is named on
// one line with the arguments it does take, and nothing starts.
TEST_F(Startup, UnknownArgumentsAreNamedAndEndWithTheShellsStatusForBadArguments) {
    struct Row {
        std::vector<std::string> arguments;
        std::string named;
    };
    const Row rows[] = {
        {{"--START"}, "--START"},
        {{"-start", "start"}, "-start"},
        {{"/home/player/aeskyra.z64"}, "/home/player/aeskyra.z64"},
        {{"--start", "--show-console", "--verbose"}, "--verbose"},
        {{"--help", "--start=1"}, "--start=1"},
        {{""}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.named);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(row.arguments), 2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "AeskyraVantored: unknown argument \"" + row.named +
                      "\"; the arguments are --start and --show-console (see --help)\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_EQ(recorded.calls, 0);
    EXPECT_FALSE(std::filesystem::exists(data_home_ / "AeskyraVantored"));
}

TEST_F(Startup, HelpPrintsTheUsageAndEndsWithoutStarting) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--start", "--help", "--show-console"}}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(arguments), 0);
        const std::string usage = testing::internal::GetCapturedStdout();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(usage.rfind("Usage: AeskyraVantored [--start] [--show-console]\n", 0), 0u) << usage;
        for (const char* flag : {"\n  --start ", "\n  --show-console ", "\n  --help, -h "}) {
            EXPECT_NE(usage.find(flag), std::string::npos) << flag;
        }
    }
    EXPECT_EQ(recorded.calls, 0);
    EXPECT_FALSE(std::filesystem::exists(data_home_ / "AeskyraVantored"));
}

// A build configured without the image's hash registers none and says so,
// once; one with it registers that hash and says nothing.
TEST_F(Startup, TheImageHashIsTheBuildSetting) {
    testing::internal::CaptureStdout();
    const int status = run({});
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0);
    const std::string line =
        "[aesk] This build accepts no game image: it was configured without AESK_IMAGE_HASH, the XXH3-64 of the "
        "supported image (see README.md).\n";
    std::size_t lines = 0;
    for (std::size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) {
        ++lines;
    }
    const std::optional<vantor::GameRegistration> game = vantor::find_game_registration("aesk.n64.us.1.1");
    ASSERT_TRUE(game.has_value());
#ifdef AESK_IMAGE_HASH
    EXPECT_EQ(game->rom_hash, AESK_IMAGE_HASH);
    EXPECT_EQ(lines, 0u) << output;
#else
    EXPECT_EQ(game->rom_hash, vantor::no_rom_hash);
    EXPECT_EQ(lines, 1u) << output;
#endif
}

// The monitor's lines as they arrive on standard output, each with the time
// since the program started.
constexpr std::string_view report_line = "[aesk] monitor: gfx tasks 0, audio tasks 0\n";
std::atomic<int> monitor_reports{0};

TEST_F(Startup, TheMonitorReportsFiveSecondsAfterTheStartThenEveryThree) {
    // A started game and its monitor last for the process: a child of its own.
    aesk_testing::expect_passes_in_child([&] {
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        const int saved_stdout = dup(1);
        dup2(pipe_ends[1], 1);
        close(pipe_ends[1]);

        const auto started = std::chrono::steady_clock::now();
        std::vector<std::pair<double, std::string>> lines;
        std::mutex lines_mutex;
        std::thread reader([&] {
            std::string line;
            char c;
            while (read(pipe_ends[0], &c, 1) == 1) {
                line += c;
                if (c == '\n') {
                    const std::chrono::duration<double> at = std::chrono::steady_clock::now() - started;
                    std::lock_guard lock(lines_mutex);
                    lines.emplace_back(at.count(), line);
                    if (line == report_line) ++monitor_reports;
                    line.clear();
                }
            }
        });
        // The runtime runs until the second report has come.
        during_run = [] { EXPECT_TRUE(aesk_testing::wait_until([] { return monitor_reports.load() >= 2; })); };
        const int status = run({"--start"});
        dup2(saved_stdout, 1);  // the pipe's last writing end goes: the reader sees its end
        close(saved_stdout);
        reader.join();

        std::vector<double> start_lines, reports;
        {
            std::lock_guard lock(lines_mutex);
            for (const auto& [at, text] : lines) {
                if (text == "[aesk] --start: starting the stored ROM\n") start_lines.push_back(at);
                if (text == report_line) reports.push_back(at);
            }
        }
        EXPECT_EQ(status, 0);
        ASSERT_EQ(start_lines.size(), 1u);
        EXPECT_EQ(vantor::running_game_id(), game_registrations.front().game_id);
        EXPECT_GT(start_lines[0], 1.5);
        EXPECT_LT(start_lines[0], 4.0);
        ASSERT_GE(reports.size(), 2u);
        EXPECT_GT(reports[0], 4.0);
        EXPECT_LT(reports[0], 7.5);
        EXPECT_GT(reports[1] - reports[0], 2.0);
        EXPECT_LT(reports[1] - reports[0], 4.5);
    });
}

}  // namespace
