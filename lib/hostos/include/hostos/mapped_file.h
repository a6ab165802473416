#pragma once
// A whole file mapped read-only into memory, for readers that decode straight
// from the file's bytes (pack archives) without a copy or a read per access.
#include <cstdint>
#include <filesystem>

namespace hostos {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the whole file for reading. False after printing which host call
    // failed and its error number to stderr; a zero-length file cannot be
    // mapped and is refused the same way. A mapped file stays mapped: open is
    // called once per object.
    bool open(const std::filesystem::path& path);

    const uint8_t* data() const { return view_; }
    uint64_t size() const { return size_; }

private:
    int file_ = -1;
    const uint8_t* view_ = nullptr;
    uint64_t size_ = 0;
};

}  // namespace hostos
