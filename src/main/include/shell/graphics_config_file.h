#pragma once
// "graphics.json": the graphics configuration record as a file.
#include <filesystem>

#include "shell/json_file.h"
#include "veskor/graphics_config.h"

namespace tollan64 {

void save_graphics_config_json(json& out, const veskor::renderer::GraphicsConfig& config);

// Every field from its key, or its default when the key is absent, of the
// wrong type or out of range.
void load_graphics_config_json(const json& document, veskor::renderer::GraphicsConfig& out);

// Reads the file (or its backup) and applies it as the live configuration.
bool load_graphics_config_file(const std::filesystem::path& path);

// Writes the live configuration to the file.
bool save_graphics_config_file(const std::filesystem::path& path);

}  // namespace tollan64
