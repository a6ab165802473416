// Cost of one code check, the digest table built on the heap and given back
// with it, and of the digest of the 8 code bytes alone.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "aesk_testing/translated/task_machine.h"
#include "code_check/code_check.h"
#include "heap/heap.h"
#include "records/code_check.h"
#include "records/save_data.h"

namespace {

using namespace translated::records;
using C = CodeCheck;

constexpr std::uint32_t code = 0x80600000u, result = 0x80600010u;

struct CheckMachine : translated::testing::TaskMachine {
    CheckMachine() {
        // The digest routine loads its starting value with a lui and an ori.
        word(C::digest_code_first, 0x3C025A3Cu);
        word(C::digest_code_first + 8, 0x344296E1u);
        // No code matches but the last: every entry is compared.
        for (std::uint32_t i = 0; i < C::code_count; ++i) word(C::expected_digests + 4 * i, 0x01010101u * i);
        word(kept_code_list, 0x000409FFu);
        word(code, 0x41455348u);
        word(code + 4, 0x4B313437u);
    }
};

void BM_CodeCheck(benchmark::State& state) {
    CheckMachine m;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.call(func_80076E00, {code, C::set, result}));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CodeCheck);

void BM_DigestOfACode(benchmark::State& state) {
    CheckMachine m;
    const std::uint32_t table = m.call(func_800770A0, {});
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.call(func_80077054, {table, code, C::code_length}));
    }
    m.call(func_8000227C, {table});
}
BENCHMARK(BM_DigestOfACode);

}  // namespace
