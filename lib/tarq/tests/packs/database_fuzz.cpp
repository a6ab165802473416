// Fuzz target: a "tarq.json" is read, written back and resolved over a pack
// whose files are listed after the document. Input: the document, a NUL
// byte, then one pack path per line.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tarq/replacement_database.h"

namespace {

// Real packs list "/" only: the archive index turns "\\" into "/".
std::vector<std::string> withSlashes(std::vector<std::string> paths) {
    for (std::string& path : paths) {
        std::replace(path.begin(), path.end(), '\\', '/');
    }
    return paths;
}

// A pack that only lists names: every listed name exists and is canonical.
class ListedPack : public Tarq::FileSystem {
public:
    // Members are initialised in the order they are declared, so paths_ has its slashes turned
    // before set_ copies it and end_ refers to it.
    explicit ListedPack(std::vector<std::string> paths)
        : paths_(withSlashes(std::move(paths))),
          set_(paths_.begin(), paths_.end()),
          end_(std::make_shared<Iterator>(paths_, paths_.size())) {}

    Tarq::FileSystemIterator begin() override { return std::make_shared<Iterator>(paths_, 0); }
    Tarq::FileSystemIterator end() override { return end_; }
    // Contents are never served; only the names matter when paths are resolved.
    bool load(const std::string&, uint8_t*, uint64_t) override { return false; }
    uint64_t getSize(const std::string&) override { return 0; }
    bool exists(const std::string& path) override { return set_.count(path) != 0; }
    std::string makeCanonical(const std::string& path) override { return path; }

private:
    class Iterator : public Tarq::FileSystemIteratorImplementation {
    public:
        Iterator(const std::vector<std::string>& paths, size_t at) : paths_(paths), at_(at) {}
        const std::string& value() override { return paths_[at_]; }
        void increment() override { ++at_; }
        bool equals(const FileSystemIteratorImplementation& other) const override {
            // Compares positions only, so both iterators must come from the same pack.
            return at_ == static_cast<const Iterator&>(other).at_;
        }

    private:
        // Refers to the pack's own list, so an iterator must not outlive its pack.
        const std::vector<std::string>& paths_;
        size_t at_;
    };

    std::vector<std::string> paths_;
    std::set<std::string> set_;
    Tarq::FileSystemIterator end_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    // Without a NUL byte split is npos, the whole input is the document and the pack stays empty.
    std::string document = input.substr(0, split);
    std::vector<std::string> paths;
    if (split != std::string::npos) {
        size_t at = split + 1;
        // The bound includes the end, so text after the last newline counts even when empty: "a\n"
        // gives "a" and "". The step past the end then stops the loop.
        while (at <= input.size()) {
            size_t line = input.find('\n', at);
            if (line == std::string::npos) {
                line = input.size();
            }
            paths.push_back(input.substr(at, line - at));
            at = line + 1;
        }
    }
    // With exceptions off, bad syntax gives a discarded value instead of a throw.
    nlohmann::json parsed = nlohmann::json::parse(document, nullptr, false);
    if (parsed.is_discarded()) {
        return 0;
    }
    Tarq::ReplacementDatabase database;
    try {
        // Valid JSON of the wrong shape is an ordinary rejection. Any other kind of exception
        // escapes and is reported as a crash.
        database = parsed.get<Tarq::ReplacementDatabase>();
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    nlohmann::json written = database;
    // What is written reads back to the same document.
    if (nlohmann::json(written.get<Tarq::ReplacementDatabase>()) != written) {
        __builtin_trap();
    }
    ListedPack pack(paths);
    Tarq::ReplacementResolvedMap resolved;
    std::vector<uint64_t> missing;
    std::unordered_set<std::string> preload;
    // The low bit of the input size sets the flag, so the fuzzer can reach both settings.
    database.resolvePaths(pack, 0, resolved, (size & 1) != 0, &missing, &preload);
    for (const auto& [hash, path] : resolved) {
        bool preloaded = path.operation == Tarq::ReplacementOperation::Preload;
        // Every resolved path must be one the pack lists, and one marked Preload must also be in
        // the preload set.
        if (!pack.exists(path.path) || (preloaded && preload.count(path.path) == 0)) {
            __builtin_trap();
        }
    }
    return 0;
}
