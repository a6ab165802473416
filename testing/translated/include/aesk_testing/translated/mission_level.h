#pragma once
// A mission level as the loader leaves it, for the missions overlay's tests:
// a level file in a heap block made the current level, with its named
// entries (section 0), its placed records (section 7's table), the
// named-entry table hashed as the lookup hashes (h = h * 33 + c from
// 0xFFFF, 256 buckets) and every name text inside the file; the overlay's
// placement constants; and recording stand-ins for the overlay's kind-58
// list routines and the task-flag routine, which keep the list and the
// flag as those routines do.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"

namespace translated::testing {

// One record of the level: its kind, its name in the named-entry table
// (none when empty) and its fields; a text field holds the offset from the
// record to its text, which the file holds after the records.
struct PlannedRecord {
    std::uint16_t kind = 0;
    std::string name;
    bool empty_name = false;  // the empty name in the table
    std::uint32_t size = 0x90;
    std::map<std::uint32_t, std::uint32_t> words;
    std::map<std::uint32_t, std::uint16_t> halves;
    std::map<std::uint32_t, float> floats;
    std::map<std::uint32_t, std::string> texts;
    // A text of bytes as given, with no terminator of its own (the file's
    // block ends right after it when it is the last).
    std::map<std::uint32_t, std::string> raw_texts;
};

// Named entries: spawn points (kind 2) with their optional conditions, the
// default entry, and an entry that zones may name (its zone list empty).
PlannedRecord spawn_point(const std::string& name, float x, float y, float z, float ax = 0, float ay = 0, float az = 0,
                          std::uint32_t flag = 0, std::uint32_t variable = 0, std::int32_t threshold = 0);
PlannedRecord default_entry(float x, float y, float z, float ax, float ay, float az, float low, float high, float margin);
PlannedRecord named_object(const std::string& name, std::uint16_t kind = 20);
// Placed records: a trigger (kind 24) or generator (kind 25) zone of index
// `index` with its name field, and a kind-58 record with its name word.
PlannedRecord trigger_zone(std::uint16_t index, const std::string& names, bool flat = false);
PlannedRecord generator_zone(std::uint16_t index, const std::string& names, bool active, const std::string& second_name,
                             bool flat = false);
PlannedRecord listed_record(const std::string& name_word);

struct LevelPlan {
    std::vector<PlannedRecord> entries;  // section 0
    std::vector<PlannedRecord> placed;   // section 7's table
};

struct PlantedLevel {
    std::uint32_t file = 0, size = 0;
    std::vector<std::uint32_t> entries, placed;
    std::map<std::string, std::uint32_t> named;  // name -> record
    // Per placed record and text field: the text's address.
    std::vector<std::map<std::uint32_t, std::uint32_t>> placed_texts;
};

// The bytes a plan's level file takes, whole 16-byte units as the heap's
// blocks are.
std::uint32_t mission_level_size(const LevelPlan& plan);
// Writes the plan's level file into the heap block at `file` (whose body is
// mission_level_size bytes) and makes it the current level.
PlantedLevel write_mission_level(std::uint8_t* rdram, std::uint32_t file, const LevelPlan& plan);

// The overlay's placement constants as a mission holds them.
struct PlacementValues {
    static constexpr float nearest_limit = 1000.0f;
    static constexpr const char* default_name = "start";
    static constexpr float default_low = -400.0f, default_high = -20.0f;
    static constexpr float fraction = 0.25f;
    static constexpr float height = 30.0f;
    static constexpr float margin = 6.0f;
    static constexpr float low = -300.0f;
    static constexpr float z_angle = 30.0f;
};
std::vector<GameDatum> placement_game_data();

class MissionLevelTest : public MissionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Plants the level in a heap block of its own (freed after the test)
    // and makes it the current level.
    PlantedLevel plant_level(const LevelPlan& plan);
    // A name for the routines to read, outside the level.
    std::uint32_t text(const std::string& t);
    // The kind-58 list as its routines keep it.
    std::vector<std::uint32_t> listed() const;

    static constexpr std::uint32_t text_at = 0x806F0000u;

private:
    std::vector<std::uint32_t> blocks_;
};

}  // namespace translated::testing
