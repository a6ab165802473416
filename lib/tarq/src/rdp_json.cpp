/*
 * Copies tile descriptors and texture image state into JSON objects, one key per field. The braced
 * uint32_t conversions widen small integer fields so that they are written as plain numbers, and
 * because braces forbid narrowing, a field changed to a wider type stops the build instead of
 * losing bits.
 */
#include "tarq/rdp_json.h"

#include "json_fields.h"

namespace Tarq {

void tileToJson(json &target, const RDPTileDescriptor &tile) {
    target["fmt"] = uint32_t{tile.fmt};
    target["siz"] = uint32_t{tile.siz};
    target["line"] = uint32_t{tile.line};
    target["tmem"] = uint32_t{tile.tmem};
    target["palette"] = uint32_t{tile.palette};
    target["cms"] = uint32_t{tile.cms};
    target["cmt"] = uint32_t{tile.cmt};
    target["masks"] = uint32_t{tile.masks};
    target["maskt"] = uint32_t{tile.maskt};
    target["shifts"] = uint32_t{tile.shifts};
    target["shiftt"] = uint32_t{tile.shiftt};
    target["uls"] = uint32_t{tile.uls};
    target["ult"] = uint32_t{tile.ult};
    target["lrs"] = uint32_t{tile.lrs};
    target["lrt"] = uint32_t{tile.lrt};
}

void textureImageToJson(json &target, const RDPTextureImage &image) {
    target["address"] = image.address;
    target["fmt"] = uint32_t{image.fmt};
    target["siz"] = uint32_t{image.siz};
    target["width"] = uint32_t{image.width};
}

}  // namespace Tarq
