/*
 * Loads font files, chooses a face for a request, shapes text and renders glyphs into atlases, one
 * per face and pixel size. FreeType and HarfBuzz each open the same file at face index 0, so the
 * glyph indices that shape reports are valid for glyph. shape splits text into runs by the face
 * that covers them, and both shaped and byte_advances build on it. Shaped results are cached by
 * face, size, spacing and text until load_face empties the caches. Atlases fill on demand and are
 * enlarged and repacked when full.
 */
#include "font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>
#include <stb_rect_pack.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "text_util.h"
#include "uiengine/log.h"

namespace uiengine {

// Packer state of one atlas. The context holds pointers into nodes and into itself, so it must
// stay where it was initialised, and nodes must not be resized without a new stbrp_init_target.
struct FontEngine::PackState {
    int width = 0, height = 0;
    stbrp_context context{};
    std::vector<stbrp_node> nodes;
};

namespace {

// Code points and the byte offset each starts at.
void decode(std::string_view text, std::vector<std::uint32_t>& codepoints, std::vector<std::uint32_t>* offsets) {
    // A byte that starts no complete sequence yields U+FFFD and moves on by one, so the loop
    // always advances and recovers at the next lead byte.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the number of continuation bytes: 110 means one, 1110
        // two and 11110 three. Other bytes from 0x80 up, such as a stray continuation byte, give
        // -1.
        const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        std::uint32_t cp = 0xFFFD;
        std::size_t length = 1;
        if (extra == 0) {
            cp = b;
        } else if (extra > 0 && i + static_cast<std::size_t>(extra) < text.size()) {
            // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07. For E2 82 AC it leaves
            // 2, which the loop turns into 0x82 and then 0x20AC.
            std::uint32_t v = b & (0x3Fu >> extra);
            bool ok = true;
            for (int k = 1; k <= extra; ++k) {
                const auto c = static_cast<unsigned char>(text[i + k]);
                if ((c & 0xC0) != 0x80) ok = false;
                v = (v << 6) | (c & 0x3F);
            }
            if (ok && v <= 0x10FFFF) {
                cp = v;
                length = static_cast<std::size_t>(extra) + 1;
            }
        }
        codepoints.push_back(cp);
        if (offsets != nullptr) offsets->push_back(static_cast<std::uint32_t>(i));
        i += length;
    }
}

}  // namespace

std::vector<std::uint32_t> decode_utf8(std::string_view text) {
    std::vector<std::uint32_t> out;
    decode(text, out, nullptr);
    return out;
}

// Expects a code point up to 0x10FFFF. Each byte after the first carries six bits: 0xE9 gives 0xC0
// | 3 and 0x80 | 0x29, that is C3 A9.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool FontFace::has_glyph(std::uint32_t codepoint) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(hb, codepoint, &glyph) != 0;
}

FontEngine::FontEngine() {
    // On failure the engine carries on without a library: load_face then refuses every file, and
    // shape estimates widths.
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontEngine::~FontEngine() {
    // Faces go before the library, because FT_Done_FreeType also frees the faces still open on it
    // and a later FT_Done_Face would touch freed memory.
    for (auto& f : faces_) {
        hb_font_destroy(f->hb);
        if (f->ft != nullptr) FT_Done_Face(f->ft);
    }
    if (library_ != nullptr) FT_Done_FreeType(library_);
}

bool FontEngine::load_face(const std::filesystem::path& path, bool fallback, std::string_view family) {
    FT_Face ft = nullptr;
    // Bitmap-only fonts are refused, as the metrics are scaled from units per em. Such a face did
    // open, so it has to be closed again.
    if (library_ == nullptr || FT_New_Face(library_, path.c_str(), 0, &ft) != 0 || !FT_IS_SCALABLE(ft)) {
        if (ft != nullptr) FT_Done_Face(ft);
        log_message(LogLevel::Warning, "font " + path.string() + " cannot be read");
        return false;
    }
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (blob == nullptr) {
        FT_Done_Face(ft);
        log_message(LogLevel::Warning, "font " + path.string() + " cannot be read");
        return false;
    }
    hb_face_t* hb_face = hb_face_create(blob, 0);
    // HarfBuzz objects are reference counted. The face keeps the blob and the font keeps the face,
    // so the local references are given up and face->hb is the one left for the destructor.
    hb_blob_destroy(blob);
    auto face = std::make_unique<FontFace>();
    face->hb = hb_font_create(hb_face);
    hb_face_destroy(hb_face);
    face->ft = ft;
    face->family = family.empty() ? std::string(ft->family_name != nullptr ? ft->family_name : "") : std::string(family);
    face->italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    // A missing OS/2 table or a weight of zero in it leaves only the bold flag to go by, hence 700
    // or 400.
    face->weight = os2 != nullptr && os2->usWeightClass != 0 ? os2->usWeightClass
                   : (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 700
                                                                 : 400;
    face->fallback = fallback;
    face->units_per_em = static_cast<float>(ft->units_per_EM);
    face->ascender = static_cast<float>(ft->ascender);
    // FreeType gives a descender below the baseline as negative; it is kept as a positive depth.
    face->descender = static_cast<float>(-ft->descender);
    faces_.push_back(std::move(face));
    // A new face can change which face covers a character, so earlier results may no longer hold.
    // References returned by shaped and byte_advances end here. Atlases stay, being tied to one
    // face and its own glyph indices.
    width_cache_.clear();
    advance_cache_.clear();
    glyph_cache_.clear();
    return true;
}

const FontFace* FontEngine::select(std::string_view families, int weight, bool italic) {
    // Null is a valid answer, which metrics, shape and glyph all handle.
    if (faces_.empty()) return nullptr;
    auto score = [&](const FontFace& f) {
        // The lowest score wins, and slant outweighs weight: for italic 700, an italic 400 scores
        // 300 and an upright 700 scores 100000. On a tie, such as 400 and 600 for a wanted 500,
        // the strict comparisons below keep the face met first.
        return (f.italic == italic ? 0 : 100000) + std::abs(f.weight - weight);
    };
    std::string_view rest = families;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string_view name = trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front()) {
            name = name.substr(1, name.size() - 2);
        }
        if (name.empty()) continue;
        const FontFace* best = nullptr;
        for (const auto& f : faces_) {
            if (!equals_nocase(f->family, name)) continue;
            if (best == nullptr || score(*f) < score(*best)) best = f.get();
        }
        // The first listed family with a loaded face wins, even if a later one would fit the style
        // better. Fallback faces can be chosen by name too.
        if (best != nullptr) return best;
        if (std::find(reported_families_.begin(), reported_families_.end(), name) == reported_families_.end()) {
            reported_families_.emplace_back(name);
            log_message(LogLevel::Warning, "font family '" + std::string(name) + "' is not loaded; the default face stands in");
        }
    }
    // The default: the first family that is not a fallback, in the best style.
    const FontFace* first = nullptr;
    for (const auto& f : faces_) {
        if (!f->fallback) {
            first = f.get();
            break;
        }
    }
    // With nothing but fallback faces loaded, the first of them sets the default family.
    if (first == nullptr) first = faces_.front().get();
    const FontFace* best = first;
    for (const auto& f : faces_) {
        if (f->family == first->family && score(*f) < score(*best)) best = f.get();
    }
    return best;
}

FontMetrics FontEngine::metrics(const FontFace* face, float size) const {
    // Without a face the line is split 80 to 20, so size 20 gives 16 and 4. With one, an ascender
    // of 1536 in 2048 units gives 12 at size 16.
    if (face == nullptr) return {std::round(size * 0.8f), std::round(size * 0.2f)};
    return {std::round(face->ascender * size / face->units_per_em),
            std::round(face->descender * size / face->units_per_em)};
}

namespace {

// What a cache of shaped text is keyed by: the face, size and spacing,
// then the text.
std::string shaping_key(std::string_view text, const FontSpec& font) {
    std::string key;
    key.reserve(text.size() + 24);
    // The fixed-length raw bytes go first, so text with any content can follow without a
    // separator. The face's address can identify it because faces_ owns each face on the heap for
    // the engine's lifetime.
    key.append(reinterpret_cast<const char*>(&font.face), sizeof font.face);
    key.append(reinterpret_cast<const char*>(&font.size), sizeof font.size);
    key.append(reinterpret_cast<const char*>(&font.letter_spacing), sizeof font.letter_spacing);
    key.append(text);
    return key;
}

}  // namespace

float FontEngine::shape(std::string_view text, const FontSpec& font, std::vector<ShapedGlyph>* out) {
    std::string key;
    // Only requests for the width alone use this cache. With out given, the text is shaped anew
    // and the glyphs are appended to what out already holds.
    if (out == nullptr) {
        key = shaping_key(text, font);
        const auto hit = width_cache_.find(key);
        if (hit != width_cache_.end()) return hit->second;
    }
    std::vector<std::uint32_t> codepoints;
    std::vector<std::uint32_t> offsets;
    decode(text, codepoints, &offsets);
    float width = 0.0f;
    if (font.face == nullptr) {
        // No face at all: a plain half-em per character keeps layout usable.
        for (std::size_t i = 0; i < codepoints.size(); ++i) width += font.size * 0.5f + font.letter_spacing;
        // out gets no glyphs on this path, so shaped returns an empty list when there is no face.
        if (out == nullptr) width_cache_.emplace(std::move(key), width);
        return width;
    }
    auto face_for = [&](std::uint32_t cp) -> const FontFace* {
        // The chosen face is asked first, then the fallback faces in load order. If none has the
        // character, the chosen face keeps it and shows its missing-glyph shape.
        if (font.face->has_glyph(cp)) return font.face;
        for (const auto& f : faces_) {
            if (f->fallback && f->has_glyph(cp)) return f.get();
        }
        return font.face;
    };
    // Letter spacing turns optional ligatures off, as browsers do.
    const hb_feature_t no_ligatures[] = {
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    hb_buffer_t* buffer = hb_buffer_create();
    std::size_t start = 0;
    while (start < codepoints.size()) {
        const FontFace* face = face_for(codepoints[start]);
        // hb_shape takes a single font, so a run is the longest stretch that one face serves.
        std::size_t end = start + 1;
        while (end < codepoints.size() && face_for(codepoints[end]) == face) ++end;
        // This also clears direction, script and language, which is why they are guessed again for
        // each run.
        hb_buffer_clear_contents(buffer);
        const std::uint32_t byte_start = offsets[start];
        const std::uint32_t byte_end = end < codepoints.size() ? offsets[end] : static_cast<std::uint32_t>(text.size());
        // The whole text is passed with the run as a range, so HarfBuzz sees the neighbours as
        // context and counts clusters in bytes from the start of the text, not of the run.
        // byte_advances relies on that.
        hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), byte_start,
                           static_cast<int>(byte_end - byte_start));
        hb_buffer_guess_segment_properties(buffer);
        if (font.letter_spacing != 0.0f) {
            hb_shape(face->hb, buffer, no_ligatures, 2);
        } else {
            hb_shape(face->hb, buffer, nullptr, 0);
        }
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        // The HarfBuzz font keeps its default scale of units per em, so positions are in font
        // units: at size 16 with 2048 units, 1024 becomes 8.
        const float scale = font.size / face->units_per_em;
        for (unsigned g = 0; g < count; ++g) {
            float advance = static_cast<float>(pos[g].x_advance) * scale;
            // Spacing is added once per cluster, after its last glyph: clusters 0, 0, 2 get it
            // after the second and third glyph. Testing for a difference also suits right-to-left
            // runs, where the values fall.
            const bool cluster_ends = g + 1 == count || info[g + 1].cluster != info[g].cluster;
            if (cluster_ends) advance += font.letter_spacing;
            width += advance;
            if (out != nullptr) {
                // After shaping, the codepoint field holds a glyph index that means something only
                // in this run's face, so the face is stored with it.
                out->push_back({face, info[g].codepoint, info[g].cluster, advance,
                                static_cast<float>(pos[g].x_offset) * scale,
                                static_cast<float>(pos[g].y_offset) * scale});
            }
        }
        start = end;
    }
    hb_buffer_destroy(buffer);
    if (out == nullptr) width_cache_.emplace(std::move(key), width);
    return width;
}

const std::vector<ShapedGlyph>& FontEngine::shaped(std::string_view text, const FontSpec& font) {
    std::string key = shaping_key(text, font);
    const auto hit = glyph_cache_.find(key);
    if (hit != glyph_cache_.end()) return hit->second;
    std::vector<ShapedGlyph> glyphs;
    shape(text, font, &glyphs);
    return glyph_cache_.emplace(std::move(key), std::move(glyphs)).first->second;
}

const std::vector<float>& FontEngine::byte_advances(std::string_view text, const FontSpec& font) {
    std::string key = shaping_key(text, font);
    const auto hit = advance_cache_.find(key);
    if (hit != advance_cache_.end()) return hit->second;
    std::vector<float> advances(text.size(), 0.0f);
    std::vector<ShapedGlyph> glyphs;
    shape(text, font, &glyphs);
    for (const ShapedGlyph& g : glyphs) {
        // The advance is booked on the first byte of its cluster and the other bytes stay 0: a
        // two-byte letter 9 wide and a one-byte letter 5 wide give 9, 0, 5.
        if (g.cluster < advances.size()) advances[g.cluster] += g.x_advance;
    }
    if (font.face == nullptr) {
        // Without a face every code point is one cluster of the same width.
        std::size_t i = 0;
        for (std::uint32_t cp : decode_utf8(text)) {
            (void)cp;
            if (i < advances.size()) advances[i] = font.size * 0.5f + font.letter_spacing;
            const auto b = static_cast<unsigned char>(text[i]);
            i += b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        }
    }
    return advance_cache_.emplace(std::move(key), std::move(advances)).first->second;
}

GlyphAtlas& FontEngine::atlas(const FontFace* face, float size) {
    // Sizes are rounded to whole pixels, so 15.6 and 16.2 share the atlas for 16.
    const int pixels = std::clamp(static_cast<int>(std::lround(size)), 1, 512);
    for (auto& a : atlases_) {
        if (a->face == face && a->pixel_size == pixels) return *a;
    }
    auto a = std::make_unique<GlyphAtlas>();
    a->face = face;
    a->pixel_size = pixels;
    // Room for a menu's worth of glyphs at the first go.
    a->width = a->height = std::clamp(pixels * 16, 128, 1024);
    a->coverage.assign(static_cast<std::size_t>(a->width) * a->height, 0);
    // Held by pointer, so references handed out survive growth of the vector and pack_states_ can
    // be keyed by an atlas's address.
    atlases_.push_back(std::move(a));
    return *atlases_.back();
}

// The result refers into atlas.glyphs, which is cleared when the atlas grows, so it must not be
// kept past the next call for the same atlas.
const AtlasGlyph& FontEngine::glyph(GlyphAtlas& atlas, std::uint32_t glyph_id) {
    static const AtlasGlyph none;
    const auto it = atlas.glyphs.find(glyph_id);
    if (it != atlas.glyphs.end()) {
        ++atlas.hits;
        return it->second;
    }
    ++atlas.misses;
    if (atlas.face == nullptr || atlas.face->ft == nullptr) return none;
    while (!pack(atlas, glyph_id)) {
        // Full: a texture twice the size, every glyph packed again.
        if (atlas.width >= 4096) return none;
        std::vector<std::uint32_t> ids;
        ids.reserve(atlas.glyphs.size());
        for (const auto& [id, g] : atlas.glyphs) ids.push_back(id);
        atlas.width *= 2;
        atlas.height *= 2;
        atlas.coverage.assign(static_cast<std::size_t>(atlas.width) * atlas.height, 0);
        atlas.glyphs.clear();
        // Renders each glyph again at a new position, so coordinates read earlier are void. The
        // result can be ignored: a glyph that found no room is absent from the map and gets packed
        // on its next lookup.
        for (std::uint32_t id : ids) pack(atlas, id);
        ++atlas_repacks_;
    }
    ++atlas.version;
    return atlas.glyphs[glyph_id];
}

// Returns false only for lack of room, which tells glyph to enlarge the atlas.
bool FontEngine::pack(GlyphAtlas& atlas, std::uint32_t glyph_id) {
    // Atlases of different sizes share this FT_Face, so the pixel size has to be set before each
    // load.
    FT_Face ft = atlas.face->ft;
    // Unhinted outlines, as HarfBuzz's advances are unhinted.
    if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(atlas.pixel_size)) != 0 ||
        FT_Load_Glyph(ft, glyph_id, FT_LOAD_NO_HINTING) != 0 || FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        // A glyph that cannot be rendered is stored empty and counts as packed, so it is neither
        // tried again nor a reason to grow.
        atlas.glyphs[glyph_id] = AtlasGlyph{};
        return true;
    }
    const FT_Bitmap& bitmap = ft->glyph->bitmap;
    AtlasGlyph g;
    g.width = static_cast<int>(bitmap.width);
    g.height = static_cast<int>(bitmap.rows);
    g.left = ft->glyph->bitmap_left;
    g.top = ft->glyph->bitmap_top;
    // Glyphs without ink, such as a space, take no room but still get their map entry.
    if (g.width > 0 && g.height > 0) {
        // One pixel of space around each glyph keeps sampling from
        // bleeding into a neighbour.
        std::unique_ptr<PackState>& slot = pack_states_[&atlas];
        if (!slot) slot = std::make_unique<PackState>();
        PackState& state = *slot;
        // A mismatch means a new atlas or one that glyph has just enlarged, and starts the packer
        // afresh. Emptying an atlas without changing its size would leave the old space marked as
        // taken.
        if (state.width != atlas.width || state.height != atlas.height) {
            state.width = atlas.width;
            state.height = atlas.height;
            // With one node per pixel of width the packer cannot run out of nodes.
            state.nodes.assign(static_cast<std::size_t>(atlas.width), stbrp_node{});
            stbrp_init_target(&state.context, atlas.width, atlas.height, state.nodes.data(),
                              static_cast<int>(state.nodes.size()));
        }
        stbrp_rect r{};
        // The spare pixel lies to the right and below; g keeps the true size.
        r.w = g.width + 1;
        r.h = g.height + 1;
        if (stbrp_pack_rects(&state.context, &r, 1) == 0 || !r.was_packed) return false;
        g.x = r.x;
        g.y = r.y;
        for (int row = 0; row < g.height; ++row) {
            // Source rows are pitch bytes apart, which can be more than the width, while atlas
            // rows follow each other directly. Both hold one byte per pixel.
            const std::uint8_t* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            std::uint8_t* dst = atlas.coverage.data() + static_cast<std::size_t>(g.y + row) * atlas.width + g.x;
            std::memcpy(dst, src, static_cast<std::size_t>(g.width));
        }
    }
    atlas.glyphs[glyph_id] = g;
    return true;
}

}  // namespace uiengine
