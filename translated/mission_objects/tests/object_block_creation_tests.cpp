// A block's creation for a task (the common fields in place, the chooser's
// slot a child of the owner, the initialisation routine called through the
// lookup), its release and the end of its task on request, the handlers'
// creation step that ends a task refused a block, and a handler's whole
// life through the task system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_objects/tests/mission_objects_fixture.h"
#include "records/level.h"
#include "tasks/tasks.h"

namespace {

using namespace mission_objects_testing;

// Checks how a block comes into being for a task and how it goes away again, first with the
// routines called directly and then from inside a task's message handler. The fixture makes an
// owner task and a group record that points to two counters; make() asks for a block, whose
// address lands in slot_word, and release_slot() gives it back through such a word. The tests then
// read the block, its page, the owner's record and the heap. on_message acts as the handler, and
// deliveries lists the messages sent.
constexpr std::uint32_t slot_word = MissionTest::scratch_start;
constexpr std::uint32_t group_record = MissionTest::scratch_start + 0x100;
constexpr std::uint32_t live_counter = MissionTest::scratch_start + 0x200;
constexpr std::uint32_t kill_counter = MissionTest::scratch_start + 0x204;
// Where the test handler keeps its block in its data block, as the game's handlers do.
constexpr std::uint32_t handler_block_slot = 0x38;

class Creation : public BlockTest {
protected:
    // Makes the owner before a test body runs, so that a heap or task-list snapshot taken there
    // already includes it.
    void SetUp() override {
        BlockTest::SetUp();
        if (HasFatalFailure()) return;
        owner_ = create(5);
        keep_heap_use();  // the task pool's data page
        // Drops what the owner's own creation delivered, so that a test expecting no message
        // starts from an empty list.
        deliveries.clear();
        // The group record holds the addresses of the counters, not their values, and creation
        // copies both words into the block.
        write_u32(group_record + ObjectGroupRecord::live_counter, live_counter);
        write_u32(group_record + ObjectGroupRecord::kill_counter, kill_counter);
    }
    void TearDown() override {
        // rdram is null when the set-up did not get far enough, and owner_ is 0 once a test has
        // ended the task itself, which keeps it from being ended twice.
        if (rdram != nullptr && owner_ != 0) end(owner_);
        BlockTest::TearDown();
    }
    // payload is the number of bytes wanted behind the common head, init the address of the
    // initialisation routine or 0, and group the fifth argument, passed on the stack, or 0 for a
    // standalone object. The answer is 1 for a block made and 0 for one refused.
    std::uint32_t make(std::uint32_t payload, std::uint32_t init, std::uint32_t group) {
        set_args({slot_word, payload, record_of(owner_), init});
        set_stack_arg(0, group);
        call_game(ovl0_func_800DE048);
        return v0();
    }
    // Takes the address of the word that names the block, not the block itself. The word keeps its
    // value, so after the call it names units that were given back.
    void release_slot(std::uint32_t slot) {
        set_args({slot});
        call_game(ovl0_func_800DE144);
        EXPECT_EQ(v0(), 1u);
    }
    std::uint32_t owner_ = 0;
};

struct FieldsCase {
    const char* what;
    bool group;
    bool init;
};

class CreationFields : public Creation, public ::testing::WithParamInterface<FieldsCase> {};

// handler_vram serves as the initialisation address, so that call arrives in on_message like a
// task message: the owner's record first, then the payload's address, then the group record or 0.
TEST_P(CreationFields, AreSetAsEveryHandlerExpects) {
    const FieldsCase& k = GetParam();
    const std::uint32_t owner = record_of(owner_);
    std::vector<Delivery> init_calls;
    on_message = [&](std::uint32_t record, std::uint32_t message, std::uint32_t argument) {
        init_calls.push_back({record, message, argument});
        return 1u;
    };
    // A unit taken first: the block follows it, over counters planted there.
    const std::uint32_t first = allocate(B::size);
    // The first unit of a fresh page is taken, so the block under test will start one unit further
    // on. Knowing its address beforehand lets poison be put in its counter words, which a
    // standalone creation has to leave alone.
    const std::uint32_t next = first + P::unit_size;
    write_u32(next + B::group_live_counter, poison_word);
    write_u32(next + B::group_kill_counter, poison_word);
    ASSERT_EQ(make(100, k.init ? handler_vram : 0, k.group ? group_record : 0), 1u) << k.what;
    const std::uint32_t b = read_u32(slot_word);
    ASSERT_EQ(b, next);
    // 428 bytes of head and 100 of payload make 528, more than one unit of 428 and less than two.
    EXPECT_EQ(read_u8(b + B::pool_units), 2u);
    EXPECT_EQ(read_u8(b + B::remove_request), 0u);
    EXPECT_EQ(read_u8(b + B::counted_destroyed), 0u);
    EXPECT_EQ(read_u8(b + B::score_on_remove), 0u);
    EXPECT_EQ(read_u16(b + B::side), 3u);
    EXPECT_EQ(read_u16(b + B::own_handle), owner_);
    // The flag follows the group record: 1 for a member, whose counter words are then set, and 0
    // for a standalone object.
    EXPECT_EQ(read_u8(b + B::hp_is_local), k.group ? 1u : 0u);
    if (k.group) {
        EXPECT_EQ(read_u32(b + B::group_live_counter), live_counter);
        EXPECT_EQ(read_u32(b + B::group_kill_counter), kill_counter);
    } else {
        EXPECT_EQ(read_u32(b + B::group_live_counter), poison_word) << "left as it was";
        EXPECT_EQ(read_u32(b + B::group_kill_counter), poison_word) << "left as it was";
    }
    EXPECT_EQ(read_u8(b + B::motion_mode), 0u);
    EXPECT_EQ(read_u16(b + B::object_flags), 0u);
    const std::uint32_t link = b + B::target_link;
    EXPECT_EQ(read_u8(link + TargetLink::linked), 0u);
    EXPECT_EQ(read_u8(link + TargetLink::targeting_on), 0u);
    EXPECT_EQ(read_u32(link + TargetLink::target_name), 0u);
    // Both modes start at 6, unlike the fields around them, so clearing the link to zeros would
    // not be enough.
    EXPECT_EQ(read_u8(link + TargetLink::target_mode), 6u);
    EXPECT_EQ(read_u8(link + TargetLink::fallback_mode), 6u);
    const std::uint32_t list = read_u16(link + TargetLink::target_list);
    EXPECT_NE(list, none);
    const std::vector<std::uint32_t> links = links_of(owner);
    EXPECT_NE(std::find(links.begin(), links.end(), list), links.end()) << "the chooser's slot is a child of the owner";
    EXPECT_EQ(read_u32(b + B::weapon(0) + WeaponRecord::fire_handler), 0u);
    EXPECT_EQ(read_u32(b + B::weapon(1) + WeaponRecord::fire_handler), 0u);
    EXPECT_EQ(read_u32(owner + GameTaskRecord::mission_block), b);
    EXPECT_EQ(read_u32(b + B::extension), b + B::payload);
    if (k.init) {
        ASSERT_EQ(init_calls.size(), 1u);
        EXPECT_EQ(init_calls[0], (Delivery{owner, b + B::payload, k.group ? group_record : 0}));
    } else {
        EXPECT_TRUE(init_calls.empty());
    }
    EXPECT_TRUE(stand_ins.log().empty()) << "creation calls no stand-in";
    release_slot(slot_word);
    release(first);
    on_message = nullptr;  // init_calls goes with this body
}

INSTANTIATE_TEST_SUITE_P(Kinds, CreationFields,
                         ::testing::Values(FieldsCase{"group member with initialisation", true, true},
                                           FieldsCase{"standalone without initialisation", false, false},
                                           FieldsCase{"standalone with initialisation", false, true}));

TEST_F(Creation, OnAnExhaustedHeapWritesNothing) {
    const std::uint32_t owner = record_of(owner_);
    // The owner exists already, so what fails is the block's page. The snapshots are taken after
    // the draining, just before the call they are compared with.
    exhaust_heap();
    const std::vector<std::uint8_t> record_before = read_bytes(owner, GameTaskRecord::size);
    const std::uint32_t free_before = free_head();
    EXPECT_EQ(make(100, handler_vram, group_record), 0u);
    EXPECT_EQ(read_u32(slot_word), poison_word) << "the slot word is not written";
    EXPECT_EQ(read_bytes(owner, GameTaskRecord::size), record_before) << "nor the owner's record";
    EXPECT_EQ(free_head(), free_before) << "no task slot taken";
    EXPECT_TRUE(deliveries.empty()) << "no initialisation";
    EXPECT_EQ(open_head(), 0u);
}

TEST_F(Creation, OverASlotHoldingABlockKeepsTheOldBlock) {
    ASSERT_EQ(make(0, 0, 0), 1u);
    const std::uint32_t first = read_u32(slot_word);
    ASSERT_EQ(make(0, 0, 0), 1u);
    const std::uint32_t second = read_u32(slot_word);
    EXPECT_NE(second, first);
    const std::uint32_t page = read_u32(first + B::pool_page);
    // Two blocks without payload take one unit each of the same page, so two of its four are free.
    // Three would be free if the second creation had released the first block.
    EXPECT_EQ(read_u8(page + P::free_units), 2u) << "the old block still holds its unit";
    release_slot(slot_word);
    // Release works from a slot word, so the old block's address has to be put back in one before
    // its unit can be returned.
    write_u32(slot_word, first);
    release_slot(slot_word);
}

TEST_F(Creation, ReleaseDropsTheLinkThenGivesTheUnitsBack) {
    ASSERT_EQ(make(0, 0, 0), 1u);
    const std::uint32_t b = read_u32(slot_word);
    const std::uint32_t list = read_u16(b + B::target_link + TargetLink::target_list);
    // A live link to another task.
    const std::uint32_t target = create(3);
    const std::uint32_t link = b + B::target_link;
    // Counted before the link is added, so that the release has to bring the number back to this
    // one.
    const std::size_t target_links = links_of(record_of(target)).size();
    // Plants what a chosen target leaves in the block: the slot of the link, the target's handle
    // and the flag that says the link is live.
    write_u16(link + TargetLink::link_slot, call_v0(func_80035A54, {list, record_of(target)}));
    write_u16(link + TargetLink::target_handle, target);
    write_u8(link + TargetLink::linked, 1);
    // Taken while the block's page is still in the heap. The block is alone on that page, so its
    // release empties the page and the count of heap blocks falls by one.
    const HeapUse with = heap_use(rdram);
    release_slot(slot_word);
    EXPECT_EQ(links_of(record_of(target)).size(), target_links) << "the link slot left the target's children";
    EXPECT_EQ(read_u8(link + TargetLink::linked), 0u);
    // One entry that names no task: the list itself outlives the block, and just its member is
    // gone.
    EXPECT_EQ(tasks_along(list), (std::vector<std::uint32_t>{none})) << "the chooser's list is empty again";
    end(target);
    EXPECT_EQ(heap_use(rdram).blocks, with.blocks - 1) << "its page, emptied, freed";
    EXPECT_EQ(read_u32(slot_word), b) << "the slot word is left";
    EXPECT_EQ(read_u32(record_of(owner_) + GameTaskRecord::mission_block), b) << "and the owner's word";
    const std::vector<std::uint32_t> links = links_of(record_of(owner_));
    EXPECT_NE(std::find(links.begin(), links.end(), list), links.end()) << "and the chooser's slot";
}

TEST_F(Creation, EndRequestEndsTheOwnerOnlyWhenSet) {
    ASSERT_EQ(make(0, 0, 0), 1u);
    const std::uint32_t b = read_u32(slot_word);
    // The owner's handler gives the block back when its end message comes; without this the page
    // would stay taken after the task is gone.
    on_message = [&](std::uint32_t, std::uint32_t message, std::uint32_t) {
        if (message == task_msg_end) release_slot(slot_word);
        return 1u;
    };
    // Cleared so that the two calls below are judged by their own messages: none while the request
    // byte is 0, one end message once it is 1.
    deliveries.clear();
    set_args({b});
    call_game(ovl0_func_800DE180);
    EXPECT_TRUE(deliveries.empty()) << "no request, no end";
    EXPECT_EQ(record_of(owner_) != 0, true);
    write_u8(b + B::remove_request, 1);
    set_args({b});
    call_game(ovl0_func_800DE180);
    EXPECT_EQ(deliveries, (std::vector<Delivery>{{owner_, task_msg_end, 0}}));
    // The task has ended, so the tear-down must not end it again.
    owner_ = 0;
}

// The creation step every handler uses: a refused block ends the handler's
// own task with one line naming it.
TEST_F(Creation, TheHandlersStepEndsATaskRefusedABlock) {
    const std::uint32_t owner = record_of(owner_);
    exhaust_heap();
    std::string out;
    bool made = true;
    on_message = [&](std::uint32_t record, std::uint32_t message, std::uint32_t) {
        // The step is run in answer to message 3 alone. The end message that follows comes through
        // here too and must not ask for a block again.
        if (message != 3) return 1u;
        ::testing::internal::CaptureStdout();
        made = translated::mission_objects::create_handler_block(rdram, &ctx, "test_handler", mips::addr(slot_word), 64,
                                                                       mips::addr(record), 0, 0);
        out = ::testing::internal::GetCapturedStdout();
        return 1u;
    };
    send(owner_, 3);
    EXPECT_FALSE(made);
    EXPECT_NE(out.find("[aesk] test_handler: object block pool exhausted"), std::string::npos) << out;
    // Counts line breaks, so a second line printed by a routine further down would fail the test.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_EQ(read_u32(slot_word), poison_word);
    // Searched for rather than compared with the whole list, which also holds the delivery of
    // message 3.
    const bool ended = std::find(deliveries.begin(), deliveries.end(), Delivery{owner_, task_msg_end, 0}) != deliveries.end();
    EXPECT_TRUE(ended) << "the handler's own task is ended once its message is done";
    (void)owner;
    owner_ = 0;
}

// A handler's life through the task system: its block made on message 1, a
// relayed hit, the end asked for by the block, its removal reported and its
// block released, leaving the heap as it was.
TEST_F(Creation, AHandlersBlockLivesFromItsFirstMessageToItsEnd) {
    // This test makes its own task with its own spawn record, so the fixture's owner goes first
    // and the heap is measured without it.
    end(owner_);
    owner_ = 0;
    const HeapUse before = heap_use(rdram);
    const std::uint32_t spawn = scratch_start + 0x400;
    const std::uint32_t order = scratch_start + 0x500;
    const std::uint32_t amount = scratch_start + 0x510;
    // Starts at 0, so the task's handle found here after creation must have been written by the
    // handler.
    write_u16(spawn + LevelObjectRecord::live_handle, 0);
    write_u32(spawn + LevelObjectRecord::spawn_hp_max, LevelObjectRecord::named_word_value);
    std::vector<std::string> log;
    on_message = [&](std::uint32_t record, std::uint32_t message, std::uint32_t argument) {
        // The slot lies in the task's own data block, so it is worked out from the record at each
        // message and not kept between them.
        const std::uint32_t data = read_u32(record + GameTaskRecord::data);
        const std::uint32_t slot = data + handler_block_slot;
        switch (message) {
        case task_msg_create:
            if (!translated::mission_objects::create_handler_block(rdram, &ctx, "test_handler", mips::addr(slot), 32,
                                                                   mips::addr(record), 0, mips::addr(group_record)))
                return 1u;
            write_u16(argument + LevelObjectRecord::live_handle, read_u16(record + GameTaskRecord::own));
            log.push_back("made");
            break;
        case task_msg_hit:
            log.push_back("hit " + std::to_string(read_u16(argument + HitRecord::kind)) + " " +
                          std::to_string(read_u16(argument + HitRecord::amount)));
            // Sets the request and calls the routine that acts on it. The end message is handled
            // before the hit order's call returns, since the log is read right after that call and
            // already holds the release.
            write_u8(read_u32(slot) + B::remove_request, 1);
            set_args({read_u32(slot)});
            call(ovl0_func_800DE180);
            break;
        case task_msg_end:
            // A frame of the handler's own for the removal's fifth argument.
            ctx.r[mips::sp] -= 0x20;
            // Removal comes before release because it reaches the group's counters through the
            // block, whose units the release gives back.
            set_args({read_u32(slot), 0, spawn, 0});
            set_stack_arg(0, 0);
            call(ovl0_func_800E3968);
            set_args({slot});
            call(ovl0_func_800DE144);
            // Undoes the lowering above; the routine that called the handler would otherwise go on
            // with a stack pointer 0x20 bytes too low.
            ctx.r[mips::sp] += 0x20;
            log.push_back("released");
            break;
        default:
            break;
        }
        return 1u;
    };
    // One live object and no kills, so a single removal must leave 0 and 1; reporting it twice
    // would give -1 and 2.
    write_u32(live_counter, 1);
    write_u32(kill_counter, 0);
    const std::uint32_t task = create(5, 0, spawn);
    ASSERT_NE(task, none);
    EXPECT_EQ(read_u16(spawn + LevelObjectRecord::live_handle), task);
    // The order names its target by handle. Its kind and its amount are separate words, and the
    // amount word holds the address of a 16-bit value, here 9.
    write_u16(order + HitOrder::target, static_cast<std::uint16_t>(task));
    write_u32(order + HitOrder::kind, HitOrder::relayed_kind);
    write_u32(order + HitOrder::amount, amount);
    write_u16(amount, 9);
    set_args({0, order});
    call_game(ovl0_func_800E1840);
    EXPECT_EQ(v0(), 1u);
    // The order of the log is part of the check: the hit arrives with kind 7 and amount 9, and the
    // block is released after it, once.
    EXPECT_EQ(log, (std::vector<std::string>{"made", "hit 7 9", "released"}));
    EXPECT_NE(std::find(deliveries.begin(), deliveries.end(), Delivery{task, task_msg_end, 0}), deliveries.end())
        << "the task has ended";
    EXPECT_EQ(read_u16(spawn + LevelObjectRecord::live_handle), none) << "the spawn record no longer names it";
    EXPECT_EQ(static_cast<std::int32_t>(read_u32(live_counter)), 0);
    EXPECT_EQ(read_u32(kill_counter), 1u) << "an object ended on request counts as destroyed";
    EXPECT_EQ(open_head(), 0u);
    EXPECT_EQ(full_head(), 0u);
    EXPECT_EQ(heap_use(rdram), before) << "every page returned";
}

}  // namespace
