#pragma once
// How the render context asks the renderer to find its user folder.
#include <filesystem>
#include <string>

namespace Tarq {

struct ApplicationConfiguration {
    // Folder name under the host's application data folder.
    std::string appId = "tarq";
    // The renderer user folder; replaced by the default when detectDataPath is set.
    std::filesystem::path appDataPath;
    bool detectDataPath = true;
    // When false, "tarq.json" is neither read nor written.
    bool useConfigurationFile = true;
};

}  // namespace Tarq
