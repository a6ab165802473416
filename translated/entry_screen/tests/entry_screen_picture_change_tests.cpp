// The picture change through the real picture job and decoder: entries
// changed while a change runs, one request per change, the screen polling
// its own queue frame by frame until the reply comes, and the new
// picture's textures against libjpeg's colours of the same file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/jpeg_reference.h"
#include "entry_screen/entry_screen.h"
#include "entry_screen/tests/entry_screen_frame_data.h"
#include "entry_screen/tests/entry_screen_texels.h"
#include "pictures/tests/pictures_job_fixture.h"
#include "records/entry_screen.h"
#include "records/menu_support.h"
#include "records/pictures.h"

namespace {

using namespace translated::records;
using X = EntryScreen;

constexpr std::uint32_t list_at = 0x805A0000u;
constexpr std::uint32_t entry_files = 4;
// Entry i's picture: flat colours, the first grey.
constexpr std::uint8_t colours[entry_files][3] = {{128, 128, 128}, {200, 40, 40}, {30, 180, 60}, {40, 60, 220}};

picture_test::Image flat(std::uint32_t i) {
    picture_test::Image image{64, 48, i == 0 ? 1u : 3u, {}};
    for (std::uint32_t p = 0; p < image.width * image.height; ++p)
        for (std::uint32_t c = 0; c < image.channels; ++c) image.pixels.push_back(colours[i][c]);
    return image;
}

class PictureChange : public pictures_test::Job {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files;
        for (std::uint32_t i = 0; i < entry_files; ++i) {
            files_.push_back(picture_test::cjpeg(flat(i), i == 0 ? "-grayscale -quality 95" : "-quality 95"));
            files.push_back({"pics/e" + std::to_string(i) + ".jpg", files_.back()});
        }
        return files;
    }

    void set_up_screen() {
        set_up_textures();
        start_job();
        entry_screen_test::plant_frame_constants(rdram);
        write_cstring(EntryScreenData::picture_name_format, "e%d.jpg");
        descriptor_ = call_v0(ovl1_func_800A5428, {2, 32, 16, 0});
        write_u32(X::picture, descriptor_);
        write_u32(list_at + SortedElementList::entries, list_at + 0x100);
        write_u16(list_at + SortedElementList::count, 0);
        write_u16(list_at + SortedElementList::capacity, 64);
        write_u32(X::draw_list, list_at);
        write_u32(X::selectable_mask, 0xF);
        for (std::uint32_t at : {X::current_index, X::shown_index, X::previous_index}) write_u8(at, 0);
        write_u8(X::phase, X::phase_browsing);
        for (std::uint32_t at : {X::change_step, X::slide_direction, X::description_open, X::details_open, X::entry_confirmed,
                                 X::picture_change_suppressed, X::reopen_description, X::intro_camera_pending})
            write_u8(at, 0);
        write_u8(X::controller, 0);
        write_u32(PadButtonWords::pressed, 0);
        write_float(X::frame_step, 1.0f);
    }

    // One frame of the selection logic, then the job's turn.
    void frame() {
        call_v0(ovl1_func_800A072C, {});
        steps_.push_back(read_u8(X::change_step));
        yield();
    }
    // Frames until the change in hand has ended; false at the cap.
    bool until_idle(int cap = 200) {
        for (int f = 0; f < cap; ++f) {
            frame();
            if (read_u8(X::change_step) == 0 && read_u8(X::current_index) == read_u8(X::shown_index)) return true;
        }
        return false;
    }
    std::uint32_t posts() const { return read_u32(PictureGlobals::ticket_counter); }

    // Every texel of the picture's textures within the dither's reach of
    // libjpeg's colour of entry i's file.
    void expect_picture(std::uint32_t i) {
        const picture_test::Decoded d = picture_test::decode(files_[i], false);
        ASSERT_TRUE(d.ok) << d.error;
        const std::uint32_t ch = d.rgb.channels;
        const int reference[3] = {d.rgb.at(0, 0, 0), d.rgb.at(0, 0, ch == 3 ? 1 : 0), d.rgb.at(0, 0, ch == 3 ? 2 : 0)};
        const std::vector<std::uint16_t> ids = descriptor_ids(descriptor_);
        ASSERT_EQ(ids.size(), 6u);
        const std::string what = "entry " + std::to_string(i);
        for (std::uint16_t id : ids) {
            const picture_test::Bytes t = texels(id);
            ASSERT_EQ(t.size(), 2u * 32 * 16);
            entry_screen_test::expect_texels_near(t, 32 * 16, reference, what.c_str());
        }
    }

    std::vector<picture_test::Bytes> files_;
    std::vector<std::uint32_t> steps_;
    std::uint32_t descriptor_ = 0;
};

TEST_F(PictureChange, AChangeFadesOutPostsOnceWaitsForTheReplyAndFadesIn) {
    run_with_files([&] {
        set_up_screen();
        const std::uint32_t before = posts();
        write_u8(X::current_index, 1);
        ASSERT_TRUE(until_idle());
        EXPECT_EQ(posts(), before + 1);
        EXPECT_EQ(read_u8(X::shown_index), 1u);
        // Eight frames out, at least one waiting, eight in.
        std::vector<std::uint32_t> seen;
        for (std::uint32_t s : steps_)
            if (seen.empty() || seen.back() != s) seen.push_back(s);
        EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3, 0}));
        EXPECT_FLOAT_EQ(read_float(X::picture_level), 1.0f);
        expect_picture(1);
        call_v0(ovl1_func_800A5030, {});
    });
}

// With the heap refusing the request no reply will come: the change goes on
// with the picture shown, fading it back in, instead of waiting for ever.
TEST_F(PictureChange, APictureTheHeapCouldNotQueueIsNotWaitedFor) {
    run_with_files([&] {
        set_up_screen();
        const std::vector<std::uint32_t> taken = take_every_heap_block();
        const std::uint32_t before = posts();
        write_u8(X::current_index, 1);
        EXPECT_TRUE(until_idle()) << "still at step " << static_cast<unsigned>(read_u8(X::change_step));
        EXPECT_EQ(posts(), before) << "nothing was posted";
        EXPECT_EQ(read_u8(X::shown_index), 1u);
        EXPECT_EQ(read_u8(X::picture_change_suppressed), 0u) << "the next change asks for its picture again";
        EXPECT_FLOAT_EQ(read_float(X::picture_level), 1.0f);
        give_back(taken);
        call_v0(ovl1_func_800A5030, {});
    });
}

TEST_F(PictureChange, TheFadeOutShowsTheEntryCurrentWhenItEndsAndALateStepStartsTheNext) {
    run_with_files([&] {
        set_up_screen();
        const std::uint32_t before = posts();
        // Right twice: the second step lands during the fade-out.
        write_u8(X::current_index, 1);
        for (int f = 0; f < 3; ++f) frame();
        ASSERT_EQ(read_u8(X::change_step), 1u);
        write_u8(X::current_index, 2);
        // Left once, during the fade-in of entry 2.
        for (int f = 0; f < 200 && read_u8(X::change_step) != 3; ++f) frame();
        ASSERT_EQ(read_u8(X::change_step), 3u);
        EXPECT_EQ(read_u8(X::shown_index), 2u);
        EXPECT_EQ(posts(), before + 1);
        expect_picture(2);
        write_u8(X::current_index, 1);
        ASSERT_TRUE(until_idle());
        EXPECT_EQ(posts(), before + 2);
        EXPECT_EQ(read_u8(X::shown_index), 1u);
        expect_picture(1);
        call_v0(ovl1_func_800A5030, {});
    });
}

// The image's name format is outside input: a format that makes a name
// longer than the 40 bytes before the screen's flags is cut there, with
// one line, and the flags after the buffer keep their values.
TEST_F(PictureChange, ANameLongerThanItsBufferIsCutWithOneLine) {
    run_with_files([&] {
        set_up_screen();
        write_cstring(EntryScreenData::picture_name_format, std::string(50, 'n') + "%d.jpg");
        write_u8(X::intro_camera_pending, 0);
        write_u8(X::entry_confirmed, 0);
        write_u8(X::current_index, 1);
        ::testing::internal::CaptureStdout();
        for (int f = 0; f < 40 && read_u8(X::change_step) < 2; ++f) frame();
        const std::string out = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(read_u8(X::change_step), 2u);
        EXPECT_NE(out.find("[aesk] ovl1_func_800A072C: the picture's name does not fit its buffer, entry 1"), std::string::npos) << out;
        EXPECT_EQ(read_u8(X::intro_camera_pending), 0u);
        EXPECT_EQ(read_u8(X::entry_confirmed), 0u);
        EXPECT_LT(read_cstring(X::name_buffer).size(), X::name_buffer_size);
        call_v0(ovl1_func_800A5030, {});
    });
}

}  // namespace
