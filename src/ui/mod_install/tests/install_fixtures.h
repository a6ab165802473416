#pragma once
// Archives for the installer's tests and benchmark, made by outside tools:
// Python's zipfile for exact member names and methods, Debian's zip for
// archives of a folder as a user would pack it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"

namespace install_fixtures {

namespace fs = std::filesystem;

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

inline std::string quoted(const fs::path& path) { return quoted(path.string()); }

inline void write_bytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

struct Member {
    std::string name;     // UTF-8, any bytes Python's zipfile accepts
    fs::path source;      // the member's content
    bool stored = false;  // else deflated
};

// Python's zipfile writes `members` to `archive`; true when it did.
inline bool python_zip(const fs::path& archive, const std::vector<Member>& members) {
    std::string command =
        "python3 -c 'import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], \"w\") as z:\n"
        "    a = sys.argv[2:]\n"
        "    for i in range(0, len(a), 3):\n"
        "        name = bytes.fromhex(a[i]).decode(\"utf-8\")\n"
        "        method = zipfile.ZIP_STORED if a[i + 2] == \"s\" else zipfile.ZIP_DEFLATED\n"
        "        with open(a[i + 1], \"rb\") as f:\n"
        "            z.writestr(zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0)), f.read(), method)\n"
        "' " +
        quoted(archive);
    // Names as hex, so a name with quotes, control characters or a leading
    // dash reaches Python unchanged; zipfile still takes an empty list.
    for (const Member& member : members) {
        command += " " + (member.name.empty() ? std::string("''") : hex(member.name)) + " " + quoted(member.source) +
                   (member.stored ? " s" : " d");
    }
    fs::create_directories(archive.parent_path());
    return aesk_testing::shell_run(command).exit_code == 0;
}

// Debian's zip packs `names` (relative to `folder`, folders recursed).
inline bool info_zip(const fs::path& archive, const fs::path& folder, const std::string& names) {
    return aesk_testing::shell_run("cd " + quoted(folder) + " && zip -q -r -X " + quoted(archive) + " " + names)
               .exit_code == 0;
}

// The "mod.json" of a mod with this id, display name and version.
inline std::string manifest(const std::string& id, const std::string& name, const std::string& version) {
    return "{\"game_id\": \"aesk\", \"id\": \"" + id + "\", \"display_name\": \"" + name + "\", \"version\": \"" +
           version + "\", \"authors\": [\"Tester\"], \"minimum_vantor_version\": \"0.0.1\"}";
}

}  // namespace install_fixtures
