#pragma once
// Reading and writing the JSON configuration files of the user data folder.
// Files are written through safe file writing (".temp", then commit with the
// previous version kept as ".bak"); reading falls back to the backup when the
// file cannot be opened or does not parse.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tollan64 {

using json = nlohmann::json;

// One JSON value from the stream (text after it is not examined); false when
// the stream is not open or does not parse. The stream is closed afterwards.
bool read_json_file(std::ifstream& stream, json& out);

// The file, or its backup when the file cannot be read as JSON.
bool read_json_file_or_backup(const std::filesystem::path& path, json& out);

// The document as the files hold it: indent 4, keys in byte order, UTF-8, no
// line end after the closing brace.
std::string format_json_document(const json& document);

// True when the new version was committed.
bool save_json_file(const std::filesystem::path& path, const json& document);

// The member `key` of an object, or null when the document is not an object
// or lacks the key.
const json* find_member(const json& document, const char* key);

// An integer from a JSON number or boolean, floating values truncated toward
// zero. Anything else, and numbers outside 32 bits, are no value: a hand-edited
// file must not stop the program.
std::optional<std::int32_t> json_int32(const json* value);

// Only a JSON boolean is a boolean.
std::optional<bool> json_bool(const json* value);

// Only a JSON string is a string.
std::optional<std::string> json_string(const json* value);

}  // namespace tollan64
