#pragma once
// Where the host keeps per-user application data, and where the program is.
#include <filesystem>

namespace hostos {

// $HOME when it is an absolute path, else the home folder the password
// database gives this user; empty when neither names one. A relative HOME
// would put the user's files wherever the program happened to start.
std::filesystem::path home_folder();

// $XDG_DATA_HOME, else <home_folder()>/.local/share; empty when there is no
// home folder (an empty or relative XDG_DATA_HOME is ignored, as the XDG
// rules say).
std::filesystem::path local_app_data_folder();

// The program's own executable file, from /proc/self/exe; empty on failure.
std::filesystem::path executable_path();

}  // namespace hostos
