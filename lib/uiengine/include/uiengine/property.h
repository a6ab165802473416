#pragma once
// Style properties: the ids, units and values the engine keeps, the parsers
// that read values from text, and the table of every property the engine
// knows (its name, whether it inherits, its initial value).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "uiengine/colour.h"

namespace uiengine {

// Bit values are part of the interface: code above stores them as numbers.
enum class Unit : std::uint16_t {
    Unknown = 0,
    Keyword = 1,
    String = 2,
    Number = 4,
    Colour = 8,
    Em = 16,
    Percent = 32,
    Px = 64,
    Dp = 128,
};

// Ids are 8-bit and ordered: a property map iterates in this order.
enum class PropertyId : std::uint8_t {
    Visibility, Position, Left, Top, Right, Bottom,
    Width, Height, MinWidth, MinHeight, MaxWidth, MaxHeight,
    PaddingTop, PaddingRight, PaddingBottom, PaddingLeft,
    MarginTop, MarginRight, MarginBottom, MarginLeft,
    BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth,
    BorderTopLeftRadius, BorderTopRightRadius, BorderBottomRightRadius, BorderBottomLeftRadius,
    BackgroundColor, BorderTopColor, BorderRightColor, BorderBottomColor, BorderLeftColor,
    Color, Opacity, Display, BoxSizing,
    JustifyContent, FlexGrow, FlexShrink, FlexBasis, FlexDirection, AlignItems, RowGap, ColumnGap,
    OverflowX, OverflowY,
    FontFamily, FontSize, FontWeight, FontStyle, LetterSpacing, LineHeight, TextAlign, TextTransform,
    Cursor, Drag, TabIndex, Focus, NavUp, NavRight, NavDown, NavLeft,
    Count,
};
inline constexpr std::size_t property_count = static_cast<std::size_t>(PropertyId::Count);

// Keyword values of the properties whose layout or painting reads them, in
// each property's keyword order.
namespace keyword {
enum Visibility { Visible = 0, Hidden = 1 };
enum Position { Static = 0, Relative = 1, Absolute = 2, Fixed = 3 };
enum Display {
    DisplayNone = 0, Block, Inline, InlineBlock, FlowRoot, Flex, InlineFlex,
    Table, InlineTable, TableRow, TableRowGroup, TableColumn, TableColumnGroup, TableCell,
};
enum BoxSizing { ContentBox = 0, BorderBox = 1 };
enum JustifyContent { FlexStart = 0, FlexEnd, Center, SpaceBetween, SpaceAround, SpaceEvenly };
enum FlexDirection { Row = 0, RowReverse = 1, Column = 2, ColumnReverse = 3 };
enum AlignItems { AlignFlexStart = 0, AlignFlexEnd, AlignCenter, AlignBaseline, AlignStretch };
enum Overflow { OverflowVisible = 0, OverflowHidden, OverflowAuto, OverflowScroll };
enum FontStyle { FontNormal = 0, FontItalic = 1 };
enum TextAlign { Left = 0, Right, CenterText, Justify };
enum TextTransform { TransformNone = 0, Capitalize, Uppercase, Lowercase };
// "auto" of width, height, the offsets, margins and flex-basis; "none" of
// max-width and max-height; "normal" of letter-spacing and line-height.
inline constexpr int Auto = 0;
}  // namespace keyword

struct Property {
    // Lengths and numbers are floats, keywords ints.
    std::variant<float, int, std::string, Colour> value = 0.0f;
    Unit unit = Unit::Unknown;
    // Of the rule that set it; -1 for values set from code.
    int specificity = -1;

    static Property length(float v, Unit u) { return {v, u}; }
    static Property number(float v) { return {v, Unit::Number}; }
    static Property key(int k) { return {k, Unit::Keyword}; }
    static Property text(std::string s) { return {std::move(s), Unit::String}; }
    static Property colour(Colour c) { return {c, Unit::Colour}; }

    float as_float() const;  // numbers and lengths; 0 otherwise
    int as_keyword() const;  // keywords; -1 otherwise
    const std::string& as_string() const;  // strings; "" otherwise
    Colour as_colour() const;  // colours; transparent otherwise

    // Value and unit; the specificity is where it came from, not what it is.
    bool same_value(const Property& other) const { return unit == other.unit && value == other.value; }
};

using PropertyMap = std::map<PropertyId, Property>;

// The arguments a property's definition gives its parser (the keyword list,
// for the keyword parser).
using ParserParameters = std::vector<std::pair<std::string, int>>;

class PropertyParser {
public:
    virtual ~PropertyParser() = default;
    // Fills `out` and returns true when `text` is a value of this kind;
    // returns false and leaves `out` as it was otherwise.
    virtual bool parse_value(Property& out, std::string_view text, const ParserParameters& parameters) const = 0;
};

// Registers `parser` under `name` ("length", "number", "keyword", "color",
// "string"), replacing the one there: every property whose definition names
// the parser uses the new one from then on; the one replaced is returned.
// Registration happens while the program sets the engine up, before any
// context parses anything.
std::unique_ptr<PropertyParser> register_parser(std::string_view name, std::unique_ptr<PropertyParser> parser);
const PropertyParser* find_parser(std::string_view name);

struct PropertyDefinition {
    PropertyId id;
    std::string_view name;
    bool inherited;
    Property initial;
    // Parsers tried in order, with their parameters.
    std::vector<std::pair<std::string_view, ParserParameters>> parsers;
};

const PropertyDefinition& definition(PropertyId id);
// Every property's initial value, by id: what a new element starts from.
const std::array<Property, property_count>& initial_values();
std::optional<PropertyId> find_property(std::string_view name);
std::string_view property_name(PropertyId id);

// Parses one value of one property; nullopt when no parser of its
// definition accepts it.
std::optional<Property> parse_property(PropertyId id, std::string_view text);

// A declaration "name: value": a property or a shorthand (padding, margin,
// border-width, border-color, border-radius, border, overflow, gap, flex,
// background). Appends what it sets to `out`; false for an unknown name or
// a value that does not parse (then nothing is appended).
enum class DeclarationResult { Ok, UnknownProperty, BadValue };
DeclarationResult parse_declaration(std::string_view name, std::string_view value,
                                    std::vector<std::pair<PropertyId, Property>>& out);

}  // namespace uiengine
