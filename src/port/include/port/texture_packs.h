#pragma once
// Texture packs installed as mods. The mod system and the menus run on their
// own threads and the texture cache belongs to the Gfx Thread, so mod events
// become actions on one lock-free queue; the render context drains it before
// its next graphics task and rebuilds the renderer's pack list from scratch.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "vantor/mods/manifest.h"

namespace vantor::mods {
class ModContext;
class ModHandle;
}  // namespace vantor::mods

namespace tollan64::renderer {

// The mod option through which a pack is switched off without disabling its
// mod: an enumeration of exactly two values, index 0 off.
inline const std::string texture_pack_enabled_option = "_vantor_texture_pack_enabled";

struct TexturePackEnableAction {
    std::string mod_id;
};
struct TexturePackDisableAction {
    std::string mod_id;
};
struct TexturePackSecondaryEnableAction {
    std::string mod_id;
};
struct TexturePackSecondaryDisableAction {
    std::string mod_id;
};
// The mod order changed.
struct TexturePackUpdateAction {};

using TexturePackAction = std::variant<TexturePackEnableAction, TexturePackDisableAction,
                                       TexturePackSecondaryEnableAction, TexturePackSecondaryDisableAction,
                                       TexturePackUpdateAction>;

// Producers, callable from any thread.
void enable_texture_pack(vantor::mods::ModContext& context, const vantor::mods::ModHandle& mod);
void disable_texture_pack(const vantor::mods::ModHandle& mod);
void queue_texture_pack_update();
void queue_secondary_texture_pack_enable(const std::string& mod_id);
void queue_secondary_texture_pack_disable(const std::string& mod_id);

// The consumer's side: the next queued action, false when there is none.
bool take_texture_pack_action(TexturePackAction& out);

// True for a usable pack switch. An option with the switch's id that is not
// an enumeration of two values is not one: with `show_errors` the player is
// told so through `message_box`.
bool is_texture_pack_enable_option(const vantor::mods::ConfigOption& option, bool show_errors,
                                   void (*message_box)(const char* text));

// What the pack list asks of the mod system.
struct TexturePackMods {
    // The mod's place in the load order; -1 for an id it does not know.
    std::function<std::size_t(const std::string& mod_id)> load_position;
    // The mod's file or folder; empty for an id it does not know.
    std::function<std::filesystem::path(const std::string& mod_id)> file_name;
};

// The runtime's mod context.
TexturePackMods runtime_texture_pack_mods();

}  // namespace tollan64::renderer
