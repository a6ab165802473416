// File-read throughput through the loader job: whole files of a fixture
// archive read raw and inflated, each read a synchronous request that the
// loader serves step by step, yielding between passes as in the game.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/system_archive_writer.h"
#include "system/bench/system_bench_session.h"
#include "system/system_files.h"

using namespace translated::records;

namespace {

using namespace translated::system;

constexpr std::uint32_t path_text = 0x80540000u;
constexpr std::uint32_t destination = 0x80800000u;
constexpr std::size_t file_size = 384u << 10;

// Text with words repeated near and far and some noise: compresses about as
// the game's data does, neither trivially nor not at all.
std::vector<std::uint8_t> content() {
    static const char* words[] = {"mission ", "convoy ", "the ", "shield ", "target\n", "of ", "wing ", "aeskyra "};
    std::vector<std::uint8_t> d;
    std::uint32_t x = 2024;
    while (d.size() < file_size) {
        x = x * 1103515245u + 12345u;
        if ((x >> 28) < 12) {
            for (const char* c = words[(x >> 16) & 7]; *c != 0; ++c) d.push_back(static_cast<std::uint8_t>(*c));
        } else {
            d.push_back(static_cast<std::uint8_t>(x >> 8));
        }
    }
    d.resize(file_size);
    return d;
}

struct Files {
    std::uint32_t requester = 0;
};
Files files;

system_bench::GameSession& session() {
    return system_bench::GameSession::get(
        [](romfixture::ImageBuilder& image) {
            const std::vector<std::uint8_t> bytes = content();
            system_test::ArchiveWriter(image).write(
                {{"bench", {{"raw.bin", bytes}, {"packed.bin", bytes, true, 6}}}});
        },
        [](system_bench::GameSession& s) {
            s.start_file_system();
            files.requester = s.create_job(8, 512, 10, 0x80100F00u);
            s.write_cstring(path_text, "bench");
            s.call_v0(func_80004F24, {path_text});
        });
}

void read_whole_file(benchmark::State& state, const char* path) {
    system_bench::GameSession& s = session();
    std::uint32_t handle = 0;
    s.on_game_thread([&] {
        s.write_cstring(path_text, path);
        s.set_args({files.requester, 0, 0, path_text});
        s.set_stack_arg(0, 0);
        s.call(func_800051DC);
        handle = s.v0();
    });
    for (auto _ : state) {
        s.on_game_thread([&] {
            s.set_args({files.requester, 0, handle, 0});
            s.set_stack_arg(0, static_cast<std::uint32_t>(file_size));
            s.set_stack_arg(1, destination);
            s.call(func_800055A0);
        });
    }
    s.on_game_thread([&] { s.call_v0(func_800053A0, {files.requester, handle}); });
    if (s.read_bytes(destination, file_size) != content()) state.SkipWithError("the file read back differs");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file_size));
}

void BM_RawRead(benchmark::State& state) { read_whole_file(state, "raw.bin"); }
void BM_CompressedRead(benchmark::State& state) { read_whole_file(state, "packed.bin"); }

// The work runs on game threads, so the benchmark's own CPU time says nothing.
BENCHMARK(BM_RawRead)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressedRead)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
