/*
 * Copies a text byte by byte, checking each address before its read, so one running past the end
 * of RDRAM comes back cut.
 */
#include "common/game_text.h"

#include "halden/console_rdram.h"

namespace translated::support {

std::string game_text(std::uint8_t* rdram, mips::gpr address, std::uint32_t most) {
    std::string out;
    for (std::uint32_t i = 0; i < most && vantor::in_console_rdram(address + i, 1); ++i) {
        const char c = static_cast<char>(mips::lbu(rdram, address + i));
        if (c == 0) break;
        out += c;
    }
    return out;
}

}  // namespace translated::support
