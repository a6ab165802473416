#pragma once
// Files that the build makes for a test program (fixtures, shaders, mods) or
// that it reads from the source tree. The build names them relative to the
// folder the program is built into (`aesk_path_definitions` in
// cmake/Flags.cmake), so no compile line carries the checkout's own path and
// a clone at another path reuses the compiler cache's objects.
#include <string>
#include <string_view>

namespace aesk_testing {

// `relative` (a path relative to the running program's folder) as an
// absolute path. An absolute `relative` is returned as it is.
std::string from_program_folder(std::string_view relative);

}  // namespace aesk_testing
