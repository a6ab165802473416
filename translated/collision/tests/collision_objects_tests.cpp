// Segments against an object's bounding sphere and its collision parts,
// checked against ray-sphere, ray-slab and ray-cylinder intersections in
// double precision, with the node chain's world matrix from Eigen.
#include <algorithm>
#include <limits>
#include <random>

#include "collision/tests/collision_fixture.h"

namespace {

using namespace collision_test;

double uniform(std::mt19937& g, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g); }
// Picks from a cube of half side reach, not from a ball. Braces evaluate from left to right, so a
// fixed seed draws x, y and z in the same order on every run.
Vec random_vec(std::mt19937& g, double reach) { return {uniform(g, -reach, reach), uniform(g, -reach, reach), uniform(g, -reach, reach)}; }

// What a segment p + t d, t in [0, 1], does with a sphere: the start inside
// counts; else its entry t.
struct SphereAnswer {
    bool hit;
    bool inside;
    // Stays 0 for a start inside, where there is no entry ahead.
    double t;
    double margin;  // how far the case lies from changing its answer
};

// Projects the centre onto the line: b * b / l2 is the squared distance along it, so disc is the
// squared radius less the squared distance of the centre from the line. With p = (10, 0, 0), d =
// (-16, 0, 0), r2 = 4 and the centre at 0, disc is 4 and t = (10 - 2) / 16 = 0.5. The vector must
// not be zero, as its length divides.
SphereAnswer sphere_oracle(const Vec& centre, double r2, const Vec& p, const Vec& d) {
    const Vec oc = centre - p;
    const double m = oc.squaredNorm(), l2 = d.squaredNorm(), b = oc.dot(d);
    const double disc = b * b / l2 + r2 - m;
    if (m <= r2) return {true, true, 0.0, (r2 - m) / r2};
    // The start is known to be outside here, so a negative b means that the sphere lies behind it.
    if (b < 0 || disc <= 0) return {false, false, 0.0, std::min(std::fabs(disc), std::fabs(b)) / r2};
    const double t = (b / std::sqrt(l2) - std::sqrt(disc)) / std::sqrt(l2);
    return {t <= 1.0, false, t, std::min(std::fabs(t - 1.0), disc / r2)};
}

class ObjectSegments : public CollisionTest {};

// Runs three routines on the same random case: func_8005F898 for the decision and the slot,
// func_8005F5B8 for the entry in f0, and func_8005F388 for the whole test with its contact record.
// No collision parts are planted, so the sphere alone decides.
TEST_F(ObjectSegments, TheSphereDecisionAndEntryMatchARaySphereIntersection) {
    std::mt19937 g(115);
    int hits = 0, misses = 0, insides = 0;
    for (int i = 0; i < 1000; ++i) {
        // The scale is the same on each axis, so the sphere stays a sphere and column 0 alone
        // gives the world radius below.
        const Affine placed{rotation(uniform(g, 0, 360), random_vec(g, 1)) * uniform(g, 0.5, 2.0), random_vec(g, 50)};
        const Vec local = random_vec(g, 5);
        const double local_r2 = uniform(g, 1, 100);
        // The slot is given back and the stack refilled for each case. Clearing only the
        // instance's slot would drain the eight entries and send later cases to the overflow slot,
        // against the check for slot 1.
        write_u8(instance + ModelInstance::slot, 0);
        write_u16(InstanceSlots::free_top, free_slots - 1);
        set_node(0, placed, -1);
        set_sphere(local_r2, local);
        const Vec centre = placed(local);
        const double r2 = local_r2 * placed.r.col(0).squaredNorm();
        const Vec p = centre + random_vec(g, 3 * std::sqrt(r2));
        // Aimed near the sphere, and too short or long enough.
        const Vec d = (centre + random_vec(g, 1.5 * std::sqrt(r2)) - p) * uniform(g, 0.3, 1.6);
        const SphereAnswer want = sphere_oracle(centre, r2, p, d);
        // The routines work in floats and the oracle in doubles, so a case this near to a change
        // of answer could differ by rounding alone.
        if (want.margin < 1e-3) continue;
        const std::uint32_t sphere = [&] {
            write_vec(start, p);
            write_vec(vector, d);
            set_args({instance, model + ModelRecord::bounds, start, vector});
            call(func_8005F898);
            return v0();
        }();
        ASSERT_EQ(sphere != 0, want.hit) << "case " << i;
        if (!want.hit) {
            ++misses;
            EXPECT_EQ(segment(func_8005F388, p, d), 0u);
            continue;
        }
        EXPECT_EQ(sphere, InstanceSlots::slot(1));
        want.inside ? ++insides : ++hits;
        // The start and vector records still hold what the lambda above wrote.
        set_args({instance, start, vector});
        call(func_8005F5B8);
        const double scale = 1.0 + std::fabs(want.t);
        // A start inside has no entry ahead of it, so the oracle has no value to compare with f0.
        if (!want.inside) {
            EXPECT_NEAR(mips::fpr_s(&ctx, 0), want.t, 1e-4 * scale) << "case " << i;
        }
        // The sphere branch's contact record.
        ASSERT_EQ(segment(func_8005F388, p, d), 1u);
        const double t = read_float(hit + CollisionHit::t);
        if (!want.inside) {
            EXPECT_NEAR(t, want.t, 1e-4 * scale);
            const Vec at = p + t * d;
            EXPECT_LT((read_vec(hit + CollisionHit::point) - at).norm(), 1e-4 * (at.norm() + 1));
            // The direction points from the contact towards the centre, so into the sphere.
            EXPECT_LT((read_vec(hit + CollisionHit::direction) - (centre - at).normalized()).norm(), 1e-3);
            EXPECT_NEAR(read_float(hit + CollisionHit::distance), t * d.norm(), 1e-4 * (t * d.norm() + 1));
        }
        // r2 * sqrt(r2) is the cube of the radius, so the measure grows like a volume. It is the
        // same for a start inside.
        EXPECT_NEAR(read_float(hit + CollisionHit::size_measure), Planted::sphere_size * r2 * std::sqrt(r2),
                    1e-4 * Planted::sphere_size * r2 * std::sqrt(r2));
        EXPECT_EQ(read_u32(hit + CollisionHit::surface), 0u);
    }
    // These counts guard against a test that passes because its cases were skipped. A ball of
    // radius r fills about 4.19 / 216 of the cube that starts are drawn from, so some 19 in 1000
    // begin inside, which is why that bound is low.
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
    EXPECT_GT(insides, 10);
}

struct SphereCase {
    const char* name;
    Vec p, d;
    bool reached;
};

TEST_F(ObjectSegments, TheSphereEdgeCases) {
    // The radius is 2 on an identity root. From x = 10, a vector of -7.5 ends at 2.5, outside; one
    // of -8.5 ends at 1.5 and enters at t = 8 / 8.5, about 0.94. The line at y = 2.5 passes half a
    // unit clear.
    set_sphere(4.0, {0, 0, 0});
    const SphereCase cases[] = {
        {"a zero vector never reaches, even from inside", {0.5, 0, 0}, {0, 0, 0}, false},
        {"a zero vector outside", {5, 0, 0}, {0, 0, 0}, false},
        {"behind an outside start", {5, 0, 0}, {10, 0, 0}, false},
        {"a start inside, moving out", {0.5, 0, 0}, {10, 0, 0}, true},
        {"short of the sphere", {10, 0, 0}, {-7.5, 0, 0}, false},
        {"just reaching it", {10, 0, 0}, {-8.5, 0, 0}, true},
        {"passing beside it", {10, 2.5, 0}, {-20, 0, 0}, false},
    };
    for (const SphereCase& c : cases) {
        EXPECT_EQ(segment(func_8005F388, c.p, c.d) == 1, c.reached) << c.name;
        set_args({instance, start, vector});
        call(func_8005F5B8);
        if (!c.reached) {
            // Compared exactly, because no_entry is a fixed mark and not a computed entry. A zero
            // vector gives it too, even from inside the sphere.
            EXPECT_EQ(mips::fpr_s(&ctx, 0), Planted::no_entry) << c.name;
        }
    }
}

// ---- the collision parts ----------------------------------------------------------------------

// A chain of three nodes: the root and its child scale evenly, the leaf
// scales each axis its own way, so that every world column stays
// orthogonal to the others and the box stays a box.
class CollisionParts : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        // The even scales multiply to 1.5 * 0.8 = 1.2 at node 1, and the leaf's axes end at 1.56,
        // 0.72 and 2.4. The leaf's diagonal stands to the right of its rotation, so it stretches
        // the node's own axes and leaves them at right angles.
        chain[0] = {rotation(30, {0, 1, 0}) * 1.5, {10, 5, -3}};
        chain[1] = {rotation(25, {1, 0.3, 0}) * 0.8, {2, -1, 4}};
        chain[2] = {rotation(-40, {0.2, 1, 0.5}) * Eigen::Vector3d(1.3, 0.6, 2.0).asDiagonal(), {-1, 3, 0.5}};
        // Each node gets its matrix relative to its parent, so the routine under test has to walk
        // the chain to find the world placement.
        for (int i = 0; i < 3; ++i) set_node(i, chain[i], i - 1);
        // A sphere that every segment reaches.
        set_sphere(1.0e8, {0, 0, 0});
    }
    Affine world(int node) const {
        Affine w = chain[node];
        // Goes from the node up to the root, putting each parent on the left, so that the root's
        // matrix acts last.
        for (int i = node - 1; i >= 0; --i) w = chain[i] * w;
        return w;
    }
    // The test's copy of what SetUp planted. Replacing a node through set_node alone leaves
    // world() answering for the old one.
    Affine chain[3];
};

struct SlabAnswer {
    bool hit;
    // Negative when the start is already past the entry, which together with a hit means a start
    // inside the box.
    double entry;
    int axis;
    double direction;  // +1 entering the a side, -1 the b side
    double margin;
};

// The segment in the box's own frame against its slabs.
SlabAnswer slab_oracle(const Affine& w, const Vec& a, const Vec& b, const Vec& p, const Vec& d) {
    // Mapping the segment into the box's space turns its faces into plain axis bounds. The map is
    // affine, so t keeps its value and needs no conversion back.
    const Mat inverse = w.r.inverse();
    const Vec lp = inverse * (p - w.t), ld = inverse * d;
    double entry = -std::numeric_limits<double>::infinity(), exit = std::numeric_limits<double>::infinity();
    int axis = 0;
    double direction = 1;
    for (int k = 0; k < 3; ++k) {
        // Each axis gives the t at which the segment crosses its two bounds. The box is entered at
        // the last of the entries and left at the first of the exits: from x = -10 with a vector
        // of 20, bounds of -6 and -4 give 0.2 and 0.3.
        const double ta = (a[k] - lp[k]) / ld[k], tb = (b[k] - lp[k]) / ld[k];
        const double in = std::min(ta, tb), out = std::max(ta, tb);
        if (in > entry) {
            entry = in;
            axis = k;
            // Moving up an axis enters through the a side, moving down through the b side.
            direction = ld[k] >= 0 ? 1 : -1;
        }
        exit = std::min(exit, out);
    }
    const bool hit = exit > entry && entry <= 1 && exit >= 0;
    // The distance of the entry from 0 is included because its sign decides between a start inside
    // and an entry from outside, which fill the contact record differently.
    const double margin = std::min({std::fabs(exit - entry), std::fabs(entry - 1), std::fabs(exit), std::fabs(entry)});
    return {hit, entry, axis, direction, margin};
}

// Checks the list's box code on the leaf, where all three matrices count and the axes have
// different scales.
TEST_F(CollisionParts, ABoxOnAThreeLevelChainMatchesTheSlabsOfItsWorldPlacement) {
    const Vec a{-1, -2, -0.5}, b{2, 1, 1.5};
    set_parts({{CollisionPart::box, 2, a, b}});
    const Affine w = world(2);
    const Vec centre = w((a + b) / 2);
    std::mt19937 g(2);
    int hits = 0, misses = 0, insides = 0;
    for (int i = 0; i < 1000; ++i) {
        const Vec p = centre + random_vec(g, 8);
        // Aims at a point near the box's centre and then cuts the vector short or lets it run
        // past, so hits, side misses and segments that stop too early all occur.
        const Vec d = (centre + random_vec(g, 3) - p) * uniform(g, 0.3, 1.6);
        const SlabAnswer want = slab_oracle(w, a, b, p, d);
        if (want.margin < 1e-3) continue;
        ASSERT_EQ(segment(func_8005F388, p, d), want.hit ? 1u : 0u) << "case " << i;
        EXPECT_EQ(v1(), want.hit ? 1u : 0u) << "the parts' own result";
        if (!want.hit) {
            ++misses;
            continue;
        }
        // The determinant carries the local volume into world space: 3 * 3 * 2 = 18, times 1.2
        // cubed and 1.3 * 0.6 * 2.0, is about 48.5.
        const double volume = (b - a).prod() * std::fabs(w.r.determinant());
        EXPECT_NEAR(read_float(hit + CollisionHit::size_measure), volume, 1e-4 * volume);
        EXPECT_EQ(read_u32(hit + CollisionHit::surface), 0u);
        if (want.entry < 0) {
            ++insides;
            EXPECT_EQ(read_float(hit + CollisionHit::t), 0.0f);
            EXPECT_EQ(read_float(hit + CollisionHit::distance), 0.0f);
            // Exact equality, as the contact point of a start inside is the start itself. The
            // direction is then that of the segment, since no face was entered.
            EXPECT_EQ(read_vec(hit + CollisionHit::point), read_vec(start));
            EXPECT_LT((read_vec(hit + CollisionHit::direction) - d.normalized()).norm(), 1e-5);
            continue;
        }
        ++hits;
        const double t = read_float(hit + CollisionHit::t);
        EXPECT_NEAR(t, want.entry, 1e-4) << "case " << i;
        EXPECT_LT((read_vec(hit + CollisionHit::point) - (p + want.entry * d)).norm(), 1e-3);
        EXPECT_NEAR(read_float(hit + CollisionHit::distance), t * d.norm(), 1e-4 * (t * d.norm() + 1));
        // The world column of the entered axis serves as the face's normal only because the
        // columns are at right angles. Its sign makes it point into the box.
        const Vec face = want.direction * w.r.col(want.axis).normalized();
        EXPECT_LT((read_vec(hit + CollisionHit::direction) - face).norm(), 1e-4) << "case " << i;
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
    EXPECT_GT(insides, 10);
}

// The direction is part of the answer here, as it depends on whether a cap, the side or an inside
// start gives the contact.
struct CylinderAnswer {
    bool hit;
    bool inside;
    double t;
    Vec direction;
    double margin;
};

// A vertical cylinder: base centre c, squared radius u, height h.
CylinderAnswer cylinder_oracle(const Vec& c, double u, double h, const Vec& p, const Vec& d) {
    const double inf = std::numeric_limits<double>::infinity();
    const double qx = p.x() - c.x(), qz = p.z() - c.z();
    const double q = qx * qx + qz * qz;
    // The top counts as within the height and the base does not. Starts close to either are
    // dropped by the margin below.
    const bool in_height = p.y() > c.y() && p.y() <= c.y() + h;
    if (q < u && in_height) {
        // From inside, the direction is the horizontal one towards the axis, whatever way the
        // segment runs.
        return {true, true, 0.0, Vec(-qx, 0, -qz).normalized(),
                std::min({(u - q) / u, std::fabs(p.y() - c.y()), std::fabs(c.y() + h - p.y())})};
    }
    // The horizontal reach.
    const double aa = d.x() * d.x() + d.z() * d.z(), bb = 2 * (qx * d.x() + qz * d.z()), cc = q - u;
    double s0 = -inf, s1 = inf;
    if (aa > 0) {
        const double disc = bb * bb - 4 * aa * cc;
        if (disc <= 0) return {false, false, 0, {}, std::fabs(disc) / (aa * u)};
        s0 = (-bb - std::sqrt(disc)) / (2 * aa);
        s1 = (-bb + std::sqrt(disc)) / (2 * aa);
    } else if (cc >= 0) {
        // A vertical segment never changes its horizontal distance, so outside the circle it
        // misses at any height. The margin of 1 keeps the case in the test.
        return {false, false, 0, {}, 1};
    }
    double y0 = -inf, y1 = inf;
    if (d.y() != 0) {
        // The two crossing times swap when the segment runs downwards, hence the min and max.
        const double ta = (c.y() - p.y()) / d.y(), tb = (c.y() + h - p.y()) / d.y();
        y0 = std::min(ta, tb);
        y1 = std::max(ta, tb);
    } else if (!in_height) {
        return {false, false, 0, {}, 1};
    }
    // The segment is in the cylinder only while it is within both the circle and the height, so
    // the later entry and the earlier exit bound it.
    const double entry = std::max(s0, y0), exit = std::min(s1, y1);
    // Starts inside have already returned, so a negative entry here belongs to a cylinder left
    // behind the start.
    const bool hit = entry < exit && entry >= 0 && entry < 1;
    // Assumes a cap at first: running down enters the top with direction -1, running up the base
    // with +1. If the circle was entered later than the height, the side was met and the direction
    // turns towards the axis.
    Vec direction(0, d.y() < 0 ? -1 : 1, 0);
    if (s0 > y0) {
        const Vec at = p + entry * d;
        direction = Vec(c.x() - at.x(), 0, c.z() - at.z()).normalized();
    }
    // The last term drops contacts near the rim, where rounding could swap cap and side and with
    // them the direction.
    const double margin = std::min({std::fabs(exit - entry), std::fabs(entry), std::fabs(entry - 1), std::fabs(s0 - y0)});
    return {hit, false, entry, direction, margin};
}

TEST_F(CollisionParts, ACylinderOnAChainMatchesAVerticalCylinderAtItsWorldBase) {
    const Vec base{0.5, -1, 0.2};
    const double height = 3, local_r2 = 2.5;
    set_parts({{CollisionPart::cylinder, 1, base, {height, local_r2, 0}}});
    const Affine w = world(1);
    const Vec c = w(base);
    // Node 1 scales by 1.2 overall, so the squared radius becomes 2.5 * 1.44 = 3.6 and the height
    // 3 * 1.2 = 3.6. Only these lengths and the base follow the node: the cylinder stays upright
    // although the node is tilted.
    const double u = local_r2 * w.r.col(0).squaredNorm(), h = height * w.r.col(1).norm();
    std::mt19937 g(3);
    int caps = 0, sides = 0, misses = 0, insides = 0;
    for (int i = 0; i < 1500; ++i) {
        const Vec p = c + Vec(0, h / 2, 0) + random_vec(g, 3 * std::sqrt(u));
        Vec d = (c + Vec(0, h / 2, 0) + random_vec(g, 1.5 * std::sqrt(u)) - p) * uniform(g, 0.3, 1.6);
        // Random vectors are hardly ever exactly level, so one case in ten is made so to reach the
        // branch without a vertical part.
        if (i % 10 == 0) d.y() = 0;  // level segments
        const CylinderAnswer want = cylinder_oracle(c, u, h, p, d);
        if (want.margin < 1e-3) continue;
        ASSERT_EQ(segment(func_8005F388, p, d), want.hit ? 1u : 0u) << "case " << i;
        if (!want.hit) {
            ++misses;
            continue;
        }
        const double t = read_float(hit + CollisionHit::t);
        EXPECT_NEAR(t, want.t, 1e-4) << "case " << i;
        EXPECT_LT((read_vec(hit + CollisionHit::direction) - want.direction).norm(), 1e-3) << "case " << i;
        if (want.inside) {
            ++insides;
            EXPECT_EQ(read_float(hit + CollisionHit::distance), 0.0f);
            // The distances from the base to the start and from the start to the top add up to h,
            // so the expected value does not depend on where the start lies. It uses another
            // factor than a contact from outside.
            EXPECT_NEAR(read_float(hit + CollisionHit::size_measure), (p.y() - c.y() + c.y() + h - p.y()) * u * Planted::inside_cylinder_size,
                        1e-3 * h * u);
            continue;
        }
        // The oracle gives a vertical part only to contacts on a cap.
        want.direction.y() != 0 ? ++caps : ++sides;
        EXPECT_NEAR(read_float(hit + CollisionHit::distance), t * d.norm(), 1e-4 * (t * d.norm() + 1));
        EXPECT_LT((read_vec(hit + CollisionHit::point) - (p + want.t * d)).norm(), 1e-3);
        EXPECT_NEAR(read_float(hit + CollisionHit::size_measure), Planted::cylinder_size * u * h, 1e-4 * u * h);
    }
    EXPECT_GT(caps, 30);
    EXPECT_GT(sides, 100);
    EXPECT_GT(misses, 100);
    EXPECT_GT(insides, 10);
}

struct ListCase {
    const char* name;
    std::vector<CollisionTest::Part> parts;
    bool contact;
    double t;  // of the contact
};

// The same segment from x = -10 along +x, 20 long, against lists of parts
// on the unplaced root.
TEST_F(CollisionParts, TheListIsTestedInOrderAndEndsAtItsMarks) {
    // With an identity root, the boxes' corners are world coordinates and t can be read off: x =
    // -6 is reached at 4 / 20 = 0.2.
    set_node(0, {}, -1);
    using P = CollisionTest::Part;
    const P near_box{CollisionPart::box, 0, {-6, -1, -1}, {-4, 1, 1}};  // entered at t = 0.2
    const P far_box{CollisionPart::box, 0, {4, -1, -1}, {6, 1, 1}};     // entered at t = 0.7
    const P missed_box{CollisionPart::box, 0, {-1, 5, -1}, {1, 7, 1}};
    const P end{0, CollisionPart::end_of_list, Vec::Zero(), Vec::Zero()};
    // It has the same corners as near_box, so only its shape number can keep it from being met.
    // near_box follows it in the case below and would give a contact if the odd part were merely
    // skipped.
    const P odd_shape{2, 0, {-6, -1, -1}, {-4, 1, 1}};
    const ListCase cases[] = {
        {"the first listed wins over a nearer later one", {far_box, near_box}, true, 0.7},
        {"a miss moves on", {missed_box, near_box}, true, 0.2},
        {"a first node of 255 is an empty list", {end, near_box}, false, 0},
        {"another shape ends the test", {missed_box, odd_shape, near_box}, false, 0},
        {"nothing met", {missed_box}, false, 0},
    };
    for (const ListCase& c : cases) {
        // Each case replaces the list that the previous one planted.
        set_parts(c.parts);
        ASSERT_EQ(segment(func_8005F388, {-10, 0, 0}, {20, 0, 0}), c.contact ? 1u : 0u) << c.name;
        if (c.contact) {
            EXPECT_NEAR(read_float(hit + CollisionHit::t), c.t, 1e-6) << c.name;
        }
        // Without a record the answer is the same.
        EXPECT_EQ(segment(func_8005F388, {-10, 0, 0}, {20, 0, 0}, 0), c.contact ? 1u : 0u) << c.name;
    }
}

TEST_F(CollisionParts, AStartInsideGivesTZeroAndDistanceZero) {
    using P = CollisionTest::Part;
    // The cylinder on the root, whose y axis stays vertical.
    const P parts_in[] = {{CollisionPart::box, 2, {-1, -1, -1}, {1, 1, 1}}, {CollisionPart::cylinder, 0, {0, -1, 0}, {2, 1, 0}}};
    for (const P& part : parts_in) {
        set_parts({part});
        // The point (0.1, 0.05, -0.1) lies inside both shapes: within the box's bounds of 1, and
        // in the cylinder between y = -1 and 1 at a squared distance of 0.02 from the axis, under
        // its 1.
        const Vec p = world(part.node)(Vec(0.1, 0.05, -0.1));
        ASSERT_EQ(segment(func_8005F388, p, {3, -1, 2}), 1u) << int(part.shape);
        EXPECT_EQ(read_float(hit + CollisionHit::t), 0.0f);
        EXPECT_EQ(read_float(hit + CollisionHit::distance), 0.0f);
        EXPECT_LT((read_vec(hit + CollisionHit::point) - p).norm(), 1e-5);
    }
}

TEST_F(CollisionParts, TheSurfaceEntryIsTheFirstOfTheNode) {
    set_parts({{CollisionPart::box, 2, {-1, -1, -1}, {1, 1, 1}}});
    // The start is the middle of the box, so each segment below has a contact and only the surface
    // word changes.
    const Vec p = world(2)(Vec(0, 0, 0));
    // Entries: "hull" on node 0, "fin" on node 2, "fin2" on node 2, then the end.
    const char* labels[] = {"hull", "fin", "fin2"};
    const std::uint8_t nodes[] = {0, 2, 2};
    for (int i = 0; i < 3; ++i) {
        write_cstring(names + PartNameEntry::size * i, labels[i]);
        write_u8(names + PartNameEntry::size * i + PartNameEntry::part, nodes[i]);
    }
    // The end is marked by an empty name. Its part is set to 2 on purpose: a search that looked at
    // the part before the name would take it for an entry of the box's node.
    write_u8(names + PartNameEntry::size * 3, 0);
    write_u8(names + PartNameEntry::size * 3 + PartNameEntry::part, 2);
    write_u32(model + ModelRecord::part_names, names);
    ASSERT_EQ(segment(func_8005F388, p, {1, 0, 0}), 1u);
    EXPECT_EQ(read_u32(hit + CollisionHit::surface), names + PartNameEntry::size);
    // With both fins moved to node 1, the end is the only record left that carries a 2.
    write_u8(names + PartNameEntry::size + PartNameEntry::part, 1);
    write_u8(names + 2 * PartNameEntry::size + PartNameEntry::part, 1);
    ASSERT_EQ(segment(func_8005F388, p, {1, 0, 0}), 1u);
    EXPECT_EQ(read_u32(hit + CollisionHit::surface), 0u) << "no entry of node 2 before the end";
    write_u32(model + ModelRecord::part_names, 0);
    ASSERT_EQ(segment(func_8005F388, p, {1, 0, 0}), 1u);
    EXPECT_EQ(read_u32(hit + CollisionHit::surface), 0u) << "no list";
}

TEST_F(CollisionParts, DamagedModelsStopNamingTheRoutine) {
    // In this style the child process starts the test program anew and runs the test up to the
    // statement under test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Plants a sound part list, applies one damage and expects exit code 1 with the given message.
    // EXPECT_EXIT matches only what the child writes to stderr, so its stdout is sent there first.
    const auto stops = [&](auto&& damage, const char* message) {
        set_parts({{CollisionPart::box, 2, {-1, -1, -1}, {1, 1, 1}}});
        damage();
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                segment(func_8005F388, world(2)(Vec(0, 0, 0)), {1, 0, 0});
            },
            ::testing::ExitedWithCode(1), message);
    };
    // Links the chain into a ring, 2 to 1 to 0 and back to 2, which a walk without a limit on its
    // length would never leave.
    stops([&] { write_u32(node_at(0) + ModelNode::parent, node_at(2)); }, "func_8005E530: parent chain longer than the instance's nodes");
    stops([&] { write_u32(node_at(1) + ModelNode::parent, 0x7FF00000u); }, "func_8005E530: record outside RDRAM");
    // The address itself is within the 8 MB of RDRAM, but 16 bytes before its end, so it takes a
    // check of the whole extent to notice it. The names address below is 4 bytes before the end.
    stops([&] { write_u32(model + ModelRecord::collision_parts, 0x807FFFF0u); }, "func_8005E530: record outside RDRAM");
    stops([&] { write_u32(model + ModelRecord::part_names, 0x807FFFFCu); }, "func_8005E530: record outside RDRAM");
}

}  // namespace
