// The Windows build carries only the Direct3D 12 back end: the Vulkan back
// end reaches its loader and surfaces through Linux interfaces.
#include "strov/render_interface.h"

namespace strov {

std::unique_ptr<RenderInterface> CreateVulkanInterface() { return nullptr; }

} // namespace strov
