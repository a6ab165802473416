#include <cstdlib>

#include "hostos/environment.h"

namespace hostos {

bool set_environment(const char* name, const std::optional<std::string>& value) {
    return value ? setenv(name, value->c_str(), 1) == 0 : unsetenv(name) == 0;
}

}  // namespace hostos
