/*
 * Passes requests to switch texture packs on, off or over to their secondary textures from the mod
 * code to whoever calls take_texture_pack_action. Requests are only queued here, and nothing is
 * applied until they are taken out. A mod may offer a two-value enum option as the switch for its
 * secondary textures, and both enabling a pack and checking an option rely on the same test of
 * that form.
 */
#include "port/texture_packs.h"

#include <concurrentqueue/concurrentqueue.h>

#include "vantor/mod_access.h"
#include "vantor/mods/mod_context.h"

namespace tollan64::renderer {

namespace {

// Made before main and kept for the process: actions queued before the
// first render context exists wait for its first graphics task.
moodycamel::ConcurrentQueue<TexturePackAction>& action_queue() {
    // A local static, so the queue exists even if another file's initializer queues first. 1024 is
    // only the initial capacity; enqueue allocates more when needed.
    static moodycamel::ConcurrentQueue<TexturePackAction> queue(1024);
    return queue;
}
[[maybe_unused]] const bool queue_made_at_start = (action_queue(), true);

void queue_action(TexturePackAction action) { action_queue().enqueue(std::move(action)); }

// The option's enumeration when it has the switch's form.
const vantor::mods::ConfigOptionEnum* two_value_enum(const vantor::mods::ConfigOption& option) {
    if (option.type != vantor::mods::ConfigOptionType::Enum) {
        return nullptr;
    }
    const auto* values = std::get_if<vantor::mods::ConfigOptionEnum>(&option.data);
    return values != nullptr && values->options.size() == 2 ? values : nullptr;
}

}  // namespace

void enable_texture_pack(vantor::mods::ModContext& context, const vantor::mods::ModHandle& mod) {
    const std::string& id = mod.manifest.mod_id;
    // Queued ahead of the secondary action below. The queue keeps the order of actions from one
    // thread, but not between threads.
    queue_action(TexturePackEnableAction{id});

    const vantor::mods::ConfigSchema& schema = context.get_mod_config_schema(id);
    const auto found = schema.options_by_id.find(texture_pack_enabled_option);
    // The stored index is checked against the list before use. A mod without a well-formed switch
    // gets only the enable action.
    if (found == schema.options_by_id.end() || found->second >= schema.options.size() ||
        two_value_enum(schema.options[found->second]) == nullptr) {
        return;
    }
    const vantor::mods::ModConfigValue value = context.get_mod_config_value_by_id(id, texture_pack_enabled_option);
    const auto* index = std::get_if<std::uint32_t>(&value);
    // Value 0 is off and 1 is on; a value that holds no index at all counts as off.
    if (index != nullptr && *index != 0) {
        queue_secondary_texture_pack_enable(id);
    } else {
        queue_secondary_texture_pack_disable(id);
    }
}

void disable_texture_pack(const vantor::mods::ModHandle& mod) {
    queue_action(TexturePackDisableAction{mod.manifest.mod_id});
}

void queue_texture_pack_update() { queue_action(TexturePackUpdateAction{}); }

void queue_secondary_texture_pack_enable(const std::string& mod_id) {
    queue_action(TexturePackSecondaryEnableAction{mod_id});
}

void queue_secondary_texture_pack_disable(const std::string& mod_id) {
    queue_action(TexturePackSecondaryDisableAction{mod_id});
}

// Does not wait: returns false when it finds the queue empty.
bool take_texture_pack_action(TexturePackAction& out) { return action_queue().try_dequeue(out); }

bool is_texture_pack_enable_option(const vantor::mods::ConfigOption& option, bool show_errors,
                                   void (*message_box)(const char* text)) {
    if (option.id != texture_pack_enabled_option) {
        return false;
    }
    if (two_value_enum(option) != nullptr) {
        return true;
    }
    // A wrong form is refused either way; the message needs both the flag and a function to show
    // it.
    if (show_errors && message_box != nullptr) {
        const std::string reason = option.type == vantor::mods::ConfigOptionType::Enum
                                       ? "), but the config option doesn't have exactly 2 values."
                                       : "), but the config option is not an enum.";
        const std::string text =
            "Mod has the special config option id for enabling an HD texture pack (\"" + option.id + "\"" + reason;
        // The text is freed when this block ends, so message_box must not keep the pointer.
        message_box(text.c_str());
    }
    return false;
}

TexturePackMods runtime_texture_pack_mods() {
    return {.load_position = vantor::mod_load_position, .file_name = vantor::mod_file_name};
}

}  // namespace tollan64::renderer
