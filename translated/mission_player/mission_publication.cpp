// The player's object published for drawing at the end of each of its
// frames, flying, falling or wrecked alike.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include "common/routine_support.h"
#include "math/math.h"
#include "records/object_state_record.h"

using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;

namespace {

using S = ObjectStateRecord;
constexpr std::uint32_t instance_matrix = 0x28;  // the model instance's 4x3 matrix
constexpr std::uint32_t matrix_size = 48;
// The drawing scale: the larger one for class code 5 alone.
constexpr gpr large_scale = 0x3CB33333, small_scale = 0x3C4CCCCD;

}  // namespace

namespace translated::mission_player {

void publish_for_drawing(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr s, gpr scale) {
    store3(rdram, s + S::in_state(S::translation), load3(rdram, s + S::in_state(S::position)));
    const gpr size = mips::lhu(rdram, s + S::in_state(S::camera_set)) == 5 ? large_scale : small_scale;
    support::call(rdram, ctx, func_800180F0, {scale, size, size, size});
    const gpr instance =
        support::checked(routine, mips::lw(rdram, s + S::in_state(S::model_instance)) + instance_matrix, matrix_size);
    support::call(rdram, ctx, func_80013C14, {s + S::in_state(S::matrix), scale, instance});
    for (std::uint32_t i = 0; i < 3; ++i)
        mips::sw(rdram, s + S::in_state(S::angles) + 4 * i, mips::lw(rdram, s + S::in_state(S::attitude) + 4 * i));
}

}  // namespace translated::mission_player
