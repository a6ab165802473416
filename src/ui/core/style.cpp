/*
 * Turns typed style calls into engine properties. Lengths, keywords and colours go through three
 * private helpers, while texts and numbers are built in place; both routes end in the virtual
 * set_property, so an override sees every single property written. Shorthands such as set_padding
 * call the per-side setters and store nothing themselves. Out-of-range enum values are handled
 * setter by setter: some fall back to a keyword, some leave the property untouched, and set_focus
 * keeps the low byte. Calls need no fixed order, but the last write to a property id wins.
 */
#include "style.h"

#include "element.h"

namespace vantorui {

using uiengine::Property;
using P = uiengine::PropertyId;

namespace {

// Maps a direction to its property id and reports through `valid` whether the number was a known
// direction. The id returned with valid == false is a mere placeholder: a caller that skipped the
// check would overwrite NavUp.
constexpr P nav_property(NavDirection direction, bool& valid) {
    // Set before the switch because each known case returns straight out of it; the line after the
    // switch is reached by unknown values alone.
    valid = true;
    switch (direction) {
        case NavDirection::Up: return P::NavUp;
        case NavDirection::Right: return P::NavRight;
        case NavDirection::Down: return P::NavDown;
        case NavDirection::Left: return P::NavLeft;
    }
    valid = false;
    return P::NavUp;
}

// Keyword numbers for the nav properties, used where a direction holds a keyword instead of a
// target text.
constexpr int nav_none = 0;
constexpr int nav_auto = 1;

}  // namespace

// Translates by name, so the two enums need not share numbers. A value outside the three cases,
// such as 7, falls past the switch and becomes Unknown, and the length is still stored with that
// unit.
uiengine::Unit to_engine_unit(Unit unit) {
    switch (unit) {
        case Unit::Px: return uiengine::Unit::Px;
        case Unit::Dp: return uiengine::Unit::Dp;
        case Unit::Percent: return uiengine::Unit::Percent;
    }
    return uiengine::Unit::Unknown;
}

// The base version just records the value: a second write for the same id replaces the first, so
// height 20 Px followed by 20 Dp leaves one entry, 20 Dp.
void Style::set_property(P id, const Property& property) { property_map_[id] = property; }

// These helpers are not virtual themselves; they call the virtual set_property, which is how an
// override takes effect for the length, keyword and colour setters alike.
void Style::set_length(P id, float value, Unit unit) { set_property(id, Property::length(value, to_engine_unit(unit))); }
void Style::set_keyword(P id, int keyword) { set_property(id, Property::key(keyword)); }
void Style::set_colour(P id, const Color& color) {
    // The channels are handed over by position, in the order r, g, b, a, as raw bytes without
    // scaling or premultiplying.
    set_property(id, Property::colour(uiengine::Colour{color.r, color.g, color.b, color.a}));
}

void Style::set_nav_auto(NavDirection direction) {
    // Needs no initial value, since nav_property writes it on every path before it is read. An
    // unknown direction makes the call a no-op.
    bool valid;
    const P id = nav_property(direction, valid);
    if (valid) set_keyword(id, nav_auto);
}

void Style::set_nav_none(NavDirection direction) {
    bool valid;
    const P id = nav_property(direction, valid);
    if (valid) set_keyword(id, nav_none);
}

// Stores a reference to the target by its id text, not by pointer, so the id is read once, at this
// call; a later change of id would not be followed. A null target is not dereferenced and gives
// the bare text "#", which is stored over any earlier value.
void Style::set_nav(NavDirection direction, Element* target) {
    bool valid;
    const P id = nav_property(direction, valid);
    if (valid) set_property(id, Property::text("#" + (target != nullptr ? target->get_id() : std::string())));
}

// Takes the text as it stands: unlike set_nav it adds no "#", so the caller passes the complete
// value. The view is copied into a string, so its characters need to stay valid just for the call.
void Style::set_nav_manual(NavDirection direction, std::string_view target) {
    bool valid;
    const P id = nav_property(direction, valid);
    if (valid) set_property(id, Property::text(std::string(target)));
}

void Style::set_visibility(Visibility visibility) {
    // Other values are dropped without a fallback, so the property keeps what it had. The cast
    // passes the enumerator's own number as the keyword, which ties Visible = 0 and Hidden = 1 to
    // the engine's numbering.
    if (visibility == Visibility::Visible || visibility == Visibility::Hidden) {
        set_keyword(P::Visibility, static_cast<int>(visibility));
    }
}

void Style::set_position(Position position) {
    // The engine's named keywords are used instead of a cast, so this enum's order does not matter
    // to the result. Any other value matches neither test and changes nothing.
    if (position == Position::Absolute) set_keyword(P::Position, uiengine::keyword::Absolute);
    if (position == Position::Relative) set_keyword(P::Position, uiengine::keyword::Relative);
}

void Style::set_left(float value, Unit unit) { set_length(P::Left, value, unit); }
void Style::set_top(float value, Unit unit) { set_length(P::Top, value, unit); }
void Style::set_right(float value, Unit unit) { set_length(P::Right, value, unit); }
void Style::set_bottom(float value, Unit unit) { set_length(P::Bottom, value, unit); }
void Style::set_width(float value, Unit unit) { set_length(P::Width, value, unit); }
void Style::set_height(float value, Unit unit) { set_length(P::Height, value, unit); }
// Writes the same id as set_width, so the two replace each other: set_width(100, Px) followed by
// this leaves Auto, not a width of 100.
void Style::set_width_auto() { set_keyword(P::Width, uiengine::keyword::Auto); }
void Style::set_height_auto() { set_keyword(P::Height, uiengine::keyword::Auto); }
void Style::set_min_width(float value, Unit unit) { set_length(P::MinWidth, value, unit); }
void Style::set_min_height(float value, Unit unit) { set_length(P::MinHeight, value, unit); }
void Style::set_max_width(float value, Unit unit) { set_length(P::MaxWidth, value, unit); }
void Style::set_max_height(float value, Unit unit) { set_length(P::MaxHeight, value, unit); }

// Expands to four separate writes, so a later set_padding_left overrides one side, while calling
// this after it overwrites that side again.
void Style::set_padding(float value, Unit unit) {
    set_padding_left(value, unit);
    set_padding_top(value, unit);
    set_padding_right(value, unit);
    set_padding_bottom(value, unit);
}
void Style::set_padding_left(float value, Unit unit) { set_length(P::PaddingLeft, value, unit); }
void Style::set_padding_top(float value, Unit unit) { set_length(P::PaddingTop, value, unit); }
void Style::set_padding_right(float value, Unit unit) { set_length(P::PaddingRight, value, unit); }
void Style::set_padding_bottom(float value, Unit unit) { set_length(P::PaddingBottom, value, unit); }

void Style::set_margin(float value, Unit unit) {
    set_margin_left(value, unit);
    set_margin_top(value, unit);
    set_margin_right(value, unit);
    set_margin_bottom(value, unit);
}
void Style::set_margin_left(float value, Unit unit) { set_length(P::MarginLeft, value, unit); }
void Style::set_margin_top(float value, Unit unit) { set_length(P::MarginTop, value, unit); }
void Style::set_margin_right(float value, Unit unit) { set_length(P::MarginRight, value, unit); }
void Style::set_margin_bottom(float value, Unit unit) { set_length(P::MarginBottom, value, unit); }
// Replaces the lengths on all four sides, because the auto keyword goes to the same four ids the
// margin lengths use.
void Style::set_margin_auto() {
    set_margin_left_auto();
    set_margin_top_auto();
    set_margin_right_auto();
    set_margin_bottom_auto();
}
void Style::set_margin_left_auto() { set_keyword(P::MarginLeft, uiengine::keyword::Auto); }
void Style::set_margin_top_auto() { set_keyword(P::MarginTop, uiengine::keyword::Auto); }
void Style::set_margin_right_auto() { set_keyword(P::MarginRight, uiengine::keyword::Auto); }
void Style::set_margin_bottom_auto() { set_keyword(P::MarginBottom, uiengine::keyword::Auto); }

// No border shorthand property is written; the four widths are independent entries, and colours
// are set apart from them by set_border_color.
void Style::set_border_width(float value, Unit unit) {
    set_border_top_width(value, unit);
    set_border_bottom_width(value, unit);
    set_border_left_width(value, unit);
    set_border_right_width(value, unit);
}
void Style::set_border_left_width(float value, Unit unit) { set_length(P::BorderLeftWidth, value, unit); }
void Style::set_border_top_width(float value, Unit unit) { set_length(P::BorderTopWidth, value, unit); }
void Style::set_border_right_width(float value, Unit unit) { set_length(P::BorderRightWidth, value, unit); }
void Style::set_border_bottom_width(float value, Unit unit) { set_length(P::BorderBottomWidth, value, unit); }

// The radius is stored per corner, not per side, so one value becomes four entries that can be
// changed singly afterwards.
void Style::set_border_radius(float value, Unit unit) {
    set_border_top_left_radius(value, unit);
    set_border_top_right_radius(value, unit);
    set_border_bottom_left_radius(value, unit);
    set_border_bottom_right_radius(value, unit);
}
void Style::set_border_top_left_radius(float value, Unit unit) { set_length(P::BorderTopLeftRadius, value, unit); }
void Style::set_border_top_right_radius(float value, Unit unit) { set_length(P::BorderTopRightRadius, value, unit); }
void Style::set_border_bottom_left_radius(float value, Unit unit) {
    set_length(P::BorderBottomLeftRadius, value, unit);
}
void Style::set_border_bottom_right_radius(float value, Unit unit) {
    set_length(P::BorderBottomRightRadius, value, unit);
}

void Style::set_background_color(const Color& color) { set_colour(P::BackgroundColor, color); }
void Style::set_border_color(const Color& color) {
    set_border_top_color(color);
    set_border_bottom_color(color);
    set_border_left_color(color);
    set_border_right_color(color);
}
void Style::set_border_left_color(const Color& color) { set_colour(P::BorderLeftColor, color); }
void Style::set_border_top_color(const Color& color) { set_colour(P::BorderTopColor, color); }
void Style::set_border_right_color(const Color& color) { set_colour(P::BorderRightColor, color); }
void Style::set_border_bottom_color(const Color& color) { set_colour(P::BorderBottomColor, color); }
// Writes the Color property itself; not to be confused with set_colour, the private helper that
// takes any colour property's id.
void Style::set_color(const Color& color) { set_colour(P::Color, color); }

// The empty string is the default cursor; the keyword "none" would hide it.
void Style::set_cursor(Cursor cursor) {
    if (cursor == Cursor::Pointer) set_property(P::Cursor, Property::text("pointer"));
    if (cursor == Cursor::None) set_property(P::Cursor, Property::text(""));
}

// The number is stored as given, with no clamp to the range 0 to 1.
void Style::set_opacity(float opacity) { set_property(P::Opacity, Property::number(opacity)); }

// The cast makes the number unsigned, so a single upper bound covers the whole range check.
// Display::Flex is 5 and passes as keyword 5; a value of 20 lies above TableCell (13) and becomes
// Block, not keyword 0, which is None here.
void Style::set_display(Display display) {
    const auto value = static_cast<std::uint32_t>(display);
    set_keyword(P::Display, value <= static_cast<std::uint32_t>(Display::TableCell) ? static_cast<int>(value)
                                                                                     : uiengine::keyword::Block);
}

// The same bound check as in set_display, but a value above SpaceEvenly (5) becomes 0, the number
// of FlexStart.
void Style::set_justify_content(JustifyContent justify) {
    const auto value = static_cast<std::uint32_t>(justify);
    set_keyword(P::JustifyContent,
                value <= static_cast<std::uint32_t>(JustifyContent::SpaceEvenly) ? static_cast<int>(value) : 0);
}

void Style::set_flex_grow(float grow) { set_property(P::FlexGrow, Property::number(grow)); }
void Style::set_flex_shrink(float shrink) { set_property(P::FlexShrink, Property::number(shrink)); }
void Style::set_flex_basis_auto() { set_keyword(P::FlexBasis, uiengine::keyword::Auto); }
void Style::set_flex_basis(float basis, Unit unit) { set_length(P::FlexBasis, basis, unit); }
// Also resets the basis: after set_flex_basis(50, Px), a call of set_flex(1, 1) leaves the basis
// at Auto. Use the four-argument form to give a basis.
void Style::set_flex(float grow, float shrink) {
    set_flex_grow(grow);
    set_flex_shrink(shrink);
    set_flex_basis_auto();
}
void Style::set_flex(float grow, float shrink, float basis, Unit unit) {
    set_flex_grow(grow);
    set_flex_shrink(shrink);
    set_flex_basis(basis, unit);
}

// Maps case by case to the engine's named keywords, so no number is assumed to match. With no
// default case, an unknown value writes nothing and the earlier direction stays.
void Style::set_flex_direction(FlexDirection direction) {
    switch (direction) {
        case FlexDirection::Row: set_keyword(P::FlexDirection, uiengine::keyword::Row); break;
        case FlexDirection::Column: set_keyword(P::FlexDirection, uiengine::keyword::Column); break;
        case FlexDirection::RowReverse: set_keyword(P::FlexDirection, uiengine::keyword::RowReverse); break;
        case FlexDirection::ColumnReverse: set_keyword(P::FlexDirection, uiengine::keyword::ColumnReverse); break;
    }
}

// Values up to Stretch (4) pass as their own number; larger ones become 0, the number of
// FlexStart.
void Style::set_align_items(AlignItems align) {
    const auto value = static_cast<std::uint32_t>(align);
    set_keyword(P::AlignItems, value <= static_cast<std::uint32_t>(AlignItems::Stretch) ? static_cast<int>(value) : 0);
}

void Style::set_overflow(Overflow overflow) {
    set_overflow_x(overflow);
    set_overflow_y(overflow);
}

namespace {
// Shared by both axes so that they treat a bad value alike: Scroll (3) passes through, while 4 or
// more becomes 0, the number of Visible.
int overflow_keyword(Overflow overflow) {
    const auto value = static_cast<std::uint32_t>(overflow);
    return value <= static_cast<std::uint32_t>(Overflow::Scroll) ? static_cast<int>(value) : 0;
}
}  // namespace

void Style::set_overflow_x(Overflow overflow) { set_keyword(P::OverflowX, overflow_keyword(overflow)); }
void Style::set_overflow_y(Overflow overflow) { set_keyword(P::OverflowY, overflow_keyword(overflow)); }

void Style::set_font_size(float size, Unit unit) { set_length(P::FontSize, size, unit); }
void Style::set_letter_spacing(float spacing, Unit unit) { set_length(P::LetterSpacing, spacing, unit); }
void Style::set_line_height(float height, Unit unit) { set_length(P::LineHeight, height, unit); }

void Style::set_font_style(FontStyle style) {
    if (style == FontStyle::Normal || style == FontStyle::Italic) set_keyword(P::FontStyle, static_cast<int>(style));
}

// The weight itself serves as the keyword number, so 700 is stored as keyword 700. It is not
// checked against a list of weights.
void Style::set_font_weight(std::uint16_t weight) { set_keyword(P::FontWeight, weight); }

void Style::set_text_align(TextAlign align) {
    const auto value = static_cast<std::uint32_t>(align);
    set_keyword(P::TextAlign, value <= static_cast<std::uint32_t>(TextAlign::Justify) ? static_cast<int>(value) : 0);
}

void Style::set_text_transform(TextTransform transform) {
    const auto value = static_cast<std::uint32_t>(transform);
    set_keyword(P::TextTransform,
                value <= static_cast<std::uint32_t>(TextTransform::Lowercase) ? static_cast<int>(value) : 0);
}

void Style::set_gap(float size, Unit unit) {
    set_row_gap(size, unit);
    set_column_gap(size, unit);
}
void Style::set_row_gap(float size, Unit unit) { set_length(P::RowGap, size, unit); }
void Style::set_column_gap(float size, Unit unit) { set_length(P::ColumnGap, size, unit); }

// Values above Clone (4) become 0, the number of None, so an unknown mode turns dragging off.
void Style::set_drag(DragMode drag) {
    const auto value = static_cast<std::uint32_t>(drag);
    set_keyword(P::Drag, value <= static_cast<std::uint32_t>(DragMode::Clone) ? static_cast<int>(value) : 0);
}

// Just Auto gives 1; every other value, None included, gives 0.
void Style::set_tab_index(TabIndex index) { set_keyword(P::TabIndex, index == TabIndex::Auto ? 1 : 0); }
void Style::set_tab_index_auto() { set_tab_index(TabIndex::Auto); }

void Style::set_focus(FocusMode focus) {
    // Looks at the low byte alone: 0x101 gives 1, like Auto, and 0x100 gives 0, like None. The
    // masked byte is not bounded further, so 5 is passed on as 5.
    set_keyword(P::Focus, static_cast<int>(static_cast<std::uint32_t>(focus) & 0xFFu));
}

}  // namespace vantorui
