#pragma once
// The multisampling record the renderer's targets and pipelines are built for.
#include <cstdint>

#include "strov/render_interface.h"

namespace Tarq {

// The renderer multisamples only where it can place the samples itself, so
// that every device draws the same coverage: without sample locations the
// record is single-sample whatever count was asked for. With them, 2, 4 and
// 8 samples get the renderer's own positions and enable them; any other
// count gives one sample.
//
// The positions are chosen in eighths of a pixel from its top-left corner;
// strov's record holds sixteenths from the pixel centre, so (x, y) is stored
// as (2x - 8, 2y - 8).
struct RenderMultisampling : strov::RenderMultisampling {
    RenderMultisampling() = default;
    RenderMultisampling(uint32_t sampleCount, bool sampleLocationsSupported);
};

} // namespace Tarq
