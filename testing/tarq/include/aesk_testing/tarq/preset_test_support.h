#pragma once
// Shared by the preset tests: nlohmann's exact error texts and round trips.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace tarq_test {

using json = nlohmann::json;

// Runs fn and expects the JSON library's exception with exactly this text.
inline void expectJsonError(const std::function<void()> &fn, const std::string &what) {
    try {
        fn();
        ADD_FAILURE() << "no exception, expected: " << what;
    } catch (const json::exception &e) {
        EXPECT_EQ(std::string(e.what()), what);
    }
}

// write, text, parse, read, write: the second image must equal the first, so
// every field came back exactly (floats survive the trip through double).
template <typename Preset>
void expectRoundTrip(const Preset &preset) {
    json first;
    ASSERT_TRUE(preset.write(first));
    Preset copy;
    ASSERT_TRUE(copy.read(json::parse(first.dump())));
    json second;
    ASSERT_TRUE(copy.write(second));
    EXPECT_EQ(first, second) << first.dump(4) << "\n" << second.dump(4);
}

}  // namespace tarq_test
