/*
 * Checks packs read from ZIP archives against what other tools read from the same files. The
 * fixture runs zip, zstd and a Python script once to make stored, deflated and mixed archives, and
 * all tests share them. The tests cover listing, base folders, duplicate names and destination
 * sizes, then patch header fields or cut archives short and expect the read or the opening to
 * fail. A last test reads one pack from several threads at once.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/temp_folder.h"
#include "tarq/file_system.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A failed ASSERT leaves only this helper. The test is marked as failed, but its caller carries
// on.
void run(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// For the fixture set-up, whose failure must fail every test rather than
// skip them.
bool runs(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

std::set<std::string> listing(Tarq::FileSystem& files) {
    std::set<std::string> paths;
    auto end = files.end();
    for (auto it = files.begin(); !it->equals(*end); it->increment()) {
        paths.insert(it->value());
    }
    return paths;
}

std::string load(Tarq::FileSystem& files, const std::string& path) {
    // Sizes the buffer by getSize, so a wrong size shows up as a failed load or as different
    // contents.
    std::string bytes(files.getSize(path), '\0');
    if (!files.load(path, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size())) {
        return "<failed>";
    }
    return bytes;
}

// Repeating text packs well, and the seed gives each file its own contents. The last row is cut so
// that the length is exact: 20000 means 20000 bytes.
std::string compressible(size_t size, int seed) {
    std::string text;
    while (text.size() < size) {
        text += "texture " + std::to_string(seed) + " row " + std::to_string(text.size() % 977) + "\n";
    }
    text.resize(size);
    return text;
}

// Archives written by Info-ZIP zip and by Python's zipfile, from one tree.
class ZipPacks : public testing::Test {
protected:
    void SetUp() override {
        // The folder is made for the first test only. If building fails, built stays false and
        // each later test fails at the assertion without trying again.
        if (folder == nullptr) {
            folder = new aesk_testing::TempFolder("zip-packs");
            built = makeArchives();
        }
        ASSERT_TRUE(built) << "the fixture archives could not be made";
    }

    static bool makeArchives() {
        fs::path tree = *folder / "tree";
        writeFile(tree / "pack" / "a.png", compressible(20000, 1));
        writeFile(tree / "pack" / "sub" / "deep" / "b.dds", compressible(3000, 2));
        // "packed" begins with "pack", so a base path compared as a bare prefix would wrongly take
        // this file in.
        writeFile(tree / "packed" / "c.png", "packed is not pack");
        writeFile(tree / "other" / "d.png", "other");
        writeFile(tree / "top.png", compressible(70000, 3));
        // zip runs inside the tree so that entry names are relative, such as "pack/a.png".
        std::string cd = "cd " + tree.string() + " && ";
        writeFile(*folder / "payload.bin", compressible(50000, 4));
        // -0 stores and -9 deflates. -r also adds entries for the folders themselves, which the
        // pack must not list. The chain stops at the first command that fails.
        return runs(cd + "zip -q -r -0 ../stored.tqz pack packed other top.png") &&
               runs(cd + "zip -q -r -9 ../deflate.tqz pack packed other top.png") &&
               runs("zstd -q -19 " + (*folder / "payload.bin").string() + " -o " +
                    (*folder / "payload.zst").string()) &&
               runs("python3 " + AESK_ZIP_FIXTURES + " " + folder->path().string() + " " +
                    (*folder / "payload.zst").string() + " " + (*folder / "payload.bin").string() + " 2>/dev/null");
    }
    static void TearDownTestSuite() { delete folder; }

    // Extracts with unzip, so the expected bytes do not come from the reader under test.
    static std::string unzipped(const std::string& archive, const std::string& name) {
        fs::path out = *folder / "unzipped";
        run("unzip -p " + (*folder / archive).string() + " '" + name + "' > " + out.string());
        return readFile(out);
    }

    static aesk_testing::TempFolder* folder;
    static bool built;
};

aesk_testing::TempFolder* ZipPacks::folder = nullptr;
bool ZipPacks::built = false;

TEST_F(ZipPacks, InfoZipArchivesListFilesAndReadAsUnzipDoes) {
    for (const char* archive : {"stored.tqz", "deflate.tqz"}) {
        SCOPED_TRACE(archive);
        auto files = Tarq::FileSystemZip::create(*folder / archive, "");
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(listing(*files), (std::set<std::string>{"pack/a.png", "pack/sub/deep/b.dds", "packed/c.png",
                                                          "other/d.png", "top.png"}));
        for (const std::string& name : listing(*files)) {
            EXPECT_EQ(load(*files, name), unzipped(archive, name)) << name;
        }
        // Folders are not files here, with or without the closing slash.
        EXPECT_FALSE(files->exists("pack/"));
        EXPECT_FALSE(files->exists("pack/sub"));
        EXPECT_EQ(files->end(), files->end());
    }
}

TEST_F(ZipPacks, BasePathSelectsOneFolder) {
    auto files = Tarq::FileSystemZip::create(*folder / "deflate.tqz", "pack");
    ASSERT_NE(files, nullptr);
    // The base folder is cut from the names, and "packed/c.png" is left out. The full name
    // "pack/a.png" is then no longer found.
    EXPECT_EQ(listing(*files), (std::set<std::string>{"a.png", "sub/deep/b.dds"}));
    EXPECT_EQ(load(*files, "a.png"), unzipped("deflate.tqz", "pack/a.png"));
    EXPECT_FALSE(files->exists("pack/a.png"));
    // A name that is not in the archive comes back unchanged, not as an empty string.
    EXPECT_EQ(files->makeCanonical("missing/Name.PNG"), "missing/Name.PNG");
}

TEST_F(ZipPacks, PythonArchive) {
    auto files = Tarq::FileSystemZip::create(*folder / "python.tqz", "");
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(listing(*files), (std::set<std::string>{"big64.png", "stored64.dds", "a/b.png", "dup.png", "dup/x.png",
                                                      "zstd.dds"}));
    // 40 runs of all 256 byte values, 10240 bytes in all, so zero bytes and high bytes must
    // survive too.
    std::string big;
    for (int i = 0; i < 40; ++i) {
        for (int b = 0; b < 256; ++b) {
            big += static_cast<char>(b);
        }
    }
    // For a name that occurs twice the later entry wins. Backslashes become slashes before names
    // are compared, so "dup/x.png" is replaced by an entry spelled with a backslash.
    const std::map<std::string, std::string> expected = {
        {"big64.png", big},
        {"stored64.dds", "stored zip64 entry"},
        {"a/b.png", "backslash name"},
        {"dup.png", "second duplicate"},
        {"dup/x.png", "second by backslash"},
        {"zstd.dds", readFile(*folder / "payload.bin")},
    };
    for (const auto& [name, bytes] : expected) {
        EXPECT_EQ(load(*files, name), bytes) << name;
    }
    // Unpacks the same payload with the zstd tool as a second reference beside the original file.
    run("zstd -q -d -c " + (*folder / "payload.zst").string() + " > " + (*folder / "payload.out").string());
    EXPECT_EQ(load(*files, "zstd.dds"), readFile(*folder / "payload.out"));
    // Lookup is exact: another case, the backslash spelling, an empty name and a bare folder name
    // all miss. A miss gives size 0 and a failed load.
    for (const char* missing : {"A/B.png", "a\\b.png", "other.bz2.png", "dosfolder", "", "dup"}) {
        EXPECT_FALSE(files->exists(missing)) << missing;
        EXPECT_EQ(files->getSize(missing), 0u) << missing;
        uint8_t byte = 0;
        EXPECT_FALSE(files->load(missing, &byte, 1)) << missing;
    }
}

TEST_F(ZipPacks, DestinationOneByteShortIsRefusedUntouched) {
    for (const char* archive : {"stored.tqz", "deflate.tqz", "python.tqz"}) {
        auto files = Tarq::FileSystemZip::create(*folder / archive, "");
        ASSERT_NE(files, nullptr);
        for (const std::string& name : listing(*files)) {
            uint64_t size = files->getSize(name);
            // One byte more than the entry, filled with 0xEE. A load told size - 1 must fail and
            // leave all of it as it was; told size + 1, it must succeed and leave the last byte
            // alone.
            std::vector<uint8_t> buffer(size + 1, 0xEE);
            EXPECT_FALSE(files->load(name, buffer.data(), size - 1)) << archive << " " << name;
            EXPECT_EQ(buffer, std::vector<uint8_t>(size + 1, 0xEE)) << archive << " " << name;
            EXPECT_TRUE(files->load(name, buffer.data(), size + 1)) << archive << " " << name;
            EXPECT_EQ(buffer[size], 0xEE) << "only the entry's bytes are written";
        }
    }
}

TEST_F(ZipPacks, ZeroByteArchiveIsRefusedWithTheMappingMessage) {
    writeFile(*folder / "empty.tqz", "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Tarq::FileSystemZip::create(*folder / "empty.tqz", ""), nullptr);
    // A mapping of length zero is refused by the system with error 22, invalid argument. The whole
    // message is compared, so changing its wording breaks this test.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "mmap failed with error 22.\n");
    // No such file was written, so this covers a path that cannot be opened.
    EXPECT_EQ(Tarq::FileSystemZip::create(*folder / "not-a-zip.tqz", ""), nullptr);
    // The text is 22 bytes, as long as the smallest ZIP end record, so it is its contents that
    // must be refused.
    writeFile(*folder / "text.tqz", "this is not an archive");
    EXPECT_EQ(Tarq::FileSystemZip::create(*folder / "text.tqz", ""), nullptr);
}

uint32_t le32(const std::string& s, size_t at) {
    uint32_t v;
    // Copying allows any offset, aligned or not. The value comes in the host's byte order, which
    // matches the little-endian ZIP fields on a little-endian host.
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

void put16(std::string& s, size_t at, uint16_t v) { std::memcpy(s.data() + at, &v, 2); }
void put32(std::string& s, size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); }

// Offsets of the local and central headers of `name` in a plain (not zip64)
// archive.
std::pair<size_t, size_t> headersOf(const std::string& archive, const std::string& name) {
    // Walks the central headers by their signature. The length 4 is given so that all four
    // signature bytes are taken.
    size_t central = archive.find(std::string("PK\x01\x02", 4));
    while (central != std::string::npos) {
        uint16_t length;
        std::memcpy(&length, archive.data() + central + 28, 2);
        // In a central header the name length is at 28, the local header offset at 42 and the name
        // at 46. The stored length bounds the comparison, so a longer name with the same beginning
        // does not match.
        if (archive.compare(central + 46, length, name) == 0) {
            return {le32(archive, central + 42), central};
        }
        central = archive.find(std::string("PK\x01\x02", 4), central + 4);
    }
    return {std::string::npos, std::string::npos};
}

// Damaged archives fail the damaged read or the whole archive; the sanitizer
// builds check that nothing is read outside the mapping.
TEST_F(ZipPacks, DamagedArchivesFailTheirReads) {
    const std::string stored = readFile(*folder / "stored.tqz");
    const std::string python = readFile(*folder / "python.tqz");
    struct Case {
        const char* what;
        const std::string* source;
        std::string entry;
        // Gets a copy of the archive and both header offsets, so a case can damage either header
        // or the data.
        std::function<void(std::string&, size_t local, size_t central)> damage;
    };
    const std::vector<Case> cases = {
        {"data byte flipped (checksum)", &stored, "other/d.png", [](std::string& s, size_t local, size_t) {
             uint16_t name, extra;
             std::memcpy(&name, s.data() + local + 26, 2);
             std::memcpy(&extra, s.data() + local + 28, 2);
             // Data begins after the 30-byte local header, the name and the extra field. With an
             // 11-byte name and no extra field, byte 42 is the second data byte. The recorded
             // checksum stays as it was and no longer matches.
             s[local + 30 + name + extra + 1] ^= 1;
         }},
        {"local name length past the end", &stored, "other/d.png", [](std::string& s, size_t local, size_t) {
             // The data would now begin 30 + 65535 + 65535 = 131100 bytes after the header, beyond
             // the end of an archive of roughly 93000 bytes.
             put16(s, local + 26, 0xFFFF);
             put16(s, local + 28, 0xFFFF);
         }},
        {"stored sizes past the end", &stored, "top.png", [](std::string& s, size_t, size_t central) {
             // The packed size is at 20 and the unpacked size at 24. Both get the same value, so
             // they agree with each other and only the archive's length shows them to be wrong.
             put32(s, central + 20, 0x7FFFFFFF);
             put32(s, central + 24, 0x7FFFFFFF);
         }},
        {"entry bigger than the cap", &stored, "top.png", [](std::string& s, size_t, size_t central) {
             // Just below 0xFFFFFFFF, which in this field would mean that the real size is in a
             // zip64 record.
             put32(s, central + 24, 0xFFFFFFF0);
         }},
        {"local header offset past the end", &stored, "top.png", [](std::string& s, size_t, size_t central) {
             put32(s, central + 42, 0x7FFFFFF0);
         }},
        {"deflate shorter than its size", &stored, "top.png", [](std::string& s, size_t, size_t central) {
             // The entry is stored with 70000 bytes, so the header now gives 70000 packed and
             // 70001 unpacked.
             put32(s, central + 24, le32(s, central + 24) + 1);
         }},
        {"zstd frame of the wrong length", &python, "zstd.dds", [](std::string& s, size_t, size_t central) {
             // The frame still unpacks to 50000 bytes while the header says 49999.
             put32(s, central + 24, le32(s, central + 24) - 1);
         }},
        {"zstd frame damaged", &python, "zstd.dds", [](std::string& s, size_t local, size_t) {
             // Skips the 30-byte header and the 8-byte name "zstd.dds", then changes a byte 20
             // further on.
             s[local + 30 + 8 + 20] ^= 0x55;
         }},
        {"zstd checksum wrong", &python, "zstd.dds", [](std::string& s, size_t, size_t central) {
             // The checksum is at 16. The data still unpacks to the right length, so only the
             // checksum comparison can catch this.
             put32(s, central + 16, le32(s, central + 16) ^ 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = *c.source;
        auto [local, central] = headersOf(bytes, c.entry);
        ASSERT_NE(central, std::string::npos);
        c.damage(bytes, local, central);
        fs::path path = *folder / "damaged.tqz";
        writeFile(path, bytes);
        auto files = Tarq::FileSystemZip::create(path, "");
        // Either outcome is accepted: the archive may be refused as a whole, or it opens and the
        // damaged entry must fail.
        if (files != nullptr) {
            // One spare byte, so a short destination cannot be the reason for the failure. The
            // buffer is also not empty when the size is reported as 0.
            std::vector<uint8_t> buffer(files->getSize(c.entry) + 1);
            EXPECT_FALSE(files->load(c.entry, buffer.data(), buffer.size()));
            EXPECT_LE(files->getSize(c.entry), Tarq::FileSystemZip::maximumEntrySize);
        }
    }
    // The end record is at the end of the file and takes at least 22 bytes. Each cut removes it or
    // leaves it incomplete, so no archive may open.
    for (size_t cut : {size_t(10), stored.size() / 2, stored.size() - 10}) {
        writeFile(*folder / "cut.tqz", stored.substr(0, cut));
        auto files = Tarq::FileSystemZip::create(*folder / "cut.tqz", "");
        EXPECT_EQ(files, nullptr) << "cut at " << cut;
    }
}

TEST_F(ZipPacks, ReadersOnSeveralThreadsShareOnePack) {
    auto files = Tarq::FileSystemZip::create(*folder / "python.tqz", "");
    ASSERT_NE(files, nullptr);
    std::map<std::string, std::string> expected;
    // Reads every entry on one thread first; the threads only read this map afterwards.
    for (const std::string& name : listing(*files)) {
        expected[name] = load(*files, name);
    }
    std::vector<std::thread> threads;
    // Each thread adds to its own element, so the counts need no lock.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                for (const auto& [name, bytes] : expected) {
                    mismatches[t] += load(*files, name) != bytes;
                }
            }
        });
    }
    // All threads must finish before the counts are read and before the pack and the map go away.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
