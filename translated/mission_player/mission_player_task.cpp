// The player's object as a task: its data block's and state's set-up at
// creation and at respawn, with the tuning of its flight.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include <bit>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "ground_sprites/ground_sprites.h"
#include "heap/heap.h"
#include "mission_kinds/kind_motion.h"
#include "mission_kinds/mission_kinds.h"
#include "mission_player_weapons/mission_player_weapons.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"
#include "records/player_task.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;
using D = PlayerTaskData;
using K = PlayerSetUpConstants;
using S = ObjectStateRecord;
using N = PlayerNotice;

namespace {

constexpr const char* set_up_routine = "ovl0_func_8009BDC0";
// The return address takes the last word of the frame: 0x1C + 4 = 0x20.
constexpr std::int32_t set_up_frame = 0x20, set_up_ra = 0x1C;

// Offset of a field from the pointer player_state_of returns, which lies start_block bytes into
// the record. Code that starts from S::at(i) instead adds the plain field offset, as create() does
// for own_task; mixing the two forms would hit the wrong word.
constexpr std::uint32_t in(std::uint32_t field) { return S::in_state(field); }

// One copy of a word: field is an offset in the state, constant an address in game memory. Words
// are moved as raw bits without float conversion, and several fields may share one constant.
struct Tuning {
    std::uint32_t field, constant;
};
// The words that take one constant whatever the life, in the game's order.
constexpr Tuning fixed_tuning[] = {
    {S::rate_multiplier, K::rate_multiplier},   {S::roll_response, K::roll_response},     {S::handling_a, K::handling_a},
    {S::ceiling, K::ceiling_and_spins},         {S::spin_a_decay, K::ceiling_and_spins},  {S::spin_b_gain, K::ceiling_and_spins},
    {S::handling_b, K::handling_b},             {S::roll_rate, K::turn_rates},            {S::pitch_rate, K::turn_rates},
    {S::yaw_rate, K::yaw_and_limits},           {S::bank_limit, K::yaw_and_limits},       {S::pitch_limit, K::yaw_and_limits},
    {S::dead_zone_x, K::dead_zone_x},           {S::dead_zone_y, K::dead_zone_y},         {S::pitch_levelling, K::pitch_levelling},
    {S::roll_levelling, K::roll_levelling},     {S::spin_a_gain, K::spin_a_gain},         {S::handling_c, K::handling_c},
    {S::spin_b_decay, K::spin_b_decay},         {S::handling_d, K::handling_d},           {S::refire_interval, K::reload},
};
// The words the engaged flag chooses the constant of.
struct PairedTuning {
    std::uint32_t field, engaged, otherwise;
};
// The set-up must read these while the engaged byte still holds the previous life's value, because
// it clears that byte near its end.
constexpr PairedTuning paired_tuning[] = {
    {S::speed, K::speed_engaged, K::speed},
    {S::target_speed, K::target_speed_engaged, K::target_speed},
    {S::speed_rise, K::speed_rise_engaged, K::speed_rise},
    {S::speed_fall, K::speed_fall_engaged, K::speed_fall},
};
// Attitude_step is a vector of three words, hence the entries at +0, +4 and +8.
constexpr std::uint32_t cleared_words[] = {
    S::attitude_step,  S::attitude_step + 4, S::attitude_step + 8, S::cleared_value, S::spin_a,
    S::spin_b,         S::refire_timer,      S::twin_refire_interval, S::handling_e, S::handling_f,
};

}  // namespace

namespace translated::mission_player {

// Turns an object index into the state pointer used with in(). The index is unsigned, so a
// negative one is refused too: -1 arrives as 0xFFFFFFFF. The routine name serves the stop message
// alone.
gpr player_state_of(const char* routine, std::uint32_t index) {
    if (index >= S::count) support::stop(routine, "object index outside the object state table", index);
    return addr(S::at(index) + S::start_block);
}

}  // namespace translated::mission_player

// Takes the data block in a0, the object index in a1 and the flags in a2. Both create() and
// respawn() run ovl0_func_800A12A0 on the state first. The arguments are copied to locals at once,
// because the calls further down load their own arguments into the same registers.
[[gnu::noinline]] void ovl0_func_8009BDC0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(set_up_routine);
    const gpr d = support::checked(set_up_routine, ctx->r[mips::a0], D::size);
    const std::uint32_t i = mips::lo32(ctx->r[mips::a1]);
    const gpr flags = ctx->r[mips::a2];
    const gpr r = player_state_of(set_up_routine, i);
    support::Frame frame(rdram, ctx, set_up_frame, set_up_ra);

    // The flags, the index and the class code are in place before ovl0_func_800A4E48 is given the
    // state.
    mips::sh(rdram, r + in(S::camera_flags), flags);
    mips::sw(rdram, d + D::object_index, static_cast<gpr>(i));
    mips::sh(rdram, r + in(S::camera_set), K::class_code);
    support::call(rdram, ctx, ovl0_func_800A4E48, {r});

    // One option bit chooses which of two constants is read. The same value goes to the energy and
    // its maximum, so a life starts full, after a respawn as well.
    const bool second_energy = (support::load(rdram, K::option_word) & K::option_energy_bit) != 0;
    const std::uint32_t energy = support::load(rdram, second_energy ? K::energy_option : K::energy);
    mips::sw(rdram, r + in(S::energy), mips::sx32(energy));
    mips::sw(rdram, r + in(S::energy_maximum), mips::sx32(energy));
    // The engaged flag of the block: 0 in a first life, since the handler
    // clears the new block; a respawn's is the previous life's, 0 after
    // every detach and after the goal.
    const bool engaged = mips::lbu(rdram, d + D::engaged) != 0;
    for (const PairedTuning& t : paired_tuning)
        mips::sw(rdram, r + in(t.field), mips::sx32(support::load(rdram, engaged ? t.engaged : t.otherwise)));
    for (const Tuning& t : fixed_tuning) mips::sw(rdram, r + in(t.field), mips::sx32(support::load(rdram, t.constant)));
    for (std::uint32_t field : cleared_words) mips::sw(rdram, r + in(field), 0);
    mips::sh(rdram, r + in(S::gun_alternation), 0);

    // Option words are four bytes per object, so object 2 uses the word at +8. Only the centring
    // bit is dropped; the other bits survive a respawn.
    const std::uint32_t option = CameraGlobals::option_words + 4 * i;
    support::store(rdram, option, support::load(rdram, option) & ~option_centring);
    mips::sw(rdram, d + D::throttle_timer, 0);
    mips::sw(rdram, d + D::brake_timer, 0);
    // The model instance must already be in the state: create() stores it before this routine is
    // called, and a respawn reuses the one from the earlier life.
    const gpr instance = mips::lw(rdram, r + in(S::model_instance));
    // Each named part is looked up in the instance with the address of its node in the data block,
    // and the returned word is kept beside it in the block.
    for (std::uint32_t k = 0; k < D::part_count; ++k) {
        const gpr part = support::call(rdram, ctx, func_80050C98, {instance, addr(K::part_names[k]), d + D::node(k)});
        mips::sw(rdram, d + D::part(k), part);
    }
    mips::sw(rdram, r + in(S::set_up_four), K::set_up_four);
    support::call(rdram, ctx, ovl0_func_8009F4EC, {});
    mips::sb(rdram, d + D::attaches_left, D::unlimited_attaches);
    mips::sb(rdram, d + D::attached, 0);
    // Cleared only now that the paired tuning has been chosen from it. Moving this above that loop
    // would give every respawn the unengaged set.
    mips::sb(rdram, d + D::engaged, 0);
    mips::sb(rdram, d + D::button_latch, 0);
    // The handler tests this flag before anything else, so zero here keeps it on its normal
    // message path.
    mips::sb(rdram, addr(CameraGlobals::camera_tracking_flag), 0);
    mips::sh(rdram, d + D::lock_on_task, D::no_task);
}

namespace {

constexpr const char* handler_routine = "ovl0_func_8009E084";
using T = GameTaskRecord;
using H = KindHandlerConstants;
using U = PlayerUpdateConstants;

// The handler's frame: the looping sound child's record and the end
// sequence's attachment point.
constexpr std::int32_t handler_frame = 0x38, handler_ra = 0x24, child_slot = 0x28;
// The point's slot starts at 0x18, just above the fifth and sixth argument words, which the MIPS
// o32 convention places at 0x10 and 0x14.
constexpr std::int32_t end_frame = 0x50, end_ra = 0x4C, end_point_slot = 0x18;
// The point is three floats: 0x18 + 12 = 0x24, well below the return address at 0x4C.
static_assert(end_point_slot + 12 <= end_ra);
constexpr std::uint32_t one_bits = 0x3F800000;

// Serves a single message and is then discarded. What must last between messages is in the task
// record, the data block or the object state, and the members here are just the arguments of this
// call.
class PlayerHandler {
public:
    // The message keeps its low 16 bits. The argument a2 is stored unchecked because its meaning
    // depends on the message: a float for create and step, a record for a hit or a notice, a
    // context for draw. The data pointer is loaded but not checked, since at create the block has
    // yet to be allocated.
    PlayerHandler(std::uint8_t* rdram, RegisterContext* ctx, gpr sp)
        : rdram_(rdram), ctx_(ctx), sp_(sp), task_(support::checked(handler_routine, ctx->r[mips::a0], T::size)),
          message_(mips::lo32(ctx->r[mips::a1]) & 0xFFFF), a_(ctx->r[mips::a2]), d_(mips::lw(rdram, task_ + T::data)) {}

    // The order of the tests matters. The camera tracking flag diverts every message to
    // end_sequence(), which has no create or reset case. The end message comes before the held
    // flag, so a held mission can still release the object, while other messages are dropped
    // during the hold.
    void run() {
        if (mips::lbu(rdram_, addr(CameraGlobals::camera_tracking_flag)) != 0) {
            end_sequence();
            return;
        }
        if (message_ == task_msg_end) {
            release(true);
            return;
        }
        if ((support::load(rdram_, mission_flags) & H::held_flag) != 0) return;
        // The subtraction is unsigned, so message 0 wraps to 0xFFFFFFFF and is refused along with
        // those above last_message.
        if (message_ - 1 >= H::last_message) return;
        switch (message_) {
        case task_msg_create: create(); break;
        case task_msg_step: frame(); break;
        case task_msg_draw: draw(); break;
        case task_msg_hit: hit(); break;
        case N::message: notice(); break;
        case H::reset_message: respawn(); break;
        default: break;
        }
    }

private:
    gpr call(GeneratedFunction* f, std::initializer_list<gpr> args) { return support::call(rdram_, ctx_, f, args); }
    gpr data() const { return support::checked(handler_routine, d_, D::size); }
    // The index comes from the data block, where the set-up stores it. Until that has run this
    // cannot be used, so create() works with its own local index.
    gpr state() const { return player_state_of(handler_routine, mips::lo32(mips::lw(rdram_, data() + D::object_index))); }
    // The time step stays a bit pattern, since it is handed on in a general register.
    gpr dt_bits() const { return mips::lw(rdram_, support::checked(handler_routine, a_, 4)); }

    // Gives up the ground drawable and model instance that create() obtained. The voice argument
    // adds ovl0_func_800A5598, which the end sequence leaves out.
    void release(bool voice) {
        const gpr r = state();
        if (voice) call(ovl0_func_800A5598, {r});
        call(ovl0_func_800A57C0, {r});
        call(func_8000227C, {mips::lw(rdram_, r + in(S::ground_drawable))});
        call(func_8004F000, {mips::lw(rdram_, r + in(S::model_instance))});
        call(ovl0_func_800F0000, {});
        support::call(rdram_, ctx_, ovl0_func_800F2B00, {0});
        call(ovl0_func_8009F4F8, {});
    }

    void create() {
        const gpr d = call(func_800020C0, {D::size, 0});
        mips::sw(rdram_, task_ + T::data, d);
        const std::uint32_t own = mips::lhu(rdram_, task_ + T::own);
        // On a failed allocation the routine hands its own task number to func_80036144 and stops.
        // The model, the list entries and the children come later, so none of them needs undoing.
        if (!support::allocated(handler_routine, d, D::size)) {
            call(func_80036144, {own});
            return;
        }
        support::store(rdram_, player_task_data_pointer, mips::lo32(d));
        // The heap does not clear, and the set-up reads the engaged flag
        // before it writes it: a first life always takes the free set.
        for (std::uint32_t k = 0; k < D::size; k += 4) mips::sw(rdram_, d + k, 0);
        // The spawn argument is a float index. The negated test also refuses NaN. Truncation goes
        // toward zero: 3.0 selects slot 3, while -0.5 passes the test and selects slot 0, but as
        // an unplaced object that skips the own_task and object_index writes below.
        const float at = support::load_float(rdram_, support::checked(handler_routine, a_, 4));
        if (!(at > -1.0f && at < static_cast<float>(S::count)))
            support::stop(handler_routine, "spawn float outside the object state table, bits", std::bit_cast<std::uint32_t>(at));
        const std::uint32_t i = mips::trunc_w_s(at);
        const gpr r = player_state_of(handler_routine, i);
        const gpr model = call(func_8004E714, {addr(K::model_name)});
        mips::sw(rdram_, r + in(S::model_instance), model);
        mips::sh(rdram_, r + in(S::owner_task), own);
        mips::sw(rdram_, task_ + T::instance, model);
        mips::sw(rdram_, task_ + T::object, r + in(S::position));
        std::uint32_t flags = K::unplaced_flags;
        if (at >= 0.0f) {
            mips::sh(rdram_, addr(S::at(i) + S::own_task), own);
            mips::sw(rdram_, r + in(S::object_index), i);
            flags = K::first_flags;
        }
        // Zero stands where respawn() passes the state's position.
        call(ovl0_func_800A12A0, {r, 0});
        call(ovl0_func_8009BDC0, {d, i, flags});
        mips::sw(rdram_, r + in(S::launch_channel), mips::lo32(call(ovl0_func_800F0864, {0})) & 0xFF);
        call(ovl0_func_8009F418, {});
        support::call(rdram_, ctx_, ovl0_func_800F2380, {r, 0, addr(K::effects_descriptor)});
        call(func_80035A54, {mips::lhu(rdram_, addr(ObjectListHeads::at(H::run_group))), task_});
        call(func_80035A54, {mips::lhu(rdram_, addr(ObjectListHeads::at(H::blocker_group))), task_});
        // Under o32 two leading floats travel in f12 and f14 and the third argument in a2, so the
        // two zeros in the list only fill the places of a0 and a1.
        mips::set_fpr_s(ctx_, 12, image(rdram_, K::drawable_size));
        mips::set_fpr_s(ctx_, 14, image(rdram_, K::drawable_size));
        mips::sw(rdram_, r + in(S::ground_drawable), call(func_80060798, {0, 0, K::drawable_kind}));
        // The sound child copies this record in its create message.
        const gpr record = sp_ + child_slot;
        // Two halfwords in the handler's frame: the task number at +0 and the class code at +2.
        // The set-up writes the class code, so this has to follow it.
        mips::sh(rdram_, record, own);
        mips::sh(rdram_, record + 2, mips::lhu(rdram_, r + in(S::camera_set)));
        call(func_800373BC, {addr(looping_sound_handler), record, H::child_flags, H::child_priority});
        call(func_800373BC, {addr(H::model_child_handler), task_ + T::own, H::child_flags, H::child_priority});
    }

    void frame() {
        const gpr dt = dt_bits();
        call(ovl0_func_8009C0B4, {data(), dt});
        call(ovl0_func_8009DA94, {data(), dt});
    }

    // The first call is made even for a hidden object. After that, control_hidden skips
    // everything, a cockpit view skips the model and its ground drawable, and
    // control_ground_hidden skips the ground drawable alone.
    void draw() {
        const gpr r = state();
        call(func_800511D4, {mips::lw(rdram_, r + in(S::model_instance))});
        const std::uint32_t flags = mips::lhu(rdram_, r + in(S::camera_flags));
        if ((flags & S::control_hidden) != 0) return;
        const gpr context = support::checked(handler_routine, a_, ViewDrawContext::terrain_list + 4);
        if (!translated::mission_kinds::cockpit_view(rdram_, handler_routine, object_index_of(rdram_, handler_routine, r))) {
            const gpr view = mips::lw(rdram_, context + ViewDrawContext::view);
            call(func_8004F4F0, {view, mips::lw(rdram_, r + in(S::model_instance)), r + in(S::position), one_bits});
            if ((flags & S::control_ground_hidden) == 0)
                call(func_80060948, {mips::lw(rdram_, context + ViewDrawContext::terrain_list), view, r + in(S::position),
                                     mips::lw(rdram_, r + in(S::ground_drawable))});
        }
        call(ovl0_func_800EEEDC, {0, context, r + in(S::position)});
        call(ovl0_func_8009F03C, {context});
    }

    // The sender is read after the hit has been processed, then goes to func_80036144, the routine
    // create() uses on its own task. A hit without a sender carries no_task and skips that.
    void hit() {
        const gpr record = support::checked(handler_routine, a_, HitRecord::size);
        call(ovl0_func_800A5098, {state(), record});
        const std::uint32_t sender = mips::lhu(rdram_, record + HitRecord::sender);
        if (sender != no_task) call(func_80036144, {sender});
    }

    void notice() {
        const gpr record = support::checked(handler_routine, a_, N::size);
        if (mips::lbu(rdram_, record + N::sub_code) == N::goal) call(ovl0_func_8009F670, {mips::lw(rdram_, record + N::chain_id)});
    }

    // Starts a new life in the same data block, state slot and model instance; nothing is
    // allocated here.
    void respawn() {
        const gpr d = data();
        const gpr r = state();
        mips::sw(rdram_, r + in(S::state_timer), word(K::respawn_timer));
        // The mask drops bits 0x60 and keeps the rest of the halfword: 0x0163 becomes 0x0103
        // before the respawn flags are added. This merged value serves ovl0_func_800A12A0, since
        // the set-up then stores K::respawn_flags alone over it.
        mips::sh(rdram_, r + in(S::camera_flags), (mips::lhu(rdram_, r + in(S::camera_flags)) & 0xFF9F) | K::respawn_flags);
        call(ovl0_func_800A12A0, {r, r + in(S::position)});
        call(ovl0_func_8009BDC0, {d, mips::lw(rdram_, r + in(S::object_index)), K::respawn_flags});
        call(ovl0_func_800F090C, {});
        support::call(rdram_, ctx_, ovl0_func_800F2B68, {0});
    }
    gpr word(std::uint32_t a) const { return mips::sx32(support::load(rdram_, a)); }

    // The reduced handler used while the camera tracking flag is set. A step skips the two flight
    // routines of frame() and passes a model attachment point and the target points to
    // ovl0_func_8009E6F8 instead. Drawing leaves out the model.
    void end_sequence() {
        switch (message_) {
        case task_msg_end: release(false); break;
        case task_msg_step: {
            const gpr dt = dt_bits();
            const gpr r = state();
            // A second frame below the handler's own, giving the point a place in game memory. It
            // ends with this case, so the point's address must not be kept.
            support::Frame frame(rdram_, ctx_, end_frame, end_ra);
            const gpr point = frame.slot(end_point_slot);
            support::call(rdram_, ctx_, func_8004FBC4,
                          {mips::lw(rdram_, r + in(S::model_instance)), addr(U::attachment_point_name), 0, point}, {0, 0});
            call(ovl0_func_8009E6F8, {point, data() + D::target_points, dt});
            support::call(rdram_, ctx_, ovl0_func_800F2510, {0, dt});
            break;
        }
        case task_msg_draw:
            call(func_800511D4, {mips::lw(rdram_, state() + in(S::model_instance))});
            call(ovl0_func_8009F03C, {a_});
            break;
        case N::message: notice(); break;
        default: break;
        }
    }

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    // Members are initialised in declaration order, and d_ is loaded through task_, so task_ must
    // stay ahead of it.
    gpr sp_, task_;
    std::uint32_t message_;
    gpr a_, d_;
};

}  // namespace

// The frame must outlive the handler object, which builds the sound child's record in it. The
// result is 1 for every message, ignored ones included, and is set last because the calls use v0
// for their own results.
[[gnu::noinline]] void ovl0_func_8009E084(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_routine);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    PlayerHandler(rdram, ctx, frame.slot(0)).run();
    ctx->r[mips::v0] = 1;
}
