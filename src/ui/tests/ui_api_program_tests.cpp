// A gcc-built mod in the whole program, on an X server of the test's own: the
// fixture game is stored as the player's image, the mod lies enabled in the
// user folder, and the game's entry has the mod build and show its UI. The
// window is then read back with ImageMagick's `import`, and xdotool's clicks
// and keys reach the mod's callbacks at the game's controller reads. The
// program runs in a child process, which says what it saw line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/child_process.h"
#include "aesk_testing/host_guards.h"
#include "aesk_testing/private_desktop.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/vantor/stored_game.h"
#include "aesk_testing/wait.h"
#include "fixture_game.h"
#include "romfixture/romfixture.h"
#include "shell/startup.h"
#include "ui/program_menus.h"
#include "ui_context.h"
#include "vantor/game_registry.h"
#include "vantor/heap.h"
#include "vantor/mod_access.h"
#include "vantor/mods/generic_function.h"
#include "vantor/mods/mod_context.h"
#include "vantor/os_routines.h"
#include "widgets.h"
// Last: Xlib defines names the headers above use.
#include "private_x_server.h"

namespace {

namespace fs = std::filesystem;
using aesk_testing::wait_until;

constexpr const char* test_game = "mod.ui.test";
constexpr const char* window_title = "Aeskyra - Vantored";
// Where the game's controller reads write their pad records.
constexpr std::uint32_t pad_records = 0x80100000u;
// The mod's image view: 64 pixels square, its 2x2 texture's texels 32 each.
constexpr int view_size = 64;
// The private X server's screen.
constexpr int screen_width = 640, screen_height = 480;

enum class Scene { Picture, Input };

// Set in the child before the program starts; the game's thread reads them.
Scene scene = Scene::Input;
fs::path shot_folder;

void say(const char* format, ...) {
    va_list list;
    va_start(list, format);
    std::vprintf(format, list);
    va_end(list);
    std::putchar('\n');
    std::fflush(stdout);
}

// A line the parent fails on, naming what did not hold.
void check(bool held, const std::string& what) {
    if (!held) say("failed: %s", what.c_str());
}

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Calls the mod's function `name` with a0, a1, on the stack `ctx` holds.
std::uint32_t run_mod(std::uint8_t* rdram, RegisterContext* ctx, const std::string& name, std::uint32_t a0 = 0,
                      std::uint32_t a1 = 0) {
    GeneratedFunction* function = vantor::with_mod_context("test", [&](vantor::mods::ModContext& m) {
        vantor::mods::GenericFunction f = static_cast<GeneratedFunction*>(nullptr);
        for (std::size_t i = 0; i < m.opened_mod_count(); ++i) {
            if (m.opened_mod(i).manifest.mod_id == "uidemo") m.opened_mod(i).get_export_function(name, f);
        }
        return vantor::mods::native_function(f);
    });
    if (function == nullptr) {
        say("failed: the mod has no %s", name.c_str());
        std::_Exit(92);
    }
    ctx->r[mips::a0] = mips::sx32(a0);
    ctx->r[mips::a1] = mips::sx32(a1);
    function(rdram, ctx);
    return mips::lo32(ctx->r[mips::v0]);
}

// One read of the controllers, as the game makes it: the input tick runs
// the mods' queued callbacks after the pad records are written.
void read_controllers(std::uint8_t* rdram, RegisterContext* ctx) {
    ctx->r[mips::a0] = mips::sx32(pad_records);
    osContGetReadData_vantor(rdram, ctx);
}

struct Box {
    int left = 0, top = 0, width = 0, height = 0;
};

// An element's box as the UI last laid it out; empty until it was.
Box laid_out(std::uint32_t context, std::uint32_t element) {
    vantorui::ContextId id{context};
    id.open();
    auto& e = static_cast<vantorui::Element&>(*vantorui::ResourceId{element});
    const Box box{int(e.get_absolute_left()), int(e.get_absolute_top()), int(e.get_client_width()),
                  int(e.get_client_height())};
    id.close();
    return box;
}

Box wait_for_layout(std::uint32_t context, std::uint32_t element) {
    Box box;
    wait_until([&] {
        box = laid_out(context, element);
        return box.width > 0 && box.height > 0;
    });
    return box;
}

std::string window_id() {
    const auto found =
        aesk_testing::program_output({"xdotool", "search", "--sync", "--name", std::string("^") + window_title + "$"});
    return found.has_value() ? found->substr(0, found->find('\n')) : std::string();
}

bool xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    return aesk_testing::program_output(arguments).has_value();
}

// The window's pixels in `box`, RGB rows, as `import` reads them from the
// X server; empty when it cannot.
std::vector<std::uint8_t> screenshot(const std::string& window, const Box& box) {
    const fs::path shot = shot_folder / "shot.rgb";
    fs::remove(shot);
    const std::string command = "import -window " + window + " -crop " + std::to_string(box.width) + "x" +
                                std::to_string(box.height) + "+" + std::to_string(box.left) + "+" +
                                std::to_string(box.top) + " +repage -depth 8 rgb:" + shot.string() + " 2>&1";
    aesk_testing::shell_run(command);
    std::ifstream in(shot, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != std::size_t(box.width) * std::size_t(box.height) * 3) bytes.clear();
    return bytes;
}

struct Texel {
    const char* name;
    std::uint8_t r, g, b;
};
// The mod's texels in its order: red, green / blue, white.
constexpr Texel texels[2][2] = {{{"red", 255, 0, 0}, {"green", 0, 255, 0}},
                                {{"blue", 0, 0, 255}, {"white", 255, 255, 255}}};

// Pixels of the shot off their texel's colour by more than a rounding step.
// A filter mixes neighbouring texels over the middle of the view; the
// square of a quarter of the view in each corner takes its texel alone.
int off_texel(const std::vector<std::uint8_t>& shot) {
    int off = 0;
    const int corner = view_size / 4;
    for (int y = 0; y < view_size; ++y) {
        for (int x = 0; x < view_size; ++x) {
            const bool left = x < corner, top = y < corner;
            if ((!left && x < view_size - corner) || (!top && y < view_size - corner)) continue;
            const Texel& t = texels[top ? 0 : 1][left ? 0 : 1];
            const std::uint8_t* p = &shot[(std::size_t(y) * view_size + x) * 3];
            if (std::abs(p[0] - t.r) > 1 || std::abs(p[1] - t.g) > 1 || std::abs(p[2] - t.b) > 1) ++off;
        }
    }
    return off;
}

void show_picture(std::uint8_t* rdram, RegisterContext* ctx, const std::string& window) {
    const std::uint32_t view = run_mod(rdram, ctx, "show_picture");
    const Box box = wait_for_layout(run_mod(rdram, ctx, "picture_context_id"), view);
    say("view: %d %d %d %d", box.left, box.top, box.width, box.height);
    check(box.width == view_size && box.height == view_size, "the view is 64 pixels square");
    if (box.width != view_size || box.height != view_size) return;
    std::vector<std::uint8_t> shot;
    const bool shown = wait_until(
        [&] {
            shot = screenshot(window, box);
            return !shot.empty() && off_texel(shot) == 0;
        },
        std::chrono::seconds(30));
    if (!shot.empty()) {
        for (int ty = 0; ty < 2; ++ty) {
            for (int tx = 0; tx < 2; ++tx) {
                const int x = tx * (view_size - 1), y = ty * (view_size - 1);
                const std::uint8_t* p = &shot[(std::size_t(y) * view_size + x) * 3];
                say("texel %s: %d %d %d", texels[ty][tx].name, p[0], p[1], p[2]);
            }
        }
    }
    check(shown, "the window shows the mod's texels");
}

// What the mod's callback kept of each call since `first`.
struct Seen {
    std::uint32_t resource, userdata, type, words[4];
    float value;
};

std::vector<Seen> seen_since(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t first) {
    std::vector<Seen> out;
    const std::uint32_t count = run_mod(rdram, ctx, "seen_count");
    for (std::uint32_t k = first; k < count; ++k) {
        Seen s{run_mod(rdram, ctx, "seen_word", k, 0), run_mod(rdram, ctx, "seen_word", k, 1),
               run_mod(rdram, ctx, "seen_word", k, 2), {}, 0.0f};
        for (std::uint32_t w = 0; w < 4; ++w) s.words[w] = run_mod(rdram, ctx, "seen_word", k, 3 + w);
        s.value = std::bit_cast<float>(run_mod(rdram, ctx, "seen_word", k, 7));
        out.push_back(s);
    }
    return out;
}

// Reads the controllers every few milliseconds for a while: long enough for
// a late or a second run of a callback to be seen.
void settle(std::uint8_t* rdram, RegisterContext* ctx) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < end) {
        read_controllers(rdram, ctx);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Reads the controllers until `done` holds, then settles.
void ticks_until(std::uint8_t* rdram, RegisterContext* ctx, const std::function<bool()>& done) {
    wait_until([&] {
        read_controllers(rdram, ctx);
        return done();
    }, std::chrono::seconds(20));
    settle(rdram, ctx);
}

void click_and_keys(std::uint8_t* rdram, RegisterContext* ctx, const std::string& window) {
    const std::uint32_t context = run_mod(rdram, ctx, "build_ui");
    const std::uint32_t button = run_mod(rdram, ctx, "button_id");
    const std::uint32_t slider = run_mod(rdram, ctx, "slider_id");
    run_mod(rdram, ctx, "show_ui");
    // Laid out for the window as it is now, on the screen.
    Box box;
    wait_until([&] {
        box = laid_out(context, button);
        return box.width > 0 && box.height > 0 && box.top + box.height <= screen_height;
    });
    say("button: %d %d %d %d", box.left, box.top, box.width, box.height);
    check(box.width > 0 && box.top + box.height <= screen_height, "the button is laid out in the window");
    settle(rdram, ctx);
    xdotool({"windowfocus", "--sync", window});

    // A click in the button's middle: one click event, where the pointer was.
    const int x = box.left + box.width / 2, y = box.top + box.height / 2;
    std::uint32_t before = run_mod(rdram, ctx, "seen_count");
    check(xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"}),
          "xdotool clicks");
    ticks_until(rdram, ctx, [&] {
        for (const Seen& s : seen_since(rdram, ctx, before)) {
            if (s.type == 1) return true;
        }
        return false;
    });
    int clicks = 0, presses = 0, releases = 0;
    std::vector<std::uint32_t> button_types;
    for (const Seen& s : seen_since(rdram, ctx, before)) {
        say("seen: resource %u userdata %x type %u words %x %x %x %x", s.resource, s.userdata, s.type, s.words[0],
            s.words[1], s.words[2], s.words[3]);
        // The slider hears of the focus leaving it, which is no concern here.
        if (s.resource != button) continue;
        check(s.userdata == 0xB0, "the button's callback gets the button's user data");
        // Entering, focus and the click each happen once: a second record
        // of a type is a callback run twice.
        check(std::find(button_types.begin(), button_types.end(), s.type) == button_types.end(),
              "each of the click's events runs the callback once");
        button_types.push_back(s.type);
        if (s.type == 1) {
            ++clicks;
            check(s.words[0] == bits(float(x)) && s.words[1] == bits(float(y)), "the click's block holds its position");
        }
        if (s.type == 9) {
            ++(s.words[3] != 0 ? presses : releases);
            check(s.words[0] == bits(float(x)) && s.words[1] == bits(float(y)) && s.words[2] == 1,
                  "the button event's block holds its position and button");
        }
    }
    say("clicks: %d presses: %d releases: %d", clicks, presses, releases);
    check(clicks == 1, "one click runs the click callback once");
    check(presses <= 1 && releases <= 1, "one click runs each button callback at most once");

    // The arrow keys on the focused slider: one navigation each, and the
    // value the mod reads back follows them.
    {
        vantorui::ContextId id{context};
        id.open();
        check(static_cast<vantorui::Element&>(*vantorui::ResourceId{slider}).focus(), "the slider takes the focus");
        id.close();
    }
    settle(rdram, ctx);
    struct Key {
        const char* key;
        std::uint32_t direction;
        float value;
    };
    for (const Key k : {Key{"Right", 1, 60.0f}, Key{"Right", 1, 70.0f}, Key{"Left", 3, 60.0f}}) {
        before = run_mod(rdram, ctx, "seen_count");
        check(xdotool({"key", k.key}), "xdotool presses a key");
        ticks_until(rdram, ctx, [&] {
            for (const Seen& s : seen_since(rdram, ctx, before)) {
                if (s.type == 8) return true;
            }
            return false;
        });
        int navigations = 0;
        for (const Seen& s : seen_since(rdram, ctx, before)) {
            say("seen: resource %u userdata %x type %u words %x value %g", s.resource, s.userdata, s.type, s.words[0],
                double(s.value));
            if (s.type != 8) continue;
            ++navigations;
            check(s.resource == slider && s.userdata == 0x51, std::string(k.key) + " reaches the slider's callback");
            check(s.words[0] == k.direction, std::string(k.key) + "'s block holds its direction");
            check(s.value == k.value, std::string(k.key) + " moves the value the mod reads");
        }
        check(navigations == 1, std::string(k.key) + " runs the callback once");
    }

    // Hidden, the context takes no more clicks.
    run_mod(rdram, ctx, "hide_ui");
    settle(rdram, ctx);
    before = run_mod(rdram, ctx, "seen_count");
    check(xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"}),
          "xdotool clicks");
    settle(rdram, ctx);
    int after_hiding = 0;
    for (const Seen& s : seen_since(rdram, ctx, before)) after_hiding += s.resource == button ? 1 : 0;
    check(after_hiding == 0, "a hidden context's button runs no callback");
}

// Waits for the UI the renderer sets up beside the game, plays the scene,
// then ends the program.
void game_entry(std::uint8_t* rdram, RegisterContext* ctx) {
    const bool ui_up = wait_until([] { return !vantorui::program_menus().config_menu_context_id().is_none(); });
    say("ui up: %d", ui_up ? 1 : 0);
    const std::string window = window_id();
    // The mod's functions run on a stack of the mods' heap, as its
    // callbacks do.
    constexpr std::uint32_t stack_size = 64 * 1024;
    auto* stack = static_cast<std::uint8_t*>(vantor::heap_alloc(rdram, stack_size));
    check(stack != nullptr, "the mods' heap gives a stack");
    if (stack == nullptr) std::_Exit(93);
    ctx->r[mips::sp] = mips::sx32(vantor::rdram_window_start + std::uint32_t(stack - rdram) + stack_size - 32);
    check(!window.empty(), "xdotool finds the window");
    // The program's window is larger than the test's screen, which it is
    // centred on: it is brought onto the screen whole, as a player would.
    check(xdotool({"windowmove", "--sync", window, "0", "0", "windowsize", "--sync", window, std::to_string(screen_width),
                   std::to_string(screen_height)}),
          "xdotool moves the window onto the screen");
    if (ui_up && !window.empty()) {
        if (scene == Scene::Picture) {
            show_picture(rdram, ctx, window);
        } else {
            click_and_keys(rdram, ctx, window);
        }
    }
    say("finished: 1");
    vantor::request_exit();
}

class ModUiInTheProgram : public testing::Test {
protected:
    void SetUp() override {
        AESK_NEEDS_PROGRAM("Xvfb", "xvfb");
        AESK_NEEDS_PROGRAM("xdotool", "xdotool");
        AESK_NEEDS_PROGRAM("import", "imagemagick");
        AESK_NEEDS_VULKAN_DEVICE();
        ASSERT_FALSE(server_.name().empty()) << "Xvfb did not start";
        user_folder_ = shell_testing::use_display_and_data_home(server_.name(), data_home_.path());
    }

    // The program with the mod enabled and the fixture game chosen, in a
    // child; what it said.
    aesk_testing::ChildResult run(Scene which) {
        return aesk_testing::run_in_child([&] {
            scene = which;
            shot_folder = data_home_.path();
            vantor::set_user_config_folder(user_folder_);
            fs::create_directories(user_folder_ / "mods");
            fs::copy_file(UI_DEMO_MOD, user_folder_ / "mods" / "uidemo.vtm");
            std::ofstream(user_folder_ / "mods.json") << R"({"enabled_mods": ["uidemo"], "mod_order": ["uidemo"]})";
            romfixture::ImageBuilder image(romfixture::minimum_bootable_size, "aeskyra", 7);
            vantor::GameRegistration game;
            game.internal_name = "aeskyra";
            game.game_id = test_game;
            game.mod_game_id = "aesk";
            game.entry_address = static_cast<std::int64_t>(0xFFFFFFFF80000400ull);
            game.entry_function = game_entry;
            if (!vantor::testing::store_fixture_game(image, game) || !vantor::begin_game(test_game)) std::exit(90);
            tollan64::end_program(shell_testing::run_whole_program());
        });
    }

    static void expect_finished(const aesk_testing::ChildResult& result) {
        const std::string& out = result.output;
        EXPECT_NE(out.find("ui up: 1"), std::string::npos) << out;
        EXPECT_NE(out.find("finished: 1"), std::string::npos) << out;
        EXPECT_EQ(out.find("failed: "), std::string::npos) << out;
        EXPECT_EQ(result.exit_code, 0) << out;
        EXPECT_EQ(result.signal, 0) << out;
    }

    shell_testing::PrivateXServer server_;
    aesk_testing::TempFolder data_home_{"mod-ui-program"};
    fs::path user_folder_;
};

TEST_F(ModUiInTheProgram, ATextureInAnImageViewHasItsPixelsInTheWindow) {
    expect_finished(run(Scene::Picture));
}

TEST_F(ModUiInTheProgram, ClicksAndKeysRunTheModsCallbacksOncePerEvent) {
    expect_finished(run(Scene::Input));
}

}  // namespace
