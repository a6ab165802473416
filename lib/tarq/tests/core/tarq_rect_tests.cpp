/*
 * Exercises a rectangle whose edges are integers in quarter pixels, so 4 units make one pixel. The
 * tests build on one another in meaning: the reset value is the starting point for merging and the
 * result of intersecting with a null rectangle, and the whole-pixel rounding checked on single
 * edges explains the results of scaling.
 */
#include "tarq/fixed_rect.h"

#include <gtest/gtest.h>

#include <climits>

using Tarq::FixedRect;

namespace {

// The corners are inverted as far as they go, so taking minimums of left and top and maximums of
// right and bottom yields the other rectangle unchanged.
const FixedRect kReset(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);

}  // namespace

TEST(TarqRect, ResetIsNullEmptyAndNeutralForMerge) {
    FixedRect r;
    EXPECT_EQ(r, kReset);
    EXPECT_TRUE(r.isNull());
    EXPECT_TRUE(r.isEmpty());
    r.merge({4, 8, 40, 80});
    EXPECT_EQ(r, FixedRect(4, 8, 40, 80));
    r.merge({-4, 10, 20, 100});
    EXPECT_EQ(r, FixedRect(-4, 8, 40, 100));
    r.reset();
    EXPECT_EQ(r, kReset);
}

// An edge pair that coincides makes a rectangle empty; a reversed pair, even on one axis, makes it
// null as well. Null inputs need their own path: plain clipping of {10, 0, 4, 40} would return it
// unchanged instead of the reset value.
TEST(TarqRect, EmptinessNullnessAndIntersection) {
    struct Case {
        FixedRect a, b;
        bool aEmpty, aNull;
        FixedRect expected;
    } cases[] = {
        // Zero width: empty but not null, and it survives intersection.
        {{0, 0, 0, 40}, {0, 0, 40, 40}, true, false, {0, 0, 0, 40}},
        // Disjoint: the inverted overlap, not the reset value.
        {{0, 0, 4, 4}, {8, 8, 12, 12}, false, false, {8, 8, 4, 4}},
        {{0, 0, 40, 40}, {8, 4, 80, 20}, false, false, {8, 4, 40, 20}},
        // Either side null: the reset value.
        {{10, 0, 4, 40}, {0, 0, 40, 40}, true, true, kReset},
        {{0, 0, 40, 40}, FixedRect(), false, false, kReset},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.a.isEmpty(), c.aEmpty);
        EXPECT_EQ(c.a.isNull(), c.aNull);
        EXPECT_EQ(c.a.intersection(c.b), c.expected);
    }
    EXPECT_TRUE(FixedRect(0, 0, 4, 4).intersection({8, 8, 12, 12}).isNull());
}

// All four edges are inclusive, so a rectangle contains itself and x = 40 is inside while 41 is
// not.
TEST(TarqRect, Containment) {
    struct Case {
        FixedRect r;
        int x, y;
        bool inside;
    } points[] = {
        {{0, 0, 40, 40}, 40, 40, true},  // lower-right edge counts
        {{0, 0, 40, 40}, 0, 0, true},
        {{0, 0, 40, 40}, 41, 20, false},
        {{0, 0, 40, 40}, 20, -1, false},
        {{40, 40, 0, 0}, 20, 20, false},  // null
        {FixedRect(), 0, 0, false},
    };
    for (const Case &c : points) {
        EXPECT_EQ(c.r.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    FixedRect outer(0, 0, 40, 40);
    EXPECT_TRUE(outer.contains(FixedRect(0, 0, 40, 40)));
    EXPECT_TRUE(outer.contains(FixedRect(4, 4, 8, 8)));
    EXPECT_FALSE(outer.contains(FixedRect(4, 4, 44, 8)));
    EXPECT_FALSE(outer.contains(FixedRect(-1, 4, 8, 8)));
}

// Rounding is a true floor or ceiling, not truncation: -1 rounded down is -1 pixel, and -5 rounded
// up is -1. The INT32_MAX row rules out adding 3 in 32 bits before dividing, which would overflow.
TEST(TarqRect, WholePixelEdges) {
    struct Case {
        int32_t edge;
        bool roundUp;
        int32_t pixels;
    } cases[] = {
        {5, true, 2}, {4, true, 1}, {4, false, 1}, {7, false, 1}, {-1, false, -1}, {-1, true, 0},
        {-4, false, -1}, {-5, true, -1}, {INT32_MAX, true, 536870912}, {INT32_MIN, false, -536870912},
    };
    for (const Case &c : cases) {
        FixedRect r(c.edge, c.edge, c.edge, c.edge);
        EXPECT_EQ(r.left(c.roundUp), c.pixels) << c.edge;
        EXPECT_EQ(r.top(c.roundUp), c.pixels) << c.edge;
        EXPECT_EQ(r.right(c.roundUp), c.pixels) << c.edge;
        EXPECT_EQ(r.bottom(c.roundUp), c.pixels) << c.edge;
    }
    FixedRect r(1, 1, 7, 7);
    // The flags round the near and far edge separately: 1 down to 0 and 7 up to 2 give 2, while 1
    // up to 1 and 7 down to 1 give 0.
    EXPECT_EQ(r.width(false, true), 2);
    EXPECT_EQ(r.width(true, false), 0);
    EXPECT_EQ(r.height(false, true), 2);
    EXPECT_EQ(r.height(false, false), 1);
}

// Edges become whole pixels before scaling and again after it. In the first row 5 floors to pixel
// 1 and 9 ceils to 3; doubled and multiplied by 4 they give 8 and 24.
TEST(TarqRect, ScaledGrowsOutwards) {
    struct Case {
        FixedRect r;
        float sx, sy;
        FixedRect expected;
    } cases[] = {
        {{5, 5, 9, 9}, 2.0f, 2.0f, {8, 8, 24, 24}},
        {{0, 0, 1280, 960}, 1.5f, 2.0f, {0, 0, 1920, 1920}},
        // 1 x 1.5 = 1.5 floors to 1; 3 x 1.5 = 4.5 ceils to 5.
        {{4, 4, 9, 9}, 1.5f, 1.5f, {4, 4, 20, 20}},
        {{-5, -4, 0, 0}, 2.0f, 1.0f, {-16, -4, 0, 0}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.r.scaled(c.sx, c.sy), c.expected);
    }
}
