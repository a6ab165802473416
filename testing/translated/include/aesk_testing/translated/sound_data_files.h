#pragma once
// The files the sound start-up reads from the current volume: the three
// description files and the sample file, as fixture-archive entries of
// distinct bytes, and their names planted where the image holds them.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "aesk_testing/translated/system_archive_writer.h"
#include "halden/translated.h"
#include "records/speech_queue.h"

namespace translated::testing {

// Bytes that differ from seed to seed, so that a file read in the wrong
// place shows.
inline std::vector<std::uint8_t> patterned_bytes(std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> out(size);
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = static_cast<std::uint8_t>(seed >> 16);
    }
    return out;
}

struct SoundDataFiles {
    std::vector<std::uint8_t> descriptions[3] = {patterned_bytes(64, 3), patterned_bytes(48, 4),
                                                 patterned_bytes(80, 5)};
    std::vector<std::uint8_t> samples = patterned_bytes(128, 6);

    // The words the start-up leaves each description's block in, in the
    // order of `descriptions`.
    static constexpr std::uint32_t description_words[3] = {records::SoundData::first_description,
                                                           records::SoundData::second_description,
                                                           records::SoundData::third_description};

    std::vector<system_test::FixtureFile> files() const {
        return {{"snd_a.bin", descriptions[0]},
                {"snd_b.bin", descriptions[1]},
                {"snd_c.bin", descriptions[2]},
                {"samples.bin", samples}};
    }

    // The names the start-up reads, zero-terminated where the image holds them.
    static void plant_names(std::uint8_t* rdram) {
        const std::pair<std::uint32_t, std::string_view> names[] = {{records::SoundData::first_name, "snd_a.bin"},
                                                                    {records::SoundData::second_name, "snd_b.bin"},
                                                                    {records::SoundData::third_name, "snd_c.bin"},
                                                                    {records::SoundData::sample_name, "samples.bin"}};
        for (const auto& [at, name] : names) {
            for (std::size_t i = 0; i <= name.size(); ++i)
                mips::sb(rdram, mips::addr(at + static_cast<std::uint32_t>(i)), i < name.size() ? name[i] : 0);
        }
    }
};

}  // namespace translated::testing
