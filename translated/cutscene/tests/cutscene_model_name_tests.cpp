// The model-name services the main segment asks during a cutscene: names
// by kind (kinds by their low byte, none above 75), the substitutions with
// every row compared, cutscene 7's by variant with its burst on every second
// call, the switch that turns it all off, and the camera result word.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/cutscene_values.h"
#include "aesk_testing/translated/engine_values.h"
#include "cutscene/cutscene.h"
#include "cutscene/tests/cutscene_effects_fixture.h"
#include "records/cutscene.h"
#include "records/game_progress.h"

namespace {

using namespace translated::records;
using cutscene_effects_test::CutsceneEffectsTest;
using translated::testing::CallRecorder;
using A = CutsceneAddresses;
using translated::testing::cutscene_name_text;

class CutsceneModelNames : public CutsceneEffectsTest {
protected:
    static constexpr std::uint32_t name_at = 0x80540000u, buffer = 0x80540100u, position = 0x80540200u;
    struct Launch {
        std::uint32_t actor, kind, at;
        // Read through the pointer in a3 as the spawner is entered, before later code can reuse
        // that memory.
        float direction[3];
    };
    std::vector<Launch> launches;

    void SetUp() override {
        CutsceneEffectsTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so without this
        // check the planting would go on after a set-up that did not finish.
        if (HasFatalFailure()) return;
        translated::testing::plant(rdram, translated::testing::cutscene_name_values());
        translated::testing::plant(rdram, translated::testing::engine_constant_values());
        for (std::uint32_t i = 0; i < 3; ++i) write_float(position + 4 * i, 10.0f * static_cast<float>(i + 1));
    }
    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call(fn);
        // The low 32 bits are kept so that an address in the result compares equal to the table's
        // 32-bit words.
        return static_cast<std::uint32_t>(v0());
    }
    struct Answer {
        std::uint32_t v0;
        std::string buffer;
        std::uint32_t effects;
    };
    Answer ask(const std::string& name, bool with_buffer, bool with_position, std::uint32_t variant) {
        write_cstring(name_at, name);
        // The filler tells a buffer left alone from one written: a first byte still 0xEE is
        // reported as "(untouched)", which works because no replacement name begins with that
        // byte.
        for (std::uint32_t k = 0; k < 16; ++k) write_u8(buffer + k, 0xEE);
        launches.clear();
        // The burst is the effect spawner's: its launches are watched as
        // they start.
        CallRecorder recorder(rdram, ctx);
        recorder.entered = [&](std::string_view name) {
            if (name != "ovl2_func_8009D73C") return;
            // The call being entered is the newest record, so its arguments are at the back of the
            // list.
            const auto& c = recorder.calls.back();
            Launch l{c.a[0] & 0xFF, c.a[1] & 0xFF, c.a[2], {}};
            for (std::uint32_t i = 0; i < 3; ++i) l.direction[i] = read_float(c.a[3] + 4 * i);
            launches.push_back(l);
        };
        recorder.trace(true);
        const std::uint32_t v0 =
            run(ovl2_func_8009B818, {name_at, with_buffer ? buffer : 0, with_position ? position : 0, variant});
        recorder.trace(false);
        for (const Launch& l : launches) {
            EXPECT_EQ(l.actor, 0u) << "free-standing";
            EXPECT_EQ(l.kind, CutsceneNameData::effect_kind);
            EXPECT_EQ(l.at, position);
            // Upwards, scaled by the random multiplier between 0.8 and 1.5.
            const float up = translated::testing::cutscene_name_effect_direction[1];
            EXPECT_EQ(l.direction[0], 0.0f);
            // The margins of a thousandth absorb the rounding of the single-precision product.
            EXPECT_GE(l.direction[1], 0.8f * up * 0.999f);
            EXPECT_LE(l.direction[1], 1.5f * up * 1.001f);
        }
        return {v0, read_u8(buffer) == 0xEE ? std::string("(untouched)") : read_cstring(buffer),
                static_cast<std::uint32_t>(launches.size())};
    }
};

TEST_F(CutsceneModelNames, KindsGiveTheirTableNamesByTheirLowByte) {
    // Running to 0x140 goes past the range of a byte: kind 0x12A has the low byte 0x2A and must
    // give the same name as kind 42. A kind absent from the table must give 0.
    for (std::uint32_t kind = 0; kind < 0x140; ++kind) {
        std::uint32_t expected = 0;
        for (const CutsceneNameKind& k : cutscene_kind_names)
            if (k.kind == (kind & 0xFF)) expected = k.name;
        ASSERT_EQ(run(ovl2_func_8009F96C, {kind}), expected) << kind;
    }
    EXPECT_STREQ(cutscene_name_text(run(ovl2_func_8009F96C, {42})), "k42");
}

TEST_F(CutsceneModelNames, TheCameraResultIsThePlayersWord) {
    // The planted word, 0x800A3BDC, is handed back as it is: the test expects the number itself,
    // not what lies at that address.
    write_u32(A::camera_result, 0x800A29E8u ^ 0x1234);
    EXPECT_EQ(run(ovl2_func_8009F9F8, {}), 0x800A29E8u ^ 0x1234);
}

TEST_F(CutsceneModelNames, NamesAreSubstitutedAsTheSwitchTheCutsceneAndTheVariantSay) {
    struct Case {
        const char* what;
        std::uint16_t switch_on;
        std::uint32_t cutscene;
        const char* name;
        bool with_buffer, with_position;
        std::uint32_t variant, counter;
        Answer answer;
        std::uint32_t counter_after;
    };
    // The counter moves only for cutscene 7's own variants. Variant 1 with counter 2 copies the
    // name but starts no burst, as 2 is even, and leaves 3; variant 4 with counter 3 starts one
    // and leaves 4. Variants 0 and 5 answer 0 and do not count, and a name found in the table is
    // answered first, so tank leaves the counter at 1. Variant 0x103 is taken as 3. A missing
    // buffer or position drops the copy or the burst, but the answer is still 1.
    const Case cases[] = {
        {"switch off", 0, 7, "tower", true, true, 1, 1, {0, "(untouched)", 0}, 1},
        {"a first row", 1, 2, "tower", true, true, 0, 0, {1, "tower_cs", 1}, 0},
        {"a second row, the same replacement", 1, 2, "towerb", true, true, 0, 0, {1, "tower_cs", 1}, 0},
        {"the last row", 1, 2, "jeep", true, true, 0, 0, {1, "jeep_cs", 1}, 0},
        {"recognised without a position", 1, 2, "crane", true, false, 0, 0, {1, "crane_cs", 0}, 0},
        {"recognised without a buffer", 1, 2, "tank", false, true, 0, 0, {1, "(untouched)", 1}, 0},
        {"unrecognised", 1, 2, "boat", true, true, 3, 0, {0, "(untouched)", 0}, 0},
        {"cutscene 7, variant 0", 1, 7, "boat", true, true, 0, 1, {0, "(untouched)", 0}, 1},
        {"cutscene 7, variant 1, counter even", 1, 7, "boat", true, true, 1, 2, {1, "seven_a", 0}, 3},
        {"cutscene 7, variant 4, counter odd", 1, 7, "boat", true, true, 4, 3, {1, "seven_dd", 1}, 4},
        {"cutscene 7 without a buffer", 1, 7, "boat", false, true, 2, 5, {1, "(untouched)", 1}, 6},
        {"cutscene 7, variant 5", 1, 7, "boat", true, true, 5, 5, {0, "(untouched)", 0}, 5},
        {"cutscene 7, a recognised name keeps its own", 1, 7, "tank", true, true, 3, 1, {1, "tank_cs", 1}, 1},
        {"the variant's low byte", 1, 7, "boat", true, true, 0x103, 1, {1, "seven_c", 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_u16(A::model_name_switch, c.switch_on);
        // The cutscene's number reaches the service through the mission index. The counter is
        // rewritten for each case because the call before may have moved it.
        write_u8(GameProgress::address + GameProgress::mission_index, c.cutscene);
        write_u8(A::event_flag, c.counter);
        const Answer a = ask(c.name, c.with_buffer, c.with_position, c.variant);
        EXPECT_EQ(a.v0, c.answer.v0);
        EXPECT_EQ(a.buffer, c.answer.buffer);
        EXPECT_EQ(a.effects, c.answer.effects);
        EXPECT_EQ(read_u8(A::event_flag), c.counter_after);
    }
}

TEST_F(CutsceneModelNames, AReplacementIsCopiedWithItsGivenByteCount) {
    write_u16(A::model_name_switch, 1);
    write_u8(GameProgress::address + GameProgress::mission_index, 7);
    for (const CutsceneSubstitution& row : cutscene_seven_substitutions) {
        for (std::uint32_t v = 1; v <= 4; ++v) {
            // Variant v uses row v - 1; comparing addresses picks the v that belongs to this row,
            // so a row is asked for with its own variant alone.
            if (&cutscene_seven_substitutions[v - 1] != &row) continue;
            ask("boat", true, false, v);
            // Bytes from row.size on must still be the filler: the copy goes by the count and
            // neither pads the buffer nor runs on to a terminator.
            for (std::uint32_t k = 0; k < 16; ++k)
                EXPECT_EQ(read_u8(buffer + k), k < row.size ? read_u8(row.replacement + k) : 0xEEu) << v << " byte " << k;
        }
    }
}

}  // namespace
