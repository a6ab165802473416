// The keyed data slots and the sound data over the real file system and
// heap: keys loaded once, refused when there is no room or no file, freed
// by key or all, and the sound start-up and shut-down with their files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/sound_data_files.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "halden/translated.h"
#include "records/file_system.h"
#include "records/game_progress.h"
#include "records/speech_queue.h"
#include "speech_queue/speech_queue.h"
#include "system/system_files.h"

namespace {

using namespace translated::records;
using Bytes = std::vector<std::uint8_t>;
using translated::testing::heap_use;
using translated::testing::HeapUse;
using translated::testing::SoundDataFiles;
using translated::testing::patterned_bytes;

// RDRAM addresses where the fixture plants its strings: the archive's name at text, and the keys'
// base names from base_names on.
constexpr std::uint32_t text = 0x80530000u;
constexpr std::uint32_t base_names = 0x80533000u;
constexpr char name_format[] = "k_%s.bin";
// The last three keys fail in different ways: empty names a file of no bytes, missing is in the
// table but its file is not in the archive, and unlisted is not in the table at all.
constexpr std::uint32_t alpha = 10, beta = 11, empty = 12, missing = 13, unlisted = 14;

// A routine called, with a0..a3 and the first two words at sp+16.
using Call = translated::testing::RecordedCall;

// Builds an image with one archive and runs the routines on it. Tests call start() inside run,
// collect what they see in locals and compare it after run has returned.
class SoundFiles : public system_test::CartTest {
protected:
    // The two files differ in size and pattern, so reading one in place of the other would show.
    const Bytes alpha_bytes = patterned_bytes(300, 1), beta_bytes = patterned_bytes(200, 2);
    const SoundDataFiles sound;
    // Refers into sound, which must therefore stay declared before it: members are initialised in
    // the order of their declaration.
    const Bytes (&descriptions)[3] = sound.descriptions;

    // One archive holds the key files and the sound files. No k_nosuch.bin is written, which is
    // what makes the missing key fail.
    void build(romfixture::ImageBuilder& image) override {
        std::vector<system_test::FixtureFile> files = {
            {"k_alpha.bin", alpha_bytes}, {"k_beta.bin", beta_bytes}, {"k_empty.bin", {}}};
        for (const auto& f : sound.files()) files.push_back(f);
        system_test::ArchiveWriter(image).write({{"data", files}});
    }

    // On the game thread: the file system, its job, the data archive as the
    // volume, the key table and the sound files' names.
    void start() {
        set_up_slots();
        // A failed ASSERT returns from start() alone, not from the test that called it, and the
        // macro requires a function returning void.
        ASSERT_EQ(start_file_system(), 1u);
        job = create_job(8, 512, 10, 0x80100F00u);
        write_u32(main_job_id, job);
        write_cstring(text, "data");
        write_u32(game_mission_file, call_v0(func_80004F24, {text}));
        write_cstring(DataSlotKeys::name_format, name_format);
        const std::pair<std::uint32_t, const char*> keys[] = {
            {alpha, "alpha"}, {beta, "beta"}, {empty, "empty"}, {missing, "nosuch"}};
        // The table's entries are a key and a pointer to its base name. The names lie 16 bytes
        // apart, so each may have at most 15 characters and its terminator.
        std::uint32_t at = DataSlotKeys::table, name = base_names;
        for (const auto& [key, base] : keys) {
            write_cstring(name, base);
            write_u32(at, key);
            write_u32(at + 4, name);
            at += DataSlotKeys::entry_size;
            name += 16;
        }
        // The key 0xFFFFFFFF ends the table; the same value in a data slot marks the slot as free.
        write_u32(at, 0xFFFFFFFFu);
        SoundDataFiles::plant_names(rdram);
        // Every slot is marked free by hand, so a test knows which slot the next load will take.
        for (std::uint32_t i = 0; i < DataSlot::count; ++i) write_u32(DataSlot::at(i) + DataSlot::key, 0xFFFFFFFFu);
    }

    // Answers 1 when the key is loaded, whether just now or earlier, and 0 when it is refused.
    std::uint32_t load(std::uint32_t key) { return call_v0(func_8005AFCC, {job, key}); }
    // The address of the key's data, or 0 when no slot holds the key.
    std::uint32_t block(std::uint32_t key) { return call_v0(func_8005B468, {key}); }
    std::uint32_t key_of(std::uint32_t i) const { return read_u32(DataSlot::at(i) + DataSlot::key); }
    std::vector<std::uint32_t> keys() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < DataSlot::count; ++i) out.push_back(key_of(i));
        return out;
    }
    void trace(bool on) { recorder.trace(on); }
    std::vector<Call> named(std::initializer_list<std::string_view> names) const { return recorder.named(names); }

    std::uint32_t job = 0;
    translated::testing::CallRecorder recorder{rdram, ctx};
};

// Loads alpha twice and then beta, with slot 0 already taken, to show that a key goes to the first
// free slot and is not read again while it is held.
TEST_F(SoundFiles, AKeyIsReadOnceIntoTheFirstFreeSlot) {
    std::uint32_t first = 0, again = 0, other = 0, a = 0, a_again = 0, b = 0;
    Bytes read, kept;
    HeapUse before, loaded, after;
    std::vector<std::uint32_t> slot_keys;
    std::string name_seen;
    run([&] {
        start();
        // With slot 0 occupied, alpha has to land in slot 1 and beta in slot 2, which the slot
        // keys confirm at the end.
        write_u32(DataSlot::at(0) + DataSlot::key, 77);  // used by another key
        before = heap_use(rdram);
        trace(true);
        first = load(alpha);
        trace(false);
        // The file name is read through the second argument of the recorded call, after the load
        // has returned, up to its terminator or 64 characters.
        for (const Call& c : named({"func_8000548C"})) {
            for (std::uint32_t k = 0; k < 64; ++k) {
                const char ch = static_cast<char>(read_u8(c.a[1] + k));
                if (ch == 0) break;
                name_seen += ch;
            }
        }
        a = block(alpha);
        read = read_bytes(a, alpha_bytes.size());
        loaded = heap_use(rdram);
        // Marked: a second read would overwrite the mark.
        write_u8(a, read[0] ^ 0xFF);
        recorder.calls.clear();
        trace(true);
        again = load(alpha);
        trace(false);
        a_again = block(alpha);
        kept = read_bytes(a, 1);
        after = heap_use(rdram);
        other = load(beta);
        b = block(beta);
        slot_keys = keys();
    });
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(read, alpha_bytes);
    EXPECT_EQ(loaded.blocks, before.blocks + 1);
    EXPECT_EQ(again, 1u);
    EXPECT_EQ(a_again, a);
    EXPECT_EQ(kept, Bytes{static_cast<std::uint8_t>(alpha_bytes[0] ^ 0xFF)}) << "not read again";
    // The second load leaves the heap exactly as the first left it.
    EXPECT_EQ(after, loaded);
    EXPECT_EQ(other, 1u);
    EXPECT_NE(b, a);
    EXPECT_EQ(slot_keys[0], 77u);
    EXPECT_EQ(slot_keys[1], alpha);
    EXPECT_EQ(slot_keys[2], beta);
    char host[64];
    // The host formats the expected name itself and gets k_alpha.bin.
    std::snprintf(host, sizeof host, name_format, "alpha");
    EXPECT_EQ(name_seen, host) << "the name is the format applied to the base name";
}

// Covers the four refusals: a key outside the table, one without a file, one with an empty file,
// and a good key when no slot is free. Each answers 0 and changes neither the slots nor the heap.
TEST_F(SoundFiles, NoRoomNoKeyNoFileKeepsTheSlotsFree) {
    std::vector<std::uint32_t> answers;
    std::vector<std::uint32_t> after_refusals, full_keys;
    HeapUse before, after;
    run([&] {
        start();
        before = heap_use(rdram);
        for (std::uint32_t key : {unlisted, missing, empty}) answers.push_back(load(key));
        after_refusals = keys();
        after = heap_use(rdram);
        // All slots get foreign keys from 100 up. None equals alpha's 10, so the load can neither
        // find its key nor a free slot.
        for (std::uint32_t i = 0; i < DataSlot::count; ++i) write_u32(DataSlot::at(i) + DataSlot::key, 100 + i);
        answers.push_back(load(alpha));
        full_keys = keys();
    });
    EXPECT_EQ(answers, (std::vector<std::uint32_t>{0, 0, 0, 0}));
    EXPECT_EQ(after_refusals, std::vector<std::uint32_t>(DataSlot::count, 0xFFFFFFFFu))
        << "a key without a file keeps no slot";
    EXPECT_EQ(after, before);
    for (std::uint32_t i = 0; i < DataSlot::count; ++i) EXPECT_EQ(full_keys[i], 100 + i);
}

// Frees by one key and then by 0xFFFFFFFF, which stands for all slots, and follows the heap's
// block count through both.
TEST_F(SoundFiles, FreeingByKeyTakesEverySlotOfItAndAllTakesOnlyUsedOnes) {
    HeapUse before, two, one_left, none_left;
    // Starts at 1 so that the 0 expected later must come from the lookup and not from the initial
    // value.
    std::uint32_t freed_block = 1, beta_block = 0;
    std::vector<std::uint32_t> keys_after;
    run([&] {
        start();
        before = heap_use(rdram);
        ASSERT_EQ(load(alpha), 1u);
        // The same key in two slots: the first hidden while the second loads.
        write_u32(DataSlot::at(0) + DataSlot::key, 99);
        ASSERT_EQ(load(alpha), 1u);
        // Alpha's key goes back into slot 0, so slots 0 and 1 now hold two separate blocks under
        // the same key, and beta takes slot 2.
        write_u32(DataSlot::at(0) + DataSlot::key, alpha);
        ASSERT_EQ(load(beta), 1u);
        two = heap_use(rdram);
        // A free slot's block word is never freed.
        write_u32(DataSlot::at(9) + DataSlot::block, 0x80700000u);
        call_v0(func_8005B3B0, {alpha});
        one_left = heap_use(rdram);
        freed_block = block(alpha);
        beta_block = block(beta);
        call_v0(func_8005B3B0, {0xFFFFFFFFu});
        none_left = heap_use(rdram);
        keys_after = keys();
    });
    // Three blocks are in use: alpha twice and beta once. Freeing alpha leaves one.
    EXPECT_EQ(two.blocks, before.blocks + 3);
    EXPECT_EQ(one_left.blocks, before.blocks + 1) << "both slots of the key freed";
    EXPECT_EQ(freed_block, 0u);
    EXPECT_NE(beta_block, 0u);
    EXPECT_EQ(none_left, before);
    EXPECT_EQ(keys_after, std::vector<std::uint32_t>(DataSlot::count, 0xFFFFFFFFu));
}

// Runs the sound start-up with recording on, then checks the loaded files, the order of the loads
// and the arguments of the install call.
TEST_F(SoundFiles, StartUpLoadsTheThreeFilesKeepsTheSamplesOpenAndAsksForSet36) {
    HeapUse before, started;
    Bytes held[3];
    std::uint32_t words[3] = {}, sample = 0;
    std::vector<std::uint32_t> slot_keys;
    std::vector<Call> seen;
    run([&] {
        start();
        // Slot 3 gets a key without a load, while beta below is really loaded. Start-up has to
        // reset both keys, yet beta's block stays allocated.
        write_u32(DataSlot::at(3) + DataSlot::key, alpha);
        ASSERT_EQ(load(beta), 1u);
        // Taken after beta's load, so the three blocks counted later are those of the start-up
        // alone.
        before = heap_use(rdram);
        trace(true);
        call(func_8005AE00);
        trace(false);
        started = heap_use(rdram);
        const std::uint32_t at[3] = {::translated::records::SoundData::first_description,
                                     ::translated::records::SoundData::second_description,
                                     ::translated::records::SoundData::third_description};
        // Each description is found through its word in the sound data, and its bytes are compared
        // with the file's.
        for (int k = 0; k < 3; ++k) {
            words[k] = read_u32(at[k]);
            held[k] = read_bytes(words[k], descriptions[k].size());
        }
        sample = read_u32(::translated::records::SoundData::sample_file);
        slot_keys = keys();
        seen = named({"func_80059200", "func_800051DC", "func_80084290", "func_8008D91C", "func_80062EF4"});
    });
    for (int k = 0; k < 3; ++k) EXPECT_EQ(held[k], descriptions[k]) << k;
    EXPECT_EQ(started.blocks, before.blocks + 3) << "the slots' blocks are not freed";
    EXPECT_EQ(slot_keys, std::vector<std::uint32_t>(DataSlot::count, 0xFFFFFFFFu));
    std::vector<std::string> order;
    for (const Call& c : seen) order.push_back(c.name);
    // func_800051DC also serves each whole-file load; the last is the sample file's.
    ASSERT_GE(seen.size(), 7u);
    // Points into seen, which must not change while the pointer is in use.
    const Call* found = nullptr;
    for (const Call& c : seen)
        if (c.name == "func_80084290") found = &c;
    ASSERT_NE(found, nullptr);
    // The first four arguments are in a0 to a3 and the fifth on the stack. The second description
    // is the one passed there, after the third.
    const Call& install = *found;
    EXPECT_EQ(install.a[0], words[0]);
    EXPECT_EQ(install.a[1], 36u);
    EXPECT_EQ(install.a[2], sample);
    EXPECT_EQ(install.a[3], words[2]);
    EXPECT_EQ(install.stack[0], words[1]);
    std::vector<std::uint32_t> groups;
    // The third argument of the two calls is compared in order, 254 before 253.
    for (const Call& c : seen)
        if (c.name == "func_8008D91C") groups.push_back(c.a[2]);
    EXPECT_EQ(groups, (std::vector<std::uint32_t>{254, 253}));
    EXPECT_EQ(order.back(), "func_80062EF4");
    std::vector<std::uint32_t> loads;
    for (const Call& c : seen)
        if (c.name == "func_80059200") loads.push_back(c.a[0]);
    EXPECT_EQ(loads, (std::vector<std::uint32_t>{::translated::records::SoundData::first_name,
                                                 ::translated::records::SoundData::second_name,
                                                 ::translated::records::SoundData::third_name}));
}

// Shuts down twice after one start: first with the kept_loaded byte set, when the three blocks
// must stay, then with it clear, when the heap must be back to its state before the start.
TEST_F(SoundFiles, ShutDownFreesTheThreeFilesUnlessTheModeByteKeepsThem) {
    HeapUse before, kept, freed;
    std::vector<std::string> order;
    run([&] {
        start();
        before = heap_use(rdram);
        call(func_8005AE00);
        write_u8(::translated::records::SoundData::kept_loaded, 1);
        call(func_8005B300);
        kept = heap_use(rdram);
        write_u8(::translated::records::SoundData::kept_loaded, 0);
        // Drops the calls recorded so far, so the order checked below is that of the second
        // shut-down alone.
        recorder.calls.clear();
        trace(true);
        call(func_8005B300);
        trace(false);
        freed = heap_use(rdram);
        for (const Call& c : named({"func_8008DA98", "func_8008DAE0", "func_8000227C"})) order.push_back(c.name);
    });
    EXPECT_EQ(kept.blocks, before.blocks + 3);
    EXPECT_EQ(freed, before);
    // The two player calls come before the three frees, so the data is not released ahead of them.
    EXPECT_EQ(order, (std::vector<std::string>{"func_8008DA98", "func_8008DAE0", "func_8000227C", "func_8000227C",
                                               "func_8000227C"}));
}

// The shut-down leaves the sample file open, as the game does; the screens
// and missions unmount their archive after it, which gives its handle back.
// Many more cycles than there are handles run on, each with the file table
// empty at its end.
TEST_F(SoundFiles, TheSampleFilesHandleGoesWithItsArchive) {
    using ::translated::records::FsHandle;
    std::vector<std::uint32_t> open_after;
    run([&] {
        start();
        // Three times as many cycles as handles: losing even one handle in each cycle would use up
        // the table within the first third.
        for (std::uint32_t cycle = 0; cycle < 3 * FsHandle::count; ++cycle) {
            // Mounted again in every cycle, because the unmount at the end of the one before took
            // the volume away.
            write_u32(game_mission_file, call_v0(func_80004F24, {text}));
            call(func_8005AE00);
            call(func_8005B300);
            call_v0(func_800050C4, {read_u32(game_mission_file)});
            // Counts the records whose in_use byte is set; the count must be 0 after each cycle,
            // not just after the last.
            std::uint32_t open = 0;
            for (std::uint32_t h = 0; h < FsHandle::count; ++h) open += read_u8(FsHandle::base + FsHandle::record_size * h + FsHandle::in_use) != 0;
            open_after.push_back(open);
        }
    });
    EXPECT_EQ(open_after, std::vector<std::uint32_t>(3 * FsHandle::count, 0u));
}

// The death test runs in a child process and matches its pattern against stderr alone, which is
// why stdout is sent there first. The message has to contain the routine's name.
TEST_F(SoundFiles, AKeyTableNameOutsideRdramStopsNamingTheRoutine) {
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start();
                // Alpha's entry is the first in the table, so the word at offset 4 is its name
                // pointer, here replaced by an address outside RDRAM.
                write_u32(DataSlotKeys::table + 4, 0x12345678u);
                load(alpha);
            });
        },
        "func_8005AFCC");
}

}  // namespace
