#include "aesk_testing/program_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "hostos/paths.h"

namespace aesk_testing {

std::string from_program_folder(std::string_view relative) {
    const std::filesystem::path path{std::string(relative)};
    if (path.is_absolute()) {
        return path.string();
    }
    const std::filesystem::path program = hostos::executable_path();
    if (program.empty()) {
        // Every file the program was built to read would be looked for in the
        // wrong place: no test result would mean anything.
        std::fprintf(stderr, "[aesk] the test program cannot find its own file, so not %s either\n",
                     path.string().c_str());
        std::abort();
    }
    return (program.parent_path() / path).lexically_normal().string();
}

}  // namespace aesk_testing
