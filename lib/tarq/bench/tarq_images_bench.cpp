// Replacement images read from a pack and prepared for upload, as a stream
// worker does before the device copy: PNGs decoded to RGBA8 and laid out at
// 256-byte rows, BC1 and BC3 DDS files planned and copied into their upload
// layout. From a folder and from a ".tqz" (stored entries, written by zip);
// the images are 512 x 512 plasmas written by ImageMagick, the DDS files
// with every mip level.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "tarq/dds.h"
#include "tarq/file_system.h"
#include "tarq/replacement_image.h"

namespace {

struct Packs {
    aesk_testing::TempFolder folder{"images-bench"};
    std::unique_ptr<Tarq::FileSystem> directory;
    std::unique_ptr<Tarq::FileSystem> zip;
    bool ready = false;

    Packs() {
        const std::string pack = (folder / "pack").string();
        const std::string commands =
            "mkdir -p " + pack + " && cd " + pack +
            " && convert -seed 1 -size 512x512 plasma: -alpha set -channel A -fx 'i%7==0?0.5:1' +channel"
            " -depth 8 PNG32:image.png"
            " && convert image.png -define dds:compression=dxt1 -define dds:mipmaps=9 bc1.dds"
            " && convert image.png -define dds:compression=dxt5 -define dds:mipmaps=9 bc3.dds"
            " && zip -q -0 ../pack.tqz image.png bc1.dds bc3.dds";
        ready = std::system(commands.c_str()) == 0;
        directory = std::make_unique<Tarq::FileSystemDirectory>(folder / "pack");
        zip = Tarq::FileSystemZip::create(folder / "pack.tqz", "");
        ready = ready && zip != nullptr;
    }
};

Packs &packs() {
    static Packs instance;
    return instance;
}

// Reads `name` and prepares its upload; returns the file's bytes.
uint64_t prepare(Tarq::FileSystem &fileSystem, const std::string &name, std::vector<uint8_t> &file,
                 std::vector<uint8_t> &upload) {
    const uint64_t size = fileSystem.getSize(name);
    file.resize(size);
    if (size == 0 || !fileSystem.load(name, file.data(), size)) {
        return 0;
    }
    if (Tarq::isPNGFile(file.data(), size)) {
        Tarq::DecodedImage image;
        if (!Tarq::decodePNGImage(file.data(), size, image)) {
            return 0;
        }
        upload.resize(Tarq::alignedRGBA8Pitch(image.width) * image.height);
        Tarq::copyRGBA8Rows(image.pixels.get(), image.width, image.height, uint64_t(image.width) * 4, upload.data());
        return size;
    }
    Tarq::DDSTexturePlan plan;
    if (!Tarq::planDDSTexture(file.data(), size, plan)) {
        return 0;
    }
    upload.resize(plan.bufferSize);
    Tarq::copyDDSLevels(file.data(), plan, upload.data());
    return size;
}

void run(benchmark::State &state, bool fromZip, const char *name) {
    Packs &p = packs();
    if (!p.ready) {
        state.SkipWithError("the pack could not be written (convert, zip)");
        return;
    }
    Tarq::FileSystem &fileSystem = fromZip ? *p.zip : *p.directory;
    std::vector<uint8_t> file, upload;
    uint64_t bytes = 0;
    for (auto _ : state) {
        const uint64_t read = prepare(fileSystem, name, file, upload);
        if (read == 0) {
            state.SkipWithError("the image did not load");
            return;
        }
        bytes += read;
        benchmark::DoNotOptimize(upload.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(bytes));
}

void BM_FolderPNG(benchmark::State &state) { run(state, false, "image.png"); }
void BM_FolderBC1(benchmark::State &state) { run(state, false, "bc1.dds"); }
void BM_FolderBC3(benchmark::State &state) { run(state, false, "bc3.dds"); }
void BM_ZipPNG(benchmark::State &state) { run(state, true, "image.png"); }
void BM_ZipBC1(benchmark::State &state) { run(state, true, "bc1.dds"); }
void BM_ZipBC3(benchmark::State &state) { run(state, true, "bc3.dds"); }
BENCHMARK(BM_FolderPNG);
BENCHMARK(BM_FolderBC1);
BENCHMARK(BM_FolderBC3);
BENCHMARK(BM_ZipPNG);
BENCHMARK(BM_ZipBC1);
BENCHMARK(BM_ZipBC3);

} // namespace
