#pragma once
// Runs a freestanding MIPS reference program under qemu-user and reads what
// it prints: one "name=XXXXXXXX" line per result word (hexadecimal), as the
// programs built with mips_linux_syscalls.h write them; and a fixture that
// holds translated routines to such a program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "aesk_testing/shell_output.h"

namespace aesk_testing {

inline std::map<std::string, std::uint32_t> mips_program_results(const std::string& qemu, const std::string& elf) {
    std::map<std::string, std::uint32_t> results;
    const std::string command = qemu + " " + elf;
    const ShellResult ran = shell_run(command);
    if (ran.exit_code != 0) {
        ADD_FAILURE() << command << " exited with " << ran.exit_code;
        return results;
    }
    std::istringstream lines(ran.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) {
            results[line.substr(0, eq)] = static_cast<std::uint32_t>(std::strtoul(line.c_str() + eq + 1, nullptr, 16));
        }
    }
    return results;
}

// The program's results, run once a process however many fixtures ask.
inline const std::map<std::string, std::uint32_t>& cached_mips_program_results(const std::string& qemu,
                                                                               const std::string& program) {
    static std::map<std::string, std::map<std::string, std::uint32_t>> runs;
    auto it = runs.find(program);
    if (it == runs.end()) it = runs.emplace(program, mips_program_results(qemu, program)).first;
    return it->second;
}

// One word a program printed; a failure of the test and 0 when it printed
// none of that name.
inline std::uint32_t reference_word(const std::map<std::string, std::uint32_t>& results, const std::string& name) {
    const auto it = results.find(name);
    if (it == results.end()) {
        ADD_FAILURE() << name << " missing from the reference output";
        return 0;
    }
    return it->second;
}

// A fixture over `Base` whose tests compare translated routines with their C
// transcriptions built for the console's processor and run under qemu. A
// build that found no cross compiler or qemu names no program (an empty
// path), and the tests are skipped.
template <class Base>
class MipsReferenceTest : public Base {
protected:
    // `whose`: what the program transcribes, for the message when it does
    // not run ("the cameras'").
    MipsReferenceTest(std::string qemu, std::string program, std::string whose)
        : qemu_(std::move(qemu)), program_(std::move(program)), whose_(std::move(whose)) {}

    void SetUp() override {
        if (program_.empty()) GTEST_SKIP() << "built without the MIPS cross compiler or qemu";
        Base::SetUp();
        if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
        ASSERT_FALSE(results().empty()) << whose_ << " reference program did not run under qemu";
    }

    const std::map<std::string, std::uint32_t>& results() const {
        return cached_mips_program_results(qemu_, program_);
    }

    std::uint32_t ref(const std::string& name) const { return reference_word(results(), name); }

private:
    std::string qemu_, program_, whose_;
};

}  // namespace aesk_testing
