// The widgets without values on the headless engine: the theme's colours,
// buttons, clickable areas, labels, scrolling areas and images, driven by
// SDL events as the frame routes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "aesk_testing/ui/widget_fixture.h"
#include "widgets.h"

namespace {

using namespace vantorui;
using aesk_testing::left_click;
using aesk_testing::motion;
using aesk_testing::mouse_button;
using P = uiengine::PropertyId;

// All four channels must agree, so a wrong alpha alone fails a check.
bool same(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// std::to_string prints each channel as a number; a byte-sized channel streamed directly would
// come out as a character.
std::string text_of(const Color& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

// Looks only at what the style itself holds, so an inherited value does not count. Null means the
// property was not set there; checks that dereference the result at once rely on it being present.
const uiengine::Property* own(const Style& style, P id) {
    auto it = style.property_map().find(id);
    return it == style.property_map().end() ? nullptr : &it->second;
}

// An unset colour reads as {0, 0, 0, 0}, the same as one set to transparent black. Checks for
// absence therefore go through own instead.
Color colour_of(const Style& style, P id) {
    const uiengine::Property* p = own(style, id);
    if (p == nullptr) return {0, 0, 0, 0};
    const uiengine::Colour c = p->as_colour();
    return {c.red, c.green, c.blue, c.alpha};
}

using Widgets = aesk_testing::WidgetTest;

TEST_F(Widgets, ThePulseIsATriangleWaveOverItsPeriod) {
    struct Case {
        std::int64_t ms;
        Color expected;
    };
    // The wave starts at the light end, reaches the dark end at 375 ms and is back at 750. At 100
    // ms red is 162 - 139 * 100 / 375 = 124.9, cut to 124. Blue differs between 187 and 562 ms
    // because these lie 188 and 187 ms from the dark end: 239.02 against 238.98. The last row adds
    // a thousand whole periods, which must not shift the phase.
    const Case cases[] = {
        {0, {162, 239, 246, 255}},   {100, {124, 232, 242, 255}}, {187, {92, 226, 239, 255}},
        {375, {23, 214, 232, 255}},  {562, {92, 226, 238, 255}},  {750, {162, 239, 246, 255}},
        {750 * 1000 + 375, {23, 214, 232, 255}},
    };
    for (const Case& c : cases) {
        // Rounding up instead would show in the first row: 1 ms into the wave red is 161.6, which
        // gives 161 and not 162.
        aesk_testing::test_clock_ns() = c.ms * 1'000'000 + 999'999;  // the rest of a millisecond is cut
        const Color got = get_pulse_color(750);
        EXPECT_TRUE(same(got, c.expected)) << c.ms << " ms: " << text_of(got);
    }
}

TEST_F(Widgets, ABlendIsExactAtItsEndsAndTruncatesBetween) {
    // The pairs cover channels that rise, fall, stay equal or differ by a single step. A blend
    // that lost precision near either end would miss one of these by one.
    const Color pairs[][2] = {{{23, 214, 232, 255}, {162, 239, 246, 255}},
                              {{255, 0, 255, 0}, {0, 255, 1, 255}},
                              {{7, 7, 7, 7}, {7, 7, 7, 7}},
                              {{1, 254, 128, 3}, {254, 1, 127, 252}}};
    for (const auto& pair : pairs) {
        EXPECT_TRUE(same(lerp_color(pair[0], pair[1], 0.0f), pair[0]));
        EXPECT_TRUE(same(lerp_color(pair[0], pair[1], 1.0f), pair[1]));
    }
    // 0 + 0.5 * 255 = 127.5, cut to 127; 255 - 127.5 = 127.5 likewise.
    EXPECT_TRUE(same(lerp_color({0, 255, 0, 0}, {255, 0, 0, 0}, 0.5f), {127, 127, 0, 0}));
    // Fractions no blend means stay defined.
    for (float t : {NAN, INFINITY, -INFINITY, 1e30f}) (void)lerp_color({1, 2, 3, 4}, {5, 6, 7, 8}, t);
}

TEST_F(Widgets, OnlyThePrimaryAndSecondaryButtonsHaveBorderAndBackgroundColours) {
    struct Case {
        std::uint32_t style;
        bool schemed;
        Color base;
    };
    // The alpha of 0 in a base colour is only a placeholder, replaced per style state below.
    // Styles 2 to 5 and 77 share one expectation: text colours but no border or background.
    const Case cases[] = {{0, true, {185, 125, 242, 0}}, {1, true, {23, 214, 232, 0}}, {2, false, {}},
                          {3, false, {}},                {4, false, {}},               {5, false, {}},
                          {77, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto* button = make<Button>(root(), "OK", static_cast<ButtonStyle>(c.style));
        // The text colours do not depend on the button style, so they are checked before the
        // schemed and plain cases part. Disabling keeps the red, green and blue of the matching
        // enabled state and lowers alpha from 255 to 128.
        EXPECT_TRUE(same(colour_of(*button, P::Color), {204, 204, 204, 255}));
        EXPECT_TRUE(same(colour_of(button->hover_style, P::Color), {242, 242, 242, 255}));
        EXPECT_TRUE(same(colour_of(button->focus_style, P::Color), {242, 242, 242, 255}));
        EXPECT_TRUE(same(colour_of(button->disabled_style, P::Color), {204, 204, 204, 128}));
        EXPECT_TRUE(same(colour_of(button->hover_disabled_style, P::Color), {242, 242, 242, 128}));
        struct Scheme {
            const Style* style;
            std::uint8_t border, background;
        };
        // Each row gives the border and background alpha of one state, while the hue stays that of
        // the base. Style 0 at rest thus expects a border of (185, 125, 242, 204) and a background
        // of (185, 125, 242, 13).
        const Scheme schemes[] = {{button, 204, 13},
                                  {&button->hover_style, 255, 76},
                                  {&button->focus_style, 255, 76},
                                  {&button->disabled_style, 51, 3},
                                  {&button->hover_disabled_style, 63, 19}};
        for (const Scheme& s : schemes) {
            if (!c.schemed) {
                // Absence is tested on all four border sides, since a single side left coloured
                // would still draw a line.
                for (P id : {P::BackgroundColor, P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor,
                             P::BorderLeftColor}) {
                    EXPECT_EQ(own(*s.style, id), nullptr);
                }
                continue;
            }
            Color border = c.base, background = c.base;
            border.a = s.border;
            background.a = s.background;
            EXPECT_TRUE(same(colour_of(*s.style, P::BorderLeftColor), border)) << text_of(colour_of(*s.style, P::BorderLeftColor));
            EXPECT_TRUE(same(colour_of(*s.style, P::BackgroundColor), background));
        }
        // The scheme table points into the button, so the button can go only once its states have
        // been checked.
        context.destroy_resource(button);
    }
}

TEST_F(Widgets, ADisabledButtonIgnoresClicksAndHoverAndComesBackWithPointerAndFocus) {
    auto* button = make<Button>(root(), "Press", ButtonStyle::Primary);
    int presses = 0;
    button->add_pressed_callback([&] { ++presses; });
    // The button needs a layout before its centre can be taken, so a frame runs first.
    frame();
    const auto [x, y] = centre(*button);
    frame(left_click(x, y));
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(button->is_style_enabled("hover"));
    // Moving the pointer off clears the hover before the button is disabled. The later hover check
    // then tests that a disabled button refuses a new hover, not that an old one is dropped.
    frame({motion(1200, 700)});
    EXPECT_FALSE(button->is_style_enabled("hover"));

    button->set_enabled(false);
    EXPECT_TRUE(button->is_style_enabled("disabled"));
    EXPECT_EQ(own(*button, P::Cursor)->as_string(), "");
    frame(left_click(x, y));
    EXPECT_EQ(presses, 1) << "a disabled button ran its callbacks";
    EXPECT_FALSE(button->is_style_enabled("hover"));
    // Focus is read from the element, not the style, to see the value in effect: 0 while disabled,
    // 1 once enabled again.
    EXPECT_EQ(button->base->property(P::Focus).as_keyword(), 0);

    button->set_enabled(true);
    EXPECT_FALSE(button->is_style_enabled("disabled"));
    EXPECT_EQ(own(*button, P::Cursor)->as_string(), "pointer");
    EXPECT_EQ(button->base->property(P::Focus).as_keyword(), 1);
    // The pointer still rests where the ignored click left it. Moving it away first makes the next
    // click enter the button afresh.
    frame({motion(1200, 700)});
    frame(left_click(x, y));
    // One press before disabling, none during it and one after make 2; the ignored click is not
    // delivered late.
    EXPECT_EQ(presses, 2);
    EXPECT_TRUE(button->focus());
    EXPECT_TRUE(button->is_style_enabled("focus"));
}

TEST_F(Widgets, AButtonDisabledThroughItsParentIgnoresClicks) {
    auto* panel = context.create_element(root());
    auto* button = make<Button>(panel, "Press", ButtonStyle::Secondary);
    int presses = 0;
    button->add_pressed_callback([&] { ++presses; });
    // Only the panel is disabled, never the button itself, so the click has to be refused because
    // of the state of an ancestor.
    panel->set_enabled(false);
    frame();
    const auto [x, y] = centre(*button);
    frame(left_click(x, y));
    EXPECT_EQ(presses, 0);
    panel->set_enabled(true);
    frame(left_click(x, y));
    EXPECT_EQ(presses, 1);
}

TEST_F(Widgets, AClickableTakesOnlyLeftPressesAndNothingWhileDisabled) {
    auto* area = make<Clickable>(root(), true);
    // The area has no content to give it a size, so it is set explicitly; the points used below
    // must fall inside 300 by 200.
    area->set_width(300, Unit::Px);
    area->set_height(200, Unit::Px);
    std::vector<std::pair<float, float>> presses;
    std::vector<DragPhase> drags;
    area->add_pressed_callback([&](float x, float y) { presses.emplace_back(x, y); });
    area->add_dragged_callback([&](float, float, DragPhase phase) { drags.push_back(phase); });
    frame();
    struct Case {
        const char* name;
        Uint8 button;
        bool counts;
    };
    const Case cases[] = {{"left", SDL_BUTTON_LEFT, true}, {"right", SDL_BUTTON_RIGHT, false},
                          {"middle", SDL_BUTTON_MIDDLE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presses.clear();
        // Press and release go into separate frames so that each can be counted alone. The motion
        // comes first to put the pointer over the area before the button goes down.
        frame({motion(50, 60), mouse_button(SDL_MOUSEBUTTONDOWN, c.button, 50, 60)});
        EXPECT_EQ(presses.size(), c.counts ? 1u : 0u);
        // The test for an empty list keeps a failed count from turning into a read past the end of
        // the vector.
        if (c.counts && !presses.empty()) {
            EXPECT_FLOAT_EQ(presses[0].first, 50.0f);
            EXPECT_FLOAT_EQ(presses[0].second, 60.0f);
        }
        presses.clear();
        frame({mouse_button(SDL_MOUSEBUTTONUP, c.button, 50, 60)});
        EXPECT_TRUE(presses.empty()) << "a release counted as a press";
    }
    // Two motions while the button is held turn the press into a drag; a press and release on one
    // spot would not show it.
    frame({motion(20, 20), mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 20), motion(60, 30), motion(90, 40),
           mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 90, 40)});
    EXPECT_FALSE(drags.empty());

    area->set_enabled(false);
    EXPECT_EQ(own(*area, P::Cursor)->as_string(), "");
    // Both records still hold entries from the enabled drag, which would hide whether the disabled
    // area added its own.
    presses.clear();
    drags.clear();
    frame({motion(20, 20), mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 20), motion(60, 30), motion(90, 40),
           mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 90, 40)});
    EXPECT_TRUE(presses.empty());
    EXPECT_TRUE(drags.empty());
    // The last drag ended inside the area, so the pointer leaves in one frame and returns in the
    // next to give hover a fresh chance to start.
    frame({motion(1000, 600)});
    frame({motion(40, 40)});
    EXPECT_FALSE(area->is_style_enabled("hover")) << "a disabled area took the hover";
}

TEST_F(Widgets, APressAndADragMoveReachEveryNestedClickable) {
    auto* outer = make<Clickable>(root(), true);
    outer->set_width(400, Unit::Px);
    outer->set_height(200, Unit::Px);
    auto* inner = make<Clickable>(outer, true);
    inner->set_width(100, Unit::Px);
    inner->set_height(100, Unit::Px);
    int outer_presses = 0, inner_presses = 0, outer_moves = 0, inner_moves = 0;
    outer->add_pressed_callback([&](float, float) { ++outer_presses; });
    inner->add_pressed_callback([&](float, float) { ++inner_presses; });
    // The comparison adds 1 for a Move and 0 for other phases, so the start and end of a drag do
    // not enter the totals.
    outer->add_dragged_callback([&](float, float, DragPhase p) { outer_moves += p == DragPhase::Move; });
    inner->add_dragged_callback([&](float, float, DragPhase p) { inner_moves += p == DragPhase::Move; });
    frame();
    // The whole path from (30, 30) to (70, 50) stays inside the inner 100 by 100 area, and so
    // inside the outer one too.
    frame({motion(30, 30), mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 30), motion(50, 40), motion(70, 50),
           mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 70, 50)});
    EXPECT_EQ(inner_presses, 1);
    EXPECT_EQ(outer_presses, 1);
    // Without this check the equality below would also hold if neither area saw a move. The exact
    // number is left open.
    EXPECT_GT(inner_moves, 0);
    EXPECT_EQ(outer_moves, inner_moves);
}

TEST_F(Widgets, LabelStylesSetTheirTextPropertiesAndUnknownOnesOnlyTheFontStyle) {
    struct Case {
        std::uint32_t style;
        bool colour;
        float size, spacing;
        int weight;
    };
    // Letter spacing is listed per style because it is no fixed share of the size: 2.52 is 0.14 of
    // 18 but 0.07 of 36. The zeros for style 7 are not compared, as that case ends after the
    // absence checks.
    const Case cases[] = {{0, true, 18, 2.52f, 400}, {1, false, 20, 0, 400}, {2, false, 28, 3.08f, 700},
                          {3, false, 36, 2.52f, 700}, {7, false, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto* label = make<Label>(root(), "text", static_cast<LabelStyle>(c.style));
        // An assertion, since the next line dereferences the pointer.
        ASSERT_NE(own(*label, P::FontStyle), nullptr);
        EXPECT_EQ(own(*label, P::FontStyle)->as_keyword(), uiengine::keyword::FontNormal);
        EXPECT_EQ(own(*label, P::Color) != nullptr, c.colour);
        if (c.colour) { EXPECT_TRUE(same(colour_of(*label, P::Color), {185, 125, 242, 255})); }
        if (c.style > 3) {
            for (P id : {P::FontSize, P::LetterSpacing, P::LineHeight, P::FontWeight}) EXPECT_EQ(own(*label, id), nullptr);
            continue;
        }
        EXPECT_FLOAT_EQ(own(*label, P::FontSize)->as_float(), c.size);
        EXPECT_FLOAT_EQ(own(*label, P::LineHeight)->as_float(), c.size);
        EXPECT_FLOAT_EQ(own(*label, P::LetterSpacing)->as_float(), c.spacing);
        EXPECT_EQ(own(*label, P::FontWeight)->as_keyword(), c.weight);
    }
}

TEST_F(Widgets, ALabelInheritsItsParentsColourAndShowsMarkupLiterally) {
    auto* panel = context.create_element(root());
    panel->set_color({10, 20, 30, 255});
    auto* label = make<Label>(panel, "<b>&amp;\nnext", LabelStyle::Normal);
    frame();
    // The element's property gives the value in effect, including one inherited from the panel;
    // own would see only the label's style.
    const uiengine::Colour c = label->base->property(P::Color).as_colour();
    EXPECT_EQ(c, (uiengine::Colour{10, 20, 30, 255}));
    // The ampersand is escaped even where the text already looks like an entity, so &amp; becomes
    // &amp;amp; and shows as typed. The line break is the one character that turns into an
    // element.
    EXPECT_EQ(label->base->inner_rml(), "&lt;b&gt;&amp;amp;<br/>next");
}

TEST_F(Widgets, TextsOfAnyBytesAppearLiterally) {
    std::string every_byte;
    // Zero is left out here and has its own case below.
    for (int c = 1; c < 256; ++c) every_byte += static_cast<char>(c);
    // The explicit length of 11 carries the string past its inner zero byte and takes in the
    // literal's closing one; without it the text would end after "nul".
    const std::string cases[] = {"<script>alert(1)</script>", "&amp; &lt; &#60;", "\"quoted\" 'single'",
                                 "<!-- not a comment -->", "<br/>", std::string("nul\0inside", 11),
                                 "\xFF\xFE broken \xC3", every_byte};
    for (const std::string& text : cases) {
        auto* label = make<Label>(root(), text, LabelStyle::Normal);
        auto* button = make<Button>(root(), text, ButtonStyle::Tertiary);
        frame();
        for (Element* element : {static_cast<Element*>(label), static_cast<Element*>(button)}) {
            // Text without a newline must be a single text node. Each newline adds a break element
            // and another text node, so the string of all bytes, with its one newline, expects 1 +
            // 1 * 2 = 3 children.
            ASSERT_EQ(element->base->child_count(), 1u + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) * 2)
                << "markup in the text made elements: " << element->base->inner_rml();
        }
    }
}

TEST_F(Widgets, AScrollContainerFillsItsParentAndScrollsOnlyAlongItsDirection) {
    struct Case {
        std::uint32_t direction;
        bool x, y;
    };
    // Direction 5 matches neither axis: the container still fills its parent but gets no overflow
    // or maximum size.
    const Case cases[] = {{0, true, false}, {1, false, true}, {5, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        auto* scroll = make<ScrollContainer>(root(), static_cast<ScrollDirection>(c.direction));
        EXPECT_FLOAT_EQ(own(*scroll, P::Width)->as_float(), 100.0f);
        EXPECT_FLOAT_EQ(own(*scroll, P::Height)->as_float(), 100.0f);
        EXPECT_EQ(own(*scroll, P::Width)->unit, uiengine::Unit::Percent);
        EXPECT_EQ(own(*scroll, P::OverflowX) != nullptr, c.x);
        EXPECT_EQ(own(*scroll, P::OverflowY) != nullptr, c.y);
        EXPECT_EQ(own(*scroll, P::MaxWidth) != nullptr, c.x);
        EXPECT_EQ(own(*scroll, P::MaxHeight) != nullptr, c.y);
    }
}

TEST_F(Widgets, AnImageNamesItsTextureAndEveryWidgetItsType) {
    auto* image = make<Image>(root(), "?/mod_api/7");
    // An assertion again, because the attribute is dereferenced on the next line.
    ASSERT_NE(image->base->get_attribute("src"), nullptr);
    EXPECT_EQ(*image->base->get_attribute("src"), "?/mod_api/7");
    EXPECT_EQ(image->base->tag(), "img");
    // rfind with position 0 can match only at the start, which makes it a prefix test. What
    // follows the prefix is left open. The image's prefix differs from its class name, so it is
    // checked apart from the table.
    EXPECT_EQ(image->get_id().rfind("ImageView-", 0), 0u) << image->get_id();
    struct Case {
        Element* element;
        const char* type;
        const char* tag;
    };
    const Case cases[] = {
        {make<Button>(root(), "", ButtonStyle::Primary), "Button", "button"},
        {make<Clickable>(root(), false), "Clickable", "div"},
        {make<Container>(root(), FlexDirection::Row, JustifyContent::Center, 0u), "Container", "div"},
        {make<ScrollContainer>(root(), ScrollDirection::Vertical), "ScrollContainer", "div"},
        {make<Label>(root(), LabelStyle::Small), "Label", "div"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.element->get_type_name(), c.type);
        EXPECT_EQ(c.element->base->tag(), c.tag);
        EXPECT_EQ(c.element->get_id().rfind(std::string(c.type) + "-", 0), 0u);
    }
}

}  // namespace
