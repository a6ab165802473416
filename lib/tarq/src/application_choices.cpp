/*
 * Makes the start-up decisions of the renderer from the user's configuration and from what the
 * machine reports. Creating the graphics device is the one step with side effects: it fills the
 * caller's interface and device pointers, prints failures to stderr and may switch the chosen API.
 * The other functions compute a value from their arguments and keep no state, so they can be
 * called in whatever order their inputs become known. The device workarounds come back as flags,
 * and acting on them is left to the caller.
 */
#include <algorithm>
#include <cstdio>

#include "tarq/application_choices.h"

namespace Tarq {

using GraphicsAPI = UserConfiguration::GraphicsAPI;

namespace {

// Steps 1 and 2 of the choice for one API: its interface, then a device on
// it with no preferred name.
ApplicationSetupResult createForAPI(GraphicsAPI api, const GraphicsAPIFactories &factories,
                                    std::unique_ptr<strov::RenderInterface> &renderInterface,
                                    std::unique_ptr<strov::RenderDevice> &device) {
    switch (api) {
    case GraphicsAPI::D3D12:
        // An empty factory counts as an API that could not be started: the interface stays null
        // and the caller deals with it.
        renderInterface = factories.d3d12 ? factories.d3d12() : nullptr;
        break;
    case GraphicsAPI::Vulkan:
        renderInterface = factories.vulkan ? factories.vulkan() : nullptr;
        break;
    case GraphicsAPI::Metal:
        std::fprintf(stderr, "Metal is not supported on this platform. Please select a different Graphics API.\n");
        return ApplicationSetupResult::UnsupportedGraphicsAPI;
    default:
        std::fprintf(stderr, "Unknown Graphics API specified in configuration.\n");
        return ApplicationSetupResult::UnsupportedGraphicsAPI;
    }
    if (renderInterface != nullptr) {
        device = renderInterface->createDevice("");
    }
    // Success here means only that the API is a supported one. The interface or the device may
    // still be null, which createGraphicsDevice checks itself because it may want to try the other
    // API first.
    return ApplicationSetupResult::Success;
}

}  // namespace

ApplicationSetupResult createGraphicsDevice(GraphicsAPI configured, GraphicsAPI &chosen,
                                            const GraphicsAPIFactories &factories,
                                            std::unique_ptr<strov::RenderInterface> &renderInterface,
                                            std::unique_ptr<strov::RenderDevice> &device) {
    // The chosen value must already be D3D12 or Vulkan. Automatic has no case in createForAPI and
    // would end as UnsupportedGraphicsAPI.
    ApplicationSetupResult result = createForAPI(chosen, factories, renderInterface, device);
    if (result != ApplicationSetupResult::Success) {
        return result;
    }
    // A named API is the user's choice and is never swapped behind their back.
    if (configured == GraphicsAPI::Automatic && device == nullptr) {
        if (chosen == GraphicsAPI::D3D12) {
            std::fprintf(stderr, "Unable to initialize a D3D12 device. Falling back to Vulkan.\n");
            chosen = GraphicsAPI::Vulkan;
        } else {
            std::fprintf(stderr, "Unable to initialize a Vulkan device. Falling back to D3D12.\n");
            chosen = GraphicsAPI::D3D12;
        }
        // The first interface is released before the second factory runs; the assignment alone
        // would keep it alive until the new one existed.
        renderInterface.reset();
        result = createForAPI(chosen, factories, renderInterface, device);
        if (result != ApplicationSetupResult::Success) {
            return result;
        }
    }
    // The interface is tested before the device, since without an interface no device gets created
    // and the second message would hide the real cause.
    if (renderInterface == nullptr) {
        std::fprintf(stderr, "Unable to initialize graphics API.\n");
        return ApplicationSetupResult::GraphicsAPIFailed;
    }
    if (device == nullptr) {
        std::fprintf(stderr, "Unable to find compatible graphics device.\n");
        return ApplicationSetupResult::NoCompatibleDevice;
    }
    return ApplicationSetupResult::Success;
}

DeviceWorkarounds chooseDeviceWorkarounds(const DeviceWorkaroundInput &input) {
    using HardwareResolve = UserConfiguration::HardwareResolve;
    constexpr std::uint32_t AMD = 0x1002;
    constexpr std::uint32_t Intel = 0x8086;
    constexpr std::uint32_t NVIDIA = 0x10DE;

    DeviceWorkarounds result;
    result.useHardwareResolve = input.hardwareResolve != HardwareResolve::Disabled;
    // The fallback flags below concern D3D12 only, so another API leaves with just the resolve
    // setting.
    if (input.chosen != GraphicsAPI::D3D12) {
        return result;
    }

    const bool automatic = input.configured == GraphicsAPI::Automatic;
    const std::uint64_t driver = input.driverVersion;
    auto nameHas = [&](std::string_view part) { return input.deviceName.find(part) != std::string_view::npos; };
    switch (input.vendorId) {
    case AMD:
        if (nameHas("AMD Radeon RX 90")) {
            // An automatic choice leaves D3D12 on these cards whatever the driver; a D3D12 choice
            // made by name is overruled only below 32.0.31041.1005.
            result.fallBackToVulkan = automatic || driver < driverVersion(32, 0, 31041, 1005);
        } else if (driver < driverVersion(24, 20, 11016, 5)) {
            result.fallBackToVulkan = true;
        } else {
            result.fallBackToVulkan = automatic &&
                                      input.internalColorFormat == UserConfiguration::InternalColorFormat::Automatic &&
                                      input.preferHDR && (nameHas("AMD Radeon RX 7") || nameHas("AMD Radeon(TM) RX 7"));
        }
        break;
    case Intel:
        // The automatic flag plays no part here, so an old driver also overrules D3D12 chosen by
        // name.
        result.fallBackToVulkan = driver < driverVersion(31, 0, 101, 2116);
        break;
    case NVIDIA:
        switch (input.hardwareResolve) {
        case HardwareResolve::Disabled:
            result.useHardwareResolve = false;
            break;
        case HardwareResolve::Enabled:
            result.useHardwareResolve = true;
            break;
        default:
            // Without an explicit setting, drivers from 32.0.15.6590 on lose the hardware resolve
            // and older ones keep it.
            result.useHardwareResolve = driver < driverVersion(32, 0, 15, 6590);
            break;
        }
        result.fallBackToVulkan = automatic && driver < driverVersion(30, 0, 14, 7515);
        break;
    default:
        break;
    }
    return result;
}

RendererThreadCounts rendererThreadCounts(std::uint32_t threadsAvailable) {
    // A count of 0 is treated as one thread. With 8 threads the results are 4, 6 and 2; with 1 to
    // 3 threads all three are 1.
    const std::uint32_t n = std::max<std::uint32_t>(threadsAvailable, 1);
    RendererThreadCounts counts;
    counts.shaderWorkers = std::max<std::uint32_t>(1, n / 2);
    counts.uberShaderThreads = n >= 4 ? n - 2 : 1;
    counts.textureStreamWorkers = n >= 4 ? n / 4 : 1;
    return counts;
}

std::uint64_t textureReplacementPoolBudget(std::uint64_t videoMemory) {
    constexpr std::uint64_t Minimum = 536870912;
    // Dividing first keeps the product inside 64 bits for any reported size.
    const std::uint64_t budget = (videoMemory / 3) * 2 + ((videoMemory % 3) * 2) / 3;
    // The budget is two thirds rounded down: 11 gives 3 * 2 + 4 / 3 = 7. The minimum of 512 MiB
    // takes over below 768 MiB of video memory.
    return std::max(budget, Minimum);
}

std::uint32_t swapChainTextureCount(std::int32_t displayBuffering) {
    return displayBuffering == 1 ? 3 : 2;
}

bool chooseUsesHDR(UserConfiguration::InternalColorFormat format, bool preferHDR) {
    switch (format) {
    case UserConfiguration::InternalColorFormat::Standard:
        return false;
    case UserConfiguration::InternalColorFormat::High:
        return true;
    default:
        return preferHDR;
    }
}

bool multisamplingSupported(std::uint32_t sampleCount, strov::RenderSampleCounts colorCounts,
                            strov::RenderSampleCounts depthCounts) {
    // The counts are bit masks, so a count passes when its bit is set for colour and depth alike:
    // 4 with masks 7 and 3 gives 0 and is refused.
    return (sampleCount & colorCounts & depthCounts) != 0;
}

}  // namespace Tarq
