#pragma once
// Functions of the system that mods call by name.
#include <cstdint>
#include <string>

#include "halden/context.h"

namespace vantor {

// An export that also receives the index of the mod that calls it.
using ModExportFunction = void(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t mod_index);

// The first registration of a name wins; later ones are ignored.
void add_runtime_export(const std::string& name, GeneratedFunction* function);
void add_runtime_export_with_mod(const std::string& name, ModExportFunction* function);

// Null when the name was never registered.
GeneratedFunction* find_runtime_export(const std::string& name);
ModExportFunction* find_runtime_export_with_mod(const std::string& name);

// Named base events; nothing registers one, so these answer -1 and 0.
std::int64_t find_runtime_event(const std::string& name);
std::size_t runtime_event_count();

}  // namespace vantor
