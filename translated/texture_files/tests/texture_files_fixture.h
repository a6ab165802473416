#pragma once
// What the texture file tests share: the game's own texture, frame and
// string files that the project's writer made (with its manifest of every
// offset and plain text), placed in a fixture cartridge under "tex/" and read
// through the file system with the loader job running; the texture slots and
// texture memory of the asset tests; the game-image data the loaders and the
// animation steps read, planted; files read whole by the engine's own
// routine, through the real file system.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "assets/tests/assets_fixture.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "aesk_testing/shell_output.h"
#include "records/addresses.h"
#include "records/texture_files.h"
#include "records/textures.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "system/system_files.h"
#include "texture_files/texture_files.h"
#include "textures/tests/textures_images.h"

namespace texture_files_test {

using namespace translated::records;
using Bytes = std::vector<std::uint8_t>;
using Json = nlohmann::json;

inline Bytes game_file(const std::string& name) {
    std::ifstream in(std::string(AESK_GAME_FILES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline const Json& game_files() {
    static const Json m = [] {
        std::ifstream in(std::string(AESK_GAME_FILES) + "/game_files.json");
        return Json::parse(in);
    }();
    return m;
}

inline const char* const game_file_names[] = {"single.tex", "env.tex",   "palette.tex", "anim.tex",
                                              "bank3.tex",  "bank7.tex", "empty.tex",   "strip.tex",
                                              "frames.tex", "resident.str", "streamed.str", "box.str"};

// The values planted, for tests to compute with.
struct TextureFileValues {
    static constexpr float env[2] = {1.25f, 2.5f}, bank[2] = {3.0f, 4.5f}, strip[2] = {5.0f, 6.25f},
                           single[2] = {7.5f, 8.0f};
    static constexpr float rate_scale = 256.0f;  // a rate of 1 is one frame (or step) per unit of time
};

inline void plant_texture_file_data(std::uint8_t* rdram) {
    using translated::testing::add_floats;
    std::vector<translated::testing::GameDatum> data = {
        translated::testing::double_datum(TextureAnimationData::unsigned_correction, 4294967296.0,
                                          "2^32, added to a word read as negative"),
    };
    add_floats(data, TextureFileData::env_parameters, {TextureFileValues::env[0], TextureFileValues::env[1]},
               "the environment texture's drawing parameters, each loader's its own");
    add_floats(data, TextureFileData::bank_parameters, {TextureFileValues::bank[0], TextureFileValues::bank[1]},
               "a bank's drawing parameters");
    add_floats(data, TextureFileData::strip_parameters, {TextureFileValues::strip[0], TextureFileValues::strip[1]},
               "the strips' drawing parameters");
    add_floats(data, TextureFileData::single_parameters, {TextureFileValues::single[0], TextureFileValues::single[1]},
               "a single image's drawing parameters");
    for (std::uint32_t a : {TextureAnimationData::phase_threshold, TextureAnimationData::running_threshold,
                            TextureAnimationData::rate_threshold, TextureAnimationData::palette_rate_threshold,
                            TextureAnimationData::palette_step_threshold}) {
        data.push_back(translated::testing::float_datum(a, 2147483648.0f, "2^31: the unsigned conversion's threshold"));
    }
    for (std::uint32_t a : {TextureAnimationData::running_rate_scale, TextureAnimationData::rate_scale,
                            TextureAnimationData::palette_rate_scale}) {
        data.push_back(translated::testing::float_datum(a, TextureFileValues::rate_scale, "256 phase units a frame"));
    }
    translated::testing::plant(rdram, data);
    translated::testing::plant_name(rdram, TextureFileData::bank_name_format, "%s%d");
    translated::testing::plant_name(rdram, TextureFileData::strip_name_format, "%s-%d");
}

// The writer's opaque plasma pictures, drawn again by ImageMagick.
inline Bytes plasma(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    return aesk_testing::checked_shell_bytes("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                                 " -seed " + std::to_string(seed) + " plasma: -depth 8 rgba:-",
                                             4 * width * height);
}

// The rows of a 32-bit image at address in bytes read from base on, back
// in the order ImageMagick dumps them.
inline Bytes rgba_rows(const Bytes& bytes, std::uint32_t base, std::uint32_t address, std::uint32_t width,
                       std::uint32_t height) {
    Bytes out;
    for (const Bytes& row : textures_test::level_rows(bytes, base, {address, 4 * width, height, 8})) {
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

class TextureFilesTest : public assets_test::AssetTest {
protected:
    static constexpr std::uint32_t names = 0x80531000u;  // file and texture names the tests pass
    static constexpr std::uint32_t array = 0x80532000u;  // a caller's u16 array

    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f;
        for (const char* name : game_file_names) f.push_back({std::string("tex/") + name, game_file(name)});
        for (auto& extra : extra_files()) f.push_back(std::move(extra));
        return f;
    }
    // Files a test adds under names of its own.
    virtual std::vector<system_test::FixtureFile> extra_files() { return {}; }

    void SetUp() override {
        AssetTest::SetUp();
        plant_texture_file_data(rdram);
        // The name formats print through the game's formatter and its tables.
        sdk_test::plant_format_image(rdram);
    }

    std::uint32_t name(std::uint32_t slot, const std::string& text) {
        write_cstring(names + 0x40 * slot, text);
        return names + 0x40 * slot;
    }
    std::uint32_t file(const std::string& short_name, std::uint32_t slot = 0) { return name(slot, "tex/" + short_name); }

    // A slot's image record, its texels' address and its name.
    std::uint32_t record(std::uint32_t slot) const {
        return read_u32(texture_image_records) + TextureImageRecord::size * read_u16(slot_table + 4 * slot + TextureSlot::record);
    }
    std::uint32_t data_of(std::uint32_t slot) const { return read_u32(record(slot) + TextureImageRecord::data_address); }
    std::string name_of(std::uint32_t slot) const {
        std::string out;
        for (std::uint32_t i = 0; i < TextureImageRecord::name_size; ++i) {
            const char c = static_cast<char>(read_u8(record(slot) + TextureImageRecord::name + i));
            if (c == 0) break;
            out += c;
        }
        return out;
    }
    std::uint32_t slots_in_use() const {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < slot_count; ++i) n += read_u16(slot_table + 4 * i) != 0 ? 1 : 0;
        return n;
    }
    // The drawing parameters the slot's descriptor gave it.
    float parameter(std::uint32_t slot, int which) const {
        return read_float(read_u32(slot_descriptor_copies) + 16 * slot + (which == 0 ? 0 : 4));
    }
    std::vector<std::uint32_t> u16s(std::uint32_t at, std::uint32_t count) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < count; ++i) out.push_back(read_u16(at + 2 * i));
        return out;
    }
    // The whole of texture memory, for the level reader.
    Bytes memory() const { return read_bytes(memory_first, memory_end - memory_first); }

};

}  // namespace texture_files_test
