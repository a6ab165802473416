// The modal prompt on the UI host, on lavapipe with the validation layer:
// requests from the program's threads, button presses from SDL events the
// frame routes, what the prompt shows read back from the drawn frame, and
// the prompt's locks beside the frames.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host_fixture.h"
#include "ui/prompt.h"
#include "uiengine/context.h"
#include "uiengine/document.h"
#include "uiengine/input.h"
#include "vantor/game_registry.h"

using namespace strov;

namespace {

using namespace ui_host_test;
using vantorui::ButtonStyle;
using P = uiengine::PropertyId;

// Most tests open a prompt, draw a frame, check, then press a button or close it. Requests and
// closes change whether the prompt is open at once, while texts and focus are checked after the
// next frame(). Checks go through the element tree, the bytes of the drawn frame, or counters
// raised by the actions handed to the prompt. Reads of properties and layout take ui_mutex() first
// and the main context's own lock second. The last test uses the plain UiHost fixture, on which
// init() has not been called.
class Prompt : public UiHost {
protected:
    void SetUp() override {
        UiHost::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so this one
        // has to stop by itself before it uses the host.
        if (IsSkipped() || HasFatalFailure()) return;
        makeTarget(1280, 720);
        init();
        // One frame is drawn up front, so the first request of a test meets a UI that has already
        // been on screen.
        frame();
    }

    vantorui::PromptParts parts() { return vantorui::prompt_parts(); }

    // The lock ends with the return, so the tests only compare the pointer with others and never
    // read through it.
    uiengine::Element* focused() {
        std::lock_guard lock(vantorui::ui_mutex());
        return vantorui::main_context()->input().focus();
    }

    // The UI mutex comes before the context's lock, as everywhere in these tests that both are
    // taken. Taking them the other way round in one place could deadlock against a thread that
    // holds the first.
    int keyword(vantorui::Element* element, P id) {
        std::lock_guard lock(vantorui::ui_mutex());
        std::lock_guard engine_lock(*vantorui::main_context());
        return element->base->property(id).as_keyword();
    }

    // Rows follow each other without padding, four bytes to a pixel: at a width of 1280, pixel (5,
    // 5) starts at byte (5 * 1280 + 5) * 4 = 25620. The pointer leads into the last frame read
    // back, so take it again after each frame(); x and y must lie inside the target.
    const uint8_t* pixel(int x, int y) { return &pixels[(size_t(y) * targetWidth + size_t(x)) * 4]; }

    // GoogleTest builds a new fixture for each test, so both counts start at zero. The actions
    // reach them through `this` and must not run once the fixture is gone.
    int confirms = 0;
    int cancels = 0;
    // A focus of 0 picks the confirm button and 1 the cancel button. The opener is the id of the
    // element that gets the focus back when the prompt hides.
    void choice(std::uint8_t focus, const char* header = "Header", std::string_view opener = {}) {
        vantorui::open_choice_prompt(header, "Content", "Yes", "No", [this] { ++confirms; }, [this] { ++cancels; },
                                     ButtonStyle::Success, ButtonStyle::Danger, focus, opener);
    }
};

TEST_F(Prompt, TheChosenButtonHasTheFocus) {
    for (std::uint8_t focus : {0, 1}) {
        SCOPED_TRACE(int(focus));
        choice(focus);
        EXPECT_TRUE(vantorui::is_prompt_open());
        frame();
        vantorui::Button* expected = focus == 0 ? parts().confirm_button : parts().cancel_button;
        EXPECT_EQ(focused(), expected->base);
        EXPECT_TRUE(expected->is_style_enabled("focus"));
        vantorui::close_prompt();
        EXPECT_FALSE(vantorui::is_prompt_open());
        frame();
    }
    // Closing a shown choice prompt runs its cancel action, so two rounds leave 2, whichever
    // button had the focus.
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(Prompt, ConfirmRunsItsActionOnceAndHidesAndTheCancelActionWaitsForTheNextRequest) {
    choice(0);
    frame();
    click(parts().confirm_button);
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(vantorui::is_prompt_open());
    // The press has already hidden the prompt, and its cancel action was never run. This close
    // must not run it late.
    vantorui::close_prompt();
    EXPECT_EQ(cancels, 0) << "close_prompt on a hidden prompt ran an action";
    // The next request finds the old cancel action but the prompt hidden.
    choice(0);
    EXPECT_EQ(cancels, 0);
    frame();
    click(parts().cancel_button);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(confirms, 1);
    EXPECT_FALSE(vantorui::is_prompt_open());
    // GoogleTest evaluates the message only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(shown_boxes().empty()) << shown_boxes().front();
}

TEST_F(Prompt, ASecondRequestWhileShownRunsTheFirstCancelOnceAndKeepsFocusAndPlace) {
    choice(1, "First");
    frame();
    ASSERT_EQ(focused(), parts().cancel_button->base);
    int second_cancels = 0;
    // The replaced prompt's cancel action runs inside this call, before any frame is drawn, which
    // is why the count is checked straight after it.
    vantorui::open_notice_prompt("Second", "Now", "OK", [&] { ++second_cancels; }, ButtonStyle::Tertiary);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(vantorui::is_prompt_open());
    EXPECT_EQ(inner(parts().header), "First") << "texts reach the screen one frame later";
    frame();
    EXPECT_EQ(inner(parts().header), "Second");
    EXPECT_EQ(inner(parts().cancel_button), "OK");
    EXPECT_EQ(focused(), parts().cancel_button->base);
    // A notice uses the cancel button as its only button, so the confirm button has to leave the
    // layout.
    EXPECT_EQ(keyword(parts().confirm_button, P::Display), uiengine::keyword::DisplayNone);

    // This asks for the confirm button, focus 0, but the prompt is already up and the focus stays
    // where the user left it. The replaced notice's action runs here, while the local it counts in
    // is still alive, and the null actions leave nothing behind that refers to this test.
    vantorui::open_choice_prompt("Third", "", "A", "B", nullptr, nullptr, ButtonStyle::Primary, ButtonStyle::Primary, 0);
    EXPECT_EQ(second_cancels, 1);
    frame();
    EXPECT_EQ(focused(), parts().cancel_button->base) << "a replacing request moved the focus";
    EXPECT_EQ(cancels, 1);
}

TEST_F(Prompt, ClosingRunsANoticesActionAndNothingForATextOrAHiddenPrompt) {
    struct Case {
        const char* name;
        int form;  // 0 notice, 1 text, 2 none shown
        int runs;
    };
    const Case cases[] = {{"notice", 0, 1}, {"text", 1, 0}, {"hidden", 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The notice's action holds a reference to this local, so it has to run, in close_prompt
        // below, before the round ends.
        int runs = 0;
        if (c.form == 0) vantorui::open_notice_prompt("N", "n", "OK", [&] { ++runs; }, ButtonStyle::Tertiary);
        if (c.form == 1) vantorui::open_text_prompt("Installing Mods", "Please Wait");
        frame();
        // In the last round nothing was opened, so this close meets a prompt that the round before
        // has hidden.
        vantorui::close_prompt();
        EXPECT_EQ(runs, c.runs);
        EXPECT_FALSE(vantorui::is_prompt_open());
        frame();
    }
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(Prompt, ATextPromptHidesTheButtonRowAndTheNextChoiceShowsIt) {
    vantorui::open_text_prompt("Installing Mods", "Please Wait");
    frame();
    EXPECT_EQ(keyword(parts().button_row, P::Display), uiengine::keyword::DisplayNone);
    vantorui::close_prompt();
    // No frame separates the close from this request, so the next frame has to show the choice
    // without any trace of the text form.
    choice(0);
    frame();
    // Each element must get back its own display value, flex for the row and block for the
    // buttons. A single value for all would break the layout.
    EXPECT_EQ(keyword(parts().button_row, P::Display), uiengine::keyword::Flex);
    EXPECT_EQ(keyword(parts().confirm_button, P::Display), uiengine::keyword::Block);
    EXPECT_EQ(keyword(parts().cancel_button, P::Display), uiengine::keyword::Block);
}

TEST_F(Prompt, EachStyleColoursItsButtonAndUnknownStylesAreWhite) {
    struct Case {
        std::uint32_t style;
        uiengine::Colour colour;
    };
    // Values 0 to 5 each have their own colour. 6 is the first value past them and 200 lies far
    // beyond, and both fall back to white. The alpha of 0 in the table is never compared, since
    // alpha() replaces it.
    const Case cases[] = {{0, {185, 125, 242, 0}}, {1, {23, 214, 232, 0}}, {2, {242, 242, 242, 0}},
                          {3, {69, 208, 67, 0}},   {4, {248, 96, 57, 0}},  {5, {233, 205, 53, 0}},
                          {6, {255, 255, 255, 0}}, {200, {255, 255, 255, 0}}};
    // Reads what the style itself holds, not what the element ends up with, so the hover and focus
    // looks can be checked on a button that is neither hovered nor focused.
    const auto colour = [](const vantorui::Style& s, P id) { return s.property_map().at(id).as_colour(); };
    const auto alpha = [](uiengine::Colour c, std::uint8_t a) { return uiengine::Colour{c.red, c.green, c.blue, a}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The style under test goes to the cancel button. No frame is drawn in this test, so the
        // colours must be in the style maps by the time the request returns.
        vantorui::open_choice_prompt("H", "C", "Y", "N", nullptr, nullptr, ButtonStyle::Primary,
                                     static_cast<ButtonStyle>(c.style), 0);
        vantorui::Button* b = parts().cancel_button;
        EXPECT_EQ(colour(*b, P::BorderTopColor), alpha(c.colour, 204));
        EXPECT_EQ(colour(*b, P::BackgroundColor), alpha(c.colour, 12));
        // Hover and focus share one look: against the plain button, the border's alpha rises from
        // 204 to 255 and the background's from 12 to 76.
        for (const vantorui::Style* member : {&b->hover_style, &b->focus_style}) {
            EXPECT_EQ(colour(*member, P::BorderLeftColor), alpha(c.colour, 255));
            EXPECT_EQ(colour(*member, P::BackgroundColor), alpha(c.colour, 76));
            EXPECT_EQ(colour(*member, P::Color), (uiengine::Colour{242, 242, 242, 255}));
        }
        EXPECT_EQ(colour(b->disabled_style, P::Color), (uiengine::Colour{255, 255, 255, 153}));
        EXPECT_EQ(colour(*b, P::Color), (uiengine::Colour{204, 204, 204, 255}));
        vantorui::close_prompt();
    }
}

TEST_F(Prompt, MarkupAppearsLiterallyAndANewlineBreaksTheLine) {
    vantorui::open_notice_prompt("a < b & c", "first\nsecond <i>x</i>", "O&K", nullptr, ButtonStyle::Tertiary);
    frame();
    // inner() gives back markup, so a character shown literally reads as its entity here, and the
    // newline in the content reads as a br element.
    EXPECT_EQ(inner(parts().header), "a &lt; b &amp; c");
    EXPECT_EQ(inner(parts().content), "first<br/>second &lt;i&gt;x&lt;/i&gt;");
    EXPECT_EQ(inner(parts().cancel_button), "O&amp;K");
    // Two lines are taller than one.
    std::lock_guard lock(vantorui::ui_mutex());
    std::lock_guard engine(*vantorui::main_context());
    // The header is a single line, and 20 / 36 of its height is taken as one line of content. The
    // factor 1.5 lies between one line and two: a header 36 high gives a bound of 30, above one
    // line of 20 and below two of 40.
    EXPECT_GT(parts().content->base->client_height(), 1.5f * parts().header->base->client_height() * 20 / 36);
}

TEST_F(Prompt, AContextIsDrawnOnlyWhileShownAndKeepsItsRootsLayout) {
    ASSERT_TRUE(vantor::begin_game("test"));
    vantorui::hide_all_contexts();
    const vantorui::ContextId other = vantorui::create_context();
    {
        std::lock_guard lock(vantorui::ui_mutex());
        std::lock_guard engine(*vantorui::main_context());
        EXPECT_EQ(other.get_document()->property(P::Display).as_keyword(), uiengine::keyword::DisplayNone)
            << "a context made in code is on screen before it is shown";
    }
    // Showing has to restore the root's own flex display, since a general value such as block
    // would lay out its children differently.
    vantorui::show_context(other);
    {
        std::lock_guard lock(vantorui::ui_mutex());
        std::lock_guard engine(*vantorui::main_context());
        EXPECT_EQ(other.get_document()->property(P::Display).as_keyword(), uiengine::keyword::Flex)
            << "shown, its root is no longer the flex box it was made as";
    }
    // The second round draws its first frame after a close, so it proves that the backdrop leaves
    // the screen again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        frame();
        // (51, 102, 153) is the game's colour 0.2, 0.4, 0.6 times 255, so neither the hidden
        // prompt nor the shown, empty context paints over the corner.
        const uint8_t* corner = pixel(5, 5);
        EXPECT_EQ(corner[0], 51);
        EXPECT_EQ(corner[1], 102);
        EXPECT_EQ(corner[2], 153);
        choice(0);
        frame();
        // The corner lies outside the panel, under the backdrop alone, which lifts red from 51 to
        // about 65.
        EXPECT_NE(pixel(5, 5)[0], 51);
        vantorui::close_prompt();
    }
}

TEST_F(Prompt, WhileShownItCapturesInputAndTheMouse) {
    ASSERT_TRUE(vantor::begin_game("test"));
    // With all other contexts hidden, any capture reported below comes from the prompt.
    vantorui::hide_all_contexts();
    EXPECT_FALSE(vantorui::is_context_capturing_input());
    choice(0);
    // No frame is drawn in this test: capture must follow the request and the close at once, not
    // the next drawing.
    EXPECT_TRUE(vantorui::is_context_capturing_input());
    EXPECT_TRUE(vantorui::is_context_capturing_mouse());
    vantorui::close_prompt();
    EXPECT_FALSE(vantorui::is_context_capturing_input());
}

TEST_F(Prompt, HidingReturnsTheFocusToTheOpenerWhileItsContextIsShown) {
    const vantorui::ContextId menu = vantorui::create_context();
    menu.open();
    // The menu takes ownership of the button, and the raw pointer that add() returns stays usable
    // while the menu keeps it. The id set next is the one the requests below name as their opener.
    auto* opener = menu.add(std::make_unique<vantorui::Button>(menu.get_root_element(), "Quit", ButtonStyle::Primary));
    opener->set_id("config__quit-game-button");
    menu.close();
    vantorui::show_context(menu);
    frame();
    struct Case {
        const char* name;
        bool menu_shown;
        bool by_close;
    };
    // The case that hides the menu comes last, because nothing shows the menu again afterwards.
    const Case cases[] = {{"pressed", true, false}, {"closed", true, true}, {"menu gone", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choice(1, "Are you sure you want to quit?", "config__quit-game-button");
        frame();
        ASSERT_EQ(focused(), parts().cancel_button->base);
        // The menu goes away while the prompt is up, so the opener still exists but must not get
        // the focus back.
        if (!c.menu_shown) vantorui::hide_context(menu);
        if (c.by_close) {
            vantorui::close_prompt();
        } else {
            press_enter();
        }
        frame();
        if (c.menu_shown) {
            EXPECT_EQ(focused(), opener->base);
        } else {
            EXPECT_NE(focused(), opener->base);
        }
    }
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(Prompt, AnActionMayOpenTheNextPromptWhichStaysShown) {
    int notices = 0;
    // The confirm action asks for a new prompt while the press that ran it is still being handled.
    // Hiding the first prompt must not take the new one with it, and the new request must not
    // count as a replacement, which would run the first one's cancel action.
    vantorui::open_choice_prompt(
        "Overwrite Mods?", "list", "Overwrite", "Cancel",
        [&] { vantorui::open_notice_prompt("Error Installing Mods", "why", "OK", [&] { ++notices; }, ButtonStyle::Tertiary); },
        [&] { ++cancels; }, ButtonStyle::Success, ButtonStyle::Danger, 1);
    frame();
    click(parts().confirm_button);
    EXPECT_TRUE(vantorui::is_prompt_open()) << "the action's prompt was hidden";
    EXPECT_EQ(cancels, 0) << "confirming ran the cancel action";
    frame();
    EXPECT_EQ(inner(parts().header), "Error Installing Mods");
    click(parts().cancel_button);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(vantorui::is_prompt_open());

    // By keys, the next prompt's button has the focus.
    vantorui::open_choice_prompt(
        "Overwrite Mods?", "list", "Overwrite", "Cancel",
        [&] { vantorui::open_notice_prompt("Error Installing Mods", "why", "OK", [&] { ++notices; }, ButtonStyle::Tertiary); },
        [&] { ++cancels; }, ButtonStyle::Success, ButtonStyle::Danger, 0);
    // This time focus 0 puts Enter on the confirm button, so the whole chain runs without the
    // mouse.
    frame();
    press_enter();
    EXPECT_TRUE(vantorui::is_prompt_open()) << "the action's prompt was hidden";
    EXPECT_EQ(cancels, 0) << "confirming ran the cancel action";
    frame();
    EXPECT_EQ(inner(parts().header), "Error Installing Mods");
    // The confirm button that was pressed is not part of a notice, so the focus has to move to the
    // cancel button. When a prompt replaces one still shown, the focus stays put instead.
    EXPECT_EQ(focused(), parts().cancel_button->base);
    press_enter();
    EXPECT_EQ(notices, 2);
    EXPECT_FALSE(vantorui::is_prompt_open());
}

TEST_F(Prompt, TheDrawnPromptBlendsItsBackdropAndCentresItsPanel) {
    vantorui::open_choice_prompt("Graphics options have changed", "Would you like to apply or discard the changes?",
                                 "Apply", "Discard", nullptr, nullptr, ButtonStyle::Success, ButtonStyle::Danger, 1);
    const std::array<float, 4> game = {0.2f, 0.4f, 0.6f, 1.0f};
    // Blending is top * a + under * (1 - a). For red at the corner that is 190 * 25 / 255 + 51 *
    // 230 / 255 = 18.6 + 46 = 64.6; the whole corner comes to about (65, 110, 159).
    const double a = 25.0 / 255.0;
    const double under[3] = {51, 102, 153};
    const double backdrop[3] = {190, 184, 219};
    // 1080 rows: a dp is a pixel; 400 columns: narrower than 700 dp.
    struct Size {
        uint32_t width, height;
    };
    for (const Size size : {Size{400, 720}, Size{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        makeTarget(size.width, size.height);
        frame(game);
        // The second frame is the one measured, so the layout has had a full frame at the new
        // size.
        frame(game);
        // The backdrop over the game: (190, 184, 219) at 25 / 255.
        const uint8_t* corner = pixel(5, 5);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(corner[i], backdrop[i] * a + under[i] * (1 - a), 1.5) << i;

        // The panel: 700 dp wide at most, centred; (8, 7, 13) at 229 / 255
        // over the backdrop.
        const int y = int(targetHeight) / 2;
        // At 400 x 720 the limit is 700 * 720 / 1080 = 467 pixels, more than the target has, so
        // the panel fills all 400. At 1920 x 1080 it is 700.
        const double panel_width = std::min(700.0 * targetHeight / 1080.0, double(targetWidth));
        const auto is_panel = [&](int x) {
            const uint8_t* p = pixel(x, y);
            // The panel over the backdrop comes to about (14, 18, 28), well under these limits,
            // while the bare backdrop at about (65, 110, 159) is well over them.
            return p[0] < 40 && p[1] < 40 && p[2] < 50;
        };
        // The row is scanned inwards from both ends, so texts or buttons inside the panel cannot
        // disturb the result. At 1920 wide, a left of 610 and a right of 1309 give a width of 700
        // and a centre of 960.
        int left = 0;
        while (left < int(targetWidth) && !is_panel(left)) ++left;
        int right = int(targetWidth) - 1;
        while (right > 0 && !is_panel(right)) --right;
        EXPECT_NEAR(right - left + 1, panel_width, 3.0);
        EXPECT_NEAR((left + right + 1) / 2.0, targetWidth / 2.0, 2.0);
    }

    // The focused cancel button's left border: its hover-and-focus colour
    // (248, 96, 57) at full alpha over the panel; the confirm button's, not
    // focused, (69, 208, 67) at 204.
    for (const auto& [button, colour, border_alpha] :
         {std::tuple{parts().confirm_button, std::array<double, 3>{69, 208, 67}, 204.0},
          std::tuple{parts().cancel_button, std::array<double, 3>{248, 96, 57}, 255.0}}) {
        // The target still has the loop's last size, 1920 x 1080, so layout positions and the
        // border's width are in whole-scale pixels.
        float bx = 0, by = 0;
        {
            std::lock_guard lock(vantorui::ui_mutex());
            std::lock_guard engine(*vantorui::main_context());
            bx = button->base->absolute_left();
            by = button->base->absolute_top() + button->base->client_height() / 2;
        }
        // What lies under the border: the panel over the backdrop over the game.
        const double pa = 229.0 / 255.0;
        const double panel[3] = {8, 7, 13};
        const double ba = border_alpha / 255.0;
        // `behind` is the pixel with no border and `full` the pixel wholly covered by it. For the
        // cancel button `full` is the border colour itself, as its alpha is 255; for the confirm
        // button it is about (58, 170, 59).
        double behind[3], full[3];
        for (int i = 0; i < 3; ++i) {
            behind[i] = panel[i] * pa + (backdrop[i] * a + under[i] * (1 - a)) * (1 - pa);
            full[i] = colour[i] * ba + behind[i] * (1 - ba);
        }
        // The 1.1 dp border covers part of a pixel: the first pixel from the
        // panel's side that is not the panel's lies between the two colours
        // by the same share in every channel.
        int x = int(std::floor(bx)) - 6;
        const auto off_panel = [&](const uint8_t* p) {
            // The differences of the three channels are summed, and up to 12 is put down to
            // rounding.
            return std::fabs(p[0] - behind[0]) + std::fabs(p[1] - behind[1]) + std::fabs(p[2] - behind[2]) > 12;
        };
        while (x < int(bx) + 6 && !off_panel(pixel(x, int(by)))) ++x;
        const uint8_t* p = pixel(x, int(by));
        double shares[3];
        // Gives the part of the pixel the border covers: for the cancel button, a red of 131
        // between 14 and 248 is a share of 0.5. Its blue spans only about 29 steps, so an error of
        // one step moves that share by 0.03, which the tolerance of 0.08 allows for.
        for (int i = 0; i < 3; ++i) shares[i] = (p[i] - behind[i]) / (full[i] - behind[i]);
        SCOPED_TRACE("pixel (" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")");
        EXPECT_GT(shares[0], 0.3);
        EXPECT_LT(shares[0], 1.05);
        EXPECT_NEAR(shares[1], shares[0], 0.08);
        EXPECT_NEAR(shares[2], shares[0], 0.08);
    }
}

// Built with ThreadSanitizer, any unordered access or lock inversion fails
// the run; without it the test still catches a deadlock by its bound.
TEST_F(Prompt, RequestsFromAnotherThreadBesideButtonPressesNeverDeadlock) {
    std::atomic<bool> stop{false};
    std::atomic<int> replaced{0};
    // This thread replaces, closes and queries while the main one draws and presses. Every third
    // round closes its own request, and the focus alternates between the buttons.
    auto requests = std::async(std::launch::async, [&] {
        for (int i = 0; i < 150 && !stop; ++i) {
            vantorui::open_choice_prompt("From the drop", std::to_string(i), "Overwrite", "Cancel", [] {},
                                         [&] { ++replaced; }, ButtonStyle::Success, ButtonStyle::Danger, std::uint8_t(i % 2));
            if (i % 3 == 0) vantorui::close_prompt();
            (void)vantorui::is_prompt_open();
        }
    });
    // The present thread: presses on whichever button shows; a cancel
    // action that itself asks for a prompt, replacing one.
    vantorui::open_choice_prompt("Start", "", "Y", "N", [] {},
                                 [] { vantorui::open_text_prompt("Replacing", "while the cancel action runs"); },
                                 ButtonStyle::Primary, ButtonStyle::Primary, 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
    while (requests.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Set before leaving the loop, so a thread that is merely slow can finish within the
            // wait below.
            stop = true;
            ADD_FAILURE() << "the requests never finished: a deadlock";
            break;
        }
        // Press and release are queued together, and the frame that follows routes them. The point
        // (700, 400) lies inside the centred panel at 1280 x 720.
        vantorui::queue_event(aesk_testing::mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 700, 400));
        vantorui::queue_event(aesk_testing::mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 700, 400));
        frame();
    }
    // The destructor of a future from std::async waits for its thread, so a deadlocked one would
    // hang the test there. Aborting ends the run instead.
    if (requests.wait_for(std::chrono::seconds(5)) != std::future_status::ready) std::abort();
    EXPECT_GT(replaced.load(), 0);
    // The last request may still be up, and its action refers to `replaced`, so the prompt is
    // closed while that variable exists.
    vantorui::close_prompt();
    frame();
    EXPECT_TRUE(shown_boxes().empty()) << shown_boxes().front();
}

using PromptBeforeTheUi = UiHost;

TEST_F(PromptBeforeTheUi, ARequestBeforeThePromptExistsEndsThroughTheContextError) {
    // EXPECT_EXIT runs the request in a child process, which must end with code 1 and print text
    // matching the pattern to stderr. The test process itself goes on.
    EXPECT_EXIT(vantorui::open_text_prompt("Installing Mods", "Please Wait"), ::testing::ExitedWithCode(1),
                "context_error");
}

}  // namespace
