/*
 * Checks the archives a user hands over and stages the mods in them under temporary names beside
 * their targets, leaving installed files as they are. A path's extension picks the route: a packed
 * mod or texture pack is copied whole, any other archive is searched for such files and for
 * libraries. One staging area serves the whole request, so the byte budget and the taken targets
 * carry over from one path to the next. Accepted mods land in the pending list and refusals in the
 * error list, and a bad archive does not stop the paths after it.
 */
#include "ui/mod_install.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>

#include "hostos/file.h"
#include "hostos/library.h"
#include "vantor/mod_access.h"
#include "vantor/mods/manifest.h"

namespace vantorui {

namespace fs = std::filesystem;
using vantor::mods::ModOpenError;
using vantor::mods::ZipModFileHandle;

namespace {

// Compared as exact bytes, so "X.VTM" matches neither extension.
constexpr const char* packed_mod_extension = ".vtm";
constexpr const char* texture_pack_extension = ".tqz";
// Longer entry names were cut by the reader this format was first read with;
// a cut name is not the entry's name, so such an entry is not installed.
constexpr std::size_t max_entry_name_bytes = 1023;

std::string file_name_text(const fs::path& path) {
    return display_text(path.filename().string());
}

// Whether an archive is a mod: its manifest when it has "mod.json", or else a
// texture pack without one when the target is a ".tqz" that holds
// "tarq.json". A texture pack without a manifest is named after its file.
bool identify_mod(ZipModFileHandle& archive, const fs::path& target, const vantor::Version& pack_version,
                  PendingModInstall& record) {
    bool found = false;
    const std::vector<char> manifest_bytes = archive.read_file("mod.json", found);
    if (found) {
        vantor::mods::ModManifest manifest;
        std::string error_param;
        // A manifest that is present but does not parse ends the check here. It must not fall
        // through to the texture pack rule, or a ".tqz" with a broken "mod.json" would pass as a
        // pack without one.
        if (vantor::mods::parse_mod_manifest(manifest, manifest_bytes, error_param) != ModOpenError::Good) {
            return false;
        }
        record.mod_id = manifest.mod_id;
        record.display_name = manifest.display_name;
        record.version = manifest.version;
        return true;
    }
    // The extension comes from the target, not from the file that was opened: a staged pack is
    // called "pack.tqz.new", and its own extension would be ".new".
    if (target.extension() == texture_pack_extension && archive.file_exists_ignoring_case("tarq.json")) {
        record.mod_id = target.filename().stem().string();
        record.display_name = record.mod_id;
        record.version = pack_version;
        return true;
    }
    return false;
}

// Copies `source` to `staged`, which must not exist yet; at most `limit`
// bytes. A partial copy is removed.
bool copy_to_new_file(const fs::path& source, const fs::path& staged, std::uint64_t limit, std::uint64_t& copied) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(source, ec);
    if (ec || size > limit) {
        return false;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    std::FILE* out = hostos::create_new_file(staged);
    // Whatever already holds this name was not made by this call, so the failure returns without
    // removing it.
    if (out == nullptr) {
        return false;
    }
    std::vector<char> buffer(1 << 20);
    bool good = true;
    copied = 0;
    while (good) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        if (got == 0) {
            // A read that meets the end of the file still reports its short count; the next one
            // reports 0. Only bad() tells a read error from that normal end.
            good = !in.bad();
            break;
        }
        // The file may grow while it is copied; the cap holds regardless.
        good = got <= limit - copied && std::fwrite(buffer.data(), 1, got, out) == got;
        copied += got;
    }
    // fclose comes first in the condition so that the stream is closed on failure too. It also
    // writes out the buffer, so a full disk may show up only here.
    good = std::fclose(out) == 0 && good;
    if (!good) {
        remove_quietly(staged);
    }
    return good;
}

// The lexical part of the guard: relative, no root or drive name, no "..",
// and no control characters, which no file name of a mod needs and which
// would garble every list and message that shows the name.
bool stays_below(const fs::path& name) {
    if (name.empty() || name.is_absolute() || name.has_root_name() || name.has_root_directory()) {
        return false;
    }
    const std::string text = name.string();
    // Without the cast, bytes above 0x7F would be negative where char is signed, and every
    // non-ASCII name would count as control characters.
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        return false;
    }
    // A drive name as another system writes it ("C:x.vtm") is no name here.
    if (text.size() >= 2 && text[1] == ':' &&
        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
        return false;
    }
    // Whole components are compared, so "a..b.vtm" passes, while "sub/../x.vtm" is refused
    // although it would end up inside the folder.
    return std::none_of(name.begin(), name.end(), [](const fs::path& part) { return part == ".."; });
}

// The target's folder, with its links resolved, must be the mods folder or
// lie below it: a linked subfolder could lead anywhere.
bool folder_inside(const fs::path& target, const fs::path& canonical_mods) {
    std::error_code ec;
    // weakly_canonical accepts a path whose last parts do not exist. A missing subfolder therefore
    // passes this check and fails later, when the staged file is created.
    const fs::path folder = fs::weakly_canonical(target.parent_path(), ec);
    // An empty mods path must be refused here: the loop below would run zero times and accept any
    // folder.
    if (ec || canonical_mods.empty()) {
        return false;
    }
    // Comparing part by part keeps a sibling out: "/m/mods2" begins with the text "/m/mods", but
    // its second part differs.
    auto mods_part = canonical_mods.begin();
    auto folder_part = folder.begin();
    for (; mods_part != canonical_mods.end(); ++mods_part, ++folder_part) {
        if (folder_part == folder.end() || *folder_part != *mods_part) {
            return false;
        }
    }
    return true;
}

// TooLarge is decided from the size the archive claims, before anything is written; an entry that
// proves longer while it is unpacked ends as Failed.
enum class Extraction { Done, TooLarge, CannotCreate, Failed };

// Extracts one entry to `staged` (an existing file there is replaced, a link
// there is removed, not followed), within the per-entry and per-run caps.
Extraction extract_entry_to(ZipModFileHandle& archive, std::uint64_t index, const fs::path& staged,
                            StagingArea& area, std::uint64_t& written) {
    const std::uint64_t limit = std::min<std::uint64_t>(ZipModFileHandle::max_member_size, area.bytes_left);
    std::uint64_t claimed = 0;
    // The claimed size is just a header field. It refuses early, and the same limit goes to
    // extract_entry below, which holds for the bytes that really come out.
    if (!archive.entry_size(index, claimed) || claimed > limit) {
        return Extraction::TooLarge;
    }
    remove_quietly(staged);
    std::FILE* out = hostos::create_new_file(staged);
    if (out == nullptr) {
        return Extraction::CannotCreate;
    }
    bool good = archive.extract_entry(index, write_zip_entry_to_stream, out, limit);
    if (good) {
        // The position has to be read before fclose ends the stream. A result of -1 clears `good`,
        // so the huge number it converts to is never charged to the budget.
        const off_t end = ftello(out);
        good = end >= 0;
        written = static_cast<std::uint64_t>(end);
    }
    good = std::fclose(out) == 0 && good;
    if (!good) {
        remove_quietly(staged);
        return Extraction::Failed;
    }
    // Charged on success alone; a later rejection gives the same number back through unstage.
    area.bytes_left -= written;
    return Extraction::Done;
}

// Undoes a successful extraction: the file, the claim on the target and the budget. `bytes` must
// be the count that extraction charged, and a later entry may then use the target again.
void unstage(StagingArea& area, const fs::path& target, std::uint64_t bytes) {
    remove_quietly(staged_path(target));
    area.staged_targets.erase(target);
    area.bytes_left += bytes;
}

}  // namespace

StagingArea::StagingArea(const fs::path& folder) : mods_folder(folder) {
    std::error_code ec;
    canonical_mods_folder = fs::weakly_canonical(folder, ec);
    if (ec) {
        // An empty path makes folder_inside refuse every zip entry.
        canonical_mods_folder.clear();
    }
    if (!hostos::free_space(folder, bytes_left)) {
        // Unknown free space: the writes themselves will tell.
        bytes_left = std::numeric_limits<std::uint64_t>::max();
    }
}

// Replaces what is not valid UTF-8 and keeps the rest. In "caf\xe9.vtm" the byte E9 announces
// three bytes, but "." does not continue it, so one replacement character is written and ".vtm"
// survives.
std::string display_text(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t low = 0;
        // `low` is the smallest code point that needs this length. Leads that fit no branch, such
        // as FF, keep length 0 and count as invalid.
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, low = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, low = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, low = 0x10000;
        }
        // Also keeps the loop below from reading past the end when the text stops in the middle of
        // a sequence.
        bool valid = length != 0 && i + length <= bytes.size();
        std::uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses longer forms than needed (E0 80 80 decodes to 0, below 0x800), surrogates (ED A0
        // 80 is D800) and values past the last code point (F4 90 80 80 is 110000).
        valid = valid && code >= low && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (valid) {
            out.append(bytes, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            // One byte is skipped, not the announced length, so valid text right after a broken
            // lead is not lost.
            ++i;
        }
    }
    return out;
}

fs::path staged_path(const fs::path& target) {
    // += appends to the file name without a separator: "sub/x.vtm" becomes "sub/x.vtm.new" in the
    // same folder.
    fs::path staged = target;
    staged += ".new";
    return staged;
}

bool something_at(const fs::path& path) {
    std::error_code ec;
    // Asks about the link itself, so a link to nothing still counts as something that an install
    // would replace.
    return fs::exists(fs::symlink_status(path, ec));
}

void remove_quietly(const fs::path& path) {
    std::error_code ec;
    // Removes a link rather than what it points to; a missing file is no error.
    fs::remove(path, ec);
}

bool has_dll_extension(const fs::path& path) {
    return path.extension() == hostos::library_extension;
}

std::size_t write_zip_entry_to_stream(void* stream, std::uint64_t offset, const void* data, std::size_t size) {
    std::FILE* file = static_cast<std::FILE*>(stream);
    // Seeking flushes the buffer, so only when the entry is not written in
    // order.
    if (ftello(file) != static_cast<off_t>(offset) && fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
        return 0;
    }
    const std::size_t written = std::fwrite(data, 1, size, file);
    // The error flag stays set on the stream, so after one failed write later calls report 0 as
    // well. Data still in the buffer is checked by the fclose in extract_entry_to.
    return std::ferror(file) != 0 ? 0 : written;
}

void install_mods_from_paths(const std::vector<fs::path>& paths, ModInstallation& installation) {
    install_mods_from_paths(paths, installation, vantor::mods_folder_path());
}

void install_mods_from_paths(const std::vector<fs::path>& paths, ModInstallation& installation,
                             const fs::path& mods_folder) {
    // Both lists are cleared before any check, so a refused or empty request leaves no results of
    // an earlier one.
    installation.errors.clear();
    installation.pending.clear();
    if (std::any_of(paths.begin(), paths.end(), [](const fs::path& path) { return has_dll_extension(path); })) {
        installation.errors.emplace_back(
            "The provided mod(s) must be installed without extracting the ZIP file(s). Please install the mod ZIP "
            "file(s) directly.");
        return;
    }
    if (paths.empty()) {
        return;
    }
    StagingArea area(mods_folder);
    for (const fs::path& path : paths) {
        ModOpenError error = ModOpenError::Good;
        ZipModFileHandle archive(path, error);
        if (error != ModOpenError::Good) {
            installation.errors.push_back(file_name_text(path) + " is not a valid zip or mod.");
            continue;
        }
        const fs::path extension = path.extension();
        if (extension == texture_pack_extension || extension == packed_mod_extension) {
            install_mod_file(path, archive, installation, area);
        } else {
            install_mods_from_zip(path, archive, installation, area);
        }
    }
}

void install_mod_file(const fs::path& path, ZipModFileHandle& archive, ModInstallation& installation,
                      StagingArea& area) {
    // Just the file name is used, so a file given directly lands in the mods folder itself,
    // wherever it came from.
    const fs::path target = area.mods_folder / path.filename();
    const fs::path staged = staged_path(target);
    PendingModInstall record;
    if (!identify_mod(archive, target, vantor::Version{0, 0, 0, ""}, record)) {
        installation.errors.push_back(display_text(path.string()) + " is not a mod.");
        // A leftover goes; another accepted file's staged copy stays.
        if (area.staged_targets.count(target) == 0) {
            remove_quietly(staged);
        }
        return;
    }
    std::uint64_t copied = 0;
    // A target taken earlier in the request is refused before any copy is tried. The copy itself
    // never replaces an existing staged name.
    if (area.staged_targets.count(target) != 0 || !copy_to_new_file(path, staged, area.bytes_left, copied)) {
        installation.errors.push_back("Unable to install " + file_name_text(path) + " to mod directory.");
        return;
    }
    area.bytes_left -= copied;
    area.staged_targets.insert(target);
    record.target_path = target;
    record.overwrites_existing = something_at(target);
    installation.pending.push_back(std::move(record));
}

void install_mods_from_zip(const fs::path& path, ZipModFileHandle& archive, ModInstallation& installation,
                           StagingArea& area) {
    struct StagedLibrary {
        fs::path target;
        std::uint64_t bytes;
    };
    // Held back until all entries are read, since a library may come before the packed mod it
    // belongs to.
    std::vector<StagedLibrary> libraries;
    // An index, because push_back may move the records and leave a pointer dangling.
    std::optional<std::size_t> primary;  // index into installation.pending
    bool container_met = false;
    const std::string zip_name = file_name_text(path);
    const std::string failed_message = "Failed to install " + zip_name + " to mod directory.";

    const std::uint64_t count = archive.entry_count();
    for (std::uint64_t index = 0; index < count; ++index) {
        std::string name;
        if (!archive.entry_name(index, name) || name.size() > max_entry_name_bytes) {
            continue;
        }
        const fs::path entry(name);
        const fs::path extension = entry.extension();
        const bool container = extension == packed_mod_extension || extension == texture_pack_extension;
        const bool library = has_dll_extension(entry);
        if (!(container || library) || !stays_below(entry)) {
            continue;
        }
        // "./x.vtm" and "x.vtm" are one target.
        const fs::path target = area.mods_folder / entry.lexically_normal();
        if (!folder_inside(target, area.canonical_mods_folder)) {
            continue;
        }
        const fs::path staged = staged_path(target);
        const bool already_staged = area.staged_targets.count(target) != 0;

        if (library) {
            std::uint64_t written = 0;
            // The duplicate test must come first: extract_entry_to begins by removing the staged
            // file, which would destroy the copy already accepted under this name.
            if (already_staged || extract_entry_to(archive, index, staged, area, written) != Extraction::Done) {
                installation.errors.push_back(failed_message);
                continue;
            }
            area.staged_targets.insert(target);
            libraries.push_back({target, written});
            continue;
        }

        // Set before anything can fail, so a broken mod gives its own message and not "No mods
        // found" on top.
        container_met = true;
        const std::string entry_file = display_text(target.filename().string());
        if (already_staged) {
            installation.errors.push_back("Unable to install " + entry_file + " to mod directory.");
            continue;
        }
        std::uint64_t written = 0;
        const Extraction extracted = extract_entry_to(archive, index, staged, area, written);
        if (extracted == Extraction::CannotCreate) {
            installation.errors.emplace_back("Unable to write to mod directory.");
            continue;
        }
        if (extracted != Extraction::Done) {
            installation.errors.push_back(failed_message);
            continue;
        }
        area.staged_targets.insert(target);
        const std::string invalid_message = "Invalid mod (" + entry_file + ") in " + zip_name + ".";
        ModOpenError error = ModOpenError::Good;
        PendingModInstall record;
        bool is_mod = false;
        {
            // `inner` ends with this block, before unstage removes the file it was opened on.
            ZipModFileHandle inner(staged, error);
            is_mod = error == ModOpenError::Good && identify_mod(inner, target, vantor::Version{-1, -1, -1, ""}, record);
        }
        if (!is_mod) {
            installation.errors.push_back(invalid_message);
            unstage(area, target, written);
            continue;
        }
        record.target_path = target;
        record.overwrites_existing = something_at(target);
        installation.pending.push_back(std::move(record));
        // A texture pack never becomes the owner of the libraries; the first accepted packed mod
        // does.
        if (extension == packed_mod_extension && !primary) {
            primary = installation.pending.size() - 1;
        }
    }

    if (primary) {
        PendingModInstall& owner = installation.pending[*primary];
        for (const StagedLibrary& library : libraries) {
            owner.extra_targets.push_back(library.target);
            owner.overwrites_existing = owner.overwrites_existing || something_at(library.target);
        }
    } else {
        // Libraries belong to a packed mod; alone they install nothing.
        for (const StagedLibrary& library : libraries) {
            unstage(area, library.target, library.bytes);
        }
    }
    if (!container_met) {
        installation.errors.push_back("No mods found in " + zip_name + ".");
    }
}

}  // namespace vantorui
