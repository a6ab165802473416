// The projectile on the game's task system: its flight against the closed
// form of motion under gravity, the trail, the nearest hit over the blocker
// list, the owner's immunity, the ground impact, the blast's fall-off in
// double, the end effect and sound, the change and query messages and the
// three sprites it draws.
#include "records/level.h"
#include "records/terrain.h"
#include "shots/tests/shots_fixture.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace shots_test;
using P = ProjectileData;
using N = PointSpriteNode;

// Adds nothing to the shared fixture. The empty subclass gives these tests a suite name of their
// own, and the later blocks of the file hang on it as well.
class Projectile : public ShotsTest {};

TEST_F(Projectile, CreationSetsUpTheSpritesAndTheTwoListEntries) {
    write_u16(ShotGlobals::sprite_texture, 0x1234);
    const std::uint32_t h = projectile(9, player, {10, 20, 30}, {40, -8, 4}, 2.0f, 321);
    const std::uint32_t D = data_of(h);
    ASSERT_NE(D, 0u);
    const V p = vec(D + P::position);
    // A new projectile does not start at the point it is given but one launch step ahead, at from
    // + velocity / launch_divisor. With a divisor of 4, which the flight tests below rely on, that
    // is (10 + 10, 20 - 2, 30 + 1) = (20, 18, 31).
    EXPECT_FLOAT_EQ(p.x, 10 + 40 / Values::launch_divisor);
    EXPECT_FLOAT_EQ(p.y, 20 - 8 / Values::launch_divisor);
    EXPECT_FLOAT_EQ(p.z, 30 + 4 / Values::launch_divisor);
    // Sprite 0 is the head at the full size. The two trail sprites scale that size by their own
    // factors, so the expected values are formed in float as products and compared exactly.
    const float sizes[3] = {2.0f, 2.0f * Values::trail1_size, 2.0f * Values::trail2_size};
    const std::uint32_t alphas[3] = {0xFF, 0xC0, 0x60};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint32_t n = D + P::node(i);
        EXPECT_EQ(read_u16(n + N::flags), N::sprite_flags) << i;
        EXPECT_EQ(read_u16(n + N::texture), 0x1234u) << i;
        EXPECT_EQ(read_float(n + N::width), sizes[i]) << i;
        EXPECT_EQ(read_float(n + N::height), sizes[i]) << i;
        EXPECT_EQ(read_u8(n + N::alpha), alphas[i]) << i;
        EXPECT_EQ(read_u8(n + N::colour), 0xFFu) << i;
    }
    EXPECT_EQ(read_u16(D + P::power), 321u);
    EXPECT_EQ(read_u16(D + P::owner), player);
    EXPECT_EQ(read_u8(D + P::type_code), 9u);
    EXPECT_EQ(read_float(D + P::blast_radius), Values::blast_radius);
    EXPECT_EQ(read_u8(D + P::has_hit), 0u);
    // The list is walked from its head and searched for the handle, so the check does not depend
    // on where in the list the new task was filed.
    const auto listed = tasks_along(read_u16(ObjectListHeads::at(ObjectListHeads::shots)));
    EXPECT_NE(std::find(listed.begin(), listed.end(), h), listed.end());
}

TEST_F(Projectile, FlightFollowsTheClosedFormUnderGravityAndTheTrailFollows) {
    const V from{10, -50, 20}, v0{30, -40, 15};
    const double dt = 1.0 / 30, g = Values::gravity, w = Values::trail_weight;
    const std::uint32_t h = projectile(8, player, from, v0);
    const std::uint32_t D = data_of(h);
    const V start = vec(D + P::position);
    // Both trail points are taken to start on the projectile itself, so they lag by nothing until
    // the first step has moved it.
    V t1 = start, t2 = start;
    for (int n = 1; n <= 120; ++n) {
        step(h, static_cast<float>(dt));
        // A fatal check, because the reads below go through the task's data block, which means
        // nothing once the task has ended.
        ASSERT_TRUE(alive(h)) << n;
        // The position moves with the velocity from before the step, and gravity is added to the
        // velocity afterwards. Step k therefore adds g * dt * dt * (k - 1) to y, and n steps sum
        // to g * dt * dt * n * (n - 1) / 2: nothing after step 1, three units of g * dt * dt after
        // step 3. Adding gravity before the move would give n * (n + 1) / 2 and fail here at once.
        const V e{start.x + n * v0.x * dt, start.y + n * v0.y * dt + g * dt * dt * n * (n - 1) / 2.0, start.z + n * v0.z * dt};
        const V p = vec(D + P::position);
        // A relative tolerance with a floor: a value of 200 may be off by 0.002, and one below 1
        // by 0.00001. The float position gathers rounding over 120 steps, so a fixed small bound
        // would be too strict far from the origin.
        const auto near = [](double got, double want) { return std::fabs(got - want) <= 1e-5 * std::max(1.0, std::fabs(want)); };
        EXPECT_TRUE(near(p.x, e.x) && near(p.y, e.y) && near(p.z, e.z)) << n << ": " << p.y << " against " << e.y;
        EXPECT_NEAR(read_float(D + P::velocity + 4), v0.y + g * dt * n, 1e-4) << n;
        // Each trail point keeps the share w of its distance to the point ahead of it. The first
        // follows the projectile's new position and the second follows the first one's new
        // position, so these two lines must stay in this order.
        t1 = {e.x + w * (t1.x - e.x), e.y + w * (t1.y - e.y), e.z + w * (t1.z - e.z)};
        t2 = {t1.x + w * (t2.x - t1.x), t1.y + w * (t2.y - t1.y), t1.z + w * (t2.z - t1.z)};
        const V q1 = vec(D + P::trail1), q2 = vec(D + P::trail2);
        EXPECT_TRUE(near(q1.y, t1.y) && near(q2.y, t2.y) && near(q1.x, t1.x) && near(q2.z, t2.z)) << n;
    }
    // No blocker was placed, so a message here would mean that the flight met something which is
    // not in the list.
    EXPECT_TRUE(hits.empty());
}

// Of the objects the segment meets the nearest takes the hit; of two at the
// same fraction, the earlier in the list.
TEST_F(Projectile, TheNearestObjectOnTheSegmentIsHitAndTiesKeepTheEarlier) {
    struct Case {
        const char* name;
        std::uint32_t first_priority, second_priority;
    };
    // The two equal spheres swap priorities between the cases, so that the tie is tried with
    // either of them first in the blocker list.
    for (const Case& c : {Case{"first_higher", 30, 20}, Case{"second_higher", 20, 30}}) {
        SCOPED_TRACE(c.name);
        // The sphere world, the recorded hits and the explosion count outlive a pass of the loop,
        // and the checks below count from zero.
        world.spheres.clear();
        hits.clear();
        calls.explosions = 0;
        // The far sphere's front lies at z = 40 and that of the two near ones at 20, so on a
        // segment from 0 to 60 they are met at about 2/3 and 1/3.
        const std::uint32_t far = blocker(1, 40, {0, 0, 45}, 5);
        const std::uint32_t a = blocker(2, c.first_priority, {0, 0, 25}, 5);
        const std::uint32_t b = blocker(3, c.second_priority, {0, 0, 25}, 5);
        const std::uint32_t other = create(10);  // no instance: never hit
        call_v0(func_80035A54, {read_u16(CameraGlobals::camera_blocker_list), record_of(other)});
        // Launched to z = -60, then stepped to 0: the segment runs to 60.
        const std::uint32_t h = projectile(9, other, {0, 0, -210}, {0, 0, 600}, 2.0f, 77);
        // With its normal radius the blast would send messages of its own to the spheres around
        // the impact. A radius of 0 leaves the direct hit as the one message to count.
        change(h, ShotChange::blast_radius, 0.0f);
        step(h, 0.1f);
        const auto order = tasks_along(read_u16(CameraGlobals::camera_blocker_list));
        // The order is read back from the list itself, so the test holds however the list sorts
        // its priorities.
        const std::uint32_t earlier = std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b) ? a : b;
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].target, earlier);
        EXPECT_EQ(hits[0].sender, h);
        EXPECT_EQ(hits[0].owner, other);
        EXPECT_EQ(hits[0].kind, 9u);
        EXPECT_EQ(hits[0].amount, 77u);
        // A direct hit carries a detail, while the messages of a blast, tested further down, carry
        // 0 there.
        EXPECT_NE(hits[0].detail, 0u);
        EXPECT_FALSE(alive(h));
        EXPECT_EQ(calls.explosions, 1u) << "the end effect after a hit";
        // The blocker list is shared by both cases, so the tasks of this one must be gone before
        // the next builds its own.
        for (std::uint32_t t : {far, a, b, other}) end(t);
        stand_ins.clear();
    }
}

// The owner's sphere is put on the path in front of another target. A hit on the one behind can
// then come about only if the owner was passed over.
TEST_F(Projectile, TheOwnerIsNeverHitAndTheHitCountsOnlyThePlayersOwn) {
    struct Case {
        const char* name;
        bool player_owns, cutscene;
        std::uint32_t counted;
    };
    for (const Case& c : {Case{"player", true, false, 1}, Case{"player_in_cutscene", true, true, 0}, Case{"other", false, false, 0}}) {
        SCOPED_TRACE(c.name);
        world.spheres.clear();
        hits.clear();
        write_u32(player_hit_count, 0);
        write_u8(game_cutscene_active, c.cutscene ? 1 : 0);
        const std::uint32_t owner = c.player_owns ? player : create(45);
        // The owner needs an instance with a sphere to be something the segment can meet. Without
        // one it would be missed for that reason and the test would show nothing about immunity.
        write_u32(record_of(owner) + GameTaskRecord::instance, instance(9));
        world.spheres.push_back({instance(9), 0, 0, 10, 5});
        // The instances are planted after the sphere has been added, so that the planted set
        // includes the owner's.
        world.plant_instances(rdram);
        call_v0(func_80035A54, {read_u16(CameraGlobals::camera_blocker_list), record_of(owner)});
        // The front of this sphere is at z = 35 and the owner's at 5, both within the segment from
        // 0 to 60.
        const std::uint32_t behind = blocker(4, 20, {0, 0, 40}, 5);
        const std::uint32_t h = projectile(8, owner, {0, 0, -210}, {0, 0, 600});
        // The blast does reach the owner, so it is switched off to keep the single message that
        // the next check asks for.
        change(h, ShotChange::blast_radius, 0.0f);
        step(h, 0.1f);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].target, behind);
        EXPECT_EQ(read_u32(player_hit_count), c.counted);
        end(behind);
        if (!c.player_owns) end(owner);
        // The player's task lives on through all the cases and stays filed in the old list. A new
        // list lets the next case start without it.
        write_u16(CameraGlobals::camera_blocker_list, static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
    }
}

TEST_F(Projectile, AGroundImpactOfKindOneSpawnsTheEffect) {
    // The kind the ground routine gives: 1 on tiles that reach the surface,
    // and on tiles that cross it where the lattice lies at or below it.
    struct Ground {
        std::uint8_t flags;
        std::uint32_t surface_level, kind;
    };
    // Flags of 0 give kind 0. A crossing tile gives 1 or 0 with the surface level alone, so both
    // sides of that choice are run over the same ground height.
    for (const Ground g : {Ground{translated::records::TerrainTileDescriptor::reaches_surface, 0, 1}, Ground{0, 0, 0},
                           Ground{translated::records::TerrainTileDescriptor::crosses_surface, 0, 1},
                           Ground{translated::records::TerrainTileDescriptor::crosses_surface, 1, 0}}) {
        const std::uint32_t kind = g.kind;
        SCOPED_TRACE(testing::Message() << "flags " << int(g.flags) << ", surface " << g.surface_level);
        stand_ins.clear();
        ground_ring_scales.clear();
        write_u8(translated::records::EffectSceneData::effect_switch_byte, 1);
        set_ground(100.0f, g.flags);
        write_u32(translated::records::SurfaceGlobals::level, g.surface_level);
        // Larger y is lower here. The launch moves the start from 50 to 50 + 80 / 4 = 70, and the
        // ground lies at 100.
        const std::uint32_t h = projectile(9, player, {5, 50, 7}, {0, 80, 0});
        const std::uint32_t D = data_of(h);
        step(h, 0.25f);  // from y = 70 to 90: flies on while above
        ASSERT_TRUE(alive(h));
        EXPECT_EQ(count("ground_ring"), 0u);
        // From 90 this step covers at least another 20 and so passes 100. The projectile must be
        // set back onto the ground before its end effect is made, which the exact height below
        // checks.
        step(h, 0.25f);
        EXPECT_FALSE(alive(h));
        EXPECT_EQ(read_float(D + P::position + 4), 100.0f) << "put on the ground";
        EXPECT_EQ(count("ground_ring"), kind == 1 ? 1u : 0u);
        if (kind == 1) {
            // The ring of the ground effect: scale (r, h, r), widening s - r,
            // amplitude m, from r = 0.6, s = 1.2, h = 1.0 and the two words.
            using RA = translated::records::RingEffectArgs;
            const auto& rec = last("ground_ring")->records[0];
            // float_of counts in floats while the record's offsets are in bytes, hence the
            // division by 4.
            const auto f = [&](std::uint32_t at) { return float_of(rec, at / 4); };
            ASSERT_EQ(ground_ring_scales.size(), 1u);
            EXPECT_EQ(ground_ring_scales[0].x, 0.6f);
            EXPECT_EQ(ground_ring_scales[0].y, 1.0f);
            EXPECT_EQ(ground_ring_scales[0].z, 0.6f);
            EXPECT_EQ(f(RA::widening), 1.2f - 0.6f);
            EXPECT_EQ(f(RA::amplitude), Values::ground_a);
            EXPECT_EQ(rec[RA::mode], translated::records::SmallSpawnerData::ring_mode);
            std::uint32_t p = 0;
            // The record holds the address of a position, not the coordinates. Its bytes are put
            // together with the highest first, so 80 60 14 00 reads as 0x80601400, and the height
            // is then read 4 bytes past that address.
            for (int b = 0; b < 4; ++b) p = p << 8 | rec[RA::position + b];
            EXPECT_EQ(read_float(p + 4), 100.0f) << "at the projectile, put on the ground";
        }
        EXPECT_TRUE(hits.empty());
    }
}

// The blast around a point: the full power at the centre, none at the
// radius, sqrt((r - d) / r) of it between (against double), nothing beyond
// it, nothing for the one left out or for an object without a model.
TEST_F(Projectile, TheBlastFallsOffWithTheRootOfTheRemainingDistance) {
    const double r = 100, power = 1000;
    // Along (0.6, 0, 0.8) every distance below lands on whole coordinates.
    const V dir{0.6, 0, 0.8};
    const V at{40, -20, 300};
    // For d = 50 this gives (40 + 30, -20, 300 + 40) = (70, -20, 340). With whole coordinates the
    // distances are exact in float too, so the sphere at 100 lies on the radius and not just
    // beyond it.
    const auto place = [&](double d) { return V{at.x + d * dir.x, at.y + d * dir.y, at.z + d * dir.z}; };
    const double distances[] = {0, 30, 50, 90, 100, 150};
    std::vector<std::uint32_t> handles;
    for (std::uint32_t k = 0; k < 6; ++k) handles.push_back(blocker(k, 30 - k, place(distances[k]), 5));
    // At a distance of 10 this one would take 948 if it were not passed as the object to leave
    // out.
    const std::uint32_t left_out = blocker(7, 5, place(10), 5);
    // A sphere radius of 0 stands for the object without a model. It is as close as the one left
    // out, so distance cannot be the reason it gets nothing.
    blocker(8, 4, place(10), 0);
    write_u32(record_of(player) + GameTaskRecord::instance, instance(9));
    world.spheres.push_back({instance(9), static_cast<float>(place(60).x), static_cast<float>(place(60).y),
                             static_cast<float>(place(60).z), 5});
    world.plant_instances(rdram);
    call_v0(func_80035A54, {read_u16(CameraGlobals::camera_blocker_list), record_of(player)});
    // The blast reads a bare data block here. Position, radius and power are filled in, and no
    // projectile task is made for it.
    put(block + P::position, at);
    write_float(block + P::blast_radius, static_cast<float>(r));
    write_u16(block + P::power, static_cast<std::uint16_t>(power));
    call_v0(func_800551AC, {block, left_out});
    // The amount is cut to a whole number: 30 away gives floor(1000 * sqrt(0.7)) = 836, 50 gives
    // 707, 60 gives 632 and 90 gives 316.
    const auto amount = [&](double d) { return static_cast<std::uint32_t>(std::floor(power * std::sqrt((r - d) / r))); };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> want;
    // The loop stops before the sphere at 150, which gets no message. The one at exactly 100 does
    // get one, with an amount of 0.
    for (std::uint32_t k = 0; k < 5; ++k) want.push_back({handles[k], amount(distances[k])});
    want.push_back({player, amount(60)});
    ASSERT_EQ(hits.size(), want.size());
    for (const auto& [target, a] : want) {
        // Targets are looked up by handle, since the order in which the blast visits them is not
        // part of what is tested.
        const auto it = std::find_if(hits.begin(), hits.end(), [&](const Hit& x) { return x.target == target; });
        ASSERT_NE(it, hits.end()) << target;
        EXPECT_EQ(it->amount, a) << target;
        // A blast hit names neither a sender nor an owner, which is how a receiver can tell it
        // from a direct hit.
        EXPECT_EQ(it->sender, none);
        EXPECT_EQ(it->owner, none);
        EXPECT_EQ(it->kind, 9u);
        EXPECT_EQ(it->detail, 0u);
    }
    // These two check the expected formula at its ends, so that a slip in the test's own
    // arithmetic cannot pass unseen.
    EXPECT_EQ(amount(0), 1000u);
    EXPECT_EQ(amount(100), 0u);
}

// A direct hit with a blast: the target gets its own message and is left
// out of the blast, which still reaches the owner.
TEST_F(Projectile, TheBlastLeavesOutTheObjectHitAndReachesTheOwner) {
    const std::uint32_t target = blocker(1, 30, {0, 0, 20}, 5);
    write_u32(record_of(player) + GameTaskRecord::instance, instance(9));
    world.spheres.push_back({instance(9), 0, 0, -10, 5});
    world.plant_instances(rdram);
    call_v0(func_80035A54, {read_u16(CameraGlobals::camera_blocker_list), record_of(player)});
    // Launched to z = -70; the first segment (-30 to 10) passes the owner,
    // the second (10 to 50) meets the target.
    const std::uint32_t h = projectile(9, player, {0, 0, -170}, {0, 0, 400}, 2.0f, 200);
    // The second step should end the flight and the third is spare. The alive test keeps the loop
    // from stepping a task that has ended.
    for (int i = 0; i < 3 && alive(h); ++i) step(h, 0.1f);
    ASSERT_FALSE(alive(h));
    // The order matters too: the direct message comes first and the blast's after it. The player
    // is here as a bystander of the blast, although it owns the projectile.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].target, target);
    EXPECT_EQ(hits[0].sender, h);
    EXPECT_EQ(hits[1].target, player);
    EXPECT_EQ(hits[1].sender, none);
    EXPECT_GT(hits[1].amount, 0u);
    // Strictly between the two bounds: the player is inside the radius but not at the centre, so
    // it takes a part of the 200.
    EXPECT_LT(hits[1].amount, 200u);
}

TEST_F(Projectile, TheChangeMessageScalesThePowerUpToTheLimitAndSetsTheRadius) {
    struct Case {
        std::uint32_t power;
        float scale;
        std::uint32_t want;
    };
    // The product is cut, not rounded: 100 * 0.333 = 33.3 gives 33. 3000 * 2 = 6000 is held at
    // 5000, and so is 100 * 1000 = 100000, which would not even fit the 16-bit field.
    for (const Case& c : {Case{100, 2.5f, 250}, Case{100, 0.333f, 33}, Case{3000, 2.0f, 5000}, Case{100, 1000.0f, 5000}}) {
        const std::uint32_t h = projectile(8, player, {0, 0, 0}, {0, 0, 1}, 2.0f, c.power);
        change(h, ShotChange::power, c.scale);
        EXPECT_EQ(read_u16(data_of(h) + P::power), c.want) << c.power << " x " << c.scale;
        change(h, ShotChange::blast_radius, 12.5f);
        EXPECT_EQ(read_float(data_of(h) + P::blast_radius), 12.5f);
        // A change code the projectile does not know must leave both fields alone. 99 would show
        // up in either of them, as the new radius or as a power at its limit.
        change(h, 2, 99.0f);  // not the projectile's
        EXPECT_EQ(read_float(data_of(h) + P::blast_radius), 12.5f);
        EXPECT_EQ(read_u16(data_of(h) + P::power), c.want);
        // Cleared for each case, so an answer left by the case before cannot pass for a new one.
        write_u16(change_record + ShotQuery::answer, 0);
        send(h, task_msg_query, change_record);
        EXPECT_EQ(read_u16(change_record + ShotQuery::answer), P::query_answer);
        end(h);
    }
}

TEST_F(Projectile, ThreeSpritesArePushedHeadLastWithTheirFixedPointOffsets) {
    // The list already holds a node, so the test also sees that the old head's back link is mended
    // when the sprites go in front of it.
    const std::uint32_t old_head = 0x80601400u;
    write_u32(sprites + PointSpriteList::head, old_head);
    write_u32(old_head + N::previous, 0);
    put(context + ViewDrawContext::frame, {1.5, -2.25, 3.0});
    const std::uint32_t h = projectile(9, player, {10, 5, 200}, {4, 0, 40});
    const std::uint32_t D = data_of(h);
    // The step pulls the trail points away from the head. Before it all three would share one
    // position, and offsets taken from the wrong point would go unnoticed.
    step(h, 0.5f);
    ASSERT_TRUE(alive(h));
    send(h, task_msg_draw, context);
    // Nodes are pushed at the front in the order 0, 1, 2, so the list reads 2, 1, 0, old head. The
    // back links run the other way and end in 0 at the new head.
    EXPECT_EQ(read_u32(sprites + PointSpriteList::head), D + P::node(2));
    EXPECT_EQ(read_u32(D + P::node(2) + N::next), D + P::node(1));
    EXPECT_EQ(read_u32(D + P::node(1) + N::next), D + P::node(0));
    EXPECT_EQ(read_u32(D + P::node(0) + N::next), old_head);
    EXPECT_EQ(read_u32(old_head + N::previous), D + P::node(0));
    EXPECT_EQ(read_u32(D + P::node(2) + N::previous), 0u);
    EXPECT_EQ(read_u32(D + P::node(0) + N::previous), D + P::node(1));
    const std::uint32_t points[3] = {P::position, P::trail1, P::trail2};
    const double camera[3] = {1.5, -2.25, 3.0};
    for (std::uint32_t i = 0; i < 3; ++i) {
        for (std::uint32_t c = 0; c < 3; ++c) {
            // The offset from the camera is scaled and then cut toward zero into a signed 16-bit
            // value. A result of -2.7 must be stored as -2, where rounding down would give -3.
            const double d = (static_cast<double>(read_float(D + points[i] + 4 * c)) - camera[c]) * Values::sprite_scale;
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(D + P::node(i) + N::x + 2 * c)), static_cast<std::int16_t>(std::trunc(d)))
                << i << "," << c;
        }
    }
    // Behind the view nothing is queued.
    write_u32(sprites + PointSpriteList::head, 0);
    const std::uint32_t behind = projectile(9, player, {0, 0, -500}, {0, 0, -4});
    send(behind, task_msg_draw, context);
    EXPECT_EQ(read_u32(sprites + PointSpriteList::head), 0u);
}

// An argument the handler cannot read stops with the routine's name, and a
// creation the heap cannot serve ends the task.
TEST_F(Projectile, BadRecordsStopWithTheRoutinesName) {
    const std::uint32_t h = projectile(9, player, {0, 0, 0}, {0, 0, 1});
    // The statement runs in a child process, so the task is still whole in this one afterwards.
    // The pattern is matched against stderr alone, which is why the child sends its stdout there
    // first.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            send(h, task_msg_change, 0x80900000u);
        },
        "func_80055338");
    write_u32(args + SpawnArgs::frame, 0x90000000u);
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            call_v0(func_800373BC, {ProjectileData::handler, args, task_flag_heap_data, 12});
        },
        "func_80055338");
}

}  // namespace

namespace {

using namespace shots_test;
using P = ProjectileData;

// The end sound runs on the real positional sound: with the audio started
// and no listener, the one-shot record keeps what the projectile asked for.
TEST_F(Projectile, TheEndSoundIsTheTypesAfterAHitAndNoneWithout) {
    translated::testing::plant_positional_sound_data(rdram);
    write_u32(PositionalSound::emitters, 0);
    write_u32(PositionalSound::listeners, 0);
    write_u8(AudioDriver::initialised, 1);
    struct Case {
        std::uint32_t type;
        bool hit;
        std::uint32_t sound;
        float value;
    };
    for (const Case& c : {Case{8, true, ProjectileConstants::sound_8, Values::sound_value_8},
                          Case{9, true, ProjectileConstants::sound_9, Values::sound_value_9}, Case{9, false, 0, 0.0f}}) {
        SCOPED_TRACE(c.type);
        stand_ins.clear();
        calls.explosions = 0;
        write_u16(SoundEmitter::one_shot + SoundEmitter::effect_id, 0);
        write_float(SoundEmitter::one_shot + SoundEmitter::max_distance, 0.0f);
        const std::uint32_t h = projectile(c.type, player, {1, 2, 3}, {0, 0, 4});
        // Read before the task ends, because its data block is not to be relied on afterwards.
        const V at = vec(data_of(h) + P::position);
        // The mark is set by hand, which reaches the end effect of a hit without any target or
        // flight.
        if (c.hit) write_u8(data_of(h) + P::has_hit, 1);
        end(h);
        EXPECT_EQ(read_u16(SoundEmitter::one_shot + SoundEmitter::effect_id), c.sound);
        EXPECT_EQ(calls.explosions, c.hit ? 1u : 0u);
        if (!c.hit) continue;
        const std::uint32_t e = SoundEmitter::one_shot;
        EXPECT_EQ(read_float(e + SoundEmitter::max_distance), 24.0f);
        EXPECT_EQ(read_float(e + SoundEmitter::roll_off), c.value);
        EXPECT_EQ(read_float(e + SoundEmitter::position), static_cast<float>(at.x));
        EXPECT_EQ(read_float(e + SoundEmitter::position + 8), static_cast<float>(at.z));
        // The projectile was moving at 4 along z, yet its end sound stands still where the flight
        // stopped.
        EXPECT_EQ(read_float(e + SoundEmitter::velocity + 8), 0.0f);
    }
}

}  // namespace

namespace {

using namespace shots_test;
using P = ProjectileData;

// The spawner's argument read by the real handlers: the projectile's size,
// type and power, and a shot's kind, speed and owner.
TEST_F(Projectile, TheSpawnersArgumentIsWhatTheHandlersRead) {
    write_u32(ShotGlobals::power_table, power_table);
    // Each entry is 1000 plus its own index, so the power a task ends up with tells which entry
    // was read.
    for (std::uint32_t i = 0; i < 32; ++i) write_u16(power_table + 2 * i, static_cast<std::uint16_t>(1000 + i));
    write_u32(mission_setting_index, 1);
    put(firing + FiringFrame::position, {1, 2, 3});
    put(firing + FiringFrame::forward, {0, 0, 1});
    put(firing + FiringFrame::up, {0, 1, 0});
    put(firing + FiringFrame::velocity, {0, 0, 40});
    // The first four arguments go in registers and the rest on the stack, where floats are passed
    // as their bit patterns.
    const auto spawn = [&](std::uint32_t code, float speed) {
        set_args({code, player, firing, 0});
        set_stack_arg(0, 0);
        set_stack_arg(1, bits(speed));
        set_stack_arg(2, bits(1.0f));
        call(func_80055C10);
        return v0();
    };
    const std::uint32_t p = spawn(8, 0.0f);
    const std::uint32_t D = data_of(p);
    EXPECT_EQ(read_u8(D + P::type_code), 8u);
    EXPECT_EQ(read_float(D + P::size_value), Values::projectile_scale);
    // Entry 9 of the table: rows of four with the mission setting, 1 here, as the column. Code 8
    // uses row 2, and code 37 below uses row 7, entry 29.
    EXPECT_EQ(read_u16(D + P::power), 1000u + 4 * 2 + 1);
    EXPECT_EQ(read_u16(D + P::owner), player);
    const std::uint32_t s = spawn(37, 25.0f);  // kind 5 of a code past the table
    const std::uint32_t E = data_of(s);
    EXPECT_EQ(read_u8(E + ShotData::kind_bits), 5u);
    // The shot flies at its speed along the forward axis, 25 * (0, 0, 1). The frame's own velocity
    // of 40 is not added, which would have given 65.
    EXPECT_EQ(read_float(E + ShotData::velocity + 8), 25.0f);
    EXPECT_EQ(read_u16(E + ShotData::owner), player);
    EXPECT_EQ(read_u16(E + ShotData::power), 1000u + 4 * 7 + 1);
    EXPECT_EQ(read_float(E + ShotData::scale), Values::shot_default_scale);
}

}  // namespace
