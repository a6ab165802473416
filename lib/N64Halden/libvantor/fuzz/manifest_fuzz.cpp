// "mod.json" is outside input: any bytes give a result code, and a manifest
// that parses is one the rest of the mod system can rely on.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "vantor/mods/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vantor::mods;
    ModManifest manifest;
    std::string error_param;
    const ModOpenError result =
        parse_mod_manifest(manifest, std::span<const char>(reinterpret_cast<const char*>(data), size), error_param);
    if (result != ModOpenError::Good) {
        return 0;
    }
    // Lookups point at the first entry of their id and every option's data
    // matches its type.
    for (const auto& [id, index] : manifest.dependencies_by_id) {
        if (index >= manifest.dependencies.size() || manifest.dependencies[index].mod_id != id) __builtin_trap();
    }
    for (const auto& [id, index] : manifest.config_schema.options_by_id) {
        if (index >= manifest.config_schema.options.size() || manifest.config_schema.options[index].id != id)
            __builtin_trap();
    }
    for (const ConfigOption& option : manifest.config_schema.options) {
        if (static_cast<std::size_t>(option.type) != option.data.index() + 1) __builtin_trap();
        if (const auto* e = std::get_if<ConfigOptionEnum>(&option.data)) {
            if (!e->options.empty() && e->default_value >= e->options.size()) __builtin_trap();
        }
    }
    return 0;
}
