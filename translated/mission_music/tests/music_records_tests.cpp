// The track table and the track key against a Python writer of the image's
// bytes: the table as the fixture plants it, and the key the mission's own
// track gets when the first update fills its record from the table.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "mission_music/tests/mission_music_fixture.h"

using namespace mission_music_testing;

namespace {

// The writer's lines for the tracks.
std::vector<std::string> written(const std::vector<Track>& tracks) {
    std::ostringstream command;
    command << PYTHON3 << " '" << std::string(TRACK_RECORDS) << "'";
    for (const Track& t : tracks)
        command << ' ' << t.bank << ',' << t.sequence << ',' << unsigned{t.volume} << ',' << unsigned{t.load_order};
    std::string out;
    if (FILE* p = popen(command.str().c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
        EXPECT_EQ(pclose(p), 0) << command.str();
    }
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string hex_word(std::uint32_t v) {
    char b[9];
    std::snprintf(b, sizeof b, "%08x", v);
    return b;
}

class MusicRecords : public MissionMusicTest {};

TEST_F(MusicRecords, TheTableAndTheKeysAreThoseOfTheImagesBytes) {
    const std::vector<std::string> lines = written(default_tracks);
    ASSERT_EQ(lines.size(), default_tracks.size() + 1);
    std::string table;
    for (std::uint32_t k = 0; k < TrackTable::size * default_tracks.size() + 2; ++k) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", read_u8(TrackTable::address + k));
        table += b;
    }
    EXPECT_EQ(table, lines[0]);
    for (std::uint32_t i = 0; i < default_tracks.size(); ++i) {
        write_u8(F::music_started, 0);
        write_u8(MissionTrackKeys::at(0), static_cast<std::uint8_t>(default_tracks[i].sequence));
        update();
        EXPECT_EQ(hex_word(read_u32(T::base + T::track_key)), lines[1 + i]) << "track " << i;
        EXPECT_EQ(read_u8(T::base + T::volume), default_tracks[i].volume) << "track " << i;
    }
}

}  // namespace
