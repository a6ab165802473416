#include "hostos/environment.h"

#include <cstdlib>
#include <mutex>

namespace hostos {

namespace {

std::optional<std::string> read_environment_now(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

struct KeptValue {
    std::once_flag read;
    std::optional<std::string> value;
};

KeptValue& kept_value(std::size_t index) {
    // Never destroyed: detached diagnostics threads may still ask while exit
    // runs static destructors.
    static KeptValue* const kept = new KeptValue[environment_variable_count];
    return kept[index];
}

}  // namespace

std::optional<std::string> environment_value(VariableName name) {
    const EnvironmentVariable& variable = name.variable();
    if (variable.reading == Reading::each_use) {
        return read_environment_now(variable.name);
    }
    KeptValue& kept = kept_value(name.index());
    std::call_once(kept.read, [&] { kept.value = read_environment_now(variable.name); });
    return kept.value;
}

bool env_switch(VariableName name) {
    return environment_value(name).has_value();
}

}  // namespace hostos
