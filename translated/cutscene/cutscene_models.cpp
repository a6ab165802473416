// The cutscene's actor models in two passes: the first loads each model
// asset the actors need, once a file; the second gives every actor with a
// model its kind from the model table, its instance and what the kind
// flags add to it (companion, drawable, animation list, node settings).
#include <cstdint>
#include <string>

#include "animation/animation.h"
#include "assets/assets.h"
#include "assets/assets_shine.h"
#include "common/game_text.h"
#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_support.h"
#include "effect_tasks/effect_tasks.h"
#include "ground_sprites/ground_sprites.h"
#include "kind55/kind55.h"
#include "level_objects/level_objects.h"
#include "records/assets.h"
#include "records/cutscene.h"
#include "records/game_progress.h"
#include "records/ground_sprites.h"
#include "records/model_mesh.h"
#include "sdk/sdk_routines.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

constexpr const char* routine = "ovl2_func_80098C1C";

using A = CutsceneActor;
using D = CutsceneData;
using G = CutsceneAddresses;
using K = CutsceneModelEntry;
using M = CutsceneModelLoading;
using S = CutsceneActorState;
using W = CutsceneDrawableEntry;

// The frame: the name as cut (N), the copy whose looked-up part is brought
// to lower case (L), and the list of the files pass 0 has loaded.
constexpr std::int32_t frame_size = 0x848, ra_slot = 0x844;
// The three areas lie end to end. With 64-byte names the second starts at 0x58 and the list at
// 0x98; 60 file names of 32 bytes end at 0x818, below the return address at 0x844. Raising a room
// means raising the frame too.
constexpr std::int32_t cut_name = 0x18, looked_up = cut_name + M::name_room, loaded = looked_up + M::name_room;

std::uint32_t byte_at(std::uint8_t* rdram, gpr at) { return mips::lo32(mips::lbu(rdram, at)); }
// The game's compare gives 0 for equal strings, which is turned round here into a plain yes or no.
bool same(std::uint8_t* rdram, RegisterContext* ctx, gpr a, gpr b) {
    return mips::lo32(support::call(rdram, ctx, func_80007E08, {a, b})) == 0;
}
std::string quoted(std::uint8_t* rdram, gpr name) { return "\"" + support::game_text(rdram, name, M::name_room) + "\""; }

// The table's index of the looked-up name, or of the terminator when no
// entry has it. A table whose terminator was lost would be searched on
// into the data after it: the kinds end where the animation cache does.
std::uint32_t kind_of(std::uint8_t* rdram, RegisterContext* ctx, gpr name) {
    // The terminator is tested before the name in each entry, so an unknown name ends the search
    // there. Its index is returned as an ordinary kind, and the callers go on to use the
    // terminator's own row.
    for (std::uint32_t kind = 0; kind < K::kinds; ++kind) {
        const gpr match = addr(K::at(kind) + K::match);
        if (same(rdram, ctx, match, addr(M::terminator)) || same(rdram, ctx, match, name)) return kind;
    }
    support::stop(routine, "a model table without its terminator in its entries:", K::kinds);
}

// Pass 1's work for one actor: it fills the actor's state from the table entry of its kind. The
// instance comes first because the companion, animation and node settings are all given its
// address.
void set_up(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t index, gpr state, gpr name, std::uint32_t kind) {
    const gpr entry = addr(K::at(kind));
    const std::uint32_t flags = byte_at(rdram, entry + K::kind_flags);
    mips::sb(rdram, state + S::kind, kind);
    mips::sb(rdram, state + S::kind_flags, flags);

    // This flag chooses the routine that makes the instance and, below, which fields are filled.
    // Only the single form also stores its address in single_instance; the other stores 0 there.
    const bool single = (flags & M::single_block) != 0;
    const gpr instance = support::call(rdram, ctx, single ? func_8004EB9C : func_8004E714, {name});
    // Every use below writes through the instance: a model that was never
    // loaded (or a heap without room) stops here, naming it.
    if (instance == 0) {
        const std::string what = "no instance of the model " + quoted(rdram, name) + " for actor";
        support::stop(routine, what.c_str(), index);
    }
    support::checked(routine, instance, ModelInstance::one_part_size);
    mips::sw(rdram, state + S::instance, instance);
    if (single) {
        mips::sw(rdram, state + S::single_instance, instance);
        // Each address is read out of the record before it, so each record is checked before the
        // next step follows it.
        const gpr model = support::checked(routine, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::size);
        const gpr root = support::checked(routine, mips::lw(rdram, model + ModelRecord::root), ModelTreeNode::size);
        const gpr mesh = support::checked(routine, mips::lw(rdram, root + ModelNode::meshes), ModelMesh::size);
        // The flag is cleared twice, in the mesh reached through the model and in the one held
        // inside the instance. The first write goes to the model's own data, not to something
        // private to this actor.
        mips::sw(rdram, mesh + ModelMesh::flags, mips::lw(rdram, mesh + ModelMesh::flags) & ~ModelMesh::keep_lists);
        const gpr copy = instance + ModelInstance::one_part_mesh + ModelMesh::flags;
        mips::sw(rdram, copy, mips::lw(rdram, copy) & ~ModelMesh::keep_lists);
    } else {
        mips::sw(rdram, state + S::single_instance, 0);
        // A resident kind is left out even when it has the mesh mode flag.
        if ((flags & M::no_mesh_mode) != 0 && (flags & M::resident) == 0)
            support::call(rdram, ctx, func_80050DC0, {instance, 0, ModelMesh::no_mesh_mode, 0});
        support::call(rdram, ctx, func_80065E08, {state + S::effect_tree, instance});
    }
    // The instance gets the address of the entry's tail and not a copy, so it keeps pointing into
    // the model table.
    mips::sw(rdram, instance + ModelInstance::lod_distances, entry + K::tail);

    // Zero is written first, so an actor whose kind has no companion holds 0.
    mips::sw(rdram, state + S::companion, 0);
    if (flags & S::with_companion) mips::sw(rdram, state + S::companion, support::call(rdram, ctx, func_8004BD04, {instance}));

    if (flags & S::with_drawable) {
        // The drawable table is indexed by the same kind as the model table, so the two must keep
        // the same order.
        const gpr table = addr(W::at(kind));
        // The registers are set by hand because the arguments are mixed: two leading floats go in
        // f12 and f14, and the integer after them goes in a2.
        mips::set_fpr_s(ctx, 12, support::load_float(rdram, table + W::first));
        mips::set_fpr_s(ctx, 14, support::load_float(rdram, table + W::second));
        ctx->r[mips::a2] = mips::lhu(rdram, table + W::type);
        func_80060798(rdram, ctx);
        const gpr drawable = ctx->r[mips::v0];
        mips::sw(rdram, state + S::drawable, drawable);
        // The drawable's range must be checked before the two settings are written into it.
        support::checked(routine, drawable, GroundSprite::size);
        mips::sw(rdram, drawable + GroundSprite::fade_divisor, mips::lw(rdram, addr(M::drawable_fade)));
        mips::sw(rdram, drawable + GroundSprite::light_shift, mips::lw(rdram, addr(M::drawable_light)));
    }

    // An actor whose entry has no animation file keeps no_handle here; the handle is replaced only
    // inside the block below.
    mips::sw(rdram, state + S::animation_list, S::no_handle);
    const gpr animation = entry + K::animation;
    if (byte_at(rdram, animation) != 0) {
        const gpr cached = addr(M::animation_cache + 4 * kind);
        // The file is loaded and passed to func_8007A610 once for a kind, and later actors of that
        // kind take it from the cache. Each actor still gets a list of its own from it.
        if (mips::lw(rdram, cached) == 0) {
            const gpr file = support::call(rdram, ctx, func_80059200, {animation, cutscene_heap_option});
            mips::sw(rdram, cached, file);
            support::call(rdram, ctx, func_8007A610, {file});
        }
        const gpr list = support::call(rdram, ctx, func_8007A540, {mips::lw(rdram, instance + ModelInstance::parts + ModelNode::first_child), mips::lw(rdram, cached)});
        mips::sw(rdram, state + S::animation_list, list);
        mips::sw(rdram, state + S::animation_element, support::call(rdram, ctx, func_8007A858, {list, 0}));
        support::call(rdram, ctx, func_8007AC98, {list, support::float_gpr(1.0f)});
    }

    const std::uint32_t display = mips::load_u32(rdram, addr(GameProgress::address + GameProgress::flags));
    // These node settings are applied only while the progress_hires flag is clear, and only to
    // kinds that ask for them.
    if ((flags & M::unseen_nodes) != 0 && (display & progress_hires) == 0) {
        support::call(rdram, ctx, func_80050DC0, {instance, 0, M::unseen_setting, 0});
        support::call(rdram, ctx, func_80050E78, {instance});
    }
    if (kind == M::large_object_kind) support::call(rdram, ctx, func_80071FC0, {0, instance});
}

}  // namespace

// Takes the file in a0, the cutscene id in a1 and the pass in a2. Both passes go through the same
// name work, so they arrive at the same kind for an actor; pass 0 then loads files and pass 1
// calls set_up.
[[gnu::noinline]] void ovl2_func_80098C1C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    const gpr data = ctx->r[mips::a0];
    const std::uint32_t id = mips::lo32(ctx->r[mips::a1]) & 0xFF, pass = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    const support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr n = frame.slot(cut_name), l = frame.slot(looked_up), list = frame.slot(loaded);

    // The cache is cleared on each call, so an animation file address from an earlier cutscene is
    // not used again.
    for (std::uint32_t kind = 0; kind < K::kinds; ++kind) mips::sw(rdram, addr(M::animation_cache + 4 * kind), 0);
    // The list of loaded files lives in this call's frame, so it starts empty and knows nothing of
    // files loaded elsewhere.
    std::uint32_t files = 0;

    const std::uint32_t count = translated::cutscene::actor_count(rdram, routine, data);
    const gpr states = mips::lw(rdram, addr(G::actor_states));
    const gpr prefix = addr(G::name_prefix);
    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr descriptor = support::checked(routine, data + D::actor_at(i), A::size);
        // An actor without a model is passed over before its state is touched, so its instance
        // keeps the 0 from the array's zero fill.
        if ((byte_at(rdram, descriptor + A::flags) & A::has_model) == 0) continue;
        const gpr state = support::checked(routine, states + S::size * i, S::size);

        // The name runs on into the flags when its 31 bytes hold no zero: one
        // that does not end inside the buffer would be copied over the frame.
        if (support::game_text(rdram, descriptor + A::name, M::name_room).size() >= M::name_room)
            support::stop(routine, "an actor's name longer than its 64-byte buffer, actor", i);
        // The cut is made on a copy, so the descriptor keeps its full name for the next pass.
        support::call(rdram, ctx, func_80007D2C, {n, descriptor + A::name});
        // A cut past the buffer lies past the name's end too.
        const std::uint32_t cut = byte_at(rdram, state + S::name_end) + 1;
        if (cut < M::name_room) mips::sb(rdram, n + cut, 0);

        const std::uint32_t length = mips::lo32(support::call(rdram, ctx, strlen_vantor, {n}));
        std::uint32_t start = 0;
        // Searches backwards for the last slash, so only the part after it is looked up. In
        // "obj/tank" the slash is at 3 and start becomes 4; without a slash start stays 0.
        for (std::uint32_t k = length; k > 0; --k) {
            if (byte_at(rdram, n + k - 1) == '/') {
                start = k;
                break;
            }
        }
        // A two-character prefix at the head of that last part is skipped as well, so the table's
        // names are matched without it.
        if (byte_at(rdram, n + start) == byte_at(rdram, prefix) && byte_at(rdram, n + start + 1) == byte_at(rdram, prefix + 1)) start += 2;

        // Two copies are needed: n keeps its letters, since it may serve as the file name, while l
        // is changed for the table lookup.
        support::call(rdram, ctx, func_80007D2C, {l, n});
        // The game's own step: every second character from start, while the
        // position is below the looked-up part's length.
        const std::uint32_t rest = mips::lo32(support::call(rdram, ctx, strlen_vantor, {l + start}));
        for (std::uint32_t k = start; k < rest; k += 2) {
            const std::uint32_t c = byte_at(rdram, l + k);
            // Setting bit 0x20 turns an ASCII capital into its small letter: 'T' is 0x54 and
            // becomes 't', 0x74.
            if (c >= 'A' && c <= 'Z') mips::sb(rdram, l + k, c | 0x20);
        }
        const std::uint32_t kind = kind_of(rdram, ctx, l + start);
        const gpr entry = addr(K::at(kind));

        // This looks at the head of the whole name, not at the part after the slash. An actor so
        // named loads no file in pass 0, but pass 1 still makes its instance.
        const bool prefixed = byte_at(rdram, n) == byte_at(rdram, prefix) && byte_at(rdram, n + 1) == byte_at(rdram, prefix + 1);
        if (!prefixed) {
            // An entry with a file name of its own overrides the actor's; an empty one means the
            // cut name is also the file name.
            gpr file = byte_at(rdram, entry + K::file) != 0 ? entry + K::file : n;
            const std::uint32_t second = mips::load_u32(rdram, addr(GameProgress::address + GameProgress::second_flags));
            // The name that ovl2_func_800975F0 wrote over some actors is exchanged here for the
            // file to load, under the same id and progress flag.
            if (id == cutscene_opening && (second & progress_opening_names) != 0 && same(rdram, ctx, file, addr(G::replacement_name)))
                file = addr(M::opening_file);
            if (pass == 0) {
                bool listed = false;
                // Files are compared and not kinds, so two kinds that share a file load it once.
                // The search ends at the first match.
                for (std::uint32_t k = 0; k < files && !listed; ++k) listed = same(rdram, ctx, file, list + K::file_size * k);
                if (!listed) {
                    // The list has room for 60 names of 32 bytes in the frame.
                    if (files == M::loaded_room) {
                        const std::string what = "more model files than the list's 60, the next " + quoted(rdram, file) + " of actor";
                        support::stop(routine, what.c_str(), i);
                    }
                    // A list place needs its closing zero, so 31 characters fit and 32 do not. The
                    // test comes before the load and the copy below.
                    if (support::game_text(rdram, file, K::file_size).size() >= K::file_size) {
                        const std::string what = "a model file name longer than the list's 31 characters, " + quoted(rdram, file) + " of actor";
                        support::stop(routine, what.c_str(), i);
                    }
                    // The load options come from the entry of the first actor that needs the file.
                    // They are a field apart from the kind_flags byte that set_up reads, though
                    // tested with the same masks.
                    const std::uint32_t options = mips::load_u32(rdram, entry + K::options);
                    support::call(rdram, ctx, func_8004DCEC,
                                  {file, 0, (options & M::resident) != 0 ? M::resident_option : 0,
                                   (options & M::no_mesh_mode) != 0 ? ModelMesh::no_mesh_mode : 0});
                    support::call(rdram, ctx, func_80007D2C, {list + K::file_size * files, file});
                    ++files;
                }
            }
        }
        // The instance is asked for by the looked-up part of the name, not by the path the file
        // was loaded from.
        if (pass == 1) set_up(rdram, ctx, i, state, l + start, kind);
    }
}
