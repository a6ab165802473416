// Costs of the sound banks: one install and removal of a bank of 1000
// macros and 200 samples, each id searched in a pool chain of 1000 macros
// and a directory of 200 samples.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "music/music_banks.h"
#include "music/tests/music_bank_writer.h"
#include "sound/bench/sound_bench_machine.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t file_at = 0x80400000u, pool_at = 0x80420000u, directory_at = 0x80460000u;

void music_bank_install_and_remove(benchmark::State& state) {
    sound_bench::SoundMachine s;
    mips::sb(s.m.rdram, mips::addr(AudioDriver::initialised), 1);
    bank_test::BankSpec bank;
    bank.id = 1;
    bank.type = SoundBankChunk::effect_bank;
    std::vector<bank_test::PoolObject> macros;
    for (std::uint16_t k = 0; k < 1000; ++k) {
        // 7919 is odd and so shares no factor with 32768: the 1000 ids are all different and stay
        // below the list end 0xFFFF. They come out scattered: 0, 7919, 15838, 23757, 31676, 6827
        // and so on.
        const std::uint16_t id = static_cast<std::uint16_t>((k * 7919u) % 32768u);
        bank.macros.push_back(id);
        macros.push_back({id, {0, 0, 0, 0, 0, 0, 0, 0}});
    }
    // The ids run down from 199 while the directory runs up from 0, so id 199 is found at the
    // 200th entry and id 0 at the first: one install looks at 20100 entries.
    for (std::uint16_t k = 0; k < 200; ++k) bank.samples.push_back(static_cast<std::uint16_t>(199 - k));
    bank_test::lay_bank_file(s.m.rdram, file_at, {bank});
    bank_test::lay_pool(s.m.rdram, pool_at, {macros, {}, {}, {}});
    bank_test::Bytes directory;
    for (std::uint32_t k = 0; k < 200; ++k) {
        directory.u16(k), directory.u16(0), directory.u32(0x400 * k);
        for (int w = 0; w < 4; ++w) directory.u32(0);
    }
    directory.u16(SampleDirectoryEntry::end), directory.u16(0);
    bank_test::lay(s.m.rdram, directory_at, directory);
    std::uint32_t installed = 0;
    for (auto _ : state) {
        mips::sw(s.m.rdram, s.m.ctx.r[mips::sp] + 16, mips::addr(pool_at));
        installed += s.call(func_80084290, {file_at, 1, 0x80600000u, directory_at});
        // Takes the bank off again, so that the next round installs into slot 0; without it the
        // stack would fill up at 128 banks and further installs would return 0.
        installed += s.call(func_80084624, {});
    }
    if (installed != 2 * state.iterations()) state.SkipWithError("the bank did not install and remove");
}
BENCHMARK(music_bank_install_and_remove)->Unit(benchmark::kMicrosecond);

}  // namespace
