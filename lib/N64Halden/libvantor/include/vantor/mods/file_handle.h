#pragma once
// One mod's files by name, whether the mod is a zip archive (".vtm", ".tqz")
// or a folder of loose files. Names are relative to the mod's root and match
// exactly: case-sensitive, "/" as the only separator, no normalisation.
// Absence and read failures answer `exists` = false with no bytes; nothing
// throws, and the handle stays usable.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "vantor/mods/errors.h"

struct zip;
struct zip_source;

namespace vantor::mods {

class ModFileHandle {
public:
    virtual ~ModFileHandle() = default;
    virtual std::vector<char> read_file(const std::string& name, bool& exists) = 0;
    virtual bool file_exists(const std::string& name) = 0;
};

class ZipModFileHandle final : public ModFileHandle {
public:
    // Members are archive input: one that claims more than this is refused
    // rather than trusted with an allocation (a lying header, a zip bomb).
    static constexpr std::uint64_t max_member_size = 256ull << 20;

    // FileError when the file cannot be opened or read, InvalidZip when it is
    // not a zip archive.
    ZipModFileHandle(const std::filesystem::path& path, ModOpenError& error);
    // An archive held in memory (the bytes are copied).
    ZipModFileHandle(std::span<const std::uint8_t> bytes, ModOpenError& error);
    ~ZipModFileHandle() override;
    ZipModFileHandle(const ZipModFileHandle&) = delete;
    ZipModFileHandle& operator=(const ZipModFileHandle&) = delete;

    std::vector<char> read_file(const std::string& name, bool& exists) override;
    bool file_exists(const std::string& name) override;

    // Member names in archive order, for tools and the fuzz target.
    std::vector<std::string> member_names();

    // Member access by index, for the mod installer, which walks an archive
    // and streams its members to files instead of holding them in memory.
    std::uint64_t entry_count();
    // The entry's name as UTF-8 (names not marked as UTF-8 and not valid as
    // such are read as code page 437); false when it has none.
    bool entry_name(std::uint64_t index, std::string& name);
    // A whole member name, letter case ignored, so only the top level.
    bool file_exists_ignoring_case(const std::string& name);
    // The size the archive claims for the member; false when it claims none.
    bool entry_size(std::uint64_t index, std::uint64_t& size);
    // Receives the member's bytes in order with their offset from its start
    // and returns how many it took.
    using EntryWriter = std::size_t (*)(void* context, std::uint64_t offset, const void* data, std::size_t size);
    // Streams one member through `write`. False when the member claims more
    // than `limit` bytes or holds other than it claims, on a reader error or
    // a checksum mismatch, and when a write took fewer bytes than it was
    // given.
    bool extract_entry(std::uint64_t index, EntryWriter write, void* context, std::uint64_t limit);

private:
    zip* archive_ = nullptr;
    std::vector<std::uint8_t> bytes_;  // backing store of an archive held in memory
};

class LooseModFileHandle final : public ModFileHandle {
public:
    // FileError when the path's status cannot be read, NotAFileOrFolder when
    // it is not a folder (links followed).
    LooseModFileHandle(const std::filesystem::path& path, ModOpenError& error);

    std::vector<char> read_file(const std::string& name, bool& exists) override;
    bool file_exists(const std::string& name) override;

private:
    std::filesystem::path root_path_;
};

}  // namespace vantor::mods
