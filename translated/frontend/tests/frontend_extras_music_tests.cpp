// The extras screen's music player on a real loader job: a request fades
// the piece out, its end sends the bank and file to the loader, the
// loader's reply starts the new piece; the music list's walks and the
// pair table's lookups, and the loader job made and ended.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/frontend_extras.h"
#include "main_menu/main_menu.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "pictures/tests/pictures_job_fixture.h"
#include "records/extras.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/speech_queue.h"
#include "system/system_jobs.h"

namespace {

using namespace translated::records;
using translated::frontend::MusicSwitch;
using translated::testing::StandInCall;
using X = ExtrasScreen;
using M = MusicEntry;
using Q = LoaderRequest;

// The player tests drive the switch by hand: step() advances it once, func_800079DC gives the
// loader job its turn, and the outcome is read from the recorded calls and from memory. They share
// the planted tables, one MusicSwitch and the job ids that start() leaves behind, so start() has
// to come before a request is stepped. The list tests need no job and call the walks and lookups
// straight on the planted tables.
constexpr std::uint32_t names_at = 0x80574000u;
constexpr std::uint32_t first_file = 40;
constexpr std::uint32_t handle = 0x00001234u;

// The music list A..E on files 40..44, then an empty name; files 40, 41
// and 42 have banks 7, 8 and 9, the others of the table none of the list's.
void plant_music(std::uint8_t* rdram, std::uint32_t entries, bool end_mark = true) {
    for (std::uint32_t i = 0; i < M::count; ++i) {
        const std::uint32_t name = names_at + 8 * i;
        // With end_mark false every entry gets a name and the entries argument no longer matters.
        // With 5 and the mark, entries 0 to 4 are A to E and entry 5 onwards are empty.
        const bool named = i < entries || !end_mark;
        mips::sb(rdram, mips::addr(name), named ? 'A' + i % 26 : 0);
        mips::sb(rdram, mips::addr(name + 1), 0);
        mips::sw(rdram, mips::addr(M::at(i) + M::name), name);
        mips::sw(rdram, mips::addr(M::at(i) + M::file), first_file + i);
    }
    for (std::uint32_t k = 0; k < MusicBankPair::count; ++k) {
        // Pair 2 becomes file 42 with bank 9, while pair 50 becomes file 1050 with bank 550. Files
        // 43 and 44 are on the list but in no pair, which the missing-bank test relies on.
        const std::uint32_t file = k < 3 ? first_file + k : 1000 + k;
        mips::sh(rdram, mips::addr(MusicBankPair::at(k) + MusicBankPair::file), file);
        mips::sh(rdram, mips::addr(MusicBankPair::at(k) + MusicBankPair::bank), k < 3 ? 7 + k : 500 + k);
    }
}

class MusicPlayer : public main_menu_test::MainMenuOn<pictures_test::Job> {
protected:
    static constexpr std::uint32_t loader_priority = 10;  // the requester's: turns alternate

    void SetUp() override {
        MainMenuOn::SetUp();
        plant_music(rdram, 5);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& c : stand_ins.log()) out.push_back(c.name);
        return out;
    }
    // The front end's job, the loader started, every data slot holding a
    // music file so that a load is found at once.
    void start() {
        for (std::uint32_t i = 0; i < DataSlot::count; ++i) write_u32(DataSlot::at(i) + DataSlot::key, first_file + i);
        // The requester is made and stored as the main job before the loader starts. The tests
        // later expect this id both as the sender of the request and as its reply address.
        requester = create_job(8, 512, loader_priority, 0x80100F00u);
        write_u32(main_job_id, requester);
        write_u32(X::music, handle);
        call_v0(ovl1_func_800BC550, {loader_priority});
        call_v0(func_800079DC, {});  // the loader takes its first turn and waits
    }
    void step() { translated::frontend::music_switch_step(rdram, &ctx, m); }
    // Steps and turns until the switch is idle again: the steps it took.
    int until_idle(int most = 200) {
        for (int k = 1; k <= most; ++k) {
            step();
            if (m.state == MusicSwitch::idle) return k;
            call_v0(func_800079DC, {});
        }
        return -1;
    }
    // The tests compare whole sequences of these names, so adding one here can change the expected
    // lists below.
    const std::vector<std::string> watched = {"func_8007DF44", "func_8007DC6C", "func_8005B3B0", "func_80084624",
                                              "func_800076A8", "func_8005B368", "func_8005AFCC", "func_8005B468",
                                              "func_800847E8", "func_8000227C"};
    MusicSwitch m;
    std::uint32_t requester = 0;
};

TEST_F(MusicPlayer, ARequestFadesOutSendsTheLoadAndStartsTheNewPieceAfterTheReply) {
    run([&] {
        start();
        // Taken after start(), so this count already includes the loader's own block.
        const auto before = heap();
        // The request is an entry index, not a file: entry 1 is file 41, whose pair holds bank 8.
        m.request = 1;
        // Kept outside the watched block because the log is cleared before the reply is awaited,
        // while the request's address is still needed.
        std::vector<StandInCall> sent;
        watching(watched, [&] {
            step();
            ASSERT_EQ(m.state, MusicSwitch::fading);
            auto fade = calls_of("func_8007DF44");
            ASSERT_EQ(fade.size(), 1u);
            EXPECT_EQ((std::vector<std::uint32_t>{fade[0].a[0], fade[0].a[1], fade[0].a[2], fade[0].a[3]}),
                      (std::vector<std::uint32_t>{0, X::fade_out, handle, 1}))
                << "fade out over 2000 and stop";
            stand_ins.clear();
            step();  // no audio: the old piece has already ended
            ASSERT_EQ(m.state, MusicSwitch::loading);
            std::vector<std::string> kept;
            // Calls to func_8000227C are dropped so that the comparison does not depend on how
            // many of them the step makes.
            for (const std::string& n : names())
                if (n != "func_8000227C") kept.push_back(n);
            EXPECT_EQ(kept, (std::vector<std::string>{"func_8007DC6C", "func_8005B3B0", "func_80084624", "func_800076A8"}))
                << "the data slots given back, then the request";
            sent = calls_of("func_800076A8");
        });
        // The music file as the loader finds it, in a slot of its own.
        const std::uint32_t music_block = call_v0(func_800020C0, {16, 0});
        write_u32(DataSlot::at(0) + DataSlot::key, first_file + 1);
        write_u32(DataSlot::at(0) + DataSlot::block, music_block);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].a[0], requester);
        EXPECT_EQ(sent[0].a[1], read_u32(X::loader_job));
        // The request is read now, while it is still allocated; by the time the switch is idle it
        // has been given back.
        const std::uint32_t q = sent[0].a[2];
        EXPECT_EQ(read_u32(q + Q::sound_set), 8u) << "file 41's bank";
        EXPECT_EQ(read_u32(q + Q::data_file), first_file + 1);
        EXPECT_EQ(read_u32(q + Q::reply_to), requester);
        stand_ins.clear();
        watching(watched, [&] { EXPECT_GT(until_idle(), 0); });
        // The request's own send was cleared from the log, so the func_800076A8 here is the
        // loader's reply, and it has to come before the new piece is started.
        EXPECT_EQ(names(), (std::vector<std::string>{"func_8005B368", "func_8005AFCC", "func_800076A8", "func_8000227C",
                                                     "func_8005B468", "func_800847E8", "func_8007DF44"}))
            << "the loader's turn, then the new piece";
        const auto start_call = calls_of("func_800847E8");
        ASSERT_EQ(start_call.size(), 1u);
        EXPECT_EQ(start_call[0].a[0], 8u);
        EXPECT_EQ(start_call[0].a[1], first_file + 1);
        EXPECT_EQ(start_call[0].a[2], music_block) << "the slot of the file loaded";
        const auto rise = calls_of("func_8007DF44");
        ASSERT_EQ(rise.size(), 1u);
        EXPECT_EQ((std::vector<std::uint32_t>{rise[0].a[0], rise[0].a[1], rise[0].a[3]}),
                  (std::vector<std::uint32_t>{X::fade_level, X::fade_in, 0}));
        EXPECT_EQ(rise[0].a[2], read_u32(X::music)) << "the new handle kept";
        EXPECT_EQ(m.request, X::no_request);
        EXPECT_EQ(heap().blocks, before.blocks + 1) << "the request went back, the music file stays";
        call_v0(ovl1_func_800BC58C, {});
        // The music block added one and the loader's block took one away, so the count is back at
        // its starting value even though the music file is still held.
        EXPECT_EQ(heap().blocks, before.blocks) << "the loader's block went back, no request stays";
    });
}

TEST_F(MusicPlayer, AFileMissingFromThePairTableIsRequestedWithBankMinusOne) {
    run([&] {
        start();
        m.request = 3;  // file 43
        std::vector<StandInCall> sent;
        // Two steps are needed: the first starts the fade, the second finds the old piece ended
        // and sends the request.
        watching({"func_800076A8"}, [&] {
            step();
            step();
            sent = calls_of("func_800076A8");
        });
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(read_u32(sent[0].a[2] + Q::sound_set), 0xFFFFFFFFu);
        EXPECT_EQ(read_u32(sent[0].a[2] + Q::data_file), first_file + 3);
        // A missing bank must not stall the change: the loader still replies and the switch
        // returns to idle.
        EXPECT_GT(until_idle(), 0);
        call_v0(ovl1_func_800BC58C, {});
    });
}

TEST_F(MusicPlayer, IdleWithoutARequestDoesNothing) {
    run([&] {
        start();
        watching(watched, [&] {
            for (int k = 0; k < 3; ++k) step();
        });
        EXPECT_TRUE(stand_ins.log().empty());
        EXPECT_EQ(m.state, MusicSwitch::idle);
        call_v0(ovl1_func_800BC58C, {});
    });
}

TEST_F(MusicPlayer, TheTearDownEndsTheLoaderOnlyWhenThereIsOne) {
    run([&] {
        // All ones stands for no loader job, and the tear-down must then not reach func_800077EC.
        write_u32(X::loader_job, 0xFFFFFFFFu);
        watching({"func_800077EC"}, [&] { call_v0(ovl1_func_800BC58C, {}); });
        EXPECT_TRUE(stand_ins.log().empty());
        start();
        // Read before the tear-down, so the comparison does not depend on what the tear-down
        // leaves in the field.
        const std::uint32_t loader = read_u32(X::loader_job);
        EXPECT_NE(loader, 0xFFFFFFFFu);
        watching({"func_800077EC"}, [&] { call_v0(ovl1_func_800BC58C, {}); });
        ASSERT_EQ(calls_of("func_800077EC").size(), 1u);
        EXPECT_EQ(calls_of("func_800077EC")[0].a[0], loader);
    });
}

// ---- the list's walks -------------------------------------------------------------------

class MusicList : public main_menu_test::MainMenuTest {};

TEST_F(MusicList, StepsWrapAtTheFirstEmptyName) {
    plant_music(rdram, 5);
    using namespace translated::frontend;
    EXPECT_EQ(last_music_entry(rdram), 4u);
    EXPECT_EQ(previous_music_entry(rdram, 0), 4u) << "previous from entry 0: the last before the empty name";
    EXPECT_EQ(previous_music_entry(rdram, 3), 2u);
    EXPECT_EQ(next_music_entry(rdram, 4), 0u) << "next from the last: 0";
    EXPECT_EQ(next_music_entry(rdram, 2), 3u);
}

// Without an empty name the walks stop at the table's end, not past it.
TEST_F(MusicList, AListWithoutAnEmptyNameEndsAtTheTablesEnd) {
    // The 0 has no effect here, since without the end mark every entry is named.
    plant_music(rdram, 0, false);
    // What lies past the table would be read as a further name.
    write_u32(MusicEntry::end, names_at);
    using namespace translated::frontend;
    EXPECT_EQ(last_music_entry(rdram), M::count - 1);
    EXPECT_EQ(previous_music_entry(rdram, 0), M::count - 1);
    EXPECT_EQ(next_music_entry(rdram, M::count - 1), 0u);
}

TEST_F(MusicList, ABankIsTheFirstPairsOfItsFile) {
    plant_music(rdram, 5);
    // Pair 50 keeps its bank 550 but now names file 40 as well, so a search that took the last
    // match would give 550 instead of 7.
    write_u16(MusicBankPair::at(50) + MusicBankPair::file, first_file);  // a later pair of file 40
    using namespace translated::frontend;
    EXPECT_EQ(music_bank(rdram, first_file), 7u);
    EXPECT_EQ(music_bank(rdram, first_file + 2), 9u);
    // No planted pair names file 77, and a failed lookup gives -1 as an unsigned word.
    EXPECT_EQ(music_bank(rdram, 77), 0xFFFFFFFFu);
}

using MusicListDeathTest = MusicList;

TEST_F(MusicListDeathTest, ARequestPastTheListStopsNamingTheScreen) {
    plant_music(rdram, 5);
    MusicSwitch s;
    // Starting in the fading state lets a single step reach the entry lookup. The request of 200
    // is the 0xC8 in the expected message.
    s.state = MusicSwitch::fading;
    s.request = 200;
    write_u32(X::music, handle);
    // The statement runs in a child process and only its stderr is matched, which is why stdout is
    // redirected first.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            translated::frontend::music_switch_step(rdram, &ctx, s);
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800B9EA0: music list entry outside the list 0x000000C8");
}

}  // namespace
