// Priority-sorted element lists: the order of insertion among priorities,
// the switch bytes through every change, a differential run against a
// std::vector model, the draw chain over real sprite objects, a full list
// and headers outside RDRAM.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "menu_support/menu_support.h"
#include "menu_support/tests/menu_support_fixture.h"
#include "records/menu_support.h"
#include "records/model_mesh.h"

namespace {

using namespace translated::records;
using translated::testing::RdramSnapshot;
using Entry = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;  // value, priority, switch

// Wraps the list routines, which are called by guest address, so that tests read as plain list
// operations. Results are checked through entries(), which reads RDRAM itself and so does not
// depend on the routines under test.
class Lists : public menu_support_test::MenuSupportTest {
protected:
    // Gives the guest address of the list header, which every other wrapper here takes as its
    // first argument.
    std::uint32_t create(std::uint32_t capacity) { return call_v0(func_80058FEC, {capacity}); }
    void insert(std::uint32_t list, std::uint32_t value, std::uint32_t priority) {
        call_v0(func_80058CC0, {list, value, priority});
    }
    void remove(std::uint32_t list, std::uint32_t value) { call_v0(func_80058DE4, {list, value}); }
    void set_on(std::uint32_t list, std::uint32_t value, std::uint32_t on) { call_v0(func_800590CC, {list, value, on}); }
    std::uint32_t on(std::uint32_t list, std::uint32_t value) { return call_v0(func_8005907C, {list, value}); }
    void move(std::uint32_t list, std::uint32_t value, std::uint32_t priority) {
        call_v0(func_80059118, {list, value, priority});
    }
    // Gives the address of the first chained sprite, or 0 when no sprite qualifies.
    std::uint32_t chain(std::uint32_t list) { return call_v0(func_80058EA8, {list}); }

    // Follows the array word in the header and takes count entries in array order, so comparing
    // the result checks order as well as content. Priority and switch are read as bytes and
    // therefore come back as 0 to 255, whatever wider value was passed in.
    std::vector<Entry> entries(std::uint32_t list) const {
        std::vector<Entry> out;
        const std::uint32_t array = read_u32(list + SortedElementList::entries);
        for (std::uint32_t i = 0; i < read_u16(list + SortedElementList::count); ++i) {
            const std::uint32_t e = array + SortedElementEntry::size * i;
            out.emplace_back(read_u32(e), read_u8(e + SortedElementEntry::priority), read_u8(e + SortedElementEntry::on));
        }
        return out;
    }
};

// Used purely as keys: no record is written at these addresses before they are inserted.
constexpr std::uint32_t A = 0x80250000, B = 0x80250040, C = 0x80250080;

TEST_F(Lists, NewestFirstAmongEqualPrioritiesAndADuplicateChangesNothing) {
    run([&] {
        const std::uint32_t list = create(8);
        ASSERT_NE(list, 0u);
        EXPECT_EQ(read_u16(list + SortedElementList::capacity), 8u);
        // A new entry goes before the first one whose priority is not lower. B (3) lands ahead of
        // A (5), then C (5) stops at A and pushes it back, giving B, C, A.
        insert(list, A, 5);
        insert(list, B, 3);
        insert(list, C, 5);
        EXPECT_EQ(entries(list), (std::vector<Entry>{{B, 3, 0}, {C, 5, 0}, {A, 5, 0}}));
        set_on(list, A, 0x1FF);
        EXPECT_EQ(on(list, A), 0xFFu) << "the low byte is the switch";
        // The empty range list excuses no address, so the duplicate insert may not alter even a
        // stack byte. A's old priority 5 must survive the request for 1.
        const RdramSnapshot before(rdram);
        insert(list, A, 1);
        EXPECT_EQ(before.changed_outside(rdram, {}), std::vector<std::uint32_t>{});
        EXPECT_EQ(entries(list), (std::vector<Entry>{{B, 3, 0}, {C, 5, 0}, {A, 5, 0xFF}}));
        // 0x104 keeps only 0x04, which sorts between B (3) and C (5), hence index 1. An
        // untruncated 0x104 would have gone last.
        insert(list, 0x12345678, 0x104);
        EXPECT_EQ(entries(list)[1], (Entry{0x12345678, 4, 0})) << "the low byte is the priority";
    });
}

TEST_F(Lists, AMovedEntryKeepsItsSwitchAndAnAbsentOneGivesZero) {
    run([&] {
        const std::uint32_t list = create(8);
        insert(list, A, 5);
        insert(list, B, 3);
        insert(list, C, 5);
        // A switch value other than 0 or 1 shows that the move carries the byte over rather than
        // setting it afresh.
        set_on(list, B, 7);
        move(list, B, 9);
        EXPECT_EQ(entries(list), (std::vector<Entry>{{C, 5, 0}, {A, 5, 0}, {B, 9, 7}}));
        // C already leads the entries of priority 5, so taking it out and putting it back before
        // the first 5 gives the same order.
        move(list, C, 5);
        EXPECT_EQ(entries(list), (std::vector<Entry>{{C, 5, 0}, {A, 5, 0}, {B, 9, 7}})) << "newest first again";
        EXPECT_EQ(on(list, 0x80259999), 0u);
        // The stack is excused here, since the calls may store their frames there. Every other
        // byte must stay as it was for a value that is not in the list.
        const RdramSnapshot before(rdram);
        move(list, 0x80259999, 1);
        set_on(list, 0x80259999, 1);
        EXPECT_EQ(before.changed_outside(rdram, {stack}), std::vector<std::uint32_t>{});
    });
}

TEST_F(Lists, RemovingAnAbsentValueOrFromAnEmptyListWritesNothing) {
    run([&] {
        const std::uint32_t list = create(4);
        // Covers the count as well: lowering a 16-bit count from 0 would leave 65535.
        RdramSnapshot empty(rdram);
        remove(list, A);
        EXPECT_EQ(empty.changed_outside(rdram, {}), std::vector<std::uint32_t>{});
        insert(list, A, 2);
        insert(list, B, 1);
        // A second snapshot is needed because the two inserts have changed the list since the
        // first.
        const RdramSnapshot two(rdram);
        remove(list, C);
        EXPECT_EQ(two.changed_outside(rdram, {}), std::vector<std::uint32_t>{});
        remove(list, B);
        EXPECT_EQ(entries(list), (std::vector<Entry>{{A, 2, 0}}));
        // Taken just before the list is released, so the difference belongs to that one call. The
        // list address must not be used afterwards.
        const auto use = translated::testing::heap_use(rdram);
        call_v0(func_80059048, {list});
        const auto after = translated::testing::heap_use(rdram);
        EXPECT_EQ(after.blocks + 2, use.blocks) << "the header and its array given back";
    });
}

// A full list refuses the entry: the game would write it over the heap block
// behind the array.
TEST_F(Lists, AFullListRefusesAnEntryWithOneLine) {
    run([&] {
        const std::uint32_t list = create(2);
        insert(list, A, 1);
        insert(list, B, 2);
        const RdramSnapshot before(rdram);
        ::testing::internal::CaptureStdout();
        // Priority 0 would put C in front, so both entries would have to shift and B would land
        // past the second slot. The room must be checked before anything moves.
        insert(list, C, 0);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(before.changed_outside(rdram, {}), std::vector<std::uint32_t>{});
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
        EXPECT_EQ(out.rfind("[aesk] func_80058CC0: ", 0), 0u) << out;
        EXPECT_EQ(entries(list), (std::vector<Entry>{{A, 1, 0}, {B, 2, 0}}));
        // A value already present leaves the full list at two entries as well. The capture has
        // ended by now, so nothing is asserted about output.
        insert(list, A, 0);
        EXPECT_EQ(entries(list).size(), 2u);
    });
}

TEST_F(Lists, RandomOperationsAgreeWithAVectorModel) {
    run([&] {
        // 48 possible values are drawn for 40 slots, so the model needs a rule for a full list
        // too.
        constexpr std::uint32_t capacity = 40;
        const std::uint32_t list = create(capacity);
        std::vector<Entry> model;
        // The fixed seed repeats the same sequence on each run, so a reported step number can be
        // reproduced with the same standard library.
        std::mt19937 random(116);
        // Draws from 0 to n - 1. n must be at least 1, because n - 1 wraps around for 0.
        const auto pick = [&](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random); };
        const auto find = [&](std::uint32_t v) {
            return std::find_if(model.begin(), model.end(), [v](const Entry& e) { return std::get<0>(e) == v; });
        };
        // Stopping at the first priority >= p puts the newest entry ahead of its equals. With
        // priorities 40, 80, 80, another 80 goes in at index 1. If all are lower, at is end() and
        // the entry is appended.
        const auto model_insert = [&](std::uint32_t v, std::uint32_t p, std::uint32_t s) {
            auto at = std::find_if(model.begin(), model.end(), [p](const Entry& e) { return std::get<1>(e) >= p; });
            model.insert(at, {v, p, s});
        };
        std::size_t largest = 0;
        for (int step = 0; step < 400; ++step) {
            const std::uint32_t value = 0x80260000 + 0x10 * pick(48);
            // Gives 0, 40, 80, 120, 160 or 200. All fit in a byte, so the model needs no masking,
            // and those above 127 would sort wrongly under a signed byte comparison.
            const std::uint32_t priority = pick(6) * 40;
            switch (pick(4)) {
                case 0:
                    insert(list, value, priority);
                    // Mirrors both refusals, a duplicate value and a full list. A fresh entry
                    // starts with its switch at 0.
                    if (find(value) == model.end() && model.size() < capacity) model_insert(value, priority, 0);
                    break;
                case 1:
                    remove(list, value);
                    if (auto it = find(value); it != model.end()) model.erase(it);
                    break;
                case 2: {
                    const std::uint32_t s = pick(3);
                    set_on(list, value, s);
                    if (auto it = find(value); it != model.end()) std::get<2>(*it) = s;
                    break;
                }
                default:
                    move(list, value, priority);
                    if (auto it = find(value); it != model.end()) {
                        // The switch is copied out first because erase invalidates the iterator.
                        // Erasing before the new place is sought keeps the old entry from
                        // influencing it.
                        const std::uint32_t s = std::get<2>(*it);
                        model.erase(it);
                        model_insert(value, priority, s);
                    }
                    break;
            }
            // Comparing after each step stops the run at the first operation that diverges, since
            // a failed ASSERT returns from the lambda.
            ASSERT_EQ(entries(list), model) << "after step " << step;
            largest = std::max(largest, model.size());
            // Drawn independently of the value just changed, so the switch query meets absent
            // values too, for which 0 is expected.
            const std::uint32_t probe = 0x80260000 + 0x10 * pick(48);
            const auto it = find(probe);
            ASSERT_EQ(on(list, probe), it == model.end() ? 0u : std::get<2>(*it));
        }
        // Guards against a run that passes while the list stays almost empty.
        EXPECT_GT(largest, 15u) << "the run filled the list well";
    });
}

// ---- the draw chain -----------------------------------------------------------

struct Sprite {
    // The defaults describe a sprite that is chained, so each case names only the fields that
    // differ.
    std::uint16_t columns = 1, rows = 1;
    std::uint32_t flags = 0;
    std::uint8_t alpha = 0xFF;
    std::uint32_t on = 1;
};

struct ChainCase {
    // Becomes the suffix of the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<Sprite> sprites;     // inserted with priorities 10, 20, ... in this order
    std::vector<std::size_t> chain;  // the sprites chained, in chain order
};
// Found by googletest through argument-dependent lookup, so failures show the case name instead of
// raw bytes.
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class Chain : public Lists, public ::testing::WithParamInterface<ChainCase> {
protected:
    static std::uint32_t sprite(std::size_t i) { return 0x80270000 + 0x40 * static_cast<std::uint32_t>(i); }
};

// Put in both links of each sprite beforehand. A 0 found later at an end of the chain was
// therefore written by the routine, and a skipped sprite must still hold this value.
constexpr std::uint32_t untouched = 0xDEADBEEF;

TEST_P(Chain, TakesTheVisibleSwitchedOnSpritesInListOrder) {
    const ChainCase& c = GetParam();
    run([&] {
        const std::uint32_t list = create(16);
        for (std::size_t i = 0; i < c.sprites.size(); ++i) {
            const Sprite& s = c.sprites[i];
            const std::uint32_t at = sprite(i);
            write_u32(at + SpriteObject::next, untouched);
            write_u32(at + SpriteObject::previous, untouched);
            write_u16(at + SpriteObject::columns, s.columns);
            write_u16(at + SpriteObject::rows, s.rows);
            write_u32(at + SpriteObject::flags, s.flags);
            write_u8(at + SpriteObject::colour + 3, s.alpha);
            // Inserted in reverse so that list order is not insertion order.
        }
        // The index is tested before it is lowered, so the unsigned countdown ends after 0. Three
        // sprites go in with priorities 30, 20, 10 and end up listed as 0, 1, 2.
        for (std::size_t i = c.sprites.size(); i-- > 0;) {
            insert(list, sprite(i), 10 * static_cast<std::uint32_t>(i + 1));
            set_on(list, sprite(i), c.sprites[i].on);
        }
        const auto use = translated::testing::heap_use(rdram);
        const std::uint32_t largest = call_v0(func_80002A48, {});
        std::vector<translated::testing::AddressRange> links;
        // Both links lie in the first 8 bytes of a sprite, the only bytes a chained sprite may
        // have changed.
        for (std::size_t k : c.chain) links.push_back({sprite(k), 8});
        const RdramSnapshot before(rdram);
        const std::uint32_t first = chain(list);
        EXPECT_EQ(translated::testing::heap_use(rdram), use);
        EXPECT_EQ(call_v0(func_80002A48, {}), largest) << "the working array given back";
        EXPECT_EQ(first, c.chain.empty() ? 0u : sprite(c.chain.front()));
        for (std::size_t k = 0; k < c.chain.size(); ++k) {
            SCOPED_TRACE(::testing::Message() << "chain place " << k);
            const std::uint32_t at = sprite(c.chain[k]);
            // For the chain {1, 3}, sprite 1 gets previous 0 and next sprite 3, while sprite 3
            // gets previous sprite 1 and next 0.
            EXPECT_EQ(read_u32(at + SpriteObject::previous), k == 0 ? 0u : sprite(c.chain[k - 1]));
            EXPECT_EQ(read_u32(at + SpriteObject::next), k + 1 == c.chain.size() ? 0u : sprite(c.chain[k + 1]));
        }
        // Only the taken sprites' links change outside the heap.
        auto changed = before.changed_outside(rdram, {stack, heap});
        // Drops the addresses inside the permitted link ranges. Whatever remains is an unexpected
        // write, such as to the links of a sprite left out.
        changed.erase(std::remove_if(changed.begin(), changed.end(),
                                     [&](std::uint32_t a) {
                                         return std::any_of(links.begin(), links.end(), [a](const auto& r) {
                                             return a >= r.first && a < r.first + r.size;
                                         });
                                     }),
                      changed.end());
        EXPECT_EQ(changed, std::vector<std::uint32_t>{});
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Chain,
    ::testing::Values(
        ChainCase{"all_off", {{.on = 0}, {.on = 0}, {.on = 0}}, {}},
        ChainCase{"all_on", {{}, {}, {}}, {0, 1, 2}},
        ChainCase{"one_in_the_middle", {{.on = 0}, {}, {.on = 0}}, {1}},
        ChainCase{"layered_shows_only_while_its_alpha_is_set",
                  {{.flags = SpriteObject::layered, .alpha = 0}, {.flags = SpriteObject::layered, .alpha = 1},
                   {.flags = SpriteObject::own_colour, .alpha = 0}},
                  {1, 2}},
        ChainCase{"no_columns_or_rows_never_chained", {{.columns = 0}, {}, {.rows = 0}, {}}, {1, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- bad input ------------------------------------------------------------------

struct BadList {
    const char* name;
    std::uint32_t header;  // 0: a real list whose array word is replaced
    // 0 keeps the array that create() made.
    std::uint32_t array;
    // A regular expression matched against the child's stderr, which is why the brackets are
    // escaped.
    const char* message;
};
void PrintTo(const BadList& c, std::ostream* os) { *os << c.name; }

class BadLists : public Lists, public ::testing::WithParamInterface<BadList> {};

TEST_P(BadLists, StopsWithTheRoutinesName) {
    // This style runs the test binary again for the child instead of carrying on from a plain
    // fork, which matters once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadList& c = GetParam();
    // The whole block runs in the child process, so the list is built there too. Only stderr is
    // matched, hence the redirection of stdout first.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                std::uint32_t list = c.header;
                if (list == 0) {
                    list = create(4);
                    // Inserting an address outside RDRAM is accepted, since the value is just
                    // stored. Switching it on makes the chain look at the sprite itself.
                    insert(list, 0x90000000, 1);
                    set_on(list, 0x90000000, 1);
                    // Only the array word changes. The count stays 1, so the chain still has an
                    // entry to fetch through the bad address.
                    if (c.array != 0) write_u32(list + SortedElementList::entries, c.array);
                }
                chain(list);
            });
        },
        ::testing::ExitedWithCode(1), c.message);
}

// Each case stops one level deeper: at the header, at the entry array, at the sprite. 0x807FFFFC
// leaves 4 bytes before 0x80800000, enough for an entry's value word but not for its priority and
// switch.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLists,
    ::testing::Values(BadList{"header", 0x7FFFFFF0, 0, "\\[aesk\\] func_80058EA8: record outside RDRAM at 0x7FFFFFF0"},
                      BadList{"array", 0, 0x807FFFFC, "\\[aesk\\] func_80058EA8: record outside RDRAM at 0x807FFFFC"},
                      BadList{"element", 0, 0, "\\[aesk\\] func_80058EA8: record outside RDRAM at 0x90000000"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
