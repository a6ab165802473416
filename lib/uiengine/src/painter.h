#pragma once
// The textures a context has generated for its glyph atlases, by atlas,
// with the atlas version each holds.
#include <cstdint>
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
};

}  // namespace uiengine
