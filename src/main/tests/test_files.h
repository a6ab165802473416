#pragma once
// Small file helpers of the shell's tests: whole files in and out, and
// Python's json module as the reference formatter.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hostos/spawn.h"

namespace shell_testing {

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
