#pragma once
// The set-up of each microcode family's instruction set.
#include <cstdint>

#include "tarq/gbi.h"

namespace Tarq {

namespace F3D { void setup(GBI *gbi); }
namespace F3DVariantA { void setup(GBI *gbi); }
namespace F3DVariantB { void setup(GBI *gbi); }
namespace F3DVariantC { void setup(GBI *gbi); }
namespace F3DEX { void setup(GBI *gbi); }
namespace F3DEX2 { void setup(GBI *gbi); }
namespace F3DZEX2 { void setup(GBI *gbi); }
namespace L3DEX2 { void setup(GBI *gbi); }

} // namespace Tarq
