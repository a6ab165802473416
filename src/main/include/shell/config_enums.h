#pragma once
// The configuration files' names of the enumerations (the tables the
// settings menu shows them by), and reading one from a file.
#include <nlohmann/json.hpp>

#include "ui/option_names.h"

namespace tollan64 {

// The enumeration stored under `key`, or `fallback` when the key is absent.
// A present key of any type reads by the table.
template <typename E>
E json_enum(const nlohmann::json* value, E fallback) {
    return value == nullptr ? fallback : value->get<E>();
}

}  // namespace tollan64
