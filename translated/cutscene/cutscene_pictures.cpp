// The cutscenes' flat pictures: one cut into tiles from its picture file,
// the plain plate of the fade, and a picture's sprite record. Both are the front end's picture making with
// the overlay's own data (name templates, counter, scales) and the cutscene
// heap; like the front end's, a picture whose size is not a whole number of
// tiles gets its partial tiles padded with 0.
#include <cstdint>

#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "pictures/pictures_support.h"
#include "records/pictures.h"
#include "records/cutscene.h"

using mips::gpr;
using translated::support::Frame;
using namespace translated::records;
using namespace translated::pictures;

namespace {

using P = CutscenePictureData;

constexpr PictureMaker tiled = {"ovl2_func_8009EF54", 0x8009EF54, cutscene_heap_option, P::serial_counter,
                                P::file_name_format, P::first_name, P::second_name, P::tile_format, 0, 0, P::tiled_scale};
constexpr PictureMaker plain = {"ovl2_func_8009F4F8", 0x8009F4F8, cutscene_heap_option, P::serial_counter, 0, 0, 0, 0,
                                P::plain_header, P::plain_image, P::plain_scale};

// Frames of the two routines: the tiled one's file name, work record, image
// header and second name; the plain one's work record and image header.
constexpr std::uint32_t tiled_frame = 0xF0, tiled_ra = 0xEC;
constexpr std::uint32_t name_slot = 0x18, header_slot = 0x58, image_slot = 0x80, second_name_slot = 0xB8;
constexpr std::uint32_t plain_frame = 0x80, plain_ra = 0x7C;
constexpr std::uint32_t plain_header_slot = 0x10, plain_image_slot = 0x38;

}  // namespace

void ovl2_func_8009EF54(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009EF54");
    const gpr name = ctx->r[mips::a0];
    const std::uint32_t tw = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const std::uint32_t th = mips::lo32(ctx->r[mips::a2]) & 0xFFFF;
    const bool flagged = (ctx->r[mips::a3] & 0xFF) != 0;
    const Frame frame(rdram, ctx, tiled_frame, tiled_ra);
    make_tiled_picture(rdram, ctx, tiled,
                       {frame.slot(name_slot), frame.slot(header_slot), frame.slot(image_slot), frame.slot(second_name_slot)},
                       name, tw, th, flagged);
}

void ovl2_func_8009F4F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009F4F8");
    const std::int32_t width = static_cast<std::int16_t>(ctx->r[mips::a0]);
    const std::int32_t height = static_cast<std::int16_t>(ctx->r[mips::a1]);
    const Frame frame(rdram, ctx, plain_frame, plain_ra);
    make_plain_picture(rdram, ctx, plain, frame.slot(plain_header_slot), frame.slot(plain_image_slot), width, height, true,
                       P::plain_nibbles);
}

void ovl2_func_800A0644(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800A0644");
    const gpr picture = translated::support::checked("ovl2_func_800A0644", ctx->r[mips::a0], PictureDescriptor::size);
    ctx->r[mips::v0] = mips::lw(rdram, picture + PictureDescriptor::sprite);
}
