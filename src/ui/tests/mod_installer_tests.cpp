// Installing mods as the player does it: SDL drop events (begin, files,
// complete) pushed into the shell's own pump, the program's launcher and
// settings menu on the UI host on lavapipe, the runtime's mod system
// scanning a temporary user folder, the prompt's buttons pressed through
// the frame. Staged and installed files are compared with their sources by
// `cmp`; archives come from Python's zipfile.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "config_menu.h"
#include "launcher_menu.h"
#include "host_fixture.h"
#include "mod_install/tests/install_fixtures.h"
#include "mod_installer.h"
#include "mod_menu.h"
#include "shell/graphics_host.h"
#include "shell/services.h"
#include "ui/program_menus.h"
#include "ui/prompt.h"
#include "uiengine/tabset.h"
#include "vantor/game_registry.h"
#include "vantor/mod_access.h"

namespace ui_host_test {
namespace {

namespace fs = std::filesystem;
using namespace install_fixtures;
using vantorui::ModInstallation;
using vantorui::PendingModInstall;

// `cmp -s` exits with 0 only for equal files: 1 means a difference and 2 that a file could not be
// read. A missing file therefore counts as different here and does not throw.
bool same_content(const fs::path& a, const fs::path& b) {
    return aesk_testing::shell_run("cmp -s " + quoted(a) + " " + quoted(b)).exit_code == 0;
}

// Every file, link and folder below `root`, as relative text, in name order.
std::vector<std::string> entries_below(const fs::path& root) {
    // The iterator gives entries in no fixed order, so the names are sorted before they are
    // compared with a list. It does not walk into linked folders, and it throws when `root` does
    // not exist.
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) names.push_back(fs::relative(entry.path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
}

// The lines are joined without a trailing newline and then escaped as element text, because
// `content()` reads the prompt back as inner markup. A line such as "My Mod (1.0.0 -> 1.1.0)"
// holds a character that markup may spell differently.
std::string escaped(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i != 0 ? "\n" : "") + lines[i];
    return vantorui::Element::escape_text(text);
}

// The commit alone, on files in a temporary folder.
class ModCommit : public ::testing::Test {
protected:
    aesk_testing::TempFolder folder{"mod_commit"};
    fs::path target = folder / "x.vtm";
};

// One starting state and the full result expected of it. `messages` holds only what the commit
// adds, and `files_after` is the complete listing, so a staged or old file that is not named there
// fails the case.
struct CommitCase {
    const char* label;
    std::function<void(const fs::path& folder)> setup;
    std::vector<std::string> messages;
    std::map<std::string, std::string> files_after;  // name -> content; "/" a folder
};

void write_entry(const fs::path& path, const std::string& content) {
    if (content == "/") {
        // The folder gets a file inside because an empty one could be removed by a plain delete.
        // With content it resists both a delete and a rename of a file onto its name.
        fs::create_directories(path / "keep");
        write_bytes(path / "keep" / "file", "kept");
    } else {
        write_bytes(path, content);
    }
}

// Each case prepares x.vtm, x.vtm.new and x.vtm.old in some mix, commits x.vtm once and compares
// messages, contents and the whole listing. The fixture's own `folder` and `target` are not used
// here.
TEST_F(ModCommit, TheStagedFileTakesTheTargetsPlaceOrTheTargetKeepsItsContent) {
    const std::vector<CommitCase> cases = {
        {"a new target",
         [](const fs::path& f) { write_entry(f / "x.vtm.new", "new"); },
         {},
         {{"x.vtm", "new"}}},
        {"an existing target is replaced and no old copy stays",
         [](const fs::path& f) {
             write_entry(f / "x.vtm", "old");
             write_entry(f / "x.vtm.new", "new");
         },
         {},
         {{"x.vtm", "new"}}},
        {"a leftover old copy goes",
         [](const fs::path& f) {
             write_entry(f / "x.vtm", "old");
             write_entry(f / "x.vtm.new", "new");
             write_entry(f / "x.vtm.old", "older");
         },
         {},
         {{"x.vtm", "new"}}},
        {"a folder in the old copy's place keeps the target as it was",
         [](const fs::path& f) {
             write_entry(f / "x.vtm", "old");
             write_entry(f / "x.vtm.new", "new");
             // The old copy's name is blocked, so the target cannot be moved aside. The staged
             // file is expected to be gone as well, since the result lists no x.vtm.new.
             write_entry(f / "x.vtm.old", "/");
         },
         {"Unable to rename x.vtm."},
         {{"x.vtm", "old"}, {"x.vtm.old", "/"}}},
        {"without a staged file the previous one is put back",
         [](const fs::path& f) { write_entry(f / "x.vtm", "old"); },
         {"Unable to rename x.vtm."},
         {{"x.vtm", "old"}}},
        {"without either there is nothing to put back",
         [](const fs::path&) {},
         {"Unable to rename x.vtm."},
         {}},
    };
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A folder of its own for each case, because the listing at the end is compared whole and
        // would show files of the case before.
        aesk_testing::TempFolder here("mod_commit");
        c.setup(here.path());
        // The message already in the list shows that a commit appends. Clearing the list is the
        // job of confirm and cancel, which the next test checks.
        std::vector<std::string> messages = {"an earlier message stays"};
        vantorui::commit_mod_file(messages, here / "x.vtm");
        std::vector<std::string> expected_messages = {"an earlier message stays"};
        expected_messages.insert(expected_messages.end(), c.messages.begin(), c.messages.end());
        EXPECT_EQ(messages, expected_messages);
        std::vector<std::string> expected_entries;
        // A "/" entry stands for three names in the listing. For x.vtm.old these are the folder,
        // x.vtm.old/keep and x.vtm.old/keep/file.
        for (const auto& [name, content] : c.files_after) {
            expected_entries.push_back(name);
            if (content == "/") {
                expected_entries.push_back(name + "/keep");
                expected_entries.push_back(name + "/keep/file");
                EXPECT_EQ(read_bytes(here / name / "keep" / "file"), "kept");
            } else {
                EXPECT_EQ(read_bytes(here / name), content) << name;
            }
        }
        std::sort(expected_entries.begin(), expected_entries.end());
        EXPECT_EQ(entries_below(here.path()), expected_entries);
    }
}

// Two pending mods, the first with an extra target. The first's main file fails to commit, which
// must stop neither its own extra target nor the second mod. The same list is then cancelled
// twice.
TEST_F(ModCommit, ConfirmGoesOnAfterAFailureAndCancelRemovesOnlyStagedFiles) {
    const fs::path lib = folder / "x.so";
    const fs::path other = folder / "y.vtm";
    ModInstallation installation;
    PendingModInstall first;
    first.target_path = target;
    first.extra_targets = {lib};
    PendingModInstall second;
    second.target_path = other;
    installation.pending = {first, second};

    // No x.vtm.new is written and a folder with content takes the old copy's name, so the commit
    // of x.vtm must fail. The other two targets have staged files and no previous ones.
    write_bytes(target, "old");
    write_bytes(folder / "x.vtm.old" / "keep", "kept");
    write_bytes(folder / "x.so.new", "new library");
    write_bytes(folder / "y.vtm.new", "new y");
    // The stale text must be gone afterwards, so the list of a confirm holds the messages of that
    // request alone.
    std::vector<std::string> messages = {"stale"};
    vantorui::confirm_mod_installation(installation, messages);
    EXPECT_EQ(messages, std::vector<std::string>{"Unable to rename x.vtm."});
    EXPECT_EQ(read_bytes(target), "old");
    EXPECT_EQ(read_bytes(lib), "new library") << "the extra target of the failed one still commits";
    EXPECT_EQ(read_bytes(other), "new y");
    EXPECT_EQ(entries_below(folder.path()),
              (std::vector<std::string>{"x.so", "x.vtm", "x.vtm.old", "x.vtm.old/keep", "y.vtm"}));

    // The pending entries are used a second time, now with all three files staged. The expected
    // listing equals the one after the confirm: cancel takes away the .new files and leaves the
    // targets and the x.vtm.old folder.
    for (const char* name : {"x.vtm.new", "x.so.new", "y.vtm.new"}) write_bytes(folder / name, name);
    messages = {"stale"};
    vantorui::cancel_mod_installation(installation, messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(entries_below(folder.path()),
              (std::vector<std::string>{"x.so", "x.vtm", "x.vtm.old", "x.vtm.old/keep", "y.vtm"}));
    EXPECT_EQ(installation.pending.size(), 2u) << "the lists stay";
    messages = {"stale"};
    vantorui::cancel_mod_installation(installation, messages);
    EXPECT_TRUE(messages.empty()) << "nothing left to remove is no failure";
}

// Name equality picks the form, not the ids: "my mod" and "My Mod" share the id "a" and still give
// the long line. A version's suffix follows its numbers directly, so 2, 0, 0 and "-rc1" read
// 2.0.0-rc1, and negative numbers are printed as they are.
TEST(ModOverwriteLine, EqualNamesShowOneNameAndDifferentNamesBoth) {
    using vantor::Version;
    const struct {
        vantorui::ModOverwriteInfo info;
        const char* line;
    } cases[] = {
        {{"My Mod", "My Mod", "a", "a", Version{1, 0, 0, ""}, Version{1, 1, 0, ""}}, "My Mod (1.0.0 -> 1.1.0)"},
        {{"Old Name", "New Name", "a", "b", Version{1, 0, 0, ""}, Version{2, 0, 0, "-rc1"}},
         "Old Name (1.0.0) -> New Name (2.0.0-rc1)"},
        {{"?", "pack", "", "pack", Version{0, 0, 0, ""}, Version{-1, -1, -1, ""}}, "? (0.0.0) -> pack (-1.-1.-1)"},
        {{"my mod", "My Mod", "a", "a", Version{1, 0, 0, ""}, Version{1, 0, 0, ""}}, "my mod (1.0.0) -> My Mod (1.0.0)"},
    };
    for (const auto& c : cases) EXPECT_EQ(vantorui::mod_overwrite_line(c.info), c.line);
}

// The program's launcher and settings menu on the host, the shell's own UI
// services behind its pump, and a mod system scanning a temporary user
// folder.
class InstallFlow : public UiHost {
protected:
    void SetUp() override {
        // The shell's services first: they name their own asset folder,
        // which the host's test shell then replaces.
        tollan64::install_shell_services(tollan64::default_shell_services());
        UiHost::SetUp();
        // A skip or a failed ASSERT in the base class leaves only the base's SetUp, so this one
        // has to look for itself before it goes on.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Set only after SDL_Init succeeded. TearDown also runs after a skipped or failed SetUp,
        // and it then must not quit an SDL that was never started.
        sdl_ = true;
        vantorui::set_ui_menus(&vantorui::program_menus());
        // The user folder has to be set before the mod folders are prepared and their path is
        // read, otherwise `mods` would not lie in the temporary folder.
        vantor::set_user_config_folder(folder.path());
        vantor::announce_game_to_mods("aesk");
        vantor::prepare_mod_folders();
        mods = vantor::mods_folder_path();
        fs::create_directories(in);
        fs::create_directories(blobs);
        makeTarget(640, 360);
        init();
        frame();
        // Taken after the first frame, so rescans that belong to the menu's own start are not
        // counted as asked for by an install.
        rescans_at_start = rescans_begun();
        ASSERT_TRUE(vantorui::is_context_shown(vantorui::get_launcher_context_id()));
    }

    void TearDown() override {
        // Work still running could touch the UI and the temporary folder, so the installer must be
        // idle before the host is taken down.
        EXPECT_TRUE(aesk_testing::wait_until(vantorui::mod_installer_idle));
        UiHost::TearDown();
        vantor::forget_scanned_mods();
        if (sdl_) SDL_Quit();
    }

    // Archives and copies are queued and made together by `build`: each
    // start of Python costs more than the rest of a test.
    // A packed mod's archive, kept to compare with.
    fs::path packed_mod(const std::string& id, const std::string& name, const std::string& version) {
        // The second member differs with id, name and version, for instance "bB2.0.0" against
        // "bB1.0.0", so a comparison of contents tells two versions apart. The returned path has
        // no file until `build` has run.
        return archive({{"mod.json", manifest(id, name, version)}, {"code.bin", id + name + version}});
    }
    // Member contents are written at once, while the zip itself is only queued. Blobs and archives
    // share one counter, so names never repeat: a first packed mod takes blob0, blob1 and
    // archive2.zip.
    fs::path archive(const std::vector<std::pair<std::string, std::string>>& members) {
        std::vector<Member> list;
        for (const auto& [name, bytes] : members) {
            list.push_back({name, blobs / ("blob" + std::to_string(count_++))});
            write_bytes(list.back().source, bytes);
        }
        const fs::path path = blobs / ("archive" + std::to_string(count_++) + ".zip");
        batch_.zip(path, list);
        return path;
    }
    // A copy of `source` in the user's folder or the mods folder.
    fs::path copy(const fs::path& source, const fs::path& to) {
        // The returned path can be the source of a later copy before either exists, as long as the
        // batch works in queue order. The failed commit test copies its installed a.vtm on in this
        // way.
        batch_.copy(source, to);
        return to;
    }
    // Must run before any drop or scan that reads a queued file. A failed ASSERT here marks the
    // test as failed but returns only from this helper.
    void build() { ASSERT_TRUE(batch_.run()); }

    // One drop on the window as SDL reports it, taken by the shell's pump.
    void drop(const std::vector<fs::path>& paths) {
        auto push = [](Uint32 type, const fs::path* path) {
            SDL_Event event{};
            event.drop.type = type;
            // SDL leaves the file name of a drop event to the receiver, who frees it with
            // SDL_free. It must therefore come from SDL's allocator and not point into the path.
            // Begin and complete carry no name.
            event.drop.file = path != nullptr ? SDL_strdup(path->c_str()) : nullptr;
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        };
        push(SDL_DROPBEGIN, nullptr);
        for (const fs::path& path : paths) push(SDL_DROPFILE, &path);
        push(SDL_DROPCOMPLETE, nullptr);
        tollan64::pump_sdl_events_impl();
    }
    // The drop, its request run to its end or its question, then a frame.
    void drop_and_wait(const std::vector<fs::path>& paths) {
        // `drop` returns while the request may still be running. Idle also covers a request that
        // has stopped at its question, and the frame afterwards lets the UI take up the outcome.
        drop(paths);
        ASSERT_TRUE(aesk_testing::wait_until(vantorui::mod_installer_idle));
        frame();
    }

    // The mod menu's rescans so far: a frame first, in which the menu begins
    // any rescan asked of it.
    std::uint32_t rescans_begun() {
        frame();
        const vantorui::ModMenu* menu = vantorui::get_mod_menu();
        return menu != nullptr ? menu->rescans_begun : 0;
    }
    std::uint32_t rescans_asked() { return rescans_begun() - rescans_at_start; }

    std::string header() { return inner(vantorui::prompt_parts().header); }
    std::string content() { return inner(vantorui::prompt_parts().content); }
    int active_tab() {
        uiengine::TabSet* tabs = vantorui::get_config_tabset();
        // A number no test expects, so a missing tab set cannot pass for a selected tab.
        return tabs != nullptr ? tabs->active_tab() : -100;
    }
    bool settings_shown() { return vantorui::is_context_shown(vantorui::get_config_menu_context_id()); }
    // Files the mods folder has beside the mods the test put there.
    std::vector<std::string> leftovers() {
        std::vector<std::string> names;
        for (const std::string& name : entries_below(mods)) {
            // The suffix is tested on the whole relative path: a folder a.vtm.old is reported, the
            // file a.vtm.old/keep in it is not.
            if (name.ends_with(".new") || name.ends_with(".old")) names.push_back(name);
        }
        return names;
    }

    // Declared before `in`, `blobs` and `batch_`, whose initializers use it. Members are built in
    // this order and destroyed in reverse, so the folder outlives them.
    aesk_testing::TempFolder folder{"mod_installer"};
    fs::path in = folder / "in";
    fs::path blobs = folder / "blobs";
    fs::path mods;
    std::uint32_t rescans_at_start = 0;

private:
    bool sdl_ = false;
    int count_ = 0;
    ArchiveBatch batch_{folder / "archives.txt"};
};

TEST_F(InstallFlow, AfterTheGameStartedADropIsIgnored) {
    const fs::path mod = copy(packed_mod("a", "A", "1.0.0"), in / "a.vtm");
    build();
    // The drop itself is a valid new mod, so the started game is the only reason for it to have no
    // effect. The empty mods folder shows that not even a staged file was written.
    ASSERT_TRUE(vantor::begin_game("test"));
    drop_and_wait({mod});
    EXPECT_FALSE(vantorui::is_prompt_open());
    EXPECT_FALSE(settings_shown());
    EXPECT_TRUE(entries_below(mods).empty());
    EXPECT_EQ(rescans_asked(), 0u);
}

TEST_F(InstallFlow, ANewModInstallsAtOnceFromTheLauncherOnTheModsTab) {
    const fs::path source = packed_mod("a_mod", "A Mod", "1.2.0");
    // The same id under another file name asks nothing.
    copy(packed_mod("a_mod", "A Mod", "1.0.0"), mods / "older_a.vtm");
    const fs::path dropped = copy(source, in / "a.vtm");
    build();
    // Makes the installed older_a.vtm known to the mod system. Its id equals that of the dropped
    // mod, so a question decided by id would appear here.
    vantor::rescan_mod_folder();
    drop_and_wait({dropped});
    EXPECT_TRUE(settings_shown());
    EXPECT_FALSE(vantorui::is_context_shown(vantorui::get_launcher_context_id()));
    // The mods tab is number 4.
    EXPECT_EQ(active_tab(), 4);
    EXPECT_FALSE(vantorui::is_prompt_open()) << "the waiting prompt closed and no question came";
    EXPECT_TRUE(same_content(mods / "a.vtm", source));
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(rescans_asked(), 1u);
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(InstallFlow, EveryProblemOfTheRequestIsShownAndNothingOfItInstalled) {
    fs::create_directories(in / "folder");
    const fs::path good = copy(packed_mod("good", "Good", "1.0.0"), in / "good.vtm");
    const fs::path not_a_mod = copy(archive({{"readme.txt", "no manifest"}}), in / "x.vtm");
    build();
    // The valid mod comes first and three bad paths follow: a folder, a zip without a manifest and
    // a file that does not exist. One bad path is enough to drop the whole request, and the
    // messages keep the order of the drop.
    drop_and_wait({good, in / "folder", not_a_mod, in / "missing.vtm"});
    ASSERT_TRUE(vantorui::is_prompt_open());
    EXPECT_EQ(header(), "Error Installing Mods");
    EXPECT_EQ(content(), escaped({"folder is not a valid zip or mod.", not_a_mod.string() + " is not a mod.",
                                  "missing.vtm is not a valid zip or mod."}));
    // The error prompt's only answer is its cancel button, relabelled, which Enter then presses.
    EXPECT_EQ(inner(vantorui::prompt_parts().cancel_button), "OK");
    EXPECT_TRUE(entries_below(mods).empty()) << "the good mod's staged file went too";
    EXPECT_EQ(rescans_asked(), 0u) << "no rescan";
    press_enter();
    EXPECT_FALSE(vantorui::is_prompt_open());
    EXPECT_TRUE(settings_shown());
}

// Three installed files: a mod updated under its name, one whose file now
// holds another mod, and one no scan could open.
class Overwrite : public InstallFlow {
protected:
    // Ends with the three files dropped and the request stopped at its question, so each test
    // begins by checking that the prompt is open.
    void SetUp() override {
        InstallFlow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The old files are also kept outside the mods folder, so the installed ones can be
        // compared with them after a cancel or an overwrite.
        old_sources = {copy(packed_mod("mymod", "My Mod", "1.0.0"), blobs / "old_mymod.vtm"),
                       copy(packed_mod("oldmod", "Old Name", "1.0.0"), blobs / "old_other.vtm")};
        write_bytes(blobs / "old_broken.vtm", "not a zip");
        old_sources.push_back(blobs / "old_broken.vtm");
        new_sources = {packed_mod("mymod", "My Mod", "1.1.0"), packed_mod("newmod", "New Name", "2.0.0"),
                       packed_mod("fixed", "Fixed", "0.3.0")};
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The installed and the dropped file share a file name, which is what makes each of
            // them a replacement, whatever ids the two hold.
            copy(old_sources[i], mods / names[i]);
            dropped.push_back(copy(new_sources[i], in / names[i]));
        }
        // Queued with the others so that one run of the batch is enough. No installed file has
        // this name, so dropping it raises no question.
        fresh = packed_mod("fresh", "Fresh", "1.0.0");
        fresh_dropped = copy(fresh, in / "fresh.vtm");
        build();
        ::testing::internal::CaptureStdout();  // the broken file's line
        vantor::rescan_mod_folder();
        ::testing::internal::GetCapturedStdout();
        drop_and_wait(dropped);
    }

    // Index i means the same file in `names`, `old_sources`, `new_sources` and `dropped`; a new
    // entry has to be added to all of them in the same place.
    const std::vector<std::string> names = {"mymod.vtm", "other.vtm", "broken.vtm"};
    std::vector<fs::path> old_sources, new_sources, dropped;
    // For a second request.
    fs::path fresh, fresh_dropped;
};

TEST_F(Overwrite, TheQuestionNamesEveryReplacedModAndCancelLeavesThemAsTheyWere) {
    ASSERT_TRUE(vantorui::is_prompt_open());
    EXPECT_EQ(header(), "Overwrite Mods?");
    // Lines follow the drop order. The broken file gave the scan no name or version, so it appears
    // as "?" with 0.0.0.
    EXPECT_EQ(content(), escaped({"My Mod (1.0.0 -> 1.1.0)", "Old Name (1.0.0) -> New Name (2.0.0)",
                                  "? (0.0.0) -> Fixed (0.3.0)"}));
    EXPECT_EQ(inner(vantorui::prompt_parts().confirm_button), "Overwrite");
    EXPECT_EQ(inner(vantorui::prompt_parts().cancel_button), "Cancel");
    // This list is in name order, unlike the question's lines, because the listing is sorted.
    EXPECT_EQ(leftovers(), (std::vector<std::string>{"broken.vtm.new", "mymod.vtm.new", "other.vtm.new"}))
        << "staged while the question waits";
    press_enter();  // Cancel has the focus
    EXPECT_FALSE(vantorui::is_prompt_open());
    EXPECT_TRUE(leftovers().empty());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(same_content(mods / names[i], old_sources[i])) << names[i];
    EXPECT_EQ(rescans_asked(), 0u);
}

TEST_F(Overwrite, OverwriteReplacesThemAndTheRescanFindsTheNewVersions) {
    ASSERT_TRUE(vantorui::is_prompt_open());
    click(vantorui::prompt_parts().confirm_button);
    EXPECT_FALSE(vantorui::is_prompt_open()) << "no commit failed";
    EXPECT_TRUE(leftovers().empty());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(same_content(mods / names[i], new_sources[i])) << names[i];
    // One rescan for the whole request, not one for each of the three files.
    EXPECT_EQ(rescans_asked(), 1u);
    // The count only tells that the menu began a rescan. The test scans once more itself, so the
    // details below come from the files as they are now.
    vantor::rescan_mod_folder();
    const auto mymod = vantor::mod_details("mymod");
    ASSERT_TRUE(mymod.has_value());
    EXPECT_EQ(mymod->version.to_string(), "1.1.0");
    EXPECT_TRUE(vantor::mod_details("newmod").has_value());
    // Its file other.vtm now holds "newmod", so the old id has no file left.
    EXPECT_FALSE(vantor::mod_details("oldmod").has_value());
    EXPECT_TRUE(vantor::mod_details("fixed").has_value());
}

TEST_F(Overwrite, ASecondDropWhileTheQuestionWaitsCancelsTheFirst) {
    ASSERT_TRUE(vantorui::is_prompt_open());
    // The question is left unanswered. The new request has to discard the three staged files
    // before it installs its own, and the installed mods must keep their old content.
    drop_and_wait({fresh_dropped});
    EXPECT_FALSE(vantorui::is_prompt_open());
    EXPECT_TRUE(leftovers().empty()) << "the first request's staged files went";
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(same_content(mods / names[i], old_sources[i])) << names[i];
    EXPECT_TRUE(same_content(mods / "fresh.vtm", fresh));
    EXPECT_EQ(rescans_asked(), 1u) << "only the second committed";
}

// As root no permission stops a rename: a folder with content where the
// previous file would go does.
TEST_F(InstallFlow, AFailedCommitIsShownAndTheOtherFilesStillCommit) {
    const fs::path old_a = copy(packed_mod("a", "A", "1.0.0"), mods / "a.vtm");
    copy(packed_mod("b", "B", "1.0.0"), mods / "b.vtm");
    // Blocks the name that the previous a.vtm would be moved to. b.vtm has no such obstacle, so
    // one commit of the request fails and the other succeeds.
    write_bytes(mods / "a.vtm.old" / "keep", "kept");
    // The comparison needs a copy elsewhere: `old_a` is the installed path itself, and comparing
    // it with itself would always succeed.
    const fs::path old_a_copy = copy(old_a, blobs / "old_a.vtm");
    const fs::path new_b = packed_mod("b", "B", "2.0.0");
    const std::vector<fs::path> dropped = {copy(packed_mod("a", "A", "2.0.0"), in / "a.vtm"), copy(new_b, in / "b.vtm")};
    build();
    vantor::rescan_mod_folder();
    drop_and_wait(dropped);
    ASSERT_EQ(header(), "Overwrite Mods?");
    click(vantorui::prompt_parts().confirm_button);
    // The click runs the commits, and another frame lets the error prompt take the place of the
    // question.
    frame();
    ASSERT_TRUE(vantorui::is_prompt_open());
    EXPECT_EQ(header(), "Error Installing Mods");
    EXPECT_EQ(content(), "Unable to rename a.vtm.");
    EXPECT_TRUE(same_content(mods / "a.vtm", old_a_copy));
    EXPECT_TRUE(same_content(mods / "b.vtm", new_b));
    EXPECT_EQ(read_bytes(mods / "a.vtm.old" / "keep"), "kept");
    EXPECT_FALSE(fs::exists(mods / "a.vtm.new"));
    // A partly failed request still asks for its rescan, since b.vtm has changed.
    EXPECT_EQ(rescans_asked(), 1u);
}

// The main thread hands over and goes on: while a large archive is
// extracted, it keeps pumping events and frames keep being drawn, with the
// waiting prompt on them.
TEST_F(InstallFlow, ALargeArchiveInstallsWhileTheWindowKeepsAnswering) {
    const fs::path zip = in / "big.zip";
    // The size is what keeps the worker busy. If the extraction ended within a loop or two, the
    // counts below would fail although the install had worked.
    ASSERT_TRUE(big_mod_zip(zip, 200ull * 1000 * 1000, false));
    drop(std::vector<fs::path>{zip});
    int pumps = 0, frames = 0, frames_with_prompt = 0;
    // The loop does by hand what the main thread does while it waits: pump, then draw. A blocked
    // pump or frame would show as too few rounds before the installer is idle.
    while (!vantorui::mod_installer_idle()) {
        tollan64::pump_sdl_events_impl();
        ++pumps;
        frame();
        ++frames;
        if (vantorui::is_prompt_open() && header() == "Installing Mods") ++frames_with_prompt;
    }
    EXPECT_GE(pumps, 3);
    EXPECT_GE(frames_with_prompt, 2) << frames << " frames";
    // The member is streamed from the zip and compared with the installed file without a second
    // copy on disk. The pipe's exit code is that of `cmp`, so a failed `unzip` shows as differing
    // content.
    EXPECT_EQ(aesk_testing::shell_run("unzip -p " + quoted(zip) + " big.vtm | cmp -s - " + quoted(mods / "big.vtm"))
                  .exit_code,
              0);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(rescans_asked(), 1u);
}

}  // namespace
}  // namespace ui_host_test
