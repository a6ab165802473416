#include "sections/os_bindings.h"

#include <vector>

#include "vantor/os_routines.h"

namespace translated {

std::span<const FunctionEntry> os_bindings_functions() {
    static const std::vector<FunctionEntry> entries = [] {
        std::vector<FunctionEntry> out;
        for (const vantor::OsRoutineBinding& b : vantor::os_routine_bindings()) {
            out.push_back({b.function, section_main, b.address, 0});
        }
        return out;
    }();
    return entries;
}

}  // namespace translated
