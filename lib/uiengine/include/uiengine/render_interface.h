#pragma once
// What the engine draws through: immediate geometry with a translation,
// one scissor region, textures by handle and a transform. The engine holds
// no GPU state of its own; whoever draws the UI implements this.
#include <cstdint>
#include <string_view>

namespace uiengine {

// 20 bytes: position, straight-alpha colour, texture coordinate.
struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    std::uint8_t red = 255, green = 255, blue = 255, alpha = 255;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(Vertex) == 20);

// Handle 0 is an opaque white texture and 1 a transparent one; both exist
// without being generated.
using TextureHandle = std::uint64_t;
inline constexpr TextureHandle white_texture = 0;
inline constexpr TextureHandle transparent_texture = 1;

class RenderInterface {
public:
    virtual ~RenderInterface() = default;
    virtual void render_geometry(const Vertex* vertices, int vertex_count, const std::uint32_t* indices,
                                 int index_count, TextureHandle texture, float translate_x, float translate_y) = 0;
    virtual void enable_scissor_region(bool enable) = 0;
    virtual void set_scissor_region(int x, int y, int width, int height) = 0;
    // An image by source name; false when there is none.
    virtual bool load_texture(TextureHandle& handle, int& width, int& height, std::string_view source) = 0;
    // From straight-alpha RGBA rows, top down.
    virtual bool generate_texture(TextureHandle& handle, const std::uint8_t* rgba, int width, int height) = 0;
    virtual void release_texture(TextureHandle handle) = 0;
    // A column-major 4×4 matrix, or null for none.
    virtual void set_transform(const float* matrix) = 0;
};

}  // namespace uiengine
