/*
 * Checks a pack read from a plain folder: which files it lists, how it turns a requested path into
 * the real one, and what it reports and loads. The fixture builds a small tree with links that
 * stay inside the root, lead out of it or lead nowhere, plus a file beside the root. Each test
 * then asks the pack about these paths and expects nothing from outside the root to be listed,
 * found or read. Some tests change the tree after the pack was made, so answers must follow the
 * disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "tarq/file_system.h"

namespace fs = std::filesystem;

namespace {

// Makes missing parent folders and replaces an existing file, which the shrinking test relies on.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::set<std::string> listing(Tarq::FileSystem& files) {
    std::set<std::string> paths;
    auto end = files.end();
    for (auto it = files.begin(); !it->equals(*end); it->increment()) {
        // The insert fails on a name already seen, so a file listed twice is an error here and not
        // hidden by the set.
        EXPECT_TRUE(paths.insert(it->value()).second) << it->value();
    }
    return paths;
}

// A pack folder beside a file that it must never reach.
class FolderPack : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root);
        writeFile(root / "a.png", "alpha");
        writeFile(root / "textures" / "ui" / "stone.png", "stone bytes");
        writeFile(folder / "secret.png", "outside the pack");
        // A relative link target is resolved from the folder that holds the link, so this one
        // means root / "a.png".
        fs::create_symlink("a.png", root / "link.png");
        fs::create_symlink("gone.png", root / "broken.png");
        fs::create_symlink("../secret.png", root / "outside.png");
        fs::create_directory_symlink("textures", root / "linked");
        fs::create_directory_symlink("..", root / "up");
    }

    aesk_testing::TempFolder folder{"folder-pack"};
    fs::path root = folder / "pack";
    // Declared after folder and root because it is built from them. It is constructed before SetUp
    // makes the root, so construction must not need the folder to exist.
    Tarq::FileSystemDirectory files{root};
};

TEST_F(FolderPack, ListsFilesInsideTheRootOnly) {
    // A link to a file inside is listed under its own name. Broken and outside links are left out,
    // and the linked folders are not entered, so stone.png appears once.
    EXPECT_EQ(listing(files), (std::set<std::string>{"a.png", "textures/ui/stone.png", "link.png"}));
    EXPECT_EQ(files.end(), files.end());
}

TEST_F(FolderPack, EmptyFolderListsNothing) {
    fs::create_directory(folder / "empty");
    Tarq::FileSystemDirectory empty(folder / "empty");
    EXPECT_TRUE(empty.begin()->equals(*empty.end()));
}

TEST_F(FolderPack, MissingRootRaisesTheEnumerationError) {
    // Construction succeeds even though the folder is missing; the error comes from begin().
    Tarq::FileSystemDirectory missing(folder / "missing");
    try {
        missing.begin();
        FAIL() << "no error";
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("recursive_directory_iterator::recursive_directory_iterator"),
                  std::string::npos);
        EXPECT_EQ(error.path1(), folder / "missing");
    }
}

TEST_F(FolderPack, MakeCanonical) {
    // An empty result means not found or outside the root. Otherwise case is corrected, dots are
    // removed and links are followed: "LINKED/ui/Stone.png" goes through the link to
    // "textures/ui/stone.png".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a.png", "a.png"},
        {"TEXTURES/UI/STONE.PNG", "textures/ui/stone.png"},
        {"textures/UI/stone.png", "textures/ui/stone.png"},
        {"textures/./ui/../ui/stone.png", "textures/ui/stone.png"},
        {"link.png", "a.png"},
        {"LINKED/ui/Stone.png", "textures/ui/stone.png"},
        {"textures/ui/missing.png", ""},
        {"broken.png", ""},
        {"", ""},
        {"../secret.png", ""},
        {"textures/../../secret.png", ""},
        {"outside.png", ""},
        {"OUTSIDE.PNG", ""},
        {"up/secret.png", ""},
        {(fs::absolute(folder.path()) / "secret.png").string(), ""},
    };
    for (const auto& [path, canonical] : cases) {
        EXPECT_EQ(files.makeCanonical(path), canonical) << path;
    }
}

TEST_F(FolderPack, ExistsSizeAndLoad) {
    struct Case {
        std::string path;
        bool exists;
        uint64_t size;
        std::string bytes;
    };
    // Unlike makeCanonical, these calls need the exact case, so "A.PNG" is not found. A folder
    // exists but has size 0 and cannot be loaded.
    const std::vector<Case> cases = {
        {"a.png", true, 5, "alpha"},
        {"textures/ui/stone.png", true, 11, "stone bytes"},
        {"link.png", true, 5, "alpha"},
        {"textures", true, 0, ""},
        {"", false, 0, ""},
        {"A.PNG", false, 0, ""},
        {"broken.png", false, 0, ""},
        {"../secret.png", false, 0, ""},
        {"outside.png", false, 0, ""},
        {"up/secret.png", false, 0, ""},
        {(fs::absolute(folder.path()) / "secret.png").string(), false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files.exists(c.path), c.exists);
        EXPECT_EQ(files.getSize(c.path), c.size);
        // The fill byte shows whether a load writes past the size it was given: after "alpha",
        // byte 5 must still be 0xEE.
        std::vector<uint8_t> buffer(16, 0xEE);
        bool isFile = !c.bytes.empty();
        EXPECT_EQ(files.load(c.path, buffer.data(), isFile ? c.bytes.size() : 16), isFile);
        if (isFile) {
            EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + c.bytes.size()), c.bytes);
            EXPECT_EQ(buffer[c.bytes.size()], 0xEE) << "nothing written past the destination size";
        }
    }
}

// The size was read as 11 bytes and the file then shrank to 5. Asking for 11 must fail rather than
// give a part; asking for 5 works.
TEST_F(FolderPack, LoadOfAFileThatShrankFails) {
    uint64_t size = files.getSize("textures/ui/stone.png");
    writeFile(root / "textures" / "ui" / "stone.png", "stone");
    std::vector<uint8_t> buffer(size);
    EXPECT_FALSE(files.load("textures/ui/stone.png", buffer.data(), size));
    EXPECT_TRUE(files.load("textures/ui/stone.png", buffer.data(), 5));
}

TEST_F(FolderPack, CaseFallbackPrefersTheExactNameThenTheLeast) {
    writeFile(root / "Dup.png", "upper");
    writeFile(root / "dup.PNG", "lower");
    writeFile(root / "dup.png", "exact");
    EXPECT_EQ(files.makeCanonical("dup.png"), "dup.png");
    // No name matches exactly. Capitals sort before small letters, so "Dup.png" is the least of
    // the three. The test needs a file system that tells case apart.
    EXPECT_EQ(files.makeCanonical("DUP.png"), "Dup.png");
}

}  // namespace
