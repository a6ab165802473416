/*
 * Paints indexed triangles into an RGBA canvas held in memory. Textures are copied into a map
 * under fresh handles, and render_geometry resolves the handle once, then passes each valid triple
 * of indices to triangle, which clips, samples and blends it pixel by pixel. The scissor rectangle
 * and its switch are shared state that applies to draws made after they are set. Triangles blend
 * over what is already on the canvas, so the order of calls decides the picture.
 */
#include "aesk_testing/uiengine/rasteriser.h"

#include <algorithm>
#include <cmath>

namespace uiengine_tests {

using uiengine::TextureHandle;
using uiengine::Vertex;

// Red sits in the highest byte of `background` and alpha in the lowest: 0xff0000ff fills with
// opaque red.
Rasteriser::Rasteriser(int width, int height, std::uint32_t background) {
    canvas_.width = width;
    canvas_.height = height;
    canvas_.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < canvas_.rgba.size(); i += 4) {
        canvas_.rgba[i] = static_cast<std::uint8_t>(background >> 24);
        canvas_.rgba[i + 1] = static_cast<std::uint8_t>(background >> 16);
        canvas_.rgba[i + 2] = static_cast<std::uint8_t>(background >> 8);
        canvas_.rgba[i + 3] = static_cast<std::uint8_t>(background);
    }
}

void Rasteriser::set_scissor_region(int x, int y, int width, int height) {
    scissor_[0] = x;
    scissor_[1] = y;
    scissor_[2] = width;
    scissor_[3] = height;
}

// Each load gets its own handle and its own copy of the pixels, so releasing one handle leaves
// other loads of the same source usable. An unknown name returns false and leaves the outputs as
// they were.
bool Rasteriser::load_texture(TextureHandle& handle, int& width, int& height, std::string_view source) {
    const auto it = sources_.find(source);
    if (it == sources_.end()) return false;
    handle = next_handle_++;
    textures_[handle] = it->second;
    width = it->second.width;
    height = it->second.height;
    return true;
}

bool Rasteriser::generate_texture(TextureHandle& handle, const std::uint8_t* rgba, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    // The pixels are copied, so the caller may free its buffer after the call.
    image.rgba.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
    handle = next_handle_++;
    textures_[handle] = std::move(image);
    return true;
}

void Rasteriser::render_geometry(const Vertex* vertices, int vertex_count, const std::uint32_t* indices, int index_count,
                                 TextureHandle texture, float tx, float ty) {
    if (texture == uiengine::transparent_texture) return;
    const Image* image = nullptr;
    // With the white texture `image` stays null, and triangle then uses the vertex colours alone.
    if (texture != uiengine::white_texture) {
        const auto it = textures_.find(texture);
        if (it == textures_.end()) return;  // a released or unknown handle draws nothing
        image = &it->second;
    }
    // One or two indices left over at the end are ignored.
    for (int i = 0; i + 2 < index_count; i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // An index past the vertices drops only its own triangle; the others are still drawn.
        if (a >= static_cast<std::uint32_t>(vertex_count) || b >= static_cast<std::uint32_t>(vertex_count) ||
            c >= static_cast<std::uint32_t>(vertex_count)) {
            continue;
        }
        triangle(vertices[a], vertices[b], vertices[c], image, tx, ty);
    }
}

void Rasteriser::triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Image* texture, float tx, float ty) {
    const double ax = a.x + tx, ay = a.y + ty, bx = b.x + tx, by = b.y + ty, cx = c.x + tx, cy = c.y + ty;
    // Twice the signed area: (0,0), (4,0), (0,4) gives 16, and the reverse winding gives -16.
    // Dividing the weights by it makes them positive inside for either winding, so both are drawn.
    // A triangle with no area is skipped before that division.
    const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (area == 0.0) return;
    // The bounds are half open: an x range of 1.2 to 3.5 gives x0 = 1 and x1 = 4, so columns 1 to
    // 3 are tried.
    int x0 = static_cast<int>(std::floor(std::min({ax, bx, cx}))), x1 = static_cast<int>(std::ceil(std::max({ax, bx, cx})));
    int y0 = static_cast<int>(std::floor(std::min({ay, by, cy}))), y1 = static_cast<int>(std::ceil(std::max({ay, by, cy})));
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, canvas_.width);
    y1 = std::min(y1, canvas_.height);
    // This can only shrink bounds already clamped to the canvas, so a scissor reaching outside it
    // causes no writes there. An x of 10 with a width of 20 keeps columns 10 to 29, and an empty
    // overlap leaves the loops nothing to do.
    if (scissor_on_) {
        x0 = std::max(x0, scissor_[0]);
        y0 = std::max(y0, scissor_[1]);
        x1 = std::min(x1, scissor_[0] + scissor_[2]);
        y1 = std::min(y1, scissor_[1] + scissor_[3]);
    }
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // The sample point sits a little off the pixel centre, at a
            // slope no edge of a box has, so a centre on an edge shared by
            // two triangles (the diagonals of a fan) is in exactly one.
            const double px = x + 0.5 + 1.0 / 1031.0, py = y + 0.5 + 1.0 / 2053.0;
            // Each weight is the share of the triangle opposite its vertex. The three sum to one
            // up to rounding, and a negative one means the sample lies outside.
            const double da = ((bx - px) * (cy - py) - (by - py) * (cx - px)) / area;
            const double db = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) / area;
            const double dc = ((ax - px) * (by - py) - (ay - py) * (bx - px)) / area;
            if (da < 0.0 || db < 0.0 || dc < 0.0) continue;
            const auto wa = static_cast<float>(da), wb = static_cast<float>(db), wc = static_cast<float>(dc);
            // Colours stay on the 0 to 255 scale here, while the texel below is a factor from 0 to
            // 1: a vertex value of 128 times a texel of 128 gives about 64.
            float colour[4] = {wa * a.red + wb * b.red + wc * c.red, wa * a.green + wb * b.green + wc * c.green,
                               wa * a.blue + wb * b.blue + wc * c.blue, wa * a.alpha + wb * b.alpha + wc * c.alpha};
            if (texture != nullptr && texture->width > 0 && texture->height > 0) {
                const float u = wa * a.u + wb * b.u + wc * c.u, v = wa * a.v + wb * b.v + wc * c.v;
                // At u = 1 on a texture 8 wide the floor is 8, which the clamp brings back to
                // column 7. Coordinates outside 0 to 1 repeat the edge texel instead of wrapping.
                const int tx_i = std::clamp(static_cast<int>(std::floor(u * texture->width)), 0, texture->width - 1);
                const int ty_i = std::clamp(static_cast<int>(std::floor(v * texture->height)), 0, texture->height - 1);
                const std::uint8_t* t = texture->pixel(tx_i, ty_i);
                for (int k = 0; k < 4; ++k) colour[k] *= static_cast<float>(t[k]) / 255.0f;
            }
            std::uint8_t* d = canvas_.rgba.data() + (static_cast<std::size_t>(y) * canvas_.width + x) * 4;
            const float alpha = std::clamp(colour[3] / 255.0f, 0.0f, 1.0f);
            for (int k = 0; k < 3; ++k) {
                // For example, 200 at alpha 128 over 100 gives about 150.2, stored as 150.
                // Rounding to nearest avoids the darkening that truncation would build up over
                // many layers.
                d[k] = static_cast<std::uint8_t>(std::lround(std::clamp(colour[k] * alpha + d[k] * (1.0f - alpha), 0.0f, 255.0f)));
            }
            // The blend above ignores the canvas's own alpha, which is right only while the canvas
            // is opaque, so each drawn pixel is kept so.
            d[3] = 255;
        }
    }
}

}  // namespace uiengine_tests
