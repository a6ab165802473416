#pragma once
// The bench of the kinds' common routines: overlay 0 bound, object 0's
// state record at rest, the speech queue empty and open so that what the
// voice routines ask shows in its requests, and the vibration service with
// its lock's token and no pattern running.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <bit>
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "mission_kinds/mission_kinds.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/craft_effect_set.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_core.h"
#include "records/mission_flight.h"
#include "records/mission_ground.h"
#include "records/mission_kinds.h"
#include "records/model_mesh.h"
#include "records/object_state_record.h"
#include "records/shots.h"
#include "records/speech_queue.h"
#include "tasks/tasks.h"

namespace kinds_testing {

using namespace translated::records;

// A queued speech request as the voice routines leave it.
struct Spoken {
    std::uint32_t clip, level, flags;
    bool operator==(const Spoken&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Spoken& s) {
    return o << "{" << s.clip << ", level " << s.level << ", flags " << s.flags << "}";
}

struct V {
    float x, y, z;
};

// A request of the craft effect set's group A, as the set keeps it: the
// request kind and the seconds. The kind no handler asks for marks "none
// since the last look".
inline constexpr std::uint32_t no_request_seen = 0xEE;
inline void arm_mode_requests(std::uint8_t* rdram) {
    mips::sb(rdram, mips::addr(CraftEffectSet::at(0) + CraftEffectSet::requested_mode), no_request_seen);
}

// The request made since the last look (or the set-up), as
// "request(set, kind, seconds bits)"; looking arms the next.
inline std::vector<std::string> mode_requests(std::uint8_t* rdram) {
    const mips::gpr e = mips::addr(CraftEffectSet::at(0));
    const std::uint32_t kind = mips::lbu(rdram, e + CraftEffectSet::requested_mode);
    arm_mode_requests(rdram);
    if (kind == no_request_seen) return {};
    char text[64];
    std::snprintf(text, sizeof text, "request(0x0, 0x%X, 0x%X)", kind, mips::lo32(mips::lw(rdram, e + CraftEffectSet::parameter)));
    return {text};
}

class KindTest : public translated::testing::MissionTest {
public:
    using R = ObjectStateRecord;
    static constexpr std::uint32_t record = R::at(0);
    static constexpr std::uint32_t S = record + R::start_block;
    static constexpr float guarded_pause = 3.25f, once_pause = 4.75f, channel_threshold = 0.5f;

protected:
    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        write_u32(record + R::object_index, 0);
        // No effect set made: an earlier test's is not this one's.
        for (std::uint32_t w = 0; w < CraftEffectSet::size; w += 4) write_u32(CraftEffectSet::at(0) + w, 0);
        arm_mode_requests(rdram);
        // No view model task: a hit's kick finds no sway to move.
        write_u16(record + R::craft_task, std::uint16_t(no_task));
        write_u32(record + R::vibration_handle, 0xFFFFFFFFu);
        write_u32(record + R::vibration_level, 0);
        write_u8(game_mission_index, 0);
        write_u32(FlightGlobals::last_voice_clip, 0xFFFFFFFFu);
        write_float(FlightGlobals::voice_pause_timer, 0.0f);
        write_float(KindCommonConstants::guarded_voice_pause, guarded_pause);
        write_float(KindCommonConstants::once_voice_pause, once_pause);
        write_float(KindCommonConstants::channel_threshold, channel_threshold);
        for (std::uint32_t f : {SpeechState::exclusive, SpeechState::ignore, SpeechState::hold, SpeechState::current_slot,
                                SpeechState::read_index, SpeechState::write_index})
            write_u8(SpeechState::field(f), 0);
        write_u8(SpeechState::field(SpeechState::free_entries), SpeechRequest::count);
        write_u32(GameProgress::address + GameProgress::flags, 0);
        write_u32(CameraGlobals::mission_end_code, 0);
        write_words(controller_lock, {0, 0, 1, 0, 1, controller_lock_buffer});
        write_u8(rumble_off, 0);
        write_u32(next_pattern_id, 40);
        for (std::uint32_t p = 0; p < port_count; ++p) {
            write_u8(PortRecord::table + PortRecord::size * p + PortRecord::pattern_active, 0);
            write_u32(PortRecord::table + PortRecord::size * p + PortRecord::pattern_id, 0xFFFFFFFFu);
        }
    }

    // The requests in the queue, oldest first.
    std::vector<Spoken> spoken() const {
        std::vector<Spoken> out;
        const std::uint32_t first = read_u8(SpeechState::field(SpeechState::read_index));
        const std::uint32_t queued = SpeechRequest::count - read_u8(SpeechState::field(SpeechState::free_entries));
        for (std::uint32_t k = 0; k < queued; ++k) {
            const std::uint32_t r = SpeechRequest::at((first + k) % SpeechRequest::count);
            out.push_back({read_u16(r + SpeechRequest::clip), read_u8(r + SpeechRequest::level), read_u16(r + SpeechRequest::flags)});
        }
        return out;
    }
    // A child group of the object (a previous life's, say) with two
    // members, its tasks' pages kept.
    std::vector<std::uint32_t> child_group_of_two() {
        const std::uint32_t head = call_v0(func_800359C8, {0});
        std::vector<std::uint32_t> members;
        for (std::uint32_t p : {5u, 3u}) {
            const std::uint32_t h = create(p);
            call_v0(func_80035A54, {head, record_of(h)});
            members.push_back(h);
        }
        write_u16(record + R::child_group, static_cast<std::uint16_t>(head));
        keep_heap_use();
        return members;
    }
    void put(std::uint32_t at, V v) {
        write_float(at, v.x);
        write_float(at + 4, v.y);
        write_float(at + 8, v.z);
    }
    V get(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }
    // The aimable groups, in order, ended by the end mark.
    void groups(std::initializer_list<std::uint32_t> list) {
        std::uint32_t k = 0;
        for (std::uint32_t g : list) write_u16(AimTargetGroups::address + 2 * k++, static_cast<std::uint16_t>(g));
        write_u16(AimTargetGroups::address + 2 * k, AimTargetGroups::end_mark);
    }
    // A candidate task for the aim selection in group g at position p with
    // velocity v; its position block is rec+0x08's (0x40 bytes a candidate
    // from candidate_blocks), a model instance optional.
    std::uint32_t candidate(std::uint32_t g, V p, V v = {0, 0, 0}, std::uint32_t flags = 0, std::uint32_t instance = 0) {
        if (read_u16(ObjectListHeads::at(g)) == none)
            write_u16(ObjectListHeads::at(g), static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
        const std::uint32_t h = create(5);
        const std::uint32_t rec = record_of(h);
        const std::uint32_t block = candidate_blocks + 0x40 * candidates_++;
        put(block, p);
        put(block + AimTargetGroups::block_velocity, v);
        write_u32(rec + GameTaskRecord::object, block);
        write_u32(rec + GameTaskRecord::instance, instance);
        write_u16(rec + GameTaskRecord::flags, static_cast<std::uint16_t>(read_u16(rec + GameTaskRecord::flags) | flags));
        call_v0(func_80035A54, {read_u16(ObjectListHeads::at(g)), rec});
        return h;
    }
    // A model's named-point table of one entry, name, on part `part` of the
    // instance (the identity for its matrix, no parent): a variant at each
    // position, facing +z with +y up.
    void plant_named_point(std::uint32_t instance, std::uint32_t model, std::uint32_t points, std::uint32_t part,
                           const std::string& name, const std::vector<V>& positions) {
        const std::uint32_t node = instance + ModelInstance::part(part);
        for (int e = 0; e < 12; ++e) write_float(node + ModelNode::matrix + 4 * e, e == 0 || e == 4 || e == 8 ? 1.0f : 0.0f);
        write_u32(node + ModelNode::parent, 0);
        write_u32(model + ModelRecord::named_points, points);
        for (std::uint32_t c = 0; c < NamedPointEntry::name_size; ++c) write_u8(points + NamedPointEntry::name + c, 0);
        write_cstring(points + NamedPointEntry::name, name);
        write_u8(points + NamedPointEntry::part, part);
        write_u8(points + NamedPointEntry::count, static_cast<std::uint8_t>(positions.size()));
        for (std::uint32_t v = 0; v < positions.size(); ++v) {
            const std::uint32_t at = points + NamedPointEntry::variant(v);
            put(at + OrientationFrame::position, positions[v]);
            put(at + OrientationFrame::forward, {0, 0, 1});
            put(at + OrientationFrame::up, {0, 1, 0});
        }
        write_u8(points + NamedPointEntry::size(static_cast<std::uint32_t>(positions.size())), 0);
    }
    std::uint32_t candidate_blocks = scratch_start + 0x1000;
    std::uint32_t candidates_ = 0;
    std::uint32_t last_clip() const { return read_u32(FlightGlobals::last_voice_clip); }
    float voice_timer() const { return read_float(FlightGlobals::voice_pause_timer); }
};

// Every class's camera set: the table's entries all naming one set of six
// plain entries at `sets`.
inline void plant_plain_camera_sets(std::uint8_t* rdram, std::uint32_t sets) {
    for (std::uint32_t k = 0; k < CameraSetDescription::table_entries; ++k)
        mips::sw(rdram, mips::addr(CameraGlobals::camera_set_table + 4 * k), sets);
    for (std::uint32_t a = sets; a < sets + CameraSetDescription::size; a += 4) mips::sw(rdram, mips::addr(a), 0);
}

// A model's named-point table on its part 0: one variant each, at x along
// the part's x axis, facing +z with +y up.
inline void plant_points_on_x(std::uint8_t* rdram, std::uint32_t model, std::uint32_t points,
                              std::initializer_list<std::pair<std::string_view, float>> named) {
    using O = OrientationFrame;
    const auto put_float = [&](std::uint32_t at, float f) { translated::support::store_float(rdram, mips::addr(at), f); };
    mips::sw(rdram, mips::addr(model + ModelRecord::named_points), points);
    std::uint32_t e = points;
    for (const auto& [name, x] : named) {
        for (std::uint32_t c = 0; c < NamedPointEntry::size(1); ++c) mips::sb(rdram, mips::addr(e + c), 0);
        for (std::uint32_t c = 0; c < name.size(); ++c) mips::sb(rdram, mips::addr(e + NamedPointEntry::name + c), name[c]);
        mips::sb(rdram, mips::addr(e + NamedPointEntry::count), 1);
        put_float(e + NamedPointEntry::variant(0) + O::position, x);
        put_float(e + NamedPointEntry::variant(0) + O::forward + 8, 1.0f);
        put_float(e + NamedPointEntry::variant(0) + O::up + 4, 1.0f);
        e += NamedPointEntry::size(1);
    }
    mips::sb(rdram, mips::addr(e), 0);
}

// The bench of the common set-up: every class's camera set plain, the
// object's fields the set-up clears or keeps given values of their own.
class CommonSetUpTest : public KindTest {
protected:
    static constexpr float respawn_wait = 2.5f, shot_option = 0.125f, shot_plain = 0.375f, protection = 6.5f;
    static constexpr std::uint32_t camera_sets = scratch_start + 0x1000;

    void SetUp() override {
        KindTest::SetUp();
        if (HasFatalFailure()) return;
        write_float(KindCommonConstants::respawn_wait, respawn_wait);
        write_float(KindCommonConstants::shot_parameter_option, shot_option);
        write_float(KindCommonConstants::shot_parameter, shot_plain);
        write_float(KindCommonConstants::protection_start, protection);
        plant_plain_camera_sets(rdram, camera_sets);
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, PresetCameraBank::at(0, 2));
        write_u16(record + R::camera_set, 2);
        write_u16(record + R::camera_flags, 0);
        write_u16(record + R::child_group, none);
        write_u8(record + R::looping_sound_linked, 0);
        write_u32(record + R::camera_choice, 4);
        write_u32(record + R::fire_mode, 2);
        write_float(record + R::state_timer, 9.0f);
        for (std::uint32_t f : {R::velocity, R::push})
            for (std::uint32_t k = 0; k < 12; k += 4) write_float(record + f + k, 1.5f);
        for (std::uint32_t f : {R::set_up_cleared, R::set_up_cleared_b, R::fall_timer}) write_u32(record + f, 7);
        write_u8(record + R::normals_held, 1);
        write_float(FlightGlobals::voice_pause_timer, 3.0f);
        write_u32(FlightGlobals::last_voice_clip, 290);
        write_u8(FlightGlobals::chatter_mode, 0);
        write_u8(FlightGlobals::auto_level_flag, 1);
        write_float(TerrainFollowGlobals::pitch_weight, 0.5f);
        write_float(TerrainFollowGlobals::roll_weight, 0.5f);
        write_u32(mission_flags, 0x1101);
        write_u32(CameraGlobals::option_words, 0);
        write_u32(GamePlayState::address + GamePlayState::flags_before_mission, 0);
        write_u16(MissionInput::pad_lock_masks, 0);
        for (std::uint32_t m = 0; m < CameraGlobals::binding_size; m += 2) write_u16(CameraGlobals::camera_button_bindings + m, 0);
        write_u16(VibrationPatternTable::player_lengths, 0x77);
        write_u16(VibrationPatternTable::player_points, 0);
        for (std::uint32_t k = 0; k < VoiceLineTable::count; ++k) write_u8(VoiceLineTable::played + k, 1);
    }
    std::vector<translated::testing::RecordedCall> set_up(std::uint32_t state = S) {
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({state});
        call_game(ovl0_func_800A4E48);
        recorder.trace(false);
        return recorder.named({"func_8004A6AC", "func_800868BC", "func_80036144", "ovl0_func_8009FB10", "ovl0_func_8009F6D0"});
    }
};

// A shot the real spawner made, as its handler was told at its creation,
// with the messages sent to it after.
struct SpawnedShot {
    std::uint32_t handle, type_code, owner, light, power;
    float speed;
    V from;  // the firing frame's position when it spawned
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> messages;  // message, record bytes
};

// The kind tests' view of the shots they fire: the spawner runs, and the
// shot's own handler (tested with the shots) logs what it is told. The
// spawner's power table gives every row 100, the shots made end with the
// test.
class ShotBench {
public:
    static constexpr std::uint32_t message_bytes = 0x20;

    void add(translated::testing::StandIns& s) {
        using translated::testing::StandInRegisters;
        s.add_in_place_of_landed(
            {"shot", shot_handler, translated::section_main, 0, {}, {1}, {},
             [this](std::uint8_t* rdram, StandInRegisters& r) {
                 const std::uint32_t message = mips::lo32(r.a(1)) & 0xFFFF;
                 const std::uint32_t record = mips::lo32(r.a(0));
                 const std::uint32_t own = mips::lhu(rdram, mips::addr(record + GameTaskRecord::own));
                 if (message == task_msg_create) {
                     const mips::gpr a = r.record(2, SpawnArgs::size);
                     const mips::gpr f = mips::lw(rdram, a + SpawnArgs::frame);
                     const auto fl = [&](mips::gpr at) { return translated::support::load_float(rdram, at); };
                     shots.push_back({own, mips::lo32(mips::lw(rdram, a + SpawnArgs::type_code)),
                                      mips::lo32(mips::lhu(rdram, a + SpawnArgs::owner)), mips::lo32(mips::lhu(rdram, a + SpawnArgs::light)),
                                      mips::lo32(mips::lhu(rdram, a + SpawnArgs::power)), fl(a + SpawnArgs::speed),
                                      {fl(f), fl(f + 4), fl(f + 8)}, {}});
                     return;
                 }
                 if (ending) return;
                 for (SpawnedShot& shot : shots) {
                     if (shot.handle != own) continue;
                     std::vector<std::uint8_t> bytes;
                     const mips::gpr b = r.record(2, message_bytes);
                     for (std::uint32_t k = 0; k < message_bytes; ++k) bytes.push_back(static_cast<std::uint8_t>(mips::lbu(rdram, b + k)));
                     shot.messages.emplace_back(message, bytes);
                 }
             }},
            "the kinds' tests see what their shots are told, not what the shots do");
    }
    static void plant(std::uint8_t* rdram, std::uint32_t power_table) {
        mips::sw(rdram, mips::addr(ShotGlobals::power_table), power_table);
        for (std::uint32_t k = 0; k < 64; k += 2) mips::sh(rdram, mips::addr(power_table + k), 100);
        mips::sw(rdram, mips::addr(mission_setting_index), 0);
        mips::sb(rdram, mips::addr(game_cutscene_active), 0);
        for (std::uint32_t k : {SpawnerData::shot_scale, SpawnerData::shot_default_scale})
            translated::support::store_float(rdram, mips::addr(k), 1.0f);
        translated::support::store_float(rdram, mips::addr(SpawnerData::power_threshold), 2147483648.0f);
    }
    template <typename Ender>
    void end_all(Ender end) {
        ending = true;
        for (const SpawnedShot& shot : shots) end(shot.handle);
    }

    std::vector<SpawnedShot> shots;
    bool ending = false;
};

// The u16 and the float of a copied message record, in the console's byte
// order.
inline std::uint32_t record_u16(const std::vector<std::uint8_t>& b, std::uint32_t at) { return (std::uint32_t(b[at]) << 8) | b[at + 1]; }
inline float record_float(const std::vector<std::uint8_t>& b, std::uint32_t at) {
    return std::bit_cast<float>((std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3]);
}

// The effect set's frames among recorded calls, as "advance(set, dt bits)".
inline std::vector<std::string> advances(const std::vector<translated::testing::RecordedCall>& calls) {
    std::vector<std::string> out;
    for (const translated::testing::RecordedCall& c : calls) {
        if (c.name != "ovl0_func_800F2510") continue;
        char text[48];
        std::snprintf(text, sizeof text, "advance(0x%X, 0x%X)", c.a[0], c.a[1]);
        out.push_back(text);
    }
    return out;
}

// The bench of a scaled-throttle kind's update: object 0 under control of
// the decelerate and accelerate bindings, the flight control held by a
// frozen mission end and the cameras held, the mode requests standing in,
// the engine sound's entry idle; the kind's block, at `block`, starts with
// the object index.
class ScaledThrottleTest : public KindTest {
protected:
    static constexpr std::uint32_t block = scratch_start + 0x2000, dt_bits = 0x3D088889;  // 1/30
    static constexpr std::uint32_t decelerate = 0x0100, accelerate = 0x0010;
    using G = CameraGlobals;

    void SetUp() override {
        KindTest::SetUp();
        if (HasFatalFailure()) return;
        write_u32(block + ScaledThrottleBlock::object_index, 0);
        write_u32(G::mission_end_code, mission_end_frozen);
        write_u8(G::camera_hold_flag, 1);
        for (std::uint32_t m = 0; m < G::binding_size; m += 2) write_u16(G::camera_button_bindings + m, 0);
        write_u16(G::camera_button_bindings + G::decelerate_mask, decelerate);
        write_u16(G::camera_button_bindings + G::accelerate_mask, accelerate);
        write_float(record + R::speed_rise, 0.75f);
        write_float(record + R::speed_fall, 1.5f);
        write_u8(CraftEffectSet::at(0) + CraftEffectSet::current_mode, 0);
    }
    // The throttle's step 0.5, floor 2K, analog gain 4, cruise below 6 (or
    // 6K) to at most 6K by 0.25, cap 10K, K 1.25 once controlled; the
    // camera's value 0.5 + (speed - K) / (span K) at distance 3.
    void plant(const ScaledThrottle& c, float camera_span = 1.0f) {
        write_float(c.decelerate_step, 0.5f);
        write_float(c.lowest_factor, 2.0f);
        write_float(c.analog_gain, 4.0f);
        write_float(c.cruise_factor, 6.0f);
        write_float(c.cruise_step, 0.25f);
        write_float(c.highest_factor, 10.0f);
        write_float(c.active_scale, 1.25f);
        write_float(c.camera_offset, 1.0f);
        write_float(c.camera_base, 0.5f);
        write_float(c.camera_distance, 3.0f);
        write_float(c.camera_span, camera_span);
    }
};

// The bench of a kind that fires: the mode requests and the spawner's
// notice standing in, and the new shots' handler (the kinds' tests see the
// shots they spawn, not what the shots do); what the spawner reads; the
// player's camera record of a mode a test sets; each run's calls kept with
// the frame every shot is spawned from.
class ShotKindTest : public CommonSetUpTest {
protected:
    static constexpr std::uint32_t shot_power = scratch_start + 0x7000, shot_camera = scratch_start + 0x7200;
    struct Spawned {
        glm::vec3 position, forward, up;
    };
    std::vector<std::uint32_t> made;
    std::vector<Spawned> spawned;
    std::vector<translated::testing::RecordedCall> last_calls;
    bool ending = false;

    void add_stand_ins(translated::testing::StandIns& s) override {
        CommonSetUpTest::add_stand_ins(s);
        s.add_in_place_of_landed({"notice", spawn_notice_entry, translated::section_overlay0, 0, {}, {}, {}, {}},
                                 "the spawner's notice is an empty routine");
        s.add_in_place_of_landed({"shot", shot_handler, translated::section_main, 0, {}, {1}, {},
                                  [this](std::uint8_t*, translated::testing::StandInRegisters& r) {
                                      r.set_v0(1);
                                      if (ending || (mips::lo32(r.a(1)) & 0xFFFF) != task_msg_create) return;
                                      made.push_back(own_of(mips::lo32(r.a(0))));
                                  }},
                                 "the kind's tests see the shots it spawns, not what the shots do");
    }
    void SetUp() override {
        CommonSetUpTest::SetUp();
        if (HasFatalFailure()) return;
        write_u32(ShotGlobals::power_table, shot_power);
        for (std::uint32_t k = 0; k < 64; k += 2) write_u16(shot_power + k, 100);
        write_u32(mission_setting_index, 0);
        write_u8(game_cutscene_active, 0);
        set_camera_mode(0);
        // The task system's first records come from the heap and stay: a
        // task made and ended first counts them to the set-up.
        end(create(35, 2));
        keep_heap_use();
    }
    void TearDown() override {
        ending = true;
        for (std::uint32_t h : made) end(h);
        CommonSetUpTest::TearDown();
    }
    void set_camera_mode(std::uint32_t mode) {
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, shot_camera);
        write_u16(shot_camera + CameraRecord::mode, mode);
    }
    void run(GeneratedFunction* routine, std::initializer_list<std::uint32_t> args) {
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.entered = [this](std::string_view name) {
            if (name != "func_80055C10") return;
            const std::uint32_t f = mips::lo32(ctx.r[mips::a2]);
            const auto v = [&](std::uint32_t o) { return glm::vec3(read_float(f + o), read_float(f + o + 4), read_float(f + o + 8)); };
            spawned.push_back({v(OrientationFrame::position), v(OrientationFrame::forward), v(OrientationFrame::up)});
        };
        recorder.trace(true);
        set_args(args);
        call_game(routine);
        recorder.trace(false);
        last_calls = recorder.calls;
    }
    std::vector<translated::testing::RecordedCall> named(std::string_view name) const {
        std::vector<translated::testing::RecordedCall> out;
        for (const translated::testing::RecordedCall& c : last_calls)
            if (c.name == name) out.push_back(c);
        return out;
    }
};

}  // namespace kinds_testing
