// The tile cache against a model of its lists kept beside it over long
// random sequences, and the cases at its edges: the outside path, reuse,
// recycling, the block ids, the texture requests and ageing; and a touched
// tile given its texture by the real streaming job.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_thread_runner.h"
#include "records/game_job.h"
#include "system/system_jobs.h"
#include "terrain/tests/terrain_streaming_fixture.h"
#include "terrain/tests/terrain_visibility_fixture.h"

namespace terrain_visibility_test {
namespace {

constexpr std::uint16_t none = 0xFFFF;

// The cache's lists as records of plain numbers: what each routine must
// leave, step by step.
struct Model {
    struct Rec {
        // The links are indices into r. prev and next hold the age or least-recently-used list,
        // fprev and fnext the family of a root and its placeholders, and link the grid node. Flags
        // of 0 mark a record that get has not handed out yet.
        std::uint16_t prev = none, next = none, fprev = none, fnext = none, parent = none, flags = 0, link = none;
        std::int16_t x = 0, y = 0;
        std::array<std::uint16_t, 5> ids{};
    };
    struct Node {
        std::uint16_t prev = none, next = none, kind = 0, cell = 0;
        std::uint32_t payload = 0;  // record index + 1, 0 = none
    };
    std::vector<Rec> r;
    // A head is a node index with bit 15 set when the node belongs to a terrain record, or none
    // for an empty cell.
    std::vector<std::uint16_t> heads;
    std::vector<Node> nodes;
    std::uint16_t free = none;
    // The back of the vector is the top of the stack, where ids are both taken and returned.
    std::vector<std::uint16_t> stack;
    std::int32_t W = 0, H = 0;
    float t1 = 0.5f, t2 = 0.5f;

    // Records 0 to 2 head the age lists, 3 and 4 are the head and tail of the least-recently-used
    // list, and members start at 5. At the start the chain runs 3, 5, 6 up to n - 1, then 4. At
    // least six records are needed, because r[5] is written without a check.
    Model(std::uint32_t n, std::uint32_t node_count, std::int32_t w, std::int32_t h) : r(n), heads(w * h, none), nodes(node_count), W(w), H(h) {
        for (std::uint32_t i = 5; i < n; ++i) {
            r[i].prev = static_cast<std::uint16_t>(i - 1);
            r[i].next = static_cast<std::uint16_t>(i + 1);
        }
        r[5].prev = 3;
        r[n - 1].next = 4;
        r[3].next = 5;
        r[4].prev = static_cast<std::uint16_t>(n - 1);
        for (std::uint32_t i = 0; i < node_count; ++i) {
            nodes[i].prev = i == 0 ? none : static_cast<std::uint16_t>(i - 1);
            nodes[i].next = i + 1 == node_count ? none : static_cast<std::uint16_t>(i + 1);
        }
        free = node_count == 0 ? none : 0;
        for (std::uint32_t k = 0; k < 2 * n; ++k) stack.push_back(static_cast<std::uint16_t>(1 + 5 * k));
    }

    // A member has a head record before it in whichever list it is in, so prev needs no test. next
    // does: an age list ends in none, while the least-recently-used list ends in record 4.
    void unlink(std::uint16_t i) {
        if (r[i].next != none) r[r[i].next].prev = r[i].prev;
        r[r[i].prev].next = r[i].next;
    }
    void to_front(std::uint16_t i) {
        r[i].next = r[0].next;
        if (r[0].next != none) r[r[0].next].prev = i;
        r[i].prev = 0;
        r[0].next = i;
    }
    bool terrain_head(std::uint32_t cell, std::uint16_t* k) const {
        const std::uint16_t h = heads[cell];
        // none has bit 15 set as well, so it has to be ruled out first. Otherwise an empty cell
        // would pass for node 0x7FFF.
        if (h == none || (h & 0x8000) == 0) return false;
        *k = h & 0x7FFF;
        return true;
    }

    // Returns the record index, 0 for none.
    std::uint16_t get(std::int32_t x, std::int32_t y, bool reuse) {
        if (x < 0 || x >= W || y < 0 || y >= H) return outside(x, y);
        const std::uint32_t c = y * W + x;
        std::uint16_t k = 0;
        if (reuse && terrain_head(c, &k)) return static_cast<std::uint16_t>(nodes[k].payload - 1);
        std::uint16_t v = r[3].next;
        while (r[v].fnext != none && r[v].parent == none) v = r[v].next;
        // An empty free list refuses the request even if the record found has a node of its own to
        // give back. Index 0 can stand for failure because record 0 is a list head.
        if (v == 4 || free == none) return 0;
        Rec& q = r[v];
        if (q.link != none) {
            // A placeholder's link is a copy of its parent's, so its node is not freed. It leaves
            // the family list, and its ids are dropped without going back on the stack.
            if (q.flags & 0x20) {
                if (q.fprev != none) r[q.fprev].fnext = q.fnext;
                if (q.fnext != none) r[q.fnext].fprev = q.fprev;
                q.ids = {};
            } else {
                const std::uint16_t kk = q.link;
                Node& node = nodes[kk];
                if (node.prev == none) {
                    // The record's old x and y find the chain here, which is why the node is
                    // released before the new coordinates are written below.
                    heads[q.y * W + q.x] = node.next;
                } else {
                    nodes[node.prev].next = node.next;
                }
                if (node.next != none) nodes[node.next].prev = node.prev;
                if (free != none) nodes[free].prev = kk;
                node.next = free;
                free = kk;
                const bool push = (q.flags & 0x40) == 0;
                bool pushing = push;
                // Ids are returned up to the first 0, while all five fields are cleared. For 101,
                // 106, 0, 111, 0 the stack gets 101 and 106. With flag 0x40 set nothing is pushed.
                for (auto& id : q.ids) {
                    if (id == 0) pushing = false;
                    if (pushing) stack.push_back(id);
                    id = 0;
                }
            }
            q.link = none;
        }
        q.x = static_cast<std::int16_t>(x);
        q.y = static_cast<std::int16_t>(y);
        // The plain assignment drops flags left from the record's last use. The record stays where
        // it is in its list until it is touched, so a second get before that can return the same
        // one.
        q.flags = 3;
        return v;
    }

    std::uint16_t outside(std::int32_t x, std::int32_t y) {
        const std::int32_t xc = std::clamp(x, 0, W - 1), yc = std::clamp(y, 0, H - 1);
        const std::uint32_t cell = yc * W + xc;
        // The first two rounds can each make and touch a record for the edge cell. A touch may
        // leave it unattached, so the third round gives up if there is still no terrain head.
        for (int attempt = 0;; ++attempt) {
            std::uint16_t k = 0;
            if (terrain_head(cell, &k)) {
                const std::uint16_t p = static_cast<std::uint16_t>(nodes[k].payload - 1);
                for (std::uint16_t ch = r[p].fnext; ch != none; ch = r[ch].fnext) {
                    if (r[ch].x == x && r[ch].y == y) return ch;
                }
                // Touching the parent first moves it out of the least-recently-used list into list
                // 0. The get that follows could otherwise recycle the parent itself.
                touch(p, 1.0f);
                // Reuse is off because the edge cell has a record already, and that one is the
                // parent.
                const std::uint16_t c = get(xc, yc, false);
                if (c == 0) return 0;
                r[c].x = static_cast<std::int16_t>(x);
                r[c].y = static_cast<std::int16_t>(y);
                r[c].flags |= 0x20;
                // The new child goes in front of its siblings. The first child's fprev is the
                // parent itself, which lets get unlink a first and a later child with the same
                // code.
                r[c].fnext = r[p].fnext;
                if (r[c].fnext != none) r[r[c].fnext].fprev = c;
                r[c].parent = p;
                r[c].fprev = p;
                r[p].fnext = c;
                return c;
            }
            if (attempt == 2) return 0;
            const std::uint16_t q = get(xc, yc, true);
            if (q == 0) return 0;
            touch(q, 1.0f);
        }
    }

    std::vector<std::uint8_t> cell_flags;  // per cell: the flags an attach adds

    void touch(std::uint16_t i, float f) {
        // A low priority is ignored in two cases: when the record is at the very head of the
        // least-recently-used list, or when the priority is below t2 as well.
        if (f < t1) {
            if (r[i].prev == 3) return;
            if (f < t2) return;
        }
        Rec& q = r[i];
        const bool placeholder = (q.flags & 0x20) != 0;
        if (q.link == none) {
            // The test comes before any list is changed, so a touch that finds no node leaves the
            // model as it was. A placeholder needs no node and goes on.
            if (!placeholder && free == none) return;
            unlink(i);
            to_front(i);
            std::uint32_t cell = 0;
            if (!placeholder) {
                const std::uint16_t k = free;
                Node& node = nodes[k];
                if (node.next != none) nodes[node.next].prev = node.prev;
                if (node.prev == none) {
                    free = node.next;
                } else {
                    nodes[node.prev].next = node.next;
                }
                // get leaves old family links in place, so a recycled placeholder loses its former
                // parent here.
                q.parent = q.fnext = q.fprev = none;
                cell = q.y * W + q.x;
                node.next = heads[cell];
                // The old head may carry the terrain mark in bit 15, which has to be masked off
                // before it can index a node.
                if (node.next != none) nodes[node.next & 0x7FFF].prev = k;
                node.prev = none;
                node.kind = 0;
                node.cell = static_cast<std::uint16_t>(cell);
                heads[cell] = k | 0x8000;
                node.payload = i + 1u;
                q.link = k;
            } else {
                // A placeholder's own coordinates lie outside the map, so the node and the cell
                // for its flags come from the parent. The parent is touched after the child and
                // ends up in front of it in list 0.
                const Rec& p = r[q.parent];
                q.link = p.link;
                cell = p.y * W + p.x;
                touch(q.parent, 1.0f);
            }
            // The cell's flags are added when a record is attached. Later touches take the other
            // branch and leave the flags alone.
            r[i].flags |= cell_flags[cell];
        } else {
            unlink(i);
            to_front(i);
            if (placeholder) touch(q.parent, 1.0f);
        }
    }

    // List 2 joins the newer end of the least-recently-used list, then lists 1 and 0 move up by
    // one. A record that is not touched again therefore reaches that list on the third call.
    void age() {
        const std::uint16_t first = r[2].next;
        if (first != none) {
            // If the least-recently-used list is empty, r[4].prev is 3, so the head takes the new
            // chain with no special case.
            r[first].prev = r[4].prev;
            r[r[4].prev].next = first;
            std::uint16_t last = first;
            while (r[last].next != none) last = r[last].next;
            r[last].next = 4;
            r[4].prev = last;
        }
        // The order is from the old lists to the young ones: list 2 must take over list 1 before
        // list 1 is overwritten by list 0.
        for (std::uint16_t k = 2; k >= 1; --k) {
            r[k].next = r[k - 1].next;
            if (r[k].next != none) r[r[k].next].prev = k;
        }
        r[0].next = none;
    }
};

class TileCache : public VisibilityTest {
protected:
    void plant(std::uint32_t W, std::uint32_t H, std::uint32_t n, std::uint32_t nodes) {
        plant_map(W, H);
        plant_pool(n, nodes);
    }

    // Compares every list, family link, chain head, node and the block
    // stack with the model.
    void expect_model(const Model& m, const std::string& step) {
        // The assertions in this function return from it alone, so a caller in a loop has to ask
        // HasFatalFailure before it goes on.
        SCOPED_TRACE(step);
        for (std::uint32_t i = 0; i < m.r.size(); ++i) {
            const std::uint32_t a = record(i);
            const Model::Rec& q = m.r[i];
            ASSERT_EQ(read_u16(a + TerrainTileRecord::previous), q.prev) << "record " << i;
            ASSERT_EQ(read_u16(a + TerrainTileRecord::next), q.next) << "record " << i;
            // The first five records are heads and the tail, for which just the list links mean
            // anything.
            if (i < 5) continue;
            ASSERT_EQ(read_u16(a + TerrainTileRecord::family_previous), q.fprev) << "record " << i;
            ASSERT_EQ(read_u16(a + TerrainTileRecord::family_next), q.fnext) << "record " << i;
            ASSERT_EQ(read_u16(a + TerrainTileRecord::parent), q.parent) << "record " << i;
            ASSERT_EQ(read_u16(a + TerrainTileRecord::link_node), q.link) << "record " << i;
            if (q.flags == 0) continue;  // never handed out
            ASSERT_EQ(read_u16(a + TerrainTileRecord::flags), q.flags) << "record " << i;
            ASSERT_EQ(static_cast<std::int16_t>(read_u16(a + TerrainTileRecord::cell_x)), q.x) << "record " << i;
            ASSERT_EQ(static_cast<std::int16_t>(read_u16(a + TerrainTileRecord::cell_y)), q.y) << "record " << i;
            for (std::uint32_t k = 0; k < 5; ++k) {
                ASSERT_EQ(read_u16(a + TerrainTileRecord::block_ids + 2 * k), q.ids[k]) << "record " << i << " id " << k;
            }
        }
        for (std::uint32_t c = 0; c < m.heads.size(); ++c) ASSERT_EQ(read_u16(Plan::heads + 2 * c), m.heads[c]) << "cell " << c;
        for (std::uint32_t k = 0; k < m.nodes.size(); ++k) {
            const std::uint32_t node = Plan::nodes + GridLinkNode::size * k;
            ASSERT_EQ(read_u16(node + GridLinkNode::previous), m.nodes[k].prev) << "node " << k;
            ASSERT_EQ(read_u16(node + GridLinkNode::next), m.nodes[k].next) << "node " << k;
            // A freed node keeps its old payload in the model, so payload alone does not show use.
            // The node must also be the head of its cell. An empty cell masks to 0x7FFF and
            // matches no node in these small tables.
            const bool used = m.nodes[k].payload != 0 && (m.heads[m.nodes[k].cell] & 0x7FFF) == k;
            if (used) {
                ASSERT_EQ(read_u16(node + GridLinkNode::kind), 0) << "node " << k;
                ASSERT_EQ(read_u16(node + GridLinkNode::cell), m.nodes[k].cell) << "node " << k;
                ASSERT_EQ(read_u32(node + GridLinkNode::payload), record(m.nodes[k].payload - 1)) << "node " << k;
            }
        }
        ASSERT_EQ(read_u16(GridLinkTable::free_head), m.free);
        ASSERT_EQ(read_u16(TerrainTilePool::free_count), m.stack.size());
        for (std::uint32_t k = 0; k < m.stack.size(); ++k) ASSERT_EQ(read_u16(Plan::stack + 2 * k), m.stack[k]) << "stack " << k;
    }

    void random_sequence(std::uint32_t seed, std::uint32_t n, std::uint32_t nodes, int steps, bool with_marks) {
        constexpr std::int32_t W = 12, H = 10;
        plant(W, H, n, nodes);
        Model m(n, nodes, W, H);
        m.cell_flags.assign(W * H, 0);
        // The seed is fixed and the numbers are reduced with a plain remainder, so a failing step
        // comes up again at the same place in the next run.
        std::mt19937 rng(seed);
        if (with_marks) {
            // Marks of the cells and of their descriptors become the flags.
            set_descriptor(1, 0, 30, 0xFFFF, TerrainTileDescriptor::reaches_surface);
            set_descriptor(2, 10, 60, 0xFFFF, TerrainTileDescriptor::crosses_surface);
            for (std::int32_t c = 0; c < W * H; ++c) {
                std::uint16_t e = read_u16(Plan::tile_types + 2 * c);
                if (rng() % 4 == 0) e |= 0x8000;
                if (rng() % 4 == 0) e |= 0x4000;
                write_u16(Plan::tile_types + 2 * c, e);
            }
        }
        for (std::int32_t c = 0; c < W * H; ++c) {
            const std::uint16_t e = read_u16(Plan::tile_types + 2 * c);
            const std::uint8_t df = read_u8(Plan::descriptors + TerrainTileDescriptor::size * (e & 0x1FFF) + TerrainTileDescriptor::flags);
            // Two bits come from the cell's entry and two from the descriptor that its low 13 bits
            // name. An entry of 0xC002 whose descriptor has both marks gives 0x04, 0x08, 0x40 and
            // 0x80, together 0xCC.
            m.cell_flags[c] = static_cast<std::uint8_t>(((e & 0x8000) ? 0x04 : 0) | ((e & 0x4000) ? 0x08 : 0) | ((df & 0x08) ? 0x40 : 0) |
                                                        ((df & 0x10) ? 0x80 : 0));
        }
        std::uint32_t stack_used = 0;
        for (int step = 0; step < steps; ++step) {
            // Out of 100 draws about 45 get a cell inside the map, 20 one outside, 15 touch a
            // record, 10 age the lists and 10 take block ids.
            const std::uint32_t what = rng() % 100;
            std::string name;
            if (what < 45) {
                const std::int32_t x = static_cast<std::int32_t>(rng() % W), y = static_cast<std::int32_t>(rng() % H);
                const bool reuse = rng() % 5 != 0;
                name = "get " + std::to_string(x) + "," + std::to_string(y) + (reuse ? "" : " fresh");
                const std::uint16_t want = m.get(x, y, reuse);
                const std::uint32_t got = get(x, y, reuse ? 1 : 0);
                // Failure is compared as a plain 0, since record(0) would be the address of a list
                // head.
                ASSERT_EQ(got, want == 0 ? 0 : record(want)) << name << " at step " << step;
                // As the drawing does, a record taken for its cell is touched
                // at once; a fresh one for a cell that has one is not (only
                // placeholders are made that way).
                if (want != 0 && reuse) {
                    m.touch(want, 1.0f);
                    touch(got);
                }
            } else if (what < 65) {
                // Beyond each edge by up to two cells.
                std::int32_t x = static_cast<std::int32_t>(rng() % (W + 4)) - 2, y = static_cast<std::int32_t>(rng() % (H + 4)) - 2;
                // The draw gives x from -2 to 13 and y from -2 to 11. A pair that falls inside the
                // map is moved to the column just left or right of it.
                if (x >= 0 && x < W && y >= 0 && y < H) x = rng() % 2 ? -1 : W;
                name = "outside " + std::to_string(x) + "," + std::to_string(y);
                const std::uint16_t want = m.get(x, y, true);
                const std::uint32_t got = get(x, y, 1);
                ASSERT_EQ(got, want == 0 ? 0 : record(want)) << name << " at step " << step;
                if (want != 0) {
                    m.touch(want, 1.0f);
                    touch(got);
                }
            } else if (what < 80) {
                const std::uint16_t i = static_cast<std::uint16_t>(5 + rng() % (n - 5));
                // An unattached record that is no placeholder may be a fresh extra one for a cell
                // that already has its own. Touching it would file a second terrain node there, so
                // the step is skipped.
                if (m.r[i].link == none && (m.r[i].flags & 0x20) == 0) continue;
                name = "touch " + std::to_string(i);
                m.touch(i, 1.0f);
                touch(record(i));
            } else if (what < 90) {
                name = "age";
                m.age();
                age();
            } else {
                // The tile builder takes block ids for an attached record.
                const std::uint16_t i = static_cast<std::uint16_t>(5 + rng() % (n - 5));
                if (m.r[i].link == none || m.r[i].ids[0] != 0 || m.stack.empty()) continue;
                name = "build " + std::to_string(i);
                const std::uint32_t take = 1 + rng() % 5;
                // The ids come off the top of the model's stack and are written into the record,
                // and the count in memory is lowered to match. Stack entries above the count are
                // not compared afterwards.
                for (std::uint32_t k = 0; k < take && !m.stack.empty(); ++k) {
                    m.r[i].ids[k] = m.stack.back();
                    m.stack.pop_back();
                    write_u16(record(i) + TerrainTileRecord::block_ids + 2 * k, m.r[i].ids[k]);
                }
                write_u16(TerrainTilePool::free_count, static_cast<std::uint16_t>(m.stack.size()));
                ++stack_used;
            }
            expect_model(m, name + " at step " + std::to_string(step));
            if (HasFatalFailure()) return;
        }
        // Without at least one build no record would hold block ids, and the comparison of
        // returned ids would pass without testing anything.
        EXPECT_GT(stack_used, 0u);
    }
};

TEST_F(TileCache, LongRandomSequencesAgreeWithTheModel) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Forty records leave 35 members, with more nodes than that, so the free node list does
        // not run dry here. Seed 3 adds the surface and cell marks.
        random_sequence(seed, 40, 60, 1500, seed == 3);
        if (HasFatalFailure()) return;
    }
}

TEST_F(TileCache, AShortPoolAndFewNodesAgreeWithTheModel) {
    // Few records, fewer nodes than records: recycling and the empty free
    // list are met often.
    for (std::uint32_t seed : {7u, 8u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Twelve records leave seven members for five nodes, so a request can fail through either
        // shortage.
        random_sequence(seed, 12, 5, 1500, true);
        if (HasFatalFailure()) return;
    }
}

TEST_F(TileCache, CellsPastEachEdgeTakeTheOutsidePath) {
    plant(6, 5, 20, 20);
    struct Case {
        std::int32_t x, y;
        bool outside;
    };
    // The map is 6 by 5, so x 5 and y 4 are the last cells inside. The first four cases lie one
    // step past each edge.
    const Case cases[] = {{6, 2, true}, {-1, 2, true}, {3, 5, true}, {3, -1, true}, {5, 2, false}, {3, 4, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const std::uint32_t r = get(c.x, c.y, 1);
        ASSERT_NE(r, 0u);
        // The touch has to come before the link is compared, because a placeholder takes over its
        // parent's node when it is touched.
        touch(r);
        EXPECT_EQ((flags(r) & TerrainTileRecord::flag_placeholder) != 0, c.outside);
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(r + TerrainTileRecord::cell_x)), c.x);
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(r + TerrainTileRecord::cell_y)), c.y);
        if (c.outside) {
            // Its parent is the record of the clamped edge cell.
            const std::uint32_t parent = record(read_u16(r + TerrainTileRecord::parent));
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(parent + TerrainTileRecord::cell_x)), std::clamp(c.x, 0, 5));
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(parent + TerrainTileRecord::cell_y)), std::clamp(c.y, 0, 4));
            EXPECT_EQ(read_u16(r + TerrainTileRecord::link_node), read_u16(parent + TerrainTileRecord::link_node));
        }
    }
}

TEST_F(TileCache, PlaceholdersAreFoundAgainAndShareTheirEdgeCell) {
    plant(6, 5, 20, 20);
    // The cells (-1, 0), (0, -1) and (-2, -2) all clamp to (0, 0), so the three records share one
    // parent.
    const std::uint32_t a = get(-1, 0, 1);
    touch(a);
    const std::uint32_t b = get(0, -1, 1);
    touch(b);
    const std::uint32_t c = get(-2, -2, 1);
    touch(c);
    EXPECT_EQ(get(-1, 0, 1), a);
    EXPECT_EQ(get(0, -1, 1), b);
    EXPECT_NE(a, b);
    EXPECT_EQ(read_u16(a + TerrainTileRecord::parent), read_u16(b + TerrainTileRecord::parent));
    EXPECT_EQ(read_u16(c + TerrainTileRecord::parent), read_u16(a + TerrainTileRecord::parent));
    // The newest child is the parent's first.
    const std::uint32_t parent = record(read_u16(a + TerrainTileRecord::parent));
    EXPECT_EQ(read_u16(parent + TerrainTileRecord::family_next), index_of(c));
}

TEST_F(TileCache, AReuseFlagOfZeroGivesAFreshRecord) {
    plant(6, 5, 20, 20);
    const std::uint32_t r = get(2, 2, 1);
    touch(r);
    EXPECT_EQ(get(2, 2, 1), r);
    const std::uint32_t fresh = get(2, 2, 0);
    EXPECT_NE(fresh, 0u);
    EXPECT_NE(fresh, r);
    // The second record has not been touched, so it shows the fresh state alone, with no flags
    // from the cell.
    EXPECT_EQ(flags(fresh), TerrainTileRecord::state_fresh);
}

TEST_F(TileCache, APoolOfRootsWithChildrenGivesNothing) {
    // Two roots, each with a child; the children then kept young in age
    // list 0 while the roots wait in the least-recently-used list.
    plant(6, 5, 9, 20);
    const std::uint32_t r1 = get(0, 0, 1);
    touch(r1);
    const std::uint32_t c1 = get(-1, 0, 1);
    touch(c1);
    const std::uint32_t r2 = get(5, 4, 1);
    touch(r2);
    const std::uint32_t c2 = get(6, 4, 1);
    touch(c2);
    ASSERT_NE(c1, 0u);
    ASSERT_NE(c2, 0u);
    // Rewrites one list from its head through the given members. With none as the tail the list is
    // left open, as the age lists are; otherwise the tail's back link is set too.
    const auto chain = [&](std::uint32_t head, std::uint32_t tail, std::vector<std::uint32_t> members) {
        std::uint32_t previous = head;
        for (std::uint32_t m : members) {
            write_u16(record(m) + TerrainTileRecord::previous, static_cast<std::uint16_t>(previous));
            write_u16(record(previous) + TerrainTileRecord::next, static_cast<std::uint16_t>(m));
            previous = m;
        }
        write_u16(record(previous) + TerrainTileRecord::next, static_cast<std::uint16_t>(tail));
        if (tail != none) write_u16(record(tail) + TerrainTileRecord::previous, static_cast<std::uint16_t>(previous));
    };
    chain(TerrainTilePool::lru_head, TerrainTilePool::lru_tail, {index_of(r1), index_of(r2)});
    chain(0, none, {index_of(c1), index_of(c2)});
    // All members now stand in list 0 or in the least-recently-used list. Lists 1 and 2 are
    // emptied so that no record is reachable by two ways.
    write_u16(record(1) + TerrainTileRecord::next, none);
    write_u16(record(2) + TerrainTileRecord::next, none);
    EXPECT_EQ(get(2, 2, 0), 0u);
    EXPECT_EQ(get(3, 3, 1), 0u);
    // A root whose child is gone is taken again.
    write_u16(r2 + TerrainTileRecord::family_next, none);
    EXPECT_EQ(get(3, 3, 1), r2);
}

TEST_F(TileCache, ARecycledRecordReturnsItsBlockIdsUnlessItKeepsThem) {
    struct Case {
        std::uint8_t descriptor_flags;
        std::vector<std::uint16_t> ids;
        std::vector<std::uint16_t> pushed;
    };
    // Ids go back up to the first 0: a 0 in front returns nothing even with 106 behind it. In the
    // last case the descriptor's mark makes the record keep its ids from the stack.
    const Case cases[] = {
        {0, {101, 106, 0, 111, 0}, {101, 106}},
        {0, {101, 106, 111, 116, 121}, {101, 106, 111, 116, 121}},
        {0, {0, 106, 0, 0, 0}, {}},
        {TerrainTileDescriptor::reaches_surface, {101, 106, 111, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.ids));
        plant(6, 5, 6, 20);  // one member
        set_descriptor(1, 0, 30, 0xFFFF, c.descriptor_flags);
        // With the count at 0 the returned ids land from entry 0 on, so they can be compared
        // directly with the expected list.
        write_u16(TerrainTilePool::free_count, 0);
        const std::uint32_t r = get(1, 0, 1);  // descriptor 1
        touch(r);
        for (std::uint32_t k = 0; k < 5; ++k) write_u16(r + TerrainTileRecord::block_ids + 2 * k, c.ids[k]);
        // Three calls carry the record from list 0 through lists 1 and 2 into the
        // least-recently-used list, where the next get can find it.
        for (int i = 0; i < 3; ++i) age();
        EXPECT_EQ(get(2, 2, 1), r);
        ASSERT_EQ(read_u16(TerrainTilePool::free_count), c.pushed.size());
        for (std::uint32_t k = 0; k < c.pushed.size(); ++k) EXPECT_EQ(read_u16(Plan::stack + 2 * k), c.pushed[k]);
        for (std::uint32_t k = 0; k < 5; ++k) EXPECT_EQ(read_u16(r + TerrainTileRecord::block_ids + 2 * k), 0);
        // The old cell's chain lost its terrain node.
        EXPECT_EQ(read_u16(Plan::heads + 2 * 1), GridLinkNode::none);
    }
}

TEST_F(TileCache, TheHeightValueAndTheFlagsComeFromTheCell) {
    plant(6, 5, 20, 20);
    set_descriptor(2, -40, 100, 7, TerrainTileDescriptor::reaches_surface | TerrainTileDescriptor::crosses_surface);
    // Cell (0, 1) has index 6 on a map 6 wide. Its entry carries both cell marks beside descriptor
    // 2, which brings the two surface marks.
    write_u16(Plan::tile_types + 2 * (1 * 6 + 0), 0x8000 | 0x4000 | 2);
    write_u16(Plan::refs + 4 * 7, 3);
    write_u16(Plan::refs + 4 * 7 + 2, 0xFFFF);
    const std::uint32_t r = get(0, 1, 1);
    // v = h0 + (h1 - h0) K1; then ((scale v) K2) K1, each in single precision.
    const float v = -40.0f + 140.0f * 0.5f;
    EXPECT_EQ(read_float(r + TerrainTileRecord::height_value), ((2.0f * v) * 2.0f) * 0.5f);
    // get sets the state alone, which is 3. The touch attaches the record and adds the cell's
    // marks, giving 0xCF.
    EXPECT_EQ(flags(r), 3);
    touch(r);
    EXPECT_EQ(flags(r), 3 | 0x04 | 0x08 | 0x40 | 0x80);
    EXPECT_EQ(read_u32(r + TerrainTileRecord::heights), Plan::descriptors + 30 * 2 + 5);
    EXPECT_EQ(read_u16(r + TerrainTileRecord::texture), 7);
    EXPECT_EQ(read_u8(r + TerrainTileRecord::built), 1);
    EXPECT_EQ(read_u16(Plan::heads + 2 * 6), 0x8000 | read_u16(r + TerrainTileRecord::link_node));
}

TEST_F(TileCache, ATouchWithNoNodeFreeLeavesTheRecordUnattached) {
    plant(6, 5, 20, 2);
    const std::uint32_t a = get(0, 0, 1);
    touch(a);
    const std::uint32_t b = get(1, 0, 1);
    ASSERT_NE(b, 0u);
    // The free list emptied after b was made: its touch finds no node.
    write_u16(GridLinkTable::free_head, GridLinkNode::none);
    const auto heads = read_bytes(Plan::heads, 2 * 30);
    const auto nodes = read_bytes(Plan::nodes, GridLinkNode::size);
    touch(b);
    EXPECT_EQ(read_u16(b + TerrainTileRecord::link_node), TerrainTileRecord::none);
    EXPECT_EQ(read_bytes(Plan::heads, 2 * 30), heads);
    EXPECT_EQ(read_bytes(Plan::nodes, GridLinkNode::size), nodes);
    EXPECT_EQ(read_u16(GridLinkTable::free_head), GridLinkNode::none);
}

TEST_F(TileCache, AnEdgeCellTheTouchSkipsGivesNoPlaceholder) {
    // T1 above every priority passed: a record at the head of the least
    // recently used list is never attached, so the outside path gives up.
    Constants k;
    // The fixture's other threshold does not matter here: the priority of 1.0 is below 2.0, and
    // the record at the list's head is refused before t2 is looked at.
    k.t1 = 2.0f;
    plant_constants(k);
    plant(6, 5, 6, 20);  // one member: it is always the list's head
    EXPECT_EQ(get(-1, 0, 1), 0u);
    EXPECT_EQ(read_u16(record(5) + TerrainTileRecord::link_node), TerrainTileRecord::none);
}

TEST_F(TileCache, AgeingMovesTheThreeListsIntoTheLeastRecentlyUsedList) {
    plant(6, 5, 20, 20);
    Model m(20, 20, 6, 5);
    m.cell_flags.assign(30, 0);
    // All lists empty: only list 0 is cleared.
    const auto before = read_bytes(Plan::pool, 20 * TerrainTileRecord::size);
    age();
    // List 0 is already empty, so clearing its link writes the value it had and the pool stays the
    // same byte for byte.
    EXPECT_EQ(read_bytes(Plan::pool, 20 * TerrainTileRecord::size), before);
    for (int frame = 0; frame < 5; ++frame) {
        for (int k = 0; k < 3; ++k) {
            // Each frame touches three different cells: frame 1 takes (1, 3), (3, 4) and (5, 0).
            // Over five frames records pass through all the age lists and some are met again.
            const std::int32_t x = (frame + 2 * k) % 6, y = (frame * 3 + k) % 5;
            const std::uint16_t want = m.get(x, y, true);
            ASSERT_EQ(get(x, y, 1), record(want));
            m.touch(want, 1.0f);
            touch(record(want));
        }
        m.age();
        age();
        expect_model(m, "frame " + std::to_string(frame));
    }
}

TEST_F(TileCache, AgeingTheSlotsMovesThemAsTheRecords) {
    plant(6, 5, 20, 20);
    plant_slots(9);
    // Slots 5 and 6 in list 2, 7 in list 0.
    const auto slot = [](std::uint32_t k) { return Plan::slots + TerrainTextureSlot::size * k; };
    const auto link = [&](std::uint32_t k, std::uint16_t prev, std::uint16_t next) {
        write_u16(slot(k) + TerrainTextureSlot::previous, prev);
        write_u16(slot(k) + TerrainTextureSlot::next, next);
    };
    // The least-recently-used list starts as 3, 8, 4. After one call it must read 3, 8, 5, 6, 4,
    // with slot 7 in list 1 and lists 0 and 2 empty.
    link(3, 0xFFFF, 8);
    link(8, 3, 4);
    link(4, 8, 0xFFFF);
    link(2, 0xFFFF, 5);
    link(5, 2, 6);
    link(6, 5, 0xFFFF);
    link(0, 0xFFFF, 7);
    link(7, 0, 0xFFFF);
    age();
    std::vector<std::uint16_t> lru;
    for (std::uint16_t k = read_u16(slot(3) + 2); k != 4; k = read_u16(slot(k) + 2)) lru.push_back(k);
    EXPECT_EQ(lru, (std::vector<std::uint16_t>{8, 5, 6}));
    EXPECT_EQ(read_u16(slot(4)), 6);
    EXPECT_EQ(read_u16(slot(1) + 2), 7);
    EXPECT_EQ(read_u16(slot(7)), 1);
    EXPECT_EQ(read_u16(slot(2) + 2), 0xFFFF);
    EXPECT_EQ(read_u16(slot(0) + 2), 0xFFFF);
}

// The texture half of the touch, on a game thread: the requests go to the
// queue of a streaming job that is made but not started.
class TileTextures : public VisibilityFixture<translated::testing::GameThreadRunner> {
protected:
    void start() {
        plant_map(8, 8);
        plant_pool(60, 80);
        write_u32(main_job_id, create_job(8, 512, 10, 0x80100F00u));
        write_u32(TerrainStreaming::job, create_job(40, 512, 10, 0x80100F40u));
        for (std::uint32_t t = 0; t < 64; ++t) {
            write_u16(Plan::refs + 4 * t, static_cast<std::uint16_t>(500 + t));
            write_u16(Plan::refs + 4 * t + 2, 0xFFFF);
        }
        // Cell (x, y) names descriptor x + 8y with texture x + 8y.
        for (std::uint32_t c = 0; c < 64; ++c) {
            write_u16(Plan::tile_types + 2 * c, static_cast<std::uint16_t>(c));
            set_descriptor(c, 0, 10, static_cast<std::uint16_t>(c));
        }
    }
    std::vector<std::uint32_t> posted() const {
        return queued(job_record(read_u32(TerrainStreaming::job)) + GameJob::queue);
    }
    std::uint32_t slot(std::uint32_t k) const { return Plan::slots + TerrainTextureSlot::size * k; }
};

TEST_F(TileTextures, TheThirtyThirdRequestInFlightIsNotPosted) {
    run([&] {
        start();
        // Forty-five slots leave 40 members, more than the 33 textures asked for, so the limit met
        // here is the number of requests and not of slots.
        plant_slots(45);
        for (std::uint32_t c = 0; c < 33; ++c) touch(get(c % 8, c / 8, 1));
        const std::vector<std::uint32_t> sent = posted();
        ASSERT_EQ(sent.size(), 32u);
        EXPECT_EQ(read_u32(TerrainVisibilityData::request_count), 32u);
        for (std::uint32_t i = 0; i < 32; ++i) {
            EXPECT_EQ(sent[i], TerrainStreaming::request(i));
            EXPECT_EQ(read_u8(TerrainStreaming::busy + i), 1);
            EXPECT_EQ(read_u32(TerrainStreaming::request(i) + TerrainTextureRequest::picture), 500 + i);
        }
        // Cell (0, 4) is number 32, the 33rd touched. It has its record, but its texture was given
        // no slot when the request could not be sent.
        const std::uint32_t last = get(0, 4, 1);
        EXPECT_EQ(read_u16(Plan::refs + 4 * 32 + 2), 0xFFFF);
        // A request freed: the next touch asks again.
        write_u8(TerrainStreaming::busy + 7, 0);
        touch(last);
        ASSERT_EQ(posted().size(), 33u);
        EXPECT_EQ(posted().back(), TerrainStreaming::request(7));
        EXPECT_NE(read_u16(Plan::refs + 4 * 32 + 2), 0xFFFF);
    });
}

TEST_F(TileTextures, AReadySlotGivesItsHandleAndATakenSlotLeavesItsOwner) {
    run([&] {
        start();
        plant_slots(6);  // one slot
        // With six slots, number 5 is the one member, so two textures have to compete for it.
        const std::uint32_t a = get(0, 0, 1);
        touch(a);
        ASSERT_EQ(posted().size(), 1u);
        EXPECT_EQ(read_u16(Plan::refs + 2), 5);
        EXPECT_EQ(read_u16(slot(5) + TerrainTextureSlot::owner), 0);
        EXPECT_EQ(read_u32(TerrainStreaming::request(0) + TerrainTextureRequest::slot), slot(5));
        touch(a);
        // The slot is assigned but its ready byte is still 0, so the tile has no handle, and the
        // repeated touch must not post again.
        EXPECT_EQ(read_u16(a + TerrainTileRecord::texture_handle), 0);  // still loading
        write_u8(slot(5) + TerrainTextureSlot::ready, 1);
        touch(a);
        EXPECT_EQ(read_u16(a + TerrainTileRecord::texture_handle), 0x105);
        EXPECT_EQ(posted().size(), 1u);
        // Aged out, the slot goes to texture 1; texture 0 loses it.
        for (int i = 0; i < 3; ++i) age();
        // The first request is released by hand, as the job that would answer it is not started.
        write_u8(TerrainStreaming::busy + 0, 0);
        touch(get(1, 0, 1));
        EXPECT_EQ(posted().size(), 2u);
        // Texture 0 must lose its reference when the slot changes hands, or its tiles would go on
        // using a slot that now belongs to texture 1.
        EXPECT_EQ(read_u16(Plan::refs + 2), 0xFFFF);
        EXPECT_EQ(read_u16(Plan::refs + 4 + 2), 5);
        // The owner field holds twice the texture's index: 2 for texture 1 here.
        EXPECT_EQ(read_u16(slot(5) + TerrainTextureSlot::owner), 2);
        EXPECT_EQ(read_u8(slot(5) + TerrainTextureSlot::ready), 0);
    });
}

TEST_F(TileTextures, AnAliasMarksItsSourceAndUsesTheAliasedSlot) {
    run([&] {
        start();
        plant_slots(8);
        write_u16(Plan::refs + 4 * 9, 0x8000 | 3);  // texture 9 is texture 3
        const std::uint32_t r = get(1, 1, 1);       // texture 9
        touch(r);
        // The touch adds bit 14 to the alias's entry. Bit 15 and the index of the aliased texture
        // stay as they were.
        EXPECT_EQ(read_u16(Plan::refs + 4 * 9), 0x8000 | 0x4000 | 3);
        ASSERT_EQ(posted().size(), 1u);
        EXPECT_EQ(read_u32(TerrainStreaming::request(0) + TerrainTextureRequest::picture), 503u);
        // The slot is recorded with texture 3, whose picture was requested. The alias's own field
        // stays empty until the slot is ready.
        const std::uint16_t s = read_u16(Plan::refs + 4 * 3 + 2);
        ASSERT_NE(s, 0xFFFF);
        EXPECT_EQ(read_u16(slot(s) + TerrainTextureSlot::owner), 6);
        EXPECT_EQ(read_u16(Plan::refs + 4 * 9 + 2), 0xFFFF);
        write_u8(slot(s) + TerrainTextureSlot::ready, 1);
        // Bit 14 is cleared by hand so that the next touch has to set it again.
        write_u16(Plan::refs + 4 * 9, 0x8000 | 3);
        touch(r);
        EXPECT_EQ(read_u16(Plan::refs + 4 * 9), 0x8000 | 0x4000 | 3);
        // For an alias this field takes the texture handle and not a slot number.
        EXPECT_EQ(read_u16(Plan::refs + 4 * 9 + 2), 0x100 + s);
        EXPECT_EQ(read_u16(r + TerrainTileRecord::texture_handle), 0x100 + s);
        EXPECT_EQ(posted().size(), 1u);
    });
}

TEST_F(TileCache, ARecordIndexPastThePoolStopsNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    plant(6, 5, 20, 20);
    // Index 900 is 0x384, past the pool of 20. The first step of the search follows this link and
    // must stop before reading a record there.
    write_u16(record(TerrainTilePool::lru_head) + TerrainTileRecord::next, 900);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            get(1, 1, 1);
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_8003F8D8: a list index past its table: 0x00000384");
}

}  // namespace
}  // namespace terrain_visibility_test

namespace terrain_streaming_test {
namespace {

// The whole way of a tile's texture: the pool and the slots from their
// set-ups, a touch that posts the request, the streaming job reading the
// picture from the file, and the next touch handing the tile the slot's
// texture.
class TouchedTileTexture : public StreamingTest {
protected:
    static constexpr std::uint32_t tile_types = 0x80680000u;
    static constexpr std::uint32_t descriptors = 0x80681000u;
    static constexpr std::uint32_t heads = 0x80682000u;
    static constexpr std::uint32_t refs = 0x80683000u;
    static constexpr std::uint32_t nodes = 0x80684000u;
    static constexpr std::uint32_t W = 4, H = 4, node_count = 32;

    // Cell (x, y) has descriptor x + 4y with texture x + 4y, whose picture
    // in the file is 7 - (x + 4y) mod 8.
    void plant_map() {
        write_u32(TerrainMap::at(TerrainMap::tile_types), tile_types);
        write_u32(TerrainMap::at(TerrainMap::descriptors), descriptors);
        write_u32(TerrainMap::at(TerrainMap::chain_heads), heads);
        write_u32(TerrainMap::at(TerrainMap::texture_refs), refs);
        write_u16(TerrainMap::at(TerrainMap::width), W);
        write_u16(TerrainMap::at(TerrainMap::height), H);
        write_float(TerrainMap::at(TerrainMap::vertical_scale), 2.0f);
        for (std::uint32_t c = 0; c < W * H; ++c) {
            write_u16(tile_types + 2 * c, static_cast<std::uint16_t>(c));
            write_u16(heads + 2 * c, GridLinkNode::none);
            const std::uint32_t d = descriptors + TerrainTileDescriptor::size * c;
            write_u16(d + TerrainTileDescriptor::texture, static_cast<std::uint16_t>(c));
            write_u8(d + TerrainTileDescriptor::lowest, 0);
            write_u8(d + TerrainTileDescriptor::highest, 10);
            // Pictures run against the cell order, so a mix-up of texture and picture numbers
            // shows up. Cells eight apart name the same picture.
            write_u16(refs + TerrainTextureRef::size * c + TerrainTextureRef::source, static_cast<std::uint16_t>(7 - c % 8));
            write_u16(refs + TerrainTextureRef::size * c + TerrainTextureRef::slot, TerrainTextureRef::not_resident);
        }
        write_u32(GridLinkTable::nodes, nodes);
        for (std::uint32_t i = 0; i < node_count; ++i) {
            write_u16(nodes + GridLinkNode::size * i + GridLinkNode::previous, i == 0 ? GridLinkNode::none : i - 1);
            write_u16(nodes + GridLinkNode::size * i + GridLinkNode::next, i + 1 == node_count ? GridLinkNode::none : i + 1);
        }
        write_u16(GridLinkTable::free_head, 0);
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(TerrainVisibilityData::height_k1, 0.5f, "the middle of the range"),
                                           float_datum(TerrainVisibilityData::height_k2, 2.0f, "twice"),
                                           float_datum(TerrainVisibilityData::touch_t1, 0.5f, "below every priority passed"),
                                           float_datum(TerrainVisibilityData::touch_t2, 0.5f, "as the first")});
    }
    // The float priority travels as its bit pattern in an integer argument, since it follows the
    // record's address in the general registers.
    void touch(std::uint32_t r) { call_v0(func_8003FF7C, {r, std::bit_cast<std::uint32_t>(1.0f)}); }
};

TEST_F(TouchedTileTexture, TheStreamingJobFillsTheSlotsAndTheNextTouchGivesTheirHandles) {
    const Bytes file = picture_file();
    // Cell 0 (picture 7) and cell 6 (picture 1), in slots of their own.
    const std::uint32_t cells[2][2] = {{0, 0}, {2, 1}};
    const std::uint32_t expected_pictures[2] = {7, 1};
    // Results are gathered during the run and checked after it. loading starts at 1, so the later
    // check for 0 fails if the value was not read.
    std::uint32_t records[2] = {}, loading[2] = {1, 1}, handles[2] = {}, textures[2] = {}, slots[2] = {}, posted = 0;
    Bytes texels[2];
    run([&] {
        start_world();
        plant_map();
        call_v0(func_8003F220, {20});
        call_v0(func_8003F4D4, {reserve_for(4)});
        for (int i = 0; i < 2; ++i) {
            records[i] = call_v0(func_8003F8D8, {cells[i][0], cells[i][1], 1});
            // Leaving early keeps posted at 0, so the checks after the run report the failure.
            if (records[i] == 0) return;
            touch(records[i]);
        }
        posted = read_u32(TerrainVisibilityData::request_count);
        for (int i = 0; i < 2; ++i) {
            const std::uint32_t c = cells[i][0] + W * cells[i][1];
            slots[i] = read_u16(refs + TerrainTextureRef::size * c + TerrainTextureRef::slot);
            // This touch comes before the wait for the job's answers, so the tile must still be
            // without a handle.
            touch(records[i]);
            loading[i] = read_u16(records[i] + TerrainTileRecord::texture_handle);
        }
        wait_answered(2);
        for (int i = 0; i < 2; ++i) {
            touch(records[i]);
            handles[i] = read_u16(records[i] + TerrainTileRecord::texture_handle);
            // A slot index out of range would read outside the table. Skipping it leaves the
            // texels empty, and the comparison below then fails.
            if (slots[i] >= read_u32(TerrainStreaming::slot_count)) continue;
            textures[i] = read_u16(slot(slots[i]) + TerrainTextureSlot::texture);
            texels[i] = read_bytes(texels_of(slots[i]), TerrainStreaming::picture_size);
        }
        call_v0(func_80040980, {});
        call_v0(func_8004092C, {});
    });
    EXPECT_EQ(posted, 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        ASSERT_NE(records[i], 0u);
        ASSERT_GE(slots[i], TerrainStreaming::first_member);
        EXPECT_EQ(loading[i], 0u) << "no handle before the job answers";
        EXPECT_EQ(handles[i], textures[i]);
        const std::uint32_t start = pictures()["pictures"][expected_pictures[i]];
        // Comparing the texels with the file's bytes shows that the right picture reached the
        // slot, which the handle alone could not tell.
        EXPECT_EQ(texels[i], bytes_of(file, start, TerrainStreaming::picture_size));
    }
    EXPECT_NE(slots[0], slots[1]);
    EXPECT_NE(handles[1], 0u) << "the second slot's texture is not the first texture";
}

}  // namespace
}  // namespace terrain_streaming_test
