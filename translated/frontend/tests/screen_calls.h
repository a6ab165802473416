#pragma once
// A front-end screen's own calls out of everything a whole run records: the
// calls entered with the stack pointer of the screen's first call (its
// callees' own calls go deeper), split into the set-up before the first
// frame step, each frame from its step to the next, and the tear-down from
// its first call on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "halden/context.h"

namespace frontend_test {

class ScreenCalls {
public:
    // Kept with the recorder: each call's stack pointer and f12 as entered;
    // `also` told of each call after them (what another thread would do
    // meanwhile, by memory alone).
    void watch(translated::testing::CallRecorder& recorder, RegisterContext& ctx,
               std::function<void(std::string_view)> also = {}) {
        recorder.entered = [this, &ctx, also = std::move(also)](std::string_view name) {
            sps_.push_back(mips::lo32(ctx.r[mips::sp]));
            f12s_.push_back(mips::fpr_s(&ctx, 12));
            if (also) also(name);
        };
    }

    // From the recorder's calls: `first` the screen's first call, `step` the
    // frame step, `last` the tear-down's first call.
    void split(const std::vector<translated::testing::RecordedCall>& calls, std::string_view first, std::string_view step,
               std::string_view last) {
        ASSERT_EQ(sps_.size(), calls.size());
        const auto at = std::find_if(calls.begin(), calls.end(), [&](const auto& c) { return c.name == first; });
        ASSERT_NE(at, calls.end()) << first;
        const std::uint32_t sp = sps_[static_cast<std::size_t>(at - calls.begin())];
        std::vector<translated::testing::RecordedCall>* into = &set_up;
        std::vector<float>* f12_into = &set_up_f12;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (sps_[i] != sp) continue;
            const auto& c = calls[i];
            if (c.name == step && into != &tear_down) {
                into = &frames.emplace_back();
                f12_into = &frame_f12.emplace_back();
            }
            if (c.name == last && into != &set_up) into = &tear_down, f12_into = &tear_down_f12;
            into->push_back(c);
            f12_into->push_back(f12s_[i]);
        }
    }

    static std::vector<std::string> names(const std::vector<translated::testing::RecordedCall>& calls) {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.name);
        return out;
    }
    static const translated::testing::RecordedCall* find(const std::vector<translated::testing::RecordedCall>& calls,
                                                         std::string_view name) {
        for (const auto& c : calls)
            if (c.name == name) return &c;
        return nullptr;
    }
    static bool has(const std::vector<translated::testing::RecordedCall>& calls, std::string_view name) {
        return find(calls, name) != nullptr;
    }
    // The first frame holding a call of that name, or -1.
    int first_frame_with(std::string_view name) const {
        for (std::size_t f = 0; f < frames.size(); ++f)
            if (has(frames[f], name)) return static_cast<int>(f);
        return -1;
    }

    // Over the frames: a value of each call of that name, with its frame.
    std::vector<std::pair<int, std::uint32_t>> per_frame(
        std::string_view name, const std::function<std::uint32_t(const translated::testing::RecordedCall&)>& value) const {
        std::vector<std::pair<int, std::uint32_t>> out;
        for (std::size_t f = 0; f < frames.size(); ++f)
            for (const auto& c : frames[f])
                if (c.name == name) out.push_back({static_cast<int>(f), value(c)});
        return out;
    }

    std::vector<translated::testing::RecordedCall> set_up, tear_down;
    std::vector<std::vector<translated::testing::RecordedCall>> frames;
    // f12 as each of the screen's calls was entered (float arguments).
    std::vector<float> set_up_f12, tear_down_f12;
    std::vector<std::vector<float>> frame_f12;

private:
    std::vector<std::uint32_t> sps_;
    std::vector<float> f12s_;
};

}  // namespace frontend_test
