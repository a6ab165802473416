/*
 * Checks how a replacement database is read from JSON, written back, queried and resolved against
 * the files of a pack. Many tests parse literal text through one helper and compare fields, so
 * defaults and fallbacks appear as expected values. The writing test passes the dumped text
 * through a Python process and compares bytes. The path tests share a fixture that fills a
 * temporary folder before the test body runs; the resolver then maps texture hashes to file names
 * found there and reports the explicit paths it could not find.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "tarq/replacement_database.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Tarq::ReplacementDatabase;
using Tarq::ReplacementOperation;
using Tarq::ReplacementShift;

namespace {

// Both stages may throw: json::parse on bad syntax, the conversion on a value of the wrong type.
// Neither is caught, so a test sees the library's own exception.
ReplacementDatabase read(const std::string& text) {
    return json::parse(text).get<ReplacementDatabase>();
}

// The parent folders are made first because an ofstream does not create them. The stream closes on
// return, so another process can then read the whole file.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ReplacementDatabase, ReadingDocuments) {
    struct Case {
        const char* document;
        std::function<void(const ReplacementDatabase&)> check;
    };
    const std::vector<Case> cases = {
        {R"({})",
         [](const ReplacementDatabase& d) {
             EXPECT_EQ(d.configuration.autoPath, Tarq::ReplacementAutoPath::Tarq);
             EXPECT_EQ(d.configuration.defaultOperation, ReplacementOperation::Stream);
             EXPECT_EQ(d.configuration.defaultShift, ReplacementShift::Half);
             EXPECT_EQ(d.configuration.hashVersion, 5u);
             EXPECT_EQ(d.configuration.configurationVersion, 3u);
             EXPECT_TRUE(d.textures.empty());
         }},
        {R"({"configuration":{}})",
         [](const ReplacementDatabase& d) {
             EXPECT_EQ(d.configuration.configurationVersion, 3u);
             EXPECT_EQ(d.configuration.defaultOperation, ReplacementOperation::Stream);
             // An empty configuration object is not the same as none. The version still reads 3,
             // but because the document does not state it, the shift falls back to none and the
             // hash version to 1.
             EXPECT_EQ(d.configuration.defaultShift, ReplacementShift::None);
             EXPECT_EQ(d.configuration.hashVersion, 1u);
         }},
        {R"({"configuration":{"configurationVersion":3}})",
         [](const ReplacementDatabase& d) { EXPECT_EQ(d.configuration.defaultShift, ReplacementShift::Half); }},
        {R"({"configuration":{"configurationVersion":2.9,"hashVersion":true,"autoPath":"Rice"}})",
         [](const ReplacementDatabase& d) {
             // 2.9 counts as older than 3, so the shift is none. Names are matched by exact case:
             // "Rice" is unknown and gives Tarq, while "rice" in the AutomaticKeys test is
             // accepted.
             EXPECT_EQ(d.configuration.defaultShift, ReplacementShift::None);
             EXPECT_EQ(d.configuration.hashVersion, 1u);
             EXPECT_EQ(d.configuration.autoPath, Tarq::ReplacementAutoPath::Tarq);
         }},
        {R"({"textures":[{"hashes":{"tarqv1":"00000000000000aa"}},
                          {"hashes":{"tarqv1":"1","tarq":"00000000000000bb","rice":"r"}},
                          {"path":"x","operation":"stall","shift":"none"}]})",
         [](const ReplacementDatabase& d) {
             ASSERT_EQ(d.textures.size(), 3u);
             // The key tarqv1 fills the hash when tarq is absent; the second entry has both, and
             // tarq wins.
             EXPECT_EQ(d.textures[0].hashes.tarq, "00000000000000aa");
             EXPECT_EQ(d.textures[1].hashes.tarq, "00000000000000bb");
             EXPECT_EQ(d.textures[1].hashes.rice, "r");
             EXPECT_EQ(d.textures[0].operation, ReplacementOperation::Auto);
             EXPECT_EQ(d.textures[0].shift, ReplacementShift::Auto);
             EXPECT_EQ(d.textures[2].operation, ReplacementOperation::Stall);
             EXPECT_EQ(d.textures[2].shift, ReplacementShift::None);
         }},
        {R"({"operationFilters":[{"wildcard":"a\\*","operation":"Stall"},{"wildcard":"b"},{"operation":7}],
             "shiftFilters":[{"wildcard":"c"},{"shift":"none"}]})",
         [](const ReplacementDatabase& d) {
             ASSERT_EQ(d.operationFilters.size(), 3u);
             EXPECT_EQ(d.operationFilters[0].wildcard, "a/*");
             // A missing operation and an unknown one differ: "b" has none and gets stream, while
             // "Stall" with a capital and the number 7 become preload.
             EXPECT_EQ(d.operationFilters[0].operation, ReplacementOperation::Preload);
             EXPECT_EQ(d.operationFilters[1].operation, ReplacementOperation::Stream);
             EXPECT_EQ(d.operationFilters[2].operation, ReplacementOperation::Preload);
             EXPECT_EQ(d.operationFilters[2].wildcard, "");
             EXPECT_EQ(d.shiftFilters[0].shift, ReplacementShift::Half);
             EXPECT_EQ(d.shiftFilters[1].shift, ReplacementShift::None);
         }},
        {R"({"textures":[{"path":"a","hashes":{"tarq":"00000000000000aa"}},{"path":"b","hashes":{"tarq":"aa"}}]})",
         [](const ReplacementDatabase& d) {
             // Both hash strings parse to 0xaa, so they share one index key although the texts
             // differ.
             EXPECT_EQ(d.getReplacement(0xaa).path, "b") << "the index keeps the later entry";
             EXPECT_EQ(d.getReplacement(0xbb).hashes.tarq, "");
             EXPECT_EQ(d.getReplacement(0xbb).operation, ReplacementOperation::Auto);
         }},
        {R"({"extraFiles":["tarq-low-mip-cache.bin","notes/ä.txt"]})",
         [](const ReplacementDatabase& d) {
             EXPECT_EQ(d.extraFiles, (std::vector<std::string>{"tarq-low-mip-cache.bin", "notes/ä.txt"}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        c.check(read(c.document));
    }
}

// Unlike an unknown operation in a filter, these mismatches are not replaced by a default. The
// documents are valid JSON, so the error comes from the conversion and not from the parser.
TEST(ReplacementDatabase, WrongTypesEndReadingWithTheLibrarysError) {
    for (const char* document : {R"({"textures":[{"path":5}]})", R"({"textures":{}})", R"([])",
                                 R"({"configuration":{"hashVersion":"5"}})", R"({"configuration":[]})",
                                 R"({"textures":[3]})", R"({"extraFiles":[1]})"}) {
        EXPECT_THROW(read(document), json::type_error) << document;
    }
    try {
        read(R"({"textures":[{"path":5}]})");
    } catch (const json::type_error& error) {
        EXPECT_NE(std::string(error.what()).find("type must be string, but is number"), std::string::npos);
    }
}

ReplacementDatabase sample() {
    ReplacementDatabase d;
    d.configuration.autoPath = Tarq::ReplacementAutoPath::Rice;
    d.configuration.hashVersion = 4;
    d.addReplacement({"textures/Stein-ä.png", {"00000000000000aa", ""}, ReplacementOperation::Stream,
                      ReplacementShift::None});
    d.addReplacement({"", {"00000000000000bb", "1234abcd#0#2"}, ReplacementOperation::Auto, ReplacementShift::Auto});
    d.operationFilters.push_back({"ui/*", ReplacementOperation::Preload});
    d.shiftFilters.push_back({"*.dds", ReplacementShift::None});
    d.extraFiles = {"tarq-low-mip-cache.bin"};
    return d;
}

// Python loads the written file and dumps it again with sorted keys and an indent of 4, so equal
// bytes prove key order and spacing at once. ensure_ascii=False is needed because dump leaves the
// ä unescaped.
TEST(ReplacementDatabase, WrittenDocumentsEqualPythonsSortedDump) {
    aesk_testing::TempFolder folder("tarq-json");
    for (const auto& database : {ReplacementDatabase(), sample(), read(R"({"textures":[{"hashes":{"tarqv1":"1"}}]})")}) {
        std::string written = json(database).dump(4);
        writeFile(folder / "tarq.json", written);
        std::string command = "python3 -c 'import json,sys; d=json.load(open(sys.argv[1], encoding=\"utf-8\")); "
                              "open(sys.argv[2], \"w\", encoding=\"utf-8\").write(json.dumps(d, indent=4, "
                              "sort_keys=True, ensure_ascii=False))' " +
                              (folder / "tarq.json").string() + " " + (folder / "python.json").string();
        // The test stops on a failed command, since python.json from an earlier pass of the loop
        // could otherwise be compared.
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(written, readFile(folder / "python.json"));
    }
    json legacy = read(R"({"textures":[{"hashes":{"tarqv1":"1"}}]})");
    // The hash read from tarqv1 is written under tarq. Path and rice are written even when empty,
    // while auto settings are left out.
    EXPECT_EQ(legacy["textures"][0], json::parse(R"({"path":"","hashes":{"tarq":"1","rice":""}})"));
    json written = sample();
    EXPECT_EQ(written["textures"][0]["operation"], "stream");
    EXPECT_EQ(written["textures"][0]["shift"], "none");
    EXPECT_FALSE(written["textures"][1].contains("operation"));
    EXPECT_FALSE(written["textures"][1].contains("shift"));
    EXPECT_EQ(written["configuration"]["configurationVersion"], 3);
    ReplacementDatabase back = written.get<ReplacementDatabase>();
    EXPECT_EQ(json(back), written);
    EXPECT_EQ(back.shiftFilters[0].shift, ReplacementShift::None);
    EXPECT_EQ(back.extraFiles, sample().extraFiles);
}

TEST(ReplacementDatabase, WildcardsAndFilters) {
    // A star also matches slashes and the empty text, and the pattern must cover the whole text.
    // In "abcbd" against "a*b?" the first b leads nowhere, as ? would take c and leave "bd"; the
    // star has to grow to "bc" for b and d to fit.
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"a/b.png", "*.png", true},   {"a/b.dds", "*.png", false}, {"a/x.dds", "a/?.dds", true},
        {"a/xy.dds", "a/?.dds", false}, {"", "", true},            {"a", "", false},
        {"", "**", true},             {"anything/at/all", "*", true}, {"a*b", "a*b", true},
        {"abcbd", "a*b?", true},      {"abc", "a*b", false},
    };
    for (const auto& [text, pattern, matches] : cases) {
        EXPECT_EQ(Tarq::replacementWildcardMatch(text, pattern), matches) << text << " ~ " << pattern;
    }
    ReplacementDatabase d;
    d.operationFilters = {{"*", ReplacementOperation::Stall}, {"ui/*", ReplacementOperation::Preload}};
    // Both filters match ui/x.dds and the later one wins, so general patterns go first. A setting
    // other than auto, as in the third check, bypasses the filters.
    EXPECT_EQ(d.resolveOperation("ui/x.dds", ReplacementOperation::Auto), ReplacementOperation::Preload);
    EXPECT_EQ(d.resolveOperation("x.dds", ReplacementOperation::Auto), ReplacementOperation::Stall);
    EXPECT_EQ(d.resolveOperation("ui/x.dds", ReplacementOperation::Stream), ReplacementOperation::Stream);
    d.shiftFilters = {{"*.dds", ReplacementShift::None}};
    EXPECT_EQ(d.resolveShift("x.dds", ReplacementShift::Auto), ReplacementShift::None);
    EXPECT_EQ(d.resolveShift("x.png", ReplacementShift::Auto), ReplacementShift::Half);
}

TEST(ReplacementDatabase, HashHelpers) {
    EXPECT_EQ(ReplacementDatabase::hashToString(0), "0000000000000000");
    EXPECT_EQ(ReplacementDatabase::hashToString(~uint64_t(0)), "ffffffffffffffff");
    // Parsing skips leading space and takes a 0x prefix. Text without digits gives 0, and 17
    // digits, one more than 64 bits hold, give the largest value instead of wrapping.
    EXPECT_EQ(ReplacementDatabase::stringToHash(" 0x1F"), 0x1Fu);
    EXPECT_EQ(ReplacementDatabase::stringToHash("zz"), 0u);
    EXPECT_EQ(ReplacementDatabase::stringToHash(std::string(17, 'f')), ~uint64_t(0));
    EXPECT_EQ(ReplacementDatabase::removeKnownExtension("a.DDS"), "a");
    EXPECT_EQ(ReplacementDatabase::removeKnownExtension("a.jpg"), "a.jpg");
    EXPECT_EQ(ReplacementDatabase::removeKnownExtension(".png"), "");
}

// Members are built before SetUp runs, so `files` is opened on a folder that is still empty and
// has to see the files written afterwards.
class PackResolution : public testing::Test {
protected:
    void SetUp() override {
        // The names include one stem with two extensions, some that nearly fit the rice pattern,
        // and a text file.
        for (const char* file : {"textures/Stone.dds", "textures/Stone.png", "a/b.png", "x/00000000000000ab.dds",
                                 "notes.txt", "GAME#1234ABCD#0#2_all.png", "GAME_1234#x.png", "GAME#1234.png",
                                 "ui/first.png", "ui/second.png"}) {
            writeFile(folder / file, "image");
        }
        // Spells the hash in capitals and has a second extension, so it competes with
        // x/00000000000000ab.dds for the same key.
        writeFile(folder / "y" / "00000000000000AB.alt.png", "image");
    }
    aesk_testing::TempFolder folder{"pack-resolution"};
    Tarq::FileSystemDirectory files{folder.path()};
};

TEST_F(PackResolution, ExplicitPaths) {
    auto d = read(R"({"textures":[
        {"path":"textures/Stone.PNG","hashes":{"tarq":"0000000000000001"}},
        {"path":"a\\b","hashes":{"tarq":"0000000000000002"}},
        {"path":"missing/file","hashes":{"tarq":"0000000000000003"}},
        {"path":"ui/first.png","hashes":{"tarq":"0000000000000004"},"operation":"preload","shift":"none"},
        {"path":"ui/second.png","hashes":{"tarq":"0000000000000004"}}]})");
    Tarq::ReplacementResolvedMap resolved;
    std::vector<uint64_t> missing;
    std::unordered_set<std::string> preload;
    d.resolvePaths(files, 7, resolved, false, &missing, &preload);
    ASSERT_EQ(resolved.size(), 3u);
    // The recorded .PNG is dropped for the lookup, and the .dds with the same stem is preferred
    // over the .png.
    EXPECT_EQ(resolved[1].path, "textures/Stone.dds");
    EXPECT_EQ(resolved[1].packIndex, 7u);
    EXPECT_EQ(resolved[1].operation, ReplacementOperation::Stream);
    EXPECT_EQ(resolved[1].shift, ReplacementShift::Half);
    EXPECT_EQ(resolved[2].path, "a/b.png");
    // For a hash listed twice, the resolved map keeps the first entry, while getReplacement(4)
    // below returns the later one.
    EXPECT_EQ(resolved[4].path, "ui/first.png");
    EXPECT_EQ(resolved[4].operation, ReplacementOperation::Preload);
    EXPECT_EQ(resolved[4].shift, ReplacementShift::None);
    EXPECT_EQ(missing, std::vector<uint64_t>{3});
    EXPECT_EQ(preload, std::unordered_set<std::string>{"ui/first.png"});
    EXPECT_EQ(d.getReplacement(4).path, "ui/second.png");

    Tarq::ReplacementResolvedMap onlyDDS;
    missing.clear();
    d.resolvePaths(files, 0, onlyDDS, true, &missing, nullptr);
    EXPECT_EQ(onlyDDS.size(), 1u);
    EXPECT_EQ(onlyDDS.count(2), 0u);
    EXPECT_EQ(missing, std::vector<uint64_t>{3}) << "a PNG found under only-DDS is not missing";
}

TEST_F(PackResolution, AutomaticKeys) {
    // None of these entries has a path, so files are found by the hash in their name. The first
    // and third parse to the same key, and "notes" resolves to nothing although notes.txt exists,
    // which leaves one result.
    auto tarq = read(R"({"textures":[{"hashes":{"tarq":"00000000000000ab"}},{"hashes":{"tarq":"notes"}},
                                     {"hashes":{"tarq":"00000000000000AB"}}]})");
    Tarq::ReplacementResolvedMap resolved;
    tarq.resolvePaths(files, 0, resolved, false);
    ASSERT_EQ(resolved.size(), 1u);
    std::string path = resolved.at(0xab).path;
    // Two files carry this hash, and the test does not fix which is taken.
    EXPECT_TRUE(path == "x/00000000000000ab.dds" || path == "y/00000000000000AB.alt.png") << path;

    // Here the rice hash is looked up instead. "1234abcd#0#2" finds the name that has it in
    // capitals between the first # and a later _. GAME#1234.png has no such _, and in
    // GAME_1234#x.png it comes before the #, so the other two entries stay unresolved.
    auto rice = read(R"({"configuration":{"autoPath":"rice"},"textures":[
        {"hashes":{"tarq":"0000000000000010","rice":"1234abcd#0#2"}},
        {"hashes":{"tarq":"0000000000000011","rice":"1234"}},
        {"hashes":{"tarq":"0000000000000012","rice":"x"}}]})");
    resolved.clear();
    rice.resolvePaths(files, 0, resolved, false);
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_EQ(resolved.at(0x10).path, "GAME#1234ABCD#0#2_all.png");
}

}  // namespace
