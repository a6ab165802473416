// Loading a folder pack into the texture cache on the first Vulkan device:
// 1,000 streamed entries and 50 preloaded 64 x 64 PNGs written by
// ImageMagick, and a 20 MB low-mip cache written here at the start (1,280
// 64 x 64 RGBA8 placeholders). Reports the load's time, the part of it spent holding the
// texture map for the preloads, how long a lookup on another thread waited
// for the map meanwhile, and the stream workers' average read time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "strov/render_interface.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/texture_cache.h"
#include "aesk_testing/tarq/tarq_low_mip_writer.h"

using namespace Tarq;
namespace fs = std::filesystem;

namespace {

// Builds a pack in the temporary folder unless an earlier run left one, then times five loads of
// it into a single texture cache. During each load a second thread calls useTexture without pause
// and keeps its longest wait; the waits are summed and reported as means. Pictures and low-mip
// records share the names p0, p1 and so on, so each of the 1,050 pictures has a record and the
// last 230 records have no picture.
constexpr int streamed = 1000, preloaded = 50, placeholders = 1280;

void writeLowMipCache(const fs::path &pack) {
    tarq_test::LowMipWriter writer;
    // A row is 64 texels of 4 bytes, 256 bytes, so 64 rows take 16,384 bytes and the 1,280 records
    // together 20,971,520 bytes of texels. One level serves for all records.
    const tarq_test::LowMipLevel level = tarq_test::countingLevel(64 * 4, 64, 256, 1);
    for (int i = 0; i < placeholders; i++) {
        // R8G8B8A8_UNORM, one level.
        writer.record("p" + std::to_string(i) + ".png", 64, 64, 28, {level});
    }
    // The stream is a temporary, so the file is flushed and closed by the end of this statement.
    std::ofstream(pack / "tarq-low-mip-cache.bin", std::ios::binary)
        .write(reinterpret_cast<const char *>(writer.bytes.data()), std::streamsize(writer.bytes.size()));
}

fs::path makePack() {
    const fs::path pack = fs::temp_directory_path() / "tarq_packs_bench";
    if (!fs::exists(pack / "tarq-low-mip-cache.bin")) {
        fs::create_directories(pack);
        writeLowMipCache(pack);
    }
    // tarq.json is written last, so its presence marks a finished pack. Changed counts take effect
    // only after the old folder is deleted.
    if (fs::exists(pack / "tarq.json")) {
        return pack;
    }
    fs::create_directories(pack);
    const std::string picture = (pack / "p0.png").string();
    std::system(("convert -size 64x64 plasma:red-blue -depth 8 '" + picture + "'").c_str());
    nlohmann::json textures = nlohmann::json::array();
    for (int i = 0; i < streamed + preloaded; i++) {
        const std::string name = "p" + std::to_string(i);
        if (i != 0) {
            // p0.png is the source and is skipped, since copying a file onto itself is an error.
            // Overwriting lets a pack that was left half-written be completed.
            fs::copy_file(picture, pack / (name + ".png"), fs::copy_options::overwrite_existing);
        }
        // Hashes run from 1 to 1,050, one for each entry; entries 0 to 49 are preloaded and 50 to
        // 1,049 streamed.
        textures.push_back({{"path", name},
                            {"hashes", {{"tarq", ReplacementDatabase::hashToString(uint64_t(i) + 1)}}},
                            {"operation", i < preloaded ? "preload" : "stream"}});
    }
    std::ofstream(pack / "tarq.json") << nlohmann::json{{"configuration", {{"hashVersion", 5}}}, {"textures", textures}}.dump();
    return pack;
}

void load_pack(benchmark::State &state) {
    auto renderInterface = strov::createInterface(strov::Api::Vulkan);
    auto device = renderInterface ? renderInterface->createDevice("") : nullptr;
    if (!device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    ShaderLibrary library(false, false);
    library.setupCommonShaders(renderInterface.get(), device.get());
    RenderWorker direct(device.get(), "Texture Direct", strov::RenderCommandListType::DIRECT);
    RenderWorker copy(device.get(), "Texture Copy", strov::RenderCommandListType::COPY);
    // hardware_concurrency may return 0, which max turns into 1; 16 hardware threads give 4.
    TextureCache cache(&direct, &copy, std::max(1u, std::thread::hardware_concurrency() / 4), &library);
    cache.setReplacementPoolMaxSize(512u << 20);
    const fs::path pack = makePack();
    double preloadWait = 0, lookupWait = 0;
    for (auto _ : state) {
        // A workload thread's lookups meanwhile: the longest wait for the map.
        std::atomic<bool> loading = true;
        std::atomic<int64_t> longest = 0;
        std::thread lookups([&] {
            while (loading) {
                const auto start = std::chrono::steady_clock::now();
                TextureUse use;
                cache.useTexture(1, 0, use);
                const int64_t waited = (std::chrono::steady_clock::now() - start).count();
                // Only the lookup thread writes this value, so a separate load and store lose no
                // update.
                longest = std::max<int64_t>(longest, waited);
            }
        });
        const bool loaded = cache.loadReplacementDirectory({pack, ""});
        // The flag must drop before the join, or the lookup thread would never leave its loop.
        // Both come before the failure check, because returning with a joinable thread would
        // terminate the program.
        loading = false;
        lookups.join();
        if (!loaded) {
            state.SkipWithError("the pack did not load");
            return;
        }
        preloadWait += double(cache.lastPreloadWaitNanoseconds()) / 1e6;
        lookupWait += double(longest.load()) / 1e6;
    }
    state.counters["preload wait ms"] = preloadWait / double(state.iterations());
    // This is the mean of each load's longest wait, not the longest wait of the whole run.
    state.counters["longest lookup wait ms"] = lookupWait / double(state.iterations());
    state.counters["average stream us"] = double(cache.averageStreamTime());
    state.counters["low-mip MB"] = double(fs::file_size(pack / "tarq-low-mip-cache.bin")) / 1e6;
}
BENCHMARK(load_pack)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
