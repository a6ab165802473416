// The colour parser: its own rows, and every keyword and hex form against
// librsvg's reading of the same text as an SVG fill.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/uiengine/reference_tools.h"
#include "uiengine/colour.h"
#include "uiengine/property.h"

namespace {

using uiengine::Colour;
using uiengine::parse_colour;

// An expected nullopt means the text must be refused as a whole, not read as some fallback colour.
struct Row {
    const char* text;
    std::optional<Colour> expected;
};

// The rows pin down the choices a rewrite could easily change. A short hex form doubles each
// digit, so #c008 is CC 00 00 88, or 204, 0, 0, 136. Fractions are cut and not rounded: 0.5 of 255
// is 127.5 and gives 127, for alpha as for a channel of 50%. Channels clamp, 300 to 255 and -5 to
// 0. Keywords ignore case but RGB( is refused, and a missing closing bracket is accepted while a
// wrong number of values is not.
TEST(ColourParser, Rows) {
    const Row rows[] = {
        {"#fff", Colour{255, 255, 255, 255}},
        {"#c008", Colour{204, 0, 0, 136}},
        {"#12345", std::nullopt},
        {"#GG0000", std::nullopt},
        {"#", std::nullopt},
        {"#1234567890", std::nullopt},
        {"#A0b1C2", Colour{0xA0, 0xB1, 0xC2, 255}},
        {"#a0b1c2d3", Colour{0xA0, 0xB1, 0xC2, 0xD3}},
        {"rgb(255, 0, 0)", Colour{255, 0, 0, 255}},
        {"rgba(255, 0, 0, 0.5)", Colour{255, 0, 0, 127}},
        {"rgba(255, 0, 0, 50%)", Colour{255, 0, 0, 127}},
        {"rgba(255, 0, 0, 1)", Colour{255, 0, 0, 255}},
        {"rgba(255, 0, 0)", std::nullopt},
        {"rgb(1, 2, 3, 4)", std::nullopt},
        {"rgb(300, -5, 50%)", Colour{255, 0, 127, 255}},
        {"rgb 10, 20, 30", std::nullopt},
        {"rgb(10, 20, 30", Colour{10, 20, 30, 255}},
        {"RED", Colour{255, 0, 0, 255}},
        {"Red", Colour{255, 0, 0, 255}},
        {"RGB(1, 2, 3)", std::nullopt},
        {"transparent", Colour{0, 0, 0, 0}},
        {"cyan", std::nullopt},
        {"", std::nullopt},
        // Huge values clamp in floating point, before any integer exists.
        {"rgb(1e40%, 0, 0)", Colour{255, 0, 0, 255}},
        {"rgb(-1e40%, 0, 0)", Colour{0, 0, 0, 255}},
        {"rgb(0, 0, 99999999999999999999999)", Colour{0, 0, 255, 255}},
        {"rgba(0, 0, 0, 1e40%)", Colour{0, 0, 0, 255}},
        {"rgba(0, 0, 0, 1e308)", Colour{0, 0, 0, 255}},
        {"rgba(0, 0, 0, -1e308)", Colour{0, 0, 0, 0}},
        {"rgba(0, 0, 0, nan)", Colour{0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto got = parse_colour(row.text);
        // Presence is compared first and ends the test on a mismatch, so the channel checks read
        // an expected colour that exists.
        ASSERT_EQ(got.has_value(), row.expected.has_value());
        if (got) {
            EXPECT_EQ(got->red, row.expected->red);
            EXPECT_EQ(got->green, row.expected->green);
            EXPECT_EQ(got->blue, row.expected->blue);
            EXPECT_EQ(got->alpha, row.expected->alpha);
        }
    }
}

// Every colour property reads its text through the parser registered as
// "color"; a replacement takes over by registration alone, and a text it
// refuses leaves the property as it was.
TEST(ColourParser, RegisteredParserServesEveryColourProperty) {
    using namespace uiengine;
    // Takes one text and refuses all others, "red" included, so each result below shows which
    // parser read it.
    class OnlyTeal final : public PropertyParser {
    public:
        bool parse_value(Property& out, std::string_view text, const ParserParameters&) const override {
            // Refusing leaves out untouched.
            if (text != "my-teal") return false;
            out = Property::colour({0, 128, 128, 255});
            return true;
        }
    };
    // Registering hands back the parser that was replaced, which is kept so that it can be put
    // back.
    auto previous = register_parser("color", std::make_unique<OnlyTeal>());
    const auto teal = parse_property(PropertyId::BorderLeftColor, "my-teal");
    const auto red = parse_property(PropertyId::Color, "red");
    // Put back before the first assertion: a failing ASSERT leaves the test at once and the
    // replacement would then serve the tests that follow.
    register_parser("color", std::move(previous));
    ASSERT_TRUE(teal.has_value());
    EXPECT_EQ(teal->as_colour(), (Colour{0, 128, 128, 255}));
    EXPECT_FALSE(red.has_value());
    // The same text that was refused a moment ago is read again, which shows the first parser is
    // back in place.
    EXPECT_TRUE(parse_property(PropertyId::Color, "red").has_value());
}

// Each text becomes the fill of a 4 by 4 square that librsvg draws, and one pixel of the picture
// is held against the parser's colour.
TEST(ColourParser, KeywordsAndHexFormsMatchLibrsvg) {
    AESK_NEEDS_PROGRAM("rsvg-convert", "librsvg2-bin");
    const char* texts[] = {
        "black", "silver", "gray", "grey", "white", "maroon", "red", "orange", "purple", "fuchsia",
        "green", "lime", "olive", "yellow", "navy", "blue", "teal", "aqua", "transparent", "whitesmoke",
        "#fff", "#c008", "#1a2B3c", "#80402010", "#0f08", "#FfEeDdCc", "rgb(12, 34, 56)",
    };
    aesk_testing::TempFolder folder("colour");
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto ours = parse_colour(text);
        ASSERT_TRUE(ours.has_value());
        const auto svg = folder / "c.svg";
        const auto png = folder / "c.png";
        uiengine_tests::write_file(svg, std::string("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
                                                    "<rect width='4' height='4' fill='") +
                                            text + "'/></svg>");
        // Both file names are reused for each text. Ending the test on a failed run keeps the
        // picture of the text before from being read as this one's.
        ASSERT_TRUE(uiengine_tests::run({"rsvg-convert", "-o", png.string(), svg.string()}));
        const auto image = uiengine_tests::read_png(png);
        ASSERT_TRUE(image.has_value());
        // A pixel inside the square, its bytes in the order red, green, blue, alpha.
        const std::uint8_t* p = image->pixel(1, 1);
        EXPECT_EQ(p[3], ours->alpha);
        // At alpha 0 premultiplied channels are all 0, so there is no colour left to compare.
        if (ours->alpha == 0) continue;
        // librsvg works in premultiplied alpha; unpremultiplying loses a unit.
        const int tolerance = ours->alpha == 255 ? 0 : 1;
        // For example #80402010 has red 128 at alpha 16: premultiplied that is 8, and 8 * 255 / 16
        // gives back 127.5, which can end up as 127.
        EXPECT_NEAR(p[0], ours->red, tolerance);
        EXPECT_NEAR(p[1], ours->green, tolerance);
        EXPECT_NEAR(p[2], ours->blue, tolerance);
    }
}

}  // namespace
