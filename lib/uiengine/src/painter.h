#pragma once
// The textures a context has generated for its glyph atlases, by atlas,
// with the atlas version each holds, and the images it has loaded.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "uiengine/render_interface.h"

namespace uiengine {

struct GlyphAtlas;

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
};

}  // namespace uiengine
