// Program entry. The runtime start and the application shell are still to
// come; for now the program checks its own version, hands over the translated
// code and proves that emulated memory can be reserved.
#include <cstdio>

#include "translated/code_sections.h"
#include "vantor/rdram.h"
#include "vantor/version.h"
#include "veskor/errors.h"

namespace {
constexpr const char* project_version_text = "1.0.0";
}

int main(int, char**) {
    vantor::Version version;
    if (!vantor::Version::from_string(project_version_text, version)) {
        veskor::show_error_message("Invalid project version");
        return 1;
    }
    translated::register_game_code_sections();
    std::uint8_t* rdram = vantor::reserve_rdram();
    if (rdram == nullptr) {
        veskor::show_error_message("Failed to allocate memory!");
        return 1;
    }
    if (!vantor::release_rdram(rdram)) {
        std::puts("Failed to free rdram");
    }
    return 0;
}
