#pragma once
// What the frame cycle, the list assembly and the 3D view share: the game
// image's constants as floats and doubles, the render state's fields, and
// the clearing of the bins and counts at a frame reset or a bin reset.
#include <bit>
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"
#include "records/render_state.h"

namespace translated::display_list {

inline float image_float(std::uint8_t* rdram, std::uint32_t address) {
    return std::bit_cast<float>(mips::load_u32(rdram, mips::addr(address)));
}
inline double image_double(std::uint8_t* rdram, std::uint32_t address) {
    return std::bit_cast<double>(mips::load_u64(rdram, mips::addr(address)));
}

inline mips::gpr render_state(std::uint32_t field) { return mips::addr(records::RenderState::at(field)); }

// The four bin sets, the mesh deferred-list and depth-bin counts, the
// object-list and layer-bin counts and the view count all go to 0.
void clear_bins(std::uint8_t* rdram);

}  // namespace translated::display_list
