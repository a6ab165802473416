// Code mods linked against the translated game: one calls its string
// routines by address, one replaces strlen, which the translated strcmp
// calls directly. The same mod C built for the host, with the host C
// library's routines, is the reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "N64Vantor/live_translator.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/temp_folder.h"
#include "sdk/sdk_routines.h"
#include "sections/code_sections.h"
#include "vantor/mods/mod_context.h"
#include "halden/sections.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace host {
// These two must come before the mod sources below: the extern declarations in string_user.c then
// name these functions, and the host build of the mod calls them.
int game_strlen(const char* s) { return static_cast<int>(std::strlen(s)); }
int game_strcmp(const char* a, const char* b) {
    // The C library promises only the sign of strcmp's result. string_score adds the value into
    // its score, so it is cut to -1, 0 or 1 to match the game's answers.
    const int r = std::strcmp(a, b);
    return (r > 0) - (r < 0);
}
#include "mods/string_user.c"
#include "mods/capped_strlen.c"
}  // namespace host

namespace {

namespace fs = std::filesystem;
using vantor::mods::ModContext;

// Scratch memory for the strings passed to the game. The second string goes 0x100 bytes after the
// first, so the first must fit in 256 bytes with its terminator.
constexpr std::uint32_t kStrings = 0x80300000;

// Gives each test a freshly loaded main segment and its own mod folder. The first bytes of the
// host's strlen_vantor code are saved before a mod is loaded, and strlen_untouched compares
// against them later to tell whether a replacement is still in place.
class ModLinkTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        N64Vantor::live_translator_init();
        translated::register_game_code_sections();
        vantor::reset_section_tables();
        const translated::SectionInfo& main = translated::section_infos[translated::section_main];
        vantor::load_sections(main.rom, main.vram, main.size);
        // This has to run before load(), or the saved bytes could already be those of a
        // replacement.
        std::memcpy(original_strlen, reinterpret_cast<const void*>(&strlen_vantor), sizeof original_strlen);
        fs::create_directories(folder / "mods");
        mods.register_game("aesk");
        game.mod_game_id = "aesk";
    }

    // Copies the named mods into the folder, scans it, enables them and loads them. An empty
    // result means success; each error adds a line, so even an error without a parameter makes the
    // text non-empty.
    std::string load(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            fs::copy_file(fs::path(MOD_DIR) / ("translated_mod_" + name) / ("translated_mod_" + name + ".vtm"),
                          folder / "mods" / (name + ".vtm"));
        mods.scan_mod_folder(folder / "mods");
        for (const std::string& name : names) mods.enable_mod(name, true, false);
        std::uint32_t used = 0;
        std::string text;
        for (const auto& f : mods.load_mods(game, rdram, 0x81000000, used)) text += f.mod_id + ": " + f.error_param + "\n";
        return text;
    }

    std::int32_t game_strcmp(const std::string& a, const std::string& b) {
        write_cstring(kStrings, a);
        write_cstring(kStrings + 0x100, b);
        set_args({kStrings, kStrings + 0x100});
        call(func_80007E08);
        return static_cast<std::int32_t>(v0());
    }

    bool strlen_untouched() const {
        return std::memcmp(original_strlen, reinterpret_cast<const void*>(&strlen_vantor), sizeof original_strlen) == 0;
    }

    // Declared before mods, so it is destroyed after it and the mod files' folder outlasts the
    // context that opened them.
    aesk_testing::TempFolder folder{"mod_link"};
    ModContext mods{vantor::mods::ModContextSettings{.program_version = [] { return vantor::Version{1, 0, 0, ""}; }}};
    vantor::GameRegistration game;
    std::uint8_t original_strlen[16];
};

TEST_F(ModLinkTest, AModCallsTheGamesRoutinesByAddress) {
    ASSERT_EQ(load({"string_user"}), "");
    vantor::mods::GenericFunction f = static_cast<GeneratedFunction*>(nullptr);
    ASSERT_TRUE(mods.opened_mod(0).get_export_function("string_score", f));
    // Seven is the length of the word table in string_user.c, so every pair is tried, equal ones
    // included. For i = 2 and j = 1, "hello" against "a" scores 5 * 16 + (1 + 1) = 82.
    for (int i = 0; i < 7; ++i) {
        for (int j = 0; j < 7; ++j) {
            set_args({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
            ctx.r[31] = 0;
            call(vantor::mods::native_function(f));
            EXPECT_EQ(static_cast<std::int32_t>(v0()), host::string_score(i, j)) << i << " " << j;
        }
    }
}

TEST_F(ModLinkTest, TheTranslatedCallerOfAReplacedRoutineReachesTheMod) {
    // Taken before the mod is loaded, this shows that the later 0 comes from the replacement.
    ASSERT_EQ(game_strcmp("abc", "abd"), -1);
    ASSERT_EQ(load({"capped_strlen"}), "");
    // strcmp compares as far as the longer length, which now counts two bytes.
    EXPECT_EQ(game_strcmp("abc", "abd"), 0);
    // The difference lies in the second byte, which the capped length still covers, so the order
    // is found as before.
    EXPECT_EQ(game_strcmp("ax", "ab"), 1);
    write_cstring(kStrings, "hello");
    set_args({kStrings});
    // Looks strlen up by address, the other way to reach it besides strcmp's direct call; the mod
    // must answer here too, with 2 for "hello".
    call(vantor::get_function(0x8002BCA0));
    EXPECT_EQ(static_cast<std::int32_t>(v0()), host::capped_strlen("hello"));
    mods.unload_all_mods();
    EXPECT_TRUE(strlen_untouched());
    EXPECT_EQ(game_strcmp("abc", "abd"), -1);
}

TEST_F(ModLinkTest, AFailedLoadPutsTheReplacedRoutineBack) {
    // The two mods are requested together and the load must report an error. Neither may leave its
    // mark on strlen, even if one was applied before the error arose.
    EXPECT_NE(load({"capped_strlen", "capped_strlen_twin"}), "");
    EXPECT_TRUE(strlen_untouched());
    EXPECT_EQ(game_strcmp("abc", "abd"), -1);
}

}  // namespace
