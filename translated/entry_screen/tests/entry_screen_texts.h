#pragma once
// The string table as the screen's texts come from it: one block of
// offsets and the strings after them, planted at a test's own address.
#include <cstdint>
#include <string>
#include <vector>

#include "halden/translated.h"
#include "records/text.h"

namespace entry_screen_test {

inline void plant_string_table(std::uint8_t* rdram, std::uint32_t block, const std::vector<std::string>& texts) {
    using namespace translated::records;
    std::uint32_t at = 2 * static_cast<std::uint32_t>(texts.size());
    for (std::uint32_t i = 0; i < texts.size(); ++i) {
        mips::sh(rdram, mips::addr(block + StringBlock::offset(i)), at);
        for (char c : texts[i]) mips::sb(rdram, mips::addr(block + at++), static_cast<std::uint8_t>(c));
        mips::sb(rdram, mips::addr(block + at++), 0);
    }
    mips::sh(rdram, mips::addr(string_count), static_cast<std::uint32_t>(texts.size()));
    mips::sw(rdram, mips::addr(string_block), mips::sx32(block));
}

}  // namespace entry_screen_test
