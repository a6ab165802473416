// The frame's input phase with SDL events queued as the shell's pump queues
// them, for what real devices cannot make (bindings of another kind, a
// remembered element taken away, a random stream, a scan the shell would
// have cancelled); frames drawn on lavapipe, and a clock the test moves.
// What devices make goes through the pump in ui_pump_input_tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "aesk_testing/ui/sdl_events.h"
#include "host_fixture.h"
#include "ui/input_routing.h"
#include "ui/settings.h"
#include "ui_host_state.h"
#include "uiengine/document.h"
#include "uiengine/event.h"
#include "uiengine/input.h"
#include "uiengine/log.h"

namespace {

using namespace ui_host_test;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The numbers are SDL's own for these two controller buttons.
constexpr int button_a = 0;
constexpr int dpad_down = 12;

// As SDL's pump makes them on a US layout.
SDL_Event key_down(SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = scancode;
    // SDL_SCANCODE_TO_KEYCODE sets bit 30 on the scancode, which is right for keys without a
    // character, such as left shift. Escape has a character code, 27, and the macro would give
    // 0x40000029 for it. A letter or digit key would need its own case as well.
    event.key.keysym.sym = scancode == SDL_SCANCODE_ESCAPE ? SDLK_ESCAPE : SDL_SCANCODE_TO_KEYCODE(scancode);
    return event;
}

using aesk_testing::motion;

SDL_Event button(int which, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    event.cbutton.button = Uint8(which);
    return event;
}

class UiInput : public UiHost {
protected:
    void SetUp() override {
        UiHost::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before anything is built on it.
        if (IsSkipped() || HasFatalFailure()) return;
        // The lambda reads the fixture's own clock, so time moves only when send() moves it. It
        // holds this, which is why TearDown takes it away again.
        vantorui::set_ui_clock([this] { return clock; });
        tollan64::set_debug_enabled(false);
        menus.with_config_menu = true;
        // What the program's sheets give its controls; the documents link it.
        shell.sheet = InputMenu::sheet(folder.path());
        init();
        // Before the start each frame would show the launcher, which would then compete with the
        // test's menu for input.
        ASSERT_TRUE(vantor::begin_game("test"));
        input_menu.show(folder.path());
    }

    void TearDown() override {
        // Removed first, while the fixture that the clock function points into is still alive.
        vantorui::set_ui_clock(nullptr);
        UiHost::TearDown();
    }

    void send(std::initializer_list<SDL_Event> events, milliseconds later = milliseconds(16)) {
        // The clock moves before the frame, so the events are handled at the new time, and all
        // events of one call fall into a single frame. An empty list just lets time pass.
        clock += later;
        for (const SDL_Event& event : events) vantorui::queue_event(event);
        frame();
    }

    int count(uiengine::Key key) const { return input_menu.count(key); }
    uiengine::Element* focused() { return input_menu.focused(); }
    void focus(const char* id) { input_menu.focus(id); }

    void bind(unsigned input, unsigned slot, std::uint32_t type, int id) { shell.bindings[input][slot] = {type, id}; }

    aesk_testing::TempFolder folder{"ui-input"};
    // Well above the clock's zero, so a time point of zero already lies an hour back on the first
    // frame.
    Clock::time_point clock = Clock::time_point() + std::chrono::hours(1);
    InputMenu input_menu;
    // These are references into input_menu, which is why it is declared before them. document
    // refers to the pointer itself and so follows whatever show() puts there.
    vantorui::ContextId& menu = input_menu.id;
    uiengine::ElementDocument*& document = input_menu.document;
    std::vector<uiengine::Key>& keys = input_menu.keys;
    int& moves = input_menu.moves;
};

TEST_F(UiInput, AnAxisBindingIsNoButtonOfTheSameNumber) {
    // Axis 0 and button 0 share their number, so only the type of the binding tells them apart.
    // Pressing button 0 must neither give a key nor toggle the config menu.
    bind(vantorui::toggle_menu_input, 0, TestShell::axis_type, button_a);
    bind(vantorui::accept_menu_input, 0, TestShell::axis_type, button_a);
    EXPECT_EQ(vantorui::controller_button_to_key(button_a), 0);
    // With everything hidden, a config menu seen after the press could only come from the toggle.
    vantorui::hide_all_contexts();
    send({button(button_a, true)});
    EXPECT_FALSE(vantorui::is_context_shown(menus.config));
}

TEST_F(UiInput, DuringABindingScanNothingIsRoutedReleasesStopTheRepeatAndTheToggleWorks) {
    bind(vantorui::accept_menu_input, 0, TestShell::button_type, button_a);
    focus("first");
    // The button is not released here, so its repeat is still running when the scan begins.
    send({button(button_a, true)});
    EXPECT_EQ(count(uiengine::Key::Enter), 1);
    shell.scanning = true;
    shell.scanned = 0x300000003ull;
    // The one key counted below is the Enter from before the scan; neither the shift nor the pad
    // press adds to it.
    send({key_down(SDL_SCANCODE_LSHIFT), button(dpad_down, true)});
    EXPECT_EQ(keys.size(), 1u) << "nothing reached the document";
    EXPECT_EQ(menus.finished_scans, std::vector<std::uint64_t>{0x300000003ull}) << "finished on the frame";
    // The clock jumps 600 ms in the same frame that brings the release, so a repeat that survived
    // it would have a chance to show as a second Enter.
    send({button(button_a, false)}, milliseconds(600));
    EXPECT_EQ(count(uiengine::Key::Enter), 1) << "the release stopped the repeat";
    vantorui::hide_all_contexts();
    send({key_down(SDL_SCANCODE_ESCAPE)});
    EXPECT_TRUE(vantorui::is_context_shown(menus.config)) << "the toggle still works";
}

TEST_F(UiInput, SmallMovesReachOnlyADocumentThatTakesTheMouse) {
    {
        std::lock_guard lock(vantorui::ui_mutex());
        menu.set_captures_mouse(false);
    }
    // A key press leaves mouse mode, so the moves that follow start from keyboard use.
    send({key_down(SDL_SCANCODE_LSHIFT)});
    send({motion(10, 10), motion(20, 5)});
    EXPECT_EQ(moves, 0) << "the menu takes keys only";
    {
        std::lock_guard lock(vantorui::ui_mutex());
        menu.set_captures_mouse(true);
    }
    send({motion(12, 6)});
    EXPECT_EQ(moves, 1);
}

TEST_F(UiInput, FocusTargetsOfLabelsAndTheFirstTabbableElement) {
    std::ofstream(folder / "labels.rml")
        << "<rml><head><link type=\"text/rcss\" href=\"vantor.rcss\"/></head><body><div>"
           "<label id=\"self\" for=\"self\">me</label>"
           "<label id=\"holder\"><span>pick</span><select id=\"choice\"><option>1</option></select></label>"
           "<button id=\"go\">go</button></div></body></rml>";
    const vantorui::ContextId labels = vantorui::create_context_from_file(folder / "labels.rml");
    vantorui::show_context(labels);
    frame();
    std::lock_guard lock(vantorui::ui_mutex());
    uiengine::ElementDocument* doc = labels.get_document();
    // A label that names itself gives no target instead of being followed for ever.
    EXPECT_EQ(vantorui::resolve_focus_target(doc->get_element_by_id("self")), nullptr);
    // Without a "for" attribute, the label leads to the control inside it, past the span that
    // comes first.
    EXPECT_EQ(vantorui::resolve_focus_target(doc->get_element_by_id("holder")), doc->get_element_by_id("choice"));
    EXPECT_EQ(vantorui::resolve_focus_target(doc->get_element_by_id("go")), doc->get_element_by_id("go"));
    uiengine::Element* first = vantorui::find_autofocus_element(doc);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(vantorui::is_tabbable(first));
    EXPECT_EQ(first, doc->get_element_by_id("choice")) << "the first tabbable element in tab order";
    // The attribute outranks the tab order: "go" is now chosen although "choice" still comes
    // before it.
    doc->get_element_by_id("go")->set_attribute("autofocus", true);
    EXPECT_EQ(vantorui::find_autofocus_element(doc), doc->get_element_by_id("go"));
}

TEST_F(UiInput, ARememberedElementThatIsGoneIsNeverUsed) {
    // Mouse mode over "second" remembers it.
    send({motion(150, 150)});
    send({motion(10, 15)});
    ASSERT_TRUE(shell.cursor_visible);
    {
        std::lock_guard lock(vantorui::ui_mutex());
        uiengine::Element* second = document->get_element_by_id("second");
        // Taken out while it is still the remembered element, so the host must notice that it is
        // gone and not focus it.
        second->parent()->remove_child(second);
    }
    // The key press ends mouse mode, which hides the cursor and is the moment when the remembered
    // element would get the focus back.
    send({key_down(SDL_SCANCODE_LSHIFT)});
    EXPECT_FALSE(shell.cursor_visible);
    uiengine::Element* now = focused();
    ASSERT_NE(now, nullptr) << "the first tabbable element instead";
    std::lock_guard lock(vantorui::ui_mutex());
    EXPECT_EQ(now, document->get_element_by_id("first"));
}

TEST_F(UiInput, ARandomEventStreamCausesNoFault) {
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(1234);
    const Uint32 types[] = {SDL_KEYDOWN, SDL_KEYUP, SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
                            SDL_MOUSEWHEEL, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP,
                            SDL_TEXTINPUT, SDL_USEREVENT, SDL_WINDOWEVENT};
    bind(vantorui::toggle_menu_input, 0, TestShell::button_type, 6);
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 50; ++i) {
            SDL_Event event;
            auto* bytes = reinterpret_cast<std::uint8_t*>(&event);
            // Every byte is random, so buttons, axes and positions take values no device sends;
            // only the type is then chosen from the list.
            for (std::size_t b = 0; b < sizeof(event); ++b) bytes[b] = std::uint8_t(random());
            event.type = types[random() % std::size(types)];
            // Random bytes need not contain a zero, and a reader of the text would run past the
            // array without this one.
            if (event.type == SDL_TEXTINPUT) event.text.text[sizeof(event.text.text) - 1] = 0;
            vantorui::queue_event(event);
        }
        // Rounds 5, 15, 25 and 35 hide everything, and rounds 3, 10, 17, 24, 31 and 38 run as
        // binding scans, so the stream also meets a UI with nothing shown and one that routes
        // nothing.
        if (round % 10 == 5) vantorui::hide_all_contexts();
        shell.scanning = round % 7 == 3;
        // The events are queued already; this adds none, moves the clock by 0 to 699 ms and draws
        // the frame that handles them.
        send({}, milliseconds(random() % 700));
    }
    shell.scanning = false;
    // Round 35 hid the menu, so it is shown again; the last frame then proves that the UI still
    // works after the stream.
    vantorui::show_context(menu);
    send({key_down(SDL_SCANCODE_LSHIFT)});
    EXPECT_TRUE(vantorui::is_context_shown(menu));
}

}  // namespace
