// Game functions that mods hook, translated again from a fixture image: gcc
// built the test game's MIPS code, which the image holds at its sections' ROM
// addresses. One overlay's native entries are written as translated game code
// is (the redirect patches this program's own text), the other overlay's are
// live-translated (the redirect patches the generated block). The same C built
// for the host says what each function computes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "N64Vantor/live_translator.h"
#include "aesk_testing/temp_folder.h"
#include "modpacker/modpacker.h"
#include "mods/hooked_game.h"
#include "mods/load_helpers.h"
#include "mods/mod_fixtures.h"
#include "romfixture/romfixture.h"
#include "vantor/exports.h"
#include "vantor/mod_hooks.h"
#include "vantor/mods/code_handle.h"
#include "vantor/mods/mod_context.h"
#include "vantor/mods/regeneration.h"
#include "vantor/os_routines.h"
#include "vantor/rom.h"
#include "halden/sections.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "aesk_testing/vantor/stored_game.h"
#include "halden/translated.h"

namespace host_a {
// The same C source is included once per namespace, so two builds of it coexist in one program.
// With this factor host_a::game_leaf(4) is 4 * 3 + 1 = 13, the reference for overlay a and for the
// third section, which is a copy of a.
#define FACTOR 3
#include "mods/code/hooked_game.c"
#undef FACTOR
}  // namespace host_a
namespace host_b {
// The factor must differ from overlay a's, or code regenerated from the wrong overlay would still
// give the right answer. Here game_leaf(4) is 29 rather than 13.
#define FACTOR 7
#include "mods/code/hooked_game.c"
#undef FACTOR
}  // namespace host_b

namespace {

namespace fs = std::filesystem;
using mod_fixtures::code_failure;
using mod_fixtures::failure_text;
using vantor::mods::CodeModLoadError;
using vantor::mods::HookTarget;
using vantor::mods::ModLoadFailure;

constexpr std::uint32_t kLoad = kHookedGameLoad;
// Overlay a lies in the boot copy at its load address; b and a third section
// (a copy of a, at another address, with relocations) elsewhere in the image.
constexpr std::uint32_t kRomA = kHookedGameBootRom;
// Overlays a and b share their load address, so a hook target needs the section's ROM address as
// well to say which function it means.
constexpr std::uint32_t kRomB = 0x200000;
constexpr std::uint32_t kRomC = 0x300000;
constexpr std::uint32_t kLoadC = 0x80090000;
// The five functions start 0x40 bytes apart and the last one at 0x100, so 0x140 is the first free
// slot. The sections are registered with size 0x150 to cover it.
constexpr std::uint32_t kOsRoutineOffset = 0x140;  // a console-OS routine is bound behind the code
constexpr std::uint32_t kModStart = 0x81000000;

std::vector<std::uint32_t> hook_log;
// Serves both as the runtime export that the mods import as hook_log and as a callback placed
// straight into a hook slot. It logs the low 32 bits of the first argument register, while
// log_result logs those of the return register.
void hook_log_export(std::uint8_t*, RegisterContext* ctx) { hook_log.push_back(mips::lo32(ctx->r[mips::a0])); }
void log_result(std::uint8_t*, RegisterContext* ctx) { hook_log.push_back(mips::lo32(ctx->r[mips::v0])); }

// Copies the first 16 bytes of a function's machine code. Taken before a load and compared
// afterwards, they show whether a redirect is still written over the entry.
std::vector<std::uint8_t> first_bytes(GeneratedFunction* f) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(f);
    return {p, p + 16};
}

// Registers three sections over one stored image: overlay a with natives compiled into this
// program, overlay b with live-translated ones, and a relocatable copy of a that supplies only its
// caller. Tests load mods through load() or call the regeneration functions directly, then run the
// natives on the emulated registers and compare results and hook_log with the host builds.
class RegenerationTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        N64Vantor::live_translator_init();
        a = hooked_game::read_overlay("a");
        b = hooked_game::read_overlay("b");
        // Both counts are checked first because the loops below index five names and natives
        // without looking at the size again.
        ASSERT_EQ(a.functions.size(), 5u);
        ASSERT_EQ(b.functions.size(), 5u);

        romfixture::ImageBuilder image(kRomC + 0x1000, "aeskyra", 44);
        image.place(kRomA, a.bytes).place(kRomB, b.bytes).place(kRomC, a.bytes);
        image_bytes = image.bytes();
        vantor::set_user_config_folder(folder.path());
        vantor::GameRegistration stored;
        stored.internal_name = "aeskyra";
        stored.game_id = "regeneration.game";
        // The image goes through the store and is loaded back by game id, because regeneration
        // reads the code from rom_image_span() and not from image_bytes. The two are compared byte
        // for byte in the context test.
        ASSERT_TRUE(vantor::testing::store_fixture_game(image, stored));
        ASSERT_TRUE(vantor::load_stored_rom(stored.game_id));
        ASSERT_EQ(vantor::rom_image_span().size(), image_bytes.size());

        using hooked_game::function_names;
        using hooked_game::natives_a;
        for (std::size_t i = 0; i < 5; ++i) {
            const auto [offset, size] = a.functions.at(function_names[i]);
            // The tests address functions by fixed offsets: 0 for the leaf, 0x40 for the tail,
            // 0x80 for the branchy one, 0xC0 for the one taking a pointer and 0x100 for the
            // caller. A change in gcc's layout fails here rather than as a puzzling hook error.
            ASSERT_EQ(offset, 0x40u * i) << function_names[i];
            records_a.push_back({natives_a[i], offset, size});
        }
        // This record has a native function but size 0, as there is no code for it in the overlay.
        // The bad-target test hooks it and expects CannotBeHooked.
        records_a.push_back({osInvalICache_vantor, kOsRoutineOffset, 0});

        // Overlay b's natives: its MIPS code translated as it is.
        N64Vantor::Context context;
        context.rom = image_bytes;
        context.lookup_all_jal_targets = true;
        N64Vantor::Section section;
        section.rom_addr = kRomB;
        section.ram_addr = kLoad;
        section.size = static_cast<std::uint32_t>(b.bytes.size());
        context.sections.push_back(section);
        for (const char* name : function_names) {
            const auto [offset, size] = b.functions.at(name);
            N64Vantor::Function function;
            function.vram = kLoad + offset;
            function.rom = kRomB + offset;
            function.words.resize(size / 4);
            // The instruction words are copied as they lie in the ROM, big-endian, without
            // swapping them to the host's order.
            std::memcpy(function.words.data(), b.bytes.data() + offset, size);
            function.name = std::string("b_") + name;
            // The index is taken before the push_back below, when size() is still the position
            // that this function is about to get.
            context.functions_by_vram[function.vram].push_back(context.functions.size());
            context.functions.push_back(std::move(function));
        }
        overlay_b_code = std::make_unique<vantor::mods::LiveZoveroilerCodeHandle>(
            context, vantor::mods::runtime_code_handle_inputs(0), std::unordered_map<std::uint64_t, std::uint64_t>{},
            std::unordered_map<std::uint64_t, std::uint64_t>{}, std::vector<std::uint64_t>{}, false);
        ASSERT_TRUE(overlay_b_code->good());
        // Functions went into the context in the order of function_names, so handle i belongs to
        // name i. The handles are valid only as long as overlay_b_code lives.
        for (std::size_t i = 0; i < 5; ++i) {
            records_b.push_back({b_native(i), b.functions.at(function_names[i]).first, b.functions.at(function_names[i]).second});
        }

        // The third section: a's caller again, with relocations around it;
        // its call names a place in overlay a where no function starts.
        const auto [caller_offset, caller_size] = a.functions.at("game_caller");
        records_c.push_back({func_80080100, caller_offset, caller_size});
        // The caller starts at 0x100, so these lie just before it, at two places inside it and
        // just past its end. Regeneration has to keep the middle two only. The second one targets
        // offset 0x20 of section 0, between the function starts at 0 and 0x40.
        relocs_c = {{caller_offset - 4, 4, 0, 0},
                    {caller_offset + 8, 4, 0, 0x20},
                    {caller_offset + 20, 5, N64Vantor::SectionEvent, 7},
                    {caller_offset + caller_size, 2, 0, 0x40}};

        // The section table holds raw pointers into the record vectors, so they must be complete
        // by now: a later push_back could move their storage and leave the table dangling.
        sections[0] = {kRomA, kLoad, 0x150, records_a.data(), records_a.size(), nullptr, 0, 0};
        sections[1] = {kRomB, kLoad, 0x150, records_b.data(), records_b.size(), nullptr, 0, 1};
        sections[2] = {kRomC, kLoadC, 0x150, records_c.data(), records_c.size(), relocs_c.data(), relocs_c.size(), 2};
        vantor::set_code_sections({sections, 3, 3}, {nullptr, 0});
        vantor::reset_section_tables();
        // Only overlay a is loaded, so a lookup of kLoad gives func_80080000. Overlay b's
        // functions are reached through b_native instead.
        vantor::load_sections(kRomA, kLoad, 0x150);

        vantor::add_runtime_export("hook_log", hook_log_export);
        // The log is a global that outlives the fixture, so entries from an earlier test have to
        // be dropped.
        hook_log.clear();
        mods.set_mods_config_path(folder / "mods.json");
        mods.set_mod_config_directory(folder / "mod_config");
        mods.register_game("aesk");
        game.mod_game_id = "aesk";
        fs::create_directories(folder / "mods");
    }

    void TearDown() override {
        RdramTest::TearDown();
        // The section table is this fixture's own: once the fixture is gone,
        // the next test's reset would sort it in freed memory.
        vantor::set_code_sections({nullptr, 0, 0}, {nullptr, 0});
    }

    GeneratedFunction* b_native(std::size_t i) {
        return vantor::mods::native_function(overlay_b_code->get_function_handle(i));
    }

    // Scans the mods folder, enables exactly the listed ids and loads them at kModStart. Other
    // opened mods are switched off explicitly. An empty result means success, which failure_text
    // turns into an empty string.
    std::vector<ModLoadFailure> load(const std::vector<std::string>& enabled) {
        mods.scan_mod_folder(folder / "mods");
        mods.load_mods_config();
        for (std::size_t i = 0; i < mods.opened_mod_count(); ++i) {
            const std::string& id = mods.opened_mod(i).manifest.mod_id;
            mods.enable_mod(id, std::find(enabled.begin(), enabled.end(), id) != enabled.end(), false);
        }
        std::uint32_t used = 0;
        return mods.load_mods(game, rdram, kModStart, used);
    }

    std::uint32_t call_with(GeneratedFunction* f, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        ctx.r[mips::ra] = 0;
        call(f);
        return v0();
    }

    // Members are destroyed in reverse order. The folder comes first so that it outlives the mod
    // context, which is configured with paths inside it.
    aesk_testing::TempFolder folder{"mod_regeneration"};
    hooked_game::Overlay a, b;
    std::vector<std::uint8_t> image_bytes;
    std::vector<vantor::SectionFunctionRecord> records_a, records_b, records_c;
    std::vector<vantor::RelocRecord> relocs_c;
    vantor::CodeSectionRecord sections[3]{};
    // Outlives the mods, whose unloading writes its entries back.
    std::unique_ptr<vantor::mods::ModCodeHandle> overlay_b_code;
    vantor::mods::ModContext mods{
        vantor::mods::ModContextSettings{.program_version = [] { return vantor::Version{1, 0, 0, ""}; }}};
    vantor::GameRegistration game;
};

// Gives the 32-bit pattern a register holds, so that negative ints compare equal to v0(): -3
// becomes 0xFFFFFFFD.
std::uint32_t u(int value) { return static_cast<std::uint32_t>(value); }

TEST_F(RegenerationTest, HooksOfTwoModsRunWhicheverWayTheGameReachesTheFunction) {
    const std::map<std::string, fs::path> built = mod_fixtures::built_mods(CODE_MODS);
    for (const char* m : {"regen_entry", "regen_return"})
        fs::copy_file(built.at(m), folder / "mods" / (std::string(m) + ".vtm"));

    struct Row {
        const char* how;
        GeneratedFunction* function;
        std::vector<std::uint32_t> args;
        std::uint32_t result;
        std::vector<std::uint32_t> hooks;  // what the hooks log once loaded
    };
    // Volatile keeps the compiler from seeing which function this is, so the row's call really
    // goes through an address loaded at run time.
    GeneratedFunction* volatile pointer = func_80080000;
    const int x = 4;
    const int leaf = host_a::game_leaf(x);
    const int tail = host_a::game_tail(x);
    // With x = 4 the leaf returns 13, so its hooks log 0x1004 and 0x200D. The tail calls the leaf
    // with 9 and gets 28, which gives 0x3004, 0x1009, 0x201C and 0x401C in that order. The results
    // must be the same with and without hooks; only the log differs.
    const std::vector<Row> rows = {
        {"direct", func_80080000, {u(x)}, u(leaf), {u(0x1000 + x), u(0x2000 + leaf)}},
        {"through the lookup", vantor::get_function(kLoad), {u(x)}, u(leaf), {u(0x1000 + x), u(0x2000 + leaf)}},
        {"through a pointer", pointer, {u(x)}, u(leaf), {u(0x1000 + x), u(0x2000 + leaf)}},
        {"from the game's direct caller", func_80080100, {u(x)}, u(host_a::game_caller(x)),
         {u(0x1000 + x), u(0x2000 + leaf)}},
        {"from the game's call through an address", func_800800C0, {kLoad, u(x)},
         u(host_a::game_through(host_a::game_leaf, x)), {u(0x1000 + x), u(0x2000 + leaf)}},
        // The sibling call reaches the hooked leaf; the tail's own return
        // hook runs after it, with the leaf's result.
        {"ending in a sibling call", func_80080040, {u(x)}, u(tail),
         {u(0x3000 + x), u(0x1000 + x + 5), u(0x2000 + tail), u(0x4000 + tail)}},
        {"first of two returns", func_80080080, {u(-6)}, u(host_a::game_branchy(-6)),
         {u(0x6000 + host_a::game_branchy(-6))}},
        {"second of two returns", func_80080080, {u(5)}, u(host_a::game_branchy(5)),
         {u(0x6000 + host_a::game_branchy(5))}},
        // The overlay that shares the address is regenerated from its own bytes.
        {"other overlay, live-translated", b_native(0), {u(x)}, u(host_b::game_leaf(x)), {u(0x5000 + x)}},
        {"other overlay, unhooked", b_native(2), {u(5)}, u(host_b::game_branchy(5)), {}},
    };
    // Runs every row with a fresh log. Arguments are sign-extended to 64 bits, the form in which
    // MIPS registers hold 32-bit values, so that -6 takes the negative branch.
    auto run_rows = [&](bool hooked) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.how) + (hooked ? ", hooked" : ", unhooked"));
            hook_log.clear();
            set_args({});
            for (std::size_t i = 0; i < row.args.size(); ++i) ctx.r[mips::a0 + i] = mips::sx32(row.args[i]);
            ctx.r[mips::ra] = 0;
            call(row.function);
            EXPECT_EQ(v0(), row.result);
            EXPECT_EQ(hook_log, hooked ? row.hooks : std::vector<std::uint32_t>{});
        }
    };

    // These snapshots must be taken before load(), which redirects both entries.
    const std::vector<std::uint8_t> leaf_bytes = first_bytes(func_80080000);
    const std::vector<std::uint8_t> b_leaf_bytes = first_bytes(b_native(0));
    run_rows(false);
    ASSERT_EQ(failure_text(load({"regen_entry", "regen_return"})), "");
    EXPECT_EQ(vantor::get_function(kLoad), func_80080000) << "the lookup keeps the game's function";
    run_rows(true);

    // Unloading takes the redirects out again.
    mods.unload_all_mods();
    EXPECT_EQ(first_bytes(func_80080000), leaf_bytes);
    EXPECT_EQ(first_bytes(b_native(0)), b_leaf_bytes);
    run_rows(false);
}

TEST_F(RegenerationTest, AHookSlotThatGainsACallbackAfterRegenerationRunsIt) {
    // The slots must exist before regeneration, as the targets below refer to them by index: slot
    // 0 for the entry of game_leaf and slot 1 for its return. No mod is involved, so both start
    // empty.
    vantor::add_hook_slots(2);
    ASSERT_EQ(failure_text(mods.regenerate_with_hooks({{kRomA, kLoad, false, 0}, {kRomA, kLoad, true, 1}},
                                                      image_bytes)),
              "");
    const int x = 9;
    const std::uint32_t leaf = u(host_a::game_leaf(x));
    hook_log.clear();
    EXPECT_EQ(call_with(func_80080000, {u(x)}), leaf);
    EXPECT_EQ(hook_log, std::vector<std::uint32_t>{}) << "no callbacks yet";

    // Nothing is regenerated between these calls. With x = 9 the log is empty at first, then holds
    // 28 from the return slot, then 9 and 28 once the entry slot has a callback too.
    vantor::add_hook(1, 0, log_result);
    EXPECT_EQ(call_with(func_80080000, {u(x)}), leaf);
    EXPECT_EQ(hook_log, std::vector<std::uint32_t>{leaf});
    hook_log.clear();
    vantor::add_hook(0, 0, hook_log_export);
    EXPECT_EQ(call_with(func_80080000, {u(x)}), leaf);
    EXPECT_EQ(hook_log, (std::vector<std::uint32_t>{u(x), leaf}));
    mods.unload_all_mods();
    // Hook slots are kept outside the fixture, so they are cleared here for the tests that follow.
    vantor::reset_hooks();
}

TEST_F(RegenerationTest, TheRegenerationContextKeepsSectionsApartByRomAndNamesFunctionsInOrder) {
    // Five targets name four functions, since the first two are the entry and the return of the
    // same leaf. The leaf must therefore appear once in native_entries, with a slot in each of the
    // two hook maps.
    const std::vector<HookTarget> targets = {
        {kRomA, kLoad, false, 0},        {kRomA, kLoad, true, 1},          {kRomA, kLoad + 0x80, true, 2},
        {kRomB, kLoad, false, 3},        {kRomC, kLoadC + 0x100, false, 4},
    };
    vantor::mods::RegenerationInputs inputs;
    ASSERT_EQ(failure_text(vantor::mods::gather_hooked_game_functions(targets, vantor::get_section_rom_map(), {},
                                                                       vantor::rom_image_span(), inputs)),
              "");
    EXPECT_EQ(inputs.native_entries,
              (std::vector<GeneratedFunction*>{func_80080000, func_80080080, b_native(0), func_80080100}));
    // The keys are positions in native_entries and the values are hook slots. Function 2, overlay
    // b's leaf, has only an entry hook in slot 3, so it appears here and not among the return
    // hooks.
    EXPECT_EQ(inputs.entry_hooks, (std::unordered_map<std::uint64_t, std::uint64_t>{{0, 0}, {2, 3}, {3, 4}}));
    EXPECT_EQ(inputs.return_hooks, (std::unordered_map<std::uint64_t, std::uint64_t>{{0, 1}, {1, 2}}));

    N64Vantor::Context context;
    vantor::mods::build_regeneration_context(context, inputs, vantor::rom_image_span());
    EXPECT_TRUE(context.lookup_all_jal_targets);
    EXPECT_EQ(context.rom, image_bytes);

    struct SectionRow {
        std::uint32_t rom, ram;
        bool relocatable;
        std::size_t relocs;
    };
    // Only the third section was registered with relocations, and only it comes out as
    // relocatable. Of its four relocations two are left.
    const SectionRow section_rows[] = {{kRomA, kLoad, false, 0}, {kRomB, kLoad, false, 0}, {kRomC, kLoadC, true, 2}};
    ASSERT_EQ(context.sections.size(), 3u);
    for (std::size_t g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(context.sections[g].rom_addr, section_rows[g].rom);
        EXPECT_EQ(context.sections[g].ram_addr, section_rows[g].ram);
        EXPECT_EQ(context.sections[g].relocatable, section_rows[g].relocatable);
        EXPECT_EQ(context.sections[g].relocs.size(), section_rows[g].relocs);
    }

    struct FunctionRow {
        const char* name;
        std::uint32_t vram, rom, size;
        std::uint16_t section;
    };
    const FunctionRow function_rows[] = {
        {"patch_function_0", kLoad, kRomA, a.functions.at("game_leaf").second, 0},
        {"patch_function_1", kLoad + 0x80, kRomA + 0x80, a.functions.at("game_branchy").second, 0},
        {"patch_function_2", kLoad, kRomB, b.functions.at("game_leaf").second, 1},
        {"patch_function_3", kLoadC + 0x100, kRomC + 0x100, a.functions.at("game_caller").second, 2},
    };
    ASSERT_EQ(context.functions.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const FunctionRow& row = function_rows[i];
        const N64Vantor::Function& f = context.functions[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(f.name, row.name);
        EXPECT_EQ(f.vram, row.vram);
        EXPECT_EQ(f.rom, row.rom);
        EXPECT_EQ(f.section_index, row.section);
        // The size has to match before the comparison below, which would otherwise read past the
        // end of the words.
        ASSERT_EQ(f.words.size() * 4, row.size);
        EXPECT_EQ(std::memcmp(f.words.data(), image_bytes.data() + row.rom, row.size), 0);
    }
    // Both overlays' leaves share this address, so it maps to two functions, and only their
    // section tells them apart.
    EXPECT_EQ(context.functions_by_vram.at(kLoad), (std::vector<std::size_t>{0, 2}));

    // Only the relocations inside the hooked function, as references.
    const std::uint32_t caller = kLoadC + 0x100;
    // Addresses have turned from section offsets into full addresses: 0x108 became kLoadC + 0x108.
    // The call keeps its target section and offset, while the event's index 7 appears both as
    // offset and as symbol index.
    const N64Vantor::Reloc& jal = context.sections[2].relocs[0];
    EXPECT_EQ(jal.address, caller + 8);
    EXPECT_EQ(jal.type, 4);
    EXPECT_EQ(jal.target_section, 0);
    EXPECT_EQ(jal.target_section_offset, 0x20u);
    EXPECT_EQ(jal.symbol_index, 0u);
    EXPECT_TRUE(jal.reference_symbol);
    const N64Vantor::Reloc& event = context.sections[2].relocs[1];
    EXPECT_EQ(event.address, caller + 20);
    EXPECT_EQ(event.type, 5);
    EXPECT_EQ(event.target_section, N64Vantor::SectionEvent);
    EXPECT_EQ(event.target_section_offset, 7u);
    EXPECT_EQ(event.symbol_index, 7u);
}

// A mod hooking a good function and a bad place: the load fails naming the
// bad place (a failed translation names nothing), and the good function is
// not redirected either.
TEST_F(RegenerationTest, BadHookTargetsFailTheLoadAndRedirectNothing) {
    struct Row {
        const char* what;
        std::uint32_t section_rom, vram;
        CodeModLoadError error;
        const char* detail;
    };
    // The details print the section's ROM address and the function's address, so each failure can
    // be traced to the bad hook rather than to the good one on game_leaf.
    const Row rows[] = {
        {"inside a function", kRomA, kLoad + 4, CodeModLoadError::InvalidHook, "section: 0x80c00 func: 0x80080004"},
        {"no such section", 0x280000, kLoad, CodeModLoadError::InvalidHook, "section: 0x280000 func: 0x80080000"},
        {"a console-OS routine", kRomA, kLoad + kOsRoutineOffset, CodeModLoadError::CannotBeHooked,
         "section: 0x80c00 func: 0x80080140"},
        // Found and translated, but its call leads nowhere.
        {"a call into no function", kRomC, kLoadC + 0x100, CodeModLoadError::InternalError, ""},
    };
    const std::vector<std::uint8_t> leaf_bytes = first_bytes(func_80080000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // One function that returns at once hooks both places.
        N64Vantor::Context c;
        N64Vantor::Section s;
        s.ram_addr = kModStart;
        s.size = 8;
        s.relocatable = true;
        c.sections.push_back(s);
        N64Vantor::Function f;
        f.vram = kModStart;
        // Swapping on a little-endian host puts the bytes in ROM order, matching the binary below:
        // a return followed by an empty delay slot.
        f.words = {__builtin_bswap32(0x03E00008u), 0};
        c.functions.push_back(f);
        // The good hook comes first, so a loader that redirected functions while still checking
        // targets would already have patched game_leaf when it met the bad one.
        c.hooks.push_back({0, kRomA, kLoad, 0});
        c.hooks.push_back({0, row.section_rom, row.vram, 1});
        const std::vector<std::uint8_t> binary = {0x03, 0xE0, 0x00, 0x08, 0, 0, 0, 0};
        std::vector<std::uint8_t> symbols;
        std::string error;
        const std::uint32_t roms[] = {kRomA, kRomB, kRomC};
        ASSERT_TRUE(modpacker::write_mod_symbols(c, roms, symbols, error)) << error;
        // Each row writes its mod into an emptied folder, so nothing from the row before is
        // scanned again.
        fs::remove_all(folder / "mods");
        const fs::path dir = folder / "mods" / "bad_hook";
        mod_fixtures::write_file(dir / "mod.json", mod_fixtures::manifest("bad_hook").dump());
        mod_fixtures::write_file(dir / "mod_syms.bin", std::string(symbols.begin(), symbols.end()));
        mod_fixtures::write_file(dir / "mod_binary.bin", std::string(binary.begin(), binary.end()));

        EXPECT_EQ(failure_text(load({"bad_hook"})), code_failure("", row.error, row.detail));
        EXPECT_EQ(first_bytes(func_80080000), leaf_bytes);
        hook_log.clear();
        // Beyond the unchanged bytes, the function still has to run and return 2 * 3 + 1 = 7.
        EXPECT_EQ(call_with(func_80080000, {2}), u(host_a::game_leaf(2)));
    }
}

}  // namespace
