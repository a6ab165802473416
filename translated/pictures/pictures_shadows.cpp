// Drop shadows: two gradient textures made once, and per picture a strip
// below and a strip to the right that follow the picture's position, scale,
// alpha and shown state. The strips draw the gradients through the handle
// globals themselves, so a remade gradient shows at once.
#include "collision/collision.h"
#include "common/routine_support.h"
#include "menu_support/menu_support.h"
#include "pictures/pictures.h"
#include "pictures/pictures_support.h"
#include "records/pictures.h"
#include "records/textures.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using translated::support::image_float;
using namespace translated::records;
using namespace translated::pictures;

namespace {

using S = PictureSprite;
using R = DropShadowRecord;
using I = PictureImageData;

// The source is a fixed address in the game image, so it goes through addr, while the destination
// is already a register value such as a frame slot.
void copy_bytes(std::uint8_t* rdram, gpr to, std::uint32_t from, std::uint32_t size) {
    for (std::uint32_t i = 0; i < size; ++i) mips::sb(rdram, to + i, mips::lbu(rdram, addr(from) + i));
}

// Sets only what the two strips need for drawing one tile; the other fields rely on the block
// having been cleared by Blocks::take. Scale, position and alpha therefore stay 0 until
// ovl1_func_800A576C has run once for the record.
void make_strip(std::uint8_t* rdram, gpr strip, std::uint32_t gradient) {
    set16(rdram, strip, S::tiles_across, 1);
    set16(rdram, strip, S::tiles_down, 1);
    set32(rdram, strip, S::texture_ids, gradient);
    set32(rdram, strip, S::draw_flags, R::strip_flags);
}

}  // namespace

// Builds both gradients in the stack frame and hands each to func_8001D284. The highest level
// comes in as a float in f12, and v0 returns the handle of the right gradient.
void ovl1_func_800A4954(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A4954");
    const float highest = mips::fpr_s(ctx, 12);
    constexpr std::uint32_t plane = I::gradient_plane;
    const Frame frame(rdram, ctx, 0x6C8, 0x6C0);
    const gpr h1 = frame.slot(0x10);
    const gpr h2 = frame.slot(0x34);
    const gpr x = frame.slot(0x58);
    const gpr y = frame.slot(0x8C);
    // Three planes lie back to back from here. Up to the return address slot at 0x6C0 there are
    // 1536 bytes, so a plane may be 512 bytes at most, and it must hold gradient_steps times
    // gradient_thickness bytes or one plane would run into the next.
    const gpr p0 = frame.slot(0xC0);
    const gpr p1 = p0 + plane;
    const gpr p2 = p1 + plane;
    copy_bytes(rdram, h1, I::bottom_header, TextureDescriptor::size);
    copy_bytes(rdram, h2, I::right_header, TextureDescriptor::size);
    copy_bytes(rdram, x, I::bottom_image, TextureSourceHeader::size);
    copy_bytes(rdram, y, I::right_image, TextureSourceHeader::size);
    for (std::uint32_t i = 0; i < plane; ++i) mips::sb(rdram, p0 + i, 255);
    const float step = image_float(rdram, I::gradient_step);
    const float scale = image_float(rdram, I::gradient_scale);
    for (std::uint32_t i = 0; i < I::gradient_steps; ++i) {
        float v = scale * translated::support::call_float(rdram, ctx, func_8005AD34, step * static_cast<float>(i));
        // The cap is applied before the conversion because unsigned_byte keeps just the low 8
        // bits: a level of 256 would come out as 0. A highest above 255 would let that happen.
        if (v > highest) v = highest;
        const std::uint32_t level = unsigned_byte(v);
        // The same level goes into both planes, turned by a quarter. With a thickness of 4, step 2
        // fills bytes 8 to 11 of p1, a run of equal bytes, but bytes 2, 2 + gradient_steps and so
        // on of p2, one in each row.
        for (std::uint32_t j = 0; j < I::gradient_thickness; ++j) {
            mips::sb(rdram, p1 + I::gradient_thickness * i + j, level);
            mips::sb(rdram, p2 + i + I::gradient_steps * j, level);
        }
    }
    // These addresses have to be set after the templates are copied, since the copies cover the
    // whole headers. Both images share the plane of 255s; the bottom one takes p2 and the right
    // one p1.
    set32(rdram, x, TextureSourceHeader::level_data, mips::lo32(p0));
    set32(rdram, x, TextureSourceHeader::second_image_data, mips::lo32(p2));
    set32(rdram, y, TextureSourceHeader::level_data, mips::lo32(p0));
    set32(rdram, y, TextureSourceHeader::second_image_data, mips::lo32(p1));
    const gpr first = call(rdram, ctx, func_8001D284, {h1, x, 1});
    mips::sh(rdram, addr(PictureGlobals::bottom_gradient), first);
    const gpr second = call(rdram, ctx, func_8001D284, {h2, y, 1});
    mips::sh(rdram, addr(PictureGlobals::right_gradient), second);
    // Read back from the global so that v0 holds the handle as the stored unsigned 16 bits,
    // whatever the upper bits of the call's result were.
    ctx->r[mips::v0] = mips::lhu(rdram, addr(PictureGlobals::right_gradient));
}

// Attaches the shadow by descriptor: width and height are read through its format word, which must
// still point at the format record at this moment. The size is passed on as raw bits.
void ovl1_func_800A55E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A55E0");
    const gpr list = ctx->r[mips::a0];
    const gpr d = checked("ovl1_func_800A55E0", ctx->r[mips::a1], PictureDescriptor::size);
    const gpr size = ctx->r[mips::a2];
    const gpr priority = ctx->r[mips::a3];
    const gpr f = checked("ovl1_func_800A55E0", mips::lw(rdram, d + PictureDescriptor::format), PictureFormatRecord::size);
    const Frame frame(rdram, ctx, 40, 36);
    call(rdram, ctx, ovl1_func_800A5640,
         {list, d + PictureDescriptor::shadow, mips::lw(rdram, d + PictureDescriptor::sprite),
          mips::lhu(rdram, f + PictureFormatRecord::width)},
         {mips::lhu(rdram, f + PictureFormatRecord::height), size, priority});
}

// Takes two sprites for the record and enters both in the list. Failure leaves the record
// untouched, so its strip addresses must be 0 beforehand for ovl1_func_800A576C to see it as
// unattached.
void ovl1_func_800A5640(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A5640");
    const gpr list = ctx->r[mips::a0];
    const gpr record = checked("ovl1_func_800A5640", ctx->r[mips::a1], R::size);
    const gpr parent = ctx->r[mips::a2];
    const std::uint32_t width = mips::lo32(ctx->r[mips::a3]) & 0xFFFF;
    const std::uint32_t height = mips::lo32(translated::support::stack_arg(rdram, ctx, 0)) & 0xFFFF;
    const std::uint32_t size = mips::lo32(translated::support::stack_arg(rdram, ctx, 1));
    const std::uint32_t priority = mips::lo32(translated::support::stack_arg(rdram, ctx, 2)) & 0xFF;
    const Frame frame(rdram, ctx, 24, 20);
    Blocks blocks(rdram, ctx, "ovl1_func_800A5640");
    const gpr a = blocks.take(S::size);
    // The second block is not asked for when the first failed, so testing b alone covers both
    // cases.
    const gpr b = a == 0 ? 0 : blocks.take(S::size);
    if (b == 0) {
        // No shadow rather than half of one: the record stays unattached.
        blocks.give_back();
        return;
    }
    set32(rdram, record, R::bottom, mips::lo32(a));
    set32(rdram, record, R::right, mips::lo32(b));
    set32(rdram, record, R::parent, mips::lo32(parent));
    // Stored without conversion: the word is the bit pattern of a float, and ovl1_func_800A576C
    // loads it as one.
    set32(rdram, record, R::extent, size);
    set16(rdram, record, R::width, width);
    set16(rdram, record, R::height, height);
    make_strip(rdram, a, PictureGlobals::bottom_gradient);
    make_strip(rdram, b, PictureGlobals::right_gradient);
    call(rdram, ctx, func_80058CC0, {list, a, priority});
    call(rdram, ctx, func_80058CC0, {list, b, priority});
}

// The shadow record lies inside the descriptor, so its address is a plain offset. The offset in a3
// stays a raw float pattern that the callee decodes.
void ovl1_func_800A5624(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A5624");
    const gpr d = checked("ovl1_func_800A5624", ctx->r[mips::a2], PictureDescriptor::size);
    const Frame frame(rdram, ctx, 24, 20);
    call(rdram, ctx, ovl1_func_800A576C, {ctx->r[mips::a0], ctx->r[mips::a1], d + PictureDescriptor::shadow, ctx->r[mips::a3]});
}

// Copies the parent's present state into the strips. Nothing links them afterwards, so a change to
// the picture reaches its shadow with the next call.
void ovl1_func_800A576C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A576C");
    const gpr parents = ctx->r[mips::a0];
    const gpr strips = ctx->r[mips::a1];
    const gpr record = checked("ovl1_func_800A576C", ctx->r[mips::a2], R::size);
    const float off = translated::support::gpr_float(ctx->r[mips::a3]);
    // A picture whose shadow was never attached has nothing to follow it.
    if (u32(rdram, record, R::bottom) == 0 || u32(rdram, record, R::right) == 0) return;
    const gpr a = checked("ovl1_func_800A576C", mips::lw(rdram, record + R::bottom), S::size);
    const gpr b = checked("ovl1_func_800A576C", mips::lw(rdram, record + R::right), S::size);
    const gpr s = checked("ovl1_func_800A576C", mips::lw(rdram, record + R::parent), S::size);
    const float w = static_cast<float>(u16(rdram, record, R::width));
    const float h = static_cast<float>(u16(rdram, record, R::height));
    const float size = f32(rdram, record, R::extent);
    const float k84 = image_float(rdram, I::shadow_length);
    const float k88 = image_float(rdram, I::shadow_width);
    const float k8C = image_float(rdram, I::shadow_depth);
    const float sx = f32(rdram, s, S::x_scale);
    const float sy = f32(rdram, s, S::y_scale);
    // The bottom strip is longer than the picture by size and so also covers the corner; the right
    // strip is just as tall as the picture. Regrouping these float products could change the last
    // bit of a result.
    setf(rdram, a, S::x_scale, k84 * (w + size) * sx);
    setf(rdram, a, S::y_scale, k8C * (k88 * size) * sy);
    setf(rdram, b, S::x_scale, k88 * size * sx);
    setf(rdram, b, S::y_scale, k84 * h * sy);
    const float x = f32(rdram, s, S::x);
    const float y = f32(rdram, s, S::y);
    // The offset is added unscaled, the picture's extent scaled. For a 100 x 50 picture at (10,
    // 20) with both scales 2 and an offset of 3, the bottom strip lands at (13, 123) and the right
    // one at (213, 23).
    setf(rdram, a, S::x, off + x);
    setf(rdram, a, S::y, off + y + sy * h);
    setf(rdram, b, S::x, off + x + sx * w);
    setf(rdram, b, S::y, off + y);
    const std::uint32_t alpha = u8(rdram, s, S::alpha);
    set8(rdram, a, S::alpha, alpha);
    set8(rdram, b, S::alpha, alpha);
    const Frame frame(rdram, ctx, 24, 20);
    // With an alpha of 0 the strips are set as not shown without asking for the parent's state;
    // otherwise the state found for the parent in its list goes to both strips.
    const gpr shown = alpha == 0 ? 0 : call(rdram, ctx, func_8005907C, {parents, s});
    call(rdram, ctx, func_800590CC, {strips, a, shown});
    call(rdram, ctx, func_800590CC, {strips, b, shown});
}
