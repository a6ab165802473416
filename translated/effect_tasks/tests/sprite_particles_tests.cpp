// Sprite particles through their spawners and the frame loop's messages to
// the particle list: creation, aging and fading to their end, the frame
// picked from its table, coordinates relative to the draw context's origin
// and the push onto the frame's sprite chain.
#include <bit>
#include <cmath>
#include <limits>

#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "halden/translated.h"
#include "records/game_progress.h"

namespace {

using namespace effect_tasks_test;
using V = SpriteValues;
using P = SpriteParticle;
using D = SpriteParticleData;

// The tests hold a sprite by the handle its spawner returned and find its fields through block(h).
// Steps and draws mostly go through update() and draw(), which reach the whole particle list, so
// sprites left alive by an earlier part of a test take part too.
class Sprites : public EffectTasksTest {};

TEST_F(Sprites, EachSpawnerMakesItsHandlersTaskOnTheParticleList) {
    struct Case {
        const char* name;
        std::uint32_t handler;
        std::uint32_t flags;
    };
    const std::uint32_t at = point(0, 1, 2, 500);
    const std::uint32_t white = colour(0, 0x10203040u);
    // The order must match the table of cases below, since the two are paired by index.
    const std::uint32_t made[] = {flash(at, 1.0f), plain_puff(at, 1.0f), puff(at, 1.0f, 1.0f, 0), fade(at, 1.0f, white)};
    const Case cases[] = {{"flash", D::flash_handler, P::flash_flags},
                          {"plain puff", D::puff_handler, P::tinted_flags},
                          {"puff", D::puff_handler, P::tinted_flags},
                          {"fade", D::fade_handler, P::tinted_flags}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::uint32_t h = made[i];
        ASSERT_NE(h, none);
        EXPECT_TRUE(alive(h));
        const std::uint32_t R = record_of(h);
        EXPECT_EQ(read_u32(R + GameTaskRecord::handler), cases[i].handler);
        EXPECT_EQ(read_u8(R + GameTaskRecord::priority), P::priority);
        EXPECT_EQ(flags_of(R) & 0x3, P::task_flags) << "a 128-byte block";
        const std::uint32_t B = block(h);
        // The random mode bits differ from sprite to sprite, so they are masked out and the fixed
        // flags compared alone.
        EXPECT_EQ(read_u16(B + MeshSprite::flags) & ~P::random_mode_bits, cases[i].flags);
        for (std::uint32_t k = 0; k < 12; k += 4) EXPECT_EQ(read_u32(B + P::position + k), read_u32(at + k));
        EXPECT_EQ(read_float(B + P::age), 0.0f);
    }
}

// The mode bits are bits 10 to 12 of the first random number, each kind's.
TEST_F(Sprites, TheModeBitsAreTheFirstDrawsBitsTenToTwelve) {
    const std::uint32_t at = point(0, 1, 2, 500);
    for (std::uint32_t seed : {0x1u, 0x2468ACE1u, 0xFEDCBA98u, 0x0BADF00Du}) {
        // The seed is written immediately before the spawn, so that the sprite's flags use the
        // first number drawn from it. The mask 0x1C00 picks bits 10 to 12 without shifting them
        // down.
        write_u32(random_seed, seed);
        const std::uint32_t h = fade(at, 1.0f, colour(0, 0xFFFFFFFFu));
        EXPECT_EQ(read_u16(block(h) + MeshSprite::flags), P::tinted_flags | (RandomDraws::draw(seed, 1) & 0x1C00)) << seed;
        // A further draw in the spawner would shift the random numbers of whatever is made next,
        // so the number of draws is checked through the seed left behind.
        EXPECT_EQ(read_u32(random_seed), RandomDraws::seed_after(seed, 2)) << "flags and size: two draws";
    }
}

TEST_F(Sprites, AFlashStepTakingItsAgeToTwentyEndsItAndIndexTwentyIsNeverDrawn) {
    const std::uint32_t h = flash(point(0, 1, 2, 500), 1.0f), keeps = flash(point(1, 1, 2, 500), 1.0f);
    write_float(block(h) + P::age, 19.9f);
    write_float(block(keeps) + P::age, 19.9f);
    // The step of the case: 19.9 plus it reaches 20 in float, the other's not.
    const float dt = 0.005f;
    // The two assertions guard the chosen numbers: one step has to lift 19.9 to 20 or more and
    // leave 19.8 below it. If the rate changes, they fail before the sprites are looked at.
    ASSERT_GE(19.9f + V::flash_rate * dt, 20.0f);
    write_float(block(keeps) + P::age, 19.8f);
    ASSERT_LT(19.8f + V::flash_rate * dt, 20.0f);
    update(dt);
    EXPECT_FALSE(alive(h));
    ASSERT_TRUE(alive(keeps));
    draw();
    EXPECT_EQ(sprite_chain(), std::vector<std::uint32_t>{block(keeps)});
    // The age lies between 19 and 20 and is cut down to 19, the last index that is drawn, which
    // gives picture 0x113.
    EXPECT_EQ(picture(keeps), 0x100u + 19);
}

// Steps of 0.125 are exact in binary, so the summed time meets the delay without rounding error.
TEST_F(Sprites, APlainPuffKeepsFullAlphaUntilItsDelayThenFades) {
    const std::uint32_t h = plain_puff(point(0, 1, 2, 500), 1.0f);
    EXPECT_EQ(read_u8(block(h) + P::mode), 0u);
    float time = 0;
    for (int i = 0; i < 3; ++i) {
        update(0.125f);
        time += 0.125f;
        ASSERT_LT(time, V::puff_delay);
        EXPECT_EQ(alpha(h), V::puff_alpha) << time;
        EXPECT_EQ(alpha_byte(h), 255u) << time;
    }
    update(0.125f);  // at the delay the fading starts
    // The step that reaches the delay already fades, and by its whole length, not by the part that
    // lies past the delay.
    EXPECT_EQ(alpha(h), V::puff_alpha - V::puff_fade * 0.125f);
    // The byte drawn is the float alpha with its fraction cut off.
    EXPECT_EQ(alpha_byte(h), static_cast<std::uint32_t>(V::puff_alpha - V::puff_fade * 0.125f));
    // With the step above these make eight fading steps, one second in all, enough to bring the
    // alpha to 0 and end the task.
    for (int i = 0; i < 7; ++i) update(0.125f);
    EXPECT_FALSE(alive(h)) << "alpha reached 0";
}

TEST_F(Sprites, AFadingSpriteShrinksByTheSameRatioWhateverTheStep) {
    const std::uint32_t white = colour(0, 0xFFFFFFFFu);
    const std::uint32_t a = fade(point(0, 1, 2, 500), 1.0f, white), b = fade(point(1, 1, 2, 500), 1.0f, white);
    // The spawner gives each sprite a random size, so both widths are set to 3 to make the results
    // comparable.
    write_float(block(a) + MeshSprite::width, 3.0f);
    write_float(block(b) + MeshSprite::width, 3.0f);
    write_float(step_word, 0.01f);
    // Each sprite gets its own message, because update() would hand both the same step. The step
    // word is shared, so it is rewritten between the two.
    send(a, task_msg_step, step_word);
    write_float(step_word, 0.1f);
    send(b, task_msg_step, step_word);
    // The shrinking counts steps, not time: 0.01 and 0.1 leave the same width. The sinking and the
    // fading below do scale with the step.
    EXPECT_EQ(width(a), 3.0f * V::fade_shrink);
    EXPECT_EQ(width(b), 3.0f * V::fade_shrink);
    EXPECT_EQ(read_float(block(a) + P::position + 4), 2.0f - 0.01f) << "it sinks by its step";
    EXPECT_EQ(read_float(block(b) + P::position + 4), 2.0f - 0.1f);
    EXPECT_EQ(alpha(a), 255.0f - V::fade_rate * 0.01f);
    EXPECT_EQ(alpha_byte(b), static_cast<std::uint32_t>(255.0f - V::fade_rate * 0.1f));
}

// Each kind's ending: the alpha at or below 0, or the coloured puff's time.
TEST_F(Sprites, EachKindEndsWhenItsAlphaOrTimeRunsOut) {
    const std::uint32_t at = point(0, 1, 2, 500);
    {
        // The colour's last byte is the starting alpha, here 0x0A or 10. A step of 0.1 takes off
        // 10, so nothing is left and the task ends.
        const std::uint32_t h = fade(at, 1.0f, colour(0, 0xFFFFFF0Au));
        update(0.1f);  // 10 - 10 is not above 0
        EXPECT_FALSE(alive(h));
    }
    {
        // Starting one higher, at 0x0B or 11, leaves an alpha of 1, which is above 0, so the
        // sprite lives on.
        const std::uint32_t h = fade(at, 1.0f, colour(1, 0xFFFFFF0Bu));
        update(0.1f);
        ASSERT_TRUE(alive(h));
        EXPECT_EQ(alpha_byte(h), 1u);
        end(h);
    }
    {
        // The coloured puff ends by its time, not its alpha. After 0.25 half the alpha is left,
        // and after 0.5 it is 0 but the task is still alive; the further 0.001 takes the time past
        // the limit.
        const std::uint32_t h = puff(at, 1.0f, 1.0f, 0);
        update(0.25f);
        ASSERT_TRUE(alive(h));
        EXPECT_EQ(alpha(h), V::coloured_alpha - 2.0f * V::coloured_alpha * 0.25f);
        EXPECT_EQ(read_float(block(h) + P::age), 2.0f * (0.25f * V::coloured_rate));
        update(0.25f);
        EXPECT_TRUE(alive(h)) << "the end is after the time, not at it";
        EXPECT_EQ(alpha_byte(h), 0u);
        update(0.001f);
        EXPECT_FALSE(alive(h));
    }
}

// A colour pointer of 0 gives white. With a colour, the puff keeps red, green and blue but its
// last byte becomes FF, so 0x11223344 is stored as 0x112233FF.
TEST_F(Sprites, APuffsSpawnerGivesWhiteOrItsColourAndItsMode) {
    const std::uint32_t at = point(0, 1, 2, 500);
    struct Case {
        const char* name;
        std::uint32_t h;
        std::uint32_t rgba, mode, first;
    };
    const Case cases[] = {
        {"coloured, no colour", puff(at, 1.0f, 1.0f, 0), 0xFFFFFFFFu, 1, 0x400},
        {"coloured", puff(at, 1.0f, 1.0f, colour(0, 0x11223344u)), 0x112233FFu, 1, 0x400},
        {"plain", plain_puff(at, 1.0f), 0xFFFFFFFFu, 0, 0x300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_u32(block(c.h) + MeshSprite::colour), c.rgba);
        EXPECT_EQ(read_u8(block(c.h) + P::mode), c.mode);
        EXPECT_EQ(picture(c.h), c.first);
        EXPECT_EQ(alpha(c.h), V::puff_alpha);
        EXPECT_EQ(read_float(block(c.h) + P::time), 0.0f);
    }
    // The plain puff's request scales its one size by the image's two words.
    write_u32(random_seed, 0x55u);
    const std::uint32_t h = plain_puff(at, 2.0f);
    // The size uses the second draw, as the first went to the mode bits. Its low seven bits, 0 to
    // 127, are taken from the centre as a distance, so values on either side of it enlarge the
    // sprite alike.
    const double spread = std::fabs(static_cast<double>(
        V::puff_spread * (static_cast<float>(RandomDraws::draw(0x55u, 2) & 0x7F) - V::puff_spread_centre)));
    // The scale is multiplied as floats, the rest is done in double, and the result is rounded to
    // float once at the end. The exact comparisons below depend on that order.
    const float size = static_cast<float>((V::puff_size_base + spread) * static_cast<double>(2.0f * V::plain_size_scale));
    EXPECT_EQ(read_float(block(h) + P::current_size), size);
    EXPECT_EQ(width(h), size);
    EXPECT_EQ(read_float(block(h) + MeshSprite::height), size);
    // The growth is what separates the starting size from the final one, so it depends on the
    // random size too.
    EXPECT_EQ(read_float(block(h) + P::growth), V::puff_growth * (2.0f * V::plain_growth_scale) - size);
}

TEST_F(Sprites, AFadingSpriteTakesItsColourFrameAndAlpha) {
    const std::uint32_t h = fade(point(0, 1, 2, 500), 1.0f, colour(0, 0x80402010u));
    EXPECT_EQ(read_u32(block(h) + MeshSprite::colour), 0x80402010u);
    // Unlike a puff, a fading sprite takes its alpha from the colour's last byte: 0x10 is 16.
    EXPECT_EQ(alpha(h), 16.0f);
    EXPECT_EQ(picture(h), 0x500u);
    EXPECT_EQ(read_u32(block(h) + P::word_1c), 0u);
}

TEST_F(Sprites, ThreeVisiblePushesLinkNewestFirstAndAnInvisibleOneKeepsItsLinks) {
    const std::uint32_t a = flash(point(0, 1, 2, 500), 1.0f), b = plain_puff(point(1, 3, 4, 600), 1.0f);
    const std::uint32_t c = fade(point(2, 5, 6, 700), 1.0f, colour(0, 0xFFFFFFFFu));
    // The pushes come in the order the list is walked.
    std::vector<std::uint32_t> walked;
    for (std::uint32_t t : tasks_along(list())) {
        if (t != none) walked.push_back(block(t));
    }
    ASSERT_EQ(walked.size(), 3u);
    draw();
    // Each push goes in at the head of the chain, so the sprite walked last comes first.
    const std::vector<std::uint32_t> newest_first{walked[2], walked[1], walked[0]};
    EXPECT_EQ(sprite_chain(), newest_first);
    // The chain is linked both ways. The head has no previous sprite, and each later one points
    // back to the sprite pushed after it.
    EXPECT_EQ(read_u32(newest_first[0] + P::previous), 0u);
    EXPECT_EQ(read_u32(newest_first[1] + P::previous), newest_first[0]);
    EXPECT_EQ(read_u32(newest_first[2] + P::previous), newest_first[1]);

    // Next frame b is behind the view: not on the chain, its links as they were.
    const std::uint32_t B = block(b);
    // The links are read before the next draw, so that they can be compared with what that draw
    // leaves behind.
    const std::uint32_t next = read_u32(B + MeshSprite::next), previous = read_u32(B + P::previous);
    write_float(B + P::position + 8, -500.0f);
    // The chain is started afresh for the second frame, or the first frame's sprites would still
    // be on it.
    new_chain();
    draw();
    std::vector<std::uint32_t> seen;
    // Dropping b from the old order gives the expected chain wherever b stood in it, be that head,
    // middle or end.
    for (std::uint32_t s : newest_first) {
        if (s != B) seen.push_back(s);
    }
    EXPECT_EQ(sprite_chain(), seen);
    EXPECT_EQ(read_u32(B + MeshSprite::next), next);
    EXPECT_EQ(read_u32(B + P::previous), previous);
    (void)a;
    (void)c;
}

// trunc(K x (position - origin)) per axis, towards zero, each kind its K.
TEST_F(Sprites, CoordinatesAreTheTruncatedScaledOffsetFromTheOrigin) {
    // The fractions and the offsets of both signs tell truncation from rounding down: a scaled
    // offset of -2.5 must give -2, not -3.
    const float positions[][3] = {{10.0f, -20.0f, 500.0f}, {11.3f, -21.9f, 530.26f}, {-3.7f, 100.1f, 1000.0f}, {9.99f, -19.99f, 400.0f}};
    for (const auto& p : positions) {
        const std::uint32_t at = point(0, p[0], p[1], p[2]);
        const std::uint32_t made[] = {flash(at, 1.0f), plain_puff(at, 1.0f), fade(at, 1.0f, colour(0, 0xFFFFFFFFu))};
        const float K[] = {V::flash_coordinates, V::puff_coordinates, V::fade_coordinates};
        new_chain();
        draw();
        for (int i = 0; i < 3; ++i) {
            for (std::uint32_t k = 0; k < 3; ++k) {
                const float d = p[k] - origin[k];
                // A vertex coordinate is a signed halfword, so the stored bits are read back as
                // 16-bit signed and the expected value is narrowed the same way.
                EXPECT_EQ(static_cast<std::int16_t>(read_u16(block(made[i]) + MeshSprite::vertex + 2 * k)),
                          static_cast<std::int16_t>(std::trunc(d * K[i])))
                    << "kind " << i << " axis " << k << " at " << p[k];
            }
            // Ends the three sprites so that the next position is drawn with just its own three on
            // the list.
            end(made[i]);
        }
    }
}

TEST_F(Sprites, TheFlashsFrameComesFromItsTableAndWithExpandedMemoryFromTheSecond) {
    struct Case {
        float age;
        std::uint8_t expanded;
        std::uint32_t picture;
    };
    // With expanded memory the second table serves ages whose fraction is above one half: 3.75
    // gives 0x203, while 3.5 exactly stays at 0x103. Index 19 stays in the first table even at
    // 19.9, giving 0x113. Without expanded memory 3.75 gives 0x103.
    const Case cases[] = {
        {0.0f, 0, 0x100},   {3.75f, 0, 0x103},  {3.75f, 1, 0x203},  {3.5f, 1, 0x103},
        {3.25f, 1, 0x103},  {18.9f, 1, 0x212},  {19.9f, 1, 0x113},  {19.2f, 0, 0x113},
    };
    const std::uint32_t h = flash(point(0, 1, 2, 500), 1.0f);
    for (const Case& c : cases) {
        write_u8(expanded_memory_flag, c.expanded);
        // The age is written directly and then only drawn, as a step would add to it.
        write_float(block(h) + P::age, c.age);
        new_chain();
        draw();
        EXPECT_EQ(picture(h), c.picture) << c.age << " expanded " << int(c.expanded);
    }
}

// The age is cut to a whole number and then wrapped. An age of 13.2 gives 13, which is picture 1
// of the plain puff's six and picture 5 of the coloured one's eight.
TEST_F(Sprites, APuffsFrameCyclesSixOrEightPictures) {
    const std::uint32_t at = point(0, 1, 2, 500);
    const std::uint32_t plain = plain_puff(at, 1.0f), coloured = puff(at, 1.0f, 1.0f, 0);
    for (float age : {0.0f, 5.5f, 6.0f, 7.9f, 8.0f, 13.2f, 100.0f}) {
        write_float(block(plain) + P::age, age);
        write_float(block(coloured) + P::age, age);
        new_chain();
        draw();
        const int i = static_cast<int>(age);
        EXPECT_EQ(picture(plain), 0x300u + i % 6) << age;
        EXPECT_EQ(picture(coloured), 0x400u + i % 8) << age;
    }
}

TEST_F(Sprites, MessagesOtherThanCreateStepAndDrawDoNothingAndAnswerOne) {
    const std::uint32_t h = fade(point(0, 1, 2, 500), 1.0f, colour(0, 0xFFFFFFFFu));
    // The whole block is kept and compared, so a change to any field of the sprite would show.
    const auto before = read_bytes(block(h), P::size);
    for (std::uint32_t m : {task_msg_hit, 7u, 9u, 0x1000u}) {
        // The handler is called directly, so that its answer in v0 can be read after each message.
        set_args({record_of(h), m, step_word});
        call(func_80058688);
        EXPECT_EQ(v0(), 1u);
    }
    EXPECT_EQ(read_bytes(block(h), P::size), before);
    EXPECT_TRUE(alive(h));
}

// NaN steps run through the ordered comparisons and the truncation rule:
// a NaN alpha is not above 0 and ends the sprite; a NaN age truncates to
// the most negative word, never reaches 20, and picks its pictures from
// where that index wraps the table to, with no host trap.
TEST_F(Sprites, NaNStepsFollowTheOrderedComparisons) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::uint32_t at = point(0, 1, 2, 500);
    const std::uint32_t f = flash(at, 1.0f), fa = fade(at, 1.0f, colour(0, 0xFFFFFFFFu)), pu = plain_puff(at, 1.0f);
    update(nan);
    // The flash ends when its age is at or above 20. That comparison is false for NaN, so the
    // sprite stays alive, while the other two need an alpha above 0 to go on.
    EXPECT_TRUE(alive(f));
    EXPECT_FALSE(alive(fa));
    EXPECT_FALSE(alive(pu)) << "a NaN time is not below the delay, and its alpha not above 0";
    // Expanded memory is on, yet the picture expected is from the first table, so a NaN fraction
    // must not count as above one half.
    write_u8(expanded_memory_flag, 1);
    draw();
    EXPECT_EQ(picture(f), 0x100u) << "0x80000000 doubled wraps to the table's start";
}

}  // namespace
