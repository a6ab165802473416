#pragma once
// The routines a test watches as they start, landed ones called directly
// among them: the shared call recorder, tracing from its making, with the
// names of some of them in order.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"

namespace kind20_test {

using Entered = translated::testing::RecordedCall;

class EntryRecorder : public translated::testing::CallRecorder {
public:
    EntryRecorder(std::uint8_t* const& rdram, const RegisterContext& ctx) : CallRecorder(rdram, ctx) { trace(true); }

    std::vector<std::string> names(std::initializer_list<std::string_view> among) const {
        std::vector<std::string> out;
        for (const Entered& e : named(among)) out.push_back(e.name);
        return out;
    }
};

}  // namespace kind20_test
