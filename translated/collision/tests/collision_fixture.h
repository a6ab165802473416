/*
 * Plants one instance, its nodes and its model at fixed RDRAM addresses, so that tests can run the
 * collision routines and compare them with Eigen maths. SetUp links the instance to the model,
 * fills the free slot stack and gives the root an identity matrix. A test then sets nodes, sphere
 * and parts as it needs, and calls segment last, which writes the start and vector, sets the
 * argument registers and returns v0. The records are reused, so what one case plants stays until
 * something overwrites it.
 */
#pragma once
// An instance with a node chain and a model with its bounding sphere,
// collision parts (the shared planter's) and surface entries, planted in
// RDRAM; Eigen affine maps for the nodes' matrices.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/collision_models.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "collision/collision.h"
#include "records/assets.h"
#include "records/collision.h"
#include "records/math_constants.h"

namespace collision_test {

using namespace translated::records;
using Vec = Eigen::Vector3d;
using Mat = Eigen::Matrix3d;

// p -> r p + t, as a node's 4x3 matrix places its points.
struct Affine {
    // The defaults make an empty Affine the identity, which set_node(0, {}, -1) relies on.
    Mat r = Mat::Identity();
    Vec t = Vec::Zero();
    Vec operator()(const Vec& p) const { return r * p + t; }
    // The right-hand map acts first, so a parent goes on the left. A parent that doubles and then
    // moves by 1 takes a child's offset of 3 to 7.
    Affine operator*(const Affine& o) const { return {r * o.r, r * o.t + t}; }
};

// The axis may have any length but zero, as it is normalized here.
inline Mat rotation(double degrees, Vec axis) {
    return Eigen::AngleAxisd(degrees * M_PI / 180.0, axis.normalized()).toRotationMatrix();
}

// The values planted for the image's floats.
using Planted = translated::testing::CollisionModelData;

class CollisionTest : public vantor::testing::RdramTest {
public:
    struct Part {
        std::uint8_t shape, node;
        // For a box, two opposite corners in the node's own space, with a the lower one in the
        // tests.
        Vec a, b;  // a cylinder: b = (height, squared radius, 0)
    };

protected:
    static constexpr std::uint32_t instance = 0x80400000, model = 0x80410000, parts = 0x80411000, names = 0x80412000;
    static constexpr std::uint32_t start = 0x80420000, vector = 0x80420010, hit = 0x80420020;
    static constexpr std::uint32_t free_slots = 8;

    void SetUp() override {
        RdramTest::SetUp();
        translated::testing::plant_collision_game_data(rdram);
        write_u32(instance + ModelInstance::model, model);
        // The stack holds 8 down to 1 with its top at index 7, so the first slot handed out is 1.
        for (std::uint32_t k = 0; k < free_slots; ++k) write_u8(InstanceSlots::free_stack + k, static_cast<std::uint8_t>(free_slots - k));
        write_u16(InstanceSlots::free_top, free_slots - 1);
        set_node(0, {}, -1);
    }

    void write_vec(std::uint32_t at, const Vec& v) {
        for (int i = 0; i < 3; ++i) write_float(at + 4 * i, static_cast<float>(v[i]));
    }
    Vec read_vec(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }

    static std::uint32_t node_at(int i) { return instance + ModelInstance::part(static_cast<std::uint32_t>(i)); }
    void set_node(int i, const Affine& a, int parent) {
        const std::uint32_t n = node_at(i);
        // The parent is stored as an address, with 0 for a root, and not as a node index.
        write_u32(n + ModelNode::parent, parent < 0 ? 0 : node_at(parent));
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) write_float(n + ModelNode::matrix + 12 * row + 4 * col, static_cast<float>(a.r(row, col)));
            write_float(n + ModelNode::matrix + 36 + 4 * row, static_cast<float>(a.t[row]));
        }
    }
    // The model's local sphere: squared radius, centre.
    void set_sphere(double squared_radius, const Vec& centre) {
        write_float(model + ModelRecord::bounds, static_cast<float>(squared_radius));
        write_vec(model + ModelRecord::reference_point, centre);
    }
    void set_parts(const std::vector<Part>& list) {
        std::vector<translated::testing::CollisionModelPart> planted;
        for (const Part& p : list) {
            translated::testing::CollisionModelPart q{p.shape, p.node, {}, {}};
            for (int i = 0; i < 3; ++i) {
                q.a[i] = static_cast<float>(p.a[i]);
                q.b[i] = static_cast<float>(p.b[i]);
            }
            planted.push_back(q);
        }
        translated::testing::plant_collision_parts(rdram, model, parts, planted);
    }
    // v0 of a segment test, a0 the instance.
    std::uint32_t segment(GeneratedFunction* fn, const Vec& p, const Vec& d, std::uint32_t record = hit) {
        write_vec(start, p);
        write_vec(vector, d);
        // Passing 0 as the record asks for the answer alone, without a contact record.
        set_args({instance, start, vector, record});
        call(fn);
        return v0();
    }
};

}  // namespace collision_test
