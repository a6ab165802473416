#pragma once
// Save-data scenarios: the game's real controller thread owns the controller
// bus while the save routines are not using it, the EEPROM reaches the save
// writer, and the game's error callback is a test routine that logs each code
// and answers from a table.
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/translated/save_layout.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "frame/frame_controllers.h"
#include "system/system_saves.h"
#include "vantor/saves.h"
#include "veskor/callbacks.h"
#include "veskor/threads.h"

namespace system_test {

using namespace translated::records;

inline constexpr std::uint32_t config_at = 0x80530000u;
inline constexpr std::uint32_t label_at = 0x80530100u;
inline constexpr std::uint32_t data_at = 0x80530200u;
inline constexpr std::uint32_t back_at = 0x80530400u;
inline constexpr std::uint32_t list_at = 0x80531000u;

// What the host says is plugged into each port: 1 a standard controller,
// 2 something else, 0 nothing.
inline std::uint32_t port_kinds[4] = {1, 0, 0, 0};

// Over any cartridge fixture, so that a scenario with files of its own (a
// mission's, say) has the save device and the controller bus as well.
template <class Base>
class SavesOn : public Base {
protected:
    using Base::call;
    using Base::call_v0;
    using Base::entry;
    using Base::log;
    using Base::rdram;
    using Base::read_u8;
    using Base::set_args;
    using Base::set_stack_arg;
    using Base::v0;
    using Base::write_words;

    void SetUp() override {
        Base::SetUp();
        port_kinds[0] = 1;
        port_kinds[1] = port_kinds[2] = port_kinds[3] = 0;
        veskor::InputCallbacks input;
        input.describe_port = [](int port) -> std::uint64_t { return port_kinds[port]; };
        veskor::store_input_callbacks(input);
        vantor::set_running_save_type(1);  // a 512-byte EEPROM
        vantor::begin_save_writer(rdram);
    }
    void TearDown() override {
        vantor::request_exit();
        vantor::end_save_writer();
        veskor::store_input_callbacks({});
        Base::TearDown();
    }

    // Runs body on a game thread once the controller thread has set up the
    // serial-event queue and found the controllers, as the game's start does.
    void run(std::function<void()> body) {
        Base::run([this, body = std::move(body)] {
            start_controller_thread();
            body();
        });
    }

    // From a game thread: the controller thread, as the game's start makes it.
    void start_controller_thread() {
        // Its stack ends where the port records begin.
        const auto thread = static_cast<std::int32_t>(controller_thread);
        veskor::make_thread(rdram, thread, 0, controller_thread_entry, 0, PortRecord::table, 118);
        veskor::launch_thread(rdram, thread);
    }

    // The controller thread may run: its stop flag is clear and it is started.
    bool bus_free() const {
        namespace fr = translated::frame;
        return read_u8(thread_stopped) == 0 &&
               veskor::os_thread::state(rdram, static_cast<std::int32_t>(controller_thread)) != veskor::os_thread::state_stopped;
    }
    bool bus_held() const {
        namespace fr = translated::frame;
        return read_u8(thread_stopped) == 1 &&
               veskor::os_thread::state(rdram, static_cast<std::int32_t>(controller_thread)) == veskor::os_thread::state_stopped;
    }

    // A callback that logs "cb <code>" and answers from the table (0 past
    // it); each call made without the bus held is counted.
    std::uint32_t callback(std::vector<std::uint32_t> answers, bool bus_expected = false) {
        return entry([this, answers, bus_expected, n = std::size_t{0}](RegisterContext* c) mutable {
            log("cb " + std::to_string(static_cast<std::uint32_t>(c->r[mips::a0])));
            if (bus_expected && !bus_held()) ++calls_without_bus;
            if (on_answer) on_answer(n);
            c->r[mips::v0] = n < answers.size() ? answers[n++] : 0;
        });
    }

    std::uint32_t init(std::uint32_t eeprom, std::uint32_t record, std::uint32_t slots, std::uint32_t cb) {
        // The game name "AESKYRA" in its 16 bytes.
        write_words(config_at, {game_code, eeprom, record, (company << 16) | slots, 0x4145534B, 0x59524100, 0, 0});
        return call_v0(func_80006A68, {config_at, cb});
    }

    std::uint32_t write_slot(std::uint32_t medium, std::uint32_t controller, std::uint32_t slot, std::uint32_t length) {
        set_args({medium, controller, slot, label_at});
        set_stack_arg(0, data_at);
        set_stack_arg(1, length);
        call(func_80006EC8);
        return v0();
    }

    std::uint32_t read_slot(std::uint32_t medium, std::uint32_t controller, std::uint32_t slot, std::uint32_t length) {
        set_args({medium, controller, slot, back_at});
        set_stack_arg(0, length);
        call(func_80007064);
        return v0();
    }

    void list_slots(std::uint32_t medium, std::uint32_t controller) {
        call_v0(func_800071CC, {medium, controller, list_at});
    }

    std::vector<std::uint8_t> save_file() {
        EXPECT_TRUE(vantor::flush_save_to_disk());
        std::ifstream in(vantor::current_save_path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    int calls_without_bus = 0;
    // Runs before the callback's n-th answer (from 0).
    std::function<void(std::size_t)> on_answer;
};

class SavesTest : public SavesOn<CartTest> {};

inline std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

inline std::uint32_t zlib_adler(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t n) {
    return static_cast<std::uint32_t>(adler32(adler32(0, nullptr, 0), b.data() + at, static_cast<uInt>(n)));
}

// The EEPROM as the save routines leave it once `record` is written to
// each of `copies` slots with an empty label: the signature of that layout
// first, then each slot's checksums, label and data. Written here, never by
// the code under test, for scenarios that start from save data on the device.
inline std::vector<std::uint8_t> eeprom_with_copies(const std::vector<std::uint8_t>& record, std::uint32_t copies) {
    const auto size = static_cast<std::uint32_t>(record.size());
    std::vector<std::uint8_t> b(SaveSignature::size + (size + SaveSlot::header_size) * copies, 0);
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(SaveSignature::first_marker, 0xF5F5F5F5u);
    put(SaveSignature::system_tag, 0x47535953u);  // GSYS
    put(SaveSignature::second_marker, 0xAAAAAAAAu);
    put(SaveSignature::game_tag, 0x47414D45u);  // GAME
    put(SaveSignature::layout, ((size & 0xFFFF) << 16) + copies);
    put(SaveSignature::third_marker, 0x55555555u);
    put(SaveSignature::first_check, zlib_adler(b, SaveSignature::first_marker, SaveSignature::checked_bytes));
    put(SaveSignature::second_check, zlib_adler(b, SaveSignature::game_tag, SaveSignature::checked_bytes));
    for (std::uint32_t copy = 0; copy < copies; ++copy) {
        const std::size_t at = SaveSignature::size + (size + SaveSlot::header_size) * copy;
        std::copy(record.begin(), record.end(), b.begin() + static_cast<std::ptrdiff_t>(at + SaveSlot::data));
        put(at + SaveSlot::data_check, zlib_adler(b, at + SaveSlot::data, size));
        put(at + SaveSlot::label_check, zlib_adler(b, at + SaveSlot::label, SaveSlot::label_size));
    }
    return b;
}

}  // namespace system_test
