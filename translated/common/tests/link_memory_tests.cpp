// A walk that remembers its links meets exactly the links RDRAM gives, the
// same as a walk that reads every link, however the list changed since the
// last walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "common/link_memory.h"

namespace {

using mips::gpr;
using translated::support::LinkMemory;

constexpr std::uint32_t records = 0x80300000u, record_size = 0x40, count = 64, head = 0x802FFFF0u;

class LinkMemoryTest : public vantor::testing::RdramTest {
protected:
    // The records from the head word's link to a next word of 0, read word
    // by word.
    std::vector<std::uint32_t> read_list() const {
        std::vector<std::uint32_t> links;
        for (std::uint32_t l = read_u32(head); l != 0 && links.size() <= count; l = read_u32(l)) links.push_back(l);
        return links;
    }

    // The same walk through memory, as the layout's lists step; with passing,
    // passing first over the links before the one at stop.
    std::vector<std::uint32_t> remembered_list(bool passing = false, std::uint32_t stop = 0) {
        std::vector<std::uint32_t> links;
        const gpr first = mips::lw(rdram, mips::addr(head));
        if (first == 0) return links;
        auto walk = memory.walk(rdram, first);
        gpr l = first;
        if (passing) {
            const std::size_t passed = walk.pass_over(rdram, [&](gpr at, std::uint64_t) { return mips::lo32(at) != stop; });
            for (std::size_t i = 0; i < passed; ++i) links.push_back(mips::lo32(walk.link(i)));
            if (passed != 0) l = walk.link(passed);
        }
        for (;;) {
            links.push_back(mips::lo32(l));
            const gpr next = walk.known(rdram, l) ? walk.next() : mips::lw(rdram, l);
            if (next == 0 || links.size() > count) return links;
            l = next;
        }
    }

    void link(const std::vector<std::uint32_t>& order) {
        write_u32(head, order.empty() ? 0 : order.front());
        for (std::size_t i = 0; i < order.size(); ++i) write_u32(order[i], i + 1 < order.size() ? order[i + 1] : 0);
    }

    // Random appends, removals, swaps and cuts, each list walked after its
    // change; with passing, passed over up to a random link (or none).
    void change_and_walk(bool passing) {
        std::vector<std::uint32_t> order;
        for (std::uint32_t i = 0; i < 40; ++i) order.push_back(records + record_size * i);
        link(order);
        std::mt19937 rng(11);
        for (int round = 0; round < 400; ++round) {
            const std::uint32_t stop = rng() % 4 == 0 ? 0 : records + record_size * (rng() % count);
            ASSERT_EQ(remembered_list(passing, stop), read_list()) << "round " << round;
            change(rng);
        }
    }

    void change(std::mt19937& rng) {
        std::vector<std::uint32_t> now = read_list();
        switch (rng() % 5) {
            case 0:  // a record appended
                for (std::uint32_t i = 0; i < count; ++i) {
                    const std::uint32_t r = records + record_size * i;
                    if (std::find(now.begin(), now.end(), r) == now.end()) {
                        now.push_back(r);
                        break;
                    }
                }
                link(now);
                break;
            case 1:  // one taken out
                if (!now.empty()) now.erase(now.begin() + static_cast<std::ptrdiff_t>(rng() % now.size()));
                link(now);
                break;
            case 2:  // two swapped
                if (now.size() > 1) std::swap(now[rng() % now.size()], now[rng() % now.size()]);
                link(now);
                break;
            case 3:  // cut short by one next word
                if (!now.empty()) write_u32(now[rng() % now.size()], 0);
                break;
            default:  // walked again unchanged
                break;
        }
        if (read_list().empty()) link({records});
    }

    LinkMemory<1> memory;
};

TEST_F(LinkMemoryTest, AWalkMeetsTheLinksRdramGivesAfterEveryChange) { change_and_walk(false); }

TEST_F(LinkMemoryTest, AWalkPassingOverLinksMeetsTheLinksRdramGivesAfterEveryChange) { change_and_walk(true); }

TEST_F(LinkMemoryTest, ListsOfTheSameFirstLinkInAnotherRdramAreWalkedAfresh) {
    link({records, records + record_size, records + 2 * record_size});
    ASSERT_EQ(remembered_list(), read_list());
    std::vector<std::uint8_t> other(rdram, rdram + 0x400000);
    std::uint8_t* const own = rdram;
    rdram = other.data();
    link({records, records + 3 * record_size});
    EXPECT_EQ(remembered_list(), read_list());
    rdram = own;
    EXPECT_EQ(remembered_list(), (std::vector<std::uint32_t>{records, records + record_size, records + 2 * record_size}));
}

}  // namespace
