#pragma once
// The multisampling pattern the renderer's targets and pipelines are built for.
#include <cstdint>

#include "strov/render_interface.h"

namespace Tarq {

// A multisampling record for `sampleCount` samples (1, 2, 4 or 8; any other
// count gives one sample). When the device can place its samples, the record
// carries the standard positions and enables them; otherwise the device's
// own placement is left in force.
strov::RenderMultisampling generateMultisamplingPattern(uint32_t sampleCount, bool sampleLocationsSupported);

} // namespace Tarq
