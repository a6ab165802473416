/*
 * Takes game images through their whole life: a chosen file is checked and stored, the stored copy
 * is checked again at start, loaded, and copied in pieces into RDRAM. The StoredRom fixture gives
 * each test a fresh user folder and one registered game whose hash matches a generated image.
 * Because the registry, the valid set and the loaded image outlive a single test, SetUp resets
 * what a test relies on. Storing, checking and loading are separate steps: a stored copy counts as
 * valid only after a check, and copying needs a loaded image.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "vantor/game_registry.h"
#include "vantor/rom.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

namespace fs = std::filesystem;
using aesk_testing::TempFolder;

const char* const game_id = "test.n64.us.1.1";

std::string run(const std::string& command) { return aesk_testing::checked_shell_output(command); }

// A file that cannot be opened gives an empty vector, just as an empty file does, so tests that
// care about the difference also ask fs::exists.
std::vector<std::uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // next call reads them. The parent folder must already exist.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The image is written by the fixture tool and its byte-order variants and
// hash come from independent tools, never from the code under test.
class StoredRom : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        // The image an earlier test loaded is gone, as after that game ended.
        vantor::release_rom_image();
        fs::create_directories(dir / "user");
        vantor::set_user_config_folder(dir / "user");
        image = dir / "game.z64";
        // The image has to be written before its hash can be taken, and the user folder set before
        // the final check looks into it.
        make_image(image, "aeskyra", 1);
        vantor::GameRegistration game;
        game.game_id = game_id;
        game.internal_name = "aeskyra";
        game.rom_hash = xxh3_of(image);
        vantor::add_game_entry(game);
        // A check over this test's empty folder: no copy an earlier test
        // stored counts as valid here.
        vantor::check_stored_roms();
    }

    // The name decides whether an image passes for the same game, the seed varies its contents:
    // the same name with another seed is another version.
    static void make_image(const fs::path& path, const std::string& name, int seed) {
        run(std::string(ROMFIXTURE_TOOL) + " " + path.string() + " --name " + name + " --seed " + std::to_string(seed));
    }

    static std::uint64_t xxh3_of(const fs::path& path) {
        std::string line = run("xxhsum -H3 " + path.string());
        // The hash follows the last "= " of the tool's line; searching from the end keeps an
        // equals sign in the path from being taken for it.
        std::size_t eq = line.rfind("= ");
        EXPECT_NE(eq, std::string::npos) << line;
        return std::stoull(line.substr(eq + 2), nullptr, 16);
    }

    // Builds the expected place of the stored copy independently of the library: the user folder,
    // then the game id with .z64 added.
    fs::path stored() const { return dir / "user" / (std::string(game_id) + ".z64"); }
    // The contents of the images moved aside, oldest first.
    std::vector<std::vector<std::uint8_t>> moved_aside() const {
        std::vector<std::vector<std::uint8_t>> contents;
        for (const fs::path& path : aesk_testing::entries_named_from(stored().parent_path(),
                                                                     stored().filename().string() + ".does-not-match-")) {
            contents.push_back(file_bytes(path));
        }
        return contents;
    }

    TempFolder folder{"vantor_rom"};
    // Initialised from folder, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    const fs::path dir = folder.path();
    fs::path image;
};

TEST_F(StoredRom, EveryByteOrderIsAcceptedAndStoredInCartridgeOrder) {
    const fs::path swapped = dir / "swapped.v64";
    const fs::path reversed = dir / "reversed.n64";
    // swab exchanges the bytes of each pair, turning the first word 80 37 12 40 into 37 80 40 12;
    // the objcopy call below reverses whole words, giving 40 12 37 80.
    run("dd if=" + image.string() + " of=" + swapped.string() + " conv=swab status=none");
    run("objcopy -I binary -O binary --reverse-bytes=4 " + image.string() + " " + reversed.string());
    // If a tool had left the bytes as they were, the loop would only test the cartridge order
    // three times.
    ASSERT_NE(file_bytes(swapped), file_bytes(image));
    ASSERT_NE(file_bytes(reversed), file_bytes(image));
    for (const fs::path& chosen : {image, swapped, reversed}) {
        SCOPED_TRACE(chosen.filename().string());
        // Without this the copy stored in the previous pass could satisfy the comparison below.
        fs::remove(stored());
        EXPECT_EQ(vantor::store_chosen_rom(chosen, game_id), vantor::rom_accepted);
        EXPECT_EQ(file_bytes(stored()), file_bytes(image));
    }
    EXPECT_FALSE(vantor::stored_rom_ok(game_id)) << "only the start-time check fills the valid set";
}

TEST_F(StoredRom, RejectedChoicesGiveTheirCodes) {
    // The first four bytes of an image in cartridge order. Cases that begin with them get past the
    // byte-order test and are refused for a later reason.
    const std::vector<std::uint8_t> magic = {0x80, 0x37, 0x12, 0x40};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint32_t code;
    };
    std::vector<std::uint8_t> five = magic;
    five.push_back(0x00);
    std::vector<std::uint8_t> eight = magic;
    // Adds four bytes of 0x41, giving a length that needs no padding to a whole word, unlike the
    // five-byte case.
    eight.resize(8, 0x41);
    const Case cases[] = {
        {"empty file", {}, vantor::rom_unreadable},
        {"unknown first word", {0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0}, vantor::rom_not_an_image},
        {"five bytes, padded, too short for the name", five, vantor::rom_other_game},
        {"eight bytes, too short for the name", eight, vantor::rom_other_game},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path path = dir / "choice.bin";
        write_file(path, c.bytes);
        EXPECT_EQ(vantor::store_chosen_rom(path, game_id), c.code);
    }
    EXPECT_EQ(vantor::store_chosen_rom(dir / "missing.z64", game_id), vantor::rom_unreadable);
    EXPECT_EQ(vantor::store_chosen_rom(dir / "missing.z64", "unknown.game"), vantor::rom_game_unknown)
        << "an unknown id is answered before any file is read";

    fs::path other_version = dir / "other_version.z64";
    fs::path other_game = dir / "other_game.z64";
    // Same internal name but other contents, so only the hash differs; the image below differs in
    // its name too and gets the other code.
    make_image(other_version, "aeskyra", 2);
    make_image(other_game, "somethingelse", 1);
    EXPECT_EQ(vantor::store_chosen_rom(other_version, game_id), vantor::rom_other_version);
    EXPECT_EQ(vantor::store_chosen_rom(other_game, game_id), vantor::rom_other_game);
    // No refused choice may leave a file behind in the stored place.
    EXPECT_FALSE(fs::exists(stored()));
}

TEST_F(StoredRom, WithoutInternalNameEveryMismatchIsAnotherVersion) {
    vantor::GameRegistration nameless;
    nameless.game_id = "nameless";
    // Any hash the five bytes do not have will do, but one must be set: a registration without a
    // hash is a case of its own.
    nameless.rom_hash = 1;
    vantor::add_game_entry(nameless);
    write_file(dir / "five.bin", {0x80, 0x37, 0x12, 0x40, 0x00});
    // The same five bytes give rom_other_game for a game with an internal name. With no name to
    // compare, only the hash is left to fail.
    EXPECT_EQ(vantor::store_chosen_rom(dir / "five.bin", "nameless"), vantor::rom_other_version);
}

TEST_F(StoredRom, OversizedFileIsNotReadIntoMemory) {
    fs::path big = dir / "big.z64";
    // The copy still starts as the valid image, so its size, four bytes over the limit, is what
    // gets it refused.
    fs::copy_file(image, big);
    fs::resize_file(big, vantor::max_rom_file_size + 4);  // sparse: costs no disk
    EXPECT_TRUE(vantor::read_file_bytes(big).empty());
    EXPECT_EQ(vantor::store_chosen_rom(big, game_id), vantor::rom_unreadable);
}

TEST_F(StoredRom, UnwritableStoredCopyIsNotReportedAsAccepted) {
    // A folder with something in it occupies the file's place. Neither a file write nor a plain
    // remove can replace it, and unlike permission bits this also stops a test run as root.
    fs::create_directories(stored() / "in the way");
    EXPECT_EQ(vantor::store_chosen_rom(image, game_id), vantor::rom_store_failed);
}

TEST_F(StoredRom, StartCheckKeepsAMatchingCopyAndMovesAChangedOneAside) {
    ASSERT_EQ(vantor::store_chosen_rom(image, game_id), vantor::rom_accepted);
    std::vector<std::uint8_t> bytes = file_bytes(stored());
    // One bit far behind the header changes: the first word and the internal name still match, so
    // only the hash can tell.
    bytes[0x5000] ^= 0x01;
    write_file(stored(), bytes);
    testing::internal::CaptureStderr();
    vantor::check_stored_roms();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(stored()));
    EXPECT_EQ(moved_aside(), std::vector<std::vector<std::uint8_t>>{bytes});
    EXPECT_FALSE(vantor::stored_rom_ok(game_id));
    EXPECT_FALSE(vantor::load_stored_rom(game_id));
}

// The user may have put the file there: it is moved aside, never deleted,
// with a line that names both places and says why, the hashes as
// `xxhsum -H3` prints them.
TEST_F(StoredRom, ARefusedStoredImageIsMovedAsideWithALineNamingItAndWhy) {
    const fs::path changed = dir / "changed.z64";
    std::vector<std::uint8_t> bytes = file_bytes(image);
    bytes[0x5000] ^= 0x01;
    write_file(changed, bytes);
    const fs::path swapped = dir / "swapped.v64";
    run("dd if=" + image.string() + " of=" + swapped.string() + " conv=swab status=none");
    // The text needs 74 bytes: 41 fixed characters, two hashes of 16 digits and the final zero.
    // %016llx keeps leading zeros.
    char hashes[80];
    std::snprintf(hashes, sizeof(hashes), "its XXH3-64 hash is %016llx, this build accepts %016llx",
                  static_cast<unsigned long long>(xxh3_of(changed)), static_cast<unsigned long long>(xxh3_of(image)));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"one byte changed", file_bytes(changed), hashes},
        {"byte-pair swapped", file_bytes(swapped),
         "it is not a game image in cartridge byte order (.z64, first bytes 80 37 12 40)"},
        {"shorter than a word", {0x80, 0x37}, "it is not a game image in cartridge byte order (.z64, first bytes 80 37 12 40)"},
        {"empty", {}, "it is empty"},
    };
    const vantor::GameRegistration game = *vantor::find_game_registration(game_id);
    const std::string line_start = "Moved the stored ROM " + stored().string() + " aside to ";
    std::vector<std::vector<std::uint8_t>> refused;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(stored(), c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(vantor::check_stored_rom(game));
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(said.rfind(line_start, 0), 0u) << said;
        // The search starts behind the known beginning, so a colon in the stored path is not
        // mistaken for the one that ends the new path.
        const std::size_t colon = said.find(": ", line_start.size());
        ASSERT_NE(colon, std::string::npos) << said;
        // Comparing everything from the colon on also proves that nothing was printed after the
        // line.
        EXPECT_EQ(said.substr(colon), ": " + c.reason + "\n");
        const fs::path kept = said.substr(line_start.size(), colon - line_start.size());
        EXPECT_EQ(kept.parent_path(), stored().parent_path());
        EXPECT_EQ(kept.filename().string().rfind(stored().filename().string() + ".does-not-match-", 0), 0u) << kept;
        EXPECT_EQ(file_bytes(kept), c.bytes);
        EXPECT_FALSE(fs::exists(stored()));
        refused.push_back(c.bytes);
    }
    // Only the newest two are kept: each is as large as a cartridge.
    EXPECT_EQ(moved_aside(), std::vector<std::vector<std::uint8_t>>(refused.end() - 2, refused.end()));

    // Loading makes the same check by itself: a file changed since the last check is moved aside
    // here too, with the same kind of line.
    write_file(stored(), file_bytes(changed));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(vantor::load_stored_rom(game_id));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind(line_start, 0), 0u) << said;
    EXPECT_NE(said.find(std::string(": ") + hashes + "\n"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(stored()));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(vantor::check_stored_rom(game));
    EXPECT_FALSE(vantor::load_stored_rom(game_id));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no file, nothing moved, nothing to say";
}

// A build made without the image's hash cannot tell a right image from a
// wrong one: it accepts none and removes none.
TEST_F(StoredRom, ARegistrationThatKnowsNoImageAcceptsNoneAndRemovesNone) {
    const char* const unhashed = "unhashed.n64.us.1.1";
    vantor::GameRegistration game;
    game.game_id = unhashed;
    game.internal_name = "aeskyra";
    ASSERT_EQ(game.rom_hash, vantor::no_rom_hash) << "a registration knows no image until it is given a hash";
    vantor::add_game_entry(game);
    const fs::path placed = vantor::stored_rom_path(unhashed);
    // The file is a proper image with the registered name, so the missing hash is the only ground
    // for refusing it.
    fs::copy_file(image, placed);

    testing::internal::CaptureStderr();
    vantor::check_stored_roms();
    EXPECT_FALSE(vantor::stored_rom_ok(unhashed));
    EXPECT_FALSE(vantor::load_stored_rom(unhashed));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::string problem;
    // The optional second argument receives the reason as text; the call above shows that loading
    // works without it and prints nothing.
    EXPECT_FALSE(vantor::load_stored_rom(unhashed, &problem));
    EXPECT_EQ(problem, "This build accepts no game image: it was built without AESK_IMAGE_HASH, the XXH3-64 hash of "
                       "the supported image (see README.md).");
    EXPECT_EQ(file_bytes(placed), file_bytes(image));
    // The name matches, so the choice is answered as another version, not as another game.
    EXPECT_EQ(vantor::store_chosen_rom(image, unhashed), vantor::rom_other_version);
    EXPECT_TRUE(vantor::rom_image_span().empty());
}

TEST_F(StoredRom, StartCheckRecordsAValidCopy) {
    ASSERT_EQ(vantor::store_chosen_rom(image, game_id), vantor::rom_accepted);
    // Storing alone does not mark the copy valid, and the check in SetUp ran while the folder was
    // empty, so this call is what makes stored_rom_ok true.
    vantor::check_stored_roms();
    EXPECT_TRUE(vantor::stored_rom_ok(game_id));
    EXPECT_TRUE(fs::exists(stored()));
}

TEST_F(StoredRom, CheckThatCannotDeleteReportsInsteadOfThrowing) {
    // The full folder in the file's place can be neither read as an image nor removed like a file.
    // Both calls must answer false and let no filesystem exception out.
    fs::create_directories(stored() / "in the way");
    vantor::GameRegistration game = *vantor::find_game_registration(game_id);
    EXPECT_NO_THROW(EXPECT_FALSE(vantor::check_stored_rom(game)));
    EXPECT_NO_THROW(EXPECT_FALSE(vantor::load_stored_rom(game_id)));
}

TEST_F(StoredRom, LoadedImageIsCopiedIntoRdramInCartridgeOrder) {
    EXPECT_FALSE(vantor::load_stored_rom("unknown.game"));
    // Cartridge addresses start at 0x10000000, so 0x10001000 means offset 0x1000 of the image.
    EXPECT_FALSE(vantor::copy_rom_to_rdram(rdram, 0x80000400u, 0x10001000u, 6)) << "no image loaded yet";
    ASSERT_EQ(vantor::store_chosen_rom(image, game_id), vantor::rom_accepted);
    ASSERT_TRUE(vantor::load_stored_rom(game_id));
    std::vector<std::uint8_t> bytes = file_bytes(image);
    ASSERT_EQ(vantor::rom_image_span().size(), bytes.size());

    // Six bytes are a whole word and half of the next, so the copy ends inside a word; the checks
    // below cover the word, the two remaining bytes and the untouched two after them.
    ASSERT_TRUE(vantor::copy_rom_to_rdram(rdram, 0x80000400u, 0x10001000u, 6));
    EXPECT_EQ(read_u32(0x80000400u), (std::uint32_t{bytes[0x1000]} << 24) | (bytes[0x1001] << 16) |
                                         (bytes[0x1002] << 8) | bytes[0x1003]);
    EXPECT_EQ(read_bytes(0x80000404u, 2), std::vector<std::uint8_t>(bytes.begin() + 0x1004, bytes.begin() + 0x1006));
    EXPECT_EQ(read_u16(0x80000406u), 0) << "nothing past the size";
    // A size of zero succeeds as a copy of nothing.
    EXPECT_TRUE(vantor::copy_rom_to_rdram(rdram, 0x80000500u, 0x10001000u, 0));
}

TEST_F(StoredRom, CopiesOutsideTheImageOrTheRdramWindowAreRefused) {
    ASSERT_EQ(vantor::store_chosen_rom(image, game_id), vantor::rom_accepted);
    ASSERT_TRUE(vantor::load_stored_rom(game_id));
    const std::uint32_t end = 0x10000000u + static_cast<std::uint32_t>(vantor::rom_image_span().size());
    struct Case {
        const char* name;
        std::uint32_t target, source, size;
    };
    // The ranges miss by little: end - 4 with size 8 runs four bytes over, and 0x0FFFFFFC with
    // size 4 stops right where the cartridge begins. In the last case 0x80000400 + 0xFFFFFFFF
    // wraps in 32 bits to 0x800003FF, so an end computed that way would look harmless.
    const Case cases[] = {
        {"source runs past the image end", 0x80000400u, end - 4, 8},
        {"source starts past the image end", 0x80000400u, end + 0x100, 4},
        {"source below the cartridge", 0x80000400u, 0x0FFFFFFCu, 4},
        {"target past the RDRAM window", 0x9FFFFFFCu, 0x10001000u, 8},
        {"target below KSEG0", 0x7FFFFFFCu, 0x10001000u, 4},
        {"size wraps around", 0x80000400u, 0x10001000u, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(vantor::copy_rom_to_rdram(rdram, c.target, c.source, c.size)) << c.name;
    }
    // Several cases aim at this address; it still reads zero, so a refused copy writes no part of
    // its data.
    EXPECT_EQ(read_u32(0x80000400u), 0u);
    // Here both ranges end exactly on their limit, 0x9FFFFFFC + 4 being 0xA0000000: the end itself
    // is excluded, the last byte before it is allowed.
    EXPECT_TRUE(vantor::copy_rom_to_rdram(rdram, 0x9FFFFFFCu, end - 4, 4)) << "the last bytes of both still fit";
}

}  // namespace
