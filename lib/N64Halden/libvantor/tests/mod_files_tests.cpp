/*
 * Exercises the mod library through its public calls: error texts, mods opened as zip archives or
 * folders, manifest and dependency parsing, and the config files written for mods. Many tests are
 * tables, where a local Case array pairs inputs with expected results and one loop runs the
 * library call, naming the row's input when it fails. Files live in a TempFolder made by each test
 * that needs one, and archives are built by outside tools rather than by the library. Manifest
 * tests start from one valid document and break it in a chosen place. The config file tests get
 * their schema from the library's own option parser, so a fault there shows up in them as well.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "mods/mod_fixtures.h"
#include "vantor/mods/errors.h"
#include "vantor/mods/file_handle.h"
#include "vantor/mods/manifest.h"

#include <functional>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using aesk_testing::TempFolder;
using vantor::mods::ModOpenError;

using mod_fixtures::python_zip;
using mod_fixtures::shell_word;
using mod_fixtures::tools;
using mod_fixtures::write_file;

TEST(ModErrorTexts, ValuesTextsAndFallbacks) {
    using vantor::mods::CodeModLoadError;
    using vantor::mods::ModLoadError;
    struct Case {
        std::string text;
        std::string expected;
    };
    // The casts pin the numbers as well as the texts, because 17 must give the WrongGame text
    // while 18 and -1 reach the fallback. The fallback texts differ by a colon: opening errors end
    // in "error: 18", loading errors in "error 6".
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
    // The comparison holds only for a signed underlying type. With an unsigned one, -1 would turn
    // into the largest value and could not sort below Good.
    static_assert(sizeof(ModOpenError) == 4 && static_cast<ModOpenError>(-1) < ModOpenError::Good);
}

TEST(ZipModFiles, MembersAreFoundByTheirExactNames) {
    TempFolder folder{"mod_zip"};
    const fs::path archive = folder / "m.vtm";
    // The capital M is deliberate: the lookups below ask for both spellings, and only this one may
    // match.
    python_zip(folder.path(), archive, {{"Mod.json", "{}"}, {"empty.bin", ""}, {"data/x.bin", "payload"}});
    // Starts at a failure value, so the Good expected below can only come from the constructor
    // writing it.
    ModOpenError error = ModOpenError::DoesNotExist;
    vantor::mods::ZipModFileHandle handle(archive, error);
    ASSERT_EQ(error, ModOpenError::Good);

    EXPECT_FALSE(handle.file_exists("mod.json")) << "names are case-sensitive";
    EXPECT_TRUE(handle.file_exists("Mod.json"));

    bool exists = false;
    // An empty vector comes back both for an empty member and for a missing one, so the exists
    // flag is the only way for a caller to tell them apart.
    EXPECT_TRUE(handle.read_file("empty.bin", exists).empty());
    EXPECT_TRUE(exists) << "an empty member is still there";

    const std::vector<char> x = handle.read_file("data/x.bin", exists);
    EXPECT_TRUE(exists);
    EXPECT_EQ(std::string(x.begin(), x.end()), "payload");
    // Each spelling would match if the lookup normalised names in some way: dropping the folder,
    // turning backslashes into slashes, resolving "./" or folding case.
    for (const char* other : {"x.bin", "data\\x.bin", "./data/x.bin", "DATA/x.bin"}) {
        // Set to true before each call, so that the false expected below proves read_file clears
        // the flag on a miss instead of leaving it alone.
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
    // Changing into the tree first makes the member names relative to it, so the manifest is
    // stored as "mod.json" and not under "tree/". The archive goes beside the tree, not inside it,
    // which keeps zip from meeting its own output while it walks the folder.
    const std::string command = "cd " + shell_word(folder / "tree") + " && zip -q -r " + shell_word(folder / "m.tqz") + " .";
    // Needs a zip command on the machine. A non-zero status from either the cd or the zip ends the
    // test before the handle is opened.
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
    // The two codes separate content from access: a file that can be read but is no archive gives
    // InvalidZip, even at zero bytes, while a path that cannot be read as a file gives FileError.
    const Case cases[] = {
        {folder / "text.vtm", ModOpenError::InvalidZip},
        {folder / "empty.vtm", ModOpenError::InvalidZip},
        {folder / "missing.vtm", ModOpenError::FileError},
        {folder.path(), ModOpenError::FileError},  // a folder cannot be read as a file
    };
    for (const Case& c : cases) {
        // The opposite start value to the tests that expect success: here the constructor has to
        // replace Good with the failure.
        ModOpenError error = ModOpenError::Good;
        vantor::mods::ZipModFileHandle handle(c.path, error);
        EXPECT_EQ(error, c.expected) << c.path;
        // A handle whose opening failed can still be asked for files and reports that there are
        // none.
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
    // The cap is 256 << 20, or 268435456 bytes, so the second row claims 268435457. The member
    // really holds 1000 bytes: a claim of 1048576 is within the cap but too large, and a claim of
    // 3 is too small. The first two rows test the cap, the last two the comparison with the data.
    const Case cases[] = {
        {0xFFFFFFF0u, "far beyond the cap"},
        {(256u << 20) + 1, "one byte past the cap"},
        {1u << 20, "larger than the data"},
        {3, "smaller than the data"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each row gets its own archive, since the patch script is run on the archive itself and a
        // shared file would carry one row's claim into the next.
        const std::string name = "lie" + std::to_string(n++) + ".vtm";
        const fs::path archive = folder / name;
        python_zip(folder.path(), archive, {{"big.bin", std::string(1000, 'z')}});
        const std::string patch =
            "python3 " + shell_word(tools + "/patch_zip_size.py") + " " + shell_word(archive) + " " + std::to_string(c.claimed);
        ASSERT_EQ(std::system(patch.c_str()), 0);
        ModOpenError error = ModOpenError::DoesNotExist;
        vantor::mods::ZipModFileHandle handle(archive, error);
        // A false size does not stop the archive from opening; it only shows when that member is
        // read.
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
    // The flag is still true from the read before, so the false expected next has to be written by
    // this call.
    EXPECT_TRUE(handle.read_file("sub", exists).empty());
    EXPECT_FALSE(exists) << "a sub-folder is no file";
    EXPECT_FALSE(handle.file_exists("sub"));
    EXPECT_FALSE(handle.file_exists("Mod.json"));

    // An existing path that is not a folder and a path that does not exist get different codes, so
    // a caller can tell a wrong kind of file from a missing one.
    vantor::mods::LooseModFileHandle on_file(folder / "plain.txt", error);
    EXPECT_EQ(error, ModOpenError::NotAFileOrFolder);
    vantor::mods::LooseModFileHandle missing(folder / "nothing", error);
    EXPECT_EQ(error, ModOpenError::FileError);
}


using nlohmann::json;

// Holds enough keys to parse as Good: the passing rows below add nothing but a config_schema. It
// is returned by value, so each caller can change its copy without affecting other rows.
json base_manifest() {
    return json::parse(R"({"game_id": "aesk", "id": "m", "display_name": "M", "version": "1.0.0",
                           "authors": ["a"], "minimum_vantor_version": "1.0.0"})");
}

// The span only views the text and leaves out the terminating null, so the text must outlive the
// call. parse_mod_manifest needs no namespace here because the manifest argument's type brings its
// own namespace into the lookup.
ModOpenError parse_text(const std::string& text, std::string& param, vantor::mods::ModManifest& manifest) {
    return parse_mod_manifest(manifest, std::span<const char>(text.data(), text.size()), param);
}

// Merges the extra keys over a valid id and name, so a key given in both takes the extra value.
// The text must be a JSON object, as update throws on anything else. Passing "{}" leaves just id
// and name, which is how the missing "type" row is made.
json option(const std::string& extra) {
    json o = json::parse(R"({"id": "o", "name": "O"})");
    o.update(json::parse(extra));
    return o;
}

// Each row changes the base manifest; the first failing check in the fixed
// order names its code and the key or text that caused it.
TEST(ModManifest, ChecksInOrderWithTheirParameters) {
    struct Case {
        // A function rather than a string, so a row can describe a change to the base manifest and
        // the document is built when the loop reaches it.
        std::function<std::string()> text;
        ModOpenError expected;
        std::string param;
    };
    // Wraps a change in a function that builds a new base manifest, applies the change and dumps
    // it. The change is captured by copy, because the parameter is gone by the time the row runs.
    auto with = [](std::function<void(json&)> change) {
        return [change] {
            json j = base_manifest();
            change(j);
            return j.dump();
        };
    };
    // For texts that a json value could not produce, such as a trailing comma, a comment or two
    // documents in a row.
    auto raw = [](std::string text) { return [text] { return text; }; };
    // Puts one option into an otherwise valid manifest. json::array is spelled out so the list
    // stays an array of one element whatever the option is, even the plain string used in the
    // first schema row.
    auto schema = [&](json o) { return with([o](json& j) { j["config_schema"] = {{"options", json::array({o})}}; }); };
    // Rows with two errors fix the order of the checks: when id and version both have the wrong
    // type, id is reported, and a missing display_name wins over a bad description. For a missing
    // key or a wrong type, param is the key; for a malformed version or dependency it is the text
    // itself, so {"good", "9abc"} passes the first entry and reports "9abc". An Enum default of
    // the wrong type and one naming no listed option have separate codes. Keys of another option
    // type are not checked, so a String option may carry a text as "min".
    const Case cases[] = {
        {raw("[1, 2]"), ModOpenError::InvalidManifestSchema, ""},
        {raw(R"({"game_id": "aesk",})"), ModOpenError::FailedToParseManifest, ""},
        {raw("{\"game_id\": \"aesk\" /* note */}"), ModOpenError::FailedToParseManifest, ""},
        {raw(R"({} {})"), ModOpenError::FailedToParseManifest, ""},
        {raw("{}"), ModOpenError::MissingManifestField, "game_id"},
        {with([](json& j) { j["version"] = 1; }), ModOpenError::IncorrectManifestFieldType, "version"},
        {with([](json& j) { j["version"] = "1.2"; }), ModOpenError::InvalidVersionString, "1.2"},
        {with([](json& j) { j["minimum_vantor_version"] = "v1"; }), ModOpenError::InvalidMinimumVantorVersionString, "v1"},
        {with([](json& j) { j.erase("minimum_vantor_version"); }), ModOpenError::MissingManifestField, "minimum_vantor_version"},
        {with([](json& j) { j["authors"] = {"a", 2}; }), ModOpenError::IncorrectManifestFieldType, "authors"},
        {with([](json& j) { j["id"] = 5; j["version"] = 1; }), ModOpenError::IncorrectManifestFieldType, "id"},
        {with([](json& j) { j.erase("display_name"); j["description"] = 1; }), ModOpenError::MissingManifestField, "display_name"},
        {with([](json& j) { j["description"] = 1; }), ModOpenError::IncorrectManifestFieldType, "description"},
        {with([](json& j) { j["enabled_by_default"] = 1; }), ModOpenError::IncorrectManifestFieldType, "enabled_by_default"},
        {with([](json& j) { j["dependencies"] = "x"; }), ModOpenError::IncorrectManifestFieldType, "dependencies"},
        {with([](json& j) { j["optional_dependencies"] = {1}; }), ModOpenError::IncorrectManifestFieldType, "optional_dependencies"},
        {with([](json& j) { j["dependencies"] = {"good", "9abc"}; }), ModOpenError::InvalidDependencyString, "9abc"},
        {with([](json& j) { j["dependencies"] = {"a-b"}; }), ModOpenError::InvalidDependencyString, "a-b"},
        {with([](json& j) { j["dependencies"] = {"id:"}; }), ModOpenError::InvalidDependencyString, "id:"},
        {with([](json& j) { j["optional_dependencies"] = {"id:1.2"}; }), ModOpenError::InvalidDependencyString, "id:1.2"},
        {with([](json& j) { j["dependencies"] = {""}; }), ModOpenError::InvalidDependencyString, ""},
        {with([](json& j) { j["native_libraries"] = {"a"}; }), ModOpenError::IncorrectManifestFieldType, "native_libraries"},
        {with([](json& j) { j["native_libraries"] = {{"a", {1}}}; }), ModOpenError::IncorrectManifestFieldType, "native_libraries"},
        {with([](json& j) { j["config_schema"] = 1; }), ModOpenError::IncorrectManifestFieldType, "config_schema"},
        {with([](json& j) { j["config_schema"] = json::object(); }), ModOpenError::MissingConfigSchemaField, "options"},
        {with([](json& j) { j["config_schema"] = {{"options", json::object()}}; }), ModOpenError::IncorrectManifestFieldType, "options"},
        {schema("just a string"), ModOpenError::MissingConfigSchemaField, "id"},
        {schema(json::parse(R"({"id": 1})")), ModOpenError::IncorrectConfigSchemaType, "id"},
        {schema(json::parse(R"({"id": "o"})")), ModOpenError::MissingConfigSchemaField, "name"},
        {schema(option(R"({"description": 2, "type": "Enum"})")), ModOpenError::IncorrectConfigSchemaType, "description"},
        {schema(option("{}")), ModOpenError::MissingConfigSchemaField, "type"},
        {schema(option(R"({"type": "enum"})")), ModOpenError::IncorrectConfigSchemaType, "type"},
        {schema(option(R"({"type": 1})")), ModOpenError::IncorrectConfigSchemaType, "type"},
        {schema(option(R"({"type": "Enum", "options": ["a", 1]})")), ModOpenError::IncorrectConfigSchemaType, "options"},
        {schema(option(R"({"type": "Enum", "options": ["a"], "default": "b"})")), ModOpenError::InvalidConfigSchemaDefault, "default"},
        {schema(option(R"({"type": "Enum", "default": "a"})")), ModOpenError::InvalidConfigSchemaDefault, "default"},
        {schema(option(R"({"type": "Enum", "options": ["a"], "default": 0})")), ModOpenError::IncorrectConfigSchemaType, "default"},
        {schema(option(R"({"type": "Number", "precision": 1.5})")), ModOpenError::IncorrectConfigSchemaType, "precision"},
        {schema(option(R"({"type": "Number", "percent": 1})")), ModOpenError::IncorrectConfigSchemaType, "percent"},
        {schema(option(R"({"type": "Number", "max": "3"})")), ModOpenError::IncorrectConfigSchemaType, "max"},
        {schema(option(R"({"type": "Number", "default": true})")), ModOpenError::IncorrectConfigSchemaType, "default"},
        {schema(option(R"({"type": "String", "default": 3})")), ModOpenError::IncorrectConfigSchemaType, "default"},
        {schema(option(R"({"type": "String", "min": "ignored"})")), ModOpenError::Good, ""},
        {schema(option(R"({"type": "Number", "min": 1, "precision": 2})")), ModOpenError::Good, ""},
    };
    for (const Case& c : cases) {
        const std::string text = c.text();
        vantor::mods::ModManifest manifest;
        // Starts with a marker so that the row expecting an empty param, for the empty dependency
        // string, fails if the parser never sets it.
        std::string param = "unset";
        const ModOpenError result = parse_text(text, param, manifest);
        EXPECT_EQ(result, c.expected) << text << " gave " << mod_open_error_to_string(result);
        // The parameter is compared only for codes that point at a key or text; after success, a
        // syntax error or a root that is not an object its content is left open.
        if (c.expected != ModOpenError::Good && c.expected != ModOpenError::FailedToParseManifest &&
            c.expected != ModOpenError::InvalidManifestSchema) {
            EXPECT_EQ(param, c.param) << text;
        }
    }
}

TEST(ModManifest, AFullManifestFillsEveryField) {
    std::ifstream in(tools + "/manifests/full.json");
    // The extra parentheses around the first iterator matter: without them the line would declare
    // a function instead of a string. These iterators also keep whitespace, so the parser gets the
    // file unchanged.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vantor::mods::ModManifest manifest;
    EXPECT_EQ(manifest.version.major, -1) << "a fresh manifest holds no version";
    std::string param;
    ASSERT_EQ(parse_text(text, param, manifest), ModOpenError::Good) << param;
    EXPECT_EQ(manifest.mod_game_ids, std::vector<std::string>{"aesk"});
    EXPECT_EQ(manifest.mod_id, "full_mod");
    EXPECT_EQ(manifest.version.to_string(), "1.2.3-beta");
    EXPECT_EQ(manifest.minimum_vantor_version.to_string(), "0.1.0");
    EXPECT_EQ(manifest.authors, (std::vector<std::string>{"One", "Two"}));
    EXPECT_FALSE(manifest.enabled_by_default);
    // Required and optional dependencies share one vector and differ by their optional flag. The
    // map by id stores positions in that vector, so "extra" at 2 is the optional entry checked
    // above it.
    ASSERT_EQ(manifest.dependencies.size(), 3u);
    EXPECT_EQ(manifest.dependencies[0].mod_id, "base_mod");
    EXPECT_EQ(manifest.dependencies[0].version.to_string(), "1.0.0");
    // An entry without a version gets 0.0.0, so it is not left at the -1 of a fresh version.
    EXPECT_EQ(manifest.dependencies[1].mod_id, "*");
    EXPECT_EQ(manifest.dependencies[1].version.to_string(), "0.0.0");
    EXPECT_FALSE(manifest.dependencies[1].optional);
    EXPECT_TRUE(manifest.dependencies[2].optional);
    EXPECT_EQ(manifest.dependencies_by_id.at("extra"), 2u);
    ASSERT_EQ(manifest.native_libraries.size(), 2u);
    EXPECT_EQ(manifest.native_libraries[0].name, "alpha") << "keys in byte order, not as written";
    EXPECT_EQ(manifest.native_libraries[1].exports, std::vector<std::string>{"inflate"});
    const auto& options = manifest.config_schema.options;
    ASSERT_EQ(options.size(), 3u);
    // The numbers behind the option types are pinned here as 1, 2 and 3. std::get throws when the
    // variant holds another alternative, so these lines also check that type and data agree.
    EXPECT_EQ(static_cast<int>(options[0].type), 1);
    // An Enum default is stored as a position in the option's list, so 1 means the second entry
    // and not a value from the file.
    EXPECT_EQ(std::get<vantor::mods::ConfigOptionEnum>(options[0].data).default_value, 1u);
    const auto& speed = std::get<vantor::mods::ConfigOptionNumber>(options[1].data);
    EXPECT_EQ(static_cast<int>(options[1].type), 2);
    EXPECT_EQ(speed.max, 10.5);
    EXPECT_EQ(speed.precision, 1);
    EXPECT_TRUE(speed.percent);
    EXPECT_EQ(speed.default_value, 5.0);
    EXPECT_EQ(static_cast<int>(options[2].type), 3);
    EXPECT_EQ(options[2].description, "A text");
    EXPECT_EQ(std::get<vantor::mods::ConfigOptionString>(options[2].data).default_value, "hi");
    EXPECT_EQ(manifest.config_schema.options_by_id.at("label"), 2u);
}

TEST(ModManifest, RepeatedIdsKeepEveryEntryAndFindTheFirst) {
    json j = base_manifest();
    j["dependencies"] = {"dep:1.0.0", "dep:2.0.0"};
    // Two options with the same id "o" but different types, so the checks below can tell which
    // entry sits at which position.
    j["config_schema"] = {{"options", {option(R"({"type": "String", "default": "first"})"),
                                       option(R"({"type": "Enum"})")}}};
    j.erase("authors");
    // Written as json::array() because an empty pair of braces would assign null, which is not a
    // list.
    j["authors"] = json::array();
    vantor::mods::ModManifest manifest;
    std::string param;
    ASSERT_EQ(parse_text(j.dump(), param, manifest), ModOpenError::Good) << param;
    ASSERT_EQ(manifest.dependencies.size(), 2u);
    // "dep:1.0.0" is at 0 and "dep:2.0.0" at 1; both stay in the vector, but a lookup by id leads
    // to the first. Code that must see repeated ids has to walk the vector.
    EXPECT_EQ(manifest.dependencies_by_id.at("dep"), 0u);
    EXPECT_TRUE(manifest.enabled_by_default) << "the default when the key is absent";
    ASSERT_EQ(manifest.config_schema.options.size(), 2u);
    EXPECT_EQ(manifest.config_schema.options_by_id.at("o"), 0u);
    // Position 0 is only a placeholder here, as the list it would index has no entries.
    EXPECT_EQ(std::get<vantor::mods::ConfigOptionEnum>(manifest.config_schema.options[1].data).default_value, 0u)
        << "no default and no options";
}

TEST(ModDependencyStrings, Grammar) {
    struct Case {
        const char* text;
        bool valid;
        const char* id;
        const char* version;
    };
    // An id starts with a letter or underscore and may go on with digits; "9abc" and "a-b" break
    // that. "*" and "." count as ids only when they stand alone, so "**" fails. A colon must be
    // followed by a full three-part version: "id:" and "id:1.2" fail, while leaving out the colon
    // gives 0.0.0.
    const Case cases[] = {
        {"Some_mod2", true, "Some_mod2", "0.0.0"}, {"_x:1.2.3", true, "_x", "1.2.3"},
        {"id:1.2.3+b", true, "id", "1.2.3+b"},     {"*", true, "*", "0.0.0"},
        {".", true, ".", "0.0.0"},                 {"9abc", false, "", ""},
        {"a-b", false, "", ""},                    {"id:", false, "", ""},
        {"id:1.2", false, "", ""},                 {"", false, "", ""},
        {"**", false, "", ""},                     {"a:1.2.3:4", false, "", ""},
    };
    for (const Case& c : cases) {
        vantor::mods::ModDependency out;
        // A marker value, to show that a failed parse leaves the caller's id as it was.
        out.mod_id = "untouched";
        EXPECT_EQ(vantor::mods::parse_dependency(c.text, out), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(out.mod_id, c.id);
            EXPECT_EQ(out.version.to_string(), c.version);
        } else {
            EXPECT_EQ(out.mod_id, "untouched") << c.text;
        }
    }
}

}  // namespace

#include "vantor/mods/config_files.h"

namespace {

using mod_fixtures::python_dump;
using mod_fixtures::read_text;

// Runs three options through the real parser, which appends them to the manifest in this order,
// and returns a copy of the resulting schema. "mode" lists Off at 0 and On at 1, the positions the
// tests below use.
vantor::mods::ConfigSchema test_schema() {
    vantor::mods::ModManifest manifest;
    std::string param;
    for (const char* o : {R"({"id": "mode", "name": "M", "type": "Enum", "options": ["Off", "On"], "default": "On"})",
                          R"({"id": "speed", "name": "S", "type": "Number", "default": 2})",
                          R"({"id": "label", "name": "L", "type": "String"})"}) {
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so only
        // compiles in a function returning void.
        EXPECT_EQ(parse_config_schema_option(json::parse(o), manifest, param), ModOpenError::Good);
    }
    return manifest.config_schema;
}

TEST(ModConfigFiles, WrittenFilesMatchPythonsJsonByteForByte) {
    TempFolder folder{"mod_config_files"};
    vantor::Version version;
    ASSERT_TRUE(vantor::Version::from_string("1.2.3-ä", version));
    const fs::path option_file = folder / "mod_é.json";
    // The value type follows the option type: a double for Number, a position for Enum and a
    // string for String. In the file, position 0 of "mode" becomes the name "Off", and 5.0 keeps
    // its decimal part. The accented letters and the snowman bring text outside ASCII into the
    // byte comparison.
    vantor::mods::ModConfigStorage storage{{"speed", 5.0}, {"mode", std::uint32_t{0}}, {"label", "naïve ☃"},
                                           {"undeclared", 1.0}};
    ASSERT_TRUE(write_mod_config_storage(option_file, "mod_é", version, version, storage, test_schema()));
    const std::string text = read_text(option_file);
    EXPECT_EQ(text, python_dump(option_file));
    EXPECT_NE(text.find("\"speed\": 5.0"), std::string::npos) << text;
    EXPECT_NE(text.find("\"mode\": \"Off\""), std::string::npos) << text;
    EXPECT_EQ(text.find("undeclared"), std::string::npos) << "undeclared options are dropped";

    // Position 9 is outside the two entries of "mode", so the value is dropped but the write still
    // succeeds. With nothing left, storage is written as null rather than as an empty object, and
    // the reading test below shows that such a file is not accepted.
    ASSERT_TRUE(write_mod_config_storage(option_file, "mod_é", version, version, {{"mode", std::uint32_t{9}}},
                                         test_schema()));
    EXPECT_NE(read_text(option_file).find("\"storage\": null"), std::string::npos) << read_text(option_file);
    EXPECT_EQ(read_text(option_file), python_dump(option_file));

    const fs::path mods_json = folder / "mods.json";
    // The enabled set and the order are separate, so mods can be listed in the order while none is
    // enabled. The empty set must come out as an empty list, not as null.
    ASSERT_TRUE(vantor::mods::write_mods_config(mods_json, {}, {"b_mod", "Ünïcode"}));
    EXPECT_EQ(read_text(mods_json), python_dump(mods_json));
    EXPECT_NE(read_text(mods_json).find("\"enabled_mods\": []"), std::string::npos);
}

TEST(ModConfigFiles, ModsJsonReadsWithItsBackupAndAllOrNothingMembers) {
    TempFolder folder{"mod_config_files"};
    const fs::path path = folder / "mods.json";
    struct Case {
        std::string file;
        std::string backup;
        bool result;
        std::size_t enabled;
        std::vector<std::string> order;
    };
    // Broken JSON falls back to the backup file. In valid JSON each member is taken whole or not
    // at all: the 1 in the third row empties enabled_mods, while mod_order is still read. Repeated
    // names in the order are kept. A root that is not an object still counts as read, with nothing
    // in it; the result is false only in the last row, where neither file exists.
    const Case cases[] = {
        {R"({"enabled_mods": ["a", "b"], "mod_order": ["b", "a", "b"]})", "", true, 2, {"b", "a", "b"}},
        {"{broken", R"({"enabled_mods": ["x"], "mod_order": ["x"]})", true, 1, {"x"}},
        {R"({"enabled_mods": ["a", 1], "mod_order": ["a"]})", "", true, 0, {"a"}},
        {R"(["enabled_mods"])", "", true, 0, {}},
        {"", "", false, 0, {}},
    };
    for (const Case& c : cases) {
        // Both files are cleared first, or the backup from the second row would still be there in
        // the last one and turn its expected false into true. Removing a file that does not exist
        // is no error.
        fs::remove(path);
        fs::remove(folder / "mods.json.bak");
        if (!c.file.empty()) write_file(path, c.file);
        if (!c.backup.empty()) write_file(folder / "mods.json.bak", c.backup);
        std::unordered_set<std::string> enabled;
        std::vector<std::string> order;
        EXPECT_EQ(vantor::mods::read_mods_config(path, enabled, order), c.result) << c.file;
        // Only the number is compared, since an unordered set gives no order to check against.
        EXPECT_EQ(enabled.size(), c.enabled) << c.file;
        EXPECT_EQ(order, c.order) << c.file;
    }
}

TEST(ModConfigFiles, OptionFilesKeepOnlyValuesThatFitTheirOption) {
    TempFolder folder{"mod_config_files"};
    const vantor::mods::ConfigSchema schema = test_schema();
    const fs::path path = folder / "m.json";
    using Storage = vantor::mods::ModConfigStorage;
    struct Case {
        std::string file;
        bool accepted;
        Storage expected;
    };
    // A bad value and a bad file are treated differently. In the first row "On" becomes position
    // 1, the integer 3 becomes 3.0 and the undeclared "gone" is dropped. In the second row no
    // value fits its option, "on" failing by case alone, yet the file is accepted with an empty
    // storage. A mod_id that is absent or names another mod, or a null storage, rejects the file.
    const Case cases[] = {
        {R"({"mod_id": "m", "storage": {"mode": "On", "speed": 3, "label": "t", "gone": 1}})", true,
         Storage{{"mode", std::uint32_t{1}}, {"speed", 3.0}, {"label", "t"}}},
        {R"({"mod_id": "m", "storage": {"mode": "on", "speed": "3", "label": 4}})", true, Storage{}},
        {R"({"mod_id": "other", "storage": {"mode": "On"}})", false, Storage{}},
        {R"({"mod_id": "m", "storage": null})", false, Storage{}},
        {R"({"storage": {"mode": "On"}})", false, Storage{}},
    };
    for (const Case& c : cases) {
        write_file(path, c.file);
        Storage storage;
        EXPECT_EQ(vantor::mods::read_mod_config_storage(path, "m", storage, schema), c.accepted) << c.file;
        EXPECT_EQ(storage, c.expected) << c.file;
    }
    // An empty path is the refusal for an id that cannot serve as a plain file name. Both kinds of
    // slash and the colon are refused on every platform, so callers must check for an empty path
    // before using it.
    EXPECT_TRUE(vantor::mods::mod_config_file_path(folder.path(), "a/b").empty());
    EXPECT_TRUE(vantor::mods::mod_config_file_path(folder.path(), "c:d").empty());
    EXPECT_TRUE(vantor::mods::mod_config_file_path(folder.path(), "a\\b").empty());
    // The extension is appended and does not replace what follows the dot; otherwise "a.b" would
    // end up as "a.json" and share a file with the mod "a".
    EXPECT_EQ(vantor::mods::mod_config_file_path(folder.path(), "a.b"), folder / "a.b.json");
}

}  // namespace
