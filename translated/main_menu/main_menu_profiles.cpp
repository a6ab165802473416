// The profile page's three picture slots: each fades its picture out, has
// the picture job load the one asked for and fades it in again.
#include <cstdio>

#include "common/game_hooks.h"
#include "common/routine_support.h"
#include "main_menu/main_menu.h"
#include "menu_support/menu_support.h"
#include "pictures/pictures.h"
#include "records/frontend.h"
#include "records/hook_frames.h"
#include "records/main_menu.h"
#include "records/pictures.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using translated::support::gpr_float;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using F = FrontendSlot;
using K = ProfileSlotData;

constexpr const char* update_routine = "ovl1_func_800AF450";

// The slots are records at fixed addresses, so they keep their state between calls; a slot number
// has to be below F::count before it comes here.
gpr slot_at(std::uint32_t slot) { return checked(update_routine, addr(F::at(slot)), F::size); }

// Slot i of the pass that starts at the current slot. The current slot is a
// signed byte: a value outside 0..2 still names one of the three records.
std::uint32_t pass_slot(std::int32_t current, std::uint32_t k) {
    // The C++ remainder keeps the sign of the dividend, hence the correction. With current = -1
    // the pass visits 2, 0, 1; with current = 2 it visits 2, 0, 1 as well. Each slot is met
    // exactly once.
    const std::int32_t i = (static_cast<std::int32_t>(k) + current) % static_cast<std::int32_t>(F::count);
    return static_cast<std::uint32_t>(i < 0 ? i + static_cast<std::int32_t>(F::count) : i);
}

// The reply's job id names at most one slot; the first one with it takes
// the picture as loaded, the others are left alone.
void take_reply(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t reply_id) {
    for (std::uint32_t j = 0; j < F::count; ++j) {
        const gpr s = slot_at(j);
        if (mips::lbu(rdram, s + F::id) != reply_id) continue;
        mips::sb(rdram, s + F::ready, 1);
        mips::sb(rdram, s + F::state, F::fading_in);
        // A result of 0 is taken to mean that the slot's name equals empty_name, and that sets the
        // empty_picture mark.
        const gpr differs = call(rdram, ctx, func_80007E08, {s + F::picture, addr(K::empty_name)});
        mips::sb(rdram, s + F::empty_picture, mips::lo32(differs) == 0 ? 1 : 0);
        return;
    }
}

// Only notes the name and the state; the load itself is posted by step_state once the old picture
// has faded out. The fade time is left alone, so a request made halfway through a fade goes down
// from that level without a jump.
void request(std::uint8_t* rdram, std::uint32_t slot, gpr name) {
    if (slot >= F::count) translated::support::stop(update_routine, "a picture asked of a profile slot above 2", slot);
    const gpr s = slot_at(slot);
    // The field holds 31 characters and the zero; a longer name is cut there.
    const std::uint32_t limit = F::picture_size - 1;
    // At most 31 characters are counted. A name of exactly 31 is followed by its zero and passes
    // without a message; one of 40 also gives n = 31, but the next byte is not zero, so it is
    // reported and cut.
    const std::uint32_t n = translated::sdk::text_length(rdram, name, limit);
    if (n > 0) checked(update_routine, name, n);
    if (n == limit && mips::lbu(rdram, mips::addu(name, n)) != 0) {
        std::printf("[aesk] %s: a picture name of %u bytes or more is cut to %u\n", update_routine, F::picture_size, limit);
        std::fflush(stdout);
    }
    for (std::uint32_t i = 0; i < n; ++i) mips::sb(rdram, s + F::picture + i, mips::lbu(rdram, mips::addu(name, i)));
    mips::sb(rdram, s + F::picture + n, 0);
    mips::sb(rdram, s + F::state, F::requested);
}

// Moves one slot on by one step. The time field is the fade level, between 0 and fade_top, and
// survives each change of state, so every fade begins where the last one stopped. An idle slot
// falls to the default and is left alone.
void step_state(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t slot, float step, gpr polled,
                std::uint32_t reply_id) {
    const gpr s = slot_at(slot);
    float t = load_float(rdram, s + F::time);
    switch (mips::lbu(rdram, s + F::state)) {
    case F::loading:
        // The reply is matched against all slots, so it may belong to a slot other than the one
        // being stepped. The poll's result holds for the whole pass; if a second slot is still
        // loading, the same reply is looked up again and sets the same fields.
        if (mips::lo32(polled) == 1) take_reply(rdram, ctx, reply_id);
        break;
    case F::fading_out:
        t -= step;
        // The test is strict, so a level that lands exactly on 0 stays in this state for one more
        // step before the slot turns idle.
        if (t < 0.0f) {
            t = 0.0f;
            mips::sb(rdram, s + F::state, F::idle);
        }
        store_float(rdram, s + F::time, t);
        break;
    case F::fading_in: {
        t += step;
        const float top = image_float(rdram, K::fade_top);
        if (t > top) {
            t = top;
            mips::sb(rdram, s + F::state, F::idle);
        }
        store_float(rdram, s + F::time, t);
        break;
    }
    case F::requested:
        if (t > 0.0f) {
            t -= step;
            store_float(rdram, s + F::time, t);
        }
        // This is a second test and not an else: the step that brings the level down to 0 also
        // posts the load, and a slot that was already dark posts it at once.
        if (t <= 0.0f) {
            store_float(rdram, s + F::time, 0.0f);
            const gpr id = call(rdram, ctx, ovl1_func_800A5078, {mips::lw(rdram, s + F::widget), s + F::picture});
            if (static_cast<std::int32_t>(mips::lo32(id)) < 0) {
                // The heap had no block for the request: nothing was posted
                // and no reply will come. The slot fades the picture it holds
                // back in, rather than wait for ever or, as job id 0xFF, take
                // the reply of another request.
                mips::sb(rdram, s + F::ready, 1);
                mips::sb(rdram, s + F::state, F::fading_in);
                break;
            }
            // The job id is kept as one byte because the reply carries it as one byte; 258 would
            // be kept as 2. Clearing ready marks the picture as unusable until the reply comes.
            mips::sb(rdram, s + F::id, mips::lo32(id) & 0xFF);
            mips::sb(rdram, s + F::ready, 0);
            mips::sb(rdram, s + F::state, F::loading);
        }
        break;
    default:
        break;
    }
}

void show(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t slot) {
    using S = PictureSprite;
    const gpr s = slot_at(slot);
    const gpr d = checked(update_routine, call(rdram, ctx, ovl1_func_800A4E38, {mips::lw(rdram, s + F::widget)}), S::size);
    // The flags are cleared on every call and set again only for a level above 0 and below the
    // translucent limit, so a picture that has reached full strength loses them.
    std::uint32_t flags = mips::lo32(mips::lw(rdram, d + S::draw_flags)) & ~K::translucent_flags;
    mips::sw(rdram, d + S::draw_flags, flags);
    const float o = load_float(rdram, s + F::time) * load_float(rdram, s + F::opacity);
    if (o > 0.0f && o < image_float(rdram, K::translucent)) {
        flags |= K::translucent_flags;
        mips::sw(rdram, d + S::draw_flags, flags);
    }
    // The list call is switched by the truncated alpha and not by the level: with a factor of 255,
    // a level of 0.003 gives 0.765, hence alpha 0 and a zero flag.
    const std::uint32_t alpha =
        mips::trunc_u_s(o * image_float(rdram, K::alpha), image_float(rdram, K::threshold)) & 0xFF;
    mips::sb(rdram, d + S::alpha, alpha);
    call(rdram, ctx, func_800590CC, {mips::lw(rdram, addr(FrontendScene::list)), d, alpha != 0 ? 1u : 0u});
}

}  // namespace

void ovl1_func_800AF3D0(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("ovl1_func_800AF3D0");
    const float one = image_float(rdram, K::one);
    // Brings all slots to the state the update expects: idle, dark, with no widget and an empty
    // name. A first byte of 0 ends the name, and empty_picture is set to agree with it.
    for (std::uint32_t i = 0; i < F::count; ++i) {
        const gpr s = addr(F::at(i));
        mips::sw(rdram, s + F::widget, 0);
        mips::sh(rdram, s + F::x, 0);
        mips::sh(rdram, s + F::y, 0);
        store_float(rdram, s + F::depth, one);
        mips::sw(rdram, s + F::profile, 0);
        mips::sb(rdram, s + F::title, 0);
        mips::sb(rdram, s + F::empty_picture, 1);
        mips::sb(rdram, s + F::ready, 0);
        store_float(rdram, s + F::time, 0.0f);
        store_float(rdram, s + F::opacity, one);
        mips::sb(rdram, s + F::id, 0);
        mips::sb(rdram, s + F::picture, 0);
        mips::sb(rdram, s + F::state, F::idle);
        store_float(rdram, s + F::spin, 0.0f);
    }
}

void ovl1_func_800AF450(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AF450");
    const std::uint32_t slot = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const gpr name = ctx->r[mips::a1];
    const float step = gpr_float(ctx->r[mips::a2]);
    // The argument selects one of two jobs. A name files a request for the given slot and returns
    // without moving any fade; a zero name steps and shows all three slots, whatever the slot
    // argument says.
    if (name != 0) {
        request(rdram, slot, name);
        return;
    }
    const Frame frame(rdram, ctx, 40, 36);
    const gpr reply = frame.slot(FrontendPollFrame::message);
    bool pending = false;
    // The poll is made only while some slot waits for a reply. Otherwise polled stays 0, and the
    // reply buffer, which nothing has filled, is not acted on.
    for (std::uint32_t i = 0; i < F::count; ++i) pending = pending || mips::lbu(rdram, slot_at(i) + F::state) == F::loading;
    gpr polled = 0;
    if (pending) {
        polled = call(rdram, ctx, ovl1_func_800A512C, {reply});
        // The hook is handed the register context, so the poll's result is put in v0 before it
        // runs.
        ctx->r[mips::v0] = polled;
        translated::support::game_hooks().frontend_slots(rdram, ctx);
    }
    const std::uint32_t reply_id = mips::lbu(rdram, reply);
    const auto current = static_cast<std::int32_t>(static_cast<std::int8_t>(mips::lbu(rdram, addr(MenuLineFade::current_slot))));
    for (std::uint32_t k = 0; k < F::count; ++k) step_state(rdram, ctx, pass_slot(current, k), step, polled, reply_id);
    // Showing comes after all three steps, since a reply handled in one slot's turn can change
    // another slot.
    for (std::uint32_t i = 0; i < F::count; ++i) show(rdram, ctx, i);
}
