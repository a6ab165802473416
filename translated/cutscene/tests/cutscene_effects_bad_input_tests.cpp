// Effect events and emitters come from the game image and mods: the bad
// ones stop with a message naming the routine and the place, or are
// carried out safely (a kind-1 divisor of 0 counts as 1; an object list
// that loops is walked at most as many steps as there are slots; an
// object without a descriptor is passed over). Run once under ASan and
// UBSan.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "cutscene/tests/cutscene_effects_fixture.h"

namespace {

using namespace cutscene_effects_test;
using E = CutsceneEmitter;

class EffectsBadInput : public CutsceneEffectsTest {
protected:
    static constexpr std::uint32_t event = 0x80633000u, outside = 0x80800000u;
    void expect_stop(const std::function<void()>& body, const std::string& message) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                body();
            },
            ::testing::ExitedWithCode(1), message);
    }
    void scripted(std::uint32_t sub_kind) {
        write_words(event, {CutsceneEvent::scripted_effects, 0, sub_kind, 0, 0, 0});
        call_v0(ovl2_func_8009BC50, {event});
    }
};

struct Stop {
    const char* what;
    std::function<void()> body;
    const char* message;
};

TEST_F(EffectsBadInput, RecordsOutsideRdramAndBadIndexesStopNamingTheRoutine) {
    const Stop stops[] = {
        {"an actor past the actors", [this] { call_v0(ovl2_func_8009D73C, {7, 1, 0, 0}); },
         "ovl2_func_8009D73C: an actor index past the cutscene's actors: 0x00000007"},
        {"an event outside RDRAM", [this] { call_v0(ovl2_func_8009BC50, {outside}); },
         "ovl2_func_8009BC50: record outside RDRAM at 0x80800000"},
        {"an emitter outside RDRAM", [this] { call_v0(ovl2_func_8009FFD0, {outside - 8}); },
         "ovl2_func_8009FFD0: record outside RDRAM at 0x807FFFF8"},
        {"a flying piece without a model",
         [this] {
             put_emitter(0, E::piece, E::flying, 10.0f);
             update(0.01f);
         },
         "ovl2_func_8009CCEC: record outside RDRAM at 0x00000000"},
        {"an object's point outside RDRAM",
         [this] {
             plant_object_names();
             const std::uint32_t h = object("tower", 1, 2, 3);
             write_u32(record_of(h) + GameTaskRecord::object, 0x807FFFFCu);
             scripted(1);
         },
         "ovl2_func_8009BC50: record outside RDRAM at 0x807FFFFC"},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.what);
        expect_stop(s.body, s.message);
    }
}

TEST_F(EffectsBadInput, ADivisorOfZeroCountsAsOne) {
    put_emitter(0, E::scattered, 0, 10.0f);
    const auto calls = recorded([&] { update(0.01f); }, {"func_80058BA0"});
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EffectsBadInput, AnObjectListThatLoopsIsWalkedAtMostOncePerSlot) {
    plant_object_names();
    const std::uint32_t a = object("alpha", 1, 2, 3);
    object("beta", 4, 5, 6);
    // The list's last entry leads back to its first.
    std::uint32_t last = objects_head_;
    while (read_u16(slot(last) + GameTaskSlot::next) != no_task) last = read_u16(slot(last) + GameTaskSlot::next);
    write_u16(slot(last) + GameTaskSlot::next, static_cast<std::uint16_t>(read_u16(slot(objects_head_) + GameTaskSlot::next)));
    (void)a;
    const auto calls = recorded([&] { scripted(4); }, {"func_80007E08", "func_80067184"});
    EXPECT_LE(calls.size(), GameTaskSlotTable::slot_count);
    for (const RecordedCall& c : calls) EXPECT_EQ(c.name, "func_80007E08") << "nothing found, nothing made";
}

TEST_F(EffectsBadInput, AnObjectWithoutADescriptorIsPassedOver) {
    plant_object_names();
    const std::uint32_t h = object("bridge", 1, 2, 3);
    write_u32(record_of(h) + GameTaskRecord::instance, 0);
    const std::uint32_t found = object("bridge", 7, 8, 9);
    deliveries.clear();
    scripted(4);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].task, found);
}

}  // namespace
