#pragma once
// The picture job's fixture: a fixture cartridge with one JPEG picture, the
// job started at the requester's priority, posts, polls and turns.
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/jpeg_reference.h"
#include "common/game_hooks.h"
#include "heap/heap.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "system/system_jobs.h"

namespace pictures_test {

class Job : public OpeningTest {
protected:
    using D = translated::records::PictureDescriptor;

    static constexpr std::uint32_t name_text = 0x80572000u;
    static constexpr std::uint32_t ticket_byte = 0x80572100u;
    static constexpr std::uint32_t job_priority = 10;  // the requester's: turns alternate

    std::vector<system_test::FixtureFile> pictures() override {
        return {{"pics/grid.jpg", picture_test::cjpeg(picture_test::pattern(64, 48, 3, 5), "-sample 2x2 -quality 90")}};
    }

    void TearDown() override {
        translated::support::game_hooks().picture_reply_sent = translated::support::no_game_hook;
        OpeningTest::TearDown();
    }

    void start_job() { call_v0(ovl1_func_800A4FE8, {0x100 | job_priority}); }
    std::uint32_t post(std::uint32_t d, const std::string& name = "grid.jpg") {
        write_cstring(name_text, name);
        return call_v0(ovl1_func_800A5078, {d, name_text});
    }
    // The ticket byte of a waiting reply, or -1 when none came.
    int poll() {
        if (call_v0(ovl1_func_800A512C, {ticket_byte}) == 0) return -1;
        return read_u8(ticket_byte);
    }
    void yield() { call_v0(func_800079DC, {}); }
    // Takes every block the game heap can give, so that the next request
    // gets none; give_back returns them.
    std::vector<std::uint32_t> take_every_heap_block() {
        std::vector<std::uint32_t> taken;
        for (std::uint32_t size = 0x100000; size >= 8;) {
            const std::uint32_t block = call_v0(func_800020C0, {size, 0});
            if (block != 0) {
                taken.push_back(block);
            } else {
                size /= 2;
            }
        }
        return taken;
    }
    void give_back(const std::vector<std::uint32_t>& blocks) {
        for (std::uint32_t block : blocks) call_v0(func_8000227C, {block});
    }
    int wait_reply(std::uint32_t turns = 400) {
        for (std::uint32_t i = 0; i < turns; ++i) {
            const int t = poll();
            if (t >= 0) return t;
            yield();
        }
        return -1;
    }
    std::uint32_t ready(std::uint32_t d) const {
        std::uint32_t n = 0;
        for (std::uint16_t id : descriptor_ids(d)) n += id != translated::records::TextureSlot::none ? 1 : 0;
        return n;
    }
    // A descriptor already opened once whose grid holds no tiles.
    std::uint32_t tileless() {
        const std::uint32_t d = call_v0(ovl1_func_800A5428, {2, 32, 16, 0});
        write_u16(read_u32(d + D::format) + translated::records::PictureFormatRecord::width, 64);
        write_u16(d + D::nibbles_per_pixel, 4);
        return d;
    }
    std::uint32_t opened() {
        const std::uint32_t d = call_v0(ovl1_func_800A5428, {2, 32, 16, 0});
        write_cstring(name_text, "grid.jpg");
        call_v0(ovl1_func_800A4DA0, {d, name_text, job_});
        return d;
    }
};

}  // namespace pictures_test
