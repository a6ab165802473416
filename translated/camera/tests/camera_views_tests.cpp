// The camera records of a view after a reset, the publication of the
// current camera and its view matrix, and the two clearing routines.
#include <gtest/gtest.h>

#include <algorithm>

#include "camera/tests/camera_fixture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

namespace {

using namespace camera_test;

using Views = CameraTest;

// What a reset leaves in a record that held `fill` in every byte.
std::vector<std::uint8_t> reset_image(std::uint8_t fill, std::uint32_t slot, const float (&set)[8], std::uint16_t flags) {
    // Starts from all zeros, so a byte not named below is expected to be cleared. The old fill may
    // survive only in the two gaps set explicitly.
    std::vector<std::uint8_t> r(CameraRecord::size, 0);
    const auto word = [&](std::uint32_t at, std::uint32_t v) {
        // Game memory is big-endian, so the top byte goes first: 0x80129028 is laid down as 80 12
        // 90 28.
        for (int i = 0; i < 4; ++i) r[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    r[0x00] = static_cast<std::uint8_t>(flags >> 8);
    r[0x01] = static_cast<std::uint8_t>(flags);
    r[0x06] = r[0x07] = fill;  // between the mode and the slot: no field
    word(CameraRecord::slot, slot);
    // Words 0, 4 and 8 are the diagonal of the 3x3 part. The other words stay zero, which gives an
    // identity rotation.
    for (int k : {0, 4, 8}) word(CameraRecord::matrix + 4 * k, bits(1.0f));
    word(CameraRecord::anchor, CameraGlobals::default_camera_target);
    word(CameraRecord::target, CameraGlobals::default_camera_target);
    word(CameraRecord::blend_source, PresetCameraBank::address);
    word(CameraRecord::blend_destination, PresetCameraBank::address);
    for (std::uint32_t i = 0; i < CameraConstantSet::count; ++i) word(CameraConstantSet::fields[i], bits(set[i]));
    // The watch list's first halfword is expected to be 0xFFFF, not the zero that the rest of the
    // image defaults to.
    r[CameraRecord::watch_list] = r[CameraRecord::watch_list + 1] = 0xFF;
    r[0xF6] = r[0xF7] = fill;  // the tail after the watch list
    return r;
}

TEST_F(Views, AResetLeavesEveryCameraOfTheViewAsTheGameStartsIt) {
    // The non-zero fill tells a byte the reset cleared from one it never touched. It must come
    // before the call and cover both banks of view 0.
    for (std::uint32_t a = PresetCameraBank::address; a < SpecialCameraBank::at(1, 0); ++a) write_u8(a, 0xA5);
    // These three start with values other than the ones checked at the end, so the checks fail if
    // the reset skips them.
    write_u8(CameraGlobals::camera_tracking_flag, 1);
    write_u16(CameraGlobals::camera_target_handle, 7);
    write_u32(CameraGlobals::shared_camera_matrix, 0x12345678u);
    set_args({0});
    call(func_80047F7C);
    EXPECT_EQ(current(), 0x80129028u) << "preset slot 2";
    for (std::uint32_t k = 0; k < PresetCameraBank::count; ++k) {
        auto expected = reset_image(0xA5, k, D::preset_set, 0);
        EXPECT_EQ(read_bytes(preset(k), CameraRecord::size), expected) << "preset " << k;
    }
    for (std::uint32_t k = 0; k < SpecialCameraBank::count; ++k) {
        // Slot numbers start again at 0 in this bank. Its records differ from the presets only in
        // the constant set and the special flag.
        auto expected = reset_image(0xA5, k, D::special_set, CameraRecord::flag_special);
        EXPECT_EQ(read_bytes(special(k), CameraRecord::size), expected) << "special " << k;
    }
    EXPECT_EQ(read_u8(PresetCameraBank::at(0, 5) + CameraRecord::size + 0), 0xA5u) << "nothing between the banks";
    EXPECT_EQ(read_u8(CameraGlobals::camera_tracking_flag), 0u);
    EXPECT_EQ(read_u16(CameraGlobals::camera_target_handle), 0xFFFFu);
    EXPECT_EQ(rotation(CameraGlobals::shared_camera_matrix), glm::dmat3(1.0));
    EXPECT_EQ(vec(CameraGlobals::shared_camera_matrix + 36), glm::dvec3(0));
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(published());
}

TEST_F(Views, TheViewMatrixIsTheInverseOfTheCurrentCamerasMatrix) {
    // Translation times rotation with no scale, and three unequal angles, so a transposed or
    // wrongly ordered result can't match by chance.
    const glm::dmat4 m = glm::translate(glm::dmat4(1), glm::dvec3(120.5, -40.25, 900)) * glm::eulerAngleYXZ(0.8, -0.35, 0.2);
    const std::uint32_t c = preset(3);
    set_matrix(c + CameraRecord::matrix, glm::dmat3(m), glm::dvec3(m[3]));
    make_current(c);
    // f12 carries the first float argument, here the time step in seconds.
    ctx.f[12].fl = 0.02f;
    call(func_8004ABF0);
    const glm::dmat4 inverse = glm::inverse(m);
    const glm::dmat3 r = rotation(view + CameraViewRecord::view_matrix);
    const glm::dvec3 t = vec(view + CameraViewRecord::view_matrix + 36);
    for (int i = 0; i < 3; ++i) {
        // glm indexes by column first, so r[j][i] is row i of column j on both sides of the
        // comparison.
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[j][i], inverse[j][i], 1e-5) << i << j;
        // Dividing by 1000 loosens the tolerance to 0.01 units. Near 900 neighbouring floats are
        // about 6e-5 apart, so the 1e-5 used for the rotation would be too tight here.
        EXPECT_NEAR(t[i] / 1000, inverse[3][i] / 1000, 1e-5) << i;
    }
    EXPECT_EQ(current(), c);
}

TEST_F(Views, AnInactiveViewKeepsItsCameraAndMatrixButTheDriverStillRuns) {
    write_u8(view + CameraViewRecord::active, 0);
    make_current(preset(4));
    // Twelve different words cover the 3x3 part and the translation, so even a partial write or a
    // swap of two words shows up in the byte comparison.
    for (std::uint32_t k = 0; k < 12; ++k) write_u32(view + CameraViewRecord::view_matrix + 4 * k, 0xC0DE0000u + k);
    const auto before = read_bytes(view, CameraViewRecord::size);
    ctx.f[12].fl = 0.02f;
    call(func_8004ABF0);
    EXPECT_EQ(read_bytes(view, CameraViewRecord::size), before);
    EXPECT_TRUE(calls().empty()) << "the look-around of a player that may not look around does nothing";
}

struct KeeperCase {
    // Names the test instance and is also what PrintTo shows on a failure, in place of a raw byte
    // dump of the struct.
    const char* name;
    std::uint32_t view_count;
    GeneratedFunction* routine;
};
void PrintTo(const KeeperCase& c, std::ostream* os) { *os << c.name; }

class CurrentWordKeeper : public CameraTest, public ::testing::WithParamInterface<KeeperCase> {};

// With one view the word goes to the primary view, whatever the camera's own
// view index says; with more, to the camera's own view.
TEST_P(CurrentWordKeeper, FollowsTheViewCount) {
    const KeeperCase& k = GetParam();
    // The primary view lies outside the array of view records, and the camera's own view is record
    // 1, so the two possible destinations can't coincide.
    const std::uint32_t primary = 0x80610000u, own = CameraViewRecord::at(1);
    write_u32(CameraGlobals::primary_view_pointer, primary);
    write_u32(CameraGlobals::view_count, k.view_count);
    const std::uint32_t c = preset(1);
    write_u32(c + CameraRecord::view, 1);
    make_current(c);
    // This routine takes only the time step and finds the camera through the current-camera word,
    // while the other is handed the view and the camera.
    if (k.routine == func_8004ABF0) {
        ctx.f[12].fl = 0.02f;
    } else {
        set_args({view, c});
    }
    call(k.routine);
    // Both destinations are checked in each case: the one not chosen must still read 0, so a
    // routine that writes to both fails.
    EXPECT_EQ(read_u32(primary + CameraViewRecord::current_camera), k.view_count == 1 ? c : 0u);
    EXPECT_EQ(read_u32(own + CameraViewRecord::current_camera), k.view_count == 1 ? 0u : c);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrentWordKeeper,
                         ::testing::Values(KeeperCase{"publish_one_view", 1, func_8004ABF0}, KeeperCase{"publish_two_views", 2, func_8004ABF0},
                                           KeeperCase{"one_view_one_view", 1, func_8004A70C}, KeeperCase{"one_view_two_views", 2, func_8004A70C}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Views, TheDrawLayerWordsAreClearedInThePrimaryView) {
    const std::uint32_t primary = 0x80610000u;
    for (std::uint32_t r : {view, primary}) {
        for (std::uint32_t at = 0; at < CameraViewRecord::size; at += 4) write_u32(r + at, 0x11111111u);
    }
    write_u32(CameraGlobals::primary_view_pointer, primary);
    call(func_8004AB7C);
    for (std::uint32_t at = 0; at < CameraViewRecord::size; at += 4) {
        // Seven words in all: three single ones, and the four from 0x64 to 0x70. Every other word
        // must keep its fill, which also catches a clear that runs too far.
        const bool cleared = at == 0x08 || at == 0x10 || at == 0x14 || (at >= 0x64 && at <= 0x70);
        EXPECT_EQ(read_u32(primary + at), cleared ? 0u : 0x11111111u) << std::hex << at;
        EXPECT_EQ(read_u32(view + at), 0x11111111u) << "view record 0 itself is not the primary here, " << std::hex << at;
    }
}

TEST_F(Views, TheAuxiliaryRecordsOfPlayerZeroAreCleared) {
    // The fill reaches one word into player 1's first record, so that an overrun past player 0 can
    // be seen.
    for (std::uint32_t a = PlayerAuxRecord::address; a < PlayerAuxRecord::at(1, 0) + 4; ++a) write_u8(a, 0x77);
    call(func_8004AAFC);
    for (std::uint32_t j = 0; j < 2; ++j) {
        const std::uint32_t r = PlayerAuxRecord::at(0, j);
        for (std::uint32_t at = 0; at < 0x38; at += 4) {
            const bool filled = at == 0x24 || at == 0x28 || at == 0x2C || at == 0x34;
            // Only the byte at +8 is cleared. It is the top byte of the big-endian word, so
            // 0x77777777 becomes 0x00777777.
            if (at == 0x08) {
                EXPECT_EQ(read_u32(r + at), 0x00777777u) << "only the byte";
                continue;
            }
            EXPECT_EQ(read_u32(r + at), filled ? bits(D::aux_default) : 0u) << j << " +" << std::hex << at;
        }
        EXPECT_EQ(read_u32(r + 0x38), 0x77777777u) << "the record's tail";
    }
    EXPECT_EQ(read_u32(PlayerAuxRecord::at(1, 0)), 0x77777777u) << "player 1's records stay";
}

}  // namespace

namespace {

using camera_test::CameraTest;

// The game's calls through addresses and the mods' hooks find every camera
// routine where the game has it.
TEST_F(CameraTest, EveryCameraRoutineAnswersAtItsAddress) {
    for (const auto& f : translated::camera_functions()) {
        EXPECT_EQ(vantor::get_function(f.vram), f.function) << std::hex << f.vram;
        EXPECT_EQ(f.section, translated::section_main);
    }
    EXPECT_EQ(translated::camera_functions().size(), 35u);
}

TEST(CameraFunctions, EachSpanEndsBeforeTheNextRoutine) {
    std::vector<vantor::SectionFunctionRecord> sorted;
    for (const auto& f : translated::camera_functions()) sorted.push_back({f.function, f.vram - 0x80000000u, f.size});
    // The span check works on neighbours, so the records are sorted by offset first and the table
    // itself may be in any order.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
    const std::ptrdiff_t bad = translated::first_bad_span(sorted);
    // The message gives the offset of the offending span. The guard keeps a negative result from
    // being used as an index.
    EXPECT_EQ(bad, -1) << std::hex << (bad >= 0 ? sorted[static_cast<std::size_t>(bad)].offset : 0);
}

}  // namespace
