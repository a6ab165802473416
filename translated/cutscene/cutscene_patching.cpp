// The cutscene data between the file and the player: which pairs of
// cutscene and mode may play, the patching of a freshly loaded file (the
// model-name switch, the lowest grade's ending, names by variant) and the
// ordering of its events by frame.
#include <cstdint>
#include <iterator>

#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_support.h"
#include "records/cutscene.h"
#include "records/game_progress.h"
#include "sdk/sdk_routines.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using D = CutsceneData;
using E = CutsceneEvent;
using G = CutsceneAddresses;

// These limits apply to the pair test below. Cutscene 3 lies within 0 to 15 as well, so it passes
// in modes 0, 1 and 2, while the opening, 19, passes in mode 2 alone.
constexpr std::uint32_t ending_cutscene = 3, special_mode = 2, last_mission_cutscene = 15;

}  // namespace

// Answers 1 or 0 in v0 without touching memory. Modes 0 and 1 accept ids 0 to 15, mode 2 accepts
// just the ending and the opening, and a higher mode keeps the initial false.
[[gnu::noinline]] void ovl2_func_8009F908(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009F908");
    (void)rdram;
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t mode = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    bool playable = false;
    if (mode < special_mode) playable = id <= last_mission_cutscene;
    else if (mode == special_mode) playable = id == ending_cutscene || id == cutscene_opening;
    ctx->r[mips::v0] = playable ? 1 : 0;
}

// Goes over the events once, rewriting them in place. The local type is updated with each rewrite,
// so the later tests in the same pass see the new type.
[[gnu::noinline]] void ovl2_func_8009DE6C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009DE6C");
    const char* routine = "ovl2_func_8009DE6C";
    const gpr data = ctx->r[mips::a0];
    const std::uint32_t variant = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const gpr first = translated::cutscene::checked_events(rdram, routine, data);
    const std::uint32_t count = translated::cutscene::event_count(rdram, routine, data);
    const std::uint32_t actors = translated::cutscene::actor_count(rdram, routine, data);
    // Both conditions are needed: a grade byte of 0 alone says nothing outside the special ending.
    // The player sets game_cutscene_variant before it loads the data, so the value is ready here.
    const bool lowest_ending = mips::lbu(rdram, addr(game_cutscene_variant)) != 0 && mips::lbu(rdram, addr(G::ending_grade)) == 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr event = first + E::size * i;
        std::uint32_t type = mips::load_u32(rdram, event + E::type);
        // Only the halfword is stored and the event stays as it is. With several such events the
        // last one wins; with none, the 0 the player wrote beforehand stands.
        if (type == E::model_name_switch) mips::sh(rdram, addr(G::model_name_switch), mips::lhu(rdram, event + E::a_low));
        if (lowest_ending) {
            // Actor 27 is the grade's own model: the lowest grade never
            // shows it and has no speech.
            if (type == E::show_actor && mips::load_u32(rdram, event + E::a) == cutscene_ending_actor) {
                type = E::hide_actor;
                mips::store_u32(rdram, event + E::type, type);
            }
            // The speech event is turned into a hide and not removed, so the event count and the
            // frame stay as they are. Its a word is overwritten too, since hide_actor reads the
            // actor from there.
            if (type == E::speech) {
                type = E::hide_actor;
                mips::store_u32(rdram, event + E::type, type);
                mips::store_u32(rdram, event + E::a, cutscene_ending_actor);
            }
        }
        if (type != E::name_by_variant) continue;
        const std::uint32_t b = mips::load_u32(rdram, event + E::b);
        std::uint32_t actor;
        // For the scan variant a non-zero b is the actor itself. The end mark returns from the
        // whole routine, so the events after it get none of the patches above either.
        if (b != 0 && variant == cutscene_scan_variant) {
            if (b == cutscene_variant_end) return;
            actor = b;
        } else {
            // A variant outside the name table skips just this event; the loop goes on, because
            // later events may still need the other patches.
            if (variant >= std::size(cutscene_variant_names)) continue;
            actor = mips::load_u32(rdram, event + E::a);
        }
        // The name goes into the actor's descriptor: an actor the file does
        // not have would take bytes past the descriptors.
        if (actor >= actors) support::stop(routine, "name by variant for an actor the cutscene does not have, actor", actor);
        const CutsceneVariantName& name = cutscene_variant_names[variant];
        const gpr to = data + D::actor_at(actor) + CutsceneActor::name;
        // Exactly name.size bytes are copied and no terminator is added, so a terminator has to be
        // part of the source, and bytes of the old name beyond that size remain.
        for (std::uint32_t k = 0; k < name.size; ++k) mips::sb(rdram, to + k, mips::lbu(rdram, addr(name.source + k)));
    }
}

// An exchange sort: after pass i, event i has the lowest frame of those left. It is not stable.
// Frames 5, 5, 3 swap first and last, so the two events of frame 5 change places; a stable sort
// would give events of one frame another order.
[[gnu::noinline]] void ovl2_func_8009FA08(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009FA08");
    const char* routine = "ovl2_func_8009FA08";
    const gpr data = ctx->r[mips::a0];
    const support::Frame frame(rdram, ctx, 64, 60);
    // Room for one event while two are exchanged. The slot starts at 24 and the word at 60 is
    // taken, so an event may be at most 36 bytes long.
    const gpr temporary = frame.slot(24);
    const gpr first = translated::cutscene::checked_events(rdram, routine, data);
    const auto count = [&] { return mips::load_u16(rdram, data + D::event_count); };
    const auto frame_of = [&](std::uint32_t i) { return mips::load_u32(rdram, first + E::size * i + E::frame); };
    // Adding 1 to i instead of taking 1 from the count keeps an empty list from wrapping below
    // zero: with 0 or 1 events the loop never starts.
    for (std::uint32_t i = 0; i + 1 < count(); ++i) {
        for (std::uint32_t j = i + 1; j < count(); ++j) {
            if (frame_of(j) >= frame_of(i)) continue;
            const gpr at_i = first + E::size * i, at_j = first + E::size * j;
            // The arguments are destination, source and size. Event i has to be saved first, as
            // the second copy overwrites it.
            support::call(rdram, ctx, func_80013944, {temporary, at_i, E::size});
            support::call(rdram, ctx, func_80013944, {at_i, at_j, E::size});
            support::call(rdram, ctx, func_80013944, {at_j, temporary, E::size});
        }
    }
}
