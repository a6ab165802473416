// What hooking a game function costs: one call of a game function that a mod
// hooked (its entry redirected to the regenerated copy, the hook slot with no
// callbacks) against the same native function unhooked; and the start delay of
// regenerating 100 hooked functions (translation, linking and redirects).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "N64Vantor/live_translator.h"
#include "vantor/mod_hooks.h"
#include "vantor/mods/code_handle.h"
#include "vantor/mods/mod_context.h"
#include "halden/sections.h"
#include "halden/translated.h"

// x * 3 + 1, as translated game code is written.
[[gnu::noinline]] void func_80080000(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80080000");
    ctx->r[mips::v0] = mips::sx32(mips::lo32(ctx->r[mips::a0]) * 3 + 1);
}

namespace {

constexpr std::uint32_t kRom = 0x10000;
constexpr std::uint32_t kVram = 0x80080000;
// sll v0,a0,1; addu v0,v0,a0; jr ra; addiu v0,v0,1: the same function as gcc builds it.
constexpr std::uint32_t kLeaf[] = {0x00041040, 0x00441021, 0x03E00008, 0x24420001};
constexpr std::uint32_t kLeafSize = sizeof kLeaf;

// An image holding `count` copies of the leaf back to back at kRom.
std::vector<std::uint8_t> image_of(std::size_t count) {
    std::vector<std::uint8_t> rom(kRom, 0);
    for (std::size_t f = 0; f < count; ++f)
        for (std::uint32_t w : kLeaf)
            for (int b = 3; b >= 0; --b) rom.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
    return rom;
}

vantor::mods::ModContext make_context() {
    return vantor::mods::ModContext{
        vantor::mods::ModContextSettings{.program_version = [] { return vantor::Version{1, 0, 0, ""}; }}};
}

void call_leaf(benchmark::State& state, GeneratedFunction* target) {
    GeneratedFunction* volatile leaf = target;
    RegisterContext ctx{};
    std::uint32_t x = 0;
    for (auto _ : state) {
        ctx.r[mips::a0] = ++x;
        leaf(nullptr, &ctx);
        benchmark::DoNotOptimize(ctx.r[mips::v0]);
    }
}

void BM_UnhookedGameFunction(benchmark::State& state) {
    call_leaf(state, func_80080000);
}
BENCHMARK(BM_UnhookedGameFunction);

void BM_HookedGameFunctionNoCallbacks(benchmark::State& state) {
    N64Vantor::live_translator_init();
    vantor::SectionFunctionRecord records[] = {{func_80080000, 0, kLeafSize}};
    vantor::CodeSectionRecord section{kRom, kVram, kLeafSize, records, 1, nullptr, 0, 0};
    vantor::set_code_sections({&section, 1, 1}, {nullptr, 0});
    vantor::reset_section_tables();
    vantor::load_sections(kRom, kVram, kLeafSize);
    const std::vector<std::uint8_t> rom = image_of(1);
    vantor::reset_hooks();
    vantor::add_hook_slots(1);
    {
        vantor::mods::ModContext mods = make_context();
        if (!mods.regenerate_with_hooks({{kRom, kVram, false, 0}}, rom).empty()) {
            state.SkipWithError("regeneration failed");
            return;
        }
        call_leaf(state, func_80080000);
    }  // the redirect is undone with the context
    vantor::reset_hooks();
}
BENCHMARK(BM_HookedGameFunctionNoCallbacks);

void BM_RegenerateHundredHookedFunctions(benchmark::State& state) {
    constexpr std::size_t count = 100;
    N64Vantor::live_translator_init();
    const std::vector<std::uint8_t> rom = image_of(count);

    // The game's natives: the leaves translated as they are.
    N64Vantor::Context game;
    game.rom = rom;
    game.lookup_all_jal_targets = true;
    game.sections.resize(1);
    game.sections[0].rom_addr = kRom;
    game.sections[0].ram_addr = kVram;
    for (std::uint32_t f = 0; f < count; ++f) {
        N64Vantor::Function fn;
        fn.vram = kVram + f * kLeafSize;
        fn.rom = kRom + f * kLeafSize;
        for (std::uint32_t w : kLeaf) fn.words.push_back(__builtin_bswap32(w));
        fn.name = "leaf_" + std::to_string(f);
        game.functions.push_back(std::move(fn));
    }
    vantor::mods::LiveZoveroilerCodeHandle natives(game, vantor::mods::runtime_code_handle_inputs(0), {}, {}, {},
                                                   false);
    std::vector<vantor::SectionFunctionRecord> records;
    std::vector<vantor::mods::HookTarget> targets;
    for (std::uint32_t f = 0; f < count; ++f) {
        records.push_back({vantor::mods::native_function(natives.get_function_handle(f)), f * kLeafSize, kLeafSize});
        targets.push_back({kRom, kVram + f * kLeafSize, false, f});
    }
    vantor::CodeSectionRecord section{kRom, kVram, count * kLeafSize, records.data(), count, nullptr, 0, 0};
    vantor::set_code_sections({&section, 1, 1}, {nullptr, 0});
    vantor::reset_section_tables();
    vantor::load_sections(kRom, kVram, count * kLeafSize);
    vantor::reset_hooks();
    vantor::add_hook_slots(count);
    {
        vantor::mods::ModContext mods = make_context();
        for (auto _ : state) {
            if (!mods.regenerate_with_hooks(targets, rom).empty()) {
                state.SkipWithError("regeneration failed");
                break;
            }
        }
    }
    vantor::reset_hooks();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_RegenerateHundredHookedFunctions)->Unit(benchmark::kMillisecond);

}  // namespace
