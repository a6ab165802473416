#pragma once
// A render interface that draws on the CPU into an opaque RGBA image, so
// that what the engine paints can be compared with a browser's screenshot:
// triangles sampled at pixel centres, colours interpolated, textures
// nearest-sampled, straight alpha blended over what is there, and the
// scissor region applied.
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "aesk_testing/uiengine/reference_tools.h"
#include "uiengine/render_interface.h"

namespace uiengine_tests {

class Rasteriser final : public uiengine::RenderInterface {
public:
    // A canvas of `width` × `height` filled with `background` (RGBA).
    Rasteriser(int width, int height, std::uint32_t background = 0xffffffffu);
    // A canvas holding `background`, drawn over as it is (an opaque picture
    // such as a screenshot of what the document lies over).
    explicit Rasteriser(Image background) : canvas_(std::move(background)) {}

    // Images `load_texture` can find by source name.
    void add_source(std::string name, Image image) { sources_[std::move(name)] = std::move(image); }

    const Image& canvas() const { return canvas_; }
    int live_textures() const { return static_cast<int>(textures_.size()); }

    void render_geometry(const uiengine::Vertex* vertices, int vertex_count, const std::uint32_t* indices, int index_count,
                         uiengine::TextureHandle texture, float translate_x, float translate_y) override;
    void enable_scissor_region(bool enable) override { scissor_on_ = enable; }
    void set_scissor_region(int x, int y, int width, int height) override;
    bool load_texture(uiengine::TextureHandle& handle, int& width, int& height, std::string_view source) override;
    bool generate_texture(uiengine::TextureHandle& handle, const std::uint8_t* rgba, int width, int height) override;
    void release_texture(uiengine::TextureHandle handle) override { textures_.erase(handle); }
    void set_transform(const float*) override {}

private:
    void triangle(const uiengine::Vertex& a, const uiengine::Vertex& b, const uiengine::Vertex& c, const Image* texture,
                  float tx, float ty);

    Image canvas_;
    std::map<std::string, Image, std::less<>> sources_;
    std::map<uiengine::TextureHandle, Image> textures_;
    uiengine::TextureHandle next_handle_ = 2;
    bool scissor_on_ = false;
    int scissor_[4] = {0, 0, 0, 0};
};

}  // namespace uiengine_tests
