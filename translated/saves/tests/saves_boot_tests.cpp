// The boot on a fixture cartridge: the save device set up from the layout
// file, the save data read or made new, and the save file on disk checked
// with zlib.

#include <cstdio>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/display_thread.h"
#include "aesk_testing/translated/stand_ins.h"
#include "display_list/tests/display_list_support.h"
#include "halden/sections.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/render_state.h"
#include "saves/saves_local.h"
#include "saves/tests/saves_fixture.h"
#include "saves/tests/saves_trace.h"

namespace {

using namespace saves_test;

// The boot's steps between and after its blank frames, which need a
// display: run in their order on the fixture cartridge.
class BootTest : public SaveDataTest {
protected:
    void boot(std::function<void()> before = {}) {
        run([&] {
            start_game();
            if (before) before();
            translated::saves::boot_save_data(rdram, &ctx);
            translated::saves::boot_progress(rdram, &ctx);
        });
    }
};

TEST_F(BootTest, AFirstBootMakesNewDataAndWritesBothCopies) {
    boot();
    const Bytes file = save_file();
    ASSERT_EQ(file.size(), 512u);
    for (std::size_t copy = 0; copy < 2; ++copy) {
        const std::size_t at = copy_offset(copy);
        const Bytes data = on_disk(file, copy);
        EXPECT_EQ(system_test::be32(file, at + SaveSlot::data_check), system_test::zlib_adler(file, at + SaveSlot::data, SaveRecord::size)) << copy;
        EXPECT_EQ(system_test::be32(file, at + SaveSlot::label_check), system_test::zlib_adler(file, at + SaveSlot::label, 16)) << copy;
        EXPECT_EQ(data[SaveRecord::validity_mark], 108u) << copy;
        EXPECT_EQ(system_test::be32(data, SaveRecord::settings), 0x11u) << "bit 0 with more than 4 MiB";
        EXPECT_EQ(system_test::be32(data, SaveRecord::progress_bits), 411u & 0xABu);
        for (std::uint32_t v = 0; v < 3; ++v) EXPECT_EQ(data[SaveRecord::volumes + v], 127u);
        EXPECT_EQ(data[SaveRecord::saved_with_memory], 1u);
        EXPECT_EQ(std::string(data.begin() + SaveRecord::ranking, data.begin() + SaveRecord::ranking + 3), "AX0");
        EXPECT_EQ(data, record()) << "the disk holds the image in RDRAM";
    }
    EXPECT_EQ(read_u32(settings_word), 0x11u);
    EXPECT_EQ(read_u8(save_state_byte), 0u) << "every write succeeded";
    EXPECT_EQ(read_u8(save_fresh_request), 0u);
    EXPECT_EQ(read_u8(ProgressRecord::address + ProgressRecord::input_off), 0u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::boot_screens), 1u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::menu_entry), 0u);
}

// The Python reader's lines for the save file on disk.
std::string decoded(const std::string& path) {
    const std::string command = std::string(PYTHON3) + " '" + std::string(SAVE_DECODER) + "' '" + path + "'";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
        EXPECT_EQ(pclose(p), 0) << command;
    }
    return out;
}

TEST_F(BootTest, TheSaveFileDecodedInPythonHoldsBothCopies) {
    boot();
    EXPECT_TRUE(vantor::flush_save_to_disk());
    // Progress bits 411 AND 0xAB; settings 0x10 with bit 0 for the 8 MiB.
    const std::string copy = " data ok label ok mark 108 settings 0x11 progress 0x8B volumes 127 127 127 memory 1\n";
    EXPECT_EQ(decoded(vantor::current_save_path().string()), "copy 0" + copy + "copy 1" + copy);
}

// What the boot found on the device decides what it reads: each case
// prepares the device after old data (language 7, a volume of 40) went into
// both copies, and says whether that data is what the boot took.
struct ChoiceCase {
    const char* name;
    std::function<void(SaveDataTest&)> prepare;
    bool old_data_kept;
    std::uint32_t input_off;
    std::uint32_t copies_read;  // the boot's reads of the device
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class BootChoice : public BootTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(BootChoice, TheBootReadsOrMakesNewData) {
    std::uint32_t reads = 0;
    std::unique_ptr<RoutineTrace> trace;
    boot([&] {
        device();
        write_bytes(SaveRecord::address, Bytes(SaveRecord::size, 0));
        write_u32(saved(SaveRecord::settings), 0x10);
        write_u8(saved(SaveRecord::volumes), 40);
        write_u8(saved(SaveRecord::language), 7);
        write_u8(saved(SaveRecord::saved_with_memory), 1);
        write_u8(saved(SaveRecord::validity_mark), 108);
        write_copy(0);
        write_copy(1);
        GetParam().prepare(*this);
        write_bytes(SaveRecord::address, Bytes(SaveRecord::size, 0xEE));
        trace = std::make_unique<RoutineTrace>([&](const char* name) {
            if (std::string(name) == "func_80007064") ++reads;
        });
    });
    trace.reset();
    EXPECT_EQ(reads, GetParam().copies_read);
    const bool kept = GetParam().old_data_kept;
    EXPECT_EQ(read_u8(text_language), kept ? 7u : 0u);
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::volumes), kept ? 40u : 127u);
    EXPECT_EQ(read_u8(ProgressRecord::address + ProgressRecord::input_off), GetParam().input_off);
    const Bytes file = save_file();
    ASSERT_EQ(file.size(), 512u);
    EXPECT_EQ(on_disk(file, 1)[SaveRecord::language], kept ? 7u : 0u) << "copy 1 is overwritten only with new data";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BootChoice,
    ::testing::Values(
        ChoiceCase{"both copies good", [](SaveDataTest&) {}, true, 0, 1},
        // The device's header no longer matches: it asks (event 8) and is
        // formatted, and the boot makes new data without reading.
        ChoiceCase{"a changed device header", [](SaveDataTest& t) { t.damage_eeprom(SaveSignature::layout + 1); }, false, 0, 0},
        ChoiceCase{"copy 0 with a bad checksum", [](SaveDataTest& t) { t.damage_eeprom(copy_offset(0) + SaveSlot::data + 5); }, true, 0, 2},
        ChoiceCase{"both copies with bad checksums",
                   [](SaveDataTest& t) {
                       t.damage_eeprom(copy_offset(0) + SaveSlot::data + 5);
                       t.damage_eeprom(copy_offset(1) + SaveSlot::data + 5);
                   },
                   false, 0, 2},
        // A copy 0 that checks but is no save of this game must not make
        // the boot write over a good copy 1.
        ChoiceCase{"copy 0 without the mark",
                   [](SaveDataTest& t) {
                       t.write_u8(saved(SaveRecord::validity_mark), 107);
                       t.write_copy(0);
                   },
                   true, 0, 2},
        ChoiceCase{"neither copy with the mark",
                   [](SaveDataTest& t) {
                       t.write_u8(saved(SaveRecord::validity_mark), 107);
                       t.write_copy(0);
                       t.write_copy(1);
                   },
                   false, 0, 2},
        ChoiceCase{"controller 0 missing", [](SaveDataTest& t) { t.write_u8(controller_state_block + PadCopy::valid, 0); }, true, 1, 1}));

}  // namespace

namespace {

using namespace saves_test;

// A cartridge whose file system lacks the save-layout file.
class BootWithoutLayout : public SaveDataTest {
protected:
    void build(romfixture::ImageBuilder& image) override {
        system_test::ArchiveWriter(image).write({{"main", {{"other.cfg", layout_file()}}}});
    }
};

TEST_F(BootWithoutLayout, TheGameRunsOnWithNewDataItNeverReads) {
    testing::internal::CaptureStdout();
    run([&] {
        start_game();
        translated::saves::boot_save_data(rdram, &ctx);
        translated::saves::boot_progress(rdram, &ctx);
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[aesk] func_80062380: the save layout file could not be read"), std::string::npos) << out;
    EXPECT_NE(out.find("[aesk] the save device is not set up; the save data is not written"), std::string::npos) << out;
    EXPECT_EQ(read_u8(save_state_byte), 1u);
    EXPECT_EQ(read_u8(saved(SaveRecord::validity_mark)), 108u) << "new data in RDRAM";
    EXPECT_EQ(read_u32(settings_word), 0x11u);
}

}  // namespace

namespace {

using namespace saves_test;

// The frame the boot had counted when the save device, set up after the
// mount, first asked its question.
std::uint32_t frames_at_device_question = 0;
void counting_device_callback(std::uint8_t* rdram, RegisterContext* ctx) {
    if (frames_at_device_question == 0) {
        frames_at_device_question = static_cast<std::uint32_t>(mips::lw(rdram, mips::addr(RenderState::at(RenderState::frame_number))));
    }
    func_80063B84(rdram, ctx);
}

// The whole boot over the real frame cycle, with the display thread
// answering each frame's task and sending the retraces its waits need.
class WholeBoot : public display_list_test::DisplayListTestOn<translated::testing::DisplayThreadOn<SaveDataTest>> {
protected:
    static constexpr float view_floats[3] = {0.75f, 8.0f, 6000.0f};

    void SetUp() override {
        DisplayListTestOn::SetUp();
        plant_frame_cycle();
        plant_game_data();
        plant_view_data();
        for (std::uint32_t i = 0; i < 3; ++i) write_float(boot_view_floats + 4 * i, view_floats[i]);
        write_float(identity43_one, 1.0f);
    }

    // The boot's view record: on its stack frame, which nothing overwrites
    // once it returned.
    std::uint32_t boot() {
        std::uint32_t view = 0;
        run([&] {
            start_game();
            start_display();
            view = static_cast<std::uint32_t>(ctx.r[mips::sp]) - 0x80 + 0x18;
            call(func_80062380);
        });
        return view;
    }
};

TEST_F(WholeBoot, FortyEightBlankFramesAroundTheSaveData) {
    // The device callback comes back however the test ends.
    struct Restore {
        ~Restore() { vantor::bind_function_address(0x80063B84u, func_80063B84); }
    } restore;
    frames_at_device_question = 0;
    translated::testing::bind_in_place_of_landed(0x80063B84u, counting_device_callback,
                                                 "counts the frames drawn before the empty device asks to be formatted");
    // The frames drawn when the file system is mounted and unmounted.
    std::vector<std::uint32_t> mounted, unmounted;
    const RoutineTrace trace([&](const char* name) {
        const std::string n = name;
        if (n != "func_80004F24" && n != "func_800050C4") return;
        (n == "func_80004F24" ? mounted : unmounted).push_back(read_u32(RenderState::at(RenderState::frame_number)));
    });
    const std::uint32_t view = boot();
    EXPECT_EQ(read_u32(RenderState::at(RenderState::frame_number)), 48u) << "36 frames, the save data, then 12";
    EXPECT_EQ(frames_at_device_question, 36u) << "the save device is set up between frames 36 and 37";
    EXPECT_EQ(mounted, std::vector<std::uint32_t>{36}) << "mounted once, between frames 36 and 37";
    EXPECT_EQ(unmounted, std::vector<std::uint32_t>{36}) << "and unmounted before frame 37";
    namespace v = view_record;
    EXPECT_EQ(read_u32(view + v::root), 0u);
    EXPECT_EQ(read_u32(view + v::lights), 0u);
    EXPECT_EQ(read_u32(view + v::aspect_numerator), 320u);
    EXPECT_EQ(read_u32(view + v::aspect_denominator), 224u);
    EXPECT_EQ(read_u32(view + v::centre_x), 160u);
    EXPECT_EQ(read_u32(view + v::centre_y), 112u);
    EXPECT_EQ(read_float(view + v::field_of_view), view_floats[0]);
    EXPECT_EQ(read_float(view + v::near_limit), view_floats[1]);
    EXPECT_EQ(read_float(view + v::far_limit), view_floats[2]);
    for (std::uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(read_float(view + v::matrix + 4 * i), i % 4 == 0 && i < 12 ? 1.0f : 0.0f) << "matrix word " << i;
    }
    // The save data made new between the frames, as on a first boot.
    EXPECT_EQ(read_u8(saved(SaveRecord::validity_mark)), 108u);
    EXPECT_EQ(save_file().size(), 512u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::boot_screens), 1u);
}

}  // namespace
