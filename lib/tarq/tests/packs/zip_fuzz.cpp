// Fuzz target: an archive's bytes are indexed as a pack, and every listed
// entry is read. Nothing may read outside the mapping or allocate past the
// entry cap, whatever the headers say.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tarq/file_system.h"

namespace {

// The archive file of this process, removed when it exits.
struct ArchiveFile {
    std::string path = "/tmp/aesk-zip-fuzz-" + std::to_string(getpid()) + ".tqz";
    ~ArchiveFile() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ArchiveFile archive;
    const std::string& path = archive.path;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    // The first byte picks a base path, so prefix handling is covered too.
    std::string base = size > 0 && (data[0] & 1) ? "pack" : "";
    auto files = Tarq::FileSystemZip::create(path, base);
    if (files == nullptr) {
        return 0;
    }
    auto end = files->end();
    std::vector<uint8_t> buffer;
    for (auto it = files->begin(); !it->equals(*end); it->increment()) {
        const std::string& name = it->value();
        uint64_t entrySize = files->getSize(name);
        // Large claims are only asked for with a small buffer, which must
        // fail: filling big buffers would slow every run down.
        if (entrySize > (uint64_t(1) << 20)) {
            uint8_t small[16];
            if (files->load(name, small, sizeof(small))) {
                __builtin_trap();
            }
            continue;
        }
        buffer.assign(entrySize + 1, 0);
        files->load(name, buffer.data(), entrySize);
        files->load(name, buffer.data(), entrySize + 1);
        if (entrySize > 0) {
            files->load(name, buffer.data(), entrySize - 1);
        }
        files->exists(name);
    }
    return 0;
}
