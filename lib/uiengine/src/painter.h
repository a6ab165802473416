#pragma once
// The textures a context has generated for its glyph atlases, by atlas,
// with the atlas version each holds, the images it has loaded, and what
// each document drew last, kept to be drawn again while nothing it was
// drawn from has changed.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "uiengine/render_interface.h"

namespace uiengine {

class ElementDocument;
struct GlyphAtlas;

// One call to the render interface, as painting made it. Geometry drawn
// from a glyph atlas names the atlas: its texture is looked up when drawn,
// since painting another document may have grown it.
struct PaintCommand {
    enum class Kind : std::uint8_t { Geometry, ScissorOn, ScissorOff, ScissorRegion };
    Kind kind = Kind::Geometry;
    std::uint32_t first_vertex = 0, vertex_count = 0;
    std::uint32_t first_index = 0, index_count = 0;
    TextureHandle texture = white_texture;
    GlyphAtlas* atlas = nullptr;
    int region[4] = {0, 0, 0, 0};
};

// A document's drawing and what it was made from.
struct DocumentPaint {
    std::vector<PaintCommand> commands;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::uint64_t content_version = 0;
    std::uint64_t atlas_repacks = 0;
    std::uint64_t images_version = 0;
    int width = 0, height = 0;
    bool valid = false;
};

struct PaintState {
    struct AtlasTexture {
        TextureHandle handle = transparent_texture;
        std::uint64_t version = 0;
        bool valid = false;
    };
    std::unordered_map<const GlyphAtlas*, AtlasTexture> atlas_textures;
    std::uint64_t texture_uploads = 0;
    // Images by source name; a source that failed to load keeps the
    // transparent texture and a size of 0.
    struct Image {
        TextureHandle handle = transparent_texture;
        int width = 0;
        int height = 0;
        bool loaded = false;
    };
    std::map<std::string, Image, std::less<>> images;
    // Changes whenever an image is loaded or given back.
    std::uint64_t images_version = 0;
    std::unordered_map<const ElementDocument*, DocumentPaint> documents;
};

}  // namespace uiengine
