/*
 * Checks how Version turns text into three numbers and a suffix, prints them back and compares
 * them. Tables of accepted and refused texts fix the grammar, and the remaining tests build or
 * parse single values.
 */
#include <gtest/gtest.h>

#include "vantor/version.h"

namespace {

using vantor::Version;

TEST(Version, ParsesAndPrints) {
    struct Case { const char* text; int major, minor, patch; const char* suffix; const char* printed; };
    // The printed form is listed separately because leading zeros are dropped: "01.002.0003" comes
    // back as "1.2.3". A suffix keeps its leading '-' or '+' and is otherwise taken as it stands,
    // spaces included.
    const Case cases[] = {
        {"1.0.0", 1, 0, 0, "", "1.0.0"},
        {"2.10.3-beta", 2, 10, 3, "-beta", "2.10.3-beta"},
        {"2.10.3+build.7", 2, 10, 3, "+build.7", "2.10.3+build.7"},
        {"01.002.0003", 1, 2, 3, "", "1.2.3"},
        {"65535.65535.65535", 65535, 65535, 65535, "", "65535.65535.65535"},
        {"0.0.0000000000000000007", 0, 0, 7, "", "0.0.7"},
        {"1.2.3- x", 1, 2, 3, "- x", "1.2.3- x"},
    };
    for (const Case& c : cases) {
        Version v;
        ASSERT_TRUE(Version::from_string(c.text, v)) << c.text;
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
        EXPECT_EQ(v.patch, c.patch) << c.text;
        EXPECT_EQ(v.suffix, c.suffix) << c.text;
        EXPECT_EQ(v.to_string(), c.printed) << c.text;
    }
}

TEST(Version, RejectsMalformedTextAndLeavesTheOutputAlone) {
    const char* cases[] = {
        "", "1.2", ".1.2", "1..2", "1.2.", "1.2.3beta", "1.2.x", "65536.0.0", "0.65536.0", "0.0.65536",
        " 1.2.3", "1 .2.3", "1. 2.3", "1.2. 3", "-1.2.3", "1.-2.3", "1.2.-3", "a.b.c", "1.2.3.4",
    };
    for (const char* text : cases) {
        // Filled beforehand so that a parse failing halfway, as in "1.2.x", would show up if it
        // had already stored its first numbers.
        Version v{9, 8, 7, "-kept"};
        EXPECT_FALSE(Version::from_string(text, v)) << '"' << text << '"';
        EXPECT_EQ(v.to_string(), "9.8.7-kept") << text;
    }
}

TEST(Version, OrdersByNumbers) {
    Version a, b;
    // Compared as text, "1.10.0" would come before "1.2.10"; as numbers, 10 is above 2.
    ASSERT_TRUE(Version::from_string("1.2.10", a));
    ASSERT_TRUE(Version::from_string("1.10.0", b));
    EXPECT_LT(a, b);
    ASSERT_TRUE(Version::from_string("1.2.10-rc1", b));
    EXPECT_EQ(a, b) << "the suffix does not take part in ordering";
}

TEST(Version, NegativeNumbersPrintWithASign) {
    // Built directly, since from_string refuses minus signs.
    Version v{-1, 2, -3, ""};
    EXPECT_EQ(v.to_string(), "-1.2.-3");
}

}  // namespace
