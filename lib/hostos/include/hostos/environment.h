#pragma once
// The program's environment switches. Every variable the program honours is
// read through here, so the README's list of switches can be checked against
// one place.
#include <optional>
#include <string>

namespace hostos {

// The variable's value; nothing when it is unset (set but empty gives "").
std::optional<std::string> environment_value(const char* name);

// A switch is on when the variable is set at all, whatever its value.
bool env_switch(const char* name);

}  // namespace hostos
