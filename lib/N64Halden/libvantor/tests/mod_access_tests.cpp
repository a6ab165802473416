/*
 * Tests the functions through which the rest of the program reaches one shared mod context, using
 * mods written into a temporary user folder. The usual order is to register a game, prepare the
 * folders, scan them, and then ask about mods by index, id or path. Changed settings are certain
 * to be on disk only after end_mod_config_writer. Calls from several threads take turns on one
 * mutex, and a call made from inside another on the same thread ends the process.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "aesk_testing/own_process.h"
#include "N64Vantor/decoder.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "hostos/thread.h"
#include "vantor/game_registry.h"
#include "vantor/mod_access.h"

namespace {

namespace fs = std::filesystem;
using aesk_testing::TempFolder;

class ModAccess : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder does not exist yet, so preparation has to create the parent as well. The
        // space in its name checks that paths are passed on whole.
        vantor::set_user_config_folder(dir / "user data");
    }

    // Gives the tests the context itself, so what a wrapper did can be checked without relying on
    // a second wrapper.
    static const vantor::mods::ModContext& manager() { return vantor::detail::mod_context_instance(); }
    // Being static, it can run from a lambda without captures; being a member, it can still use
    // the protected manager().
    static void content_and_container_types();

    TempFolder folder{"vantor_mods"};
    const fs::path dir = folder.path();
};

TEST_F(ModAccess, PreparationResetsTheDecoderAndCreatesTheFolders) {
    // The default options would decode the instruction below as a move, so the check passes only
    // if preparation changes them.
    N64Vantor::decoder_options() = N64Vantor::DecoderOptions{};  // every switch on
    vantor::prepare_mod_folders();
    EXPECT_EQ(N64Vantor::Instruction(0x00801025, 0).id(), N64Vantor::InstrId::or_) << "or v0,a0,zero is no move";
    EXPECT_TRUE(fs::is_directory(dir / "user data" / "mods"));
    EXPECT_TRUE(fs::is_directory(dir / "user data" / "mod_config"));
    EXPECT_EQ(vantor::mods_folder_path(), dir / "user data" / "mods");
    EXPECT_EQ(manager().mods_config_path(), dir / "user data" / "mods.json");
    EXPECT_EQ(manager().mod_config_directory(), dir / "user data" / "mod_config");
    ::testing::internal::CaptureStdout();
    vantor::rescan_mod_folder();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "nothing to open, nothing to report";
}

// A file where the mods folder belongs must not end the program: the player
// is told which folder and why, and the run goes on without scanning.
TEST_F(ModAccess, FolderThatCannotBeCreatedIsShownAndModsAreSkipped) {
    fs::create_directories(dir / "user data");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // folders are prepared.
    std::ofstream(dir / "user data" / "mods") << "a file in the way";
    ::testing::internal::CaptureStderr();
    vantor::prepare_mod_folders();
    const std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Could not create the folder " + (dir / "user data" / "mods").string() + ": "),
              std::string::npos) << shown;
    // The text comes from the error code instead of being spelled out, so the check follows the
    // library's wording.
    EXPECT_NE(shown.find(std::make_error_code(std::errc::not_a_directory).message()), std::string::npos) << shown;
    EXPECT_NE(shown.find("The game starts without mods."), std::string::npos) << shown;
    ::testing::internal::CaptureStdout();
    vantor::rescan_mod_folder();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(fs::is_regular_file(dir / "user data" / "mods")) << "the file is left alone";
}

TEST_F(ModAccess, NewGamesWithAModGameIdAreAnnouncedOnce) {
    vantor::GameRegistration game;
    game.game_id = "with.mods";
    game.mod_game_id = "aesk";
    vantor::add_game_entry(game);
    // Adding the same game again must not announce it twice, and a game with an empty mod_game_id
    // is not announced at all. The list below therefore has one entry.
    vantor::add_game_entry(game);
    vantor::GameRegistration plain;
    plain.game_id = "without.mods";
    vantor::add_game_entry(plain);
    EXPECT_EQ(manager().registered_games(), std::vector<std::string>{"aesk"});
}

TEST_F(ModAccess, NoModsLoadAndNothingIsPlaced) {
    vantor::GameRegistration game;
    game.mod_game_id = "aesk";
    vantor::announce_game_to_mods("aesk");  // as add_game_entry does: an unknown game is a failure
    // The start value is neither 0 nor a likely result, so the 0 below proves that the call sets
    // it even when there are no mods.
    std::uint32_t used = 1234;
    // A null RDRAM pointer is enough here because no mod is placed in memory.
    EXPECT_TRUE(vantor::load_mods_for_game(game, nullptr, 0x81000000u, used).empty());
    EXPECT_EQ(used, 0u);
    EXPECT_FALSE(vantor::mod_enabled("any"));
    // The largest std::size_t means that the mod is not in the load order.
    EXPECT_EQ(vantor::mod_load_position("any"), static_cast<std::size_t>(-1));
    EXPECT_EQ(vantor::mod_id_for_file("/x.vtm"), "");
}

// A file that cannot be opened gives an empty string, so the caller's search for text fails
// instead of throwing.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each wrapper answers what the manager answers for the mods in the user's
// mods folder, and the shutdown's end of the save thread writes what is
// still waiting.
TEST_F(ModAccess, EveryWrapperForwardsToTheManager) {
    vantor::GameRegistration game;
    game.game_id = "with.mods";
    game.mod_game_id = "aesk";
    vantor::add_game_entry(game);
    vantor::prepare_mod_folders();
    const fs::path mods = dir / "user data" / "mods";
    fs::create_directories(mods / "lib");
    fs::create_directories(mods / "main");
    // This manifest does not set enabled_by_default, and the mod is expected to come up enabled.
    // The second one sets it to false and names this mod as a dependency.
    std::ofstream(mods / "lib" / "mod.json") << R"({"game_id": "aesk", "id": "lib", "display_name": "Lib",
        "version": "1.0.0", "authors": [], "minimum_vantor_version": "0.0.0"})";
    std::ofstream(mods / "main" / "mod.json") << R"({"game_id": "aesk", "id": "main", "display_name": "Main",
        "version": "2.1.0", "authors": ["x"], "minimum_vantor_version": "0.0.0", "enabled_by_default": false,
        "dependencies": ["lib"], "config_schema": {"options": [
            {"id": "speed", "name": "Speed", "type": "Number", "default": 4}]}})";
    std::ofstream(mods / "main" / "thumb.png") << "png bytes";
    ::testing::internal::CaptureStdout();
    vantor::rescan_mod_folder();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Opening mod lib\nOpening mod main\n");

    // Indices follow the order of opening reported above: lib is 0 and main is 1.
    EXPECT_EQ(vantor::mod_id_by_index(1), "main");
    EXPECT_EQ(vantor::mod_name_by_index(1), "Main");
    EXPECT_EQ(vantor::mod_path_by_index(1), mods / "main");
    EXPECT_EQ(vantor::mod_version_by_index(1).to_string(), "2.1.0");
    // main imports nothing, so an index with no entry gives a pair of empty strings.
    EXPECT_EQ(vantor::mod_import_names(1, 0), (std::pair<std::string, std::string>{}));
    // The answer 2 is for a dependency named in the manifest whose mod is not loaded; 1, on the
    // next line, is for one the manifest does not name.
    EXPECT_EQ(vantor::mod_dependency_present(1, "lib"), 2) << "declared, not loaded";
    EXPECT_EQ(vantor::mod_dependency_present(1, "other"), 1);
    EXPECT_EQ(vantor::mod_id_for_file(mods / "main"), "main");
    EXPECT_EQ(vantor::mod_file_name("lib"), mods / "lib");
    EXPECT_TRUE(vantor::mod_enabled("lib"));
    EXPECT_FALSE(vantor::mod_enabled("main"));
    // Enabling main also brings in the mod it depends on, which is what the next check sees for
    // lib.
    vantor::set_mod_enabled("main", true);
    EXPECT_TRUE(vantor::mod_auto_enabled("lib"));
    EXPECT_EQ(vantor::mod_config_schema("main").options.at(0).id, "speed");
    const std::vector<char>& thumbnail = vantor::mod_thumbnail("main");
    EXPECT_EQ(std::string(thumbnail.begin(), thumbnail.end()), "png bytes");
    // Nothing has been stored yet, so this is the default from the schema, with the JSON integer 4
    // held as a floating-point value.
    EXPECT_EQ(vantor::mod_option_value(1, "speed"), vantor::mods::ModConfigValue{4.0});
    vantor::store_mod_option("main", "speed", 6.5);
    EXPECT_EQ(vantor::mod_option_value_by_id("main", "speed"), vantor::mods::ModConfigValue{6.5});
    ASSERT_TRUE(vantor::mod_details("main").has_value());
    EXPECT_EQ(vantor::mod_details("main")->authors, std::vector<std::string>{"x"});
    EXPECT_EQ(vantor::all_mod_details("aesk").size(), 2u);
    EXPECT_EQ(vantor::mod_load_position("main"), 1u);
    // Moving main from position 1 to 0 pushes lib back to 1, the order the saved list must show.
    vantor::move_mod_in_order("aesk", "main", 0);
    EXPECT_EQ(vantor::mod_load_position("main"), 0u);

    // Ending the writer writes out the waiting changes. Reading the files before this could find
    // old contents or no file.
    vantor::end_mod_config_writer();
    const std::string list = read_text(dir / "user data" / "mods.json");
    EXPECT_NE(list.find("\"mod_order\": [\n        \"main\",\n        \"lib\"\n    ]"), std::string::npos) << list;
    EXPECT_NE(read_text(dir / "user data" / "mod_config" / "main.json").find("\"speed\": 6.5"), std::string::npos);

    vantor::forget_scanned_mods();
    // After the scan results are dropped, lookups give empty answers instead of failing.
    EXPECT_EQ(vantor::mod_id_for_file(mods / "main"), "");
    EXPECT_TRUE(vantor::mod_config_schema("main").options.empty());
    EXPECT_FALSE(vantor::mod_details("main").has_value());
}

// The types are registered for the process's life: in a process of its own.
TEST_F(ModAccess, ContentAndContainerTypesAreRegisteredWithTheirRules) {
    // The child process also keeps the added types out of the other tests, and the exact counts
    // and ids checked there need a process in which nothing was added before.
    aesk_testing::expect_passes_in_child([] { content_and_container_types(); });
}

void ModAccess::content_and_container_types() {
    ASSERT_EQ(manager().content_types().size(), 1u);
    EXPECT_EQ(manager().content_types()[0].content_filename, "mod_syms.bin");
    ASSERT_TRUE(manager().container_types().count(".vtm"));
    EXPECT_TRUE(manager().container_types().at(".vtm").requires_manifest);

    vantor::mods::ModContentType packs;
    packs.content_filename = "tarq.json";
    packs.allow_runtime_toggle = true;
    std::size_t id = vantor::add_mod_content_type(packs);
    // An id is the type's position in the list: the built-in type is 0, so the first one added is
    // 1.
    EXPECT_EQ(id, 1u);
    // The extension is passed without its dot but stored with one, as the lookup of .tqz below
    // shows.
    EXPECT_TRUE(vantor::add_mod_container_type("tqz", {id}, false));
    EXPECT_FALSE(vantor::add_mod_container_type("tqz", {id}, false)) << "already registered";
    EXPECT_FALSE(vantor::add_mod_container_type("a.b", {id}, false)) << "a dot inside";
    // Only ids 0 and 1 exist at this point. A refused container must leave no entry behind, which
    // the last check confirms for .zip.
    EXPECT_FALSE(vantor::add_mod_container_type("zip", {5}, false)) << "no such content type";
    ASSERT_TRUE(manager().container_types().count(".tqz"));
    EXPECT_EQ(manager().container_types().at(".tqz").supported_content_types, std::vector<std::size_t>{1});
    EXPECT_FALSE(manager().container_types().count(".zip"));
}

TEST(ModErrorTexts, UnknownCodesNameTheirNumber) {
    // For a value without a text of its own, the message has to carry the number, since nothing
    // else identifies the error.
    EXPECT_EQ(vantor::mods::mod_open_error_to_string(static_cast<vantor::mods::ModOpenError>(77)),
              "Unknown mod opening error: 77");
    EXPECT_EQ(vantor::mods::mod_load_error_to_string(static_cast<vantor::mods::ModLoadError>(78)),
              "Unknown mod loading error 78");
}

// The other thread's call is made while this thread is inside one: it must
// wait (asleep on the mod mutex) until this call ends, then be answered.
TEST(ModMutex, CallsFromOtherThreadsAreSerialisedNotRefused) {
    // Both threads append to the list, so it needs a lock of its own, separate from the mod mutex
    // under test.
    std::mutex order_mutex;
    std::vector<std::string> order;
    auto note = [&](const char* what) {
        std::lock_guard lock(order_mutex);
        order.emplace_back(what);
    };
    // Declared outside the callback because it must be joined after the callback returns. Joining
    // inside would deadlock: the other thread waits for the mutex this call holds.
    std::thread other;
    std::atomic<pid_t> other_id{0};
    vantor::with_mod_context("test", [&](vantor::mods::ModContext&) {
        other = std::thread([&] {
            other_id = static_cast<pid_t>(hostos::current_thread_id());
            EXPECT_FALSE(vantor::mod_enabled("x"));
            note("other call answered");
        });
        EXPECT_TRUE(aesk_testing::wait_until([&] { return other_id.load() != 0; }));
        EXPECT_TRUE(aesk_testing::wait_until([&] {
            std::lock_guard lock(order_mutex);
            // An answer that arrives early also ends the wait, so calls that did not take turns
            // would show up as a wrong order instead of a timeout.
            return !order.empty() || aesk_testing::thread_is_waiting(other_id);
        }));
        note("first call ended");
        return 0;
    });
    other.join();
    EXPECT_EQ(order, (std::vector<std::string>{"first call ended", "other call answered"}));
    EXPECT_FALSE(vantor::mod_auto_enabled("x")) << "the mutex is free again";
}

TEST(ModMutexDeathTest, ReentryFromTheSameThreadFailsClearly) {
    // The outer call already holds the mod mutex when the inner one asks for it. The process has
    // to exit with a message naming the inner call, where simply waiting would never end.
    EXPECT_EXIT(vantor::with_mod_context("load_mods_for_game",
                                         [](vantor::mods::ModContext&) { return vantor::mod_enabled("x"); }),
                ::testing::ExitedWithCode(1), "mod_enabled was called from inside another call into the mod system");
}

}  // namespace
