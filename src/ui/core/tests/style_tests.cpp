// Style setters: which property each sets, the keyword it stores for each
// argument and the unit of each length.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "style.h"

namespace {

using vantorui::Style;
using uiengine::Property;
using P = uiengine::PropertyId;
using U = uiengine::Unit;

struct Entry {
    P id;
    Property value;
};

struct Case {
    const char* name;
    std::function<void(Style&)> set;
    std::vector<Entry> expected;  // the whole map afterwards, ascending ids
};

Property keyword(int k) { return Property::key(k); }
Property length(float v, U u) { return Property::length(v, u); }

void expect_map(const Style& style, const std::vector<Entry>& expected) {
    ASSERT_EQ(style.property_map().size(), expected.size());
    auto it = style.property_map().begin();
    for (const Entry& e : expected) {
        EXPECT_EQ(static_cast<int>(it->first), static_cast<int>(e.id)) << uiengine::property_name(e.id);
        EXPECT_TRUE(it->second.same_value(e.value)) << uiengine::property_name(e.id);
        EXPECT_EQ(it->second.specificity, -1);
        ++it;
    }
}

template <std::size_t N>
void run(const Case (&cases)[N]) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Style style;
        c.set(style);
        expect_map(style, c.expected);
    }
}

template <typename E>
E as(std::uint32_t v) {
    return static_cast<E>(v);
}

TEST(Style, EachSetterStoresItsKeywordOrNothing) {
    using namespace vantorui;
    const Case cases[] = {
        {"flex direction column stores keyword 2", [](Style& s) { s.set_flex_direction(FlexDirection::Column); },
         {{P::FlexDirection, keyword(2)}}},
        {"flex direction row-reverse stores 1", [](Style& s) { s.set_flex_direction(FlexDirection::RowReverse); },
         {{P::FlexDirection, keyword(1)}}},
        {"flex direction 4 changes nothing", [](Style& s) { s.set_flex_direction(as<FlexDirection>(4)); }, {}},
        {"display 20 gives block", [](Style& s) { s.set_display(as<Display>(20)); }, {{P::Display, keyword(1)}}},
        {"display table-cell", [](Style& s) { s.set_display(Display::TableCell); }, {{P::Display, keyword(13)}}},
        {"justify 9 gives flex-start", [](Style& s) { s.set_justify_content(as<JustifyContent>(9)); },
         {{P::JustifyContent, keyword(0)}}},
        {"justify space-evenly", [](Style& s) { s.set_justify_content(JustifyContent::SpaceEvenly); },
         {{P::JustifyContent, keyword(5)}}},
        {"position absolute stores 2", [](Style& s) { s.set_position(Position::Absolute); },
         {{P::Position, keyword(2)}}},
        {"position relative stores 1", [](Style& s) { s.set_position(Position::Relative); },
         {{P::Position, keyword(1)}}},
        {"position 5 changes nothing", [](Style& s) { s.set_position(as<Position>(5)); }, {}},
        {"visibility 2 changes nothing", [](Style& s) { s.set_visibility(as<Visibility>(2)); }, {}},
        {"visibility hidden", [](Style& s) { s.set_visibility(Visibility::Hidden); }, {{P::Visibility, keyword(1)}}},
        {"font style 2 changes nothing", [](Style& s) { s.set_font_style(as<FontStyle>(2)); }, {}},
        {"font style italic", [](Style& s) { s.set_font_style(FontStyle::Italic); }, {{P::FontStyle, keyword(1)}}},
        {"cursor 7 changes nothing", [](Style& s) { s.set_cursor(as<Cursor>(7)); }, {}},
        {"cursor none stores the empty string", [](Style& s) { s.set_cursor(Cursor::None); },
         {{P::Cursor, Property::text("")}}},
        {"cursor pointer", [](Style& s) { s.set_cursor(Cursor::Pointer); }, {{P::Cursor, Property::text("pointer")}}},
        {"tab index 5 gives none", [](Style& s) { s.set_tab_index(as<TabIndex>(5)); }, {{P::TabIndex, keyword(0)}}},
        {"tab index auto", [](Style& s) { s.set_tab_index_auto(); }, {{P::TabIndex, keyword(1)}}},
        {"focus 257 gives 1", [](Style& s) { s.set_focus(as<FocusMode>(257)); }, {{P::Focus, keyword(1)}}},
        {"align items 7 gives flex-start", [](Style& s) { s.set_align_items(as<AlignItems>(7)); },
         {{P::AlignItems, keyword(0)}}},
        {"overflow 9 gives visible on both axes", [](Style& s) { s.set_overflow(as<Overflow>(9)); },
         {{P::OverflowX, keyword(0)}, {P::OverflowY, keyword(0)}}},
        {"overflow scroll", [](Style& s) { s.set_overflow_y(Overflow::Scroll); }, {{P::OverflowY, keyword(3)}}},
        {"text align 4 gives left", [](Style& s) { s.set_text_align(as<TextAlign>(4)); },
         {{P::TextAlign, keyword(0)}}},
        {"text transform 4 gives none", [](Style& s) { s.set_text_transform(as<TextTransform>(4)); },
         {{P::TextTransform, keyword(0)}}},
        {"drag clone", [](Style& s) { s.set_drag(DragMode::Clone); }, {{P::Drag, keyword(4)}}},
        {"drag 5 gives none", [](Style& s) { s.set_drag(as<DragMode>(5)); }, {{P::Drag, keyword(0)}}},
        {"font weight is stored as its number", [](Style& s) { s.set_font_weight(700); },
         {{P::FontWeight, keyword(700)}}},
        {"width auto", [](Style& s) { s.set_width_auto(); }, {{P::Width, keyword(0)}}},
    };
    run(cases);
}

TEST(Style, LengthsCarryTheEngineUnitAndGroupSettersFillEverySide) {
    using namespace vantorui;
    const Case cases[] = {
        {"px", [](Style& s) { s.set_width(10, Unit::Px); }, {{P::Width, length(10, U::Px)}}},
        {"dp", [](Style& s) { s.set_width(10, Unit::Dp); }, {{P::Width, length(10, U::Dp)}}},
        {"percent", [](Style& s) { s.set_width(10, Unit::Percent); }, {{P::Width, length(10, U::Percent)}}},
        {"unit 3 stores unit 0", [](Style& s) { s.set_width(10, as<Unit>(3)); }, {{P::Width, length(10, U::Unknown)}}},
        {"padding sets four entries",
         [](Style& s) { s.set_padding(4, Unit::Dp); },
         {{P::PaddingTop, length(4, U::Dp)},
          {P::PaddingRight, length(4, U::Dp)},
          {P::PaddingBottom, length(4, U::Dp)},
          {P::PaddingLeft, length(4, U::Dp)}}},
        {"border colour sets four entries",
         [](Style& s) { s.set_border_color({1, 2, 3, 4}); },
         {{P::BorderTopColor, Property::colour({1, 2, 3, 4})},
          {P::BorderRightColor, Property::colour({1, 2, 3, 4})},
          {P::BorderBottomColor, Property::colour({1, 2, 3, 4})},
          {P::BorderLeftColor, Property::colour({1, 2, 3, 4})}}},
        {"gap sets two", [](Style& s) { s.set_gap(3, Unit::Px); },
         {{P::RowGap, length(3, U::Px)}, {P::ColumnGap, length(3, U::Px)}}},
        {"margin auto", [](Style& s) { s.set_margin_auto(); },
         {{P::MarginTop, keyword(0)}, {P::MarginRight, keyword(0)}, {P::MarginBottom, keyword(0)},
          {P::MarginLeft, keyword(0)}}},
        {"flex with two numbers has an auto basis", [](Style& s) { s.set_flex(1, 0); },
         {{P::FlexGrow, Property::number(1)}, {P::FlexShrink, Property::number(0)}, {P::FlexBasis, keyword(0)}}},
        {"flex with a basis", [](Style& s) { s.set_flex(2, 1, 50, Unit::Percent); },
         {{P::FlexGrow, Property::number(2)},
          {P::FlexShrink, Property::number(1)},
          {P::FlexBasis, length(50, U::Percent)}}},
        {"a later value replaces the earlier",
         [](Style& s) {
             s.set_height(1, Unit::Px);
             s.set_height(2, Unit::Dp);
         },
         {{P::Height, length(2, U::Dp)}}},
        {"opacity is a number", [](Style& s) { s.set_opacity(0.5f); }, {{P::Opacity, Property::number(0.5f)}}},
        {"colour", [](Style& s) { s.set_color({255, 0, 0, 128}); }, {{P::Color, Property::colour({255, 0, 0, 128})}}},
    };
    run(cases);
}

TEST(Style, NavigationSettersPickThePropertyByDirection) {
    using namespace vantorui;
    const Case cases[] = {
        {"auto up", [](Style& s) { s.set_nav_auto(NavDirection::Up); }, {{P::NavUp, keyword(1)}}},
        {"none left", [](Style& s) { s.set_nav_none(NavDirection::Left); }, {{P::NavLeft, keyword(0)}}},
        {"manual right", [](Style& s) { s.set_nav_manual(NavDirection::Right, "#a"); },
         {{P::NavRight, Property::text("#a")}}},
        {"to no element stores #", [](Style& s) { s.set_nav(NavDirection::Down, nullptr); },
         {{P::NavDown, Property::text("#")}}},
        {"direction 4 changes nothing", [](Style& s) { s.set_nav_auto(as<NavDirection>(4)); }, {}},
        {"direction 4 manual changes nothing", [](Style& s) { s.set_nav_manual(as<NavDirection>(4), "#x"); }, {}},
    };
    run(cases);
}

TEST(Style, AStyleIsNoElementAndStartsWithoutResourceId) {
    Style style;
    EXPECT_FALSE(style.is_element());
    EXPECT_TRUE(style.resource_id.is_none());
    EXPECT_TRUE(style.property_map().empty());
}

}  // namespace
