// The differential kernels live-translated, against the same C built for the
// host with gcc -O2 and against qemu-mips user mode on this host, in ns per
// kernel run; and translation throughput over a generated mod of about
// 100,000 instructions, in MIPS words per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "N64Vantor/live_generator.h"
#include "aesk_testing/bench/same_run.h"
#include "N64Vantor/live_translator.h"
#include "N64Vantor/mod_symbols.h"
#include "N64Vantor/translator.h"
#include "aesk_testing/program_folder.h"
#include "halden/context.h"
#include "halden/rdram.h"
#include "halden/translated.h"

namespace host {
#include "../tests/mips/differential.c"
}  // namespace host

namespace {

using namespace N64Vantor;

constexpr std::uint32_t kOut = 0x80200000;
constexpr std::uint32_t kLoadBase = 0x80300000;
const char* const kNames[] = {"crc32", "memcpy", "interpreter", "float_matmul", "double_matmul", "recursion"};

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The plain variant, translated once and kept for every benchmark.
struct Translated {
    Context mod;
    std::vector<std::uint32_t> section_addresses;
    std::unique_ptr<LiveGenerator> generator;
    LiveGeneratorOutput out;
    GeneratedFunction* entry = nullptr;
    std::uint8_t* rdram = nullptr;

    Translated() {
        live_translator_init();
        const std::string dir = DIFFERENTIAL_DIR + "/plain";
        const std::vector<std::uint8_t> symbols = read_file(dir + "/mod_syms.bin");
        const std::vector<std::uint8_t> binary = read_file(dir + "/mod_binary.bin");
        rdram = vantor::reserve_rdram();
        if (rdram == nullptr || parse_mod_symbols(symbols, binary, {}, mod) != ModSymbolsError::Good) return;
        mod.rom = binary;
        for (const Section& section : mod.sections) {
            const std::uint32_t at = kLoadBase + (section.ram_addr - mod.sections[0].ram_addr);
            section_addresses.push_back(at);
            for (std::uint32_t i = 0; i < section.size; ++i)
                mips::sb(rdram, mips::addr(at + i), binary[section.rom_addr + i]);
        }
        LiveGeneratorInputs in;
        in.cop0_status_write = &vantor::cop0_status_write;
        in.cop0_status_read = &vantor::cop0_status_read;
        in.switch_error = &vantor::switch_error;
        in.do_break = &vantor::do_break;
        in.section_addresses = section_addresses.data();
        generator = std::make_unique<LiveGenerator>(mod.functions.size(), in);
        for (std::size_t i = 0; i < mod.functions.size(); ++i) {
            std::ostringstream text;
            if (!translate_function(*generator, mod, i, text, {}, true)) return;
        }
        out = generator->finish();
        for (std::size_t i = 0; out.ok && i < mod.functions.size(); ++i)
            if (mod.functions[i].name == "run_case") entry = out.entry_points[i];
    }
};

Translated& translated() {
    static Translated t;
    return t;
}

void BM_Translated(benchmark::State& state) {
    Translated& t = translated();
    if (t.entry == nullptr) {
        state.SkipWithError("the kernels could not be translated");
        return;
    }
    // Set up once, like the native call's nothing: each run sets only its
    // arguments and stack, which is what a caller of the kernel does.
    RegisterContext ctx;
    vantor::init_context(&ctx);
    for (auto _ : state) {
        ctx.r[29] = mips::addr(0x807FF000);
        ctx.r[4] = state.range(0);
        ctx.r[5] = mips::addr(kOut);
        t.entry(t.rdram, &ctx);
        benchmark::DoNotOptimize(ctx.r[2]);
    }
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_Translated)->DenseRange(0, 5);

void BM_Native(benchmark::State& state) {
    std::vector<std::uint8_t> out(512);
    for (auto _ : state) {
        benchmark::DoNotOptimize(host::run_case(static_cast<host::u32>(state.range(0)), out.data()));
        benchmark::ClobberMemory();
    }
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_Native)->DenseRange(0, 5);

// Both in turn, round after round in one run, so the ratio does not depend
// on what else the machine did between two cases: `ratio` is the
// translated kernel's rate over the native one's (1 = as fast).
void BM_TranslatedAgainstNative(benchmark::State& state) {
    Translated& t = translated();
    if (t.entry == nullptr) {
        state.SkipWithError("the kernels could not be translated");
        return;
    }
    const int kernel = static_cast<int>(state.range(0));
    // About 50 us a round for each.
    const int runs = kernel == 5 ? 4 : kernel == 0 ? 16 : 64;
    RegisterContext ctx;
    vantor::init_context(&ctx);
    std::vector<std::uint8_t> out(512);
    aesk_bench::compare_with_reference(
        state, "runs_per_s", runs,
        [&] {
            for (int i = 0; i < runs; ++i) {
                ctx.r[29] = mips::addr(0x807FF000);
                ctx.r[4] = kernel;
                ctx.r[5] = mips::addr(kOut);
                t.entry(t.rdram, &ctx);
                benchmark::DoNotOptimize(ctx.r[2]);
            }
        },
        [&] {
            for (int i = 0; i < runs; ++i) {
                benchmark::DoNotOptimize(host::run_case(static_cast<host::u32>(kernel), out.data()));
                benchmark::ClobberMemory();
            }
        });
    state.SetLabel(kNames[kernel]);
}
BENCHMARK(BM_TranslatedAgainstNative)->DenseRange(0, 5);

// One qemu process per measurement, its start-up subtracted by a run of no
// kernels.
void BM_Qemu(benchmark::State& state) {
    // Enough runs that qemu's start-up and code translation fade.
    const int kRuns = state.range(0) == 5 ? 2000 : 20000;
    auto run = [&](int count) {
        const std::string command = std::string(QEMU_MIPS) + " " + DIFFERENTIAL_DIR + "/bench.qemu.elf " +
                                    std::to_string(state.range(0)) + " " + std::to_string(count);
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const auto end = std::chrono::steady_clock::now();
        return status == 0 ? std::chrono::duration<double>(end - start).count() : -1.0;
    };
    // The fastest of three runs of each: start-up time swings with the
    // machine's load by more than a short kernel's whole run.
    auto fastest = [&](int count) {
        double best = -1.0;
        for (int i = 0; i < 3; ++i) {
            const double t = run(count);
            if (t < 0) return -1.0;
            if (best < 0 || t < best) best = t;
        }
        return best;
    };
    // A repetition never skips once an earlier one ran (libbenchmark 1.7.1
    // crashes aggregating such a set): start-up noise larger than the
    // kernels is measured again, and failing that the run counts whole,
    // start-up included, and says so in its counter.
    double startup_included = 0;
    for (auto _ : state) {
        double empty = fastest(0), full = fastest(kRuns);
        for (int retry = 0; retry < 3 && empty >= 0 && full >= 0 && full <= empty; ++retry) {
            empty = fastest(0);
            full = fastest(kRuns);
        }
        if (empty < 0 || full < 0) {
            state.SkipWithError("qemu-mips failed");
            break;
        }
        if (full <= empty) {
            startup_included = 1;
            state.SetIterationTime(full / kRuns);
        } else {
            state.SetIterationTime((full - empty) / kRuns);
        }
    }
    state.counters["startup_included"] = startup_included;
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_Qemu)->DenseRange(0, 5)->UseManualTime()->Iterations(3);

// 1,000 functions of 100 instructions: arithmetic, loads, stores, calls to
// each other and branches inside each function.
void BM_TranslationThroughput(benchmark::State& state) {
    live_translator_init();
    Context mod;
    Section code;
    code.ram_addr = 0x81000000;
    code.size = 1000 * 400;
    code.relocatable = true;
    mod.sections.push_back(code);
    std::mt19937 rng(100000);
    for (std::uint32_t f = 0; f < 1000; ++f) {
        Function function;
        function.vram = code.ram_addr + 400 * f;
        function.name = "generated_" + std::to_string(f);
        bool after_transfer = false;
        for (std::uint32_t i = 0; i < 100; ++i) {
            const unsigned rs = 4 + rng() % 12, rt = 2 + rng() % 14, rd = 2 + rng() % 14;
            std::uint32_t word;
            const unsigned kind = after_transfer ? 11 : i == 98 ? 10 : i == 99 ? 11 : rng() % 10;
            after_transfer = kind >= 8 && kind <= 10;
            switch (kind) {
                case 0: case 1: word = 9u << 26 | rs << 21 | rt << 16 | (rng() & 0xFFFF); break;     // addiu
                case 2: case 3: word = rs << 21 | rt << 16 | rd << 11 | 0x21; break;                // addu
                case 4: word = 35u << 26 | 29u << 21 | rt << 16 | 4 * (rng() % 32); break;           // lw sp
                case 5: word = 43u << 26 | 29u << 21 | rt << 16 | 4 * (rng() % 32); break;           // sw sp
                case 6: word = rt << 16 | rd << 11 | (rng() % 32) << 6; break;                       // sll
                case 7: word = 0x46000000 | 2 << 16 | 4 << 11 | 6 << 6; break;                      // add.s
                case 8:                                                                             // bne back
                    word = i > 4 && i < 96 ? (5u << 26 | rs << 21 | rt << 16 | (-3 & 0xFFFF)) : 0;
                    break;
                case 9:                                                                             // jal
                    word = i < 96 ? (3u << 26 | ((code.ram_addr + 400 * (rng() % 1000)) >> 2 & 0x03FFFFFF)) : 0;
                    break;
                case 10: word = 0x03E00008; break;                                                  // jr ra
                default: word = 0; break;
            }
            function.words.push_back(__builtin_bswap32(word));
        }
        mod.functions_by_vram[function.vram].push_back(mod.functions.size());
        mod.functions.push_back(std::move(function));
    }
    std::uint32_t section_address = 0x80300000;
    LiveGeneratorInputs in;
    in.section_addresses = &section_address;
    for (auto _ : state) {
        LiveGenerator generator(mod.functions.size(), in);
        for (std::size_t i = 0; i < mod.functions.size(); ++i) {
            std::ostringstream text;
            if (!translate_function(generator, mod, i, text, {}, true)) {
                state.SkipWithError("a generated function did not translate");
                return;
            }
        }
        LiveGeneratorOutput out = generator.finish();
        if (!out.ok) {
            state.SkipWithError("the generator gave no code");
            return;
        }
        benchmark::DoNotOptimize(out.code_block);
    }
    state.counters["words_per_second"] =
        benchmark::Counter(double(state.iterations()) * 100000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TranslationThroughput)->Unit(benchmark::kMillisecond);

}  // namespace
