// The registry of the back ends this build contains. The build names them
// (STROV_BACK_END_VULKAN, STROV_BACK_END_D3D12) for the sources it compiles,
// so a back end that is not built is simply not listed.
#include "back_ends.h"

#include <array>
#include <iterator>

namespace strov {

namespace {

struct BackEnd {
    Api api;
    std::unique_ptr<RenderInterface> (*create)();
};

constexpr BackEnd backEnds[] = {
#ifdef STROV_BACK_END_VULKAN
    {Api::Vulkan, createVulkanInterface},
#endif
#ifdef STROV_BACK_END_D3D12
    {Api::D3D12, createD3D12Interface},
#endif
};
static_assert(std::size(backEnds) > 0, "strov is built without a back end");

constexpr auto apis = [] {
    std::array<Api, std::size(backEnds)> listed{};
    for (std::size_t i = 0; i < listed.size(); i++) {
        listed[i] = backEnds[i].api;
    }
    return listed;
}();

} // namespace

std::span<const Api> availableInterfaces() { return apis; }

std::unique_ptr<RenderInterface> createInterface(Api api) {
    for (const BackEnd &backEnd : backEnds) {
        if (backEnd.api == api) {
            return backEnd.create();
        }
    }
    return nullptr;
}

} // namespace strov
