// A cutscene filmed and drawn through the real time line, tracks, camera
// and drawing, as the main loop plays it: the engine's view 0 films through
// the cutscene's camera record every frame, its position the track's and
// the effect tasks' viewer the same record, the player hands the camera
// position on, the first three frames and the three from a camera cut draw
// an empty view, and the events' effects and task-list end reach the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cutscene/tests/cutscene_loop_fixture.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/math_records.h"
#include "records/mission_core.h"
#include "records/model_mesh.h"

namespace {

using namespace cutscene_test;
using E = CutsceneEvent;
using C = CutsceneCamera;
using X = CutsceneEventData;

// Listens to the routine calls of the main loop and turns what registers and memory hold at those
// moments into one Frame record per cutscene frame. The constructor sets up the opening and a
// mission cutscene and hooks watch into the loop. The call that handles a frame's events opens a
// new record, and later calls fill in the newest one. After run_to_mission returns, the tests pick
// one cutscene's records with of and compare them.
constexpr std::uint32_t cut_frame = 12, frame_count = 40;

class Filming : public CutsceneInTheMainLoop {
protected:
    Filming() {
        PlayedFile mission{1, 0, frame_count};
        // Both slots carry the same camera motion, so the cut to slot 4 changes what is drawn
        // while the expected position formula holds across it.
        mission.camera_slots = {2, 4};
        mission.actors = {{"ship_a", CutsceneActor::no_parent}};
        mission.events = {{E::actor_effect, 5, 0, 8, 0}, {E::actor_effect, 5, 0, 8, 1}, {E::actor_effect, 5, 0, 8, 2},
                          {E::actor_effect, 5, 0, 8, 4}, {E::interpreter_halt, 6}, {E::actor_effect, 7, 0, 0, 3},
                          {E::camera_cut, cut_frame, 4}};
        cutscene_files_ = {{cutscene_opening, cutscene_mode_special}, mission};
        during = [this](CutsceneInTheMainLoop&, std::string_view name) { watch(name); };
    }

    struct Frame {
        std::uint32_t cutscene = 0, number = 0;
        float progress = 0.0f;
        std::uint32_t handed = 0, current_camera = 0, views = 0;
        float position_x = 0.0f, viewer_x = 0.0f, matrix_x = 0.0f;
        std::vector<std::uint32_t> flags;  // func_800129B4's a0 while drawing
        std::uint32_t pass_word = 0;       // 0x800A19B0 as the first flag is set
        std::vector<std::uint32_t> messaged, heads;  // the draw message's handles, and the heads as it went
        // The expected value of root_previous is 0, so it starts at 0xFF; a frame in which it was
        // not read then fails instead of passing by default.
        std::uint32_t old_head = 0, new_head = 0, root_next = 0, root_previous = 0xFF, old_head_previous = 0;
    };
    // Called with a routine's name while the registers still hold its arguments. The order of the
    // checks matters: the new record is opened first, so the rest can write to it.
    void watch(std::string_view name) {
        const auto a0 = static_cast<std::uint32_t>(ctx.r[mips::a0]);
        // A frame of the loop begins with its events: a1 the frame number, a3 the progress.
        if (name == "ovl2_func_80099980") {
            Frame f;
            f.cutscene = played_.back().id;
            f.number = static_cast<std::uint32_t>(ctx.r[mips::a1]);
            // The progress is a float passed in an integer register, so its bits are
            // reinterpreted, not converted.
            f.progress = std::bit_cast<float>(static_cast<std::uint32_t>(ctx.r[mips::a3]));
            frames_.push_back(f);
        }
        // Calls made before the first frame have no record to fill, and back() on an empty vector
        // is undefined.
        if (frames_.empty()) return;
        Frame& f = frames_.back();
        if (name == "func_8003E6F8") {
            f.handed = a0;
            f.current_camera = read_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera);
            f.position_x = read_float(f.current_camera + CameraRecord::position);
            const std::uint32_t viewer = read_u32(AimPointData::current_viewer);
            f.viewer_x = read_float(viewer + AimPointData::viewer_position);
            f.matrix_x = read_float(viewer + AimPointData::viewer_matrix + mtx43::translation(0));
        }
        if (name == "ovl2_func_800980B4") {
            // The list heads are read on entry to the drawing routine, before it sends its
            // messages. The lists' order followed by the view task is the order in which the
            // messages are expected.
            for (std::uint32_t list : C::drawn_lists) f.heads.push_back(read_u16(ObjectListHeads::at(list)));
            f.heads.push_back(read_u16(MissionFrame::view_task));
            // The routine's frame is 0x20 bytes, so this is the stack pointer at the calls it
            // makes itself. Deeper calls have a lower one, which is how forwarded messages are
            // told apart.
            view_sp_ = static_cast<std::uint32_t>(ctx.r[mips::sp]) - 0x20;
            state_ = a0;
            f.old_head = read_u32(state_ + view_record::root);
        }
        // By this call the root record has been linked in front of the list. A non-zero state_
        // marks that a drawing entry is waiting for it, and clearing it below keeps later calls
        // from overwriting the record.
        if (name == "func_8005BD50" && state_ != 0) {
            f.new_head = read_u32(state_ + view_record::root);
            f.root_next = read_u32(C::root + ModelNode::next);
            f.root_previous = read_u32(C::root + ModelNode::previous);
            if (f.old_head != 0) f.old_head_previous = read_u32(f.old_head + ModelNode::previous);
            state_ = 0;
        }
        // The routine's own messages; a task that hands one on is not it.
        if (name == "func_80035CAC" && static_cast<std::uint32_t>(ctx.r[mips::sp]) == view_sp_) {
            EXPECT_EQ(ctx.r[mips::a1] & 0xFFFF, MissionFrame::draw_message);
            EXPECT_EQ(static_cast<std::uint32_t>(ctx.r[mips::a2]), C::view_link);
            f.messaged.push_back(a0 & 0xFFFF);
        }
        if (name == "func_80066E84") ++sparks_;
        // The views and flags are counted between this call and func_80009E3C, because the same
        // routines may also run outside the drawing.
        if (name == "ovl2_func_80098188") in_draw_ = true;
        if (in_draw_ && name == "func_80011394") ++f.views;
        if (in_draw_ && name == "func_800129B4") {
            // The word is taken at the first flag call, so it can be compared with the flag chosen
            // from it.
            if (f.flags.empty()) f.pass_word = read_u32(C::pass_words);
            f.flags.push_back(a0);
        }
        if (name == "func_80009E3C") in_draw_ = false;
        if (name.starts_with("func_80058BA0") || name == "func_8006C0A0" || name == "func_80067184" || name == "func_8006C388" ||
            name == "ovl2_func_800A006C")
            effects_.emplace_back(name);
    }
    // Returns copies in the order played, as the frames of both cutscenes share one vector.
    std::vector<Frame> of(std::uint32_t id) const {
        std::vector<Frame> out;
        for (const Frame& f : frames_)
            if (f.cutscene == id) out.push_back(f);
        return out;
    }

    std::vector<Frame> frames_;
    std::vector<std::string> effects_;
    bool in_draw_ = false;
    std::uint32_t sparks_ = 0, view_sp_ = 0, state_ = 0;
};

TEST_F(Filming, EveryFrameFilmsThroughTheCutscenesCameraRecordAndTheCutEmptiesThreeFrames) {
    run_to_mission();
    ASSERT_EQ(played_.size(), 2u);
    const std::vector<Frame> frames = of(1);
    // Enough frames to go past the cut at 12 and the three empty ones after it, so that full views
    // after the cut are checked too.
    ASSERT_GT(frames.size(), cut_frame + 6);
    std::uint32_t index = 0, cut = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE("frame " + std::to_string(index) + ", number " + std::to_string(f.number));
        EXPECT_EQ(f.handed, C::position) << "the player hands the camera position on";
        EXPECT_EQ(f.current_camera, C::record);
        // Slot 2 and slot 4 travel alike: x = 10 + progress, scaled by 1.
        EXPECT_NEAR(f.position_x, CutsceneCartWorld::camera_start + f.progress, 1e-3f);
        // These are compared exactly, since they are read from the same record; the position above
        // has a tolerance because it is computed along the track.
        EXPECT_EQ(f.viewer_x, f.position_x) << "the effect tasks see the same record";
        EXPECT_EQ(f.matrix_x, f.position_x) << "its matrix placed at the position";
        EXPECT_EQ(f.messaged, f.heads) << "the draw message to the six lists and the view task, in order";
        EXPECT_EQ(f.new_head, C::root) << "the root record heads the state's list";
        EXPECT_EQ(f.root_next, f.old_head);
        EXPECT_EQ(f.root_previous, 0u);
        // The first node added to an empty list has no old head whose back link could be checked.
        if (f.old_head != 0) {
            EXPECT_EQ(f.old_head_previous, C::root);
        }
        // Remembers the index of the first frame at or past the cut. The comparison is >= because
        // the frame number can differ from the index; 0 means the cut has not come yet.
        if (cut == 0 && f.number >= cut_frame) cut = index;
        // If the cut falls on index 12, for example, frames 0 to 2 and 12 to 14 are empty and the
        // others are full.
        const bool empty = index < cutscene_first_frames || (cut != 0 && index < cut + cutscene_first_frames);
        EXPECT_EQ(f.views, empty ? 1u : 3u) << (empty ? "an empty view" : "the three passes");
        if (!empty) {
            ASSERT_FALSE(f.flags.empty());
            EXPECT_EQ(f.flags[0], f.pass_word != 0 ? 1u : 0u) << "a cutscene other than 10 and 19: by the tasks' word";
        }
        ++index;
    }
    // Without this check, a cut that was missed would leave the second group of empty frames
    // untested.
    EXPECT_NE(cut, 0u);
    EXPECT_EQ(sparks_, X::spark_passes) << "effect kind 3's eight sparks";
    // The names are gathered over the whole run, so an extra effect from the opening's frames
    // would also break this list.
    EXPECT_EQ(effects_, (std::vector<std::string>{"func_80058BA0", "func_8006C0A0", "func_80067184", "func_80067184",
                                                  "func_80067184", "func_8006C388", "ovl2_func_800A006C"}));
}

TEST_F(Filming, TheTitleDrawsWithTheFlagSetInEveryFullFrame) {
    run_to_mission();
    const std::vector<Frame> frames = of(cutscene_opening);
    // At least two full frames have to follow the three empty ones, or the loop below would check
    // too little.
    ASSERT_GT(frames.size(), cutscene_first_frames + 1);
    for (std::uint32_t i = cutscene_first_frames; i < frames.size(); ++i) {
        ASSERT_FALSE(frames[i].flags.empty());
        // Unlike the mission cutscene, the title expects 1 whatever the tasks' word holds.
        EXPECT_EQ(frames[i].flags[0], 1u) << i;
    }
}

}  // namespace
