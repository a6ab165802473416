// Staging a 200 MB zip against Debian's unzip extracting the same archive on
// the same machine, both in MB/s of the archive's entries (goal: at least
// 0.8 times unzip's rate).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "../tests/install_fixtures.h"
#include "ui/mod_install.h"

namespace {

namespace fs = std::filesystem;
using namespace install_fixtures;

constexpr std::uint64_t payload_bytes = 200ull * 1000 * 1000;

// One zip holding one packed mod of 200 MB of text-like data, deflated.
struct BigZip {
    aesk_testing::TempFolder folder{"mod_install_bench"};
    fs::path zip = folder / "big.zip";
    fs::path mods = folder / "mods";
    bool made = false;

    BigZip() {
        fs::create_directories(mods);
        made = big_mod_zip(zip, payload_bytes, true);
    }
};

BigZip& big_zip() {
    static BigZip zip;
    return zip;
}

void BM_StageBigZip(benchmark::State& state) {
    BigZip& zip = big_zip();
    if (!zip.made) {
        state.SkipWithError("python3 could not make the fixture");
        return;
    }
    for (auto _ : state) {
        vantorui::ModInstallation installation;
        vantorui::install_mods_from_paths({zip.zip}, installation, zip.mods);
        if (installation.pending.size() != 1 || !installation.errors.empty()) {
            state.SkipWithError("the fixture did not stage");
            return;
        }
        state.PauseTiming();
        fs::remove(zip.mods / "big.vtm.new");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload_bytes));
}

void BM_UnzipBigZip(benchmark::State& state) {
    BigZip& zip = big_zip();
    const fs::path out = zip.folder / "unzipped";
    const std::string command = "unzip -o -qq " + quoted(zip.zip) + " -d " + quoted(out);
    for (auto _ : state) {
        if (aesk_testing::shell_run(command).exit_code != 0) {
            state.SkipWithError("unzip failed (package unzip)");
            return;
        }
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload_bytes));
}

BENCHMARK(BM_StageBigZip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnzipBigZip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
