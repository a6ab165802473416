/*
 * Reads a colour from style text into 8-bit channels. parse_colour picks the form from the first
 * characters: '#' goes to parse_hex, "rgb" to parse_rgb, and anything else is looked up in the
 * name table. Numbers inside rgb() and rgba() are read as double and narrowed only in
 * clamp_channel, so large values saturate. Text of no known form gives nullopt, and no state is
 * kept between calls.
 */
#include "uiengine/colour.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "text_util.h"

namespace uiengine {
namespace {

// Names are stored in lower case, because parse_colour lowers its input before comparing.
struct Keyword {
    std::string_view name;
    Colour colour;
};

// The CSS values of the same names.
constexpr std::array<Keyword, 20> keywords = {{
    {"black", {0, 0, 0, 255}},
    {"silver", {192, 192, 192, 255}},
    {"gray", {128, 128, 128, 255}},
    {"grey", {128, 128, 128, 255}},
    {"white", {255, 255, 255, 255}},
    {"maroon", {128, 0, 0, 255}},
    {"red", {255, 0, 0, 255}},
    {"orange", {255, 165, 0, 255}},
    {"purple", {128, 0, 128, 255}},
    {"fuchsia", {255, 0, 255, 255}},
    {"green", {0, 128, 0, 255}},
    {"lime", {0, 255, 0, 255}},
    {"olive", {128, 128, 0, 255}},
    {"yellow", {255, 255, 0, 255}},
    {"navy", {0, 0, 128, 255}},
    {"blue", {0, 0, 255, 255}},
    {"teal", {0, 128, 128, 255}},
    {"aqua", {0, 255, 255, 255}},
    {"transparent", {0, 0, 0, 0}},
    {"whitesmoke", {245, 245, 245, 255}},
}};

// Returns -1 for a character that is no hex digit, which parse_hex takes as a reason to refuse the
// whole text.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Colour> parse_hex(std::string_view text) {
    const std::size_t length = text.size();
    // Lengths include the '#': 4 and 5 are one digit per channel without and with alpha, 7 and 9
    // are two digits per channel.
    if (length != 4 && length != 5 && length != 7 && length != 9) {
        return std::nullopt;
    }
    // Alpha starts opaque and stays so when the text gives only three channels.
    std::array<int, 4> channels = {0, 0, 0, 255};
    const bool short_form = length <= 5;
    const std::size_t count = (short_form ? length - 1 : (length - 1) / 2);
    for (std::size_t i = 0; i < count; ++i) {
        if (short_form) {
            const int d = hex_digit(text[1 + i]);
            if (d < 0) return std::nullopt;
            // Multiplying by 17 repeats the digit, as CSS does: "#f80" gives 255, 136, 0, the same
            // as "#ff8800".
            channels[i] = d * 17;
        } else {
            const int hi = hex_digit(text[1 + 2 * i]);
            const int lo = hex_digit(text[2 + 2 * i]);
            if (hi < 0 || lo < 0) return std::nullopt;
            channels[i] = hi * 16 + lo;
        }
    }
    return Colour{static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
                  static_cast<std::uint8_t>(channels[2]), static_cast<std::uint8_t>(channels[3])};
}

// Clamps in floating point before any conversion to an integer: a huge
// percentage ("1e40%") or an infinity must give 255, not an undefined cast.
std::uint8_t clamp_channel(double value) {
    if (std::isnan(value) || value <= 0.0) return 0;
    if (value >= 255.0) return 255;
    return static_cast<std::uint8_t>(value);  // truncates toward zero
}

// strtod needs a terminated string, so the view is copied. Text with no number at its start gives
// 0.
double read_fraction(std::string_view part) {
    const std::string copy(part);
    return std::strtod(copy.c_str(), nullptr);
}

// A decimal integer as atoi reads it (leading space and a sign, stops at the
// first other character, no digits give 0), saturated instead of overflowing.
double read_integer(std::string_view part) {
    std::size_t i = 0;
    while (i < part.size() && std::isspace(static_cast<unsigned char>(part[i]))) ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) {
        negative = part[i] == '-';
        ++i;
    }
    double value = 0.0;
    for (; i < part.size() && std::isdigit(static_cast<unsigned char>(part[i])); ++i) {
        // The cap applies at every digit, so a long run of digits stays at 1e9 and later clamps to
        // 255. Reading stops at a point: "12.7" gives 12.
        value = std::min(value * 10.0 + (part[i] - '0'), 1e9);
    }
    return negative ? -value : value;
}

// A percentage scaled as single-precision 2.55 per percent.
double read_percent(std::string_view part) {
    // Drops the last character, which the caller has already checked to be '%'. "50%" comes to
    // about 127.5.
    const float percent = static_cast<float>(read_fraction(part.substr(0, part.size() - 1)));
    return static_cast<double>(percent * 2.55f);
}

// Splits what lies between the parentheses at commas and converts each part by its own form, so
// percentages and plain numbers may be mixed. Without a closing parenthesis the arguments run to
// the end of the text.
std::optional<Colour> parse_rgb(std::string_view text) {
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view inner = text.substr(open + 1);
    const std::size_t close = inner.rfind(')');
    if (close != std::string_view::npos) inner = inner.substr(0, close);

    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t comma = inner.find(',');
        // With no comma left, substr takes the whole remainder, so the last argument is stored
        // before the loop ends. An empty argument is stored too and later reads as 0.
        parts.push_back(trim(inner.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
    }
    // The fourth character alone tells rgba from rgb, and the number of arguments must agree with
    // it.
    const bool with_alpha = text.size() > 3 && text[3] == 'a';
    if (parts.size() != (with_alpha ? 4u : 3u)) return std::nullopt;

    std::array<std::uint8_t, 4> channels = {0, 0, 0, 255};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string_view part = parts[i];
        const bool percent = !part.empty() && part.back() == '%';
        // Plain channels are on the 0 to 255 scale, and fractions are cut, not rounded: "50%"
        // gives 127.
        channels[i] = clamp_channel(percent ? std::trunc(read_percent(part)) : read_integer(part));
    }
    if (with_alpha) {
        const std::string_view part = parts[3];
        const bool percent = !part.empty() && part.back() == '%';
        // A plain alpha runs from 0 to 1, unlike the colour channels: 0.5 becomes 127.5 and is
        // stored as 127.
        channels[3] = clamp_channel(percent ? read_percent(part) : read_fraction(part) * 255.0);
    }
    return Colour{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

// The text is not trimmed here, so a name with a space before or after it matches nothing.
std::optional<Colour> parse_colour(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.front() == '#') return parse_hex(text);
    if (text.substr(0, 3) == "rgb") return parse_rgb(text);
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Keyword& keyword : keywords) {
        if (keyword.name == lower) return keyword.colour;
    }
    return std::nullopt;
}

}  // namespace uiengine
