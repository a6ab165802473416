#pragma once
// What code handles hand out and take: native code in the calling form of
// translated code. A variant, so that another kind of code can join later
// without changing every signature.
#include <variant>

#include "halden/context.h"

namespace vantor::mods {

using GenericFunction = std::variant<GeneratedFunction*>;

inline GeneratedFunction* native_function(const GenericFunction& function) {
    return std::get<GeneratedFunction*>(function);
}

}  // namespace vantor::mods
