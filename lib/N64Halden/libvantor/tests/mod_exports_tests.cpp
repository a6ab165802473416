// The functions exported to mods, over the runtime's own mod manager with a
// mod scanned from a temporary user folder: called natively for their
// register contract and bad input, and from a mod built by gcc and translated
// live for the calling convention, checked against the same C built for the
// host.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/temp_folder.h"
#include "mods/mod_fixtures.h"
#include "vantor/exports.h"
#include "vantor/game_registry.h"
#include "vantor/heap.h"
#include "vantor/mod_access.h"
#include "vantor/mod_events.h"
#include "vantor/mod_hooks.h"
#include "vantor/mods/mod_exports.h"
#include "vantor/mods/mod_memory.h"
#include "halden/rdram.h"
#include "vantor/saves.h"
#include "aesk_testing/vantor/rdram_fixture.h"

// The mod's C for the host, with the exports played by what they should hand
// a mod: the options of its manifest, its version and dependencies, and the
// hooked registers the MIPS run is given below.
namespace host {
// An option of 2.9 is cut to 2, and -2 becomes 0xFFFFFFFE, the same 32 bits the mod finds in v0.
unsigned int vantor_get_config_u32(const char* id) {
    const std::string option = id;
    return option == "negative" ? static_cast<unsigned int>(-2) : option == "positive" ? 2u : option == "choice" ? 2u : 0u;
}
double vantor_get_config_double(const char* id) {
    const std::string option = id;
    return option == "positive" ? 2.9 : option == "choice" ? 2.0 : 0.0;
}
// Sixteen characters plus the terminating zero. The array is static, so the pointer stays valid
// and the free function below has nothing to do.
char sixteen[] = "sixteen chars...";
char* vantor_get_config_string(const char*) { return sixteen; }
void vantor_free_config_string(char*) {}
void vantor_get_mod_version(unsigned int* major, unsigned int* minor, unsigned int* patch) {
    *major = 3;
    *minor = 14;
    *patch = 159;
}
// The save and path functions do nothing or return null here, because the tests compare the mod's
// paths with the real folders instead of with the host build.
void vantor_change_save_file(const char*) {}
char* vantor_get_save_file_path() { return nullptr; }
char* vantor_get_mod_folder_path() { return nullptr; }
char* vantor_get_mod_file_path() { return nullptr; }
int vantor_is_dependency_met(const char* id) { return std::string(id) == "friend" ? 2 : 1; }
// The top bit is set at every width, so signed and unsigned readers must differ: the low half
// 0xA581 is -23167 or 42369, and the low byte 0x81 is -127 or 129.
constexpr std::uint32_t hooked_word = 0x9234A581u;
int vantorhook_get_return_s32() { return static_cast<std::int32_t>(hooked_word); }
unsigned int vantorhook_get_return_u32() { return hooked_word; }
void* vantorhook_get_return_ptr() { return reinterpret_cast<void*>(static_cast<unsigned long>(hooked_word)); }
short vantorhook_get_return_s16() { return static_cast<short>(hooked_word); }
unsigned short vantorhook_get_return_u16() { return static_cast<unsigned short>(hooked_word); }
signed char vantorhook_get_return_s8() { return static_cast<signed char>(hooked_word); }
unsigned char vantorhook_get_return_u8() { return static_cast<unsigned char>(hooked_word); }
// The halves differ, so swapping them gives 0xFFFFFFFF00000001. The low half also has its sign bit
// set, which shows up if it is widened with its sign.
constexpr std::uint64_t hooked_pair = 0x00000001FFFFFFFFull;
long long vantorhook_get_return_s64() { return static_cast<long long>(hooked_pair); }
unsigned long long vantorhook_get_return_u64() { return hooked_pair; }
constexpr float hooked_float = 1.25f;
float vantorhook_get_return_float() { return hooked_float; }
// Not exact in binary, so both 32-bit halves of the double carry bits and losing either one
// changes the result.
constexpr double hooked_double = 6.5e-3;
double vantorhook_get_return_double() { return hooked_double; }
#include "mods/code/export_caller.c"
}  // namespace host

namespace {

namespace fs = std::filesystem;
using vantor::mods::DependencyStatus;

constexpr std::uint32_t kModStart = 0x81000000u;
constexpr std::uint32_t kArgText = 0x80200000u;  // where the tests put string arguments

// Registers are 64 bits wide and hold 32-bit values sign-extended, so address 0x80200000 has to be
// passed as 0xFFFFFFFF80200000.
std::int64_t sx(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// Counts newlines, so a control character that reached the log as a raw line break would count as
// an extra line.
std::size_t line_count(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// add_hook takes a plain function pointer, which cannot carry a lambda's captures. The test's body
// is kept here and run_inside_hook forwards to it, so it must be set before the hook or event
// fires.
std::function<void(std::uint8_t*, RegisterContext*)> inside_hook;
void run_inside_hook(std::uint8_t* rdram, RegisterContext* ctx) { inside_hook(rdram, ctx); }

class ModExports : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        // Set before the mod folders are prepared, because the mods folder lies under the user
        // folder. The mods are then written before the rescan that has to find them.
        vantor::set_user_config_folder(user);
        vantor::add_heap_exports();
        vantor::mods::register_mod_config_exports();
        vantor::mods::register_hook_return_exports();
        vantor::announce_game_to_mods("aesk");
        vantor::prepare_mod_folders();
#ifdef EXPORT_CALLER_MOD
        fs::copy_file(EXPORT_CALLER_MOD, vantor::mods_folder_path() / "demo.vtm");
#else
        // Without a MIPS compiler the same manifest stands alone.
        const auto side = nlohmann::json::parse(mod_fixtures::read_text(mod_fixtures::tools + "/code/export_caller.json"));
        // Options, version and dependencies come from the manifest, so the native tests run
        // without compiled code. Only the CompiledCaller tests are left out.
        mod_fixtures::write_file(vantor::mods_folder_path() / "demo" / "mod.json", side.at("manifest").dump());
#endif
        // An id with a colon in it, used to show that a mod id unfit for a folder name is refused.
        // This mod is opened but not enabled here.
        mod_fixtures::write_file(vantor::mods_folder_path() / "oddid" / "mod.json",
                                 R"({"game_id": "aesk", "id": "odd:id", "display_name": "Odd", "version": "1.0.0",
                                     "authors": ["a"], "minimum_vantor_version": "0.0.0"})");
        ::testing::internal::CaptureStdout();
        vantor::rescan_mod_folder();
        vantor::set_mod_enabled("demo", true);
        vantor::GameRegistration game;
        game.mod_game_id = "aesk";
        std::uint32_t used = 0;
        // `used` comes back as the space the loaded mods take from kModStart. The heap starts
        // right behind it, since starting any lower would let allocations overwrite the mods.
        const auto failures = vantor::load_mods_for_game(game, rdram, kModStart, used);
        vantor::setup_rdram_heap(rdram, kModStart + used);
        ::testing::internal::GetCapturedStdout();
        // A fatal failure in SetUp skips the test body. front() is evaluated only when the list is
        // not empty, because the message is built only on failure.
        ASSERT_TRUE(failures.empty()) << failures.front().mod_id << ": " << failures.front().error_param;
        demo = index_of("demo");
        odd = index_of("odd:id");
    }

    void TearDown() override {
        // The mod manager is shared by the whole process and outlives the fixture. The mods are
        // unloaded while their files still exist, since `folder` is destroyed only after TearDown.
        vantor::with_mod_context("test", [](vantor::mods::ModContext& m) { m.unload_all_mods(); });
        vantor::reset_hooks();
        vantor::reset_events();
        RdramTest::TearDown();
    }

    static std::size_t index_of(const std::string& id) {
        return vantor::with_mod_context("test", [&](vantor::mods::ModContext& m) {
            for (std::size_t i = 0; i < m.opened_mod_count(); ++i)
                if (m.opened_mod(i).manifest.mod_id == id) return i;
            // The lookup records a failure and returns index 0 instead of throwing, so the test is
            // marked failed but carries on.
            ADD_FAILURE() << id << " is not opened";
            return std::size_t{0};
        });
    }

    // The string in a0, as a mod passes it.
    void string_arg(const std::string& text) {
        write_cstring(kArgText, text);
        ctx.r[4] = sx(kArgText);
    }

    // Whether the heap hands out the same block before and after `step`:
    // true when the step left the heap as it found it.
    bool heap_untouched_by(const std::function<void()>& step) {
        // The probe block is freed before the step runs. If the step kept a block, it would
        // probably take this place and the second probe would land elsewhere.
        void* before = vantor::heap_alloc(rdram, 16);
        vantor::heap_free(rdram, before);
        step();
        void* after = vantor::heap_alloc(rdram, 16);
        vantor::heap_free(rdram, after);
        // The null check matters because on a full heap both probes would be null and would
        // compare equal.
        return before != nullptr && before == after;
    }

    // Runs `body` as a callback of a hook reached with the registers `hooked`.
    void in_hook(const RegisterContext& hooked, std::function<void(std::uint8_t*, RegisterContext*)> body) {
        // Starting from an empty table lets a test call this in a loop: slot 0 is always the new
        // slot and holds just the one callback.
        vantor::reset_hooks();
        vantor::add_hook_slots(1);
        vantor::add_hook(0, demo, run_inside_hook);
        inside_hook = std::move(body);
        // run_hook needs a context it may write to, and `hooked` belongs to the caller, who may
        // use it again for another hook.
        RegisterContext at_hook = hooked;
        vantor::run_hook(rdram, &at_hook, 0);
    }

    // Must be declared before `user`, which is initialized from its path. The space and the ü in
    // that name put every returned path through UTF-8 conversion.
    aesk_testing::TempFolder folder{"mod_exports"};
    const fs::path user = folder.path() / "user ü";
    std::size_t demo = 0;
    std::size_t odd = 0;
};

// -- Options ----------------------------------------------------------------

TEST_F(ModExports, OptionValuesComeBackInTheirRegisters) {
    struct Row {
        const char* option;
        std::int64_t u32;  // v0 of vantor_get_config_u32
        double number;     // f0 of vantor_get_config_double
    };
    // The u32 column cuts toward zero, so -2.9 gives -2 and not -3. Text options, unknown names
    // and the empty name all read as zero.
    const Row rows[] = {
        {"positive", 2, 2.9},
        {"negative", -2, -2.9},  // sign-extended
        {"choice", 2, 2.0},      // the enum index
        {"text3", 0, 0.0},
        {"unknown", 0, 0.0},
        {"", 0, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        string_arg(row.option);
        // A leftover value no row expects, so a function that forgot to write v0 cannot pass as
        // having returned 0.
        ctx.r[2] = 0x5555;
        vantor::mods::vantor_get_config_u32(rdram, &ctx, demo);
        EXPECT_EQ(ctx.r[2], row.u32);
        ctx.f[0].u64 = 0xFFFFFFFFFFFFFFFFull;
        vantor::mods::vantor_get_config_double(rdram, &ctx, demo);
        // Compares bit patterns because -0.0 == 0.0 would hold for doubles, and because a
        // half-written register must not pass.
        EXPECT_EQ(ctx.f[0].u64, std::bit_cast<std::uint64_t>(row.number)) << "all 64 bits, +0.0 for no number";
    }
}

TEST_F(ModExports, StringOptionsAreNewHeapStringsWithAZeroAfterTheText) {
    struct Row {
        const char* option;
        std::size_t length;
    };
    // With the terminating zero these need 4, 16 and 17 bytes: inside one 16-byte unit, exactly
    // filling it, and just spilling into a second.
    for (const Row& row : {Row{"text3", 3}, Row{"text15", 15}, Row{"text16", 16}}) {
        const char* option = row.option;
        SCOPED_TRACE(option);
        const std::string expected = std::get<std::string>(vantor::mod_option_value(demo, option));
        ASSERT_EQ(expected.size(), row.length);
        string_arg(option);
        vantor::mods::vantor_get_config_string(rdram, &ctx, demo);
        // Cuts v0 to 32 bits, and the next check widens it again. The two agree only if the upper
        // half was a proper sign extension.
        const std::uint32_t block = static_cast<std::uint32_t>(ctx.r[2]);
        ASSERT_EQ(ctx.r[2], sx(block)) << "sign-extended";
        ASSERT_GE(block, kModStart);
        EXPECT_EQ(block % 16, 0u);
        EXPECT_EQ(read_cstring(block), expected);
        EXPECT_EQ(read_u8(block + static_cast<std::uint32_t>(expected.size())), 0);
        // Freed through the export, the block is the heap's next one again.
        ctx.r[4] = sx(block);
        vantor::mods::vantor_free_config_string(rdram, &ctx);
        // The length plus its terminator, rounded up to 16: lengths 3 and 15 ask for 16 bytes,
        // length 16 asks for 32. Asking for the same size is what lets the freed block come back.
        void* again = vantor::heap_alloc(rdram, (static_cast<std::uint32_t>(row.length) & ~15u) + 16);
        // heap_alloc returns a host pointer while the mod gets an address, so the address is
        // turned into an offset from 0x80000000 first.
        EXPECT_EQ(again, rdram + (block - 0x80000000u));
        vantor::heap_free(rdram, again);
    }
}

TEST_F(ModExports, NoStringValueAllocatesNothingAndFreeingZeroDoesNothing) {
    for (const char* option : {"positive", "choice", "unknown"}) {
        SCOPED_TRACE(option);
        string_arg(option);
        ctx.r[2] = 0x5555;
        EXPECT_TRUE(heap_untouched_by([&] { vantor::mods::vantor_get_config_string(rdram, &ctx, demo); }));
        EXPECT_EQ(ctx.r[2], 0);
    }
    ::testing::internal::CaptureStderr();
    ctx.r[4] = 0;
    EXPECT_TRUE(heap_untouched_by([&] { vantor::mods::vantor_free_config_string(rdram, &ctx); }));
    // Freeing zero is a normal case for a mod whose option had no text, so nothing may be logged
    // either.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A heap that cannot supply the block: 0 in v0 and not a byte written.
TEST_F(ModExports, AFullHeapGivesZeroAndWritesNothing) {
    // Replaces the fixture's heap with one that has at most 0x200 bytes before 0xA0000000, so the
    // loop below fills it after a few blocks.
    const std::uint32_t heap_start = 0xA0000000u - 0x200;
    ::testing::internal::CaptureStdout();
    vantor::setup_rdram_heap(rdram, heap_start);
    ::testing::internal::GetCapturedStdout();
    // Runs until even a 16-byte request fails, so the short "text3" cannot fit either. The blocks
    // are kept on purpose.
    while (vantor::heap_alloc(rdram, 16) != nullptr) {
    }
    // The heap's own header counts the failures; the blocks behind it must not change.
    const std::uint32_t blocks = heap_start + vantor::heap_header_size;
    const std::size_t span = 0x200 - vantor::heap_header_size;
    const std::vector<std::uint8_t> before = read_bytes(blocks, span);
    const std::vector<std::function<void()>> calls = {
        [&] { string_arg("text3"); vantor::mods::vantor_get_config_string(rdram, &ctx, demo); },
        [&] { vantor::mods::vantor_get_save_file_path(rdram, &ctx); },
        [&] { vantor::mods::vantor_get_mod_folder_path(rdram, &ctx); },
        [&] { vantor::mods::vantor_get_mod_file_path(rdram, &ctx, demo); },
    };
    for (const auto& call : calls) {
        ctx.r[2] = 0x5555;
        call();
        EXPECT_EQ(ctx.r[2], 0);
        // Checked after each call, so a partial string written before the failed allocation was
        // noticed is pinned to the function that wrote it.
        EXPECT_EQ(read_bytes(blocks, span), before);
    }
}

// -- Version, save file, paths, dependencies --------------------------------

TEST_F(ModExports, TheVersionGoesToThreeWordsAndBadAddressesGetNothing) {
    // The three addresses are out of order, so code that wrote consecutive words from the first
    // one would put minor and patch in the wrong places.
    set_args({0x80100008u, 0x80100000u, 0x80100004u});
    vantor::mods::vantor_get_mod_version(rdram, &ctx, demo);
    EXPECT_EQ(read_u32(0x80100008u), 3u);
    EXPECT_EQ(read_u32(0x80100000u), 14u);
    EXPECT_EQ(read_u32(0x80100004u), 159u);

    // Null, just below RDRAM, just past it, a word that would run over the end, and an address in
    // range but not a multiple of four.
    for (std::uint32_t bad : {0u, 0x7FFFFFFCu, 0xA0000000u, 0x9FFFFFFEu, 0x80100012u}) {
        SCOPED_TRACE(bad);
        write_u32(0x80100010u, 0xAAAAAAAAu);
        // The bad address comes last, behind two good ones, so all three have to be checked before
        // the first word is stored.
        set_args({0x80100010u, 0x80100010u, bad});
        ::testing::internal::CaptureStderr();
        vantor::mods::vantor_get_mod_version(rdram, &ctx, demo);
        EXPECT_EQ(line_count(::testing::internal::GetCapturedStderr()), 1u);
        EXPECT_EQ(read_u32(0x80100010u), 0xAAAAAAAAu) << "nothing written when one address is bad";
    }
}

TEST_F(ModExports, ASaveNameMovesTheSaveIntoTheModsFolderOfSaves) {
    const fs::path expected = fs::absolute(user / "saves" / "demo" / "extra.bin");
    string_arg("extra");
    vantor::mods::vantor_change_save_file(rdram, &ctx, demo);
    EXPECT_EQ(vantor::current_save_path(), expected);
    // The folder did not exist before, so changing the save file also creates it.
    EXPECT_TRUE(fs::is_directory(expected.parent_path()));
    vantor::mods::vantor_get_save_file_path(rdram, &ctx);
    // The heap string holds UTF-8 bytes, in which ü takes two. u8string gives char8_t, so it is
    // copied into a plain string for the comparison.
    const std::u8string utf8 = expected.u8string();
    EXPECT_EQ(read_cstring(static_cast<std::uint32_t>(ctx.r[2])), std::string(utf8.begin(), utf8.end()));
}

// Names that would leave the mod's save folder, name a drive or a stream, or
// carry control characters: the save stays, one log line says why.
TEST_F(ModExports, UnsafeSaveNamesAndModIdsAreRefused) {
    // Begins with an accepted name, so that a refused call which fell back to some default path
    // would be noticed.
    string_arg("start");
    vantor::mods::vantor_change_save_file(rdram, &ctx, demo);
    const fs::path kept = vantor::current_save_path();
    ASSERT_EQ(kept.filename(), "start.bin");
    struct Row {
        std::string name;
        std::size_t mod;
    };
    // "x..y" is refused although it would not climb out of the folder. The last row uses a name
    // that is fine for demo, so there the mod id alone causes the refusal.
    const Row rows[] = {
        {"../../x", demo}, {"..", demo},    {".", demo},      {"", demo},      {"a/b", demo},
        {"a\\b", demo},    {"c:x", demo},   {"x..y", demo},   {"tab\tx", demo}, {"bell\x7f", demo},
        {"line\nx", demo}, {"extra", odd},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(mod_fixtures::shell_word(row.name));
        string_arg(row.name);
        ::testing::internal::CaptureStderr();
        vantor::mods::vantor_change_save_file(rdram, &ctx, row.mod);
        const std::string log = ::testing::internal::GetCapturedStderr();
        // An unescaped "line\nx" would put two lines into the log.
        EXPECT_EQ(line_count(log), 1u) << log;
        EXPECT_EQ(log.find('\t'), std::string::npos) << "control characters are escaped in the log";
        EXPECT_EQ(vantor::current_save_path(), kept);
    }
    EXPECT_FALSE(fs::exists(user / "saves" / "odd:id"));
    // From saves/demo, "../../x" would have ended up exactly here.
    EXPECT_FALSE(fs::exists(user / "x.bin"));
}

// -- Hook return values -----------------------------------------------------

struct ReaderRow {
    const char* name;
    // All 64 bits of v0 as the hook is reached. The readers must not rely on the upper half being
    // a clean sign extension.
    std::int64_t hooked_v0;
    std::int64_t v0;
};

TEST_F(ModExports, ReadersNarrowTheHookedFunctionsResult) {
    // For example 0x18001 keeps 0x8001, which is -32767 as s16 and 32769 as u16, while 0x180 keeps
    // 0x80, which is -128 as s8. The u32 result is sign-extended too, so 0xFFFFFFFF comes back as
    // -1.
    const ReaderRow rows[] = {
        // A function that returned -1.
        {"vantorhook_get_return_s32", -1, -1},
        {"vantorhook_get_return_u32", -1, -1},  // all 64 bits set
        {"vantorhook_get_return_ptr", -1, -1},
        {"vantorhook_get_return_s16", -1, -1},
        {"vantorhook_get_return_u16", -1, 65535},
        {"vantorhook_get_return_s8", -1, -1},
        {"vantorhook_get_return_u8", -1, 255},
        // Only the low bits count, whatever lies above them.
        {"vantorhook_get_return_u32", 0x00000000FFFFFFFFll, -1},
        {"vantorhook_get_return_s32", 0x123456787FFFFFFFll, 0x7FFFFFFF},
        {"vantorhook_get_return_s16", 0x18001, -32767},
        {"vantorhook_get_return_u16", 0x18001, 0x8001},
        {"vantorhook_get_return_s8", 0x17F, 127},
        {"vantorhook_get_return_s8", 0x180, -128},
        {"vantorhook_get_return_u8", 0x180, 128},
    };
    for (const ReaderRow& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " of " + std::to_string(row.hooked_v0));
        // Looked up by its exported name, so the test also fails if the name is not registered.
        GeneratedFunction* reader = vantor::find_runtime_export(row.name);
        ASSERT_NE(reader, nullptr);
        RegisterContext hooked = ctx;
        hooked.r[2] = row.hooked_v0;
        hooked.r[3] = 0x4444;
        std::int64_t got = 0x5555;
        std::int64_t v1 = 0;
        in_hook(hooked, [&](std::uint8_t* r, RegisterContext* c) {
            // The callback's own v0 and v1 are set to other values, so a reader that took them
            // instead of the hook's saved registers would be caught.
            c->r[2] = 0x5555;
            c->r[3] = 0x3333;
            reader(r, c);
            got = c->r[2];
            v1 = c->r[3];
        });
        EXPECT_EQ(got, row.v0);
        EXPECT_EQ(v1, 0x3333) << "v1 is left alone";
    }
}

TEST_F(ModExports, SixtyFourBitReadersHandBackTheRegisterPair) {
    for (const char* name : {"vantorhook_get_return_s64", "vantorhook_get_return_u64"}) {
        SCOPED_TRACE(name);
        GeneratedFunction* reader = vantor::find_runtime_export(name);
        ASSERT_NE(reader, nullptr);
        RegisterContext hooked = ctx;
        // One half has its sign bit set and the other does not, so swapped halves or a lost sign
        // extension would show.
        hooked.r[2] = sx(0x89ABCDEFu);
        hooked.r[3] = sx(0x01234567u);
        std::int64_t v0 = 0, v1 = 0;
        in_hook(hooked, [&](std::uint8_t* r, RegisterContext* c) {
            c->r[2] = c->r[3] = 0;
            reader(r, c);
            v0 = c->r[2];
            v1 = c->r[3];
        });
        EXPECT_EQ(v0, hooked.r[2]);
        EXPECT_EQ(v1, hooked.r[3]);
    }
}

// A hooked function in the translated form that returns a double in f0 and
// reaches its return hook, once in each FPU register mode.
double returned_double = 0;
void returns_a_double(std::uint8_t* rdram, RegisterContext* ctx) {
    // Stores the value according to the FPU mode of ctx, and the hook then runs on that same
    // context, as it would at the end of a translated function.
    mips::set_fpr_d(ctx, 0, returned_double);
    vantor::run_hook(rdram, ctx, 0);
}

TEST_F(ModExports, TheDoubleReaderCopiesTheWholeValueInBothRegisterModes) {
    GeneratedFunction* reader = vantor::find_runtime_export("vantorhook_get_return_double");
    GeneratedFunction* float_reader = vantor::find_runtime_export("vantorhook_get_return_float");
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(float_reader, nullptr);
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "64-bit mode" : "32-bit mode");
        RegisterContext hooked;
        vantor::init_context(&hooked);
        // Reads the status first and adds only the FR bit, leaving the other bits as init_context
        // set them.
        if (wide) vantor::cop0_status_write(&hooked, vantor::cop0_status_read(&hooked) | vantor::status_fr_bit);
        hooked.f[1].u64 = 0x1111111111111111ull;  // what odd f1's slot held before
        // Exact in binary as 0xC093480100000000. Its low word is 0, so the float reader must
        // replace the 0x44444444 set below with 0.
        returned_double = -1234.0009765625;
        double got = 0;
        std::uint64_t f1_after = 0;
        std::uint32_t narrow = 0;
        std::uint32_t f0_high = 0;
        // Sets up the slot by hand instead of using in_hook, because here run_hook is called from
        // inside returns_a_double.
        vantor::reset_hooks();
        vantor::add_hook_slots(1);
        vantor::add_hook(0, demo, run_inside_hook);
        inside_hook = [&](std::uint8_t* r, RegisterContext* c) {
            c->f[0].u64 = 0x2222222222222222ull;
            c->f[1].u64 = 0x3333333333333333ull;
            reader(r, c);
            got = mips::fpr_d(c, 0);
            f1_after = c->f[1].u64;
            // Refills f0 after the double was read, so the float reader cannot pass on bits the
            // first reader left there.
            c->f[0].u64 = 0x4444444444444444ull;
            float_reader(r, c);
            narrow = c->f[0].u32;
            f0_high = static_cast<std::uint32_t>(c->f[0].u64 >> 32);
        };
        returns_a_double(rdram, &hooked);
        EXPECT_EQ(got, returned_double);
        EXPECT_EQ(f1_after, 0x3333333333333333ull) << "f1's own slot is not the double's";
        EXPECT_EQ(narrow, static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(returned_double)));
        EXPECT_EQ(f0_high, 0x44444444u) << "the float reader keeps the high half";
    }
}

// Event callbacks run outside any hook: every reader gives zeros.
TEST_F(ModExports, ReadersOutsideAnyHookGiveZeros) {
    const char* names[] = {"vantorhook_get_return_s32", "vantorhook_get_return_u32", "vantorhook_get_return_ptr",
                           "vantorhook_get_return_s16", "vantorhook_get_return_u16", "vantorhook_get_return_s8",
                           "vantorhook_get_return_u8",  "vantorhook_get_return_s64", "vantorhook_get_return_u64",
                           "vantorhook_get_return_float", "vantorhook_get_return_double"};
    // Makes sure index runtime_event_count() exists. The runtime's own events lie below it, so
    // triggering it runs only this test's callback.
    vantor::add_event_slots(vantor::runtime_event_count() + 1);
    vantor::add_event_callback(vantor::runtime_event_count(), demo, run_inside_hook);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        GeneratedFunction* reader = vantor::find_runtime_export(name);
        ASSERT_NE(reader, nullptr);
        RegisterContext seen{};
        inside_hook = [&](std::uint8_t* r, RegisterContext* c) {
            c->r[2] = c->r[3] = -7;
            c->f[0].u64 = 0xFFFFFFFFFFFFFFFFull;
            reader(r, c);
            // Copies the whole context out, because a callback's register changes are dropped once
            // it returns.
            seen = *c;
        };
        // The triggering code has non-zero registers, so a reader that fell back to them would
        // give 99 instead of 0.
        ctx.r[2] = ctx.r[3] = 99;
        ctx.f[0].d = 99.0;
        vantor::vantor_trigger_event(rdram, &ctx, vantor::runtime_event_count());
        const bool pair = std::string(name).find("64") != std::string::npos;
        const bool fpu = std::string(name).find("float") != std::string::npos || std::string(name).find("double") != std::string::npos;
        if (fpu) {
            // The float reader writes only the low 32 bits, so the upper half keeps the ones set
            // before the call. The double reader clears all 64.
            EXPECT_EQ(seen.f[0].u64, std::string(name).find("float") != std::string::npos ? 0xFFFFFFFF00000000ull : 0u);
        } else {
            EXPECT_EQ(seen.r[2], 0);
            // Only the 64-bit readers write v1. For the others the -7 has to survive.
            EXPECT_EQ(seen.r[3], pair ? 0 : -7);
        }
    }
}

// -- Bad input ----------------------------------------------------------------

// Strings that start outside RDRAM, run to its end or past the length limit:
// the "no value" answer and one log line, never a fault (the sanitizer builds
// run this too).
TEST_F(ModExports, UnreadableStringsGiveNoValueAndOneLogLine) {
    const std::uint32_t end_of_rdram = 0x80000000u + static_cast<std::uint32_t>(vantor::rdram_usable_size);
    // Fills the last 16 bytes without a zero, so a string starting there runs up to the end of
    // RDRAM.
    for (std::uint32_t a = end_of_rdram - 16; a < end_of_rdram; ++a) write_u8(a, 'x');
    // Writes one byte more than the limit, so no terminator is found within the length a string
    // may have.
    for (std::uint32_t k = 0; k <= vantor::mods::mod_string_limit; ++k) write_u8(0x80300000u + k, 'y');
    string_arg("extra");
    vantor::mods::vantor_change_save_file(rdram, &ctx, demo);
    const fs::path kept = vantor::current_save_path();
    struct Call {
        const char* name;
        std::function<void()> run;
        std::int64_t v0;
    };
    // The double and save functions do not return through v0, so for them the expected value is
    // the 0x5555 placed there before the call.
    const std::vector<Call> calls = {
        {"u32", [&] { vantor::mods::vantor_get_config_u32(rdram, &ctx, demo); }, 0},
        {"double", [&] { vantor::mods::vantor_get_config_double(rdram, &ctx, demo); }, 0x5555},
        {"string", [&] { vantor::mods::vantor_get_config_string(rdram, &ctx, demo); }, 0},
        {"save", [&] { vantor::mods::vantor_change_save_file(rdram, &ctx, demo); }, 0x5555},
        {"dependency", [&] { vantor::mods::vantor_is_dependency_met(rdram, &ctx, demo); },
         static_cast<std::int64_t>(DependencyStatus::NotDeclared)},
    };
    // Zero, just below RDRAM, its first byte past the end, the top address, then the unterminated
    // tail and the overlong string from above.
    for (std::uint32_t address : {0u, 0x7FFFFFFFu, end_of_rdram, 0xFFFFFFFFu, end_of_rdram - 16, 0x80300000u}) {
        for (const Call& call : calls) {
            SCOPED_TRACE(std::string(call.name) + " at " + std::to_string(address));
            ctx.r[4] = sx(address);
            ctx.r[2] = 0x5555;
            ctx.f[0].u64 = 0xFFFFFFFFFFFFFFFFull;
            ::testing::internal::CaptureStderr();
            // Also shows that the string getter allocates nothing before it has read its argument.
            EXPECT_TRUE(heap_untouched_by(call.run));
            EXPECT_EQ(line_count(::testing::internal::GetCapturedStderr()), 1u);
            EXPECT_EQ(ctx.r[2], call.v0);
            if (std::string(call.name) == "double") {
                EXPECT_EQ(ctx.f[0].u64, 0u);
            }
            EXPECT_EQ(vantor::current_save_path(), kept);
        }
    }
    // Exactly at the limit the string is read.
    write_u8(0x80300000u + static_cast<std::uint32_t>(vantor::mods::mod_string_limit), 0);
    std::string text;
    EXPECT_TRUE(vantor::mods::read_mod_string(rdram, sx(0x80300000u), text));
    EXPECT_EQ(text.size(), vantor::mods::mod_string_limit);
}

// -- The calling convention of compiled mod code -----------------------------

#ifdef EXPORT_CALLER_MOD
class CompiledCaller : public ModExports {
protected:
    GeneratedFunction* mod_function(const std::string& name) {
        return vantor::with_mod_context("test", [&](vantor::mods::ModContext& m) {
            // Starts as a null function pointer and is filled in by the lookup. A missing export
            // is reported by name.
            vantor::mods::GenericFunction f = static_cast<GeneratedFunction*>(nullptr);
            EXPECT_TRUE(m.opened_mod(demo).get_export_function(name, f)) << name;
            return vantor::mods::native_function(f);
        });
    }
    void run(const std::string& name, RegisterContext* c) {
        c->r[31] = 0;
        // Runs on whichever context is passed in. Inside a hook that is the callback's copy, so
        // results must be taken from it before the callback ends.
        mod_function(name)(rdram, c);
    }
    std::string string_at_v0() const { return read_cstring(static_cast<std::uint32_t>(ctx.r[2])); }
    // Makes the path absolute first, since the exports hand out absolute paths.
    static std::string utf8(const fs::path& p) {
        const std::u8string s = fs::absolute(p).u8string();
        return std::string(s.begin(), s.end());
    }
};

TEST_F(CompiledCaller, ArgumentsArriveAndResultsAreReadWhereTheCompilerPutsThem) {
    run("call_config_u32", &ctx);
    EXPECT_EQ(ctx.r[2], host::call_config_u32());
    run("call_config_double", &ctx);
    EXPECT_EQ(mips::fpr_d(&ctx, 0), host::call_config_double());
    run("call_config_string", &ctx);
    EXPECT_EQ(ctx.r[2], sx(host::call_config_string()));
    run("call_mod_version", &ctx);
    EXPECT_EQ(ctx.r[2], sx(host::call_mod_version()));
    run("call_dependency_met", &ctx);
    EXPECT_EQ(ctx.r[2], host::call_dependency_met());

    run("call_change_save_file", &ctx);
    EXPECT_EQ(string_at_v0(), utf8(user / "saves" / "demo" / "extra.bin"));
    EXPECT_EQ(vantor::current_save_path(), fs::absolute(user / "saves" / "demo" / "extra.bin"));
    run("call_mod_folder_path", &ctx);
    EXPECT_EQ(string_at_v0(), utf8(user / "mods"));
    run("call_mod_file_path", &ctx);
    // These tests exist only when the built mod was copied in, so its path is the demo.vtm file
    // and not a folder.
    EXPECT_EQ(string_at_v0(), utf8(user / "mods" / "demo.vtm"));
}

TEST_F(CompiledCaller, AReturnHookReadsTheHookedResultsInEveryWidth) {
    RegisterContext hooked = ctx;
    hooked.r[2] = sx(host::hooked_word);
    std::int64_t narrow = 0;
    // Takes the result out through a captured variable, because `hooked` itself never sees what
    // the callback did.
    in_hook(hooked, [&](std::uint8_t*, RegisterContext* c) {
        run("call_return_narrow", c);
        narrow = c->r[2];
    });
    EXPECT_EQ(narrow, sx(host::call_return_narrow()));

    // Splits the pair the way it is returned, high word in v0 and low word in v1, here 1 and -1.
    // The float goes in f0, so one context serves all three readers.
    hooked.r[2] = sx(static_cast<std::uint32_t>(host::hooked_pair >> 32));
    hooked.r[3] = sx(static_cast<std::uint32_t>(host::hooked_pair));
    mips::set_fpr_s(&hooked, 0, host::hooked_float);
    std::uint64_t s64 = 0, u64 = 0;
    float single = 0;
    in_hook(hooked, [&](std::uint8_t*, RegisterContext* c) {
        run("call_return_s64", c);
        // v1 is sign-extended, so it is cut to 32 bits before joining. Otherwise its -1 would turn
        // 0x1FFFFFFFF into all ones.
        s64 = (static_cast<std::uint64_t>(c->r[2]) << 32) | static_cast<std::uint32_t>(c->r[3]);
        run("call_return_u64", c);
        u64 = (static_cast<std::uint64_t>(c->r[2]) << 32) | static_cast<std::uint32_t>(c->r[3]);
        run("call_return_float", c);
        single = mips::fpr_s(c, 0);
    });
    EXPECT_EQ(s64, static_cast<std::uint64_t>(host::call_return_s64()));
    EXPECT_EQ(u64, host::call_return_u64());
    EXPECT_EQ(single, host::call_return_float());

    // The mod is built for the 32-bit register mode: its double is the pair
    // f0 and odd f1, where the hooked function left it.
    mips::set_fpr_d(&hooked, 0, host::hooked_double);
    double twice_halved = 0;
    in_hook(hooked, [&](std::uint8_t*, RegisterContext* c) {
        // Clears the callback's own f0, so the result can only come from the registers saved when
        // the hook was reached.
        c->f[0].u64 = 0;
        run("call_return_double", c);
        twice_halved = mips::fpr_d(c, 0);
    });
    EXPECT_EQ(twice_halved, host::call_return_double());
}
#endif

}  // namespace
