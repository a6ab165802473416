// This program runs from a folder of its own, so the "portable.txt" it puts
// beside itself cannot reach any other test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "aesk_testing/temp_folder.h"
#include "hostos/paths.h"
#include "shell/config_files.h"
#include "shell/program_folder.h"
#include "test_files.h"

namespace {

using namespace tollan64;
using aesk_testing::TempFolder;
using shell_testing::write_file;

TEST(ProgramFolder, IsTheExecutablesFolderWhateverTheWorkingDirectory) {
    TempFolder cwd;
    std::filesystem::current_path(cwd.path());
    const std::filesystem::path dir = get_program_directory();
    EXPECT_EQ(dir.string().back(), '/');
    EXPECT_EQ(dir.parent_path(), hostos::executable_path().parent_path());
    EXPECT_EQ(get_asset_path("ui/fonts/menu.ttf"), dir / "assets" / "ui" / "fonts" / "menu.ttf");
}

// Both cases in one test: they share the program folder.
TEST(AppFolder, PortableMarkerCountsOnlyBesideTheProgram) {
    TempFolder data_home;
    TempFolder download_folder;
    setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
    std::filesystem::current_path(download_folder.path());
    write_file(download_folder / "portable.txt", "");
    EXPECT_EQ(get_app_folder_path(), data_home / "AeskyraVantored");

    const std::filesystem::path marker = get_program_directory() / "portable.txt";
    write_file(marker, "");
    const std::filesystem::path portable = get_app_folder_path();
    std::filesystem::remove(marker);
    EXPECT_EQ(portable, get_program_directory());
    EXPECT_EQ(get_app_folder_path(), data_home / "AeskyraVantored") << "decided anew at each call";
}

}  // namespace
