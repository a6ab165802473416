#pragma once
// What the sound tests that listen share: a 1 kHz sine made by sox, the
// voice layer set up to play it as a looped sample at full buses and
// volume categories, and what sox says of the PCM they render.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "records/audio.h"
#include "records/sound.h"
#include "sound/sound.h"
#include "aesk_testing/translated/sound_fixture.h"

namespace sound_test {

// One second of a 1 kHz sine at 32 kHz, 16-bit, made in `folder`.
inline std::vector<std::int16_t> sox_sine(const std::filesystem::path& folder) {
    const std::filesystem::path raw = folder / "sine.raw";
    aesk_testing::checked_shell_output("sox -n -r 32000 -b 16 -e signed -c 1 -t raw '" + raw.string() +
                                       "' synth 1 sine 1000");
    const std::string bytes = aesk_testing::checked_shell_output("cat '" + raw.string() + "'", 64000);
    std::vector<std::int16_t> sine;
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2)
        sine.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[k]) |
                                                 static_cast<std::uint8_t>(bytes[k + 1]) << 8));
    return sine;
}

// The voice layer for 4 voices, every bus and volume category full, and
// the sine at `data` announced as sample `id` (record at `record`): root
// note 60 at the output rate, looped whole. On the fixture's game thread,
// whose calls `call_v0(fn, {a0, ...})` makes.
template <typename Call>
void plant_sine_sample(std::uint8_t* rdram, Call call_v0, const std::vector<std::int16_t>& sine, std::uint32_t id,
                       std::uint32_t record, std::uint32_t data) {
    using namespace translated::records;
    const auto byte = [&](std::uint32_t at, std::uint32_t v) { mips::sb(rdram, mips::addr(at), v); };
    const auto word = [&](std::uint32_t at, std::uint32_t v) { mips::store_u32(rdram, mips::addr(at), v); };
    plant_sound_tables(rdram);
    for (std::size_t k = 0; k < sine.size(); ++k)
        mips::sh(rdram, mips::addr(data + 2 * static_cast<std::uint32_t>(k)), static_cast<std::uint16_t>(sine[k]));
    byte(AudioDriver::engine_voice_count, 4);
    byte(AudioDriver::music_voice_limit, 4);
    byte(AudioDriver::effect_voice_limit, 4);
    call_v0(func_80083CD0, {32000});
    call_v0(func_80089A10, {});
    for (std::uint32_t b = 0; b < MixBusRecord::count; ++b) word(MixBusRecord::at(b) + MixBusRecord::level_a, 127u << 16);
    for (std::uint32_t c = 0; c < 64; ++c) byte(SoundVoices::category_volumes + c, 0x7F);
    const auto size = static_cast<std::uint32_t>(sine.size());
    word(record + 0, (60u << 24) | 32000);
    word(record + 4, size);
    word(record + 8, 0);
    word(record + 12, size);
    call_v0(func_80088EB0, {id, record, data});
}

// What sox says of one channel (1 left, 2 right) of a raw stereo file,
// from sample frame `from` on, `count` frames (0: to the end).
struct Stat {
    double frequency = 0, rms = 0, maximum = 0;
};
inline Stat measure(const std::filesystem::path& raw, int channel, std::size_t from, std::size_t count = 0) {
    const std::string trim =
        " trim " + std::to_string(from) + "s" + (count == 0 ? "" : " " + std::to_string(count) + "s");
    const std::string text =
        aesk_testing::checked_shell_output("sox -t raw -r 32000 -e signed -b 16 -c 2 '" + raw.string() + "' -n remix " +
                                           std::to_string(channel) + trim + " stat 2>&1");
    const auto value = [&](const char* label) {
        const std::size_t at = text.find(label);
        EXPECT_NE(at, std::string::npos) << text;
        return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + text.find(':', at) + 1, nullptr);
    };
    return {value("Rough   frequency"), value("RMS     amplitude"), value("Maximum amplitude")};
}

}  // namespace sound_test
