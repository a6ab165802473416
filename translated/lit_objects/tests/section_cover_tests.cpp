// The section cover: invisible until a hit lights a slot, its draw radius
// from the largest scale multiplier, its fixed pose relative to a moving,
// turning owner (against Eigen in double), hits of type 7 that only end the
// shot, and its own end once the owner has ended.
#include <Eigen/Geometry>

#include <cmath>

#include "lit_objects/tests/lit_object_fixture.h"

namespace {

using namespace lit_objects_test;
using B = LitObjectBlock;
using L = VertexLightSlot;
using S = VertexLightState;
using V = ObjectValues;
using A = SectionCoverArgs;

// Each test spawns a cover from one argument record, drives it with step, draw and hit messages,
// and reads the outcome from the cover's data block, its light slots or the message log. The
// fixture gives the cover an owner whose object pointer leads to owner_pose, so rewriting that
// record moves the owner. Arguments have to be in place before cover is called, while the owner's
// pose may change between steps. Expected poses are worked out on the host from the pose at
// creation and the owner's present one.
constexpr std::uint32_t cover_handler = 0x8007076Cu;

class SectionCover : public LitObjectTest {
protected:
    static constexpr std::uint32_t args = 0x80598000u, owner_pose = 0x80598100u, name = 0x80598200u;
    std::uint32_t owner = none;

    // The base set-up comes first because the owner is created on top of it. By default owner and
    // cover are unturned and the cover sits two units ahead, at z 52 against 50; tests overwrite
    // what they need before spawning.
    void SetUp() override {
        LitObjectTest::SetUp();
        write_cstring(name, "lamp");
        owner = create(50);
        write_u32(record_of(owner) + GameTaskRecord::object, owner_pose);
        set_frame(owner_pose, {0, 0, 50}, Eigen::Matrix3d::Identity(), {1, 2, 3});
        set_frame(args + A::pose, {0, 0, 52}, Eigen::Matrix3d::Identity(), {0, 0, 0});
        scales(1, 1, 1);
        write_u16(args + A::owner, owner);
        write_u32(args + A::model_name, name);
    }
    // A frame from a rotation: forward its z column, up its y column.
    void set_frame(std::uint32_t a, Eigen::Vector3d p, const Eigen::Matrix3d& R, Eigen::Vector3d v) {
        // One pass fills component k of four vectors twelve bytes apart: position, forward, up and
        // velocity. With k = 1, for instance, forward's y goes to a + 0x10. The x column of R is
        // not stored.
        for (int k = 0; k < 3; ++k) {
            write_float(a + 4 * k, static_cast<float>(p[k]));
            write_float(a + 0x0C + 4 * k, static_cast<float>(R(k, 2)));
            write_float(a + 0x18 + 4 * k, static_cast<float>(R(k, 1)));
            write_float(a + 0x24 + 4 * k, static_cast<float>(v[k]));
        }
    }
    Eigen::Vector3d vec(std::uint32_t a) const { return {read_float(a), read_float(a + 4), read_float(a + 8)}; }
    void scales(float x, float y, float z) {
        write_float(args + A::scales, x);
        write_float(args + A::scales + 4, y);
        write_float(args + A::scales + 8, z);
    }
    std::uint32_t cover() { return call_v0(func_800373BC, {cover_handler, args, task_flag_heap_data, 100}); }
    bool drawn(std::uint32_t h) {
        // Cleared first, so a view left by an earlier draw cannot count as this one; a draw shows
        // itself by leaving the address of this cover's own model parts there.
        write_u32(view, 0);
        send(h, task_msg_draw, context);
        return read_u32(view) == read_u32(data(h) + B::instance) + ModelInstance::parts;
    }
};

TEST_F(SectionCover, NothingIsDrawnUntilAHitLightsASlot) {
    const std::uint32_t h = cover();
    ASSERT_TRUE(live(h));
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(mode_of(h, i), 0u);
    // Colouring changes bits of the mesh flags, so equal flags before and after the draw show that
    // it did not run.
    const std::uint32_t flags = read_u32(mesh + ModelMesh::flags);
    EXPECT_FALSE(drawn(h));
    EXPECT_EQ(read_u32(mesh + ModelMesh::flags), flags) << "not coloured";
    const std::uint32_t shot = create(10);
    hit_record(shot, 1, true, 0.0f, 0.0f, 1.0f);
    send(h, task_msg_hit, hit);
    EXPECT_EQ(mode_of(h, 0), L::active) << "the flash is tried whatever the state";
    EXPECT_TRUE(drawn(h));
}

TEST_F(SectionCover, TheDrawRadiusFollowsTheLargestScale) {
    // The largest multiplier lies in z, x, y and z in turn, and the last row stays below 1, so
    // neither a fixed axis nor a floor of 1 would satisfy all rows.
    const float cases[][3] = {{1, 2, 3}, {5, 1, 1}, {1, 4, 2}, {0.5f, 0.25f, 0.75f}};
    for (const auto& c : cases) {
        scales(c[0], c[1], c[2]);
        const std::uint32_t h = cover();
        const float largest = std::max({c[0], c[1], c[2]}) * (1.0f / V::extent);
        // Compared exactly, so the expected value multiplies by the reciprocal of extent and then
        // by the radius scale, in that order; dividing instead could differ in the last bit.
        EXPECT_EQ(read_float(data(h) + B::radius), largest * V::radius_scale) << c[0] << " " << c[1] << " " << c[2];
        for (int k = 0; k < 3; ++k) EXPECT_EQ(read_float(data(h) + B::scale + 4 * k), c[k] * (1.0f / V::extent));
        end(h);
    }
}

TEST_F(SectionCover, AMovingTurningOwnerCarriesTheCoverAtItsPose) {
    // The owner is already turned when the cover is made. A cover that forgot to undo this first
    // rotation would pass with an unturned owner but fail here.
    const Eigen::Matrix3d R0 = (Eigen::AngleAxisd(0.4, Eigen::Vector3d::UnitY()) * Eigen::AngleAxisd(-0.2, Eigen::Vector3d::UnitX()))
                                   .toRotationMatrix();
    const Eigen::Vector3d p0(3, -1, 40);
    set_frame(owner_pose, p0, R0, {0, 0, 0});
    const Eigen::Matrix3d C0 = Eigen::AngleAxisd(1.1, Eigen::Vector3d(1, 2, 3).normalized()).toRotationMatrix();
    const Eigen::Vector3d c0(5, 2, 44);
    set_frame(args + A::pose, c0, C0, {0, 0, 0});
    const std::uint32_t h = cover();
    const Eigen::Matrix3d turns[] = {
        Eigen::AngleAxisd(0.7, Eigen::Vector3d::UnitZ()).toRotationMatrix(),
        (Eigen::AngleAxisd(-1.3, Eigen::Vector3d::UnitY()) * Eigen::AngleAxisd(0.5, Eigen::Vector3d::UnitX())).toRotationMatrix(),
        Eigen::AngleAxisd(2.9, Eigen::Vector3d(-1, 1, 0.5).normalized()).toRotationMatrix(),
    };
    const Eigen::Vector3d moves[] = {{10, 0, 5}, {-3, 7, 60}, {0.5, -2, 12}};
    for (int step_index = 0; step_index < 3; ++step_index) {
        const Eigen::Matrix3d R1 = turns[step_index];
        const Eigen::Vector3d p1 = moves[step_index];
        set_frame(owner_pose, p1, R1, {4, 5, 6});
        step_once(h, 0.1f);
        // Undoing the owner's first rotation and applying its present one carries the creation
        // offset c0 - p0 = (2, 3, 4) along. Each step is measured from creation, so error that
        // builds up from step to step would show.
        const Eigen::Matrix3d carry = R1 * R0.transpose();
        const Eigen::Vector3d position = carry * (c0 - p0) + p1;
        const Eigen::Vector3d forward = carry * C0.col(2), up = carry * C0.col(1);
        const std::uint32_t D = data(h);
        EXPECT_LT((vec(D + B::position) - position).norm(), 1e-3) << "step " << step_index;
        EXPECT_LT((vec(D + B::forward) - forward).norm(), 1e-4) << "step " << step_index;
        EXPECT_LT((vec(D + B::up) - up).norm(), 1e-4) << "step " << step_index;
        // The velocity is the owner's, copied as it stands and not added to the position: 0.1 of a
        // second at 4 would shift x by 0.4, far outside the tolerance above.
        EXPECT_EQ(vec(D + B::velocity), Eigen::Vector3d(4, 5, 6));
    }
}

TEST_F(SectionCover, AHitOfTypeSevenOnlyEndsTheShot) {
    const std::uint32_t h = cover();
    const std::uint32_t shot = create(10);
    hit_record(shot, 7, true);
    const std::uint32_t puffs = particles();
    // A known seed makes random draws visible: if it is unchanged after the hit, no random number
    // was taken for a flash or a puff.
    const std::uint32_t seed = 0x31415926u;
    write_u32(random_seed, seed);
    send(h, task_msg_hit, hit);
    EXPECT_EQ(read_u32(random_seed), seed);
    EXPECT_EQ(particles(), puffs);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(mode_of(h, i), 0u);
    // The log may hold other messages as well, so it is searched for an end message addressed to
    // the shot rather than compared whole.
    bool ended = false;
    for (const Delivery& d : deliveries) ended = ended || (d.task == shot && d.message == task_msg_end);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(live(h));
}

TEST_F(SectionCover, AStrongHitFlashesFromTheSeventhTemplateWithAPuff) {
    const std::uint32_t h = cover();
    const std::uint32_t shot = create(10);
    // The direction has unit length, 0.36 + 0.64 = 1, so scaling it to 256 puts y at 153.6. The
    // check below takes 153 or 154, leaving room for either truncation or rounding.
    hit_record(shot, 2, true, 0.0f, 0.6f, -0.8f);
    const std::uint32_t puffs = particles();
    send(h, task_msg_hit, hit);
    EXPECT_EQ(particles(), puffs + 1);
    const std::uint32_t s = lights(h) + S::slot(0);
    EXPECT_EQ(read_u16(s + L::mode), L::active);
    EXPECT_EQ(read_u8(s), 70u);
    EXPECT_EQ(read_float(s + L::phase_rate), V::hit_rate);
    const std::int16_t y = static_cast<std::int16_t>(read_u16(s + L::direction + 2));
    EXPECT_TRUE(y == 153 || y == 154) << y;
}

TEST_F(SectionCover, ACoverWhoseOwnerHasEndedEndsItself) {
    const std::uint32_t h = cover();
    // A step with the owner alive comes first, to show that stepping alone does not end the cover.
    // After the owner ends, the cover is judged only once it has had a step of its own.
    step_once(h, 0.1f);
    ASSERT_TRUE(live(h));
    end(owner);
    step_once(h, 0.1f);
    EXPECT_FALSE(live(h));
}

}  // namespace
