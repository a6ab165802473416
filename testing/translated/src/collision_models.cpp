/*
 * Supplies the collision tests with their input in emulated memory. One half lists the float
 * constants that the game's data block would hold and hands them to plant; the other writes a
 * model's list of collision parts straight through the mips stores. The two halves share nothing
 * but the memory, so they can run in either order.
 */
#include "aesk_testing/translated/collision_models.h"

#include <bit>

#include "halden/translated.h"
#include "records/assets.h"
#include "records/collision.h"

namespace translated::testing {

using namespace translated::records;
using P = CollisionModelData;

std::vector<GameDatum> collision_game_data() {
    return {
        float_datum(CollisionData::one, P::one, "t's bound"),
        float_datum(CollisionData::parallel_exit, P::parallel_exit, "no exit along a parallel axis"),
        float_datum(CollisionData::parallel_entry, P::parallel_entry, "no entry along a parallel axis"),
        float_datum(CollisionData::far_face_length, P::far_face_length, "the far faces look back"),
        float_datum(CollisionData::downward_cap_y, P::downward_cap_y, "a downward segment meets the top"),
        float_datum(CollisionData::level_entry, P::level_entry, "a level segment's height range"),
        float_datum(CollisionData::level_exit, P::level_exit, "a level segment's height range"),
        float_datum(CollisionData::inside_cylinder_size, P::inside_cylinder_size, "size of a cylinder started in"),
        float_datum(CollisionData::cylinder_size, P::cylinder_size, "size of a cylinder met"),
        float_datum(CollisionData::sphere_size, P::sphere_size, "four thirds of pi"),
        float_datum(CollisionData::no_entry, P::no_entry, "no entry"),
    };
}

void plant_collision_game_data(std::uint8_t* rdram) { plant(rdram, collision_game_data()); }

// Hangs the list on the model by its collision_parts pointer, then lays the parts out
// CollisionPart::size apart. The memory at parts needs room for one record more than the list
// holds: with two parts the end mark lands at parts + 2 * size, and with an empty list at parts
// itself.
void plant_collision_parts(std::uint8_t* rdram, std::uint32_t model, std::uint32_t parts,
                           const std::vector<CollisionModelPart>& list) {
    // Stores the float's bit pattern, so the word in memory is the exact IEEE single.
    const auto f32 = [&](std::uint32_t at, float v) { mips::store_u32(rdram, mips::addr(at), std::bit_cast<std::uint32_t>(v)); };
    mips::store_u32(rdram, mips::addr(model + ModelRecord::collision_parts), parts);
    std::uint32_t at = parts;
    for (const CollisionModelPart& p : list) {
        mips::sb(rdram, mips::addr(at + CollisionPart::shape), p.shape);
        mips::sb(rdram, mips::addr(at + CollisionPart::node), p.node);
        for (std::uint32_t i = 0; i < 3; ++i) {
            f32(at + CollisionPart::point_a + 4 * i, p.a[i]);
            f32(at + CollisionPart::point_b + 4 * i, p.b[i]);
        }
        at += CollisionPart::size;
    }
    // The end mark sets just these two bytes; the rest of that record keeps what memory held
    // before.
    mips::sb(rdram, mips::addr(at + CollisionPart::shape), 0);
    mips::sb(rdram, mips::addr(at + CollisionPart::node), CollisionPart::end_of_list);
}

}  // namespace translated::testing
