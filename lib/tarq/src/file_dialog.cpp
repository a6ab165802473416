/*
 * Shows the host system's file dialogs and returns the chosen path, or an empty path when the
 * dialog did not end with a choice. The three public getters differ only in the dialog kind and
 * filters they pass to one shared helper, which converts the filters and keeps FileDialog::isOpen
 * set while the dialog runs.
 */
#include "tarq/file_dialog.h"

#include <string_view>

#include "hostos/file_dialog.h"

namespace Tarq {

namespace {

// Splits the extension list at commas and semicolons, trims spaces and drops empty parts: "png,
// jpg;" becomes "*.png" and "*.jpg".
std::vector<hostos::FileDialogFilter> hostFilters(const std::vector<FileDialog::Filter> &filters) {
    std::vector<hostos::FileDialogFilter> result;
    result.reserve(filters.size());
    for (const FileDialog::Filter &filter : filters) {
        hostos::FileDialogFilter &host = result.emplace_back();
        host.name = filter.name;
        std::string_view spec = filter.spec;
        while (!spec.empty()) {
            const std::size_t end = spec.find_first_of(",;");
            std::string_view extension = spec.substr(0, end);
            while (!extension.empty() && extension.front() == ' ') {
                extension.remove_prefix(1);
            }
            while (!extension.empty() && extension.back() == ' ') {
                extension.remove_suffix(1);
            }
            if (!extension.empty()) {
                host.patterns.push_back("*." + std::string(extension));
            }
            // Leaving here is necessary: npos + 1 wraps to 0, so nothing would be removed and the
            // loop would not end.
            if (end == std::string_view::npos) {
                break;
            }
            spec.remove_prefix(end + 1);
        }
    }
    return result;
}

std::filesystem::path run(hostos::FileDialogKind kind, const std::vector<FileDialog::Filter> &filters) {
    // Cleared on every way out, so the overlay never stays cut off.
    struct OpenFlag {
        OpenFlag() { FileDialog::isOpen.exchange(true); }
        ~OpenFlag() { FileDialog::isOpen.exchange(false); }
    } flag;
    hostos::FileDialogResult result = hostos::file_dialog().run(kind, hostFilters(filters));
    if (result.outcome != hostos::FileDialogOutcome::Accepted) {
        return {};
    }
    // An accepted result must hold at least one path, since front() on an empty list is undefined.
    // Further paths are ignored.
    return std::move(result.paths.front());
}

}  // namespace

void FileDialog::initialize() {}

void FileDialog::finish() {}

std::filesystem::path FileDialog::getDirectoryPath() {
    return run(hostos::FileDialogKind::Directory, {});
}

std::filesystem::path FileDialog::getOpenFilename(const std::vector<Filter> &filters) {
    return run(hostos::FileDialogKind::OpenFile, filters);
}

std::filesystem::path FileDialog::getSaveFilename(const std::vector<Filter> &filters) {
    return run(hostos::FileDialogKind::Save, filters);
}

}  // namespace Tarq
