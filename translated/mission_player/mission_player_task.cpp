// The player's object as a task: its data block's and state's set-up at
// creation and at respawn, with the tuning of its flight.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "mission_kinds/mission_kinds.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/object_state_record.h"
#include "records/player_task.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;
using D = PlayerTaskData;
using K = PlayerSetUpConstants;
using S = ObjectStateRecord;

namespace {

constexpr const char* set_up_routine = "ovl0_func_8009BDC0";
constexpr std::int32_t set_up_frame = 0x20, set_up_ra = 0x1C;

constexpr std::uint32_t in(std::uint32_t field) { return S::in_state(field); }

struct Tuning {
    std::uint32_t field, constant;
};
// The words that take one constant whatever the life, in the game's order.
constexpr Tuning fixed_tuning[] = {
    {S::rate_multiplier, 0x80096208}, {S::roll_response, 0x8009620C}, {S::handling_a, 0x80096210},
    {S::ceiling, 0x80096214},         {S::spin_a_decay, 0x80096214},  {S::spin_b_gain, 0x80096214},
    {S::handling_b, 0x80096218},      {S::roll_rate, 0x8009621C},     {S::pitch_rate, 0x8009621C},
    {S::yaw_rate, 0x80096220},        {S::bank_limit, 0x80096220},    {S::pitch_limit, 0x80096220},
    {S::dead_zone_x, 0x8009623C},     {S::dead_zone_y, 0x80096240},   {S::pitch_levelling, 0x80096224},
    {S::roll_levelling, 0x80096228},  {S::spin_a_gain, 0x8009622C},   {S::handling_c, 0x80096230},
    {S::spin_b_decay, 0x80096234},    {S::handling_d, 0x80096238},    {S::refire_interval, 0x80096244},
};
// The words the engaged flag chooses the constant of.
struct PairedTuning {
    std::uint32_t field, engaged, otherwise;
};
constexpr PairedTuning paired_tuning[] = {
    {S::speed, K::speed_engaged, K::speed},
    {S::target_speed, K::target_speed_engaged, K::target_speed},
    {S::speed_rise, K::speed_rise_engaged, K::speed_rise},
    {S::speed_fall, K::speed_fall_engaged, K::speed_fall},
};
constexpr std::uint32_t cleared_words[] = {
    S::attitude_step,  S::attitude_step + 4, S::attitude_step + 8, S::cleared_value, S::spin_a,
    S::spin_b,         S::refire_timer,      S::twin_refire_interval, S::handling_e, S::handling_f,
};

}  // namespace

namespace translated::mission_player {

gpr player_state_of(const char* routine, std::uint32_t index) {
    if (index >= S::count) support::stop(routine, "object index outside the object state table", index);
    return addr(S::at(index) + S::start_block);
}

}  // namespace translated::mission_player

[[gnu::noinline]] void ovl0_func_8009BDC0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(set_up_routine);
    const gpr d = support::checked(set_up_routine, ctx->r[mips::a0], D::size);
    const std::uint32_t i = mips::lo32(ctx->r[mips::a1]);
    const gpr flags = ctx->r[mips::a2];
    const gpr r = player_state_of(set_up_routine, i);
    support::Frame frame(rdram, ctx, set_up_frame, set_up_ra);

    mips::sh(rdram, r + in(S::camera_flags), flags);
    mips::sw(rdram, d + D::object_index, static_cast<gpr>(i));
    mips::sh(rdram, r + in(S::camera_set), K::class_code);
    support::call(rdram, ctx, ovl0_func_800A4E48, {r});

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

    const std::uint32_t option = CameraGlobals::option_words + 4 * i;
    support::store(rdram, option, support::load(rdram, option) & ~option_centring);
    mips::sw(rdram, d + D::throttle_timer, 0);
    mips::sw(rdram, d + D::brake_timer, 0);
    const gpr instance = mips::lw(rdram, r + in(S::model_instance));
    for (std::uint32_t k = 0; k < D::part_count; ++k) {
        const gpr part = support::call(rdram, ctx, func_80050C98, {instance, addr(K::part_names[k]), d + D::node(k)});
        mips::sw(rdram, d + D::part(k), part);
    }
    mips::sw(rdram, r + in(S::set_up_four), K::set_up_four);
    support::call(rdram, ctx, ovl0_func_8009F4EC, {});
    mips::sb(rdram, d + D::attaches_left, D::unlimited_attaches);
    mips::sb(rdram, d + D::attached, 0);
    mips::sb(rdram, d + D::engaged, 0);
    mips::sb(rdram, d + D::button_latch, 0);
    mips::sb(rdram, addr(CameraGlobals::camera_tracking_flag), 0);
    mips::sh(rdram, d + D::lock_on_task, D::no_task);
}
