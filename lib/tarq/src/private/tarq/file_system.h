#pragma once
// The file systems of texture packs: a folder or a zip archive (".tqz"), read
// through one interface. Paths that cross it are UTF-8, relative to the pack's
// root. getSize and load may be called from several threads at once; listing,
// exists and makeCanonical belong to the thread that loads the pack.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Tarq {

class FileSystemIteratorImplementation {
public:
    virtual ~FileSystemIteratorImplementation() = default;
    // The current file's path; valid until the next increment.
    virtual const std::string& value() = 0;
    virtual void increment() = 0;
    // Whether `other`, an iterator of the same file system, stands at the
    // same position.
    virtual bool equals(const FileSystemIteratorImplementation& other) const = 0;
};

using FileSystemIterator = std::shared_ptr<FileSystemIteratorImplementation>;

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Iteration lists files only, never folders, in no defined order. end()
    // hands out the same object for the file system's whole life.
    virtual FileSystemIterator begin() = 0;
    virtual FileSystemIterator end() = 0;
    // Reads the whole file into `destination`, sized by the caller with
    // getSize. False when the file is missing or cannot be read in full.
    virtual bool load(const std::string& path, uint8_t* destination, uint64_t destinationSize) = 0;
    // 0 when the file is missing.
    virtual uint64_t getSize(const std::string& path) = 0;
    virtual bool exists(const std::string& path) = 0;
    // A folder gives the existing file's path relative to its root as stored
    // on disk, or "" when there is none; an archive gives `path` unchanged.
    virtual std::string makeCanonical(const std::string& path) = 0;
};

// A pack in a folder. A path that is absolute, climbs above the root with
// "..", or reaches outside it through a symbolic link is missing for every
// operation: a pack cannot read the rest of the disk.
class FileSystemDirectory : public FileSystem {
public:
    explicit FileSystemDirectory(const std::filesystem::path& root);
    ~FileSystemDirectory() override;

    FileSystemIterator begin() override;
    FileSystemIterator end() override;
    // True when the file fills the destination: a file that shrank after
    // getSize fails rather than leaving stale bytes behind its end.
    bool load(const std::string& path, uint8_t* destination, uint64_t destinationSize) override;
    uint64_t getSize(const std::string& path) override;
    // Folders exist too. Host errors other than "not found" are thrown as
    // std::filesystem::filesystem_error of the operation "exists".
    bool exists(const std::string& path) override;
    // When no file has the exact name, each component that is missing falls
    // back to a name that differs only in ASCII letter case, so packs made on
    // a file system that ignores case still resolve here.
    std::string makeCanonical(const std::string& path) override;

private:
    std::filesystem::path root_;
    FileSystemIterator end_;
};

// A pack in a zip archive, mapped read-only for the file system's life and
// indexed once. Entries stored, deflated or zstd-compressed (method 93) are
// listed; folders and other methods are not. Names with "\\" are listed with
// "/"; a later entry of the same name replaces an earlier one.
class FileSystemZip : public FileSystem {
public:
    // Entries larger than this (uncompressed or compressed) are not listed, so
    // no archive can make a reader allocate more.
    static constexpr uint64_t maximumEntrySize = uint64_t(256) << 20;

    // Null when the archive cannot be mapped or its central directory read.
    // With a non-empty basePath only the entries below "basePath/" are
    // listed, under their names without that prefix.
    static std::unique_ptr<FileSystemZip> create(const std::filesystem::path& archivePath, const std::string& basePath);
    ~FileSystemZip() override;

    FileSystemIterator begin() override;
    FileSystemIterator end() override;
    // False when the destination is smaller than the entry, or the entry's
    // data is damaged (bounds, length, checksum); only the entry's size in
    // bytes of the destination is written.
    bool load(const std::string& path, uint8_t* destination, uint64_t destinationSize) override;
    uint64_t getSize(const std::string& path) override;
    bool exists(const std::string& path) override;
    std::string makeCanonical(const std::string& path) override;

    struct Context;

private:
    FileSystemZip();
    std::unique_ptr<Context> context_;
    FileSystemIterator end_;
};

}  // namespace Tarq
