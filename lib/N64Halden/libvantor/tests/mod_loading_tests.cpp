// Code mods built from MIPS C by the mod packer, loaded into a test game of
// native functions: placement, code handles, native libraries, linking,
// replacement and hook order. Symbol files for the placement and bad-input
// rows are written by the packer's own writer from a Context.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "N64Vantor/live_translator.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/temp_folder.h"
#include "modpacker/modpacker.h"
#include "mods/load_helpers.h"
#include "mods/mod_fixtures.h"
#include "vantor/exports.h"
#include "vantor/mod_events.h"
#include "vantor/mod_hooks.h"
#include "vantor/mods/code_handle.h"
#include "vantor/mods/mod_context.h"
#include "halden/sections.h"
#include "aesk_testing/vantor/rdram_fixture.h"

// The mods' C built for the host: what the same source means, with the
// links (game, runtime, other mod) played by host functions.
namespace host {
int game_add(int a, int b) { return a + b; }
int game_scale(int x) { return x * 2; }
// Only declared here, since exporter.c calls it; the definition has to come after importer.c,
// whose imp_on_tick it passes the value to.
void tick_event(int value);
#include "mods/code/exporter.c"
int triple(int x) { return exp_triple(x); }
int host_value() { return 7; }
// Set by the linking test to the importer's index in the ModContext before it calls
// host::imp_index, so that the host's copy answers with the index the runtime hands to
// caller_index_export.
int caller_index_value = 0;
int caller_index() { return caller_index_value; }
int absent_fn(int) { return 0; }
#include "mods/code/importer.c"
void tick_event(int value) { imp_on_tick(value); }
#include "mods/code/replacer.c"
}  // namespace host

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using vantor::mods::CodeModLoadError;
using vantor::mods::ModContext;
using vantor::mods::ModLoadError;
using vantor::mods::ModLoadFailure;

constexpr std::uint32_t kSectionRom = 0x1000;
constexpr std::uint32_t kSectionVram = 0x80000400;
// Also the address one_section links its code at, so the first mod placed here runs where it was
// linked and a second one has to be moved.
constexpr std::uint32_t kModStart = 0x81000000;

// Registers are 64 bits wide and hold 32-bit values sign-extended, as on the MIPS: 0x80000000 is
// kept as 0xFFFFFFFF80000000.
std::int64_t sx(std::uint32_t v) { return static_cast<std::int32_t>(v); }
std::uint32_t a0(const RegisterContext* ctx) { return static_cast<std::uint32_t>(ctx->r[4]); }

// The test game. The replaced function must stay a whole function of its own:
// no inlining or cloning into its caller.
[[gnu::noipa]] void game_add(std::uint8_t*, RegisterContext* ctx) {
    // The addition is done on unsigned values, so an overflow wraps as the MIPS one does and is
    // not undefined in C++.
    ctx->r[2] = sx(a0(ctx) + static_cast<std::uint32_t>(ctx->r[5]));
}
[[gnu::noipa]] void game_scale(std::uint8_t*, RegisterContext* ctx) { ctx->r[2] = sx(a0(ctx) * 2); }
// Calls game_scale as a plain native call, without the lookup, so only a change to game_scale's
// own machine code can redirect it. Unpatched, 4 gives 4 * 2 + 1000 = 1008.
[[gnu::noipa]] void game_caller(std::uint8_t* rdram, RegisterContext* ctx) {
    game_scale(rdram, ctx);
    ctx->r[2] = sx(static_cast<std::uint32_t>(ctx->r[2]) + 1000);
}
// Shorter than the 12-byte jump a replacement writes.
[[gnu::noipa]] void game_tiny(std::uint8_t*, RegisterContext*) {}

// Each row holds the native function, its offset in the section and its size. With the section at
// 0x80000400, game_scale is found at 0x80000600 and game_tiny at 0x80000800, the addresses the
// tests and the expected error texts use.
vantor::SectionFunctionRecord game_functions[] = {
    {game_add, 0x100, 0x40}, {game_scale, 0x200, 0x40}, {game_caller, 0x300, 0x40}, {game_tiny, 0x400, 0x8}};
vantor::CodeSectionRecord game_section{kSectionRom, kSectionVram, 0x1000, game_functions, 4, nullptr, 0, 0};

// A global because the exports are plain function pointers and can carry no state of their own;
// SetUp empties it for each test.
std::vector<std::uint32_t> tag_log;
// Gives the same 7 as host::host_value, or the comparisons between the loaded mods and the host's
// copy would fail.
void host_value_export(std::uint8_t*, RegisterContext* ctx) { ctx->r[2] = 7; }
void caller_index_export(std::uint8_t*, RegisterContext* ctx, std::uint64_t mod_index) {
    ctx->r[2] = static_cast<std::int64_t>(mod_index);
}
void log_tag_export(std::uint8_t*, RegisterContext* ctx) { tag_log.push_back(a0(ctx)); }

// Ignores the bytes it is given and returns 64 zero bytes. What matters to the tests is that a
// source is registered at all: without one, hooks on game code are refused.
std::vector<std::uint8_t> some_rom(std::span<const std::uint8_t>) { return std::vector<std::uint8_t>(64, 0); }

using mod_fixtures::code_failure;
using mod_fixtures::failure_text;
using mod_fixtures::manifest;

// Each test gets its own folder, ModContext and registration, while the section table and runtime
// exports live outside the fixture and are set again in SetUp. Tests put mods in the folder with
// add_built or add_crafted, then load them, then call into them with call_with.
class ModLoadingTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        N64Vantor::live_translator_init();
        // The table has to be in place before it is reset and before load_sections maps the
        // section, which is what lets get_function find the game's functions by address.
        vantor::set_code_sections({&game_section, 1, 1}, {nullptr, 0});
        vantor::reset_section_tables();
        vantor::load_sections(kSectionRom, kSectionVram, 0x1000);
        vantor::add_runtime_export("host_value", host_value_export);
        vantor::add_runtime_export_with_mod("caller_index", caller_index_export);
        vantor::add_runtime_export("log_tag", log_tag_export);
        tag_log.clear();
        // The host's copy of the importer counts as the loaded mod does,
        // which starts at 0 in every test.
        host::imp_ticks = 0;
        host::imp_last = 0;
        // Taken before any mod of this test is loaded. The 16 bytes cover the whole 12-byte jump a
        // replacement writes, so scale_untouched sees any part of it that is left behind.
        std::memcpy(original_scale, reinterpret_cast<const void*>(&game_scale), sizeof original_scale);
        mods.set_mods_config_path(folder / "mods.json");
        mods.set_mod_config_directory(folder / "mod_config");
        mods.register_game("aesk");
        game.mod_game_id = "aesk";
        game.mod_image_source_enabled = 1;
        game.mod_image_source = reinterpret_cast<void*>(&some_rom);
        // copy_file does not create directories, so add_built needs this one to exist.
        fs::create_directories(folder / "mods");
    }

    // The optional file name changes how the loader sees the same mod: a name ending in
    // .offline.vtm makes it look for a library of that name beside it. An unknown mod name throws
    // from built.at.
    void add_built(const std::string& name, const std::string& file = {}) {
        fs::copy_file(built.at(name), folder / "mods" / (file.empty() ? name + ".vtm" : file));
    }

    // A folder mod from a Context, through the packer's symbol writer.
    void add_crafted(const std::string& id, const N64Vantor::Context& context, const std::vector<std::uint8_t>& binary,
                     const json& extra = json::object()) {
        std::vector<std::uint8_t> symbols;
        std::string error;
        // ROM addresses of the game's sections, here just the one that game_section describes.
        const std::uint32_t roms[] = {kSectionRom};
        // On failure this returns from add_crafted only: none of the mod's files are written, and
        // the test itself goes on.
        ASSERT_TRUE(modpacker::write_mod_symbols(context, roms, symbols, error)) << error;
        const fs::path dir = folder / "mods" / id;
        mod_fixtures::write_file(dir / "mod.json", manifest(id, extra).dump());
        mod_fixtures::write_file(dir / "mod_syms.bin", std::string(symbols.begin(), symbols.end()));
        mod_fixtures::write_file(dir / "mod_binary.bin", std::string(binary.begin(), binary.end()));
    }

    // Scans, reads the config, sets the enabled state and then loads. Each opened mod is switched
    // on or off explicitly, so a test can load different subsets of one folder in turn. The order
    // of the names in the list has no effect; an empty list disables every mod.
    std::vector<ModLoadFailure> load(const std::vector<std::string>& enabled, std::uint32_t start = kModStart) {
        mods.scan_mod_folder(folder / "mods");
        mods.load_mods_config();
        for (std::size_t i = 0; i < mods.opened_mod_count(); ++i) {
            const std::string& id = mods.opened_mod(i).manifest.mod_id;
            mods.enable_mod(id, std::find(enabled.begin(), enabled.end(), id) != enabled.end(), false);
        }
        return mods.load_mods(game, rdram, start, ram_used);
    }

    std::size_t index_of(const std::string& id) const {
        for (std::size_t i = 0; i < mods.opened_mod_count(); ++i)
            if (mods.opened_mod(i).manifest.mod_id == id) return i;
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // the caller goes on with index 0.
        ADD_FAILURE() << id << " is not opened";
        return 0;
    }

    GeneratedFunction* exported(const std::string& id, const std::string& name) {
        // Starts as a null native function, so that the variable holds a defined value if the
        // export is missing; the EXPECT records that but does not stop the test.
        vantor::mods::GenericFunction f = static_cast<GeneratedFunction*>(nullptr);
        EXPECT_TRUE(mods.opened_mod(index_of(id)).get_export_function(name, f)) << name;
        return vantor::mods::native_function(f);
    }

    // Sets the first argument only, clears the return address left from an earlier call, and
    // returns the low 32 bits of v0. Other registers stay as they were: the offline library test
    // puts a second argument in r[5] before it calls this.
    std::uint32_t call_with(GeneratedFunction* f, std::uint32_t arg) {
        set_args({arg});
        ctx.r[31] = 0;
        call(f);
        return v0();
    }

    bool scale_untouched() const {
        return std::memcmp(original_scale, reinterpret_cast<const void*>(&game_scale), sizeof original_scale) == 0;
    }

    // Declared ahead of the ModContext and so destroyed after it: the folder still exists while
    // the context that was given paths into it is torn down.
    aesk_testing::TempFolder folder{"mod_loading"};
    std::map<std::string, fs::path> built = mod_fixtures::built_mods(CODE_MODS);
    // A fixed program version keeps the outcome of loading independent of the version of the real
    // program.
    ModContext mods{vantor::mods::ModContextSettings{.program_version = [] { return vantor::Version{1, 0, 0, ""}; }}};
    vantor::GameRegistration game;
    // Filled in by load_mods. The start value is one no load here produces, so a test that expects
    // 0 also proves that it was written.
    std::uint32_t ram_used = 0xFFFFFFFFu;
    std::uint8_t original_scale[16];
};

// One code section of `size` bytes (a function that returns at its end) and
// `bss` zero bytes, linked at 0x81000000.
N64Vantor::Context one_section(std::uint32_t size, std::uint32_t bss, std::vector<std::uint8_t>& binary) {
    N64Vantor::Context c;
    N64Vantor::Section s;
    s.rom_addr = 0;
    s.ram_addr = kModStart;
    s.size = size;
    s.bss_size = bss;
    // Lets the loader choose the address; ram_addr is then only the address the code was linked
    // for.
    s.relocatable = true;
    c.sections.push_back(s);
    N64Vantor::Function f;
    f.vram = kModStart;
    f.rom = 0;
    f.words.assign(size / 4, 0);
    // The size must be a multiple of 4 and at least 8. For 100 bytes this is word 23, at byte
    // offset 92, where the placement test reads it back.
    f.words[size / 4 - 2] = 0x03E00008;  // jr ra, then its empty delay slot
    c.functions.push_back(f);
    binary.assign(size, 0);
    // The same jr ra in the big-endian bytes of the binary: 03 E0 00 08. The third byte is skipped
    // because assign has already made it zero.
    binary[size - 8] = 0x03;
    binary[size - 7] = 0xE0;
    binary[size - 5] = 0x08;
    for (auto& w : c.functions[0].words) w = __builtin_bswap32(w);  // the file's byte order
    return c;
}

// The same C source runs twice, as MIPS code loaded into the game and as the host's copy, and the
// results are compared. Both sides keep state between calls, so each call that changes it must be
// made on both, in the same order.
TEST_F(ModLoadingTest, ModsLinkAgainstEachOtherTheRuntimeAndTheGame) {
    add_built("exporter");
    add_built("importer");
    const auto failures = load({"exporter", "importer"});
    ASSERT_EQ(failure_text(failures), "");
    EXPECT_GT(ram_used, 0u);
    host::caller_index_value = static_cast<int>(index_of("importer"));
    // Negative arguments travel as their 32-bit pattern, -3 as 0xFFFFFFFD, and the host's result
    // is cast to unsigned to be compared with v0.
    for (int x : {0, 5, -3, 1000}) {
        EXPECT_EQ(call_with(exported("importer", "imp_compute"), x), static_cast<std::uint32_t>(host::imp_compute(x)));
    }
    EXPECT_EQ(call_with(exported("importer", "imp_index"), 0), static_cast<std::uint32_t>(host::imp_index()));
    // The exporter's event reaches the importer's callback; the callback on
    // the absent dependency's event was dropped.
    EXPECT_EQ(call_with(exported("exporter", "exp_fire"), 9), static_cast<std::uint32_t>(host::exp_fire(9)));
    // A second event with another value, so that the counter read next depends on both having
    // arrived.
    EXPECT_EQ(call_with(exported("exporter", "exp_fire"), 4), static_cast<std::uint32_t>(host::exp_fire(4)));
    EXPECT_EQ(call_with(exported("importer", "imp_counter"), 0), static_cast<std::uint32_t>(host::imp_counter()));
    // The two mods together add one event to those of the runtime.
    EXPECT_EQ(mods.event_count(), vantor::runtime_event_count() + 1);
    // The mods' functions are in the lookup at their load addresses.
    const auto& exporter = mods.opened_mod(index_of("exporter"));
    // exported_funcs holds an index into the functions, whose vram is the link address. The load
    // address is that minus the section's link address plus the section's load address: a function
    // linked 0x10 into a section loaded at 0x81000480 is looked up at 0x81000490.
    const auto& fn = exporter.translation_context.functions[exporter.exported_funcs.at("triple")];
    EXPECT_EQ(vantor::get_function(fn.vram - exporter.translation_context.sections[fn.section_index].ram_addr +
                                   exporter.section_load_addresses[fn.section_index]),
              exported("exporter", "triple"));

    // A second load after one that replaced nothing starts from a clean
    // slate: each callback is registered once, not twice.
    ASSERT_EQ(failure_text(mods.load_mods(game, rdram, kModStart, ram_used)), "");
    host::imp_ticks = host::imp_last = 0;  // placed afresh
    // One event on each side: a callback kept from the first load would run a second time for it,
    // and the importer's counter would no longer match the host's.
    EXPECT_EQ(call_with(exported("exporter", "exp_fire"), 2), static_cast<std::uint32_t>(host::exp_fire(2)));
    EXPECT_EQ(call_with(exported("importer", "imp_counter"), 0), static_cast<std::uint32_t>(host::imp_counter()));
}

// An optional import that is not met does not stop the mod from loading; only calling it is fatal.
TEST_F(ModLoadingTest, CallingAnUnmetOptionalImportEndsTheProgram) {
    add_built("exporter");
    add_built("importer");
    ASSERT_EQ(failure_text(load({"exporter", "importer"})), "");
    GeneratedFunction* call_absent = exported("importer", "imp_call_absent");
    // EXPECT_EXIT runs the call in a child process, so the exit does not take the test program
    // with it. The message is matched as a regular expression against stderr, hence the escaped
    // full stop.
    EXPECT_EXIT(call_with(call_absent, 1), ::testing::ExitedWithCode(1),
                "Fatal error in mod \"Mod importer\": Called function \"absent_fn\" in unmet optional dependency "
                "\"absent\"\\.");
}

TEST_F(ModLoadingTest, AReplacementRedirectsDirectCallersAndRunsHooksInModOrder) {
    for (const char* m : {"replacer", "hooker_a", "hooker_b", "hooker_c"}) add_built(m);
    // The steps of load() are written out because the mod order has to be set after the scan and
    // config and before load_mods.
    mods.scan_mod_folder(folder / "mods");
    mods.load_mods_config();
    // Link order is scan order (a, b, c); the user's order is b, c, a.
    mods.set_mod_index("aesk", "hooker_b", 0);
    mods.set_mod_index("aesk", "hooker_c", 1);
    mods.set_mod_index("aesk", "hooker_a", 2);
    for (const char* id : {"replacer", "hooker_a", "hooker_b", "hooker_c"}) mods.enable_mod(id, true, false);
    ASSERT_EQ(failure_text(mods.load_mods(game, rdram, kModStart, ram_used)), "");

    // The game's own caller reaches the mod's function, hooks around it; each
    // entry hook clobbers a0 with its call, the next still sees 4.
    EXPECT_EQ(call_with(game_caller, 4), static_cast<std::uint32_t>(host::rep_scale(4) + 1000));
    // Entry hooks run in the user's order b, c, a and log their tag with the argument 4 in the low
    // digit: 0x2004, 0x3004, 0x1004. Return hooks run in the reverse order a, c, b: 0x1800,
    // 0x3800, 0x2800.
    EXPECT_EQ(tag_log, (std::vector<std::uint32_t>{0x2004, 0x3004, 0x1004, 0x1800, 0x3800, 0x2800}));
    // The lookup keeps the game's function, which leads to the mod as well.
    EXPECT_EQ(vantor::get_function(kSectionVram + 0x200), game_scale);
    // Emptied so that the count below is for this one call: three entry hooks and three return
    // hooks.
    tag_log.clear();
    EXPECT_EQ(call_with(vantor::get_function(kSectionVram + 0x200), 3), static_cast<std::uint32_t>(host::rep_scale(3)));
    EXPECT_EQ(tag_log.size(), 6u);

    ::testing::internal::CaptureStdout();
    // With a replacement in force, a second load is turned away with a message and no failure,
    // unlike the load that replaced nothing in the linking test, which may be repeated.
    EXPECT_TRUE(mods.load_mods(game, rdram, kModStart, ram_used).empty());
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Mods already loaded!\n"), std::string::npos);

    // Unloading has to put the overwritten machine code back, which both the bytes and the result
    // of the direct caller show.
    mods.unload_all_mods();
    EXPECT_TRUE(scale_untouched());
    EXPECT_EQ(call_with(game_caller, 4), 1008u);
}

TEST_F(ModLoadingTest, TwoReplacementsOfOneFunctionConflictAndNothingStaysPatched) {
    add_built("replacer");
    add_built("replacer_twin");
    // The second replacer is the one that fails, and the error names the mod that already holds
    // the function. The first mod's patch must not survive either, although nothing is wrong with
    // that mod on its own.
    EXPECT_EQ(failure_text(load({"replacer", "replacer_twin"})),
              code_failure("replacer_twin", CodeModLoadError::ModConflict, "replacer"));
    EXPECT_TRUE(scale_untouched());
    EXPECT_TRUE(mods.patched_functions().empty());
    EXPECT_EQ(call_with(game_caller, 4), 1008u);
}

TEST_F(ModLoadingTest, SectionsArePlacedAlignedWithAGapBehindEach) {
    std::vector<std::uint8_t> binary;
    N64Vantor::Context first = one_section(100, 20, binary);
    add_crafted("first", first, binary);
    // one_section assigns the vector anew, so both mods hold the same bytes linked at the same
    // address and only one of them can stay there.
    N64Vantor::Context second = one_section(100, 20, binary);
    add_crafted("second", second, binary);
    ASSERT_EQ(failure_text(load({"first", "second"})), "");
    // Each section has 100 bytes of code and 20 of bss, and with alignment and gap it takes 1152
    // bytes, or 0x480. So the second begins at 0x81000480.
    EXPECT_EQ(ram_used, 2 * 1152u);
    EXPECT_EQ(mods.opened_mod(index_of("first")).section_load_addresses, (std::vector<std::uint32_t>{0x81000000}));
    EXPECT_EQ(mods.opened_mod(index_of("second")).section_load_addresses, (std::vector<std::uint32_t>{0x81000480}));
    EXPECT_EQ(read_u32(0x81000000 + 92), 0x03E00008u);
}

// The mod is in the folder and gets opened, but the empty list leaves it disabled: it takes no
// memory and adds no event slot.
TEST_F(ModLoadingTest, NoEnabledModUsesNoMemory) {
    std::vector<std::uint8_t> binary;
    add_crafted("idle", one_section(100, 20, binary), binary);
    ASSERT_EQ(failure_text(load({})), "");
    EXPECT_EQ(ram_used, 0u);
    EXPECT_EQ(vantor::event_slot_count(), vantor::runtime_event_count());
}

TEST_F(ModLoadingTest, AFixedAddressSectionIsRelocatedInPlaceAndNotCopied) {
    std::vector<std::uint8_t> binary;
    N64Vantor::Context c = one_section(16, 0, binary);
    c.sections[0].ram_addr = 0x80A00000;  // linked elsewhere: every word pointing at it moves
    c.functions[0].vram = 0x80A00000;
    // This section names an address in game memory that is not the loader's to choose. Its bytes
    // follow the 16 bytes of code in the binary.
    N64Vantor::Section fixed;
    fixed.rom_addr = 16;
    fixed.ram_addr = 0x80600000;
    fixed.size = 8;
    fixed.fixed_address = true;
    fixed.globally_loaded = true;
    N64Vantor::Reloc word;
    // The word at the start of the fixed section points 4 bytes into section 0, so it has to
    // follow that section from 0x80A00000 to 0x81000000.
    word.address = 0x80600000;
    word.target_section = 0;
    word.target_section_offset = 4;
    word.type = 2;
    fixed.relocs.push_back(word);
    c.sections.push_back(fixed);
    // The file's bytes for the fixed section. The 0xAA bytes would show up at 0x80600004 if the
    // loader copied them.
    binary.insert(binary.end(), {0x80, 0xA0, 0x00, 0x04, 0xAA, 0xAA, 0xAA, 0xAA});
    add_crafted("fixed", c, binary);
    // Plays the part of memory already filled by the game, so it must be written before the load.
    // Relocation adds the section's shift of 0x600000 to it: 0x80A00004 becomes 0x81000004.
    write_u32(0x80600000, 0x80A00004);
    ASSERT_EQ(failure_text(load({"fixed"})), "");
    EXPECT_EQ(read_u32(0x80600000), 0x81000004u);
    EXPECT_EQ(read_u32(0x80600004), 0u) << "nothing of a fixed section is copied";
    EXPECT_EQ(mods.opened_mod(index_of("fixed")).section_load_addresses,
              (std::vector<std::uint32_t>{0x81000000, 0x80600000}));
}

// Symbol files whose ranges point outside what the mod owns: each fails its
// mod with a clear error and writes nothing.
TEST_F(ModLoadingTest, RangesOutsideTheModFailTheModAndWriteNothing) {
    // craft spoils one thing in an otherwise good 32-byte mod, and start is where the loader
    // begins to place sections.
    struct Row {
        const char* id;
        void (*craft)(N64Vantor::Context&);
        std::uint32_t start;
    };
    // In order: a function wholly outside its section; one that starts inside at 8 but ends at 40,
    // past the 32 bytes; fixed sections that begin 16 bytes below 0x80000000 or end 16 bytes past
    // 0xA0000000. In the last row the 32 bytes fit in the 512 left below 0xA0000000, but not with
    // the gap behind them.
    const Row rows[] = {
        {"function_outside", [](N64Vantor::Context& c) { c.functions[0].vram = 0x81000100; }, kModStart},
        {"function_past_end", [](N64Vantor::Context& c) { c.functions[0].vram = kModStart + 8; }, kModStart},
        {"fixed_below_rdram",
         [](N64Vantor::Context& c) {
             c.sections[0].fixed_address = c.sections[0].globally_loaded = true;
             c.sections[0].ram_addr = 0x7FFFFFF0;
             c.functions[0].vram = 0x7FFFFFF0;
         },
         kModStart},
        {"fixed_past_rdram",
         [](N64Vantor::Context& c) {
             c.sections[0].fixed_address = c.sections[0].globally_loaded = true;
             c.sections[0].ram_addr = 0x9FFFFFF0;
             c.functions[0].vram = 0x9FFFFFF0;
         },
         kModStart},
        {"placed_past_rdram", [](N64Vantor::Context&) {}, 0x9FFFFE00},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        std::vector<std::uint8_t> binary;
        N64Vantor::Context c = one_section(32, 0, binary);
        binary.resize(512);  // the file holds the bytes: only the section's own range is wrong
        row.craft(c);
        // Each row starts with an empty folder, so the failure list can only be about its own mod.
        fs::remove_all(folder / "mods");
        add_crafted(row.id, c, binary);
        EXPECT_EQ(failure_text(load({row.id}, row.start)), code_failure(row.id, CodeModLoadError::FailedToParseSyms));
        EXPECT_EQ(read_u32(0x9FFFFFF0), 0u);
        EXPECT_EQ(read_u32(kModStart + 28), 0u);
    }
}

// Bytes of a good mod's files changed at random: every load either succeeds
// or names the mod's failure; nothing faults (run under the sanitizers).
TEST_F(ModLoadingTest, CorruptedModFilesFailCleanly) {
    std::vector<std::uint8_t> binary;
    N64Vantor::Context c = one_section(64, 16, binary);
    N64Vantor::Section data;
    data.rom_addr = 64;
    data.ram_addr = kModStart + 0x100;
    data.size = 16;
    data.relocatable = true;
    for (std::uint32_t at : {0u, 4u, 8u}) {
        N64Vantor::Reloc word;
        word.address = data.ram_addr + at;
        // The first two words point into the code section and the third into the data section
        // itself, so that corruption can hit relocations of both kinds.
        word.target_section = at == 8 ? 1 : 0;
        word.target_section_offset = at;
        word.type = 2;
        data.relocs.push_back(word);
    }
    c.sections.push_back(data);
    // 64 bytes of code followed by the 16 data bytes, which get a value that is not zero.
    binary.resize(80, 0x11);
    std::vector<std::uint8_t> symbols;
    std::string error;
    const std::uint32_t roms[] = {kSectionRom};
    ASSERT_TRUE(modpacker::write_mod_symbols(c, roms, symbols, error)) << error;
    // A fixed seed makes the 200 rounds the same on each run, so a failing round can be repeated.
    std::uint32_t seed = 12345;
    // The unsigned multiplication wraps at 32 bits by design. The low bits of such a generator
    // repeat after short periods, which is why its users below shift them away.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> s = symbols, b = binary;
        // One to four changes a round, about a quarter of them in the binary and the rest in the
        // symbols. A byte may be hit twice or given the value it had, so a round can leave the mod
        // good.
        for (int k = 0; k < 1 + round % 4; ++k) {
            std::vector<std::uint8_t>& target = (next() >> 16) % 4 == 0 ? b : s;
            target[(next() >> 8) % target.size()] = static_cast<std::uint8_t>(next() >> 24);
        }
        const fs::path dir = folder / "mods" / "corrupt";
        fs::remove_all(folder / "mods");
        mod_fixtures::write_file(dir / "mod.json", manifest("corrupt").dump());
        mod_fixtures::write_file(dir / "mod_syms.bin", std::string(s.begin(), s.end()));
        mod_fixtures::write_file(dir / "mod_binary.bin", std::string(b.begin(), b.end()));
        ::testing::internal::CaptureStdout();
        const auto failures = load({"corrupt"});
        ::testing::internal::GetCapturedStdout();
        // An empty list is a load that succeeded, which is as acceptable here as a failure.
        for (const ModLoadFailure& f : failures) {
            EXPECT_EQ(f.mod_id, "corrupt");
            EXPECT_EQ(f.error, ModLoadError::FailedToLoadCode);
        }
        // Drops what this round loaded, so that the next one starts without it.
        mods.unload_all_mods();
    }
}

TEST_F(ModLoadingTest, CodeFailuresOfOnePhaseAreAllListed) {
    // Without image bytes game code cannot be hooked; an offline mod needs its
    // library; a replacement needs a function at its target.
    game.mod_image_source = nullptr;
    add_built("hooker_a");
    add_built("exporter", "lonely.offline.vtm");
    std::vector<std::uint8_t> binary;
    N64Vantor::Context missing = one_section(16, 0, binary);
    // Lies inside the game's section, which runs from 0x80000400 to 0x80001400, but no function
    // starts there. The other two targets are an address below the section and a function too
    // short to patch.
    missing.replacements.push_back({0, kSectionRom, 0x80001234, 0});
    add_crafted("missing_target", missing, binary);
    N64Vantor::Context low = one_section(16, 0, binary);
    low.replacements.push_back({0, kSectionRom, 0x1234, 0});
    add_crafted("low_target", low, binary);
    N64Vantor::Context tiny = one_section(16, 0, binary);
    tiny.replacements.push_back({0, kSectionRom, kSectionVram + 0x400, 0});
    add_crafted("tiny_target", tiny, binary);

    // The exporter lacks its offline library as well, but only the hook failure is listed: loading
    // stops after the first phase that fails. The library error appears in the next load, once
    // hooks are possible again.
    EXPECT_EQ(failure_text(load({"hooker_a", "exporter"})), code_failure("hooker_a", CodeModLoadError::HooksUnavailable));
    game.mod_image_source = reinterpret_cast<void*>(&some_rom);
    EXPECT_EQ(failure_text(load({"exporter"})),
              code_failure("exporter", CodeModLoadError::FailedToLoadOfflineLibrary,
                           (folder / "mods" / "lonely.offline.so").string()));
    std::uint8_t tiny_bytes[8];
    std::memcpy(tiny_bytes, reinterpret_cast<const void*>(&game_tiny), sizeof tiny_bytes);
    // All three fail in the same phase, so each is listed.
    EXPECT_EQ(failure_text(load({"missing_target", "low_target", "tiny_target"})),
              code_failure("low_target", CodeModLoadError::InvalidFunctionReplacement,
                           "section: 0x1000 func: 0x00001234") +
                  code_failure("missing_target", CodeModLoadError::InvalidFunctionReplacement,
                               "section: 0x1000 func: 0x80001234") +
                  code_failure("tiny_target", CodeModLoadError::InvalidFunctionReplacement,
                               "section: 0x1000 func: 0x80000800"));
    EXPECT_EQ(std::memcmp(tiny_bytes, reinterpret_cast<const void*>(&game_tiny), sizeof tiny_bytes), 0);
}

TEST_F(ModLoadingTest, AModWithoutCodeLoadsNoNativeLibraries) {
    // Names a library that does not exist, so the load could not succeed if libraries were opened
    // for a mod that has no code.
    mod_fixtures::write_file(folder / "mods" / "plain" / "mod.json",
                             manifest("plain", {{"native_libraries", {{"not_there", {"f"}}}}}).dump());
    ASSERT_EQ(failure_text(load({"plain"})), "");
    EXPECT_TRUE(mods.opened_mod(index_of("plain")).loaded_native_libraries.empty());
}

TEST_F(ModLoadingTest, NativeLibrariesAreCheckedForVersionNameAndExports) {
    for (const char* lib : {"extras_v1", "extras_v2", "extras_vm2", "extras_none"})
        fs::copy_file(fs::path(NATIVE_LIBRARIES) / (std::string(lib) + ".so"), folder / "mods" / (std::string(lib) + ".so"));
    // The same library under a second file name. It has to be a copy, since dlopen gives back the
    // module already open when it meets the same file again.
    fs::copy_file(fs::path(NATIVE_LIBRARIES) / "extras_v1.so", folder / "mods" / "extras_b.so");
    fs::create_directories(folder / "outside");
    // A good library outside the mods folder: the two rows that lead to it are refused for their
    // path, not because the file is absent.
    fs::copy_file(fs::path(NATIVE_LIBRARIES) / "extras_v1.so", folder / "outside.so");
    mod_fixtures::write_file(folder / "mods" / "host" / "mod.json",
                             manifest("host", {{"native_libraries", {{"extras_b", {"native_double"}},
                                                                     {"extras_v1", {"native_double"}}}}})
                                 .dump());
    mods.scan_mod_folder(folder / "mods");
    // The mod is only scanned, not loaded; the test calls load_native_libraries itself with
    // entries the manifest does not have.
    vantor::mods::ModHandle& mod = mods.opened_mod(index_of("host"));

    struct Row {
        std::string name;
        std::vector<std::string> exports;
        CodeModLoadError error;
        std::string param;
    };
    // The parameter names what was at fault: the file, the file with its version, or library and
    // export. Versions are reported as unsigned numbers: 4294967294 is 2^32 - 2.
    const Row rows[] = {
        {"extras_v1", {"native_double", "native_negate"}, CodeModLoadError::Good, ""},
        {"extras_none", {}, CodeModLoadError::NoSpecifiedApiVersion, "extras_none.so"},
        {"extras_v2", {}, CodeModLoadError::UnsupportedApiVersion, "extras_v2.so:2"},
        {"extras_vm2", {}, CodeModLoadError::UnsupportedApiVersion, "extras_vm2.so:4294967294"},
        {"extras_v1", {"foo"}, CodeModLoadError::FailedToFindNativeExport, "extras_v1:foo"},
        {"not_there", {}, CodeModLoadError::FailedToLoadNativeLibrary, "not_there.so"},
        {"../outside", {}, CodeModLoadError::FailedToLoadNativeLibrary, "../outside.so"},
        {(folder / "outside").string(), {}, CodeModLoadError::FailedToLoadNativeLibrary,
         (folder / "outside").string() + ".so"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string param;
        EXPECT_EQ(mods.load_native_libraries(mod, {row.name, row.exports}, param), row.error);
        EXPECT_EQ(param, row.param);
    }
    // Still there from the first row: the failures after it did not remove the exports of a
    // library that was loaded.
    GeneratedFunction* twice = mod.native_library_exports.at("native_double");
    EXPECT_EQ(call_with(twice, 21), 42u);

    // The manifest's two libraries: the second may not bring a name again.
    std::string param;
    EXPECT_EQ(mods.load_native_libraries(mod, mod.manifest.native_libraries[0], param), CodeModLoadError::Good);
    EXPECT_EQ(mods.load_native_libraries(mod, mod.manifest.native_libraries[1], param), CodeModLoadError::DuplicateExport);
    // Here the parameter is the bare export name, without the library in front as for an export
    // that is not found.
    EXPECT_EQ(param, "native_double");
}

// Imports from the mod itself: its exported functions first, then the
// exports of its native libraries.
TEST_F(ModLoadingTest, ImportsFromItselfFindOwnExportsThenNativeOnes) {
    // Each row is one function of 16 bytes. The callers do not save ra, which on the console would
    // make them return to themselves for ever; translated, the call and the return are native
    // ones.
    const std::uint32_t words[] = {
        0x0C000000, 0, 0x03E00008, 0,           // calls import 0 (own_fn)
        0x2402004D, 0x03E00008, 0, 0,           // own_fn: v0 = 77
        0x0C000000, 0, 0x03E00008, 0,           // calls import 1 (native_double)
    };
    N64Vantor::Context c;
    N64Vantor::Section s;
    s.ram_addr = kModStart;
    s.size = sizeof words;
    s.relocatable = true;
    std::vector<std::uint8_t> binary;
    // The binary takes the words high byte first, as the console stores them.
    for (std::uint32_t w : words)
        for (int b = 3; b >= 0; --b) binary.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
    for (std::uint32_t f = 0; f < 3; ++f) {
        N64Vantor::Function fn;
        fn.vram = kModStart + 16 * f;
        fn.rom = 16 * f;
        for (std::uint32_t k = 0; k < 4; ++k) fn.words.push_back(__builtin_bswap32(words[4 * f + k]));
        c.functions.push_back(fn);
    }
    c.functions[1].name = "own_fn";
    c.exported_functions.push_back(1);
    for (std::uint32_t import : {0u, 1u}) {
        N64Vantor::Reloc call;
        // Import 0 is called by the first function at offset 0 and import 1 by the third at offset
        // 32; in both the call is the first word.
        call.address = kModStart + 32 * import;
        call.type = 4;
        call.target_section = N64Vantor::SectionImport;
        call.symbol_index = import;
        call.reference_symbol = true;
        s.relocs.push_back(call);
    }
    // push_back copies the section, so its relocations have to be complete by now.
    c.sections.push_back(s);
    c.add_dependency(".");
    // The order of these two calls gives the import indices that symbol_index refers to; the 0 is
    // the dependency added just above, the mod itself.
    c.add_import_symbol("own_fn", 0);
    c.add_import_symbol("native_double", 0);
    add_crafted("self_user", c, binary, {{"native_libraries", {{"extras_v1", {"native_double", "native_negate"}}}}});
    fs::copy_file(fs::path(NATIVE_LIBRARIES) / "extras_v1.so", folder / "mods" / "extras_v1.so");
    ASSERT_EQ(failure_text(load({"self_user"})), "");
    const auto& mod = mods.opened_mod(index_of("self_user"));
    EXPECT_EQ(call_with(vantor::get_function(mod.section_load_addresses[0]), 0), 77u);
    // The caller leaves a0 alone, so the 21 reaches native_double and comes back as 42.
    EXPECT_EQ(call_with(vantor::get_function(mod.section_load_addresses[0] + 32), 21), 42u);
}

// An offline library for a mod of three unnamed functions.
struct OfflineRow {
    const char* library;
    // Whether the handle should accept the library; one missing export is enough for a no.
    bool good;
};

// The context asks for three functions, one call into the game and one import. The handle checks
// the library against it when constructed, and its imports and addresses are filled in afterwards.
TEST_F(ModLoadingTest, OfflineLibrariesBindEveryRequiredExport) {
    N64Vantor::Context context;
    context.sections.resize(1);
    context.functions.resize(3);
    N64Vantor::Reloc call;
    call.type = 4;
    call.reference_symbol = true;
    call.target_section = 0;
    call.target_section_offset = 0x100;  // game_add
    context.sections[0].relocs.push_back(call);
    N64Vantor::Reloc import_call = call;
    import_call.target_section = N64Vantor::SectionImport;
    context.sections[0].relocs.push_back(import_call);
    const auto inputs = vantor::mods::runtime_code_handle_inputs(77);
    for (const OfflineRow& row : {OfflineRow{"offline_full", true}, OfflineRow{"offline_no_func1", false},
                                  OfflineRow{"offline_no_sections", false}}) {
        SCOPED_TRACE(row.library);
        const fs::path path = fs::path(NATIVE_LIBRARIES) / (std::string(row.library) + ".so");
        vantor::mods::DynamicLibraryCodeHandle handle(path, context, inputs);
        EXPECT_EQ(handle.good(), row.good);
        // Holds for the refused libraries too: the version can be read even when other exports are
        // missing.
        EXPECT_EQ(handle.get_api_version(), 1u);
        // The same module, opened again, shows what the handle wrote.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        // RTLD_NOLOAD never loads anything, so a result other than null shows that the library is
        // still open. It does add a reference, which the dlclose below gives back.
        ASSERT_NE(module, nullptr);
        const auto* base = static_cast<const std::uint32_t*>(dlsym(module, "base_event_index"));
        // A refused library keeps its own 0xDEADBEEF: the handle writes nothing into it until all
        // it needs has been found.
        EXPECT_EQ(*base, row.good ? 77u : 0xDEADBEEFu);
        if (row.good) {
            EXPECT_EQ(handle.get_base_event_index(), 77u);
            std::string param;
            // The library reaches the game, the imports and the section addresses through slots
            // the handle fills, so these three steps come before any call into it.
            ASSERT_EQ(handle.populate_reference_symbols(context, param), CodeModLoadError::Good);
            handle.set_imported_function(0, host_value_export);
            handle.set_local_section_address(0, 0x81000000);
            EXPECT_EQ(call_with(vantor::mods::native_function(handle.get_function_handle(0)), 0), 7u);
            ctx.r[5] = 2;
            // The section address set above plus 40 + 2, the second argument having been left in
            // r[5].
            EXPECT_EQ(call_with(vantor::mods::native_function(handle.get_function_handle(2)), 40), 0x81000000u + 42);
        }
        dlclose(module);
    }
    // A call into a game section where no function starts.
    context.sections[0].relocs[0].target_section = 18;
    context.sections[0].relocs[0].target_section_offset = 416;
    vantor::mods::DynamicLibraryCodeHandle handle(fs::path(NATIVE_LIBRARIES) / "offline_full.so", context, inputs);
    std::string param;
    EXPECT_EQ(handle.populate_reference_symbols(context, param), CodeModLoadError::InvalidReferenceSymbol);
    // Both numbers are printed in hexadecimal, the section without a prefix: 18 is 12 and 416 is
    // 0x1a0.
    EXPECT_EQ(param, "section: 12 func offset: 0x1a0");
}

TEST_F(ModLoadingTest, TheLiveHandleReportsVersionOneAndItsEventBase) {
    std::vector<std::uint8_t> binary;
    N64Vantor::Context c = one_section(16, 0, binary);
    // one_section fills only the separate vector, and this handle is given no file, so the context
    // itself has to carry the code to translate.
    c.rom = binary;
    vantor::mods::LiveZoveroilerCodeHandle handle(c, vantor::mods::runtime_code_handle_inputs(5), {}, {}, {}, false);
    EXPECT_TRUE(handle.good());
    EXPECT_EQ(handle.get_api_version(), 1u);
    EXPECT_EQ(handle.get_base_event_index(), 5u);
}

}  // namespace
