// The kind-55 object's hits, notices and landings, sent to its handler: the
// sections damaged by the hit part's name (only "f_" names with a digit 1..4),
// the deflection while the intake lives, the states that block, a destroyed
// section's marker, falling piece, section task, mask and count; the notices
// of the intake, the fittings, the markers and the script; the landing's
// burst and the reports of unknown pieces that change nothing.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "assets/assets.h"
#include "effect_tasks/effect_tasks.h"
#include "kind55/tests/kind55_fitting_fixture.h"
#include "level_objects/level_objects.h"
#include "records/effect_tasks.h"
#include "records/level.h"
#include "records/spinner.h"
#include "records/terrain.h"
#include "tasks/tasks.h"

namespace {

using namespace kind55_test;
using P = LevelObjectRecord;
using V = Kind55Notice;
using DD = Kind55DamageData;
using R = FallingSectionReport;
using S = DetachedPartArgs;

class Kind55Damage : public Kind55ChildTest {
protected:
    static constexpr std::uint32_t report = 0x80612200u, motion = 0x80612300u, names = 0x80612400u;
    static constexpr std::uint32_t notice = 0x80612500u, placement = 0x80612600u, positions = 0x80612800u;
    static constexpr std::uint32_t landing = 0x80612900u, scratch = 0x80612A00u, child_args = 0x80612C00u;
    static constexpr const char* section_name[4] = {"f_x1", "f_x2", "f_x3", "f_x4"};

    void SetUp() override {
        Kind55ChildTest::SetUp();
        stand_ins.bind();
        make_scene();
        FittingWorld::plant(rdram);
        place_far_viewer();
        // The object's model: the type-1 fitting's, its three parts renamed
        // as the first three sections.
        for (std::uint32_t p = 1; p < FittingValues::parts; ++p) {
            write_cstring(FittingWorld::model(1) + FittingWorld::names_at + PartNameEntry::size * (p - 1), section_name[p - 1]);
        }
        write_cstring(names, FittingWorld::model_name(1));
        instance = call_v0(func_8004E714, {names});
        ASSERT_NE(instance, 0u);
        self = create(40, 4);
        write_u32(record_of(self) + GameTaskRecord::data, D);
        write_u32(record_of(self) + GameTaskRecord::object, D);
        write_u32(record_of(self) + GameTaskRecord::instance, instance);
        write_u32(D + B::instance, instance);
        write_u32(D + B::placement, placement);
        for (std::uint32_t a = 0; a < P::kind55_record_size; a += 4) write_u32(placement + a, 0);
        for (std::uint32_t w = 0; w < 6; ++w) write_u32(placement + P::kind55_notice_effects + 4 * w, 0x100 + w);
        for (std::uint32_t j = 0; j < 4; ++j) {
            write_u32(D + B::hit_points + 4 * j, 10);
            markers[j] = create(10);
            covers[j] = create(10);
            sections[j] = create(10);
            write_u32(record_of(sections[j]) + GameTaskRecord::object, positions + 16 * j);
            put(positions + 16 * j, {1.0f + j, 2.0f, 3.0f});
            write_u16(D + B::markers + 2 * j, markers[j]);
            write_u16(D + B::fallen_markers + 2 * j, none);
            write_u16(D + B::covers + 2 * j, covers[j]);
            write_u16(D + B::section_tasks + 2 * j, sections[j]);
        }
        write_u16(D + B::intake, 77);
        write_u8(D + B::deflect, 0);
        write_u16(D + B::state, B::state_hover);
        write_u32(DD::glow_colour, 0x11223344u);
        translated::testing::plant(rdram, {float_datum(DD::piece_rise, -2.0f, "the piece first rises"),
                                           float_datum(DD::piece_gravity, 9.0f, "then falls"),
                                           float_datum(DD::piece_timer, 4.0f, "for four time units"),
                                           float_datum(DD::piece_spin, 0.75f, "turning slowly"),
                                           float_datum(DD::size_centre, 64.0f, "seven random bits centred"),
                                           float_datum(DD::rate_divisor, 8.0f, "up to eight more a time unit"),
                                           double_datum(DD::rate_base, 4.0, "at least four a time unit"),
                                           float_datum(DD::size_divisor, 128.0f, "up to half a unit more"),
                                           double_datum(DD::size_base, 0.5, "at least half a unit"),
                                           float_datum(DD::life_divisor, 32.0f, "up to two time units more"),
                                           double_datum(DD::life_base, 1.0, "at least a time unit"),
                                           float_datum(DD::burst_radius, 4.0f, "the burst's reach"),
                                           float_datum(DD::burst_spread, 0.5f, "half of it as speed")});
        on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t argument) {
            if (message == V::message) heard.push_back({read_u16(argument + V::sender), read_u16(argument + V::code), read_u8(argument + V::kind)});
            return 1u;
        };
    }

    // A shot's hit on the named part (name 0: none; no motion record: a blast).
    void hit(const char* name, std::uint32_t amount, std::uint32_t shot = TaskTest::none, bool with_motion = true) {
        write_u16(report + HitRecord::sender, shot);
        write_u16(report + HitRecord::owner, none);
        write_u16(report + HitRecord::kind, 1);
        write_u16(report + HitRecord::amount, amount);
        for (std::uint32_t a = 0; a < HitterMotion::size; a += 4) write_u32(motion + a, 0);
        put(motion + HitterMotion::position, {20, 30, 40});
        put(motion + HitterMotion::direction, {0, 0, 1});
        if (name != nullptr) {
            write_cstring(names + 0x40, name);
            write_u32(motion + HitterMotion::part_name, names + 0x40);
        }
        write_u32(report + HitRecord::motion, with_motion ? motion : 0);
        call_v0(func_80073A80, {record_of(self), task_msg_hit, report});
    }
    void tell(std::uint32_t kind, std::uint32_t code, std::uint32_t sender) {
        for (std::uint32_t a = 0; a < V::size; a += 4) write_u32(notice + a, 0);
        write_u16(notice + V::sender, sender);
        write_u16(notice + V::code, code);
        write_u8(notice + V::kind, kind);
        call_v0(func_80073A80, {record_of(self), V::message, notice});
    }
    std::int32_t hp(std::uint32_t j) const { return static_cast<std::int32_t>(read_u32(D + B::hit_points + 4 * j)); }
    // The object as the children's real host: its handler, the children's
    // lists, their models and constants.
    void host_real_children() {
        write_u32(record_of(self) + GameTaskRecord::handler, translated::level_objects::KindHandlers::large);
        write_u8(D + B::glow, B::no_glow);
        for (std::uint32_t l : {14u, 6u, 11u}) write_u16(ObjectListHeads::at(l), call_v0(func_800359C8, {0}));
        translated::testing::plant(rdram, {float_datum(IntakeData::unit, 1.0f, "unscaled host frames"),
                                           float_datum(SectionMarkerData::fade_rate, 4.0f, "shrinks by four a time unit"),
                                           float_datum(SectionMarkerData::base_offset, 50.0f, "hung well into the ground"),
                                           float_datum(SectionMarkerData::spin_wrap, 6.2831855f, "a whole turn")});
        write_cstring(IntakeData::model_name, FittingWorld::model_name(0));
        write_cstring(SectionMarkerData::model_name, FittingWorld::model_name(0));
    }
    std::uint32_t real_marker(std::uint32_t section) {
        using MA = SectionMarkerArgs;
        for (std::uint32_t a = 0; a < MA::size; a += 4) write_u32(child_args + a, 0);
        put(child_args + MA::sizes, {1, 1, 1});
        put(child_args + MA::forward, {0, 0, 1});
        put(child_args + MA::up, {0, -1, 0});
        write_u16(child_args + MA::owner, self);
        write_u16(child_args + MA::section, section);
        return call_v0(func_800373BC, {Kind55ChildData::marker_handler, child_args, 4, 50});
    }
    std::uint32_t real_intake() {
        using IA = IntakeArgs;
        for (std::uint32_t a = 0; a < IA::size + 2; a += 4) write_u32(child_args + a, 0);
        put(child_args + IA::frame + 0x0C, {0, 0, 1});
        put(child_args + IA::frame + 0x18, {0, 1, 0});
        write_float(child_args + IA::scale, 1.0f);
        write_u32(child_args + IA::settings, 3);
        write_u16(child_args + IA::owner, self);
        const std::uint32_t h = call_v0(func_800373BC, {Kind55ChildData::intake_handler, child_args, 2, 50});
        write_u16(D + B::intake, h);
        write_u8(D + B::deflect, 1);
        return h;
    }
    // The shot that takes the intake's last hit points.
    void shoot_intake(std::uint32_t h) {
        write_u16(report + HitRecord::sender, none);
        write_u16(report + HitRecord::kind, 1);
        write_u16(report + HitRecord::amount, 3);
        write_u32(report + HitRecord::motion, 0);
        send(h, task_msg_hit, report);
    }

    std::vector<std::uint32_t> snapshot(std::uint32_t a, std::uint32_t size) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t o = 0; o < size; o += 4) out.push_back(read_u32(a + o));
        return out;
    }

    struct Heard {
        std::uint32_t sender, code, kind;
    };
    translated::testing::StandIns stand_ins;
    std::uint32_t self = none, instance = 0;
    std::uint32_t markers[4] = {}, covers[4] = {}, sections[4] = {};
    std::vector<Heard> heard;
};

struct DamageCase {
    const char* label;
    const char* name;
    std::int32_t state;
    int section;  // the one damaged, -1 none
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.label; }

class Kind55DamageNames : public Kind55Damage, public ::testing::WithParamInterface<DamageCase> {};

// The section by the name's fourth character; any other name, and the
// states from settled on, damage nothing, and nothing past the four
// sections' hit points is written. The shot ends every time.
TEST_P(Kind55DamageNames, OnlyASectionsNameDamagesItsSection) {
    const DamageCase c = GetParam();
    write_u16(D + B::state, static_cast<std::uint32_t>(c.state));
    // What lies on both sides of the hit points: a mask and a count that
    // make the word after them positive, and the suction's strength before.
    write_u8(D + B::destroyed_mask, 0);
    write_u16(D + B::destroyed_count, 1);
    write_float(D + B::suction_strength, 2.5f);
    const auto around = std::pair{read_u32(D + B::deflect), read_u32(D + B::suction_strength)};
    const std::uint32_t shot = create(10);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    hit(c.name, 3, shot);
    calls.trace(false);
    for (std::uint32_t j = 0; j < 4; ++j) EXPECT_EQ(hp(j), static_cast<int>(j) == c.section ? 7 : 10) << j;
    EXPECT_EQ(read_u32(D + B::deflect), around.first) << "deflect flag, mask and count";
    EXPECT_EQ(read_u32(D + B::suction_strength), around.second);
    EXPECT_FALSE(live(shot));
    EXPECT_EQ(calls.named({"func_8006AD68"}).size(), 1u) << "the effect whatever the name";
    const auto sounds = calls.named({"func_800864BC"});
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].a[3], bits(24.0f));
}
INSTANTIATE_TEST_SUITE_P(
    Names, Kind55DamageNames,
    ::testing::Values(DamageCase{"first", "f_x1", 1, 0}, DamageCase{"fourth", "f_x4", 1, 3},
                      DamageCase{"any_third_character", "f_q2", 1, 1}, DamageCase{"longer_name", "f_x3_tail", 2, 2},
                      DamageCase{"not_f_underscore", "g_x1", 1, -1}, DamageCase{"too_short", "f_x", 1, -1},
                      DamageCase{"digit_five", "f_x5", 1, -1}, DamageCase{"digit_zero", "f_x0", 1, -1},
                      DamageCase{"empty", "", 1, -1}, DamageCase{"settled", "f_x1", 3, -1},
                      DamageCase{"burst", "f_x1", 4, -1}, DamageCase{"negative_state", "f_x1", -1, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// While the intake lives the hit is turned aside: a flash on the shot's
// line, the deflection's sound, and no damage whatever the name.
TEST_F(Kind55Damage, TheDeflectFlagBlocksEveryDamage) {
    write_u8(D + B::deflect, 1);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    for (const char* n : section_name) hit(n, 20);
    calls.trace(false);
    for (std::uint32_t j = 0; j < 4; ++j) EXPECT_EQ(hp(j), 10) << j;
    EXPECT_TRUE(calls.named({"func_8006AD68"}).empty());
    const auto line = calls.named({"func_8006C2B4"});
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(line[0].a[0], motion);
    EXPECT_EQ(calls.named({"func_80058C38"}).size(), 4u);
    const auto sounds = calls.named({"func_800864BC"});
    ASSERT_EQ(sounds.size(), 4u);
    EXPECT_EQ(read_u8(D + B::destroyed_mask), 0u);
}

// A section already at 0 keeps its hit points and nothing happens but the
// shot's end; a hit without a name sounds but damages nothing; a blast
// without a motion record neither sounds nor damages.
TEST_F(Kind55Damage, SpentSectionsNamelessHitsAndBlastsChangeNothing) {
    write_u32(D + B::hit_points, 0);
    const auto before = snapshot(D, B::size);
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        const std::uint32_t shot = create(10);
        translated::testing::CallRecorder calls(rdram, ctx);
        calls.trace(true);
        if (variant == 0) hit("f_x1", 5, shot);
        if (variant == 1) hit(nullptr, 5, shot);
        if (variant == 2) hit("f_x1", 5, shot, false);
        calls.trace(false);
        EXPECT_FALSE(live(shot));
        EXPECT_EQ(calls.named({"func_800864BC"}).size(), variant == 2 ? 0u : 1u);
        EXPECT_EQ(snapshot(D, B::size), before);
    }
}

// The last hit point of section 0: the marker told to fade and kept aside,
// a falling piece from the part's world matrix with the section task's
// place as its pivot, the section task ended, the bit and the count.
TEST_F(Kind55Damage, ADestroyedSectionDropsAPieceAndTellsItsMarker) {
    write_u32(D + B::hit_points, 2);
    // The part's world matrix before the piece takes it, as the piece's own
    // routine gives it; the part placed off the origin so that it shows.
    write_cstring(names + 0x40, "f_x1");
    const std::uint32_t part = call_v0(func_80050C98, {instance, names + 0x40, 0});
    ASSERT_NE(part, 0u);
    write_float(part + ModelNode::matrix + mtx43::translation(0), 0.5f);
    write_float(part + ModelNode::matrix + mtx43::translation(1), -0.25f);
    call_v0(func_8006E510, {part, scratch});
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    hit("f_x1", 2);
    calls.trace(false);
    EXPECT_EQ(hp(0), 0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].sender, self);
    EXPECT_EQ(heard[0].code, 0u);
    EXPECT_EQ(heard[0].kind, V::marker_fade);
    EXPECT_TRUE(std::any_of(deliveries.begin(), deliveries.end(),
                            [&](const Delivery& d) { return d.task == markers[0] && d.message == V::message; }));
    EXPECT_EQ(read_u16(D + B::markers), none);
    EXPECT_EQ(read_u16(D + B::fallen_markers), markers[0]);
    EXPECT_TRUE(live(markers[0])) << "the marker fades by itself";
    EXPECT_FALSE(live(sections[0]));
    EXPECT_EQ(read_u16(D + B::section_tasks), none);
    EXPECT_EQ(read_u8(D + B::destroyed_mask), 1u);
    EXPECT_EQ(read_u16(D + B::destroyed_count), 1u);
    const std::uint32_t piece = read_u16(D + B::falling_sections);
    ASSERT_NE(piece, none);
    EXPECT_TRUE(live(piece));
    const auto spawned = calls.named({"func_8006E718"});
    ASSERT_EQ(spawned.size(), 1u);
    const std::uint32_t spawn = spawned[0].a[0];
    EXPECT_EQ(spawned[0].a[1], record_of(self));
    EXPECT_EQ(read_cstring(spawned[0].a[2]), "f_x1");
    for (std::uint32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(read_float(spawn + S::pivot + 4 * c), read_float(positions + 4 * c) - read_float(scratch + mtx43::translation(c))) << c;
    }
    EXPECT_EQ(get(spawn + S::velocity), Vector3f(0, -2.0f, 0));
    EXPECT_EQ(read_float(spawn + S::acceleration), 9.0f);
    EXPECT_EQ(read_float(spawn + S::timer), 4.0f);
    EXPECT_EQ(read_float(spawn + S::spin_speed), 0.75f);
    // Section 1 next: a second bit and count.
    write_u32(D + B::hit_points + 4, 1);
    hit("f_x2", 1);
    EXPECT_EQ(read_u8(D + B::destroyed_mask), 3u);
    EXPECT_EQ(read_u16(D + B::destroyed_count), 2u);
}

// The intake lost: its handle and the deflection cleared, the covers ended,
// the placement's score words handed on; later hits damage.
TEST_F(Kind55Damage, TheIntakesNoticeDropsTheProtection) {
    write_u8(D + B::deflect, 1);
    hit("f_x1", 4);
    EXPECT_EQ(hp(0), 10);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    tell(V::fitting_destroyed, V::from_intake, 77);
    calls.trace(false);
    EXPECT_EQ(read_u16(D + B::intake), none);
    EXPECT_EQ(read_u8(D + B::deflect), 0u);
    for (std::uint32_t j = 0; j < 4; ++j) {
        EXPECT_FALSE(live(covers[j])) << j;
        EXPECT_EQ(read_u16(D + B::covers + 2 * j), none) << j;
    }
    const auto score = calls.named({"func_8005A334"});
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(score[0].a[0], 0x102u);
    EXPECT_EQ(score[0].a[1], 0x103u);
    EXPECT_EQ(score[0].a[2], 0x100u);
    EXPECT_EQ(score[0].a[3], 0x101u);
    EXPECT_EQ(score[0].stack[0], 0x104u);
    EXPECT_EQ(score[0].stack[1], 0x105u);
    hit("f_x1", 4);
    EXPECT_EQ(hp(0), 6);
}

// A fitting's notice forgets it among the counted fittings only; a
// marker's forgets it among those kept aside; other kinds and codes change
// nothing.
TEST_F(Kind55Damage, TheChildrensNoticesForgetOnlyTheirSender) {
    write_u16(D + B::fitting_count, 3);
    const std::uint32_t fits[5] = {40, 41, 40, 42, 40};
    for (std::uint32_t i = 0; i < 5; ++i) write_u16(D + B::fittings + 2 * i, fits[i]);
    tell(V::fitting_destroyed, V::from_fitting, 40);
    const std::uint32_t expect[5] = {none, 41, none, 42, 40};
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(read_u16(D + B::fittings + 2 * i), expect[i]) << i;

    write_u16(D + B::fallen_markers + 2, 55);
    write_u16(D + B::markers + 4, 55);
    tell(V::fitting_destroyed, V::from_marker, 55);
    EXPECT_EQ(read_u16(D + B::fallen_markers + 2), none);
    EXPECT_EQ(read_u16(D + B::markers + 4), 55u) << "a marker still at its section stays";

    const auto before = snapshot(D, B::size);
    for (const auto& [kind, code] : {std::pair{15u, 3u}, std::pair{15u, 0xFFFFu}, std::pair{16u, 1u}, std::pair{0u, 1u},
                                     std::pair{2u, 0u}, std::pair{255u, 2u}}) {
        tell(kind, code, 41);
        EXPECT_EQ(snapshot(D, B::size), before) << kind << "/" << code;
    }
    for (std::uint32_t j = 0; j < 4; ++j) EXPECT_TRUE(live(covers[j]));
}

// The script's notice holds the body's path: the hold and the two waits
// handed on as they are.
TEST_F(Kind55Damage, TheScriptsNoticeHoldsThePath) {
    for (std::uint32_t a = 0; a < V::size; a += 4) write_u32(notice + a, 0);
    write_u32(notice + V::hold_time, 0x41200000u);
    write_u32(notice + V::word_value, 0x12345u);
    write_u8(notice + V::word_variable, 7);
    write_u8(notice + V::byte_variable, 9);
    write_u8(notice + V::byte_value, 11);
    write_u8(notice + V::kind, DD::script_notice);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    call_v0(func_80073A80, {record_of(self), V::message, notice});
    calls.trace(false);
    const auto held = calls.named({"ovl0_func_800EB640"});
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].a[0], body);
    EXPECT_EQ(held[0].a[1], 0x41200000u);
    EXPECT_EQ(held[0].a[2], 9u);
    EXPECT_EQ(held[0].a[3], 11u);
    EXPECT_EQ(held[0].stack[0], 7u);
    EXPECT_EQ(held[0].stack[1], 0x12345u);
}

// A report of a piece the object does not know changes nothing at all: no
// sound, no burst, the record and the block as they were.
TEST_F(Kind55Damage, ALandingOfAnUnknownPieceDoesNothing) {
    write_u16(D + B::falling_sections + 4, 90);
    write_u16(landing + R::piece, 91);
    put(landing + R::impact, {1, 2, 3});
    const auto block = snapshot(D, B::size), record = snapshot(landing, R::size);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    call_v0(func_80073A80, {record_of(self), R::message, landing});
    calls.trace(false);
    EXPECT_TRUE(calls.named({"func_800864BC", "func_80066E84", "func_80058BA0", "func_80067184", "func_80036144"}).empty());
    EXPECT_EQ(snapshot(D, B::size), block);
    EXPECT_EQ(snapshot(landing, R::size), record);
}

// A known piece's landing: its marker kept aside ended, and the burst at
// the impact: flash, ground mark, sound, two model effects (the second in
// the glow colour) and forty debris pieces with their sizes from the draws.
TEST_F(Kind55Damage, ALandingEndsTheMarkerAndBursts) {
    write_u16(D + B::falling_sections + 4, 90);
    write_u16(D + B::fallen_markers + 4, markers[2]);
    write_u16(landing + R::piece, 90);
    put(landing + R::impact, {5, 6, 7});
    const auto record = snapshot(landing, R::size);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    call_v0(func_80073A80, {record_of(self), R::message, landing});
    calls.trace(false);
    EXPECT_EQ(snapshot(landing, R::size), record) << "the report is never written";
    EXPECT_EQ(read_u16(D + B::falling_sections + 4), none);
    EXPECT_EQ(read_u16(D + B::fallen_markers + 4), none);
    // Its slot goes to the burst's first task at once: the end is what shows.
    EXPECT_TRUE(ended(markers[2]));
    const auto flash = calls.named({"func_80058BA0"});
    ASSERT_FALSE(flash.empty());
    EXPECT_EQ(get(flash[0].a[0]), Vector3f(5, 6, 7));
    EXPECT_EQ(flash[0].a[1], bits(15.0f));
    EXPECT_EQ(calls.named({"func_80056438"}).size(), 1u);
    // The mark's light glows from the head of the scene's colour table.
    const auto glows = tasks_in(LightTaskData::list_index);
    ASSERT_EQ(glows.size(), 1u);
    const std::uint32_t L = read_u32(record_of(glows[0]) + GameTaskRecord::data);
    EXPECT_EQ(read_u8(L + LightTaskData::first), 0u);
    EXPECT_EQ(read_u32(L + LightTaskData::table), FittingWorld::light_colours);
    const std::uint32_t c = FittingWorld::light_colour(0);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read_float(L + LightTaskData::colour + 4 * i), static_cast<float>((c >> (24 - 8 * i)) & 0xFF)) << i;
    }
    const auto effects = calls.named({"func_80067184"});
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].a[0], 2u);
    EXPECT_EQ(effects[0].a[3], 0u);
    EXPECT_EQ(effects[1].a[0], 1u);
    ASSERT_NE(effects[1].a[3], 0u);
    EXPECT_EQ(read_u32(effects[1].a[3]), 0x11223344u);
    const auto pieces = calls.named({"func_80066E84"});
    ASSERT_EQ(pieces.size(), DD::landing_pieces);
    std::set<std::uint32_t> rates;
    for (const auto& p : pieces) {
        const float s1 = std::bit_cast<float>(p.a[2]), s2 = std::bit_cast<float>(p.a[3]), s3 = std::bit_cast<float>(p.stack[0]);
        for (const auto& [s, base, divisor] : {std::tuple{s1, 4.0f, 8.0f}, std::tuple{s2, 0.5f, 128.0f}, std::tuple{s3, 1.0f, 32.0f}}) {
            const float n = (s - base) * divisor;
            EXPECT_EQ(n, std::round(n)) << s;
            EXPECT_TRUE(n >= 0.0f && n <= 64.0f) << s;
        }
        rates.insert(p.a[2]);
    }
    EXPECT_GT(rates.size(), 5u) << "fresh draws for every piece";
    const auto b2c = calls.named({"func_80066B2C"});
    ASSERT_EQ(b2c.size(), DD::landing_pieces);
    EXPECT_EQ(b2c[0].a[2], bits(4.0f * 0.5f));
    const auto sounds = calls.named({"func_800864BC"});
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].a[3], bits(25.0f));
}

// The damage's life on the real intake and markers: hits turned aside while
// the intake lives, the intake shot down and heard, then the sections
// destroyed one by one, each marker fading and reporting, each falling
// piece stepped until it reports where it lies and the object bursts there,
// until all four are gone.
TEST_F(Kind55Damage, SectionsFallOneByOneOnceTheIntakeIsGone) {
    host_real_children();
    // What the launch gives a piece that the object then leaves as it is.
    using SP = SpinnerPieceData;
    translated::testing::plant(rdram, {float_datum(SP::spin_speed, 1.0f, "a slow tumble"),
                                       float_datum(SP::bounce_ratio, 0.5f, "half the speed kept in a bounce")});
    const std::uint32_t dt = scratch + 0x80;
    write_float(dt, 0.25f);
    std::uint32_t marker[4];
    for (std::uint32_t j = 0; j < 4; ++j) {
        marker[j] = real_marker(j);
        write_u16(D + B::markers + 2 * j, marker[j]);
        send(marker[j], task_msg_step, dt);
    }
    const std::uint32_t intake = real_intake();

    for (const char* n : section_name) hit(n, 20);
    for (std::uint32_t j = 0; j < 4; ++j) EXPECT_EQ(hp(j), 10) << "turned aside while the intake lives";
    shoot_intake(intake);
    EXPECT_EQ(read_u16(D + B::intake), none);
    EXPECT_EQ(read_u8(D + B::deflect), 0u);
    for (std::uint32_t j = 0; j < 4; ++j) EXPECT_TRUE(ended(covers[j])) << j;
    // A real child is gone once its slot no longer runs its handler.
    const auto gone = [&](std::uint32_t h, std::uint32_t handler) {
        return !live(h) || read_u32(record_of(h) + GameTaskRecord::handler) != handler;
    };
    send(intake, task_msg_step, dt);
    EXPECT_TRUE(gone(intake, Kind55ChildData::intake_handler)) << "the burst ends it";

    std::uint32_t pieces[4];
    for (std::uint32_t j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        hit(section_name[j], 4);
        EXPECT_EQ(hp(j), 6);
        hit(section_name[j], 6);
        EXPECT_EQ(read_u8(D + B::destroyed_mask), (2u << j) - 1);
        EXPECT_EQ(read_u16(D + B::destroyed_count), j + 1);
        EXPECT_EQ(read_u16(D + B::fallen_markers + 2 * j), marker[j]);
        pieces[j] = read_u16(D + B::falling_sections + 2 * j);
        // The model has no fourth section's part: no piece to drop for it.
        EXPECT_EQ(pieces[j] != none, j < 3);
        for (int f = 0; f < 100 && !gone(marker[j], Kind55ChildData::marker_handler); ++f) send(marker[j], task_msg_step, dt);
        EXPECT_TRUE(gone(marker[j], Kind55ChildData::marker_handler));
        EXPECT_EQ(read_u16(D + B::fallen_markers + 2 * j), none) << "the marker's report heard";
    }
    // The pieces fall until their timers run out; each then reports where it
    // lies, and the object bursts there.
    for (std::uint32_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        using PB = DetachedPartBlock;
        const std::uint32_t P = read_u32(record_of(pieces[j]) + GameTaskRecord::data);
        const Vector3f start = get(P + PB::pivot) + get(P + PB::position);
        Vector3f lies{};
        translated::testing::CallRecorder calls(rdram, ctx);
        calls.trace(true);
        int steps = 0;
        for (; steps < 40 && read_u16(D + B::falling_sections + 2 * j) == pieces[j]; ++steps) {
            lies = get(P + PB::pivot) + get(P + PB::position);
            send(pieces[j], task_msg_step, dt);
        }
        calls.trace(false);
        EXPECT_EQ(read_u16(D + B::falling_sections + 2 * j), none);
        EXPECT_EQ(steps, 17) << "the object's four time units in quarter steps, then the report";
        EXPECT_NE(lies, start) << "it fell";
        const auto flash = calls.named({"func_80058BA0"});
        ASSERT_EQ(flash.size(), 1u);
        EXPECT_EQ(get(flash[0].a[0]), lies);
        EXPECT_TRUE(gone(pieces[j], DetachedPartData::handler)) << "an unkept piece ends after its report";
    }
    EXPECT_EQ(read_u8(D + B::destroyed_mask), 0xFu);
}

// The host ends while a marker it dropped fades, a fitting it forgot still
// runs and its intake lies destroyed; a new task takes the host's slot.
// Ten frames on, every child has ended itself, none read through address 0
// and none sent the new task anything.
TEST_F(Kind55Damage, NoChildOutlivesItsHost) {
    host_real_children();
    write_u32(D + B::body, 0);
    for (std::uint32_t j = 0; j < 4; ++j) {
        for (std::uint32_t o : {B::markers, B::fallen_markers, B::covers, B::section_tasks, B::falling_sections}) write_u16(D + o + 2 * j, none);
    }
    write_u16(D + B::fitting_count, 0);
    // The marker dropped at the collapse: told to fade, no longer listed.
    const std::uint32_t marker = real_marker(0);
    // The fitting the host forgot.
    const std::uint32_t args = child_args;
    for (std::uint32_t a = 0; a < FittingArgs::size; a += 4) write_u32(args + a, 0);
    put(args + FittingArgs::frame + 0x0C, {0, 0, 1});
    put(args + FittingArgs::frame + 0x18, {0, 1, 0});
    write_u32(args + FittingArgs::entry, FittingWorld::entry);
    write_float(args + FittingArgs::scale, 1.0f);
    write_u16(args + FittingArgs::owner, self);
    write_u16(args + FittingArgs::type, 1);
    const std::uint32_t fitting = call_v0(func_800373BC, {Kind55ChildData::fitting_handler, args, 2, 50});
    // The intake, shot down: the host hears it and forgets it.
    const std::uint32_t intake = real_intake();
    const std::uint32_t children[3] = {marker, fitting, intake};
    const std::uint32_t handlers[3] = {Kind55ChildData::marker_handler, Kind55ChildData::fitting_handler,
                                       Kind55ChildData::intake_handler};
    for (std::uint32_t c : children) ASSERT_TRUE(live(c));
    shoot_intake(intake);
    EXPECT_EQ(read_u16(D + B::intake), none) << "the host heard the intake's notice";
    EXPECT_EQ(read_u8(D + B::deflect), 0u);
    tell(V::marker_fade, 0, self);
    send(marker, V::message, notice);

    const std::uint32_t kept = self;
    end(self);
    for (std::uint32_t c : children) ASSERT_TRUE(live(c)) << "the host knew none of them any more";
    const std::uint32_t reused = create(40, 4);
    ASSERT_EQ(reused, kept) << "freed slots are handed out again newest first";
    // The new task publishes a frame of its own, as a moving object would.
    write_u32(record_of(reused) + GameTaskRecord::object, positions);
    write_u32(record_of(reused) + GameTaskRecord::instance, instance);
    deliveries.clear();
    heard.clear();
    write_float(scratch, 0.1f);
    for (int frame = 0; frame < 10; ++frame) {
        for (std::uint32_t i = 0; i < 3; ++i) {
            // Only to the child itself, not to a task that took its slot.
            if (live(children[i]) && read_u32(record_of(children[i]) + GameTaskRecord::handler) == handlers[i]) {
                send(children[i], task_msg_step, scratch);
            }
        }
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(live(children[i]) && read_u32(record_of(children[i]) + GameTaskRecord::handler) == handlers[i]) << i;
    }
    for (const auto& d : deliveries) EXPECT_NE(d.task, reused) << "message " << d.message;
    EXPECT_TRUE(heard.empty());
}

TEST_F(Kind55Damage, BadRecordsStopNamingTheHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    write_u32(motion + HitterMotion::part_name, 0x9F000000u);
    write_u32(report + HitRecord::motion, motion);
    write_u16(report + HitRecord::sender, none);
    for (const auto& [message, argument] : {std::pair{task_msg_hit, 0x00000010u}, std::pair{task_msg_hit, report},
                                            std::pair{V::message, 0x9F000000u}, std::pair{R::message, 0x9F000000u}}) {
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                call_v0(func_80073A80, {record_of(self), message, argument});
            },
            ::testing::ExitedWithCode(1), "\\[aesk\\] func_80073A80: record outside RDRAM")
            << message;
    }
}

}  // namespace
