// The environment table: what a read gives, how long it is kept, and that the
// README shows the same table the program reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "aesk_testing/child_process.h"
#include "aesk_testing/program_folder.h"
#include "hostos/environment.h"

namespace {

void set_or_unset(const char* name, const char* value) {
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

constexpr bool names_are_unique() {
    for (std::size_t i = 0; i < hostos::environment_variable_count; ++i) {
        for (std::size_t j = i + 1; j < hostos::environment_variable_count; ++j) {
            if (std::string_view(hostos::environment_variables[i].name) == hostos::environment_variables[j].name) {
                return false;
            }
        }
    }
    return true;
}
// A second row of a name would never be read: the lookup finds the first.
static_assert(names_are_unique());

std::string shown(const std::optional<std::string>& value) { return value ? "<" + *value + ">" : "unset"; }

// The README promises that a switch is on when set to anything, "0" and the
// empty string included. A switch is kept from its first read, so each value
// is tried in a process of its own.
TEST(EnvironmentSwitch, IsOnWhenSetWhateverTheValue) {
    const char* const values[] = {nullptr, "", "0", "yes"};
    for (const char* value : values) {
        const aesk_testing::ChildResult child = aesk_testing::run_in_child([value] {
            set_or_unset("AESK_AUDIO_DUMP", value);
            std::printf("%d %s", hostos::env_switch("AESK_AUDIO_DUMP") ? 1 : 0,
                        shown(hostos::environment_value("AESK_AUDIO_DUMP")).c_str());
        });
        const bool set = value != nullptr;
        EXPECT_EQ(child.exit_code, 0) << child.output;
        EXPECT_EQ(child.output, std::string(set ? "1 " : "0 ") + shown(set ? std::optional<std::string>(value) : std::nullopt))
            << (set ? value : "unset");
    }
}

TEST(EnvironmentSwitch, KeepsWhatItsFirstReadFound) {
    setenv("AESK_TRACE_RING", "1", 1);
    setenv("AESK_WATCH_WORD", "80001000", 1);
    ASSERT_TRUE(hostos::env_switch("AESK_TRACE_RING"));
    ASSERT_EQ(hostos::environment_value("AESK_WATCH_WORD"), "80001000");
    unsetenv("AESK_TRACE_RING");
    setenv("AESK_WATCH_WORD", "80002000", 1);
    EXPECT_TRUE(hostos::env_switch("AESK_TRACE_RING"));
    EXPECT_EQ(hostos::environment_value("AESK_WATCH_WORD"), "80001000");

    // Unset at the first read stays unset too.
    unsetenv("AESK_GUARD_ADDR");
    ASSERT_FALSE(hostos::environment_value("AESK_GUARD_ADDR"));
    setenv("AESK_GUARD_ADDR", "terrain", 1);
    EXPECT_FALSE(hostos::environment_value("AESK_GUARD_ADDR"));
}

TEST(EnvironmentSwitch, ThreadsThatReadFirstTogetherSeeOneValue) {
    setenv("AESK_FBDUMP_DELAY", "7", 1);
    std::vector<std::optional<std::string>> seen(8);
    std::vector<std::thread> readers;
    for (auto& slot : seen) {
        readers.emplace_back([&slot] { slot = hostos::environment_value("AESK_FBDUMP_DELAY"); });
    }
    for (auto& reader : readers) reader.join();
    for (const auto& value : seen) EXPECT_EQ(value, "7");
}

// The host's variables are shared with the desktop and the programs the
// program starts; they are looked at again at every use.
TEST(EnvironmentSwitch, HostVariablesAreReadAtEachUse) {
    setenv("XDG_STATE_HOME", "/state/one", 1);
    EXPECT_EQ(hostos::environment_value("XDG_STATE_HOME"), "/state/one");
    setenv("XDG_STATE_HOME", "/state/two", 1);
    EXPECT_EQ(hostos::environment_value("XDG_STATE_HOME"), "/state/two");
    unsetenv("XDG_STATE_HOME");
    EXPECT_FALSE(hostos::environment_value("XDG_STATE_HOME"));
}

// What the C library itself finds is the reference.
TEST(EnvironmentChange, SetsEmptiesAndRemovesAsTheHostSeesIt) {
    struct Case {
        const char* name;
        std::optional<std::string> value;
        bool accepted;
    };
    const Case cases[] = {
        {"AESK_CHANGE_PROBE", "first", true},
        {"AESK_CHANGE_PROBE", "second value", true},
        {"AESK_CHANGE_PROBE", "", true},
        {"AESK_CHANGE_PROBE", std::nullopt, true},
        {"AESK_CHANGE_PROBE", std::nullopt, true},
        {"AESK_CHANGE=PROBE", "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + shown(c.value));
        EXPECT_EQ(hostos::set_environment(c.name, c.value), c.accepted);
        if (c.accepted) {
            const char* seen = std::getenv(c.name);
            EXPECT_EQ(shown(seen != nullptr ? std::optional<std::string>(seen) : std::nullopt), shown(c.value));
        }
    }
    // A host variable set here is what the next read of it gives.
    ASSERT_TRUE(hostos::set_environment("XDG_STATE_HOME", "/state/set"));
    EXPECT_EQ(hostos::environment_value("XDG_STATE_HOME"), "/state/set");
    ASSERT_TRUE(hostos::set_environment("XDG_STATE_HOME", std::nullopt));
    EXPECT_FALSE(hostos::environment_value("XDG_STATE_HOME"));
}

const char* reading_word(hostos::Reading reading) { return reading == hostos::Reading::once ? "once" : "each use"; }

// The rows of the README's Environment table, as written there.
std::vector<std::string> readme_rows() {
    std::ifstream in(HOSTOS_README);
    std::vector<std::string> rows;
    std::string line;
    bool in_section = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            in_section = line == "## Environment";
            continue;
        }
        if (in_section && line.rfind("| `", 0) == 0) rows.push_back(line);
    }
    return rows;
}

TEST(EnvironmentTable, IsTheReadmesTable) {
    std::vector<std::string> expected;
    for (const hostos::EnvironmentVariable& v : hostos::environment_variables) {
        expected.push_back(std::string("| `") + v.name + "` | " + reading_word(v.reading) + " | " + v.meaning + " |");
    }
    const std::vector<std::string> rows = readme_rows();
    ASSERT_FALSE(rows.empty()) << "no table in the Environment section of " << HOSTOS_README;
    std::ostringstream table;
    for (const std::string& row : expected) table << row << '\n';
    EXPECT_EQ(rows, expected) << "the README's Environment table should read:\n" << table.str();
}

}  // namespace
