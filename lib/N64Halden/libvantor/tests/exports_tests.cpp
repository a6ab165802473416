/*
 * Checks the lookup of runtime exports by name: a name keeps its first function, plain and
 * with-mod exports are kept apart, and an unknown name gives null, or -1 for an event.
 */
#include <gtest/gtest.h>

#include "vantor/exports.h"

namespace {

// These are never called; the tests only compare their addresses.
void first(std::uint8_t*, RegisterContext*) {}
void second(std::uint8_t*, RegisterContext*) {}
void first_with_mod(std::uint8_t*, RegisterContext*, std::uint64_t) {}
void second_with_mod(std::uint8_t*, RegisterContext*, std::uint64_t) {}

TEST(Exports, FirstRegistrationOfANameWins) {
    vantor::add_runtime_export("vantor_alloc", first);
    vantor::add_runtime_export("vantor_alloc", second);
    EXPECT_EQ(vantor::find_runtime_export("vantor_alloc"), first);
    vantor::add_runtime_export_with_mod("vantor_get_config_u32", first_with_mod);
    vantor::add_runtime_export_with_mod("vantor_get_config_u32", second_with_mod);
    EXPECT_EQ(vantor::find_runtime_export_with_mod("vantor_get_config_u32"), first_with_mod);
}

TEST(Exports, TheTwoKindsAreSeparateAndUnknownNamesAreNull) {
    // The name is registered as a plain export only, so a lookup among the with-mod exports has to
    // miss it.
    vantor::add_runtime_export("vantor_free", first);
    EXPECT_EQ(vantor::find_runtime_export_with_mod("vantor_free"), nullptr);
    EXPECT_EQ(vantor::find_runtime_export("never_registered"), nullptr);
    EXPECT_EQ(vantor::find_runtime_export_with_mod("never_registered"), nullptr);
}

TEST(Exports, NoBaseEvents) {
    EXPECT_EQ(vantor::find_runtime_event("anything"), -1);
    EXPECT_EQ(vantor::runtime_event_count(), 0u);
}

}  // namespace
