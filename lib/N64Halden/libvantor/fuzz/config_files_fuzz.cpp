// "mods.json" and the option files are outside input: any bytes read as a
// result (possibly empty), and what was read writes back and reads again
// unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "vantor/mods/config_files.h"

namespace {

namespace fs = std::filesystem;
using namespace vantor::mods;

// tmpfs where there is one: the commit syncs every file it writes.
fs::path work_folder() {
    static const fs::path folder = [] {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path f = base / ("aesk-config-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

ConfigSchema fuzz_schema() {
    ModManifest manifest;
    const char* text = R"({"options": [
        {"id": "mode", "name": "M", "type": "Enum", "options": ["Off", "On"]},
        {"id": "speed", "name": "S", "type": "Number"},
        {"id": "label", "name": "L", "type": "String"}]})";
    std::string param;
    const nlohmann::json root = nlohmann::json::parse(text);
    for (const auto& element : root["options"]) {
        parse_config_schema_option(element, manifest, param);
    }
    return manifest.config_schema;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ConfigSchema schema = fuzz_schema();
    const fs::path input = work_folder() / "input.json";
    std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    std::unordered_set<std::string> enabled;
    std::vector<std::string> order;
    read_mods_config(input, enabled, order);

    ModConfigStorage storage;
    read_mod_config_storage(input, "m", storage, schema);

    const fs::path output = work_folder() / "out.json";
    if (!write_mod_config_storage(output, "m", {}, {}, storage, schema)) __builtin_trap();
    // With nothing stored, "storage" is written as null, which reads as no file.
    ModConfigStorage again;
    const bool accepted = read_mod_config_storage(output, "m", again, schema);
    if (accepted != !storage.empty() || again != storage) __builtin_trap();

    if (!write_mods_config(output, enabled, order)) __builtin_trap();
    std::unordered_set<std::string> enabled_again;
    std::vector<std::string> order_again;
    read_mods_config(output, enabled_again, order_again);
    // Ids that were not UTF-8 come back with replacement characters.
    if (order_again.size() != order.size() || enabled_again.size() > enabled.size()) __builtin_trap();
    return 0;
}
