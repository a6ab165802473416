#include "vantor/saves.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "hostos/process.h"
#include "rdram_span.h"
#include "vantor/game_registry.h"
#include "vantor/safe_file.h"
#include "veskor/errors.h"

namespace vantor {

namespace fs = std::filesystem;

namespace {

constexpr auto write_pause = std::chrono::milliseconds(10);
constexpr int stores_per_write = 129;

std::atomic<std::uint32_t> save_type{0};

// The save mutex guards the memory, the dirty mark and the path; it is never
// held across disk I/O.
std::mutex save_mutex;
std::vector<std::uint8_t> save_memory;
bool dirty = false;  // stores not yet written
fs::path save_path;

// Serialises whole file writes so two writers never share the temp file.
std::mutex write_mutex;

std::counting_semaphore<> write_requests{0};

// Flush requests of switches and their acknowledgement by the writer.
std::mutex flush_mutex;
std::condition_variable flush_answered;
std::uint64_t flushes_requested = 0;
std::uint64_t flushes_answered = 0;
bool writer_running = false;

// Started by each game start, joined at its end.
std::thread writer;

// The save file that a subfolder and a name stand for; none when they would
// leave the saves folder.
std::optional<fs::path> save_path_for(const std::string& subfolder, const std::string& name) {
    fs::path sub = path_from_utf8(subfolder);
    fs::path file = path_from_utf8(name);
    if (sub.has_root_path() || subfolder.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    for (const fs::path& part : sub) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    if (file.empty() || file == "." || file == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    fs::path path = user_config_folder() / "saves";
    if (!sub.empty()) {
        path /= sub;
    }
    file += ".bin";
    return path / file;
}

std::vector<std::uint8_t> read_save_file(const fs::path& path, std::size_t size) {
    std::vector<std::uint8_t> bytes(size, 0);
    std::ifstream in = open_for_read_or_backup(path, std::ios::binary);
    if (in.is_open()) {
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    }
    return bytes;
}

void answer_flush_requests() {
    std::lock_guard lock(flush_mutex);
    flushes_answered = flushes_requested;
    flush_answered.notify_all();
}

bool flush_requested() {
    std::lock_guard lock(flush_mutex);
    return flushes_requested != flushes_answered;
}

bool has_pending_stores() {
    std::lock_guard lock(save_mutex);
    return dirty;
}

void writer_loop() {
    while (!exit_requested()) {
        int taken = 0;
        while (write_requests.try_acquire_for(write_pause)) {
            if (++taken >= stores_per_write) {
                break;
            }
        }
        if (taken > 0) {
            flush_save_to_disk();
        }
        if (flush_requested()) {
            // A store that arrived after this cycle's write belongs to the old file too.
            if (has_pending_stores()) {
                flush_save_to_disk();
            }
            answer_flush_requests();
        }
    }
    // Stores signalled after the last cycle began.
    if (has_pending_stores()) {
        flush_save_to_disk();
    }
    std::lock_guard lock(flush_mutex);
    writer_running = false;
    flushes_answered = flushes_requested;
    flush_answered.notify_all();
}

// On a fatal error the process ends without joining anything: write what
// the game stored unless the save mutex stays busy (the failing thread may
// hold it).
void flush_on_fatal_exit() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::unique_lock lock(save_mutex, std::try_to_lock);
        if (lock.owns_lock()) {
            bool pending = dirty && !save_path.empty();
            lock.unlock();
            if (pending) {
                flush_save_to_disk();
            }
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Copies between RDRAM and save memory (`to_save`: into save memory); false,
// copying nothing, when either range is outside its memory.
bool transfer(std::uint8_t* rdram, std::uint32_t rdram_address, std::uint32_t offset, std::uint32_t count,
              bool to_save) {
    std::uint64_t rdram_offset = 0;
    if (!detail::rdram_offset(rdram_address, count, rdram_offset)) {
        return false;
    }
    std::lock_guard lock(save_mutex);
    if (offset > save_memory.size() || count > save_memory.size() - offset) {
        return false;
    }
    if (to_save) {
        detail::copy_from_rdram(rdram, rdram_offset, save_memory.data() + offset, count);
        dirty = true;
    } else {
        detail::copy_into_rdram(rdram, rdram_offset, save_memory.data() + offset, count);
    }
    return true;
}

// Makes the file at `path` (or its backup; zeros where it does not reach) the
// save memory. With `adopt_path` the path becomes the save path in the same
// step, so no write in between can put one file's memory into the other;
// without it, a path that changed meanwhile wins and nothing is installed.
void install_save_file(const fs::path& path, bool adopt_path) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) {
        // Said once; without a folder the game plays on from blank save
        // memory and nothing is written (an empty path writes nowhere).
        const std::string text = "The save folder " + path.parent_path().string() +
                                 " cannot be made (" + error.message() +
                                 "). The game runs, but nothing it saves is kept.";
        {
            std::lock_guard write_lock(write_mutex);
            std::lock_guard lock(save_mutex);
            if (!adopt_path && save_path != path) {
                return;
            }
            std::fill(save_memory.begin(), save_memory.end(), 0);
            save_path.clear();
            dirty = false;
        }
        veskor::show_error_message(text.c_str());
        return;
    }
    std::size_t size = 0;
    {
        std::lock_guard lock(save_mutex);
        size = save_memory.size();
    }
    std::vector<std::uint8_t> bytes = read_save_file(path, size);
    std::lock_guard write_lock(write_mutex);
    std::lock_guard lock(save_mutex);
    if (!adopt_path && save_path != path) {
        return;
    }
    bytes.resize(save_memory.size(), 0);
    save_memory = std::move(bytes);
    save_path = path;
    dirty = false;
}

}  // namespace

std::size_t save_memory_size(std::uint32_t type) {
    switch (type) {
        case 1: return 512;
        case 2: return 2048;
        case 3: return 32768;
        case 4:
        case 5: return 0x20000;
        default: return 0;
    }
}

void set_running_save_type(std::uint32_t type) {
    save_type.store(type);
}

std::uint32_t running_save_type() {
    return save_type.load();
}

bool save_type_has_eeprom() {
    std::uint32_t type = running_save_type();
    return type == 1 || type == 2 || type == 5;
}

bool save_type_has_sram() {
    std::uint32_t type = running_save_type();
    return type == 3 || type == 5;
}

std::uint32_t eeprom_kind() {
    switch (running_save_type()) {
        case 1: return 1;
        case 2:
        case 5: return 2;
        default: return 0;
    }
}

bool compose_save_path(const std::string& subfolder, const std::string& name) {
    std::optional<fs::path> path = save_path_for(subfolder, name);
    if (!path) {
        return false;
    }
    std::lock_guard lock(save_mutex);
    save_path = *path;
    return true;
}

fs::path current_save_path() {
    std::lock_guard lock(save_mutex);
    return save_path;
}

bool save_memory_store(std::uint8_t* rdram, std::uint32_t rdram_address, std::uint32_t offset, std::uint32_t count) {
    if (!transfer(rdram, rdram_address, offset, count, true)) {
        return false;
    }
    write_requests.release();  // after the mutex is released
    return true;
}

bool save_memory_load(std::uint8_t* rdram, std::uint32_t rdram_address, std::uint32_t offset, std::uint32_t count) {
    return transfer(rdram, rdram_address, offset, count, false);
}

void load_save_from_disk() {
    install_save_file(current_save_path(), false);
}

bool flush_save_to_disk() {
    std::lock_guard write_lock(write_mutex);
    std::vector<std::uint8_t> snapshot;
    fs::path path;
    {
        std::lock_guard lock(save_mutex);
        snapshot = save_memory;
        path = save_path;
        if (path.empty()) {
            return false;  // no game started: nowhere to write yet
        }
        dirty = false;
    }
    bool written = false;
    {
        std::ofstream out = open_temp_for_write(path, std::ios::binary);
        if (out.is_open()) {
            out.write(reinterpret_cast<const char*>(snapshot.data()), static_cast<std::streamsize>(snapshot.size()));
            out.close();
            written = static_cast<bool>(out) && commit_temp_file(path);
        }
    }
    if (!written) {
        {
            // Still to be written: the next store or flush tries again.
            std::lock_guard lock(save_mutex);
            if (save_path == path) {
                dirty = true;
            }
        }
        veskor::show_error_message(
            "Failed to write to the save file. Check your file permissions and whether the save folder has been moved "
            "to Dropbox or similar, as this can cause issues.");
    }
    return written;
}

void begin_save_writer(std::uint8_t*) {
    compose_save_path("", running_game_id());
    {
        std::lock_guard lock(save_mutex);
        save_memory.resize(save_memory_size(running_save_type()), 0);
    }
    load_save_from_disk();
    if (writer.joinable()) {
        return;
    }
    {
        std::lock_guard lock(flush_mutex);
        writer_running = true;
    }
    hostos::set_quick_exit_hook(flush_on_fatal_exit);
    writer = std::thread(writer_loop);
}

bool switch_save_file(const std::string& subfolder, const std::string& name) {
    // The old path stays in force until the pending stores reached it.
    std::optional<fs::path> new_path = save_path_for(subfolder, name);
    if (!new_path) {
        return false;
    }
    {
        std::unique_lock lock(flush_mutex);
        if (writer_running) {
            std::uint64_t ticket = ++flushes_requested;
            flush_answered.wait(lock, [&] { return flushes_answered >= ticket || !writer_running; });
        }
    }
    // Without a writer (never started, or ended) this thread writes.
    if (has_pending_stores()) {
        flush_save_to_disk();
    }
    install_save_file(*new_path, true);
    return true;
}

void end_save_writer() {
    if (!writer.joinable()) {
        return;
    }
    writer.join();
    // The writer ends when the quit is asked for, but game threads still run
    // until they are stopped, and what they stored then is the player's too.
    // The runtime calls this once they have stopped.
    if (has_pending_stores()) {
        flush_save_to_disk();
    }
    // Those stores are written: the next game's writer counts its own alone.
    while (write_requests.try_acquire()) {
    }
}

}  // namespace vantor
