#include "uiengine/property.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "text_util.h"

namespace uiengine {

float Property::as_float() const {
    const float* v = std::get_if<float>(&value);
    return v != nullptr ? *v : 0.0f;
}

int Property::as_keyword() const {
    const int* v = std::get_if<int>(&value);
    return v != nullptr ? *v : -1;
}

const std::string& Property::as_string() const {
    static const std::string empty;
    const std::string* v = std::get_if<std::string>(&value);
    return v != nullptr ? *v : empty;
}

Colour Property::as_colour() const {
    const Colour* v = std::get_if<Colour>(&value);
    return v != nullptr ? *v : Colour{0, 0, 0, 0};
}

namespace {

// A finite decimal number filling all of `text`.
std::optional<float> read_number(std::string_view text) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return std::nullopt;
    // Sizes far beyond any screen clamp here, so no later sum overflows.
    constexpr double limit = 1e7;
    return static_cast<float>(v < -limit ? -limit : (v > limit ? limit : v));
}

// Parameters: ("percent", 1) allows %, ("number", 1) allows a bare number,
// ("negative", 0) refuses values below zero.
class LengthParser final : public PropertyParser {
public:
    bool parse_value(Property& out, std::string_view text, const ParserParameters& parameters) const override {
        bool percent = false, number = false, negative = true;
        for (const auto& [name, on] : parameters) {
            if (name == "percent") percent = on != 0;
            if (name == "number") number = on != 0;
            if (name == "negative") negative = on != 0;
        }
        struct Suffix {
            std::string_view text;
            Unit unit;
        };
        static constexpr std::array<Suffix, 4> suffixes = {
            {{"px", Unit::Px}, {"dp", Unit::Dp}, {"em", Unit::Em}, {"%", Unit::Percent}}};
        for (const Suffix& s : suffixes) {
            if (text.size() > s.text.size() && ends_with_nocase(text, s.text)) {
                if (s.unit == Unit::Percent && !percent) return false;
                const auto v = read_number(text.substr(0, text.size() - s.text.size()));
                if (!v || (!negative && *v < 0)) return false;
                out = Property::length(*v, s.unit);
                return true;
            }
        }
        const auto v = read_number(text);
        if (!v || (!negative && *v < 0)) return false;
        if (number) {
            out = Property::number(*v);
            return true;
        }
        // A bare zero is a length in every unit.
        if (*v != 0.0f) return false;
        out = Property::length(0.0f, Unit::Px);
        return true;
    }
};

class NumberParser final : public PropertyParser {
public:
    bool parse_value(Property& out, std::string_view text, const ParserParameters&) const override {
        const auto v = read_number(text);
        if (!v) return false;
        out = Property::number(*v);
        return true;
    }
};

class KeywordParser final : public PropertyParser {
public:
    bool parse_value(Property& out, std::string_view text, const ParserParameters& parameters) const override {
        for (const auto& [name, value] : parameters) {
            if (equals_nocase(text, name)) {
                out = Property::key(value);
                return true;
            }
        }
        return false;
    }
};

class StringParser final : public PropertyParser {
public:
    bool parse_value(Property& out, std::string_view text, const ParserParameters&) const override {
        if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
            text = text.substr(1, text.size() - 2);
        }
        out = Property::text(std::string(text));
        return true;
    }
};

class ColourParser final : public PropertyParser {
public:
    bool parse_value(Property& out, std::string_view text, const ParserParameters&) const override {
        const auto colour = parse_colour(text);
        if (!colour) return false;
        out = Property::colour(*colour);
        return true;
    }
};

struct ParserTable {
    std::unordered_map<std::string, std::unique_ptr<PropertyParser>> parsers;
    ParserTable() {
        parsers["length"] = std::make_unique<LengthParser>();
        parsers["number"] = std::make_unique<NumberParser>();
        parsers["keyword"] = std::make_unique<KeywordParser>();
        parsers["string"] = std::make_unique<StringParser>();
        parsers["color"] = std::make_unique<ColourParser>();
    }
};

ParserTable& parser_table() {
    static ParserTable table;
    return table;
}

using Parsers = std::vector<std::pair<std::string_view, ParserParameters>>;

ParserParameters keywords(std::initializer_list<std::string_view> names) {
    ParserParameters out;
    int i = 0;
    for (std::string_view n : names) out.emplace_back(std::string(n), i++);
    return out;
}

const ParserParameters length_any = {{"percent", 1}};
const ParserParameters length_positive = {{"percent", 1}, {"negative", 0}};

Parsers length_or_auto(const char* auto_word = "auto") {
    return {{"keyword", keywords({auto_word})}, {"length", length_any}};
}

PropertyDefinition def(PropertyId id, std::string_view name, bool inherited, Property initial, Parsers parsers) {
    return PropertyDefinition{id, name, inherited, std::move(initial), std::move(parsers)};
}

std::vector<PropertyDefinition> build_definitions() {
    using P = PropertyId;
    const Property zero = Property::length(0, Unit::Px);
    const Property autok = Property::key(keyword::Auto);
    const Parsers length_parsers = {{"length", length_any}};
    const Parsers positive_parsers = {{"length", length_positive}};
    const Parsers colour_parsers = {{"color", {}}};
    const Parsers nav = {{"keyword", keywords({"none", "auto", "horizontal", "vertical"})}, {"string", {}}};
    std::vector<PropertyDefinition> d;
    d.push_back(def(P::Visibility, "visibility", true, Property::key(0), {{"keyword", keywords({"visible", "hidden"})}}));
    d.push_back(def(P::Position, "position", false, Property::key(0),
                    {{"keyword", keywords({"static", "relative", "absolute", "fixed"})}}));
    d.push_back(def(P::Left, "left", false, autok, length_or_auto()));
    d.push_back(def(P::Top, "top", false, autok, length_or_auto()));
    d.push_back(def(P::Right, "right", false, autok, length_or_auto()));
    d.push_back(def(P::Bottom, "bottom", false, autok, length_or_auto()));
    d.push_back(def(P::Width, "width", false, autok, length_or_auto()));
    d.push_back(def(P::Height, "height", false, autok, length_or_auto()));
    d.push_back(def(P::MinWidth, "min-width", false, zero, positive_parsers));
    d.push_back(def(P::MinHeight, "min-height", false, zero, positive_parsers));
    d.push_back(def(P::MaxWidth, "max-width", false, autok, {{"keyword", keywords({"none"})}, {"length", length_positive}}));
    d.push_back(def(P::MaxHeight, "max-height", false, autok, {{"keyword", keywords({"none"})}, {"length", length_positive}}));
    const std::array<std::pair<P, std::string_view>, 4> padding = {
        {{P::PaddingTop, "padding-top"}, {P::PaddingRight, "padding-right"},
         {P::PaddingBottom, "padding-bottom"}, {P::PaddingLeft, "padding-left"}}};
    for (const auto& [id, name] : padding) d.push_back(def(id, name, false, zero, positive_parsers));
    const std::array<std::pair<P, std::string_view>, 4> margin = {
        {{P::MarginTop, "margin-top"}, {P::MarginRight, "margin-right"},
         {P::MarginBottom, "margin-bottom"}, {P::MarginLeft, "margin-left"}}};
    for (const auto& [id, name] : margin) d.push_back(def(id, name, false, zero, length_or_auto()));
    const std::array<std::pair<P, std::string_view>, 4> border = {
        {{P::BorderTopWidth, "border-top-width"}, {P::BorderRightWidth, "border-right-width"},
         {P::BorderBottomWidth, "border-bottom-width"}, {P::BorderLeftWidth, "border-left-width"}}};
    for (const auto& [id, name] : border) d.push_back(def(id, name, false, zero, {{"length", {{"negative", 0}}}}));
    const std::array<std::pair<P, std::string_view>, 4> radius = {
        {{P::BorderTopLeftRadius, "border-top-left-radius"}, {P::BorderTopRightRadius, "border-top-right-radius"},
         {P::BorderBottomRightRadius, "border-bottom-right-radius"},
         {P::BorderBottomLeftRadius, "border-bottom-left-radius"}}};
    for (const auto& [id, name] : radius) d.push_back(def(id, name, false, zero, positive_parsers));
    const Property transparent = Property::colour({0, 0, 0, 0});
    const Property black = Property::colour({0, 0, 0, 255});
    d.push_back(def(P::BackgroundColor, "background-color", false, transparent, colour_parsers));
    d.push_back(def(P::BorderTopColor, "border-top-color", false, black, colour_parsers));
    d.push_back(def(P::BorderRightColor, "border-right-color", false, black, colour_parsers));
    d.push_back(def(P::BorderBottomColor, "border-bottom-color", false, black, colour_parsers));
    d.push_back(def(P::BorderLeftColor, "border-left-color", false, black, colour_parsers));
    d.push_back(def(P::Color, "color", true, black, colour_parsers));
    d.push_back(def(P::Opacity, "opacity", false, Property::number(1), {{"number", {}}}));
    d.push_back(def(P::Display, "display", false, Property::key(keyword::Inline),
                    {{"keyword", keywords({"none", "block", "inline", "inline-block", "flow-root", "flex",
                                           "inline-flex", "table", "inline-table", "table-row",
                                           "table-row-group", "table-column", "table-column-group",
                                           "table-cell"})}}));
    d.push_back(def(P::BoxSizing, "box-sizing", false, Property::key(0),
                    {{"keyword", keywords({"content-box", "border-box"})}}));
    d.push_back(def(P::JustifyContent, "justify-content", false, Property::key(0),
                    {{"keyword", keywords({"flex-start", "flex-end", "center", "space-between", "space-around",
                                           "space-evenly"})}}));
    d.push_back(def(P::FlexGrow, "flex-grow", false, Property::number(0), {{"number", {}}}));
    d.push_back(def(P::FlexShrink, "flex-shrink", false, Property::number(1), {{"number", {}}}));
    d.push_back(def(P::FlexBasis, "flex-basis", false, autok, length_or_auto()));
    d.push_back(def(P::FlexDirection, "flex-direction", false, Property::key(0),
                    {{"keyword", keywords({"row", "row-reverse", "column", "column-reverse"})}}));
    d.push_back(def(P::AlignItems, "align-items", false, Property::key(keyword::AlignStretch),
                    {{"keyword", keywords({"flex-start", "flex-end", "center", "baseline", "stretch"})}}));
    d.push_back(def(P::RowGap, "row-gap", false, zero, positive_parsers));
    d.push_back(def(P::ColumnGap, "column-gap", false, zero, positive_parsers));
    const Parsers overflow = {{"keyword", keywords({"visible", "hidden", "auto", "scroll"})}};
    d.push_back(def(P::OverflowX, "overflow-x", false, Property::key(0), overflow));
    d.push_back(def(P::OverflowY, "overflow-y", false, Property::key(0), overflow));
    d.push_back(def(P::FontFamily, "font-family", true, Property::text(""), {{"string", {}}}));
    d.push_back(def(P::FontSize, "font-size", true, Property::length(16, Unit::Px), positive_parsers));
    d.push_back(def(P::FontWeight, "font-weight", true, Property::key(400),
                    {{"keyword", {{"normal", 400}, {"bold", 700}, {"400", 400}, {"700", 700}}}}));
    d.push_back(def(P::FontStyle, "font-style", true, Property::key(0), {{"keyword", keywords({"normal", "italic"})}}));
    d.push_back(def(P::LetterSpacing, "letter-spacing", true, Property::key(keyword::Auto),
                    {{"keyword", keywords({"normal"})}, {"length", {}}}));
    d.push_back(def(P::LineHeight, "line-height", true, Property::number(1.2f),
                    {{"keyword", keywords({"normal"})}, {"length", {{"percent", 1}, {"number", 1}, {"negative", 0}}}}));
    d.push_back(def(P::TextAlign, "text-align", true, Property::key(0),
                    {{"keyword", keywords({"left", "right", "center", "justify"})}}));
    d.push_back(def(P::TextTransform, "text-transform", true, Property::key(0),
                    {{"keyword", keywords({"none", "capitalize", "uppercase", "lowercase"})}}));
    d.push_back(def(P::Cursor, "cursor", true, Property::text(""), {{"string", {}}}));
    d.push_back(def(P::Drag, "drag", false, Property::key(0),
                    {{"keyword", keywords({"none", "drag", "drag-drop", "block", "clone"})}}));
    d.push_back(def(P::TabIndex, "tab-index", false, Property::key(0), {{"keyword", keywords({"none", "auto"})}}));
    d.push_back(def(P::Focus, "focus", false, Property::key(1), {{"keyword", keywords({"none", "auto"})}}));
    d.push_back(def(P::NavUp, "nav-up", false, Property::key(0), nav));
    d.push_back(def(P::NavRight, "nav-right", false, Property::key(0), nav));
    d.push_back(def(P::NavDown, "nav-down", false, Property::key(0), nav));
    d.push_back(def(P::NavLeft, "nav-left", false, Property::key(0), nav));
    return d;
}

const std::vector<PropertyDefinition>& definitions() {
    static const std::vector<PropertyDefinition> table = [] {
        auto d = build_definitions();
        // The table is indexed by id.
        for (std::size_t i = 0; i < d.size(); ++i) {
            if (static_cast<std::size_t>(d[i].id) != i) std::abort();
        }
        if (d.size() != property_count) std::abort();
        return d;
    }();
    return table;
}

std::vector<std::string_view> split_space(std::string_view value) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i]))) ++i;
        if (i >= value.size()) break;
        std::size_t start = i;
        int depth = 0;
        while (i < value.size() && (depth > 0 || !std::isspace(static_cast<unsigned char>(value[i])))) {
            if (value[i] == '(') ++depth;
            if (value[i] == ')') --depth;
            ++i;
        }
        parts.push_back(value.substr(start, i - start));
    }
    return parts;
}

}  // namespace

std::unique_ptr<PropertyParser> register_parser(std::string_view name, std::unique_ptr<PropertyParser> parser) {
    return std::exchange(parser_table().parsers[std::string(name)], std::move(parser));
}

const PropertyParser* find_parser(std::string_view name) {
    auto& parsers = parser_table().parsers;
    const auto it = parsers.find(std::string(name));
    return it == parsers.end() ? nullptr : it->second.get();
}

const std::array<Property, property_count>& initial_values() {
    static const std::array<Property, property_count> values = [] {
        std::array<Property, property_count> out;
        for (std::size_t i = 0; i < property_count; ++i) out[i] = definitions()[i].initial;
        return out;
    }();
    return values;
}

const PropertyDefinition& definition(PropertyId id) { return definitions()[static_cast<std::size_t>(id)]; }

std::optional<PropertyId> find_property(std::string_view name) {
    for (const PropertyDefinition& d : definitions()) {
        if (equals_nocase(d.name, name)) return d.id;
    }
    return std::nullopt;
}

std::string_view property_name(PropertyId id) { return definition(id).name; }

std::optional<Property> parse_property(PropertyId id, std::string_view text) {
    text = trim(text);
    for (const auto& [parser_name, parameters] : definition(id).parsers) {
        const PropertyParser* parser = find_parser(parser_name);
        Property out;
        if (parser != nullptr && parser->parse_value(out, text, parameters)) return out;
    }
    return std::nullopt;
}

DeclarationResult parse_declaration(std::string_view name, std::string_view value,
                                    std::vector<std::pair<PropertyId, Property>>& out) {
    using P = PropertyId;
    name = trim(name);
    value = trim(value);
    std::vector<std::pair<PropertyId, Property>> parsed;
    auto put = [&](PropertyId id, std::string_view text) {
        auto p = parse_property(id, text);
        if (!p) return false;
        parsed.emplace_back(id, std::move(*p));
        return true;
    };
    // top right bottom left, CSS's one-to-four value boxes.
    auto box = [&](std::array<PropertyId, 4> ids) {
        const auto parts = split_space(value);
        if (parts.empty() || parts.size() > 4) return false;
        const std::array<std::size_t, 4> pick = parts.size() == 1   ? std::array<std::size_t, 4>{0, 0, 0, 0}
                                                : parts.size() == 2 ? std::array<std::size_t, 4>{0, 1, 0, 1}
                                                : parts.size() == 3 ? std::array<std::size_t, 4>{0, 1, 2, 1}
                                                                    : std::array<std::size_t, 4>{0, 1, 2, 3};
        for (std::size_t i = 0; i < 4; ++i) {
            if (!put(ids[i], parts[pick[i]])) return false;
        }
        return true;
    };
    bool ok = false;
    bool known = true;
    if (equals_nocase(name, "padding")) {
        ok = box({P::PaddingTop, P::PaddingRight, P::PaddingBottom, P::PaddingLeft});
    } else if (equals_nocase(name, "margin")) {
        ok = box({P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft});
    } else if (equals_nocase(name, "border-width")) {
        ok = box({P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth});
    } else if (equals_nocase(name, "border-color")) {
        ok = box({P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor});
    } else if (equals_nocase(name, "border-radius")) {
        ok = box({P::BorderTopLeftRadius, P::BorderTopRightRadius, P::BorderBottomRightRadius,
                  P::BorderBottomLeftRadius});
    } else if (equals_nocase(name, "border") || equals_nocase(name, "border-top") ||
               equals_nocase(name, "border-right") || equals_nocase(name, "border-bottom") ||
               equals_nocase(name, "border-left")) {
        // A width and a colour in either order; "solid" is the only style.
        std::vector<std::pair<P, P>> sides = {{P::BorderTopWidth, P::BorderTopColor},
                                              {P::BorderRightWidth, P::BorderRightColor},
                                              {P::BorderBottomWidth, P::BorderBottomColor},
                                              {P::BorderLeftWidth, P::BorderLeftColor}};
        if (name.size() > 6) {
            const std::string_view side = name.substr(7);
            const std::size_t index = equals_nocase(side, "top") ? 0 : equals_nocase(side, "right") ? 1
                                      : equals_nocase(side, "bottom")                              ? 2
                                                                                                   : 3;
            sides = {sides[index]};
        }
        ok = true;
        for (std::string_view part : split_space(value)) {
            if (equals_nocase(part, "solid")) continue;
            bool matched = false;
            for (const auto& [width, colour] : sides) {
                if (put(width, part) || put(colour, part)) matched = true;
            }
            if (!matched) ok = false;
        }
    } else if (equals_nocase(name, "overflow")) {
        const auto parts = split_space(value);
        ok = (parts.size() == 1 || parts.size() == 2) && put(P::OverflowX, parts[0]) && put(P::OverflowY, parts.back());
    } else if (equals_nocase(name, "gap")) {
        const auto parts = split_space(value);
        ok = (parts.size() == 1 || parts.size() == 2) && put(P::RowGap, parts[0]) && put(P::ColumnGap, parts.back());
    } else if (equals_nocase(name, "background")) {
        ok = put(P::BackgroundColor, value);
    } else if (equals_nocase(name, "flex")) {
        const auto parts = split_space(value);
        if (parts.size() == 1 && equals_nocase(parts[0], "none")) {
            ok = put(P::FlexGrow, "0") && put(P::FlexShrink, "0") && put(P::FlexBasis, "auto");
        } else if (parts.size() == 1 && equals_nocase(parts[0], "auto")) {
            ok = put(P::FlexGrow, "1") && put(P::FlexShrink, "1") && put(P::FlexBasis, "auto");
        } else if (parts.size() == 1 && read_number(parts[0])) {
            ok = put(P::FlexGrow, parts[0]) && put(P::FlexShrink, "1") && put(P::FlexBasis, "0px");
        } else if (parts.size() == 2) {
            ok = put(P::FlexGrow, parts[0]) &&
                 (read_number(parts[1]) ? put(P::FlexShrink, parts[1]) && put(P::FlexBasis, "0px")
                                        : put(P::FlexShrink, "1") && put(P::FlexBasis, parts[1]));
        } else if (parts.size() == 3) {
            ok = put(P::FlexGrow, parts[0]) && put(P::FlexShrink, parts[1]) && put(P::FlexBasis, parts[2]);
        }
    } else if (const auto id = find_property(name)) {
        ok = put(*id, value);
    } else {
        known = false;
    }
    if (!known) return DeclarationResult::UnknownProperty;
    if (!ok) return DeclarationResult::BadValue;
    out.insert(out.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
    return DeclarationResult::Ok;
}

}  // namespace uiengine
