#include "N64Vantor/context.h"

namespace N64Vantor {

bool Context::add_dependency(const std::string& id) {
    if (dependencies_by_name.count(id)) return false;
    dependencies_by_name.emplace(id, dependencies.size());
    dependencies.push_back(id);
    dependency_events_by_name.emplace_back();
    dependency_imports_by_name.emplace_back();
    return true;
}

void Context::add_import_symbol(const std::string& name, std::size_t dependency_index) {
    dependency_imports_by_name[dependency_index][name] = import_symbols.size();
    import_symbols.push_back({name, dependency_index});
}

bool Context::add_dependency_event(const std::string& event_name, std::size_t dependency_index,
                                   std::size_t& dependency_event_index) {
    if (dependency_index >= dependencies.size()) return false;
    auto& by_name = dependency_events_by_name[dependency_index];
    auto found = by_name.find(event_name);
    if (found != by_name.end()) {
        dependency_event_index = found->second;
        return true;
    }
    dependency_event_index = dependency_events.size();
    dependency_events.push_back({dependency_index, event_name});
    by_name.emplace(event_name, dependency_event_index);
    return true;
}

bool Context::add_callback(std::size_t dependency_event_index, std::size_t function_index) {
    callbacks.push_back({function_index, dependency_event_index});
    return true;
}

void Context::add_event_symbol(const std::string& name) {
    event_symbols.push_back({name});
}

}  // namespace N64Vantor
