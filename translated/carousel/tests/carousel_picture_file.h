#pragma once
// The carousel's picture file as the game's tools lay it out: chunks of a
// 32-bit length and a texture source (its TextureSourceHeader, offsets
// counted from the header: the image name, then the texels), each next
// chunk at (chunk + length + 7) & ~3. A texture animation's frame file is
// laid out the same way.
#include <cstdint>
#include <string>
#include <vector>

#include "records/textures.h"

namespace carousel_test {

using Bytes = std::vector<std::uint8_t>;

struct PictureChunk {
    Bytes texels;
    std::uint16_t width = 16, height = 8;
    std::uint16_t flags = 0x0004;  // the source's format word
    std::string name;
    std::uint32_t slack = 0;       // bytes of the chunk after the texels
    bool frame = false;            // a frame file's: the texels' offset in the word +0x20 too
};

inline void put_be32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
inline void put_be16(Bytes& b, std::size_t at, std::uint16_t v) {
    b.at(at) = static_cast<std::uint8_t>(v >> 8);
    b.at(at + 1) = static_cast<std::uint8_t>(v);
}

// The chunk's bytes after its length word.
inline Bytes picture_source(const PictureChunk& c) {
    using H = translated::records::TextureSourceHeader;
    Bytes out(H::size, 0);
    const std::uint32_t name_at = H::size;
    const std::uint32_t texels_at = (name_at + static_cast<std::uint32_t>(c.name.size()) + 1 + 7) & ~7u;
    put_be32(out, H::level_data, texels_at);
    put_be32(out, H::name_address, name_at);
    if (c.frame) put_be32(out, H::palette_source, texels_at);
    put_be16(out, H::width, c.width);
    put_be16(out, H::height, c.height);
    out[H::level_count] = 1;
    put_be16(out, H::flags, c.flags);
    out.insert(out.end(), c.name.begin(), c.name.end());
    out.push_back(0);
    out.resize(texels_at, 0);
    out.insert(out.end(), c.texels.begin(), c.texels.end());
    out.resize(out.size() + c.slack, 0x5A);
    return out;
}

// The file of the chunks; `stated` overrides a chunk's length word.
inline Bytes picture_file(const std::vector<PictureChunk>& chunks, std::size_t stated_index = SIZE_MAX,
                          std::uint32_t stated = 0) {
    Bytes out;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const Bytes source = picture_source(chunks[i]);
        const std::size_t at = out.size();
        out.resize(at + 4);
        const std::uint32_t length = i == stated_index ? stated : static_cast<std::uint32_t>(source.size());
        put_be32(out, at, length);
        out.insert(out.end(), source.begin(), source.end());
        out.resize((at + source.size() + 7) & ~std::size_t{3}, 0xC3);
    }
    return out;
}

}  // namespace carousel_test
