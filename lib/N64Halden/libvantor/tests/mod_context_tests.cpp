/*
 * Drives a ModContext over real files in a temporary folder and checks what it opens, enables,
 * orders and saves. The fixture hands the context writers that write the real file and then note
 * it in a WriterLog, plus content-type callbacks that append to a list of events. A typical test
 * writes mod folders, scans them, changes something and then compares the context's answers, the
 * events, the log or the files on disk. Saves are made by a thread of the context after a quiet
 * period, so a test either waits for the log to grow or ends that thread, which writes whatever is
 * still due, before it looks at the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "mods/mod_fixtures.h"
#include "vantor/mods/mod_context.h"

namespace {

namespace fs = std::filesystem;
using aesk_testing::TempFolder;
using json = nlohmann::json;
using mod_fixtures::python_dump;
using mod_fixtures::python_zip;
using mod_fixtures::read_text;
using mod_fixtures::write_file;
using vantor::mods::DependencyStatus;
using vantor::mods::ModConfigValue;
using vantor::mods::ModContext;
using vantor::mods::ModContextSettings;
using vantor::mods::ModOpenError;

// Parses through an EXPECT, so a malformed literal marks the test as failed and shows the text,
// but the test goes on with whatever the version then holds.
vantor::Version version(const char* text) {
    vantor::Version v;
    EXPECT_TRUE(vantor::Version::from_string(text, v)) << text;
    return v;
}

// Builds a manifest with the common members filled in. The members of extra are merged last with
// update, so they replace defaults of the same name: passing a version of 1.2.0 overrides 1.0.0,
// while a new key such as dependencies is simply added.
json manifest(const std::string& id, const json& extra = json::object()) {
    json j = {{"game_id", "aesk"},       {"id", id},         {"display_name", "Name of " + id},
              {"version", "1.0.0"},      {"authors", {"a"}}, {"minimum_vantor_version", "1.0.0"},
              {"enabled_by_default", false}};
    j.update(extra);
    return j;
}

// Every write the save thread makes, in order: a mod id for an option file,
// "mods.json" for the mod list. The real writers write the files first.
struct WriterLog {
    std::mutex mutex;
    std::vector<std::string> writes;
    // Runs parallel to writes: entry i is the moment writes[i] was noted. It has no locking
    // accessor, so read it directly once the save thread has ended.
    std::vector<std::chrono::steady_clock::time_point> times;

    // Both vectors grow under one lock, which keeps their indexes matched even while a test polls
    // the log.
    void note(const std::string& what) {
        std::lock_guard lock(mutex);
        writes.push_back(what);
        times.push_back(std::chrono::steady_clock::now());
    }
    // Returns a copy taken under the lock, so a test can compare it at leisure while the save
    // thread goes on appending.
    std::vector<std::string> seen() {
        std::lock_guard lock(mutex);
        return writes;
    }
};

// The writers capture log by reference, so the log has to outlive these settings and any context
// built from them.
ModContextSettings logged_settings(WriterLog& log, std::chrono::milliseconds quiet_period) {
    ModContextSettings settings;
    settings.quiet_period = quiet_period;
    // This version turns up again in the tests: option files record it as vantor_version, and
    // check_min_version compares a mod's minimum against it.
    settings.program_version = [] { return version("1.2.3"); };
    settings.write_mods_config = [&log](const fs::path& path, const auto& enabled, const auto& order) {
        // Writing before noting means that a test which has seen the entry can parse the file
        // straight away. The entry is made whatever the writer returns, so the log counts
        // attempts, and the context still receives the real result.
        const bool written = vantor::mods::write_mods_config(path, enabled, order);
        log.note("mods.json");
        return written;
    };
    settings.write_mod_config = [&log](const fs::path& path, const std::string& id, const auto& mod_version,
                                       const auto& program, const auto& storage, const auto& schema) {
        const bool written = vantor::mods::write_mod_config_storage(path, id, mod_version, program, storage, schema);
        log.note(id);
        return written;
    };
    return settings;
}

// GoogleTest constructs this fixture afresh for each test, so the folder, log and events start
// empty and no context exists until a test makes one.
class ModContextTest : public ::testing::Test {
protected:
    // A context over this test's folders; the quiet period is long unless a
    // test is about it, so no write comes from it by chance.
    ModContext& make_context(std::chrono::milliseconds quiet_period = std::chrono::milliseconds(60000)) {
        context.emplace(logged_settings(log, quiet_period));
        // Registration order gives the game indexes the tests rely on: aesk is 0 and other is 1.
        // Swapping the two lines would break the supported_games check and the calls to
        // record_loaded_mods(0, ...).
        context->register_game("aesk");
        context->register_game("other");
        // A mod holding tarq.json gets this content type. The callbacks write short strings such
        // as "on pack" into events, so a test can check both which callbacks ran and their order.
        // They capture this, which ties the context to the fixture's lifetime.
        packs = context->register_content_type({.content_filename = "tarq.json",
                                                .allow_runtime_toggle = true,
                                                .on_enabled = [this](ModContext&, const auto& m) {
                                                    events.push_back("on " + m.manifest.mod_id);
                                                },
                                                .on_disabled = [this](ModContext&, const auto& m) {
                                                    events.push_back("off " + m.manifest.mod_id);
                                                },
                                                .on_reordered = [this](ModContext&) { events.push_back("order"); }});
        // Lets a .tqz archive be opened as a pack even without a mod.json, which the scan test
        // uses with x.tqz.
        EXPECT_TRUE(context->register_container_type("tqz", {packs}, false));
        context->set_mods_config_path(folder / "mods.json");
        context->set_mod_config_directory(folder / "mod_config");
        fs::create_directories(folder / "mod_config");
        return *context;
    }

    // Each extra file contains "content of " and its own name. That is enough where a file's
    // presence matters, and it lets a test tell which of several files was read.
    void folder_mod(const std::string& name, const json& m, const std::vector<std::string>& files = {}) {
        write_file(mods / name / "mod.json", m.dump());
        for (const std::string& f : files) write_file(mods / name / f, "content of " + f);
    }

    // Scanning comes first because the list is applied to mods that are already open. Calling it
    // again replaces the opened mods, and the returned failures come from the scan alone.
    std::vector<vantor::mods::ModOpenErrorDetails> scan() {
        auto failures = context->scan_mod_folder(mods);
        context->load_mods_config();
        return failures;
    }

    // Translates the order from mod indexes to ids, so expectations stay readable and don't depend
    // on the index a mod got during the scan.
    std::vector<std::string> order_ids() const {
        std::vector<std::string> ids;
        for (std::size_t index : context->mod_order()) ids.push_back(context->get_mod_id(index));
        return ids;
    }

    // Each mod at most once, and the positions agree with the order.
    void expect_permutation() const {
        // Equal sizes, indexes in range and no repeats together prove that no mod is missing. With
        // two mods, an order of 1, 1 has the right size but trips the repeat check at p = 1.
        const std::vector<std::size_t>& order = context->mod_order();
        ASSERT_EQ(order.size(), context->opened_mod_count());
        std::vector<bool> seen(order.size(), false);
        for (std::size_t p = 0; p < order.size(); ++p) {
            // This has to be an ASSERT: an index out of range would otherwise be used on seen in
            // the next line. It leaves this helper but not the calling test.
            ASSERT_LT(order[p], order.size());
            EXPECT_FALSE(seen[order[p]]);
            seen[order[p]] = true;
            EXPECT_EQ(context->get_order_position(order[p]), p);
        }
    }

    TempFolder folder{"mod_context"};
    // Built from folder, so it must be declared after it.
    const fs::path mods = folder / "mods";
    WriterLog log;
    std::vector<std::string> events;
    std::size_t packs = 0;
    // Declared last and therefore destroyed first, while the folder, the log and the events that
    // its writers and callbacks refer to still exist.
    std::optional<ModContext> context;
};

TEST_F(ModContextTest, ScanOpensEveryKindInNameOrderAndReportsTheRest) {
    ModContext& ctx = make_context();
    const fs::path scratch = folder / "scratch";
    // Created out of name order: the scan's order must not follow the disk's.
    folder_mod("dup_b", manifest("dup"));
    // Sorts before dup_b, so this one is examined first. It fails for its game, and dup_b is then
    // refused as a duplicate of an id whose holder never opened.
    folder_mod("dup_a", manifest("dup", {{"game_id", "other_game"}}));
    python_zip(scratch, mods / "x.tqz", {{"tarq.json", "{}"}});
    python_zip(scratch, mods / "x.vtm", {{"readme.txt", "no manifest"}});
    write_file(mods / "x.txt", "not a mod");
    python_zip(scratch, mods / "a.b.vtm", {{"mod.json", manifest("ab").dump()}});
    fs::create_directories(mods / "pack");
    folder_mod("full", manifest("full"), {"mod_syms.bin", "thumb.dds", "thumb.png"});
    // The target doesn't exist, so the name ends in .vtm but there is no file behind it. The scan
    // is expected to pass over it as a non-mod rather than report a failure.
    fs::create_symlink(mods / "nowhere", mods / "dangling.vtm");
    // A link to itself can't be resolved at all, which makes examining the entry an error. The
    // scan must print it and carry on with the entries after it.
    fs::create_symlink(mods / "loop.vtm", mods / "loop.vtm");

    ::testing::internal::CaptureStdout();
    const auto failures = scan();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // The wording of the error belongs to the standard library, so it is fetched here instead of
    // being spelled out in the expected text.
    const std::string loop = std::make_error_code(std::errc::too_many_symbolic_link_levels).message();
    // The printed name drops just the last extension, so a.b.vtm appears as a.b. The two lines for
    // x are x.tqz and x.vtm, with x.txt between them in name order.
    EXPECT_EQ(printed, "Opening mod a.b\n"
                       "Skipping non-mod dangling.vtm\n"
                       "Opening mod dup_a\n"
                       "Opening mod dup_b\n"
                       "Opening mod full\n"
                       "Failed to examine loop.vtm in the mods folder " + mods.string() + ": " + loop + "\n"
                       "Opening mod pack\n"
                       "Opening mod x\n"
                       "Skipping non-mod x.txt\n"
                       "Opening mod x\n");

    // The parameter depends on the error: the offending game id for WrongGame, the repeated mod id
    // for DuplicateMod and nothing for NoManifest.
    struct Failure {
        const char* name;
        ModOpenError error;
        const char* param;
    };
    const Failure expected[] = {
        {"dup_a", ModOpenError::WrongGame, "other_game"},
        {"dup_b", ModOpenError::DuplicateMod, "dup"},  // the failed mod still claimed the id
        {"pack", ModOpenError::NoManifest, ""},
        {"x.vtm", ModOpenError::NoManifest, ""},
    };
    // Neither the skipped entries nor the looping link count as failures; those appear in the
    // printed text alone.
    ASSERT_EQ(failures.size(), std::size(expected));
    for (std::size_t i = 0; i < failures.size(); ++i) {
        EXPECT_EQ(failures[i].mod_path, mods / expected[i].name);
        EXPECT_EQ(failures[i].error, expected[i].error) << expected[i].name;
        EXPECT_EQ(failures[i].error_param, expected[i].param) << expected[i].name;
    }

    // Failed entries use up no index, so the three mods that opened are numbered 0 to 2 in scan
    // order.
    ASSERT_EQ(ctx.opened_mod_count(), 3u);
    EXPECT_EQ(ctx.get_mod_id(0), "ab");
    EXPECT_EQ(ctx.get_mod_id(1), "full");
    EXPECT_EQ(ctx.get_mod_id(2), "x");
    const vantor::mods::ModHandle& pack = ctx.opened_mod(2);
    // Without a mod.json the manifest is made up: the id and display name come from the file name
    // x, the version is 0.0.0, and the pack counts for both registered games.
    EXPECT_EQ(pack.manifest.display_name, "x");
    EXPECT_EQ(pack.manifest.authors, std::vector<std::string>{"Unknown"});
    EXPECT_EQ(pack.manifest.version.to_string(), "0.0.0");
    EXPECT_EQ(pack.manifest.mod_game_ids, (std::vector<std::string>{"aesk", "other"}));
    EXPECT_EQ(pack.supported_games, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(pack.content_types, std::vector<std::size_t>{packs});
    EXPECT_TRUE(pack.runtime_toggleable);
    EXPECT_TRUE(ctx.is_mod_enabled("x")) << "a pack without mod.json is enabled by default";
    const vantor::mods::ModHandle& full = ctx.opened_mod(1);
    EXPECT_EQ(full.content_types, std::vector<std::size_t>{0});
    EXPECT_FALSE(full.runtime_toggleable) << "code cannot be switched while a game runs";
    // Both thumb.dds and thumb.png are in the folder, and the content shows that the .dds file was
    // taken.
    EXPECT_EQ(std::string(full.thumbnail.begin(), full.thumbnail.end()), "content of thumb.dds");
    // This archive holds a manifest and nothing else. With no content there is no code to stand in
    // the way, so it stays switchable.
    EXPECT_TRUE(ctx.opened_mod(0).content_types.empty());
    EXPECT_TRUE(ctx.opened_mod(0).runtime_toggleable);

    EXPECT_EQ(ctx.get_mod_id_from_filename(mods / "a.b.vtm"), "ab");
    EXPECT_EQ(ctx.get_mod_id_from_filename(mods / "." / "a.b.vtm"), "") << "the exact path only";
    EXPECT_EQ(ctx.get_mod_id_from_filename(mods / "A.B.vtm"), "");
    EXPECT_EQ(ctx.get_mod_path_by_id("full"), mods / "full");
    EXPECT_EQ(ctx.get_mod_path_by_id("nobody"), fs::path());

    ::testing::internal::CaptureStdout();
    scan();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(order_ids(), (std::vector<std::string>{"ab", "full", "x"})) << "a second scan opens the same";
}

TEST_F(ModContextTest, AFolderThatCannotBeReadIsOneLineAndNoThrow) {
    ModContext& ctx = make_context();
    folder_mod("m", manifest("m"));
    ctx.scan_mod_folder(mods);
    ASSERT_EQ(ctx.opened_mod_count(), 1u);
    // Two ways to fail: a path that doesn't exist, and one that exists but is a file.
    for (const fs::path& bad : {folder / "missing", mods / "m" / "mod.json"}) {
        ::testing::internal::CaptureStdout();
        std::vector<vantor::mods::ModOpenErrorDetails> failures;
        EXPECT_NO_THROW(failures = ctx.scan_mod_folder(bad));
        const std::string printed = ::testing::internal::GetCapturedStdout();
        // rfind with position 0 works as a starts-with test. The reason after the prefix differs
        // between the two paths and is left open.
        EXPECT_EQ(printed.rfind("Failed to read the mods folder " + bad.string() + ": ", 0), 0u) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        EXPECT_TRUE(failures.empty());
        // The mod opened earlier is gone although the new scan read nothing: a failed scan still
        // closes what was open.
        EXPECT_EQ(ctx.opened_mod_count(), 0u);
    }
}

TEST_F(ModContextTest, RequiredDependenciesAreEnabledAlongTransitively) {
    ModContext& ctx = make_context();
    folder_mod("a", manifest("a", {{"dependencies", {"b:1.0.0"}}, {"optional_dependencies", {"d"}}}));
    folder_mod("b", manifest("b", {{"dependencies", {"c", "missing"}}}));
    folder_mod("c", manifest("c", {{"dependencies", {"a"}}}));  // a cycle back to a
    folder_mod("d", manifest("d"));
    scan();
    // The walk goes from a to b, from b to c and missing, and from c back to a. It has to end
    // despite the cycle, and it marks missing although no such mod was opened.
    ctx.enable_mod("a", true, false);
    EXPECT_TRUE(ctx.is_mod_enabled("a"));
    for (const char* id : {"b", "c", "missing", "a"}) {
        EXPECT_TRUE(ctx.is_mod_auto_enabled(id)) << id;
    }
    EXPECT_FALSE(ctx.is_mod_auto_enabled("d")) << "optional dependencies are never enabled along";
    // Being enabled by the user and being enabled along are separate states, and b has just the
    // second.
    EXPECT_FALSE(ctx.is_mod_enabled("b"));
    // Switched on by hand before a goes off, to show that dropping a's dependencies leaves the
    // user's own choices alone.
    ctx.enable_mod("d", true, false);
    ctx.enable_mod("a", false, false);
    EXPECT_FALSE(ctx.is_mod_enabled("a"));
    // In the cycle a, b and c each require the next, so the marks must not keep one another alive
    // once a is off.
    for (const char* id : {"a", "b", "c", "missing"}) {
        EXPECT_FALSE(ctx.is_mod_auto_enabled(id)) << id;
    }
    EXPECT_TRUE(ctx.is_mod_enabled("d"));
    EXPECT_TRUE(events.empty()) << "no game runs: the content types hear nothing";
}

TEST_F(ModContextTest, WhileAGameRunsOnlyItsSwitchableModsChange) {
    ModContext& ctx = make_context();
    folder_mod("code", manifest("code"), {"mod_syms.bin"});
    folder_mod("pack", manifest("pack"), {"tarq.json"});
    folder_mod("elsewhere", manifest("elsewhere", {{"game_id", "other"}}), {"tarq.json"});
    folder_mod("needs", manifest("needs", {{"dependencies", {"pack"}}}), {"tarq.json"});
    scan();
    // Marks game 0, aesk, as running with no mods loaded. From here code is refused because it
    // contains code, and elsewhere because it belongs to the other game, although it is a pack.
    ctx.record_loaded_mods(0, {});
    ctx.enable_mod("code", true, true);
    ctx.enable_mod("elsewhere", true, true);
    EXPECT_FALSE(ctx.is_mod_enabled("code"));
    EXPECT_FALSE(ctx.is_mod_enabled("elsewhere"));
    // Ending the thread writes whatever was asked for, so an empty log proves that no save was
    // requested. Without this, the log would be empty simply because the quiet period is a minute
    // long.
    ctx.end_config_save_thread();
    EXPECT_TRUE(log.seen().empty()) << "a refused change asks for no save";
    EXPECT_TRUE(events.empty());

    // The thread was ended above, and the next changes need it running again.
    ctx.start_config_save_thread();
    ctx.enable_mod("needs", true, true);
    EXPECT_TRUE(ctx.is_mod_enabled("needs"));
    EXPECT_TRUE(ctx.is_mod_auto_enabled("pack"));
    ctx.enable_mod("needs", false, true);
    // The mod itself is announced before its dependency, both when switching on and when switching
    // off.
    EXPECT_EQ(events, (std::vector<std::string>{"on needs", "on pack", "off needs", "off pack"}));
    ctx.end_config_save_thread();
    // Two changes fell within one quiet period, so ending the thread writes the list once.
    EXPECT_EQ(log.seen(), std::vector<std::string>{"mods.json"});

    ctx.forget_loaded_mods();
    ctx.enable_mod("code", true, false);
    EXPECT_TRUE(ctx.is_mod_enabled("code")) << "between games every mod can change";
}

TEST_F(ModContextTest, MovingModsKeepsAPermutation) {
    ModContext& ctx = make_context();
    for (const char* id : {"a", "b", "c", "d"}) folder_mod(id, manifest(id));
    folder_mod("o", manifest("o", {{"game_id", "other"}}));
    struct Case {
        const char* game;
        const char* mod;
        std::size_t index;
        std::vector<std::string> order;
    };
    // Each case starts from the order a, b, c, d, o. Moving d to index 1 of aesk counts a as 0 and
    // b as 1, so d lands in front of b and gives a, d, b, c, o. When the count runs out before the
    // index is reached, the mod goes to the end.
    const Case cases[] = {
        {"", "o", 0, {"o", "a", "b", "c", "d"}},        // the last to the front
        {"", "a", 99, {"b", "c", "d", "o", "a"}},       // past the end: appended
        {"", "c", 2, {"a", "b", "c", "d", "o"}},        // its own place
        {"aesk", "d", 1, {"a", "d", "b", "c", "o"}},    // counting the game's mods only
        {"other", "a", 0, {"b", "c", "d", "a", "o"}},   // in front of the other game's first
        {"aesk", "o", 0, {"o", "a", "b", "c", "d"}},
        {"nope", "b", 0, {"a", "c", "d", "o", "b"}},    // an unknown game counts nothing
        {"", "nobody", 0, {"a", "b", "c", "d", "o"}},   // an unknown mod moves nothing
    };
    for (const Case& c : cases) {
        // Closing must come before the removals. A pending write made after them would bring the
        // file back, and the next scan would begin with the previous case's order.
        ctx.close_mods();  // writes the list the last move asked for; then it goes
        fs::remove(folder / "mods.json");
        // Loading can fall back to the backup, so that has to go as well.
        fs::remove(folder / "mods.json.bak");
        scan();
        ctx.set_mod_index(c.game, c.mod, c.index);
        EXPECT_EQ(order_ids(), c.order) << c.game << " " << c.mod << " " << c.index;
        expect_permutation();
    }
}

TEST_F(ModContextTest, ModsJsonOrdersAndEnables) {
    ModContext& ctx = make_context();
    folder_mod("a", manifest("a", {{"enabled_by_default", true}}));
    folder_mod("b", manifest("b"));
    folder_mod("c", manifest("c", {{"enabled_by_default", true}}));
    folder_mod("n", manifest("n", {{"enabled_by_default", true}}));
    struct Case {
        const char* file;
        const char* backup;
        std::vector<std::string> order;
        std::vector<std::string> enabled;
    };
    // Mods the list doesn't name come first and follow their manifest default; named ones follow
    // in list order and are on if enabled_mods has them. In the second case the backup replaces
    // the broken file: n is unlisted, so it leads and is on, gone is dropped, and a is off despite
    // its default. A wrongly typed enabled_mods, even with one bad element, enables nothing. Of a
    // repeated id the last position counts, so a, b, a gives b, a.
    const Case cases[] = {
        {nullptr, nullptr, {"a", "b", "c", "n"}, {"a", "c", "n"}},
        {"{broken", R"({"enabled_mods": ["b"], "mod_order": ["c", "gone", "b", "a"]})", {"n", "c", "b", "a"}, {"b", "n"}},
        {R"({"enabled_mods": ["b", 1], "mod_order": ["b", "a"]})", nullptr, {"c", "n", "b", "a"}, {"c", "n"}},
        {R"({"enabled_mods": "b", "mod_order": ["a", "b", "a"]})", nullptr, {"c", "n", "b", "a"}, {"c", "n"}},
    };
    for (const Case& c : cases) {
        fs::remove(folder / "mods.json");
        fs::remove(folder / "mods.json.bak");
        if (c.file) write_file(folder / "mods.json", c.file);
        if (c.backup) write_file(folder / "mods.json.bak", c.backup);
        scan();
        EXPECT_EQ(order_ids(), c.order) << (c.file ? c.file : "no file");
        expect_permutation();
        std::vector<std::string> enabled;
        // Asking in a fixed id order keeps the expected lists independent of the mod order.
        for (const char* id : {"a", "b", "c", "n"}) {
            if (ctx.is_mod_enabled(id)) enabled.emplace_back(id);
        }
        EXPECT_EQ(enabled, c.enabled) << (c.file ? c.file : "no file");
        if (c.file) {
            EXPECT_EQ(read_text(folder / "mods.json"), c.file) << "not rewritten before a change";
        }
    }
    ctx.end_config_save_thread();
    EXPECT_TRUE(log.seen().empty()) << "applying the file saves nothing";
}

TEST_F(ModContextTest, QueriesAnswerFromTheOpenedMods) {
    ModContext& ctx = make_context();
    folder_mod("asker", manifest("asker", {{"dependencies", {"lib:1.2.1", "lib2:1.1.9"}},
                                           {"optional_dependencies", {"opt"}},
                                           {"version", "2.0.0+x"},
                                           {"short_description", "short"}}));
    folder_mod("lib", manifest("lib", {{"version", "1.2.0"}}));
    folder_mod("lib2", manifest("lib2", {{"version", "1.2.0"}}));
    folder_mod("other", manifest("other", {{"game_id", "other"}}));
    scan();
    // The scan goes by name, so asker gets index 0; the assertion below guards that assumption.
    const std::size_t asker = 0;
    ASSERT_EQ(ctx.get_mod_id(asker), "asker");
    // The lib that was opened is also too old, yet NotLoaded is the answer: the version matters
    // once the dependency is loaded.
    EXPECT_EQ(ctx.is_dependency_met(asker, "lib"), DependencyStatus::NotLoaded) << "nothing is loaded yet";
    ctx.record_loaded_mods(0, {"asker", "lib", "lib2", "other"});
    struct Row {
        const char* id;
        DependencyStatus status;
    };
    // lib is 1.2.0 where 1.2.1 is asked for, so it is too old, while lib2 at 1.2.0 satisfies
    // 1.1.9. An optional dependency counts as declared, and other is reported as undeclared even
    // though it is in the loaded list.
    const Row rows[] = {
        {"lib", DependencyStatus::VersionTooOld}, {"lib2", DependencyStatus::Met},
        {"opt", DependencyStatus::NotLoaded},     {"other", DependencyStatus::NotDeclared},
        {"nobody", DependencyStatus::NotDeclared},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ctx.is_dependency_met(asker, row.id), row.status) << row.id;
    }

    EXPECT_EQ(ctx.get_mod_display_name(asker), "Name of asker");
    EXPECT_EQ(ctx.get_mod_path(asker), mods / "asker");
    EXPECT_EQ(ctx.get_mod_version(asker).to_string(), "2.0.0+x");
    const std::optional<vantor::mods::ModDetails> details = ctx.get_details_for_mod("asker");
    ASSERT_TRUE(details.has_value());
    EXPECT_EQ(details->short_description, "short");
    // Required dependencies come first and optional ones after them, so opt is entry 2.
    ASSERT_EQ(details->dependencies.size(), 3u);
    EXPECT_TRUE(details->dependencies[2].optional);
    EXPECT_FALSE(ctx.get_details_for_mod("nobody").has_value());

    auto ids = [](const std::vector<vantor::mods::ModDetails>& list) {
        std::vector<std::string> out;
        for (const auto& d : list) out.push_back(d.mod_id);
        return out;
    };
    // Moves a mod away from its scan position so that the lists below show the mod order, not the
    // order of opening. An empty game id selects the mods of both games.
    ctx.set_mod_index("", "lib2", 0);
    EXPECT_EQ(ids(ctx.get_mod_details("")), (std::vector<std::string>{"lib2", "asker", "lib", "other"}));
    EXPECT_EQ(ids(ctx.get_mod_details("aesk")), (std::vector<std::string>{"lib2", "asker", "lib"}));
    EXPECT_EQ(ids(ctx.get_mod_details("other")), std::vector<std::string>{"other"});
    EXPECT_TRUE(ctx.get_mod_details("nope").empty());
    EXPECT_EQ(ctx.get_mod_order_index("lib2"), 0u);
    // The largest size_t value stands for an unknown mod, because 0 is a valid position.
    EXPECT_EQ(ctx.get_mod_order_index("nobody"), static_cast<std::size_t>(-1));
    EXPECT_TRUE(ctx.get_mod_config_schema("nobody").options.empty());
    EXPECT_TRUE(ctx.get_mod_thumbnail("nobody").empty());
    using Names = std::pair<std::string, std::string>;
    EXPECT_EQ(ctx.get_mod_import_info(asker, 0), Names{}) << "no code loaded: no imports";
    // A reference into the opened mod, so the symbols added here are visible to the queries on the
    // context.
    N64Vantor::Context& symbols = ctx.opened_mod(asker).translation_context;
    ASSERT_TRUE(symbols.add_dependency("lib"));
    ASSERT_TRUE(symbols.add_dependency("*"));
    // The second argument is the dependency's index in the order added: 0 is lib and 1 is "*".
    // Import 0 therefore resolves to lib and lib_func, and import 2 is past the end and gives an
    // empty pair.
    symbols.add_import_symbol("lib_func", 0);
    symbols.add_import_symbol("runtime_func", 1);
    EXPECT_EQ(ctx.get_mod_import_info(asker, 0), (Names{"lib", "lib_func"}));
    EXPECT_EQ(ctx.get_mod_import_info(asker, 1), (Names{"*", "runtime_func"}));
    EXPECT_EQ(ctx.get_mod_import_info(asker, 2), Names{});
}

TEST_F(ModContextTest, TheProgramMustMeetTheMinimumVersion) {
    ModContext& ctx = make_context();
    struct Case {
        const char* minimum;
        vantor::mods::ModLoadError result;
    };
    // The program is 1.2.3. A minimum of 1.1.9 passes because the minor number 2 beats 1 before
    // the patch numbers are compared, and 1.2.4+b fails on the patch number.
    const Case cases[] = {
        {"1.2.3", vantor::mods::ModLoadError::Good},
        {"1.1.9", vantor::mods::ModLoadError::Good},
        {"1.2.3-rc1", vantor::mods::ModLoadError::Good},
        {"1.3.0", vantor::mods::ModLoadError::MinimumVantorVersionNotMet},
        {"1.2.4+b", vantor::mods::ModLoadError::MinimumVantorVersionNotMet},
    };
    for (const Case& c : cases) {
        vantor::mods::ModManifest m;
        m.mod_id = "pack";
        m.minimum_vantor_version = version(c.minimum);
        // Built by hand instead of scanned, with game 0 and the pack type, so the version check
        // runs on its own.
        vantor::mods::ModHandle mod(ctx, std::move(m), {}, {0}, {packs}, {});
        // Any non-empty content will do; it shows that the check clears the addresses whether the
        // mod is accepted or refused.
        mod.section_load_addresses = {1, 2};
        // An accepted mod leaves an event behind, which would otherwise be counted in the next
        // case.
        events.clear();
        std::string param;
        EXPECT_EQ(ctx.check_min_version(mod, param), c.result) << c.minimum;
        EXPECT_TRUE(mod.section_load_addresses.empty());
        if (c.result == vantor::mods::ModLoadError::Good) {
            EXPECT_EQ(events, std::vector<std::string>{"on pack"});
        } else {
            // The parameter carries the complete text of the minimum, including a suffix such as
            // +b.
            EXPECT_EQ(param, c.minimum);
            EXPECT_TRUE(events.empty()) << "a refused mod is not announced";
        }
    }
}

// One option of each kind the tests use. The Enum has no default, so it falls back to its first
// choice, index 0.
json option_schema() {
    return {{"options",
             {{{"id", "mode"}, {"name", "Mode"}, {"type", "Enum"}, {"options", {"Off", "On"}}},
              {{"id", "speed"}, {"name", "Speed"}, {"type", "Number"}, {"default", 2}},
              {{"id", "label"}, {"name", "Label"}, {"type", "String"}, {"default", "plain"}}}}};
}

TEST_F(ModContextTest, OptionValuesComeFromTheFileThenDefaults) {
    ModContext& ctx = make_context();
    folder_mod("opts", manifest("opts", {{"config_schema", option_schema()}}));
    folder_mod("bare", manifest("bare", {{"config_schema", option_schema()}}));
    // An Enum is stored by the name of its choice, so On is read as index 1. The member gone isn't
    // declared in the schema.
    write_file(folder / "mod_config" / "opts.json",
               R"({"mod_id": "opts", "storage": {"mode": "On", "speed": 3, "gone": 1}})");
    // Neither value is usable: "on" differs in case from the choice On, and "3" is a string where
    // a number belongs. Both options take their defaults, 0 and 2.
    write_file(folder / "mod_config" / "bare.json", R"({"mod_id": "bare", "storage": {"mode": "on", "speed": "3"}})");
    scan();
    struct Case {
        const char* mod;
        const char* option;
        ModConfigValue expected;
    };
    const Case cases[] = {
        {"opts", "mode", std::uint32_t{1}}, {"opts", "speed", 3.0},         {"opts", "label", std::string("plain")},
        {"bare", "mode", std::uint32_t{0}}, {"bare", "speed", 2.0},         {"opts", "gone", std::monostate{}},
        {"nobody", "mode", std::monostate{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ctx.get_mod_config_value_by_id(c.mod, c.option), c.expected) << c.mod << " " << c.option;
    }
    // An index one past the last mod gives an empty value instead of failing.
    EXPECT_EQ(ctx.get_mod_config_value(ctx.opened_mod_count(), "mode"), ModConfigValue{});

    // Three refused changes: mode has just the choices 0 and 1, speed isn't a string, and nothing
    // isn't declared. The values read from the file must survive them.
    ctx.set_mod_config_value("opts", "mode", std::uint32_t{2});  // no such choice
    ctx.set_mod_config_value("opts", "speed", std::string("fast"));
    ctx.set_mod_config_value("opts", "nothing", 1.0);
    EXPECT_EQ(ctx.get_mod_config_value_by_id("opts", "mode"), ModConfigValue{std::uint32_t{1}});
    EXPECT_EQ(ctx.get_mod_config_value_by_id("opts", "speed"), ModConfigValue{3.0});
    ctx.set_mod_config_value("opts", "mode", std::uint32_t{0});
    ctx.set_mod_config_value("opts", "speed", 5.0);
    ctx.set_mod_config_value("opts", "label", std::string("naïve ☃"));
    // A save still follows, so bare.json is rewritten, and its storage becomes null because no
    // usable value was ever read or set.
    ctx.set_mod_config_value("bare", "mode", std::uint32_t{7});  // only a refused value
    ctx.end_config_save_thread();  // writes what is due

    const fs::path opts = folder / "mod_config" / "opts.json";
    const json written = json::parse(read_text(opts));
    // The Enum goes back to the file as its choice name, so index 0 is written as Off.
    EXPECT_EQ(written["storage"], json({{"mode", "Off"}, {"speed", 5.0}, {"label", "naïve ☃"}}))
        << "the undeclared member is gone";
    EXPECT_EQ(written["mod_version"], "1.0.0");
    EXPECT_EQ(written["vantor_version"], "1.2.3");
    // Compares the text itself with python_dump's version of the same file, which covers layout
    // and escaping that a comparison of parsed values would miss. The non-ASCII label makes the
    // escaping matter.
    EXPECT_EQ(read_text(opts), python_dump(opts));
    const fs::path bare = folder / "mod_config" / "bare.json";
    EXPECT_TRUE(json::parse(read_text(bare))["storage"].is_null()) << read_text(bare);
    EXPECT_EQ(read_text(bare), python_dump(bare));
}

TEST_F(ModContextTest, AModIdWithASlashHasNoOptionFile) {
    ModContext& ctx = make_context();
    folder_mod("slash", manifest("a/b", {{"config_schema", option_schema()}}));
    // This is where the id would lead if it were simply joined to the folder. A valid file waits
    // there, so reading it by mistake would show up as mode 1.
    write_file(folder / "mod_config" / "a" / "b.json", R"({"mod_id": "a/b", "storage": {"mode": "On"}})");
    scan();
    EXPECT_EQ(ctx.get_mod_config_value_by_id("a/b", "mode"), ModConfigValue{std::uint32_t{0}}) << "nothing read";
    ctx.set_mod_config_value("a/b", "speed", 9.0);
    // The option still works in memory; it just never reaches a file.
    EXPECT_EQ(ctx.get_mod_config_value_by_id("a/b", "speed"), ModConfigValue{9.0});
    ctx.end_config_save_thread();
    EXPECT_TRUE(log.seen().empty());
    EXPECT_EQ(read_text(folder / "mod_config" / "a" / "b.json"), R"({"mod_id": "a/b", "storage": {"mode": "On"}})");
}

TEST_F(ModContextTest, TheSaveThreadWritesOnceAfterAQuietPeriod) {
    const std::chrono::milliseconds period(50);
    ModContext& ctx = make_context(period);
    folder_mod("m", manifest("m", {{"config_schema", option_schema()}}));
    scan();

    ctx.queue_mods_config_save();
    // Nothing ends the thread here, so this write has to come from the quiet period running out.
    ASSERT_TRUE(aesk_testing::wait_until([&] { return log.seen().size() == 1; }));
    EXPECT_EQ(log.seen(), std::vector<std::string>{"mods.json"});
    json list = json::parse(read_text(folder / "mods.json"));
    EXPECT_EQ(list["mod_order"], json({"m"}));
    EXPECT_EQ(list["enabled_mods"], json::array());
    EXPECT_EQ(read_text(folder / "mods.json"), python_dump(folder / "mods.json"));

    // Ten requests half a period apart. The thread writes only after a full
    // quiet period, so a write can come early only where this thread itself
    // was held up for a period between two requests; it counts those.
    using clock = std::chrono::steady_clock;
    std::size_t held_up = 0;
    clock::time_point after_last = clock::now();
    for (int i = 0; i < 10; ++i) {
        const clock::time_point before = clock::now();
        // The first request has no predecessor to be measured against. After that, a gap of 50 ms
        // or more means the thread may already have written part of the burst.
        if (i > 0 && before - after_last >= period) ++held_up;
        ctx.set_mod_config_value("m", "speed", static_cast<double>(i));
        after_last = clock::now();
        // No pause after the last request, since nothing follows it.
        if (i < 9) std::this_thread::sleep_for(period / 2);
    }
    ASSERT_TRUE(aesk_testing::wait_until([&] { return log.seen().size() >= 2; }));
    // If a delay split the burst, the log may reach two entries while a later request is still
    // waiting. Ending the thread writes that one too, so the count is final from here on.
    ctx.end_config_save_thread();
    const std::vector<std::string> writes = log.seen();
    EXPECT_GE(writes.size(), 2u);
    // The two are the list from above and one option file. With no delay held_up is 0 and the
    // count must be exactly 2; each delay allows one more write.
    EXPECT_LE(writes.size(), 2u + held_up) << "one write for the whole burst";
    for (std::size_t i = 1; i < writes.size(); ++i) EXPECT_EQ(writes[i], "m");
    EXPECT_GE(log.times.back(), after_last) << "the last write follows the last request";
    EXPECT_EQ(json::parse(read_text(folder / "mod_config" / "m.json"))["storage"]["speed"], 9.0);
}

TEST_F(ModContextTest, OneBurstWritesOptionFilesThenTheList) {
    // The first write is held inside the writer while the burst is queued, so
    // the burst reaches the thread as one however this thread is scheduled.
    std::mutex gate_mutex;
    std::condition_variable gate_changed;
    bool gate_open = false;
    bool writer_inside = false;
    ModContextSettings settings = logged_settings(log, std::chrono::milliseconds(50));
    // Copied out before the member is replaced, and captured by value below, so the gated writer
    // can still call the logging one after settings has been moved away.
    auto write_list = settings.write_mods_config;
    settings.write_mods_config = [&, write_list](const fs::path& path, const auto& enabled, const auto& order) {
        {
            std::unique_lock lock(gate_mutex);
            writer_inside = true;
            gate_changed.notify_all();
            // Waiting releases gate_mutex, which lets the test take it to see writer_inside and
            // later open the gate. The gate stays open, so the second write of the list passes
            // straight through.
            gate_changed.wait(lock, [&] { return gate_open; });
        }
        return write_list(path, enabled, order);
    };
    // Builds its own context because the writer had to be replaced first. The other game and the
    // pack type aren't registered here, as this test needs neither.
    context.emplace(std::move(settings));
    context->register_game("aesk");
    context->set_mods_config_path(folder / "mods.json");
    context->set_mod_config_directory(folder / "mod_config");
    fs::create_directories(folder / "mod_config");
    for (const char* id : {"a", "b", "c"}) folder_mod(id, manifest(id, {{"config_schema", option_schema()}}));
    scan();

    context->queue_mods_config_save();
    {
        std::unique_lock lock(gate_mutex);
        // The predicate covers the case where the writer got in and notified before this wait
        // began.
        ASSERT_TRUE(gate_changed.wait_for(lock, aesk_testing::default_wait_limit, [&] { return writer_inside; }));
    }
    // Asked for first but written last. The option files go before the list, in the order they
    // were first asked for, and b's two changes end in one file holding the later value z.
    context->enable_mod("c", true, true);
    context->set_mod_config_value("b", "label", std::string("x"));
    context->set_mod_config_value("a", "label", std::string("y"));
    context->set_mod_config_value("b", "label", std::string("z"));
    {
        std::lock_guard lock(gate_mutex);
        // Set under the mutex so the change can't fall between the writer's check of the predicate
        // and its going to sleep, where the notification would be lost.
        gate_open = true;
    }
    gate_changed.notify_all();
    ASSERT_TRUE(aesk_testing::wait_until([&] { return log.seen().size() == 4; }));
    // Ends the thread while the gate's locals, which the writer holds by reference, still exist.
    context->end_config_save_thread();
    EXPECT_EQ(log.seen(), (std::vector<std::string>{"mods.json", "b", "a", "mods.json"}));
    EXPECT_EQ(json::parse(read_text(folder / "mods.json"))["enabled_mods"], json({"c"}));
    EXPECT_EQ(json::parse(read_text(folder / "mod_config" / "b.json"))["storage"]["label"], "z");
}

TEST_F(ModContextTest, NothingAskedForIsLostAtTheEndOrAtARescan) {
    ModContext& ctx = make_context();  // a quiet period that never passes here
    folder_mod("m", manifest("m", {{"config_schema", option_schema()}}));
    scan();

    // A rescan inside the quiet period reads back what was set, and the list
    // keeps the new order.
    folder_mod("n", manifest("n"));
    scan();
    ctx.set_mod_config_value("m", "speed", 7.0);
    // Index 5 is past the end of two mods, so m goes behind n.
    ctx.set_mod_index("", "m", 5);
    scan();
    EXPECT_EQ(ctx.get_mod_config_value_by_id("m", "speed"), ModConfigValue{7.0});
    EXPECT_EQ(order_ids(), (std::vector<std::string>{"n", "m"}));
    // There is no wait before this check: the rescan itself wrote what was pending, and had
    // finished doing so when it returned.
    EXPECT_EQ(log.seen(), (std::vector<std::string>{"m", "mods.json"}));

    // A request for a mod that is no longer open writes nothing.
    ctx.queue_mod_config_save("gone");
    ctx.set_mod_config_value("m", "speed", 8.0);
    ctx.end_config_save_thread();
    // The order hasn't changed since the rescan, so ending the thread adds m's option file and no
    // second list.
    EXPECT_EQ(log.seen(), (std::vector<std::string>{"m", "mods.json", "m"}));
    EXPECT_EQ(json::parse(read_text(folder / "mod_config" / "m.json"))["storage"]["speed"], 8.0);
    EXPECT_FALSE(fs::exists(folder / "mod_config" / "gone.json"));
}

}  // namespace
