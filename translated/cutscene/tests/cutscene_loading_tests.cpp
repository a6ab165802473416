// The loading of a cutscene file over the real file system and heap: the
// file found by its formatted name, the actor state array as the loading
// leaves it, the name-proper bytes, the opening's replaced names, the
// services in their order, and the music preloading's banks and sequences.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "records/heap_block.h"
#include "records/math_records.h"

namespace {

using namespace cutscene_test;
using S = CutsceneActorState;
using E = CutsceneEvent;
using G = CutsceneAddresses;

// Names and the byte each gets: the digits kept name keeps them whatever
// it ends in; a name of digits alone keeps its first character (it stands
// first, so that a walk past its start would meet the zeroed camera slots).
struct NameCase {
    const char* name;
    // Index of the last kept character, not a length. Digits and underscores are dropped from the
    // end together until another character or the first one is met: "ab_1" goes past '1' and '_'
    // to 1, "m/v2_10" past "10", '_' and '2' to 2, while "tank" drops nothing and gives 3.
    std::uint8_t end;
};
const NameCase name_cases[] = {
    {"0123", 0}, {"ab12", 1}, {"ab_1", 1}, {"ab12c", 4}, {digits_kept_name, 12}, {"x5", 0},
    {"ship_a_03", 5}, {"_1", 0}, {"tank", 3}, {"m/v2_10", 2},
};

FileSpec named_actors() {
    FileSpec f;
    for (const NameCase& c : name_cases) f.actors.push_back({c.name, CutsceneActor::no_parent});
    // The third value, 7, is what the zeroed-array test reads back at G::model_name_switch after
    // the load.
    f.events = {{E::model_name_switch, 3, 7}, {E::hide_actor, 1, 0}};
    return f;
}

class Loading : public CutsceneTest {
protected:
    // Both files hold the same bytes, so calls that differ between the two loads come from the
    // cutscene id and mode, not from the contents.
    std::vector<system_test::FixtureFile> cutscene_files() override {
        return {{file_name(5, 0), cutscene_file(named_actors())}, {file_name(10, 2), cutscene_file(named_actors())}};
    }
};

TEST_F(Loading, GivesEachActorItsNameProperEnd) {
    std::uint32_t data = 0, states = 0;
    run_with_files([&] {
        data = load(5, 0);
        states = read_u32(G::actor_states);
    });
    ASSERT_NE(data, 0u);
    ASSERT_NE(states, 0u);
    for (std::uint32_t i = 0; i < std::size(name_cases); ++i)
        EXPECT_EQ(read_u8(states + S::size * i + S::name_end), name_cases[i].end) << name_cases[i].name;
}

TEST_F(Loading, LeavesTheArrayZeroedButForTheFieldsItSets) {
    std::uint32_t data = 0, states = 0;
    run_with_files([&] {
        // Values the loading must replace are planted first; without them a word that already
        // happened to be 0 or 0xFFFFFFFF would pass even if the loading skipped it.
        write_u16(G::event_index, 0x1234);
        for (std::uint32_t s = 0; s < G::slot_count; ++s) {
            write_u32(G::music_slots + 4 * s, s);
            write_u32(G::sound_slots + 4 * s, s);
        }
        data = load(5, 0);
        states = read_u32(G::actor_states);
    });
    // The file's own bytes in a heap block of the file's size, the array in
    // one of its own.
    const Bytes file = cutscene_file(named_actors());
    // The stretch from events up to camera_slots is left out of both comparisons, so a change the
    // loading makes to the event list does not fail here. The rest has to match the file byte for
    // byte.
    EXPECT_EQ(read_bytes(data, CutsceneData::events), Bytes(file.begin(), file.begin() + CutsceneData::events));
    EXPECT_EQ(read_bytes(data + CutsceneData::camera_slots, file.size() - CutsceneData::camera_slots),
              Bytes(file.begin() + CutsceneData::camera_slots, file.end()));
    // A block's header ends where its data begins, so the size is read at the data address less
    // header_size plus the field's offset. The check is a lower bound and accepts a block larger
    // than was asked for.
    EXPECT_GE(read_u32(data - HeapBlock::header_size + HeapBlock::size), file.size());
    EXPECT_GE(read_u32(states - HeapBlock::header_size + HeapBlock::size), std::size(name_cases) * S::size);
    for (std::uint32_t i = 0; i < std::size(name_cases); ++i) {
        const std::uint32_t state = states + S::size * i;
        // Starting from zeroes makes the comparison strict: a byte that none of the lines below
        // sets has to be zero, so a field the loading newly fills must be added here.
        Bytes expected(S::size, 0);
        const auto word = [&](std::uint32_t at, std::uint32_t v) {
            // Words lie in the game's memory high byte first: 1.0f is 0x3F800000, so k = 0 shifts
            // by 24 and gives 0x3F, k = 1 shifts by 16 and gives 0x80, and the last two bytes are
            // 0.
            for (int k = 0; k < 4; ++k) expected[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
        };
        expected[S::name_end] = name_cases[i].end;
        word(S::animation_speed, std::bit_cast<std::uint32_t>(animation_speed));
        // Elements 0, 4 and 8 are the diagonal of a matrix stored three to a row; with zeroes
        // everywhere else this is the identity without a translation.
        for (int d = 0; d < 3; ++d) word(S::world_matrix + mtx43::element(4 * d), std::bit_cast<std::uint32_t>(1.0f));
        expected[S::effect_task] = expected[S::effect_task + 1] = 0xFF;
        EXPECT_EQ(read_bytes(state, S::size), expected) << "actor " << i;
    }
    EXPECT_EQ(read_u16(G::event_index), 0u);
    for (std::uint32_t s = 0; s < G::slot_count; ++s) {
        EXPECT_EQ(read_u32(G::music_slots + 4 * s), 0xFFFFFFFFu);
        EXPECT_EQ(read_u32(G::sound_slots + 4 * s), 0xFFFFFFFFu);
    }
    EXPECT_EQ(read_u16(G::model_name_switch), 7u) << "patched on the way";
}

// The loading's own calls: those made from its frame, and the model passes.
class LoadingOrder : public Loading {
protected:
    // The data address comes back through data_out, as the return value carries the recorded
    // calls. The variant is set to 9 before the load so that the order test can tell it from a
    // zero argument.
    std::vector<translated::testing::RecordedCall> load_calls(std::uint32_t id, std::uint32_t mode, std::uint32_t* data_out) {
        std::vector<translated::testing::RecordedCall> out;
        run_with_files([&] {
            write_u8(GameProgress::address + GameProgress::scene_variant, 9);
            out = own_calls("ovl2_func_800975F0", 96, [&] { *data_out = load(id, mode); });
        });
        return out;
    }
};

TEST_F(LoadingOrder, CallsTheServicesInTheirOrder) {
    std::uint32_t data = 0;
    const auto calls = load_calls(5, 0, &data);
    std::vector<std::string> names;
    for (const auto& c : calls) names.push_back(c.name);
    std::vector<std::string> expected = {"sprintf_vantor", "func_80059200", "ovl2_func_8009DE6C", "func_800020C0", "memset_guess"};
    // Three calls an actor follow the five opening ones, so actor i's start at index 5 + 3i:
    // calls[5] and calls[7] below are actor 0's matrix call and name comparison. With ten names
    // the whole list is 5 + 30 + 6 = 41 calls.
    for (std::uint32_t i = 0; i < std::size(name_cases); ++i)
        for (const char* n : {"func_80017E0C", "strlen_vantor", "func_80007E08"}) expected.push_back(n);
    for (const char* n : {"ovl2_func_8009FA08", "ovl2_func_80098C1C", "func_8006E5C0", "ovl2_func_80098C1C", "func_8003F4D4",
                          "ovl2_func_8009A56C"})
        expected.push_back(n);
    ASSERT_EQ(names, expected);
    EXPECT_EQ(calls[0].a[1], G::file_name_format);
    EXPECT_EQ(calls[0].a[2], 5u);
    EXPECT_EQ(calls[0].a[3], mode_part_text);
    // Id 5 is written with two digits and mode 0 becomes the letter a; the other file, id 10 and
    // mode 2, gives cs10c.
    EXPECT_EQ(calls[1].text_a0, "cs05a");
    EXPECT_EQ(calls[1].a[1], cutscene_heap_option);
    EXPECT_EQ(calls[2].a[0], data);
    EXPECT_EQ(calls[2].a[1], 9u) << "the chosen option index as the variant";
    EXPECT_EQ(calls[3].a[0], std::size(name_cases) * S::size);
    EXPECT_EQ(calls[3].a[1], cutscene_heap_option);
    EXPECT_EQ(calls[4].a[0], read_u32(G::actor_states));
    EXPECT_EQ(calls[4].a[2], std::size(name_cases) * S::size);
    EXPECT_EQ(calls[5].a[0], read_u32(G::actor_states) + S::world_matrix);
    EXPECT_EQ(calls[7].a[1], G::digits_kept_name);
    // The six closing calls, from index 35 here. The two model passes are at tail + 1 and tail + 3
    // with func_8006E5C0 between them, hence the step of two in the loop.
    const std::size_t tail = calls.size() - 6;
    EXPECT_EQ(calls[tail].a[0], data);
    // The model loading's two passes with the data and id.
    for (std::uint32_t pass = 0; pass < 2; ++pass) {
        const auto& c = calls[tail + 1 + 2 * pass];
        EXPECT_EQ(c.a[0], data);
        EXPECT_EQ(c.a[1], 5u);
        EXPECT_EQ(c.a[2], pass);
    }
    EXPECT_EQ(calls[tail + 4].a[0], cutscene_terrain_reserve);
    EXPECT_EQ(calls[tail + 5].a[0], data);
}

TEST_F(LoadingOrder, CutsceneTenKeepsTheEngineTable) {
    std::uint32_t data = 0;
    const auto calls = load_calls(10, 2, &data);
    ASSERT_NE(data, 0u);
    EXPECT_EQ(calls[1].text_a0, "cs10c");
    for (const auto& c : calls) EXPECT_NE(c.name, "func_8003F4D4");
    // The last service is still reached, which shows that func_8003F4D4 was left out and the
    // loading did not just end early.
    EXPECT_EQ(calls.back().name, "ovl2_func_8009A56C");
}

// Cutscene 19's actors 32 and 35 take the opening's name while the progress
// bit is set; with it clear their descriptors stay as loaded.
FileSpec opening() {
    FileSpec f;
    // Index 35 has to exist, so 36 is the smallest count that holds both replaced actors. The
    // numbered names make a replacement at a wrong index show.
    for (std::uint32_t i = 0; i < 36; ++i) f.actors.push_back({"actor_name_number_" + std::to_string(i), 0});
    return f;
}

class Opening : public CutsceneTest, public ::testing::WithParamInterface<bool> {
protected:
    std::vector<system_test::FixtureFile> cutscene_files() override { return {{file_name(19, 2), cutscene_file(opening())}}; }
};

TEST_P(Opening, ReplacesTheTwoNamesOnlyWithTheProgressBit) {
    const bool set = GetParam();
    std::uint32_t data = 0;
    run_with_files([&] {
        // The two words are complements: the set case has this bit alone, the clear case has all
        // the others, so a loading that looked at a neighbouring bit would fail.
        write_u32(GameProgress::address + GameProgress::second_flags, set ? progress_opening_names : ~progress_opening_names);
        data = load(19, 2);
    });
    const Bytes file = cutscene_file(opening());
    for (std::uint32_t i = 0; i < 36; ++i) {
        const std::uint32_t at = CutsceneData::actor_at(i);
        Bytes expected(file.begin() + at, file.begin() + at + CutsceneActor::size);
        if (set && (i == 32 || i == 35)) {
            // Only the first replacement_size bytes of the descriptor change, taken from the
            // game's own copy of the name; the bytes after them still have to equal the file's.
            for (std::uint32_t k = 0; k < G::replacement_size; ++k) expected[k] = read_u8(G::replacement_name + k);
        }
        EXPECT_EQ(read_bytes(data + at, CutsceneActor::size), expected) << "actor " << i;
    }
    if (set) {
        EXPECT_EQ(actor_name(data, 35), opening_name);
    }
}

INSTANTIATE_TEST_SUITE_P(ProgressBit, Opening, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Set") : std::string("Clear"); });

// The music preloading over a file's music starts.
struct MusicCase {
    const char* name;
    std::vector<Event> events;
    std::vector<std::uint32_t> banks, sequences;  // loaded, in order
};

class Preloading : public CutsceneTest, public ::testing::WithParamInterface<MusicCase> {
protected:
    std::vector<system_test::FixtureFile> cutscene_files() override {
        FileSpec f;
        f.events = GetParam().events;
        return {{file_name(2, 1), cutscene_file(f)}};
    }
};

TEST_P(Preloading, LoadsEachBankAndSequenceOnceAndClearsTheMarks) {
    const MusicCase& c = GetParam();
    std::vector<std::uint32_t> banks, sequences, settings;
    std::uint32_t data = 0;
    run_with_files([&] {
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        data = load(2, 1);
        recorder.trace(false);
        for (const auto& r : recorder.named({"func_8005B368", "func_8005AFCC", "func_8008D91C"})) {
            if (r.name == "func_8005B368") banks.push_back(r.a[0]);
            else if (r.name == "func_8005AFCC") {
                EXPECT_EQ(r.a[0], read_u32(main_job_id));
                sequences.push_back(r.a[1]);
            } else {
                for (std::uint32_t k = 0; k < 3; ++k) settings.push_back(r.a[k]);
            }
        }
    });
    EXPECT_EQ(banks, c.banks);
    EXPECT_EQ(sequences, c.sequences);
    // Two calls of func_8008D91C with three arguments each, expected in this order in all the
    // cases, including the one that loads no music.
    EXPECT_EQ(settings, (std::vector<std::uint32_t>{123, 250, 254, 127, 250, 253}));
    EXPECT_EQ(read_u32(G::banks_loaded), c.banks.size());
    ASSERT_EQ(read_u32(G::sequences_loaded), c.sequences.size());
    for (std::uint32_t k = 0; k < c.sequences.size(); ++k) EXPECT_EQ(read_u32(G::loaded_sequences + 4 * k), c.sequences[k]);
    for (std::uint32_t i = 0; i < c.events.size(); ++i) {
        const std::uint32_t a = event_field(data, i, E::a);
        // A music start must end without either mark, whether the loading set it on the way or the
        // file brought it. The show_actor event with 0x30000 checks that the clearing looks at the
        // type first.
        if (event_field(data, i, E::type) == E::music_start) EXPECT_EQ(a & (E::bank_loaded | E::sequence_loaded), 0u) << i;
        else EXPECT_EQ(a, c.events[i].a) << "only music starts lose their marks";
    }
}

// In these cases a start's number n leads to sequence 300 + n and bank 10 + n / 2, rounded down: 6
// gives 306 and 13, 93 gives 393 and 56, 92 gives 392 and again 56. A bank or sequence is listed
// at its first use only, so 93, 0, 92, 1 load banks 56 and 10 but four sequences.
INSTANTIATE_TEST_SUITE_P(
    Cases, Preloading,
    ::testing::Values(
        MusicCase{"TwoStartsOfOneSequence", {{E::music_start, 1, 6}, {E::music_start, 5, 6}}, {13}, {306}},
        MusicCase{"TwoSequencesOfOneBank", {{E::music_start, 1, 4}, {E::music_start, 5, 5}}, {12}, {304, 305}},
        MusicCase{"MarksInTheFileAreClearedFirst",
                  {{E::music_start, 1, 0x30000 | 8}, {E::show_actor, 2, 0x30000}, {E::music_start, 5, 0x10000 | 20}},
                  {14, 20},
                  {308, 320}},
        MusicCase{"EventsOfOtherTypesLoadNothing", {{E::speech, 1, 3}, {E::music_start + 1, 2, 3}}, {}, {}},
        MusicCase{"ThreeBanksInEventOrder",
                  {{E::music_start, 1, 93}, {E::music_start, 2, 0}, {E::music_start, 3, 92}, {E::music_start, 4, 1}},
                  {56, 10},
                  {393, 300, 392, 301}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
