/*
 * Reads and writes JSON settings files so that a bad file or a failed write does not cost the user
 * their settings. Reading tries the file, then its backup, and moves an unreadable original aside;
 * writing goes through a temporary file that is committed only once it is complete. The small
 * helpers at the end pull typed values out of a document and answer with null or nullopt instead
 * of throwing.
 */
#include "shell/json_file.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "vantor/safe_file.h"

namespace tollan64 {

namespace fs = std::filesystem;

// On failure out keeps its old contents, because parsing goes into a local value first. A stream
// that was open is closed on return either way.
bool read_json_file(std::ifstream& stream, json& out) {
    if (!stream.is_open()) {
        return false;
    }
    bool ok = true;
    try {
        // Reads one value and stops there, like the stream operator does.
        json value;
        stream >> value;
        out = std::move(value);
    } catch (const json::exception&) {
        ok = false;
    }
    stream.close();
    return ok;
}

namespace {

// How many refused versions of one settings file are kept beside it.
constexpr std::size_t unreadable_versions_kept = 5;

// A file the user may have edited by hand is never lost: it goes aside
// before the settings are written again, so a second bad edit cannot
// overwrite the first one's backup.
void keep_unreadable(const fs::path& path, bool from_backup) {
    const char* source = from_backup ? "its backup" : "their defaults";
    const fs::path kept = vantor::move_aside(path, "unreadable", unreadable_versions_kept);
    if (kept.empty()) {
        std::fprintf(stderr,
                     "[aesk] The settings file %s could not be read, nor moved aside; the settings come from %s, "
                     "and the file is kept as %s when they are next written.\n",
                     path.c_str(), source, vantor::backup_path_for(path).c_str());
        return;
    }
    std::fprintf(stderr, "[aesk] The settings file %s could not be read; it is kept as %s, and the settings come from %s.\n",
                 path.c_str(), kept.c_str(), source);
}

}  // namespace

bool read_json_file_or_backup(const fs::path& path, json& out) {
    std::ifstream file(path, std::ios::binary);
    const bool opened = file.is_open();
    if (read_json_file(file, out)) {
        return true;
    }
    std::ifstream backup = vantor::open_backup_for_read(path, std::ios::binary);
    const bool from_backup = read_json_file(backup, out);
    std::error_code ec;
    // A file that is merely missing leaves nothing to keep. symlink_status does not follow links,
    // so a settings path that is itself a symlink is left in place. Both streams are closed by
    // now, before the file is moved.
    if (opened && fs::is_regular_file(fs::symlink_status(path, ec))) {
        keep_unreadable(path, from_backup);
    }
    return from_backup;
}

std::string format_json_document(const json& document) {
    // Invalid UTF-8 is replaced in the output; the library's default handler would throw. Other
    // non-ASCII text is written as it is, not escaped.
    return document.dump(4, ' ', false, json::error_handler_t::replace);
}

bool save_json_file(const fs::path& path, const json& document) {
    std::ofstream out = vantor::open_temp_for_write(path, std::ios::binary);
    if (!out.is_open()) {
        return false;
    }
    out << format_json_document(document);
    // Closing flushes the last buffered bytes, so a full disk may only show up here; the check has
    // to come after it.
    out.close();
    // A temporary file that was not written whole must never replace the file.
    if (out.fail()) {
        return false;
    }
    return vantor::commit_temp_file(path);
}

// The pointer leads into the document and lasts only as long as that member does. The json_
// helpers below accept its null result.
const json* find_member(const json& document, const char* key) {
    if (!document.is_object()) {
        return nullptr;
    }
    auto it = document.find(key);
    return it == document.end() ? nullptr : &*it;
}

std::optional<std::int32_t> json_int32(const json* value) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_boolean()) {
        return value->get<bool>() ? 1 : 0;
    }
    // Must come before the signed case: is_number_integer is also true for unsigned values, and
    // one above the int64 range would wrap when read as signed.
    if (value->is_number_unsigned()) {
        std::uint64_t v = value->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(highest)) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(v);
    }
    if (value->is_number_integer()) {
        std::int64_t v = value->get<std::int64_t>();
        if (v < lowest || v > highest) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(v);
    }
    if (value->is_number_float()) {
        // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. The range test comes
        // before the cast, which is undefined for a double that does not fit.
        double v = std::trunc(value->get<double>());
        if (!std::isfinite(v) || v < static_cast<double>(lowest) || v > static_cast<double>(highest)) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(v);
    }
    return std::nullopt;
}

std::optional<bool> json_bool(const json* value) {
    if (value == nullptr || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<std::string> json_string(const json* value) {
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

}  // namespace tollan64
