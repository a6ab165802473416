/*
 * Checks that mips::prologue hands the function's name to the installed hook in modes 1 and 2, and
 * does nothing in mode 0 or without a hook. The hook and the list of names are process-wide, so
 * both are cleared before the first call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "halden/translated.h"

namespace {

std::vector<std::string> traced;
void record_call(const char* name) { traced.emplace_back(name); }

TEST(FunctionTrace, PrologueReachesTheInstalledHookOnlyWhileTheSwitchIsOn) {
    // A repeated run starts from no hook and nothing traced, as the first.
    vantor::install_function_trace_hook(nullptr);
    traced.clear();
    mips::prologue("before_install");
    vantor::function_trace_mode = 1;
    mips::prologue("switch_on_without_hook");
    vantor::install_function_trace_hook(record_call);
    mips::prologue("func_80025000");
    vantor::function_trace_mode = 2;
    mips::prologue("func_80025100");
    vantor::function_trace_mode = 0;
    mips::prologue("after_switch_off");
    EXPECT_EQ(traced, (std::vector<std::string>{"func_80025000", "func_80025100"}));
    vantor::install_function_trace_hook(nullptr);
}

}  // namespace
