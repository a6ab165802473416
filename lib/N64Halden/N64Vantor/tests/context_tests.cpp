/*
 * Checks the bookkeeping of Context: the lists of dependencies, events and imports, and the name
 * maps that hold indexes into those lists. A dependency has to be added before events or imports
 * can refer to it by index, so the tests start by adding some. They fix what a repeated name does,
 * which differs between the three kinds, and that assigning a new Context clears the old contents.
 */
#include <gtest/gtest.h>

#include "N64Vantor/context.h"

namespace {

using N64Vantor::Context;

TEST(Context, AddingAPresentDependencyChangesNothing) {
    Context c;
    EXPECT_TRUE(c.add_dependency("*"));
    EXPECT_TRUE(c.add_dependency("other.mod"));
    EXPECT_FALSE(c.add_dependency("*"));
    EXPECT_EQ(c.dependencies, (std::vector<std::string>{"*", "other.mod"}));
    EXPECT_EQ(c.dependencies_by_name.size(), 2u);
    // The map keeps the position in dependencies, and the refused second "*" did not shift it.
    EXPECT_EQ(c.dependencies_by_name.at("other.mod"), 1u);
    // The event and import maps are held per dependency and grow along with the list.
    EXPECT_EQ(c.dependency_events_by_name.size(), 2u);
    EXPECT_EQ(c.dependency_imports_by_name.size(), 2u);
}

TEST(Context, OneEventOfOneDependencyIsHeldOnce) {
    Context c;
    c.add_dependency("a");
    c.add_dependency("b");
    // 99 is no index that could come back here, so it shows whether the call wrote its output.
    std::size_t first = 99, again = 99, other = 99, untouched = 99;
    EXPECT_TRUE(c.add_dependency_event("on_frame", 0, first));
    // A known event is still a success and hands back the index it already has; dependency 1 below
    // gets an entry of its own under the same name.
    EXPECT_TRUE(c.add_dependency_event("on_frame", 0, again));
    EXPECT_TRUE(c.add_dependency_event("on_frame", 1, other));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(again, 0u);
    EXPECT_EQ(other, 1u);
    EXPECT_EQ(c.dependency_events.size(), 2u);
    EXPECT_EQ(c.dependency_events[1].dependency_index, 1u);
    EXPECT_FALSE(c.add_dependency_event("on_frame", 2, untouched)) << "index equal to the dependency count";
    EXPECT_EQ(untouched, 99u);
    EXPECT_EQ(c.dependency_events.size(), 2u);
}

TEST(Context, AnImportNamedTwiceIsKeptTwiceAndTheMapNamesTheSecond) {
    Context c;
    c.add_dependency("a");
    c.add_import_symbol("draw", 0);
    c.add_import_symbol("draw", 0);
    ASSERT_EQ(c.import_symbols.size(), 2u);
    // Both entries stay in import_symbols, but a lookup by name reaches index 1, the later one.
    EXPECT_EQ(c.dependency_imports_by_name[0].at("draw"), 1u);
}

// The members are filled first, so that the checks after the assignment can tell clearing from
// never having been set.
TEST(Context, AResetEmptiesEverything) {
    Context c;
    c.add_dependency("a");
    c.add_import_symbol("f", 0);
    std::size_t index;
    c.add_dependency_event("e", 0, index);
    c.add_callback(0, 0);
    c.add_event_symbol("mine");
    c.sections.emplace_back();
    c.functions.emplace_back();
    c.functions_by_vram[0x81000000].push_back(0);
    c.rom.push_back(1);
    c.replacements.emplace_back();
    c.exported_functions.push_back(0);
    c.hooks.emplace_back();
    c.lookup_all_jal_targets = true;
    c = Context{};
    EXPECT_TRUE(c.sections.empty() && c.functions.empty() && c.functions_by_vram.empty() && c.rom.empty());
    EXPECT_TRUE(c.dependencies.empty() && c.dependencies_by_name.empty() && c.import_symbols.empty());
    EXPECT_TRUE(c.dependency_events.empty() && c.dependency_events_by_name.empty() &&
                c.dependency_imports_by_name.empty());
    EXPECT_TRUE(c.replacements.empty() && c.exported_functions.empty() && c.callbacks.empty() &&
                c.event_symbols.empty() && c.hooks.empty());
    EXPECT_FALSE(c.lookup_all_jal_targets);
}

}  // namespace
