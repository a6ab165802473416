#pragma once
// The front end's screen set-ups run whole on the game thread over a
// fixture cartridge with the menu text's fonts and the picture job: a
// set-up run with its calls kept, the picture job's id and priority before
// it is stopped, a draw list's entries, and the calls checked in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/font_archive.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/game_job.h"
#include "records/menu_text.h"
#include "records/pictures.h"

namespace frontend_setup_test {

class SetUpTest : public translated::testing::FontArchiveOn<pictures_test::OpeningTest> {
protected:
    // On the game thread: fn run with its calls kept and its result.
    void recorded(GeneratedFunction* fn) {
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        call_v0(fn, {});
        recorder.trace(false);
        calls_ = recorder.calls;
        result_ = v0();
    }
    // On the game thread: the picture job the set-up started, then stopped
    // as the screens' tear-downs stop it.
    void note_picture_job() {
        using namespace translated::records;
        job_id_ = read_u32(PictureGlobals::job_id);
        job_priority_ = job_id_ == 0 ? 0 : read_u8(job_record(job_id_) + GameJob::priority);
        call_v0(ovl1_func_800A5030, {});
    }

    // The entries of a draw list: value to priority.
    std::map<std::uint32_t, std::uint32_t> entries(std::uint32_t list) const {
        using namespace translated::records;
        std::map<std::uint32_t, std::uint32_t> out;
        const std::uint32_t at = read_u32(list + SortedElementList::entries);
        for (std::uint32_t i = 0; i < read_u16(list + SortedElementList::count); ++i) {
            const std::uint32_t e = at + SortedElementEntry::size * i;
            out[read_u32(e + SortedElementEntry::value)] = read_u8(e + SortedElementEntry::priority);
        }
        return out;
    }
    std::uint32_t element(std::uint32_t group, std::uint32_t i) const {
        return read_u32(font_record(group) + translated::records::MenuFontRecord::elements + 4 * i);
    }

    // The calls of these names in this order (others may come between),
    // each with these first argument words.
    struct Want {
        const char* name;
        std::vector<std::uint32_t> a;
    };
    void expect_calls(const std::string& routine, const std::vector<Want>& want) const {
        ASSERT_FALSE(calls_.empty());
        EXPECT_EQ(calls_[0].name, routine);
        std::size_t at = 1;
        for (const Want& w : want) {
            while (at < calls_.size() && calls_[at].name != w.name) ++at;
            ASSERT_LT(at, calls_.size()) << w.name << " missing or out of order";
            for (std::size_t k = 0; k < w.a.size(); ++k) EXPECT_EQ(calls_[at].a[k], w.a[k]) << w.name << " a" << k;
            ++at;
        }
    }

    std::vector<translated::testing::RecordedCall> calls_;
    std::uint32_t result_ = 0, job_id_ = 0, job_priority_ = 0;
};

}  // namespace frontend_setup_test
