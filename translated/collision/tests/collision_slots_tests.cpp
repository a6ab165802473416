// The bounding-sphere slots against Eigen's placement of the local sphere,
// the reference point, and the unscrambling against a host encoder.
#include <random>

#include "assets/assets.h"
#include "collision/tests/collision_fixture.h"

namespace {

using namespace collision_test;

// Gives the instance one node matrix and a local sphere, then has func_8005F6F0 place that sphere
// in a slot. The tests follow three things together: the slot's centre and squared radius, the
// slot number kept in the instance, and the top of the free stack.
class SphereSlots : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        set_node(0, placed, -1);
        set_sphere(local_r2, local_centre);
    }
    // Returns the address of the record written, which is a slot or the overflow record.
    std::uint32_t take(std::uint32_t who = instance) {
        set_args({who, model + ModelRecord::bounds});
        call(func_8005F6F0);
        return v0();
    }
    // Read as signed because an empty stack has its top at -1, stored as 0xFFFF.
    std::int16_t top() const { return static_cast<std::int16_t>(read_u16(InstanceSlots::free_top)); }

    // Each axis scaled its own way: the flags choose which column's scale
    // the radius takes.
    const Vec scale{1.5, 2.5, 0.5};
    // The scale applies before the rotation, so the matrix columns keep lengths 1.5, 2.5 and 0.5
    // and the radius shows which column was used.
    const Affine placed{rotation(35, {0.3, 1, -0.2}) * scale.asDiagonal(), {100, -20, 7}};
    const Vec local_centre{1, 2, -3};
    const double local_r2 = 9;
};

TEST_F(SphereSlots, TheFirstCallTakesTheTopSlotAndTheSecondReusesIt) {
    const std::uint32_t slot = take();
    EXPECT_EQ(slot, InstanceSlots::slot(1));
    EXPECT_EQ(read_u8(instance + ModelInstance::slot), 1u);
    EXPECT_EQ(top(), static_cast<std::int16_t>(free_slots - 2));
    EXPECT_LT((read_vec(slot + InstanceSlots::centre) - placed(local_centre)).norm(), 1e-4);
    // Dropping the translation moves the sphere, so a centre left from the first call would be
    // noticed.
    set_node(0, {placed.r, {0, 0, 0}}, -1);
    EXPECT_EQ(take(), slot) << "the same slot, moved";
    EXPECT_EQ(top(), static_cast<std::int16_t>(free_slots - 2));
    EXPECT_LT((read_vec(slot + InstanceSlots::centre) - placed.r * local_centre).norm(), 1e-4);
}

TEST_F(SphereSlots, AnEmptyStackWritesTheOverflowRecordAndLeavesTheInstanceWithout) {
    write_u16(InstanceSlots::free_top, 0xFFFF);
    EXPECT_EQ(take(), InstanceSlots::overflow);
    EXPECT_EQ(read_u8(instance + ModelInstance::slot), 0u);
    // The top stays at -1; a further decrement would put later returns at the wrong index.
    EXPECT_EQ(top(), -1);
    EXPECT_LT((read_vec(InstanceSlots::overflow + InstanceSlots::centre) - placed(local_centre)).norm(), 1e-4);
    // Without flags the first column counts: 9 * 1.5 * 1.5 = 20.25.
    EXPECT_NEAR(read_float(InstanceSlots::overflow + InstanceSlots::squared_radius), local_r2 * scale[0] * scale[0], 1e-4);
}

// radius_factor multiplies the squared radius, so doubled bounds appear as 4.
struct FlagCase {
    std::uint16_t flags;
    int column;
    double radius_factor;
};

TEST_F(SphereSlots, TheFlagsPickTheColumnAndTheRadius) {
    // The flags are taken at their word, not checked against the matrix: the z flag gives 9 * 0.25
    // = 2.25 although y is scaled more. With both flags set y wins, giving 56.25.
    const FlagCase cases[] = {
        {0, 0, 1},
        {ModelInstance::largest_scale_y, 1, 1},
        {ModelInstance::largest_scale_z, 2, 1},
        {ModelInstance::largest_scale_y | ModelInstance::largest_scale_z, 1, 1},
        {ModelInstance::doubled_bounds, 0, 4},
        {ModelInstance::doubled_bounds | ModelInstance::largest_scale_z, 2, 4},
    };
    for (const FlagCase& c : cases) {
        write_u16(instance + ModelInstance::flags, c.flags);
        // From the second case on the instance already holds its slot, so these calls rewrite the
        // same record and use up no others.
        const std::uint32_t slot = take();
        const double want = local_r2 * c.radius_factor * scale[c.column] * scale[c.column];
        EXPECT_NEAR(read_float(slot + InstanceSlots::squared_radius), want, 1e-5 * want) << std::hex << c.flags;
    }
}

// The draw queue gives a slot back; the next test of the sphere takes it
// again and the free stack ends where it started.
TEST_F(SphereSlots, ASlotTheDrawQueueGaveBackIsTakenAgain) {
    constexpr std::uint32_t view = 0x80430000;
    const std::uint32_t slot = take();
    ASSERT_EQ(top(), static_cast<std::int16_t>(free_slots - 2));
    write_vec(0x80431000, placed(local_centre));
    set_args({view, instance, 0x80431000, std::bit_cast<std::uint32_t>(1.0f)});
    call(func_8004F4F0);
    EXPECT_EQ(read_u8(instance + ModelInstance::slot), 0u);
    EXPECT_EQ(top(), static_cast<std::int16_t>(free_slots - 1)) << "back on the stack";
    // The slot given back last is on top of the stack, so the same one comes out again.
    EXPECT_EQ(take(), slot);
    EXPECT_EQ(top(), static_cast<std::int16_t>(free_slots - 2));
}

TEST_F(SphereSlots, TheReferencePointIsTheModelsPointPlacedByTheInstance) {
    constexpr std::uint32_t out = 0x80431000;
    set_args({instance, out});
    call(func_8005F6BC);
    EXPECT_LT((read_vec(out) - placed(local_centre)).norm(), 1e-4);
}

// ---- unscrambling --------------------------------------------------------------------------

std::vector<std::uint8_t> scramble(const std::vector<std::uint8_t>& plain, std::uint32_t key) {
    std::vector<std::uint8_t> out(plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // The low byte of the key covers one byte, then the key turns right by 8 bits and the
        // scrambled byte is added. Key 0x00000102 and plain 0x10 give 0x12, and the next key is
        // 0x02000001 + 0x12 = 0x02000013. Adding the scrambled byte rather than the plain one lets
        // a decoder follow the same keys, provided it reads that byte before overwriting it.
        out[i] = static_cast<std::uint8_t>(plain[i] ^ (key & 0xFF));
        key = ((key >> 8) | (key << 24)) + out[i];
    }
    return out;
}

class ScrambledBytes : public vantor::testing::RdramTest {};

TEST_F(ScrambledBytes, UndoesTheHostEncoder) {
    constexpr std::uint32_t at = 0x80400001;  // no alignment asked
    std::mt19937 g(5);
    for (int round = 0; round < 20; ++round) {
        // Lengths from 1 to 3000 include ones that are not multiples of four.
        std::vector<std::uint8_t> plain(1 + g() % 3000);
        for (auto& b : plain) b = static_cast<std::uint8_t>(g());
        const std::uint32_t key = g();
        const std::vector<std::uint8_t> scrambled = scramble(plain, key);
        write_bytes(at, scrambled);
        // A marker just past the data shows whether the in-place pass runs one byte too far.
        write_u8(at + plain.size(), 0xA5);
        set_args({at, static_cast<std::uint32_t>(plain.size()), key});
        call(func_8005FA34);
        ASSERT_EQ(read_bytes(at, plain.size()), plain) << "round " << round;
        EXPECT_EQ(read_u8(at + plain.size()), 0xA5) << "the byte after";
    }
}

TEST_F(ScrambledBytes, ZerosWithKeyZeroStayZeros) {
    write_bytes(0x80400000, std::vector<std::uint8_t>(64, 0));
    set_args({0x80400000, 64, 0});
    call(func_8005FA34);
    EXPECT_EQ(read_bytes(0x80400000, 64), std::vector<std::uint8_t>(64, 0));
}

}  // namespace
