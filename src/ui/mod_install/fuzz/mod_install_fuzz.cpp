// Any bytes handed over as a zip: the run must end in messages and staged
// files only, each staged file must belong to a recorded install, nothing
// may land outside the mods folder, and an installed mod stays as it was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include "aesk_testing/temp_folder.h"
#include "ui/mod_install.h"

namespace {

namespace fs = std::filesystem;

struct Folders {
    aesk_testing::TempFolder root{"mod_install_fuzz"};
    fs::path mods = root / "mods" / "inner";
    fs::path input = root / "z.zip";
    fs::path installed = mods / "installed.vtm";

    Folders() {
        fs::create_directories(mods / "sub");
        std::ofstream(installed, std::ios::binary) << "installed";
    }
};

std::set<fs::path> entries_below(const fs::path& root) {
    std::set<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        found.insert(it->path());
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folders folders;
    {
        std::ofstream out(folders.input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::set<fs::path> before = entries_below(folders.root.path());
    vantorui::ModInstallation installation;
    vantorui::install_mods_from_paths({folders.input}, installation, folders.mods);

    std::set<fs::path> allowed = before;
    for (const vantorui::PendingModInstall& record : installation.pending) {
        allowed.insert(record.target_path.string() + ".new");
        for (const fs::path& extra : record.extra_targets) {
            allowed.insert(extra.string() + ".new");
        }
    }
    for (const fs::path& entry : entries_below(folders.root.path())) {
        if (allowed.count(entry) == 0) {
            __builtin_trap();
        }
    }
    std::ifstream installed(folders.installed, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(installed)), std::istreambuf_iterator<char>());
    if (content != "installed") {
        __builtin_trap();
    }
    // The next input starts from the same folder.
    for (const fs::path& entry : entries_below(folders.root.path())) {
        if (before.count(entry) == 0) {
            std::error_code ec;
            fs::remove(entry, ec);
        }
    }
    return 0;
}
