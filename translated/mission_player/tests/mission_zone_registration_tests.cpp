// The trigger zones' registration over planted levels: which lists each
// name field reaches and how its text is cut, full lists, flat zones,
// inactive zones and generators' second names, the kind-58 list, a second
// run over the same records, indexes too wide for an entry, and levels
// that stop it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/mission_level.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_player/mission_player.h"
#include "records/level.h"
#include "records/mission_level.h"
#include "records/object_state_record.h"

namespace {

using namespace translated::records;
using namespace translated::testing;
using List = std::vector<std::uint16_t>;

// The player's list lies in object state record 0, outside the level file, while a level entry
// keeps its list inside its own record. That is why `player()` and `of()` read from different
// places with different longest lengths.
constexpr std::uint32_t player_list = ObjectStateRecord::at(0) + ObjectStateRecord::zone_list;

// Each test plants a level in guest memory, runs the registration over it and reads the lists back
// from that memory. Nothing is mirrored on the host side except `calls_`, which holds the
// marker-list calls of the latest run.
class Registration : public MissionLevelTest {
protected:
    // Entries the zones name, each with an empty zone list.
    static std::vector<PlannedRecord> named(const std::vector<std::string>& names) {
        std::vector<PlannedRecord> out;
        for (const auto& n : names) out.push_back(named_object(n));
        return out;
    }
    // Takes the count the level file itself holds. The overload below lets a test pass a count
    // that disagrees with the records really planted.
    void run(const PlantedLevel& level) { run(level, read_u32(level.file + LevelFile::placed_count)); }
    // The marker list's routines it calls are recorded as it runs.
    void run(const PlantedLevel& level, std::uint32_t count) {
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({read_u32(level.file + LevelFile::placed_records), count});
        call_game(ovl0_func_8009BB50);
        // Emptied on each run, so a test that runs twice sees the calls of the second run alone.
        calls_.clear();
        for (const auto& c : recorder.named({"ovl0_func_800B7BE4", "ovl0_func_800B7BF0"})) calls_.push_back(c.name);
    }
    // Collects halfwords up to the end mark. `longest` counts the mark's own slot: a player's list
    // of 63 zones reads well only if the mark is met at index 63. A list without a mark adds a
    // failure that does not end the test, and still returns what was read.
    List list_at(std::uint32_t at, std::uint32_t longest) const {
        List out;
        for (std::uint32_t i = 0; i < longest; ++i) {
            const std::uint16_t e = read_u16(at + 2 * i);
            if (e == ZoneList::end_mark) return out;
            out.push_back(e);
        }
        ADD_FAILURE() << "no end mark in the list at 0x" << std::hex << at;
        return out;
    }
    List player() const { return list_at(player_list, ZoneList::longest); }
    // The name must be one of the planted entries, since `at` throws for an unknown key; the entry
    // with the empty name is found under "".
    List of(const PlantedLevel& level, const std::string& name) const {
        return list_at(level.named.at(name) + LevelObjectRecord::zone_list, ZoneList::object_longest);
    }
    std::vector<std::string> calls() const { return calls_; }
    std::vector<std::string> calls_;
};

TEST_F(Registration, NoRecordsMakesOnlyTheOpeningCallsAndEmptiesThePlayersList) {
    // Taken as signed numbers the last two counts are -1 and the lowest value, so they must behave
    // like 0. Taken as unsigned they would send the loop far past the single planted record.
    for (const std::uint32_t count : {0u, 0xFFFFFFFFu, 0x80000000u}) {
        const PlantedLevel level = plant_level({named({"a"}), {trigger_zone(1, "xply|a")}});
        // The word fills the first two entries with zones 1 and 2. An empty list afterwards
        // therefore shows that the routine writes the end mark even when it has no record to
        // register.
        write_u32(player_list, 0x00010002u);  // a list left from before
        stand_ins.clear();
        run(level, count);
        // The opening call comes before the count matters; the other routine is called for listed
        // records, and none is reached here.
        EXPECT_EQ(calls(), (std::vector<std::string>{"ovl0_func_800B7BE4"})) << count;
        EXPECT_EQ(player(), List{}) << count;
        EXPECT_EQ(of(level, "a"), List{}) << count;
        EXPECT_EQ(listed(), std::vector<std::uint32_t>{}) << count;
        EXPECT_EQ(read_cstring(level.placed_texts[0].at(TriggerZone::conditional_names)), "xply|a") << "the text is not cut";
    }
}

// One text of a zone's name field with the list expected for each planted entry. The expected
// lists stand in the order player, "a", "b", "plyx", "pl" and the entry with the empty name.
struct NamesCase {
    const char* what;
    std::string names;
    List player, a, b, plyx, pl, empty;
    std::string cut;  // the text as the routine leaves it, '.' for a 0 byte
};

class NameFields : public Registration, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(NameFields, ReachTheListsTheyName) {
    const NamesCase& k = GetParam();
    std::vector<PlannedRecord> entries = named({"a", "b", "plyx", "pl"});
    // An entry whose name is empty gives an empty piece of text something to reach. Without it, a
    // name that is empty and a name that is not looked up would look the same.
    PlannedRecord empty = named_object("");
    empty.empty_name = true;
    entries.push_back(empty);
    // The record "c" is placed but is not among the level's entries, so naming it must register
    // nothing. It takes slot 0, which is why the zone's text is read from slot 1 below.
    const PlantedLevel level = plant_level({entries, {named_object("c", 7), trigger_zone(5, k.names)}});
    run(level);
    EXPECT_EQ(player(), k.player) << k.what;
    EXPECT_EQ(of(level, "a"), k.a) << k.what;
    EXPECT_EQ(of(level, "b"), k.b) << k.what;
    EXPECT_EQ(of(level, "plyx"), k.plyx) << k.what;
    EXPECT_EQ(of(level, "pl"), k.pl) << k.what;
    EXPECT_EQ(of(level, ""), k.empty) << k.what;
    // One byte more than the text is read, so the closing 0 is compared too. No case has a '.' in
    // its text, so each '.' in the result stands for a 0 byte.
    std::string cut;
    for (std::uint8_t c : read_bytes(level.placed_texts[1].at(TriggerZone::conditional_names), k.names.size() + 1))
        cut += c == 0 ? '.' : static_cast<char>(c);
    EXPECT_EQ(cut, k.cut) << k.what;
}

const List z5{5};
// Traced for "xa||b": the x is skipped, "a" gets zone 5, the empty piece between the separators
// reaches the entry with the empty name, and "b" gets zone 5. Both separators become 0, leaving
// "xa..b.". For "ply" the skipped character is the p, so the name looked up is "ly", which no
// entry has. A lone "x" ends before any name, while in "x|a" the separator makes an empty first
// name.
INSTANTIATE_TEST_SUITE_P(
    Texts, NameFields,
    ::testing::Values(NamesCase{"the player", "xply", z5, {}, {}, {}, {}, {}, "xply."},
                      NamesCase{"the first character alone", "x", {}, {}, {}, {}, {}, {}, "x."},
                      NamesCase{"an empty text", "", {}, {}, {}, {}, {}, {}, "."},
                      NamesCase{"three names", "xply|a|b", z5, z5, z5, {}, {}, {}, "xply.a.b."},
                      NamesCase{"a trailing separator ends the list", "xa|", {}, z5, {}, {}, {}, {}, "xa.."},
                      NamesCase{"two separators make an empty name", "xa||b", {}, z5, z5, {}, {}, z5, "xa..b."},
                      NamesCase{"an empty first name", "x|a", {}, z5, {}, {}, {}, z5, "x.a."},
                      NamesCase{"a longer name is not the player's", "xplyx", {}, {}, {}, z5, {}, {}, "xplyx."},
                      NamesCase{"a shorter name is not the player's", "xpl", {}, {}, {}, {}, z5, {}, "xpl."},
                      NamesCase{"the first character is skipped", "ply", {}, {}, {}, {}, {}, {}, "ply."},
                      NamesCase{"an unknown name is skipped", "xzz|a", {}, z5, {}, {}, {}, {}, "xzz.a."},
                      NamesCase{"a name of a record without a list", "xc|b", {}, {}, z5, {}, {}, {}, "xc.b."}));

TEST_F(Registration, FullListsDropTheZoneForThatListOnly) {
    // Zone i names the player, "a" and its own "e<i>": the player takes 63,
    // "a" 11, and each zone still reaches its own entry.
    std::vector<PlannedRecord> entries = named({"a"});
    std::vector<PlannedRecord> placed;
    // 64 zones are one more than the player's list can take, and far more than the 11 an entry's
    // list can take.
    for (std::uint16_t i = 0; i < 64; ++i) {
        entries.push_back(named_object("e" + std::to_string(i)));
        placed.push_back(trigger_zone(i, "xply|a|e" + std::to_string(i)));
    }
    const PlantedLevel level = plant_level({entries, placed});
    run(level);
    List first63, first11;
    for (std::uint16_t i = 0; i < 63; ++i) first63.push_back(i);
    for (std::uint16_t i = 0; i < 11; ++i) first11.push_back(i);
    EXPECT_EQ(player(), first63);
    // Zones 0 to 62 fill slots 0 to 62, and the mark takes slot 63. Zone 63 must be dropped
    // without moving or overwriting that mark.
    EXPECT_EQ(read_u16(player_list + 2 * 63), ZoneList::end_mark);
    EXPECT_EQ(of(level, "a"), first11);
    EXPECT_EQ(read_u16(level.named.at("a") + LevelObjectRecord::zone_list + 2 * 11), ZoneList::end_mark);
    EXPECT_EQ(read_u32(level.named.at("a") + LevelObjectRecord::flags), 0u) << "nothing past the entry's list";
    // The entry's own name comes last in each text. Zone 63 finds both the player's list and that
    // of "a" full, yet must go on to reach "e63".
    for (std::uint16_t i = 0; i < 64; ++i) EXPECT_EQ(of(level, "e" + std::to_string(i)), List{i}) << i;
}

// Bit 14 is added to the index: flat zone 3 becomes 0x4003 and flat zone 0xFFF becomes 0x4FFF,
// while zone 4 stays 4. The last zone names the player second, so the player's name has to be
// recognised at any place in the text.
TEST_F(Registration, FlatZonesCarryBitFourteen) {
    const PlantedLevel level = plant_level({named({"a"}), {trigger_zone(3, "xply|a", true), trigger_zone(4, "xply"),
                                                           generator_zone(0xFFF, "xa|ply", true, "-", true)}});
    run(level);
    EXPECT_EQ(player(), (List{0x4003, 4, 0x4FFF}));
    EXPECT_EQ(of(level, "a"), (List{0x4003, 0x4FFF}));
}

// Zone 1 is inactive and appears in no list, though its second name still marks "s". The marking
// must therefore not hang on the check that keeps an inactive generator out of the lists.
TEST_F(Registration, AnInactiveGeneratorRegistersNowhereButStillMarksItsSecondName) {
    const PlantedLevel level = plant_level({named({"a", "s", "t", "u"}),
                                            {generator_zone(1, "xply|a", false, "s"), generator_zone(2, "xply|a", true, "t"),
                                             generator_zone(3, "xa", true, "nobody")}});
    // A value already in the flags of "u", which no zone names, would show any stray marking or
    // clearing.
    write_u32(level.named.at("u") + LevelObjectRecord::flags, 0x10);
    run(level);
    EXPECT_EQ(player(), List{2});
    EXPECT_EQ(of(level, "a"), (List{2, 3}));
    EXPECT_EQ(read_u32(level.named.at("s") + LevelObjectRecord::flags), LevelObjectRecord::never_placed);
    EXPECT_EQ(read_u32(level.named.at("t") + LevelObjectRecord::flags), LevelObjectRecord::never_placed);
    EXPECT_EQ(read_u32(level.named.at("u") + LevelObjectRecord::flags), 0x10u) << "an unknown second name marks nothing";
}

TEST_F(Registration, KindFiftyEightGoesToItsListAndOtherKindsAreLeftAlone) {
    PlannedRecord other = trigger_zone(9, "xply");
    other.kind = 7;  // a name field where a trigger keeps one, of another kind
    const PlantedLevel level =
        plant_level({named({"a"}), {listed_record("a"), other, trigger_zone(2, "xply"), listed_record("-a"), listed_record("")}});
    run(level);
    EXPECT_EQ(player(), List{2});
    // The listed records stand in the order they were placed, slots 0, 3 and 4, whether or not
    // their name resolves to an entry.
    EXPECT_EQ(listed(), (std::vector<std::uint32_t>{level.placed[0], level.placed[3], level.placed[4]}));
    EXPECT_EQ(read_u32(level.placed[0] + ListedRecords::name_word), level.named.at("a")) << "resolved to the entry it names";
    EXPECT_EQ(read_u32(level.placed[3] + ListedRecords::name_word), 0u) << "a name beginning with '-' names none";
    EXPECT_EQ(read_u32(level.placed[4] + ListedRecords::name_word), 0u);
    // One opening call, then one call for each of the three listed records; the triggers and the
    // record of kind 7 add none.
    EXPECT_EQ(calls(), (std::vector<std::string>{"ovl0_func_800B7BE4", "ovl0_func_800B7BF0", "ovl0_func_800B7BF0",
                                                 "ovl0_func_800B7BF0"}));
    EXPECT_EQ(read_cstring(level.placed_texts[1].at(TriggerZone::conditional_names)), "xply");
}

// The names are cut where they lie, so a second run over records the
// loader has not loaded again sees each field's first name only; the
// loader loads the level file afresh for every level, as the game does.
TEST_F(Registration, ASecondRunOverTheSameRecordsSeesOnlyTheFirstNames) {
    // After the first run the two texts are "xply", "a", "b" and "xa" cut at their separators,
    // with "ply" behind the last cut. A later scan meets the first 0 and goes no further.
    const PlantedLevel level = plant_level({named({"a", "b"}), {trigger_zone(5, "xply|a|b"), trigger_zone(6, "xa|ply")}});
    run(level);
    EXPECT_EQ(player(), (List{5, 6}));
    EXPECT_EQ(of(level, "a"), (List{5, 6}));
    EXPECT_EQ(of(level, "b"), List{5});
    run(level);
    EXPECT_EQ(player(), List{5}) << "emptied, then only the first zone's first name";
    // Entries' lists are not emptied as the player's is, so zone 6 is appended to "a" a second
    // time. Zone 5 is not, because its first name is now the only one seen, and that is the
    // player's.
    EXPECT_EQ(of(level, "a"), (List{5, 6, 6}));
    EXPECT_EQ(of(level, "b"), List{5});
}

// An entry shares its halfword with flag bits: the zone test uses bit 14 for flat and bit 15 for
// inside. Index 0xC001 stored as it is would read as zone 1, flat and already entered. 0x0FFF is
// the widest index tried here that is registered.
TEST_F(Registration, AnIndexTooWideForAnEntryIsNotRegistered) {
    const PlantedLevel level = plant_level({named({"a"}), {trigger_zone(0x1000, "xply|a"), trigger_zone(0xC001, "xply|a"),
                                                           trigger_zone(0x0FFF, "xply|a")}});
    testing::internal::CaptureStdout();
    run(level);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(player(), List{0x0FFF});
    EXPECT_EQ(of(level, "a"), List{0x0FFF});
    // The space after the number is part of the match, so 4096 cannot be found as the start of a
    // longer number.
    EXPECT_NE(out.find("[aesk] ovl0_func_8009BB50: zone index 4096 "), std::string::npos) << out;
    EXPECT_NE(out.find("[aesk] ovl0_func_8009BB50: zone index 49153 "), std::string::npos) << out;
}

struct RegistrationStop {
    const char* what;
    // Picks the one piece of damage the test body makes, 0 to 4; the other parts of the level stay
    // well formed.
    int fault;
};

class RegistrationStops : public Registration, public ::testing::WithParamInterface<RegistrationStop> {};

// The level is planted inside the exit statement, which runs in a child process, so the damage
// never reaches the parent's memory. Faults 0 and 1 have to be set on the planned records before
// planting, the others overwrite the planted level. The run must end with exit code 1 and name the
// routine.
TEST_P(RegistrationStops, WithOneLineNamingTheRoutine) {
    const RegistrationStop& k = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            PlannedRecord zone = trigger_zone(1, "xply");
            PlannedRecord generator = generator_zone(2, "xply", true, "a");
            if (k.fault == 0) zone.raw_texts[TriggerZone::conditional_names] = "xply|a";
            if (k.fault == 1) generator.raw_texts[TriggerZone::second_name] = "a";
            const PlantedLevel level = plant_level({named({"a"}), {zone, generator}});
            if (k.fault == 2) {
                // A generator whose fields run past the end of RDRAM.
                write_u16(0x807FFFF0u, TriggerZone::kind_switched);
                // The array holds four-byte addresses, so offset 4 is slot 1, the generator's. The
                // new address is 16 bytes before the end of RDRAM: the kind can still be read
                // there and sends the routine on to fields that lie outside.
                write_u32(read_u32(level.file + LevelFile::placed_records) + 4, 0x807FFFF0u);
            }
            if (k.fault == 3) write_u32(level.file + LevelFile::placed_records, 0x90000000u);
            if (k.fault == 4) write_u32(level.placed[0] + TriggerZone::conditional_names, 0x40000000u);
            run(level);
        },
        ::testing::ExitedWithCode(1), "ovl0_func_8009BB50");
}

INSTANTIATE_TEST_SUITE_P(BadLevels, RegistrationStops,
                         ::testing::Values(RegistrationStop{"a name field that runs to the file's end", 0},
                                           RegistrationStop{"a second name that runs to the file's end", 1},
                                           RegistrationStop{"a record that leaves RDRAM", 2},
                                           RegistrationStop{"a record array outside RDRAM", 3},
                                           RegistrationStop{"a name field outside the level file", 4}));

}  // namespace
