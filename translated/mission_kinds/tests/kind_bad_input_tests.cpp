// The class-3 and class-5 kinds on bad input, one table: models without
// their parts and NaN angles, goals, timers and targets run their frames to
// the end (what the comparisons give, never a host fault); records outside
// RDRAM and a part-name entry that is no address stop with one line naming
// the routine. The table is the one the sanitizer build runs.
#include "mission_kinds/tests/aimed_kinds_fixture.h"
#include "mission_kinds/tests/kinds_fixture.h"

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_kinds/mission_kinds.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/model_mesh.h"

namespace {

using namespace kinds_testing;
using K3 = Kind3Constants;
using B3 = Kind3Block;
using K5 = Kind5Constants;
using B5 = Kind5Block;
using G = CameraGlobals;
using R = ObjectStateRecord;

constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
// The address still lies inside 8 MB of RDRAM, 16 bytes short of 0x80800000. A record longer than
// 16 bytes crosses the end, and that is what the stopping cases count on; adding 12, as the camera
// case does, leaves 4 bytes.
constexpr std::uint32_t past_rdram_end = 0x807FFFF0u;

// Declared ahead because the two types need each other: a case holds functions taking the fixture,
// and the fixture takes the case as its parameter type.
class Kinds35BadInput;

// A case: what it changes after the set-up (before it, for the model), and
// the message it stops with, or none when the frame runs to its end.
struct BadKind35 {
    const char* name;
    std::uint32_t kind;  // 3 or 5
    // Either may be empty, so both are tested before the call. The first runs before plant(),
    // which reads the part names, the muzzles and a1_parent; the second runs after the kind's
    // set-up, so what it writes is not overwritten by it.
    std::function<void(Kinds35BadInput&)> model, after;
    // A regular expression, hence the escaped brackets. Null selects the branch that runs the
    // frames in this process.
    const char* message;
};
// Found by GoogleTest through the argument's type, so a failure prints the case's name instead of
// the struct's bytes.
void PrintTo(const BadKind35& c, std::ostream* os) { *os << c.name; }

class Kinds35BadInput : public AimedShotKindTest, public ::testing::WithParamInterface<BadKind35> {
public:
    // The same bit goes into the fire binding and the player's buttons, so fire reads as held
    // unless a case changes the binding.
    static constexpr std::uint32_t fire = 0x8000, side_names_text = scratch_start + 0x5800;
    static constexpr std::uint32_t target_block = scratch_start + 0x5000, out = scratch_start + 0x6000;
    // The order matters: plant() links nodes by index, with a1 at 2, vyaw at 3 and dyaw at 5.
    std::vector<const char*> parts{"flap_l", "flap_r", "a1", "vyaw", "vpitch", "dyaw", "dpitch"};
    // "mz" is the muzzle name given to class 3; "ma" and "mb" are the names of class 5's two
    // sides.
    std::vector<Muzzle> muzzles{{"mz", {-1.0f, 1.0f}}, {"ma", {-1.0f, -2.0f}}, {"mb", {1.0f, 2.0f}}};
    static constexpr std::uint32_t kind_block = block;
    void set_word(std::uint32_t at, std::uint32_t v) { write_u32(at, v); }
    void set_real(std::uint32_t at, float v) { write_float(at, v); }
    void set_half(std::uint32_t at, std::uint16_t v) { write_u16(at, v); }

    void SetUp() override {
        AimedShotKindTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked here before anything more is written.
        if (HasFatalFailure()) return;
        write_cstring(K3::flap_names[0], "flap_l");
        write_cstring(K3::flap_names[1], "flap_r");
        write_cstring(K3::muzzle_name, "mz");
        const char* names[B5::node_count] = {"vyaw", "vpitch", "dyaw", "dpitch"};
        for (std::uint32_t j = 0; j < B5::node_count; ++j) write_cstring(K5::node_names[j], names[j]);
        // Each side gets a text slot of 8 bytes and a table word pointing at it: side 1's name is
        // at side_names_text + 8 and its pointer at side_names + 4. The case with a name that is
        // no address replaces side 0's pointer.
        for (std::uint32_t s = 0; s < K5::side_count; ++s) {
            write_cstring(side_names_text + 8 * s, s == 0 ? "ma" : "mb");
            write_u32(K5::side_names + 4 * s, side_names_text + 8 * s);
        }
        write_u32(CameraGlobals::mission_end_code, mission_end_frozen);
        write_u8(G::camera_hold_flag, 1);
        write_u16(G::camera_button_bindings + G::fire_mask, fire);
        write_float(AimTargetGroups::near_scale, 0.5f);
        write_float(AimTargetGroups::far_scale, 4.0f);
        // Below -1, the least a cosine can be, so no real direction falls under this limit or the
        // turret's.
        write_float(K3::aim_cosine, -1.5f);
        write_float(K5::turret_cosine, -1.5f);
        write_float(K5::wrap, 360.0f);
        // 180 / pi, degrees for one radian, in keeping with the wrap at 360.
        write_float(K5::yaw_scale, 57.29578f);
        write_float(K5::pitch_scale, 57.29578f);
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), none);
        candidate_blocks = target_block;
        groups({3});
        // The object sits at the origin looking along +z with +y up, so a target at {0, -5, 20} is
        // 20 ahead and 5 below.
        put(record + R::position, {0, 0, 0});
        put(record + R::forward, {0, 0, 1});
        put(record + R::up, {0, 1, 0});
    }
    void plant() {
        plant_model(parts, parts.size(), muzzles);
        // The turrets' yaw nodes under a1, under the hull.
        for (std::uint32_t y : {4u, 6u}) write_u32(node(y - 1) + ModelNode::parent, node(2));
        // Written after plant_model has made the nodes, so that a case's bad parent address
        // replaces the link.
        write_u32(node(2) + ModelNode::parent, a1_parent != 0 ? a1_parent : instance + ModelInstance::part(0));
    }
    std::uint32_t a1_parent = 0;  // 0: the root entry
    // Renames the part instead of removing it, so the later parts keep the indexes plant() uses.
    // The text is compared, since equal names may have different pointers.
    void without(const char* part) {
        for (const char*& p : parts)
            if (std::string(p) == part) p = "gone";
    }
    void target_at(V p) { candidate(3, p); }
    void run(GeneratedFunction* f, std::initializer_list<std::uint32_t> args) {
        keep_heap_use();
        set_args(args);
        call_game(f);
    }
    // The kind's set-up, then its frame with fire held and the refire due,
    // twice (the second with the first's lock), and class 3's shot.
    void frames(std::uint32_t kind) {
        GeneratedFunction* set_up = kind == 3 ? ovl0_func_800AA080 : ovl0_func_800ABA80;
        GeneratedFunction* update = kind == 3 ? ovl0_func_800AA2B0 : ovl0_func_800ABCB0;
        GeneratedFunction* step = kind == 3 ? ovl0_func_800AAFD0 : ovl0_func_800ACCA0;
        run(set_up, {block, 0, 1});
        // The flags and the fire mode are set before the case's change, which therefore has the
        // last word on them.
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
        if (kind == 3) write_u32(record + R::fire_mode, K3::twin_mode);
        if (GetParam().after) GetParam().after(*this);
        for (int f = 0; f < 2; ++f) {
            write_u16(G::player_buttons_table, fire);
            // A NaN timer is left alone, or the zero would wipe out the very input a case planted.
            if (!std::isnan(read_float(record + R::refire_timer))) write_float(record + R::refire_timer, 0.0f);
            run(update, {block, dt_bits});
            run(step, {block, dt_bits});
        }
        // Reached only when both frames have run through; the case with the camera outside RDRAM
        // expects its stop here. The float goes as its bit pattern because arguments are passed as
        // 32-bit words.
        if (kind == 3) run(ovl0_func_800AAC60, {block, 1, bits(0.5f), 1, out});
    }
};

TEST_P(Kinds35BadInput, RunsToTheEndOrStopsWithOneLineNamingTheRoutine) {
    // In this style the child process starts the test program again and repeats the set-up and
    // plant() before the guarded statement, instead of forking in the middle of the test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadKind35& c = GetParam();
    if (c.model) c.model(*this);
    plant();
    if (c.message == nullptr) {
        testing::internal::CaptureStdout();
        frames(c.kind);
        const std::string said = testing::internal::GetCapturedStdout();
        // Other "[aesk]" output is allowed; only "record outside" following such a tag fails the
        // case.
        for (std::size_t at = said.find("[aesk]"); at != std::string::npos; at = said.find("[aesk]", at + 1))
            EXPECT_EQ(said.find("record outside", at), std::string::npos) << said;
        return;
    }
    // The exit check matches only stderr, so the child's stdout is sent there first. The frames
    // must end with exit code 1 as well as print the message.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            frames(c.kind);
        },
        ::testing::ExitedWithCode(1), c.message);
}

// The underscore keeps it apart from none, the value the fixture writes into empty list heads.
const auto none_ = std::function<void(Kinds35BadInput&)>{};

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Kinds35BadInput,
    ::testing::Values(
        // Running to the end.
        BadKind35{"class5_without_its_turret_nodes", 5,
                [](Kinds35BadInput& t) {
                    for (const char* p : {"vyaw", "vpitch", "dyaw", "dpitch"}) t.without(p);
                },
                [](Kinds35BadInput& t) { t.target_at({0, -5, 20}); }, nullptr},
        BadKind35{"class5_without_its_muzzles", 5, [](Kinds35BadInput& t) { t.muzzles = {{"mz", {0.0f}}}; }, [](Kinds35BadInput&) {}, nullptr},
        BadKind35{"class5_nan_angles_goals_and_timer", 5, none_,
                [](Kinds35BadInput& t) {
                    // Every word from yaw_goal to the end of the block becomes NaN; the fields
                    // before it, the object index among them, keep what the set-up gave.
                    for (std::uint32_t a = B5::yaw_goal; a < B5::size; a += 4) t.set_real(t.kind_block + a, nan);
                    t.set_real(t.record + R::refire_timer, nan);
                },
                nullptr},
        BadKind35{"class5_nan_pivot_with_a_target", 5, none_,
                [](Kinds35BadInput& t) {
                    // Only the first word of the pivot is NaN, so real and NaN components meet in
                    // the same sums.
                    t.set_real(t.kind_block + B5::pivot, nan);
                    t.target_at({0, -5, 20});
                },
                nullptr},
        BadKind35{"class5_nan_target", 5, none_, [](Kinds35BadInput& t) { t.target_at({nan, nan, nan}); }, nullptr},
        BadKind35{"class5_nan_ancestor_product", 5, none_,
                [](Kinds35BadInput& t) {
                    t.set_real(t.kind_block + B5::ancestors, nan);
                    t.target_at({0, 5, 20});
                },
                nullptr},
        BadKind35{"class3_without_flaps_or_muzzle", 3,
                [](Kinds35BadInput& t) {
                    t.without("flap_l");
                    t.without("flap_r");
                    // Leaves no muzzle called "mz", the name class 3 is given.
                    t.muzzles = {{"ma", {0.0f}}};
                },
                [](Kinds35BadInput& t) { t.target_at({0, 0, 20}); }, nullptr},
        BadKind35{"class3_nan_heat_spin_and_boost", 3, none_,
                [](Kinds35BadInput& t) {
                    t.set_real(t.kind_block + B3::heat, nan);
                    t.set_real(t.kind_block + B3::spin, nan);
                    t.set_real(t.record + R::boost_timer, nan);
                },
                nullptr},
        BadKind35{"class3_nan_target", 3, none_, [](Kinds35BadInput& t) { t.target_at({nan, 0, 20}); }, nullptr},
        // Stopping.
        BadKind35{"class5_side_name_no_address", 5, none_, [](Kinds35BadInput& t) { t.set_word(K5::side_names, 0x00001234u); },
                "\\[aesk\\] ovl0_func_800AC090: record outside RDRAM at 0x00001234"},
        BadKind35{"class5_parent_link_outside_rdram", 5,
                [](Kinds35BadInput& t) { t.a1_parent = past_rdram_end; }, none_,
                "\\[aesk\\] ovl0_func_800AC200: record outside RDRAM at 0x807FFFF0"},
        BadKind35{"class5_instance_outside_rdram_at_the_aim", 5, none_,
                [](Kinds35BadInput& t) {
                    t.target_at({0, -5, 20});
                    // With an empty mask the held button, 0x8000 & 0, no longer counts as fire,
                    // and the expected message names the aiming routine.
                    t.set_half(G::camera_button_bindings + G::fire_mask, 0);
                    // Changed only after the set-up, which still had the planted instance to work
                    // on.
                    t.set_word(t.record + R::model_instance, past_rdram_end);
                },
                "\\[aesk\\] ovl0_func_800AC45C: record outside RDRAM"},
        BadKind35{"class5_object_index_outside_the_table", 5, none_, [](Kinds35BadInput& t) { t.set_word(t.kind_block, 7); },
                "\\[aesk\\] ovl0_func_800ABCB0: object index outside the object state table"},
        BadKind35{"class3_object_index_outside_the_table", 3, none_, [](Kinds35BadInput& t) { t.set_word(t.kind_block, 7); },
                "\\[aesk\\] ovl0_func_800AA2B0: object index outside the object state table"},
        BadKind35{"class3_camera_outside_rdram", 3, none_,
                [](Kinds35BadInput& t) { t.set_word(CameraViewRecord::at(0) + CameraViewRecord::current_camera, past_rdram_end + 12); },
                "\\[aesk\\] ovl0_func_800AAC60: record outside RDRAM at 0x807FFFFC"}),
    [](const ::testing::TestParamInfo<BadKind35>& i) { return std::string(i.param.name); });

}  // namespace
