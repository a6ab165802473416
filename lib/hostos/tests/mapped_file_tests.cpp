/*
 * Maps real files from a temporary folder through hostos::MappedFile and compares what the object
 * reports with what the kernel lists in /proc/self/maps. The first test follows one object from
 * its empty state through a successful open to its destructor. The second is table-driven: each
 * case builds a path that cannot be mapped, and the expected error text is worked out from that
 * path.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "hostos/mapped_file.h"

namespace {

// The stream closes on return, so the bytes have reached the file before a test maps it.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Whether the process has a mapping of this file, as the kernel lists it.
bool mapped_in_process(const std::filesystem::path& path) {
    // If the list could not be read, the text would be empty and the answer false, so a false
    // result means something only after a true one for the same path.
    std::ifstream maps("/proc/self/maps");
    std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find(path.string()) != std::string::npos;
}

TEST(MappedFile, MapsTheWholeFileAndUnmapsItOnDestruction) {
    aesk_testing::TempFolder folder("mapped");
    // 70000 bytes are 17 pages of 4096 and 368 bytes more, so the size must come from the file and
    // not from whole pages.
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The shifted term makes neighbouring pages differ: i * 7 alone repeats every 256 bytes,
        // but with it byte 0 is 0 and byte 4096 is 16.
        bytes[i] = static_cast<char>(i * 7 + (i >> 8));
    }
    auto path = folder / "archive.tqz";
    write_file(path, bytes);
    {
        hostos::MappedFile file;
        EXPECT_EQ(file.data(), nullptr);
        EXPECT_EQ(file.size(), 0u);
        ASSERT_TRUE(file.open(path));
        ASSERT_EQ(file.size(), bytes.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), file.size()), bytes);
        EXPECT_TRUE(mapped_in_process(path));
        EXPECT_FALSE(file.open(path)) << "a mapped file is not opened twice";
    }
    // The inner block has ended, so the destructor has run by now.
    EXPECT_FALSE(mapped_in_process(path));
}

// The path and the message are functions because the temporary folder, and with it the full path,
// exists only once the case runs.
struct Refusal {
    const char* name;
    std::function<std::filesystem::path(const aesk_testing::TempFolder&)> make;
    std::function<std::string(const std::filesystem::path&)> message;
};

TEST(MappedFile, RefusalsNameTheHostCallAndItsError) {
    const std::vector<Refusal> cases = {
        {"missing", [](const aesk_testing::TempFolder& f) { return f / "missing.tqz"; },
         [](const std::filesystem::path& p) {
             return "open for " + p.string() + " failed with error " + std::to_string(ENOENT) + ".\n";
         }},
        {"empty", [](const aesk_testing::TempFolder& f) {
             write_file(f / "empty.tqz", "");
             return f / "empty.tqz";
         },
         [](const std::filesystem::path&) { return "mmap failed with error " + std::to_string(EINVAL) + ".\n"; }},
        {"folder", [](const aesk_testing::TempFolder& f) {
             std::filesystem::create_directory(f / "pack");
             return f / "pack";
         },
         [](const std::filesystem::path&) { return "mmap failed with error " + std::to_string(EINVAL) + ".\n"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        aesk_testing::TempFolder folder("mapped");
        auto path = c.make(folder);
        hostos::MappedFile file;
        // Capture has to begin before open prints, and reading it back ends it, so each case sees
        // its own message alone.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(file.open(path));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message(path));
        EXPECT_EQ(file.data(), nullptr);
        EXPECT_EQ(file.size(), 0u);
    }
}

}  // namespace
