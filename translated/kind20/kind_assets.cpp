// The level's preloading: before any object is spawned, every kind that
// occurs among the placed records has the models, textures and picture
// sets its handler will ask for loaded once, so that no handler loads in
// the middle of play.
#include "assets/assets.h"
#include "common/routine_support.h"
#include "ground_sprites/ground_sprites.h"
#include "kind20/kind20.h"
#include "level_objects/level_objects.h"
#include "lit_objects/lit_objects.h"
#include "mission_objects/mission_objects.h"
#include "records/game_progress.h"
#include "records/kind_assets.h"
#include "records/level.h"
#include "records/mission_core.h"
#include "sdk/sdk_format.h"
#include "texture_files/texture_files.h"

namespace support = translated::support;
using mips::gpr;
using namespace translated::records;

namespace {

constexpr const char* routine = "func_80059360";
using A = KindAssets;

// The return address takes the last word of the frame, 0xAC of 0xB0. Formatted names start at
// 0x20, so a name with its ending zero has 0x8C bytes before it would reach that word.
constexpr std::int32_t frame_size = 0xB0, ra_slot = 0xAC, buffer_at = 0x20;

// Wraps the calls and flag accesses of the preloading. Every formatted name goes into the one
// buffer in the guest frame, so each must be used by its load before the next is formatted, and
// the Frame passed in must outlive this object. The methods are const only towards the members:
// they do write RDRAM.
class Preload {
public:
    Preload(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame)
        : rdram_(rdram), ctx_(ctx), buffer_(frame.slot(buffer_at)) {}

    bool expanded() const { return mips::lbu(rdram_, mips::addr(expanded_memory_flag)) != 0; }
    std::uint32_t level() const { return support::load(rdram_, mission_number); }
    bool flag(std::uint32_t feature) const {
        return support::call(rdram_, ctx_, func_8005FC00, {feature}) != 0;
    }
    bool loaded(std::uint32_t kind) const { return mips::lbu(rdram_, mips::addr(A::loaded_flags + kind)) != 0; }
    // One byte per kind, indexed here without a range check: callers must keep the kind below
    // kind_count, as the loop over the records does before it asks loaded().
    void mark(std::uint32_t kind, std::uint8_t value = 1) const { mips::sb(rdram_, mips::addr(A::loaded_flags + kind), value); }

    void direct(std::uint32_t name, std::uint32_t options, std::uint32_t mesh_bits = 0) const {
        support::call(rdram_, ctx_, func_8004DCEC, {mips::addr(name), 0, options, mesh_bits});
    }
    // Builds the name from prefix and name in guest memory, since the load call takes a guest
    // address. Colours stay 0 unless the caller has a table for them.
    void prefixed(std::uint32_t prefix, std::uint32_t name, std::uint32_t options = A::resident, gpr colours = 0) const {
        support::call(rdram_, ctx_, sprintf_vantor,
                      {buffer_, mips::addr(A::prefixed_format), mips::addr(prefix), mips::addr(name)});
        support::call(rdram_, ctx_, func_8004DCEC, {buffer_, colours, options, 0});
    }
    void sets(std::initializer_list<std::uint32_t> names) const {
        for (std::uint32_t n : names) support::call(rdram_, ctx_, ovl0_func_800EBA00, {mips::addr(n)});
    }
    gpr level6_colours() const { return level() == A::level6 ? mips::addr(A::level6_colours) : 0; }

    // The choice is compared unsigned, so a word past 7, 9 or 0xFFFFFFFF alike, falls back to
    // entry 0 and cannot index past the two tables. The model is loaded only when func_8004E608
    // answers 0 for its name, which matters because this runs for each record of the kind; the
    // texture is requested every time.
    void kind39(gpr record) const {
        const std::uint32_t v = mips::lw(rdram_, support::checked(routine, record + A::kind39_choice, 4));
        const std::uint32_t i = v <= 7 ? v : 0;
        const gpr name = mips::addr(A::kind39_names[i]);
        if (support::call(rdram_, ctx_, func_8004E608, {name}) == 0) {
            support::call(rdram_, ctx_, sprintf_vantor, {buffer_, mips::addr(A::kind39_format), name});
            support::call(rdram_, ctx_, func_8004DCEC, {buffer_, 0, A::resident, 0});
        }
        support::call(rdram_, ctx_, func_80060190, {A::kind39_textures[i]});
    }

    // Loads what one kind needs. The caller has already marked the kind, so a case touches the
    // flags only to change that, and a kind without a case loads nothing but stays marked.
    void kind(std::uint32_t k, gpr record) const {
        using P = A;
        switch (k) {
            case 12: prefixed(P::prefix_a, P::kind12); break;
            case 13: prefixed(P::prefix_a, flag(4) ? P::kind13_flagged : P::kind13); break;
            case 14: prefixed(P::prefix_a, P::kind14); break;
            case 15:
                sets({P::kind15_sets[0], P::kind15_sets[1]});
                prefixed(P::prefix_a, expanded() ? P::kind15_expanded : P::kind15, P::resident, level6_colours());
                break;
            case 18: prefixed(P::prefix_a, P::kind18); break;
            case 19:
                support::call(rdram_, ctx_, func_80060190, {P::kind19_texture});
                prefixed(P::prefix_a, P::kind19);
                break;
            case 20: prefixed(P::prefix_b, P::kind20); break;
            case 30: prefixed(P::prefix_a, flag(4) ? P::kind30_flagged : P::kind30); break;
            case 31:
                sets({P::kind31_sets[0], P::kind31_sets[1], P::kind31_sets[2]});
                prefixed(P::prefix_a, flag(1) ? P::kind31_flagged : P::kind31, P::resident, level6_colours());
                break;
            case 36: prefixed(P::prefix_a, P::kind36); break;
            case 37: prefixed(P::prefix_a, P::kind37); break;
            case 39:
                // Every record of kind 39 is seen: each names its own model.
                mark(39, 0);
                // Clearing the mark just above lets the next record of kind 39 past the loaded
                // test in the loop. It also means that loaded(39) is 0 once the records are done,
                // so nothing after the loop can depend on that flag.
                kind39(record);
                break;
            case 40: {
                const std::uint32_t L = level();
                prefixed(P::prefix_a, L == P::level4 ? P::kind40_level4 : L == P::level17 ? P::kind40_level17 : P::kind40);
                break;
            }
            case 41: prefixed(P::prefix_a, expanded() ? P::kind41_expanded : P::kind41); break;
            case 42: prefixed(P::prefix_b, P::kind42); break;
            case 43: prefixed(P::prefix_c, P::kind43); break;
            case 44: prefixed(P::prefix_a, P::kind44); break;
            case 45: prefixed(P::prefix_a, P::kind45); break;
            case 46: prefixed(P::prefix_c, P::kind46); break;
            case 47:
            case 48:
            case 49:
                // The three kinds share one model. Marking all of them at the first one met makes
                // the loop skip the other two: after a record of kind 48, one of kind 47 loads
                // nothing.
                for (std::uint32_t g : {47u, 48u, 49u}) mark(g);
                prefixed(P::prefix_a, P::kind47);
                break;
            case 50: {
                // The kind is marked before this runs, so the first record of kind 50 that is not
                // skipped makes the choice for the level.
                const std::uint32_t lit = mips::lw(rdram_, support::checked(routine, record + P::kind50_lit_word, 4));
                prefixed(P::prefix_b, lit != 0 ? P::kind50_lit : P::kind50, 0);
                break;
            }
            case 51: prefixed(P::prefix_a, P::kind51); break;
            case 52:
            case 53:
                mark(52);
                mark(53);
                prefixed(P::prefix_c, P::kind52);
                break;
            case 54: prefixed(P::prefix_c, P::kind54); break;
            case 55:
                direct(P::kind55_direct, 0);
                prefixed(P::prefix_a, P::kind55);
                break;
            case 59: prefixed(P::prefix_a, P::kind59); break;
            case 60: prefixed(P::prefix_c, P::kind60); break;
            case 61: prefixed(P::prefix_b, P::kind61); break;
            case 62: prefixed(P::prefix_a, P::kind62); break;
            case 64: prefixed(P::prefix_a, P::kind64); break;
            case 65: prefixed(P::prefix_c, P::kind65); break;
            case 66: prefixed(P::prefix_a, P::kind66); break;
            case 67: prefixed(P::prefix_b, P::kind67); break;
            case 68: direct(flag(3) ? P::kind68_flagged : P::kind68, P::resident, P::extra_mesh_bits); break;
            case 71:
                sets({P::kind71_sets[0], P::kind71_sets[1], P::kind71_sets[2]});
                prefixed(P::prefix_c, expanded() ? P::kind71_expanded : P::kind71);
                break;
            case 72: prefixed(P::prefix_a, P::kind72); break;
            case 74: prefixed(P::prefix_a, P::kind74); break;
            case 76: prefixed(P::prefix_b, P::kind76, 0); break;
            case 77: prefixed(P::prefix_a, P::kind77); break;
            case 80: prefixed(P::prefix_a, P::kind80); break;
            default: break;
        }
    }

    // A picture set's reference from a format filled with its prefix.
    std::uint32_t picture_set(std::uint32_t format, std::uint32_t prefix, std::uint32_t name, std::uint32_t reference,
                              float rate) const {
        support::call(rdram_, ctx_, sprintf_vantor, {buffer_, mips::addr(format), mips::addr(prefix)});
        const std::uint32_t r = mips::lo32(support::call(rdram_, ctx_, func_8004BFC0, {mips::addr(name), buffer_})) & 0xFFFF;
        mips::sh(rdram_, mips::addr(reference), r);
        // The rate travels as its bit pattern in an integer register, because the MIPS calling
        // convention passes a float there when it follows an integer argument.
        support::call(rdram_, ctx_, func_8004C30C, {r, support::float_gpr(rate), 0});
        return r;
    }

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    gpr buffer_;
};

}  // namespace

// The flags tie the steps together: they are cleared first, set while the records are walked, and
// then read to decide on the colour templates and the picture sets. Those last two steps must
// therefore stay behind the loop.
[[gnu::noinline]] void func_80059360(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const Preload p(rdram, ctx, frame);

    // 1. Every class of objects enabled, no kind loaded, no picture set.
    for (std::uint32_t i = 0; i < 6; ++i) mips::sb(rdram, mips::addr(MissionScript::enabling_bytes + i), 1);
    for (std::uint32_t k = 0; k < A::kind_count; ++k) p.mark(k, 0);
    for (std::uint32_t i = 0; i < AnimClockIds::size; ++i) mips::sb(rdram, mips::addr(AnimClockIds::address + i), 0xFF);

    // 2. The kinds of the level's records, each once. A kind past the
    // flags has no assets to load and no flag to set: the level data's
    // kind never indexes past them.
    const gpr level = support::checked(routine, mips::lw(rdram, mips::addr(ObjectGrid::at(ObjectGrid::level))), 8);
    const std::uint32_t count = mips::lw(rdram, level + LevelFile::object_count);
    const gpr table = mips::lw(rdram, level + LevelFile::object_table);
    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr R = support::checked(routine, mips::lw(rdram, support::checked(routine, table + 4 * i, 4)), 4);
        // A record skipped for lack of expanded memory leaves its kind unmarked, so a later record
        // of the same kind without that need still loads the assets. Marking before this test
        // would lose them.
        if (mips::lbu(rdram, R + LevelObjectRecord::needs_expansion) != 0 && !p.expanded()) continue;
        const std::uint32_t k = mips::lhu(rdram, R + LevelRecord::kind);
        if (k >= A::kind_count || p.loaded(k)) continue;
        // The mark has to come before the load: kind 39 takes its own mark back inside kind(), and
        // marking afterwards would undo that and stop at its first record.
        p.mark(k);
        // Kinds outside this range keep their mark although nothing is loaded for them, so the
        // flag says that a kind occurs in the level, not that a model was loaded.
        if (k >= A::first_loading_kind && k <= A::last_loading_kind) p.kind(k, R);
    }

    // 3. and 4. The extra of some levels; the colour templates of the lit
    // objects, which level 15 uses without one.
    const std::uint32_t L = p.level();
    // Each level has one bit in the mask, level 5 being bit 5. The range test comes first so that
    // the level number read from RDRAM is bounded before it is used as a shift count.
    if (L >= A::extra_first && L <= A::extra_last && ((A::extra_levels >> L) & 1) != 0) {
        p.direct(A::extra, A::resident, A::extra_mesh_bits);
    }
    if (p.loaded(A::lit_kind) || L == A::templates_level) support::call(rdram, ctx, func_80070DBC, {});

    // 5. The picture sets.
    using S = KindPictureSets;
    for (const KindPictureSet& s : S::sets) {
        if (!p.loaded(s.kind)) continue;
        const bool more = p.expanded();
        float rate = more ? S::rate_expanded : S::rate;
        if (more && s.kind == 59) rate = support::image_float(rdram, S::kind59_rate);
        p.picture_set(more ? s.format_expanded : s.format, s.prefix, s.name, s.reference, rate);
        // With expanded memory kind 59 gets a second set at the same rate. It reuses the name
        // buffer, so it has to follow the first call.
        if (more && s.kind == 59) p.picture_set(S::second_format, s.prefix, S::second_name, S::second_reference, rate);
    }
    ctx->r[mips::v0] = 1;
}
