// What hooks and events cost a running game: one run_hook with 0, 1 and 3
// callbacks and one event trigger (goal: no allocation once warm, a context
// copy per callback); and the start delay of loading 20 code mods of 200
// small functions each (symbols, placement, translation, linking).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "N64Vantor/live_translator.h"
#include "aesk_testing/temp_folder.h"
#include "modpacker/modpacker.h"
#include "vantor/mod_events.h"
#include "vantor/mod_hooks.h"
#include "vantor/mods/mod_context.h"
#include "halden/rdram.h"

namespace {

namespace fs = std::filesystem;

// The smallest useful callback: it changes the context, so the call has a visible effect, and
// never touches RDRAM, which lets the benchmarks pass null for it.
void bump(std::uint8_t*, RegisterContext* ctx) { ctx->r[2] += 1; }

void BM_RunHook(benchmark::State& state) {
    // Hooks are shared by the whole process, and the library may call this function several times
    // while it settles on an iteration count. Without the reset, callbacks from an earlier call
    // would add to this one's.
    vantor::reset_hooks();
    vantor::add_hook_slots(1);
    // Fills slot 0 with the same callback as often as the argument says. With 0 the loop adds
    // none, which gives the cost of a hook nobody uses.
    for (std::int64_t i = 0; i < state.range(0); ++i) vantor::add_hook(0, 0, bump);
    RegisterContext ctx{};
    for (auto _ : state) {
        vantor::run_hook(nullptr, &ctx, 0);
        benchmark::DoNotOptimize(ctx);
    }
    vantor::reset_hooks();
}
BENCHMARK(BM_RunHook)->Arg(0)->Arg(1)->Arg(3);

void BM_TriggerEvent(benchmark::State& state) {
    // Cleared before and after for the same reason as the hooks: a callback left from an earlier
    // call would be triggered too.
    vantor::reset_events();
    vantor::add_event_slots(1);
    vantor::add_event_callback(0, 0, bump);
    RegisterContext ctx{};
    for (auto _ : state) {
        vantor::vantor_trigger_event(nullptr, &ctx, 0);
        benchmark::DoNotOptimize(ctx);
    }
    vantor::reset_events();
}
BENCHMARK(BM_TriggerEvent);

// Functions of the shape gcc gives a small leaf: an add, a compare, a
// branch and a return, words in the file's byte order.
N64Vantor::Context small_functions(std::size_t count, std::vector<std::uint8_t>& binary) {
    // Eight words, so each function takes 32 bytes, and 200 of them make a section of 6,400 bytes.
    const std::uint32_t body[] = {0x00851021, 0x28420010, 0x10400002, 0x00000000, 0x24420001, 0x03E00008, 0x00000000,
                                  0x00000000};
    N64Vantor::Context c;
    N64Vantor::Section s;
    // Every mod is built from this one context, so all twenty claim the same section address. They
    // cannot all be placed there, which is why the section is marked relocatable.
    s.ram_addr = 0x81000000;
    s.size = static_cast<std::uint32_t>(count * sizeof body);
    s.relocatable = true;
    c.sections.push_back(s);
    // Function offsets below count from 0, so the buffer must start empty for them to match its
    // contents.
    binary.clear();
    for (std::size_t f = 0; f < count; ++f) {
        N64Vantor::Function fn;
        // Function 2, for example, has address 0x81000040 and offset 0x40 in the binary.
        fn.vram = s.ram_addr + static_cast<std::uint32_t>(f * sizeof body);
        fn.rom = static_cast<std::uint32_t>(f * sizeof body);
        for (std::uint32_t w : body) {
            // Each word is stored twice, as a swapped value here and as bytes from the highest
            // down in `binary`. On a little-endian host both have the same layout in memory:
            // 0x00851021 becomes the bytes 00 85 10 21.
            fn.words.push_back(__builtin_bswap32(w));
            for (int b = 3; b >= 0; --b) binary.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
        }
        c.functions.push_back(std::move(fn));
    }
    return c;
}

void BM_LoadTwentyMods(benchmark::State& state) {
    N64Vantor::live_translator_init();
    aesk_testing::TempFolder folder("mod_load_bench");
    std::vector<std::uint8_t> binary;
    const N64Vantor::Context context = small_functions(200, binary);
    // Symbols and binary are produced once, outside the timing, and written unchanged into each
    // mod's folder. They describe the same functions and must stay a pair.
    std::vector<std::uint8_t> symbols;
    std::string error;
    modpacker::write_mod_symbols(context, {}, symbols, error);
    for (int m = 0; m < 20; ++m) {
        const std::string id = "bench_mod_" + std::to_string(m);
        const fs::path dir = folder / "mods" / id;
        fs::create_directories(dir);
        std::ofstream(dir / "mod.json") << R"({"game_id": "aesk", "id": ")" << id
                                        << R"(", "display_name": "B", "version": "1.0.0", "authors": [],
                                              "minimum_vantor_version": "0.0.0"})";
        std::ofstream(dir / "mod_syms.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(symbols.data()), static_cast<std::streamsize>(symbols.size()));
        std::ofstream(dir / "mod_binary.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(binary.data()), static_cast<std::streamsize>(binary.size()));
    }
    std::uint8_t* rdram = vantor::reserve_rdram();
    vantor::mods::ModContext mods(
        vantor::mods::ModContextSettings{.program_version = [] { return vantor::Version{1, 0, 0, ""}; }});
    mods.register_game("aesk");
    vantor::GameRegistration game;
    // Has to equal the "game_id" in the manifests and the game registered above.
    game.mod_game_id = "aesk";
    // Each iteration times the scan and the twenty enable calls as well as the load itself.
    for (auto _ : state) {
        mods.scan_mod_folder(folder / "mods");
        for (int m = 0; m < 20; ++m) mods.enable_mod("bench_mod_" + std::to_string(m), true, false);
        std::uint32_t used = 0;
        const auto failures = mods.load_mods(game, rdram, 0x81000000, used);
        if (!failures.empty()) state.SkipWithError("a mod failed to load");
    }
    vantor::release_rdram(rdram);
}
BENCHMARK(BM_LoadTwentyMods)->Unit(benchmark::kMillisecond);

}  // namespace

