/*
 * Runs the settings and input binding code against real files in a temporary folder and checks
 * both the values in memory and the exact bytes on disk. The settings live in global state behind
 * get and set functions, so the fixture first overwrites many of them and points XDG_DATA_HOME at
 * a folder of its own. A test then writes a file by hand or starts with none, loads, and reads the
 * getters back. Further tests damage files or save twice to follow what ends up in the file, its
 * backup and the copies set aside.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "hostos/paths.h"
#include "shell/config_files.h"
#include "test_files.h"
#include "ui/settings.h"

namespace {

using namespace tollan64;
using shell_testing::read_file;
using aesk_testing::TempFolder;
using shell_testing::write_file;

// The general options as one comparable value. The initializers are the defaults the program must
// produce, so a test starts from General{} and changes only the fields its input affects.
struct General {
    TargetingMode targeting = TargetingMode::Switch;
    vantor::BackgroundInputMode background = vantor::BackgroundInputMode::On;
    int rumble = 25;
    int gyro = 50;
    int mouse = 0;
    int deadzone = 5;
    AutosaveMode autosave = AutosaveMode::On;
    CameraInvertMode camera_invert = CameraInvertMode::InvertY;
    AnalogCamMode analog_cam = AnalogCamMode::Off;
    CameraInvertMode analog_invert = CameraInvertMode::InvertNone;
    bool debug = false;
    // Compares every field, so a field added here takes part in the checks by itself, provided
    // current_general() fills it.
    friend bool operator==(const General&, const General&) = default;
};

// The values are matched to the fields of General by position. Five of them are plain ints in a
// row, so a swapped pair would still compile; keep both lists in the same order.
General current_general() {
    return {get_targeting_mode(),   get_background_input_mode(), get_rumble_strength(),
            get_gyro_sensitivity(), get_mouse_sensitivity(),     get_joystick_deadzone(),
            get_autosave_mode(),    get_camera_invert_mode(),    get_analog_cam_mode(),
            get_analog_camera_invert_mode(), get_debug_enabled()};
}

// GoogleTest finds this through the argument's namespace and uses it when a comparison fails.
// Without it the message would show raw bytes. Enums appear as their numbers.
void PrintTo(const General& g, std::ostream* os) {
    *os << "{targeting " << int(g.targeting) << ", background " << int(g.background) << ", rumble " << g.rumble
        << ", gyro " << g.gyro << ", mouse " << g.mouse << ", deadzone " << g.deadzone << ", autosave "
        << int(g.autosave) << ", invert " << int(g.camera_invert) << ", analog " << int(g.analog_cam)
        << ", analog invert " << int(g.analog_invert) << ", debug " << g.debug << "}";
}

// Every test starts from options that differ from the defaults, so a default
// that is never set shows.
void scramble_settings() {
    set_targeting_mode(TargetingMode::Hold);
    // The tests expect no loaded number below 0, so a -1 that survives a load points at an option
    // the load skipped.
    set_rumble_strength(-1);
    set_gyro_sensitivity(-1);
    set_mouse_sensitivity(-1);
    set_joystick_deadzone(-1);
    set_camera_invert_mode(CameraInvertMode::InvertBoth);
    set_analog_cam_mode(AnalogCamMode::On);
    set_debug_enabled(true);
    set_main_volume(-1);
    set_bgm_volume(-1);
    set_low_health_beeps_enabled(false);
}

// GoogleTest builds a new fixture object for each test, so every test gets its own data_home,
// while the settings and the environment are shared by the whole process.
class ConfigFiles : public testing::Test {
protected:
    void SetUp() override {
        scramble_settings();
        // The last argument 1 replaces a value left by an earlier test. This has to happen before
        // anything asks for the settings folder; data_home, as a member, already exists by then.
        setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
    }
    // Built without get_app_folder_path(), so that function can be checked against it. The folder
    // isn't created here; tests that place files in it beforehand create it themselves.
    std::filesystem::path user_folder() const { return data_home / "AeskyraVantored"; }

    TempFolder data_home;
};

TEST_F(ConfigFiles, FreshStartWritesAllFourFilesWithDefaultsInPythonsFormat) {
    load_config();
    EXPECT_EQ(get_app_folder_path(), user_folder());
    for (const char* name : {"general.json", "graphics.json", "controls.json", "sound.json"}) {
        const std::filesystem::path path = user_folder() / name;
        ASSERT_TRUE(std::filesystem::exists(path)) << name;
        // Compares the file with the same content reformatted, so this checks only layout. The
        // values are checked further down.
        EXPECT_EQ(read_file(path), shell_testing::python_json_format(path)) << name;
        EXPECT_FALSE(std::filesystem::exists(user_folder() / (std::string(name) + ".temp"))) << name;
    }
    EXPECT_EQ(current_general(), General{});
    // The full text pins down the alphabetical key order, the indent of four spaces and the
    // missing newline at the end.
    EXPECT_EQ(read_file(user_folder() / "sound.json"),
              "{\n    \"bgm_volume\": 100,\n    \"low_health_beeps\": true,\n    \"main_volume\": 100\n}");
    EXPECT_EQ(read_file(user_folder() / "graphics.json"),
              "{\n"
              "    \"api_option\": \"Auto\",\n"
              "    \"ar_option\": \"Original\",\n"
              "    \"developer_mode\": false,\n"
              "    \"ds_option\": 1,\n"
              "    \"hpfb_option\": \"Auto\",\n"
              "    \"hr_option\": \"Original\",\n"
              "    \"msaa_option\": \"MSAA2X\",\n"
              "    \"res_option\": \"Auto\",\n"
              "    \"rr_manual_value\": 60,\n"
              "    \"rr_option\": \"Original\",\n"
              "    \"wm_option\": \"Windowed\"\n"
              "}");
    // The controls file holds the default tables: both slots of C_UP on the controller.
    EXPECT_EQ(get_input_binding(6, 1, InputDevice::Controller), (InputField{3, 8}));
    EXPECT_NE(read_file(user_folder() / "controls.json").find("\"C_UP\": [\n"), std::string::npos);
}

// A file's text and the change it makes to the defaults. An empty function means that the file
// must give plain defaults.
struct GeneralCase {
    const char* file;
    std::function<void(General&)> expect;
};

TEST_F(ConfigFiles, GeneralFileValuesAndTheirFallbacks) {
    // Numbers are truncated toward zero: 7.9 gives 7 and -0.5 gives 0. A number that fits is then
    // clamped, so 200 becomes 100, but 1e300 and 4294967296 don't fit an int and give the defaults
    // 25 and 5. True counts as 1 for a number, yet 1 doesn't count as true. Names are case
    // sensitive: "hold" gives the default Switch.
    const GeneralCase cases[] = {
        {R"({"rumble_strength": 80})", [](General& g) { g.rumble = 80; }},
        {R"({"targeting_mode": "hold"})", [](General&) {}},
        {R"({"targeting_mode": "Hold", "analog_cam_mode": "On"})",
         [](General& g) { g.targeting = TargetingMode::Hold; g.analog_cam = AnalogCamMode::On; }},
        {R"({"camera_invert_mode": 2})", [](General& g) { g.camera_invert = CameraInvertMode::InvertNone; }},
        {R"({"joystick_deadzone": 7.9, "gyro_sensitivity": -0.5})", [](General& g) { g.deadzone = 7; g.gyro = 0; }},
        {R"({"rumble_strength": true, "debug_mode": true})", [](General& g) { g.rumble = 1; g.debug = true; }},
        // Wrong types are missing keys, not a crash.
        {R"({"rumble_strength": "80", "debug_mode": 1, "mouse_sensitivity": [3]})", [](General&) {}},
        // Out of range: pulled back into what the option means.
        {R"({"rumble_strength": 200, "joystick_deadzone": -3, "mouse_sensitivity": -7})",
         [](General& g) { g.rumble = 100; g.deadzone = 0; }},
        {R"({"rumble_strength": 1e300, "joystick_deadzone": 4294967296})", [](General&) {}},
        {R"([1, 2, 3])", [](General&) {}},
    };
    const std::filesystem::path path = data_home / "general.json";
    for (const GeneralCase& c : cases) {
        // Repeated for each case, since values loaded by the previous one would otherwise still be
        // in the global settings.
        scramble_settings();
        write_file(path, c.file);
        ASSERT_TRUE(load_general_config_file(path)) << c.file;
        General expected;
        c.expect(expected);
        EXPECT_EQ(current_general(), expected) << c.file;
        EXPECT_EQ(read_file(path), c.file) << "a file that was read is not rewritten";
        EXPECT_FALSE(std::filesystem::exists(data_home / "general.json.bak"));
    }
}

// The versions of `name` the program set aside as unreadable, oldest first.
std::vector<std::string> kept_versions(const std::filesystem::path& folder, const std::string& name) {
    std::vector<std::string> texts;
    for (const auto& path : aesk_testing::entries_named_from(folder, name + ".unreadable-")) {
        // Collects contents rather than names, because the end of each name varies from run to
        // run. The order is the one entries_named_from returns.
        texts.push_back(read_file(path));
    }
    return texts;
}

// The main file lacks its closing brace. The values differ, 40 there and 60 in the backup, so the
// loaded strength tells which file was used.
TEST_F(ConfigFiles, BrokenFileFallsBackToItsBackupAndIsKeptAside) {
    std::filesystem::create_directories(user_folder());
    write_file(user_folder() / "general.json", "{\"rumble_strength\": 40,");
    write_file(user_folder() / "general.json.bak", "{\"rumble_strength\": 60}");
    // Capturing must start before the load, which is when the message is written.
    testing::internal::CaptureStderr();
    load_config();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(get_rumble_strength(), 60);
    EXPECT_EQ(kept_versions(user_folder(), "general.json"), std::vector<std::string>{"{\"rumble_strength\": 40,"});
    EXPECT_EQ(read_file(user_folder() / "general.json.bak"), "{\"rumble_strength\": 60}");
    const std::string file = (user_folder() / "general.json").string();
    // regex_match has to cover the whole captured text, so a second message fails the test. The
    // other three settings files don't exist here, and that must pass silently.
    EXPECT_TRUE(std::regex_match(said, std::regex("\\[aesk\\] The settings file " + file +
                                                  " could not be read; it is kept as " + file +
                                                  "\\.unreadable-[0-9-]+, and the settings come from its backup\\.\n")))
        << said;
}

// An empty file counts as unreadable, not as missing: it is set aside with its empty content, and
// a new file with the defaults takes its place.
TEST_F(ConfigFiles, BrokenFileWithoutBackupIsReplacedAndKeptAside) {
    std::filesystem::create_directories(user_folder());
    write_file(user_folder() / "sound.json", "");
    testing::internal::CaptureStderr();
    load_config();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(get_main_volume(), 100);
    EXPECT_EQ(kept_versions(user_folder(), "sound.json"), std::vector<std::string>{""});
    EXPECT_NE(read_file(user_folder() / "sound.json").find("\"main_volume\": 100"), std::string::npos);
    EXPECT_NE(said.find("and the settings come from their defaults.\n"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// Two bad edits in a row: each is kept, and the backup is never one of them.
TEST_F(ConfigFiles, ASecondBadEditLosesNeitherTheFirstNorTheBackup) {
    load_config();
    set_main_volume(30);
    save_config();
    const std::string backup = read_file(user_folder() / "sound.json.bak");
    // Both edits lack the closing brace. Each round also saves after the load, because a save
    // renews the backup and could put the broken text there.
    for (const char* edit : {"{\"main_volume\": 40", "{\"main_volume\": 50"}) {
        write_file(user_folder() / "sound.json", edit);
        testing::internal::CaptureStderr();
        load_config();
        testing::internal::GetCapturedStderr();
        save_config();
    }
    // Two loads in quick succession must still produce two different names that list in the order
    // of the edits.
    EXPECT_EQ(kept_versions(user_folder(), "sound.json"),
              (std::vector<std::string>{"{\"main_volume\": 40", "{\"main_volume\": 50"}));
    EXPECT_EQ(read_file(user_folder() / "sound.json.bak"), backup);
}

// The backup is one save behind: after saving 30 and then 70, the file holds 70 and the backup is
// byte for byte the file with 30.
TEST_F(ConfigFiles, TwoSavesLeaveThePreviousContentInTheBackup) {
    load_config();
    set_main_volume(30);
    save_config();
    const std::string first = read_file(user_folder() / "sound.json");
    set_main_volume(70);
    save_config();
    EXPECT_EQ(read_file(user_folder() / "sound.json.bak"), first);
    EXPECT_NE(read_file(user_folder() / "sound.json").find("\"main_volume\": 70"), std::string::npos);
}

TEST_F(ConfigFiles, SoundValuesAreClampedAndWrongTypesIgnored) {
    const std::filesystem::path path = data_home / "sound.json";
    write_file(path, R"({"main_volume": 150, "bgm_volume": -20, "low_health_beeps": 0})");
    ASSERT_TRUE(load_sound_config(path));
    EXPECT_EQ(get_main_volume(), 100);
    EXPECT_EQ(get_bgm_volume(), 0);
    // The 0 isn't a boolean, so the default true applies and replaces the false set by the
    // fixture.
    EXPECT_TRUE(get_low_health_beeps_enabled());
    write_file(path, R"({"main_volume": 42.9})");
    ASSERT_TRUE(load_sound_config(path));
    EXPECT_EQ(get_main_volume(), 42);
    // The second file has no bgm_volume, so the option returns to its default 100 instead of
    // keeping the 0 from the first load.
    EXPECT_EQ(get_bgm_volume(), 100);
}

// Without HOME the settings still go to the user's home folder, never to
// the working directory (the program refuses to start when there is none).
TEST_F(ConfigFiles, WithoutHomeTheUserFolderIsStillBelowTheHomeFolder) {
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    TempFolder cwd;
    // Moves to an empty folder, so that a path wrongly built from the working directory can't
    // match the home folder by chance.
    std::filesystem::current_path(cwd.path());
    const std::filesystem::path home = hostos::home_folder();
    ASSERT_TRUE(home.is_absolute());
    EXPECT_EQ(get_app_folder_path(), home / ".local" / "share" / "AeskyraVantored");
}

// Controls: the keyboard table comes from the file, the controller from its
// defaults, and the file is left alone.
TEST_F(ConfigFiles, ControlsWithoutControllerGiveControllerDefaults) {
    // Empties the controller table first; the defaults found at the end can then only come from
    // the load.
    assign_default_bindings(InputDevice::Controller, DefaultBindings(21));
    const std::filesystem::path path = data_home / "controls.json";
    // Each input is a case of its own. The checks below use indexes: A 0, B 1, Z 2, START 3, L 4,
    // R 5, and 6 for C_UP, which the file leaves out. The id -2147483648 is the lowest 32-bit int,
    // so it fits the type but is still refused.
    const std::string text = R"({"keyboard": {
        "A": [{"input_type": 1, "input_id": 30}, {"input_type": 1, "input_id": 31}],
        "B": [{"input_type": 1, "input_id": 32}],
        "Z": [{"input_type": 1, "input_id": 33}, {"input_type": 1, "input_id": 34}, {"input_type": 1, "input_id": 35}],
        "L": [{"input_type": 2.9, "input_id": -5}, {"input_id": 3}],
        "R": [{"input_type": 1, "input_id": -2147483648}, {"input_type": "1", "input_id": 3}],
        "START": {"input_type": 1, "input_id": 36}
    }})";
    write_file(path, text);
    // Must come before the load: B has one element in the file, so its second slot should still
    // hold this 99 afterwards.
    set_input_binding(1, 1, InputDevice::Keyboard, {1, 99});
    ASSERT_TRUE(load_controls_config_file(path));

    auto kb = [](unsigned input, std::size_t slot) { return get_input_binding(input, slot, InputDevice::Keyboard); };
    EXPECT_EQ(kb(0, 0), (InputField{1, 30}));
    EXPECT_EQ(kb(0, 1), (InputField{1, 31}));
    EXPECT_EQ(kb(1, 0), (InputField{1, 32}));
    EXPECT_EQ(kb(1, 1), (InputField{1, 99})) << "a short array keeps the slot beyond it";
    EXPECT_EQ(kb(2, 1), (InputField{1, 34})) << "only the first two elements count";
    EXPECT_EQ(kb(4, 0), (InputField{2, -5})) << "unknown kinds are kept, floats truncated";
    EXPECT_EQ(kb(4, 1), empty_binding) << "a broken element is an absent one: the default, and L has one slot";
    EXPECT_EQ(kb(5, 0), (InputField{1, 21})) << "an id that no binding can have gives the default";
    EXPECT_EQ(kb(3, 0), (InputField{1, 40})) << "a binding list that is not an array gives the defaults";
    EXPECT_EQ(kb(6, 0), (InputField{1, 82})) << "a missing input gives the defaults";

    // Slots beyond the end of an input's default list must read as empty_binding, so both slots
    // are checked for all 21 inputs.
    for (unsigned input = 0; input < 21; ++input) {
        for (std::size_t slot = 0; slot < 2; ++slot) {
            const auto& list = default_controller_bindings[input];
            EXPECT_EQ(get_input_binding(input, slot, InputDevice::Controller),
                      slot < list.size() ? list[slot] : empty_binding)
                << input << "/" << slot;
        }
    }
    EXPECT_EQ(read_file(path), text);
}

TEST_F(ConfigFiles, ControlsRoundTripThroughTheFile) {
    // The fixture doesn't touch the bindings, so both tables are set here to make the file
    // independent of earlier tests.
    assign_default_bindings(InputDevice::Keyboard, default_keyboard_bindings);
    assign_default_bindings(InputDevice::Controller, default_controller_bindings);
    set_input_binding(20, 1, InputDevice::Keyboard, {4, -6});
    const std::filesystem::path path = data_home / "controls.json";
    ASSERT_TRUE(save_controls_config(path));
    EXPECT_EQ(read_file(path), shell_testing::python_json_format(path));
    // An unused slot is written out as zeros. Leaving it out would make a short array, and loading
    // that keeps whatever the slot held before.
    EXPECT_NE(read_file(path).find("{\n                \"input_id\": 0,\n                \"input_type\": 0\n            }"),
              std::string::npos);
    // Removes the changed binding from memory, so the {4, -6} read after the load must come from
    // the file.
    reset_keyboard_bindings_to_defaults();
    ASSERT_TRUE(load_controls_config_file(path));
    EXPECT_EQ(get_input_binding(20, 1, InputDevice::Keyboard), (InputField{4, -6}));
    reset_single_input_binding_to_default(InputDevice::Keyboard, 20);
    // Input 20 has no default for its second slot, so the reset empties it.
    EXPECT_EQ(get_input_binding(20, 1, InputDevice::Keyboard), empty_binding);
}

TEST(InputBindings, NamesSlotsAndBounds) {
    EXPECT_EQ(get_input_count(), 21);
    EXPECT_EQ(get_input_enum_name(20), "APPLY_MENU");
    EXPECT_EQ(get_input_from_enum_name("X_AXIS_NEG"), 16);
    // An unknown name gives 21, the input count, which is one past the last valid input. Passing
    // that on to the other functions throws, so a caller has to compare it first.
    EXPECT_EQ(get_input_from_enum_name("STICK"), 21);
    EXPECT_EQ(get_input_from_enum_name("a"), 21);
    EXPECT_THROW(get_input_enum_name(21), std::out_of_range);
    set_input_binding(5, 0, InputDevice::Keyboard, {1, 7});
    // A slot out of range is tolerated where an input out of range throws: reading slot 2 gives
    // empty_binding, and writing slot 7 changes neither real slot.
    EXPECT_EQ(get_input_binding(5, 2, InputDevice::Keyboard), empty_binding);
    set_input_binding(5, 7, InputDevice::Keyboard, {1, 9});
    EXPECT_EQ(get_input_binding(5, 0, InputDevice::Keyboard), (InputField{1, 7}));
    EXPECT_EQ(get_input_binding(5, 1, InputDevice::Keyboard), empty_binding);
    EXPECT_THROW(get_input_binding(21, 0, InputDevice::Keyboard), std::out_of_range);
    EXPECT_THROW(set_input_binding(21, 0, InputDevice::Keyboard, {}), std::out_of_range);
}

}  // namespace
