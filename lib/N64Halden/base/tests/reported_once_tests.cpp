/*
 * Checks that a set of reported keys answers true the first time it is given a key and false on
 * repeats. Each ReportedOnce holds its own keys: first can cap how many are held, and first_on
 * ties a key to its latest occasion. clear empties one set, while forget_reported reaches the live
 * sets without being handed them. The tests use local sets, so no key passes from one test to the
 * next.
 */
#include "halden/reported_once.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportedOnce, EachKeyIsFirstOncePerRunAndEachSetHoldsItsOwn) {
    vantor::ReportedOnce a, b;
    EXPECT_TRUE(a.first("func_80001000: bad record"));
    EXPECT_FALSE(a.first("func_80001000: bad record"));
    EXPECT_TRUE(a.first("func_80001000: other record"));
    EXPECT_TRUE(b.first("func_80001000: bad record"));
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(b.size(), 1u);
}

TEST(ReportedOnce, ALimitStopsNewKeysOnceThatManyAreHeld) {
    vantor::ReportedOnce said;
    EXPECT_TRUE(said.first("one", 2));
    EXPECT_TRUE(said.first("two", 2));
    // With two keys held and a limit of 2, an unseen key gets false just as a repeat would, and it
    // is not stored.
    EXPECT_FALSE(said.first("three", 2));
    EXPECT_EQ(said.size(), 2u);
}

TEST(ReportedOnce, AKeyOnAnOccasionIsFirstOnceForEachNewOccasion) {
    vantor::ReportedOnce said;
    EXPECT_TRUE(said.first_on("queue", 7));
    EXPECT_FALSE(said.first_on("queue", 7));
    EXPECT_TRUE(said.first_on("other queue", 7));
    EXPECT_TRUE(said.first_on("queue", 8));
    EXPECT_TRUE(said.first_on("queue", 7)) << "only the latest occasion is kept";
}

TEST(ReportedOnce, ForgettingStartsANewRunForEverySet) {
    vantor::ReportedOnce a, b;
    ASSERT_TRUE(a.first("x"));
    ASSERT_TRUE(b.first_on("y", 3));
    vantor::forget_reported();
    EXPECT_EQ(a.size(), 0u);
    EXPECT_TRUE(a.first("x"));
    EXPECT_TRUE(b.first_on("y", 3));
}

TEST(ReportedOnce, ClearingForgetsOneSetAlone) {
    vantor::ReportedOnce a, b;
    ASSERT_TRUE(a.first("x"));
    ASSERT_TRUE(b.first("x"));
    a.clear();
    EXPECT_TRUE(a.first("x"));
    EXPECT_FALSE(b.first("x"));
}

TEST(ReportedOnce, ASetThatEndedIsNoLongerForgotten) {
    {
        vantor::ReportedOnce gone;
        gone.first("x");
    }
    vantor::forget_reported();  // must not reach the ended set
    vantor::ReportedOnce kept;
    EXPECT_TRUE(kept.first("x"));
}

}  // namespace
