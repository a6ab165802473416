// Saves on the controller pak. The runtime's pak routines answer "no pak"
// to everything; to reach the other answers the tests bind a small pak of
// their own at the routines' addresses: it keeps files in host memory by
// their extension and answers from a script where a case asks for it.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/saves_test_support.h"
#include "halden/sections.h"

using namespace translated::records;

namespace {

using namespace translated::system;
using namespace system_test;

// A slot file starts with 24 bytes of header: the data's checksum at 0x00, the label's checksum at
// 0x04 and the 16-byte label at 0x08. The record follows at 0x18, so the tests below reach data
// byte n of a file at 0x18 + n.
constexpr std::uint32_t record_size = 104;
constexpr std::uint32_t file_bytes = 256;  // 104 + 24 rounded up to whole pages

class PakTest;
PakTest* active = nullptr;

class PakTest : public SavesTest {
protected:
    void SetUp() override {
        SavesTest::SetUp();
        active = this;
    }
    void TearDown() override {
        SavesTest::TearDown();
        active = nullptr;
    }

    // Binds the tests' pak in place of the runtime's.
    void use_test_pak() {
        const std::pair<std::uint32_t, GeneratedFunction*> routines[] = {
            {pak_init, pak_init_stand_in},          {pak_repair, pak_repair_stand_in},
            {pak_allocate_file, pak_allocate_stand_in}, {pak_find_file, pak_find_stand_in},
            {pak_delete_file, pak_delete_stand_in}, {pak_read_write_file, pak_read_write_stand_in},
        };
        for (const auto& [vram, routine] : routines) {
            translated::testing::bind_in_place_of_landed(vram, routine, "the saves are tested against a pak whose answers the test scripts");
        }
    }

    // Ready for the pak medium with three slots of 104 bytes.
    void init_pak(std::uint32_t cb) { ASSERT_EQ(init(0, record_size, 3, cb), 1u); }

    // The controller keeps its presence bit but no longer answers a query.
    static void silence_controller() { port_kinds[0] = 0; }

    // The scripted answer of a routine, or -1 when it should act as a pak.
    static std::int64_t scripted(const std::string& routine) {
        // Logged before the script is looked at, so the trace shows calls that act as a pak as
        // well as scripted ones, in order with the callback's "cb" lines.
        active->log(routine);
        if (!active->bus_held()) ++active->calls_without_bus;
        // A routine the script doesn't mention gets an empty queue here and so acts as a pak.
        std::deque<std::uint32_t>& answers = active->script[routine];
        // The return type is 64 bits wide so that -1 can't collide with a 32-bit answer. A
        // scripted 0 is therefore still an answer and not a request to act.
        if (answers.empty()) return -1;
        const std::uint32_t answer = answers.front();
        // Each answer serves one call. With {1, 0} the first call returns 1, the second 0, and
        // from the third on the routine acts as a pak.
        answers.pop_front();
        return answer;
    }

    static std::uint32_t stack_word(RegisterContext* ctx, int index) {
        // Under the MIPS o32 convention the first four arguments travel in a0 to a3, with 16 bytes
        // of stack reserved for them. Index 0 is thus the fifth argument at sp+16, and index 2 the
        // seventh at sp+24.
        return static_cast<std::uint32_t>(mips::lw(active->rdram, ctx->r[mips::sp] + 16 + 4 * index));
    }

    // The extension's first byte names the slot's file.
    static std::uint8_t file_key(RegisterContext* ctx) {
        const std::vector<std::uint8_t> extension = active->read_bytes(stack_word(ctx, 0), 4);
        // Kept for scripted calls too, so extensions has one entry for each call of alloc, find
        // and delete, in call order.
        active->extensions.push_back(extension);
        return extension[0];
    }

    // Acting as a pak, init and repair answer ok and change nothing. A repair doesn't alter what
    // the next init says; a case that needs a changed answer scripts both init answers.
    static void pak_init_stand_in(std::uint8_t*, RegisterContext* ctx) {
        const std::int64_t s = scripted("init");
        ctx->r[mips::v0] = s < 0 ? pak_ok : s;
    }
    static void pak_repair_stand_in(std::uint8_t*, RegisterContext* ctx) {
        const std::int64_t s = scripted("repair");
        ctx->r[mips::v0] = s < 0 ? pak_ok : s;
    }
    static void pak_allocate_stand_in(std::uint8_t*, RegisterContext* ctx) {
        const std::int64_t s = scripted("alloc");
        const std::uint8_t key = file_key(ctx);
        // Recorded before the script takes effect, so refused allocations count as well. The mask
        // keeps the low halfword of a1, whatever the upper register bits hold.
        active->allocations.push_back({static_cast<std::uint32_t>(ctx->r[mips::a1]) & 0xFFFF,
                                       static_cast<std::uint32_t>(ctx->r[mips::a2]),
                                       static_cast<std::uint32_t>(ctx->r[mips::a3]), stack_word(ctx, 1)});
        if (s < 0) {
            // A new file starts as zeros; one that already exists under the key keeps its bytes
            // and is accepted again. The "exists" answer therefore comes only from the script.
            active->files[key].resize(stack_word(ctx, 1));
            // The key doubles as the file number, which is how a later read or write finds the
            // same entry in files. A scripted answer writes no number, even when it is 0.
            active->write_u32(stack_word(ctx, 2), key);
        }
        ctx->r[mips::v0] = s < 0 ? pak_ok : s;
    }
    static void pak_find_stand_in(std::uint8_t*, RegisterContext* ctx) {
        const std::int64_t s = scripted("find");
        const std::uint8_t key = file_key(ctx);
        // Without a script, a key that has no file answers pak_invalid, as for a slot that was
        // never written.
        std::uint32_t answer = s < 0 ? pak_invalid : static_cast<std::uint32_t>(s);
        if (s < 0 && active->files.count(key) != 0) {
            active->write_u32(stack_word(ctx, 1), key);
            answer = pak_ok;
        }
        ctx->r[mips::v0] = answer;
    }
    static void pak_delete_stand_in(std::uint8_t*, RegisterContext* ctx) {
        const std::int64_t s = scripted("delete");
        const std::uint8_t key = file_key(ctx);
        // A scripted answer leaves the file in place. Erasing a key that isn't there does nothing
        // and still answers ok.
        if (s < 0) active->files.erase(key);
        ctx->r[mips::v0] = s < 0 ? pak_ok : s;
    }
    // a1 file number, a2 direction, a3 offset, sp+16 size, sp+20 buffer.
    static void pak_read_write_stand_in(std::uint8_t*, RegisterContext* ctx) {
        // The one routine is logged and scripted under two names, so a case can fail the write
        // without touching reads.
        const bool write = static_cast<std::uint32_t>(ctx->r[mips::a2]) == PakFile::write;
        const std::int64_t s = scripted(write ? "write" : "read");
        const auto key = static_cast<std::uint8_t>(ctx->r[mips::a1]);
        const std::uint32_t size = stack_word(ctx, 0), buffer = stack_word(ctx, 1);
        active->transfers.push_back({static_cast<std::uint32_t>(ctx->r[mips::a1]),
                                     static_cast<std::uint32_t>(ctx->r[mips::a3]), size});
        if (s < 0) {
            // The number must be one that alloc or find handed out; at() throws for a key with no
            // file.
            std::vector<std::uint8_t>& file = active->files.at(key);
            if (write) {
                // The write replaces the whole file, so the file's length becomes the transfer's
                // size. The offset is only recorded in transfers, and both directions start at
                // byte 0.
                file = active->read_bytes(buffer, size);
            } else {
                // The size must not exceed the file's length, since the range is taken straight
                // from the vector.
                active->write_bytes(buffer, std::vector<std::uint8_t>(file.begin(), file.begin() + size));
            }
        }
        ctx->r[mips::v0] = s < 0 ? pak_ok : s;
    }

    struct Allocation {
        // The game_name is a guest address and not the text, so a test has to read the name from
        // guest memory itself.
        std::uint32_t company, game_code, game_name, size;
    };
    struct Transfer {
        std::uint32_t file_number, offset, size;
    };

    // Keyed by the names scripted() is given: init, repair, alloc, find, delete, read and write.
    std::map<std::string, std::deque<std::uint32_t>> script;
    std::map<std::uint8_t, std::vector<std::uint8_t>> files;
    std::vector<std::vector<std::uint8_t>> extensions;
    std::vector<Allocation> allocations;
    std::vector<Transfer> transfers;
};

using Lines = std::vector<std::string>;

// ---- with the runtime's pak routines ---------------------------------------------

TEST_F(PakTest, WithTheRuntimesRoutinesEveryOperationEndsInNoPak) {
    std::uint32_t wrote = 0, read_back = 0;
    // 48 bytes are three slots of one 16-byte label each. The 0xEE filler shows whether the list
    // wrote anything, zeros included.
    write_bytes(list_at, std::vector<std::uint8_t>(48, 0xEE));
    write_bytes(back_at, std::vector<std::uint8_t>(20, 0xEE));
    run([&] {
        // The runtime's routines don't log, so the trace holds callbacks only: one for the write,
        // one for the read and three for the list.
        init_pak(callback({}, true));
        wrote = write_slot(2, 0, 1, 20);
        read_back = read_slot(0, 0, 1, 20);
        list_slots(0, 0);
    });
    EXPECT_EQ(wrote, save_no_pak);
    EXPECT_EQ(read_back, save_no_pak);
    EXPECT_EQ(trace, (Lines{"cb 1", "cb 1", "cb 1", "cb 1", "cb 1"})) << "one answer each, and one per listed slot";
    EXPECT_EQ(read_bytes(list_at, 48), std::vector<std::uint8_t>(48, 0xEE)) << "a failed check leaves the slot's bytes";
    EXPECT_EQ(read_bytes(back_at, 20), std::vector<std::uint8_t>(20, 0xEE));
    EXPECT_EQ(calls_without_bus, 0);
    EXPECT_TRUE(bus_free());
}

// ---- the check --------------------------------------------------------------------

struct CheckCase {
    const char* name;
    // The cases use 0 for no controller, 1 for one that can hold a pak and 2 for a controller of
    // another kind.
    std::uint32_t kind;  // of port 0
    // What pak init answers on successive calls; the answers below are what the game's callback
    // returns on successive calls.
    std::deque<std::uint32_t> init;
    std::vector<std::uint32_t> answers;
    std::uint32_t result;
    Lines trace;
    bool silent = false;          // port 0 stops answering once found
    bool unplug_on_answer = false;  // its presence bit is cleared as the callback answers
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class PakCheck : public PakTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(PakCheck, AnswersAndCallbacksFollowThePaksState) {
    const CheckCase& c = GetParam();
    port_kinds[0] = c.kind;
    use_test_pak();
    script["init"] = c.init;
    // No case expects 99, so a body that ends before the call can't pass by chance.
    std::uint32_t result = 99;
    run([&] {
        init_pak(callback(c.answers));
        // This must follow init_pak, which needs an answering port to find the controller.
        // Silenced earlier, the case would end like "absent", with no pak init in the trace.
        if (c.silent) silence_controller();
        if (c.unplug_on_answer) {
            // The presence byte is cleared while the callback is answering. Told to look again,
            // the check then finds the controller gone and returns 11 with no second init and no
            // further callback.
            on_answer = [this](std::size_t) { write_u8(SaveGlobals::presence, 0); };
        }
        result = call_v0(func_80006090, {0});
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(trace, c.trace);
}

// In "damaged_id_repaired", init answers 10, the callback is given 8 and answers 2, repair runs,
// and the second init answers 0, which is the result. Answer 1 looks again without the repair. The
// result often equals the last code given to the callback, but a damaged id is reported as 8 and
// still ends in 0 in each of its cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, PakCheck,
    ::testing::Values(
        CheckCase{"absent", 0, {}, {}, 11, {"cb 11"}},
        CheckCase{"not_standard", 2, {}, {}, 12, {"cb 12"}},
        CheckCase{"ready", 1, {0}, {}, 0, {"init"}},
        CheckCase{"no_pak_given_up", 1, {1}, {0}, 1, {"init", "cb 1"}},
        CheckCase{"no_pak_asked_again", 1, {1, 1, 1}, {1, 2, 0}, 1,
                  {"init", "cb 1", "init", "cb 1", "init", "cb 1"}},
        CheckCase{"no_pak_then_ready", 1, {1, 0}, {1}, 0, {"init", "cb 1", "init"}},
        CheckCase{"silent_on_the_query", 1, {1}, {}, 11, {"init", "cb 11"}, true},
        CheckCase{"unplugged_while_asked", 1, {1}, {1}, 11, {"init", "cb 1"}, false, true},
        CheckCase{"new_pak", 1, {2}, {0}, 7, {"init", "cb 7"}},
        CheckCase{"controller_failed", 1, {4}, {0}, 9, {"init", "cb 9"}},
        CheckCase{"damaged_id_looked_at_again", 1, {10, 0}, {1}, 0, {"init", "cb 8", "init"}},
        CheckCase{"damaged_id_repaired", 1, {10, 0}, {2}, 0, {"init", "cb 8", "repair", "init"}},
        CheckCase{"damaged_id_left", 1, {10}, {0}, 0, {"init", "cb 8"}},
        CheckCase{"damaged_id_other_answer", 1, {10}, {3, 0}, 0, {"init", "cb 8", "cb 0"}},
        CheckCase{"device_fault", 1, {11}, {}, 13, {"init", "cb 13"}},
        CheckCase{"other_answer", 1, {3}, {0}, 0, {"init", "cb 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- write and read ---------------------------------------------------------------

struct PakCase {
    const char* name;
    // Answers per pak routine; an empty map lets the whole pak act on its files.
    std::map<std::string, std::deque<std::uint32_t>> script;
    std::vector<std::uint32_t> answers;
    std::uint32_t result;
    Lines trace;
    bool silent = false;
};

void PrintTo(const PakCase& c, std::ostream* os) { *os << c.name; }

class PakWrite : public PakTest, public ::testing::WithParamInterface<PakCase> {};

TEST_P(PakWrite, AllocatesAndWritesTheSlotFileOrReportsWhy) {
    const PakCase& c = GetParam();
    use_test_pak();
    std::uint32_t result = 99;
    write_bytes(data_at, std::vector<std::uint8_t>(record_size, 0x5A));
    run([&] {
        init_pak(callback(c.answers, true));
        // Replaces the whole script after the setup, so the scripted answers are spent on the
        // operation under test.
        script = c.script;
        if (c.silent) silence_controller();
        // The arguments are medium, controller, slot and size. Slot 1's file has key 18.
        result = write_slot(2, 0, 1, record_size);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(trace, c.trace);
    // The count is tested first because files[18] would create a missing entry. A file that was
    // allocated but never written has the right size and yet holds 0 at 0x18, so it doesn't pass
    // for a written slot.
    EXPECT_EQ(files.count(18) == 1 && files[18].size() == file_bytes && files[18][0x18] == 0x5A, result == save_ok)
        << "the file holds the slot exactly when the write succeeds";
    EXPECT_EQ(calls_without_bus, 0);
    EXPECT_TRUE(bus_free());
}

// Answer 1 from the callback means go on, but where it resumes depends on the failure: no pak
// repeats the allocation, while a new pak or a failed write starts over from init. A full pak ends
// with 2 even on answer 1. Alloc answer 6 is reported as 5 when it comes first, but in
// "bad_data_after_no_pak" it follows a retried 1 and is reported as 1 again.
INSTANTIATE_TEST_SUITE_P(
    Cases, PakWrite,
    ::testing::Values(
        PakCase{"written", {}, {}, 0, {"init", "alloc", "write"}},
        PakCase{"check_fails", {{"init", {11}}}, {}, 13, {"init", "cb 13"}},
        PakCase{"no_pak_given_up", {{"alloc", {1}}}, {0}, 1, {"init", "alloc", "cb 1"}},
        PakCase{"no_pak_allocated_again", {{"alloc", {1}}}, {1}, 0, {"init", "alloc", "cb 1", "alloc", "write"}},
        PakCase{"silent_on_the_query", {{"alloc", {1}}}, {}, 11, {"init", "alloc", "cb 11"}, true},
        PakCase{"new_pak_started_over", {{"alloc", {2}}}, {1}, 0,
                {"init", "alloc", "cb 7", "init", "alloc", "write"}},
        PakCase{"new_pak_given_up", {{"alloc", {2}}}, {0}, 7, {"init", "alloc", "cb 7"}},
        PakCase{"inconsistent_allocated_again", {{"alloc", {3}}}, {1}, 0,
                {"init", "alloc", "cb 9", "alloc", "write"}},
        PakCase{"invalid_given_up", {{"alloc", {5}}}, {0}, 9, {"init", "alloc", "cb 9"}},
        PakCase{"data_full", {{"alloc", {7}}}, {1}, 2, {"init", "alloc", "cb 2"}},
        PakCase{"directory_full", {{"alloc", {8}}}, {1}, 2, {"init", "alloc", "cb 2"}},
        PakCase{"exists_deleted", {{"alloc", {9}}}, {1}, 0, {"init", "alloc", "cb 6", "delete", "alloc", "write"}},
        PakCase{"exists_delete_fails", {{"alloc", {9}}, {"delete", {4}}}, {1}, 5,
                {"init", "alloc", "cb 6", "delete", "cb 5"}},
        PakCase{"exists_kept", {{"alloc", {9}}}, {0}, 6, {"init", "alloc", "cb 6"}},
        PakCase{"bad_data_at_once", {{"alloc", {6}}}, {1}, 5, {"init", "alloc", "cb 5"}},
        PakCase{"unknown_answer_at_once", {{"alloc", {12}}}, {1}, 5, {"init", "alloc", "cb 5"}},
        PakCase{"bad_data_after_no_pak", {{"alloc", {1, 6}}}, {1, 0}, 1, {"init", "alloc", "cb 1", "alloc", "cb 1"}},
        PakCase{"write_fails_tried_again", {{"write", {1}}}, {1}, 0,
                {"init", "alloc", "write", "cb 5", "init", "alloc", "write"}},
        PakCase{"write_fails_given_up", {{"write", {1}}}, {0}, 5, {"init", "alloc", "write", "cb 5"}}),
    [](const auto& info) { return std::string(info.param.name); });

class PakRead : public PakTest, public ::testing::WithParamInterface<PakCase> {};

TEST_P(PakRead, FindsAndReadsTheSlotFileOrReportsWhy) {
    const PakCase& c = GetParam();
    use_test_pak();
    std::vector<std::uint8_t> data(record_size);
    // The factor 7 is odd, so the 104 bytes are all different: 3, 10, 17 and so on, wrapping from
    // 255 at index 36 to 6 at index 37. A shifted or repeated byte shows up in the comparison.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    write_bytes(data_at, data);
    write_bytes(back_at, std::vector<std::uint8_t>(record_size, 0xEE));
    std::uint32_t result = 99;
    run([&] {
        init_pak(callback(c.answers, true));
        // The slot is written by an unscripted pak so that there is a file to find. A failed
        // assertion leaves only this lambda; the game thread still finishes and result stays 99.
        ASSERT_EQ(write_slot(0, 0, 2, record_size), save_ok);
        // Drops the setup's init, alloc and write, so the expected traces start at the read.
        trace.clear();
        script = c.script;
        if (c.silent) silence_controller();
        result = read_slot(0, 0, 2, record_size);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(read_bytes(back_at, record_size), result == save_ok ? data : std::vector<std::uint8_t>(record_size, 0xEE))
        << "only a sound slot reaches the destination";
    EXPECT_EQ(calls_without_bus, 0);
    EXPECT_TRUE(bus_free());
}

// Unlike the write, a failing find returns its result without asking the callback; only the check
// and a failed transfer call back. A retried read starts over from init. When find answers 1 the
// controller is queried, so a silent port turns the result from 1 into 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, PakRead,
    ::testing::Values(PakCase{"read", {}, {}, 0, {"init", "find", "read"}},
                      PakCase{"check_fails", {{"init", {2}}}, {0}, 7, {"init", "cb 7"}},
                      PakCase{"no_pak", {{"find", {1}}}, {}, 1, {"init", "find"}},
                      PakCase{"silent_on_the_query", {{"find", {1}}}, {}, 11, {"init", "find"}, true},
                      PakCase{"new_pak", {{"find", {2}}}, {}, 7, {"init", "find"}},
                      PakCase{"inconsistent", {{"find", {3}}}, {}, 9, {"init", "find"}},
                      PakCase{"controller_failed", {{"find", {4}}}, {}, 9, {"init", "find"}},
                      PakCase{"invalid", {{"find", {5}}}, {}, 3, {"init", "find"}},
                      PakCase{"bad_data", {{"find", {6}}}, {}, 4, {"init", "find"}},
                      PakCase{"exists", {{"find", {9}}}, {}, 4, {"init", "find"}},
                      PakCase{"read_fails_tried_again", {{"read", {1}}}, {1}, 0,
                              {"init", "find", "read", "cb 4", "init", "find", "read"}},
                      PakCase{"read_fails_given_up", {{"read", {1}}}, {0}, 4, {"init", "find", "read", "cb 4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the slot files ---------------------------------------------------------------

// A written slot is one file named by the game's identity and the slot,
// holding the slot checksummed as zlib's Adler-32 sums it; it reads back,
// and only sound labels are listed.
TEST_F(PakTest, SlotFilesHoldChecksummedSlotsThatReadBackAndList) {
    use_test_pak();
    // Nine characters, a terminator and six more nonzero bytes fill all 16, so the comparisons
    // also show that the label is copied past its terminator.
    const std::vector<std::uint8_t> label = {'P', 'I', 'L', 'O', 'T', ' ', 'O', 'N', 'E', 0, 1, 2, 3, 4, 5, 6};
    std::vector<std::uint8_t> data(60);
    // Yields 0xC0 to 0xFB, never 0, so data can't be mistaken for the zero fill behind it.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(0xC0 ^ i);
    write_bytes(label_at, label);
    write_bytes(data_at, data);
    write_bytes(list_at, std::vector<std::uint8_t>(48, 0xEE));
    std::uint32_t wrote = 99, read_back = 99;
    std::vector<std::uint8_t> name;
    run([&] {
        init_pak(callback({}, true));
        wrote = write_slot(0, 0, 1, 60);
        // The slot is written with medium 0, which names the current one, and read with medium 2;
        // both must reach the same file.
        read_back = read_slot(2, 0, 1, 60);
        // Slot 2's file is there but its label is damaged; slot 0 has none.
        files[19] = files[18];
        // Changes the label's first byte but not its stored sum at 0x04, so slot 2 is found and
        // read by the list and then rejected.
        files[19][0x08] ^= 1;
        list_slots(0, 0);
        name = read_bytes(allocations.at(0).game_name, 16);
    });
    ASSERT_EQ(wrote, save_ok);
    EXPECT_EQ(read_back, save_ok);
    EXPECT_EQ(read_bytes(back_at, 60), data);
    EXPECT_EQ(trace, (Lines{"init", "alloc", "write", "init", "find", "read", "init", "find", "init", "find", "read",
                            "init", "find", "read"}));

    ASSERT_EQ(allocations.size(), 1u);
    EXPECT_EQ(allocations[0].company, company);
    EXPECT_EQ(allocations[0].game_code, game_code);
    // The explicit length keeps the terminating zero in the expected string.
    EXPECT_EQ(std::string(name.begin(), name.begin() + 8), std::string("AESKYRA\0", 8));
    EXPECT_EQ(allocations[0].size, file_bytes);
    EXPECT_EQ(extensions.at(0), (std::vector<std::uint8_t>{18, 0, 0, 0})) << "slot 1";
    // Entry 0 comes from the allocation, entry 1 from the read's find, and entry 2 from the list's
    // first find.
    EXPECT_EQ(extensions.at(2), (std::vector<std::uint8_t>{0, 0, 0, 0})) << "slot 0 has a zero extension";
    EXPECT_EQ(transfers.at(0).offset, 0u);
    EXPECT_EQ(transfers.at(0).size, file_bytes);
    EXPECT_EQ(transfers.back().size, 32u) << "the list reads the header only";

    const std::vector<std::uint8_t>& file = files.at(18);
    ASSERT_EQ(file.size(), file_bytes);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 8, file.begin() + 24), label);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 24, file.begin() + 84), data);
    // The data ends at 24 + 60 = 84. The zeros after it fill the rest of the record up to 128 and
    // then the page up to 256.
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 84, file.end()), std::vector<std::uint8_t>(file_bytes - 84, 0));
    // The 44 zero bytes after the data are summed too. They matter because Adler-32's upper half
    // goes on accumulating over zeros, so the sum depends on the length covered.
    EXPECT_EQ(be32(file, 0), zlib_adler(file, 0x18, record_size)) << "the data sum covers the record size";
    EXPECT_EQ(be32(file, 4), zlib_adler(file, 0x08, 16));

    const std::vector<std::uint8_t> listed = read_bytes(list_at, 48);
    // The filler has become zeros: a slot with no file or a damaged label is cleared, whereas a
    // failed pak check leaves the list's bytes alone.
    EXPECT_EQ(std::vector<std::uint8_t>(listed.begin(), listed.begin() + 16), std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(std::vector<std::uint8_t>(listed.begin() + 16, listed.begin() + 32), label);
    EXPECT_EQ(std::vector<std::uint8_t>(listed.begin() + 32, listed.end()), std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(calls_without_bus, 0);
    EXPECT_TRUE(bus_free());
}

TEST_F(PakTest, ADamagedFileReadsAsAChecksumMismatch) {
    use_test_pak();
    write_bytes(back_at, std::vector<std::uint8_t>(16, 0xEE));
    std::uint32_t result = 99;
    run([&] {
        init_pak(callback({}, true));
        ASSERT_EQ(write_slot(0, 0, 0, 16), save_ok);
        // The copied data ends at 24 + 16 = 40 and the record at 128; the flipped bit is in byte
        // 114. A sum over only the 16 bytes asked for would miss it, and the untouched destination
        // shows the check comes before the copy.
        files.at(0)[0x18 + 90] ^= 0x10;  // past the copied bytes, inside the record
        result = read_slot(0, 0, 0, 16);
    });
    EXPECT_EQ(result, save_checksum);
    EXPECT_EQ(read_bytes(back_at, 16), std::vector<std::uint8_t>(16, 0xEE));
    EXPECT_TRUE(bus_free());
}

TEST_F(PakTest, AControllerAboveThreeIsRefusedOnEveryRoutine) {
    use_test_pak();
    write_bytes(list_at, std::vector<std::uint8_t>(48, 0xEE));
    std::uint32_t wrote = 99, read_back = 99;
    run([&] {
        init_pak(callback({}, true));
        // Controllers are numbered 0 to 3, so 4 is the first one out of range.
        wrote = write_slot(2, 4, 0, 10);
        read_back = read_slot(0, 4, 0, 10);
        list_slots(2, 4);
    });
    EXPECT_EQ(wrote, save_bad_controller);
    EXPECT_EQ(read_back, save_bad_controller);
    EXPECT_TRUE(trace.empty()) << "no pak routine and no callback";
    // The list is judged by its buffer: a refused call must not even clear the labels.
    EXPECT_EQ(read_bytes(list_at, 48), std::vector<std::uint8_t>(48, 0xEE));
    EXPECT_TRUE(bus_free());
}

// Data longer than the slot buffer would overwrite the game heap behind it,
// and a medium the game does not know has no result to give: both stop with
// the place before the bus is touched, so no game thread is needed.
struct StopCase {
    const char* name;
    GeneratedFunction* routine;
    std::uint32_t medium;          // a0; 0 names the current one
    std::uint32_t current;         // the current medium
    // The write takes the data address and then the size; the read takes only the size, as its
    // destination is already in a3.
    std::vector<std::uint32_t> stack;  // the words at sp+16 on
    const char* message;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class SaveStop : public vantor::testing::RdramTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SaveStop, StopsWithTheRoutineAndTheValue) {
    const StopCase& c = GetParam();
    // Set directly because no init runs here; the routines need the record size to judge the
    // length they are given.
    write_u32(SaveGlobals::config + SaveConfig::record_size, record_size);
    write_u32(SaveGlobals::medium, c.current);
    // The statement runs in a child process, so ending with exit code 1 doesn't end the test
    // program. The message is matched against stderr only, which is why stdout is redirected there
    // first.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({c.medium, 0, 0, back_at});
            for (std::size_t i = 0; i < c.stack.size(); ++i) set_stack_arg(i, c.stack[i]);
            call(c.routine);
        },
        ::testing::ExitedWithCode(1), c.message);
}

// 104 + 257 = 361 is the 0x169 in the first two messages. The medium cases use a current medium
// that differs from a0: 3 is refused although the current one is 1, and 0 is resolved to the
// current 5, which the message then names.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveStop,
    ::testing::Values(
        StopCase{"write_too_long", func_80006EC8, 2, 2, {data_at, record_size + 257},
                 "func_80006EC8: save data longer than the slot buffer: 0x00000169"},
        StopCase{"read_too_long", func_80007064, 1, 1, {record_size + 257},
                 "func_80007064: save data longer than the slot buffer: 0x00000169"},
        StopCase{"write_to_medium_3", func_80006EC8, 3, 1, {data_at, 10}, "func_80006EC8: no save medium 0x00000003"},
        StopCase{"read_from_current_medium_5", func_80007064, 0, 5, {10}, "func_80007064: no save medium 0x00000005"},
        StopCase{"list_of_medium_7", func_800071CC, 7, 1, {}, "func_800071CC: no save medium 0x00000007"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
