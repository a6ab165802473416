#pragma once
// A texture pack's replacement database, "tarq.json": for each texture hash
// the replacement file (or a rule to find it by file name), how it is loaded
// and whether it is shifted, plus wildcard filters that fill in what entries
// leave open. The caller serialises access.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "tarq/file_system.h"

namespace Tarq {

enum class ReplacementAutoPath : uint32_t { Tarq = 0, Rice = 1 };
enum class ReplacementOperation : uint32_t { Preload = 0, Stream = 1, Stall = 2, Auto = 3 };
enum class ReplacementShift : uint32_t { None = 0, Half = 1, Auto = 2 };

struct ReplacementConfiguration {
    ReplacementAutoPath autoPath = ReplacementAutoPath::Tarq;
    ReplacementOperation defaultOperation = ReplacementOperation::Stream;
    ReplacementShift defaultShift = ReplacementShift::Half;
    uint32_t configurationVersion = 3;
    uint32_t hashVersion = 5;
};

struct ReplacementHashes {
    std::string tarq;
    std::string rice;
};

struct ReplacementTexture {
    std::string path;
    ReplacementHashes hashes;
    ReplacementOperation operation = ReplacementOperation::Auto;
    ReplacementShift shift = ReplacementShift::Auto;
};

struct ReplacementOperationFilter {
    std::string wildcard;
    ReplacementOperation operation = ReplacementOperation::Stream;
};

struct ReplacementShiftFilter {
    std::string wildcard;
    ReplacementShift shift = ReplacementShift::Half;
};

struct ReplacementResolvedPath {
    uint32_t packIndex = 0;
    uint64_t hash = 0;
    std::string path;
    ReplacementOperation operation = ReplacementOperation::Auto;
    ReplacementOperation entryOperation = ReplacementOperation::Auto;
    ReplacementShift shift = ReplacementShift::Auto;
    ReplacementShift entryShift = ReplacementShift::Auto;
};

using ReplacementResolvedMap = std::unordered_map<uint64_t, ReplacementResolvedPath>;

struct ReplacementDatabase {
    ReplacementConfiguration configuration;
    std::vector<ReplacementTexture> textures;
    std::vector<ReplacementOperationFilter> operationFilters;
    std::vector<ReplacementShiftFilter> shiftFilters;
    std::vector<std::string> extraFiles;
    std::unordered_map<uint64_t, uint32_t> tarqHashMap;

    // Replaces the entry of the same hash in place, else appends; returns
    // the entry's position.
    uint32_t addReplacement(const ReplacementTexture& texture);
    // A default entry (empty tarq) when the hash is not known.
    ReplacementTexture getReplacement(uint64_t hash) const;
    // Of two entries with one hash, the later one stays in the index.
    void buildHashMap();
    ReplacementOperation resolveOperation(const std::string& path, ReplacementOperation operation) const;
    ReplacementShift resolveShift(const std::string& path, ReplacementShift shift) const;
    void resolveOperations(ReplacementResolvedMap& resolvedMap) const;
    void resolveShifts(ReplacementResolvedMap& resolvedMap) const;
    // Resolves every entry to a file of the pack; the first entry of a hash
    // wins. Hashes whose explicit path names no file go to `missingHashes`,
    // preload paths to `preloadPaths`, when given.
    void resolvePaths(FileSystem& fileSystem, uint32_t packIndex, ReplacementResolvedMap& resolvedMap, bool onlyDDS,
                      std::vector<uint64_t>* missingHashes = nullptr,
                      std::unordered_set<std::string>* preloadPaths = nullptr) const;

    static std::string hashToString(uint64_t hash);
    static uint64_t stringToHash(const std::string& text);
    static std::string removeKnownExtension(const std::string& path);
};

// "*" any run of characters, "?" one; bytes compared exactly.
bool replacementWildcardMatch(const std::string& text, const std::string& pattern);

// Reading throws the JSON library's exceptions for values of the wrong type.
void from_json(const nlohmann::json& j, ReplacementDatabase& database);
void to_json(nlohmann::json& j, const ReplacementDatabase& database);

}  // namespace Tarq
