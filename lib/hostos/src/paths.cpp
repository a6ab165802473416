#include "hostos/paths.h"

#include <cstdlib>
#include <system_error>

namespace hostos {

namespace fs = std::filesystem;

fs::path local_app_data_folder() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home != nullptr && data_home[0] == '/') {
        return fs::path(data_home);
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return fs::path(home) / ".local" / "share";
    }
    return {};
}

fs::path executable_path() {
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return {};
    }
    return path;
}

}  // namespace hostos
