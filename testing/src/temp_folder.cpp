#include "aesk_testing/temp_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace aesk_testing {

namespace {

// Where the folders of the death-test children of process `parent` go.
std::filesystem::path children_folder(pid_t parent) {
    return std::filesystem::temp_directory_path() / ("aesk-children-of-" + std::to_string(parent));
}

// A death test's child of the threadsafe kind runs the test's set-up again
// in a process started for it, and ends without unwinding: nothing of its
// own would remove its folders.
bool in_death_test_child() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string arguments{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return arguments.find("--gtest_internal_run_death_test") != std::string::npos;
}

// So the process that ran the death tests removes its children's folders
// when it ends.
struct ChildrenFoldersSweep {
    ~ChildrenFoldersSweep() {
        std::error_code ignored;
        std::filesystem::remove_all(children_folder(getpid()), ignored);
    }
};

}  // namespace

TempFolder::TempFolder(const std::string& tag) {
    static const ChildrenFoldersSweep sweep;
    static const bool child = in_death_test_child();
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (child) {
        std::error_code error;
        base = children_folder(getppid());
        std::filesystem::create_directory(base, error);
    }
    std::string pattern = (base / ("aesk-" + tag + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        // A test without its folder would write wherever it runs.
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::filesystem::path> entries_named_from(const std::filesystem::path& folder, const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace aesk_testing
