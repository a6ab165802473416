#pragma once
// The decisions the Application's set-up takes: which graphics API and
// device to use, which device workarounds apply, and how many worker threads
// and how much texture memory the renderer gets.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "strov/render_interface.h"
#include "tarq/application.h"
#include "tarq/user_configuration.h"

namespace Tarq {

// How an interface for each API is made; tests put failing ones in.
struct GraphicsAPIFactories {
    std::function<std::unique_ptr<strov::RenderInterface>()> d3d12 = [] {
        return strov::createInterface(strov::Api::D3D12);
    };
    std::function<std::unique_ptr<strov::RenderInterface>()> vulkan = [] {
        return strov::createInterface(strov::Api::Vulkan);
    };
};

// Creates the interface and a device for `chosen` (already resolved from
// `configured`). Only an Automatic configuration falls back, once, to the
// other API, printing one line on stderr and switching `chosen`. Metal or an
// unknown value gives UnsupportedGraphicsAPI; no interface GraphicsAPIFailed;
// an interface without a device NoCompatibleDevice (the interface is kept).
// Each failure prints its message on stderr.
ApplicationSetupResult createGraphicsDevice(UserConfiguration::GraphicsAPI configured,
                                            UserConfiguration::GraphicsAPI &chosen,
                                            const GraphicsAPIFactories &factories,
                                            std::unique_ptr<strov::RenderInterface> &renderInterface,
                                            std::unique_ptr<strov::RenderDevice> &device);

// A driver version whose four 16-bit parts, high to low, read a.b.c.d.
constexpr std::uint64_t driverVersion(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    return (std::uint64_t(a) << 48) | (std::uint64_t(b) << 32) | (std::uint64_t(c) << 16) | std::uint64_t(d);
}

struct DeviceWorkaroundInput {
    UserConfiguration::GraphicsAPI chosen = UserConfiguration::GraphicsAPI::Vulkan;
    UserConfiguration::GraphicsAPI configured = UserConfiguration::GraphicsAPI::Automatic;
    std::uint32_t vendorId = 0;
    std::uint64_t driverVersion = 0;
    std::string_view deviceName;
    UserConfiguration::HardwareResolve hardwareResolve = UserConfiguration::HardwareResolve::Automatic;
    UserConfiguration::InternalColorFormat internalColorFormat = UserConfiguration::InternalColorFormat::Automatic;
    bool preferHDR = false;
};

struct DeviceWorkarounds {
    bool fallBackToVulkan = false;
    bool useHardwareResolve = true;
};

// The known driver problems of Direct3D 12 devices, by vendor and driver
// version; on any other API only the hardwareResolve setting decides.
DeviceWorkarounds chooseDeviceWorkarounds(const DeviceWorkaroundInput &input);

// Worker threads sized from the host's hardware threads.
struct RendererThreadCounts {
    std::uint32_t shaderWorkers = 1;
    std::uint32_t uberShaderThreads = 1;
    std::uint32_t textureStreamWorkers = 1;

    bool operator==(const RendererThreadCounts &) const = default;
};

RendererThreadCounts rendererThreadCounts(std::uint32_t threadsAvailable);

// Two thirds of the video memory, at least 512 MiB.
std::uint64_t textureReplacementPoolBudget(std::uint64_t videoMemory);

// 3 swap-chain textures for a displayBuffering of 1, else 2.
std::uint32_t swapChainTextureCount(std::int32_t displayBuffering);

bool chooseUsesHDR(UserConfiguration::InternalColorFormat format, bool preferHDR);

// True when `sampleCount` (a single bit) is among the counts both the colour
// target and the depth target support.
bool multisamplingSupported(std::uint32_t sampleCount, strov::RenderSampleCounts colorCounts,
                            strov::RenderSampleCounts depthCounts);

}  // namespace Tarq
