#pragma once
// The faces a context has loaded, the choice of face for an element's font
// properties, and text shaped with HarfBuzz into pixel advances. A face
// without a glyph for a character hands it to the first fallback face that
// has one.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct hb_font_t;
struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace uiengine {

struct FontFace {
    std::string family;
    int weight = 400;
    bool italic = false;
    bool fallback = false;
    float units_per_em = 1000.0f;
    // In font units; descender as a positive distance below the baseline.
    float ascender = 0.0f;
    float descender = 0.0f;
    hb_font_t* hb = nullptr;
    FT_FaceRec_* ft = nullptr;

    bool has_glyph(std::uint32_t codepoint) const;
};

// Vertical metrics of a face at a size, in whole pixels as browsers round
// them, so that baselines fall where theirs do.
struct FontMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
};

struct ShapedGlyph {
    const FontFace* face = nullptr;
    std::uint32_t glyph = 0;
    std::uint32_t cluster = 0;  // byte offset into the shaped text
    float x_advance = 0.0f;     // pixels, letter spacing included
    float x_offset = 0.0f;
    float y_offset = 0.0f;
};

// What layout and painting know of an element's font.
struct FontSpec {
    const FontFace* face = nullptr;
    float size = 16.0f;
    float letter_spacing = 0.0f;
};

class FontEngine {
public:
    FontEngine();
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    // False, with one warning, when the file is no readable font. The family
    // is the face's own unless `family` names another.
    bool load_face(const std::filesystem::path& path, bool fallback, std::string_view family);
    bool empty() const { return faces_.empty(); }

    // The best face of the first family in `families` (a comma list, names
    // optionally quoted) that is loaded, by style and then nearest weight; a
    // family that is not loaded is reported once and the first regular face
    // stands in. Null only when no face is loaded.
    const FontFace* select(std::string_view families, int weight, bool italic);

    FontMetrics metrics(const FontFace* face, float size) const;

    // Shapes one run of UTF-8 and returns its advance width; appends the
    // glyphs to `out` when given. Widths are cached, so measuring a label
    // again costs a lookup.
    float shape(std::string_view text, const FontSpec& font, std::vector<ShapedGlyph>* out = nullptr);

private:
    FT_LibraryRec_* library_ = nullptr;
    std::vector<std::unique_ptr<FontFace>> faces_;
    std::vector<std::string> reported_families_;
    std::unordered_map<std::string, float> width_cache_;
};

// UTF-8 to code points; an invalid byte reads as U+FFFD.
std::vector<std::uint32_t> decode_utf8(std::string_view text);
void append_utf8(std::string& out, std::uint32_t codepoint);

}  // namespace uiengine
