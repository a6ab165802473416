// Reading pack entries from the mapping (stored, deflate, zstd; one and four
// threads) against zlib's raw inflate and ZSTD_decompress of the same bytes,
// lookups by name in a 10,000-entry archive, and resolving a 10,000-file pack.
#include <benchmark/benchmark.h>
#include <zip.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "tarq/file_system.h"
#include "tarq/replacement_database.h"

namespace {

// Measures pack reading on archives that are written once, on first use, into a temporary folder.
// One archive holds the same 4 MiB payload stored, deflated and as a zstd frame; the other holds
// 10,000 tiny files for the name lookups and path resolving. The compressed bytes are also kept in
// memory, so that the plain zlib and zstd benchmarks decode exactly what the archive reads decode.
// Throughput is counted in uncompressed bytes throughout, which makes the rates comparable.
constexpr size_t entrySize = 4 << 20;

// Makes bytes that compress, but not to nothing: a base value held for 64 bytes plus noise of 0 to
// 7. Bytes 640 to 703 have base 10 and so lie in 10 to 17; the maximum is 199 + 7 = 206, which
// fits a byte. The fixed seed gives the same payload on each run.
std::string imageLike(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245 + 12345;
        bytes[i] = static_cast<char>((i / 64) % 200 + ((state >> 24) & 7));
    }
    return bytes;
}

// The folder is declared first, so it is destroyed after the file systems that were opened on
// archives in it. The payload is filled before the constructor body compresses it.
struct Packs {
    aesk_testing::TempFolder folder{"packs-bench"};
    std::string payload = imageLike(entrySize);
    std::vector<uint8_t> deflateBytes;
    std::vector<uint8_t> zstdFrame;
    std::unique_ptr<Tarq::FileSystemZip> media;
    std::unique_ptr<Tarq::FileSystemZip> many;
    std::unique_ptr<Tarq::FileSystemZip> manyImages;

    Packs() {
        zstdFrame.resize(ZSTD_compressBound(payload.size()));
        // The compression runs while the vector still has its worst-case size; its result then
        // shrinks the vector to the frame's real length.
        zstdFrame.resize(ZSTD_compress(zstdFrame.data(), zstdFrame.size(), payload.data(), payload.size(), 3));
        auto path = folder / "media.tqz";
        {
            int error = 0;
            zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
            add(archive, "stored.dds", payload.data(), payload.size(), ZIP_CM_STORE);
            add(archive, "deflate.dds", payload.data(), payload.size(), ZIP_CM_DEFLATE);
            // Stored, because the bytes are already a zstd frame and must land in the archive
            // unchanged. markZstd can relabel the entry only after zip_close has written the file.
            add(archive, "zstd.dds", zstdFrame.data(), zstdFrame.size(), ZIP_CM_STORE);
            zip_close(archive);
        }
        markZstd(path, "zstd.dds");
        {
            int error = 0;
            zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
            zip_stat_t stat;
            zip_stat(archive, "deflate.dds", 0, &stat);
            deflateBytes.resize(stat.comp_size);
            // ZIP_FL_COMPRESSED returns the entry's bytes without inflating them: a raw deflate
            // stream, the input for BM_ZlibRawInflate.
            zip_file_t* file = zip_fopen(archive, "deflate.dds", ZIP_FL_COMPRESSED);
            zip_fread(file, deflateBytes.data(), deflateBytes.size());
            zip_fclose(file);
            zip_discard(archive);
        }
        media = Tarq::FileSystemZip::create(path, "");
        auto manyPath = folder / "many.tqz";
        {
            int error = 0;
            zip_t* archive = zip_open(manyPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
            for (int i = 0; i < 10000; ++i) {
                // The lookup and resolve benchmarks build their names with the same hashToString,
                // so they match these entries.
                std::string name = "textures/" + Tarq::ReplacementDatabase::hashToString(i) + ".png";
                add(archive, name.c_str(), "x", 1, ZIP_CM_STORE);
            }
            zip_close(archive);
        }
        many = Tarq::FileSystemZip::create(manyPath, "");
    }

    // The final 0 of zip_source_buffer leaves the data with the caller, and libzip reads it as
    // late as zip_close. It must therefore stay alive until then, as the two members and the
    // string literal passed here do.
    static void add(zip_t* archive, const char* name, const void* data, size_t size, int32_t method) {
        zip_source_t* source = zip_source_buffer(archive, data, size, 0);
        zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
        zip_set_file_compression(archive, index, method, 9);
    }

    // A stored entry holding a zstd frame becomes a method-93 entry with the
    // payload's sizes and checksum, in its local and central headers.
    void markZstd(const std::filesystem::path& path, const std::string& name) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Closed here because the same path is rewritten below.
        in.close();
        uint32_t crc = crc32_z(0, reinterpret_cast<const Bytef*>(payload.data()), payload.size());
        uint32_t size = static_cast<uint32_t>(payload.size());
        uint16_t method = 93;
        // The end record sits at the tail of the archive, hence the search from the back. Its
        // field at +16 is the offset of the central directory.
        size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
        uint32_t at;
        std::memcpy(&at, bytes.data() + end + 16, 4);
        // Walks the central headers and stops at the first other signature, such as the end
        // record's.
        while (bytes.compare(at, 4, "PK\x01\x02") == 0) {
            uint16_t nameLength, extraLength, commentLength;
            std::memcpy(&nameLength, bytes.data() + at + 28, 2);
            std::memcpy(&extraLength, bytes.data() + at + 30, 2);
            std::memcpy(&commentLength, bytes.data() + at + 32, 2);
            if (bytes.compare(at + 46, nameLength, name) == 0) {
                uint32_t local;
                std::memcpy(&local, bytes.data() + at + 42, 4);
                // Method, checksum and uncompressed size change in both headers. The compressed
                // size stays, since the stored length already is the frame's length.
                std::memcpy(bytes.data() + at + 10, &method, 2);
                std::memcpy(bytes.data() + at + 16, &crc, 4);
                std::memcpy(bytes.data() + at + 24, &size, 4);
                std::memcpy(bytes.data() + local + 8, &method, 2);
                std::memcpy(bytes.data() + local + 14, &crc, 4);
                std::memcpy(bytes.data() + local + 22, &size, 4);
            }
            // A header is 46 fixed bytes plus three variable fields: "stored.dds" with no extra
            // field or comment advances by 56.
            at += 46 + nameLength + extraLength + commentLength;
        }
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the constructor opens it again.
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

// Initialization of a local static is thread-safe: with four threads one builds the packs and the
// others wait, before their timed loops begin.
Packs& packs() {
    static Packs instance;
    return instance;
}

// Each thread decodes into its own buffer, while the file system is shared. The buffer has the
// uncompressed size, which for the zstd entry is the size that markZstd wrote.
void readEntry(benchmark::State& state, const char* name) {
    Packs& p = packs();
    std::vector<uint8_t> buffer(entrySize);
    for (auto _ : state) {
        if (!p.media->load(name, buffer.data(), buffer.size())) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * entrySize);
}

void BM_ReadStored(benchmark::State& state) { readEntry(state, "stored.dds"); }
void BM_ReadDeflate(benchmark::State& state) { readEntry(state, "deflate.dds"); }
void BM_ReadZstd(benchmark::State& state) { readEntry(state, "zstd.dds"); }
// Wall-clock time makes the four-thread rate the combined throughput of the threads.
BENCHMARK(BM_ReadStored)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_ReadDeflate)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_ReadZstd)->Threads(1)->Threads(4)->UseRealTime();

void BM_ZlibRawInflate(benchmark::State& state) {
    Packs& p = packs();
    std::vector<uint8_t> buffer(entrySize);
    for (auto _ : state) {
        z_stream stream{};
        // Negative window bits select raw deflate, as zip entries carry no zlib header or trailer.
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = p.deflateBytes.data();
        stream.avail_in = static_cast<uInt>(p.deflateBytes.size());
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        // One call is enough, because the whole input is present and the output buffer holds the
        // full payload.
        inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * entrySize);
}
BENCHMARK(BM_ZlibRawInflate)->Threads(1)->Threads(4)->UseRealTime();

void BM_ZstdDecompress(benchmark::State& state) {
    Packs& p = packs();
    std::vector<uint8_t> buffer(entrySize);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZSTD_decompress(buffer.data(), buffer.size(), p.zstdFrame.data(), p.zstdFrame.size()));
    }
    state.SetBytesProcessed(state.iterations() * entrySize);
}
BENCHMARK(BM_ZstdDecompress)->Threads(1)->Threads(4)->UseRealTime();

void BM_LookupByName(benchmark::State& state) {
    Packs& p = packs();
    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i) {
        // 7919 shares no factor with 10,000, so each name occurs once, in scattered order: 0,
        // 7919, 5838, 3757 and so on. The largest product, about 79 million, fits an int.
        names.push_back("textures/" + Tarq::ReplacementDatabase::hashToString(i * 7919 % 10000) + ".png");
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.many->getSize(names[i++ % names.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupByName);

void BM_ResolvePaths(benchmark::State& state) {
    Packs& p = packs();
    Tarq::ReplacementDatabase database;
    for (int i = 0; i < 10000; ++i) {
        std::string hash = Tarq::ReplacementDatabase::hashToString(i);
        // Odd entries have an empty path and carry just the hash; even ones also give the path,
        // without the ".png" that the archive's names have.
        database.addReplacement({i % 2 ? "" : "textures/" + hash, {hash, ""}, Tarq::ReplacementOperation::Auto,
                                 Tarq::ReplacementShift::Auto});
    }
    for (auto _ : state) {
        // A new map per iteration keeps earlier results out of the work; building and freeing it
        // is part of the time.
        Tarq::ReplacementResolvedMap resolved;
        database.resolvePaths(*p.many, 0, resolved, false);
        benchmark::DoNotOptimize(resolved.size());
    }
}
BENCHMARK(BM_ResolvePaths)->Unit(benchmark::kMillisecond);

}  // namespace
