// Archives are outside input: whatever the bytes, opening and reading every
// member must end in a result, never a fault or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <span>

#include "vantor/mods/file_handle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vantor::mods::ModOpenError error = vantor::mods::ModOpenError::Good;
    vantor::mods::ZipModFileHandle handle(std::span<const std::uint8_t>(data, size), error);
    if (error != vantor::mods::ModOpenError::Good) {
        return 0;
    }
    for (const std::string& name : handle.member_names()) {
        bool exists = false;
        std::vector<char> content = handle.read_file(name, exists);
        if (!exists && !content.empty()) {
            __builtin_trap();
        }
        if (exists && content.size() > vantor::mods::ZipModFileHandle::max_member_size) {
            __builtin_trap();
        }
    }
    bool exists = false;
    handle.read_file("mod.json", exists);
    handle.file_exists("thumb.png");
    return 0;
}
