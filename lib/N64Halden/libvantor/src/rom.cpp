/*
 * Takes a cartridge image from a user's file to emulated memory. store_chosen_rom brings a picked
 * file into cartridge byte order and stores it if its XXH3-64 hash is the registered one.
 * check_stored_roms tests the stored copies and notes the valid games for stored_rom_ok;
 * load_stored_rom tests its copy again and keeps it in memory, where copy_rom_to_rdram serves
 * cartridge reads until release_rom_image. Both tests move a mismatching copy aside. A mutex
 * guards the set of valid games but not the loaded image, so loading and releasing must not
 * overlap its use.
 */
#include "vantor/rom.h"

#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>

#include "rdram_span.h"
#include "vantor/safe_file.h"

namespace vantor {

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> game_image;

std::mutex valid_mutex;
std::set<std::string> valid_stored_roms;

constexpr std::size_t header_name_offset = 0x20;

enum class ByteOrder { cartridge, pair_swapped, word_reversed, unknown };

// Reads four bytes unchecked, so callers make sure they exist: store_chosen_rom pads a non-empty
// file to a whole word, and refusal_reason tests the size first.
ByteOrder byte_order_of(const std::vector<std::uint8_t>& bytes) {
    auto starts = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        return bytes[0] == a && bytes[1] == b && bytes[2] == c && bytes[3] == d;
    };
    if (starts(0x80, 0x37, 0x12, 0x40)) {
        return ByteOrder::cartridge;
    }
    if (starts(0x37, 0x80, 0x40, 0x12)) {
        return ByteOrder::pair_swapped;
    }
    if (starts(0x40, 0x12, 0x37, 0x80)) {
        return ByteOrder::word_reversed;
    }
    return ByteOrder::unknown;
}

// `bytes` is a whole number of words.
void normalise(std::vector<std::uint8_t>& bytes, ByteOrder order) {
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        // Pair-swapped 37 80 40 12 becomes 80 37 12 40 by two swaps, and 40 12 37 80 by reversing
        // the word. Other orders pass through unchanged.
        if (order == ByteOrder::pair_swapped) {
            std::swap(bytes[i], bytes[i + 1]);
            std::swap(bytes[i + 2], bytes[i + 3]);
        } else if (order == ByteOrder::word_reversed) {
            std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.begin() + static_cast<std::ptrdiff_t>(i + 4));
        }
    }
}

// Compares only as many bytes as `name` has, so padding after it in the header is not looked at.
bool header_name_matches(const std::vector<std::uint8_t>& image, const std::string& name) {
    if (image.size() < header_name_offset + name.size()) {
        return false;
    }
    // The cast matters for characters above 0x7F: a signed char would be negative there and never
    // equal the image's byte.
    return std::equal(name.begin(), name.end(), image.begin() + header_name_offset,
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// Why the stored image's bytes are refused.
std::string refusal_reason(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::uint64_t expected) {
    // read_file_bytes gives the same empty result for a missing, empty, oversized or unreadable
    // file, so the size is asked for again to tell these apart.
    if (bytes.empty()) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        if (ec) {
            return "it cannot be read (" + ec.message() + ")";
        }
        if (size == 0) {
            return "it is empty";
        }
        return size > max_rom_file_size ? "it is larger than any cartridge image" : "it cannot be read";
    }
    // Stored copies are not reordered as picked files are, so another byte order is refused even
    // for the right game. The size test must come first, as byte_order_of reads four bytes.
    if (bytes.size() < 4 || byte_order_of(bytes) != ByteOrder::cartridge) {
        return "it is not a game image in cartridge byte order (.z64, first bytes 80 37 12 40)";
    }
    // The finished text takes 73 characters and its terminator, with both hashes at 16 digits.
    char text[96];
    std::snprintf(text, sizeof(text), "its XXH3-64 hash is %016llx, this build accepts %016llx",
                  static_cast<unsigned long long>(XXH3_64bits(bytes.data(), bytes.size())),
                  static_cast<unsigned long long>(expected));
    return text;
}

// How many refused images of one game are kept beside the stored name:
// each is as large as a cartridge.
constexpr std::size_t refused_images_kept = 2;

// A stored image that no longer matches is moved aside so the launcher asks
// for it again; the user may have put it there, so it is never deleted, and
// the line says which file went where and why. A move that fails is
// reported, never thrown: this runs on the main thread at start and on the
// Game Start Thread, where nothing catches.
// Returns where the file went, or empty when it is still in place.
fs::path discard_stored_rom(const fs::path& path, const std::string& reason) {
    const fs::path kept = move_aside(path, "does-not-match", refused_images_kept);
    if (kept.empty()) {
        std::fprintf(stderr, "Failed to move the stored ROM %s aside (%s); it is left where it is.\n", path.c_str(),
                     reason.c_str());
        return {};
    }
    std::fprintf(stderr, "Moved the stored ROM %s aside to %s: %s\n", path.c_str(), kept.c_str(), reason.c_str());
    return kept;
}

std::string put_image_advice(const fs::path& path) {
    return "Put the game image at " + path.string() +
           " (a .z64 file in cartridge byte order, see README.md) and start the game again.";
}

// The stored image's bytes when they match the registration, else empty
// (after moving a mismatching file aside). A registration that knows no
// image matches nothing and moves nothing. `problem`, when given, says why
// an empty result is empty.
std::vector<std::uint8_t> read_matching_stored_rom(const GameRegistration& registration, std::string* problem) {
    const fs::path path = stored_rom_path(registration.game_id);
    std::string why;
    std::vector<std::uint8_t> bytes;
    // The existence test below looks at a link itself and not at its target, so a dangling link is
    // not reported as missing: it goes on to be refused and moved aside.
    std::error_code ec;
    if (registration.rom_hash == no_rom_hash) {
        why = "This build accepts no game image: it was built without AESK_IMAGE_HASH, the XXH3-64 hash of the "
              "supported image (see README.md).";
    } else if (!fs::exists(fs::symlink_status(path, ec))) {
        why = "There is no game image at " + path.string() + ". " + put_image_advice(path);
    } else {
        bytes = read_file_bytes(path);
        if (!bytes.empty() && rom_hash_matches(bytes, registration.rom_hash)) {
            return bytes;
        }
        // Worked out before the move, because it may have to ask for the size of the file at
        // `path`.
        const std::string reason = refusal_reason(path, bytes, registration.rom_hash);
        const fs::path kept = discard_stored_rom(path, reason);
        why = "The game image at " + path.string() + " was refused: " + reason + "; " +
              (kept.empty() ? "it is left where it is. " : "it was moved aside to " + kept.string() + ". ") +
              put_image_advice(path);
        // Callers take any non-empty result as the valid image, so refused bytes must not be
        // returned.
        bytes.clear();
    }
    if (problem != nullptr) {
        *problem = why;
    }
    return bytes;
}

}  // namespace

fs::path stored_rom_path(const std::string& game_id) {
    // The suffix is appended and not set as an extension, which would cut an id at its last dot:
    // "a.b" becomes "a.b.z64".
    fs::path name = path_from_utf8(game_id);
    name += ".z64";
    return user_config_folder() / name;
}

// Writes nothing until the hash matches. Success does not enter the game in the valid set;
// stored_rom_ok changes only at the next check_stored_roms.
std::uint32_t store_chosen_rom(const fs::path& path, const std::string& game_id) {
    std::optional<GameRegistration> registration = find_game_registration(game_id);
    if (!registration) {
        return rom_game_unknown;
    }
    std::vector<std::uint8_t> image = read_file_bytes(path);
    if (image.empty()) {
        return rom_unreadable;
    }
    // Rounds up to a whole number of words and fills with zeros, as normalise needs: 5 bytes
    // become 8, while 8 stay 8. The padding counts in the hash and is stored with the image.
    image.resize((image.size() + 3) & ~std::size_t{3}, 0);
    ByteOrder order = byte_order_of(image);
    if (order == ByteOrder::unknown) {
        return rom_not_an_image;
    }
    normalise(image, order);
    // Hashed after reordering, so the same image in any of the three known byte orders gives the
    // same hash.
    if (rom_hash_matches(image, registration->rom_hash)) {
        return write_rom_file(stored_rom_path(game_id), image) ? rom_accepted : rom_store_failed;
    }
    const std::string& name = registration->internal_name;
    // Without a registered name the two cases cannot be told apart, and the answer is
    // rom_other_version.
    return name.empty() || header_name_matches(image, name) ? rom_other_version : rom_other_game;
}

// More than a query: it reads and hashes the whole file and may move it aside.
bool check_stored_rom(const GameRegistration& registration) {
    return !read_matching_stored_rom(registration, nullptr).empty();
}

void check_stored_roms() {
    for (const std::string& id : registered_game_ids()) {
        std::optional<GameRegistration> registration = find_game_registration(id);
        // A copy checked at an earlier start may have changed since.
        const bool valid = registration && check_stored_rom(*registration);
        // Taken after the slow file check, so stored_rom_ok waits only while the set is changed.
        std::lock_guard lock(valid_mutex);
        if (valid) {
            valid_stored_roms.insert(id);
        } else {
            valid_stored_roms.erase(id);
        }
    }
}

// Answers from the last check_stored_roms without touching the disk; before the first one it is
// false for every game.
bool stored_rom_ok(const std::string& game_id) {
    std::lock_guard lock(valid_mutex);
    return valid_stored_roms.count(game_id) != 0;
}

bool load_stored_rom(const std::string& game_id, std::string* problem) {
    std::optional<GameRegistration> registration = find_game_registration(game_id);
    if (!registration) {
        if (problem != nullptr) {
            *problem = "No game is registered as \"" + game_id + "\".";
        }
        return false;
    }
    // The file is checked again here because it may have changed since the valid set was filled.
    // On failure the image loaded before stays in place.
    std::vector<std::uint8_t> bytes = read_matching_stored_rom(*registration, problem);
    if (bytes.empty()) {
        return false;
    }
    game_image = std::move(bytes);
    return true;
}

bool rom_hash_matches(std::span<const std::uint8_t> bytes, std::uint64_t expected_hash) {
    return XXH3_64bits(bytes.data(), bytes.size()) == expected_hash;
}

std::vector<std::uint8_t> read_file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    std::streamoff size = in.tellg();
    // Opening at the end makes tellg the size; it gives -1 on failure, which this test catches
    // along with an empty file.
    if (size <= 0 || static_cast<std::uintmax_t>(size) > max_rom_file_size) {
        return {};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        return {};
    }
    return bytes;
}

bool write_rom_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes what is still buffered and can itself fail, so the stream is tested only
        // afterwards. That one test also covers a failed open or write.
        out.close();
        if (out) {
            return true;
        }
    }
    // A partial copy would only fail the next start's check; leave none.
    std::error_code ec;
    fs::remove(path, ec);
    return false;
}

bool copy_rom_to_rdram(std::uint8_t* rdram, std::uint32_t rdram_address, std::uint32_t cartridge_address,
                       std::uint32_t size) {
    if (cartridge_address < cartridge_rom_base) {
        return false;
    }
    std::uint64_t source = cartridge_address - cartridge_rom_base;
    std::uint64_t target = 0;
    // Subtracting from the image size avoids a sum that could overflow, and the first test keeps
    // the difference from wrapping. With an image of 0x1000 bytes and source 0xFF0, a size of 0x10
    // passes and 0x20 is refused before anything is written. With no image loaded, any nonzero
    // size is refused.
    if (source > game_image.size() || size > game_image.size() - source ||
        !detail::rdram_offset(rdram_address, size, target)) {
        return false;
    }
    detail::copy_into_rdram(rdram, target, game_image.data() + source, size);
    return true;
}

// A view and not a copy: it is empty when nothing is loaded and must not be used after the next
// load or release.
std::span<const std::uint8_t> rom_image_span() {
    return game_image;
}

void release_rom_image() {
    // Swapping with a temporary frees the memory at once; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(game_image);
}

}  // namespace vantor
