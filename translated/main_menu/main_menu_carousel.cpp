// The profile carousel: the three saved profiles in the picture slots, their
// places on the turning carousel, a turn with its eased text fade, and the
// grade counts line of the profile in front.
#include "common/routine_support.h"
#include "main_menu/main_menu.h"
#include "math/math.h"
#include "collision/collision.h"
#include "menu_text/menu_text.h"
#include "menu_support/menu_support.h"
#include "pictures/pictures.h"
#include "records/frontend.h"
#include "records/main_menu.h"
#include "records/pictures.h"
#include "records/save_data.h"
#include "saves/saves.h"
#include "sdk/sdk_format.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::call_float;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::gpr_float;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using C = ProfileCarousel;
using F = FrontendSlot;
using R = SaveSlotRecord;

float k(std::uint8_t* rdram, std::uint32_t address) { return image_float(rdram, address); }

gpr slot_record(std::uint32_t i) { return addr(F::at(i)); }

// Copies all name_size bytes, the ending zero included, so the source has to be at least that
// long.
void copy_name(std::uint8_t* rdram, gpr to, gpr from) {
    for (std::uint32_t b = 0; b < F::name_size; ++b) mips::sb(rdram, to + b, mips::lbu(rdram, from + b));
}

std::int32_t signed_byte(std::uint8_t* rdram, std::uint32_t address) {
    return static_cast<std::int8_t>(mips::lbu(rdram, addr(address)));
}

}  // namespace

// Tallies how many missions hold each grade and shows the counts of grades 3, 2 and 1 as a
// caption, a line and the line's shadow. A grade address of 0 is allowed and gives a line of
// zeros, as for an empty slot.
void ovl1_func_800AFDAC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AFDAC");
    constexpr const char* routine = "ovl1_func_800AFDAC";
    const gpr grades = ctx->r[mips::a0];
    const Frame frame(rdram, ctx, 0x58, 0x54);
    std::uint32_t count[4] = {0, 0, 0, 0};
    if (grades != 0) {
        checked(routine, grades, mission_rank_count);
        // A grade holds two bits; a byte above 3 counts nowhere rather
        // than in the frame beyond the four counters.
        for (std::uint32_t b = 0; b < mission_rank_count; ++b) {
            const std::uint32_t v = mips::lo32(mips::lbu(rdram, grades + b));
            if (v < 4) ++count[v];
        }
    }
    const gpr text = frame.slot(0x18);
    // The grades 3, 3, 2 and 0 alone would print 2, 1 and 0: count[0] is tallied but left out of
    // the text. The fifth argument goes on the stack, so count[1] stands in the second list.
    call(rdram, ctx, sprintf_vantor, {text, addr(C::counts_format), count[3], count[2]}, {count[1]});
    const auto place = [&](gpr what, std::uint32_t element, std::int32_t x, std::int32_t y) {
        call(rdram, ctx, func_80079A70, {C::counts_group, what, element, mips::sx32(static_cast<std::uint32_t>(x))},
             {mips::sx32(static_cast<std::uint32_t>(y))});
    };
    place(addr(C::counts_caption), C::caption_element, C::caption_x, C::caption_y);
    place(text, C::counts_element, C::counts_x, C::counts_y);
    place(text, C::counts_shadow_element, C::shadow_x, C::shadow_y);
    const gpr list = mips::lw(rdram, addr(FrontendScene::list));
    const auto priority = [&](std::uint32_t element, std::uint32_t p) {
        call(rdram, ctx, func_80059118, {list, call(rdram, ctx, func_800799B0, {C::counts_group, element}), p});
    };
    priority(C::caption_element, C::caption_priority);
    priority(C::counts_element, C::counts_priority);
    priority(C::counts_shadow_element, C::shadow_priority);
    call(rdram, ctx, func_80079BC8, {C::counts_group, C::caption_element, addr(FrontendScene::group8_rgb)});
    call(rdram, ctx, func_80079BC8, {C::counts_group, C::counts_element, addr(FrontendScene::group8_rgb)});
    call(rdram, ctx, func_80079BC8, {C::counts_group, C::counts_shadow_element, addr(FrontendScene::group5_rgb)});
    const float small = k(rdram, C::counts_scale);
    call(rdram, ctx, func_80077CA4, {C::counts_group, C::caption_element, float_gpr(1.0f)});
    call(rdram, ctx, func_80077CA4, {C::counts_group, C::counts_element, float_gpr(small)});
    call(rdram, ctx, func_80077CA4, {C::counts_group, C::counts_shadow_element, float_gpr(small)});
    // The screen fades them in.
    call_float(rdram, ctx, ovl1_func_800BC394, 0.0f);
}

// Places the three slots for phase p, which arrives in floating-point register 12. Each slot's
// angle comes from p and its index, and gives a whole-number place and a depth for the slot
// record, then the picture's position and scales. Nothing is added to earlier places, so no error
// builds up over a turn.
void ovl1_func_800AFB64(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AFB64");
    using S = PictureSprite;
    float p = mips::fpr_s(ctx, 12);
    const Frame frame(rdram, ctx, 0x48, 0x44);
    if (load_float(rdram, addr(C::speed)) > 0.0f) p = p - k(rdram, C::turn_lead);
    const float base = k(rdram, C::turn_scale) * 2.0f * (p + k(rdram, C::phase_shift));
    for (std::uint32_t i = 0; i < F::count; ++i) {
        const gpr s = slot_record(i);
        const float angle = mips::cvt_s_w(i) * k(rdram, C::slot_angle);
        const std::int32_t x = static_cast<std::int32_t>(mips::trunc_w_s(
            call_float(rdram, ctx, func_8002B2E0, base + angle) * k(rdram, C::x_radius) - k(rdram, C::x_centre)));
        mips::sh(rdram, s + F::x, static_cast<std::uint32_t>(x));
        const std::int32_t y = static_cast<std::int32_t>(mips::trunc_w_s(
            call_float(rdram, ctx, func_80025000, angle + base) * k(rdram, C::y_radius) - k(rdram, C::y_centre)));
        mips::sh(rdram, s + F::y, static_cast<std::uint32_t>(y));
        const float depth_base = k(rdram, C::depth_base), depth_radius = k(rdram, C::depth_radius);
        // The depth angle leaves out phase_shift, unlike the place above. When func_80025000 gives
        // 1 the radius cancels and z is depth_base; when it gives 0, z is depth_base less
        // depth_radius.
        const float z = call_float(rdram, ctx, func_80025000, angle + k(rdram, C::depth_turn) * (2.0f * p)) * depth_radius +
                        depth_base - depth_radius;
        store_float(rdram, s + F::depth, z);
        const gpr d = checked("ovl1_func_800AFB64", call(rdram, ctx, ovl1_func_800A4E38, {mips::lw(rdram, s + F::widget)}), S::size);
        const float shift = k(rdram, C::phase_shift);
        store_float(rdram, d + S::x,
                    mips::cvt_s_w(static_cast<std::uint32_t>(x)) +
                        k(rdram, C::x_shift) * (depth_base - k(rdram, C::x_depth) * z / k(rdram, C::x_depth_divisor)) * shift);
        // The correction is nothing when z equals depth_base and grows as z falls. Since z is also
        // the y scale, a picture that gets smaller is shifted with it.
        store_float(rdram, d + S::y,
                    mips::cvt_s_w(static_cast<std::uint32_t>(y)) + k(rdram, C::y_shift) * (depth_base - z) * shift);
        store_float(rdram, d + S::x_scale, k(rdram, C::size_scale) * z / k(rdram, C::size_divisor));
        store_float(rdram, d + S::y_scale, z);
    }
}

// Moves a running turn on by one step, fades the four panel texts with it, and past the middle has
// ovl1_func_800AFA1C change them to the new front slot. a1 holds the bits of a float, not a whole
// number. C::eased is written on both ways out.
void ovl1_func_800AF81C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AF81C");
    const gpr panel = ctx->r[mips::a0];
    const float step = gpr_float(ctx->r[mips::a1]);
    float speed = load_float(rdram, addr(C::speed));
    if (speed == 0.0f) {
        store_float(rdram, addr(C::eased), k(rdram, C::turn_end));
        return;
    }
    const Frame frame(rdram, ctx, 0x28, 0x24);
    float progress = load_float(rdram, addr(C::progress)) + speed * step / k(rdram, C::turn_divisor);
    store_float(rdram, addr(C::progress), progress);
    // Either end can finish the turn, as a negative speed makes progress fall. Progress is zeroed
    // before the fade is worked out, so both ends give the same text opacity, and a speed of 0
    // makes the next call return early.
    if (progress <= 0.0f || progress >= k(rdram, C::turn_end)) {
        speed = progress = 0.0f;
        store_float(rdram, addr(C::speed), 0.0f);
        store_float(rdram, addr(C::progress), 0.0f);
    }
    // The first branch falls by 2 for each unit of progress; the second reduces to 2 * progress -
    // ease_top and climbs at the same rate. v is therefore lowest near the middle, where the texts
    // are exchanged.
    const float v = progress <= k(rdram, C::ease_half) ? k(rdram, C::ease_start) - 2.0f * progress
                                                       : k(rdram, C::ease_top) - 2.0f * (k(rdram, C::ease_top) - progress);
    const float e = call_float(rdram, ctx, func_8005AD34, v);
    const std::uint32_t alpha = mips::trunc_u_s(k(rdram, C::text_alpha) * e, k(rdram, C::text_threshold)) & 0xFF;
    for (std::uint32_t element = 0; element < 4; ++element) call(rdram, ctx, func_800779E4, {MenuPanel::group, element, alpha});
    const float middle = k(rdram, C::midpoint);
    const bool crossed = (progress > middle && speed > 0.0f) || (progress < middle && speed < 0.0f);
    // crossed can stay true for many frames, so switched limits the exchange to one; it must be 0
    // again before another turn can change the texts.
    if (crossed && mips::lbu(rdram, addr(C::switched)) == 0) {
        // ovl1_func_800AFA1C works out the front slot from C::rotation, so that byte must already
        // hold the turn's goal by now.
        const gpr slot = call(rdram, ctx, ovl1_func_800AFA1C, {panel});
        mips::sb(rdram, addr(C::current_slot), mips::lo32(slot) & 0xFF);
        call(rdram, ctx, ovl1_func_800BBA10, {panel, 0xF, 0});
        mips::sb(rdram, addr(C::switched), 1);
    }
    store_float(rdram, addr(C::eased), e);
}

// Fills the three slot records, one pass for each, and then places them once for the current
// profile's rotation. An empty slot gets 0 as its profile address, which ovl1_func_800AFA1C reads
// as a slot without grades.
void ovl1_func_800AF1C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AF1C8");
    constexpr const char* routine = "ovl1_func_800AF1C8";
    const Frame frame(rdram, ctx, 0x70, 0x6C);
    const gpr picture = frame.slot(0x18);  // the picture's name
    const gpr grades = frame.slot(0x40);   // 19 unpacked grades
    // Bit i of the mask says that slot i holds a profile: 5 means slots 0 and 2 are filled and
    // slot 1 is empty.
    const std::uint32_t mask = mips::lo32(call(rdram, ctx, func_80063338, {})) & 0xFF;
    const auto current = static_cast<std::int32_t>(static_cast<std::int8_t>(mips::lo32(call(rdram, ctx, func_80063348, {})) & 0xFF));
    mips::sb(rdram, addr(C::current_slot), static_cast<std::uint32_t>(current) & 0xFF);
    // Slot and rotation run in opposite directions: slots 0, 1 and 2 give rotations 0, 2 and 1.
    // ovl1_func_800AFA1C uses the same formula to turn a rotation back into its slot.
    const std::int32_t rotation = (3 - current) % 3;
    mips::sb(rdram, addr(C::rotation), static_cast<std::uint32_t>(rotation) & 0xFF);
    for (std::uint32_t i = 0; i < F::count; ++i) {
        const gpr s = slot_record(i);
        if (mask & (1u << i)) {
            const gpr r = checked(routine, call(rdram, ctx, func_80063928, {i}), R::size);
            mips::sw(rdram, s + F::profile, r);
            const std::uint32_t number = mips::lo32(mips::lbu(rdram, r + R::mission));
            call(rdram, ctx, sprintf_vantor,
                 {picture, addr(C::picture_format), number < C::highest_picture ? number : C::highest_picture});
            // The name is measured within its four bytes before it is taken:
            // one without a zero there never runs into the fields after it.
            const bool three = translated::sdk::text_length(rdram, r + R::name, F::name_size) == 3;
            copy_name(rdram, s + F::name, three ? r + R::name : addr(C::placeholder_name));
            mips::sb(rdram, s + F::title, mips::lbu(rdram, r + R::play_byte));
            call(rdram, ctx, func_800635D4, {r, grades});
            // Each pass writes the same three text elements, so the last slot's counts remain
            // until ovl1_func_800AFA1C writes those of the front slot.
            call(rdram, ctx, ovl1_func_800AFDAC, {grades});
        } else {
            mips::sw(rdram, s + F::profile, 0);
            mips::sb(rdram, s + F::title, 0);
            copy_name(rdram, s + F::name, addr(C::placeholder_name));
            call(rdram, ctx, sprintf_vantor, {picture, addr(ProfileSlotData::empty_name)});
            call(rdram, ctx, ovl1_func_800AFDAC, {0});
        }
        call(rdram, ctx, ovl1_func_800A54E0,
             {mips::lw(rdram, s + F::widget), mips::lw(rdram, addr(C::palette)), C::colours_per_slot * i});
        // The three passes share one picture buffer, so the name has to be written before this
        // call and is overwritten on the next pass.
        call(rdram, ctx, ovl1_func_800BC448, {i, picture});
        store_float(rdram, s + F::time, 0.0f);
        store_float(rdram, s + F::opacity, k(rdram, C::fill_opacity));
    }
    call_float(rdram, ctx, ovl1_func_800AFB64, mips::cvt_s_w(static_cast<std::uint32_t>(rotation)) / k(rdram, C::phase_divisor));
}

// Points the panel texts at the front slot and its neighbours, rewrites the grade counts and
// returns the front slot, which ovl1_func_800AF81C stores as the current one. The names are given
// as addresses inside the slot records, not as copies.
void ovl1_func_800AFA1C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AFA1C");
    constexpr const char* routine = "ovl1_func_800AFA1C";
    const gpr panel = checked(routine, ctx->r[mips::a0], MenuPanel::size);
    const Frame frame(rdram, ctx, 0x40, 0x3C);
    // Rotation 1 brings slot 2 to the front and rotation 2 brings slot 1. The remainder keeps the
    // sign of its left side, so a rotation of 4 gives -1 and is stopped below.
    const std::int32_t c = (3 - signed_byte(rdram, C::rotation)) % 3;
    // A rotation outside 0..2 names no slot: the texts would come from
    // the records before the three.
    if (c < 0) translated::support::stop(routine, "a carousel rotation outside 0..2", mips::lbu(rdram, addr(C::rotation)));
    const auto front = static_cast<std::uint32_t>(c);
    const gpr s = slot_record(front);
    mips::sw(rdram, panel + MenuPanel::text(0), s + F::name);
    mips::sw(rdram, panel + MenuPanel::text(1),
             call(rdram, ctx, func_8004D09C, {C::first_title_text + mips::lo32(mips::lbu(rdram, s + F::title))}));
    // The neighbours wrap round: with slot 2 in front, text 2 names slot 0 and text 3 names slot
    // 1.
    mips::sw(rdram, panel + MenuPanel::text(2), slot_record((front + 1) % 3) + F::name);
    mips::sw(rdram, panel + MenuPanel::text(3), slot_record((front + 2) % 3) + F::name);
    const gpr profile = mips::lw(rdram, s + F::profile);
    if (profile != 0) {
        const gpr grades = frame.slot(0x18);
        call(rdram, ctx, func_800635D4, {profile, grades});
        call(rdram, ctx, ovl1_func_800AFDAC, {grades});
    } else {
        call(rdram, ctx, ovl1_func_800AFDAC, {0});
    }
    ctx->r[mips::v0] = front;
}
