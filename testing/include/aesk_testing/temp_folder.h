#pragma once
// A fresh, empty folder of one test under the system's temporary folder,
// removed with everything in it when the test ends. Its name is new each
// time, so tests running side by side never share one.
#include <filesystem>
#include <string>
#include <vector>

namespace aesk_testing {

class TempFolder {
public:
    // `tag` goes into the folder's name, to tell whose folder a leftover is.
    explicit TempFolder(const std::string& tag = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The entries of `folder` whose names begin with `prefix`, in name order:
// what a test finds of the files a program put beside another.
std::vector<std::filesystem::path> entries_named_from(const std::filesystem::path& folder, const std::string& prefix);

}  // namespace aesk_testing
