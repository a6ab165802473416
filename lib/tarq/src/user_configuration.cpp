/*
 * Holds the user's settings, turns them into JSON and back, and finds the files they are kept in.
 * Loading goes from the file through readUserConfiguration and fromJson to validate, which brings
 * the values into range; saving creates the data folder if needed and writes what toJson builds.
 * The paths come from UserPaths, and an empty data path turns loading and saving off. A setting
 * has to be added to toJson, fromJson and, if it has a range, validate.
 */
#include "tarq/user_configuration.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>

#include <nlohmann/json.hpp>

#include <hostos/paths.h>

namespace Tarq {

using json = nlohmann::json;
using UC = UserConfiguration;

// The library's enumeration mapping is exactly the file's rule: the first
// entry is written for a value in no entry, and read for a name in no entry
// or a value that is not a string.
NLOHMANN_JSON_SERIALIZE_ENUM(UC::GraphicsAPI, {{UC::GraphicsAPI::D3D12, "D3D12"},
                                               {UC::GraphicsAPI::Vulkan, "Vulkan"},
                                               {UC::GraphicsAPI::Metal, "Metal"},
                                               {UC::GraphicsAPI::Automatic, "Automatic"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UC::Resolution, {{UC::Resolution::Original, "Original"},
                                              {UC::Resolution::WindowIntegerScale, "WindowIntegerScale"},
                                              {UC::Resolution::Manual, "Manual"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UC::Antialiasing, {{UC::Antialiasing::None, "None"},
                                                {UC::Antialiasing::MSAA2X, "MSAA2X"},
                                                {UC::Antialiasing::MSAA4X, "MSAA4X"},
                                                {UC::Antialiasing::MSAA8X, "MSAA8X"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UC::Filtering, {{UC::Filtering::Nearest, "Nearest"},
                                             {UC::Filtering::Linear, "Linear"},
                                             {UC::Filtering::AntiAliasedPixelScaling, "AntiAliasedPixelScaling"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UC::AspectRatio, {{UC::AspectRatio::Original, "Original"},
                                               {UC::AspectRatio::Expand, "Expand"},
                                               {UC::AspectRatio::Manual, "Manual"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UC::Upscale2D, {{UC::Upscale2D::Original, "Original"},
                                             {UC::Upscale2D::ScaledOnly, "ScaledOnly"},
                                             {UC::Upscale2D::All, "All"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UC::RefreshRate, {{UC::RefreshRate::Original, "Original"},
                                               {UC::RefreshRate::Display, "Display"},
                                               {UC::RefreshRate::Manual, "Manual"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UC::InternalColorFormat, {{UC::InternalColorFormat::Standard, "Standard"},
                                                       {UC::InternalColorFormat::High, "High"},
                                                       {UC::InternalColorFormat::Automatic, "Automatic"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UC::HardwareResolve, {{UC::HardwareResolve::Disabled, "Disabled"},
                                                   {UC::HardwareResolve::Enabled, "Enabled"},
                                                   {UC::HardwareResolve::Automatic, "Automatic"}})

namespace {

// The settings sit in an object under this key, not at the top level of the document.
constexpr const char *ConfigurationKey = "configuration";
constexpr const char *UserConfigFileName = "tarq.json";
constexpr const char *ImguiFileName = "tarq-imgui.ini";
constexpr const char *LogFileName = "tarq.log";
constexpr const char *GamesFolderName = "games";

// Integers follow the library's type rules (and its error text for a
// non-number), but a value outside 32 bits is saturated instead of being cast,
// which would wrap or be undefined.
std::int32_t readInt32(const json &object, const char *key, std::int32_t missing) {
    // Fetched as raw JSON first, because asking for an int32 directly would convert the number
    // before its range could be checked.
    const json value = object.value(key, json(missing));
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_float()) {
        // Clamped while still a double, then cut toward zero: 2.9 gives 2, and 3e9 gives
        // 2147483647.
        return std::int32_t(std::clamp(value.get<double>(), double(low), double(high)));
    }
    // Must come before the signed test, which is true for unsigned numbers as well:
    // 18446744073709551615 read as a signed 64-bit value would be -1 instead of saturating at the
    // top.
    if (value.is_number_unsigned()) {
        return std::int32_t(std::min<std::uint64_t>(value.get<std::uint64_t>(), std::uint64_t(high)));
    }
    if (value.is_number_integer()) {
        return std::int32_t(std::clamp(value.get<std::int64_t>(), low, high));
    }
    // What is left is not a number: a boolean reads as 0 or 1, and anything else throws the
    // library's type error, which readUserConfiguration catches.
    return value.get<std::int32_t>();
}

// Brings an enumeration value into range, where top has to be the enumerator with the highest
// value. The comparison is unsigned, so a negative value counts as very large and also ends at
// top.
template <typename Enum>
Enum clampEnum(Enum value, Enum top) {
    return Enum(std::min(std::uint32_t(value), std::uint32_t(top)));
}

}  // namespace

// Forces the fields into their ranges in place and reports nothing. Loading calls it after
// reading, since fromJson takes numbers as they come.
void UserConfiguration::validate() {
    graphicsAPI = clampEnum(graphicsAPI, GraphicsAPI::Automatic);
    resolution = clampEnum(resolution, Resolution::Manual);
    // Any positive number means on, so 3 becomes 1 and -2 becomes 0.
    displayBuffering = displayBuffering > 0 ? 1 : 0;
    antialiasing = clampEnum(antialiasing, Antialiasing::MSAA8X);
    aspectRatio = clampEnum(aspectRatio, AspectRatio::Manual);
    extAspectRatio = clampEnum(extAspectRatio, AspectRatio::Manual);
    upscale2D = clampEnum(upscale2D, Upscale2D::All);
    resolutionMultiplier = std::clamp(resolutionMultiplier, MinimumResolutionMultiplier, MaximumResolutionMultiplier);
    // Out-of-range numbers go to the nearest bound instead of the default: 0 becomes 1 and 100
    // becomes 32.
    downsampleMultiplier = std::clamp(downsampleMultiplier, 1, 32);
    filtering = clampEnum(filtering, Filtering::AntiAliasedPixelScaling);
    aspectTarget = std::clamp(aspectTarget, MinimumAspectTarget, MaximumAspectTarget);
    extAspectTarget = std::clamp(extAspectTarget, MinimumAspectTarget, MaximumAspectTarget);
    refreshRate = clampEnum(refreshRate, RefreshRate::Manual);
    refreshRateTarget = std::clamp(refreshRateTarget, 10, 1000);
    internalColorFormat = clampEnum(internalColorFormat, InternalColorFormat::Automatic);
    hardwareResolve = clampEnum(hardwareResolve, HardwareResolve::Automatic);
    // A known value that isGraphicsAPISupported refuses, so clamping does not catch it; Automatic
    // leaves the choice to resolveGraphicsAPI.
    if (graphicsAPI == GraphicsAPI::Metal) {
        graphicsAPI = GraphicsAPI::Automatic;
    }
}

std::uint32_t msaaSampleCount(UserConfiguration::Antialiasing antialiasing) {
    switch (antialiasing) {
    case UserConfiguration::Antialiasing::MSAA2X:
        return 2;
    case UserConfiguration::Antialiasing::MSAA4X:
        return 4;
    case UserConfiguration::Antialiasing::MSAA8X:
        return 8;
    // None, like any value outside the enumeration, means one sample per pixel.
    default:
        return 1;
    }
}

// The qualification is needed: inside the class the plain name finds this member, which takes no
// argument, and not the free function.
std::uint32_t UserConfiguration::msaaSampleCount() const { return Tarq::msaaSampleCount(antialiasing); }

bool UserConfiguration::isGraphicsAPISupported(GraphicsAPI api) { return api != GraphicsAPI::Metal; }

// Replaces just Automatic, by Vulkan; any other value, Metal included, comes back unchanged. The
// stored setting is not touched, so the file keeps saying Automatic.
UserConfiguration::GraphicsAPI resolveGraphicsAPI(UserConfiguration::GraphicsAPI api) {
    return api == UserConfiguration::GraphicsAPI::Automatic ? UserConfiguration::GraphicsAPI::Vulkan : api;
}

// The enumerations are written by name through the mappings above, so reordering their values does
// not change what a saved file means. The keys have to match those in fromJson.
json UserConfiguration::toJson() const {
    json j = json::object();
    j["graphicsAPI"] = graphicsAPI;
    j["resolution"] = resolution;
    j["displayBuffering"] = displayBuffering;
    j["antialiasing"] = antialiasing;
    j["resolutionMultiplier"] = resolutionMultiplier;
    j["downsampleMultiplier"] = downsampleMultiplier;
    j["filtering"] = filtering;
    j["aspectRatio"] = aspectRatio;
    j["aspectTarget"] = aspectTarget;
    j["extAspectRatio"] = extAspectRatio;
    j["extAspectTarget"] = extAspectTarget;
    j["upscale2D"] = upscale2D;
    j["threePointFiltering"] = threePointFiltering;
    j["refreshRate"] = refreshRate;
    j["refreshRateTarget"] = refreshRateTarget;
    j["internalColorFormat"] = internalColorFormat;
    j["hardwareResolve"] = hardwareResolve;
    j["idleWorkActive"] = idleWorkActive;
    j["developerMode"] = developerMode;
    return j;
}

void UserConfiguration::fromJson(const json &j) {
    // An absent key takes the constructed default, not the value held before.
    const UserConfiguration d;
    graphicsAPI = j.value("graphicsAPI", d.graphicsAPI);
    resolution = j.value("resolution", d.resolution);
    // The plain 32-bit integers go through readInt32 to saturate. The other fields use the
    // library's own conversion, which throws if, say, aspectTarget holds a string.
    displayBuffering = readInt32(j, "displayBuffering", d.displayBuffering);
    antialiasing = j.value("antialiasing", d.antialiasing);
    resolutionMultiplier = j.value("resolutionMultiplier", d.resolutionMultiplier);
    downsampleMultiplier = readInt32(j, "downsampleMultiplier", d.downsampleMultiplier);
    filtering = j.value("filtering", d.filtering);
    aspectRatio = j.value("aspectRatio", d.aspectRatio);
    aspectTarget = j.value("aspectTarget", d.aspectTarget);
    extAspectRatio = j.value("extAspectRatio", d.extAspectRatio);
    extAspectTarget = j.value("extAspectTarget", d.extAspectTarget);
    upscale2D = j.value("upscale2D", d.upscale2D);
    threePointFiltering = j.value("threePointFiltering", d.threePointFiltering);
    refreshRate = j.value("refreshRate", d.refreshRate);
    refreshRateTarget = readInt32(j, "refreshRateTarget", d.refreshRateTarget);
    internalColorFormat = j.value("internalColorFormat", d.internalColorFormat);
    hardwareResolve = j.value("hardwareResolve", d.hardwareResolve);
    idleWorkActive = j.value("idleWorkActive", d.idleWorkActive);
    developerMode = j.value("developerMode", d.developerMode);
}

// Returns false if the text cannot be parsed or a value has the wrong type, and configuration then
// holds the defaults, not its earlier values. One bad value therefore resets all settings.
bool readUserConfiguration(UserConfiguration &configuration, std::istream &stream) {
    try {
        // The arguments ask for no callback, for exceptions on errors, and for comments in the
        // file to count as errors.
        const json document = json::parse(stream, nullptr, true, false);
        UserConfiguration read;
        // A document without the key reads as an empty object and gives the defaults, which is a
        // success. A document that is not an object, such as an array, throws here.
        read.fromJson(document.value(ConfigurationKey, json::object()));
        configuration = read;
    } catch (const json::exception &e) {
        std::fprintf(stderr, "JSON parsing error: %s\n", e.what());
        configuration = UserConfiguration();
        return false;
    }
    return !stream.bad();
}

bool writeUserConfiguration(const UserConfiguration &configuration, std::ostream &stream) {
    json document = json::object();
    document[ConfigurationKey] = configuration.toJson();
    stream << document.dump(4) << '\n';
    stream.flush();
    return !stream.bad();
}

// An empty path clears dataPath alone and leaves the other paths as they were, so callers have to
// ask isEmpty before using them.
void UserPaths::set(const std::filesystem::path &path) {
    dataPath = path;
    if (path.empty()) {
        return;
    }
    gamesPath = path / GamesFolderName;
    userConfigPath = path / UserConfigFileName;
    imguiPath = path / ImguiFileName;
    logPath = path / LogFileName;
}

bool UserPaths::isEmpty() const { return dataPath.empty(); }

std::filesystem::path getDefaultAppDataPath(const ApplicationConfiguration &configuration) {
    const std::filesystem::path folder = hostos::local_app_data_folder();
    // Without this test the result would be the bare appId, a path relative to the current
    // directory. The empty path returned instead makes isEmpty true once it is passed to set.
    if (folder.empty()) {
        return {};
    }
    return folder / configuration.appId;
}

// Returns false for empty paths only; failures of the file system are thrown, and
// saveUserConfiguration turns them into false.
bool createUserFolder(const UserPaths &paths) {
    if (paths.isEmpty()) {
        return false;
    }
    // The throwing status() reports every error but a missing path, which is
    // the case the folder is created for. Symbolic links are followed: a
    // linked data folder is an ordinary set-up here.
    if (std::filesystem::is_directory(std::filesystem::status(paths.dataPath))) {
        return true;
    }
    // Creates missing parent folders as well.
    std::filesystem::create_directories(paths.dataPath);
    return true;
}

// False has two meanings: with the file switched off, no data path or a file that does not open,
// configuration is untouched; after a failed read it holds validated defaults.
bool loadUserConfiguration(UserConfiguration &configuration, const UserPaths &paths, bool useConfigurationFile) {
    if (!useConfigurationFile || paths.isEmpty()) {
        return false;
    }
    std::ifstream stream(paths.userConfigPath, std::ios::binary);
    if (!stream.is_open()) {
        return false;
    }
    const bool read = readUserConfiguration(configuration, stream);
    // Runs after a failed read too, so the caller gets values in range either way.
    configuration.validate();
    return read;
}

bool saveUserConfiguration(const UserConfiguration &configuration, const UserPaths &paths, bool useConfigurationFile) {
    if (!useConfigurationFile || paths.isEmpty()) {
        return false;
    }
    try {
        if (!createUserFolder(paths)) {
            return false;
        }
    } catch (const std::filesystem::filesystem_error &) {
        // Saving runs after edits on the render context's thread; a folder
        // that cannot be made only means the edit is not kept.
        return false;
    }
    // Binary mode keeps the line ends as written on all platforms. The file is opened after the
    // folder step because opening a stream does not create missing folders.
    std::ofstream stream(paths.userConfigPath, std::ios::binary | std::ios::trunc);
    if (!stream.is_open()) {
        return false;
    }
    return writeUserConfiguration(configuration, stream);
}

}  // namespace Tarq
