// The widgets that hold a value, on the headless engine with SDL events
// as the frame routes them and the test's own UI clock: radio groups, text
// inputs, sliders (their texts against the C library's snprintf) and
// toggles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "aesk_testing/ui/widget_fixture.h"
#include "radio.h"
#include "slider.h"
#include "text_input.h"
#include "toggle.h"
#include "uiengine/context.h"
#include "uiengine/input.h"

namespace {

using namespace vantorui;
using aesk_testing::key_event;
using aesk_testing::key_press;
using aesk_testing::left_click;
using aesk_testing::motion;
using aesk_testing::mouse_button;
using P = uiengine::PropertyId;

// Finds what was set on this very style, not what the element inherits or computes; null means
// unset. The pointer leads into the style's map, so use it before the style changes.
const uiengine::Property* own(const Style& style, P id) {
    auto it = style.property_map().find(id);
    return it == style.property_map().end() ? nullptr : &it->second;
}

// An unset colour reads as transparent black, which none of the tests expects, so a missing
// property fails a comparison instead of dereferencing null.
uiengine::Colour colour_of(const Style& style, P id) {
    const uiengine::Property* p = own(style, id);
    return p != nullptr ? p->as_colour() : uiengine::Colour{0, 0, 0, 0};
}

// The buffer must hold the longest text in the slider table: 1e300 under "%.1f" takes 301 digits,
// the point and one decimal.
std::string printed(const char* format, double v) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}
// A separate overload because "%d" must be given an int; handing it a double is undefined
// behaviour.
std::string printed(const char* format, int v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

class ValueWidgets : public aesk_testing::WidgetTest {
protected:
    uiengine::Element* focused() { return host.engine.input().focus(); }

    // Which options show as chosen.
    static std::vector<bool> checked(const Radio& radio) {
        // Reads the style each option shows rather than the stored index, so the tests can check
        // that the two agree.
        std::vector<bool> out;
        for (const RadioOption* option : radio.options) out.push_back(option->is_style_enabled("checked"));
        return out;
    }

    // A new toggle, clicked once by the mouse at (x, y).
    struct ClickedToggle {
        Toggle* toggle;
        int x, y;
    };
    // The callback keeps a reference to calls, so the vector has to live as long as the toggle can
    // be clicked.
    ClickedToggle clicked_toggle(std::vector<bool>& calls) {
        auto* toggle = make<Toggle>(root());
        toggle->add_checked_callback([&calls](bool on) { calls.push_back(on); });
        // Lays the toggle out; before that it has no position for centre to work from.
        frame();
        const auto [x, y] = centre(*toggle);
        frame(left_click(x, y));
        return {toggle, x, y};
    }

    Radio* radio_of(std::initializer_list<const char*> names, std::vector<std::uint32_t>* calls) {
        auto* radio = make<Radio>(root());
        // Added ahead of the options, so that a call made by add_option itself would be recorded.
        // Pass null for a group without a callback.
        if (calls != nullptr) radio->add_index_changed_callback([calls](std::uint32_t i) { calls->push_back(i); });
        for (const char* name : names) radio->add_option(name);
        return radio;
    }
};

TEST_F(ValueWidgets, TheFirstOptionIsChosenAndOnlyAPickOfAnotherCallsOnce) {
    std::vector<std::uint32_t> calls;
    Radio* radio = radio_of({"Low", "Mid", "High"}, &calls);
    EXPECT_EQ(checked(*radio), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(radio->get_index(), 0u);
    EXPECT_TRUE(calls.empty()) << "adding options called back";
    frame();

    const auto [x0, y0] = centre(*radio->options[0]);
    // The first option is already the choice, so the click moves the focus to it but changes no
    // index and makes no call.
    frame(left_click(x0, y0));
    EXPECT_TRUE(calls.empty()) << "the chosen option called back";
    EXPECT_EQ(focused(), radio->options[0]->base);

    const auto [x2, y2] = centre(*radio->options[2]);
    frame(left_click(x2, y2));
    EXPECT_EQ(calls, (std::vector<std::uint32_t>{2})) << "the press and the click are one choice";
    EXPECT_EQ(checked(*radio), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(focused(), radio->options[2]->base);
    EXPECT_EQ(std::get<std::uint32_t>(radio->get_input_value()), 2u);
}

TEST_F(ValueWidgets, LeftAndRightMoveBetweenOptionsAndTheEdgesFollowTheGroupsLastSetting) {
    Radio* radio = radio_of({"a", "b", "c"}, nullptr);
    auto* before = context.create_element(root());
    // A link to an element is kept as text, "#" and its id, so the id is given before set_nav uses
    // it.
    before->set_id("before-it");
    radio->set_nav_none(NavDirection::Right);
    // Comes after set_nav_none for the same direction and wins: the last setting holds.
    radio->set_nav_manual(NavDirection::Right, "#after-it");
    radio->set_nav(NavDirection::Left, before);
    radio->set_nav_manual(NavDirection::Up, "#above");
    // An unset link reads as "-", so a missing one fails the comparison instead of dereferencing
    // null.
    const auto nav = [](const Element& e, P id) { return own(e, id) != nullptr ? own(e, id)->as_string() : std::string("-"); };
    // Right leaves the group from its last option and Left from its first, so those two carry the
    // outer links. Up leaves from any option, so all three carry it.
    EXPECT_EQ(nav(*radio->options[2], P::NavRight), "#after-it");
    EXPECT_EQ(nav(*radio->options[0], P::NavLeft), "#before-it");
    EXPECT_EQ(nav(*radio, P::NavRight), "#after-it");
    for (RadioOption* option : radio->options) EXPECT_EQ(nav(*option, P::NavUp), "#above");
    // Inside the group the links between options stay.
    EXPECT_EQ(nav(*radio->options[0], P::NavRight), "#" + radio->options[1]->get_id());
    EXPECT_EQ(nav(*radio->options[2], P::NavLeft), "#" + radio->options[1]->get_id());

    // The outer links are written to the options present at the time of the call, so code that
    // adds options later has to set them again.
    RadioOption* late = radio->add_option("d");
    EXPECT_NE(nav(*late, P::NavUp), "#above") << "a later option took an earlier setting";

    frame();
    ASSERT_TRUE(radio->options[0]->focus());
    frame(key_press(SDLK_RIGHT));
    EXPECT_EQ(focused(), radio->options[1]->base);
    frame(key_press(SDLK_LEFT));
    EXPECT_EQ(focused(), radio->options[0]->base);
}

TEST_F(ValueWidgets, InputValuesChooseByTruncationAndWhatNamesNoOptionChangesNothing) {
    std::vector<std::uint32_t> calls;
    Radio* radio = radio_of({"a", "b", "c", "d"}, &calls);
    struct Case {
        const char* name;
        ElementValue value;
        std::uint32_t expected;
    };
    // The rows run in order on one group, so a row that names no option must show the index left
    // by the row before: "none" keeps the 2 that 2.9f gave, and everything from "the count" to
    // "1e20" keeps the 3 of "3u". Converting -1.5, NaN or 1e20 to an unsigned integer is undefined
    // in C++, so the range has to be checked before the conversion.
    const Case cases[] = {
        {"2.9f", 2.9f, 2},
        {"none", std::monostate{}, 2},
        {"1.0 double", 1.0, 1},
        {"3u", 3u, 3},
        {"the count", 4u, 3},
        {"far beyond", 4000000000u, 3},
        {"-1.5", -1.5, 3},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 3},
        {"1e20", 1e20, 3},
        {"0.5f", 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        radio->set_input_value(c.value);
        EXPECT_EQ(radio->get_index(), c.expected);
        std::vector<bool> expected(4, false);
        expected[c.expected] = true;
        EXPECT_EQ(checked(*radio), expected);
    }
    // With four options 9 is out of range, so the 0 chosen by the table's last row stays.
    radio->set_index(9);
    EXPECT_EQ(radio->get_index(), 0u);
    EXPECT_TRUE(calls.empty()) << "setters called back";
}

TEST_F(ValueWidgets, AGroupWithNoChoiceShowsNoneAndReportsEveryPick) {
    std::vector<std::uint32_t> calls;
    Radio* radio = radio_of({"a", "b", "c"}, &calls);
    radio->select_none();
    EXPECT_EQ(checked(*radio), (std::vector<bool>{false, false, false}));
    // No choice is reported as the number of options, here 3, which is one past the last valid
    // index.
    EXPECT_EQ(radio->get_index(), 3u);
    EXPECT_EQ(std::get<std::uint32_t>(radio->get_input_value()), 3u);
    frame();
    const auto [x, y] = centre(*radio->options[0]);
    // Were no choice stored as 0, picking option 0 would look like no change and go unreported.
    frame(left_click(x, y));
    EXPECT_EQ(calls, (std::vector<std::uint32_t>{0})) << "the first option's pick went unreported";
    EXPECT_EQ(checked(*radio), (std::vector<bool>{true, false, false}));

    // Asked for before the options exist, it holds for them too.
    Radio* empty_first = make<Radio>(root());
    // Normally the first option added becomes the choice; this call has to suppress that for
    // options added later. The reported index then follows the count, 2 once both are in.
    empty_first->select_none();
    empty_first->add_option("x");
    empty_first->add_option("y");
    EXPECT_EQ(checked(*empty_first), (std::vector<bool>{false, false}));
    EXPECT_EQ(empty_first->get_index(), 2u);
    empty_first->set_index(1);
    EXPECT_EQ(checked(*empty_first), (std::vector<bool>{false, true}));
}

TEST_F(ValueWidgets, FocusOnTheGroupReachesTheChosenOptionOneUpdateLater) {
    Radio* radio = radio_of({"a", "b", "c"}, nullptr);
    std::vector<bool> focus_calls;
    radio->set_focus_callback([&](bool on) { focus_calls.push_back(on); });
    radio->set_index(1);
    frame();
    ASSERT_TRUE(radio->focus());
    EXPECT_NE(focused(), radio->options[1]->base);
    // The group only hands the focus on during its next update, so this frame is what moves it to
    // the option.
    frame();
    EXPECT_EQ(focused(), radio->options[1]->base);
    ASSERT_FALSE(focus_calls.empty());
    EXPECT_TRUE(focus_calls.back());

    // The focused option's text pulses: its colour follows the clock.
    frame();
    const uiengine::Colour first = colour_of(radio->options[1]->focus_style, P::BorderTopColor);
    (void)first;
    // The clock is the test's own and counts nanoseconds, so this is 375 ms. A fixed time makes
    // the pulse's colour exact instead of dependent on how fast the test runs.
    aesk_testing::test_clock_ns() = 375'000'000;
    frame();
    EXPECT_EQ(colour_of(radio->options[1]->focus_style, P::Color), (uiengine::Colour{23, 214, 232, 255}));
    aesk_testing::test_clock_ns() = 750'000'000;
    frame();
    EXPECT_EQ(colour_of(radio->options[1]->focus_style, P::Color), (uiengine::Colour{162, 239, 246, 255}));
    // Asks the element rather than the style, which shows that the focus style is really applied
    // and not merely filled in.
    EXPECT_EQ(radio->options[1]->base->property(P::Color).as_colour(), (uiengine::Colour{162, 239, 246, 255}));
}

TEST_F(ValueWidgets, TenThousandOptionsOrNoneBuildAndNavigate) {
    Radio* many = make<Radio>(root());
    for (int i = 0; i < 10000; ++i) many->add_option(std::to_string(i));
    many->set_nav_none(NavDirection::Up);
    // Truncation gives 9999, the last option; rounding up would give 10000, which names none.
    many->set_input_value(9999.5);
    EXPECT_EQ(many->get_index(), 9999u);
    Radio* none = make<Radio>(root());
    none->set_nav_auto(NavDirection::Left);
    none->set_input_value(0u);
    // In an empty group the count is 0, so index 0 here means no choice and not a first option.
    EXPECT_EQ(none->get_index(), 0u);
    none->select_none();
    frame();
    // Nothing is expected of focus or keys on an empty group except that they do no harm.
    none->focus();
    frame(key_press(SDLK_RIGHT));
    ASSERT_TRUE(many->options[9998]->focus());
    frame(key_press(SDLK_RIGHT));
    EXPECT_EQ(focused(), many->options[9999]->base);
}

TEST_F(ValueWidgets, TypedTextReachesTheCallbacksWholeAtEachChangeAndSetTextCallsNothing) {
    // The flag says whether the text is readable: true leaves the type attribute unset, false
    // makes it a password field, as checked at the end.
    auto* input = make<TextInput>(root(), true);
    std::vector<std::string> changes;
    input->add_text_changed_callback([&](const std::string& text) { changes.push_back(text); });
    input->set_text("start");
    EXPECT_EQ(input->get_input_text(), "start");
    EXPECT_TRUE(changes.empty());
    input->set_text("");
    frame();
    ASSERT_TRUE(input->focus());
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // Three characters of one, two and three bytes in UTF-8. One backspace must remove the last
    // whole, taking the text from six bytes to three and not to five.
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "a\xC3\xA9\xE2\x82\xAC");
    frame({typed});
    frame(key_press(SDLK_RETURN));
    frame(key_press(SDLK_BACKSPACE));
    frame(key_press(SDLK_RETURN));
    // Exactly two entries: the typed text arrives in one call, and the two presses of Return
    // change nothing and so call nothing.
    EXPECT_EQ(changes, (std::vector<std::string>{"a\xC3\xA9\xE2\x82\xAC", "a\xC3\xA9"}));
    EXPECT_EQ(input->get_text(), "a\xC3\xA9");

    auto* password = make<TextInput>(root(), false);
    ASSERT_NE(password->base->get_attribute("type"), nullptr);
    EXPECT_EQ(*password->base->get_attribute("type"), "password");
    EXPECT_EQ(input->base->get_attribute("type"), nullptr);
    EXPECT_EQ(own(*input, P::NavLeft), nullptr) << "Left must stay with the text";
    // Compared with the link of a fresh radio group, so the two widgets must agree on Up without
    // the test spelling out the value.
    EXPECT_EQ(own(*input, P::NavUp)->as_keyword(), own(*radio_of({"x"}, nullptr), P::NavUp)->as_keyword());
}

// Sliders: the text a new one shows, what set_value shows, and where the
// knob goes.
TEST_F(ValueWidgets, SliderTextsAreTheCLibrarysAndTheKnobFollowsTheRange) {
    struct Case {
        const char* name;
        // A raw number, so that a row can pass one outside the known types; 9 is shown in the way
        // of an Integer.
        std::uint32_t type;
        // A step of 0 means no snapping. Otherwise the value goes to the nearest multiple: 3.3 by
        // 0.5 is 6.6 steps, so 7, so 3.5. A half goes away from zero: -3 by 2 is -1.5 steps, so
        // -2, so -4.
        double min, max, step;
        double set;  // NaN: left at 50
        const char* format;
        double shown;  // the value formatted
        // The share of the range, held within 0 and 100, while the value itself may lie outside
        // it. It uses the value before the text cuts it: -2.7 within -10 to 10 is 7.3 of 20, so
        // 36.5, though the text reads -2.
        float knob;    // percent
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Several rows guard the arithmetic. The empty range would divide by zero. 1e200 over a step
    // of 1e-300 exceeds what a double holds, yet the value must come back unchanged. The widest
    // range has a max minus min that overflows to infinity, and 0 must still land at 50.
    // Non-finite bounds and steps are dropped, which leaves the default 0 to 100, so 25 sits at
    // 25.
    const Case cases[] = {
        {"new Double", 0, 0, 100, 0, nan, "%.1f", 50, 50},
        {"new Percent", 1, 0, 100, 0, nan, "%d%%", 50, 50},
        {"new Integer", 2, 0, 100, 0, nan, "%d", 50, 50},
        {"other type", 9, 0, 100, 0, nan, "%d", 50, 50},
        {"33.9 Percent", 1, 0, 100, 0, 33.9, "%d%%", 33.9, 33.9f},
        {"12.34 Double", 0, 0, 100, 0, 12.34, "%.1f", 12.34, 12.34f},
        {"-2.7 Integer", 2, -10, 10, 0, -2.7, "%d", -2.7, 36.5f},
        {"snapped to 0.5", 0, 0, 10, 0.5, 3.3, "%.1f", 3.5, 35},
        {"halfway away from zero", 0, -10, 10, 2, -3, "%.1f", -4, 30},
        {"outside the range", 0, 0, 10, 0, 20, "%.1f", 20, 100},
        {"empty range", 0, 5, 5, 0, 7, "%.1f", 7, 0},
        {"huge value", 0, 0, 100, 0, 1e300, "%.1f", 1e300, 100},
        {"huge Integer clamps", 2, 0, 100, 0, 1e12, "%d", 2147483647.0, 100},
        {"huge negative Percent", 1, 0, 100, 0, -1e12, "%d%%", -2147483648.0, 0},
        {"quotient past 64 bits", 0, 0, 1e300, 1e-300, 1e200, "%.1f", 1e200, 0},  // 1e-98 %
        {"widest range", 0, -1.7e308, 1.7e308, 0, 0, "%.1f", 0, 50},
        {"NaN ignored", 0, 0, 100, 0, nan, "%.1f", 50, 50},
        {"infinity ignored", 0, 0, 100, 0, inf, "%.1f", 50, 50},
        {"non-finite bounds ignored", 0, -inf, nan, inf, 25, "%.1f", 25, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* slider = make<Slider>(root(), static_cast<SliderType>(c.type));
        slider->set_min_value(c.min);
        slider->set_max_value(c.max);
        slider->set_step_value(c.step);
        std::vector<double> calls;
        // Attached before set_value, so that a call made by the setter would be caught.
        slider->add_value_changed_callback([&](double v) { calls.push_back(v); });
        slider->set_value(c.set);
        frame();
        const bool integer = std::string(c.format) != "%.1f";
        // The huge rows already hold the int limits in shown, which keeps this cast within range;
        // 33.9 is cut to 33.
        const std::string expected =
            integer ? printed(c.format, static_cast<int>(c.shown)) : printed(c.format, c.shown);
        EXPECT_EQ(slider->value_label->base->inner_rml(), expected);
        EXPECT_TRUE(std::isfinite(slider->get_value()));
        const uiengine::Property* left = own(*slider->circle, P::Left);
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->unit, uiengine::Unit::Percent);
        EXPECT_NEAR(left->as_float(), c.knob, 1e-3f);
        EXPECT_TRUE(calls.empty()) << "set_value called back";
        // The callback refers to this row's calls vector, so the slider has to go before the
        // vector does.
        context.destroy_resource(slider);
    }
}

TEST_F(ValueWidgets, SettingTheSameValueDoesNotRewriteTheText) {
    auto* slider = make<Slider>(root(), SliderType::Double);
    frame();
    // Written behind the slider's back: the marker survives only if setting the current value, 50,
    // leaves the label alone.
    slider->value_label->base->set_inner_rml("marker");
    slider->set_value(50.0);
    frame();
    EXPECT_EQ(slider->value_label->base->inner_rml(), "marker");
    // Whole numbers are accepted as input, but the value is always handed back as a double.
    slider->set_input_value(20u);
    frame();
    EXPECT_EQ(slider->value_label->base->inner_rml(), "20.0");
    EXPECT_DOUBLE_EQ(std::get<double>(slider->get_input_value()), 20.0);
}

TEST_F(ValueWidgets, DraggingToTheTracksEndSnapsAfterClampingAndCallsBack) {
    auto* slider = make<Slider>(root(), SliderType::Double);
    slider->set_width(600, Unit::Px);
    slider->set_min_value(0);
    slider->set_max_value(10);
    // Chosen so that the range's end is no multiple of the step: 10 is 2.5 steps, which rounds to
    // 3 and gives 12. The value may thus pass the maximum, while the knob stays at 100 percent.
    slider->set_step_value(4);
    std::vector<double> calls;
    slider->add_value_changed_callback([&](double v) { calls.push_back(v); });
    frame();
    // Measured after the frame above, since position and width are known only once layout has run.
    const float left = slider->bar_clickable->get_absolute_left();
    const float width = slider->bar_clickable->get_client_width();
    ASSERT_GT(width, 100.0f);
    const int y = static_cast<int>(slider->bar->get_absolute_top() + 1);
    const int x = static_cast<int>(left + width * 0.3f);
    // The whole drag arrives in one frame, in order. 1270 lies past the track's end, so the last
    // move is clamped to 10 before it snaps.
    frame({motion(x, y), mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y), motion(x + 40, y), motion(1270, y),
           mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1270, y)});
    frame();
    EXPECT_DOUBLE_EQ(slider->get_value(), 12.0);
    ASSERT_FALSE(calls.empty());
    EXPECT_DOUBLE_EQ(calls.back(), 12.0);
    EXPECT_EQ(slider->value_label->base->inner_rml(), "12.0");
    EXPECT_FLOAT_EQ(own(*slider->circle, P::Left)->as_float(), 100.0f);
    EXPECT_EQ(focused(), slider->base) << "a press focuses the slider";
    // The first press at 30 % gives 3, snapped to 4; each value calls once.
    EXPECT_EQ(calls.front(), 4.0);
    // Moves that snap to the value already held must make no call, so no two neighbours may be
    // equal.
    for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_NE(calls[i], calls[i - 1]);
}

TEST_F(ValueWidgets, ArrowKeysStepWithinTheRange) {
    struct Case {
        const char* name;
        double step, start;
        SDL_Keycode key;
        double expected;
        bool calls;
    };
    // A call is expected only where the value changes. At the maximum, 100 plus 5 clamps back to
    // 100, so nothing is reported. Each start is a multiple of its step, so setting it does not
    // shift it.
    const Case cases[] = {
        {"step 0 ignores Right", 0, 50, SDLK_RIGHT, 50, false},
        {"step 0 ignores Left", 0, 50, SDLK_LEFT, 50, false},
        {"Right at the maximum", 5, 100, SDLK_RIGHT, 100, false},
        {"Left at the minimum", 5, 0, SDLK_LEFT, 0, false},
        {"Right", 5, 50, SDLK_RIGHT, 55, true},
        {"Left", 5, 50, SDLK_LEFT, 45, true},
        {"Right clamps, then snaps", 40, 80, SDLK_RIGHT, 120, true},  // 120 clamps to 100, snaps to 120
        {"Up does nothing", 5, 50, SDLK_UP, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* slider = make<Slider>(root(), SliderType::Integer);
        slider->set_step_value(c.step);
        // Set before the callback is attached, leaving the key press as the one thing that can be
        // counted.
        slider->set_value(c.start);
        std::vector<double> calls;
        slider->add_value_changed_callback([&](double v) { calls.push_back(v); });
        frame();
        ASSERT_TRUE(slider->focus());
        frame(key_press(c.key));
        EXPECT_DOUBLE_EQ(slider->get_value(), c.expected);
        EXPECT_EQ(calls.size(), c.calls ? 1u : 0u);
        if (c.calls && !calls.empty()) { EXPECT_DOUBLE_EQ(calls[0], c.expected); }
        context.destroy_resource(slider);
    }
}

TEST_F(ValueWidgets, ADisabledKnobStaysGreyThroughUpdatesAndAFocusedOnePulses) {
    auto* slider = make<Slider>(root(), SliderType::Double);
    slider->set_step_value(1);
    std::vector<bool> focus_calls;
    slider->set_focus_callback([&](bool on) { focus_calls.push_back(on); });
    frame();
    ASSERT_TRUE(slider->focus());
    aesk_testing::test_clock_ns() = 375'000'000;
    frame();
    EXPECT_EQ(colour_of(*slider->circle, P::BackgroundColor), (uiengine::Colour{23, 214, 232, 255}));
    EXPECT_EQ(focus_calls, (std::vector<bool>{true}));

    slider->set_enabled(false);
    // Read without a frame in between: disabling has to recolour the knob at once.
    EXPECT_EQ(colour_of(*slider->circle, P::BackgroundColor), (uiengine::Colour{102, 102, 102, 255}));
    for (int i = 0; i < 3; ++i) {
        // The pulse is written by the slider's update, so one is forced in each frame to show that
        // it leaves a disabled knob grey, although the clock stands at a pulsing moment.
        slider->queue_update();
        frame();
        EXPECT_EQ(colour_of(*slider->circle, P::BackgroundColor), (uiengine::Colour{102, 102, 102, 255}));
    }
    frame(key_press(SDLK_RIGHT));
    slider->set_enabled(true);
    // Enabling brings back the resting colour straight away, before any update runs.
    EXPECT_EQ(colour_of(*slider->circle, P::BackgroundColor), (uiengine::Colour{204, 204, 204, 255}));
}

TEST_F(ValueWidgets, AToggleSlidesAt740DpPerSecondAndEndsExactlyAtItsEnd) {
    std::vector<bool> calls;
    auto [toggle, x, y] = clicked_toggle(calls);
    // State and styles change with the click itself; only the knob's travel waits for the clock.
    EXPECT_EQ(calls, (std::vector<bool>{true}));
    EXPECT_TRUE(toggle->is_style_enabled("checked"));
    EXPECT_TRUE(toggle->floater->is_style_enabled("checked"));
    EXPECT_FLOAT_EQ(toggle->knob_left(), 4.0f) << "the knob moved before the clock did";
    step_clock_ms(7);
    frame();
    // 740 dp per second for 7 ms is 5.18, which puts the knob at 9.18.
    EXPECT_FLOAT_EQ(toggle->knob_left(), 4.0f + 740.0f * 0.007f);
    EXPECT_FLOAT_EQ(own(*toggle->floater, P::Left)->as_float(), toggle->knob_left());
    // The way from 4 to 78 is 74 dp and takes 100 ms. With these steps 105 ms have passed, which
    // would reach 81.7 without the stop at the end.
    for (int i = 0; i < 14; ++i) {
        step_clock_ms(7);
        frame();
    }
    // Compared exactly, so the last step must set the end position itself and not a sum of rounded
    // steps.
    EXPECT_EQ(toggle->knob_left(), 78.0f);
    EXPECT_EQ(own(*toggle->floater, P::Left)->as_float(), 78.0f);
    step_clock_ms(7);
    frame();
    EXPECT_EQ(toggle->knob_left(), 78.0f) << "the knob went past its end";
}

TEST_F(ValueWidgets, ASecondClickMidTravelTurnsTheKnobBack) {
    std::vector<bool> calls;
    auto [toggle, x, y] = clicked_toggle(calls);
    step_clock_ms(20);
    frame();
    const float mid = toggle->knob_left();
    // 20 ms at 740 dp per second is 14.8 dp, short of the end, so the second click finds the knob
    // under way.
    EXPECT_NEAR(mid, 4.0f + 14.8f, 1e-4f);
    step_clock_ms(20);
    frame(left_click(x, y));  // 40 ms after the first
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    // The click restarts the steps from its own time: the knob is where
    // the last step left it.
    EXPECT_NEAR(toggle->knob_left(), mid, 1e-4f);
    step_clock_ms(10);
    frame();
    // 10 ms back is 7.4 dp, from 18.8 to 11.4. Counting from the first click instead would move
    // the knob further.
    EXPECT_NEAR(toggle->knob_left(), mid - 7.4f, 1e-3f) << "the knob did not turn back";
    // Far more than the way back needs, to show that the knob stops exactly at 4 on this side too.
    step_clock_ms(200);
    frame();
    EXPECT_EQ(toggle->knob_left(), 4.0f);
}

TEST_F(ValueWidgets, ADisabledToggleIgnoresClicksAndSetCheckedIsSilentAndImmediate) {
    auto* toggle = make<Toggle>(root());
    std::vector<bool> calls;
    toggle->add_checked_callback([&](bool on) { calls.push_back(on); });
    toggle->set_checked(false);
    EXPECT_TRUE(calls.empty());
    toggle->set_checked(true);
    EXPECT_TRUE(calls.empty());
    // Read with no frame and no clock step: the setter puts the knob at its end directly, without
    // the slide a click starts.
    EXPECT_EQ(toggle->knob_left(), 78.0f);
    EXPECT_TRUE(toggle->is_style_enabled("checked"));
    toggle->set_checked(true);
    EXPECT_TRUE(calls.empty());

    toggle->set_enabled(false);
    // The knob is an element of its own, so the disabled style has to be passed on to it as well.
    EXPECT_TRUE(toggle->floater->is_style_enabled("disabled"));
    EXPECT_EQ(colour_of(toggle->checked_disabled_style, P::BorderTopColor), (uiengine::Colour{34, 177, 76, 128}));
    frame();
    const auto [x, y] = centre(*toggle);
    frame(left_click(x, y));
    EXPECT_TRUE(calls.empty());
    // The ignored click must leave the state alone as well as the callback.
    EXPECT_TRUE(toggle->is_checked());
    // The checked and disabled knob is the faded green.
    EXPECT_EQ(toggle->floater->base->property(P::BackgroundColor).as_colour(), (uiengine::Colour{34, 177, 76, 128}));
}

}  // namespace
