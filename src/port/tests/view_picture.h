#pragma once
// What the model pictures read back from the frame cycle's records: the 3D
// view's projection as the view set-up computes it (for model_picture.h's
// double-precision reference), and a 32-bit framebuffer as RGB bytes.
#include <bit>
#include <cstdint>

#include "frame_cycle_fixture.h"
#include "model_picture.h"

namespace view_picture {

using namespace frame_cycle_fixture;

inline float read_float(std::uint8_t* rdram, std::uint32_t a) { return std::bit_cast<float>(mips::load_u32(rdram, addr(a))); }

// The view's projection from the records the view set-up reads.
inline model_picture::Projection projection(std::uint8_t* rdram) {
    const double w = mips::load_u32(rdram, addr(view + view_record::aspect_numerator));
    const double h = mips::load_u32(rdram, addr(view + view_record::aspect_denominator));
    const double aspect = read_float(rdram, rs(RenderState::aspect_scale)) *
                          (double(mips::load_u32(rdram, addr(rs(RenderState::full_frame_height)))) /
                           double(mips::load_u32(rdram, addr(rs(RenderState::width))))) *
                          (w / h);
    return {read_float(rdram, view + view_record::field_of_view),
            aspect,
            read_float(rdram, ViewData::perspective_scale),
            w,
            h,
            double(mips::load_u32(rdram, addr(view + view_record::centre_x))),
            double(mips::load_u32(rdram, addr(view + view_record::centre_y)))};
}

// The 32-bit framebuffer at `image`, RGB bytes row by row.
inline model_picture::Bytes framebuffer(std::uint8_t* rdram, std::uint32_t image) {
    model_picture::Bytes out;
    for (std::uint32_t i = 0; i < width * height; ++i) {
        const std::uint32_t w = mips::load_u32(rdram, addr(image + 4 * i));
        out.push_back(std::uint8_t(w >> 24));
        out.push_back(std::uint8_t(w >> 16));
        out.push_back(std::uint8_t(w >> 8));
    }
    return out;
}

}  // namespace view_picture
