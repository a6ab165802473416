// A mod built by gcc for the console, loaded by the runtime's own mod
// manager from a temporary user folder, builds its UI through the exports;
// the events its elements then handle run its callback as mod code, once
// per event, with the event block it reads equal to the event sent.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <string>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/ui/fake_ui_host.h"
#include "aesk_testing/ui/widget_fixture.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "slider.h"
#include "ui/ui_api.h"
#include "ui/ui_host.h"
#include "ui_context.h"
#include "uiengine/document.h"
#include "uiengine/sdl_input.h"
#include "vantor/exports.h"
#include "vantor/game_registry.h"
#include "vantor/heap.h"
#include "vantor/mod_access.h"
#include "vantor/mods/generic_function.h"
#include "vantor/mods/mod_context.h"
#include "widgets.h"

namespace {

namespace fs = std::filesystem;
using namespace vantorui;

// Loads the mod into emulated memory, lets its own code build a context with a button and a
// slider, and compares what its callback recorded with what was sent. Events go either straight to
// an element's handle_event or as SDL events through the engine. Both ways leave the callback
// waiting until run_mod_ui_callbacks runs it, so that call stands between sending and checking.
// The records stay in the mod's memory, and the tests read them by calling its exported functions
// through run().
constexpr std::uint32_t mod_start = 0x81000000u;

// The mod's words are 32 bits wide, so floats are compared by their bits: 3.5f is 0x40600000.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

class GccModUi : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        // Messages are swallowed, so a failure while loading cannot stop the run with a box
        // waiting for an answer.
        set_message_box_display([](const char*) {});
        host = std::make_unique<aesk_testing::FakeUiHost>();
        // Set before the mod folders are prepared, so they are made in the temporary folder and
        // not in the user's own.
        vantor::set_user_config_folder(folder.path());
        vantor::add_heap_exports();
        // Both sets of exports are registered before the mod is loaded, so they are there for its
        // imports.
        register_ui_api_exports();
        vantor::announce_game_to_mods("aesk");
        vantor::prepare_mod_folders();
        fs::copy_file(UI_DEMO_MOD, vantor::mods_folder_path() / "uidemo.vtm");
        ::testing::internal::CaptureStdout();
        // The copied file has to be in the folder before the scan, and the scan has to come before
        // the mod is enabled by its id and loaded.
        vantor::rescan_mod_folder();
        vantor::set_mod_enabled("uidemo", true);
        vantor::GameRegistration game;
        game.mod_game_id = "aesk";
        std::uint32_t used = 0;
        const auto failures = vantor::load_mods_for_game(game, rdram, mod_start, used);
        // The heap starts at the first 64 KiB boundary at or after the mod's end, so the two never
        // overlap: with 0x12345 bytes used, it begins at 0x81020000.
        vantor::setup_rdram_heap(rdram, mod_start + ((used + 0xFFFF) & ~0xFFFFu));
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(failures.empty()) << failures.front().mod_id << ": " << failures.front().error_param;
    }
    void TearDown() override {
        // A fatal check can leave a test while its context is still open, so that is closed first.
        // The mods are then unloaded while the UI host still exists.
        try_close_current_context();
        vantor::with_mod_context("test", [](vantor::mods::ModContext& m) { m.unload_all_mods(); });
        host.reset();
        set_message_box_display(nullptr);
        RdramTest::TearDown();
    }

    // Calls the mod's function `name` with the words as a0, a1.
    std::uint32_t run(const std::string& name, std::uint32_t a0 = 0, std::uint32_t a1 = 0) {
        // Only the lookup runs inside with_mod_context. The function is called after it has
        // returned, so the mod's code and the exports it uses do not run within that access.
        GeneratedFunction* function = vantor::with_mod_context("test", [&](vantor::mods::ModContext& m) {
            vantor::mods::GenericFunction f = static_cast<GeneratedFunction*>(nullptr);
            for (std::size_t i = 0; i < m.opened_mod_count(); ++i) {
                if (m.opened_mod(i).manifest.mod_id == "uidemo") {
                    EXPECT_TRUE(m.opened_mod(i).get_export_function(name, f)) << name;
                }
            }
            return vantor::mods::native_function(f);
        });
        // 64-bit MIPS registers hold 32-bit values sign-extended, so 0x81000000 goes in as
        // 0xFFFFFFFF81000000.
        ctx.r[mips::a0] = mips::sx32(a0);
        ctx.r[mips::a1] = mips::sx32(a1);
        ctx.r[mips::ra] = 0;
        function(rdram, &ctx);
        return mips::lo32(ctx.r[mips::v0]);
    }

    // One UI frame: the input routed to the engine, the updates delivered,
    // the document laid out, as the draw hook does it.
    void frame(ContextId context, const std::vector<SDL_Event>& events = {}) {
        {
            ContextFrameHold hold({context});
            // The first update lays the document out, so the events find elements at their places.
            // The second, at the end, takes in what the events and the queued updates changed.
            host->engine.update();
            for (const SDL_Event& e : events) uiengine::sdl::process_event(host->engine, e);
            context.open();
            context.process_updates();
            context.close();
            host->engine.update();
        }
    }

    // A record is eight words: resource, userdata, type, four words of the event, and the slider's
    // value as float bits.
    struct Seen {
        std::uint32_t resource, userdata, type, words[4];
        float value;
    };
    // Pass the count noted before an action to get only the records made since.
    std::vector<Seen> seen_since(std::uint32_t first) {
        std::vector<Seen> out;
        for (std::uint32_t k = first; k < run("seen_count"); ++k) {
            Seen s{run("seen_word", k, 0), run("seen_word", k, 1), run("seen_word", k, 2), {}, 0.0f};
            for (std::uint32_t w = 0; w < 4; ++w) s.words[w] = run("seen_word", k, 3 + w);
            s.value = std::bit_cast<float>(run("seen_word", k, 7));
            out.push_back(s);
        }
        return out;
    }

    aesk_testing::TempFolder folder{"ui_api_mod"};
    std::unique_ptr<aesk_testing::FakeUiHost> host;
};

TEST_F(GccModUi, ItsCallbackRunsOncePerEventAndReadsTheEventSent) {
    const ContextId context{run("build_ui")};
    const std::uint32_t button = run("button_id");
    const std::uint32_t slider = run("slider_id");
    context.open();
    // Ids are turned into elements only while their context is open, hence the open and close
    // around each such access.
    auto& slider_element = static_cast<Slider&>(*ResourceId{slider});
    EXPECT_EQ(slider_element.get_value(), 50.0) << "47 snapped to the step of 10";
    EXPECT_EQ(static_cast<Element&>(*ResourceId{button}).get_type_name(), "Button");
    context.close();

    struct Sent {
        std::uint32_t resource;
        Event event;
        std::uint32_t userdata;
        // These start at the record's word 2, so the first is the event's type, unlike in Seen,
        // whose words start one later at word 3.
        std::uint32_t words[4];
        float value_after;
    };
    // The slider moves by its step of 10, so 50 goes to 60, 70 and back to 60, while the button's
    // events leave it alone. For the mouse event the last word compared is the button, 1; whether
    // it was pressed is the word after that and is not compared here.
    const Sent sent[] = {
        {button, {EventType::Click, EventClick{3.5f, 7.25f}}, 0xB0, {1, bits(3.5f), bits(7.25f), 0}, 50.0f},
        {slider, {EventType::Navigate, EventNavigate{NavDirection::Right}}, 0x51, {8, 1, 0, 0}, 60.0f},
        {slider, {EventType::Navigate, EventNavigate{NavDirection::Right}}, 0x51, {8, 1, 0, 0}, 70.0f},
        {slider, {EventType::Navigate, EventNavigate{NavDirection::Left}}, 0x51, {8, 3, 0, 0}, 60.0f},
        {button,
         {EventType::MouseButton, EventMouseButton{1.0f, 2.0f, 1, true}},
         0xB0,
         {9, bits(1.0f), bits(2.0f), 1},
         60.0f},
    };
    for (std::size_t k = 0; k < std::size(sent); ++k) {
        context.open();
        static_cast<Element&>(*ResourceId{sent[k].resource}).handle_event(sent[k].event);
        context.close();
        // The game thread's input tick.
        EXPECT_EQ(run_mod_ui_callbacks(rdram), 1u);
        EXPECT_EQ(run_mod_ui_callbacks(rdram), 0u) << "once per event";
        // Fatal, because the checks below read record k and mean nothing if it was not made.
        ASSERT_EQ(run("seen_count"), k + 1);
        EXPECT_EQ(run("seen_word", static_cast<std::uint32_t>(k), 0), sent[k].resource);
        EXPECT_EQ(run("seen_word", static_cast<std::uint32_t>(k), 1), sent[k].userdata);
        for (std::uint32_t w = 0; w < 4; ++w) {
            EXPECT_EQ(run("seen_word", static_cast<std::uint32_t>(k), 2 + w), sent[k].words[w]) << k << "/" << w;
        }
        // The callback noted this value as it ran, so it shows that the slider had already moved
        // by then.
        EXPECT_EQ(run("seen_word", static_cast<std::uint32_t>(k), 7), bits(sent[k].value_after)) << k;
    }
}

// The same through the engine's input: a click on the button and arrow keys
// on the focused slider, each event reaching the mod once, as it happened.
TEST_F(GccModUi, EngineInputReachesTheModsCallbackOncePerEvent) {
    const ContextId context{run("build_ui")};
    const std::uint32_t button = run("button_id");
    const std::uint32_t slider = run("slider_id");
    // Until a frame has been laid out, the button has no position to aim at.
    frame(context);
    context.open();
    auto& button_element = static_cast<Element&>(*ResourceId{button});
    const int x = static_cast<int>(button_element.get_absolute_left() + button_element.get_client_width() / 2);
    const int y = static_cast<int>(button_element.get_absolute_top() + button_element.get_client_height() / 2);
    context.close();
    // Runs whatever the first frame left waiting, so the count taken next separates it from the
    // click's events.
    run_mod_ui_callbacks(rdram, 4096);
    const std::uint32_t before_click = run("seen_count");

    frame(context, aesk_testing::left_click(x, y));
    const std::size_t ran = run_mod_ui_callbacks(rdram, 4096);
    // Each callback run adds exactly one record, so the number run and the growth of the count
    // must agree.
    EXPECT_EQ(ran + before_click, run("seen_count"));
    int clicks = 0, downs = 0, ups = 0;
    for (const Seen& s : seen_since(before_click)) {
        EXPECT_EQ(s.resource, button);
        EXPECT_EQ(s.userdata, 0xB0u);
        if (s.type == 1) {
            ++clicks;
            EXPECT_EQ(std::bit_cast<float>(s.words[0]), static_cast<float>(x));
            EXPECT_EQ(std::bit_cast<float>(s.words[1]), static_cast<float>(y));
        }
        // The last event word tells a press from a release.
        if (s.type == 9) ++(s.words[3] != 0 ? downs : ups);
    }
    EXPECT_EQ(clicks, 1);
    // Press and release events need not reach the mod, but neither may arrive twice.
    EXPECT_LE(downs, 1);
    EXPECT_LE(ups, 1);

    context.open();
    ASSERT_TRUE(static_cast<Element&>(*ResourceId{slider}).focus());
    context.close();
    frame(context);
    // Taking the focus can itself cause events, which are run here so that they do not count
    // towards the first key.
    run_mod_ui_callbacks(rdram, 4096);
    struct Key {
        SDL_Keycode key;
        std::uint32_t direction;
        float value;
    };
    for (const Key k : {Key{SDLK_RIGHT, 1, 60.0f}, Key{SDLK_RIGHT, 1, 70.0f}, Key{SDLK_LEFT, 3, 60.0f}}) {
        const std::uint32_t before = run("seen_count");
        frame(context, aesk_testing::key_press(k.key));
        run_mod_ui_callbacks(rdram, 4096);
        int navigations = 0;
        for (const Seen& s : seen_since(before)) {
            // A key may bring other events along; only navigation must come exactly once.
            if (s.type != 8) continue;
            ++navigations;
            EXPECT_EQ(s.resource, slider);
            EXPECT_EQ(s.words[0], k.direction);
            EXPECT_EQ(s.value, k.value) << "the value the mod reads back follows the key";
        }
        EXPECT_EQ(navigations, 1) << k.key;
    }
}

}  // namespace
