// Texture packs as mods: the actions that mod events queue, and the pack list
// the render context hands the renderer after draining them, with a mod
// context of the mod system's own for the mods' options and a load order
// the tests set.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_renderer.h"
#include "port/tarq_context.h"
#include "port/texture_packs.h"
#include "vantor/mods/mod_context.h"

namespace {

using port_test::FakeRenderer;
using port_test::RendererLog;
using tollan64::renderer::TarqContext;
using tollan64::renderer::TexturePackAction;
using vantor::mods::ConfigOption;
using vantor::mods::ConfigOptionEnum;
using vantor::mods::ConfigOptionType;
namespace renderer = tollan64::renderer;

// Builds an option that carries the special id. The default is an index into the values, so with
// Off and On the 0 means Off.
ConfigOption switch_option(std::vector<std::string> values, std::uint32_t default_value = 0) {
    ConfigOption option;
    option.id = renderer::texture_pack_enabled_option;
    option.name = "HD textures";
    option.type = ConfigOptionType::Enum;
    option.data = ConfigOptionEnum{.options = std::move(values), .default_value = default_value};
    return option;
}

// Kept outside the fixture because the callback is a plain function and cannot carry a pointer to
// it. Whoever uses the list clears it first.
std::vector<std::string> messages;
void record_message(const char* text) { messages.emplace_back(text); }

// Joins a mod context, the queue of pack actions and a render context whose renderer is a fake
// that logs the lists it gets. The queue is reached through free functions and does not belong to
// the fixture, so a test should drain what it queued or the next one may meet it.
class TexturePacks : public testing::Test {
protected:
    // The two write callbacks just report success, so a changed option reaches no file through
    // them.
    TexturePacks()
        : mods_({.quiet_period = std::chrono::milliseconds(1),
                 .program_version = {},
                 .write_mods_config = [](auto&&...) { return true; },
                 .write_mod_config = [](auto&&...) { return true; }}) {}

    void SetUp() override {
        auto fake_renderer = std::make_unique<FakeRenderer>(log_);
        // The pointer has to be taken before the renderer is moved into the context, which owns it
        // from then on.
        fake_ = fake_renderer.get();
        renderer::TexturePackMods queries{
            .load_position =
                [this](const std::string& id) {
                    // Counted so that a test can tell how often the load order was consulted.
                    ++position_queries_;
                    const auto found = positions_.find(id);
                    // An id missing from the map gets the largest size_t as its position and, from
                    // the other query, an empty path. Together these stand for a mod that is no
                    // longer known.
                    return found != positions_.end() ? found->second : static_cast<std::size_t>(-1);
                },
            .file_name =
                [this](const std::string& id) {
                    return positions_.count(id) != 0 ? std::filesystem::path("/packs") / id : std::filesystem::path();
                },
        };
        context_ = std::make_unique<TarqContext>(std::move(fake_renderer), nullptr, veskor::renderer::GraphicsConfig{},
                                                 veskor::HostWindowRef{}, 0, std::move(queries));
    }

    // Opens a mod with the given options and stored values in the mod context.
    const vantor::mods::ModHandle& open_mod(const std::string& id, std::vector<ConfigOption> options = {},
                                            vantor::mods::ModConfigStorage stored = {}) {
        vantor::mods::ModManifest manifest;
        manifest.mod_id = id;
        manifest.mod_root_path = std::filesystem::path("/packs") / id;
        for (ConfigOption& option : options) {
            // The index stored for the id is the list's size before the option is added, which is
            // the place it is about to take. The id must also be read before the option is moved.
            manifest.config_schema.options_by_id.emplace(option.id, manifest.config_schema.options.size());
            manifest.config_schema.options.push_back(std::move(option));
        }
        mods_.add_opened_mod(std::move(manifest), std::move(stored), {}, {}, {});
        // The mod just added is the last one, so its handle is found at the count minus one.
        return mods_.opened_mod(mods_.opened_mod_count() - 1);
    }

    // Takes the actions off the queue and names them in order. The render context does not see
    // what was taken here, so a test that wants it to act has to queue the actions again.
    std::vector<std::string> drained_actions() {
        std::vector<std::string> names;
        TexturePackAction action;
        while (renderer::take_texture_pack_action(action)) {
            // Indexed by the position of the alternative in the action variant, so the names must
            // keep the same order and number as its alternatives.
            static const char* const kinds[] = {"enable", "disable", "secondary enable", "secondary disable",
                                                "update"};
            std::string name = kinds[action.index()];
            std::visit(
                [&](const auto& a) {
                    // Actions without a mod id, if the variant has such, are listed by their kind
                    // alone.
                    if constexpr (requires { a.mod_id; }) {
                        name += " " + a.mod_id;
                    }
                },
                action);
            names.push_back(name);
        }
        return names;
    }

    // The pack list of the last reload, by mod id; a reload is expected.
    std::vector<std::string> reload() {
        // Comparing with the count from before shows that one drain leads to exactly one new list,
        // however many actions were waiting.
        const std::size_t lists = log_.pack_lists.size();
        context_->ProcessTexturePackActions();
        EXPECT_EQ(log_.pack_lists.size(), lists + 1) << "no reload";
        std::vector<std::string> ids;
        // A failed EXPECT does not stop the test, so the list may still be empty here, and calling
        // back() on it would be undefined.
        if (!log_.pack_lists.empty()) {
            for (const Tarq::ReplacementDirectory& pack : log_.pack_lists.back()) {
                EXPECT_EQ(pack.basePath, "");
                // The paths have the form /packs/id, so the last part gives the mod id back.
                ids.push_back(pack.path.filename().string());
            }
        }
        return ids;
    }

    vantor::mods::ModContext mods_;
    // Declared before the context so that it outlives the fake renderer, which was given the log
    // when it was made.
    RendererLog log_;
    FakeRenderer* fake_ = nullptr;
    std::unique_ptr<TarqContext> context_;
    // Serves as both the load order and the set of known mods: changing a number reorders, erasing
    // an entry makes the mod unknown.
    std::map<std::string, std::size_t> positions_;
    int position_queries_ = 0;
};

TEST_F(TexturePacks, TheEarliestModInTheLoadOrderIsHandedOverLastSoItWins) {
    // The list runs from the highest position to the lowest: late at 3 comes first and early at 0
    // last. The packs are enabled in the opposite order, so the order of enabling cannot be what
    // decides.
    positions_ = {{"late", 3}, {"early", 0}};
    renderer::enable_texture_pack(mods_, open_mod("early"));
    renderer::enable_texture_pack(mods_, open_mod("late"));
    EXPECT_EQ(reload(), (std::vector<std::string>{"late", "early"}));
    // Each position was asked for once.
    EXPECT_EQ(position_queries_, 2);

    // A new order alone reloads the same packs in it.
    positions_ = {{"late", 0}, {"early", 3}};
    // The new positions are noticed through this request; no pack is enabled or disabled along
    // with it.
    renderer::queue_texture_pack_update();
    EXPECT_EQ(reload(), (std::vector<std::string>{"early", "late"}));
    // Nothing queued, nothing reloaded.
    context_->ProcessTexturePackActions();
    // Still the two lists from the reloads above, so a drain of an empty queue hands over nothing.
    EXPECT_EQ(log_.pack_lists.size(), 2u);
}

TEST_F(TexturePacks, EnableThenDisableInOneDrainStillReloadsWithoutThePack) {
    positions_ = {{"kept", 1}, {"brief", 2}};
    renderer::enable_texture_pack(mods_, open_mod("kept"));
    EXPECT_EQ(reload(), std::vector<std::string>{"kept"});
    const vantor::mods::ModHandle& brief = open_mod("brief");
    renderer::enable_texture_pack(mods_, brief);
    // Both actions wait in the same drain. The set of packs ends as it began, but the renderer
    // still gets a list.
    renderer::disable_texture_pack(brief);
    EXPECT_EQ(reload(), std::vector<std::string>{"kept"});
    // Index 0 is the mod opened first, kept. With no pack left the renderer receives an empty
    // list, not silence.
    renderer::disable_texture_pack(mods_.opened_mod(0));
    EXPECT_EQ(reload(), std::vector<std::string>{});
}

TEST_F(TexturePacks, ThePacksOwnSwitchTurnsItOffWithoutDisablingTheMod) {
    positions_ = {{"hd", 0}};
    // The default index 0 selects Off, so enabling the mod queues a secondary disable right behind
    // the enable.
    const vantor::mods::ModHandle& mod = open_mod("hd", {switch_option({"Off", "On"})});
    renderer::enable_texture_pack(mods_, mod);
    EXPECT_EQ(drained_actions(), (std::vector<std::string>{"enable hd", "secondary disable hd"}));

    // Repeated because drained_actions has just emptied the queue and the context has not seen
    // either action.
    renderer::enable_texture_pack(mods_, mod);
    EXPECT_EQ(reload(), std::vector<std::string>{});
    // The menu sets the switch to its second value: the pack comes on
    // without the mod being enabled again.
    mods_.set_mod_config_value("hd", renderer::texture_pack_enabled_option, std::uint32_t{1});
    // This secondary enable is the sole action queued, and the pack appears because the context
    // still remembers the mod as enabled.
    renderer::queue_secondary_texture_pack_enable("hd");
    EXPECT_EQ(reload(), std::vector<std::string>{"hd"});

    // Disabling keeps the switch's mark; enabling again reads the switch.
    renderer::disable_texture_pack(mod);
    EXPECT_EQ(reload(), std::vector<std::string>{});
    renderer::enable_texture_pack(mods_, mod);
    // The switch now holds 1, so the same call that queued a secondary disable at the start queues
    // a secondary enable.
    EXPECT_EQ(drained_actions(), (std::vector<std::string>{"enable hd", "secondary enable hd"}));
}

TEST_F(TexturePacks, AMalformedSwitchIsIgnoredAndThePackStaysOn) {
    positions_ = {{"three", 0}, {"number", 1}, {"stored", 2}};
    // An option with the special id but of the Number type, to show that the id alone does not
    // make a switch.
    ConfigOption number;
    number.id = renderer::texture_pack_enabled_option;
    number.type = ConfigOptionType::Number;
    number.data = vantor::mods::ConfigOptionNumber{};
    renderer::enable_texture_pack(mods_, open_mod("three", {switch_option({"Off", "Low", "High"})}));
    renderer::enable_texture_pack(mods_, open_mod("number", {number}));
    // A stored value of the wrong kind reads as off.
    renderer::enable_texture_pack(mods_, open_mod("stored", {switch_option({"Off", "On"}, 1)},
                                                  {{renderer::texture_pack_enabled_option, std::string("on")}}));
    // The first two mods have no secondary action, so their packs stay on. The third has a default
    // of 1, which would mean On, yet its stored text leads to a disable: the default does not
    // stand in for a value of the wrong kind.
    EXPECT_EQ(drained_actions(),
              (std::vector<std::string>{"enable three", "enable number", "enable stored", "secondary disable stored"}));
}

TEST_F(TexturePacks, AModTheModSystemNoLongerKnowsIsSkipped) {
    positions_ = {{"kept", 1}, {"gone", 0}};
    renderer::enable_texture_pack(mods_, open_mod("kept"));
    renderer::enable_texture_pack(mods_, open_mod("gone"));
    EXPECT_EQ(reload(), (std::vector<std::string>{"kept", "gone"}));
    // From here on both queries answer as for an unknown mod, though the pack was never disabled.
    // The update has to drop it from the list and still hand over the other pack.
    positions_.erase("gone");
    renderer::queue_texture_pack_update();
    testing::internal::CaptureStderr();
    EXPECT_EQ(reload(), std::vector<std::string>{"kept"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[aesk] texture pack of mod \"gone\" skipped: the mod is no longer known\n");
}

TEST_F(TexturePacks, OnlyATwoValueEnumWithTheSpecialIdIsASwitch) {
    ConfigOption number;
    number.id = renderer::texture_pack_enabled_option;
    number.type = ConfigOptionType::Number;
    number.data = vantor::mods::ConfigOptionNumber{};
    ConfigOption other_id = switch_option({"Off", "On"});
    // Differs from the special id by the missing prefix. Such an option is an ordinary one and
    // draws no message, even when errors are to be shown.
    other_id.id = "texture_pack_enabled";
    const std::string start = "Mod has the special config option id for enabling an HD texture pack "
                              "(\"_vantor_texture_pack_enabled\")";
    struct Row {
        ConfigOption option;
        bool is_switch;
        std::string message;
    };
    const Row rows[] = {
        {switch_option({"Off", "On"}), true, ""},
        {switch_option({"Off", "Low", "High"}), false,
         start + ", but the config option doesn't have exactly 2 values."},
        {switch_option({"On"}), false, start + ", but the config option doesn't have exactly 2 values."},
        {number, false, start + ", but the config option is not an enum."},
        {other_id, false, ""},
    };
    for (const Row& row : rows) {
        // The answer must be the same with and without messages; the flag decides just whether the
        // reason is reported.
        for (const bool show_errors : {false, true}) {
            messages.clear();
            EXPECT_EQ(renderer::is_texture_pack_enable_option(row.option, show_errors, record_message), row.is_switch);
            // A message is expected when errors are shown and the row has one, so a proper switch
            // and an option with another id stay silent in both rounds.
            const std::vector<std::string> expected =
                show_errors && !row.message.empty() ? std::vector<std::string>{row.message} : std::vector<std::string>{};
            EXPECT_EQ(messages, expected) << row.message;
        }
    }
}

}  // namespace
