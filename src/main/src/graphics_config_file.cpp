/*
 * Turns the renderer's settings into JSON and back, and ties both directions to a file. Loading
 * takes each member on its own with GraphicsConfig's defaults as fallbacks, so one bad number does
 * not cost the other settings. The saving and loading functions must use the same key strings, or
 * a setting is lost between runs.
 */
#include "shell/graphics_config_file.h"

#include "shell/config_enums.h"

namespace tollan64 {

using veskor::renderer::GraphicsConfig;

namespace {

// The renderer divides and allocates by these: a hand-edited zero, negative or
// huge value must not reach it.
constexpr std::int32_t max_downsampling = 16;
constexpr std::int32_t max_refresh_rate = 1000;

// A value outside the range is replaced, not clamped: a ds_option of 20 gives the default, not 16.
std::int32_t int_in_range(const json* value, std::int32_t low, std::int32_t high, std::int32_t fallback) {
    std::optional<std::int32_t> v = json_int32(value);
    return v && *v >= low && *v <= high ? *v : fallback;
}

}  // namespace

void save_graphics_config_json(json& out, const GraphicsConfig& config) {
    out = json::object();
    out["res_option"] = config.res_option;
    out["wm_option"] = config.wm_option;
    out["hr_option"] = config.hr_option;
    out["api_option"] = config.api_option;
    out["ds_option"] = config.ds_option;
    out["ar_option"] = config.ar_option;
    out["msaa_option"] = config.msaa_option;
    out["rr_option"] = config.rr_option;
    out["hpfb_option"] = config.hpfb_option;
    out["rr_manual_value"] = config.rr_manual_value;
    out["developer_mode"] = config.developer_mode;
}

void load_graphics_config_json(const json& document, GraphicsConfig& out) {
    // Fallbacks come from a fresh config, not from what `out` held before, so the result depends
    // on the document alone.
    const GraphicsConfig defaults;
    auto member = [&](const char* key) { return find_member(document, key); };
    out.res_option = json_enum(member("res_option"), defaults.res_option);
    out.wm_option = json_enum(member("wm_option"), defaults.wm_option);
    out.hr_option = json_enum(member("hr_option"), defaults.hr_option);
    out.api_option = json_enum(member("api_option"), defaults.api_option);
    out.ds_option = int_in_range(member("ds_option"), 1, max_downsampling, defaults.ds_option);
    out.ar_option = json_enum(member("ar_option"), defaults.ar_option);
    out.msaa_option = json_enum(member("msaa_option"), defaults.msaa_option);
    out.rr_option = json_enum(member("rr_option"), defaults.rr_option);
    out.hpfb_option = json_enum(member("hpfb_option"), defaults.hpfb_option);
    out.rr_manual_value = int_in_range(member("rr_manual_value"), 1, max_refresh_rate, defaults.rr_manual_value);
    out.developer_mode = json_bool(member("developer_mode")).value_or(defaults.developer_mode);
}

bool load_graphics_config_file(const std::filesystem::path& path) {
    json document;
    // Returning here leaves the settings in use as they were, since nothing is applied until a
    // document has been read and converted.
    if (!read_json_file_or_backup(path, document)) {
        return false;
    }
    GraphicsConfig config;
    load_graphics_config_json(document, config);
    veskor::apply_graphics_config(config);
    return true;
}

bool save_graphics_config_file(const std::filesystem::path& path) {
    json document;
    // Writes what the runtime holds at this moment, so a change has to be applied there before it
    // can be saved.
    save_graphics_config_json(document, veskor::read_graphics_config());
    return save_json_file(path, document);
}

}  // namespace tollan64
