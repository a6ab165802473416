#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "vantor/mods/errors.h"
#include "vantor/mods/file_handle.h"

namespace {

namespace fs = std::filesystem;
using aesk_testing::TempFolder;
using vantor::mods::ModOpenError;

const std::string tools = MOD_TEST_TOOLS;

void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string shell_word(const fs::path& path) {
    return "'" + path.string() + "'";
}

// An archive written by Python's zipfile with the given members.
fs::path python_zip(const TempFolder& folder, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& members) {
    std::string command = "python3 " + shell_word(tools + "/make_zip.py") + " " + shell_word(folder / name);
    int n = 0;
    for (const auto& [member, content] : members) {
        const fs::path source = folder / ("member" + std::to_string(n++));
        write_file(source, content);
        command += " '" + member + "' " + shell_word(source);
    }
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return folder / name;
}

TEST(ModErrorTexts, ValuesTextsAndFallbacks) {
    using vantor::mods::CodeModLoadError;
    using vantor::mods::ModLoadError;
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {mod_open_error_to_string(ModOpenError::Good), "Good"},
        {mod_open_error_to_string(ModOpenError::WrongGame), "Mod is for a different game"},
        {mod_open_error_to_string(static_cast<ModOpenError>(17)), "Mod is for a different game"},
        {mod_open_error_to_string(static_cast<ModOpenError>(18)), "Unknown mod opening error: 18"},
        {mod_open_error_to_string(static_cast<ModOpenError>(-1)), "Unknown mod opening error: -1"},
        {mod_open_error_to_string(static_cast<ModOpenError>(6)), "Failed to parse mod's mod.json"},
        {mod_load_error_to_string(ModLoadError::Good), "Good"},
        {mod_load_error_to_string(static_cast<ModLoadError>(5)), "Failed to load mod code"},
        {mod_load_error_to_string(static_cast<ModLoadError>(6)), "Unknown mod loading error 6"},
        {mod_load_error_to_string(static_cast<ModLoadError>(-7)), "Unknown mod loading error -7"},
        {code_mod_load_error_to_string(CodeModLoadError::Good), "Good"},
        {code_mod_load_error_to_string(static_cast<CodeModLoadError>(23)), "Mod DLL has an unsupported API version"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
    static_assert(sizeof(ModOpenError) == 4 && static_cast<ModOpenError>(-1) < ModOpenError::Good);
}

TEST(ZipModFiles, MembersAreFoundByTheirExactNames) {
    TempFolder folder{"mod_zip"};
    const fs::path archive = python_zip(folder, "m.vtm",
                                        {{"Mod.json", "{}"}, {"empty.bin", ""}, {"data/x.bin", "payload"}});
    ModOpenError error = ModOpenError::DoesNotExist;
    vantor::mods::ZipModFileHandle handle(archive, error);
    ASSERT_EQ(error, ModOpenError::Good);

    EXPECT_FALSE(handle.file_exists("mod.json")) << "names are case-sensitive";
    EXPECT_TRUE(handle.file_exists("Mod.json"));

    bool exists = false;
    EXPECT_TRUE(handle.read_file("empty.bin", exists).empty());
    EXPECT_TRUE(exists) << "an empty member is still there";

    const std::vector<char> x = handle.read_file("data/x.bin", exists);
    EXPECT_TRUE(exists);
    EXPECT_EQ(std::string(x.begin(), x.end()), "payload");
    for (const char* other : {"x.bin", "data\\x.bin", "./data/x.bin", "DATA/x.bin"}) {
        exists = true;
        EXPECT_TRUE(handle.read_file(other, exists).empty()) << other;
        EXPECT_FALSE(exists) << other;
        EXPECT_FALSE(handle.file_exists(other)) << other;
    }
}

TEST(ZipModFiles, ArchivesOfInfoZipReadTheSame) {
    TempFolder folder{"mod_zip"};
    write_file(folder / "tree" / "mod.json", "{\"id\": 1}");
    write_file(folder / "tree" / "data" / "x.bin", "abc");
    const std::string command = "cd " + shell_word(folder / "tree") + " && zip -q -r " + shell_word(folder / "m.tqz") + " .";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ModOpenError error = ModOpenError::DoesNotExist;
    vantor::mods::ZipModFileHandle handle(folder / "m.tqz", error);
    ASSERT_EQ(error, ModOpenError::Good);
    bool exists = false;
    const std::vector<char> manifest = handle.read_file("mod.json", exists);
    EXPECT_TRUE(exists);
    EXPECT_EQ(std::string(manifest.begin(), manifest.end()), "{\"id\": 1}");
    EXPECT_TRUE(handle.file_exists("data/x.bin"));
    EXPECT_FALSE(handle.file_exists("data")) << "zip stores the folder as \"data/\"";
}

TEST(ZipModFiles, OpeningFailures) {
    TempFolder folder{"mod_zip"};
    write_file(folder / "text.vtm", "just some text, renamed\n");
    write_file(folder / "empty.vtm", "");
    struct Case {
        fs::path path;
        ModOpenError expected;
    };
    const Case cases[] = {
        {folder / "text.vtm", ModOpenError::InvalidZip},
        {folder / "empty.vtm", ModOpenError::InvalidZip},
        {folder / "missing.vtm", ModOpenError::FileError},
        {folder.path(), ModOpenError::FileError},  // a folder cannot be read as a file
    };
    for (const Case& c : cases) {
        ModOpenError error = ModOpenError::Good;
        vantor::mods::ZipModFileHandle handle(c.path, error);
        EXPECT_EQ(error, c.expected) << c.path;
        EXPECT_FALSE(handle.file_exists("mod.json"));
    }
}

// A header may claim any size: beyond the cap it is refused unread; within
// it, a size that disagrees with the data fails the read instead of handing
// out a truncated or padded member.
TEST(ZipModFiles, MemberSizesAreCappedAndChecked) {
    TempFolder folder{"mod_zip"};
    struct Case {
        std::uint64_t claimed;
        const char* why;
    };
    const Case cases[] = {
        {0xFFFFFFF0u, "far beyond the cap"},
        {(256u << 20) + 1, "one byte past the cap"},
        {1u << 20, "larger than the data"},
        {3, "smaller than the data"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "lie" + std::to_string(n++) + ".vtm";
        const fs::path archive = python_zip(folder, name, {{"big.bin", std::string(1000, 'z')}, });
        const std::string patch =
            "python3 " + shell_word(tools + "/patch_zip_size.py") + " " + shell_word(archive) + " " + std::to_string(c.claimed);
        ASSERT_EQ(std::system(patch.c_str()), 0);
        ModOpenError error = ModOpenError::DoesNotExist;
        vantor::mods::ZipModFileHandle handle(archive, error);
        ASSERT_EQ(error, ModOpenError::Good) << c.why;
        bool exists = true;
        EXPECT_TRUE(handle.read_file("big.bin", exists).empty()) << c.why;
        EXPECT_FALSE(exists) << c.why;
        EXPECT_TRUE(handle.file_exists("big.bin")) << "the handle stays usable";
    }
}

TEST(LooseModFiles, FolderModsReadRegularFilesOnly) {
    TempFolder folder{"mod_loose"};
    write_file(folder / "mod" / "mod.json", "{}");
    write_file(folder / "mod" / "empty.bin", "");
    fs::create_directories(folder / "mod" / "sub");
    write_file(folder / "plain.txt", "x");

    ModOpenError error = ModOpenError::DoesNotExist;
    vantor::mods::LooseModFileHandle handle(folder / "mod", error);
    ASSERT_EQ(error, ModOpenError::Good);
    bool exists = false;
    const std::vector<char> manifest = handle.read_file("mod.json", exists);
    EXPECT_TRUE(exists);
    EXPECT_EQ(std::string(manifest.begin(), manifest.end()), "{}");
    EXPECT_TRUE(handle.read_file("empty.bin", exists).empty());
    EXPECT_TRUE(exists);
    EXPECT_TRUE(handle.read_file("sub", exists).empty());
    EXPECT_FALSE(exists) << "a sub-folder is no file";
    EXPECT_FALSE(handle.file_exists("sub"));
    EXPECT_FALSE(handle.file_exists("Mod.json"));

    vantor::mods::LooseModFileHandle on_file(folder / "plain.txt", error);
    EXPECT_EQ(error, ModOpenError::NotAFileOrFolder);
    vantor::mods::LooseModFileHandle missing(folder / "nothing", error);
    EXPECT_EQ(error, ModOpenError::FileError);
}

}  // namespace
