#pragma once
// The program's environment: every variable it honours is a row of one table
// (name, meaning, how often it is read), and every read goes through here by a
// name the compiler finds in that table, so a misspelt or undocumented switch
// does not build. The README's Environment table shows these rows; a test
// keeps the two the same.
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace hostos {

enum class Reading {
    // The program's own switches: read at first use and kept, so a subsystem
    // never sees one change under it while it runs.
    once,
    // The host's variables, which the desktop, SDL and child programs share:
    // looked at whenever the program asks.
    each_use,
};

struct EnvironmentVariable {
    const char* name;
    Reading reading;
    // What it does, as the README says it.
    const char* meaning;
};

inline constexpr EnvironmentVariable environment_variables[] = {
    {"XDG_DATA_HOME", Reading::each_use,
     "the data folder holding `AeskyraVantored/` (settings, saves, mods); used only when it is an absolute path"},
    {"XDG_STATE_HOME", Reading::each_use,
     "without `AESK_DEV_DIR`, the developer folder is `$XDG_STATE_HOME/aesk`; used only when it is an absolute path"},
    {"HOME", Reading::each_use,
     "the home folder when it is an absolute path, else the one the password database gives the user: without "
     "`XDG_DATA_HOME`, the data folder is `<home>/.local/share`; without `AESK_DEV_DIR` and `XDG_STATE_HOME`, the "
     "developer folder is `<home>/.local/state/aesk`"},
    {"DISPLAY", Reading::each_use,
     "the X server to open the window on; when it names none that answers and there is no `WAYLAND_DISPLAY`, the "
     "program does not start (status 3)"},
    {"WAYLAND_DISPLAY", Reading::each_use,
     "when set and not empty, a Wayland session is taken to be there and `DISPLAY` is not asked"},
    {"SDL_VIDEODRIVER", Reading::each_use,
     "a driver other than `x11` or `wayland` (e.g. `offscreen`) is the choice to run without a display; SDL reads it "
     "as it documents"},
    {"AESK_AUDIO_DUMP", Reading::once,
     "when set (to anything), the first audio buffer opens `aesk-audio-in.raw` and `aesk-audio-out.raw` in the "
     "working directory, and every buffer is appended: to the first the game's samples as given (per buffer two "
     "32-bit words, the game's sample rate and the sample count, then the 16-bit samples), to the second what goes "
     "to the audio device (per buffer a 32-bit byte count, then 32-bit float stereo frames at the device's rate, "
     "after volume and latency thinning)"},
    {"AESK_AUDIO_TASK_DUMP", Reading::once,
     "when set, every audio task's voice records are appended to `aesk-audio-tasks.raw` in the working directory, "
     "in the console's byte order after the records' address and count"},
    {"AESK_NO_CULL_WIDEN", Reading::once,
     "when set, the game's visibility test keeps the console's 4:3 horizontal limit on a wider picture, so objects "
     "at the sides of a widescreen picture are culled as on the console"},
    {"AESK_NO_TERRAIN_WIDEN", Reading::once,
     "when set, the terrain drawn around the camera keeps the console's range on a wider picture; without it the "
     "widened reach ends at the 64 \u00D7 64 cells nearest the camera's cell, as many as the terrain's tables hold"},
    {"AESK_DEV_DIR", Reading::once,
     "the developer folder, where the diagnostics below write their files and look for their marker files; used "
     "only when it is an absolute path"},
    {"AESK_INPUT_RECORD", Reading::once,
     "a path prefix: controller 1's input of each segment (from each load of the missions overlay) is recorded to "
     "`<prefix>_seg<n>.bin`"},
    {"AESK_INPUT_REPLAY", Reading::once,
     "a recording made with `AESK_INPUT_RECORD`, replayed as controller 1 in the segment `AESK_INPUT_REPLAY_SEG`"},
    {"AESK_INPUT_REPLAY_SEG", Reading::once, "the segment in which `AESK_INPUT_REPLAY` plays (default 0)"},
    {"AESK_RDP_LOG_AT_TICKS", Reading::once,
     "comma-separated game ticks at which a replay asks for an RDP trace (a marker in the developer folder)"},
    {"AESK_RDP_LOG_TASK", Reading::once, "the number of the graphics task whose RDP commands are traced on stderr"},
    {"AESK_RDP_LOG_COUNT", Reading::once,
     "how many graphics tasks an `aesk-rdp-log-now` marker traces (default 8)"},
    {"AESK_GFX_SNAP_TASKS", Reading::once,
     "a list of graphics task numbers saved with RDRAM to `aesk-gfxsnap/` in the developer folder"},
    {"AESK_GFX_SNAP_COUNT", Reading::once,
     "how many graphics tasks an `aesk-gfxsnap-now` marker saves (default 1)"},
    {"AESK_GUARD_ADDR", Reading::once,
     "a hexadecimal RDRAM address (or `terrain`) watched for writes after `AESK_GUARD_DELAY` seconds (default 85) "
     "for `AESK_GUARD_SECONDS` (default 10), then the writers are reported"},
    {"AESK_GUARD_DELAY", Reading::once, "seconds before `AESK_GUARD_ADDR` is watched"},
    {"AESK_GUARD_SECONDS", Reading::once, "seconds for which `AESK_GUARD_ADDR` is watched"},
    {"AESK_FBDUMP_DELAY", Reading::once,
     "seconds after which both framebuffers are written 20 times a second to `aesk-fbdump/` in the developer "
     "folder, for `AESK_FBDUMP_SECONDS` (default 15)"},
    {"AESK_FBDUMP_SECONDS", Reading::once, "seconds for which `AESK_FBDUMP_DELAY`'s framebuffer dump runs"},
    {"AESK_RAMDUMP_DELAY", Reading::once,
     "seconds (fractions allowed) after which RDRAM is written to `aesk-ram.bin` in the developer folder"},
    {"AESK_TRACE_RING", Reading::once,
     "when set, the game's calls are kept in a ring, written out when the word at `AESK_WATCH_WORD` becomes non-zero "
     "(without it, when a known pattern appears)"},
    {"AESK_WATCH_WORD", Reading::once, "the hexadecimal RDRAM address `AESK_TRACE_RING` watches"},
    {"AESK_TERRAIN_LOG", Reading::once, "when set, the terrain objects the game draws are logged on stderr"},
    {"AESK_TEST_AUDIO_IDLE", Reading::once,
     "when set, the game's audio idle test reports the audio idle at once, without waiting for its voices to end"},
    {"AESK_TILECOPY_LOG", Reading::once, "when set, the renderer logs its tile copies into a 512-wide picture"},
    {"AESK_DIAG_NOZCMP", Reading::once, "when set, the renderer draws with the depth compare of every mode off"},
    {"AESK_DIAG_MAGENTA", Reading::once,
     "when set, a fill rectangle of a 400-wide picture that reaches the scissor's bottom is first painted magenta "
     "from the scissor's top"},
    {"AESK_PROJ_LOG", Reading::once,
     "when set, the renderer logs the perspective projections it does not widen, with their draw calls"},
    {"AESK_FB_UPLOAD_LOG", Reading::once, "when set, the renderer logs each framebuffer it takes from RDRAM"},
    {"AESK_NO_DEPTH_UPLOAD", Reading::once, "when set, the renderer never takes a depth image from RDRAM"},
    {"AESK_CLEAR_LOG", Reading::once, "when set, the renderer logs each clear rectangle it scales up, with its scissor and widening"},
    {"AESK_D3D12_DEBUG", Reading::once,
     "when set, the Direct3D 12 back end (Windows builds) turns on the debug layer and prints its messages"},
    {"AESK_D3D12_GBV", Reading::once,
     "with `AESK_D3D12_DEBUG`, the debug layer also validates on the GPU"},
    {"PATH", Reading::each_use,
     "the folders where helper programs (`xdg-open`, `zenity`) and the tests' reference programs are looked up"},
    {"AESK_REQUIRE_DISPLAY", Reading::once,
     "tests only: when set to anything but empty or `0` (`./test.sh` sets it), a test that needs an X server fails "
     "instead of skipping when `DISPLAY` names none"},
    {"AESK_REQUIRE_VULKAN", Reading::once,
     "tests only: the same for a test that needs a Vulkan device, when the Vulkan loader finds none"},
    {"AESK_REQUIRE_TOOLS", Reading::once,
     "tests only: the same for a test that needs a reference program (a browser, ImageMagick, Python), when it is "
     "missing"},
    {"AESK_PRIVATE_DESKTOP", Reading::once,
     "tests only: set (to its display) in a test program started again to run one test on a private desktop of its "
     "own (see Tests)"},
    {"AESK_RANDOM_TASKS", Reading::once,
     "tests only: how many random tasks the audio microcode's robustness test runs (10000 when unset; more for a "
     "sanitizer run)"},
};

inline constexpr std::size_t environment_variable_count = std::size(environment_variables);

namespace detail {
// Not constexpr: reaching it in a constant evaluation is the compile error
// that names the problem.
void variable_is_not_in_the_environment_table();
}  // namespace detail

// A row of the table, found by its name when the program is compiled.
class VariableName {
public:
    consteval VariableName(const char* name) : index_(index_of(name)) {}

    std::size_t index() const { return index_; }
    const EnvironmentVariable& variable() const { return environment_variables[index_]; }

private:
    static consteval std::size_t index_of(std::string_view name) {
        for (std::size_t i = 0; i < environment_variable_count; ++i) {
            if (name == environment_variables[i].name) return i;
        }
        detail::variable_is_not_in_the_environment_table();
        return environment_variable_count;
    }

    std::size_t index_;
};

// The variable's value; nothing when it is unset (set but empty gives "").
std::optional<std::string> environment_value(VariableName name);

// A switch is on when the variable is set at all, whatever its value.
bool env_switch(VariableName name);

// Sets a variable of the process's environment to `value`, or removes it when
// there is none; false when the host refuses (a name with '=' in it). For a
// test's set-up and for what the programs the process starts inherit; the
// name need not be in the table, since nothing here reads it. A switch read
// once keeps what its first read found. Not thread-safe: the host's
// environment has no lock, and a thread reading any variable meanwhile (this
// layer, SDL, the C library) may read freed memory, so call it only while one
// thread runs. Not in the Windows build.
bool set_environment(const char* name, const std::optional<std::string>& value);

}  // namespace hostos
