// The fire routines weapon slot 0 calls, reached through the lookup as the
// slot reaches them, with the muzzles as named points of the gun's model
// and the line of fire through the real test: both twin guns or neither, a
// second emplacement blocking one muzzle; the missiles' stock, ceiling,
// both at once or in turn, and the guidance record they are sent; kind 66's
// guns or missiles and kind 65's single gun.
#include "mission_object_kinds/tests/emplacement_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/fighting_game_data.h"
#include "aesk_testing/translated/stand_ins.h"
#include "records/shots.h"

namespace {

using namespace emplacement_test;
using L = TargetLink;
using G = EmplacementGuidance;

std::uint32_t fbits(float v) { return std::bit_cast<std::uint32_t>(v); }

class EmplacementFire : public Emplacement {
protected:
    static constexpr std::uint32_t target_body = scratch_start + 0x3000;

    void add_stand_ins(StandIns& s) override {
        Emplacement::add_stand_ins(s);
        stand_in_shots(s);
    }

    void SetUp() override {
        Emplacement::SetUp();
        if (HasFatalFailure()) return;
        plant_fighting_game_data(rdram);
        plant_muzzles();
        // The floats each routine hands on, told apart.
        for (std::uint32_t a = 0x80097A18; a <= 0x80097A68; a += 4)
            if (a != D::single_muzzle_part) write_float(a, static_cast<float>(a - 0x80097A00) / 4.0f);
        write_float(D::single_shot, 61.0f);
        write_float(D::single_sound, 62.0f);
        write_float(kind30_missiles.ceiling_scale, 2.0f);
        write_float(kind66_missiles.ceiling_scale, 2.0f);
    }

    // The shooter's placement words before it is made.
    std::uint32_t shooter(std::uint16_t kind, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& words = {}) {
        const std::uint32_t p = plant(kind);
        for (const auto& [at, w] : words) write_u32(p + at, w);
        const std::uint32_t h = spawn(p);
        made_.push_back(h);
        return h;
    }
    // A second emplacement of the same side at (x, 20, z): in list 14, in
    // the way of whatever muzzle it stands before.
    std::uint32_t blocker(float x, float z) {
        PlannedRecord unit = named_object("wall", 13);
        unit.size = P::emplacement_record_size;
        unit.floats[P::x] = x;
        unit.floats[P::y] = 20.0f;
        unit.floats[P::z] = z;
        for (std::uint32_t c = 0; c < 3; ++c) unit.floats[P::scale + 4 * c] = 1.0f;
        const std::uint32_t p = plant_level({{unit}, {}}).named.at("wall");
        write_u16(p + P::live_handle, none);
        write_u32(p + P::spawn_hp_max, P::named_word_value);
        write_u32(p + P::hit_points_per_setting, 50);
        const std::uint32_t h = spawn(p);
        made_.push_back(h);
        return h;
    }
    // A live target for the missiles, its body at (10, y, 60).
    void target(std::uint32_t h, float y) {
        const std::uint32_t t = TaskTest::create(60, 0);
        made_.push_back(t);
        write_u32(record_of(t) + T::object, target_body);
        const float f[12] = {10, y, 60, 0, 0, 1, 0, 1, 0, 0, 0, 0};
        for (std::uint32_t k = 0; k < 12; ++k) write_float(target_body + 4 * k, f[k]);
        const std::uint32_t link = combat_of(h) + M::target_link;
        write_u16(link + L::link_slot,
                  static_cast<std::uint16_t>(call_v0(func_80035A54, {read_u16(link + L::target_list), record_of(t)})));
        write_u16(link + L::target_handle, static_cast<std::uint16_t>(t));
        write_u8(link + L::linked, 1);
        write_u8(link + L::targeting_on, 1);
        target_ = t;
    }
    // The routine in weapon slot 0, called through the lookup with the
    // task record and shot 0. As they are entered: each launch's firing
    // position, and each guidance message with its record (a launch's own
    // message 10 to its shot is the first after it).
    std::uint32_t fire(std::uint32_t h, CallRecorder& rec) {
        std::uint32_t since_launch = 0;
        rec.entered = [&, since_launch](std::string_view name) mutable {
            const std::uint32_t a0 = mips::lo32(ctx.r[mips::a0]), a2 = mips::lo32(ctx.r[mips::a2]);
            if (name == "ovl0_func_800E4AB8") {
                since_launch = 0;
                launched_from_.push_back({read_float(a2), read_float(a2 + 4), read_float(a2 + 8)});
            } else if (name == "func_80035CAC" && mips::lo32(ctx.r[mips::a1]) == D::guidance_message &&
                       since_launch++ > 0) {
                guided_.push_back(a0);
                sent_.push_back(read_bytes(a2, G::size));
            }
        };
        rec.trace(true);
        set_args({record_of(h), 0});
        call_game_at(read_u32(combat_of(h) + M::weapon(0) + WeaponRecord::fire_handler));
        rec.trace(false);
        rec.entered = nullptr;
        return mips::lo32(ctx.r[mips::v0]);
    }
    void TearDown() override {
        for (const Shot& shot : shots_) end(shot.handle);
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) end(*it);
        Emplacement::TearDown();
    }
    std::uint32_t stock(std::uint32_t h, std::uint32_t field) const { return read_u32(read_u32(block_of(h) + X::placement) + field); }
    std::uint32_t sound_id(const RecordedCall& c) const { return c.words[2]; }

    std::vector<std::uint32_t> made_;
    std::vector<std::vector<std::uint8_t>> sent_;
    std::vector<std::uint32_t> guided_;
    struct Position {
        float x, y, z;
    };
    std::vector<Position> launched_from_;
    std::uint32_t target_ = 0;
};

// Launch n's firing position, as the launch found it.
class EmplacementFireWith : public EmplacementFire {
protected:
    struct At {
        float x, y, z;
    };
    void expect_from(std::size_t n, At want) const {
        ASSERT_LT(n, launched_from_.size());
        EXPECT_FLOAT_EQ(launched_from_[n].x, want.x);
        EXPECT_FLOAT_EQ(launched_from_[n].y, want.y);
        EXPECT_FLOAT_EQ(launched_from_[n].z, want.z);
    }
    // The muzzles of a gun at (10, 20, 30) scaled by 1.5.
    static constexpr At left{8.5f, 20.0f, 31.5f}, right{11.5f, 20.0f, 31.5f}, middle{10.0f, 20.0f, 31.5f};
};

// Both muzzles clear: two shots of type 2 from points 0 and 1 with the
// shot direction, the recoil begun anew and sound 21.
TEST_F(EmplacementFireWith, TwinGunsFireBothShotsWhenBothMuzzlesAreClear) {
    const std::uint32_t h = shooter(13);
    blocker(40.0f, 36.0f);  // in list 14, in nobody's way
    write_float(block_of(h) + B::recoil_clock, 0.75f);
    CallRecorder rec(rdram, ctx);
    EXPECT_EQ(fire(h, rec), 0u);
    const auto shots = rec.named({"ovl0_func_800E4AB8"});
    ASSERT_EQ(shots.size(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shots[i].a[0], combat_of(h));
        EXPECT_EQ(shots[i].a[1], D::twin_projectile);
        EXPECT_EQ(shots[i].a[3], D::shot_direction);
        EXPECT_EQ(shots[i].stack[0], i == 0 ? 1u : 0u);
        EXPECT_EQ(shots[i].stack[1], read_u32(D::twin_shot));
        expect_from(i, i == 0 ? left : right);
    }
    ASSERT_EQ(shots_.size(), 2u);
    EXPECT_EQ(shots_[0].type, D::twin_projectile);
    EXPECT_EQ(shots_[1].frame, shots[1].a[2]);
    EXPECT_FLOAT_EQ(read_float(block_of(h) + B::recoil_clock), 0.0f);
    const auto sounds = rec.named({"func_800864BC"});
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sound_id(sounds[0]), 21u);
    EXPECT_EQ(sounds[0].a[3], fbits(18.0f));
    EXPECT_EQ(sounds[0].words[0], read_u32(D::twin_sound));
}

// A friend before either muzzle: neither gun fires, the recoil runs on, no
// sound; the second muzzle is not tested once the first is blocked.
TEST_F(EmplacementFireWith, OneBlockedMuzzleStopsTheTwinGuns) {
    const std::uint32_t h = shooter(13);
    const std::uint32_t wall = blocker(11.5f, 36.0f);
    for (const float x : {11.5f, 8.5f}) {
        SCOPED_TRACE(x);
        const std::uint32_t wb = block_of(wall);
        write_float(wb + ObjectBody::position, x);
        write_float(read_u32(wb + X::model) + ModelInstance::matrix + 4 * 9, x);
        write_float(block_of(h) + B::recoil_clock, 0.75f);
        CallRecorder rec(rdram, ctx);
        EXPECT_EQ(fire(h, rec), 0u);
        EXPECT_TRUE(rec.named({"ovl0_func_800E4AB8"}).empty());
        EXPECT_TRUE(rec.named({"func_800864BC"}).empty());
        EXPECT_EQ(rec.named({"ovl0_func_800E3340"}).size(), x == 11.5f ? 2u : 1u);
        EXPECT_FLOAT_EQ(read_float(block_of(h) + B::recoil_clock), 0.75f);
    }
    EXPECT_TRUE(shots_.empty());
}

// With one missile left, both at once: the stock goes to -1, both
// launchers fire with their flashes and the routine says it is done.
TEST_F(EmplacementFireWith, TheLastMissilesFireBothAndEndTheRoutine) {
    const std::uint32_t h = shooter(30, {{P::emplacement_missiles_left, 1}, {P::emplacement_ceiling, fbits(100.0f)}});
    target(h, 150.0f);
    CallRecorder rec(rdram, ctx);
    EXPECT_EQ(fire(h, rec), 1u);
    EXPECT_EQ(static_cast<std::int32_t>(stock(h, P::emplacement_missiles_left)), -1);
    const auto shots = rec.named({"ovl0_func_800E4AB8"});
    ASSERT_EQ(shots.size(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shots[i].a[1], D::missile_projectile);
        EXPECT_EQ(shots[i].a[3], 0u);
        EXPECT_EQ(shots[i].stack[0], 0u);
        EXPECT_EQ(shots[i].stack[1], read_u32(i == 0 ? kind30_missiles.both_first : kind30_missiles.both_second));
        expect_from(i, i == 0 ? left : right);
    }
    const auto flashes = rec.named({"func_800564C0"});
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_EQ(flashes[0].a[0], shots[0].a[2]);
    EXPECT_EQ(flashes[1].a[1], 0x80u);
    const auto sounds = rec.named({"func_800864BC"});
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sound_id(sounds[0]), 47u);
    EXPECT_EQ(sounds[0].a[3], fbits(19.0f));
    EXPECT_EQ(sounds[0].words[0], read_u32(kind30_missiles.sound_shape));
    EXPECT_TRUE(sent_.empty()) << "no guidance unless the placement asks";
}

// A target above C x the ceiling keeps the missiles: nothing fires.
TEST_F(EmplacementFireWith, ATargetAboveTheCeilingKeepsTheStock) {
    const std::uint32_t h = shooter(30, {{P::emplacement_missiles_left, 4}, {P::emplacement_ceiling, fbits(100.0f)}});
    target(h, 200.5f);
    CallRecorder rec(rdram, ctx);
    EXPECT_EQ(fire(h, rec), 0u);
    EXPECT_EQ(stock(h, P::emplacement_missiles_left), 4u);
    EXPECT_TRUE(rec.named({"ovl0_func_800E4AB8"}).empty());
    EXPECT_TRUE(rec.named({"func_800864BC"}).empty());
}

// In turn: one missile a call, the launchers alternating from the first,
// each with its own speed.
TEST_F(EmplacementFireWith, InTurnTheLaunchersAlternate) {
    const std::uint32_t h = shooter(30, {{P::emplacement_missiles_left, 5},
                                         {P::emplacement_missiles_in_turn, 1},
                                         {P::emplacement_ceiling, fbits(100.0f)}});
    target(h, 0.0f);
    for (std::uint32_t call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        CallRecorder rec(rdram, ctx);
        EXPECT_EQ(fire(h, rec), 0u);
        const bool first = call % 2 == 0;
        EXPECT_EQ(read_u16(block_of(h) + B::barrel_toggle), first ? 1u : 0u);
        EXPECT_EQ(stock(h, P::emplacement_missiles_left), 4u - call);
        const auto shots = rec.named({"ovl0_func_800E4AB8"});
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].stack[1], read_u32(first ? kind30_missiles.turn_first : kind30_missiles.turn_second));
        expect_from(call, first ? left : right);
    }
}

// Guided missiles are each sent message 10 with the record: the target's
// link handle, C x the setting's value, C, and mode 2.
TEST_F(EmplacementFireWith, GuidedMissilesAreSentTheGuidanceRecord) {
    const std::uint32_t h = shooter(30, {{P::emplacement_missiles_left, 6},
                                         {P::emplacement_missiles_guided, 1},
                                         {P::emplacement_guidance_value, 3},
                                         {P::emplacement_ceiling, fbits(100.0f)}});
    target(h, 0.0f);
    CallRecorder rec(rdram, ctx);
    EXPECT_EQ(fire(h, rec), 0u);
    ASSERT_EQ(shots_.size(), 2u);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(guided_, (std::vector<std::uint32_t>{shots_[0].handle, shots_[1].handle}));
    const auto u16 = [](const std::vector<std::uint8_t>& r, std::uint32_t at) {
        return static_cast<std::uint32_t>(r[at] << 8 | r[at + 1]);
    };
    const auto u32 = [&](const std::vector<std::uint8_t>& r, std::uint32_t at) { return u16(r, at) << 16 | u16(r, at + 2); };
    for (const auto& r : sent_) {
        EXPECT_EQ(u16(r, G::zero), 0u);
        EXPECT_EQ(u16(r, G::link), target_);
        EXPECT_EQ(u32(r, G::strength), fbits(read_float(kind30_missiles.strength) * 3.0f));
        EXPECT_EQ(u32(r, G::unused0), 0u);
        EXPECT_EQ(u32(r, G::unused1), 0u);
        EXPECT_EQ(u32(r, G::second), read_u32(kind30_missiles.second));
        EXPECT_EQ(r[G::mode], G::mode_value);
    }
}

// Kind 66 with guns: the twin guns with its own floats and no recoil reset.
TEST_F(EmplacementFireWith, KindSixtySixGunsKeepTheRecoil) {
    const std::uint32_t h = shooter(66, {{P::emplacement_kind66_missiles, 0}});
    write_float(block_of(h) + B::recoil_clock, 0.75f);
    CallRecorder rec(rdram, ctx);
    EXPECT_EQ(fire(h, rec), 0u);
    const auto shots = rec.named({"ovl0_func_800E4AB8"});
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].stack[1], read_u32(D::kind66_twin_shot));
    EXPECT_EQ(shots[1].stack[1], read_u32(D::kind66_twin_shot));
    EXPECT_FLOAT_EQ(read_float(block_of(h) + B::recoil_clock), 0.75f);
    const auto sounds = rec.named({"func_800864BC"});
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].words[0], read_u32(D::kind66_twin_sound));
}

// Kind 66 with missiles: its own fields one word later, no flashes, and 0
// even for the last.
TEST_F(EmplacementFireWith, KindSixtySixMissilesUseTheirFieldsAndNeverEnd) {
    const std::uint32_t h = shooter(66, {{P::emplacement_kind66_missiles, 1},
                                         {P::emplacement_kind66_missiles_left, 1},
                                         {P::emplacement_kind66_ceiling, fbits(100.0f)}});
    target(h, 150.0f);
    CallRecorder rec(rdram, ctx);
    EXPECT_EQ(fire(h, rec), 0u);
    EXPECT_EQ(static_cast<std::int32_t>(stock(h, P::emplacement_kind66_missiles_left)), -1);
    const auto shots = rec.named({"ovl0_func_800E4AB8"});
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].stack[1], read_u32(kind66_missiles.both_first));
    EXPECT_EQ(shots[1].stack[1], read_u32(kind66_missiles.both_second));
    EXPECT_TRUE(rec.named({"func_800564C0"}).empty());
    const auto sounds = rec.named({"func_800864BC"});
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].words[0], read_u32(kind66_missiles.sound_shape));
}

// Kind 65: one shot of type 0 from its own point, sound 21 at 15.
TEST_F(EmplacementFireWith, KindSixtyFiveFiresItsSingleGun) {
    const std::uint32_t h = shooter(65);
    write_float(block_of(h) + B::recoil_clock, 0.75f);
    CallRecorder rec(rdram, ctx);
    EXPECT_EQ(fire(h, rec), 0u);
    const auto shots = rec.named({"ovl0_func_800E4AB8"});
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].a[1], D::single_projectile);
    EXPECT_EQ(shots[0].a[3], D::shot_direction);
    EXPECT_EQ(shots[0].stack[0], 1u);
    EXPECT_EQ(shots[0].stack[1], read_u32(D::single_shot));
    expect_from(0, middle);
    EXPECT_FLOAT_EQ(read_float(block_of(h) + B::recoil_clock), 0.75f);
    const auto sounds = rec.named({"func_800864BC"});
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sound_id(sounds[0]), 21u);
    EXPECT_EQ(sounds[0].a[3], fbits(15.0f));
    EXPECT_EQ(sounds[0].words[0], read_u32(D::single_sound));
}

}  // namespace
