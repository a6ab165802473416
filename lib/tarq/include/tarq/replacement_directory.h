#pragma once
// What the render context names a texture pack by.
#include <filesystem>
#include <string>

namespace Tarq {

// One pack to load: a folder, or a zip archive with the folder inside it
// that is the pack's root (empty: the archive's root).
struct ReplacementDirectory {
    std::filesystem::path path;
    std::string basePath;
};

}  // namespace Tarq
