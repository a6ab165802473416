// The archive is indexed once through libzip over the mapping. libzip also
// does the reads, and a zip_t serves one thread at a time while the stream
// workers read one pack from several: each read borrows a reader from a small
// pool opened over the same mapping, so the readers outlive the indexing.
#include <zip.h>
#include <zlib.h>
#include <zstd.h>

#include <mutex>
#include <unordered_map>
#include <vector>

#include "hostos/mapped_file.h"
#include "tarq/file_system.h"

#include "pack_paths.h"

namespace Tarq {

namespace {

enum class ZipCompression : uint32_t { Stored = 0, Deflate = 1, Zstd = 2 };

constexpr uint16_t zipMethodZstd = 93;
constexpr uint32_t dosFolderAttribute = 0x10;

// What load needs to read an entry without searching the archive again. The index matters because
// the map key may differ from the stored name, having had its slashes changed and the base folder
// removed, so libzip could not find it by that key.
struct ZipEntry {
    uint64_t index = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint32_t crc = 0;
    ZipCompression compression = ZipCompression::Stored;
};

using ZipEntries = std::unordered_map<std::string, ZipEntry>;

// Walks the map itself, in its unspecified order. It stays usable because entries are added only
// while create() indexes the archive; a later insertion could rehash the map and invalidate these
// iterators, the stored end_ among them. equals() expects an iterator of the same pack.
class FileSystemZipIterator : public FileSystemIteratorImplementation {
public:
    explicit FileSystemZipIterator(ZipEntries::const_iterator at) : at_(at) {}
    const std::string& value() override { return at_->first; }
    void increment() override { ++at_; }
    bool equals(const FileSystemIteratorImplementation& other) const override {
        return at_ == static_cast<const FileSystemZipIterator&>(other).at_;
    }

private:
    ZipEntries::const_iterator at_;
};

}  // namespace

struct FileSystemZip::Context {
    hostos::MappedFile archive;
    ZipEntries entries;
    std::string basePrefix;
    bool valid = false;

    std::mutex poolMutex;
    std::vector<zip_t*> pool;

    // Runs before the members are destroyed, so the readers are gone before the mapping they read
    // from. Readers still borrowed are not in the pool, hence no load may be running at this
    // point.
    ~Context() {
        for (zip_t* reader : pool) {
            zip_discard(reader);
        }
    }

    zip_t* openReader() {
        zip_error_t error;
        zip_error_init(&error);
        zip_t* reader = nullptr;
        // The 0 tells libzip not to free the buffer, which belongs to the mapping. A successful
        // open takes over the source; after a failed one it still belongs to this function and has
        // to be freed here.
        if (zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error)) {
            reader = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (reader == nullptr) {
                zip_source_free(source);
            }
        }
        zip_error_fini(&error);
        return reader;
    }

    zip_t* borrow() {
        {
            // The lock covers just the pop. Opening a reader parses the archive directory, and
            // doing that outside the lock lets other threads borrow and return meanwhile. The pool
            // grows to the largest number of readers in use at once.
            std::lock_guard lock(poolMutex);
            if (!pool.empty()) {
                zip_t* reader = pool.back();
                pool.pop_back();
                return reader;
            }
        }
        return openReader();
    }

    void giveBack(zip_t* reader) {
        std::lock_guard lock(poolMutex);
        pool.push_back(reader);
    }

    // Fills `entries` from the archive directory. An entry whose details cannot be read clears
    // `valid` and so rejects the whole archive, while folders, files outside the base folder,
    // other compression methods and oversized entries are just left out.
    void index(zip_t* reader) {
        zip_int64_t count = zip_get_num_entries(reader, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            constexpr zip_uint64_t needed =
                ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
            if (zip_stat_index(reader, i, 0, &stat) != 0 || (stat.valid & needed) != needed) {
                valid = false;
                return;
            }
            zip_uint8_t system = 0;
            zip_uint32_t attributes = 0;
            if (zip_file_get_external_attributes(reader, i, 0, &system, &attributes) != 0) {
                valid = false;
                return;
            }
            std::string name = withForwardSlashes(stat.name);
            if (name.empty() || name.back() == '/' || (attributes & dosFolderAttribute) != 0) {
                continue;
            }
            // The prefix ends in "/", so with "hires/" the name "hires/a.dds" becomes "a.dds" and
            // "hires2/a.dds" is skipped.
            if (!basePrefix.empty()) {
                if (name.compare(0, basePrefix.size(), basePrefix) != 0) {
                    continue;
                }
                name.erase(0, basePrefix.size());
                if (name.empty()) {
                    continue;
                }
            }
            ZipEntry entry;
            switch (stat.comp_method) {
            case ZIP_CM_STORE: entry.compression = ZipCompression::Stored; break;
            case ZIP_CM_DEFLATE: entry.compression = ZipCompression::Deflate; break;
            case zipMethodZstd: entry.compression = ZipCompression::Zstd; break;
            default: continue;
            }
            // A size the archive cannot hold, or past the cap, would only
            // make a reader allocate for data that is not there.
            if (stat.size > maximumEntrySize || stat.comp_size > maximumEntrySize ||
                stat.comp_size > archive.size()) {
                continue;
            }
            entry.index = static_cast<uint64_t>(i);
            entry.compressedSize = stat.comp_size;
            entry.uncompressedSize = stat.size;
            entry.crc = stat.crc;
            // Of several entries that reduce to the same name, such as "a\b.dds" and "a/b.dds",
            // the one later in the archive wins.
            entries[name] = entry;
        }
    }
};

namespace {

// Reads exactly `size` bytes of the opened entry and then expects its end,
// at which libzip compares the checksum.
bool readAll(zip_file_t* file, uint8_t* destination, uint64_t size) {
    if (file == nullptr) {
        return false;
    }
    // A failed read gives -1 and a truncated entry a smaller count, and neither equals the size.
    // Accepting null above lets callers pass the result of zip_fopen_index straight in.
    bool ok = zip_fread(file, destination, size) == static_cast<zip_int64_t>(size);
    uint8_t beyond;
    ok = ok && zip_fread(file, &beyond, 1) == 0;
    // The close comes first in the condition so that it also runs after a failed read.
    return zip_fclose(file) == 0 && ok;
}

}  // namespace

FileSystemZip::FileSystemZip() : context_(std::make_unique<Context>()) {}

FileSystemZip::~FileSystemZip() = default;

// Returns null when the file cannot be mapped, is not a readable archive, or fails indexing.
// basePath is given without a trailing slash.
std::unique_ptr<FileSystemZip> FileSystemZip::create(const std::filesystem::path& archivePath,
                                                     const std::string& basePath) {
    std::unique_ptr<FileSystemZip> files(new FileSystemZip());
    Context& context = *files->context_;
    if (!context.archive.open(archivePath)) {
        return nullptr;
    }
    zip_t* reader = context.openReader();
    context.valid = reader != nullptr;
    context.basePrefix = basePath.empty() ? "" : basePath + "/";
    if (context.valid) {
        context.index(reader);
        // The reader goes into the pool even if indexing failed, because the pool is what the
        // destructor of Context empties.
        context.giveBack(reader);
    }
    if (!context.valid) {
        return nullptr;
    }
    // Made only now, when the map has its final content.
    files->end_ = std::make_shared<FileSystemZipIterator>(context.entries.cend());
    return files;
}

FileSystemIterator FileSystemZip::begin() {
    return std::make_shared<FileSystemZipIterator>(context_->entries.cbegin());
}

FileSystemIterator FileSystemZip::end() {
    return end_;
}

bool FileSystemZip::load(const std::string& path, uint8_t* destination, uint64_t destinationSize) {
    auto found = context_->entries.find(path);
    if (found == context_->entries.end()) {
        return false;
    }
    const ZipEntry& entry = found->second;
    // A larger buffer is accepted and filled only up to the entry's size; after a failure it may
    // hold partial data. The map is read without a lock because nothing changes it once create()
    // has returned.
    if (destinationSize < entry.uncompressedSize) {
        return false;
    }
    zip_t* reader = context_->borrow();
    if (reader == nullptr) {
        return false;
    }
    bool ok = false;
    if (entry.compression == ZipCompression::Zstd) {
        // libzip cannot decode method 93: it hands over the raw frame.
        std::vector<uint8_t> frame(entry.compressedSize);
        if (readAll(zip_fopen_index(reader, entry.index, ZIP_FL_COMPRESSED), frame.data(), frame.size())) {
            // The capacity is the indexed size, not destinationSize, so a frame that unpacks to
            // more fails instead of spilling into the rest of the buffer. The checksum is compared
            // here because libzip saw just the compressed bytes.
            size_t produced = ZSTD_decompress(destination, entry.uncompressedSize, frame.data(), frame.size());
            ok = !ZSTD_isError(produced) && produced == entry.uncompressedSize &&
                 crc32_z(crc32_z(0, nullptr, 0), destination, produced) == entry.crc;
        }
    } else {
        ok = readAll(zip_fopen_index(reader, entry.index, 0), destination, entry.uncompressedSize);
    }
    context_->giveBack(reader);
    return ok;
}

uint64_t FileSystemZip::getSize(const std::string& path) {
    auto found = context_->entries.find(path);
    return found == context_->entries.end() ? 0 : found->second.uncompressedSize;
}

bool FileSystemZip::exists(const std::string& path) {
    return context_->entries.count(path) != 0;
}

// Names match exactly, letter case included, and a name that is not in the archive also comes back
// unchanged. Callers need exists() to learn whether it is there.
std::string FileSystemZip::makeCanonical(const std::string& path) {
    return path;
}

}  // namespace Tarq
