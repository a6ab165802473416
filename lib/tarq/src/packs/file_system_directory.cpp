/*
 * Serves a pack from a plain folder: it lists the regular files below a root and reads, sizes and
 * looks up files by pack path. Lookups first reduce the pack path to a relative one, then resolve
 * links and compare the result with the canonical root, so a path that ends outside the root is
 * treated as absent. The listing applies the same containment test to links it meets. Failed
 * lookups mostly come back as false, 0 or an empty string, while unexpected errors during listing
 * and in exists are thrown.
 */
#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>

#include "tarq/file_system.h"

namespace fs = std::filesystem;

namespace Tarq {

namespace {

// weakly_canonical also accepts a root that does not exist yet. If it fails, the absolute path
// with "." and ".." removed by text stands in, with links left unresolved.
fs::path canonicalRoot(const fs::path& root) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(root, ec);
    return ec ? fs::absolute(root, ec).lexically_normal() : canonical;
}

// Compares whole path components, not characters: "/packs/ab" is not inside "/packs/a" although
// the text begins the same. The root itself counts as inside.
bool inside(const fs::path& canonical, const fs::path& root) {
    auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), canonical.begin(), canonical.end());
    return rootEnd == root.end();
}

// The pack path made relative and free of "." and inner "..", or nothing
// when it is absolute or climbs above the root.
std::optional<fs::path> relativePackPath(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    fs::path relative(path);
    if (relative.has_root_path()) {
        return std::nullopt;
    }
    // Normalizing before the test leaves ".." at the front only when the path really climbs out:
    // "a/../b" becomes "b" and passes, "a/../../b" becomes "../b" and is refused.
    relative = relative.lexically_normal();
    if (!relative.empty() && *relative.begin() == "..") {
        return std::nullopt;
    }
    return relative;
}

// The host path behind a pack path with every link resolved, or nothing when
// that leaves the root.
std::optional<fs::path> containedPath(const fs::path& root, const std::string& path) {
    auto relative = relativePackPath(path);
    if (!relative) {
        return std::nullopt;
    }
    fs::path canonicalBase = canonicalRoot(root);
    std::error_code ec;
    // A missing file is no error here, since weakly_canonical resolves just the part that exists;
    // the callers find out when they open or query it. The containment test has to follow this
    // step because a link can lead out of the root without any ".." in the path.
    fs::path resolved = fs::weakly_canonical(canonicalBase / *relative, ec);
    if (ec || !inside(resolved, canonicalBase)) {
        return std::nullopt;
    }
    return resolved;
}

// Works on bytes and ignores the locale, so letters outside A to Z must match exactly.
bool sameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c); };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
        return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
    });
}

// The entry of `folder` whose name equals `name` but for ASCII letter case;
// of several, the least name, so the answer does not depend on listing order.
std::optional<fs::path> findIgnoringCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    std::optional<std::string> best;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (sameIgnoringAsciiCase(candidate, name) && (!best || candidate < *best)) {
            best = candidate;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return folder / *best;
}

// Single-pass walk over the files below a root. A null enumeration_ marks the end, so value() and
// increment() must not be called in that state. Between calls a live iterator stands on a file
// that passed settle().
class FileSystemDirectoryIterator : public FileSystemIteratorImplementation {
public:
    // The end iterator.
    FileSystemDirectoryIterator() = default;

    explicit FileSystemDirectoryIterator(const fs::path& root) : root_(root), canonicalRoot_(canonicalRoot(root)) {
        std::error_code ec;
        fs::recursive_directory_iterator enumeration(root, ec);
        if (ec) {
            throw fs::filesystem_error("recursive_directory_iterator::recursive_directory_iterator", root, ec);
        }
        if (enumeration != fs::recursive_directory_iterator()) {
            enumeration_ = std::make_shared<fs::recursive_directory_iterator>(std::move(enumeration));
            settle();
        }
    }

    const std::string& value() override {
        if (!cached_) {
            // Entry paths begin with the root as it was given, so the relative name is taken
            // against root_ and not canonicalRoot_. The returned reference changes content once
            // the iterator has moved and value() is called again.
            cachedValue_ = (**enumeration_).path().lexically_relative(root_).string();
            cached_ = true;
        }
        return cachedValue_;
    }

    void increment() override {
        cached_ = false;
        advance();
        settle();
    }

    bool equals(const FileSystemIteratorImplementation& other) const override {
        const auto& that = static_cast<const FileSystemDirectoryIterator&>(other);
        if (!enumeration_ || !that.enumeration_) {
            return !enumeration_ && !that.enumeration_;
        }
        return *enumeration_ == *that.enumeration_;
    }

private:
    void advance() {
        std::error_code ec;
        // Copied first, because the increment replaces the entry and the error should name where
        // the walk stood.
        fs::path at = (**enumeration_).path();
        enumeration_->increment(ec);
        if (ec) {
            throw fs::filesystem_error("recursive_directory_iterator::operator++", at, ec);
        }
        if (*enumeration_ == fs::recursive_directory_iterator()) {
            enumeration_.reset();
        }
    }

    // Moves on until the enumeration stands on a regular file (through links
    // that stay inside the root) or ends.
    void settle() {
        while (enumeration_) {
            const fs::directory_entry& entry = **enumeration_;
            std::error_code ec;
            fs::file_status status = entry.status(ec);
            // Dangling links and entries whose type cannot be determined are passed over; other
            // status errors end the listing with an exception.
            if (ec && status.type() != fs::file_type::not_found && status.type() != fs::file_type::unknown) {
                throw fs::filesystem_error("directory_entry::status", entry.path(), ec);
            }
            if (!ec && fs::is_regular_file(status) && staysInside(entry)) {
                return;
            }
            advance();
        }
    }

    bool staysInside(const fs::directory_entry& entry) const {
        std::error_code ec;
        // Something that is not a link lies inside by construction, as the walk does not follow
        // links to folders. Just links need the costlier resolution.
        if (!entry.is_symlink(ec) || ec) {
            return !ec;
        }
        fs::path target = fs::weakly_canonical(entry.path(), ec);
        return !ec && inside(target, canonicalRoot_);
    }

    std::shared_ptr<fs::recursive_directory_iterator> enumeration_;
    fs::path root_;
    fs::path canonicalRoot_;
    std::string cachedValue_;
    bool cached_ = false;
};

}  // namespace

FileSystemDirectory::FileSystemDirectory(const fs::path& root)
    : root_(root), end_(std::make_shared<FileSystemDirectoryIterator>()) {}

FileSystemDirectory::~FileSystemDirectory() = default;

// Each call opens a new enumeration and throws when the root cannot be listed; the constructor
// does not touch the disk for it.
FileSystemIterator FileSystemDirectory::begin() {
    return std::make_shared<FileSystemDirectoryIterator>(root_);
}

FileSystemIterator FileSystemDirectory::end() {
    return end_;
}

bool FileSystemDirectory::load(const std::string& path, uint8_t* destination, uint64_t destinationSize) {
    auto resolved = containedPath(root_, path);
    if (!resolved) {
        return false;
    }
    std::ifstream in(*resolved, std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    // Asks for exactly destinationSize bytes: a shorter file fails, possibly after part of the
    // buffer was written, and a longer one is cut off and succeeds. Callers take the size from
    // getSize.
    in.read(reinterpret_cast<char*>(destination), static_cast<std::streamsize>(destinationSize));
    return !in.bad() && static_cast<uint64_t>(in.gcount()) == destinationSize;
}

uint64_t FileSystemDirectory::getSize(const std::string& path) {
    auto resolved = containedPath(root_, path);
    if (!resolved) {
        return 0;
    }
    std::error_code ec;
    uintmax_t size = fs::file_size(*resolved, ec);
    // A missing file and an empty one both report 0, so exists has to tell them apart.
    return ec ? 0 : size;
}

bool FileSystemDirectory::exists(const std::string& path) {
    auto resolved = containedPath(root_, path);
    if (!resolved) {
        return false;
    }
    std::error_code ec;
    bool found = fs::exists(*resolved, ec);
    // Absence is a normal answer, but something like a denied permission is thrown instead of
    // passing for a missing file.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        throw fs::filesystem_error("exists", *resolved, ec);
    }
    return found;
}

std::string FileSystemDirectory::makeCanonical(const std::string& path) {
    auto relative = relativePackPath(path);
    if (!relative) {
        return "";
    }
    fs::path base = canonicalRoot(root_);
    std::error_code ec;
    fs::path found = fs::canonical(base / *relative, ec);
    if (ec) {
        // Component by component, the exact name first, then one that differs
        // only in letter case.
        fs::path walked = base;
        for (const fs::path& component : *relative) {
            fs::path exact = walked / component;
            std::error_code statusError;
            // symlink_status does not follow the link, so a dangling link still counts as the
            // exact name; canonical below then fails and the result is empty. For "Textures/A.PNG"
            // over "textures/a.png" both components go through findIgnoringCase and the answer is
            // "textures/a.png".
            if (fs::symlink_status(exact, statusError).type() != fs::file_type::not_found && !statusError) {
                walked = exact;
                continue;
            }
            auto other = findIgnoringCase(walked, component.string());
            if (!other) {
                return "";
            }
            walked = *other;
        }
        found = fs::canonical(walked, ec);
        if (ec) {
            return "";
        }
    }
    // Checked last, since either route to `found` may have passed through links. The returned path
    // names the target of a link, not the link.
    if (!inside(found, base)) {
        return "";
    }
    return found.lexically_relative(base).string();
}

}  // namespace Tarq
