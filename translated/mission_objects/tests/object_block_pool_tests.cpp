// The object-block pool: how many units a size takes, first fit by page
// then by unit, pages moving between the open and the full list and going
// back to the heap once empty, and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_objects/tests/mission_objects_fixture.h"

namespace {

using namespace mission_objects_testing;

using Units = BlockTest;

// The size asked for is the payload plus the 428-byte block itself, rounded up to whole units of
// 428. A payload of 0 fits one unit, 1 makes 429 bytes and needs two, and 1284 makes 1712 and
// fills all four.
struct UnitsCase {
    std::uint32_t payload, units;
};

class PayloadUnits : public BlockTest, public ::testing::WithParamInterface<UnitsCase> {};

TEST_P(PayloadUnits, TakeTheRoundedUpUnitsOfOnePage) {
    const UnitsCase k = GetParam();
    const HeapUse before = heap_use(rdram);
    const std::uint32_t block = allocate(k.payload + B::size);
    ASSERT_NE(block, 0u);
    // A block of four units leaves no room, so its page is on the full list; smaller ones leave it
    // on the open list.
    const std::uint32_t page = open_head() != 0 ? open_head() : full_head();
    EXPECT_EQ(block, page + P::unit(0)) << "the first block of a mission takes unit 0 of one page";
    EXPECT_EQ(read_u32(block + B::pool_page), page);
    EXPECT_EQ(read_u8(block + B::pool_units), k.units);
    EXPECT_EQ(read_u8(block + B::pool_first_unit), 0u);
    EXPECT_EQ(read_u8(page + P::free_units), 4 - k.units);
    EXPECT_EQ(heap_use(rdram).blocks, before.blocks + 1) << "one page from the heap";
    release(block);
    // Releasing the page's only block returns the page to the heap at once, so no empty page stays
    // on either list.
    EXPECT_EQ(heap_use(rdram), before);
    EXPECT_EQ(open_head(), 0u);
    EXPECT_EQ(full_head(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Payloads, PayloadUnits,
                         ::testing::Values(UnitsCase{0, 1}, UnitsCase{1, 2}, UnitsCase{428, 2}, UnitsCase{429, 3},
                                           UnitsCase{856, 3}, UnitsCase{857, 4}, UnitsCase{1284, 4}));

// The parameter is the unit released from the full page, so each position is tried.
class ReleaseOfAFullPage : public BlockTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReleaseOfAFullPage, BringsItToTheFrontOfTheOpenList) {
    const HeapUse before = heap_use(rdram);
    std::vector<std::uint32_t> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(allocate(B::size));
    const std::uint32_t page = read_u32(blocks[0] + B::pool_page);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(read_u32(blocks[i] + B::pool_page), page) << "four one-unit blocks share a page";
        EXPECT_EQ(blocks[i], page + P::unit(static_cast<std::uint32_t>(i))) << "units in order";
    }
    EXPECT_EQ(pages(ObjectBlockPool::open_pages), std::vector<std::uint32_t>{});
    EXPECT_EQ(pages(ObjectBlockPool::full_pages), std::vector<std::uint32_t>{page});
    // Another page, open, for the full one to come back in front of.
    const std::uint32_t other = allocate(B::size * 3);
    ASSERT_NE(read_u32(other + B::pool_page), page);
    const int i = GetParam();
    release(blocks[i]);
    EXPECT_EQ(pages(ObjectBlockPool::open_pages), (std::vector<std::uint32_t>{page, read_u32(other + B::pool_page)}));
    EXPECT_EQ(pages(ObjectBlockPool::full_pages), std::vector<std::uint32_t>{});
    EXPECT_EQ(read_u8(page + P::free_units), 1u);
    std::vector<std::uint32_t> flags(4, 0);
    // A flag of 1 means the unit is free.
    flags[i] = 1;
    EXPECT_EQ(unit_flags(page), flags);
    // The freed unit is the one the next one-unit block takes.
    EXPECT_EQ(allocate(B::size), blocks[i]);
    for (int k = 0; k < 4; ++k) release(blocks[k]);
    release(other);
    EXPECT_EQ(heap_use(rdram), before) << "every page back to the heap";
}

INSTANTIATE_TEST_SUITE_P(EachUnit, ReleaseOfAFullPage, ::testing::Values(0, 1, 2, 3));

// The page has two free units in total, but at 0 and 3. A request of 429 bytes needs two side by
// side, so the free count alone does not decide the fit, and a new page is taken.
TEST_F(Units, TwoUnitsNeedConsecutiveFreeUnits) {
    std::vector<std::uint32_t> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(allocate(B::size));
    const std::uint32_t page = read_u32(blocks[0] + B::pool_page);
    release(blocks[0]);
    release(blocks[3]);
    EXPECT_EQ(unit_flags(page), (std::vector<std::uint32_t>{1, 0, 0, 1}));
    const std::uint32_t pair = allocate(B::size + 1);
    const std::uint32_t second = read_u32(pair + B::pool_page);
    EXPECT_NE(second, page) << "units 0 and 3 are not consecutive";
    EXPECT_EQ(pair, second + P::unit(0));
    EXPECT_EQ(pages(ObjectBlockPool::open_pages), (std::vector<std::uint32_t>{page, second})) << "the new page joins the end";
    EXPECT_EQ(unit_flags(page), (std::vector<std::uint32_t>{1, 0, 0, 1})) << "the first page is left as it was";
    release(pair);
    release(blocks[1]);
    release(blocks[2]);
}

// The page passes from the heap to the full list without being open in between, and its release
// has to unlink it from there, not from the open list.
TEST_F(Units, AFourUnitBlockSendsItsPageStraightToTheFullList) {
    const std::uint32_t block = allocate(B::size + B::largest_payload);
    const std::uint32_t page = read_u32(block + B::pool_page);
    EXPECT_EQ(read_u8(block + B::pool_units), 4u);
    EXPECT_EQ(pages(ObjectBlockPool::open_pages), std::vector<std::uint32_t>{});
    EXPECT_EQ(pages(ObjectBlockPool::full_pages), std::vector<std::uint32_t>{page});
    EXPECT_EQ(unit_flags(page), (std::vector<std::uint32_t>{0, 0, 0, 0}));
    const HeapUse with = heap_use(rdram);
    release(block);
    EXPECT_EQ(full_head(), 0u);
    EXPECT_EQ(heap_use(rdram).blocks, with.blocks - 1) << "the page freed from the full list";
}

// left lists the indexes of the pages that remain, in list order. Head, middle and last are
// separate cases because each unlinks through different neighbours.
struct LastRelease {
    const char* what;
    int page;  // 0 head, 1 mid-list, 2 last
    std::vector<int> left;
};

class LastReleaseOfAPage : public BlockTest, public ::testing::WithParamInterface<LastRelease> {};

TEST_P(LastReleaseOfAPage, FreesThePageAndUnlinksIt) {
    const LastRelease& k = GetParam();
    // Three-unit blocks fit one to a page: three open pages in order.
    std::vector<std::uint32_t> blocks, list;
    for (int i = 0; i < 3; ++i) {
        // Each page keeps one free unit, too few for the next request of three, so every round
        // adds a page at the end.
        blocks.push_back(allocate(B::size * 3));
        list.push_back(read_u32(blocks.back() + B::pool_page));
    }
    ASSERT_EQ(pages(ObjectBlockPool::open_pages), list);
    const HeapUse with = heap_use(rdram);
    release(blocks[k.page]);
    std::vector<std::uint32_t> expected;
    for (int i : k.left) expected.push_back(list[i]);
    EXPECT_EQ(pages(ObjectBlockPool::open_pages), expected) << k.what;
    EXPECT_EQ(heap_use(rdram).blocks, with.blocks - 1) << k.what;
    for (int i : k.left) release(blocks[i]);
    EXPECT_EQ(open_head(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Places, LastReleaseOfAPage,
                         ::testing::Values(LastRelease{"head", 0, {1, 2}}, LastRelease{"mid-list", 1, {0, 2}},
                                           LastRelease{"last", 2, {0, 1}}));

TEST_F(Units, AnExhaustedHeapGivesNoBlockAndChangesNoPage) {
    const std::uint32_t three = allocate(B::size * 3);
    const std::uint32_t page = read_u32(three + B::pool_page);
    // Done after the first page exists, so the failing request meets an open page with one free
    // unit, which is one too few.
    exhaust_heap();
    const std::vector<std::uint8_t> page_before = read_bytes(page, P::size);
    EXPECT_EQ(allocate(B::size * 2), 0u) << "two units fit no open page and no page is to be had";
    EXPECT_EQ(read_bytes(page, P::size), page_before);
    EXPECT_EQ(pages(ObjectBlockPool::open_pages), std::vector<std::uint32_t>{page});
    EXPECT_EQ(full_head(), 0u);
    // The heap is restored before the release, which hands the page back to it.
    give_back_heap();
    release(three);
}

TEST_F(Units, AnExhaustedHeapBeforeTheFirstPageGivesNoBlock) {
    exhaust_heap();
    EXPECT_EQ(allocate(B::size), 0u);
    EXPECT_EQ(open_head(), 0u);
    EXPECT_EQ(full_head(), 0u);
}

// Past four units a block would run over its page's end: no caller asks for
// one, and one that does stops naming the routine and the size.
struct TooLarge {
    const char* what;
    GeneratedFunction* routine;
    // The meaning depends on the routine: the pool routine takes the full size in a0, while the
    // block maker takes the slot address in a0 and the payload in a1.
    std::uint32_t a0, a1;
    const char* message;
};

// Lets the test framework print a failing case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const TooLarge& k) { return out << k.what; }

class OversizedRequests : public BlockTest, public ::testing::WithParamInterface<TooLarge> {};

TEST_P(OversizedRequests, StopNamingTheRoutineAndTheSize) {
    // This style runs the test binary again for the child process instead of continuing from a
    // plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TooLarge& k = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(scratch_start, 0);
            set_args({k.a0, k.a1, record_of(create(1)), 0});
            set_stack_arg(0, 0);
            call(k.routine);
        },
        ::testing::ExitedWithCode(1), k.message);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, OversizedRequests,
    ::testing::Values(TooLarge{"five units", ovl0_func_800DDBD0, 4 * 428 + 1, 0,
                               "\\[aesk\\] ovl0_func_800DDBD0: .* size 0x000006B1"},
                      TooLarge{"no units", ovl0_func_800DDBD0, 0, 0, "\\[aesk\\] ovl0_func_800DDBD0: .* size 0x00000000"},
                      TooLarge{"a wrapping size", ovl0_func_800DDBD0, 0xFFFFFFFFu, 0,
                               "\\[aesk\\] ovl0_func_800DDBD0: .* size 0xFFFFFFFF"},
                      TooLarge{"a payload past four units", ovl0_func_800DE048, MissionTest::scratch_start, 1285,
                               "\\[aesk\\] ovl0_func_800DE048: .* size 0x00000505"}),
                         [](const ::testing::TestParamInfo<TooLarge>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // spaces in the case names are replaced.
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (c == ' ' || c == ',') c = '_';
                             return name;
                         });

}  // namespace
