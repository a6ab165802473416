#pragma once
// Where the host keeps per-user application data, and where the program is.
#include <filesystem>

namespace hostos {

// $XDG_DATA_HOME, else $HOME/.local/share; empty when neither is set
// (an empty or relative XDG_DATA_HOME is ignored, as the XDG rules say).
std::filesystem::path local_app_data_folder();

// The program's own executable file, from /proc/self/exe; empty on failure.
std::filesystem::path executable_path();

}  // namespace hostos
