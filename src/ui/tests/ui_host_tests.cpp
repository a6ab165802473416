// The UI host on lavapipe with the validation layer: the renderer's three
// hooks driven as the renderer drives them, frames drawn into an offscreen
// target standing for the swap chain, shown contexts, queries, errors and
// images; the picture against the engine's CPU rasteriser.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/ui/mod_thread.h"
#include "aesk_testing/ui/recording_element.h"
#include "aesk_testing/uiengine/rasteriser.h"
#include "host_fixture.h"
#include "tarq/render_hooks.h"
#include "ui/input_routing.h"
#include "ui/settings.h"
#include "uiengine/context.h"
#include "uiengine/document.h"
#include "vantor/game_registry.h"

using namespace strov;

namespace {

using namespace ui_host_test;

// init() is deliberately not called, so each call here meets a UI that does not exist: queries
// answer false, a load gives null and hiding is a no-op. The 51 below is a channel of 0.2 as a
// byte (0.2 * 255), the same red the rasteriser test finds where no box covers the game.
TEST_F(UiHost, QueriesBeforeTheUiExistsAnswerFalse) {
    EXPECT_FALSE(vantorui::is_context_capturing_input());
    EXPECT_FALSE(vantorui::is_context_capturing_mouse());
    EXPECT_FALSE(vantorui::is_context_shown(vantorui::ContextId{0}));
    EXPECT_EQ(vantorui::load_document("nothing.rml"), nullptr);
    EXPECT_FALSE(vantorui::release_image("nothing"));
    vantorui::hide_all_contexts();
    // And a frame before the UI exists draws nothing.
    frame();
    EXPECT_EQ(pixels[0], 51);
}

TEST_F(UiHost, TheJoystickHintFollowsTheBackgroundInputOption) {
    // Before the UI exists as well: the hint is the first thing a frame does.
    for (const auto mode : {vantor::BackgroundInputMode::Off, vantor::BackgroundInputMode::On, vantor::BackgroundInputMode::Off}) {
        // The list runs Off, On, Off so that both directions of the change are seen; the third
        // pass proves that the hint goes back from "1" to "0".
        tollan64::set_background_input_mode(mode);
        frame();
        const char* hint = SDL_GetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
        ASSERT_NE(hint, nullptr);
        EXPECT_STREQ(hint, mode == vantor::BackgroundInputMode::On ? "1" : "0");
    }
    // Set by hand meanwhile, it is left alone until the option changes.
    SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    // The loop left the option at Off, so the hand-set "1" disagrees with it. The frame writes the
    // hint only when the option differs from the one it last applied, hence the "1" survives.
    frame();
    EXPECT_STREQ(SDL_GetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS"), "1");
    // On agrees with the "1" the hint now holds, so the test does not end with the two at odds.
    tollan64::set_background_input_mode(vantor::BackgroundInputMode::On);
}

TEST_F(UiHost, TheLauncherIsShownUntilAGameStarts) {
    init();
    ASSERT_FALSE(menus.launcher.is_none());
    EXPECT_FALSE(vantorui::is_context_shown(menus.launcher)) << "nothing is shown before the first frame";
    frame();
    EXPECT_TRUE(vantorui::is_context_shown(menus.launcher)) << "the first frame shows it unasked";
    EXPECT_TRUE(vantorui::is_context_capturing_input());
    // No game has started yet, so this hide lasts only until the next frame, which shows the
    // launcher again.
    vantorui::hide_context(menus.launcher);
    EXPECT_FALSE(vantorui::is_context_shown(menus.launcher));
    frame();
    EXPECT_TRUE(vantorui::is_context_shown(menus.launcher)) << "hidden before a start, it is back";
    // The start has to come before the hide. The other way round, a frame in between would bring
    // the launcher back; the start is what ends the showing on every frame.
    ASSERT_TRUE(vantor::begin_game("test"));
    vantorui::hide_all_contexts();
    frame();
    EXPECT_FALSE(vantorui::is_context_shown(menus.launcher)) << "after a start it stays hidden";
    EXPECT_FALSE(vantorui::is_context_capturing_input());
}

TEST_F(UiHost, ThePixelRatioFollowsTheFrameHeight) {
    init();
    struct Case {
        uint32_t width, height;
        float ratio;
    };
    // The ratio is the height over 1080: 720 / 1080 = 0.6667 and 2160 / 1080 = 2. The narrow
    // widths of 8 and 16 show that the width has no part in it, though the context still takes it
    // as its own width.
    for (const Case c : {Case{1280, 720, 0.6667f}, Case{8, 2160, 2.0f}, Case{16, 1080, 1.0f}}) {
        makeTarget(c.width, c.height);
        frame();
        // Taken only after frame(), which needs this mutex itself, and released at the end of each
        // pass so that the next frame can run.
        std::lock_guard lock(vantorui::ui_mutex());
        ASSERT_NE(vantorui::main_context(), nullptr);
        EXPECT_NEAR(vantorui::main_context()->dp_ratio(), c.ratio, 0.0001f) << c.height;
        EXPECT_EQ(vantorui::main_context()->width(), int(c.width));
    }
}

TEST_F(UiHost, ShowingTwiceGivesOneBoxAndTwoEntriesOneHideRemovesBoth) {
    init();
    // Starting a game keeps the launcher out of the tests that look at their own contexts; until
    // then each frame would show it.
    ASSERT_TRUE(vantor::begin_game("test"));
    const vantorui::ContextId id = vantorui::create_context();
    testing::internal::CaptureStdout();
    vantorui::show_context(id);
    vantorui::show_context(id);
    vantorui::hide_context(id);
    // show_context prints its error line at once, but its box may have to wait for this pump, so
    // the pump comes before the boxes are read.
    vantorui::show_pending_message_boxes();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines_with(said, "[ERROR] Attemped to show the same context twice\n"), 1) << said;
    // This counts error lines of any text, the one above included. A hide that found nothing to
    // remove would have printed a second line, so a total of one means that the hide was accepted.
    EXPECT_EQ(lines_with(said, "[ERROR]"), 1) << "the hide removed both entries: " << said;
    EXPECT_EQ(shown_boxes(), std::vector<std::string>{"Attemped to show the same context twice"});
    EXPECT_FALSE(vantorui::is_context_shown(id));
}

TEST_F(UiHost, HidingAContextThatIsNotShownGivesTheBoxAndHidesItsDocument) {
    init();
    ASSERT_TRUE(vantor::begin_game("test"));
    const vantorui::ContextId id = vantorui::create_context();
    uiengine::ElementDocument* document = id.get_document();
    ASSERT_NE(document, nullptr);
    // Shown behind the host's back.
    {
        std::lock_guard lock(vantorui::ui_mutex());
        // A hidden document carries a local Display property. Removing it makes the document
        // visible while the host's list of shown contexts knows nothing of it.
        document->remove_property(uiengine::PropertyId::Display);
    }
    testing::internal::CaptureStdout();
    vantorui::hide_context(id);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines_with(said, "[ERROR] Attemped to hide a context that isn't shown\n"), 1) << said;
    // Run before the UI mutex is taken below, because no box is shown while that mutex is held.
    vantorui::show_pending_message_boxes();
    EXPECT_EQ(shown_boxes(), std::vector<std::string>{"Attemped to hide a context that isn't shown"});
    std::lock_guard lock(vantorui::ui_mutex());
    // The hide reports its error and still does its work: the local Display property that was
    // removed above is there again.
    ASSERT_NE(document->local_property(uiengine::PropertyId::Display), nullptr);
}

TEST_F(UiHost, AThreadWithAContextOpenShowingAnotherHasItClosedDuringTheCall) {
    init();
    ASSERT_TRUE(vantor::begin_game("test"));
    const vantorui::ContextId a = vantorui::create_context();
    const vantorui::ContextId b = vantorui::create_context();
    std::promise<void> opened;
    std::promise<vantorui::ContextId> after;
    // The test thread plays the frame by holding the UI mutex, so that show_context on the mod
    // thread has to wait for it.
    std::unique_lock frame_lock(vantorui::ui_mutex());
    std::thread mod([&] {
        // A is open before the promise is set, so the test cannot try A too early and find it free
        // only because the mod had not reached it yet.
        a.open();
        opened.set_value();
        vantorui::show_context(b);
        after.set_value(vantorui::get_current_context());
        a.close();
    });
    opened.get_future().wait();
    // The frame has the UI mutex and now takes the shown contexts: A must
    // come free while the mod waits in show_context.
    auto taken = std::async(std::launch::async, [&] {
        // This stands for the frame opening each shown context while it holds the UI mutex. If the
        // mod kept A locked as it waited for that mutex, each side would wait for the other for
        // good.
        a.open();
        a.close();
    });
    // The bounded wait turns a deadlock into a failed expectation; a plain wait would hang the
    // test here.
    EXPECT_EQ(taken.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "A stayed locked";
    // Must come before the result is read: the mod sets it only after show_context returns, and
    // that call is waiting for this mutex.
    frame_lock.unlock();
    // show_context closed A only for the length of the call. The mod still has A as its current
    // context afterwards, so its own close() has an open context to match.
    EXPECT_EQ(after.get_future().get(), a) << "A is open again afterwards";
    mod.join();
    EXPECT_TRUE(vantorui::is_context_shown(b));
}

TEST_F(UiHost, ABoxRaisedUnderTheUiMutexWaitsForThePump) {
    init();
    testing::internal::CaptureStdout();
    {
        std::lock_guard lock(vantorui::ui_mutex());
        // As a handler inside the frame would.
        vantorui::show_context(menus.launcher);
        vantorui::show_context(menus.launcher);
    }
    // Read after the lock's scope has ended, yet it holds only what was printed under the lock,
    // since nothing has pumped the boxes so far.
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines_with(printed, "[ERROR] Attemped to show the same context twice\n"), 1) << "printed at once";
    EXPECT_TRUE(shown_boxes().empty()) << "no box inside the UI mutex";
    // A second capture starts here so that a line printed again by the pump would be seen apart
    // from the first one.
    testing::internal::CaptureStdout();
    vantorui::show_pending_message_boxes();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the line is not repeated";
    EXPECT_EQ(shown_boxes(), std::vector<std::string>{"Attemped to show the same context twice"}) << "the pump shows it";
}

TEST_F(UiHost, AQueuedImageIsLoadedByTheFrameAndReleasedByName) {
    AESK_NEEDS_PROGRAM("convert", "imagemagick");
    init();
    ASSERT_TRUE(vantor::begin_game("test"));
    aesk_testing::TempFolder folder("ui-host");
    // With no margin and an 8 by 8 block, the image covers the top left corner of the target, so
    // pixels[0] to pixels[2] are its red, green and blue.
    std::ofstream(folder / "image.rml") << "<rml><body style=\"margin: 0\"><img src=\"thumb\" "
                                           "style=\"display: block; width: 8px; height: 8px\"/></body></rml>";
    const vantorui::ContextId id = vantorui::create_context_from_file(folder / "image.rml");
    std::vector<uint8_t> red;
    // Four pixels of four RGBA bytes each, 16 bytes in all, which is what a 2 by 2 image needs.
    for (int i = 0; i < 4; ++i) red.insert(red.end(), {255, 0, 0, 255});
    // This only queues the pixels under the name that the img element uses as its source; the
    // picture appears with the next frame.
    vantorui::queue_image_from_pixels("thumb", red, 2, 2);
    vantorui::show_context(id);
    frame();
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_TRUE(vantorui::release_image("thumb"));
    EXPECT_FALSE(vantorui::release_image("thumb")) << "released once";
    // The next frame loads it again, from what the name holds now.
    std::vector<uint8_t> green;
    for (int i = 0; i < 4; ++i) green.insert(green.end(), {0, 255, 0, 255});
    // The document is neither reloaded nor shown again. Queuing new pixels under the released name
    // is enough for the same element to turn from red to green.
    vantorui::queue_image_from_pixels("thumb", green, 2, 2);
    frame();
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[1], 255);
}

TEST_F(UiHost, TheDrawnDocumentMatchesTheCpuRasteriserAndTransparentAreasKeepTheGame) {
    AESK_NEEDS_PROGRAM("compare", "imagemagick");
    makeTarget(160, 90);
    init();
    ASSERT_TRUE(vantor::begin_game("test"));
    aesk_testing::TempFolder folder("ui-host");
    const std::filesystem::path rml = folder / "panel.rml";
    std::ofstream(rml) << "<rml><body style=\"margin: 0\">"
                          "<div style=\"position: absolute; left: 10px; top: 8px; width: 80px; height: 40px; "
                          "background-color: #c03060; border: 3px #ffffff;\"/>"
                          "<div style=\"position: absolute; left: 60px; top: 30px; width: 70px; height: 44px; "
                          "background-color: rgba(20, 200, 90, 0.5);\"/>"
                          "<div style=\"position: absolute; left: 100px; top: 4px; width: 50px; height: 20px; "
                          "background-color: #203040; opacity: 0.5;\"/>"
                          "</body></rml>";
    const vantorui::ContextId id = vantorui::create_context_from_file(rml);
    vantorui::show_context(id);
    // The game colour must equal the one given to the rasteriser below: 0.2, 0.4 and 0.6 times 255
    // are 51, 102 and 153, or 0x33, 0x66 and 0x99. A difference would show in every pixel that is
    // not fully covered.
    frame({0.2f, 0.4f, 0.6f, 1.0f});
    uiengine_tests::Image drawn{int(targetWidth), int(targetHeight), pixels};

    // The same document on the CPU over the same game colour.
    uiengine::Context reference("reference", int(targetWidth), int(targetHeight));
    ASSERT_NE(reference.load_document(rml), nullptr);
    uiengine_tests::Rasteriser cpu(int(targetWidth), int(targetHeight), 0x336699ffu);
    reference.render(cpu);

    ASSERT_TRUE(uiengine_tests::write_png(folder / "drawn.png", drawn));
    ASSERT_TRUE(uiengine_tests::write_png(folder / "cpu.png", cpu.canvas()));
    // The AE metric counts the pixels that differ by more than the fuzz; 2% of 255 is about 5
    // steps. compare writes the count to stderr, which is why stderr is redirected into the output
    // that is parsed below.
    const aesk_testing::ShellResult compared = aesk_testing::shell_run(
        "compare -metric AE -fuzz 2% '" + (folder / "drawn.png").string() + "' '" + (folder / "cpu.png").string() +
        "' null: 2>&1");
    // Edges of the translucent boxes may round apart by a step; nothing else.
    EXPECT_LE(std::stod(compared.output), 0.0) << compared.output;
    // A pixel no box covers is the game's own.
    const uint8_t* corner = &pixels[(size_t(85) * targetWidth + 5) * 4];
    EXPECT_EQ(corner[0], 51);
    EXPECT_EQ(corner[1], 102);
    EXPECT_EQ(corner[2], 153);
}

// An element that asks for one more update from each update until its
// count runs out, as a widget that moves by itself does.
class Ticking final : public vantorui::Element {
public:
    Ticking(vantorui::Element* parent, int ticks) : Element(parent, 0, "div", false), ticks_(ticks) {}
    void process_event(const vantorui::Event& event) override {
        // The count goes down only on Update events, as && stops at any other type. With 3 ticks,
        // the updates see 3, 2 and 1 and ask again, and the fourth sees 0 and stops. So there are
        // three further updates after the first.
        if (event.type == vantorui::EventType::Update && ticks_-- > 0) queue_update();
    }

private:
    int ticks_;
};

// The renderer presents an unchanged game picture again only when the UI
// asks for it: each change to what the UI draws asks once, what goes on by
// itself asks on every frame until it ends, and a frame that brings nothing
// new asks nothing (an idle program would present at the VI rate).
TEST_F(UiHost, AFrameIsAskedForOnlyWhileWhatTheUiDrawsChanges) {
    init();
    ASSERT_TRUE(vantor::begin_game("test"));
    // Needed by the row with the held button: button 0, the one the lambda below sends, has to be
    // bound to accept or holding it would repeat nothing.
    shell.bindings[vantorui::accept_menu_input][0] = {TestShell::button_type, 0};
    const vantorui::ContextId shown = vantorui::create_context();
    const vantorui::ContextId other = vantorui::create_context();
    vantorui::Element* panel = nullptr;
    shown.open();
    // The context takes ownership of the element; the raw pointer is kept for the rows that change
    // it later.
    panel = shown.add(std::make_unique<aesk_testing::RecordingElement>(shown.get_root_element(), 0, true));
    // Gives the image rows something to act on: the name they queue and release is the source of
    // an element in the shown context.
    shown.add(std::make_unique<vantorui::Element>(shown.get_root_element(), 0, "img", false))->set_attribute("src", "thumb");
    shown.close();
    std::vector<uint8_t> red{255, 0, 0, 255};

    // This also makes the bare mouse motion of the event row. The event is zeroed first, so
    // writing button 0 into it changes nothing there.
    auto button = [](Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.cbutton.button = 0;
        return event;
    };
    // From a thread of its own, as a mod changes its context.
    auto on_a_mod_thread = [](std::function<void()> work) { std::thread(std::move(work)).join(); };
    // asks is checked straight after the change with no frame in between, and frames_asking counts
    // the frames that must each ask after that. The binding scan shows why they are separate:
    // setting the flag asks nothing, but frames during the scan do. end stops what would otherwise
    // go on.
    struct Row {
        const char* name;
        std::function<void()> change;
        bool asks;
        // Frames after the change that still ask.
        int frames_asking;
        std::function<void()> end = [] {};
    };
    // The order matters, since the rows share the contexts and the image. The second row shows the
    // context that later rows change, the image is queued before it is released, and the last row
    // needs the one before it to have hidden everything.
    const Row rows[] = {
        {"nothing", [] {}, false, 0},
        {"showing a context", [&] { vantorui::show_context(shown); }, true, 0},
        {"a mod changing an element of it",
         [&] {
             on_a_mod_thread([&] {
                 shown.open();
                 panel->set_width(20, vantorui::Unit::Px);
                 shown.close();
             });
         },
         true, 0},
        {"a mod setting a text", [&] { on_a_mod_thread([&] {
             shown.open();
             panel->set_text("changed");
             shown.close();
         }); }, true, 0},
        {"an event", [&] { vantorui::queue_event(button(SDL_MOUSEMOTION)); }, true, 0},
        {"an image queued by name", [&] { vantorui::queue_image_from_pixels("thumb", red, 1, 1); }, true, 0},
        // The next frame loads it again, from what the name holds now.
        {"an image released", [&] { vantorui::release_image("thumb"); }, true, 0},
        {"the input mode refreshed", [] { vantorui::refresh_input_mode(); }, true, 0},
        {"a document loaded hidden", [] { vantorui::create_empty_document(); }, false, 0},
        {"showing and hiding another context",
         [&] {
             vantorui::show_context(other);
             vantorui::hide_context(other);
         },
         true, 0},
        {"an element that updates itself for three frames",
         [&] {
             on_a_mod_thread([&] {
                 shown.open();
                 // The explicit queue_update starts the chain. Each of the next three frames
                 // delivers an update that queues another, so each asks; the fourth frame, run
                 // after row.end(), delivers the last one.
                 shown.add(std::make_unique<Ticking>(shown.get_root_element(), 3))->queue_update();
                 shown.close();
             });
         },
         true, 3},
        // The accept button gives a held RETURN that repeats until released.
        {"a held navigation button", [&] { vantorui::queue_event(button(SDL_CONTROLLERBUTTONDOWN)); }, true, 4,
         [&] { vantorui::queue_event(button(SDL_CONTROLLERBUTTONUP)); }},
        {"a binding scan", [&] { shell.scanning = true; }, false, 4, [&] { shell.scanning = false; }},
        {"hiding every context", [] { vantorui::hide_all_contexts(); }, true, 0},
        {"hiding every context with none shown", [] { vantorui::hide_all_contexts(); }, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        frame();
        // Taking the request also clears it, so what the previous row or this frame left behind
        // cannot count for the change that follows.
        Tarq::takeRepaintRequest();
        row.change();
        EXPECT_EQ(Tarq::takeRepaintRequest(), row.asks);
        for (int i = 0; i < row.frames_asking; ++i) {
            frame();
            EXPECT_TRUE(Tarq::takeRepaintRequest()) << "frame " << i;
        }
        row.end();
        frame();
        // Ending may itself change the picture, as a button release does, so the request of this
        // first frame is dropped. Only the frame after it has to be quiet.
        Tarq::takeRepaintRequest();
        frame();
        EXPECT_FALSE(Tarq::takeRepaintRequest()) << "once it has ended";
    }
}

// Built with ThreadSanitizer, any unordered access fails the run.
TEST_F(UiHost, ModThreadsShowingHidingAndAskingRunBesideTheFrames) {
    init();
    ASSERT_TRUE(vantor::begin_game("test"));
    const vantorui::ContextId first = vantorui::create_context();
    const vantorui::ContextId second = vantorui::create_context();
    const vantorui::ContextId flicker = vantorui::create_context();
    vantorui::show_context(first);
    vantorui::show_context(second);
    // Counts the mod threads still at work. It is the stop signal for the other loops, so both
    // mods must lower it or the test never ends.
    std::atomic<int> mods_running{2};
    std::thread mod_a([&] {
        aesk_testing::mod_thread(first, 120, 0);
        --mods_running;
    });
    std::thread mod_b([&] {
        aesk_testing::mod_thread(second, 120, 30);
        --mods_running;
    });
    std::thread shower([&] {
        while (mods_running.load() > 0) {
            // One thread shows and hides this context in strict pairs, so it is never shown twice
            // nor hidden when absent. That is why no box may be there at the end and why the
            // context ends up hidden.
            vantorui::show_context(flicker);
            vantorui::hide_context(flicker);
        }
    });
    std::thread present([&] {
        while (mods_running.load() > 0) frame();
    });
    int asked = 0;
    // At least once, however soon the mods are done.
    do {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        // The remainders keep the pointer within 0 to 63 across and 0 to 35 down while it moves on
        // with the count.
        event.motion.x = asked % 64;
        event.motion.y = asked % 36;
        vantorui::queue_event(event);
        asked += vantorui::is_context_capturing_input() ? 1 : 0;
        // The first context is shown before any thread starts, so even a single pass raises the
        // count and the check for more than zero holds.
        asked += vantorui::is_context_shown(first) ? 1 : 0;
        std::this_thread::yield();
    } while (mods_running.load() > 0);
    // All threads are joined before the final checks, so these read a settled state.
    mod_a.join();
    mod_b.join();
    shower.join();
    present.join();
    EXPECT_GT(asked, 0);
    EXPECT_TRUE(vantorui::is_context_shown(first));
    EXPECT_FALSE(vantorui::is_context_shown(flicker));
    EXPECT_TRUE(shown_boxes().empty());
}

}  // namespace
