// The SDL adapter: synthetic SDL events become the engine's input, the
// wheel scrolls the box under the pointer, and the clipboard and the cursor
// go through a real SDL window (under Xvfb in the test run).
#include <gtest/gtest.h>

#include "aesk_testing/host_guards.h"
#include "uiengine/context.h"
#include "uiengine/controls.h"
#include "uiengine/sdl_input.h"

namespace {

using namespace uiengine;

// Five rows of 50 pixels in a list 100 high give 250 of content and so a scroll range of 0 to 150,
// on which the numbers below rest. The tab-index lets a row take focus by click and by Tab.
const char* const page = R"(<rml><head><style>
  #list { overflow-y: auto; height: 100px; width: 200px; }
  .row { height: 50px; tab-index: auto; }
</style></head><body>
  <div id="list"><div id="r1" class="row"/><div id="r2" class="row"/><div id="r3" class="row"/><div id="r4" class="row"/><div id="r5" class="row"/></div>
</body></rml>)";

// Fields not set here stay zero, the scancode and repeat count among them, so a test key is known
// by its keycode and modifiers alone.
SDL_Event key_event(Uint32 type, SDL_Keycode key, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

// Sends press, key, text and wheel events through process_event() and checks focus and scroll
// position as it goes. The listeners sit on the list while the events go to its rows, and they
// write to one log, which is compared at the end for content and order.
TEST(SdlAdapter, EventsBecomeEngineInput) {
    Context context("sdl", 400, 300);
    ElementDocument* doc = context.load_document_from_memory(page, "sdl.rml");
    ASSERT_NE(doc, nullptr);
    Element* list = doc->get_element_by_id("list");
    std::vector<std::string> log;
    list->add_event_listener("textinput", [&](Event& e) { log.push_back("text " + e.get_string("text")); });
    list->add_event_listener("keydown", [&](Event& e) {
        log.push_back("key " + std::to_string(e.get_int("key_identifier")) + " " + std::to_string(e.get_int("modifiers")));
    });
    list->add_event_listener("mousedown", [&](Event& e) {
        log.push_back("down " + std::to_string(e.get_int("button")) + " at " + std::to_string(e.get_int("mouse_x")) + "," +
                      std::to_string(e.get_int("mouse_y")));
    });

    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    // At y 60 the press lands in the second row, which spans 50 to 100, so r2 takes the focus.
    press.button.x = 20;
    press.button.y = 60;
    EXPECT_TRUE(sdl::process_event(context, press));
    EXPECT_EQ(context.input().focus(), doc->get_element_by_id("r2"));

    // Shift+Tab walks backwards, from r2 to r1. The list's listener logs the key as well.
    sdl::process_event(context, key_event(SDL_KEYDOWN, SDLK_TAB, KMOD_LSHIFT));
    EXPECT_EQ(context.input().focus(), doc->get_element_by_id("r1"));

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Characters of one, two and three bytes, then a stray 0xFF that cannot occur in UTF-8. The
    // log must show U+FFFD in its place.
    std::snprintf(text.text.text, sizeof text.text.text, "a\xC3\xA9\xE2\x82\xAC\xFF");
    sdl::process_event(context, text);

    // Wheel towards the user scrolls the list down by one step.
    SDL_Event wheel{};
    // SDL counts wheel movement towards the user as negative. The whole and the precise amount are
    // both filled in and agree.
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    wheel.wheel.preciseY = -1.0f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    sdl::process_event(context, wheel);
    EXPECT_EQ(list->box().scroll_top, 40.0f);
    // Ten more steps of 40 would reach 440; the range ends at 250 - 100 = 150.
    for (int i = 0; i < 10; ++i) sdl::process_event(context, wheel);
    EXPECT_EQ(list->box().scroll_top, 150.0f);  // clamped to the range

    // Focusing a row out of view scrolls it in.
    context.input().focus_element(doc->get_element_by_id("r2"));
    // At 150 the list shows content from 150 to 250, while r2 spans 50 to 100. Scrolling back to
    // 50 puts its top at the list's upper edge.
    EXPECT_EQ(list->box().scroll_top, 50.0f);

    const std::string shift = std::to_string(modifier::Shift);
    // SDL numbers the left button 1, the engine 0. The wheel and the change of focus add nothing
    // to this log.
    EXPECT_EQ(log, (std::vector<std::string>{"down 0 at 20,60", "key " + std::to_string(static_cast<int>(Key::Tab)) + " " + shift,
                                             "text a\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD"}));
}

// Text must come back from the clipboard unchanged if it is valid UTF-8 and repaired if not, and a
// cursor is compared by the pointer SDL reports as current.
TEST(SdlAdapter, ClipboardAndCursorThroughARealWindow) {
    AESK_NEEDS_DISPLAY();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("clipboard", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    sdl::Clipboard clipboard;
    // Holds characters of two, three and four bytes, so each length of multi-byte sequence makes
    // the round trip.
    const std::string text = "copy \xC3\xA9\xE2\x82\xAC \xF0\x9F\x98\x80";
    clipboard.set_text(text);
    EXPECT_EQ(clipboard.get_text(), text);
    // 0xC3 opens a two-byte sequence, but "(" cannot continue it. Only the lead byte is replaced;
    // the bracket stays.
    clipboard.set_text("bad \xC3(");
    EXPECT_EQ(clipboard.get_text(), "bad \xEF\xBF\xBD(");

    {
        // The inner scope ends the cursors' life while video still runs, before
        // SDL_QuitSubSystem() frees what SDL holds.
        sdl::Cursors cursors;
        ASSERT_TRUE(cursors.set("pointer"));
        SDL_Cursor* hand = SDL_GetCursor();
        EXPECT_NE(hand, SDL_GetDefaultCursor());
        ASSERT_TRUE(cursors.set("text"));
        EXPECT_NE(SDL_GetCursor(), hand);
        // Going to "text" and back must give the very same pointer, so a cursor is kept for reuse
        // and not created on each call.
        ASSERT_TRUE(cursors.set("pointer"));
        EXPECT_EQ(SDL_GetCursor(), hand) << "made once";
    }
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor()) << "the arrow again once the cursors are gone";
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// SDL frees every cursor when its video subsystem quits: a cursor asked for
// after video starts again is a live one, not the one the last run made.
TEST(SdlAdapter, ACursorAfterAVideoRestartIsMadeAgain) {
    AESK_NEEDS_DISPLAY();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first video run" : "after a restart");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_Window* window = SDL_CreateWindow("cursor", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        {
            // Built anew in each run and gone before video quits, so a cursor remembered anywhere
            // longer than this object would be a dangling one in the second run.
            sdl::Cursors cursors;
            ASSERT_TRUE(cursors.set("pointer"));
            EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor()) << "the hand is shown";
        }
        SDL_DestroyWindow(window);
        // SDL counts starts of a subsystem, so this has to match the one above for video to really
        // stop between the runs.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Types, cuts and pastes through key events, with SDL's own clipboard functions used to look at or
// replace what is held in between.
TEST(SdlAdapter, CopyAndPasteBetweenTextInputsThroughTheRealClipboard) {
    AESK_NEEDS_DISPLAY();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("paste", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    Context context("sdl", 400, 300);
    ElementDocument* doc = context.load_document_from_memory(
        R"(<rml><body><input id="from" type="text"/><input id="to" type="text" value="[]"/><input id="secret" type="password"/></body></rml>)",
        "paste.rml");
    ASSERT_NE(doc, nullptr);
    auto* from = dynamic_cast<InputControl*>(doc->get_element_by_id("from"));
    auto* to = dynamic_cast<InputControl*>(doc->get_element_by_id("to"));
    auto* secret = dynamic_cast<InputControl*>(doc->get_element_by_id("secret"));
    ASSERT_NE(to, nullptr);
    sdl::Clipboard clipboard;
    context.input().set_clipboard(&clipboard);
    // Sends typed text as SDL does, apart from key presses. The "%s" keeps a percent sign in the
    // text from being read as a format, and text too long for the event's fixed buffer is cut.
    auto text = [&](const char* typed) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", typed);
        sdl::process_event(context, e);
    };
    auto ctrl = [&](SDL_Keycode key) {
        sdl::process_event(context, key_event(SDL_KEYDOWN, key, KMOD_LCTRL));
        sdl::process_event(context, key_event(SDL_KEYUP, key, KMOD_LCTRL));
    };
    auto key = [&](SDL_Keycode k) { sdl::process_event(context, key_event(SDL_KEYDOWN, k)); };

    ASSERT_TRUE(context.input().focus_element(from));
    text("a\xC3\xA9\xE2\x82\xAC b");
    ctrl(SDLK_a);
    ctrl(SDLK_x);  // cut: the clipboard holds it, the input is empty
    EXPECT_EQ(from->value(), "");
    // Read straight from SDL and not through the adapter, so a mistake made alike in writing and
    // reading cannot hide. The caller owns the returned string and must hand it to SDL_free().
    char* held = SDL_GetClipboardText();
    ASSERT_NE(held, nullptr);
    EXPECT_STREQ(held, "a\xC3\xA9\xE2\x82\xAC b");
    SDL_free(held);
    context.input().focus_element(to);
    // End first, so the result does not depend on where focusing left the caret.
    key(SDLK_END);
    key(SDLK_LEFT);  // between the brackets
    ctrl(SDLK_v);
    EXPECT_EQ(to->value(), "[a\xC3\xA9\xE2\x82\xAC b]");
    // The caret counts bytes: "[" and the 8 bytes pasted give 9, although these are 6 characters.
    EXPECT_EQ(to->caret(), std::string("[a\xC3\xA9\xE2\x82\xAC b").size());

    // What another program put there: lines become one, bad bytes U+FFFD.
    ASSERT_EQ(SDL_SetClipboardText("x\ny\xFFz"), 0);
    // With everything selected the paste replaces the old value instead of adding to it.
    ctrl(SDLK_a);
    ctrl(SDLK_v);
    EXPECT_EQ(to->value(), "x y\xEF\xBF\xBDz");

    // A password is never copied out.
    context.input().focus_element(secret);
    text("hunter2");
    ctrl(SDLK_a);
    ctrl(SDLK_c);
    // The clipboard must still hold the raw text put there before, line break and bad byte
    // included: the copy left it alone, and the paste cleaned its own copy of it.
    held = SDL_GetClipboardText();
    EXPECT_STREQ(held, "x\ny\xFFz");
    SDL_free(held);

    // The context outlives the clipboard, which was declared later and is destroyed first, so the
    // pointer is taken back here.
    context.input().set_clipboard(nullptr);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(SdlAdapter, Utf8SanitizingTable) {
    // Valid text passes unchanged, and in these rows each byte of a bad sequence becomes its own
    // U+FFFD: the two bytes of a cut-off character give two, the four that would encode U+110000
    // give four.
    const std::pair<std::string, std::string> rows[] = {
        {"plain", "plain"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\x80", "\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // cut short
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(sdl::sanitize_utf8(in), out);
}

}  // namespace
