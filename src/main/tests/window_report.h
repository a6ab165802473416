#pragma once
// The program's window as the X server reports it: found by its title and
// its process, and the numbers of xwininfo's report.
#include <SDL.h>
#include <sys/types.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "aesk_testing/wait.h"
#include "hostos/spawn.h"

namespace shell_testing {

inline constexpr const char* window_title = "Aeskyra - Vantored";

// xwininfo's report of the window with our title that belongs to process
// `pid`, once it is mapped (other tests may have a window of the same title);
// empty when none appears.
inline std::string find_window(pid_t pid) {
    const std::string title = std::string("\"") + window_title + "\"";
    const std::string pid_line = "_NET_WM_PID(CARDINAL) = " + std::to_string(pid) + "\n";
    std::string report;
    aesk_testing::wait_until([&] {
        SDL_PumpEvents();
        const std::string tree = hostos::run_program({"xwininfo", "-root", "-tree"}).standard_output;
        for (std::size_t at = tree.find(title); at != std::string::npos; at = tree.find(title, at + 1)) {
            const std::size_t line_start = tree.rfind('\n', at) + 1;
            std::string window_id;
            std::istringstream(tree.substr(line_start, at - line_start)) >> window_id;
            if (hostos::run_program({"xprop", "-id", window_id, "_NET_WM_PID"}).standard_output == pid_line) {
                report = hostos::run_program({"xwininfo", "-id", window_id}).standard_output;
                return true;
            }
        }
        return false;
    });
    return report;
}

// The number after `label` in xwininfo's report; -1 when it is not there.
inline int xwininfo_number(const std::string& report, const std::string& label) {
    const std::size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    return std::atoi(report.c_str() + at + label.size());
}

}  // namespace shell_testing
