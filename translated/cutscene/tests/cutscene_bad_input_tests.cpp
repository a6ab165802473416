// What the game image and mods may hand the cutscene data side: files whose
// counts run past the block they were loaded into, a short or missing file,
// music starts past the sequence table or more sequences than the loaded
// list holds, a compare count beyond its 16-bit index and a group list
// without its closing name. Each either runs clean or stops with a message
// naming the routine.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cutscene/tests/cutscene_fixture.h"
#include "records/assets.h"

namespace {

using namespace cutscene_test;
using E = CutsceneEvent;

// Describes a cutscene file as a specification, has the fixture turn it into bytes, and loads it
// as cutscene 2 in mode 0. One parameterized suite expects the load to end the process with a
// given message; its counterpart takes files right at the limits and expects a loaded address. The
// last tests use no files and call single routines with bad counts and addresses, or with a list
// that has no end.
struct BadFile {
    // Also becomes the last part of the test's name, so it may hold letters, digits and
    // underscores but no spaces.
    const char* name;
    FileSpec spec;
    const char* message;  // what the stop says
};

// GoogleTest finds this overload by the type's namespace and prints the name instead of the bytes
// of the structure.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

// Sets the file's length apart from its contents, so a file can end inside its own tables. The
// specification is taken by value, so the caller's stays as it was.
FileSpec with_size(FileSpec f, std::int64_t size) {
    f.size = size;
    return f;
}
// Sets the counts the file claims without changing its lists: plain() with 30 events still
// describes two.
FileSpec with_counts(FileSpec f, std::int64_t events, std::int64_t actors) {
    f.event_count = events;
    f.actor_count = actors;
    return f;
}
// A file in order, with two events and the actors 0 and 1, which the cases then spoil in one
// respect.
FileSpec plain() {
    FileSpec f;
    f.events = {{E::hide_actor, 1, 0}, {E::music_start, 2, 3}};
    f.actors = {{"one"}, {"two"}};
    return f;
}
// One music start per entry, in order, so the event number in a message is the position in the
// list: in {3, 94} the bad entry is event 1.
FileSpec music(std::vector<std::uint32_t> entries) {
    FileSpec f;
    for (std::uint32_t e : entries) f.events.push_back({E::music_start, 1, e});
    return f;
}
// The numbers 0 to n - 1, so each music start names a different sequence.
std::vector<std::uint32_t> count_up(std::uint32_t n) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(i);
    return out;
}

class BadFiles : public CutsceneTest, public ::testing::WithParamInterface<BadFile> {
protected:
    // The name must be that of cutscene 2 in mode 0, the one the tests load.
    std::vector<system_test::FixtureFile> cutscene_files() override { return {{file_name(2, 0), cutscene_file(GetParam().spec)}}; }
};
using BadFilesDeathTest = BadFiles;

TEST_P(BadFilesDeathTest, StopsWithAMessageNamingTheRoutine) {
    expect_stop([&] { load(2, 0); }, GetParam().message);
}

// The messages give their numbers in hexadecimal: 30 events are 0x1E and 200 actors 0xC8. Entry 94
// is the first past the sequence table, since 93 loads in the suite below. The seventeenth
// sequence is event 16, or 0x10, the first that finds the list of sixteen full.
INSTANTIATE_TEST_SUITE_P(
    Cutscene, BadFilesDeathTest,
    ::testing::Values(
        BadFile{"EventsPastTheFile", with_size(with_counts(plain(), 30, 2), 0x200),
                "ovl2_func_800975F0: events run past the cutscene file, event count 0x0000001E"},
        BadFile{"ActorsPastTheFile", with_counts(plain(), 2, 200),
                "ovl2_func_800975F0: actor descriptors run past the cutscene file, actor count 0x000000C8"},
        BadFile{"ActorsOfACutFile", with_size(plain(), 0x1400),
                "ovl2_func_800975F0: actor descriptors run past the cutscene file, actor count 0x00000002"},
        BadFile{"AHeaderCutShort", with_size(plain(), 0x40), "ovl2_func_800975F0: cutscene file shorter than its header"},
        BadFile{"AnEmptyFile", with_size(plain(), 0), "ovl2_func_800975F0: cutscene file missing or empty, cutscene 0x00000002"},
        BadFile{"AMusicStartPastTheTable", music({3, 94}),
                "ovl2_func_8009A56C: music start names no sequence table entry, event 0x00000001"},
        BadFile{"AMusicStartFarPastTheTable", music({0xFFFF}),
                "ovl2_func_8009A56C: music start names no sequence table entry, event 0x00000000"},
        BadFile{"SeventeenSequences", music(count_up(17)),
                "ovl2_func_8009A56C: more sequences than the loaded list holds, event 0x00000010"},
        BadFile{"ANameForAMissingActor", [] {
                    FileSpec f = plain();
                    // The file has actors 0 and 1, so actor 2 is the first index it lacks.
                    f.events.push_back({E::name_by_variant, 3, 2, 0});
                    return f;
                }(),
                "ovl2_func_8009DE6C: name by variant for an actor the cutscene does not have, actor 0x00000002"}),
    [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

// The largest files that fit still load: sixteen sequences, and counts
// that end exactly at the file's end.
class GoodFiles : public CutsceneTest, public ::testing::WithParamInterface<BadFile> {
protected:
    std::vector<system_test::FixtureFile> cutscene_files() override { return {{file_name(2, 0), cutscene_file(GetParam().spec)}}; }
};

TEST_P(GoodFiles, LoadClean) {
    // Starts at zero so that a load that never ran fails the check too.
    std::uint32_t data = 0;
    run_with_files([&] { data = load(2, 0); });
    EXPECT_NE(data, 0u);
}

// Each case sits just inside a limit that a case above breaks. actor_at(2) is the offset where a
// third descriptor would begin, so a file of that size ends with its second actor. The message
// stays empty because this suite does not read it.
INSTANTIATE_TEST_SUITE_P(
    Cutscene, GoodFiles,
    ::testing::Values(BadFile{"SixteenSequences", music(count_up(16)), ""},
                      BadFile{"ActorsToTheLastByte", with_size(plain(), CutsceneData::actor_at(2)), ""},
                      BadFile{"NoActorsAndNoEvents", FileSpec{}, ""},
                      BadFile{"TheLastTableEntry", music({93, 93}), ""}),
    [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

class BadArguments : public CutsceneRdramTest {};
using BadArgumentsDeathTest = BadArguments;

TEST_F(BadArgumentsDeathTest, ACompareCountBeyondSixteenBitsStops) {
    // 0x10000 is the smallest count that does not fit in 16 bits, and 0xFFFFFFFF would be -1 if it
    // were taken as signed.
    for (const std::uint32_t count : {0x10000u, 0xFFFFFFFFu}) {
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                run(ovl2_func_800A026C, {0x80400000u, 0x80400000u, count});
            },
            ::testing::ExitedWithCode(1), "ovl2_func_800A026C: compare count beyond a 16-bit index");
    }
}

TEST_F(BadArgumentsDeathTest, RecordsOutsideRdramStop) {
    // RDRAM spans 0x80000000 to 0x80800000. Some records start inside it with just 16 bytes left
    // before the end, others start below it, down to one byte short at 0x7FFFFFFF.
    const struct {
        GeneratedFunction* fn;
        std::vector<std::uint32_t> args;
        const char* routine;
    } cases[] = {
        {ovl2_func_800A026C, {0x807FFFF0u, 0x80400000u, 0x20}, "ovl2_func_800A026C"},
        {ovl2_func_800A02B0, {0x00001000u, 0x80400000u, 0}, "ovl2_func_800A02B0"},
        {ovl2_func_8009DE6C, {0x807FFFF0u, 0}, "ovl2_func_8009DE6C"},
        {ovl2_func_8009FA08, {0x00000010u}, "ovl2_func_8009FA08"},
        {ovl2_func_8009A56C, {0x7FFFFFF0u}, "ovl2_func_8009A56C"},
        {ovl2_func_800A006C, {0x7FFFFFFFu}, "ovl2_func_800A006C"},
    };
    // The registers are reset for each case and then filled from a0 upwards. Addresses are
    // sign-extended because the registers are 64 bits wide and hold 32-bit values in that form.
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                set_args({});
                for (std::size_t k = 0; k < c.args.size(); ++k) ctx.r[mips::a0 + k] = mips::sx32(c.args[k]);
                call(c.fn);
            },
            ::testing::ExitedWithCode(1), std::string(c.routine) + ": record outside RDRAM");
    }
}

// A group list without its closing empty name, running to RDRAM's end:
// the walk ends there with no group found.
TEST_F(BadArguments, AGroupListWithoutItsEndEndsAtRdramsEnd) {
    const std::uint32_t instance = 0x80500000u, model = 0x80501000u, name = 0x80503000u;
    // Three entries of one variant each fit from here, with four bytes to spare before the end of
    // RDRAM.
    const std::uint32_t groups = 0x80800000u - 3 * NamedPointEntry::size(1) - 4;
    write_u32(instance, model);
    write_u32(model + ModelRecord::named_points, groups);
    // No entry with an empty name is written, so nothing but the end of memory can stop the
    // search.
    for (std::uint32_t at = groups; at + NamedPointEntry::variants <= 0x80800000u; at += NamedPointEntry::size(1)) {
        write_cstring(at, "grp");
        write_u8(at + NamedPointEntry::count, 1);
    }
    write_cstring(name, "other");
    EXPECT_EQ(run(ovl2_func_800A02B0, {instance, name, 0}), 0u);
    // Finding "grp" shows that the list is really read, so the zero above comes from searching it
    // to the end.
    write_cstring(name, "grp");
    EXPECT_EQ(run(ovl2_func_800A02B0, {instance, name, 0}), 1u);
}

}  // namespace
