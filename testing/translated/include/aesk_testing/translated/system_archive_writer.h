/*
 * Turns lists of slash-separated paths into archive bytes written straight into the caller's
 * image. For each archive, write() stores a 32-byte table entry, then place_archive() builds a
 * temporary tree with insert(), flattens it into records and lays down a header, those records and
 * the file data. The end offset it returns decides where the next archive starts, so archives lie
 * in list order. The tree only points at the caller's FixtureFile objects, which must stay alive
 * and unmoved until write() returns.
 */
#pragma once
// The fixture writer of the file system's tests: places the archive table,
// archives with nested directories and their files (raw, or compressed by
// zlib) into a cartridge image, in the layout the game's data has.
#include <zlib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "romfixture/romfixture.h"

namespace system_test {

struct FixtureFile {
    std::string path;  // components separated by '/'
    std::vector<std::uint8_t> bytes;
    bool compressed = false;
    int level = 9;  // zlib level of a compressed file
};

struct FixtureArchive {
    std::string name;
    std::vector<FixtureFile> files;
    bool mountable = true;
};

inline constexpr std::size_t table_rom = 0x131EA0;  // cartridge 0xB0131EA0
// Archive offsets in the table count from here, 0x40 past table_rom, exactly the room that two
// 32-byte entries take.
inline constexpr std::size_t table_base_rom = 0x131EE0;

inline std::vector<std::uint8_t> zlib_compress(const std::vector<std::uint8_t>& in, int level) {
    // compressBound gives the worst-case length; compress2 then lowers size to the real one, and
    // the resize drops the unused tail so that the stored size is exact.
    uLongf size = compressBound(in.size());
    std::vector<std::uint8_t> out(size);
    compress2(out.data(), &size, in.data(), in.size(), level);
    out.resize(size);
    return out;
}

class ArchiveWriter {
public:
    explicit ArchiveWriter(romfixture::ImageBuilder& image) : image_(image) {}

    // Up to the table's two entries; archives follow the table one after the other.
    void write(const std::vector<FixtureArchive>& archives) {
        std::size_t at = 0x100;
        for (std::size_t i = 0; i < archives.size(); ++i) {
            std::vector<std::uint8_t> entry(32, 0);
            // Copying at most 23 characters keeps byte 23 zero, which ends the name before the
            // word at 0x18.
            for (std::size_t k = 0; k < archives[i].name.size() && k < 23; ++k) {
                entry[k] = static_cast<std::uint8_t>(archives[i].name[k]);
            }
            image_.place(table_rom + 32 * i, entry);
            image_.place_word(table_rom + 32 * i + 0x18, archives[i].mountable ? 0 : 1);
            image_.place_word(table_rom + 32 * i + 0x1C, static_cast<std::uint32_t>(at));
            at = place_archive(table_base_rom + at, archives[i]) - table_base_rom;
            // Rounds up to a 16-byte boundary: 0x1235 becomes 0x1240.
            at = (at + 15) & ~std::size_t{15};
        }
    }

private:
    struct Node {
        std::string name;
        const FixtureFile* file = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        std::size_t entries() const {
            std::size_t n = 1;
            for (const auto& c : children) n += c->entries();
            return n;
        }
    };

    static void insert(Node& root, const FixtureFile& file) {
        Node* node = &root;
        std::size_t start = 0;
        for (;;) {
            const std::size_t slash = file.path.find('/', start);
            const std::string part = file.path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            Node* next = nullptr;
            for (auto& c : node->children) {
                // A part with a slash after it matches only a directory, the last part only a
                // file, so the two may share a name. A path given twice reuses its node, and the
                // later file replaces the earlier.
                if (c->name == part && (slash != std::string::npos) == (c->file == nullptr)) next = c.get();
            }
            if (next == nullptr) {
                node->children.push_back(std::make_unique<Node>());
                next = node->children.back().get();
                next->name = part;
            }
            node = next;
            if (slash == std::string::npos) {
                node->file = &file;
                return;
            }
            start = slash + 1;
        }
    }

    struct Record {
        const Node* node;
        std::uint32_t span;
    };

    // Parents come before their children and each subtree is contiguous, so a directory's span
    // leads from its record to the one after its subtree. A directory of two files spans 3 * 32 =
    // 96 bytes. The root gets no record.
    static void flatten(const Node& node, std::vector<Record>& out) {
        for (const auto& c : node.children) {
            out.push_back({c.get(), static_cast<std::uint32_t>(32 * c->entries())});
            flatten(*c, out);
        }
    }

    // Returns the image offset past the archive.
    std::size_t place_archive(std::size_t start, const FixtureArchive& archive) {
        Node root;
        for (const FixtureFile& f : archive.files) insert(root, f);
        std::vector<Record> records;
        flatten(root, records);
        const std::uint32_t directory_offset = 16;
        const auto directory_size = static_cast<std::uint32_t>(32 * records.size());
        image_.place_word(start, directory_offset);
        image_.place_word(start + 4, directory_size | 0x80000000u);  // bit 31 is no part of the size
        // File offsets count from the archive's start: with two records the data begins at 16 + 64
        // = 80.
        std::size_t data = directory_offset + directory_size;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::size_t e = start + directory_offset + 32 * i;
            const Node& n = *records[i].node;
            std::vector<std::uint8_t> entry(32, 0);
            for (std::size_t k = 0; k < n.name.size() && k < 16; ++k) entry[0x10 + k] = static_cast<std::uint8_t>(n.name[k]);
            if (n.file == nullptr) {
                entry[0x0C] = 0x80;
                // The span is 16 bits, high byte first, which limits a directory to 2047 records,
                // its own included.
                entry[0x0E] = static_cast<std::uint8_t>(records[i].span >> 8);
                entry[0x0F] = static_cast<std::uint8_t>(records[i].span);
                image_.place(e, entry);
                image_.place_word(e + 8, 0xFFFFFFFFu);
                continue;
            }
            // The zeroed entry goes in before its words; placed later, it would erase them.
            image_.place(e, entry);
            std::vector<std::uint8_t> stored =
                n.file->compressed ? zlib_compress(n.file->bytes, n.file->level) : n.file->bytes;
            image_.place_word(e, static_cast<std::uint32_t>(data));
            image_.place_word(e + 4, static_cast<std::uint32_t>(n.file->bytes.size()));
            image_.place_word(e + 8, n.file->compressed ? static_cast<std::uint32_t>(stored.size()) : 0xFFFFFFFFu);
            image_.place(start + data, stored);
            data += stored.size() + 1;  // the next file starts at an odd place as often as not
        }
        return start + data;
    }

    romfixture::ImageBuilder& image_;
};

}  // namespace system_test
