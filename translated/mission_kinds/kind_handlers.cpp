// The task handlers of the eight kinds of craft the player controls: one
// template, each handler a row of the member table. The create message
// builds the object's model, state, groups, drawable and two children; the
// frame runs the kind's update and step; the draw message draws the model
// and its ground drawable and runs the view; a hit gets the hit reaction;
// the re-set-up places the object again; the end releases it all in the
// member's order.
#include <bit>
#include <iterator>

#include "mission_kinds/mission_kinds.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "ground_sprites/ground_sprites.h"
#include "heap/heap.h"
#include "math/math.h"
#include "mission_kinds/kind_motion.h"
#include "mission_player/mission_floats.h"
#include "mission_player/mission_player.h"
#include "mission_player_weapons/mission_player_weapons.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using translated::mission_player::image;

namespace {

using S = ObjectStateRecord;
using T = GameTaskRecord;
using K = KindHandlerConstants;

constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }
// The bit pattern of 1.0f, for a call that takes its float as an integer word.
constexpr std::uint32_t one_bits = 0x3F800000;
static_assert(ModelInstance::matrix == 0x28);

// The handler's frame: the looping sound child's record, and the draw-time
// scale of 0x800AB5C8. 0x800A9B08 keeps s0-s2 at 0x18..0x20.
constexpr std::int32_t handler_frame = 0x38, scaled_frame = 0x68, ra_slot = 0x24, record_slot = 0x28, matrix_slot = 0x30;
// s0, s1 and s2 go to 0x18, 0x1C and 0x20, directly below the return address at 0x24.
constexpr std::int32_t saved_slot = 0x18;

// Each member's kind routines, called directly.
struct KindRoutines {
    // The handler's own address is the key of the row; routines_of searches by it, so the order of
    // the rows does not matter.
    std::uint32_t handler;
    GeneratedFunction *set_up, *update, *step;
};
constexpr KindRoutines kind_routines[] = {
    {0x800A6AC4, ovl0_func_800A5950, ovl0_func_800A5C18, ovl0_func_800A65E4},
    {0x800A87F0, ovl0_func_800A6F50, ovl0_func_800A71DC, ovl0_func_800A8020},
    {0x800A9B08, ovl0_func_800A8C50, ovl0_func_800A8E50, ovl0_func_800A947C},
    {0x800AB5C8, ovl0_func_800AA080, ovl0_func_800AA2B0, ovl0_func_800AAFD0},
    {0x800ACEC8, ovl0_func_800ABA80, ovl0_func_800ABCB0, ovl0_func_800ACCA0},
    {0x800ADEB0, ovl0_func_800AD3D0, ovl0_func_800AD60C, ovl0_func_800ADB98},
    {0x800AEBD0, ovl0_func_800AE2E0, ovl0_func_800AE514, ovl0_func_800AE8F4},
    {0x800AFE70, ovl0_func_800AF0F0, ovl0_func_800AF33C, ovl0_func_800AFB48},
};
// This compares row counts only. The addresses themselves have to be kept the same here and in
// kind_handler_members by hand, since a handler looks itself up in both.
static_assert(std::size(kind_routines) == kind_member_count);

const KindRoutines& routines_of(std::uint32_t handler) {
    for (const KindRoutines& k : kind_routines)
        if (k.handler == handler) return k;
    // The compiler may assume that this point is not reached, so a handler address without a row
    // is undefined behaviour and not a reported error. Add the row before adding a handler.
    __builtin_unreachable();
}

gpr state_at(std::uint32_t index) { return addr(S::at(index) + S::start_block); }

// The state of the object whose index the kind's block holds.
gpr state_of_block(std::uint8_t* rdram, const char* routine, gpr block) {
    // The block's first word is the object index, which start_set_up writes. Messages that need
    // the state get it through here, so they rely on a create that has run the kind's set-up.
    const std::uint32_t i = lo32(mips::lw(rdram, support::checked(routine, block, 4)));
    if (i >= S::count) support::stop(routine, "object index outside the object state table", i);
    return state_at(i);
}

// Lives for one message only. What has to last between messages is kept in the task, the kind's
// block and the object's state record; this object just carries the handler's arguments, its two
// table rows and the base of its stack frame.
class KindHandler {
public:
    KindHandler(std::uint8_t* rdram, RegisterContext* ctx, const KindHandlerMember& m, const char* routine, gpr sp)
        : rdram_(rdram), ctx_(ctx), m_(m), kind_(routines_of(m.handler)), routine_(routine), sp_(sp) {}

    void run() {
        // The argument registers are read here, before any call, because support::call loads them
        // with new arguments. For a create message the data word read into block is not used;
        // create allocates its own.
        const gpr task = support::checked(routine_, ctx_->r[mips::a0], T::size);
        const std::uint32_t message = lo32(ctx_->r[mips::a1]) & 0xFFFF;
        const gpr a = ctx_->r[mips::a2];
        const gpr block = mips::lw(rdram_, task + T::data);
        // While the held flag is set, each message except the end is ignored, a create included.
        // The end has to get through so that the object's resources are still released.
        if (message != task_msg_end && (support::load(rdram_, mission_flags) & K::held_flag) != 0) return;
        // The subtraction is unsigned, so message 0 wraps to 0xFFFFFFFF and is rejected by the
        // same test as those above last_message.
        if (message - 1 >= K::last_message) return;
        switch (message) {
        case task_msg_create: create(task, a); break;
        case task_msg_end: end(state_of_block(rdram_, routine_, block)); break;
        case 3: frame(block, a); break;
        case 4: draw(state_of_block(rdram_, routine_, block), a); break;
        case task_msg_hit: hit(state_of_block(rdram_, routine_, block), a); break;
        case K::reset_message: reset(block, state_of_block(rdram_, routine_, block)); break;
        default: break;
        }
    }

private:
    gpr call(GeneratedFunction* f, std::initializer_list<gpr> args) { return support::call(rdram_, ctx_, f, args); }
    // routine picks one of the three function fields of the row, so the same call site serves all
    // eight kinds.
    void kind(GeneratedFunction* KindRoutines::*routine, std::initializer_list<gpr> args) { call(kind_.*routine, args); }
    bool scaled_member() const { return m_.handler == K::scaled_member; }
    bool option_set() const {
        return (support::load(rdram_, GameProgress::address + GameProgress::second_flags) & K::option_bit) != 0;
    }

    // The order matters: the block is allocated and cleared, then the model and owner are stored
    // in the state, then the kind's set-up runs, and only then come the drawable and the children,
    // which use what the set-up left in the state.
    void create(gpr task, gpr a) {
        const gpr block = call(func_800020C0, {m_.block_size, 0});
        mips::sw(rdram_, task + T::data, block);
        const std::uint32_t own = mips::lhu(rdram_, task + T::own);
        // On failure nothing but the data word has been written, so there is no model or drawable
        // to release. The task's own id goes to func_80036144, the call that hit makes for its
        // sender.
        if (!support::allocated(routine_, block, m_.block_size)) {
            call(func_80036144, {own});
            return;
        }
        // The heap does not clear: kinds read some fields before they first
        // write them, and those reads must see 0 on every run.
        for (std::uint32_t k = 0; k < m_.block_size; k += 4) mips::sw(rdram_, block + k, 0);
        // The create argument points at a float that holds the object index; its sign also tells
        // whether the object is to claim the record.
        const float at = support::load_float(rdram_, support::checked(routine_, a, 4));
        // The state table has one record: anything past it is the mission
        // script's words, and NaN would truncate onto object 0 unnoticed.
        if (!(at > -1.0f && at < static_cast<float>(S::count)))
            support::stop(routine_, "spawn float outside the object state table, bits", std::bit_cast<std::uint32_t>(at));
        // Truncation goes toward zero. 0.0 gives record 0 with placed 1; -0.5 also gives record 0
        // but with placed 0, so the record's own task and index are left as they were; -1.0 has
        // already been stopped above.
        const std::uint32_t i = mips::trunc_w_s(at);
        const gpr s = state_at(i);
        const gpr model = call(func_8004E714, {addr(m_.model_name)});
        mips::sw(rdram_, s + field(S::model_instance), model);
        mips::sh(rdram_, s + field(S::owner_task), own);
        mips::sw(rdram_, task + T::instance, model);
        // The task points at the position inside the state record, not at a copy, so later
        // movement is seen through the task as well.
        mips::sw(rdram_, task + T::object, s + field(S::position));
        std::uint32_t placed = 0;
        if (at >= 0.0f) {
            mips::sh(rdram_, addr(S::at(i) + S::own_task), own);
            mips::sw(rdram_, s + field(S::object_index), i);
            placed = 1;
        }
        call(ovl0_func_800A12A0, {s, 0});
        // The set-up gets placed as its third argument. start_set_up takes that register as the
        // new camera_flags, so the value is a flag word there and not just a yes or no.
        kind(&KindRoutines::set_up, {block, i, placed});
        if (m_.handler == K::weapon_member)
            call(ovl0_func_800ED9E0, {K::weapon_channel, K::weapon_first, K::weapon_second, K::weapon_third});
        mips::sw(rdram_, s + field(S::launch_channel), lo32(call(ovl0_func_800F0864, {0})) & 0xFF);
        call(ovl0_func_800F2380, {s, 0, addr(m_.descriptor)});
        call(func_80035A54, {mips::lhu(rdram_, addr(ObjectListHeads::at(K::run_group))), task});
        call(func_80035A54, {mips::lhu(rdram_, addr(ObjectListHeads::at(K::blocker_group))), task});
        // The option is read once here, for the drawable's size and kind, while draw tests it
        // again on each message for the model's scale.
        const bool option = scaled_member() && option_set();
        // Registers f12 and f14 carry the first two float arguments in this calling convention.
        // The call helper is given only the integer ones, so the floats must be in place before it
        // runs.
        mips::set_fpr_s(ctx_, 12, image(rdram_, option ? m_.option_width : m_.drawable_width));
        mips::set_fpr_s(ctx_, 14, image(rdram_, option ? m_.option_length : m_.drawable_length));
        mips::sw(rdram_, s + field(S::ground_drawable), call(func_80060798, {0, 0, option ? m_.option_kind : m_.drawable_kind}));
        // The sound child copies this record in its create message, inside
        // the create call: the frame may hold it.
        const gpr record = sp_ + record_slot;
        mips::sh(rdram_, record, own);
        // The camera set is read back from the state, so this has to come after the kind's set-up,
        // which chooses it.
        mips::sh(rdram_, record + 2, mips::lhu(rdram_, s + field(S::camera_set)));
        call(func_800373BC, {addr(looping_sound_handler), record, K::child_flags, K::child_priority});
        // This child is given the address of the id inside the task itself, so unlike the record
        // above its argument does not end with this stack frame.
        call(func_800373BC, {addr(K::model_child_handler), task + T::own, K::child_flags, K::child_priority});
    }

    // The release order is data: each letter of the member's string is one step, run from left to
    // right. A string "DM" would release the ground drawable and then the model. A letter without
    // a case is skipped, so a new step needs its case here as well.
    void end(gpr s) {
        for (const char* step = m_.release; *step != 0; ++step) {
            switch (*step) {
            case 'V': call(ovl0_func_800A5598, {s}); break;
            case 'G': call(ovl0_func_800A57C0, {s}); break;
            case 'D': call(func_8000227C, {mips::lw(rdram_, s + field(S::ground_drawable))}); break;
            case 'M': call(func_8004F000, {mips::lw(rdram_, s + field(S::model_instance))}); break;
            case 'R':
                call(ovl0_func_800F0000, {});
                call(ovl0_func_800F2B00, {0});
                break;
            default: break;
            }
        }
    }

    // The argument points at the frame time. It is passed on as the raw word, so the kind's
    // routines get the float's bits in an integer register. The update runs before the step, and
    // both get the same time.
    void frame(gpr block, gpr a) {
        const gpr dt = mips::lw(rdram_, support::checked(routine_, a, 4));
        kind(&KindRoutines::update, {block, dt});
        kind(&KindRoutines::step, {block, dt});
    }

    // The first call is made for each draw message, even if the object is hidden or seen from its
    // cockpit; the tests after it decide only what is drawn.
    void draw(gpr s, gpr a) {
        call(func_800511D4, {mips::lw(rdram_, s + field(S::model_instance))});
        const std::uint32_t flags = mips::lhu(rdram_, s + field(S::camera_flags));
        // A hidden object leaves before the last call too, so this bit turns off more than the
        // cockpit view does.
        if ((flags & S::control_hidden) != 0) return;
        const gpr context = support::checked(routine_, a, ViewDrawContext::terrain_list + 4);
        const std::uint32_t j = translated::mission_player::object_index_of(rdram_, routine_, s);
        // From the cockpit neither the model nor its ground drawable is drawn, but the call at the
        // end of the method still runs with the same context.
        if (!translated::mission_kinds::cockpit_view(rdram_, routine_, j)) {
            const gpr view = support::checked(routine_, mips::lw(rdram_, context + ViewDrawContext::view), 4);
            const gpr instance = mips::lw(rdram_, s + field(S::model_instance));
            // Scaling takes three things at once: the one scaled member, the option, and no
            // unscaled flag in the mission flags.
            if (scaled_member() && option_set() && (support::load(rdram_, mission_flags) & K::unscaled_flag) == 0) {
                // The scale matrix is built in the handler's own stack frame, which is why serve
                // gives this member a larger one.
                const gpr scale = sp_ + matrix_slot;
                const gpr size = support::float_gpr(image(rdram_, K::draw_scale));
                call(func_800180F0, {scale, size, size, size});
                const gpr matrix = support::checked(routine_, instance + ModelInstance::matrix, 48);
                // The instance's own matrix is passed both first and last, so no second matrix is
                // set aside for the result. This has to come before the draw call below, which
                // takes the instance.
                call(func_80013C14, {matrix, scale, matrix});
            }
            call(func_8004F4F0, {view, instance, s + field(S::position), one_bits});
            // The ground drawable has its own hiding bit, so the model can be drawn without it. It
            // is not drawn without the model, because this test sits inside the outside-view
            // branch.
            if ((flags & S::control_ground_hidden) == 0) {
                const gpr terrain = support::checked(routine_, mips::lw(rdram_, context + ViewDrawContext::terrain_list), 4);
                call(func_80060948, {terrain, view, s + field(S::position), mips::lw(rdram_, s + field(S::ground_drawable))});
            }
        }
        call(ovl0_func_800EEEDC, {0, context, s + field(S::position)});
    }

    // The reaction gets the record first; only then is the sender's task id handed to
    // func_80036144. A hit with no_task as its sender gets the reaction alone.
    void hit(gpr s, gpr a) {
        const gpr record = support::checked(routine_, a, HitRecord::size);
        call(ovl0_func_800A5098, {s, record});
        const std::uint32_t sender = mips::lhu(rdram_, record + HitRecord::sender);
        if (sender != no_task) call(func_80036144, {sender});
    }

    // Runs the set-up again on the block and model that already exist; no new block, drawable or
    // child is made. Create passes 0 as the second argument of the first call, while here it is
    // the state's own position.
    void reset(gpr block, gpr s) {
        call(ovl0_func_800A12A0, {s, s + field(S::position)});
        kind(&KindRoutines::set_up, {block, mips::lw(rdram_, s + field(S::object_index)), K::reset_flags});
        call(ovl0_func_800F090C, {});
        call(ovl0_func_800F2B68, {0});
    }

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    const KindHandlerMember& m_;
    const KindRoutines& kind_;
    const char* routine_;
    gpr sp_;
};

const KindHandlerMember& member(std::uint32_t handler) {
    for (const KindHandlerMember& m : kind_handler_members)
        if (m.handler == handler) return m;
    __builtin_unreachable();
}

// The common body of seven of the eight handlers. It returns 1 for each message, including those
// that run ignores, and writes v0 last because the calls made while serving the message may change
// it.
void serve(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t handler, const char* routine) {
    // The draw matrix starts at 0x30, and a frame of 0x38 bytes would leave it only 8, so the
    // member that uses it gets 0x68.
    const std::int32_t size = handler == K::scaled_member ? scaled_frame : handler_frame;
    support::Frame frame(rdram, ctx, size, ra_slot);
    KindHandler(rdram, ctx, member(handler), routine, frame.slot(0)).run();
    ctx->r[mips::v0] = 1;
}

}  // namespace

[[gnu::noinline]] void ovl0_func_800AEBD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AEBD0");
    // The address given here is the search key for both tables and has to match a row in each. The
    // same holds for the other handlers.
    serve(rdram, ctx, 0x800AEBD0, "ovl0_func_800AEBD0");
}

[[gnu::noinline]] void ovl0_func_800AFE70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AFE70");
    serve(rdram, ctx, 0x800AFE70, "ovl0_func_800AFE70");
}

[[gnu::noinline]] void ovl0_func_800A6AC4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A6AC4");
    serve(rdram, ctx, 0x800A6AC4, "ovl0_func_800A6AC4");
}

[[gnu::noinline]] void ovl0_func_800A87F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A87F0");
    serve(rdram, ctx, 0x800A87F0, "ovl0_func_800A87F0");
}

// Its frame keeps s0-s2, and its return runs on into 0x800A9F34, which
// restores them and releases the frame.
[[gnu::noinline]] void ovl0_func_800A9B08(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A9B08");
    constexpr const char* routine = "ovl0_func_800A9B08";
    // The stack pointer is moved by hand, not through support::Frame, because ovl0_func_800A9F34
    // gives the frame back; a destructor here would release it a second time.
    ctx->r[mips::sp] = mips::addu(ctx->r[mips::sp], -handler_frame);
    const gpr sp = ctx->r[mips::sp];
    mips::sw(rdram, sp + ra_slot, ctx->r[mips::ra]);
    for (int k = 0; k < 3; ++k) mips::sw(rdram, sp + saved_slot + 4 * k, ctx->r[mips::s0 + k]);
    KindHandler(rdram, ctx, member(0x800A9B08), routine, sp).run();
    ctx->r[mips::v0] = 1;
    // The return address must be reloaded before the last call: ovl0_func_800A9F34 restores s0 to
    // s2 and sp but not ra, and after it the frame is gone.
    ctx->r[mips::ra] = mips::lw(rdram, sp + ra_slot);
    ovl0_func_800A9F34(rdram, ctx);
}

[[gnu::noinline]] void ovl0_func_800A9F34(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A9F34");
    // Relies on sp still being the one that ovl0_func_800A9B08 set up, since both the saved
    // registers and the frame size are taken from that layout.
    const gpr sp = ctx->r[mips::sp];
    for (int k = 2; k >= 0; --k) ctx->r[mips::s0 + k] = mips::lw(rdram, sp + saved_slot + 4 * k);
    ctx->r[mips::sp] = mips::addu(sp, handler_frame);
}

[[gnu::noinline]] void ovl0_func_800AB5C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AB5C8");
    serve(rdram, ctx, 0x800AB5C8, "ovl0_func_800AB5C8");
}

[[gnu::noinline]] void ovl0_func_800ACEC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ACEC8");
    serve(rdram, ctx, 0x800ACEC8, "ovl0_func_800ACEC8");
}

[[gnu::noinline]] void ovl0_func_800ADEB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ADEB0");
    serve(rdram, ctx, 0x800ADEB0, "ovl0_func_800ADEB0");
}
