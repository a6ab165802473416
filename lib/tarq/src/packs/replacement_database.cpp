/*
 * Holds the list of replacement textures of a pack, reads and writes it as JSON, and works out
 * which file in the pack serves which texture hash. from_json fills the database and builds the
 * map from hash to position; resolvePaths then lists a pack's files and adds its findings to a map
 * the caller owns. Each finding keeps the texture's own operation and shift beside the resolved
 * ones, so both can be worked out again after filters or defaults change. Paths and wildcards are
 * compared with "/" as separator.
 */
#include "tarq/replacement_database.h"

#include "pack_paths.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace Tarq {

using json = nlohmann::json;

namespace {

// The position of a name is the numeric value of its enumerator, since readName and writeName cast
// between the two. Reordering a table changes what existing files mean, and the first name doubles
// as the fallback for unknown text.
const std::vector<std::string> autoPathNames = {"tarq", "rice"};
const std::vector<std::string> operationNames = {"preload", "stream", "stall", "auto"};
const std::vector<std::string> shiftNames = {"none", "half", "auto"};

// A name outside the table, or a value that is not a string, is the table's
// first value; a missing key is `missing`.
template <typename Enum>
Enum readName(const json& object, const char* key, const std::vector<std::string>& names, Enum missing) {
    auto found = object.find(key);
    if (found == object.end()) {
        return missing;
    }
    // The comparison is exact, so an operation written "Stream" with a capital is unknown and
    // reads as "preload", not as the default for a missing key.
    if (found->is_string()) {
        const auto& text = found->get_ref<const std::string&>();
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == text) {
                return static_cast<Enum>(i);
            }
        }
    }
    return static_cast<Enum>(0);
}

template <typename Enum>
const std::string& writeName(Enum value, const std::vector<std::string>& names) {
    auto index = static_cast<uint32_t>(value);
    return index < names.size() ? names[index] : names[0];
}

// Objects are required where the document has them: value() raises the
// library's own error for anything else.
void requireObject(const json& j) {
    (void)j.value("", json());
}

// Numbers cut toward zero and booleans, without a range check; a fraction
// beyond 64 bits reads as 0 rather than overflow.
uint32_t readVersion(const json& object, const char* key, uint32_t missing) {
    auto found = object.find(key);
    if (found == object.end()) {
        return missing;
    }
    if (found->is_boolean()) {
        return found->get<bool>() ? 1 : 0;
    }
    if (found->is_number_float()) {
        // 2.9 reads as 2. The limits lie just inside the signed 64-bit range, about 9.22e18,
        // beyond which the cast would be undefined; NaN fails both comparisons and gives 0 as
        // well.
        double value = std::trunc(found->get<double>());
        return (value > -9.2e18 && value < 9.2e18) ? static_cast<uint32_t>(static_cast<int64_t>(value)) : 0;
    }
    // Has to come before the integer test, which is also true for unsigned numbers. Values are
    // then cut to 32 bits, so -1 reads as 4294967295.
    if (found->is_number_unsigned()) {
        return static_cast<uint32_t>(found->get<uint64_t>());
    }
    if (found->is_number_integer()) {
        return static_cast<uint32_t>(found->get<int64_t>());
    }
    // What is left is not a number, and get raises the library's type error for it.
    return found->get<uint32_t>();
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

std::string asciiLower(std::string text) {
    for (char& c : text) {
        c = asciiLower(c);
    }
    return text;
}

}  // namespace

// Matches the whole text, with letter case, where "?" stands for one character and "*" for any
// run, "/" included. Only the latest star is remembered: on a mismatch it takes one more character
// and matching resumes behind it. For "abcbd" and "a*bd" the star first takes nothing, "b" matches
// but "c" is not "d"; it then grows to "bc" and the final "bd" fits.
bool replacementWildcardMatch(const std::string& text, const std::string& pattern) {
    if (text.empty()) {
        return pattern.find_first_not_of('*') == std::string::npos;
    }
    size_t i = 0, j = 0;
    size_t starPattern = std::string::npos, starText = 0;
    while (i < text.size()) {
        if (j < pattern.size() && (pattern[j] == '?' || pattern[j] == text[i])) {
            ++i;
            ++j;
        } else if (j < pattern.size() && pattern[j] == '*') {
            starPattern = j;
            starText = i;
            ++j;
        } else if (starPattern != std::string::npos) {
            i = ++starText;
            j = starPattern + 1;
        } else {
            return false;
        }
    }
    // The text is used up, so the rest of the pattern fits only if it is all stars.
    while (j < pattern.size() && pattern[j] == '*') {
        ++j;
    }
    return j == pattern.size();
}

void from_json(const json& j, ReplacementDatabase& database) {
    // Clears what was there, so nothing of an earlier document survives. An exception further down
    // leaves the database partly filled and its hash map not built.
    database = ReplacementDatabase();
    requireObject(j);
    if (auto found = j.find("configuration"); found != j.end()) {
        const json& c = *found;
        requireObject(c);
        auto& configuration = database.configuration;
        configuration.configurationVersion = readVersion(c, "configurationVersion", 1);
        configuration.autoPath = readName(c, "autoPath", autoPathNames, ReplacementAutoPath::Tarq);
        configuration.defaultOperation =
            readName(c, "defaultOperation", operationNames, ReplacementOperation::Stream);
        // The default depends on the version in the file: without the key, versions below 3 mean
        // no shift and later ones a half shift. configurationVersion must therefore be read first.
        configuration.defaultShift = readName(c, "defaultShift", shiftNames,
                                              configuration.configurationVersion >= 3 ? ReplacementShift::Half
                                                                                      : ReplacementShift::None);
        configuration.hashVersion = readVersion(c, "hashVersion", 1);
    }
    if (auto found = j.find("textures"); found != j.end()) {
        for (const json& t : found->get<std::vector<json>>()) {
            requireObject(t);
            ReplacementTexture texture;
            texture.path = t.value("path", std::string());
            if (auto hashes = t.find("hashes"); hashes != t.end()) {
                requireObject(*hashes);
                texture.hashes.tarq = hashes->value("tarqv1", std::string());
                // The older key "tarqv1" serves as the default for "tarq", so the newer one wins
                // when both are present.
                texture.hashes.tarq = hashes->value("tarq", texture.hashes.tarq);
                texture.hashes.rice = hashes->value("rice", std::string());
            }
            texture.operation = readName(t, "operation", operationNames, ReplacementOperation::Auto);
            texture.shift = readName(t, "shift", shiftNames, ReplacementShift::Auto);
            database.textures.push_back(std::move(texture));
        }
    }
    if (auto found = j.find("operationFilters"); found != j.end()) {
        for (const json& f : found->get<std::vector<json>>()) {
            requireObject(f);
            // Texture paths keep their separators until resolvePaths, but wildcards are converted
            // here because resolveOperation matches them against converted paths.
            database.operationFilters.push_back(
                {withForwardSlashes(f.value("wildcard", std::string())),
                 readName(f, "operation", operationNames, ReplacementOperation::Stream)});
        }
    }
    if (auto found = j.find("shiftFilters"); found != j.end()) {
        for (const json& f : found->get<std::vector<json>>()) {
            requireObject(f);
            database.shiftFilters.push_back(
                {withForwardSlashes(f.value("wildcard", std::string())), readName(f, "shift", shiftNames, ReplacementShift::Half)});
        }
    }
    if (auto found = j.find("extraFiles"); found != j.end()) {
        database.extraFiles = found->get<std::vector<std::string>>();
    }
    database.buildHashMap();
    // Raised only after the file's own version has chosen the default shift. That default is now
    // explicit in the configuration and to_json writes it out, so saving as version 3 does not
    // change its meaning.
    database.configuration.configurationVersion = 3;
}

void to_json(json& j, const ReplacementDatabase& database) {
    const auto& c = database.configuration;
    j = json::object();
    j["configuration"] = {
        {"configurationVersion", 3},
        {"autoPath", writeName(c.autoPath, autoPathNames)},
        {"defaultOperation", writeName(c.defaultOperation, operationNames)},
        {"defaultShift", writeName(c.defaultShift, shiftNames)},
        {"hashVersion", c.hashVersion},
    };
    json textures = json::array();
    for (const auto& texture : database.textures) {
        json t = {{"path", texture.path}, {"hashes", {{"tarq", texture.hashes.tarq}, {"rice", texture.hashes.rice}}}};
        // Left out when Auto, which is what from_json assumes for a missing key.
        if (texture.operation != ReplacementOperation::Auto) {
            t["operation"] = writeName(texture.operation, operationNames);
        }
        if (texture.shift != ReplacementShift::Auto) {
            t["shift"] = writeName(texture.shift, shiftNames);
        }
        textures.push_back(std::move(t));
    }
    j["textures"] = std::move(textures);
    json operationFilters = json::array();
    for (const auto& filter : database.operationFilters) {
        operationFilters.push_back(
            {{"wildcard", filter.wildcard}, {"operation", writeName(filter.operation, operationNames)}});
    }
    j["operationFilters"] = std::move(operationFilters);
    json shiftFilters = json::array();
    for (const auto& filter : database.shiftFilters) {
        shiftFilters.push_back({{"wildcard", filter.wildcard}, {"shift", writeName(filter.shift, shiftNames)}});
    }
    j["shiftFilters"] = std::move(shiftFilters);
    j["extraFiles"] = database.extraFiles;
}

// Adds a texture or overwrites the one with the same hash in place, and returns its position.
// Overwriting keeps the other positions stable, which tarqHashMap depends on: code that removes or
// reorders textures must call buildHashMap afterwards.
uint32_t ReplacementDatabase::addReplacement(const ReplacementTexture& texture) {
    uint64_t hash = stringToHash(texture.hashes.tarq);
    if (auto found = tarqHashMap.find(hash); found != tarqHashMap.end()) {
        textures[found->second] = texture;
        return found->second;
    }
    auto position = static_cast<uint32_t>(textures.size());
    textures.push_back(texture);
    tarqHashMap[hash] = position;
    return position;
}

// An unknown hash gives a default-constructed texture, not an error.
ReplacementTexture ReplacementDatabase::getReplacement(uint64_t hash) const {
    auto found = tarqHashMap.find(hash);
    return found == tarqHashMap.end() ? ReplacementTexture() : textures[found->second];
}

void ReplacementDatabase::buildHashMap() {
    tarqHashMap.clear();
    for (uint32_t i = 0; i < textures.size(); ++i) {
        if (!textures[i].hashes.tarq.empty()) {
            // Of two textures with the same hash the later position stays in the map.
            tarqHashMap[stringToHash(textures[i].hashes.tarq)] = i;
        }
    }
}

ReplacementOperation ReplacementDatabase::resolveOperation(const std::string& path,
                                                           ReplacementOperation operation) const {
    if (operation != ReplacementOperation::Auto) {
        return operation;
    }
    ReplacementOperation result = configuration.defaultOperation;
    for (const auto& filter : operationFilters) {
        if (replacementWildcardMatch(path, filter.wildcard)) {
            result = filter.operation;
        }
    }
    return result;
}

ReplacementShift ReplacementDatabase::resolveShift(const std::string& path, ReplacementShift shift) const {
    if (shift != ReplacementShift::Auto) {
        return shift;
    }
    ReplacementShift result = configuration.defaultShift;
    for (const auto& filter : shiftFilters) {
        if (replacementWildcardMatch(path, filter.wildcard)) {
            result = filter.shift;
        }
    }
    return result;
}

void ReplacementDatabase::resolveOperations(ReplacementResolvedMap& resolvedMap) const {
    for (auto& [hash, resolved] : resolvedMap) {
        // Starts from entryOperation, not from the earlier result. Otherwise a value that once
        // came from a filter would look like the texture's own setting and block later changes.
        resolved.operation = resolveOperation(resolved.path, resolved.entryOperation);
    }
}

void ReplacementDatabase::resolveShifts(ReplacementResolvedMap& resolvedMap) const {
    for (auto& [hash, resolved] : resolvedMap) {
        resolved.shift = resolveShift(resolved.path, resolved.entryShift);
    }
}

// Works in two passes: the first lists the pack and indexes image files by the hash in their
// names, the second goes through the textures and uses their explicit path or, without one, that
// index. The caller may pass the same resolvedMap for several packs; missingHashes and
// preloadPaths may be null.
void ReplacementDatabase::resolvePaths(FileSystem& fileSystem, uint32_t packIndex, ReplacementResolvedMap& resolvedMap,
                                       bool onlyDDS, std::vector<uint64_t>* missingHashes,
                                       std::unordered_set<std::string>* preloadPaths) const {
    std::unordered_map<std::string, std::string> autoPaths;
    auto end = fileSystem.end();
    for (auto it = fileSystem.begin(); !it->equals(*end); it->increment()) {
        std::filesystem::path path(it->value());
        std::string extension = asciiLower(path.extension().string());
        if (extension != ".dds" && extension != ".png") {
            continue;
        }
        std::string name = path.filename().string();
        std::string key;
        if (configuration.autoPath == ReplacementAutoPath::Tarq) {
            // Cuts at the first dot, so "0123abcd.extra.dds" has the key "0123abcd".
            key = name.substr(0, name.find('.'));
        } else if (configuration.autoPath == ReplacementAutoPath::Rice) {
            size_t hashMark = name.find('#');
            size_t underscore = name.rfind('_');
            if (hashMark == std::string::npos || underscore == std::string::npos || underscore < hashMark) {
                continue;
            }
            // Takes the text between the first "#" and the last "_": "GAME#1A2B3C4D#0#2_all.png"
            // gives "1A2B3C4D#0#2", put in lower case below. Names without both marks in that
            // order were skipped above.
            key = name.substr(hashMark + 1, underscore - hashMark - 1);
        } else {
            continue;
        }
        autoPaths[asciiLower(key)] = withForwardSlashes(it->value());
    }

    auto add = [&](uint64_t hash, const std::string& path, const ReplacementTexture& texture) {
        // The first path found for a hash stays, so packs resolved earlier take precedence over
        // later ones, and a skipped path is not added to preloadPaths either.
        if (resolvedMap.count(hash) != 0) {
            return;
        }
        ReplacementResolvedPath resolved;
        resolved.packIndex = packIndex;
        resolved.hash = hash;
        resolved.path = path;
        resolved.operation = resolveOperation(path, texture.operation);
        resolved.entryOperation = texture.operation;
        resolved.shift = resolveShift(path, texture.shift);
        resolved.entryShift = texture.shift;
        if (resolved.operation == ReplacementOperation::Preload && preloadPaths != nullptr) {
            preloadPaths->insert(path);
        }
        resolvedMap.emplace(hash, std::move(resolved));
    };

    for (const auto& texture : textures) {
        if (!texture.path.empty()) {
            uint64_t hash = stringToHash(texture.hashes.tarq);
            // The written extension is only a hint. "ui/logo.png" is reduced to "ui/logo" and
            // tried as .dds first, so a converted file next to the original is preferred.
            std::string stem = removeKnownExtension(withForwardSlashes(texture.path));
            bool found = false;
            for (const char* extension : {".dds", ".png"}) {
                std::string candidate = fileSystem.makeCanonical(stem + extension);
                // Both tests are needed: a folder pack answers with an empty string for a missing
                // file, a zip pack returns the name unchanged.
                if (!candidate.empty() && fileSystem.exists(candidate)) {
                    found = true;
                    // With onlyDDS a texture that has just a .png is not added, but it still
                    // counts as found and is not reported as missing.
                    if (!onlyDDS || std::string(extension) != ".png") {
                        add(hash, withForwardSlashes(candidate), texture);
                    }
                    break;
                }
            }
            // Only textures with an explicit path are reported; one that the index of names does
            // not contain is passed over silently.
            if (!found && missingHashes != nullptr) {
                missingHashes->push_back(hash);
            }
            continue;
        }
        const std::string* key = configuration.autoPath == ReplacementAutoPath::Tarq   ? &texture.hashes.tarq
                                 : configuration.autoPath == ReplacementAutoPath::Rice ? &texture.hashes.rice
                                                                                       : nullptr;
        if (key == nullptr) {
            continue;
        }
        if (auto found = autoPaths.find(*key); found != autoPaths.end()) {
            add(stringToHash(texture.hashes.tarq), found->second, texture);
        }
    }
}

std::string ReplacementDatabase::hashToString(uint64_t hash) {
    // Sixteen digits and the terminator. Leading zeros are kept, so 0x1f becomes
    // "000000000000001f".
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

uint64_t ReplacementDatabase::stringToHash(const std::string& text) {
    // Parsing stops at the first character that is not a hex digit. Text without any digits gives
    // 0, and more than 64 bits gives the largest value.
    return std::strtoull(text.c_str(), nullptr, 16);
}

// Removes .dds or .png in any letter case. Other endings stay, so "a.tga" is later looked up as
// "a.tga.dds".
std::string ReplacementDatabase::removeKnownExtension(const std::string& path) {
    if (path.size() >= 4) {
        std::string extension = asciiLower(path.substr(path.size() - 4));
        if (extension == ".dds" || extension == ".png") {
            return path.substr(0, path.size() - 4);
        }
    }
    return path;
}

}  // namespace Tarq
