// The renderer's set-up decisions, each on its own: the graphics API with its
// single fallback (on the real Vulkan device of the host where a device has
// to exist), the device workaround table, and the thread and memory budgets.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "aesk_testing/host_guards.h"
#include "tarq/application_choices.h"
#include "aesk_testing/tarq/tarq_application_deviceless.h"

namespace {

using tarq_test::DevicelessInterface;
using Tarq::ApplicationSetupResult;
using Tarq::driverVersion;
using GraphicsAPI = Tarq::UserConfiguration::GraphicsAPI;
using HardwareResolve = Tarq::UserConfiguration::HardwareResolve;
using InternalColorFormat = Tarq::UserConfiguration::InternalColorFormat;

enum class Factory { Real, Deviceless, Missing };

struct APIChoiceCase {
    const char *name;
    GraphicsAPI configured;
    GraphicsAPI resolved;
    Factory d3d12;
    Factory vulkan;
    ApplicationSetupResult result;
    GraphicsAPI chosen;
    const char *stderrText;
    int d3d12Calls;
    int vulkanCalls;
};

// Test names and failure messages show the case by its name.
void PrintTo(const APIChoiceCase &c, std::ostream *os) { *os << c.name; }

const char *const D3D12Fallback = "Unable to initialize a D3D12 device. Falling back to Vulkan.\n";
const char *const VulkanFallback = "Unable to initialize a Vulkan device. Falling back to D3D12.\n";
const char *const NoAPI = "Unable to initialize graphics API.\n";
const char *const NoDevice = "Unable to find compatible graphics device.\n";

std::string Concat(const char *a, const char *b) { return std::string(a) + b; }

class APIChoiceTest : public testing::TestWithParam<APIChoiceCase> {};

TEST_P(APIChoiceTest, CreatesInterfaceAndDeviceWithOneFallbackForAutomatic) {
    const APIChoiceCase &c = GetParam();
    if (c.vulkan == Factory::Real) {
        AESK_NEEDS_VULKAN_DEVICE();
    }
    int d3d12Calls = 0;
    int vulkanCalls = 0;
    // Real is the host's own factory for that API; this host has no D3D12.
    auto make = [](Factory kind, auto real, int &calls) {
        return [kind, real, &calls]() -> std::unique_ptr<strov::RenderInterface> {
            calls++;
            switch (kind) {
            case Factory::Real:
                return real();
            case Factory::Deviceless:
                return std::make_unique<DevicelessInterface>();
            default:
                return nullptr;
            }
        };
    };
    Tarq::GraphicsAPIFactories factories;
    factories.d3d12 = make(c.d3d12, [] { return strov::createInterface(strov::Api::D3D12); }, d3d12Calls);
    factories.vulkan = make(c.vulkan, [] { return strov::createInterface(strov::Api::Vulkan); }, vulkanCalls);

    GraphicsAPI chosen = c.resolved;
    std::unique_ptr<strov::RenderInterface> renderInterface;
    std::unique_ptr<strov::RenderDevice> device;
    testing::internal::CaptureStderr();
    const ApplicationSetupResult result =
        Tarq::createGraphicsDevice(c.configured, chosen, factories, renderInterface, device);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(err, c.stderrText);
    EXPECT_EQ(d3d12Calls, c.d3d12Calls);
    EXPECT_EQ(vulkanCalls, c.vulkanCalls);
    EXPECT_EQ(device != nullptr, result == ApplicationSetupResult::Success);
    if (result == ApplicationSetupResult::Success) {
        EXPECT_FALSE(device->getDescription().name.empty());
    }
}

const std::string AutoVulkanFailsText = Concat(VulkanFallback, NoAPI);
const std::string BothDevicelessText = Concat(D3D12Fallback, NoDevice);

INSTANTIATE_TEST_SUITE_P(
    Cases, APIChoiceTest,
    testing::Values(
        // Automatic resolves to Vulkan here; the fallback to D3D12 finds no
        // interface on this host.
        APIChoiceCase{"AutomaticVulkanWorks", GraphicsAPI::Automatic, GraphicsAPI::Vulkan, Factory::Missing,
                      Factory::Real, ApplicationSetupResult::Success, GraphicsAPI::Vulkan, "", 0, 1},
        APIChoiceCase{"AutomaticVulkanWithoutDevice", GraphicsAPI::Automatic, GraphicsAPI::Vulkan, Factory::Real,
                      Factory::Deviceless, ApplicationSetupResult::GraphicsAPIFailed, GraphicsAPI::D3D12,
                      AutoVulkanFailsText.c_str(), 1, 1},
        APIChoiceCase{"AutomaticD3D12WithoutDeviceFallsBackToVulkan", GraphicsAPI::Automatic, GraphicsAPI::D3D12,
                      Factory::Deviceless, Factory::Real, ApplicationSetupResult::Success, GraphicsAPI::Vulkan,
                      D3D12Fallback, 1, 1},
        APIChoiceCase{"AutomaticD3D12MissingFallsBackToVulkan", GraphicsAPI::Automatic, GraphicsAPI::D3D12,
                      Factory::Real, Factory::Real, ApplicationSetupResult::Success, GraphicsAPI::Vulkan, D3D12Fallback,
                      1, 1},
        // There is no second fallback back to the first API.
        APIChoiceCase{"AutomaticBothWithoutDevice", GraphicsAPI::Automatic, GraphicsAPI::D3D12, Factory::Deviceless,
                      Factory::Deviceless, ApplicationSetupResult::NoCompatibleDevice, GraphicsAPI::Vulkan,
                      BothDevicelessText.c_str(), 1, 1},
        APIChoiceCase{"VulkanNamedWithoutDevice", GraphicsAPI::Vulkan, GraphicsAPI::Vulkan, Factory::Real,
                      Factory::Deviceless, ApplicationSetupResult::NoCompatibleDevice, GraphicsAPI::Vulkan, NoDevice, 0,
                      1},
        APIChoiceCase{"VulkanNamedWithoutInterface", GraphicsAPI::Vulkan, GraphicsAPI::Vulkan, Factory::Real,
                      Factory::Missing, ApplicationSetupResult::GraphicsAPIFailed, GraphicsAPI::Vulkan, NoAPI, 0, 1},
        APIChoiceCase{"D3D12NamedIsNotAvailable", GraphicsAPI::D3D12, GraphicsAPI::D3D12, Factory::Real, Factory::Real,
                      ApplicationSetupResult::GraphicsAPIFailed, GraphicsAPI::D3D12, NoAPI, 1, 0},
        APIChoiceCase{"Metal", GraphicsAPI::Metal, GraphicsAPI::Metal, Factory::Real, Factory::Real,
                      ApplicationSetupResult::UnsupportedGraphicsAPI, GraphicsAPI::Metal,
                      "Metal is not supported on this platform. Please select a different Graphics API.\n", 0, 0},
        APIChoiceCase{"UnknownValue", GraphicsAPI(7), GraphicsAPI(7), Factory::Real, Factory::Real,
                      ApplicationSetupResult::UnsupportedGraphicsAPI, GraphicsAPI(7),
                      "Unknown Graphics API specified in configuration.\n", 0, 0}),
    [](const testing::TestParamInfo<APIChoiceCase> &info) { return std::string(info.param.name); });

TEST(DriverVersionTest, PacksFourPartsHighToLow) {
    EXPECT_EQ(driverVersion(31, 0, 101, 2116), 0x001F000000650844ull);
    EXPECT_EQ(driverVersion(0xFFFF, 0, 0, 1), 0xFFFF000000000001ull);
}

struct WorkaroundCase {
    const char *name;
    Tarq::DeviceWorkaroundInput input;
    bool fallBackToVulkan;
    bool useHardwareResolve;
};

void PrintTo(const WorkaroundCase &c, std::ostream *os) { *os << c.name; }

Tarq::DeviceWorkaroundInput d3d12Device(std::uint32_t vendor, std::uint64_t driver, const char *name,
                                        GraphicsAPI configured = GraphicsAPI::D3D12) {
    Tarq::DeviceWorkaroundInput input;
    input.chosen = GraphicsAPI::D3D12;
    input.configured = configured;
    input.vendorId = vendor;
    input.driverVersion = driver;
    input.deviceName = name;
    return input;
}

Tarq::DeviceWorkaroundInput with(Tarq::DeviceWorkaroundInput input, HardwareResolve resolve) {
    input.hardwareResolve = resolve;
    return input;
}

Tarq::DeviceWorkaroundInput hdrAutomatic(Tarq::DeviceWorkaroundInput input, InternalColorFormat format) {
    input.internalColorFormat = format;
    input.preferHDR = true;
    return input;
}

Tarq::DeviceWorkaroundInput onVulkan(Tarq::DeviceWorkaroundInput input) {
    input.chosen = GraphicsAPI::Vulkan;
    return input;
}

class WorkaroundTest : public testing::TestWithParam<WorkaroundCase> {};

TEST_P(WorkaroundTest, DecidesFallbackAndHardwareResolve) {
    const WorkaroundCase &c = GetParam();
    const Tarq::DeviceWorkarounds result = Tarq::chooseDeviceWorkarounds(c.input);
    EXPECT_EQ(result.fallBackToVulkan, c.fallBackToVulkan);
    EXPECT_EQ(result.useHardwareResolve, c.useHardwareResolve);
}

constexpr std::uint32_t AMD = 0x1002;
constexpr std::uint32_t Intel = 0x8086;
constexpr std::uint32_t NVIDIA = 0x10DE;
constexpr GraphicsAPI Automatic = GraphicsAPI::Automatic;

INSTANTIATE_TEST_SUITE_P(
    Table, WorkaroundTest,
    testing::Values(
        WorkaroundCase{"IntelOldDriverNamedD3D12", d3d12Device(Intel, driverVersion(31, 0, 101, 2115), "Intel Arc"),
                       true, true},
        WorkaroundCase{"IntelCurrentDriver", d3d12Device(Intel, driverVersion(31, 0, 101, 2116), "Intel Arc"), false,
                       true},
        WorkaroundCase{"IntelOldDriverOnVulkan",
                       onVulkan(d3d12Device(Intel, driverVersion(31, 0, 101, 2115), "Intel Arc")), false, true},
        WorkaroundCase{"NvidiaAutomaticResolveBeforeFix",
                       d3d12Device(NVIDIA, driverVersion(32, 0, 15, 6589), "NVIDIA GeForce"), false, true},
        WorkaroundCase{"NvidiaAutomaticResolveFixedDriver",
                       d3d12Device(NVIDIA, driverVersion(32, 0, 15, 6590), "NVIDIA GeForce"), false, false},
        WorkaroundCase{"NvidiaResolveEnabled",
                       with(d3d12Device(NVIDIA, driverVersion(32, 0, 15, 6590), "NVIDIA"), HardwareResolve::Enabled),
                       false, true},
        WorkaroundCase{"NvidiaResolveDisabled",
                       with(d3d12Device(NVIDIA, driverVersion(32, 0, 15, 6589), "NVIDIA"), HardwareResolve::Disabled),
                       false, false},
        WorkaroundCase{"NvidiaOldDriverAutomatic",
                       d3d12Device(NVIDIA, driverVersion(30, 0, 14, 7514), "NVIDIA", Automatic), true, true},
        WorkaroundCase{"NvidiaOldDriverNamed", d3d12Device(NVIDIA, driverVersion(30, 0, 14, 7514), "NVIDIA"), false,
                       true},
        WorkaroundCase{"NvidiaDriverAtLimitAutomatic",
                       d3d12Device(NVIDIA, driverVersion(30, 0, 14, 7515), "NVIDIA", Automatic), false, true},
        WorkaroundCase{"Rx90AutomaticNewDriver",
                       d3d12Device(AMD, driverVersion(32, 0, 31041, 1005), "AMD Radeon RX 9070", Automatic), true,
                       true},
        WorkaroundCase{"Rx90NamedNewDriver",
                       d3d12Device(AMD, driverVersion(32, 0, 31041, 1005), "AMD Radeon RX 9070"), false, true},
        WorkaroundCase{"Rx90NamedOldDriver",
                       d3d12Device(AMD, driverVersion(32, 0, 31041, 1004), "AMD Radeon RX 9070"), true, true},
        WorkaroundCase{"AmdVeryOldDriver", d3d12Device(AMD, driverVersion(24, 20, 11016, 4), "AMD Radeon RX 580"),
                       true, true},
        WorkaroundCase{"AmdDriverAtLimit", d3d12Device(AMD, driverVersion(24, 20, 11016, 5), "AMD Radeon RX 580"),
                       false, true},
        WorkaroundCase{"Rx7HdrAutomatic",
                       hdrAutomatic(d3d12Device(AMD, driverVersion(32, 0, 0, 0), "AMD Radeon RX 7900 XTX", Automatic),
                                    InternalColorFormat::Automatic),
                       true, true},
        WorkaroundCase{"Rx7TmHdrAutomatic",
                       hdrAutomatic(d3d12Device(AMD, driverVersion(32, 0, 0, 0), "AMD Radeon(TM) RX 7600", Automatic),
                                    InternalColorFormat::Automatic),
                       true, true},
        WorkaroundCase{"Rx7HdrStandardFormat",
                       hdrAutomatic(d3d12Device(AMD, driverVersion(32, 0, 0, 0), "AMD Radeon RX 7900 XTX", Automatic),
                                    InternalColorFormat::Standard),
                       false, true},
        WorkaroundCase{"Rx7HdrNamedAPI",
                       hdrAutomatic(d3d12Device(AMD, driverVersion(32, 0, 0, 0), "AMD Radeon RX 7900 XTX"),
                                    InternalColorFormat::Automatic),
                       false, true},
        WorkaroundCase{"Rx7WithoutHdr", d3d12Device(AMD, driverVersion(32, 0, 0, 0), "AMD Radeon RX 7900", Automatic),
                       false, true},
        WorkaroundCase{"OtherVendorResolveDisabled",
                       with(d3d12Device(0x5143, 0, "Adreno"), HardwareResolve::Disabled), false, false},
        WorkaroundCase{"LavapipeOnVulkan", onVulkan(d3d12Device(0x10005, 1, "llvmpipe", Automatic)), false, true}),
    [](const testing::TestParamInfo<WorkaroundCase> &info) { return std::string(info.param.name); });

TEST(RendererThreadCountsTest, FollowTheHostThreads) {
    struct Row {
        std::uint32_t n;
        Tarq::RendererThreadCounts counts;
    };
    const Row rows[] = {
        {1, {1, 1, 1}}, {2, {1, 1, 1}}, {3, {1, 1, 1}}, {4, {2, 2, 1}}, {8, {4, 6, 2}}, {16, {8, 14, 4}},
    };
    for (const Row &row : rows) {
        const Tarq::RendererThreadCounts counts = Tarq::rendererThreadCounts(row.n);
        EXPECT_EQ(counts.shaderWorkers, row.counts.shaderWorkers) << "n = " << row.n;
        EXPECT_EQ(counts.uberShaderThreads, row.counts.uberShaderThreads) << "n = " << row.n;
        EXPECT_EQ(counts.textureStreamWorkers, row.counts.textureStreamWorkers) << "n = " << row.n;
    }
}

TEST(TexturePoolBudgetTest, IsTwoThirdsOfVideoMemoryWithAFloor) {
    constexpr std::uint64_t MiB = 1024ull * 1024;
    EXPECT_EQ(Tarq::textureReplacementPoolBudget(0), 512 * MiB);
    EXPECT_EQ(Tarq::textureReplacementPoolBudget(600 * MiB), 512 * MiB);
    EXPECT_EQ(Tarq::textureReplacementPoolBudget(3072 * MiB), 2048 * MiB);
    EXPECT_EQ(Tarq::textureReplacementPoolBudget(1000), 512 * MiB);
    // Sizes near the top of the range are not wrapped by the doubling.
    for (std::uint64_t memory : {std::numeric_limits<std::uint64_t>::max(), std::uint64_t((1ull << 63) + 7), std::uint64_t(10000000001ull)}) {
        const unsigned __int128 exact = (unsigned __int128)memory * 2 / 3;
        EXPECT_EQ(Tarq::textureReplacementPoolBudget(memory), std::uint64_t(exact)) << memory;
    }
}

TEST(SwapChainChoicesTest, TextureCountRateAndColourFormat) {
    EXPECT_EQ(Tarq::swapChainTextureCount(1), 3u);
    for (std::int32_t buffering : {0, 2, 7, -1}) {
        EXPECT_EQ(Tarq::swapChainTextureCount(buffering), 2u) << buffering;
    }
    EXPECT_EQ(Tarq::swapChainRefreshRate(0), 60u);
    EXPECT_EQ(Tarq::swapChainRefreshRate(144), 144u);
    EXPECT_FALSE(Tarq::chooseUsesHDR(InternalColorFormat::Standard, true));
    EXPECT_TRUE(Tarq::chooseUsesHDR(InternalColorFormat::High, false));
    EXPECT_TRUE(Tarq::chooseUsesHDR(InternalColorFormat::Automatic, true));
    EXPECT_FALSE(Tarq::chooseUsesHDR(InternalColorFormat::Automatic, false));
}

TEST(MultisamplingSupportTest, NeedsTheCountOnColourAndDepth) {
    // Lavapipe's counts: 1 and 4 samples.
    const strov::RenderSampleCounts lavapipe = 1 | 4;
    EXPECT_TRUE(Tarq::multisamplingSupported(4, lavapipe, lavapipe));
    EXPECT_TRUE(Tarq::multisamplingSupported(1, lavapipe, lavapipe));
    EXPECT_FALSE(Tarq::multisamplingSupported(8, lavapipe, lavapipe));
    EXPECT_FALSE(Tarq::multisamplingSupported(2, lavapipe, lavapipe));
    EXPECT_FALSE(Tarq::multisamplingSupported(8, 1 | 4 | 8, lavapipe));
    EXPECT_FALSE(Tarq::multisamplingSupported(8, lavapipe, 1 | 4 | 8));
    EXPECT_TRUE(Tarq::multisamplingSupported(8, 1 | 8, 1 | 8));
}

}  // namespace
