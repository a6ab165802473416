#pragma once
// Archives for the installer's tests and benchmark, made by outside tools:
// Python's zipfile for exact member names and methods, Debian's zip for
// archives of a folder as a user would pack it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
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

// Archives and copies queued and then made by one run of Python's zipfile:
// starting Python once per archive would cost more than the tests
// themselves. Later entries may use the files of earlier ones.
class ArchiveBatch {
public:
    explicit ArchiveBatch(fs::path ops_file) : ops_file_(std::move(ops_file)) {}

    void zip(const fs::path& archive, const std::vector<Member>& members) {
        ops_ += "zip\t" + archive.string() + "\t" + std::to_string(members.size()) + "\n";
        // Names as hex, so quotes, control characters and tabs reach Python
        // unchanged.
        for (const Member& member : members) {
            ops_ += "=" + hex(member.name) + "\t" + member.source.string() + "\t" + (member.stored ? "s" : "d") + "\n";
        }
    }

    void copy(const fs::path& from, const fs::path& to) { ops_ += "copy\t" + from.string() + "\t" + to.string() + "\n"; }

    // Makes everything queued so far; true when Python did.
    bool run() {
        if (ops_.empty()) {
            return true;
        }
        write_bytes(ops_file_, ops_);
        ops_.clear();
        const std::string command =
            "python3 -c 'import os, shutil, sys, zipfile\n"
            "lines = open(sys.argv[1]).read().splitlines()\n"
            "i = 0\n"
            "while i < len(lines):\n"
            "    op = lines[i].split(\"\\t\"); i += 1\n"
            "    os.makedirs(os.path.dirname(op[-1] if op[0] == \"copy\" else op[1]), exist_ok=True)\n"
            "    if op[0] == \"copy\":\n"
            "        shutil.copyfile(op[1], op[2]); continue\n"
            "    with zipfile.ZipFile(op[1], \"w\") as z:\n"
            "        for _ in range(int(op[2])):\n"
            "            name, source, method = lines[i][1:].split(\"\\t\"); i += 1\n"
            "            with open(source, \"rb\") as f:\n"
            "                info = zipfile.ZipInfo(bytes.fromhex(name).decode(\"utf-8\"), (1980, 1, 1, 0, 0, 0))\n"
            "                z.writestr(info, f.read(), zipfile.ZIP_STORED if method == \"s\" else zipfile.ZIP_DEFLATED)\n"
            "' " +
            quoted(ops_file_);
        return aesk_testing::shell_run(command).exit_code == 0;
    }

private:
    fs::path ops_file_;
    std::string ops_;
};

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

// A zip holding one packed mod "big.vtm" (id "big", "Big" 1.0.0) whose
// data member has `payload_bytes` of text-like bytes; the zip deflates its
// member or stores it. True when Python made it.
inline bool big_mod_zip(const fs::path& zip, std::uint64_t payload_bytes, bool deflated) {
    const std::string script =
        "python3 -c 'import io, random, sys, zipfile\n"
        "random.seed(7)\n"
        "words = [bytes(random.choice(b\"abcdefghijklmnop \") for _ in range(random.randint(2, 9))) for _ in range(4096)]\n"
        "block = b\" \".join(random.choice(words) for _ in range(200000))[: 1 << 20]\n"
        "inner = io.BytesIO()\n"
        "with zipfile.ZipFile(inner, \"w\", zipfile.ZIP_STORED) as z:\n"
        "    z.writestr(\"mod.json\", sys.argv[2])\n"
        "    with z.open(\"data.bin\", \"w\", force_zip64=True) as f:\n"
        "        left = " + std::to_string(payload_bytes) + "\n"
        "        while left > 0:\n"
        "            f.write(block[: min(left, len(block))]); left -= len(block)\n"
        "with zipfile.ZipFile(sys.argv[1], \"w\", zipfile." + std::string(deflated ? "ZIP_DEFLATED" : "ZIP_STORED") + ") as z:\n"
        "    z.writestr(\"big.vtm\", inner.getvalue())\n"
        "' " + quoted(zip) + " " + quoted(manifest("big", "Big", "1.0.0"));
    return aesk_testing::shell_run(script).exit_code == 0;
}

}  // namespace install_fixtures
