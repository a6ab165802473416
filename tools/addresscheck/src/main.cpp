// address_check ROOT DIR...
// Lists every game address (0x80000000..0x80FFFFFF) that source files under
// ROOT/DIR define in more than one file, and fails when there is any. What
// counts as a definition, and what is data, is said in address_definitions.h.
//
// Tests, benchmarks, fuzz targets and test support are not read: the values
// they name are where a fixture puts its records in free RDRAM (0x80300000 in
// a dozen programs), chosen by each test for itself and defining nothing of
// the game; the game addresses they need they take by name from the headers
// that are read.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "addresscheck/address_definitions.h"

namespace fs = std::filesystem;

namespace {

bool is_test_folder(const fs::path& p) {
    const std::string name = p.filename().string();
    return name == "tests" || name == "bench" || name == "fuzz" || name == "testing";
}

bool is_source(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".c" || ext == ".cc" || ext == ".cpp" || ext == ".inc";
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: address_check ROOT DIR...\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<fs::path> dirs;
    for (int i = 2; i < argc; ++i) dirs.push_back(root / argv[i]);

    std::vector<fs::path> files;
    for (const fs::path& dir : dirs) {
        if (!fs::is_directory(dir)) {
            std::fprintf(stderr, "address_check: %s is not a folder\n", dir.c_str());
            return 2;
        }
        for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && is_test_folder(it->path())) {
                it.disable_recursion_pending();
            } else if (it->is_regular_file() && is_source(it->path())) {
                files.push_back(it->path());
            }
        }
    }
    std::sort(files.begin(), files.end());

    std::vector<addresscheck::Site> sites;
    for (const fs::path& f : files) {
        const std::string name = f.lexically_relative(root).string();
        const std::string text = read_file(f);
        const int overlay = addresscheck::declared_overlay(text);
        for (addresscheck::Definition& d : addresscheck::find_definitions(text)) {
            sites.push_back({name, std::move(d), overlay});
        }
    }
    const std::vector<addresscheck::Duplicate> duplicates = addresscheck::find_duplicates(sites);
    for (const addresscheck::Duplicate& d : duplicates) {
        std::printf("0x%08X is defined in more than one file:\n", d.value);
        for (const addresscheck::Site& s : d.sites) {
            std::printf("  %s:%d: %s\n", s.file.c_str(), s.definition.line, s.definition.name.c_str());
        }
    }
    std::printf("%zu files, %zu definitions of game addresses, %zu defined in more than one file\n", files.size(),
                sites.size(), duplicates.size());
    return duplicates.empty() ? 0 : 1;
}
