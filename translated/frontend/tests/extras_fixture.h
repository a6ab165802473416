#pragma once
// The extras screen's tests over the menu text's planted fonts: the panel's
// group 5 drawn into the fonts' list, the screen's frame state, and the
// calls of the last step kept.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "frontend/frontend_extras.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/main_menu.h"

namespace extras_test {

class ExtrasTest : public menu_text_test::MenuTextTest {
protected:
    void SetUp() override {
        MenuTextTest::SetUp();
        give_draw_list(translated::records::MenuPanel::group);
        write_u32(translated::records::FrontendScene::list, list_at);
        run(func_800799E0, {translated::records::MenuPanel::group, 20});
    }
    // body run with the calls it makes kept.
    void recorded(const std::function<void()>& body) {
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        body();
        recorder.trace(false);
        calls = recorder.calls;
    }
    std::vector<translated::testing::RecordedCall> named(const std::string& name) const {
        std::vector<translated::testing::RecordedCall> out;
        for (const auto& c : calls)
            if (c.name == name) out.push_back(c);
        return out;
    }
    translated::frontend::ExtrasFrame f;
    std::vector<translated::testing::RecordedCall> calls;
};

}  // namespace extras_test
