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

// Where a glyph's coverage lies in its atlas, and how it sits on the pen
// position: the bitmap's top-left corner is at (pen x + left, baseline - top).
struct AtlasGlyph {
    int x = 0, y = 0;
    int width = 0, height = 0;
    int left = 0, top = 0;
};

// The rasterised glyphs of one face at one pixel size, packed into one
// coverage texture. `version` changes whenever its pixels change, so whoever
// uploads it knows when to do so again.
struct GlyphAtlas {
    const FontFace* face = nullptr;
    int pixel_size = 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage;  // width × height, rows top down
    std::unordered_map<std::uint32_t, AtlasGlyph> glyphs;
    std::uint64_t version = 0;
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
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
    // The glyphs `shape` gives for the text, cached.
    const std::vector<ShapedGlyph>& shaped(std::string_view text, const FontSpec& font);
    // The text shaped as one run, its advances summed at the byte where
    // each glyph's cluster starts: the width of any part of it, with the
    // kerning between its words, is a sum over its bytes. Cached.
    const std::vector<float>& byte_advances(std::string_view text, const FontSpec& font);

    // The atlas of a face at a size (rounded to whole pixels), and the
    // glyph in it, rasterised and packed on first use.
    GlyphAtlas& atlas(const FontFace* face, float size);
    const AtlasGlyph& glyph(GlyphAtlas& atlas, std::uint32_t glyph_id);
    const std::vector<std::unique_ptr<GlyphAtlas>>& atlases() const { return atlases_; }
    // Times an atlas grew and packed its glyphs anew, moving them.
    std::uint64_t atlas_repacks() const { return atlas_repacks_; }

private:
    bool pack(GlyphAtlas& atlas, std::uint32_t glyph_id);
    struct PackState;

    std::unordered_map<const GlyphAtlas*, std::unique_ptr<PackState>> pack_states_;
    FT_LibraryRec_* library_ = nullptr;
    std::vector<std::unique_ptr<GlyphAtlas>> atlases_;
    std::vector<std::unique_ptr<FontFace>> faces_;
    std::vector<std::string> reported_families_;
    std::unordered_map<std::string, float> width_cache_;
    std::unordered_map<std::string, std::vector<float>> advance_cache_;
    std::unordered_map<std::string, std::vector<ShapedGlyph>> glyph_cache_;
    std::uint64_t atlas_repacks_ = 0;
};

// UTF-8 to code points; an invalid byte reads as U+FFFD.
std::vector<std::uint32_t> decode_utf8(std::string_view text);
void append_utf8(std::string& out, std::uint32_t codepoint);

}  // namespace uiengine
