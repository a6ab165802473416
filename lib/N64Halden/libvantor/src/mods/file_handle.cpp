/*
 * Opens a mod either as a zip archive, read through libzip, or as a plain folder, and hands out
 * member contents by name or by index. The constructors report through their error argument, and
 * the zip methods test archive_ for null, so a handle that failed to open answers as if it held
 * nothing. A zip member can be read whole into memory or streamed in pieces to a callback. Both
 * routes check the data against the size in the zip header and read to the end, which makes libzip
 * verify the checksum.
 */
#include "vantor/mods/file_handle.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace vantor::mods {

namespace fs = std::filesystem;

namespace {

// Codes that stem from the file or from memory become FileError; any other code, such as
// ZIP_ER_NOZIP, counts as an invalid zip.
ModOpenError open_error_for(int zip_error) {
    switch (zip_error) {
        case ZIP_ER_OPEN:
        case ZIP_ER_NOENT:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
        case ZIP_ER_MEMORY:
            return ModOpenError::FileError;
        default:
            return ModOpenError::InvalidZip;
    }
}

// libzip opens an empty file as a new, empty archive; as a mod it is no zip.
bool is_empty_file(const fs::path& path) {
    std::error_code ec;
    // On failure file_size returns the largest uintmax_t and sets ec, so a size that cannot be
    // read does not count as empty.
    return fs::file_size(path, ec) == 0 && !ec;
}

}  // namespace

ZipModFileHandle::ZipModFileHandle(const fs::path& path, ModOpenError& error) {
    // A folder opens as a stream here, yet holds no archive to read.
    std::error_code ec;
    std::ifstream probe(path, std::ios::binary);
    if (!probe.is_open() || !fs::is_regular_file(fs::status(path, ec))) {
        error = ModOpenError::FileError;
        return;
    }
    probe.close();
    if (is_empty_file(path)) {
        error = ModOpenError::InvalidZip;
        return;
    }
    int zip_error = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &zip_error);
    error = archive_ != nullptr ? ModOpenError::Good : open_error_for(zip_error);
}

ZipModFileHandle::ZipModFileHandle(std::span<const std::uint8_t> bytes, ModOpenError& error)
    : bytes_(bytes.begin(), bytes.end()) {
    if (bytes_.empty()) {
        error = ModOpenError::InvalidZip;
        return;
    }
    zip_error_t zip_error;
    zip_error_init(&zip_error);
    // The 0 tells libzip not to free the buffer. It reads from bytes_ in place, so those bytes
    // must stay put and unchanged for as long as archive_ is open.
    zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &zip_error);
    if (source == nullptr) {
        zip_error_fini(&zip_error);
        error = ModOpenError::FileError;
        return;
    }
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &zip_error);
    if (archive_ == nullptr) {
        // libzip takes over the source only when the open succeeds, so after a failure it must be
        // freed here. On success it is released together with the archive.
        zip_source_free(source);
        error = open_error_for(zip_error_code_zip(&zip_error));
    } else {
        error = ModOpenError::Good;
    }
    zip_error_fini(&zip_error);
}

ZipModFileHandle::~ZipModFileHandle() {
    if (archive_ != nullptr) {
        // zip_discard closes the archive without writing anything back, and unlike zip_close it
        // cannot fail and leave it open.
        zip_discard(archive_);
    }
}

// An empty member gives an empty vector with exists true, so callers must look at exists and not
// at the size of the result.
std::vector<char> ZipModFileHandle::read_file(const std::string& name, bool& exists) {
    exists = false;
    if (archive_ == nullptr) {
        return {};
    }
    const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    if (index < 0) {
        return {};
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A member of unknown size is refused, because the read loop below runs up to stat.size.
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > max_member_size) {
        return {};
    }
    zip_file_t* member = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (member == nullptr) {
        return {};
    }
    // Grown as bytes arrive, so a header that lies about the size costs no
    // more memory than the data really holds.
    std::vector<char> content;
    constexpr std::size_t chunk = 64 * 1024;
    bool good = true;
    while (content.size() < stat.size) {
        // If each read is filled, a member of 150000 bytes arrives as 65536, 65536 and 18928
        // bytes.
        const std::size_t want = static_cast<std::size_t>(std::min<zip_uint64_t>(chunk, stat.size - content.size()));
        const std::size_t old_size = content.size();
        content.resize(old_size + want);
        const zip_int64_t got = zip_fread(member, content.data() + old_size, want);
        if (got <= 0) {
            good = false;
            break;
        }
        // A short read is legal: the unfilled tail is cut off, and the next turn goes on from
        // there.
        content.resize(old_size + static_cast<std::size_t>(got));
    }
    // Reading on to the end makes libzip check the CRC and notice a member
    // longer than its header says.
    char extra = 0;
    if (good && zip_fread(member, &extra, 1) != 0) {
        good = false;
    }
    zip_fclose(member);
    if (!good) {
        return {};
    }
    exists = true;
    return content;
}

bool ZipModFileHandle::file_exists(const std::string& name) {
    return archive_ != nullptr && zip_name_locate(archive_, name.c_str(), 0) >= 0;
}

std::vector<std::string> ZipModFileHandle::member_names() {
    std::vector<std::string> names;
    if (archive_ == nullptr) {
        return names;
    }
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // The raw flag gives the name bytes as stored, without conversion to UTF-8. Unreadable
        // names are skipped, so a position in the result need not equal the archive index.
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name != nullptr) {
            names.emplace_back(name);
        }
    }
    return names;
}

std::uint64_t ZipModFileHandle::entry_count() {
    if (archive_ == nullptr) {
        return 0;
    }
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

bool ZipModFileHandle::entry_name(std::uint64_t index, std::string& name) {
    // Unlike in member_names, libzip guesses the stored encoding here and returns the name as
    // UTF-8.
    const char* text = archive_ != nullptr ? zip_get_name(archive_, index, ZIP_FL_ENC_GUESS) : nullptr;
    if (text == nullptr) {
        return false;
    }
    name = text;
    return true;
}

bool ZipModFileHandle::file_exists_ignoring_case(const std::string& name) {
    return archive_ != nullptr && zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE) >= 0;
}

bool ZipModFileHandle::entry_size(std::uint64_t index, std::uint64_t& size) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (archive_ == nullptr || zip_stat_index(archive_, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        return false;
    }
    size = stat.size;
    return true;
}

// Passes the member to write in pieces of at most 256 KiB, each with its offset. The verdict comes
// after the last read, so when this returns false the writer may already have received data that
// must not be used.
bool ZipModFileHandle::extract_entry(std::uint64_t index, EntryWriter write, void* context, std::uint64_t limit) {
    std::uint64_t claimed = 0;
    if (!entry_size(index, claimed) || claimed > limit) {
        return false;
    }
    zip_file_t* member = zip_fopen_index(archive_, index, 0);
    if (member == nullptr) {
        return false;
    }
    // Read on until libzip reports the end: only then has it compared the
    // checksum and noticed a member longer than its header says.
    constexpr std::size_t chunk = 256 * 1024;
    std::vector<char> buffer(chunk);
    std::uint64_t offset = 0;
    bool good = true;
    for (;;) {
        const zip_int64_t got = zip_fread(member, buffer.data(), buffer.size());
        if (got == 0) {
            break;
        }
        const std::size_t count = static_cast<std::size_t>(got);
        // The caps were checked against the claimed size, so the member must
        // hold exactly that many bytes.
        if (got < 0 || count > claimed - offset || write(context, offset, buffer.data(), count) != count) {
            good = false;
            break;
        }
        offset += count;
    }
    zip_fclose(member);
    // A member that ends early leaves offset below claimed and fails here.
    return good && offset == claimed;
}

LooseModFileHandle::LooseModFileHandle(const fs::path& path, ModOpenError& error) : root_path_(path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || status.type() == fs::file_type::not_found) {
        error = ModOpenError::FileError;
    } else if (!fs::is_directory(status)) {
        error = ModOpenError::NotAFileOrFolder;
    } else {
        error = ModOpenError::Good;
    }
}

std::vector<char> LooseModFileHandle::read_file(const std::string& name, bool& exists) {
    exists = false;
    if (!file_exists(name)) {
        return {};
    }
    std::ifstream in(root_path_ / fs::path(name), std::ios::binary);
    if (!in.good()) {
        return {};
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0) {
        return {};
    }
    std::vector<char> content(static_cast<std::size_t>(size));
    in.read(content.data(), size);
    // A file that shrank after its size was taken yields fewer bytes and is reported as not
    // existing.
    if (in.gcount() != size) {
        return {};
    }
    exists = true;
    return content;
}

bool LooseModFileHandle::file_exists(const std::string& name) {
    std::error_code ec;
    return fs::is_regular_file(fs::status(root_path_ / fs::path(name), ec));
}

}  // namespace vantor::mods
