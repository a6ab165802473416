// The companion record of a new gallery instance, kept only for a model
// that has one of the companion's effects.
#include "assets/assets_shine.h"
#include "common/routine_support.h"
#include "frontend/frontend_extras.h"
#include "heap/heap.h"
#include "records/model_effects.h"

using mips::gpr;
using translated::support::call;
using namespace translated::records;

namespace translated::frontend {

gpr gallery_companion(std::uint8_t* rdram, RegisterContext* ctx, gpr instance) {
    const gpr companion = call(rdram, ctx, func_8004BD04, {instance});
    if (companion != 0 && static_cast<std::int16_t>(mips::lhu(rdram, companion + ModelEffectRecord::kind)) < 0) {
        // Given back at once, and forgotten: no later frame may use or free it again.
        call(rdram, ctx, func_8000227C, {companion});
        return 0;
    }
    return companion;
}

}  // namespace translated::frontend
