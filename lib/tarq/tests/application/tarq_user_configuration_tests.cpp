/*
 * Tests the settings file on its way from text to configuration object and back, and the folder it
 * lives in. The first tests work on in-memory streams; the folder fixture repeats the work with
 * real files under a temporary root. Reading and validating are separate steps: a read keeps
 * numbers that are out of range, validate() then corrects them, and loading from the folder does
 * both. A malformed document resets the whole configuration to its defaults, whereas an absent or
 * switched-off file leaves the caller's values alone.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "aesk_testing/temp_folder.h"
#include "tarq/user_configuration.h"

namespace {

using Tarq::UserConfiguration;
using UC = UserConfiguration;
using json = nlohmann::json;

// The defaults as Python's json.dumps(indent=4, sort_keys=True) prints them,
// with print's newline.
const char *const DefaultFile = R"({
    "configuration": {
        "antialiasing": "None",
        "aspectRatio": "Original",
        "aspectTarget": 1.7777777910232544,
        "developerMode": false,
        "displayBuffering": 0,
        "downsampleMultiplier": 1,
        "extAspectRatio": "Original",
        "extAspectTarget": 1.7777777910232544,
        "filtering": "AntiAliasedPixelScaling",
        "graphicsAPI": "Automatic",
        "hardwareResolve": "Automatic",
        "idleWorkActive": true,
        "internalColorFormat": "Automatic",
        "refreshRate": "Original",
        "refreshRateTarget": 60,
        "resolution": "WindowIntegerScale",
        "resolutionMultiplier": 2.0,
        "threePointFiltering": true,
        "upscale2D": "ScaledOnly"
    }
}
)";

// Bundles the outcome of one read; errors holds whatever the read printed to standard error and is
// empty after a quiet one.
struct ReadResult {
    bool ok;
    UserConfiguration configuration;
    std::string errors;
};

// Reads `text` into a configuration that differs from the defaults in every
// field a test looks at, so a field left untouched shows.
ReadResult readText(const std::string &text) {
    UserConfiguration configuration;
    configuration.graphicsAPI = UC::GraphicsAPI::D3D12;
    configuration.developerMode = true;
    configuration.refreshRateTarget = 144;
    configuration.aspectTarget = 2.0;
    std::istringstream stream(text);
    // GoogleTest allows one standard error capture at a time, so this helper must not be called
    // while a test holds its own. The capture ends in the return statement, after the read.
    testing::internal::CaptureStderr();
    const bool ok = Tarq::readUserConfiguration(configuration, stream);
    return {ok, configuration, testing::internal::GetCapturedStderr()};
}

// Wraps the fields in the outer object the reader looks for: a single graphicsAPI entry becomes
// {"configuration":{"graphicsAPI":...}}.
std::string configurationText(const json &fields) { return json{{"configuration", fields}}.dump(); }

// The expectation is non-fatal, so after a failed write the caller still gets the partial text to
// compare.
std::string writeText(const UserConfiguration &configuration) {
    std::ostringstream stream;
    EXPECT_TRUE(Tarq::writeUserConfiguration(configuration, stream));
    return stream.str();
}

TEST(UserConfigurationFile, DefaultsAreWrittenInTheFileFormat) {
    // Compares the whole text, so the indentation, the sorted keys, the digits of each number and
    // the final newline are all part of the format. Adding a setting means extending DefaultFile
    // at its sorted place.
    EXPECT_EQ(writeText(UserConfiguration()), DefaultFile);
}

// Absent settings are no error and are filled with defaults instead of keeping the values readText
// put in beforehand. Unknown top-level keys are ignored.
TEST(UserConfigurationFile, DocumentsWithoutSettingsReadAsTheDefaults) {
    for (const char *text : {"{}", R"({"configuration": {}})", R"({"other": 1})"}) {
        SCOPED_TRACE(text);
        const ReadResult r = readText(text);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.configuration, UserConfiguration());
        EXPECT_EQ(r.errors, "");
    }
}

TEST(UserConfigurationFile, EveryFieldSurvivesAWriteAndARead) {
    UserConfiguration c;
    // Each field gets a value other than its default, so one that is not written or not read comes
    // back as the default and breaks the equality. A new setting needs a line here to be covered.
    // 2.35 has no exact binary form, so it also shows that enough digits are written.
    c.graphicsAPI = UC::GraphicsAPI::Vulkan;
    c.resolution = UC::Resolution::Manual;
    c.displayBuffering = 1;
    c.antialiasing = UC::Antialiasing::MSAA4X;
    c.resolutionMultiplier = 3.25;
    c.downsampleMultiplier = 4;
    c.filtering = UC::Filtering::Linear;
    c.aspectRatio = UC::AspectRatio::Manual;
    c.aspectTarget = 2.35;
    c.extAspectRatio = UC::AspectRatio::Expand;
    c.extAspectTarget = 1.25;
    c.upscale2D = UC::Upscale2D::All;
    c.threePointFiltering = false;
    c.refreshRate = UC::RefreshRate::Manual;
    c.refreshRateTarget = 144;
    c.internalColorFormat = UC::InternalColorFormat::High;
    c.hardwareResolve = UC::HardwareResolve::Disabled;
    c.idleWorkActive = false;
    c.developerMode = true;
    const ReadResult r = readText(writeText(c));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.configuration, c);
}

TEST(UserConfigurationFile, AValueInNoTableEntryIsWrittenAsTheFirstName) {
    UserConfiguration c;
    // Writing an unknown value does not fail but puts a valid name in the file. Reading that file
    // back then selects D3D12, not the default Automatic.
    c.graphicsAPI = UC::GraphicsAPI(7);
    c.hardwareResolve = UC::HardwareResolve(9);
    const json written = json::parse(writeText(c));
    EXPECT_EQ(written["configuration"]["graphicsAPI"], "D3D12");
    EXPECT_EQ(written["configuration"]["hardwareResolve"], "Disabled");
}

TEST(UserConfigurationFile, EnumerationsReadByNameAndFallBackToTheFirstEntry) {
    struct Case {
        json value;
        UC::GraphicsAPI expected;
    };
    // Names match by exact case, and a number is not taken as an index. What does not match
    // selects the first table entry, D3D12, which is not the default, and the read still succeeds;
    // a wrong type in a boolean or number field makes it fail instead.
    const Case cases[] = {
        {"Vulkan", UC::GraphicsAPI::Vulkan},  {"Automatic", UC::GraphicsAPI::Automatic},
        {"Metal", UC::GraphicsAPI::Metal},    {"OpenGL", UC::GraphicsAPI::D3D12},
        {"vulkan", UC::GraphicsAPI::D3D12},   {1, UC::GraphicsAPI::D3D12},
        {true, UC::GraphicsAPI::D3D12},       {nullptr, UC::GraphicsAPI::D3D12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.dump());
        const ReadResult r = readText(configurationText({{"graphicsAPI", c.value}}));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.configuration.graphicsAPI, c.expected);
    }
    // The other enumerations follow the same rule: an unknown upscale2D name gives the first
    // entry, Original, although the default is ScaledOnly.
    EXPECT_EQ(readText(configurationText({{"antialiasing", "MSAA8X"}})).configuration.antialiasing,
              UC::Antialiasing::MSAA8X);
    EXPECT_EQ(readText(configurationText({{"upscale2D", "Stretched"}})).configuration.upscale2D,
              UC::Upscale2D::Original);
}

TEST(UserConfigurationFile, ReadValuesAreValidatedIntoTheirRanges) {
    struct Case {
        const char *key;
        json value;
        // The value expected straight after the read, before validation; both expectations are
        // doubles so that integer and fractional settings share one table.
        double read;
        double validated;
    };
    // This is 0.1 rounded to single precision and widened to double; a comparison with the plain
    // literal 0.1 would fail.
    const double minimumAspect = 0.10000000149011612;
    // Fractions for integer settings are cut towards zero on reading, so 2.9 becomes 2 and -2.9
    // becomes -2, which validation raises to 1. A huge negative number stops at the 32-bit minimum
    // in the same way: -1e300 reads as -2147483648 and validates to 10. Most values go to the
    // nearest limit.
    const Case cases[] = {
        {"displayBuffering", 7, 7, 1},
        {"displayBuffering", -3, -3, 0},
        {"displayBuffering", 1, 1, 1},
        // Beyond 32 bits a value saturates; a cast would wrap this one to 0.
        {"displayBuffering", 4294967296.0, 2147483647, 1},
        {"displayBuffering", json(std::uint64_t(1) << 63), 2147483647, 1},
        {"downsampleMultiplier", 0, 0, 1},
        {"downsampleMultiplier", 2.9, 2, 2},
        {"downsampleMultiplier", -2.9, -2, 1},
        {"downsampleMultiplier", 33, 33, 32},
        {"refreshRateTarget", 5, 5, 10},
        {"refreshRateTarget", 5000, 5000, 1000},
        {"refreshRateTarget", -1e300, -2147483648.0, 10},
        {"aspectTarget", 0, 0, minimumAspect},
        {"aspectTarget", 1000, 1000, 100},
        {"extAspectTarget", 0.05, 0.05, minimumAspect},
        {"resolutionMultiplier", 64, 64, 32},
        {"resolutionMultiplier", 1.5, 1.5, 1.5},
        // A multiplier of 0 would give an empty render target.
        {"resolutionMultiplier", 0, 0, 1},
        {"resolutionMultiplier", -4, -4, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        ReadResult r = readText(configurationText({{c.key, c.value}}));
        ASSERT_TRUE(r.ok);
        // Going through toJson lets the loop reach a field by its key, without a member access for
        // each setting.
        json fields = r.configuration.toJson();
        EXPECT_EQ(fields[c.key].get<double>(), c.read);
        // Changes the object in place, so the raw value had to be checked first.
        r.configuration.validate();
        fields = r.configuration.toJson();
        EXPECT_EQ(fields[c.key].get<double>(), c.validated);
    }
}

TEST(UserConfigurationFile, ValidationClampsEnumerationsAndRetiresMetal) {
    UserConfiguration c;
    // Metal is a known value, unlike the others set here, but isGraphicsAPISupported rejects it,
    // so validation replaces it with Automatic.
    c.graphicsAPI = UC::GraphicsAPI::Metal;
    c.resolution = UC::Resolution(5);
    c.antialiasing = UC::Antialiasing(4);
    c.filtering = UC::Filtering(3);
    c.aspectRatio = UC::AspectRatio(3);
    // Far beyond the end must land where 3 does, on Manual: values that are too large are clamped,
    // not reset to the default Original.
    c.extAspectRatio = UC::AspectRatio(100);
    c.upscale2D = UC::Upscale2D(3);
    c.refreshRate = UC::RefreshRate(3);
    c.internalColorFormat = UC::InternalColorFormat(3);
    // All 32 bits set has to count as too large; compared as a signed number it would be -1 and
    // count as too small.
    c.hardwareResolve = UC::HardwareResolve(0xFFFFFFFF);
    c.validate();
    EXPECT_EQ(c.graphicsAPI, UC::GraphicsAPI::Automatic);
    EXPECT_EQ(c.resolution, UC::Resolution::Manual);
    EXPECT_EQ(c.antialiasing, UC::Antialiasing::MSAA8X);
    EXPECT_EQ(c.filtering, UC::Filtering::AntiAliasedPixelScaling);
    EXPECT_EQ(c.aspectRatio, UC::AspectRatio::Manual);
    EXPECT_EQ(c.extAspectRatio, UC::AspectRatio::Manual);
    EXPECT_EQ(c.upscale2D, UC::Upscale2D::All);
    EXPECT_EQ(c.refreshRate, UC::RefreshRate::Manual);
    EXPECT_EQ(c.internalColorFormat, UC::InternalColorFormat::Automatic);
    EXPECT_EQ(c.hardwareResolve, UC::HardwareResolve::Automatic);

    UserConfiguration defaults;
    // The defaults lie inside every range, so validating them must change nothing; a default moved
    // outside its limits would fail here.
    defaults.validate();
    EXPECT_EQ(defaults, UserConfiguration());
}

TEST(UserConfigurationFile, JsonErrorsPrintTheLibraryTextAndRestoreEveryDefault) {
    struct Case {
        std::string text;
        std::string message;
    };
    // In the first case graphicsAPI is valid and only developerMode is wrong, yet the result must
    // be Automatic and not Vulkan: a failed read keeps nothing of the document. An explicit null
    // for the configuration is an error too, unlike an absent one, and comments are not accepted.
    const Case cases[] = {
        {configurationText({{"graphicsAPI", "Vulkan"}, {"developerMode", "true"}}),
         "[json.exception.type_error.302] type must be boolean, but is string"},
        {configurationText({{"displayBuffering", "1"}}),
         "[json.exception.type_error.302] type must be number, but is string"},
        {configurationText({{"aspectTarget", json::array({1})}}),
         "[json.exception.type_error.302] type must be number, but is array"},
        {"[1, 2]", "[json.exception.type_error.306] cannot use value() with array"},
        {R"({"configuration": 5})", "[json.exception.type_error.306] cannot use value() with number"},
        {R"({"configuration": null})", "[json.exception.type_error.306] cannot use value() with null"},
        {"", "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value "
             "- unexpected end of input; expected '[', '{', or a literal"},
        {"{} // note", "[json.exception.parse_error.101] parse error at line 1, column 4: syntax error while "
                       "parsing value - invalid literal; last read: '{} /'; expected end of input"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ReadResult r = readText(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.configuration, UserConfiguration());
        // Apart from the prefix and the newline the text is nlohmann's own, so an update of that
        // library can change these expectations.
        EXPECT_EQ(r.errors, "JSON parsing error: " + c.message + "\n");
    }
}

TEST(UserConfiguration, SampleCountsAndApiChoice) {
    // The unknown value 9 counts as one sample, which means no multisampling.
    const std::pair<UC::Antialiasing, std::uint32_t> samples[] = {
        {UC::Antialiasing::None, 1}, {UC::Antialiasing::MSAA2X, 2}, {UC::Antialiasing::MSAA4X, 4},
        {UC::Antialiasing::MSAA8X, 8}, {UC::Antialiasing(9), 1}};
    for (const auto &[antialiasing, count] : samples) {
        UserConfiguration c;
        c.antialiasing = antialiasing;
        EXPECT_EQ(c.msaaSampleCount(), count);
        // The member and the free function must agree for every value.
        EXPECT_EQ(Tarq::msaaSampleCount(antialiasing), count);
    }

    EXPECT_EQ(Tarq::resolveGraphicsAPI(UC::GraphicsAPI::Automatic), UC::GraphicsAPI::Vulkan);
    // An explicit choice passes through even when it is Metal, which the next checks report as
    // unsupported; replacing it is left to validate().
    for (UC::GraphicsAPI kept : {UC::GraphicsAPI::D3D12, UC::GraphicsAPI::Vulkan, UC::GraphicsAPI::Metal}) {
        EXPECT_EQ(Tarq::resolveGraphicsAPI(kept), kept);
    }
    EXPECT_FALSE(UC::isGraphicsAPISupported(UC::GraphicsAPI::Metal));
    EXPECT_TRUE(UC::isGraphicsAPISupported(UC::GraphicsAPI::D3D12));
    EXPECT_TRUE(UC::isGraphicsAPISupported(UC::GraphicsAPI::Automatic));
}

// GoogleTest builds a new fixture for each test, so every test starts with its own temporary
// folder and no settings file.
class UserFolder : public testing::Test {
protected:
    // Only derives the paths. The data folder does not exist yet, and tests that write into it
    // directly have to create it first.
    void SetUp() override { paths.set(root / "share" / "tarq"); }

    // A file that cannot be opened reads as an empty string, so a comparison with expected text
    // fails instead of throwing.
    std::string fileText() const {
        std::ifstream stream(paths.userConfigPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    }

    aesk_testing::TempFolder folder{"tarq_user_folder"};
    // Initialised from folder, which must therefore stay declared above it: members are
    // initialised in declaration order.
    const std::filesystem::path root = folder.path();
    Tarq::UserPaths paths;
};

TEST_F(UserFolder, PathsAreDerivedOnlyFromANonEmptyFolder) {
    EXPECT_EQ(paths.gamesPath, root / "share/tarq/games");
    EXPECT_EQ(paths.userConfigPath, root / "share/tarq/tarq.json");
    EXPECT_EQ(paths.imguiPath, root / "share/tarq/tarq-imgui.ini");
    EXPECT_EQ(paths.logPath, root / "share/tarq/tarq.log");
    EXPECT_FALSE(paths.isEmpty());

    Tarq::UserPaths empty;
    // An empty folder must not yield relative paths such as "tarq.json", which would end up in the
    // working directory. Creating the folder is then refused with false, not with an exception.
    empty.set({});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.userConfigPath.empty());
    EXPECT_FALSE(Tarq::createUserFolder(empty));
}

TEST_F(UserFolder, AMissingFileLeavesTheConfigurationAndSavingCreatesFolderAndFile) {
    UserConfiguration c;
    c.refreshRateTarget = 75;
    // False here means that nothing was loaded, and the 75 set above must survive it; a malformed
    // file also returns false but resets the object.
    EXPECT_FALSE(Tarq::loadUserConfiguration(c, paths, true));
    EXPECT_EQ(c.refreshRateTarget, 75);

    EXPECT_TRUE(Tarq::saveUserConfiguration(c, paths, true));
    EXPECT_TRUE(std::filesystem::is_directory(paths.dataPath));
    // The saved file must hold exactly what the stream writer produces, with nothing added on the
    // way to disk.
    EXPECT_EQ(fileText(), writeText(c));

    UserConfiguration loaded;
    EXPECT_TRUE(Tarq::loadUserConfiguration(loaded, paths, true));
    EXPECT_EQ(loaded, c);
}

TEST_F(UserFolder, LoadingValidatesAndSavingTruncates) {
    std::filesystem::create_directories(paths.dataPath);
    // The 4096 spaces are valid trailing whitespace in JSON, so the load succeeds, but they make
    // the file longer than the text saved later. A save that overwrote without truncating would
    // leave some of them behind and fail the last comparison.
    std::ofstream(paths.userConfigPath) << configurationText({{"displayBuffering", -3}, {"graphicsAPI", "Metal"}})
                                        << std::string(4096, ' ');
    UserConfiguration c;
    EXPECT_TRUE(Tarq::loadUserConfiguration(c, paths, true));
    // The reader alone would keep -3 and Metal; 0 and Automatic show that loading also validates.
    EXPECT_EQ(c.displayBuffering, 0);
    EXPECT_EQ(c.graphicsAPI, UC::GraphicsAPI::Automatic);

    EXPECT_TRUE(Tarq::saveUserConfiguration(UserConfiguration(), paths, true));
    EXPECT_EQ(fileText(), DefaultFile);
}

TEST_F(UserFolder, AMalformedFileReadsAsValidatedDefaults) {
    std::filesystem::create_directories(paths.dataPath);
    // The number 1 is not accepted as a boolean, so the whole read fails and the multiplier of 0
    // is dropped with it.
    std::ofstream(paths.userConfigPath) << R"({"configuration": {"downsampleMultiplier": 0, "developerMode": 1}})";
    UserConfiguration c;
    // Differs from the default of 1, so the final comparison can tell a reset from an object left
    // untouched.
    c.downsampleMultiplier = 8;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Tarq::loadUserConfiguration(c, paths, true));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("type must be boolean, but is number"), std::string::npos);
    EXPECT_EQ(c, UserConfiguration());
}

TEST_F(UserFolder, ASwitchedOffFileIsNeitherReadNorWritten) {
    UserConfiguration c;
    EXPECT_TRUE(Tarq::saveUserConfiguration(c, paths, true));
    // Makes the object differ from the saved file, so both calls below would show: a load would
    // turn the flag off, a save would write it as true.
    c.developerMode = true;
    EXPECT_FALSE(Tarq::loadUserConfiguration(c, paths, false));
    EXPECT_TRUE(c.developerMode);
    EXPECT_FALSE(Tarq::saveUserConfiguration(c, paths, false));
    EXPECT_EQ(fileText(), DefaultFile);

    // With the file switched on, empty paths alone are enough to refuse both operations.
    Tarq::UserPaths empty;
    EXPECT_FALSE(Tarq::saveUserConfiguration(c, empty, true));
    EXPECT_FALSE(Tarq::loadUserConfiguration(c, empty, true));
}

TEST_F(UserFolder, AFileInPlaceOfTheFolderIsAFilesystemError) {
    // Creates only the parent, which leaves the data folder's own name free for the plain file
    // written next.
    std::filesystem::create_directories(paths.dataPath.parent_path());
    std::ofstream(paths.dataPath) << "not a folder";
    try {
        Tarq::createUserFolder(paths);
        ADD_FAILURE() << "no error raised";
    } catch (const std::filesystem::filesystem_error &e) {
        // The thrown code is compared with a portable condition, so the match does not depend on
        // which error category raised it.
        EXPECT_EQ(e.code(), std::errc::not_a_directory) << e.what();
        EXPECT_EQ(e.path1(), paths.dataPath);
    }
    // Saving meets the same obstacle but reports it as false; the exception must not reach its
    // caller.
    EXPECT_FALSE(Tarq::saveUserConfiguration(UserConfiguration(), paths, true));
}

TEST_F(UserFolder, ALinkedFolderIsUsedAsItIs) {
    std::filesystem::create_directories(root / "elsewhere");
    std::filesystem::create_directories(paths.dataPath.parent_path());
    // The link's target and its parent folder both have to exist by now: without the target the
    // link would dangle, without the parent it could not be made.
    std::filesystem::create_directory_symlink(root / "elsewhere", paths.dataPath);
    EXPECT_TRUE(Tarq::createUserFolder(paths));
    EXPECT_TRUE(Tarq::saveUserConfiguration(UserConfiguration(), paths, true));
    // Looks for the file through the target's own path, which shows that the link was followed and
    // not replaced by a new folder.
    EXPECT_TRUE(std::filesystem::exists(root / "elsewhere/tarq.json"));
}

TEST(UserPathsDefault, TheFolderIsNamedByTheApplicationId) {
    Tarq::ApplicationConfiguration configuration;
    configuration.appId = "tarq-test";
    const std::filesystem::path path = Tarq::getDefaultAppDataPath(configuration);
    // An empty path is an accepted answer, which createUserFolder turns into false. Any other
    // result must be absolute, so that the folder does not depend on the working directory.
    if (!path.empty()) {
        EXPECT_EQ(path.filename(), "tarq-test");
        EXPECT_TRUE(path.is_absolute());
    }
}

}  // namespace
