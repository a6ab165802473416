#include "vantor/mods/mod_exports.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "vantor/exports.h"
#include "vantor/heap.h"
#include "vantor/mod_access.h"
#include "vantor/mods/mod_memory.h"
#include "halden/rdram.h"
#include "vantor/saves.h"
#include "halden/translated.h"

namespace vantor::mods {

namespace fs = std::filesystem;

namespace {

constexpr int reg_v0 = 2;
constexpr int reg_a0 = 4;

// The string argument in `reg`, or false after one log line naming the export.
bool string_argument(const std::uint8_t* rdram, const RegisterContext* ctx, int reg, const char* export_name,
                     std::string& text) {
    if (read_mod_string(rdram, ctx->r[reg], text)) {
        return true;
    }
    std::fprintf(stderr, "[WARN] %s: the string at 0x%08X does not end inside RDRAM within %zu bytes\n", export_name,
                 static_cast<std::uint32_t>(ctx->r[reg]), mod_string_limit);
    return false;
}

ModConfigValue option_argument(const std::uint8_t* rdram, const RegisterContext* ctx, std::uint64_t mod_index,
                               const char* export_name) {
    std::string option_id;
    if (!string_argument(rdram, ctx, reg_a0, export_name, option_id)) {
        return {};
    }
    return mod_option_value(static_cast<std::size_t>(mod_index), option_id);
}

// A mod id or save name becomes one folder or file name under "saves"; what
// could climb out, name a drive or stream, or garble the log is refused.
bool safe_save_component(std::string_view part) {
    if (part.empty() || part == "." || part.find("..") != std::string_view::npos) {
        return false;
    }
    for (unsigned char c : part) {
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') {
            return false;
        }
    }
    return true;
}

void return_path(std::uint8_t* rdram, RegisterContext* ctx, const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        absolute = path;  // as it is known; no better form exists
    }
    const std::u8string utf8 = absolute.u8string();
    ctx->r[reg_v0] = new_mod_string(rdram, std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

bool word_address(std::int64_t address, std::uint64_t& offset) {
    offset = static_cast<std::uint32_t>(static_cast<std::uint32_t>(address) - 0x80000000u);
    return offset % 4 == 0 && offset + 4 <= rdram_usable_size;
}

}  // namespace

void vantor_get_config_u32(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index) {
    const ModConfigValue value = option_argument(rdram, ctx, mod_index, "vantor_get_config_u32");
    std::uint32_t result = 0;
    if (const auto* index = std::get_if<std::uint32_t>(&value)) {
        result = *index;
    } else if (const auto* number = std::get_if<double>(&value)) {
        result = mips::trunc_w_d(*number);
    }
    ctx->r[reg_v0] = mips::sx32(result);
}

void vantor_get_config_double(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index) {
    const ModConfigValue value = option_argument(rdram, ctx, mod_index, "vantor_get_config_double");
    double result = 0.0;
    if (const auto* index = std::get_if<std::uint32_t>(&value)) {
        result = static_cast<double>(*index);
    } else if (const auto* number = std::get_if<double>(&value)) {
        result = *number;
    }
    ctx->f[0].d = result;
}

void vantor_get_config_string(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index) {
    const ModConfigValue value = option_argument(rdram, ctx, mod_index, "vantor_get_config_string");
    const auto* text = std::get_if<std::string>(&value);
    ctx->r[reg_v0] = text == nullptr ? 0 : new_mod_string(rdram, *text);
}

void vantor_free_config_string(std::uint8_t* rdram, RegisterContext* ctx) {
    vantor_free(rdram, ctx);  // the same blocks, the same checks
}

void vantor_get_mod_version(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index) {
    std::uint64_t offsets[3];
    for (int k = 0; k < 3; ++k) {
        if (!word_address(ctx->r[reg_a0 + k], offsets[k])) {
            std::fprintf(stderr, "[WARN] vantor_get_mod_version: a%d (0x%08X) is no word inside RDRAM; nothing written\n",
                         k, static_cast<std::uint32_t>(ctx->r[reg_a0 + k]));
            return;
        }
    }
    const Version version = mod_version_by_index(static_cast<std::size_t>(mod_index));
    const std::int32_t numbers[3] = {version.major, version.minor, version.patch};
    for (int k = 0; k < 3; ++k) {
        std::memcpy(rdram + offsets[k], &numbers[k], 4);
    }
}

void vantor_change_save_file(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index) {
    std::string name;
    if (!string_argument(rdram, ctx, reg_a0, "vantor_change_save_file", name)) {
        return;
    }
    const std::string mod_id = mod_id_by_index(static_cast<std::size_t>(mod_index));
    if (!safe_save_component(mod_id)) {
        std::fprintf(stderr, "[WARN] vantor_change_save_file: the mod id \"%s\" cannot name a save folder; the save stays\n",
                     printable_mod_text(mod_id).c_str());
        return;
    }
    if (!safe_save_component(name) || !switch_save_file(mod_id, name)) {
        std::fprintf(stderr, "[WARN] vantor_change_save_file: refused the save name \"%s\" of mod %s; the save stays\n",
                     printable_mod_text(name).c_str(), mod_id.c_str());
    }
}

void vantor_get_save_file_path(std::uint8_t* rdram, RegisterContext* ctx) {
    return_path(rdram, ctx, current_save_path());
}

void vantor_get_mod_folder_path(std::uint8_t* rdram, RegisterContext* ctx) {
    return_path(rdram, ctx, mods_folder_path());
}

void vantor_get_mod_file_path(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index) {
    return_path(rdram, ctx, mod_path_by_index(static_cast<std::size_t>(mod_index)));
}

void vantor_is_dependency_met(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index) {
    std::string dependency_id;
    if (!string_argument(rdram, ctx, reg_a0, "vantor_is_dependency_met", dependency_id)) {
        ctx->r[reg_v0] = static_cast<std::int64_t>(DependencyStatus::NotDeclared);
        return;
    }
    ctx->r[reg_v0] = mod_dependency_present(static_cast<std::size_t>(mod_index), dependency_id);
}

void register_mod_config_exports() {
    add_runtime_export_with_mod("vantor_get_config_u32", vantor_get_config_u32);
    add_runtime_export_with_mod("vantor_get_config_double", vantor_get_config_double);
    add_runtime_export_with_mod("vantor_get_config_string", vantor_get_config_string);
    add_runtime_export("vantor_free_config_string", vantor_free_config_string);
    add_runtime_export_with_mod("vantor_get_mod_version", vantor_get_mod_version);
    add_runtime_export_with_mod("vantor_change_save_file", vantor_change_save_file);
    add_runtime_export("vantor_get_save_file_path", vantor_get_save_file_path);
    add_runtime_export("vantor_get_mod_folder_path", vantor_get_mod_folder_path);
    add_runtime_export_with_mod("vantor_get_mod_file_path", vantor_get_mod_file_path);
    add_runtime_export_with_mod("vantor_is_dependency_met", vantor_is_dependency_met);
}

}  // namespace vantor::mods
