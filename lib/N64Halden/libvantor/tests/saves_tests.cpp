#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "halden/idle_after_quit.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "hostos/process.h"
#include "vantor/game_registry.h"
#include "vantor/safe_file.h"
#include "vantor/saves.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "veskor/callbacks.h"

namespace {

namespace fs = std::filesystem;
using aesk_testing::TempFolder;
using aesk_testing::wait_until;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const char* const game_id = "save.test";
constexpr std::uint32_t buffer = 0x80200000u;

std::vector<std::uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The pause after which the writer writes what was stored.
constexpr Clock::duration write_pause = milliseconds(10);

// Records when a file is renamed into place in a folder: each one is a
// completed write through safe file writing.
class CommitWatch {
public:
    CommitWatch(const fs::path& folder, std::string file) : folder_(folder), name_(std::move(file)) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
        thread_ = std::thread([this] { run(); });
    }
    ~CommitWatch() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    std::vector<Clock::time_point> commits() {
        std::lock_guard lock(mutex_);
        return commits_;
    }

    // Every rename that happened before the call has been seen once this
    // returns: a marker renamed now comes after them in the event stream.
    bool catch_up() {
        const std::string marker = "marker" + std::to_string(++markers_);
        std::ofstream(folder_ / (marker + ".new")).put('m');
        fs::rename(folder_ / (marker + ".new"), folder_ / marker);
        return wait_until([&] {
            std::lock_guard lock(mutex_);
            return seen_marker_ == marker;
        });
    }

private:
    void run() {
        alignas(inotify_event) char events[4096];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 5) <= 0) {
                continue;
            }
            ssize_t n = read(fd_, events, sizeof(events));
            for (ssize_t i = 0; i < n;) {
                auto* e = reinterpret_cast<inotify_event*>(events + i);
                if (e->len > 0) {
                    std::lock_guard lock(mutex_);
                    if (name_ == e->name) {
                        commits_.push_back(Clock::now());
                    } else if (std::string(e->name).rfind("marker", 0) == 0) {
                        seen_marker_ = e->name;
                    }
                }
                i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }
    fs::path folder_;
    std::string name_;
    int markers_ = 0;
    std::string seen_marker_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Clock::time_point> commits_;
};

class SaveStorage : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        vantor::set_user_config_folder(dir);
        vantor::GameRegistration game;
        game.game_id = game_id;
        vantor::add_game_entry(game);
        vantor::begin_game(game_id);
    }
    void TearDown() override {
        vantor::request_exit();
        vantor::end_save_writer();
        // The quit is over, as the runtime ends one: the next test's writer
        // runs in a game that is not quitting.
        vantor::return_to_idle_after_quit();
        veskor::store_error_callbacks({});
        RdramTest::TearDown();
    }

    void start(std::uint32_t save_type) {
        vantor::set_running_save_type(save_type);
        vantor::begin_save_writer(rdram);
    }

    void store_byte(std::uint32_t offset, std::uint8_t value) {
        write_u8(buffer, value);
        ASSERT_TRUE(vantor::save_memory_store(rdram, buffer, offset, 1));
    }

    // Every store made so far has been through the writer: a switch to the
    // same file returns once the writer has finished the cycle it is in.
    void writer_caught_up() { ASSERT_TRUE(vantor::switch_save_file("", game_id)); }

    // Stores one byte, and when it was handed over: not before `before`,
    // not after `after`.
    struct TimedStore {
        Clock::time_point before, after;
    };
    TimedStore timed_store(std::uint32_t offset, std::uint8_t value) {
        TimedStore store;
        store.before = Clock::now();
        store_byte(offset, value);
        store.after = Clock::now();
        return store;
    }

    // Pauses between stores that could have been long enough for the writer
    // to write in between: the writer's pause starts when it takes a store,
    // never before the store began, so only where the next store ended at
    // least a pause after this one began.
    static int pauses_the_writer_may_have_seen(const std::vector<TimedStore>& stores) {
        int pauses = 0;
        for (std::size_t i = 1; i < stores.size(); ++i) {
            if (stores[i].after - stores[i - 1].before >= write_pause) {
                ++pauses;
            }
        }
        return pauses;
    }

    fs::path saves() const { return dir / "saves"; }
    fs::path default_file() const { return saves() / "save.test.bin"; }

    TempFolder folder{"vantor_saves"};
    const fs::path dir = folder.path();
};

TEST(SaveTypes, SizesAndAllowedMemories) {
    struct Case {
        std::uint32_t type;
        std::size_t size;
        bool eeprom, sram;
        std::uint32_t kind;
    };
    const Case cases[] = {
        {0, 0, false, false, 0},     {1, 512, true, false, 1},       {2, 2048, true, false, 2},
        {3, 32768, false, true, 0},  {4, 0x20000, false, false, 0},  {5, 0x20000, true, true, 2},
        {6, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        vantor::set_running_save_type(c.type);
        EXPECT_EQ(vantor::save_memory_size(c.type), c.size) << c.type;
        EXPECT_EQ(vantor::save_type_has_eeprom(), c.eeprom) << c.type;
        EXPECT_EQ(vantor::save_type_has_sram(), c.sram) << c.type;
        EXPECT_EQ(vantor::eeprom_kind(), c.kind) << c.type;
    }
}

TEST_F(SaveStorage, LargestTypeStartsAsZerosAndWritesItsFullSize) {
    start(3);
    EXPECT_EQ(vantor::current_save_path(), default_file());
    EXPECT_TRUE(fs::is_directory(saves()));
    write_u32(buffer, 0xFFFFFFFFu);
    ASSERT_TRUE(vantor::save_memory_load(rdram, buffer, 32764, 4));
    EXPECT_EQ(read_u32(buffer), 0u) << "an absent file reads as zeros";
    store_byte(100, 0xAB);
    ASSERT_TRUE(wait_until([&] { return fs::exists(default_file()); }));
    std::vector<std::uint8_t> bytes = file_bytes(default_file());
    ASSERT_EQ(bytes.size(), 32768u);
    EXPECT_EQ(bytes[100], 0xAB);
}

// The stores come about 1 ms apart. Should the host hold this thread up for
// a whole pause somewhere between two of them, the writer may rightly write
// there too: the count allows exactly the pauses the measured stores leave.
TEST_F(SaveStorage, StoresPausingUnder10msAreWrittenOnce) {
    start(1);
    CommitWatch watch(saves(), "save.test.bin");
    std::vector<TimedStore> stores;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            std::this_thread::sleep_for(milliseconds(1));  // the game's own spacing, well under the pause
        }
        stores.push_back(timed_store(i, static_cast<std::uint8_t>(i + 1)));
    }
    ASSERT_TRUE(wait_until([&] { return !watch.commits().empty(); }));
    writer_caught_up();
    ASSERT_TRUE(watch.catch_up());
    const std::vector<Clock::time_point> commits = watch.commits();
    const int pauses = pauses_the_writer_may_have_seen(stores);
    EXPECT_GE(commits.size(), 1u);
    EXPECT_LE(commits.size(), 1u + pauses) << "stores under the pause apart share one write";
    EXPECT_GE(commits.back() - stores.back().before, write_pause) << "the write waits for the pause";
    std::vector<std::uint8_t> bytes = file_bytes(default_file());
    ASSERT_EQ(bytes.size(), 512u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[2], 3);
}

// As above, a pause the host forced on the burst may add a write.
TEST_F(SaveStorage, LongBurstIsWrittenAfter129StoresAndAfterItsPause) {
    start(2);
    CommitWatch watch(saves(), "save.test.bin");
    std::vector<TimedStore> stores;
    for (int i = 0; i < 200; ++i) {
        stores.push_back(timed_store(i, static_cast<std::uint8_t>(i)));
    }
    ASSERT_TRUE(wait_until([&] { return watch.commits().size() >= 2; }));
    writer_caught_up();
    ASSERT_TRUE(watch.catch_up());
    const std::vector<Clock::time_point> commits = watch.commits();
    const int pauses = pauses_the_writer_may_have_seen(stores);
    EXPECT_LE(commits.size(), 2u + pauses) << "one write for the first 129 stores, one after the pause";
    if (pauses == 0) {
        EXPECT_EQ(commits.size(), 2u);
        EXPECT_GE(commits.back() - stores.back().before, write_pause) << "the rest waits for the pause";
    }
    EXPECT_EQ(file_bytes(default_file())[199], 199);
}

TEST_F(SaveStorage, SwitchWritesPendingStoresToTheOldFileThenLoadsTheNewOne) {
    start(1);
    fs::create_directories(saves() / "mymod");
    std::vector<std::uint8_t> profile(512, 0x5C);
    std::ofstream(saves() / "mymod" / "profile.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(profile.data()), 300);  // shorter than save memory
    store_byte(7, 0x77);
    ASSERT_TRUE(vantor::switch_save_file("mymod", "profile"));
    std::vector<std::uint8_t> old_file = file_bytes(default_file());
    ASSERT_EQ(old_file.size(), 512u) << "written before the switch returned";
    EXPECT_EQ(old_file[7], 0x77);
    EXPECT_EQ(vantor::current_save_path(), saves() / "mymod" / "profile.bin");
    ASSERT_TRUE(vantor::save_memory_load(rdram, buffer, 296, 8));
    EXPECT_EQ(read_bytes(buffer, 8), (std::vector<std::uint8_t>{0x5C, 0x5C, 0x5C, 0x5C, 0, 0, 0, 0}));

    store_byte(0, 0x11);
    EXPECT_TRUE(wait_until([&] { return file_bytes(saves() / "mymod" / "profile.bin").at(0) == 0x11; }));
    EXPECT_EQ(file_bytes(default_file())[0], 0) << "later stores go to the new file only";
}

TEST_F(SaveStorage, SwitchRefusesNamesThatLeaveTheSavesFolder) {
    start(1);
    const std::pair<const char*, const char*> refused[] = {
        {"../escape", "p"}, {"/tmp", "p"}, {"a/../..", "p"}, {"a/..", "p"}, {"", "../p"},
        {"", "a/b"},        {"", ""},      {"", ".."},       {"", "."},
    };
    for (const auto& [subfolder, name] : refused) {
        EXPECT_FALSE(vantor::switch_save_file(subfolder, name)) << subfolder << " / " << name;
        EXPECT_EQ(vantor::current_save_path(), default_file());
    }
    EXPECT_TRUE(vantor::switch_save_file("a/b", "p.q"));
    EXPECT_EQ(vantor::current_save_path(), saves() / "a" / "b" / "p.q.bin");
}

TEST_F(SaveStorage, ExitEndsAnIdleWriterPromptlyAndWritesLateStores) {
    start(1);
    // The writer is this process's one other thread; idle, it waits for stores.
    std::vector<aesk_testing::ProcessThread> threads = aesk_testing::process_threads();
    ASSERT_EQ(threads.size(), 2u);
    const pid_t writer = threads[0].id == getpid() ? threads[1].id : threads[0].id;
    ASSERT_TRUE(aesk_testing::wait_until_waiting(writer));
    store_byte(3, 0x33);
    Clock::time_point before = Clock::now();
    vantor::request_exit();
    vantor::end_save_writer();
    // The bound includes the synced write of the late store, which a loaded
    // disk can hold up; it only tells a woken writer from one that sleeps out
    // a long pause.
    EXPECT_LT(Clock::now() - before, milliseconds(2000));
    EXPECT_EQ(file_bytes(default_file())[3], 0x33) << "a store signalled as the writer ended is not lost";
    // With the writer gone a switch still returns, writing on the caller's thread.
    store_byte(4, 0x44);
    ASSERT_TRUE(vantor::switch_save_file("", "second"));
    EXPECT_EQ(file_bytes(default_file())[4], 0x44);
}

TEST_F(SaveStorage, StoreAfterTheWriterEndedIsWrittenWhenItIsJoined) {
    start(1);
    vantor::request_exit();
    // The writer has left: only this thread remains.
    ASSERT_TRUE(wait_until([] { return aesk_testing::process_threads().size() == 1; }));
    store_byte(5, 0x55);
    vantor::end_save_writer();
    std::vector<std::uint8_t> bytes = file_bytes(default_file());
    ASSERT_EQ(bytes.size(), 512u);
    EXPECT_EQ(bytes[5], 0x55) << "a game thread stopped after the quit still saved";
}

TEST_F(SaveStorage, SaveFolderThatCannotBeCreatedLetsTheGamePlayWithoutSaving) {
    std::ofstream(saves()) << "a file in the way";
    vantor::set_running_save_type(1);
    EXPECT_NO_THROW(vantor::begin_save_writer(rdram));
    EXPECT_TRUE(vantor::current_save_path().empty());
    store_byte(5, 0x55);
    EXPECT_NO_THROW(vantor::switch_save_file("sub", "x"));
    vantor::request_exit();
    vantor::end_save_writer();
    const std::vector<std::uint8_t> bytes = file_bytes(saves());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a file in the way") << "what stood in the way was overwritten";
}

TEST_F(SaveStorage, SwitchWithoutAWriterReturns) {
    vantor::set_running_save_type(1);
    EXPECT_TRUE(vantor::switch_save_file("", "early"));
    EXPECT_EQ(vantor::current_save_path(), saves() / "early.bin");
}

TEST_F(SaveStorage, LoadFallsBackToTheBackup) {
    fs::create_directories(saves());
    std::ofstream(vantor::backup_path_for(default_file()), std::ios::binary) << "BACKUP";
    start(1);
    ASSERT_TRUE(vantor::save_memory_load(rdram, buffer, 0, 6));
    EXPECT_EQ(read_bytes(buffer, 6), (std::vector<std::uint8_t>{'B', 'A', 'C', 'K', 'U', 'P'}));
}

std::atomic<int> messages_shown{0};
void count_message(const char*) { messages_shown.fetch_add(1); }

TEST_F(SaveStorage, FailedWriteTellsThePlayerAndIsRetriedByTheNextStore) {
    messages_shown.store(0);
    veskor::store_error_callbacks({count_message});
    start(1);
    fs::create_directories(vantor::temp_path_for(default_file()) / "in the way");
    ::testing::internal::CaptureStderr();
    store_byte(0, 0x01);
    // The player is told through the installed message display too.
    const bool shown = wait_until([] { return messages_shown.load() > 0; });
    std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(shown) << said;
    EXPECT_NE(said.find("Failed to write to the save file."), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(default_file()));
    fs::remove_all(vantor::temp_path_for(default_file()));
    store_byte(1, 0x02);
    ASSERT_TRUE(wait_until([&] { return fs::exists(default_file()); }));
    std::vector<std::uint8_t> bytes = file_bytes(default_file());
    ASSERT_EQ(bytes.size(), 512u);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);
}

TEST_F(SaveStorage, CopiesOutsideSaveMemoryOrRdramAreRefused) {
    start(1);
    write_u32(buffer, 0x01020304u);
    EXPECT_TRUE(vantor::save_memory_store(rdram, buffer, 508, 4));
    EXPECT_FALSE(vantor::save_memory_store(rdram, buffer, 509, 4));
    EXPECT_FALSE(vantor::save_memory_store(rdram, buffer, 0xFFFFFFFFu, 2));
    EXPECT_FALSE(vantor::save_memory_load(rdram, buffer, 512, 1));
    EXPECT_FALSE(vantor::save_memory_load(rdram, 0x9FFFFFFEu, 0, 4));
    EXPECT_FALSE(vantor::save_memory_store(rdram, 0x7FFFFFFFu, 0, 4));
    EXPECT_TRUE(vantor::save_memory_load(rdram, buffer + 4, 508, 4));
    EXPECT_EQ(read_u32(buffer + 4), 0x01020304u);
}

// Stores and loads move whole words as blocks: at every pair of RDRAM and
// save offsets within a word and every length up to 67, a store followed by
// a load elsewhere gives back exactly the stored bytes, nothing beside them.
TEST_F(SaveStorage, StoresAndLoadsAtEveryAlignmentKeepTheBytes) {
    start(1);
    constexpr std::uint32_t target = 0x80210000u;
    std::vector<std::uint8_t> source(80);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 37 + 11);
    write_bytes(buffer, source);
    const std::vector<std::uint8_t> fill(80, 0xA5);
    for (std::uint32_t rdram_offset = 0; rdram_offset < 4; ++rdram_offset) {
        for (std::uint32_t save_offset = 0; save_offset < 4; ++save_offset) {
            for (std::uint32_t count = 0; count <= 67; ++count) {
                write_bytes(target, fill);
                ASSERT_TRUE(vantor::save_memory_store(rdram, buffer + rdram_offset, save_offset, count));
                ASSERT_TRUE(vantor::save_memory_load(rdram, target + (3 - rdram_offset), save_offset, count));
                std::vector<std::uint8_t> expected = fill;
                std::copy_n(source.begin() + rdram_offset, count, expected.begin() + (3 - rdram_offset));
                ASSERT_EQ(read_bytes(target, 80), expected)
                    << "rdram+" << rdram_offset << " save+" << save_offset << " count " << count;
            }
        }
    }
}

TEST_F(SaveStorage, FatalExitStillWritesPendingStores) {
    // The writer starts inside the child, so the parent forks with one thread.
    EXPECT_EXIT(
        {
            start(1);
            store_byte(9, 0x99);
            hostos::quick_exit(1);
        },
        ::testing::ExitedWithCode(1), "");
    std::vector<std::uint8_t> bytes = file_bytes(default_file());
    ASSERT_EQ(bytes.size(), 512u);
    EXPECT_EQ(bytes[9], 0x99);
}

}  // namespace
