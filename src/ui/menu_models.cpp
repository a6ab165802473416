/*
 * Holds one atomic pointer per menu model, null until set, and marks variables dirty through it.
 * Setting and reading a pointer take no lock, while marking runs under the UI mutex.
 */
#include "menu_models.h"

#include <array>
#include <atomic>
#include <mutex>

#include "ui/ui_host.h"
#include "uiengine/data_model.h"

namespace vantorui {

namespace {

std::array<std::atomic<uiengine::DataModel*>, static_cast<std::size_t>(MenuModel::count)> models{};

std::atomic<uiengine::DataModel*>& slot(MenuModel which) {
    return models[static_cast<std::size_t>(which)];
}

}  // namespace

void set_menu_model(MenuModel which, uiengine::DataModel* model) {
    slot(which).store(model, std::memory_order_release);
}

uiengine::DataModel* menu_model(MenuModel which) {
    return slot(which).load(std::memory_order_acquire);
}

// The first test returns without touching the mutex while no model exists. The pointer is read
// again under the lock, since it may have changed during the wait.
void mark_menu_variable(MenuModel which, std::string_view name) {
    if (menu_model(which) == nullptr) return;
    std::lock_guard lock(ui_mutex());
    if (uiengine::DataModel* model = menu_model(which)) model->dirty_variable(name);
}

void mark_all_menu_variables(MenuModel which) {
    if (menu_model(which) == nullptr) return;
    std::lock_guard lock(ui_mutex());
    if (uiengine::DataModel* model = menu_model(which)) model->dirty_all_variables();
}

}  // namespace vantorui
