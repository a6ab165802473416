// A mod on a test game, end to end: the stored image is a fixture holding the
// gcc-built hooked test game in its boot copy, the mods are enabled through
// the runtime's wrappers in a temporary user folder, and play_selected_game
// starts the game, whose entry calls the hooked function directly, through
// the lookup and through a pointer. What it returns equals the same C run
// under qemu-mips; the hooks add their effects around it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "halden/idle_after_quit.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "mods/hooked_game.h"
#include "mods/load_helpers.h"
#include "romfixture/romfixture.h"
#include "vantor/exports.h"
#include "vantor/heap.h"
#include "vantor/mod_access.h"
#include "vantor/mods/mod_context.h"
#include "vantor/mods/mod_exports.h"
#include "vantor/rom.h"
#include "vantor/runtime.h"
#include "vantor/saves.h"
#include "halden/sections.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "aesk_testing/vantor/stored_game.h"
#include "halden/translated.h"
#include "veskor/callbacks.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kEntry = 0x80000400;

// The argument and result pairs of the qemu run.
std::vector<std::pair<std::int32_t, std::int32_t>> qemu_pairs() {
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    const std::string command = std::string(QEMU_MIPS) + " " + HOOKED_GAME + "/qemu.elf";
    const std::string out = aesk_testing::checked_shell_output(command);
    auto big_endian = [](const char* c) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(c);
        return static_cast<std::int32_t>(std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]);
    };
    for (std::size_t at = 0; at + 8 <= out.size(); at += 8) pairs.emplace_back(big_endian(&out[at]), big_endian(&out[at + 4]));
    return pairs;
}

std::vector<std::int32_t> arguments;  // what the game's entry passes, in order
std::vector<std::int32_t> results;    // what it got back
std::vector<std::int32_t> hook_log;
std::vector<std::string> shown;

void hook_log_export(std::uint8_t*, RegisterContext* ctx) {
    hook_log.push_back(static_cast<std::int32_t>(ctx->r[mips::a0]));
}

}  // namespace

// The game's entry, as translated game code: the hooked leaf called directly,
// through the lookup and through a pointer.
[[gnu::noinline]] void func_80000400(std::uint8_t* rdram, RegisterContext* ctx) {
    GeneratedFunction* volatile pointer = func_80080000;
    ctx->r[mips::a0] = arguments.at(0);
    func_80080000(rdram, ctx);
    results.push_back(static_cast<std::int32_t>(ctx->r[mips::v0]));
    ctx->r[mips::a0] = arguments.at(1);
    mips::call_by_address(rdram, ctx, mips::addr(kHookedGameLoad));
    results.push_back(static_cast<std::int32_t>(ctx->r[mips::v0]));
    ctx->r[mips::a0] = arguments.at(2);
    pointer(rdram, ctx);
    results.push_back(static_cast<std::int32_t>(ctx->r[mips::v0]));
}

namespace {

class ModGameTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        veskor::ErrorHandlingCallbacks errors;
        errors.show_message = [](const char* text) { shown.emplace_back(text); };
        veskor::store_error_callbacks(errors);
        vantor::set_user_config_folder(folder.path());

        const hooked_game::Overlay a = hooked_game::read_overlay("a");
        ASSERT_EQ(a.functions.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            const auto [offset, size] = a.functions.at(hooked_game::function_names[i]);
            records.push_back({hooked_game::natives_a[i], offset, size});
        }
        sections[0] = {0x1000, kEntry, 0x10, &entry_record, 1, nullptr, 0, 0};
        sections[1] = {kHookedGameBootRom, kHookedGameLoad, 0x140, records.data(), records.size(), nullptr, 0, 1};
        vantor::set_code_sections({sections, 2, 2}, {nullptr, 0});

        romfixture::ImageBuilder image(romfixture::minimum_bootable_size, "aeskyra", 7);
        image.place(kHookedGameBootRom, a.bytes);
        vantor::GameRegistration game;
        game.internal_name = "aeskyra";
        game.game_id = "hooked.game";
        game.mod_game_id = "aesk";
        game.save_type = 5;
        game.entry_address = mips::addr(kEntry);
        game.entry_function = func_80000400;
        ASSERT_TRUE(vantor::testing::store_fixture_game(image, game));

        // What the runtime's start registers.
        vantor::add_heap_exports();
        vantor::mods::register_mod_config_exports();
        vantor::mods::register_hook_return_exports();
        vantor::add_runtime_export("hook_log", hook_log_export);
        vantor::prepare_mod_folders();
        const auto built = mod_fixtures::built_mods(CODE_MODS);
        for (const char* m : {"demo", "demo_helper"})
            fs::copy_file(built.at(m), vantor::mods_folder_path() / (std::string(m) + ".vtm"));
        vantor::rescan_mod_folder();
    }

    void TearDown() override {
        vantor::request_exit();
        vantor::end_save_writer();
        // The quit is over, as the runtime ends one: the next test chooses its game.
        vantor::unload_mods_of_ended_game();
        vantor::return_to_idle_after_quit();
        RdramTest::TearDown();
        // The section table is this fixture's own: once the fixture is gone,
        // the next test's reset would sort it in freed memory.
        vantor::set_code_sections({nullptr, 0, 0}, {nullptr, 0});
    }

    // The start of the game, to the end of its entry; what the entry got back.
    std::vector<std::int32_t> play() {
        results.clear();
        hook_log.clear();
        EXPECT_TRUE(vantor::begin_game("hooked.game"));
        EXPECT_TRUE(vantor::play_selected_game(rdram, &ctx));
        return results;
    }

    aesk_testing::TempFolder folder{"mod_game"};
    vantor::SectionFunctionRecord entry_record{func_80000400, 0, 8};
    std::vector<vantor::SectionFunctionRecord> records;
    vantor::CodeSectionRecord sections[2]{};
};

TEST_F(ModGameTest, HooksRunEachWayTheGameCallsAndUseTheModExports) {
    const auto pairs = qemu_pairs();
    ASSERT_EQ(pairs.size(), 3u) << "qemu-mips did not run the game's C";
    arguments.clear();
    std::vector<std::int32_t> expected;
    for (const auto& [argument, result] : pairs) {
        arguments.push_back(argument);
        expected.push_back(result);
    }

    // Unhooked, the game's own function computes what the C computes.
    for (std::size_t i = 0; i < 3; ++i) {
        set_args({static_cast<std::uint32_t>(arguments[i])});
        call(func_80080000);
        EXPECT_EQ(static_cast<std::int32_t>(v0()), expected[i]) << arguments[i];
    }

    vantor::set_mod_enabled("demo", true);
    vantor::set_mod_enabled("demo_helper", true);
    vantor::store_mod_option("demo", "bonus", 42.0);
    EXPECT_EQ(play(), expected) << (shown.empty() ? "" : shown.back());
    std::vector<std::int32_t> effects;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::int32_t result = expected[i];
        effects.insert(effects.end(), {0x1000 + arguments[i], 0x2000 + result, 42, result * 5 + 2});
    }
    EXPECT_EQ(hook_log, effects);
    EXPECT_EQ(vantor::current_save_path(), folder.path() / "saves" / "demo" / "extra.bin");
}

}  // namespace
