#pragma once
// The renderer's configuration records: the persistent user configuration
// ("tarq.json" in the renderer user folder) and the two records that live only
// in memory. The render threads get copies, never shared references.
#include <cstdint>
#include <filesystem>
#include <iosfwd>

#include <nlohmann/json_fwd.hpp>

#include "tarq/application_configuration.h"

namespace Tarq {

struct UserConfiguration {
    enum class GraphicsAPI : std::uint32_t { D3D12 = 0, Vulkan = 1, Metal = 2, Automatic = 3 };
    enum class Resolution : std::uint32_t { Original = 0, WindowIntegerScale = 1, Manual = 2 };
    enum class Antialiasing : std::uint32_t { None = 0, MSAA2X = 1, MSAA4X = 2, MSAA8X = 3 };
    enum class Filtering : std::uint32_t { Nearest = 0, Linear = 1, AntiAliasedPixelScaling = 2 };
    enum class AspectRatio : std::uint32_t { Original = 0, Expand = 1, Manual = 2 };
    enum class Upscale2D : std::uint32_t { Original = 0, ScaledOnly = 1, All = 2 };
    enum class RefreshRate : std::uint32_t { Original = 0, Display = 1, Manual = 2 };
    enum class InternalColorFormat : std::uint32_t { Standard = 0, High = 1, Automatic = 2 };
    enum class HardwareResolve : std::uint32_t { Disabled = 0, Enabled = 1, Automatic = 2 };

    // 16/9 rounded to single precision, as the aspect targets have always been stored.
    static constexpr double DefaultAspectTarget = double(16.0f / 9.0f);
    // 0.1 rounded to single precision.
    static constexpr double MinimumAspectTarget = double(0.1f);
    static constexpr double MaximumAspectTarget = 100.0;
    // A multiplier of 0 would ask for an empty render target; below 1 the
    // Manual resolution would drop under the console's own, which no other
    // resolution mode does either.
    static constexpr double MinimumResolutionMultiplier = 1.0;
    static constexpr double MaximumResolutionMultiplier = 32.0;

    GraphicsAPI graphicsAPI = GraphicsAPI::Automatic;
    Resolution resolution = Resolution::WindowIntegerScale;
    // 1 = three swap-chain textures, 0 = two. Signed so that a negative value
    // in the file validates to 0 instead of wrapping to a huge positive one.
    std::int32_t displayBuffering = 0;
    Antialiasing antialiasing = Antialiasing::None;
    double resolutionMultiplier = 2.0;
    std::int32_t downsampleMultiplier = 1;
    Filtering filtering = Filtering::AntiAliasedPixelScaling;
    AspectRatio aspectRatio = AspectRatio::Original;
    double aspectTarget = DefaultAspectTarget;
    AspectRatio extAspectRatio = AspectRatio::Original;
    double extAspectTarget = DefaultAspectTarget;
    Upscale2D upscale2D = Upscale2D::ScaledOnly;
    bool threePointFiltering = true;
    RefreshRate refreshRate = RefreshRate::Original;
    std::int32_t refreshRateTarget = 60;
    InternalColorFormat internalColorFormat = InternalColorFormat::Automatic;
    HardwareResolve hardwareResolve = HardwareResolve::Automatic;
    bool idleWorkActive = true;
    bool developerMode = false;

    UserConfiguration() = default;

    // Clamps every field into its range; a stored Metal becomes Automatic.
    void validate();
    // Samples per pixel of the antialiasing setting: 1, 2, 4 or 8.
    std::uint32_t msaaSampleCount() const;

    static bool isGraphicsAPISupported(GraphicsAPI api);

    nlohmann::json toJson() const;
    // Reads each key with its default when absent; the JSON library's type
    // errors are not caught here.
    void fromJson(const nlohmann::json &json);

    bool operator==(const UserConfiguration &) const = default;
};

// The same mapping as UserConfiguration::msaaSampleCount for a bare value.
std::uint32_t msaaSampleCount(UserConfiguration::Antialiasing antialiasing);

// Automatic becomes Vulkan, the one API this host has; the rest are kept.
UserConfiguration::GraphicsAPI resolveGraphicsAPI(UserConfiguration::GraphicsAPI api);

// Parses the whole stream as a "tarq.json" document. On a JSON error prints
// "JSON parsing error: ..." to stderr, resets the configuration to its
// defaults and returns false. Does not validate.
bool readUserConfiguration(UserConfiguration &configuration, std::istream &stream);
// Writes the document with 4-space indentation, sorted keys and a final
// newline, then flushes. False only on a hard stream failure.
bool writeUserConfiguration(const UserConfiguration &configuration, std::ostream &stream);

struct EmulatorConfiguration {
    bool postBlendNoise = true;
    bool postBlendNoiseNegative = false;
    bool renderToRAM = true;
    bool copyWithGPU = true;

    EmulatorConfiguration() = default;
    bool operator==(const EmulatorConfiguration &) const = default;
};

struct EnhancementConfiguration {
    enum class PresentationMode : std::uint32_t { Console = 0, SkipBuffering = 1, PresentEarly = 2 };

    bool reinterpretFixULS = true;
    PresentationMode presentationMode = PresentationMode::SkipBuffering;
    bool removeBlackBorders = true;
    bool fixRectLRWithScissor = true;
    bool forceBranch = false;
    bool fixBilerpMismatch = true;
    bool framebufferFastPath = true;
    bool scaleLOD = false;

    EnhancementConfiguration() = default;
    bool operator==(const EnhancementConfiguration &) const = default;
};

// The renderer user folder and the files in it.
struct UserPaths {
    std::filesystem::path dataPath;
    std::filesystem::path gamesPath;
    std::filesystem::path userConfigPath;
    std::filesystem::path imguiPath;
    std::filesystem::path logPath;

    // Stores the folder and, unless it is empty, the paths derived from it.
    void set(const std::filesystem::path &path);
    bool isEmpty() const;
};

// The host's application data folder joined with appId; empty when the host
// has none.
std::filesystem::path getDefaultAppDataPath(const ApplicationConfiguration &configuration);

// True when the user folder exists as a folder or was created with its
// missing parents; false when the paths are empty. Host errors other than a
// missing path raise std::filesystem::filesystem_error.
bool createUserFolder(const UserPaths &paths);

// The bodies of the Application's loadConfiguration and saveConfiguration.
// Loading returns false without touching the configuration when the file is
// switched off, the paths are empty or the file cannot be opened; otherwise it
// reads, validates whatever the result, and returns the result of reading.
bool loadUserConfiguration(UserConfiguration &configuration, const UserPaths &paths, bool useConfigurationFile);
// Creates the user folder and replaces "tarq.json"; false when switched off,
// the paths are empty, or the file cannot be written.
bool saveUserConfiguration(const UserConfiguration &configuration, const UserPaths &paths, bool useConfigurationFile);

}  // namespace Tarq
