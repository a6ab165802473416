// The carousel's drawing helpers: an element entered at the head of the
// view's 3D chain once it passes the visibility test, the alpha of a
// picture quad's primitives, and the status caption of the selected entry.
#include <cstdint>

#include "carousel/carousel.h"
#include "carousel/carousel_support.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "menu_text/menu_text.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/carousel.h"
#include "records/model_mesh.h"

using mips::gpr;
using mips::lo32;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using namespace translated::records;

namespace {

using S = CarouselScene;
using E = CarouselElement;

gpr word(std::uint8_t* rdram, std::uint32_t address) { return mips::lw(rdram, mips::addr(address)); }

}  // namespace

namespace translated::carousel {

void enter_node(std::uint8_t* rdram, const char* routine, gpr node) {
    const gpr view = mips::addr(S::view);
    const gpr head = mips::lw(rdram, view + view_record::root);
    checked(routine, node, ModelNode::previous + 4);
    mips::sw(rdram, node + ModelNode::next, head);
    if (head != 0) mips::sw(rdram, checked(routine, head, ModelNode::previous + 4) + ModelNode::previous, node);
    mips::sw(rdram, node + ModelNode::previous, 0);
    mips::sw(rdram, view + view_record::root, node);
}

}  // namespace translated::carousel

void ovl1_func_8009A300(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009A300");
    constexpr const char* routine = "ovl1_func_8009A300";
    const gpr e = translated::carousel::element_at(rdram, routine, lo32(ctx->r[mips::a0]) & 0xFFFF);
    const Frame frame(rdram, ctx, 0x28, 0x24);
    const std::uint32_t flags = lo32(mips::lw(rdram, e + E::flags));
    const gpr model = checked(routine, mips::lw(rdram, e + E::model), ModelInstance::part(1));
    const gpr node = model + ModelInstance::part(0);
    if ((flags & E::always_visible) == 0) {
        const gpr data = checked(routine, mips::lw(rdram, model + ModelInstance::model), ModelRecord::box_max + 12);
        const gpr seen = call(rdram, ctx, func_8005A8D4,
                              {mips::addr(S::view), node + ModelNode::matrix, data + ModelRecord::box_min,
                               data + ModelRecord::box_max},
                              {gpr{(flags & E::visibility_bit) != 0 ? 1u : 0u}, mips::lw(rdram, e + E::visibility_key)});
        if (seen == 0) {
            mips::sb(rdram, e + E::entered, 0);
            return;
        }
    }
    translated::carousel::enter_node(rdram, routine, node);
    mips::sb(rdram, e + E::entered, 1);
}

void ovl1_func_8009FB48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009FB48");
    constexpr const char* routine = "ovl1_func_8009FB48";
    const gpr group = checked(routine, ctx->r[mips::a0], PrimitiveGroup::size);
    const std::uint32_t alpha = lo32(ctx->r[mips::a1]) & 0xFF;
    const gpr first = mips::lw(rdram, group + PrimitiveGroup::first);
    const std::uint32_t count = lo32(mips::lw(rdram, group + PrimitiveGroup::count));
    if (count == 0) return;
    checked(routine, first, PictureQuad::primitive_size * count);
    for (std::uint32_t v = 0; v < count; ++v)
        mips::sb(rdram, first + PictureQuad::primitive_size * v + PictureQuad::primitive_alpha, alpha);
}

void ovl1_func_8009FC60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009FC60");
    const std::uint32_t variant = lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t id = lo32(ctx->r[mips::a1]) & 0xFF;
    const gpr step = ctx->r[mips::a2];
    const Frame frame(rdram, ctx, 0x20, 0x1C);
    if (id != translated::carousel::byte_at(rdram, S::status_entry)) {
        const gpr text = translated::support::call_address(rdram, ctx, carousel_caption_text_routine, {variant, id});
        call(rdram, ctx, func_800785C4, {word(rdram, S::status_fade), text});
        mips::sb(rdram, mips::addr(S::status_entry), id);
    }
    call(rdram, ctx, func_80078874, {word(rdram, S::status_fade), word(rdram, S::fade_value), step});
}
