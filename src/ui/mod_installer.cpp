#include "mod_installer.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "config_menu.h"
#include "mod_menu.h"
#include "hostos/thread.h"
#include "ui/prompt.h"
#include "ui/ui_host.h"
#include "ui_context.h"
#include "vantor/game_registry.h"
#include "vantor/mod_access.h"

namespace vantorui {

namespace fs = std::filesystem;

namespace {

constexpr int mods_tab = 4;

// Where the previous file waits while its target is swapped.
fs::path old_path(const fs::path& target) {
    fs::path path = target;
    path += ".old";
    return path;
}

bool rename_quietly(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

std::string joined_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) text += '\n';
        text += lines[i];
    }
    return text;
}

void show_install_errors(const std::vector<std::string>& messages) {
    open_notice_prompt("Error Installing Mods", joined_lines(messages), "OK", nullptr, ButtonStyle::Tertiary);
}

// A failed commit leaves the request half installed: the player is told
// which files did not go in, once the list has been asked to rescan.
void commit_and_refresh(const ModInstallation& installation) {
    std::vector<std::string> messages;
    confirm_mod_installation(installation, messages);
    // The menu closes whatever this thread has open around its own context.
    request_mod_menu_refresh(true);
    if (!messages.empty()) show_install_errors(messages);
}

void show_mods_tab() {
    set_config_menu_tab(mods_tab);
    // One step under the UI mutex, so no frame sees the launcher hidden and
    // the settings menu not yet shown.
    UiMutexHold ui;
    const ContextId settings = get_config_menu_context_id();
    if (settings.is_none() || is_context_shown(settings)) return;
    hide_all_contexts();
    show_context(settings);
}

void install_request(const std::vector<fs::path>& paths) {
    // A request handed over just before the game started waited here; the
    // running game has its mods loaded, so it is dropped like a later one.
    if (vantor::game_has_started()) return;
    show_mods_tab();
    open_text_prompt("Installing Mods", "Please Wait");
    ModInstallation installation;
    install_mods_from_paths(paths, installation);
    close_prompt();

    if (!installation.errors.empty()) {
        show_install_errors(installation.errors);
        std::vector<std::string> ignored;
        cancel_mod_installation(installation, ignored);
        return;
    }
    std::vector<std::string> lines;
    for (const ModOverwriteInfo& info : collect_mod_overwrites(installation)) lines.push_back(mod_overwrite_line(info));
    if (lines.empty()) {
        commit_and_refresh(installation);
        return;
    }
    // Each answer holds its own copy: the prompt discards the one not run.
    // Overwrite runs in the frame with the UI mutex held, so the next
    // request's inspection cannot stage over files it has yet to commit.
    open_choice_prompt(
        "Overwrite Mods?", joined_lines(lines), "Overwrite", "Cancel",
        [installation] {
            // No file to be replaced may still be held open by a scanned mod.
            vantor::forget_scanned_mods();
            commit_and_refresh(installation);
        },
        [installation] {
            std::vector<std::string> ignored;
            cancel_mod_installation(installation, ignored);
        },
        ButtonStyle::Success, ButtonStyle::Danger, 1);
}

// Copying and extracting an archive takes as long as the archive is large:
// on the window's pump it would stop the window from answering, on the
// frame's thread the waiting prompt would never be drawn. So one thread of
// its own runs the requests, in the order they came.
class InstallerThread {
public:
    ~InstallerThread() { stop(); }

    void start() {
        std::lock_guard life(lifecycle_);
        std::lock_guard lock(mutex_);
        accepting_ = true;
    }

    void post(std::vector<fs::path> paths) {
        std::lock_guard life(lifecycle_);
        std::lock_guard lock(mutex_);
        if (!accepting_) {
            std::printf("[aesk] The mods handed over were not installed: the menus are not up.\n");
            return;
        }
        requests_.push_back(std::move(paths));
        if (!thread_.joinable()) {
            stopping_ = false;
            thread_ = std::thread([this] { run(); });
        }
        wake_.notify_one();
    }

    bool idle() {
        std::lock_guard lock(mutex_);
        return requests_.empty() && !busy_;
    }

    void stop() {
        std::lock_guard life(lifecycle_);
        {
            std::lock_guard lock(mutex_);
            accepting_ = false;
            stopping_ = true;
            requests_.clear();
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        hostos::set_current_thread_name("Mod Installer");
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
            if (stopping_) return;
            std::vector<fs::path> paths = std::move(requests_.front());
            requests_.pop_front();
            busy_ = true;
            lock.unlock();
            install_request(paths);
            lock.lock();
            busy_ = false;
        }
    }

    // Starting and stopping the thread, one at a time.
    std::mutex lifecycle_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::vector<fs::path>> requests_;
    bool accepting_ = false;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

InstallerThread& installer_thread() {
    static InstallerThread thread;
    return thread;
}

}  // namespace

void drop_files(const std::vector<fs::path>& paths) {
    if (vantor::game_has_started() || paths.empty()) return;
    installer_thread().post(paths);
}

bool mod_installer_idle() {
    return installer_thread().idle();
}

void start_mod_installer() {
    installer_thread().start();
}

void stop_mod_installer() {
    installer_thread().stop();
}

std::vector<ModOverwriteInfo> collect_mod_overwrites(const ModInstallation& installation) {
    std::vector<ModOverwriteInfo> lines;
    for (const PendingModInstall& pending : installation.pending) {
        if (!pending.overwrites_existing) continue;
        ModOverwriteInfo info;
        info.installed_name = "?";
        // The mod system knows each scanned mod by the exact path it was
        // opened from, which is the target's: both are the mods folder and
        // the file name.
        const std::string installed_id = vantor::mod_id_for_file(pending.target_path);
        if (!installed_id.empty()) {
            if (const std::optional<vantor::mods::ModDetails> details = vantor::mod_details(installed_id)) {
                info.installed_name = details->display_name;
                info.installed_mod_id = details->mod_id;
                info.installed_version = details->version;
            }
        }
        info.new_name = pending.display_name;
        info.new_mod_id = pending.mod_id;
        info.new_version = pending.version;
        lines.push_back(std::move(info));
    }
    return lines;
}

std::string mod_overwrite_line(const ModOverwriteInfo& info) {
    const std::string installed_version = info.installed_version.to_string();
    const std::string new_version = info.new_version.to_string();
    if (info.installed_name != info.new_name) {
        return info.installed_name + " (" + installed_version + ") -> " + info.new_name + " (" + new_version + ")";
    }
    return info.installed_name + " (" + installed_version + " -> " + new_version + ")";
}

void confirm_mod_installation(const ModInstallation& installation, std::vector<std::string>& messages) {
    messages.clear();
    for (const PendingModInstall& pending : installation.pending) {
        commit_mod_file(messages, pending.target_path);
        for (const fs::path& extra : pending.extra_targets) commit_mod_file(messages, extra);
    }
}

void cancel_mod_installation(const ModInstallation& installation, std::vector<std::string>& messages) {
    messages.clear();
    for (const PendingModInstall& pending : installation.pending) {
        remove_quietly(staged_path(pending.target_path));
        for (const fs::path& extra : pending.extra_targets) remove_quietly(staged_path(extra));
    }
}

void commit_mod_file(std::vector<std::string>& messages, const fs::path& target) {
    const fs::path old = old_path(target);
    const fs::path staged = staged_path(target);
    const std::string failed = "Unable to rename " + display_text(target.filename().string()) + ".";
    if (something_at(target)) {
        // A leftover of an earlier failed swap goes.
        remove_quietly(old);
        if (!rename_quietly(target, old)) {
            remove_quietly(staged);
            messages.push_back(failed);
            return;
        }
    }
    if (rename_quietly(staged, target)) {
        remove_quietly(old);
        return;
    }
    remove_quietly(staged);
    // Without a previous file there is nothing to put back, and this fails.
    rename_quietly(old, target);
    messages.push_back(failed);
}

}  // namespace vantorui
