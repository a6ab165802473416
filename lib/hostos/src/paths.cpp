#include "hostos/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "absolute_text.h"
#include "hostos/environment.h"

namespace hostos {

namespace fs = std::filesystem;

namespace {

fs::path password_database_home() {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
            return {};
        }
        return fs::path(found->pw_dir);
    }
}

}  // namespace

fs::path home_folder() {
    const auto home = environment_value("HOME");
    if (detail::absolute_text(home)) {
        return fs::path(*home);
    }
    return password_database_home();
}

fs::path local_app_data_folder() {
    const auto data_home = environment_value("XDG_DATA_HOME");
    if (detail::absolute_text(data_home)) {
        return fs::path(*data_home);
    }
    const fs::path home = home_folder();
    if (home.empty()) {
        return {};
    }
    return home / ".local" / "share";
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
