#pragma once
// The renderer's file dialogs (the developer tools' open, save and folder
// choices), asked of the host layer's dialog (hostos::file_dialog()).
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace Tarq {

struct FileDialog {
    struct Filter {
        // Shown in the dialog, e.g. "BIN Files".
        std::string name;
        // Extensions without dots, separated by ',' (or ';'), e.g. "png,dds".
        std::string spec;
    };

    // True while one of these dialogs is open; the window's input filters
    // keep input away from the developer overlay meanwhile.
    static inline std::atomic<bool> isOpen{false};

    // The desktop dialogs need no library set-up; kept so the application's
    // life cycle reads the same on every host.
    static void initialize();
    static void finish();

    // Each blocks until the dialog closes; an empty path means cancelled or
    // failed. The filters are offered in their order.
    static std::filesystem::path getDirectoryPath();
    static std::filesystem::path getOpenFilename(const std::vector<Filter> &filters);
    static std::filesystem::path getSaveFilename(const std::vector<Filter> &filters);
};

}  // namespace Tarq
