#pragma once
// What the text tests share: the texture file tests' cartridge of the
// writer's files (string files of both scramble kinds among them) and its
// file system, and the three string globals as the game image holds them
// while no string file is in use.
#include <string>
#include <vector>

#include "records/game_progress.h"
#include "records/text.h"
#include "text/text.h"
#include "texture_files/tests/texture_files_fixture.h"

namespace text_test {

using namespace translated::records;
using texture_files_test::Bytes;
using texture_files_test::game_files;
using texture_files_test::Json;

inline void plant_string_globals(std::uint8_t* rdram) {
    static const translated::testing::GameDatum data[] = {
        {string_block, 0, 4, "no resident block"},
        {string_file_handle, no_string_file, 4, "no streamed file"},
        {string_offset_table, 0, 4, "no offset table"},
    };
    translated::testing::plant(rdram, data);
}

// The writer's plain text of string i of a file's language, as bytes.
inline std::string plain(const std::string& file, std::uint32_t language, std::uint32_t i) {
    std::string out;
    for (const Json& c : game_files()[file]["plain"][language][i]) out += static_cast<char>(c.get<int>());
    return out;
}

class TextTest : public texture_files_test::TextureFilesTest {
protected:
    void SetUp() override {
        TextureFilesTest::SetUp();
        plant_string_globals(rdram);
    }
    std::string stream_buffer() const { return read_cstring(string_stream_buffer); }
};

}  // namespace text_test
