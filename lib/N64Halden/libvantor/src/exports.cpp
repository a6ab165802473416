/*
 * Keeps the tables through which native functions are found by name, one map for each function
 * type, plus a table of event numbers. Adding uses emplace, so the first function registered under
 * a name stays and a later one is ignored.
 */
#include "vantor/exports.h"

#include <unordered_map>

namespace vantor {

namespace {

template <typename F>
std::unordered_map<std::string, F*>& export_map() {
    // Built on first use, so registration also works from another file's static initialisers.
    static std::unordered_map<std::string, F*> map;
    return map;
}

std::unordered_map<std::string, std::int64_t>& event_map() {
    static std::unordered_map<std::string, std::int64_t> map;
    return map;
}

template <typename F>
F* find_in(const std::string& name) {
    auto& map = export_map<F>();
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace

void add_runtime_export(const std::string& name, GeneratedFunction* function) {
    export_map<GeneratedFunction>().emplace(name, function);
}

void add_runtime_export_with_mod(const std::string& name, ModExportFunction* function) {
    export_map<ModExportFunction>().emplace(name, function);
}

GeneratedFunction* find_runtime_export(const std::string& name) {
    return find_in<GeneratedFunction>(name);
}

ModExportFunction* find_runtime_export_with_mod(const std::string& name) {
    return find_in<ModExportFunction>(name);
}

// Gives -1 for an unknown name.
std::int64_t find_runtime_event(const std::string& name) {
    auto it = event_map().find(name);
    return it == event_map().end() ? -1 : it->second;
}

std::size_t runtime_event_count() {
    return event_map().size();
}

}  // namespace vantor
