#pragma once
// The RDP's tile descriptor and texture image, and the JSON forms the texture
// dump writes of them. Nothing reads these forms back.
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

namespace Tarq {

struct RDPTileDescriptor {
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t line = 0;  // one texture row in TMEM, in 64-bit words
    uint16_t tmem = 0;  // TMEM address of the first row, in 64-bit words
    uint8_t palette = 0;
    uint8_t cms = 0;
    uint8_t cmt = 0;
    uint8_t masks = 0;
    uint8_t maskt = 0;
    uint8_t shifts = 0;
    uint8_t shiftt = 0;
    uint16_t uls = 0;  // tile rectangle, 10.2
    uint16_t ult = 0;
    uint16_t lrs = 0;
    uint16_t lrt = 0;
};

struct RDPTextureImage {
    uint32_t address = 0;
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t width = 0;  // the command's width field plus one
};

// Both assign their members by key as unsigned numbers; other members of the
// target stay, a null target becomes an object.
void tileToJson(nlohmann::json &json, const RDPTileDescriptor &tile);
void textureImageToJson(nlohmann::json &json, const RDPTextureImage &image);

}  // namespace Tarq
