#include "aesk_testing/translated/audio_game_data.h"

#include <bit>
#include <initializer_list>

#include "halden/translated.h"
#include "records/addresses.h"

namespace translated::testing {

void plant_audio_sizing(std::uint8_t* rdram) {
    const auto floats = [&](std::uint32_t at, std::initializer_list<float> values) {
        for (const float v : values) {
            mips::store_u32(rdram, mips::addr(at), std::bit_cast<std::uint32_t>(v));
            at += 4;
        }
    };
    // 2^32: the correction of each unsigned conversion's result.
    for (const std::uint32_t at : {0x80034DA0u, 0x80034DB8u, 0x80034DD0u, 0x80034DE8u, 0x80034EA0u})
        mips::store_u64(rdram, mips::addr(at), std::bit_cast<std::uint64_t>(4294967296.0));
    floats(0x80034DA8, {192.0f, 60.0f, 1.5f, 2147483648.0f});
    floats(0x80034DC0, {192.0f, 60.0f, 2.5f, 2147483648.0f});
    floats(0x80034DD8, {192.0f, 4.0f, 60.0f, 2147483648.0f});
    floats(0x80034DF0, {192.0f, 6.0f, 60.0f, 2147483648.0f});
    floats(0x80034EA8, {192.0f, 240.0f, 0.5f, 2147483648.0f});
    const std::uint16_t modes[5] = {4, 8, 2, 1, 3};
    for (std::uint32_t k = 0; k < 5; ++k)
        mips::sh(rdram, mips::addr(records::AudioDriver::cache_modes + 2 * k), modes[k]);
}

}  // namespace translated::testing
