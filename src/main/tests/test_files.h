#pragma once
// Small file helpers of the shell's tests: a private folder per test, whole
// files in and out, and Python's json module as the reference formatter.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hostos/spawn.h"

namespace shell_testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "aesk-shell-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file's document as Python writes it with indent 4, sorted keys and
// UTF-8 text: the format the configuration files promise.
inline std::string python_json_format(const std::filesystem::path& path) {
    return hostos::run_program({"python3", "-c",
                                "import json,sys\n"
                                "doc = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                "sys.stdout.write(json.dumps(doc, indent=4, sort_keys=True, ensure_ascii=False))\n",
                                path.string()})
        .standard_output;
}

}  // namespace shell_testing
