// The falling piece cut out of an owner's model, on the real task system
// over a planted ground (flat at `ground`): the cut keeps the owner's tree whole, the spin
// axis across the throw and the bounce, the rest after a slow bounce, the
// one report and its two outcomes, the placing message, the world matrix
// of a node against Eigen's chain product, and the unknown part name.
#include <bit>
#include <cmath>
#include <set>
#include <vector>

#include <Eigen/Dense>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/stand_ins.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "ground/ground.h"
#include "records/assets.h"
#include "records/ground.h"
#include "records/model_mesh.h"

namespace {

using namespace effect_tasks_test;
using B = DetachedPartBlock;
using A = DetachedPartArgs;
using K = DetachedPartData;
using R = DetachedPartReport;
using Eigen::Matrix4d;
using Eigen::Vector3d;
using translated::testing::Register;

// Each name takes a slot of 16 bytes from `names`. The five parts use slots 0 to 4, the unknown
// name uses slot 7, and slot 12 would already be `matrix_out`.
constexpr std::uint32_t args = 0x80596000u, step_word = 0x80596040u, names = 0x80596080u, matrix_out = 0x80596140u;
constexpr std::uint32_t instance = 0x80597000u, model = 0x80597400u, node_index = 0x80597500u,
                        part_names = 0x80597600u;
// Y grows downward: a piece at y = 7.5 is half a unit into the ground, and a positive y velocity
// is a fall.
constexpr float ground = 7.0f;
// The owner: the spinner's handler, stood in for.
constexpr std::uint32_t owner_handler = 0x8006C620u;

// The tree: the root 0 holds 1, 2 and 3 in that order; 2 holds 4.
constexpr std::uint32_t part_count = 5;
const char* const part_name[part_count] = {"root", "first", "middle", "last", "below"};
// The tests' own copy of the tree, which no cut changes. Expected results are worked out from it,
// while the links in memory are what is being tested.
constexpr int parent_of[part_count] = {-1, 0, 0, 0, 2};

struct Values {
    // Opposite signs, so that the axes tell them apart after normalising.
    static constexpr float one = 1.0f, axis = -1.0f;
    static constexpr float young = 0.05f, slow2 = 0.01f, rest = 0.3f, bounce_step = 0.25f;
};

class DetachedPart : public EffectTasksTest {
protected:

    translated::testing::StandIns owner_stand_in;
    struct Report {
        std::uint32_t handle;
        Vector3d point;
    };
    std::vector<Report> reports;
    // Read at the moment a report arrives, so a test must set it before the step that makes the
    // piece report.
    bool accept = true;
    std::uint32_t owner = 0;

    void SetUp() override {
        EffectTasksTest::SetUp();
        translated::testing::plant_ground_game_data(rdram);
        translated::testing::GroundGrid g = translated::testing::GroundGrid::distinct(8, 8);
        g.height_base = ground;
        translated::testing::plant_ground_grid(rdram, g);
        using V = Values;
        const std::pair<std::uint32_t, float> values[] = {{K::one, V::one},     {K::axis, V::axis},
                                                          {K::young, V::young}, {K::slow2, V::slow2},
                                                          {K::rest, V::rest},   {K::bounce_step, V::bounce_step}};
        for (const auto& [at, v] : values) write_float(at, v);
        owner_stand_in.add_in_place_of_landed({"owner", owner_handler, translated::section_main, 0, {}, {}, {},
                            [this](std::uint8_t* rd, translated::testing::StandInRegisters& r) {
                                // This answer is set before the message is looked at, so messages
                                // other than the report get 1 as well.
                                r.set_v0(1);
                                if ((mips::lo32(r.a(1)) & 0xFFFF) != K::msg_report) return;
                                const mips::gpr a = r.record(2, R::size);
                                // The handle must be copied out before the answer is given,
                                // because accepting writes over the same halfword.
                                Report got{mips::load_u16(rd, a + R::handle), {}};
                                for (int k = 0; k < 3; ++k) got.point[k] = std::bit_cast<float>(mips::load_u32(rd, a + R::point + 4 * k));
                                reports.push_back(got);
                                if (accept) mips::sh(rd, a + R::handle, R::accepted);
                            }},
                           "the piece's tests read the reports it sends and answer them both ways, "
                           "which the spinner's own handler does only for its two collapse pieces");
        owner_stand_in.bind();
        plant_model();
        owner = call_v0(func_800373BC, {owner_handler, 0, 2, 20});
        // Gives the owner the planted instance, the model its pieces are cut from.
        write_u32(record_of(owner) + GameTaskRecord::instance, instance);
    }

    // A model of five parts, each a node of the instance with its links and
    // a distinct local matrix.
    void plant_model() {
        // Tests that cut several pieces call this again before each one. It rewrites all the links
        // and local matrices, so a case does not start from the tree the previous cut left.
        write_u32(instance + ModelInstance::model, model);
        write_u16(instance + ModelInstance::flags, 0);
        write_u32(model + ModelRecord::node_index, node_index);
        write_u32(model + ModelRecord::part_names, part_names);
        write_u16(node_index + NodeIndexBlock::part_count, part_count);
        for (std::uint32_t p = 0; p < part_count; ++p) {
            const std::uint32_t e = part_names + PartNameEntry::size * p;
            // Clearing the whole entry first leaves the name ended by a zero, since the copy below
            // stops before the terminator.
            for (std::uint32_t c = 0; c < PartNameEntry::size; ++c) write_u8(e + c, 0);
            for (std::uint32_t c = 0; part_name[p][c] != 0; ++c) write_u8(e + c, static_cast<std::uint8_t>(part_name[p][c]));
            write_u8(e + PartNameEntry::part, p);
            translated::testing::plant_name(rdram, names + 16 * p, part_name[p]);
        }
        // An empty name after the fifth entry closes the table, for a lookup that matches none of
        // the five.
        write_u8(part_names + PartNameEntry::size * part_count, 0);
        for (std::uint32_t p = 0; p < part_count; ++p) {
            const std::uint32_t n = node(p);
            // Zeroing first removes links left by an earlier cut, and leaves the root with parent
            // 0, the end of each chain.
            for (std::uint32_t k = 0; k < ModelNode::size; k += 4) write_u32(n + k, 0);
            if (parent_of[p] >= 0) write_u32(n + ModelNode::parent, node(parent_of[p]));
            set_local(p, local(p));
        }
        // Siblings are linked in both directions, because `walk` checks each `previous` against
        // the node it came from.
        const auto link = [&](std::uint32_t a, std::uint32_t b) {
            write_u32(node(a) + ModelNode::next, node(b));
            write_u32(node(b) + ModelNode::previous, node(a));
        };
        link(1, 2);
        link(2, 3);
        // A parent stores only its first child; parts 2 and 3 are reached from part 1 through
        // `next`.
        write_u32(node(0) + ModelNode::first_child, node(1));
        write_u32(node(2) + ModelNode::first_child, node(4));
    }
    static std::uint32_t node(std::uint32_t p) { return instance + ModelInstance::part(p); }

    // A rotation about a tilted axis and a translation, different for each
    // part; as a 4x4 matrix of the game's layout (the rotation's rows, then
    // the translation column).
    static Matrix4d local(std::uint32_t p) {
        // The angle runs from 0.3 radians for part 0 to 1.9 for part 4, and the axis tilts
        // differently each time. Such rotations do not commute, so a chain multiplied in the wrong
        // order gives a visibly different matrix.
        const Eigen::Matrix3d r =
            Eigen::AngleAxisd(0.3 + 0.4 * p, Vector3d(1.0, 2.0 + p, -1.0).normalized()).toRotationMatrix();
        Matrix4d m = Matrix4d::Identity();
        m.topLeftCorner<3, 3>() = r;
        m.block<3, 1>(0, 3) = Vector3d(1.0 + p, -2.0 * p, 0.5 * p);
        return m;
    }
    void set_local(std::uint32_t p, const Matrix4d& m) { write_m(node(p) + ModelNode::matrix, m); }
    // Writes twelve floats, 48 bytes: the nine of the rotation row by row, then the translation
    // from offset 36. Element (1, 2), for example, lands at 4 x (3 x 1 + 2) = 20. The bottom row 0
    // 0 0 1 is not stored, and `read_m` restores it from the identity.
    void write_m(std::uint32_t at, const Matrix4d& m) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) write_float(at + 4 * (3 * r + c), static_cast<float>(m(r, c)));
            write_float(at + 36 + 4 * r, static_cast<float>(m(r, 3)));
        }
    }
    Matrix4d read_m(std::uint32_t at) const {
        Matrix4d m = Matrix4d::Identity();
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m(r, c) = read_float(at + 4 * (3 * r + c));
            m(r, 3) = read_float(at + 36 + 4 * r);
        }
        return m;
    }
    // The chain product: the root's local matrix after ... after the
    // parent's after the node's own.
    Matrix4d world(std::uint32_t p) const {
        // For part 4 the loop visits 2 and then 0, giving local 0 x local 2 x local 4. It reads
        // the matrices now in memory, so the expected value must be taken before a cut, which
        // replaces the cut node's local matrix.
        Matrix4d m = read_m(node(p) + ModelNode::matrix);
        for (int q = parent_of[p]; q >= 0; q = parent_of[q]) m = read_m(node(q) + ModelNode::matrix) * m;
        return m;
    }

    // Fills the argument block and creates the piece through the real task system, returning its
    // handle. The block is shared by all pieces, so each call overwrites the previous arguments.
    std::uint32_t piece(std::uint32_t part, Vector3d v, float timer = 1.0f, float ratio = 0.5f,
                        Vector3d pivot = {0.5, -0.25, 1.0}, float acceleration = 4.0f, float spin = 2.0f) {
        write_u16(args + A::owner, owner);
        write_u32(args + A::part_name, names + 16 * part);
        put(args + A::velocity, v);
        write_float(args + A::acceleration, acceleration);
        write_float(args + A::timer, timer);
        write_float(args + A::bounce_ratio, ratio);
        put(args + A::pivot, pivot);
        write_float(args + A::spin_speed, spin);
        return call_v0(func_800373BC, {K::handler, args, K::task_flags, 21});
    }
    std::uint32_t data(std::uint32_t h) const { return read_u32(record_of(h) + GameTaskRecord::data); }
    Vector3d v3(std::uint32_t a) const { return {read_float(a), read_float(a + 4), read_float(a + 8)}; }
    void put(std::uint32_t a, Vector3d v) {
        write_float(a, float(v.x()));
        write_float(a + 4, float(v.y()));
        write_float(a + 8, float(v.z()));
    }
    // The message carries the address of the time step, not its value.
    void step(std::uint32_t h, float dt) {
        write_float(step_word, dt);
        send(h, task_msg_step, step_word);
    }
    // Looks for the handle on the piece's own task list, so a task that has ended is simply not
    // found.
    bool alive(std::uint32_t h) const {
        for (std::uint32_t t : tasks_along(read_u16(K::list_head))) {
            if (t == h) return true;
        }
        return false;
    }
    // Every node reached from the root by first children and next
    // siblings, failing on a node met twice or a link that disagrees.
    std::vector<std::uint32_t> walk() {
        std::vector<std::uint32_t> seen;
        // The pending nodes form a stack, so the order is not that of the siblings: the whole tree
        // comes out as 0, 3, 2, 4, 1. Callers compare sets or counts for this reason.
        std::vector<std::uint32_t> todo = {node(0)};
        while (!todo.empty() && seen.size() <= part_count) {
            const std::uint32_t parent = todo.back();
            todo.pop_back();
            seen.push_back(parent);
            // Starting from 0 demands that a first child has no `previous`, which a cut of the
            // first sibling has to restore in the one that takes its place.
            std::uint32_t previous = 0;
            for (std::uint32_t c = read_u32(parent + ModelNode::first_child); c != 0 && seen.size() <= part_count;
                 c = read_u32(c + ModelNode::next)) {
                EXPECT_EQ(read_u32(c + ModelNode::parent), parent);
                EXPECT_EQ(read_u32(c + ModelNode::previous), previous);
                previous = c;
                todo.push_back(c);
            }
        }
        return seen;
    }
    // The inverse of `node`, which relies on the nodes lying one after another, `ModelNode::size`
    // apart.
    std::uint32_t part_of(std::uint32_t n) const { return (n - node(0)) / ModelNode::size; }
};

TEST_F(DetachedPart, TheWorldMatrixOfANodeIsTheChainProduct) {
    for (std::uint32_t p = 0; p < part_count; ++p) {
        SCOPED_TRACE(part_name[p]);
        // Part 0 is a chain of one matrix and part 4 a chain of three, so both the start and the
        // repeated step of the climb are covered.
        call_v0(func_8006E510, {node(p), matrix_out});
        const Matrix4d got = read_m(matrix_out), want = world(p);
        EXPECT_LT((got - want).cwiseAbs().maxCoeff(), 1e-5) << got << "\n\n" << want;
    }
}

TEST_F(DetachedPart, ACutLeavesTheRestOfTheTreeWholeAndRestsThePieceAtItsWorldPoint) {
    // Each part is a different case of unlinking: 2 has siblings on both sides and a child, 1 is
    // its parent's first child, 3 is the last sibling, and 4 is an only child, whose parent is
    // left with none.
    for (const std::uint32_t part : {2u, 1u, 3u, 4u}) {
        SCOPED_TRACE(part_name[part]);
        plant_model();
        // Taken before the piece is created, because creation already cuts the node and rewrites
        // its matrix.
        const Matrix4d before = world(part);
        const Vector3d pivot(0.5, -0.25, 1.0);
        const std::uint32_t h = piece(part, {1, 0, 0}, 1.0f, 0.5f, pivot);
        const std::uint32_t D = data(h);
        EXPECT_EQ(read_u32(D + B::node), node(part));
        for (const std::uint32_t link : {ModelNode::next, ModelNode::previous, ModelNode::parent}) {
            EXPECT_EQ(read_u32(node(part) + link), 0u);
        }
        std::set<std::uint32_t> found;
        for (const std::uint32_t n : walk()) EXPECT_TRUE(found.insert(part_of(n)).second) << "twice: " << part_of(n);
        std::set<std::uint32_t> want;
        for (std::uint32_t p = 0; p < part_count; ++p) {
            bool under = false;
            // A part is missing from the rest if the cut part is itself or one of its ancestors.
            // Cutting 2 takes 4 along and leaves 0, 1 and 3; cutting 4 leaves 0 to 3.
            for (int q = int(p); q >= 0; q = parent_of[q]) under = under || std::uint32_t(q) == part;
            if (!under) want.insert(p);
        }
        EXPECT_EQ(found, want);
        // The placing message at creation: the node's local matrix is now
        // its old world matrix, the pose the identity at the position.
        EXPECT_LT((read_m(node(part) + ModelNode::matrix) - before).cwiseAbs().maxCoeff(), 1e-5);
        EXPECT_LT((v3(D + B::position) - Vector3d(before.block<3, 1>(0, 3))).norm(), 1e-6);
        // The rest matrix's translation is minus the pivot, so the sum is zero. This makes the
        // piece turn about its pivot rather than about the node's origin.
        EXPECT_LT((v3(D + B::rest_matrix + 36) + pivot).norm(), 1e-7);
        EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::object), D + B::pose);
        EXPECT_TRUE(alive(h));
        end(h);
    }
}

TEST_F(DetachedPart, TheSpinAxisLiesAcrossTheThrowAndTheUprightOnesDiffer) {
    struct Case {
        const char* name;
        Vector3d v, axis;
    };
    // The axis is horizontal and at right angles to the throw's horizontal part. For (3, 4, 4) it
    // is (-4, 0, 3) / 5 = (-0.8, 0, 0.6), and 3 x -4 + 4 x 3 = 0. A vertical throw has no
    // horizontal part to work from and gets the x axis.
    const Case cases[] = {
        {"straight up", {0, -5, 0}, {1, 0, 0}},
        {"along x", {2, 0, 0}, {0, 0, 1}},
        {"across", {3, 4, 4}, Vector3d(-4, 0, 3).normalized()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plant_model();
        const std::uint32_t h = piece(1, c.v);
        EXPECT_LT((v3(data(h) + B::spin_axis) - c.axis).norm(), 1e-6);
        EXPECT_EQ(v3(data(h) + B::forward), Vector3d(0, 0, Values::one));
        EXPECT_EQ(v3(data(h) + B::up), Vector3d(0, Values::one, 0));
        end(h);
    }
}

TEST_F(DetachedPart, AnUprightBounceTurnsAboutTheBouncesOwnAxis) {
    // Falling into the ground at 7, just past it; the bounce keeps half.
    const std::uint32_t h = piece(1, {0, 10, 0}, 5.0f, 0.5f, {0, 0, 0}, 0.0f, 2.0f);
    const std::uint32_t D = data(h);
    // Creation puts the piece at its node's world point, so the position under test must be
    // written afterwards.
    put(D + B::position, {3, 7.5, 5});
    step(h, 0.1f);
    // A vertical throw starts with the axis (1, 0, 0), so the opposite sign shows that the bounce
    // chose the axis anew.
    EXPECT_LT((v3(D + B::spin_axis) - Vector3d(-1, 0, 0)).norm(), 1e-6) << "the bounce's axis, not the throw's";
    EXPECT_NEAR(read_float(D + B::spin_speed), 1.0f, 1e-6);
    EXPECT_LT(read_float(D + B::velocity + 4), 0.0f) << "thrown back";
    // With no acceleration the speed after the bounce is exactly the kept share, 10 x 0.5 = 5; the
    // spin is halved in the same way, from 2 to 1.
    EXPECT_NEAR(v3(D + B::velocity).norm(), 5.0, 1e-5);
    end(h);
}

TEST_F(DetachedPart, ABounceBelowTheRestSpeedStopsMotionAndSpinButTheAccelerationStillActs) {
    // The bounce would keep 0.2 x 0.5 = 0.1, below the rest speed of 0.3, so the piece stops
    // instead of being thrown back.
    const std::uint32_t h = piece(1, {0, 0.2, 0}, 5.0f, 0.5f, {0, 0, 0}, 4.0f, 2.0f);
    const std::uint32_t D = data(h);
    put(D + B::position, {3, 7.5, 5});
    step(h, 0.1f);
    EXPECT_EQ(read_float(D + B::spin_speed), 0.0f);
    // The position is unchanged although the velocity ends at 0.4, which fixes the order within a
    // step: bounce, then move, then accelerate.
    EXPECT_EQ(v3(D + B::position), Vector3d(3, 7.5, 5));
    EXPECT_EQ(read_float(D + B::velocity), 0.0f);
    EXPECT_EQ(read_float(D + B::velocity + 8), 0.0f);
    EXPECT_FLOAT_EQ(read_float(D + B::velocity + 4), 4.0f * 0.1f);
    end(h);
}

TEST_F(DetachedPart, TheReportIsSentOnceAndTheOwnersAnswerDecidesThePiecesEnd) {
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "accepted" : "not accepted");
        plant_model();
        accept = accepted;
        reports.clear();
        const Vector3d pivot(0.5, -0.25, 1.0);
        // The timer of 0.15 outlasts the first step of 0.1 and runs out in the second, where the
        // report is due. Zero velocity, acceleration and spin keep the piece still until then.
        const std::uint32_t h = piece(1, {0, 0, 0}, 0.15f, 0.5f, pivot, 0.0f, 0.0f);
        const std::uint32_t D = data(h);
        put(D + B::position, {3, 1, 5});
        step(h, 0.1f);
        EXPECT_TRUE(reports.empty());
        const Vector3d lying = v3(D + B::position);
        step(h, 0.1f);
        // An assertion that leaves the test, because the lines below index the first report.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].handle, h);
        // The reported point is the pivot's place in the world, not the block's position.
        EXPECT_LT((reports[0].point - (lying + pivot)).norm(), 1e-6);
        EXPECT_EQ(alive(h), accepted);
        // Only an accepted piece is still there to be stepped. Three more steps with the timer
        // already run out must not produce a second report.
        for (int i = 0; i < 3 && accepted; ++i) step(h, 0.1f);
        EXPECT_EQ(reports.size(), 1u);
        if (accepted) {
            // After acceptance the task stays alive but no longer has an object.
            EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::object), 0u);
            EXPECT_EQ(v3(D + B::position), lying) << "it lies where it reported";
            // A piece that was not accepted has already ended by itself, so only the accepted one
            // is ended here.
            end(h);
        }
    }
}

TEST_F(DetachedPart, ThePieceEndsWhenItsOwnerLeaves) {
    const std::uint32_t h = piece(1, {1, 0, 0});
    ASSERT_TRUE(alive(h));
    end(owner);
    // The piece finds its owner gone when it handles its next step.
    step(h, 0.1f);
    EXPECT_FALSE(alive(h));
}

TEST_F(DetachedPart, PlacingWithoutAViewOnlyPlacesTheNode) {
    const Vector3d pivot(0.5, -0.25, 1.0);
    const Matrix4d before = world(1);
    const std::uint32_t h = piece(1, {1, 0, 0}, 1.0f, 0.5f, pivot);
    const std::uint32_t D = data(h);
    const Vector3d at(0, 0, 40);
    // Moving the piece away from where creation placed it means the matrix checked below can only
    // come from the message sent here.
    put(D + B::position, at);
    // The cut left this link at 0. A nonzero mark shows any write to it, even one that stores 0
    // again.
    write_u32(node(1) + ModelNode::next, 0x1234);
    send(h, K::msg_place, 0);
    EXPECT_EQ(read_u32(node(1) + ModelNode::next), 0x1234u) << "no draw list touched";
    // The pose (upright at position + pivot) after the rest matrix (the old
    // world rotation with -pivot as its translation).
    Matrix4d pose = Matrix4d::Identity(), rest = before;
    pose.block<3, 1>(0, 3) = at + pivot;
    rest.block<3, 1>(0, 3) = -pivot;
    // The pose has no rotation, so the pivot cancels out: the product keeps the old world rotation
    // and its translation is at + pivot - pivot = (0, 0, 40).
    EXPECT_LT((read_m(node(1) + ModelNode::matrix) - pose * rest).cwiseAbs().maxCoeff(), 1e-5);
    end(h);
}

TEST_F(DetachedPart, AnUnknownPartEndsThePieceWithOneLineAndCutsNothing) {
    translated::testing::plant_name(rdram, names + 16 * 7, "nothere");
    write_u16(args + A::owner, owner);
    write_u32(args + A::part_name, names + 16 * 7);
    // Capturing starts just before the creation, since the lookup fails, and the line is printed,
    // during that call.
    testing::internal::CaptureStdout();
    const std::uint32_t h = call_v0(func_800373BC, {K::handler, args, K::task_flags, 21});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[aesk] func_8006DDD0"), std::string::npos) << out;
    // The creation call still returns a handle, but the task behind it is no longer on the list.
    EXPECT_FALSE(alive(h));
    EXPECT_EQ(walk().size(), part_count);
    EXPECT_EQ(read_u32(node(0) + ModelNode::first_child), node(1));
}

TEST_F(DetachedPart, ARootWithoutSiblingsIsCutWithoutAParentsWord) {
    // The root has neither parent nor siblings, so no neighbour's link needs changing. Parts 1 to
    // 4 go with it, still linked beneath it.
    const std::uint32_t h = piece(0, {1, 0, 0});
    EXPECT_EQ(read_u32(data(h) + B::node), node(0));
    EXPECT_EQ(read_u32(node(1) + ModelNode::parent), node(0)) << "its children stay its own";
    EXPECT_EQ(read_u32(node(0) + ModelNode::first_child), node(1));
    end(h);
}

TEST_F(DetachedPart, AWalkUpACycleOfParentsStopsWithOneLine) {
    // Closes the loop 4, 2, 0, 4, so a climb that waits for a parent of 0 would never end.
    write_u32(node(0) + ModelNode::parent, node(4));
    testing::internal::CaptureStdout();
    call_v0(func_8006E510, {node(4), matrix_out});
    const std::string out = testing::internal::GetCapturedStdout();
    // Exactly one line break means the message is printed once and not at each turn of the loop.
    // The routine returns to its caller here, so no child process is needed.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("[aesk] func_8006E510: the parent links"), std::string::npos) << out;
}

// Uses no fixture: it installs the code binder alone and checks that looking up each address
// yields the very function the other tests call directly.
TEST(DetachedPartLookup, TheHandlerAndTheMatrixRoutineAnswerAtTheirAddresses) {
    translated::testing::CodeBinder binder;
    binder.install();
    EXPECT_EQ(vantor::get_function(DetachedPartData::handler), &func_8006DDD0);
    EXPECT_EQ(vantor::get_function(0x8006E510u), &func_8006E510);
}

}  // namespace
