#pragma once
// Colours as the engine stores them, and the one parser of every colour
// value: style sheets, inline styles, properties set from text.
#include <cstdint>
#include <optional>
#include <string_view>

namespace uiengine {

// Four 8-bit channels in memory order red, green, blue, alpha (straight,
// not premultiplied).
struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    friend bool operator==(const Colour&, const Colour&) = default;
};

// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa"; "rgb(r, g, b)" and
// "rgba(r, g, b, a)" with channels as integers or percentages and alpha as a
// fraction or a percentage; or one of twenty keywords, in any case. Nothing
// else is a colour: CSS's longer keyword list, hsl() and spaces instead of
// commas are refused, so documents written for these rules stay portable.
std::optional<Colour> parse_colour(std::string_view text);

}  // namespace uiengine
