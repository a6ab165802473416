// Cost of a segment against an object, with its sphere alone and with four
// parts on a three-level node chain (a heavy frame sweeps 50 shots past 100
// objects: under 1 ms asks about 200 ns each), and of a box test and a path
// placement (a few hundred each a frame: under 2 us each).
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "collision/collision.h"
#include "records/assets.h"
#include "records/collision.h"
#include "records/math_constants.h"

namespace {

using namespace translated::records;
using translated::testing::double_datum;
using translated::testing::float_datum;

// Records are spaced so that they do not overlap: start and vector get 16 bytes each for 12-byte
// vectors, and hit comes last, with open space after it for its longer record.
constexpr std::uint32_t instance = 0x80400000, model = 0x80410000, parts = 0x80411000;
constexpr std::uint32_t start = 0x80420000, vector = 0x80420010, hit = 0x80420020;

struct Machine : aesk_testing::RdramMachine {
    void f(std::uint32_t at, float v) { word(at, std::bit_cast<std::uint32_t>(v)); }
    void v3(std::uint32_t at, float x, float y, float z) {
        f(at, x);
        f(at + 4, y);
        f(at + 8, z);
    }
    // A node turned about y by c, s and scaled by k, moved by t.
    void node(int i, int parent, float c, float s, float k, float tx, float ty, float tz) {
        const std::uint32_t n = instance + ModelInstance::part(static_cast<std::uint32_t>(i));
        // A parent is held as the address of its node record, not as an index. The root gets 0,
        // which ends the upward walk in func_8005E530.
        word(n + ModelNode::parent, parent < 0 ? 0 : instance + ModelInstance::part(static_cast<std::uint32_t>(parent)));
        // The translation sits in elements 9 to 11. The callers pass c and s with c * c + s * s =
        // 1, so the axes keep the length k: 0.8, 0.6 and 1.5 give a first axis of (1.2, 0, -0.9),
        // of length 1.5.
        const float m[12] = {c * k, 0, s * k, 0, k, 0, -s * k, 0, c * k, tx, ty, tz};
        for (int e = 0; e < 12; ++e) f(n + ModelNode::matrix + 4 * e, m[e]);
    }
};

struct Segment : Machine {
    explicit Segment(bool with_parts) {
        translated::testing::plant(rdram, std::vector<translated::testing::GameDatum>{
            float_datum(CollisionData::one, 1.0f, "t's bound"),
            float_datum(CollisionData::parallel_exit, 1e30f, "no exit"),
            float_datum(CollisionData::parallel_entry, -1e30f, "no entry"),
            float_datum(CollisionData::far_face_length, -1.0f, "far faces"),
            float_datum(CollisionData::downward_cap_y, -1.0f, "the top"),
            float_datum(CollisionData::level_entry, -1e30f, "level range"),
            float_datum(CollisionData::level_exit, 1e30f, "level range"),
            float_datum(CollisionData::sphere_size, 4.18879f, "four thirds of pi"),
        });
        word(instance + ModelInstance::model, model);
        mips::sh(rdram, mips::addr(InstanceSlots::free_top), 0);
        mips::sb(rdram, mips::addr(InstanceSlots::free_stack), 1);
        node(0, -1, 0.8f, 0.6f, 1.5f, 10, 0, 20);
        node(1, 0, 0.6f, 0.8f, 1.0f, 1, 2, 0);
        node(2, 1, 1.0f, 0.0f, 0.8f, 0, 1, 1);
        f(model + ModelRecord::bounds, 400.0f);
        v3(model + ModelRecord::reference_point, 0, 2, 0);
        if (with_parts) {
            // A non-zero list address sends func_8005F388 on to the parts once the sphere is
            // reached; without one the sphere itself is the shape met.
            word(model + ModelRecord::collision_parts, parts);
            // Three boxes and a cylinder on the deepest node that the segment
            // passes by, so that every part is tested.
            for (std::uint32_t p = 0; p < 4; ++p) {
                const std::uint32_t at = parts + CollisionPart::size * p;
                mips::sb(rdram, mips::addr(at + CollisionPart::shape), p < 3 ? CollisionPart::box : CollisionPart::cylinder);
                // With one node shared, the chain is multiplied out for the first part and the
                // other three reuse its matrix.
                mips::sb(rdram, mips::addr(at + CollisionPart::node), 2);
                if (p < 3) {
                    // Box p covers x from 5 + p to 6 + p in the node's space. The lower faces at y
                    // = 5 end up at ((5 * 0.8 + 1) + 2) * 1.5 = 10.5 in the world, above the
                    // segment's y of 3.
                    v3(at + CollisionPart::point_a, 5.0f + float(p), 5, 5);
                    v3(at + CollisionPart::point_b, 6.0f + float(p), 6, 6);
                } else {
                    v3(at + CollisionPart::point_a, 0, -1, 0);
                    v3(at + CollisionPart::point_b, 3, 1, 0);
                }
            }
            // The fifth record needs only its node byte, because the part loop looks for the end
            // mark there before it reads a shape.
            mips::sb(rdram, mips::addr(parts + CollisionPart::size * 4 + CollisionPart::node), CollisionPart::end_of_list);
        }
        v3(start, -20, 3, 22);
        // With y = 0 the segment is level, so the boxes' y axis takes the parallel branch and the
        // cylinder the one without a cap test.
        v3(vector, 60, 0, -2);
    }
};

void run_segments(benchmark::State& state, bool with_parts) {
    Segment m(with_parts);
    std::uint32_t contacts = 0;
    for (auto _ : state) {
        contacts += m.call(func_8005F388, {instance, start, vector, hit});
        benchmark::DoNotOptimize(m.rdram);
    }
    // v0 is 1 or 0, so the sum equals the iteration count only when each call reported contact.
    // The run with parts, whose segment passes them by, shows 0.
    state.counters["contact"] = contacts == state.iterations() ? 1 : 0;
}

void BM_SegmentAgainstTheSphere(benchmark::State& state) { run_segments(state, false); }
BENCHMARK(BM_SegmentAgainstTheSphere)->Unit(benchmark::kNanosecond);

void BM_SegmentAgainstFourPartsOnAChain(benchmark::State& state) { run_segments(state, true); }
BENCHMARK(BM_SegmentAgainstFourPartsOnAChain)->Unit(benchmark::kNanosecond);

constexpr std::uint32_t camera = 0x80430000, object = 0x80430100, low = 0x80430200, high = 0x80430210;

// A box off to the side: all 8 corners projected and all 12 edges tested.
void BM_BoxTestOfAnUnseenBox(benchmark::State& state) {
    Machine m;
    translated::testing::plant(m.rdram, std::vector<translated::testing::GameDatum>{
        float_datum(BoxTestData::projection_scale, 1.0f, "a 90-degree view"),
        double_datum(BoxTestData::screen_limit, 1.0, "the screen's edge"),
        float_datum(BoxTestData::corner_scale, 1.0f, "the same view for the edges"),
    });
    for (std::uint32_t c = 0; c < 8; ++c) {
        // The bits of c choose the signs, bit 0 for x, bit 1 for y and bit 2 for z, so corner 5 is
        // (1, -1, 1).
        for (std::uint32_t axis = 0; axis < 3; ++axis) m.f(BoxTestData::corners + 12 * c + 4 * axis, (c >> axis) & 1 ? 1.0f : -1.0f);
    }
    // Twelve pairs of corner numbers, four per axis. The two ends of a pair differ in one bit, as
    // 5 and 7 do in bit 1, which makes theirs an edge along y.
    const std::uint8_t edges[24] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 6, 3, 7};
    for (std::uint32_t e = 0; e < 24; ++e) mips::sb(m.rdram, mips::addr(BoxTestData::edges + e), edges[e]);
    m.f(camera + BoxTestData::near_limit, 0.5f);
    for (std::uint32_t at : {camera + BoxTestData::view_matrix, object}) {
        for (int k : {0, 4, 8}) m.f(at + 4 * k, 1.0f);
    }
    // At depths 2 to 3 and offsets 5 to 6, x / z runs from 5 / 3 to 6 / 2, beyond the screen limit
    // of 1, while the depth stays past the near limit of 0.5.
    m.v3(low, 5, 5, 2);
    m.v3(high, 6, 6, 3);
    std::uint32_t seen = 0;
    for (auto _ : state) {
        seen += m.call(func_8005A8D4, {camera, object, low, high}, {0});
        benchmark::DoNotOptimize(m.rdram);
    }
    state.counters["seen"] = seen;
}
BENCHMARK(BM_BoxTestOfAnUnseenBox)->Unit(benchmark::kNanosecond);

constexpr std::uint32_t path = 0x80440000, points = 0x80440100, knots = 0x80440200;
constexpr std::uint32_t offset = 0x80440300, position = 0x80440310, angles = 0x80440320;

void BM_PathPlacement(benchmark::State& state) {
    Machine m;
    std::vector<translated::testing::GameDatum> data = translated::testing::asin_game_data();
    const std::vector<translated::testing::GameDatum> trig = translated::testing::trig_game_data();
    data.insert(data.end(), trig.begin(), trig.end());
    data.push_back(float_datum(set_rotation_constants[1].degrees_to_radians, 0.017453292f, "degrees"));
    data.push_back(float_datum(set_rotation_constants[1].diagonal_one, 1.0f, "one"));
    translated::testing::add_floats(data, weight_coefficients, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f}, "Catmull-Rom weights");
    for (std::uint32_t k : {PathData::yaw_k1, PathData::yaw_k2, PathData::yaw_k3, PathData::yaw_k4, PathData::pitch_p1,
                            PathData::pitch_p2, PathData::pitch_p3, PathData::pitch_p4}) {
        data.push_back(float_datum(k, 57.29578f, "radians to degrees"));
    }
    data.push_back(float_datum(PathData::time_scale, 1.0f, "path time"));
    data.push_back(float_datum(PathData::look_back, 0.25f, "look-back"));
    data.push_back(float_datum(PathData::roll_smoothing, 0.5f, "smoothing"));
    translated::testing::plant(m.rdram, data);
    m.word(path + 0, 12);
    m.word(path + 4, points);
    m.word(path + 8, knots);
    for (std::uint32_t i = 0; i < 12; ++i) m.v3(points + 12 * i, std::cos(float(i)) * 50, float(i), std::sin(float(i)) * 50);
    // There are two fewer knots than points, 10 for 12, one time unit apart from 0 to 9.
    for (std::uint32_t j = 0; j < 10; ++j) m.f(knots + 4 * j, float(j));
    float time = 1.0f;
    for (auto _ : state) {
        // Stack arguments start at sp+16, so the 0 in the middle fills sp+20 and puts the time at
        // sp+24, where the routine takes it.
        m.call(func_8005A480, {path, offset, position, angles}, {std::bit_cast<std::uint32_t>(0.5f), 0, std::bit_cast<std::uint32_t>(time)});
        // Stepping from 1 to about 8 keeps the time inside the knots' range of 0 to 9 and spreads
        // the calls over several spans of the path.
        time = time < 8.0f ? time + 0.01f : 1.0f;
        benchmark::DoNotOptimize(m.rdram);
    }
}
BENCHMARK(BM_PathPlacement)->Unit(benchmark::kNanosecond);

}  // namespace
