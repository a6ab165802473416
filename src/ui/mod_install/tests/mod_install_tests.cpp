// Inspection and staging against real archives: fixtures from Python's
// zipfile and Debian's zip, `unzip -t` as the judge of an archive's
// validity and `cmp` as the judge of a staged file's content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <ostream>
#include <map>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "hostos/file.h"
#include "install_fixtures.h"
#include "ui/mod_install.h"

namespace {

namespace fs = std::filesystem;
using namespace install_fixtures;
using aesk_testing::shell_run;
using vantorui::ModInstallation;

// One test's folders: the mods folder, the user's files and the contents
// that went into the archives, kept to compare staged files with. Archives
// are queued and made together when `build` is called (the tests call it
// before installing; a setup calls it when it needs a file at once).
struct Scene {
    // Declared first because the initializers below build their paths from it.
    aesk_testing::TempFolder folder{"mod_install"};
    fs::path mods = folder / "mods";
    fs::path in = folder / "in";
    fs::path blobs = folder / "blobs";
    ArchiveBatch batch{folder / "archives.txt"};
    // Shared by blob and archive, so no two files in the folder get the same name.
    int blob_count = 0;

    Scene() {
        fs::create_directories(mods);
        fs::create_directories(in);
        fs::create_directories(blobs);
    }

    // ASSERT_TRUE leaves this helper alone; the calling test records the failure and goes on.
    // Calling it with nothing queued succeeds, so a setup may build early and the test may build
    // again.
    void build() { ASSERT_TRUE(batch.run()); }

    // Written at once, not queued, so the content exists by the time the batch packs it.
    fs::path blob(const std::string& bytes) {
        const fs::path path = blobs / ("blob" + std::to_string(blob_count++));
        write_bytes(path, bytes);
        return path;
    }

    // A packed mod (or texture pack) made of these members.
    fs::path archive(const std::vector<std::pair<std::string, std::string>>& members) {
        std::vector<Member> list;
        for (const auto& [name, bytes] : members) {
            // `stored` keeps its default, so these members are deflated.
            list.push_back({name, blob(bytes)});
        }
        // The path is returned before the archive exists; it can be named in later queue entries,
        // but reading it needs a build first.
        const fs::path path = blobs / ("archive" + std::to_string(blob_count++) + ".zip");
        batch.zip(path, list);
        return path;
    }

    fs::path packed_mod(const std::string& id, const std::string& name, const std::string& version) {
        return archive({{"mod.json", manifest(id, name, version)}, {"code.bin", "\x01\x02\x03"}});
    }

    // Has no "mod.json", so it is accepted through "tarq.json" and takes its id from the target's
    // file name.
    fs::path text_pack() { return archive({{"tarq.json", "{}"}, {"a.png", "png"}}); }

    // A user's file with the content of `source`.
    fs::path user_file(const std::string& name, const fs::path& source) {
        const fs::path path = in / name;
        // Runs after the entry that makes `source`, as the batch keeps the order of the queue.
        batch.copy(source, path);
        return path;
    }

    fs::path user_zip(const std::string& name, const std::vector<Member>& members) {
        const fs::path path = in / name;
        batch.zip(path, members);
        return path;
    }
};

// Every file and link below `root`, as relative text, in name order.
std::vector<std::string> files_below(const fs::path& root) {
    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // The iterator does not descend into linked folders, so a link shows up as one name and
        // what lies behind it is not listed.
        if (!it->is_directory() || it->is_symlink()) {
            names.push_back(fs::relative(it->path(), root).string());
        }
    }
    // The iterator's order is unspecified; sorting lets the result be compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Compared field by field with one pending record. Targets are relative because the mods folder is
// a new temporary one for each test.
struct ExpectedInstall {
    std::string id;
    std::string name;
    std::string version;
    std::string target;               // below the mods folder
    std::vector<std::string> extras;  // below the mods folder
    bool overwrites = false;
};

// One request and its full outcome. The setup runs inside the test, with that test's own scene, so
// building the table creates no files.
struct InspectionCase {
    std::string label;
    // Makes the files and returns the request; `sources` maps each staged
    // file (below the mods folder) to the content it must have.
    std::function<std::vector<fs::path>(Scene&, std::map<std::string, fs::path>& sources)> setup;
    // In the order the installer reports them, which follows the order of the paths and of the
    // entries in a zip.
    std::vector<std::string> errors;  // "{in}" stands for the user's folder
    std::vector<ExpectedInstall> pending;
    std::vector<std::string> files_after;  // below the mods folder
};

// Fills in the user's folder, which is not known until the scene exists. Messages for a file that
// opens but is no mod show the whole path, others just the file name.
std::string with_folder(std::string text, const fs::path& in) {
    const std::string mark = "{in}";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
        text.replace(at, mark.size(), in.string());
    }
    return text;
}

// Compared word for word, so a change to the installer's text has to be made here too.
const std::string dll_message =
    "The provided mod(s) must be installed without extracting the ZIP file(s). Please install the mod ZIP file(s) "
    "directly.";

std::vector<InspectionCase> inspection_cases() {
    using Sources = std::map<std::string, fs::path>;
    return {
        {"a library among the paths stops everything",
         [](Scene& s, Sources&) {
             // The packed mod comes first and is valid, yet nothing is staged: the library check
             // looks at all paths before the first archive is opened.
             return std::vector<fs::path>{s.user_file("a.vtm", s.packed_mod("a", "A", "1.0.0")),
                                          s.user_file("b.so", s.blob("elf"))};
         },
         {dll_message},
         {},
         {}},
        {"a folder is no zip; the other paths go on",
         [](Scene& s, Sources& src) {
             // A folder, a good mod and a path to nothing. The two failures on either side show
             // that the loop continues past a bad path.
             fs::create_directories(s.in / "folder");
             src["a.vtm.new"] = s.user_file("a.vtm", s.packed_mod("a_mod", "My Mod", "1.1.0-rc1"));
             return std::vector<fs::path>{s.in / "folder", s.in / "a.vtm", s.in / "missing.vtm"};
         },
         {"folder is not a valid zip or mod.", "missing.vtm is not a valid zip or mod."},
         {{"a_mod", "My Mod", "1.1.0-rc1", "a.vtm", {}, false}},
         {"a.vtm.new"}},
        {"a text file named .vtm is no mod, and its old staged file goes",
         [](Scene& s, Sources&) {
             // Stands for the remains of an earlier run. No file of this request claimed the
             // target, so rejecting the new "x.vtm" clears it away.
             write_bytes(s.mods / "x.vtm.new", "left over");
             return std::vector<fs::path>{s.user_file("x.vtm", s.archive({{"readme.txt", "no manifest"}}))};
         },
         {"{in}/x.vtm is not a mod."},
         {},
         {}},
        {"names that are not UTF-8 are opened by their bytes and shown replaced",
         [](Scene& s, Sources& src) {
             const fs::path mod = s.packed_mod("cafe", "Cafe", "1.0.0");
             const fs::path text = s.archive({{"readme.txt", "no manifest"}});
             // Built now because copy_file below needs the archives. The names with raw bytes are
             // made by copy_file since Python reads the queue as text.
             s.build();
             fs::copy_file(mod, s.in / "caf\xe9.vtm");
             // FF can never start a UTF-8 sequence, so the whole stem becomes one replacement
             // character in the message.
             fs::copy_file(text, s.in / "\xff.vtm");
             // The staged name keeps the original byte; replacement is for messages only.
             src["caf\xe9.vtm.new"] = mod;
             return std::vector<fs::path>{s.in / "caf\xe9.vtm", s.in / "\xff.vtm", s.in / "gone\xfe.zip"};
         },
         {"{in}/\xEF\xBF\xBD.vtm is not a mod.", "gone\xEF\xBF\xBD.zip is not a valid zip or mod."},
         {{"cafe", "Cafe", "1.0.0", "caf\xe9.vtm", {}, false}},
         {"caf\xe9.vtm.new"}},
        {"the same packed mod twice is staged once",
         [](Scene& s, Sources& src) {
             // The second pass finds "x.vtm" among the staged targets and is refused, while the
             // first copy stays in place.
             src["x.vtm.new"] = s.user_file("x.vtm", s.packed_mod("x", "X", "2.0.0"));
             return std::vector<fs::path>{s.in / "x.vtm", s.in / "x.vtm"};
         },
         {"Unable to install x.vtm to mod directory."},
         {{"x", "X", "2.0.0", "x.vtm", {}, false}},
         {"x.vtm.new"}},
        {"a texture pack without manifest is named after its file",
         [](Scene& s, Sources& src) {
             // Makes the record say it overwrites. The old pack is still listed afterwards,
             // because staging writes beside it and not over it.
             write_bytes(s.mods / "pack.tqz", "old pack");
             src["pack.tqz.new"] = s.user_file("pack.tqz", s.text_pack());
             return std::vector<fs::path>{s.in / "pack.tqz"};
         },
         {},
         {{"pack", "pack", "0.0.0", "pack.tqz", {}, true}},
         {"pack.tqz", "pack.tqz.new"}},
        {"the same pack inside a zip has no version",
         [](Scene& s, Sources& src) {
             // Same content as in the case before, but found inside a zip, where a pack without a
             // manifest gets -1.-1.-1 in place of 0.0.0.
             src["pack.tqz.new"] = s.text_pack();
             return std::vector<fs::path>{s.user_zip("z.zip", {{"pack.tqz", src["pack.tqz.new"]}})};
         },
         {},
         {{"pack", "pack", "-1.-1.-1", "pack.tqz", {}, false}},
         {"pack.tqz.new"}},
        {"a broken manifest beside tarq.json is no mod",
         [](Scene& s, Sources&) {
             // The pack would be accepted on "tarq.json" alone; the unreadable manifest decides
             // against it.
             return std::vector<fs::path>{
                 s.user_file("bad.tqz", s.archive({{"tarq.json", "{}"}, {"mod.json", "{\"id\": "}}))};
         },
         {"{in}/bad.tqz is not a mod."},
         {},
         {}},
        {"a zip by Debian's zip with a mod and its library",
         [](Scene& s, Sources& src) {
             const fs::path pack = s.folder / "pack";
             fs::create_directories(pack);
             // The "../" leads out of the user's folder into `pack`, so the mod lies beside its
             // library when zip packs them.
             s.user_file("../pack/x.vtm", s.packed_mod("x", "X", "1.0.0"));
             // zip runs during this setup and needs the mod on disk already.
             s.build();
             write_bytes(pack / "x.so", std::string(100000, 'L'));
             write_bytes(pack / "notes.txt", "ignored");
             src["x.vtm.new"] = pack / "x.vtm";
             src["x.so.new"] = pack / "x.so";
             // EXPECT and not ASSERT, because this function returns a value and ASSERT may only be
             // used where void is returned.
             EXPECT_TRUE(info_zip(s.in / "z.zip", pack, "x.vtm notes.txt x.so"));
             return std::vector<fs::path>{s.in / "z.zip"};
         },
         {},
         {{"x", "X", "1.0.0", "x.vtm", {"x.so"}, false}},
         {"x.so.new", "x.vtm.new"}},
        {"an existing library makes its mod overwrite",
         [](Scene& s, Sources& src) {
             // The mod itself is new; the library alone turns the overwrite flag on for the record
             // that owns it.
             write_bytes(s.mods / "x.so", "old library");
             src["x.vtm.new"] = s.packed_mod("x", "X", "1.0.0");
             src["x.so.new"] = s.blob("new library");
             // The library is stored and the mod deflated, so both methods pass through extraction
             // in one zip.
             return std::vector<fs::path>{
                 s.user_zip("z.zip", {{"x.vtm", src["x.vtm.new"]}, {"x.so", src["x.so.new"], true}})};
         },
         {},
         {{"x", "X", "1.0.0", "x.vtm", {"x.so"}, true}},
         {"x.so", "x.so.new", "x.vtm.new"}},
        {"the library goes with the first packed mod",
         [](Scene& s, Sources& src) {
             src["one.vtm.new"] = s.packed_mod("one", "One", "1.0.0");
             src["two.vtm.new"] = s.packed_mod("two", "Two", "1.0.0");
             src["lib.so.new"] = s.blob("lib");
             // The library comes before both mods, so it can only be assigned once all entries are
             // read. It goes to "one.vtm", the first packed mod accepted, and "two.vtm" gets none.
             return std::vector<fs::path>{s.user_zip(
                 "z.zip", {{"lib.so", src["lib.so.new"]}, {"one.vtm", src["one.vtm.new"]}, {"two.vtm", src["two.vtm.new"]}})};
         },
         {},
         {{"one", "One", "1.0.0", "one.vtm", {"lib.so"}, false}, {"two", "Two", "1.0.0", "two.vtm", {}, false}},
         {"lib.so.new", "one.vtm.new", "two.vtm.new"}},
        {"a library alone finds no mods and leaves nothing",
         [](Scene& s, Sources&) { return std::vector<fs::path>{s.user_zip("z.zip", {{"x.so", s.blob("lib")}})}; },
         {"No mods found in z.zip."},
         {},
         {}},
        {"a library beside a texture pack is dropped without a word",
         [](Scene& s, Sources& src) {
             // The pack is accepted but cannot own a library, so "x.so" is unstaged. A container
             // was met, so the error list stays empty.
             src["y.tqz.new"] = s.text_pack();
             return std::vector<fs::path>{
                 s.user_zip("z.zip", {{"y.tqz", src["y.tqz.new"]}, {"x.so", s.blob("lib")}})};
         },
         {},
         {{"y", "y", "-1.-1.-1", "y.tqz", {}, false}},
         {"y.tqz.new"}},
        {"a zipped mod folder with a loose manifest finds no mods",
         [](Scene& s, Sources&) {
             const fs::path tree = s.folder / "tree";
             write_bytes(tree / "my_mod" / "mod.json", manifest("m", "M", "1.0.0"));
             write_bytes(tree / "my_mod" / "code.bin", "code");
             // The zip holds "my_mod/mod.json" and "my_mod/code.bin". Neither has an extension the
             // installer looks for, and a manifest lying loose in a zip does not count.
             EXPECT_TRUE(info_zip(s.in / "z.zip", tree, "my_mod"));
             return std::vector<fs::path>{s.in / "z.zip"};
         },
         {"No mods found in z.zip."},
         {},
         {}},
        {"names that leave the mods folder are skipped",
         [](Scene& s, Sources&) {
             const fs::path mod = s.packed_mod("x", "X", "1.0.0");
             // The four names fail for "..", for a root, for a drive name and for ".." again
             // further in. They are skipped before they count as containers, hence the "No mods
             // found" message.
             return std::vector<fs::path>{s.user_zip(
                 "z.zip", {{"../x.vtm", mod}, {"/abs.vtm", mod}, {"C:x.vtm", mod}, {"sub/../../y.vtm", mod}})};
         },
         {"No mods found in z.zip."},
         {},
         {}},
        {"a folder that does not exist cannot be written",
         [](Scene& s, Sources&) {
             // "sub" is missing from the mods folder. The name passes the inside check, but
             // creating the staged file fails, which is the one outcome with this message.
             return std::vector<fs::path>{s.user_zip("z.zip", {{"sub/x.vtm", s.packed_mod("x", "X", "1.0.0")}})};
         },
         {"Unable to write to mod directory."},
         {},
         {}},
        {"an existing folder keeps the entry's place",
         [](Scene& s, Sources& src) {
             // With the folder present the same entry is staged; the installer does not create
             // folders itself.
             fs::create_directories(s.mods / "sub");
             src["sub/x.vtm.new"] = s.packed_mod("x", "X", "1.0.0");
             return std::vector<fs::path>{s.user_zip("z.zip", {{"sub/x.vtm", src["sub/x.vtm.new"]}})};
         },
         {},
         {{"x", "X", "1.0.0", "sub/x.vtm", {}, false}},
         {"sub/x.vtm.new"}},
        {"an entry holding text is an invalid mod",
         [](Scene& s, Sources&) {
             // Extraction succeeds and opening the result as an archive fails, so the staged file
             // is removed again.
             return std::vector<fs::path>{s.user_zip("z.zip", {{"x.vtm", s.blob("just text")}})};
         },
         {"Invalid mod (x.vtm) in z.zip."},
         {},
         {}},
        {"an entry that is a zip without manifest is an invalid mod",
         [](Scene& s, Sources&) {
             // Here the inner archive opens but has no manifest. The library then has no owner and
             // goes as well, and one message covers the whole zip.
             return std::vector<fs::path>{
                 s.user_zip("z.zip", {{"x.vtm", s.archive({{"readme.txt", "hi"}})}, {"x.so", s.blob("lib")}})};
         },
         {"Invalid mod (x.vtm) in z.zip."},
         {},
         {}},
        {"upper-case extensions are not mods",
         [](Scene& s, Sources&) {
             return std::vector<fs::path>{s.user_zip("z.zip", {{"X.VTM", s.packed_mod("x", "X", "1.0.0")}})};
         },
         {"No mods found in z.zip."},
         {},
         {}},
        {"the same entry name from two zips is staged once",
         [](Scene& s, Sources& src) {
             // Both zips share one staging area, so the second "x.vtm" is refused. Version 9.0.0
             // in the later one would reveal which of them was kept.
             src["x.vtm.new"] = s.packed_mod("x", "X", "1.0.0");
             return std::vector<fs::path>{s.user_zip("a.zip", {{"x.vtm", src["x.vtm.new"]}}),
                                          s.user_zip("b.zip", {{"x.vtm", s.packed_mod("x", "X", "9.0.0")}})};
         },
         {"Unable to install x.vtm to mod directory."},
         {{"x", "X", "1.0.0", "x.vtm", {}, false}},
         {"x.vtm.new"}},
        {"one target under two spellings is staged once",
         [](Scene& s, Sources& src) {
             src["x.vtm.new"] = s.packed_mod("x", "X", "1.0.0");
             // Normalizing "./x.vtm" gives "x.vtm", so the second spelling meets the target
             // already taken by the first.
             return std::vector<fs::path>{s.user_zip(
                 "z.zip", {{"x.vtm", src["x.vtm.new"]}, {"./x.vtm", s.packed_mod("x", "X", "9.0.0")}})};
         },
         {"Unable to install x.vtm to mod directory."},
         {{"x", "X", "1.0.0", "x.vtm", {}, false}},
         {"x.vtm.new"}},
        {"a rejected file keeps another's staged copy of its name",
         [](Scene& s, Sources& src) {
             src["x.vtm.new"] = s.packed_mod("x", "X", "1.0.0");
             // The text file fails on opening, before anything looks at staged names, so the copy
             // from the zip stays.
             return std::vector<fs::path>{s.user_zip("z.zip", {{"x.vtm", src["x.vtm.new"]}}),
                                          s.user_file("x.vtm", s.blob("text"))};
         },
         {"x.vtm is not a valid zip or mod."},
         {{"x", "X", "1.0.0", "x.vtm", {}, false}},
         {"x.vtm.new"}},
        {"a rejected packed mod keeps another's staged copy of its name",
         [](Scene& s, Sources& src) {
             src["x.vtm.new"] = s.packed_mod("x", "X", "1.0.0");
             // This one opens as an archive and is rejected later, in the branch that clears
             // leftovers. That branch must spare "x.vtm.new", which now belongs to the accepted
             // mod.
             return std::vector<fs::path>{s.user_zip("z.zip", {{"x.vtm", src["x.vtm.new"]}}),
                                          s.user_file("x.vtm", s.archive({{"readme.txt", "no manifest"}}))};
         },
         {"{in}/x.vtm is not a mod."},
         {{"x", "X", "1.0.0", "x.vtm", {}, false}},
         {"x.vtm.new"}},
    };
}

// GoogleTest finds this overload by name and prints the label; otherwise a failing case would be
// shown as raw bytes.
void PrintTo(const InspectionCase& c, std::ostream* out) { *out << c.label; }

// A case's label as a test name.
std::string test_name(const std::string& label) {
    // GoogleTest allows letters, digits and underscores in these names and refuses duplicates, so
    // two labels must differ in more than their punctuation.
    std::string name;
    for (char c : label) {
        // isalnum is undefined for negative values, which a plain char may hold.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

class ModInstallStaging : public testing::TestWithParam<InspectionCase> {};

// Runs one row of the table and compares everything an install leaves behind: messages, records,
// the list of files and the staged bytes.
TEST_P(ModInstallStaging, StagesWhatTheRequestInstalls) {
    AESK_NEEDS_PROGRAM("python3", "python3");
    AESK_NEEDS_PROGRAM("zip", "zip");
    AESK_NEEDS_PROGRAM("cmp", "diffutils");
    {
        const InspectionCase& c = GetParam();
        SCOPED_TRACE(c.label);
        Scene scene;
        std::map<std::string, fs::path> sources;
        const std::vector<fs::path> paths = c.setup(scene, sources);
        // Makes whatever the setup left in the queue; the setup has returned paths to files that
        // may not exist until now.
        scene.build();
        ModInstallation installation;
        vantorui::install_mods_from_paths(paths, installation, scene.mods);

        std::vector<std::string> errors;
        for (const std::string& e : c.errors) {
            errors.push_back(with_folder(e, scene.in));
        }
        EXPECT_EQ(installation.errors, errors);
        // Must stop on a mismatch, as the loop below indexes `pending` by the expected count.
        ASSERT_EQ(installation.pending.size(), c.pending.size());
        for (std::size_t i = 0; i < c.pending.size(); ++i) {
            const vantorui::PendingModInstall& got = installation.pending[i];
            const ExpectedInstall& want = c.pending[i];
            EXPECT_EQ(got.mod_id, want.id);
            EXPECT_EQ(got.display_name, want.name);
            EXPECT_EQ(got.version.to_string(), want.version);
            // Also shows that targets are built from the folder as it was passed in, not from its
            // resolved form.
            EXPECT_EQ(got.target_path, scene.mods / want.target);
            std::vector<fs::path> extras;
            for (const std::string& e : want.extras) {
                extras.push_back(scene.mods / e);
            }
            EXPECT_EQ(got.extra_targets, extras);
            EXPECT_EQ(got.overwrites_existing, want.overwrites);
        }
        // The full listing is compared, so a leftover staged file or a stray extra one fails the
        // case as well.
        EXPECT_EQ(files_below(scene.mods), c.files_after);
        for (const auto& [staged, source] : sources) {
            const fs::path file = scene.mods / staged;
            // A file missing here was already reported by the listing above; comparing it would
            // add a second, less clear failure.
            if (fs::exists(file)) {
                EXPECT_EQ(shell_run("cmp -s " + quoted(file) + " " + quoted(source)).exit_code, 0) << staged;
            }
        }
        // Nothing escaped the mods folder.
        EXPECT_FALSE(fs::exists(scene.folder / "x.vtm.new"));
        // From `mods`, the entry "sub/../../y.vtm" would land one level up, at this path, had it
        // been followed.
        EXPECT_FALSE(fs::exists(scene.folder / "y.vtm.new"));
        EXPECT_FALSE(fs::exists("/abs.vtm.new"));
    }
}

// Each case its own test, named by its label.
INSTANTIATE_TEST_SUITE_P(Cases, ModInstallStaging, testing::ValuesIn(inspection_cases()),
                         [](const testing::TestParamInfo<InspectionCase>& info) { return test_name(info.param.label); });

TEST(ModInstallInspection, AnEmptyListEmptiesTheInstallationAndWritesNothing) {
    Scene scene;
    ModInstallation installation;
    installation.errors = {"earlier"};
    // Two empty records and an earlier message stand for a previous request, which an empty path
    // list must still clear.
    installation.pending.resize(2);
    vantorui::install_mods_from_paths({}, installation, scene.mods);
    EXPECT_TRUE(installation.errors.empty());
    EXPECT_TRUE(installation.pending.empty());
    EXPECT_TRUE(files_below(scene.mods).empty());
}

// One flipped byte in a stored member: `unzip -t` says the archive is bad,
// and so must the installer, leaving nothing staged.
TEST(ModInstallInspection, AChecksumMismatchFailsTheZip) {
    AESK_NEEDS_PROGRAM("python3", "python3");
    AESK_NEEDS_PROGRAM("unzip", "unzip");
    Scene scene;
    const fs::path mod = scene.packed_mod("x", "X", "1.0.0");
    // Stored, so the mod's bytes appear unchanged in the zip and can be found there.
    const fs::path zip = scene.user_zip("z.zip", {{"x.vtm", mod, true}});
    scene.build();
    // Shows that the zip is good before the change, so the later failure comes from the changed
    // byte.
    EXPECT_EQ(shell_run("unzip -tq " + quoted(zip)).exit_code, 0);
    std::string bytes = read_bytes(zip);
    const std::string member = read_bytes(mod);
    const std::size_t at = bytes.find(member);
    ASSERT_NE(at, std::string::npos);
    // Changes one bit in the middle of the member. The length stays the same, so all offsets and
    // headers still fit and the checksum is what gives it away.
    bytes[at + member.size() / 2] ^= 0x20;
    write_bytes(zip, bytes);
    EXPECT_NE(shell_run("unzip -tq " + quoted(zip)).exit_code, 0);

    ModInstallation installation;
    vantorui::install_mods_from_paths({zip}, installation, scene.mods);
    // The failure is that of the outer zip, not "Invalid mod": extraction already fails, so the
    // inner archive is never opened.
    EXPECT_EQ(installation.errors, std::vector<std::string>{"Failed to install z.zip to mod directory."});
    EXPECT_TRUE(installation.pending.empty());
    EXPECT_TRUE(files_below(scene.mods).empty());
}

// A name longer than the name buffer of the format's first reader was cut
// there and the cut name used; a cut name is not the entry's, so the entry
// is left out.
TEST(ModInstallInspection, ANameThatDoesNotFitIsSkipped) {
    AESK_NEEDS_PROGRAM("python3", "python3");
    Scene scene;
    std::string folders;
    // Five folders of 200 letters and a slash make 1005 bytes while each part stays short enough
    // for common file systems.
    for (int i = 0; i < 5; ++i) {
        folders += std::string(200, 'a') + "/";
    }
    // The installer makes no folders, so without these even the name that fits could not be
    // staged.
    fs::create_directories(scene.mods / folders);
    // 1005 + 14 + 4 gives 1023 bytes, the longest name that is accepted.
    const std::string cut = folders + std::string(14, 'c') + ".vtm";
    ASSERT_EQ(cut.size(), 1023u);
    const fs::path mod = scene.packed_mod("x", "X", "1.0.0");
    // The first name has 1028 bytes, and its first 1023 are exactly the second name. If it were
    // cut, both would claim one target and the second would be refused with an error.
    const fs::path zip = scene.user_zip("z.zip", {{cut + "x.vtm", mod}, {cut, mod}});
    scene.build();

    ModInstallation installation;
    vantorui::install_mods_from_paths({zip}, installation, scene.mods);
    // An overlong name is skipped without a message.
    EXPECT_TRUE(installation.errors.empty());
    ASSERT_EQ(installation.pending.size(), 1u);  // the name of exactly 1023 bytes fits
    EXPECT_EQ(installation.pending[0].target_path, scene.mods / cut);
    EXPECT_EQ(files_below(scene.mods), std::vector<std::string>{cut + ".new"});
}

// The per-entry cap and the request's cap: an entry over either gives the
// zip's failure and nothing is staged, while entries within them install.
TEST(ModInstallInspection, EntriesOverTheCapsAreRefused) {
    AESK_NEEDS_PROGRAM("python3", "python3");
    Scene scene;
    // An entry of 256 MiB and one byte of zeros deflates to a few hundred
    // KiB: a bomb in small.
    const fs::path zip = scene.in / "z.zip";
    // Packed last into the same zip, to show that an entry over the cap does not stop the entries
    // after it.
    const fs::path small = scene.packed_mod("s", "S", "1.0.0");
    scene.build();
    // Written in chunks by its own script, since the batch would need the whole content as a file
    // first.
    ASSERT_EQ(shell_run("python3 -c 'import sys, zipfile\n"
                        "with zipfile.ZipFile(sys.argv[1], \"w\", zipfile.ZIP_DEFLATED) as z:\n"
                        "    with z.open(\"big.vtm\", \"w\", force_zip64=True) as f:\n"
                        "        chunk = bytes(1 << 20)\n"
                        "        for i in range(256): f.write(chunk)\n"
                        "        f.write(b\"!\")\n"
                        "    z.write(sys.argv[2], \"small.vtm\")\n"
                        "' " + quoted(zip) + " " + quoted(small))
                  .exit_code,
              0);
    ModInstallation installation;
    vantorui::install_mods_from_paths({zip}, installation, scene.mods);
    // One message, for the big entry; the small mod behind it is staged as usual.
    EXPECT_EQ(installation.errors, std::vector<std::string>{"Failed to install z.zip to mod directory."});
    ASSERT_EQ(installation.pending.size(), 1u);
    EXPECT_EQ(installation.pending[0].mod_id, "s");
    EXPECT_EQ(files_below(scene.mods), std::vector<std::string>{"small.vtm.new"});

    // A run that may write only a little more than the small mod.
    const std::uintmax_t small_size = fs::file_size(scene.mods / "small.vtm.new");
    // Cleared so that the next listing shows what the second part staged and nothing else.
    fs::remove(scene.mods / "small.vtm.new");
    const fs::path two = scene.user_zip(
        "two.zip", {{"a.vtm", scene.packed_mod("a", "A", "1.0.0")}, {"b.vtm", scene.packed_mod("b", "B", "1.0.0")}});
    scene.build();
    // The functions are called directly from here on, because install_mods_from_paths makes its
    // own area and the budget could not be set.
    vantorui::StagingArea area(scene.mods);
    // Room for one and a half mods of about this size: "a.vtm" fits and is charged, and what is
    // left is too little for "b.vtm".
    area.bytes_left = small_size + small_size / 2;
    // install_mods_from_zip adds to the lists without clearing them, so the earlier results have
    // to go first.
    installation = {};
    vantor::mods::ModOpenError error = vantor::mods::ModOpenError::Good;
    vantor::mods::ZipModFileHandle archive(two, error);
    ASSERT_EQ(error, vantor::mods::ModOpenError::Good);
    vantorui::install_mods_from_zip(two, archive, installation, area);
    EXPECT_EQ(installation.errors, std::vector<std::string>{"Failed to install two.zip to mod directory."});
    ASSERT_EQ(installation.pending.size(), 1u);
    EXPECT_EQ(files_below(scene.mods), std::vector<std::string>{"a.vtm.new"});
    // And the same cap for a packed mod copied as it is.
    area.bytes_left = 10;
    installation = {};
    const fs::path direct = scene.user_file("c.vtm", scene.packed_mod("c", "C", "1.0.0"));
    scene.build();
    vantor::mods::ZipModFileHandle direct_archive(direct, error);
    vantorui::install_mod_file(direct, direct_archive, installation, area);
    EXPECT_EQ(installation.errors, std::vector<std::string>{"Unable to install c.vtm to mod directory."});
    // "a.vtm.new" is still there from the step above; "c.vtm" left nothing.
    EXPECT_EQ(files_below(scene.mods), std::vector<std::string>{"a.vtm.new"});
}

// Links in the mods folder must not lead writes elsewhere: a linked
// subfolder is outside it, and a planted staged name is replaced or
// refused, never followed.
TEST(ModInstallInspection, LinksInTheModsFolderAreNotFollowed) {
    AESK_NEEDS_PROGRAM("python3", "python3");
    Scene scene;
    const fs::path outside = scene.folder / "outside";
    fs::create_directories(outside);
    // An entry in "sub" would be written to `outside`, although its name looks harmless.
    fs::create_directory_symlink(outside, scene.mods / "sub");
    write_bytes(outside / "victim", "precious");
    fs::create_symlink(outside / "victim", scene.mods / "x.vtm.new");
    fs::create_symlink(outside / "victim", scene.mods / "y.vtm.new");
    // Points to nothing: opening it for writing in the ordinary way would create "absent" in the
    // outside folder.
    fs::create_symlink(outside / "absent", scene.mods / "z.vtm.new");

    const fs::path mod = scene.packed_mod("x", "X", "1.0.0");
    // "sub/escape.vtm" is skipped silently, since its folder resolves to a place outside. "x.vtm"
    // is extracted after the planted link has been removed.
    const fs::path zip = scene.user_zip("z.zip", {{"sub/escape.vtm", mod}, {"x.vtm", mod}});
    const fs::path direct = scene.user_file("y.vtm", scene.packed_mod("y", "Y", "1.0.0"));
    const fs::path dangling = scene.user_file("z.vtm", scene.packed_mod("z", "Z", "1.0.0"));
    scene.build();
    ModInstallation installation;
    vantorui::install_mods_from_paths({zip, direct, dangling}, installation, scene.mods);

    // The direct copy does not clear its staged name first, so both links make creation fail. This
    // holds for the dangling one too, as the link itself counts as existing.
    EXPECT_EQ(installation.errors, (std::vector<std::string>{"Unable to install y.vtm to mod directory.",
                                                             "Unable to install z.vtm to mod directory."}));
    ASSERT_EQ(installation.pending.size(), 1u);
    EXPECT_EQ(installation.pending[0].target_path, scene.mods / "x.vtm");
    // A real file stands where the link was, and the comparison below shows it holds the mod.
    EXPECT_FALSE(fs::is_symlink(scene.mods / "x.vtm.new"));
    EXPECT_EQ(shell_run("cmp -s " + quoted(scene.mods / "x.vtm.new") + " " + quoted(mod)).exit_code, 0);
    EXPECT_EQ(read_bytes(outside / "victim"), "precious");
    EXPECT_FALSE(fs::exists(outside / "absent"));
    EXPECT_FALSE(fs::exists(outside / "escape.vtm.new"));

    // A rejected file's staged name is removed as a link, not through it.
    const fs::path not_mod = scene.user_file("y.vtm", scene.archive({{"readme.txt", "x"}}));
    scene.build();
    // The lists from the first call need no reset, as this function clears them itself.
    vantorui::install_mods_from_paths({not_mod}, installation, scene.mods);
    EXPECT_FALSE(fs::is_symlink(scene.mods / "y.vtm.new"));
    EXPECT_EQ(read_bytes(outside / "victim"), "precious");
}

TEST(ModInstallInspection, OnlyTheHostLibraryExtensionIsALibrary) {
    // The last dot decides: "x.tar.so" counts and "x.so.1" does not. ".so" has no extension at
    // all, since a leading dot belongs to the stem, and case has to match.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"x.so", true}, {"dir/x.so", true}, {"x.SO", false}, {".so", false},
        {"x.so.1", false}, {"x.dll", false}, {"x", false}, {"x.tar.so", true},
    };
    for (const auto& [name, library] : cases) {
        EXPECT_EQ(vantorui::has_dll_extension(name), library) << name;
    }
}

// Out-of-order writes land where the offset says; a failed stream takes
// nothing.
TEST(ModInstallInspection, EntryWritesFollowTheirOffsets) {
    Scene scene;
    const fs::path path = scene.folder / "out.bin";
    std::FILE* file = hostos::create_new_file(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(vantorui::write_zip_entry_to_stream(file, 0, "abcd", 4), 4u);
    // Leaves a gap of four bytes after "abcd", which the next write at offset 4 fills.
    EXPECT_EQ(vantorui::write_zip_entry_to_stream(file, 8, "ijkl", 4), 4u);
    EXPECT_EQ(vantorui::write_zip_entry_to_stream(file, 4, "efgh", 4), 4u);
    std::fclose(file);
    // Read back after fclose, so buffered bytes are in the file too.
    EXPECT_EQ(read_bytes(path), "abcdefghijkl");
    EXPECT_EQ(hostos::create_new_file(path), nullptr);  // never over an existing file

    // A Linux device on which every write fails as if the disk were full.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Unbuffered, so the failure appears in the write itself; with a buffer, four bytes would be
    // taken and the error would wait for fclose.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(vantorui::write_zip_entry_to_stream(full, 0, "abcd", 4), 0u);
    std::fclose(full);
}

}  // namespace

namespace {

// A hostile or broken input, run beside an installed mod that has to stay as it is.
struct BadInputCase {
    std::string label;
    // Returns the path to install. It may leave archives in the queue, which the test builds
    // afterwards.
    std::function<fs::path(Scene&)> make;
    std::vector<std::string> errors;
    std::vector<std::string> staged;  // besides the installed keep.vtm
};

// An archive written by Python with a script of its own: `body` runs with
// `z` open for writing on the archive.
fs::path scripted_zip(const fs::path& archive, const std::string& body) {
    // Python warns about duplicate names, which some cases want, so warnings are turned off.
    // `body` must be indented by four spaces to sit inside the with block, and must not contain a
    // single quote, which would end the shell argument.
    const std::string command = "python3 -c 'import sys, zipfile, warnings\nwarnings.simplefilter(\"ignore\")\n"
                                "with zipfile.ZipFile(sys.argv[1], \"w\", zipfile.ZIP_DEFLATED) as z:\n" +
                                body + "' " + quoted(archive);
    EXPECT_EQ(shell_run(command).exit_code, 0) << body;
    return archive;
}

// Every header of the archive's first member claims `size` bytes, its data
// left as it is.
void claim_size(const fs::path& archive, std::uint32_t size) {
    // Edits the bytes in place and keeps the file's length, so the offsets stored in the archive
    // stay right.
    std::string bytes = read_bytes(archive);
    const auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first, as ZIP stores its numbers: 3 becomes 03 00 00 00, and 1 << 20
            // becomes 00 00 10 00.
            bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
    };
    // The uncompressed size lies 22 bytes into the local header and 24 bytes into the central
    // directory's one. Both are changed so that the headers agree with each other and only the
    // data contradicts them.
    put(bytes.find("PK\x03\x04") + 22);
    put(bytes.find("PK\x01\x02") + 24);
    write_bytes(archive, bytes);
}

std::vector<BadInputCase> bad_inputs() {
    const auto random_file = [](const std::string& name) {
        // `name` is captured by value because the returned function runs long after this call has
        // ended.
        return [name](Scene& s) {
            const fs::path path = s.in / name;
            EXPECT_EQ(shell_run("head -c 4096 /dev/urandom > " + quoted(path)).exit_code, 0);
            return path;
        };
    };
    return {
        {"random bytes as a packed mod", random_file("r.vtm"), {"r.vtm is not a valid zip or mod."}, {}},
        {"random bytes as a texture pack", random_file("r.tqz"), {"r.tqz is not a valid zip or mod."}, {}},
        {"random bytes as a zip", random_file("r.zip"), {"r.zip is not a valid zip or mod."}, {}},
        {"a hundred thousand entries",
         [](Scene& s) {
             // More entries than the 16-bit count of a plain ZIP end record can hold. The message
             // about "last.vtm" shows that the loop reaches the final entry.
             return scripted_zip(s.in / "many.zip",
                                 "    for i in range(100000): z.writestr(\"e%d.txt\" % i, b\"\")\n"
                                 "    z.writestr(\"last.vtm\", b\"not a zip\")\n");
         },
         {"Invalid mod (last.vtm) in many.zip."},
         {}},
        {"control characters in names",
         [](Scene& s) {
             const fs::path mod = s.packed_mod("c", "C", "1.0.0");
             s.build();
             // The doubled backslashes leave the escapes to Python, which puts a real line break
             // and a bell into the names. Both entries are skipped, so no such name reaches a
             // message.
             return scripted_zip(s.in / "c.zip", "    z.write(\"" + mod.string() +
                                                     "\", \"line\\nbreak.vtm\")\n    z.write(\"" + mod.string() +
                                                     "\", \"bell\\x07.so\")\n");
         },
         {"No mods found in c.zip."},
         {}},
        {"duplicate names",
         [](Scene& s) {
             const fs::path mod = s.packed_mod("d", "D", "1.0.0");
             s.build();
             // The first "d.vtm" is staged, and the second is refused without touching it.
             return scripted_zip(s.in / "d.zip", "    z.write(\"" + mod.string() + "\", \"d.vtm\")\n    z.write(\"" +
                                                     mod.string() + "\", \"d.vtm\")\n");
         },
         {"Unable to install d.vtm to mod directory."},
         {"d.vtm.new"}},
        {"a member longer than its headers say",
         [](Scene& s) {
             const fs::path zip = s.user_zip("lie.zip", {{"x.vtm", s.packed_mod("x", "X", "1.0.0")}});
             s.build();
             // A claim of 3 bytes passes the size check, so extraction itself has to notice that
             // more data comes out.
             claim_size(zip, 3);
             return zip;
         },
         {"Failed to install lie.zip to mod directory."},
         {}},
        {"a member shorter than its headers say",
         [](Scene& s) {
             const fs::path zip = s.user_zip("lie.zip", {{"x.vtm", s.packed_mod("x", "X", "1.0.0")}});
             s.build();
             // One MiB is far more than the member holds, yet below the cap that the test above
             // exceeds, so the entry is not turned away as too large but fails while it is
             // unpacked.
             claim_size(zip, 1 << 20);
             return zip;
         },
         {"Failed to install lie.zip to mod directory."},
         {}},
    };
}

// Outside input of every kind ends in its message, nothing but accepted
// files is staged, and the installed mod is untouched.
void PrintTo(const BadInputCase& c, std::ostream* out) { *out << c.label; }

class ModInstallBadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(ModInstallBadInput, GivesItsMessageAndTouchesNothing) {
    AESK_NEEDS_PROGRAM("python3", "python3");
    {
        const BadInputCase& c = GetParam();
        Scene scene;
        const fs::path installed = scene.packed_mod("keep", "Keep", "1.0.0");
        scene.build();
        // Placed before the input is made, as a mod installed earlier would be.
        fs::copy_file(installed, scene.mods / "keep.vtm");
        ModInstallation installation;
        const fs::path input = c.make(scene);
        // Needed for the inputs that `make` only queued; those already built leave the queue
        // empty.
        scene.build();
        vantorui::install_mods_from_paths({input}, installation, scene.mods);
        EXPECT_EQ(installation.errors, c.errors);
        // None of these inputs brings an accepted library, so each staged file has exactly one
        // pending record.
        EXPECT_EQ(installation.pending.size(), c.staged.size());
        std::vector<std::string> files = c.staged;
        files.push_back("keep.vtm");
        // files_below returns sorted names, so the expected list has to be sorted as well.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files_below(scene.mods), files);
        // The listing shows that "keep.vtm" is still there; this shows that its content is the
        // same.
        EXPECT_EQ(shell_run("cmp -s " + quoted(scene.mods / "keep.vtm") + " " + quoted(installed)).exit_code, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ModInstallBadInput, testing::ValuesIn(bad_inputs()),
                         [](const testing::TestParamInfo<BadInputCase>& info) { return test_name(info.param.label); });

}  // namespace
