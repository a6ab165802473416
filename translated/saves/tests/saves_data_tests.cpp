// The save image against the progress record and the EEPROM: the memory
// re-save, the valid items, the reads' choices, the one-time flags and the
// save-writer thread.
#include "saves/tests/saves_fixture.h"
#include "saves/tests/saves_trace.h"
#include "system/system_jobs.h"

namespace {

using namespace saves_test;

// One row of the memory test: the RDRAM size the game starts with, the memory byte stored in the
// image, and the settings word before and after the load. Bit 0 of the settings is the
// high-resolution choice. saved_again says whether the load must also write the image back to the
// device.
struct MemoryCase {
    const char* name;
    std::uint32_t memory;
    std::uint32_t saved_with;
    std::uint32_t settings_before;
    std::uint32_t settings_after;
    bool saved_again;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class MemoryChange : public SaveDataTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryChange, TheHighResolutionChoiceFollowsTheMemoryAndIsSaved) {
    const MemoryCase& c = GetParam();
    run([&] {
        start_game(c.memory);
        device();
        call(func_80062FC8);
        write_u32(saved(SaveRecord::settings), c.settings_before);
        write_u8(saved(SaveRecord::saved_with_memory), c.saved_with);
        // The language serves as a marker: 3 is put in the RDRAM image only, after the new data
        // was made, so it reaches the disk only if the load saves again. Otherwise both copies
        // still hold 0.
        write_u8(saved(SaveRecord::language), 3);
        call(func_80062AA4);
    });
    EXPECT_EQ(read_u32(settings_word), c.settings_after);
    const Bytes file = save_file();
    for (std::size_t copy = 0; copy < 2; ++copy) {
        const Bytes data = on_disk(file, copy);
        EXPECT_EQ(data[SaveRecord::language], c.saved_again ? 3u : 0u) << copy;
        if (c.saved_again) {
            EXPECT_EQ(system_test::be32(data, SaveRecord::settings), c.settings_after) << copy;
            EXPECT_EQ(data[SaveRecord::saved_with_memory], c.memory > 0x400000 ? 1u : 0u) << copy;
        }
    }
}

// When the memory is the same as at the save, nothing is written. The second row keeps a choice
// that was switched off, 0x10, although the memory would allow it. The fourth shows that bit 0 is
// cleared in the live settings without the larger memory, 0x11 to 0x10, even though no new save is
// made.
INSTANTIATE_TEST_SUITE_P(Cases, MemoryChange,
                         ::testing::Values(MemoryCase{"saved without, loaded with", 0x800000, 0, 0x10, 0x11, true},
                                           MemoryCase{"saved with, loaded with", 0x800000, 1, 0x10, 0x10, false},
                                           MemoryCase{"saved with, loaded without", 0x400000, 1, 0x11, 0x10, true},
                                           MemoryCase{"saved without, loaded without", 0x400000, 0, 0x11, 0x10, false}));

TEST_F(SaveDataTest, AnItemTheGameDoesNotKnowIsDroppedOnSaveAndOnLoad) {
    // Items 0, 2 and 4 are kept, 3 and 28 are not in the list.
    const std::uint32_t bits = 1u << 0 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 28 | 1u << 30;
    std::uint32_t stored = 0, loaded = 0;
    run([&] {
        // The 255 ends the item list, so 3 and 28 behind it do not count as known, and 30 is not
        // listed at all. Of the six bits only 0, 2 and 4 remain, which is 0x15.
        start_game(0x800000, {4, 0, 2, 255, 3, 28});
        device();
        call(func_80062FC8);
        write_u32(items_word, bits);
        call(func_80062C48);
        stored = read_u32(saved(SaveRecord::items));
        // The unfiltered bits go back into the image, so that the load has to filter them itself
        // instead of profiting from the filter in the save.
        write_u32(saved(SaveRecord::items), bits);
        // Matches the 8 MiB the game was started with, which keeps the re-save after a memory
        // change out of this test.
        write_u8(saved(SaveRecord::saved_with_memory), 1);
        call(func_80062AA4);
        loaded = read_u32(items_word);
    });
    EXPECT_EQ(stored, 1u << 0 | 1u << 2 | 1u << 4);
    EXPECT_EQ(loaded, 1u << 0 | 1u << 2 | 1u << 4);
    EXPECT_EQ(system_test::be32(on_disk(save_file(), 1), SaveRecord::items), stored);
}

TEST_F(SaveDataTest, ASuccessfulSaveLeavesTheSaveStateClear) {
    run([&] {
        start_game();
        device();
        call(func_80063758);
    });
    EXPECT_EQ(read_u8(save_state_byte), 0u) << "the writes answer 0 when they are done";
    EXPECT_EQ(on_disk(save_file(), 0), record());
}

TEST_F(SaveDataTest, WithTheSaveStateSetNothingIsRead) {
    // Starts at 9 so that the 0 expected below has to come from the call.
    std::uint32_t read = 9;
    run([&] {
        start_game();
        device();
        write_u8(saved(SaveRecord::validity_mark), 108);
        write_copy(0);
        write_copy(1);
        // Both copies on the device are good by now, so a read would replace this pattern. The
        // image still being all 0x33 afterwards shows that the state byte alone held the read
        // back.
        write_bytes(SaveRecord::address, Bytes(SaveRecord::size, 0x33));
        write_u8(save_state_byte, 1);
        read = call_v0(func_80063BD8, {});
    });
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(record(), Bytes(SaveRecord::size, 0x33));
}

TEST_F(SaveDataTest, TheDeviceCallbackAnswersByEvent) {
    std::vector<std::uint32_t> answers;
    std::uint32_t fresh = 0;
    run([&] {
        for (std::uint32_t event = 0; event < 12; ++event) {
            // Taken just before event 8 is sent, so the value shows that events 0 to 7 leave the
            // request clear. It is set by the end of the run.
            if (event == 8) fresh = read_u8(save_fresh_request);
            answers.push_back(call_v0(func_80063B84, {event}));
        }
    });
    EXPECT_EQ(answers, (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 1, 0, 2, 1, 0, 0}));
    EXPECT_EQ(fresh, 0u);
    EXPECT_EQ(read_u8(save_fresh_request), 1u);
}

// ---- one-time flags and the save writer ------------------------------------------

TEST_F(SaveDataTest, SettingAClearFlagSavesAtOnceAndAGivenOneWritesNothing) {
    std::uint32_t before = 9, after = 9;
    run([&] {
        start_game();
        device();
        call(func_80063758);
        before = call_v0(func_8006385C, {38});
        // The language tells the two calls apart on disk. The first sets flag 38 and saves the
        // image with language 5; the second finds the flag set, so the 6 stays in RDRAM.
        write_u8(saved(SaveRecord::language), 5);
        call_v0(func_80062DEC, {38});
        after = call_v0(func_8006385C, {38});
        write_u8(saved(SaveRecord::language), 6);
        call_v0(func_80062DEC, {38});
    });
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(after, 1u);
    const Bytes file = save_file();
    for (std::size_t copy = 0; copy < 2; ++copy) {
        const Bytes data = on_disk(file, copy);
        // 38 / 8 is 4 and 38 % 8 is 6, hence the mask 0x40 in byte 4.
        EXPECT_EQ(data[SaveRecord::one_time_flags + 4], 0x40u) << "flag 38 is bit 6 of the fifth byte";
        EXPECT_EQ(data[SaveRecord::language], 5u) << "setting a set flag writes nothing";
    }
}

TEST_F(SaveDataTest, AFlagPastTheFortyChangesNothing) {
    std::uint32_t v = 9;
    run([&] {
        start_game();
        write_u8(saved(SaveRecord::language), 4);
        // Flags 0 to 39 fill five bytes; 40 would be bit 0 of a sixth. Setting it must leave the
        // record alone, and asking for it must answer 0.
        call_v0(func_80062DEC, {40});
        v = call_v0(func_8006385C, {40});
    });
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(read_u8(saved(SaveRecord::language)), 4u);
}

// The writer at a priority above the test's thread: a posted request starts
// at once, and the test thread runs again while the EEPROM is written.
class WriterTest : public SaveDataTest {
protected:
    // The heap is measured after the device set-up and the first save but before the writer
    // starts. A later return to heap_before therefore means that the writer's own memory is gone
    // too, not just the requests.
    void launch(std::uint32_t priority) {
        start_game();
        device();
        call(func_80063758);
        heap_before = translated::testing::heap_use(rdram);
        call_v0(func_80063A64, {priority});
        // Kept here because stopping the writer overwrites the handle in RDRAM.
        writer = read_u32(save_writer_handle);
    }
    translated::testing::HeapUse heap_before;
    std::uint32_t writer = 0;
};

TEST_F(WriterTest, RequestsAreWrittenByTheThreadAndTheirBlocksFreed) {
    translated::testing::HeapUse launched, posted;
    std::vector<std::uint32_t> waiting;
    run([&] {
        launch(5);
        launched = translated::testing::heap_use(rdram);
        write_u8(saved(SaveRecord::language), 9);
        call(func_80063C64);
        posted = translated::testing::heap_use(rdram);
        waiting = queued(job_record(writer) + GameJob::queue);
        // The stop request queues behind the save, and this call returns only after the writer has
        // answered it. The file can therefore be checked without any further wait.
        call(func_80063AA8);
    });
    EXPECT_EQ(posted.blocks, launched.blocks + 1) << "one request while the writer waits to run";
    // A lower bound only, which leaves room for what the heap adds to a block.
    EXPECT_GE(posted.bytes - launched.bytes, save_request_size);
    EXPECT_EQ(waiting.size(), 1u);
    EXPECT_EQ(read_u32(save_writer_handle), 0xFFFFFFFFu);
    EXPECT_EQ(translated::testing::heap_use(rdram), heap_before) << "the request and the writer's block are freed";
    const Bytes file = save_file();
    EXPECT_EQ(on_disk(file, 0)[SaveRecord::language], 9u);
    EXPECT_EQ(on_disk(file, 1)[SaveRecord::language], 9u);
}

// Each EEPROM write the writer's thread makes, seen as it begins: the
// language byte of both copies on the device at that moment.
TEST_F(WriterTest, TheThreadWritesCopy0BeforeCopy1) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> before_each_write;
    const auto language_on_device = [this](std::uint32_t copy) {
        // The byte is loaded to a scratch address, not over the save image, so that looking at the
        // device does not alter the data being written.
        constexpr std::uint32_t staging = 0x80532000u;
        vantor::save_memory_load(rdram, staging, static_cast<std::uint32_t>(copy_offset(copy) + SaveSlot::data + SaveRecord::language), 1);
        return static_cast<std::uint32_t>(mips::lbu(rdram, mips::addr(staging)));
    };
    run([&] {
        launch(5);
        write_u8(saved(SaveRecord::language), 9);
        // Created after launch, so the writes of the first save are not recorded.
        const RoutineTrace trace([&](const char* name) {
            if (std::string(name) == "func_80006EC8") before_each_write.emplace_back(language_on_device(0), language_on_device(1));
        });
        call(func_80063C64);
        // Stopping inside the lambda makes both writes happen while the trace is still alive.
        call(func_80063AA8);
    });
    using Languages = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // Two entries mean one write per copy. At the first, neither copy has the 9; at the second,
    // copy 0 has it and copy 1 still holds the old 0.
    EXPECT_EQ(before_each_write, (Languages{{0, 0}, {9, 0}})) << "copy 0 holds the new image before copy 1 is written";
    const Bytes file = save_file();
    EXPECT_EQ(on_disk(file, 1)[SaveRecord::language], 9u);
}

TEST_F(WriterTest, StoppingDuringAWriteFinishesItFirst) {
    translated::testing::HeapUse after;
    run([&] {
        launch(10);
        // A controller poll in progress holds the writer inside its first
        // EEPROM write, yielding, until the poll ends.
        write_u8(poll_in_progress, 1);
        write_u8(saved(SaveRecord::language), 8);
        call(func_80063C64);
        // The poll byte is still 1 during this call, so the write cannot finish before the stop is
        // asked for. It is cleared before the stop, since the stop waits for the writer and the
        // writer waits for the poll.
        call(func_800079DC);
        write_u8(poll_in_progress, 0);
        call(func_80063AA8);
        after = translated::testing::heap_use(rdram);
        // Checked before the next save, which would replace the 8 with a 2.
        EXPECT_EQ(on_disk(save_file(), 1)[SaveRecord::language], 8u) << "the write in progress is finished";
        write_u8(saved(SaveRecord::language), 2);
        call(func_80063C64);  // synchronous again
    });
    EXPECT_EQ(after, heap_before) << "nothing of the writer is left behind";
    const Bytes file = save_file();
    EXPECT_EQ(on_disk(file, 0)[SaveRecord::language], 2u);
    EXPECT_EQ(on_disk(file, 1)[SaveRecord::language], 2u);
    EXPECT_EQ(read_u8(save_state_byte), 0u);
}

TEST_F(WriterTest, AFlagStopsTheWriterAfterTheQueuedSaves) {
    run([&] {
        launch(5);
        write_u8(saved(SaveRecord::language), 1);
        call(func_80063C64);
        // Setting a clear flag stops the writer by itself; the test makes no stop call. Copy 1
        // ends up with both the language from the queued save and flag 3, which is 1 << 3 = 0x08
        // in byte 0.
        call_v0(func_80062DEC, {3});
    });
    EXPECT_EQ(read_u32(save_writer_handle), 0xFFFFFFFFu);
    EXPECT_EQ(translated::testing::heap_use(rdram), heap_before);
    const Bytes file = save_file();
    EXPECT_EQ(on_disk(file, 1)[SaveRecord::one_time_flags], 0x08u);
    EXPECT_EQ(on_disk(file, 1)[SaveRecord::language], 1u);
}

}  // namespace
