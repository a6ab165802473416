// The picture job on game threads with the real job system: tiles appear
// one per turn while the requester reads the ready ones, tickets and their
// wrap, a tileless descriptor and one already holding textures, the hook
// point after the send, posts to a full queue, replies kept until taken,
// and a stop in the middle of a picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/game_hooks.h"
#include "aesk_testing/translated/jpeg_reference.h"
#include "pictures/tests/pictures_job_fixture.h"
#include "system/system_jobs.h"

namespace {

using namespace translated::records;
using picture_test::Bytes;
using picture_test::cjpeg;
using picture_test::pattern;
using D = PictureDescriptor;

using pictures_test::Job;

// The picture is 64 x 48 and the tiles are 32 x 16, so the grid is 2 x 3 and six tiles are
// expected. The requester runs at the job's priority, so each yield gives the job one turn.
TEST_F(Job, TilesAppearOnePerTurnAndTheReplyCarriesThePostsTicket) {
    run_with_files([&] {
        set_up_textures();
        start_job();
        EXPECT_EQ(read_u32(PictureGlobals::ticket_counter), 1u);
        const std::uint32_t d = call_v0(ovl1_func_800A5428, {2, 32, 16, 0});
        const std::uint32_t ticket = post(d);
        EXPECT_EQ(ticket, 1u);
        std::vector<std::uint32_t> seen;
        int reply = -1;
        for (int turn = 0; turn < 100 && reply < 0; ++turn) {
            yield();
            // The tile count is checked first because the id array exists only once the job has
            // built the grid. A count is noted only when it changes, and before polling, so the
            // last tile is recorded even if the reply arrives in the same turn.
            if (read_u32(d + D::tile_count) != 0 && (seen.empty() || seen.back() != ready(d))) seen.push_back(ready(d));
            reply = poll();
        }
        EXPECT_EQ(reply, 1);
        EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6})) << "one tile a turn, every one seen";
        EXPECT_EQ(sprite_ids(d), descriptor_ids(d));
        // Stopping returns -1 and leaves -1 as the job id, which marks that no job is running.
        EXPECT_EQ(call_v0(ovl1_func_800A5030, {}), 0xFFFFFFFFu);
        EXPECT_EQ(read_u32(PictureGlobals::job_id), 0xFFFFFFFFu);
    });
}

// The counter is a full word, but a ticket is its low byte. From 254 the posts return 254, 255, 0
// and 1 while the counter goes on to 258.
TEST_F(Job, TicketBytesWrapAfter256PostsAndATilelessDescriptorRepliesAtOnce) {
    run_with_files([&] {
        set_up_textures();
        start_job();
        // This has to follow start_job, which sets the counter to 1.
        write_u32(PictureGlobals::ticket_counter, 254);
        for (std::uint32_t expected : {254u, 255u, 0u, 1u}) {
            const std::uint32_t d = tileless();
            EXPECT_EQ(post(d), expected);
            EXPECT_EQ(wait_reply(), static_cast<int>(expected));
            EXPECT_EQ(read_u32(d + D::tile_count), 0u);
        }
        EXPECT_EQ(read_u32(PictureGlobals::ticket_counter), 258u);
        call_v0(ovl1_func_800A5030, {});
    });
}

TEST_F(Job, ADescriptorHoldingTexturesReloadsThemInPlace) {
    run_with_files([&] {
        set_up_textures();
        const std::uint32_t d = opened();
        const std::vector<std::uint16_t> ids = descriptor_ids(d);
        const Bytes first = texels(ids[0]);
        // The texels are zeroed after a copy is saved, so they can match again only if the job
        // decoded the picture anew. The unchanged ids show that no new textures were made for it.
        write_bytes(read_u32(image_record(ids[0]) + TextureImageRecord::data_address), Bytes(first.size(), 0));
        start_job();
        post(d);
        EXPECT_GE(wait_reply(), 0);
        EXPECT_EQ(descriptor_ids(d), ids);
        EXPECT_EQ(texels(ids[0]), first) << "built again into its own texture";
        call_v0(ovl1_func_800A5030, {});
    });
}

struct HookSeen {
    std::uint32_t descriptor = 0, ticket = 0, reply = 0, stack_top = 0;
    std::string name;
    int calls = 0;
};
// The hook lambda captures nothing, so it leaves its findings in this file-level object. The test
// clears it at the start, because it outlives a single test.
HookSeen hook_seen;

TEST_F(Job, AtTheHookS3IsTheRequestAndSpPlus16TheReply) {
    hook_seen = {};
    // The hook reads the job's registers at the moment after the send: s3 leads to the request,
    // and a stack slot holds the reply's address. The fixture's TearDown puts the empty hook back.
    translated::support::game_hooks().picture_reply_sent = [](std::uint8_t* rdram, RegisterContext* ctx) {
        const mips::gpr request = ctx->r[mips::s3];
        hook_seen.descriptor = mips::lo32(mips::lw(rdram, request + PictureRequest::descriptor));
        // Reading ends at the terminating 0 or after 16 characters, so a name without an end
        // cannot keep the loop running.
        for (std::uint32_t i = 0; i < 16 && mips::lbu(rdram, request + PictureRequest::name + i) != 0; ++i) {
            hook_seen.name.push_back(static_cast<char>(mips::lbu(rdram, request + PictureRequest::name + i)));
        }
        hook_seen.reply = mips::lo32(mips::lw(rdram, ctx->r[mips::sp] + PictureJob::reply_address));
        // The reply address was cut to 32 bits for storing, so it is sign-extended again to the
        // form the memory helpers take.
        hook_seen.ticket = mips::lo32(mips::lw(rdram, mips::sx32(hook_seen.reply) + PictureReply::ticket));
        ++hook_seen.calls;
    };
    run_with_files([&] {
        set_up_textures();
        start_job();
        const std::uint32_t d = tileless();
        // A ticket above 255 separates the two forms: the reply record holds the whole 0x1234,
        // while the requester's poll delivers the byte 0x34.
        write_u32(PictureGlobals::ticket_counter, 0x1234);
        post(d);
        EXPECT_EQ(wait_reply(), 0x34);
        EXPECT_EQ(hook_seen.calls, 1);
        EXPECT_EQ(hook_seen.descriptor, d);
        EXPECT_EQ(hook_seen.name, "grid.jpg");
        EXPECT_EQ(hook_seen.ticket, 0x1234u);
        const std::uint32_t job = job_record(read_u32(PictureGlobals::job_id));
        // The expected address is worked out from the job record alone: its stack top, less the
        // distance to the body's frame, plus the reply's offset in that frame.
        EXPECT_EQ(hook_seen.reply, read_u32(job + GameJob::stack_top) - PictureJob::body_below_top + PictureJob::reply)
            << "the reply in the body's frame";
        call_v0(ovl1_func_800A5030, {});
    });
}

TEST_F(Job, NinePostsToAQueueOfEightLoseNothing) {
    run_with_files([&] {
        set_up_textures();
        std::vector<std::uint32_t> ds;
        for (int i = 0; i < 9; ++i) ds.push_back(tileless());
        // The descriptors are made before this count and the job is started after it. Equality at
        // the end therefore covers what the job itself took as well as the requests.
        const auto before = heap();
        start_job();
        std::vector<std::uint32_t> tickets;
        for (std::uint32_t d : ds) tickets.push_back(post(d));  // the ninth waits for room
        std::vector<std::uint32_t> replies;
        for (int i = 0; i < 9; ++i) {
            const int t = wait_reply();
            ASSERT_GE(t, 0) << "reply " << i;
            replies.push_back(static_cast<std::uint32_t>(t));
        }
        // Comparing the lists in order shows that replies come in the order of the posts,
        // including the ninth, which had to wait.
        EXPECT_EQ(replies, tickets);
        // The extra turns give the job time to send a stray reply before the poll checks that none
        // is waiting.
        for (int i = 0; i < 20; ++i) yield();
        EXPECT_EQ(poll(), -1) << "no reply twice";
        call_v0(ovl1_func_800A5030, {});
        EXPECT_EQ(heap(), before) << "every request block went back";
    });
}

TEST_F(Job, ASecondReplyWaitsUntilTheFirstIsTaken) {
    run_with_files([&] {
        set_up_textures();
        start_job();
        const std::uint32_t first = post(tileless());
        const std::uint32_t second = post(tileless());
        // Fifty turns are plenty for both tileless requests, so the second reply is held back
        // because the first is still there and not for lack of time.
        for (int i = 0; i < 50; ++i) yield();
        EXPECT_EQ(call_v0(func_80007578, {job_}), 1u);
        EXPECT_EQ(poll(), static_cast<int>(first));
        // No turn is given between these two polls, so the job has had no chance to send the
        // second reply yet. It arrives once wait_reply yields.
        EXPECT_EQ(poll(), -1) << "the second was not written over the first";
        EXPECT_EQ(wait_reply(), static_cast<int>(second));
        call_v0(ovl1_func_800A5030, {});
    });
}

TEST_F(Job, StoppingAfterTheThirdTileGivesEverythingBack) {
    run_with_files([&] {
        set_up_textures();
        const std::uint32_t d = opened();
        // Opened before: the grid is the descriptor's and stays.
        for (std::uint32_t i = 0; i < 6; ++i) write_u16(read_u32(d + D::texture_ids) + 2 * i, TextureSlot::none);
        const auto before = heap();
        start_job();
        post(d);
        // The loop leaves as soon as three tiles are ready, so the stop reaches the job halfway
        // through the six, with its decoder memory still in use.
        for (int turn = 0; turn < 100 && ready(d) < 3; ++turn) yield();
        ASSERT_EQ(ready(d), 3u);
        EXPECT_EQ(call_v0(ovl1_func_800A5030, {}), 0xFFFFFFFFu);
        EXPECT_EQ(heap(), before) << "request, both decoder states and buffers freed";
        // A stopped request gets no reply, so a requester must not go on waiting for its ticket
        // after a stop.
        EXPECT_EQ(poll(), -1);
    });
}

TEST_F(Job, AMissingPictureRepliesAtOnceWithNoTiles) {
    run_with_files([&] {
        set_up_textures();
        start_job();
        const std::uint32_t d = call_v0(ovl1_func_800A5428, {2, 32, 16, 0});
        // Capturing starts before the post because the message is printed during the job's turns,
        // which happen inside wait_reply.
        testing::internal::CaptureStdout();
        const std::uint32_t ticket = post(d, "gone.jpg");
        const int reply = wait_reply();
        const std::string out = testing::internal::GetCapturedStdout();
        // A failed opening is still answered with its own ticket, so the requester's wait ends. It
        // can tell the failure from success by the tile count of 0.
        EXPECT_EQ(reply, static_cast<int>(ticket));
        EXPECT_EQ(read_u32(d + D::tile_count), 0u);
        EXPECT_EQ(out, "[aesk] ovl1_func_800A3760: picture \"gone.jpg\" not opened (status 1)\n");
        call_v0(ovl1_func_800A5030, {});
    });
}

TEST_F(Job, ANameTheRequestCannotHoldIsRefusedAndStillAnswered) {
    run_with_files([&] {
        set_up_textures();
        start_job();
        const std::uint32_t d = call_v0(ovl1_func_800A5428, {2, 32, 16, 0});
        testing::internal::CaptureStdout();
        // The name has as many characters as the field has bytes, 64, which leaves no room for the
        // terminating 0. The longest name that fits is 63 characters.
        const std::uint32_t ticket = post(d, std::string(PictureRequest::name_size, 'n'));
        const int reply = wait_reply();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(reply, static_cast<int>(ticket));
        EXPECT_EQ(read_u32(d + D::tile_count), 0u);
        // The refusal message comes from the posting routine and is looked for within the output,
        // so other lines may be printed along with it.
        EXPECT_NE(out.find("[aesk] ovl1_func_800A5078: a picture name of 64 bytes or more is refused\n"), std::string::npos) << out;
        call_v0(ovl1_func_800A5030, {});
    });
}

}  // namespace
