#pragma once
// Address of a field of a game record in RDRAM, as the memory accessors take it.
#include <cstdint>

#include "vantor/translated.h"

namespace veskor {

inline mips::gpr record_field(std::int32_t record, std::int32_t offset) {
    return mips::sx32(static_cast<std::uint32_t>(record) + static_cast<std::uint32_t>(offset));
}

}  // namespace veskor
