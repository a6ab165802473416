// Attached nodes against GLM's composition in double precision: a node
// placed relative to a parent that moves and turns, a node at an offset in
// its parent's frame; the creators' record (flags, priority, list), the
// node that has no parent and the node whose parent ends.
#include <algorithm>
#include <glm/glm.hpp>

#include "assets/assets.h"
#include "effects/tests/effects_fixture.h"

namespace {

using namespace effects_test;

constexpr std::uint32_t parent_frame = 0x80580000u, initial = 0x80580100u, offset = 0x80580200u;
// The instance, its model, the named-point table and the name each have their own room; the name
// buffer is shared by all look-ups, so a new name overwrites the last.
constexpr std::uint32_t instance = 0x80581000u, model = 0x80581200u, table = 0x80581300u, name = 0x80581400u;

// Position, forward and up in double precision. Forward and up must be unit length and
// perpendicular, as basis() builds a rotation from them without correcting anything.
struct Placement {
    glm::dvec3 p, f, u;
};

// The frame's basis as the game's matrices hold it: side = up x forward, up, forward.
glm::dmat3 basis(const Placement& b) { return glm::dmat3(glm::cross(b.u, b.f), b.u, b.f); }

// The vector must not be zero, since it is divided by its length.
glm::dvec3 unit(double x, double y, double z) { return glm::normalize(glm::dvec3(x, y, z)); }

// Builds forward and up from the same two angles, so they are perpendicular and of unit length by
// construction. Yaw and pitch 0 give forward (0, 0, 1) and up (0, 1, 0), for which basis() is the
// identity.
Placement turned(double yaw, double pitch, glm::dvec3 at) {
    const glm::dvec3 f(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    const glm::dvec3 u(-std::sin(yaw) * std::sin(pitch), std::cos(pitch), -std::cos(yaw) * std::sin(pitch));
    return {at, f, u};
}

// Base for the node tests. Each test changes a parent or a model part in game memory, steps the
// nodes, and compares the result with the same placement composed here in GLM; part_L, part_t and
// local hold the double-precision side of what was written.
class Nodes : public EffectsTest {
protected:
    void place_parent(const Placement& b) { put_frame(parent_frame, b.p, b.f, b.u); }
    Placement node(std::uint32_t h) const {
        // The placement is read through the task's object, so the node must still be alive; three
        // vectors of 12 bytes each follow one another from its start.
        const std::uint32_t D = read_u32(record_of(h) + GameTaskRecord::object);
        return {vec(D), vec(D + 12), vec(D + 24)};
    }
    // The message goes to the list's head and from there along the list, so all nodes step
    // together and a test needs no handle of its own.
    void step_nodes() { send_step(read_u16(AttachedNodeData::list_head), 1.0f / 60); }

    // A one-part instance whose part lies at the world placement W, its
    // model's named points "gun" and "nose" in the part's space.
    void make_model(const glm::dmat3& L, glm::dvec3 t) {
        write_u32(instance + ModelInstance::model, model);
        write_u16(instance + ModelInstance::flags, ModelInstance::caller_memory);
        write_u32(instance + ModelInstance::part(0) + ModelNode::parent, 0);
        place_part(L, t);
        write_u32(model + ModelRecord::node_index, 0);
        write_u32(model + ModelRecord::named_points, table);
        // Two points with different places and directions, so taking the wrong entry cannot pass
        // for the right one. The second is also not at index 0, which an unset entry number would
        // show.
        const Placement points[2] = {{{1.0, 2.0, 3.0}, unit(0, 0, 1), unit(0, 1, 0)}, {{-4.0, 0.5, 9.0}, unit(1, 0, 1), unit(0, 1, 0)}};
        const char* names[2] = {"gun", "nose"};
        for (std::uint32_t k = 0; k < 2; ++k) {
            const std::uint32_t e = table + NamedPointEntry::size(1) * k;
            // Clears the whole name field before the letters go in, so the name is zero-padded
            // whatever the memory held.
            for (std::uint32_t c = 0; c < NamedPointEntry::name_size; ++c) write_u8(e + c, 0);
            for (std::uint32_t c = 0; names[k][c] != 0; ++c) write_u8(e + c, static_cast<std::uint8_t>(names[k][c]));
            write_u8(e + NamedPointEntry::part, 0);
            write_u8(e + NamedPointEntry::count, 1);
            put_frame(e + NamedPointEntry::variant(0), points[k].p, points[k].f, points[k].u);
        }
        // An empty name after the two entries closes the table, so a search for a name that is not
        // there stops here.
        write_u8(table + 2 * NamedPointEntry::size(1), 0);
        local[0] = points[0];
        local[1] = points[1];
    }
    void place_part(const glm::dmat3& L, glm::dvec3 t) {
        const std::uint32_t m = instance + ModelInstance::part(0) + ModelNode::matrix;
        for (int r = 0; r < 3; ++r) {
            // GLM indexes columns first and the game's matrix runs along rows, hence L[c][r]. For
            // r = 1 and c = 2 the float lands at byte 20 and holds the y of the third column, the
            // forward axis.
            for (int c = 0; c < 3; ++c) write_float(m + 4 * (3 * r + c), static_cast<float>(L[c][r]));
            write_float(m + 36 + 4 * r, static_cast<float>(t[r]));
        }
        // Kept so that world() computes from the placement last written; writing the matrix any
        // other way would leave the expectation behind.
        part_L = L;
        part_t = t;
    }
    // Point k's world frame by GLM from the part's placement.
    Placement world(std::uint32_t k) const {
        // The position is rotated and then moved, while the directions are only rotated: adding
        // the translation to them would bend them.
        return {part_L * local[k].p + part_t, glm::normalize(part_L * local[k].f), glm::normalize(part_L * local[k].u)};
    }
    // The name must be in game memory for the routine to read it. A multipliers address of 0 asks
    // for no shift along the forward axis.
    std::uint32_t point_node(std::uint32_t P, const char* point, std::uint32_t multipliers) {
        write_cstring(name, point);
        return call_v0(func_80036DE4, {P, name, multipliers});
    }

    Placement local[2];
    glm::dmat3 part_L{1.0};
    glm::dvec3 part_t{0.0};
};

glm::dmat3 rotation(double yaw, double pitch) {
    const Placement b = turned(yaw, pitch, {});
    return glm::dmat3(glm::cross(b.u, b.f), b.u, b.f);
}

void expect_placement(const Placement& got, const Placement& want, const char* what) {
    for (int i = 0; i < 3; ++i) {
        // The game works in single precision, so the allowed error in position grows with
        // distance: 1e-5 up to a length of 1, about 3e-3 at a length of 300. Directions have unit
        // length and need no scaling.
        EXPECT_NEAR(got.p[i], want.p[i], 1e-5 * std::max(1.0, glm::length(want.p))) << what << " position " << i;
        EXPECT_NEAR(got.f[i], want.f[i], 1e-5) << what << " forward " << i;
        EXPECT_NEAR(got.u[i], want.u[i], 1e-5) << what << " up " << i;
    }
}

TEST_F(Nodes, RelativeNodeKeepsItsPlacementWhileTheParentMovesAndTurns) {
    const Placement start = turned(0.3, 0.1, {10.0, 5.0, -3.0});
    place_parent(start);
    // The up vector is forward x the x axis, which is perpendicular to forward and close to +y
    // here, so the pair is a valid frame.
    const Placement placed = {{14.0, 7.5, 2.0}, unit(0.2, 0.1, 1.0), glm::normalize(glm::cross(unit(0.2, 0.1, 1.0), unit(1, 0, 0)))};
    put_frame(initial, placed.p, placed.f, placed.u);
    const std::uint32_t P = parent(parent_frame);
    const std::uint32_t h = call_v0(func_80036C50, {P, initial});
    ASSERT_NE(h, none);
    // The creator has already sent the node one step, so it is placed before the test steps
    // anything.
    expect_placement(node(h), placed, "first step");

    // The relative placement in the parent's frame, composed again after each move.
    const glm::dmat3 B0 = basis(start);
    // The transpose of a rotation is its inverse, so this takes the node's placement back into the
    // parent's frame at the moment of creation. That relative placement then stays fixed for all
    // the moves below, so errors do not build up from one to the next.
    const Placement rel = {glm::transpose(B0) * (placed.p - start.p), glm::transpose(B0) * placed.f, glm::transpose(B0) * placed.u};
    for (const Placement& moved : {turned(1.2, -0.4, {-40.0, 2.0, 100.0}), turned(-2.5, 0.7, {0.5, -300.0, 12.0}),
                                   turned(3.0, 0.0, {0.0, 0.0, 0.0})}) {
        place_parent(moved);
        step_nodes();
        const glm::dmat3 B = basis(moved);
        expect_placement(node(h), {moved.p + B * rel.p, B * rel.f, B * rel.u}, "after a move");
    }
}

TEST_F(Nodes, OffsetNodeSitsAtItsOffsetInTheParentsFrame) {
    const glm::dvec3 o(3.0, -1.5, 20.0);
    put(offset, o);
    const Placement first = turned(0.7, 0.2, {100.0, -50.0, 7.0});
    place_parent(first);
    const std::uint32_t P = parent(parent_frame);
    const std::uint32_t h = call_v0(func_80036AB4, {P, offset});
    ASSERT_NE(h, none);
    // Only the position depends on the offset; the directions are the parent's own. With the
    // parent unturned at the origin, as in the first move below, the node sits at (3, -1.5, 20).
    expect_placement(node(h), {first.p + basis(first) * o, first.f, first.u}, "first step");
    for (const Placement& b : {turned(0.0, 0.0, {0, 0, 0}), turned(-2.0, -0.6, {1, 2, 3})}) {
        place_parent(b);
        step_nodes();
        expect_placement(node(h), {b.p + basis(b) * o, b.f, b.u}, "after a move");
    }
}

TEST_F(Nodes, CreatorsMakeASmallDataTaskAfterTheParentOnTheNodesList) {
    place_parent(turned(0.1, 0.1, {0, 0, 0}));
    put(offset, {0, 0, 1});
    const std::uint32_t P = parent(parent_frame, 33);
    // Three values distinct from each other and from 0, in the words after the frame, which
    // put_frame() does not write. They show that the node takes these words over as well as the
    // placement.
    write_float(parent_frame + 0x24, 1.25f);
    write_float(parent_frame + 0x28, -2.5f);
    write_float(parent_frame + 0x2C, 4.0f);
    // Both nodes are made before the loop's body runs, so each is checked with the other already
    // on the list.
    for (std::uint32_t h : {call_v0(func_80036C50, {P, 0}), call_v0(func_80036AB4, {P, offset})}) {
        ASSERT_NE(h, none);
        const std::uint32_t r = record_of(h);
        EXPECT_EQ(flags_of(r) & 0xFF, task_flag_small_data);
        // One above the parent's 33, so the node's place among the tasks follows from its parent's
        // priority.
        EXPECT_EQ(read_u8(r + GameTaskRecord::priority), 34u);
        EXPECT_EQ(read_u32(r + GameTaskRecord::handler), AttachedNodeData::handler);
        // The node's frame lives in the task's own small data, so it goes when the task goes and
        // needs no block from the heap.
        EXPECT_EQ(read_u32(r + GameTaskRecord::object), read_u32(r + GameTaskRecord::data));
        const std::uint32_t D = read_u32(r + GameTaskRecord::object);
        EXPECT_EQ(read_u16(D + AttachedNode::parent), P);
        // The parent's +0x24..+0x2C came with the first step.
        EXPECT_EQ(read_float(D + 0x24), 1.25f);
        EXPECT_EQ(read_float(D + 0x28), -2.5f);
        EXPECT_EQ(read_float(D + 0x2C), 4.0f);
        // The watch list holds the parent alone.
        EXPECT_EQ(tasks_along(read_u16(D + AttachedNode::watch)), (std::vector<std::uint32_t>{none, P}));
    }
    EXPECT_EQ(tasks_along(read_u16(AttachedNodeData::list_head)).size(), 3u);  // the head and two nodes
}

TEST_F(Nodes, NodeWithoutParentHasNoWatchListAndEndsOnItsFirstStep) {
    const std::int32_t top = free_record_top();
    put(offset, {1, 2, 3});
    for (GeneratedFunction* creator : {func_80036C50, func_80036AB4}) {
        const std::uint32_t free_slots = chain(free_head()).size();
        // The handle comes back valid in form although its task is already gone, so a caller
        // cannot take anything but none as proof that the node still exists.
        const std::uint32_t h = call_v0(creator, {none, creator == func_80036AB4 ? offset : 0u});
        // Ended by its first step: its record and slots are free again and
        // the nodes' list is empty.
        EXPECT_NE(h, none);
        EXPECT_EQ(free_record_top(), top);
        EXPECT_EQ(chain(free_head()).size(), free_slots);
        EXPECT_EQ(tasks_along(read_u16(AttachedNodeData::list_head)), (std::vector<std::uint32_t>{none}));
    }
}

TEST_F(Nodes, EndingTheParentIsNoticedOnTheNodesNextStep) {
    place_parent(turned(0.4, 0.0, {5, 5, 5}));
    const std::uint32_t P = parent(parent_frame);
    const std::uint32_t h = call_v0(func_80036C50, {P, 0});
    ASSERT_NE(h, none);
    const std::uint32_t r = record_of(h);
    // Read before the parent ends, because the node's data is gone by the time the slot is looked
    // for in the free chain.
    const std::uint32_t watch = read_u16(read_u32(r + GameTaskRecord::object) + AttachedNode::watch);
    const std::int32_t top = free_record_top();
    end(P);
    // Still there until it steps.
    EXPECT_EQ(free_record_top(), top + 1);
    EXPECT_EQ(tasks_along(read_u16(AttachedNodeData::list_head)), (std::vector<std::uint32_t>{none, h}));
    step_nodes();
    EXPECT_EQ(tasks_along(read_u16(AttachedNodeData::list_head)), (std::vector<std::uint32_t>{none}));
    EXPECT_EQ(free_record_top(), top + 2);
    // Its end gave the watch list's head back to the free chain.
    const std::vector<std::uint32_t> free_slots = chain(free_head());
    EXPECT_NE(std::find(free_slots.begin(), free_slots.end(), watch), free_slots.end());
}

TEST_F(Nodes, NamedPointNodeSitsOnThePointsWorldFrameAndFollowsThePart) {
    make_model(rotation(0.6, -0.2), {50.0, -10.0, 8.0});
    const std::uint32_t P = parent(parent_frame);
    place_parent(turned(0.0, 0.0, {}));
    // A named-point node looks at the parent's model instance, so this must be set before the
    // creator runs.
    write_u32(record_of(P) + GameTaskRecord::instance, instance);
    const std::uint32_t h = point_node(P, "nose", 0);
    ASSERT_NE(h, none);
    const std::uint32_t D = read_u32(record_of(h) + GameTaskRecord::object);
    EXPECT_EQ(read_u16(D + AttachedNode::point_entry), 1u);
    EXPECT_EQ(read_u16(D + AttachedNode::kind), AttachedNode::kind_named_point);
    expect_placement(node(h), world(1), "first step");
    // Only the part moves here and the parent's frame stays put, so the node can be right only by
    // following the part.
    place_part(rotation(-1.9, 0.5), {-7.0, 30.0, 2.5});
    step_nodes();
    expect_placement(node(h), world(1), "after the part moved");
    // Exactly the look-up's own frame, bit for bit.
    constexpr std::uint32_t number = 0x80581500u, frame = 0x80581600u;
    write_cstring(name, "nose");
    set_args({instance, name, 0, number});
    // The look-up takes more arguments than the registers hold, so the frame's address and two
    // zeros go on the stack.
    set_stack_arg(0, frame);
    set_stack_arg(1, 0);
    set_stack_arg(2, 0);
    call(func_8004FDE0);
    EXPECT_EQ(read_bytes(D, OrientationFrame::size), read_bytes(frame, OrientationFrame::size));
}

TEST_F(Nodes, NamedPointNodeWithMultipliersMovesAlongTheForwardAxis) {
    make_model(rotation(2.2, 0.3), {1.0, 2.0, 3.0});
    const std::uint32_t P = parent(parent_frame);
    place_parent(turned(0.0, 0.0, {}));
    write_u32(record_of(P) + GameTaskRecord::instance, instance);
    const glm::dvec3 k(2.0, -3.0, 0.5);
    put(offset, k);
    const std::uint32_t h = point_node(P, "gun", offset);
    ASSERT_NE(h, none);
    const Placement w = world(0);
    // The product is taken axis by axis: each component of forward is scaled by its own
    // multiplier, so the shift is along forward only when the three are equal. A forward of (0, 0,
    // 1) would move the node by 0.5 in z and nothing else.
    expect_placement(node(h), {w.p + w.f * k, w.f, w.u}, "shifted along forward");
}

// A name the model lacks gives no frame to place the node by: no node.
TEST_F(Nodes, NamedPointNodeOfAMissingNameIsNotMade) {
    make_model(rotation(0.1, 0.1), {});
    const std::uint32_t P = parent(parent_frame);
    place_parent(turned(0.0, 0.0, {}));
    write_u32(record_of(P) + GameTaskRecord::instance, instance);
    const std::int32_t top = free_record_top();
    const std::size_t free_slots = chain(free_head()).size();
    EXPECT_EQ(point_node(P, "tail", 0), none);
    // Records and list slots are both counted, so a node made and then dropped without giving back
    // its watch list would show.
    EXPECT_EQ(free_record_top(), top);
    EXPECT_EQ(chain(free_head()).size(), free_slots);
    EXPECT_EQ(tasks_along(read_u16(AttachedNodeData::list_head)), (std::vector<std::uint32_t>{none}));
}

// What the nodes' handler was sent, seen by a wrapper bound at its address.
struct Sent {
    std::uint32_t message;
    float step;
};
// A handler is a plain function with no place for test state, so the log is reached through this
// pointer. It is null outside the one test that uses it.
std::vector<Sent>* sent_log = nullptr;
void watch_handler(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]);
    // The third argument is the address of a time only in a step message. Other messages are
    // logged with 0 and nothing is read through their argument.
    const float step = message == task_msg_step ? translated::support::load_float(rdram, ctx->r[mips::a2]) : 0.0f;
    if (sent_log != nullptr) sent_log->push_back({message, step});
    // Passing the message on keeps the node's real behaviour, so the creators still find a working
    // node after each message.
    func_800365A0(rdram, ctx);
}

TEST_F(Nodes, EachCreatorGivesTheFirstStepItsOwnTimeFromTheImage) {
    std::vector<Sent> log;
    sent_log = &log;
    // The handler comes back and the log goes, however the test ends.
    struct Restore {
        // Declared after the log, so it is destroyed first: the pointer is cleared while the log
        // still exists, even when an assertion leaves the test early.
        ~Restore() {
            sent_log = nullptr;
            translated::testing::restore_main_segment();
        }
    } restore;
    translated::testing::bind_in_place_of_landed(AttachedNodeData::handler, watch_handler,
                                                 "sees the messages the creators send their new node");
    make_model(rotation(0.0, 0.0), {});
    place_parent(turned(0.0, 0.0, {}));
    const std::uint32_t P = parent(parent_frame);
    write_u32(record_of(P) + GameTaskRecord::instance, instance);
    put(offset, {0, 0, 1});
    write_cstring(name, "gun");
    struct Case {
        GeneratedFunction* creator;
        std::uint32_t a1, a2;
        float step;
    };
    // All three creators take the parent first, but the second argument differs: no initial
    // placement, the offset, or the point's name. The expected times are 1/30, 1/20 and 1/60.
    for (const Case& c : {Case{func_80036C50, 0, 0, Values::relative_step}, Case{func_80036AB4, offset, 0, Values::offset_step},
                          Case{func_80036DE4, name, 0, Values::point_step}}) {
        log.clear();
        ASSERT_NE(call_v0(c.creator, {P, c.a1, c.a2}), none);
        // Exactly two messages, the create and then the step; a creator that skipped its first
        // step would return a node not yet placed.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].message, task_msg_create);
        EXPECT_EQ(log[1].message, task_msg_step);
        // Compared exactly, as the time should pass from the image to the message without any
        // arithmetic.
        EXPECT_EQ(log[1].step, c.step);
    }
}

}  // namespace
