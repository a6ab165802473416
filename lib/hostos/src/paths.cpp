#include "hostos/paths.h"

#include <system_error>

#include "hostos/environment.h"

namespace hostos {

namespace fs = std::filesystem;

fs::path local_app_data_folder() {
    const auto data_home = environment_value("XDG_DATA_HOME");
    if (data_home && !data_home->empty() && data_home->front() == '/') {
        return fs::path(*data_home);
    }
    const auto home = environment_value("HOME");
    if (home && !home->empty()) {
        return fs::path(*home) / ".local" / "share";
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
