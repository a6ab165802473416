// The profile picture slots on the real picture job: requests, the fades
// around a load, replies matched by job id (scripted ones sent to the
// requester's own queue), the pass order from the current slot, the
// opacity pass and what a hook at the poll sees.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "common/game_hooks.h"
#include "heap/heap.h"
#include "main_menu/main_menu.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "menu_support/menu_support.h"
#include "pictures/tests/pictures_job_fixture.h"
#include "records/frontend.h"
#include "records/hook_frames.h"
#include "records/main_menu.h"
#include "records/pictures.h"
#include "system/system_jobs.h"

namespace {

using namespace translated::records;
using F = FrontendSlot;
using K = ProfileSlotData;
using S = PictureSprite;

// These values and the steps used in most fades below, such as 0.375 and 0.25, are exact in
// binary, so the times can be compared with EXPECT_EQ and no tolerance.
constexpr float fade_top = 1.5f, translucent = 0.5f, alpha_scale = 200.0f, one = 1.0f;
// Scratch memory for a requested name and, 0x100 bytes further on, for a reply. The longest name
// used is 40 characters, so the two do not overlap.
constexpr std::uint32_t asked_at = 0x80573000u;
constexpr std::uint32_t reply_at = 0x80573100u;

void plant_slot_data(std::uint8_t* rdram) {
    using translated::testing::float_datum;
    translated::testing::plant(rdram, {float_datum(K::one, one, "the scales' reset"),
                                       float_datum(K::fade_top, fade_top, "a bound above 1 that no other field holds"),
                                       float_datum(K::threshold, 2147483648.0f, "2^31 of the unsigned conversion"),
                                       float_datum(K::translucent, translucent, "the translucent threshold"),
                                       float_datum(K::alpha, alpha_scale, "an alpha no other constant gives")});
    // "grid.jpg" becomes the name of the empty-slot picture. A slot that loads this name is marked
    // with empty_picture, one that loads another name is not.
    translated::testing::plant_name(rdram, K::empty_name, "grid.jpg");
}

// What a hook at the poll saw: v0, the reply byte and the slots' states.
struct Seen {
    std::uint32_t calls = 0;
    std::uint32_t v0 = 0, reply = 0;
    std::vector<std::uint32_t> states;
};
// The hook is a plain function and cannot capture anything, so what it sees goes through this
// global. Tests reset it before the frame they want to look at.
Seen seen;

// Runs at the poll, before the state pass. The calls add up until a test resets them, while v0,
// the reply and the states are those of the latest poll.
void remember(std::uint8_t* rdram, RegisterContext* ctx) {
    ++seen.calls;
    seen.v0 = mips::lo32(ctx->r[mips::v0]);
    seen.reply = mips::lbu(rdram, ctx->r[mips::sp] + FrontendPollFrame::message);
    seen.states.clear();
    for (std::uint32_t i = 0; i < F::count; ++i) seen.states.push_back(mips::lbu(rdram, mips::addr(F::at(i)) + F::state));
}

// Fixture that drives the slots by one routine, which both takes requests and runs a frame.
// Replies come either from the real picture job or from send_reply(), and a test chooses when it
// calls set_up_slots_on_thread().
class ProfileSlots : public main_menu_test::MainMenuOn<pictures_test::Job> {
protected:
    std::uint32_t list = 0;
    std::uint32_t widgets[F::count] = {};

    // The hook table outlives the test, so the hook is put back first; otherwise a later test
    // would still call remember().
    void TearDown() override {
        translated::support::game_hooks().frontend_slots = translated::support::no_game_hook;
        MainMenuOn::TearDown();
    }

    // On the game thread: the slots reset, their widgets made and their
    // sprites in the front end's draw list, every one shown and opaque.
    void set_up_slots_on_thread(bool with_job) {
        set_up_textures();
        if (with_job) start_job();
        plant_slot_data(rdram);
        list = call_v0(func_80058FEC, {FrontendScene::list_size});
        write_u32(FrontendScene::list, list);
        write_u8(MenuLineFade::current_slot, 0);
        call_v0(ovl1_func_800AF3D0, {});
        for (std::uint32_t i = 0; i < F::count; ++i) {
            widgets[i] = tileless();
            // The slots draw through the widget's sprite whether or not a
            // picture was opened into it yet.
            if (sprite(i) == 0) write_u32(widgets[i] + PictureDescriptor::sprite, call_v0(func_800020C0, {S::size, 0}));
            write_u32(F::at(i) + F::widget, widgets[i]);
            call_v0(func_80058CC0, {list, sprite(i), 10 + i});
            call_v0(func_800590CC, {list, sprite(i), 1});
            // The sprites start with all three low draw flags set and an alpha of 0x77, so the
            // first update has something to clear and a value that was never written stands out.
            write_u32(sprite(i) + S::draw_flags, 0x7);
            write_u8(sprite(i) + S::alpha, 0x77);
        }
    }
    // A name address of 0 means no request: the call then runs one frame and moves the fades by
    // the step, which is passed as the bits of a float.
    void update(float step) { call_v0(ovl1_func_800AF450, {0, 0, std::bit_cast<std::uint32_t>(step)}); }
    // The same routine with a name: it records the request and leaves the slot's time alone. The
    // work starts with the next update().
    void ask(std::uint32_t slot, const std::string& name) {
        write_cstring(asked_at, name);
        call_v0(ovl1_func_800AF450, {slot, asked_at, 0});
    }
    // A reply as the picture job sends one, into the requester's queue.
    void send_reply(std::uint32_t id) {
        write_u32(reply_at + PictureReply::ticket, id);
        call_v0(func_800076A8, {job_, job_, reply_at, 0});
    }
    std::uint32_t sprite(std::uint32_t i) const { return read_u32(widgets[i] + PictureDescriptor::sprite); }
    std::uint32_t state(std::uint32_t i) const { return read_u8(F::at(i) + F::state); }
    float t(std::uint32_t i) const { return read_float(F::at(i) + F::time); }
    std::uint32_t visible(std::uint32_t i) { return call_v0(func_8005907C, {list, sprite(i)}); }
    // Puts a slot into the state of waiting for a given id without starting a load, so a test can
    // decide which reply comes and when.
    void pending(std::uint32_t i, std::uint32_t id) {
        write_u8(F::at(i) + F::state, F::loading);
        write_u8(F::at(i) + F::id, id);
        write_u8(F::at(i) + F::ready, 0);
    }
};

TEST_F(ProfileSlots, TheResetLeavesTheNameAndTheFirstUpdateHidesEverySlot) {
    run_with_files([&] {
        for (std::uint32_t i = 0; i < F::count; ++i) {
            // Filling the slots with 0xAB before the reset makes any field that the reset passes
            // over show up as garbage. The name is written afterwards because it is the field
            // meant to survive.
            write_bytes(F::at(i), std::vector<std::uint8_t>(F::size, 0xAB));
            write_cstring(F::at(i) + F::name, "AB" + std::to_string(i));
        }
        set_up_slots_on_thread(false);
        translated::support::game_hooks().frontend_slots = remember;
        seen = {};
        for (std::uint32_t i = 0; i < F::count; ++i) {
            SCOPED_TRACE(i);
            const std::uint32_t s = F::at(i);
            EXPECT_EQ(read_cstring(s + F::name), "AB" + std::to_string(i)) << "the name stays";
            EXPECT_EQ(read_u16(s + F::x), 0u);
            EXPECT_EQ(read_u16(s + F::y), 0u);
            EXPECT_EQ(read_float(s + F::depth), one);
            EXPECT_EQ(read_u32(s + F::profile), 0u);
            EXPECT_EQ(read_u8(s + F::title), 0u);
            EXPECT_EQ(read_u8(s + F::empty_picture), 1u);
            EXPECT_EQ(read_u8(s + F::ready), 0u);
            EXPECT_EQ(read_float(s + F::opacity), one);
            EXPECT_EQ(read_u8(s + F::id), 0u);
            EXPECT_EQ(read_cstring(s + F::picture), "");
            EXPECT_EQ(read_float(s + F::spin), 0.0f);
        }
        update(0.25f);
        EXPECT_EQ(seen.calls, 0u) << "nothing pending: no poll and no hook";
        for (std::uint32_t i = 0; i < F::count; ++i) {
            EXPECT_EQ(state(i), F::idle);
            EXPECT_EQ(t(i), 0.0f);
            // The flags start at 0x7, and the two low bits are taken away: 0x7 without 0x3 is 0x4.
            EXPECT_EQ(read_u32(sprite(i) + S::draw_flags), 0x4u) << "only the translucent bits go";
            EXPECT_EQ(read_u8(sprite(i) + S::alpha), 0u);
            EXPECT_EQ(visible(i), 0u);
        }
    });
}

TEST_F(ProfileSlots, ARequestFadesOutLoadsOnTheJobAndFadesInTheNewPicture) {
    run_with_files([&] {
        set_up_slots_on_thread(true);
        write_float(F::at(1) + F::time, 0.5f);
        ask(1, "face.jpg");
        EXPECT_EQ(state(1), F::requested);
        EXPECT_EQ(t(1), 0.5f) << "a request changes nothing else";
        // Going from 0.5 down by 0.375 leaves 0.125, so the old picture is still fading out and
        // the load must not have started.
        update(0.375f);
        EXPECT_EQ(state(1), F::requested);
        EXPECT_EQ(t(1), 0.125f);
        const std::uint32_t ticket = read_u32(PictureGlobals::ticket_counter);
        // 0.125 - 0.375 would be negative. The time stops at 0, and the load starts in that same
        // frame.
        update(0.375f);
        EXPECT_EQ(state(1), F::loading) << "the load starts in the frame t reaches 0";
        EXPECT_EQ(t(1), 0.0f);
        // The slot has one byte for the id, so it keeps the low byte of the ticket. Replies are
        // matched by that byte.
        EXPECT_EQ(read_u8(F::at(1) + F::id), ticket & 0xFF);
        EXPECT_EQ(read_u32(PictureGlobals::ticket_counter), ticket + 1);
        int frames = 0;
        // The yield lets the job's thread run and the update polls for its reply. The limit of 200
        // frames turns a reply that never comes into a failed assertion and not an endless loop.
        for (; frames < 200 && state(1) == F::loading; ++frames) {
            yield();
            update(0.375f);
        }
        ASSERT_EQ(state(1), F::fading_in) << "the job's reply arrived";
        EXPECT_EQ(read_u8(F::at(1) + F::ready), 1u);
        EXPECT_EQ(read_u8(F::at(1) + F::empty_picture), 0u) << "not the empty-slot picture";
        EXPECT_EQ(t(1), 0.0f) << "the reply's frame only takes it";
        // Four steps of 0.375 reach 1.5, the bound itself. One more would give 1.875: the time is
        // held at 1.5 and the slot goes idle, which happens only once the bound is passed.
        for (float expected : {0.375f, 0.75f, 1.125f, 1.5f}) {
            update(0.375f);
            EXPECT_EQ(t(1), expected);
        }
        EXPECT_EQ(state(1), F::fading_in) << "exactly at the bound it keeps fading";
        update(0.375f);
        EXPECT_EQ(t(1), fade_top);
        EXPECT_EQ(state(1), F::idle);
        // Each test that starts the job ends with this call, made while still on the game thread.
        call_v0(ovl1_func_800A5030, {});
    });
}

// With the heap refusing the request no reply will come: the slot fades its
// picture back in and counts as ready (the page waits for every slot), and
// a later reply whose ticket ends in 0xFF is not taken as its own.
TEST_F(ProfileSlots, APictureTheHeapCouldNotQueueIsNotWaitedFor) {
    run_with_files([&] {
        set_up_slots_on_thread(true);
        // A recognisable id, so it can be seen that a failed request does not overwrite it. It
        // also differs from the 0xFF sent below.
        write_u8(F::at(1) + F::id, 0x12);
        // With the heap's blocks taken there is no room to queue the request. They are given back
        // before the closing call.
        const std::vector<std::uint32_t> taken = take_every_heap_block();
        ask(1, "face.jpg");
        const std::uint32_t ticket = read_u32(PictureGlobals::ticket_counter);
        update(0.5f);
        EXPECT_EQ(read_u32(PictureGlobals::ticket_counter), ticket) << "nothing was posted";
        EXPECT_EQ(state(1), F::fading_in);
        EXPECT_EQ(read_u8(F::at(1) + F::ready), 1u);
        EXPECT_EQ(read_u8(F::at(1) + F::id), 0x12u) << "no job id stored for a load never asked";
        send_reply(0xFF);
        update(0.5f);
        EXPECT_EQ(state(1), F::fading_in) << "a stranger's reply changes nothing";
        // The failing frame left the time at 0, so this is the first step of the fade in: 0 + 0.5.
        EXPECT_EQ(t(1), 0.5f);
        // From 0.5 the time goes to 1.0, to 1.5 and then past the bound, so three updates are
        // enough and eight leave room.
        for (int frames = 0; frames < 8 && state(1) != F::idle; ++frames) update(0.5f);
        EXPECT_EQ(state(1), F::idle) << "the picture it held is back";
        give_back(taken);
        call_v0(ovl1_func_800A5030, {});
    });
}

TEST_F(ProfileSlots, TheEmptySlotPictureIsMarkedWhenItsReplyComes) {
    run_with_files([&] {
        set_up_slots_on_thread(true);
        ask(2, "grid.jpg");
        update(0.5f);
        ASSERT_EQ(state(2), F::loading);
        for (int frames = 0; frames < 400 && state(2) == F::loading; ++frames) {
            yield();
            update(0.5f);
        }
        ASSERT_EQ(state(2), F::fading_in);
        // The flag is cleared by hand, so the 1 found at the end must come from the second reply.
        write_u8(F::at(2) + F::empty_picture, 0);
        // The flag is decided at the reply; a fresh one for the same name again marks it.
        ask(2, "grid.jpg");
        // A time of 0 ends the fade out at once, and the next update starts the load.
        write_float(F::at(2) + F::time, 0.0f);
        update(0.5f);
        for (int frames = 0; frames < 400 && state(2) == F::loading; ++frames) {
            yield();
            update(0.5f);
        }
        EXPECT_EQ(read_u8(F::at(2) + F::empty_picture), 1u);
        call_v0(ovl1_func_800A5030, {});
    });
}

TEST_F(ProfileSlots, AReplyAdvancesOnlyTheSlotWithItsIdAndAStrangerIsDropped) {
    run_with_files([&] {
        // No job runs here, so the replies in the queue are just those the test sends.
        set_up_slots_on_thread(false);
        translated::support::game_hooks().frontend_slots = remember;
        pending(0, 7);
        pending(1, 8);
        seen = {};
        update(0.25f);
        EXPECT_EQ(seen.calls, 1u);
        EXPECT_EQ(seen.v0, 0u) << "no reply waits";
        EXPECT_EQ(state(0), F::loading);
        EXPECT_EQ(state(1), F::loading);

        send_reply(8);
        seen = {};
        update(0.25f);
        EXPECT_EQ(seen.calls, 1u) << "one poll a frame";
        EXPECT_EQ(seen.v0, 1u);
        EXPECT_EQ(seen.reply, 8u);
        // Slot 1 is still loading when the hook looks, although its reply has already been taken
        // from the queue. It changes to fading in during the pass that follows.
        EXPECT_EQ(seen.states, (std::vector<std::uint32_t>{F::loading, F::loading, F::idle}))
            << "the hook sees the slots before the pass";
        EXPECT_EQ(state(0), F::loading);
        EXPECT_EQ(state(1), F::fading_in);
        EXPECT_EQ(read_u8(F::at(1) + F::ready), 1u);
        EXPECT_EQ(read_u8(F::at(0) + F::ready), 0u);

        // The slots are compared byte for byte. The update uses a step of 0 so that slot 1,
        // already fading in, does not move and spoil the comparison.
        const std::vector<std::uint8_t> before = read_bytes(F::at(0), F::size * F::count);
        send_reply(9);
        update(0.0f);
        EXPECT_EQ(seen.reply, 9u);
        EXPECT_EQ(read_bytes(F::at(0), F::size * F::count), before) << "an id no slot holds changes nothing";
        // Polling by hand returns 0, so the reply with the unknown id was taken out of the queue
        // and cannot turn up in a later frame.
        EXPECT_EQ(call_v0(ovl1_func_800A512C, {reply_at}), 0u) << "and the reply is gone";

        send_reply(7);
        update(0.0f);
        EXPECT_EQ(state(0), F::fading_in);
    });
}

TEST_F(ProfileSlots, ARequestDuringALoadStartsASecondJobAndTheFirstReplyIsDropped) {
    run_with_files([&] {
        set_up_slots_on_thread(true);
        ask(0, "face.jpg");
        update(0.5f);
        const std::uint32_t first = read_u8(F::at(0) + F::id);
        // A request is accepted while the slot is loading and sends it back to requested. The next
        // update starts another job, and the new id replaces the first, which is why the first
        // reply finds no slot.
        ask(0, "other.jpg");
        update(0.5f);
        const std::uint32_t second = read_u8(F::at(0) + F::id);
        EXPECT_NE(second, first);
        EXPECT_EQ(state(0), F::loading);
        EXPECT_EQ(read_cstring(F::at(0) + F::picture), "other.jpg");
        // Both replies come; only the second one's id is the slot's.
        std::vector<std::uint32_t> replies;
        translated::support::game_hooks().frontend_slots = remember;
        for (int frames = 0; frames < 400 && state(0) == F::loading; ++frames) {
            yield();
            // Cleared before each frame, so a v0 of 1 means that a reply came in this frame and is
            // not counted twice.
            seen = {};
            update(0.5f);
            if (seen.v0 == 1) replies.push_back(seen.reply);
        }
        EXPECT_EQ(state(0), F::fading_in);
        // Both replies were polled, in the order the jobs were started, and the slot went on
        // loading through the first.
        EXPECT_EQ(replies, (std::vector<std::uint32_t>{first, second}));
        call_v0(ovl1_func_800A5030, {});
    });
}

TEST_F(ProfileSlots, TheStatePassStartsAtTheCurrentSlot) {
    struct Case {
        std::int8_t current;
        std::vector<std::uint32_t> order;
    };
    // The pass goes round from the current slot: for 1 the order is 1, 2, 0. A current slot
    // outside 0 to 2, such as -1 or 5, gives the same order as slot 2.
    const Case cases[] = {{0, {0, 1, 2}}, {2, {2, 0, 1}}, {1, {1, 2, 0}}, {-1, {2, 0, 1}}, {5, {2, 0, 1}}};
    run_with_files([&] {
        set_up_slots_on_thread(true);
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.current));
            write_u8(MenuLineFade::current_slot, static_cast<std::uint8_t>(c.current));
            for (std::uint32_t i = 0; i < F::count; ++i) {
                ask(i, "grid.jpg");
                // With their times at 0 all three slots start loading in the same update, so the
                // tickets show the order within a single pass.
                write_float(F::at(i) + F::time, 0.0f);
            }
            const std::uint32_t ticket = read_u32(PictureGlobals::ticket_counter);
            update(0.5f);
            // The loads are started in the pass's order: their tickets follow it.
            for (std::uint32_t k = 0; k < F::count; ++k)
                EXPECT_EQ(read_u8(F::at(c.order[k]) + F::id), (ticket + k) & 0xFF) << k;
            for (int frames = 0; frames < 400 && (state(0) == F::loading || state(1) == F::loading || state(2) == F::loading);
                 ++frames) {
                yield();
                // The step is 0, so a slot whose reply came early waits at time 0 in fading in
                // until the others have caught up.
                update(0.0f);
            }
            EXPECT_EQ(state(0) + state(1) + state(2), 3 * F::fading_in) << "every reply came";
        }
        call_v0(ovl1_func_800A5030, {});
    });
}

TEST_F(ProfileSlots, TheOpacityDecidesTranslucentDrawingAlphaAndVisibility) {
    struct Case {
        float t, scale;
        bool translucent, visible;
    };
    // What counts is the product of time and scale. A product above 0 and below 0.5 draws
    // translucent, and visibility follows the alpha: 0.004 * 200 = 0.8 is cut to 0, so that sprite
    // is translucent yet hidden. At 0.25 the alpha is 50 and the sprite shows.
    const Case cases[] = {
        {0.0f, 1.0f, false, false},   // hidden
        {1.0f, 0.0f, false, false},   // hidden through the scale
        {0.25f, 1.0f, true, true},    // below the threshold
        {0.5f, 1.0f, false, true},    // at it
        {1.0f, 1.0f, false, true},    // above
        {1.0f, 0.004f, true, false},  // an alpha below 1 hides it, translucent or not
    };
    run_with_files([&] {
        set_up_slots_on_thread(false);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.t * c.scale);
            write_float(F::at(1) + F::time, c.t);
            write_float(F::at(1) + F::opacity, c.scale);
            // Bit 8 has nothing to do with translucency and must survive: the result is 0x100 or
            // 0x103.
            write_u32(sprite(1) + S::draw_flags, 0x100);
            update(0.0f);
            const float o = c.t * c.scale;
            EXPECT_EQ(read_u32(sprite(1) + S::draw_flags), c.translucent ? 0x103u : 0x100u);
            EXPECT_EQ(read_u8(sprite(1) + S::alpha), static_cast<std::uint32_t>(o * alpha_scale) & 0xFF);
            EXPECT_EQ(visible(1), c.visible ? 1u : 0u);
        }
    });
}

TEST_F(ProfileSlots, AFadeOutWithoutARequestEndsIdleAtZero) {
    run_with_files([&] {
        set_up_slots_on_thread(false);
        write_u8(F::at(0) + F::state, F::fading_out);
        write_float(F::at(0) + F::time, 0.5f);
        update(0.25f);
        EXPECT_EQ(t(0), 0.25f);
        update(0.25f);
        EXPECT_EQ(t(0), 0.0f);
        // Going idle takes a time below 0, not equal to it. The slot therefore spends one more
        // frame at 0 before the next step ends the fade.
        EXPECT_EQ(state(0), F::fading_out) << "0 is not below 0";
        update(0.25f);
        EXPECT_EQ(t(0), 0.0f);
        EXPECT_EQ(state(0), F::idle);
        // State 9 is not one the update handles, so the time stays at 0.5 even with a step of
        // 0.25.
        write_u8(F::at(0) + F::state, 9);
        write_float(F::at(0) + F::time, 0.5f);
        update(0.25f);
        EXPECT_EQ(t(0), 0.5f) << "an unknown state does nothing";
    });
}

// Requests come from mods too: they need no game thread.
class ProfileRequests : public main_menu_test::MainMenuTest {};

TEST_F(ProfileRequests, ALongNameIsCutTo31BytesAndTheStateAfterTheFieldHolds) {
    const std::string name(40, 'n');
    write_cstring(asked_at, name);
    // A value planted in the widget field shows whether the long name ran over the fields of the
    // slot.
    write_u32(F::at(1) + F::widget, 0x80112233u);
    // The notice about the cut goes to stdout, so the output is captured around the call.
    testing::internal::CaptureStdout();
    call_v0(ovl1_func_800AF450, {1, asked_at, 0});
    const std::string out = testing::internal::GetCapturedStdout();
    // 31 characters and the terminating zero make up the 32 bytes of the field.
    EXPECT_EQ(read_cstring(F::at(1) + F::picture), name.substr(0, 31));
    EXPECT_EQ(read_u8(F::at(1) + F::state), F::requested);
    EXPECT_EQ(read_u32(F::at(1) + F::widget), 0x80112233u);
    EXPECT_NE(out.find("[aesk] ovl1_func_800AF450: a picture name of 32 bytes or more is cut to 31"), std::string::npos) << out;
    // 31 characters fit whole, silently.
    write_cstring(asked_at, name.substr(0, 31));
    testing::internal::CaptureStdout();
    call_v0(ovl1_func_800AF450, {1, asked_at, 0});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(read_cstring(F::at(1) + F::picture), name.substr(0, 31));
}

TEST_F(ProfileRequests, ASlotAboveTwoStopsNamingTheRoutine) {
    write_cstring(asked_at, "face.jpg");
    // The valid slots are 0 to 2, so 3 is the first one refused and 0xFF the largest that a byte
    // can hold.
    for (std::uint32_t slot : {3u, 0xFFu}) {
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                call_v0(ovl1_func_800AF450, {slot, asked_at, 0});
            },
            ::testing::ExitedWithCode(1), "ovl1_func_800AF450");
    }
    // 0x302 has a low byte of 2, so the request goes to slot 2 and is not refused as too large.
    call_v0(ovl1_func_800AF450, {0x302u, asked_at, 0});
    EXPECT_EQ(read_cstring(F::at(2) + F::picture), "face.jpg") << "only the low byte names the slot";
    EXPECT_EQ(read_u8(F::at(2) + F::state), F::requested);
}

}  // namespace
