/*
 * Declares the style vocabulary: enums whose numbers matter, and a class that collects engine
 * properties under their ids. Most enums are cast directly to engine keywords in style.cpp, so
 * their order is part of the contract with the engine. The named setters are plain members that
 * funnel into the virtual set_property; subclasses change what a write does by overriding that one
 * method and, where needed, the navigation setters. The collected map can then be read through
 * property_map().
 */
#pragma once
// A set of style property values keyed by the engine's property id, with
// one setter per property the UI and the mods use. Every setter builds one
// engine property and hands it to `set_property`: a plain style keeps it,
// an element (element.h) also sets it on its engine element at once.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui_ids.h"
#include "uiengine/property.h"

namespace vantorui {

// A forward declaration is enough, as the header uses nothing but a pointer; style.cpp includes
// element.h because it reads the target's id.
class Element;

// The fixed underlying type makes any 32-bit number a legal value of these enums, listed or not,
// which is why the functions taking them must have an answer for unlisted numbers.
enum class Unit : std::uint32_t { Px = 0, Dp = 1, Percent = 2 };
enum class NavDirection : std::uint32_t { Up = 0, Right = 1, Down = 2, Left = 3 };

// Eight bits per channel. A colour given without alpha, such as {255, 0, 0}, is fully opaque,
// since a starts at 255.
struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
};

enum class Visibility : std::uint32_t { Visible, Hidden };
enum class Position : std::uint32_t { Absolute, Relative };
// Numbered 0 (None) to 13 (TableCell) and passed to the engine as those numbers, so inserting or
// reordering entries changes what is displayed. TableCell is the bound of the range check: an
// entry added after it would turn into Block until the check in set_display is moved as well.
enum class Display : std::uint32_t {
    None, Block, Inline, InlineBlock, FlowRoot, Flex, InlineFlex,
    Table, InlineTable, TableRow, TableRowGroup, TableColumn, TableColumnGroup, TableCell,
};
// Cast to a keyword like Display, with SpaceEvenly as the upper bound in the setter.
enum class JustifyContent : std::uint32_t { FlexStart, FlexEnd, Center, SpaceBetween, SpaceAround, SpaceEvenly };
// Translated by name in set_flex_direction, so unlike its neighbours its order is not tied to the
// engine's keywords.
enum class FlexDirection : std::uint32_t { Row, Column, RowReverse, ColumnReverse };
enum class AlignItems : std::uint32_t { FlexStart, FlexEnd, Center, Baseline, Stretch };
enum class Overflow : std::uint32_t { Visible, Hidden, Auto, Scroll };
enum class FontStyle : std::uint32_t { Normal, Italic };
enum class TextAlign : std::uint32_t { Left, Right, Center, Justify };
enum class TextTransform : std::uint32_t { None, Capitalize, Uppercase, Lowercase };
enum class DragMode : std::uint32_t { None, Drag, DragDrop, Block, Clone };
enum class TabIndex : std::uint32_t { None, Auto };
enum class FocusMode : std::uint32_t { None, Auto };
// Translated to cursor texts in set_cursor, not to keyword numbers.
enum class Cursor : std::uint32_t { None, Pointer };

// The engine unit of a `Unit`; any other value is the engine's unknown unit.
uiengine::Unit to_engine_unit(Unit unit);

// Meant to be derived from: the destructor is virtual, so an object may be deleted through a Style
// pointer.
class Style {
public:
    Style() = default;
    virtual ~Style() = default;
    // Deleting the copy operations also leaves the class without moves, so a style stays one
    // object and is passed around by pointer or reference.
    Style(const Style&) = delete;
    Style& operator=(const Style&) = delete;

    // The single point that the property setters write through; an override must still call this
    // version if property_map() is to show the value.
    virtual void set_property(uiengine::PropertyId id, const uiengine::Property& property);
    // Virtual on their own, beside set_property, so a subclass can replace a navigation call
    // before it has been reduced to a property.
    virtual void set_nav_auto(NavDirection direction);
    virtual void set_nav_none(NavDirection direction);
    // "#" + the target's id text.
    virtual void set_nav(NavDirection direction, Element* target);
    virtual void set_nav_manual(NavDirection direction, std::string_view target);
    // Lets code holding a Style pointer tell a plain style from an element without a dynamic_cast.
    virtual bool is_element() const { return false; }

    // A read-only reference to the live map, not a copy: later writes show through it, and it must
    // not outlive the style.
    const uiengine::PropertyMap& property_map() const { return property_map_; }
    // Starts as none and is not set by this class; the id comes from outside.
    ResourceId resource_id = ResourceId::none();

    void set_visibility(Visibility visibility);
    void set_position(Position position);
    void set_left(float value, Unit unit);
    void set_top(float value, Unit unit);
    void set_right(float value, Unit unit);
    void set_bottom(float value, Unit unit);
    void set_width(float value, Unit unit);
    void set_height(float value, Unit unit);
    void set_width_auto();
    void set_height_auto();
    void set_min_width(float value, Unit unit);
    void set_min_height(float value, Unit unit);
    void set_max_width(float value, Unit unit);
    void set_max_height(float value, Unit unit);
    void set_padding(float value, Unit unit);
    void set_padding_left(float value, Unit unit);
    void set_padding_top(float value, Unit unit);
    void set_padding_right(float value, Unit unit);
    void set_padding_bottom(float value, Unit unit);
    void set_margin(float value, Unit unit);
    void set_margin_left(float value, Unit unit);
    void set_margin_top(float value, Unit unit);
    void set_margin_right(float value, Unit unit);
    void set_margin_bottom(float value, Unit unit);
    void set_margin_auto();
    void set_margin_left_auto();
    void set_margin_top_auto();
    void set_margin_right_auto();
    void set_margin_bottom_auto();
    void set_border_width(float value, Unit unit);
    void set_border_left_width(float value, Unit unit);
    void set_border_top_width(float value, Unit unit);
    void set_border_right_width(float value, Unit unit);
    void set_border_bottom_width(float value, Unit unit);
    void set_border_radius(float value, Unit unit);
    void set_border_top_left_radius(float value, Unit unit);
    void set_border_top_right_radius(float value, Unit unit);
    void set_border_bottom_left_radius(float value, Unit unit);
    void set_border_bottom_right_radius(float value, Unit unit);
    void set_background_color(const Color& color);
    void set_border_color(const Color& color);
    void set_border_left_color(const Color& color);
    void set_border_top_color(const Color& color);
    void set_border_right_color(const Color& color);
    void set_border_bottom_color(const Color& color);
    void set_color(const Color& color);
    void set_cursor(Cursor cursor);
    void set_opacity(float opacity);
    void set_display(Display display);
    void set_justify_content(JustifyContent justify);
    void set_flex_grow(float grow);
    void set_flex_shrink(float shrink);
    void set_flex_basis_auto();
    void set_flex_basis(float basis, Unit unit);
    void set_flex(float grow, float shrink);
    void set_flex(float grow, float shrink, float basis, Unit unit);
    void set_flex_direction(FlexDirection direction);
    void set_align_items(AlignItems align);
    void set_overflow(Overflow overflow);
    void set_overflow_x(Overflow overflow);
    void set_overflow_y(Overflow overflow);
    void set_font_size(float size, Unit unit);
    void set_letter_spacing(float spacing, Unit unit);
    void set_line_height(float height, Unit unit);
    void set_font_style(FontStyle style);
    void set_font_weight(std::uint16_t weight);
    void set_text_align(TextAlign align);
    void set_text_transform(TextTransform transform);
    void set_gap(float size, Unit unit);
    void set_row_gap(float size, Unit unit);
    void set_column_gap(float size, Unit unit);
    void set_drag(DragMode drag);
    void set_tab_index(TabIndex index);
    void set_tab_index_auto();
    void set_focus(FocusMode focus);

private:
    // Private and not virtual: subclasses intercept the finished property in set_property, not the
    // parts it was built from.
    void set_length(uiengine::PropertyId id, float value, Unit unit);
    void set_keyword(uiengine::PropertyId id, int keyword);
    void set_colour(uiengine::PropertyId id, const Color& color);

    uiengine::PropertyMap property_map_;
};

}  // namespace vantorui
