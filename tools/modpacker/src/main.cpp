// modpack script SIDE.json OUT.ld
// modpack pack MOD.elf SIDE.json OUT        (OUT ending in .vtm: a zip archive)
#include <fmt/format.h>

#include <fstream>
#include <iterator>

#include "modpacker/modpacker.h"

namespace {

// Only a failed open returns false; an empty file succeeds with no bytes.
bool read_file(const char* path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

bool read_side(const char* path, nlohmann::json& side) {
    std::vector<std::uint8_t> bytes;
    if (!read_file(path, bytes)) {
        fmt::print(stderr, "modpack: cannot read {}\n", path);
        return false;
    }
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // check turns into a message.
    side = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (side.is_discarded()) {
        fmt::print(stderr, "modpack: {} is not valid JSON\n", path);
        return false;
    }
    return true;
}

}  // namespace

// Returns 0 on success, 1 when reading, checking or writing fails, and 2 with the usage text when
// the command or its argument count does not match.
int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    std::string error;
    nlohmann::json side;
    if (command == "script" && argc == 4) {
        std::string script;
        if (!read_side(argv[2], side)) return 1;
        // The script is built completely before the output is opened, so a bad side file leaves an
        // existing script untouched.
        if (!modpacker::linker_script(side, script, error)) {
            fmt::print(stderr, "modpack: {}: {}\n", argv[2], error);
            return 1;
        }
        std::ofstream out(argv[3], std::ios::trunc);
        out << script;
        return out ? 0 : 1;
    }
    if (command == "pack" && argc == 5) {
        std::vector<std::uint8_t> elf;
        if (!read_file(argv[2], elf)) {
            fmt::print(stderr, "modpack: cannot read {}\n", argv[2]);
            return 1;
        }
        if (!read_side(argv[3], side)) return 1;
        modpacker::PackedMod mod;
        // write_mod runs only if pack_mod succeeded, so a mod that cannot be packed leaves the
        // output path alone. Both report through the same error string.
        if (!modpacker::pack_mod(elf, side, mod, error) || !modpacker::write_mod(mod, argv[4], error)) {
            fmt::print(stderr, "modpack: {}: {}\n", argv[2], error);
            return 1;
        }
        return 0;
    }
    fmt::print(stderr,
               "usage: modpack script SIDE.json OUT.ld\n"
               "       modpack pack MOD.elf SIDE.json OUT[.vtm]\n");
    return 2;
}
