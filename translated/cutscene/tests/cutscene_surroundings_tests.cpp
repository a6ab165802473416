// The loading in its real surroundings: overlay 2 switched in from the
// fixture image by load_overlay as the main loop switches it (its tail
// zeroed, its data block planted after the load as the image would bring
// it), the archive open as the player's set-up opens it, and the loader
// reached through the lookup with only the later overlay routines stood
// in: the file, heap, speech, effect scene, model and asset routines are
// the real ones. The lookup answers at each of the group's addresses while overlay 2
// is resident and at none of them once the front end or the missions
// overlay is.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "common/routine_support.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "halden/sections.h"
#include "records/code_segments.h"
#include "records/speech_queue.h"
#include "system/system_overlays.h"

namespace {

using namespace cutscene_test;
using E = CutsceneEvent;
using G = CutsceneAddresses;

constexpr char key_format[] = "seq_%s.bin";
constexpr std::uint32_t base_names = 0x80533A00u;

Bytes sequence_bytes(std::uint32_t seed, std::size_t size) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = static_cast<std::uint8_t>(seed >> 16);
    }
    return out;
}

FileSpec scene() {
    FileSpec f;
    f.events = {{E::music_start, 9, 5}, {E::hide_actor, 2, 1}, {E::music_start, 4, 4}, {E::model_name_switch, 1, 3}};
    f.actors = {{"pilot_02", 0}, {"ship", 0}};
    return f;
}

class Surroundings : public CutsceneTest {
protected:
    const Bytes first_sequence = sequence_bytes(1, 300), second_sequence = sequence_bytes(2, 200);

    std::vector<system_test::FixtureFile> cutscene_files() override {
        return {{file_name(5, 0), cutscene_file(scene())}, {"seq_s304.bin", first_sequence}, {"seq_s305.bin", second_sequence}};
    }

    // The keyed sound files of sequences 304 and 305, no slot in use.
    void plant_sequence_keys() {
        write_cstring(DataSlotKeys::name_format, key_format);
        std::uint32_t at = DataSlotKeys::table;
        for (const std::uint32_t key : {304u, 305u}) {
            const std::uint32_t name = base_names + 16 * (key - 304);
            write_cstring(name, "s" + std::to_string(key));
            write_u32(at, key);
            write_u32(at + 4, name);
            at += DataSlotKeys::entry_size;
        }
        write_u32(at, 0xFFFFFFFFu);
        for (std::uint32_t i = 0; i < DataSlot::count; ++i) write_u32(DataSlot::at(i) + DataSlot::key, 0xFFFFFFFFu);
    }

    // Each of the group's routines, found by the lookup at its address.
    std::vector<bool> found_at_their_addresses() const {
        std::vector<bool> out;
        for (const translated::FunctionEntry& f : translated::cutscene_functions())
            out.push_back(vantor::function_bound(f.vram) && vantor::get_function(f.vram) == f.function);
        return out;
    }
};

TEST_F(Surroundings, TheLoadedOverlayLoadsACutsceneThroughTheRealServices) {
    const std::uint32_t tail = overlay_images[cutscene_overlay].zero_start, tail_size = overlay_images[cutscene_overlay].zero_size;
    std::vector<bool> resident, after_front_end, after_missions;
    Bytes tail_after, past_tail;
    std::uint32_t data = 0, overlay_after = 0;
    std::vector<std::uint32_t> banks, passes;
    std::vector<std::string> opened;
    run_with_files([&] {
        plant_sequence_keys();
        // The front end was resident; the tail holds what it left.
        set_args({frontend_overlay});
        call(load_overlay);
        write_bytes(tail, Bytes(tail_size + 16, 0xAA));
        set_args({cutscene_overlay});
        call(load_overlay);
        overlay_after = read_u32(current_overlay);
        tail_after = read_bytes(tail, tail_size);
        past_tail = read_bytes(tail + tail_size, 16);
        plant_overlay_data(rdram, mode_part_text);
        resident = found_at_their_addresses();

        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        data = static_cast<std::uint32_t>(translated::support::call_address(rdram, &ctx, 0x800975F0u, {5, 0}));
        recorder.trace(false);
        for (const auto& c : recorder.named({"func_8005B368"})) banks.push_back(c.a[0]);
        for (const auto& c : recorder.named({"func_80059200"})) opened.push_back(c.text_a0);
        for (const auto& c : recorder.named({"ovl2_func_80098C1C"})) passes.push_back(static_cast<std::uint32_t>(c.a[2]));

        // What the loading left, read while the overlay's globals are there.
        ASSERT_NE(data, 0u);
        EXPECT_EQ(opened.front(), "cs05a");
        EXPECT_EQ(read_u16(data + CutsceneData::actor_count), 2u);
        // Sorted by frame, the switch taken, each sequence in a data slot of its
        // own with the file's bytes, their bank loaded once.
        const std::uint32_t frames[4] = {1, 2, 4, 9};
        for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(event_field(data, i, E::frame), frames[i]) << i;
        EXPECT_EQ(read_u16(G::model_name_switch), 3u);
        EXPECT_EQ(banks, (std::vector<std::uint32_t>{default_bank(4)}));
        EXPECT_EQ(read_u32(G::sequences_loaded), 2u);
        EXPECT_EQ(read_u32(G::loaded_sequences), 304u) << "the earlier frame's sequence first";
        EXPECT_EQ(read_u32(G::loaded_sequences + 4), 305u);
        std::vector<Bytes> kept;
        for (std::uint32_t i = 0; i < DataSlot::count; ++i) {
            const std::uint32_t key = read_u32(DataSlot::at(i) + DataSlot::key);
            const std::uint32_t block = read_u32(DataSlot::at(i) + DataSlot::block);
            if (key == 304) kept.push_back(read_bytes(block, first_sequence.size()));
            if (key == 305) kept.push_back(read_bytes(block, second_sequence.size()));
        }
        EXPECT_EQ(kept, (std::vector<Bytes>{first_sequence, second_sequence}));
        // The actors' state, the name proper of "pilot_02" ending at its 't'.
        const std::uint32_t states = read_u32(G::actor_states);
        ASSERT_NE(states, 0u);
        EXPECT_EQ(read_u8(states + CutsceneActorState::name_end), 4u);
        EXPECT_EQ(read_u8(states + CutsceneActorState::size + CutsceneActorState::name_end), 3u);

        set_args({frontend_overlay});
        call(load_overlay);
        after_front_end = found_at_their_addresses();
        set_args({missions_overlay});
        call(load_overlay);
        after_missions = found_at_their_addresses();
    });
    EXPECT_EQ(overlay_after, cutscene_overlay);
    EXPECT_EQ(tail_after, Bytes(tail_size, 0)) << "the load zeroes the overlay's tail";
    EXPECT_EQ(past_tail, Bytes(16, 0xAA)) << "and nothing past it";
    EXPECT_EQ(resident, std::vector<bool>(translated::cutscene_functions().size(), true));
    EXPECT_EQ(after_front_end, std::vector<bool>(translated::cutscene_functions().size(), false));
    EXPECT_EQ(after_missions, std::vector<bool>(translated::cutscene_functions().size(), false));

    EXPECT_EQ(passes, (std::vector<std::uint32_t>{0, 1})) << "the model loading's two passes";
}

}  // namespace
