// Staging a big zip against Debian's unzip extracting the same archive,
// in turn within each iteration, both in MB/s of the archive's entries
// (goal: at least 0.8 times unzip's rate). The archive holds one packed mod
// of text-like data, deflated: 200 MB for the figure, and 8 MB for a quick
// run that only shows the program still works.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/install_fixtures.h"
#include "aesk_testing/bench/same_run.h"
#include "ui/mod_install.h"

namespace {

namespace fs = std::filesystem;
using namespace install_fixtures;

struct BigZip {
    aesk_testing::TempFolder folder{"mod_install_bench"};
    fs::path zip = folder / "big.zip";
    fs::path mods = folder / "mods";
    bool made = false;

    explicit BigZip(std::uint64_t payload_bytes) {
        fs::create_directories(mods);
        made = big_mod_zip(zip, payload_bytes, true);
    }
};

// Made once per size: writing the archive takes longer than staging it.
BigZip& big_zip(std::uint64_t payload_bytes) {
    static std::map<std::uint64_t, std::unique_ptr<BigZip>> zips;
    std::unique_ptr<BigZip>& zip = zips[payload_bytes];
    if (zip == nullptr) zip = std::make_unique<BigZip>(payload_bytes);
    return *zip;
}

// The argument is the mod's size in MB.
void BM_StageAgainstUnzip(benchmark::State& state) {
    const std::uint64_t payload_bytes = std::uint64_t(state.range(0)) * 1000 * 1000;
    BigZip& zip = big_zip(payload_bytes);
    if (!zip.made) {
        state.SkipWithError("python3 could not make the fixture");
        return;
    }
    const fs::path out = zip.folder / "unzipped";
    const std::string command = "unzip -o -qq " + quoted(zip.zip) + " -d " + quoted(out);
    std::vector<double> stage_rates, unzip_rates;
    const double megabytes = double(payload_bytes) / 1e6;
    for (auto _ : state) {
        bool staged = false, unzipped = false;
        const double stage_seconds = aesk_bench::time_round([&] {
            vantorui::ModInstallation installation;
            vantorui::install_mods_from_paths({zip.zip}, installation, zip.mods);
            staged = installation.pending.size() == 1 && installation.errors.empty();
        });
        const double unzip_seconds =
            aesk_bench::time_round([&] { unzipped = aesk_testing::shell_run(command).exit_code == 0; });
        if (!staged || !unzipped) {
            state.SkipWithError(!staged ? "the fixture did not stage" : "unzip failed (package unzip)");
            break;
        }
        stage_rates.push_back(megabytes / stage_seconds);
        unzip_rates.push_back(megabytes / unzip_seconds);
        state.PauseTiming();
        fs::remove(zip.mods / "big.vtm.new");
        fs::remove_all(out);
        state.ResumeTiming();
    }
    if (stage_rates.empty()) return;
    const double stage = aesk_bench::median(stage_rates), unzip = aesk_bench::median(unzip_rates);
    state.counters["stage_MB_per_s"] = stage;
    state.counters["unzip_MB_per_s"] = unzip;
    state.counters["ratio"] = stage / unzip;
}

BENCHMARK(BM_StageAgainstUnzip)->Arg(200)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
