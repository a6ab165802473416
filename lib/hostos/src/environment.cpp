#include "hostos/environment.h"

#include <cstdlib>

namespace hostos {

std::optional<std::string> environment_value(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

bool env_switch(const char* name) {
    return std::getenv(name) != nullptr;
}

}  // namespace hostos
